// Demo data of the host's database and the generator of a large volume for benchmarks.
#include "hostdb/connection.h"
#include "hostdb/hostdb.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <random>

namespace hostdb {

// A logo drawn with shapes only (no text, so no font is needed), saved as BMP: a rounded
// badge with a stylised K and three bars, in the company's colours.
QByteArray demoLogo(int company) {
    const QColor main = company == 1 ? QColor(0x1b, 0x5e, 0x20) : QColor(0x0d, 0x47, 0xa1);
    const QColor accent = company == 1 ? QColor(0xef, 0x6c, 0x00) : QColor(0x00, 0x83, 0x8f);
    QImage image(240, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(main);
        p.drawRoundedRect(QRectF(6, 6, 68, 68), 14, 14);
        // The K: a stem and two arms.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(22, 18, 10, 44));
        QPainterPath arms;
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
    QString longText = QStringLiteral("Tarifa de cobrança registrada");
    while (longText.size() < 300)
        longText += QStringLiteral(" - boleto %1").arg(longText.size());
    c.exec(complemento, {longText.left(300), 11});
}

namespace {

// Rows of one table waiting to be written as multi-row INSERTs.
struct Batch {
    QString head;
    QStringList rows;
    void add(const QStringList &values) { rows << QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')'); }
    void flush(Connection &c) {
        for (qsizetype i = 0; i < rows.size(); i += 500)
            c.execScript(head + QStringLiteral(" VALUES ") + rows.mid(i, 500).join(QStringLiteral(",\n")));
        rows.clear();
    }
};

QString amount(qint64 cents) {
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

void generateVolume(Connection &c, int movements, quint32 seed) {
    std::mt19937 rng(seed);
    auto pick = [&rng](int n) { return int(rng() % quint32(n)); };
    auto chance = [&](int percent) { return pick(100) < percent; };

    struct Account { int seq, company; };
    const std::array<Account, 8> accounts{{{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 2}, {8, 1}}};
    const std::array<int, 15> ledgers{101, 102, 201, 202, 203, 207, 301, 302, 303, 304, 401, 402, 403, 501, 601};
    const std::array<int, 4> costObjects{1, 2, 3, 5};
    const QDateTime start(QDate(2025, 1, 1), QTime(7, 0));
    const int days = int(start.date().daysTo(QDate(2026, 11, 30))) + 1;
    auto randomDate = [&]() { return start.addDays(pick(days)).addSecs(pick(12 * 60) * 60); };
    auto optional = [&](int percentNull, const QString &value) { return chance(percentNull) ? null : value; };

    Batch mov{QStringLiteral("INSERT INTO korva_fin.movimento_bancario (sequencial_movimento_bancario, "
                             "sequencial_conta_corrente, codigo_empresa, codigo_especie_movimento, codigo_historico, "
                             "origem, documento, complemento, data, valor, codigo_empenho, codigo_objeto_custo, "
                             "id_movimento_contrapartida)"), {}};
    Batch tpag{QStringLiteral("INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, "
                              "codigo_fornecedor, numero_titulo, valor, observacao, data_emissao, data_vencimento)"), {}};
    Batch custo{QStringLiteral("INSERT INTO korva_fin.custo_titulo_pagar (sequencial_custo_titulo_pagar, "
                               "sequencial_titulo_pagar, codigo_empenho, codigo_objeto_custo, valor)"), {}};
    const QString paymentColumns = QStringLiteral("data_%1, valor_bruto, acrescimo1, acrescimo2, desconto1, desconto2, "
                                                  "conta_acrescimo1, conta_acrescimo2, conta_desconto1, conta_desconto2, valor_liquido)");
    Batch pag{QStringLiteral("INSERT INTO korva_fin.pagamento_titulo (sequencial_pagamento_titulo, "
                             "sequencial_movimento_bancario, sequencial_titulo_pagar, ") + paymentColumns.arg("pagamento"), {}};
    Batch trec{QStringLiteral("INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, "
                              "codigo_cliente, numero_titulo, valor, codigo_empenho, data_emissao, data_vencimento)"), {}};
    Batch rec{QStringLiteral("INSERT INTO korva_fin.recebimento_titulo (sequencial_recebimento_titulo, "
                             "sequencial_movimento_bancario, sequencial_titulo_receber, ") + paymentColumns.arg("recebimento"), {}};
    Batch cred{QStringLiteral("INSERT INTO korva_fin.credito_indefinido (sequencial_credito_indefinido, "
                              "sequencial_movimento_bancario, codigo_cliente, data_identificacao)"), {}};
    Batch cheque{QStringLiteral("INSERT INTO korva_fin.cheque_pre (sequencial_cheque_pre, codigo_empresa, "
                                "codigo_cliente, codigo_empenho, numero_cheque, valor, data_vencimento)"), {}};
    Batch movCheque{QStringLiteral("INSERT INTO korva_fin.movimento_cheque_pre (sequencial_movimento_cheque_pre, "
                                   "sequencial_cheque_pre, sequencial_movimento_bancario, valor_liquido)"), {}};
    Batch estorno{QStringLiteral("INSERT INTO korva_fin.estorno_pagamento (id_estorno_pagamento, "
                                 "id_movimento_estornado, id_movimento_gerado, data_estorno, motivo)"), {}};
    Batch estornoTitulo{QStringLiteral("INSERT INTO korva_fin.estorno_pagamento_titulo (id_estorno_pagamento_titulo, "
                                       "id_estorno_pagamento, sequencial_titulo_pagar, valor_bruto)"), {}};
    auto flushAll = [&]() {
        for (Batch *b : {&tpag, &custo, &trec, &cheque, &mov, &pag, &rec, &cred, &movCheque, &estorno, &estornoTitulo})
            b->flush(c);
    };

    qint64 nextMov = 100001, nextTitle = 100001, nextCost = 100001, nextPayment = 100001, nextCheque = 100001,
           nextCredit = 100001, nextReversal = 100001;
    // One bank movement row.
    auto addMovement = [&](qint64 seq, const Account &a, int kind, int history, const QString &origem,
                           const QString &documento, const QString &complemento, const QDateTime &date,
                           qint64 cents, const QString &ledger, const QString &costObject, const QString &counterpart) {
        mov.add({num(seq), num(a.seq), num(a.company), num(kind), num(history), text(origem), text(documento),
                 complemento.isEmpty() ? null : text(complemento), when(date), amount(cents), ledger, costObject,
                 counterpart});
    };

    int made = 0;
    while (made < movements) {
        const Account &account = accounts[pick(int(accounts.size()))];
        const QDateTime date = randomDate();
        const qint64 cents = 100 + pick(500000);
        const QString ledger = num(ledgers[pick(int(ledgers.size()))]);
        const QString costObject = num(costObjects[pick(int(costObjects.size()))]);
        const int r = pick(100);
        if (r < 35) { // plain bank entry
            static const int kinds[3][2] = {{1, 1}, {2, 13}, {3, 2}};
            const int k = pick(3);
            const qint64 seq = nextMov++;
            addMovement(seq, account, kinds[k][0], kinds[k][1], chance(80) ? "B" : "C",
                        QStringLiteral("LAN-%1").arg(seq), QStringLiteral("Lançamento %1").arg(seq), date, cents,
                        optional(10, ledger), optional(30, costObject), null);
            made += 1;
        } else if (r < 45) { // transfer between two accounts
            static const int histories[3] = {5, 6, 7};
            const int history = histories[pick(3)];
            const Account &to = accounts[(pick(7) + 1 + int(&account - accounts.data())) % accounts.size()];
            const qint64 out = nextMov++, in = nextMov++;
            addMovement(out, account, 6, history, "B", QStringLiteral("TRF-%1").arg(out),
                        QStringLiteral("Transferência para a conta %1").arg(to.seq), date, cents, null, null, null);
            addMovement(in, to, 7, history, "B", QStringLiteral("TRF-%1").arg(out),
                        QStringLiteral("Transferência da conta %1").arg(account.seq), date, cents, null, null, num(out));
            made += 2;
        } else if (r < 70) { // payment of a payable title
            const qint64 title = nextTitle++;
            tpag.add({num(title), num(account.company), num(1 + pick(5)), text(QStringLiteral("NF-%1").arg(title)),
                      amount(cents), text(QStringLiteral("Título gerado %1").arg(title)), when(date.addDays(-20)),
                      when(date.addDays(-2))});
            const int costRows = pick(10) < 3 ? 0 : pick(10) < 6 ? 1 : 2;
            qint64 left = cents;
            for (int i = 0; i < costRows; ++i) {
                const qint64 part = i + 1 == costRows ? left : 1 + pick(int(left - 1));
                left -= part;
                custo.add({num(nextCost++), num(title), num(ledgers[pick(int(ledgers.size()))]),
                           optional(10, num(costObjects[pick(int(costObjects.size()))])), amount(part)});
            }
            const qint64 gross = chance(90) ? cents : 1 + pick(int(cents));
            qint64 acr1 = chance(20) ? 1 + pick(5000) : 0, acr2 = chance(10) ? 1 + pick(2000) : 0;
            qint64 desc1 = chance(15) ? 1 + pick(3000) : 0, desc2 = chance(5) ? 1 + pick(1000) : 0;
            if (gross + acr1 + acr2 - desc1 - desc2 <= 0)
                desc1 = desc2 = 0;
            const qint64 net = gross + acr1 + acr2 - desc1 - desc2;
            const qint64 seq = nextMov++;
            addMovement(seq, account, 4, 3, "P", QStringLiteral("NF-%1").arg(title), QString(), date, net, null,
                        optional(70, costObject), null);
            auto opt = [&](qint64 v) { return v ? amount(v) : null; };
            auto acct = [&](qint64 v, int conta) { return v ? num(conta) : null; };
            pag.add({num(nextPayment++), num(seq), num(title), when(date), amount(gross), opt(acr1), opt(acr2),
                     opt(desc1), opt(desc2), acct(acr1, 1001), acct(acr2, 1002), acct(desc1, 1003), acct(desc2, 1003),
                     amount(net)});
            made += 1;
            if (chance(2)) { // reversed a few days later
                const qint64 generated = nextMov++;
                const qint64 reversal = nextReversal++;
                addMovement(generated, account, 8, 10, "E", QStringLiteral("NF-%1").arg(title),
                            QStringLiteral("Estorno do pagamento %1").arg(seq), date.addDays(3), net, null, null, null);
                estorno.add({num(reversal), num(seq), num(generated), when(date.addDays(3)), text("Estorno gerado")});
                estornoTitulo.add({num(reversal), num(reversal), num(title), amount(gross)});
                made += 1;
            }
        } else if (r < 90) { // receipt of a receivable title
            const qint64 title = nextTitle++;
            trec.add({num(title), num(account.company), num(1 + pick(5)), text(QStringLiteral("DP-%1").arg(title)),
                      amount(cents), num(chance(50) ? 101 : 102), when(date.addDays(-30)), when(date)});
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
                     opt(desc1), opt(desc2), acct(acr1, 1004), acct(acr2, 1004), acct(desc1, 1005), acct(desc2, 1005),
                     amount(net)});
            made += 1;
        } else if (r < 95) { // unidentified credit
            const qint64 seq = nextMov++;
            addMovement(seq, account, 1, 8, "I", QStringLiteral("CRD-%1").arg(seq),
                        QStringLiteral("Crédito não identificado"), date, cents, optional(40, ledger), null, null);
            cred.add({num(nextCredit++), num(seq), optional(30, num(1 + pick(5))), when(date.addDays(1))});
            made += 1;
        } else if (r < 98) { // post-dated cheque settlement
            const qint64 chequeSeq = nextCheque++;
            cheque.add({num(chequeSeq), num(account.company), num(1 + pick(5)), num(chance(50) ? 101 : 102),
                        text(QStringLiteral("CH-%1").arg(chequeSeq)), amount(cents), when(date)});
            const qint64 seq = nextMov++;
            addMovement(seq, account, 10, 9, "Q", QStringLiteral("CH-%1").arg(chequeSeq), QString(), date, cents,
                        null, null, null);
            movCheque.add({num(chequeSeq), num(chequeSeq), num(seq), amount(cents)});
            made += 1;
        } else { // demonstrative
            const qint64 seq = nextMov++;
            addMovement(seq, account, 9, 11, "B", QStringLiteral("PRV-%1").arg(seq),
                        QStringLiteral("Previsão %1").arg(seq), date, cents, ledger, optional(50, costObject), null);
            made += 1;
        }
        if (mov.rows.size() >= 2000)
            flushAll();
    }
    flushAll();
}

} // namespace hostdb
