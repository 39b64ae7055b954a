// Demo data of the host's database and the generator of a large volume for benchmarks.
#include "hostdb/connection.h"
#include "hostdb/hostdb.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace hostdb {

// A logo drawn with shapes only (no text, so no font is needed), saved as BMP: a rounded
// badge with a stylised K and three bars, in the company's colours.
QByteArray demoLogo(int company) {
    // Company 1 gets the green and orange pair; every other number gets the blue one, as company 3
    // does in loadDemoData.
    const QColor main = company == 1 ? QColor(0x1b, 0x5e, 0x20) : QColor(0x0d, 0x47, 0xa1);
    const QColor accent = company == 1 ? QColor(0xef, 0x6c, 0x00) : QColor(0x00, 0x83, 0x8f);
    QImage image(240, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is saved below, so that all drawing has
        // reached the pixels.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(main);
        p.drawRoundedRect(QRectF(6, 6, 68, 68), 14, 14);
        // The K: a stem and two arms.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(22, 18, 10, 44));
        QPainterPath arms;
        // Starts on the stem's right edge at half its height (y 40, between 18 and 62), runs along
        // the upper arm and back, then along the lower one; closing the path returns to the start.
        arms.moveTo(32, 40);
        arms.lineTo(52, 18);
        arms.lineTo(64, 18);
        arms.lineTo(42, 40);
        arms.lineTo(64, 62);
        arms.lineTo(52, 62);
        arms.closeSubpath();
        p.drawPath(arms);
        // Three bars of growing length.
        p.setBrush(accent);
        p.drawRoundedRect(QRectF(88, 16, 90, 12), 6, 6);
        p.setBrush(main);
        p.drawRoundedRect(QRectF(88, 34, 120, 12), 6, 6);
        p.setBrush(accent.lighter(130));
        p.drawRoundedRect(QRectF(88, 52, 144, 12), 6, 6);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

void loadDemoData(Connection &c) {
    c.execScript(sqlResource(QStringLiteral("demo.sql")));
    const QString logo = QStringLiteral("UPDATE korva_fis.empresa SET logotipo = $1 WHERE codigo_empresa = $2");
    c.exec(logo, {demoLogo(1), 1});
    c.exec(logo, {demoLogo(3), 3});
    // A description with line breaks (line feed and carriage return) and one of 300 characters.
    const QString complemento = QStringLiteral("UPDATE korva_fin.movimento_bancario SET complemento = $1 "
                                               "WHERE sequencial_movimento_bancario = $2");
    c.exec(complemento, {QStringLiteral("Depósito com observação\r\nConferido pelo caixa\nLote 12"), 10});
    // The text starts with 29 characters and grows by 12 at first, to 41 and then 53, each piece
    // naming the length before it; left(300) then cuts the overshoot to exactly 300.
    QString longText = QStringLiteral("Tarifa de cobrança registrada");
    while (longText.size() < 300)
        longText += QStringLiteral(" - boleto %1").arg(longText.size());
    c.exec(complemento, {longText.left(300), 11});
}

namespace {

// Rows of one table waiting to be written as multi-row INSERTs.
struct Batch {
    // Table and column list up to the closing bracket; flush appends VALUES and the rows, so the
    // values given to add have to follow the same column order.
    QString head;
    QStringList rows;
    // The values are joined into the statement as they are, so each has to be a finished SQL
    // literal from num, amount, text, when or null.
    void add(const QStringList &values) { rows << QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')'); }
    void flush(Connection &c) {
        // Writes at most 500 rows per statement to keep the SQL text bounded: 1195 rows go out as
        // 500, 500 and 195. An empty batch sends nothing, and the head is kept, so a batch can be
        // filled again.
        for (qsizetype i = 0; i < rows.size(); i += 500)
            c.execScript(head + QStringLiteral(" VALUES ") + rows.mid(i, 500).join(QStringLiteral(",\n")));
        rows.clear();
    }
};

QString amount(qint64 cents) {
    // The sign is taken off first, because -5 / 100 is 0 and would lose it: -5 cents gives -0.05
    // and 123456 gives 1234.56. Whole cents avoid rounding.
    const qint64 a = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3").arg(cents < 0 ? "-" : "").arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}
QString num(qint64 n) { return QString::number(n); }
QString text(const QString &s) {
    QString q = s;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}
QString when(const QDateTime &d) { return text(d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))); }
const QString null = QStringLiteral("NULL");

} // namespace

namespace {

// Draws an index among n entries with weights 1/(rank+1)^skew: a few entries take most of
// the draws, as a few bank accounts, ledger accounts and cost objects do in a real company.
// Own arithmetic on the generator's output, so a seed gives the same data everywhere.
class Weighted {
public:
    // Stores running totals of the weights: for three entries and a skew of 1 they are 1, 1.5 and
    // about 1.83. A larger skew favours the first entries more, and n has to be at least 1 for
    // pick.
    Weighted(int n, double skew) {
        double total = 0;
        for (int i = 0; i < n; ++i) {
            total += 1.0 / std::pow(double(i + 1), skew);
            m_cumulative.push_back(total);
        }
    }
    int pick(std::mt19937 &rng) const {
        // Scales a 32-bit draw to 0 up to just under the total, then finds the first running total
        // above it. With totals 1, 1.5 and 1.83, a value of 1.2 gives index 1.
        const double u = double(rng()) / 4294967296.0 * m_cumulative.back();
        const auto it = std::upper_bound(m_cumulative.begin(), m_cumulative.end(), u);
        return int(qMin<qsizetype>(it - m_cumulative.begin(), qsizetype(m_cumulative.size()) - 1));
    }

private:
    std::vector<double> m_cumulative;
};

// Fisher-Yates on the generator's output (std::shuffle's draws differ between libraries).
void shuffle(std::vector<int> &v, std::mt19937 &rng) {
    // Each turn swaps the last unsettled place with a random one among the first i, itself
    // included; lists of none or one entry are left alone.
    for (size_t i = v.size(); i > 1; --i)
        std::swap(v[i - 1], v[rng() % quint32(i)]);
}

// The companies, bank accounts, groups, ledger accounts, accounting accounts, cost objects,
// suppliers and clients that generated movements draw from: the demo rows plus generated
// ones, in the proportions of a mid-sized group of companies.
struct MasterData {
    struct Account {
        int seq, company;
    };
    std::vector<Account> accounts;   // in draw order (the first ones are the busiest)
    std::vector<int> ledgers;        // ledger accounts (codigo_empenho), busiest first
    std::vector<int> costObjects;    // cost objects, busiest first
    std::vector<int> surchargesPaid; // accounting accounts of payment surcharges
    std::vector<int> discountsTaken; // accounting accounts of payment discounts
    std::vector<int> surchargesRecv; // of receipt surcharges
    std::vector<int> discountsGiven; // of receipt discounts
    int suppliers = 0, clients = 0;  // codes 1..n
};

// Inserts the generated master rows (codes apart from the demo ones) and returns what
// movements draw from. The sizes do not depend on the volume, so pages grow with rows only.
MasterData generateMasterData(Connection &c, std::mt19937 &rng) {
    // Gives 0 to n - 1 and needs n above 0. Every draw moves the shared generator on, so adding,
    // dropping or reordering a draw changes the data that a seed gives from there on.
    auto pick = [&rng](int n) { return int(rng() % quint32(n)); };
    MasterData m;

    static const char *const companyNames[] = {"Korva Logística Integrada Ltda",     "Agropecuária Serra Verde S.A.",
                                               "Korva Varejo Eletrônico Ltda",       "Metalúrgica São Caetano Ltda",
                                               "Korva Serviços Compartilhados Ltda", "Construtora Horizonte Azul S.A."};
    Batch companies{QStringLiteral("INSERT INTO korva_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj)"),
                    {}};
    Batch permitted{QStringLiteral("INSERT INTO korva.empresas_permitidas (codigo_empresa)"), {}};
    // Demo companies 1 to 3 lead the list and so have the largest shares when accounts are handed
    // out below; the generated codes 11 to 16 follow.
    std::vector<int> companyCodes{1, 2, 3};
    for (int i = 0; i < 6; ++i) {
        const int code = 11 + i;
        const QString name = QString::fromUtf8(companyNames[i]);
        // section keeps the first two words of the full name as the trade name. For i = 0 the
        // number reads 10.100.200/0001-10.
        companies.add(
            {num(code), text(name), text(name.section(QLatin1Char(' '), 0, 1)),
             text(QStringLiteral("%1.%2.%3/0001-%4").arg(10 + i).arg(100 + 7 * i).arg(200 + 11 * i).arg(10 + i))});
        if (code != 16) // one company of the group is outside the user's permissions, as company 3
            permitted.add({num(code)});
        companyCodes.push_back(code);
    }

    static const int banks[] = {1, 33, 104, 237, 341, 756};
    static const char *const bankNames[] = {"Banco do Brasil", "Santander", "Caixa", "Bradesco", "Itaú", "Sicoob"};
    static const char *const purposes[] = {"Movimento", "Cobrança", "Pagamentos", "Folha", "Aplicações", "Arrecadação"};
    Batch agencies{
        QStringLiteral("INSERT INTO korva_fin.agencia (sequencial_agencia, codigo_banco, numero_agencia, nome)"), {}};
    for (int i = 0; i < 12; ++i)
        agencies.add({num(11 + i), num(banks[i % 6]), text(QStringLiteral("%1-%2").arg(1000 + 37 * i).arg(i % 10)),
                      text(QStringLiteral("Agência %1").arg(11 + i))});
    Batch accounts{QStringLiteral("INSERT INTO korva_fin.conta_corrente (sequencial_conta_corrente, codigo_empresa, "
                                  "sequencial_agencia, numero_conta, nome, ativa)"),
                   {}};
    // The demo accounts first (the busiest), then 40 more over the group's companies.
    m.accounts = {{1, 1}, {4, 2}, {2, 1}, {8, 1}, {5, 2}, {6, 3}, {3, 1}, {7, 2}};
    const Weighted companyShare(int(companyCodes.size()), 0.8);
    for (int i = 0; i < 40; ++i) {
        const int seq = 101 + i;
        const int company = companyCodes[size_t(companyShare.pick(rng))];
        const int agency = 11 + pick(12);
        // (agency - 11) % 6 finds the bank that the loop above gave to this agency, so the
        // account's name matches its bank. Entries in braces are evaluated left to right, so the
        // account number is drawn before the purpose.
        accounts.add({num(seq), num(company), num(agency), num(10000 + pick(89999)),
                      text(QStringLiteral("%1 - %2").arg(QString::fromUtf8(bankNames[(agency - 11) % 6]),
                                                         QString::fromUtf8(purposes[pick(6)]))),
                      text(i % 9 == 8 ? QStringLiteral("N") : QStringLiteral("S"))});
        m.accounts.push_back({seq, company});
    }

    static const char *const groupNames[] = {
        "Receitas de Vendas",           "Custos de Mercadorias", "Despesas com Pessoal",
        "Despesas Comerciais",          "Despesas Tributárias",  "Investimentos",
        "Empréstimos e Financiamentos", "Despesas com Veículos", "Manutenção e Conservação",
        "Tecnologia da Informação",     "Receitas Diversas",     "Transferências entre Empresas"};
    Batch groups{QStringLiteral("INSERT INTO korva_ger.grupo_empenho (codigo_grupo_empenho, descricao)"), {}};
    std::vector<int> groupCodes{1, 2, 3, 4, 5};
    for (int i = 0; i < 12; ++i) {
        groups.add({num(10 + i), text(QString::fromUtf8(groupNames[i]))});
        groupCodes.push_back(10 + i);
    }

    // clang-format off
    static const char *const ledgerBases[] = {
        "Fornecedores de Insumos", "Salários e Ordenados", "Encargos Sociais", "Fretes e Carretos", "Comissões",
        "Publicidade", "Combustíveis", "Seguros", "Aluguel de Equipamentos", "Licenças de Software",
        "Manutenção Predial", "Água e Esgoto", "Vendas a Prazo", "Vendas à Vista", "Juros sobre Empréstimos",
        "IOF", "PIS e COFINS", "ICMS a Recolher", "Honorários Advocatícios", "Serviços de Limpeza"};
    // clang-format on
    static const char *const ledgerPlaces[] = {
        "Matriz",  "Filial Norte",        "Filial Sul",         "Centro de Distribuição", "Loja Virtual",
        "Fábrica", "Escritório Regional", "Projetos Especiais", "Unidade Rural"};
    Batch ledgers{QStringLiteral("INSERT INTO korva_ger.empenho (codigo_empenho, descricao, ativo, "
                                 "tipo_empenho_financeiro, codigo_grupo_empenho)"),
                  {}};
    // The demo ledger accounts in use, then 180 generated ones; a few without group, a few
    // inactive (old movements still point at them).
    m.ledgers = {101, 102, 201, 202, 203, 207, 301, 302, 303, 304, 401, 402, 403, 501, 601};
    for (int i = 0; i < 180; ++i) {
        const int code = 1000 + i;
        // Twenty bases times nine places give 180 different names: i = 45 takes base 5 and place
        // 2, Publicidade - Filial Sul.
        const QString name = QStringLiteral("%1 - %2").arg(QString::fromUtf8(ledgerBases[i % 20]),
                                                           QString::fromUtf8(ledgerPlaces[(i / 20) % 9]));
        // The nine rows with i % 20 == 19 are inactive, and the seven with i % 25 == 24 have no
        // group. A group is drawn only for rows that get one.
        ledgers.add({num(code), text(name), num(i % 20 == 19 ? 0 : 1), num(1),
                     i % 25 == 24 ? null : num(groupCodes[size_t(pick(int(groupCodes.size())))])});
        m.ledgers.push_back(code);
    }
    // Movements favour the front of the list; mixing it spreads the large shares over demo and
    // generated codes instead of leaving them to the demo ones.
    shuffle(m.ledgers, rng);

    Batch accountingAccounts{
        QStringLiteral("INSERT INTO korva_fis.conta_contabil (codigo_conta_contabil, descricao, conta)"), {}};
    m.surchargesPaid = {1001, 1002};
    m.discountsTaken = {1003};
    m.surchargesRecv = {1004};
    m.discountsGiven = {1005};
    for (int i = 0; i < 40; ++i) {
        const int code = 2001 + i;
        // Two accounting accounts map to a ledger account that does not exist.
        const int ledger = i % 20 == 7 ? 99000 + i : 1000 + pick(180);
        static const char *const kinds[] = {"Juros", "Multas", "Descontos Obtidos", "Descontos Concedidos"};
        // The kind (i % 4) decides between surcharge and discount, and i % 8 between the paying
        // and the receiving side. So i = 5 is a surcharge on receipts; each of the four lists
        // gains 10 codes.
        accountingAccounts.add(
            {num(code), text(QStringLiteral("%1 %2").arg(QString::fromUtf8(kinds[i % 4])).arg(code)), num(ledger)});
        (i % 4 < 2 ? (i % 8 < 4 ? m.surchargesPaid : m.surchargesRecv)
                   : (i % 8 < 4 ? m.discountsTaken : m.discountsGiven))
            .push_back(code);
    }

    // clang-format off
    static const char *const costNames[] = {"Vendas Corporativas", "Marketing Digital", "Produção Linha ", "Logística Reversa",
                                            "Projeto Expansão ", "Recursos Humanos", "Pesquisa e Desenvolvimento",
                                            "Obra ", "Frota", "Atendimento"};
    // clang-format on
    Batch costObjects{QStringLiteral("INSERT INTO korva_ger.objeto_custo (codigo_objeto_custo, descricao, ativo)"), {}};
    m.costObjects = {1, 2, 3, 5, 4};
    for (int i = 0; i < 30; ++i) {
        const int code = 10 + i;
        // Names that end in a blank expect a number, the others get one from the second round on:
        // i = 2 gives Produção Linha 1, i = 0 plain Vendas Corporativas and i = 10 Vendas
        // Corporativas 2.
        QString name = QString::fromUtf8(costNames[i % 10]);
        if (name.endsWith(QLatin1Char(' ')))
            name += QString::number(1 + i / 10);
        else if (i >= 10)
            name += QStringLiteral(" %1").arg(1 + i / 10);
        costObjects.add({num(code), text(name), num(i % 11 == 10 ? 0 : 1)});
        m.costObjects.push_back(code);
    }
    shuffle(m.costObjects, rng);

    static const char *const firms[] = {"Comercial", "Distribuidora", "Transportes", "Indústria",
                                        "Serviços",  "Atacadista",    "Mercado",     "Consultoria"};
    static const char *const surnames[] = {"Oliveira",  "Santos",    "Pereira", "Almeida", "Ferreira",
                                           "Rodrigues", "Gonçalves", "Barbosa", "Ribeiro", "Carvalho"};
    static const char *const suffixes[] = {"Ltda", "S.A.", "ME", "EIRELI"};
    auto firm = [&](int i) {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(QString::fromUtf8(firms[i % 8]), QString::fromUtf8(surnames[(i / 8) % 10]))
            .arg(i)
            .arg(QString::fromUtf8(suffixes[i % 4]));
    };
    Batch suppliers{QStringLiteral("INSERT INTO korva_mat.fornecedor (codigo_fornecedor, razao_social)"), {}};
    // Codes 1 to 5 belong to the demo rows, so generation starts at 6 and ends at the count stored
    // in m.suppliers.
    for (int i = 6; i <= 400; ++i)
        suppliers.add({num(i), text(firm(i))});
    Batch clients{QStringLiteral("INSERT INTO korva_fin.cliente (codigo_cliente, razao_social)"), {}};
    for (int i = 6; i <= 1200; ++i)
        clients.add({num(i), text(firm(i * 7))});
    m.suppliers = 400;
    m.clients = 1200;

    // Written in order of dependence: companies and agencies before the accounts that name them,
    // groups before the ledger accounts.
    for (Batch *b : {&companies, &permitted, &agencies, &accounts, &groups, &ledgers, &accountingAccounts, &costObjects,
                     &suppliers, &clients})
        b->flush(c);
    return m;
}

// A movement's description: mostly one line, some long enough to wrap over two or three
// lines, one in a hundred at the 255 characters the report keeps, one in two hundred with
// line breaks.
QString description(std::mt19937 &rng, const QString &head) {
    static const char *const words[] = {"referente",  "ao",          "contrato",  "nota",      "fiscal",
                                        "parcela",    "lote",        "conferido", "pelo",      "financeiro",
                                        "conforme",   "autorização", "da",        "diretoria", "pagamento",
                                        "antecipado", "serviço",     "mensal",    "ajuste"};
    const int r = int(rng() % 200u);
    // Out of 200 draws, 0 to 149 keep the head alone, 150 to 189 add 3 to 7 words, 190 to 197 add
    // 8 to 20 and the last two add 45.
    const int extra = r < 150 ? 0 : r < 190 ? 3 + int(rng() % 5u) : r < 198 ? 8 + int(rng() % 13u) : 45;
    QString s = head;
    for (int i = 0; i < extra; ++i)
        s += QLatin1Char(' ') + QString::fromUtf8(words[rng() % 19u]);
    if (r == 199)
        s += QStringLiteral("\r\nConferido pelo caixa\nLote %1").arg(rng() % 1000u);
    return s.left(300);
}

// An amount in cents, spread as payments are: most of them small, a few large, a very
// few in the millions.
qint64 randomCents(std::mt19937 &rng) {
    // Spreads the logarithm evenly between 100 cents and the upper limit, so each tenfold range is
    // equally likely. With the usual limit of 25000000, u = 0.5 gives 50000 cents, that is 500.00,
    // so about half of the amounts lie below that.
    const double u = double(rng()) / 4294967296.0;
    // One draw in a thousand reaches up to 9999999.99, the others to 250000.00. Both limits fit an
    // int, which the int(cents) conversions in generateVolume rely on.
    const double high = rng() % 1000u == 0 ? std::log(999999999.0) : std::log(25000000.0);
    return qMax<qint64>(100, qint64(std::llround(std::exp(std::log(100.0) + u * (high - std::log(100.0))))));
}

} // namespace

void generateVolume(Connection &c, int movements, quint32 seed) {
    // Writes the master rows, then draws movements with the rows they hang on until the wanted
    // number is reached. Codes and sequences start at the same numbers in every call, so a second
    // run on one database would insert the same keys again.
    std::mt19937 rng(seed);
    auto pick = [&rng](int n) { return int(rng() % quint32(n)); };
    auto chance = [&](int percent) { return pick(100) < percent; };

    const MasterData master = generateMasterData(c, rng);
    const Weighted accountShare(int(master.accounts.size()), 1.0);
    const Weighted ledgerShare(int(master.ledgers.size()), 0.9);
    const Weighted costShare(int(master.costObjects.size()), 0.9);
    const Weighted supplierShare(master.suppliers, 0.7);
    const Weighted clientShare(master.clients, 0.6);
    auto ledgerCode = [&]() { return num(master.ledgers[size_t(ledgerShare.pick(rng))]); };
    auto costCode = [&]() { return num(master.costObjects[size_t(costShare.pick(rng))]); };
    auto oneOf = [&](const std::vector<int> &v) { return v[size_t(pick(int(v.size())))]; };

    using Account = MasterData::Account;
    const QDateTime start(QDate(2025, 1, 1), QTime(7, 0));
    const int days = int(start.date().daysTo(QDate(2026, 11, 30))) + 1;
    // Business days mostly; hours from 07:00 to 19:00.
    auto randomDate = [&]() {
        QDate d = start.date().addDays(pick(days));
        // Nine in ten weekend days move to the Monday: Saturday is day 6 and goes 8 - 6 = 2 days
        // on, Sunday 1.
        if (d.dayOfWeek() > 5 && !chance(10))
            d = d.addDays(8 - d.dayOfWeek()); // to the Monday
        if (d > QDate(2026, 11, 30))
            d = QDate(2026, 11, 30);
        return QDateTime(d, QTime(7, 0)).addSecs(pick(12 * 60) * 60);
    };
    // value is worked out before the call, so a code passed in costs its draw even when NULL is
    // returned.
    auto optional = [&](int percentNull, const QString &value) { return chance(percentNull) ? null : value; };
    Batch mov{QStringLiteral("INSERT INTO korva_fin.movimento_bancario (sequencial_movimento_bancario, "
                             "sequencial_conta_corrente, codigo_empresa, codigo_especie_movimento, codigo_historico, "
                             "origem, documento, complemento, data, valor, codigo_empenho, codigo_objeto_custo, "
                             "id_movimento_contrapartida)"),
              {}};
    Batch tpag{QStringLiteral("INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, "
                              "codigo_fornecedor, numero_titulo, valor, observacao, data_emissao, data_vencimento)"),
               {}};
    Batch custo{QStringLiteral("INSERT INTO korva_fin.custo_titulo_pagar (sequencial_custo_titulo_pagar, "
                               "sequencial_titulo_pagar, codigo_empenho, codigo_objeto_custo, valor)"),
                {}};
    // Payments and receipts share these columns and differ only in the name of the date column, so
    // the value lists of pag and rec have to keep one order.
    const QString paymentColumns =
        QStringLiteral("data_%1, valor_bruto, acrescimo1, acrescimo2, desconto1, desconto2, "
                       "conta_acrescimo1, conta_acrescimo2, conta_desconto1, conta_desconto2, valor_liquido)");
    Batch pag{QStringLiteral("INSERT INTO korva_fin.pagamento_titulo (sequencial_pagamento_titulo, "
                             "sequencial_movimento_bancario, sequencial_titulo_pagar, ") +
                  paymentColumns.arg("pagamento"),
              {}};
    Batch trec{QStringLiteral("INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, "
                              "codigo_cliente, numero_titulo, valor, codigo_empenho, data_emissao, data_vencimento)"),
               {}};
    Batch rec{QStringLiteral("INSERT INTO korva_fin.recebimento_titulo (sequencial_recebimento_titulo, "
                             "sequencial_movimento_bancario, sequencial_titulo_receber, ") +
                  paymentColumns.arg("recebimento"),
              {}};
    Batch cred{QStringLiteral("INSERT INTO korva_fin.credito_indefinido (sequencial_credito_indefinido, "
                              "sequencial_movimento_bancario, codigo_cliente, data_identificacao)"),
               {}};
    Batch cheque{QStringLiteral("INSERT INTO korva_fin.cheque_pre (sequencial_cheque_pre, codigo_empresa, "
                                "codigo_cliente, codigo_empenho, numero_cheque, valor, data_vencimento)"),
                 {}};
    Batch movCheque{QStringLiteral("INSERT INTO korva_fin.movimento_cheque_pre (sequencial_movimento_cheque_pre, "
                                   "sequencial_cheque_pre, sequencial_movimento_bancario, valor_liquido)"),
                    {}};
    Batch estorno{QStringLiteral("INSERT INTO korva_fin.estorno_pagamento (id_estorno_pagamento, "
                                 "id_movimento_estornado, id_movimento_gerado, data_estorno, motivo)"),
                  {}};
    Batch estornoTitulo{QStringLiteral("INSERT INTO korva_fin.estorno_pagamento_titulo (id_estorno_pagamento_titulo, "
                                       "id_estorno_pagamento, sequencial_titulo_pagar, valor_bruto)"),
                        {}};
    // Titles and cheques go first, then movements, then the rows that name both. All batches go
    // out together, so no row is written before the ones it refers to.
    auto flushAll = [&]() {
        for (Batch *b : {&tpag, &custo, &trec, &cheque, &mov, &pag, &rec, &cred, &movCheque, &estorno, &estornoTitulo})
            b->flush(c);
    };

    // Sequences start above 100000 to stay apart from the demo rows; nextTitle and nextPayment
    // serve both the payable and the receivable side.
    qint64 nextMov = 100001, nextTitle = 100001, nextCost = 100001, nextPayment = 100001, nextCheque = 100001,
           nextCredit = 100001, nextReversal = 100001;
    // One bank movement row.
    auto addMovement = [&](qint64 seq, const Account &a, int kind, int history, const QString &origem,
                           const QString &documento, const QString &complemento, const QDateTime &date, qint64 cents,
                           const QString &ledger, const QString &costObject, const QString &counterpart) {
        // Text, date and amount are turned into literals here, while ledger, costObject and
        // counterpart arrive as finished ones, either a number or NULL.
        mov.add({num(seq), num(a.seq), num(a.company), num(kind), num(history), text(origem), text(documento),
                 complemento.isEmpty() ? null : text(complemento), when(date), amount(cents), ledger, costObject,
                 counterpart});
    };

    // Counts movements, not turns of the loop. A transfer or a reversed payment adds two, so the
    // total can pass the wanted number by one; with 0 or less only master rows are written.
    int made = 0;
    while (made < movements) {
        // Kept as a reference, not a copy: the transfer branch works out the account's place in
        // the list from its address.
        const Account &account = master.accounts[size_t(accountShare.pick(rng))];
        const QDateTime date = randomDate();
        const qint64 cents = randomCents(rng);
        // Now and then a code with no row behind it, as old data of the host holds.
        const bool orphan = pick(2000) == 0;
        // 999 and 99 lie outside the generated codes, which are 1000 to 1179 for ledger accounts
        // and 10 to 39 for cost objects.
        const QString ledger = orphan ? num(999) : ledgerCode();
        const QString costObject = orphan ? num(99) : costCode();
        const int r = pick(100);
        if (r < 35) { // plain bank entry
            // Pairs of codigo_especie_movimento and codigo_historico, drawn together so that the
            // two codes keep matching.
            static const int kinds[3][2] = {{1, 1}, {2, 13}, {3, 2}};
            const int k = pick(3);
            const qint64 seq = nextMov++;
            addMovement(seq, account, kinds[k][0], kinds[k][1], chance(80) ? "B" : "C",
                        QStringLiteral("LAN-%1").arg(seq), description(rng, QStringLiteral("Lançamento %1").arg(seq)),
                        date, cents, optional(10, ledger), optional(30, costObject), null);
            made += 1;
        } else if (r < 45) { // transfer between two accounts
            static const int histories[3] = {5, 6, 7};
            const int history = histories[pick(3)];
            // Mostly to another account of the same company.
            const Account *to = &master.accounts[size_t(accountShare.pick(rng))];
            // Allows up to eight new draws. The first six checks refuse the same account and other
            // companies; the last two refuse only the same account, so some transfers cross
            // companies.
            for (int tries = 0; tries < 8 && (to->seq == account.seq || (to->company != account.company && tries < 6));
                 ++tries)
                to = &master.accounts[size_t(accountShare.pick(rng))];
            // When the last draw still hit the source account, takes its neighbour in the list,
            // wrapping from the last of 48 to the first, so source and target always differ.
            if (to->seq == account.seq)
                to = &master.accounts[(size_t(&account - master.accounts.data()) + 1) % master.accounts.size()];
            const qint64 out = nextMov++, in = nextMov++;
            addMovement(out, account, 6, history, "B", QStringLiteral("TRF-%1").arg(out),
                        QStringLiteral("Transferência para a conta %1").arg(to->seq), date, cents, null, null, null);
            // Both rows carry the document number of the outgoing one, and only this row points at
            // its counterpart. The outgoing row is added first, so the row referred to comes
            // earlier.
            addMovement(in, *to, 7, history, "B", QStringLiteral("TRF-%1").arg(out),
                        QStringLiteral("Transferência da conta %1").arg(account.seq), date, cents, null, null,
                        num(out));
            made += 2;
        } else if (r < 70) { // payment of a payable title
            const qint64 title = nextTitle++;
            // simplified turns line breaks and runs of blanks into single blanks, so the note
            // stays on one line. The title is issued 20 days and due 2 days before the payment.
            tpag.add({num(title), num(account.company), num(1 + supplierShare.pick(rng)),
                      text(QStringLiteral("NF-%1").arg(title)), amount(cents),
                      text(description(rng, QStringLiteral("Título gerado %1").arg(title)).left(200).simplified()),
                      when(date.addDays(-20)), when(date.addDays(-2))});
            // Two draws: 30 percent of the titles get no cost row, 42 percent one and 28 percent
            // two.
            const int costRows = pick(10) < 3 ? 0 : pick(10) < 6 ? 1 : 2;
            qint64 left = cents;
            for (int i = 0; i < costRows; ++i) {
                // The last row takes what is left, so the parts add up to the title. For 1000
                // cents and two rows the first gets 1 to 999, which leaves at least 1 for the
                // other.
                const qint64 part = i + 1 == costRows ? left : 1 + pick(int(left - 1));
                left -= part;
                custo.add({num(nextCost++), num(title), ledgerCode(), optional(10, costCode()), amount(part)});
            }
            const qint64 gross = chance(90) ? cents : 1 + pick(int(cents));
            qint64 acr1 = chance(20) ? 1 + pick(5000) : 0, acr2 = chance(10) ? 1 + pick(2000) : 0;
            qint64 desc1 = chance(15) ? 1 + pick(3000) : 0, desc2 = chance(5) ? 1 + pick(1000) : 0;
            // Keeps the payment above zero: gross 1000 with a discount of 2500 and no surcharge
            // would give -1500, so the discounts are dropped and 1000 is paid.
            if (gross + acr1 + acr2 - desc1 - desc2 <= 0)
                desc1 = desc2 = 0;
            const qint64 net = gross + acr1 + acr2 - desc1 - desc2;
            const qint64 seq = nextMov++;
            // Carries the net value, the same as valor_liquido of the payment. The ledger code
            // stays NULL here; for payments it stands in the cost rows of the title, if there are
            // any.
            addMovement(seq, account, 4, 3, "P", QStringLiteral("NF-%1").arg(title), QString(), date, net, null,
                        optional(70, costObject), null);
            auto opt = [&](qint64 v) { return v ? amount(v) : null; };
            auto acct = [&](qint64 v, int conta) { return v ? num(conta) : null; };
            pag.add({num(nextPayment++), num(seq), num(title), when(date), amount(gross), opt(acr1), opt(acr2),
                     opt(desc1), opt(desc2), acct(acr1, oneOf(master.surchargesPaid)),
                     acct(acr2, oneOf(master.surchargesPaid)), acct(desc1, oneOf(master.discountsTaken)),
                     acct(desc2, oneOf(master.discountsTaken)), amount(net)});
            made += 1;
            // Two percent are undone by a second movement of the same net value three days later,
            // which can fall after the last day of the range. The reversal row ties the two
            // movements together.
            if (chance(2)) { // reversed a few days later
                const qint64 generated = nextMov++;
                const qint64 reversal = nextReversal++;
                addMovement(generated, account, 8, 10, "E", QStringLiteral("NF-%1").arg(title),
                            QStringLiteral("Estorno do pagamento %1").arg(seq), date.addDays(3), net, null, null, null);
                estorno.add({num(reversal), num(seq), num(generated), when(date.addDays(3)), text("Estorno gerado")});
                // There is one title per reversal, so the reversal number serves as key of this
                // row as well.
                estornoTitulo.add({num(reversal), num(reversal), num(title), amount(gross)});
                made += 1;
            }
        } else if (r < 90) { // receipt of a receivable title
            const qint64 title = nextTitle++;
            // A receivable title holds its ledger code itself, unlike a payable one, and falls due
            // on the day of receipt.
            trec.add({num(title), num(account.company), num(1 + clientShare.pick(rng)),
                      text(QStringLiteral("DP-%1").arg(title)), amount(cents), ledgerCode(), when(date.addDays(-30)),
                      when(date)});
            // Same scheme as for payments, except that the title is always received in full: cents
            // takes the place of gross.
            qint64 acr1 = chance(15) ? 1 + pick(5000) : 0, acr2 = chance(10) ? 1 + pick(2000) : 0;
            qint64 desc1 = chance(15) ? 1 + pick(3000) : 0, desc2 = chance(5) ? 1 + pick(1000) : 0;
            if (cents + acr1 + acr2 - desc1 - desc2 <= 0)
                desc1 = desc2 = 0;
            const qint64 net = cents + acr1 + acr2 - desc1 - desc2;
            const qint64 seq = nextMov++;
            addMovement(seq, account, 5, 4, "R", QStringLiteral("DP-%1").arg(title), QString(), date, net, null,
                        optional(70, costObject), null);
            auto opt = [&](qint64 v) { return v ? amount(v) : null; };
            auto acct = [&](qint64 v, int conta) { return v ? num(conta) : null; };
            rec.add({num(nextPayment++), num(seq), num(title), when(date), amount(cents), opt(acr1), opt(acr2),
                     opt(desc1), opt(desc2), acct(acr1, oneOf(master.surchargesRecv)),
                     acct(acr2, oneOf(master.surchargesRecv)), acct(desc1, oneOf(master.discountsGiven)),
                     acct(desc2, oneOf(master.discountsGiven)), amount(net)});
            made += 1;
        } else if (r < 95) { // unidentified credit
            const qint64 seq = nextMov++;
            addMovement(seq, account, 1, 8, "I", QStringLiteral("CRD-%1").arg(seq),
                        QStringLiteral("Crédito não identificado"), date, cents, optional(40, ledger), null, null);
            // Three in ten stay without a client; the identification date, one day after the
            // credit, is written either way.
            cred.add(
                {num(nextCredit++), num(seq), optional(30, num(1 + clientShare.pick(rng))), when(date.addDays(1))});
            made += 1;
        } else if (r < 98) { // post-dated cheque settlement
            const qint64 chequeSeq = nextCheque++;
            // chequeSeq is the key of the cheque and of its settlement row, as each cheque is
            // settled once. The ledger code stands on the cheque, so the movement has none.
            cheque.add({num(chequeSeq), num(account.company), num(1 + clientShare.pick(rng)), ledgerCode(),
                        text(QStringLiteral("CH-%1").arg(chequeSeq)), amount(cents), when(date)});
            const qint64 seq = nextMov++;
            addMovement(seq, account, 10, 9, "Q", QStringLiteral("CH-%1").arg(chequeSeq), QString(), date, cents, null,
                        null, null);
            movCheque.add({num(chequeSeq), num(chequeSeq), num(seq), amount(cents)});
            made += 1;
        } else { // demonstrative
            const qint64 seq = nextMov++;
            addMovement(seq, account, 9, 11, "B", QStringLiteral("PRV-%1").arg(seq),
                        QStringLiteral("Previsão %1").arg(seq), date, cents, ledger, optional(50, costObject), null);
            made += 1;
        }
        // Checked between turns, when all rows that belong together are in the batches. The
        // movement count alone decides, and it bounds the memory used by the other batches too.
        if (mov.rows.size() >= 2000)
            flushAll();
    }
    flushAll();
}

} // namespace hostdb
