/*
 * Traces one bank movement through the report's sources and explains, to the cent, why its printed
 * lines do or don't add up to its amount. rastrearMovimento reads the movement, then the lines its
 * sources give it, bound with the report's own parameters, and hands both to conferir. That check
 * splits the difference into causes, which textoCausa puts into words and escreverCsvOrigem writes
 * out after the lines. A line's empty motivo means it is printed, and conferir, the texts and the
 * CSV all depend on that code. Amounts are held as whole ten-thousandths, so sums and comparisons
 * are exact.
 */
#include "reports/OrigemLancamento.h"

#include "common/errors.h"
#include "common/lang.h"
#include "data/Statements.h"
#include "database/database.h"
#include "database/dialect.h"
#include "database/query.h"
#include "engine/format/amount.h"
#include "engine/format/displayformat.h"
#include "reports/ConsultaRelatorio.h"

#include <QHash>
#include <QIODevice>
#include <QLocale>
#include <QMap>

#include <array>
#include <cmath>

namespace reports {

namespace {

const QString kDataBase = QStringLiteral("Data_Base");

// Texts in the three languages, by the index of the language (1 to 3) less one.
struct Texto {
    // The key that texto() looks up: a source number written as text, a reason code from the
    // statement, or a cause name used by textoCausa.
    const char *id;
    const char *pt;
    const char *es;
    const char *en;
};

// clang-format off
const Texto kFontes[] = {
    {"1", "bancário", "bancario", "bank entry"},
    {"2", "estorno (movimento estornado)", "reversión (movimiento revertido)", "reversal (reversed movement)"},
    {"3", "estorno (movimento gerado)", "reversión (movimiento generado)", "reversal (generated movement)"},
    {"4", "transferência", "transferencia", "transfer"},
    {"5", "pagamento", "pago", "payment"},
    {"6", "acréscimo 1 do pagamento", "recargo 1 del pago", "payment surcharge 1"},
    {"7", "acréscimo 2 do pagamento", "recargo 2 del pago", "payment surcharge 2"},
    {"8", "desconto 1 do pagamento", "descuento 1 del pago", "payment discount 1"},
    {"9", "desconto 2 do pagamento", "descuento 2 del pago", "payment discount 2"},
    {"10", "recebimento", "cobro", "receipt"},
    {"11", "acréscimo 1 do recebimento", "recargo 1 del cobro", "receipt surcharge 1"},
    {"12", "acréscimo 2 do recebimento", "recargo 2 del cobro", "receipt surcharge 2"},
    {"13", "desconto 1 do recebimento", "descuento 1 del cobro", "receipt discount 1"},
    {"14", "desconto 2 do recebimento", "descuento 2 del cobro", "receipt discount 2"},
    {"15", "crédito não identificado", "crédito no identificado", "unidentified credit"},
    {"16", "cheque pré-datado", "cheque diferido", "post-dated cheque"},
};

// The ids must match the codes the lines statement returns in MOTIVO, letter for letter. Several
// of them ("origem", "valor_movimento", "pagamento", "estorno", "grupo", "empenho") are also
// compared by name in conferir() and in LinhaOrigem::duplicada().
const Texto kMotivos[] = {
    {"origem", "origem não marcada no relatório", "origen no marcado en el informe", "origin not checked in the report"},
    {"valor_movimento", "valor do movimento não é maior que zero", "el valor del movimiento no es mayor que cero",
     "the movement's amount is not above zero"},
    {"pagamento", "já listado pelo pagamento", "ya listado por el pago", "already listed by the payment"},
    {"estorno", "já listado por outro estorno", "ya listado por otra reversión", "already listed by another reversal"},
    {"periodo", "fora do período ou depois da data base", "fuera del período o después de la fecha base",
     "outside the period or after the base date"},
    {"conta", "outra conta corrente", "otra cuenta corriente", "another bank account"},
    {"sem_conta", "conta corrente inexistente", "cuenta corriente inexistente", "bank account missing"},
    {"conta_inativa", "conta corrente inativa", "cuenta corriente inactiva", "inactive bank account"},
    {"empresa", "outra empresa", "otra empresa", "another company"},
    {"empresa_permitida", "empresa não permitida", "empresa no permitida", "company not permitted"},
    {"grupo", "outro grupo financeiro", "otro grupo financiero", "another financial group"},
    {"empenho", "outra conta contábil", "otra cuenta contable", "another ledger account"},
    {"valor_zero", "valor zero", "valor cero", "zero amount"},
    {"objeto_custo", "objeto de custo fora da lista", "objeto de costo fuera de la lista", "cost object not in the list"},
    {"demonstrativo", "lançamento demonstrativo", "asiento demostrativo", "demonstrative entry"},
};

// Patterns filled by textoCausa. The numbered markers must mean the same thing in all three
// languages, since one argument list serves them all; a translation may reorder the markers but
// not renumber them.
const Texto kCausas[] = {
    {"filtro", "Lançamentos deixados de fora pelo filtro do relatório (%1): %2",
     "Asientos dejados fuera por el filtro del informe (%1): %2", "Lines the report's filters left out (%1): %2"},
    {"custos", "Os custos do título %1 cobrem %2 de %3: %4 sem custo",
     "Los costos del título %1 cubren %2 de %3: %4 sin costo", "The cost rows of title %1 cover %2 of %3: %4 without a cost row"},
    {"estorno", "Estorno parcial do título %1 listado ao lado do pagamento: %2",
     "Reversión parcial del título %1 listada junto al pago: %2", "Partial reversal of title %1 listed beside its payment: %2"},
    {"sem_empenho", "%1 do título %2 sem conta contábil (SEM EMPENHO!), deixado de fora pelo filtro (%3): %4",
     "%1 del título %2 sin cuenta contable (SEM EMPENHO!), dejado fuera por el filtro (%3): %4",
     "%1 of title %2 under no ledger account (SEM EMPENHO!), left out by the filter (%3): %4"},
    {"sem_causa", "Diferença sem causa conhecida (os lançamentos das fontes somam %1): %2",
     "Diferencia sin causa conocida (los asientos de las fuentes suman %1): %2",
     "Difference of no known cause (the sources' lines add up to %1): %2"},
};
// clang-format on

int indiceIdioma(int idioma) {
    // Zero stands for the language shown now. A number outside 1 to 3, whether passed in or
    // current, falls back to Portuguese, so the result is a valid index into the three texts.
    if (idioma == 0)
        idioma = app::currentLanguage();
    return idioma >= 1 && idioma <= 3 ? idioma - 1 : 0;
}

// Taking the array by reference lets N be deduced, so each table is searched to its real end with
// no separate count to keep in step.
template <size_t N>
QString texto(const Texto (&tabela)[N], const QString &id, int idioma) {
    for (const Texto &t : tabela)
        if (id == QLatin1String(t.id)) {
            const char *s[] = {t.pt, t.es, t.en};
            return QString::fromUtf8(s[indiceIdioma(idioma)]);
        }
    // An id with no entry comes back as it is, so a code the tables don't know is still visible to
    // the user instead of turning into a blank.
    return id;
}

// The report's amount format.
QString valorImpresso(app::Currency c, const QLocale &locale) {
    // The second half of the pattern covers negatives, which are printed in parentheses instead of
    // with a minus sign.
    return rpt::formatValue(app::currencyVariant(c), QStringLiteral("#,0.00;(#,0.00)"), locale);
}

// A negative index means the statement has no such column. It is treated like a null field, which
// lets the readers below take the result of fieldIndex without a test at each call.
QVariant valorDe(const db::Query &q, int indice) {
    if (indice < 0)
        return app::nullVariant();
    const db::Field f = q.field(indice);
    return f.isNull() ? app::nullVariant() : f.value();
}

QString textoDe(const db::Query &q, int indice) { return indice < 0 ? QString() : q.field(indice).asString(); }

// A whole number from a field (SQLite may hand an expression's integers over as text).
QVariant inteiroDe(const db::Query &q, int indice) {
    if (indice < 0 || q.field(indice).isNull())
        return app::nullVariant();
    return QVariant(q.field(indice).asInteger());
}

double numeroDe(const db::Query &q, int indice) { return indice < 0 ? 0 : q.field(indice).asFloat(); }

// Null or a missing column gives zero; use moedaOuNulo where "no amount" has to stay distinct from
// 0,00. An amount that arrives as text goes through the field's own float conversion before it
// becomes a currency.
app::Currency moedaDe(const db::Query &q, int indice) {
    const QVariant v = valorDe(q, indice);
    if (app::isNull(v))
        return app::Currency{};
    if (v.metaType().id() == QMetaType::QString)
        return rpt::toCurrency(QVariant(q.field(indice).asFloat()));
    return rpt::toCurrency(v);
}

// An amount of a field as a currency variant, null kept.
QVariant moedaOuNulo(const db::Query &q, int indice) {
    if (indice < 0 || q.field(indice).isNull())
        return app::nullVariant();
    return app::currencyVariant(moedaDe(q, indice));
}

// Digits of |n| / d (n, d > 0 in cents) in reais with up to `casas` decimals, rounded at the
// last one, at least two; `exato` tells whether nothing was rounded away.
QString decimalExato(__int128 n, __int128 d, int casas, QChar ponto, bool *exato) {
    // The sign is set aside and put back at the end, so division and rounding work on the
    // magnitude: a negative half rounds away from zero, as its positive twin does.
    const bool negativo = n < 0;
    if (negativo)
        n = -n;
    // For 10001 cents x 1 / 2, n is 10001 and d becomes 200. The whole part is 50 and the
    // remainder 1, which yields the digits 0, 0, 5 and then zeros: "50.005", exact.
    d *= 100; // cents to reais
    __int128 inteiro = n / d, resto = n % d;
    // Room for twenty decimals, so casas must not go above that. The callers in this file ask for
    // 6 and 8.
    std::array<int, 20> digitos{};
    // Long division, one decimal per turn, in integers throughout, so no binary fraction can
    // disturb a digit. What remains in resto after the last turn is exactly what the text can't
    // show.
    for (int i = 0; i < casas; ++i) {
        resto *= 10;
        digitos[size_t(i)] = int(resto / d);
        resto %= d;
    }
    *exato = resto == 0;
    if (resto * 2 >= d) { // round half up, carrying
        // A nine that is rounded up becomes zero and passes the one to its left. If the carry runs
        // off the first decimal (i ends at -1), it goes into the whole part: 0.999999 and a half
        // or more becomes 1.000000.
        int i = casas - 1;
        for (; i >= 0; --i) {
            if (++digitos[size_t(i)] < 10)
                break;
            digitos[size_t(i)] = 0;
        }
        if (i < 0)
            ++inteiro;
    }
    // Trailing zeros are dropped, but two decimals stay, so a share that comes out in whole cents
    // still reads as money: "50.00" rather than "50".
    int ultimo = casas;
    while (ultimo > 2 && digitos[size_t(ultimo - 1)] == 0)
        --ultimo;
    QString s = negativo ? QStringLiteral("-") : QString();
    QString parteInteira;
    // The whole part is written digit by digit because Qt's number formatting is not relied on for
    // __int128. The do-while makes a zero whole part come out as "0".
    do {
        parteInteira.prepend(QChar(u'0' + int(inteiro % 10)));
        inteiro /= 10;
    } while (inteiro > 0);
    s += parteInteira + ponto;
    for (int i = 0; i < ultimo; ++i)
        s += QChar(u'0' + digitos[size_t(i)]);
    return s;
}

// The exact share as a decimal text.
QString cota(const LinhaOrigem &l, int casas, QChar ponto, bool reticencias) {
    // Lines that aren't prorated have no share to show. A zero whole would divide by zero, and a
    // product that is not finite has no digits to print; both give an empty text.
    if (!l.rateada || l.todo == 0 || !std::isfinite(l.brutoCentavos * l.parte))
        return QString();
    // Gross value, part and whole are rounded to whole numbers before the integer path. The whole
    // loses its sign here, so the sign of the share comes from the gross value and the part.
    const double b = std::round(l.brutoCentavos), p = std::round(l.parte), t = std::round(std::fabs(l.todo));
    // 9e15 lies just under 2^53, up to which a double holds every whole number exactly. Within it
    // the product stays below 8.1e31, which __int128 holds with ease. A whole that rounds to zero
    // is also kept away from the integer division.
    if (std::fabs(b) > 9e15 || std::fabs(p) > 9e15 || t < 1 || t > 9e15) // not whole cents: as a real
        return QString::number(l.brutoCentavos * l.parte / l.todo / 100.0, 'f', casas).replace(QLatin1Char('.'), ponto);
    bool exato = true;
    QString s = decimalExato(__int128(qint64(b)) * qint64(p), qint64(t), casas, ponto, &exato);
    // 10001 cents x 1 / 6 gives 16.668333 with a remainder, so the ellipsis tells the reader that
    // the digits go on. Callers that need a plain number pass false.
    if (!exato && reticencias)
        s += QChar(0x2026);
    return s;
}

} // namespace

// The report statement's parameters, bound by the report's own function, handed to the trace
// statement by name.
void vincularOrigem(db::Query &q, qint64 movimento, const FiltrosRelatorio &filtros, bool restringe) {
    // This query serves as a holder of parameters and is not opened here. Loading the report's
    // statement and letting vincularParametros fill it means a change in how the report binds its
    // filters reaches the trace without a second copy of the rules.
    db::Query relatorio(q.database().databaseName());
    data::useStatement(relatorio, nomeConsultaRelatorio());
    vincularParametros(relatorio, filtros, restringe);
    q.setParams(relatorio.params());
    q.param(QStringLiteral("movimento")).setInteger(movimento);
}

QString nomeConsultaOrigemMovimento() { return QStringLiteral("OrigemLancamento.Movimento"); }
QString nomeConsultaOrigemLinhas() { return QStringLiteral("OrigemLancamento.Linhas"); }

QString LinhaOrigem::cotaExata(const QLocale &locale) const {
    QString s = cota(*this, 6, locale.decimalPoint().at(0), true);
    if (s.isEmpty())
        return s;
    // Thousands grouped as the report groups them.
    const qsizetype ponto = s.indexOf(locale.decimalPoint());
    // A leading minus takes up position 0, so grouping has to stop one place earlier. "-123456,00"
    // gets one separator, before 456; without the test a second one would land right after the
    // sign.
    const bool negativo = s.startsWith(QLatin1Char('-'));
    // Works leftwards from the decimal point. Each insertion is to the right of the next position,
    // so the positions still to come don't shift: 1234567,89 becomes 1234.567,89 and then
    // 1.234.567,89.
    for (qsizetype i = ponto - 3; i > (negativo ? 1 : 0); i -= 3)
        s.insert(i, locale.groupSeparator());
    return s;
}

QList<LinhaOrigem> OrigemLancamento::impressas() const {
    QList<LinhaOrigem> r;
    for (const LinhaOrigem &l : linhas)
        if (l.impressa())
            r << l;
    return r;
}

QString nomeFonte(int fonte, int idioma) { return texto(kFontes, QString::number(fonte), idioma); }
QString textoMotivo(const QString &motivo, int idioma) { return texto(kMotivos, motivo, idioma); }

QString textoCausa(const CausaDiferenca &c, const QLocale &locale, int idioma) {
    // Each case passes its values in a single arg() call. That replaces all markers in one pass,
    // so a percent sign inside a title number can't be mistaken for a marker.
    const QString valor = valorImpresso(c.valor, locale);
    switch (c.tipo) {
    case CausaDiferenca::Filtro:
        return texto(kCausas, QStringLiteral("filtro"), idioma).arg(textoMotivo(c.motivo, idioma), valor);
    case CausaDiferenca::CustosParciais:
        return texto(kCausas, QStringLiteral("custos"), idioma)
            .arg(c.numeroTitulo, valorImpresso(app::Currency{qint64(std::llround(c.parte)) * 100}, locale),
                 valorImpresso(app::Currency{qint64(std::llround(c.todo)) * 100}, locale), valor);
    case CausaDiferenca::EstornoParcial:
        return texto(kCausas, QStringLiteral("estorno"), idioma).arg(c.numeroTitulo, valor);
    case CausaDiferenca::SemEmpenho:
        return texto(kCausas, QStringLiteral("sem_empenho"), idioma)
            .arg(nomeFonte(c.fonte, idioma), c.numeroTitulo, textoMotivo(c.motivo, idioma), valor);
    case CausaDiferenca::SemCausa:
        return texto(kCausas, QStringLiteral("sem_causa"), idioma).arg(valorImpresso(c.fontes, locale), valor);
    }
    return valor;
}

// See the header: the difference is the movement's amount less the printed lines, and the
// causes add up to it. Of the lines the report keeps (a reversed movement's line that stands
// for the payment's is not one of them): those its filters leave out (by reason; a surcharge
// or discount of no ledger account on its own), a partial reversal's printed lines beside the
// payment's (taken away), the part of a title's gross value its cost rows do not cover; what
// is left is the difference between the movement's amount and the sources' lines.
ConferenciaOrigem conferir(const MovimentoOrigem &m, const QList<LinhaOrigem> &linhas) {
    ConferenciaOrigem c;
    c.valorMovimento = m.valor;
    // Duplicates need no test here: a duplicate carries a reason, so it is not printed.
    for (const LinhaOrigem &l : linhas)
        if (l.impressa())
            c.impresso.scaled += l.valor.scaled;
    c.diferenca.scaled = c.valorMovimento.scaled - c.impresso.scaled;

    // The payments the report asks for: a reversal's lines beside them are a partial reversal.
    bool pagamentoPedido = false;
    for (const LinhaOrigem &l : linhas)
        if (l.fonte == FontePagamento && l.motivo != QLatin1String("origem"))
            pagamentoPedido = true;
    auto aoLadoDoPagamento = [&](const LinhaOrigem &l) {
        return l.fonte == FonteEstornado && pagamentoPedido && !l.duplicada();
    };

    // Without the payments, a reversal's lines on the reversed movement describe it: a payment
    // line with the key of one of them (title, gross value, cost row) is that line, not money
    // of its own.
    auto chaveDe = [](const LinhaOrigem &l) {
        return QStringLiteral("%1/%2/%3")
            .arg(l.titulo.toLongLong())
            .arg(rpt::toCurrency(l.valorBruto).scaled)
            .arg(app::isNull(l.chave2) ? QStringLiteral("-") : QString::number(l.chave2.toLongLong()));
    };
    // Holds counts and not just keys, because a title may have several equal lines. Two equal
    // reversal lines then absorb two payment lines, and a third payment line still counts as money
    // of its own.
    QHash<QString, int> descritasPeloEstorno;
    if (!pagamentoPedido)
        for (const LinhaOrigem &l : linhas)
            if (l.fonte == FonteEstornado && !l.duplicada() && l.motivo != QLatin1String("valor_movimento"))
                ++descritasPeloEstorno[chaveDe(l)];

    QMap<QString, qint64> filtros;          // left out, by reason
    QList<CausaDiferenca> semEmpenho;       // left out, under no ledger account
    QMap<QString, CausaDiferenca> estornos; // printed beside the payment, by reversal
    qint64 fontes = 0;                      // the sources' lines the report keeps
    struct Titulo {
        QString numero;
        qint64 bruto = 0;
        qint64 linhas = 0;
        double partes = 0, todo = 0;
        bool custos = false;
    };
    // Ordered maps, here and above, make the causes come out in the same order on each run,
    // whatever the order of the lines.
    QMap<QPair<int, qint64>, Titulo> titulos; // title rows prorated, by source and row
    for (const LinhaOrigem &l : linhas) {
        if (l.duplicada() || l.motivo == QLatin1String("valor_movimento"))
            continue; // no line of the report's whatever its filters
        if (l.fonte == FontePagamento && !pagamentoPedido) {
            // The lookup inserts a zero for an unknown key, so the test below simply fails for it.
            // Counting down through the reference uses up one reversal line for each payment line
            // skipped.
            int &restantes = descritasPeloEstorno[chaveDe(l)];
            if (restantes > 0) {
                --restantes;
                continue;
            }
        }
        if (aoLadoDoPagamento(l)) {
            if (l.impressa()) {
                // Keyed by reversal and title, so the cost lines of one reversed title merge into
                // one cause while two reversals of the same title stay apart.
                CausaDiferenca &e = estornos[l.estorno.toString() + QLatin1Char('/') + l.numeroTitulo];
                e.tipo = CausaDiferenca::EstornoParcial;
                e.numeroTitulo = l.numeroTitulo;
                // Taken away because such a line raises the printed sum without being part of the
                // movement's amount. With a movement of 100,00, a printed payment of 100,00 and a
                // printed reversal of 30,00, the difference is -30,00 and so is this cause.
                e.valor.scaled -= l.valor.scaled;
            }
            // A reversal line that is left out needs no cause: it is missing from the printed sum
            // and is not expected in it either. Skipping both kinds keeps them out of fontes and
            // of the title totals.
            continue;
        }
        // Counts printed and left-out lines alike. The left-out ones are also booked as causes
        // below, which is what makes the final remainder equal the movement's amount less the
        // sources' total.
        fontes += l.valor.scaled;
        if (!l.impressa()) {
            // The two ranges rely on the enum's order: 6 to 9 on the paying side and 11 to 14 on
            // the receiving side, with the receipt itself (10) between them.
            const bool encargo = (l.fonte >= FonteAcrescimoPagar1 && l.fonte <= FonteDescontoPagar2) ||
                                 (l.fonte >= FonteAcrescimoReceber1 && l.fonte <= FonteDescontoReceber2);
            if (encargo && app::isNull(l.empenho) &&
                (l.motivo == QLatin1String("grupo") || l.motivo == QLatin1String("empenho"))) {
                CausaDiferenca s;
                s.tipo = CausaDiferenca::SemEmpenho;
                s.fonte = l.fonte;
                s.motivo = l.motivo;
                s.numeroTitulo = l.numeroTitulo;
                s.valor = l.valor;
                s.impressa = false;
                semEmpenho << s;
            } else {
                // With a movement of 100,00, 60,00 printed and 40,00 outside the period, the
                // difference is 40,00 and "periodo" collects exactly that.
                filtros[l.motivo] += l.valor.scaled;
            }
        }
        // Left-out lines are added too. Otherwise a cost row dropped by a filter would be
        // explained twice, once by its reason and once as uncovered value. A line with no source
        // row can't be tied to a title row and is passed over.
        if (l.rateada && !app::isNull(l.chave1)) {
            Titulo &t = titulos[qMakePair(l.fonte, l.chave1.toLongLong())];
            t.numero = l.numeroTitulo;
            // The gross value and the whole belong to the title row, not to the line, so they are
            // assigned while amounts and parts are summed.
            t.bruto = rpt::toCurrency(l.valorBruto).scaled;
            t.linhas += l.valor.scaled;
            t.partes += l.parte;
            t.todo = l.todo;
            t.custos = t.custos || !app::isNull(l.chave2);
        }
    }
    qint64 explicado = 0;
    for (auto it = filtros.cbegin(); it != filtros.cend(); ++it) {
        // Lines left out for one reason may cancel each other; they then explain nothing and are
        // not listed.
        if (it.value() == 0)
            continue;
        CausaDiferenca f;
        f.tipo = CausaDiferenca::Filtro;
        f.motivo = it.key();
        f.valor.scaled = it.value();
        c.causas << f;
        explicado += it.value();
    }
    for (const CausaDiferenca &s : semEmpenho) {
        c.causas << s;
        explicado += s.valor.scaled;
    }
    for (const CausaDiferenca &e : estornos) {
        c.causas << e;
        explicado += e.valor.scaled;
    }
    qint64 descobertos = 0;
    for (const Titulo &t : titulos) {
        // With a gross value of 100,00 and cost lines of 60,00 and 30,00, 10,00 is uncovered. Cost
        // rows that exceed the title make this negative, which is a valid cause.
        const qint64 descoberto = t.bruto - t.linhas;
        // Without cost rows there is nothing to cover. When the parts do reach the whole, a gap
        // between gross and lines is not a matter of coverage and is left to fall into the
        // remainder. Magnitudes are compared so that the sign of the parts plays no role.
        if (!t.custos || descoberto == 0 || std::fabs(t.partes) == std::fabs(t.todo))
            continue;
        CausaDiferenca p;
        p.tipo = CausaDiferenca::CustosParciais;
        p.numeroTitulo = t.numero;
        p.parte = t.partes;
        p.todo = t.todo;
        p.valor.scaled = descoberto;
        c.causas << p;
        explicado += descoberto;
        descobertos += descoberto;
    }
    // Whatever is left becomes a cause of its own, so the values in causas add up to diferenca
    // exactly. Any new kind of cause has to be added to explicado as well, or its amount would
    // show up here a second time.
    const qint64 resto = c.diferenca.scaled - explicado;
    if (resto != 0) {
        CausaDiferenca s;
        s.tipo = CausaDiferenca::SemCausa;
        s.valor.scaled = resto;
        s.fontes.scaled = fontes + descobertos; // as if every title's cost rows covered it
        c.causas << s;
    }
    return c;
}

// The two statements on "Data_Base"; then the check.
OrigemLancamento rastrearMovimento(qint64 movimento, const FiltrosRelatorio &filtros, bool restringe) {
    // When no movement is found this is returned with its defaults, whose zero difference makes
    // confere() true. Test movimento.encontrado before reading the check.
    OrigemLancamento o;
    {
        // The block ends the first query's life before the second one is opened on the same
        // database.
        db::Query q(kDataBase);
        data::useStatement(q, nomeConsultaOrigemMovimento());
        q.param(QStringLiteral("movimento")).setInteger(movimento);
        q.open();
        if (q.eof())
            return o;
        MovimentoOrigem &m = o.movimento;
        auto i = [&q](const char *nome) { return q.fieldIndex(QString::fromLatin1(nome)); };
        m.encontrado = true;
        m.chave = q.field(i("SEQUENCIAL_MOVIMENTO_BANCARIO")).asInteger();
        m.contaCorrente = q.field(i("SEQUENCIAL_CONTA_CORRENTE")).asInteger();
        m.numeroConta = inteiroDe(q, i("NUMERO_CONTA"));
        m.nomeConta = textoDe(q, i("NOME_CONTA"));
        m.empresaConta = inteiroDe(q, i("EMPRESA_CONTA"));
        // Anything other than "N" counts as active, including an account that has no value there.
        m.contaAtiva = textoDe(q, i("ATIVA")) != QLatin1String("N");
        m.empresa = inteiroDe(q, i("CODIGO_EMPRESA"));
        m.data = q.field(i("DATA")).asDateTime();
        m.valor = moedaDe(q, i("VALOR"));
        m.documento = textoDe(q, i("DOCUMENTO"));
        m.complemento = textoDe(q, i("COMPLEMENTO"));
        m.origem = textoDe(q, i("ORIGEM"));
        m.especie = inteiroDe(q, i("CODIGO_ESPECIE_MOVIMENTO"));
        m.descricaoEspecie = textoDe(q, i("DESCRICAO_ESPECIE"));
        m.tipo = textoDe(q, i("TIPO"));
        m.historico = inteiroDe(q, i("CODIGO_HISTORICO"));
        m.descricaoHistorico = textoDe(q, i("HISTORICO"));
        m.empenho = inteiroDe(q, i("CODIGO_EMPENHO"));
        m.objetoCusto = inteiroDe(q, i("CODIGO_OBJETO_CUSTO"));
        m.contrapartida = inteiroDe(q, i("ID_MOVIMENTO_CONTRAPARTIDA"));
        q.close();
    }
    db::Query q(kDataBase);
    data::useStatement(q, nomeConsultaOrigemLinhas());
    vincularOrigem(q, movimento, filtros, restringe);
    q.setUnidirectional(true);
    q.open();
    // clang-format off
    static const char *const kColunas[] = {
        "CODIGO_GRUPO_EMPENHO", "DESCRICAO_GRUPO", "CODIGO_EMPENHO", "DESCRICAO_EMPENHO", "ORIGEM",
        "SEQUENCIAL_MOVIMENTO_BANCARIO", "CODIGO_EMPRESA", "DOCUMENTO", "CODIGO_ESPECIE_MOVIMENTO", "NUMERO_CONTA",
        "NOME_CONTA", "DESCRICAO", "DATA", "TIPO", "VALOR_DEBITO", "VALOR_CREDITO", "VALOR", "CODIGO_OBJETO_CUSTO",
        "DESCRICAO_OBJETO_CUSTO"};
    // clang-format on
    static_assert(std::size(kColunas) == size_t(kColunasConsultaRelatorio));
    // Positions are looked up once, before the loop, rather than by name for each row. A column
    // the statement lacks gives a negative index, which valorDe turns into null.
    QVector<int> colunas;
    for (const char *c : kColunas)
        colunas << q.fieldIndex(QString::fromLatin1(c));
    auto i = [&q](const char *nome) { return q.fieldIndex(QString::fromLatin1(nome)); };
    const int iFonte = i("FONTE"), iGrupo = i("CODIGO_GRUPO_EMPENHO"), iDescGrupo = i("DESCRICAO_GRUPO"),
              iEmpenho = i("CODIGO_EMPENHO"), iDescEmpenho = i("DESCRICAO_EMPENHO"), iEmpenhoFonte = i("EMPENHO_FONTE"),
              iOrigem = i("ORIGEM"), iDocumento = i("DOCUMENTO"), iDescricao = i("DESCRICAO"), iValor = i("VALOR"),
              iObjeto = i("CODIGO_OBJETO_CUSTO"), iDescObjeto = i("DESCRICAO_OBJETO_CUSTO"), iChave1 = i("CHAVE1"),
              iChave2 = i("CHAVE2"), iEstorno = i("ESTORNO"), iTitulo = i("TITULO"), iNumero = i("NUMERO_TITULO"),
              iParticipante = i("CODIGO_PARTICIPANTE"), iNomeParticipante = i("NOME_PARTICIPANTE"),
              iValorTitulo = i("VALOR_TITULO"), iValorBruto = i("VALOR_BRUTO"), iValorCusto = i("VALOR_CUSTO"),
              iParte = i("PARTE"), iTodo = i("TODO"), iBruto = i("BRUTO_CENTAVOS"), iSobra = i("SOBRA"),
              iConta = i("CONTA_CONTABIL"), iDescConta = i("DESCRICAO_CONTA_CONTABIL"), iMotivo = i("MOTIVO");
    if (iFonte < 0 || iMotivo < 0 || iValor < 0)
        q.fieldByName(QStringLiteral("MOTIVO")); // raises the database layer's error for the statement
    for (; !q.eof(); q.next()) {
        LinhaOrigem l;
        l.fonte = int(q.field(iFonte).asInteger());
        for (int c : colunas)
            l.colunas << valorDe(q, c);
        l.grupo = inteiroDe(q, iGrupo);
        l.descricaoGrupo = textoDe(q, iDescGrupo);
        l.empenho = inteiroDe(q, iEmpenho);
        l.descricaoEmpenho = textoDe(q, iDescEmpenho);
        l.empenhoFonte = inteiroDe(q, iEmpenhoFonte);
        l.origem = textoDe(q, iOrigem);
        l.documento = textoDe(q, iDocumento);
        l.descricao = textoDe(q, iDescricao);
        l.valor = moedaDe(q, iValor);
        l.objetoCusto = inteiroDe(q, iObjeto);
        l.descricaoObjetoCusto = textoDe(q, iDescObjeto);
        l.chave1 = inteiroDe(q, iChave1);
        l.chave2 = inteiroDe(q, iChave2);
        l.estorno = inteiroDe(q, iEstorno);
        l.titulo = inteiroDe(q, iTitulo);
        l.numeroTitulo = textoDe(q, iNumero);
        l.participante = inteiroDe(q, iParticipante);
        l.nomeParticipante = textoDe(q, iNomeParticipante);
        l.valorTitulo = moedaOuNulo(q, iValorTitulo);
        l.valorBruto = moedaOuNulo(q, iValorBruto);
        l.valorCusto = moedaOuNulo(q, iValorCusto);
        l.contaContabil = inteiroDe(q, iConta);
        l.descricaoContaContabil = textoDe(q, iDescConta);
        // Payments and both sides of a reversal are the sources whose amount is a share of a
        // title's gross value. This flag decides whether conferir looks at cost coverage and
        // whether an exact share is given.
        l.rateada = l.fonte == FontePagamento || l.fonte == FonteEstornado || l.fonte == FonteEstornoGerado;
        l.parte = numeroDe(q, iParte);
        l.todo = l.rateada ? numeroDe(q, iTodo) : 1;
        l.brutoCentavos = numeroDe(q, iBruto);
        l.sobra = q.field(iSobra).asInteger() != 0;
        l.motivo = textoDe(q, iMotivo);
        o.linhas << l;
    }
    q.close();
    // Has to wait until all the lines are read: whether a reversal stands beside a payment depends
    // on the complete list.
    o.conferencia = conferir(o.movimento, o.linhas);
    return o;
}

// ---------------------------------------------------------------------- CSV

namespace {

// The header of the trace's CSV.
// clang-format off
const char *const kCabecalho[] = {
    "REGISTRO", "SEQUENCIAL_MOVIMENTO_BANCARIO", "FONTE", "NOME_FONTE", "IMPRESSA", "MOTIVO",
    "CODIGO_GRUPO_EMPENHO", "CODIGO_EMPENHO", "CODIGO_OBJETO_CUSTO", "ORIGEM", "DOCUMENTO", "DESCRICAO",
    "CHAVE_FONTE", "CHAVE_CUSTO", "ESTORNO", "TITULO", "NUMERO_TITULO", "PARTICIPANTE", "NOME_PARTICIPANTE",
    "VALOR_TITULO", "VALOR_BRUTO", "VALOR_CUSTO", "CONTA_CONTABIL", "PARTE", "TODO", "COTA_EXATA", "SOBRA",
    "VALOR", "DATA", "TIPO", "NUMERO_CONTA", "NOME_CONTA", "DIFERENCA", "SITUACAO"};
// clang-format on
constexpr int kCampos = int(std::size(kCabecalho));

// An amount with a full stop and two decimals (rounded half away from zero from the
// ten-thousandths); zero never carries a sign.
QString valorCsv(app::Currency c) {
    // Division and remainder both follow the sign of the amount, so the two tests below mirror
    // each other. 166683 gives 1666 and 83, written as 16.67; -50 gives 0 and -50, written as
    // -0.01.
    qint64 centavos = c.scaled / 100;
    const qint64 resto = c.scaled % 100;
    if (resto >= 50)
        ++centavos;
    else if (resto <= -50)
        --centavos;
    const qint64 a = centavos < 0 ? -centavos : centavos;
    return QStringLiteral("%1%2.%3")
        .arg(centavos < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(int(a % 100), 2, 10, QLatin1Char('0'));
}
// Null becomes an empty field, which keeps "no amount" apart from 0.00.
QString valorCsv(const QVariant &v) { return app::isNull(v) ? QString() : valorCsv(rpt::toCurrency(v)); }

QString inteiroCsv(const QVariant &v) { return app::isNull(v) ? QString() : QString::number(v.toLongLong()); }

QString numeroCsv(double v) {
    // Whole numbers in the range a double holds exactly are written without exponent or decimals.
    // Others get 17 significant digits, enough to read the same double back.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 17);
}

QString dataCsv(const QDateTime &d) {
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// One CSV row under construction. Fields are filled by column name in any order, and gravar writes
// all of them in the header's order.
class Registro {
public:
    explicit Registro(const QString &tipo) {
        m_campos.resize(kCampos);
        set("REGISTRO", tipo);
    }
    // A name that is not in kCabecalho sets nothing and raises nothing, so the spelling here and
    // in the header must agree. Setting a column again replaces its value.
    void set(const char *nome, const QString &valor) {
        for (int i = 0; i < kCampos; ++i)
            if (qstrcmp(kCabecalho[i], nome) == 0) {
                m_campos[i] = valor;
                return;
            }
    }
    void gravar(QIODevice &out) const {
        QStringList campos;
        for (const QString &c : m_campos)
            campos << campoCsvRelatorio(c);
        const QByteArray linha = (campos.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8();
        // A short write counts as a failure just like an error does, so a full disk can't leave a
        // cut row behind without the caller hearing of it.
        if (out.write(linha) != linha.size())
            throw app::Error(QStringLiteral("Não foi possível gravar o arquivo: %1").arg(out.errorString()));
    }

private:
    QVector<QString> m_campos;
};

} // namespace

// Expects a movement that was found, as encontrado is not looked at here. Rows go out one by one,
// so an exception part-way leaves the earlier rows in the device.
void escreverCsvOrigem(const OrigemLancamento &o, QIODevice &out) {
    QStringList cabecalho;
    for (const char *c : kCabecalho)
        cabecalho << QString::fromLatin1(c);
    const QByteArray primeira = (cabecalho.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8();
    if (out.write(primeira) != primeira.size())
        throw app::Error(QStringLiteral("Não foi possível gravar o arquivo: %1").arg(out.errorString()));
    const MovimentoOrigem &m = o.movimento;
    const QString chave = QString::number(m.chave);
    {
        Registro r(QStringLiteral("movimento"));
        r.set("SEQUENCIAL_MOVIMENTO_BANCARIO", chave);
        r.set("ORIGEM", m.origem);
        r.set("DOCUMENTO", m.documento);
        r.set("DESCRICAO", m.complemento.isEmpty() ? m.descricaoHistorico
                                                   : m.descricaoHistorico + QStringLiteral(" - ") + m.complemento);
        r.set("VALOR", valorCsv(m.valor));
        r.set("DATA", dataCsv(m.data));
        r.set("TIPO", m.tipo);
        r.set("NUMERO_CONTA", inteiroCsv(m.numeroConta));
        r.set("NOME_CONTA", m.nomeConta);
        r.gravar(out);
    }
    // Together with the fixed language 1 in the calls below, this keeps the words and numbers of
    // the descriptions independent of the user's settings.
    const QLocale c = QLocale::c();
    for (const LinhaOrigem &l : o.linhas) {
        Registro r(QStringLiteral("linha"));
        r.set("SEQUENCIAL_MOVIMENTO_BANCARIO", chave);
        r.set("FONTE", QString::number(l.fonte));
        r.set("NOME_FONTE", nomeFonte(l.fonte, 1));
        r.set("IMPRESSA", l.impressa() ? QStringLiteral("S") : QStringLiteral("N"));
        r.set("MOTIVO", l.motivo);
        r.set("CODIGO_GRUPO_EMPENHO", inteiroCsv(l.grupo));
        r.set("CODIGO_EMPENHO", inteiroCsv(l.empenho));
        r.set("CODIGO_OBJETO_CUSTO", inteiroCsv(l.objetoCusto));
        r.set("ORIGEM", l.origem);
        r.set("DOCUMENTO", l.documento);
        r.set("DESCRICAO", l.descricao);
        r.set("CHAVE_FONTE", inteiroCsv(l.chave1));
        r.set("CHAVE_CUSTO", inteiroCsv(l.chave2));
        r.set("ESTORNO", inteiroCsv(l.estorno));
        r.set("TITULO", inteiroCsv(l.titulo));
        r.set("NUMERO_TITULO", l.numeroTitulo);
        r.set("PARTICIPANTE", inteiroCsv(l.participante));
        r.set("NOME_PARTICIPANTE", l.nomeParticipante);
        r.set("VALOR_TITULO", valorCsv(l.valorTitulo));
        r.set("VALOR_BRUTO", valorCsv(l.valorBruto));
        r.set("VALOR_CUSTO", valorCsv(l.valorCusto));
        r.set("CONTA_CONTABIL", inteiroCsv(l.contaContabil));
        // Other sources leave these columns blank, so the placeholder whole of 1 doesn't reach the
        // file as if it were data.
        if (l.rateada) {
            r.set("PARTE", numeroCsv(l.parte));
            r.set("TODO", numeroCsv(l.todo));
            // Eight decimals, a full stop and no ellipsis, so that the field can be read as a
            // number; a share that doesn't end is rounded at the eighth decimal.
            r.set("COTA_EXATA", cota(l, 8, QLatin1Char('.'), false));
            r.set("SOBRA", l.sobra ? QStringLiteral("S") : QStringLiteral("N"));
        }
        r.set("VALOR", valorCsv(l.valor));
        // The size tests let a line whose colunas was not filled leave these fields blank instead
        // of reading past the end.
        r.set("DATA", l.colunas.size() > 12 ? dataCsv(l.colunas[12].toDateTime()) : QString());
        r.set("TIPO", l.colunas.size() > 13 ? app::toText(l.colunas[13]) : QString());
        r.set("NUMERO_CONTA", l.colunas.size() > 9 ? inteiroCsv(l.colunas[9]) : QString());
        r.set("NOME_CONTA", l.colunas.size() > 10 ? app::toText(l.colunas[10]) : QString());
        r.gravar(out);
    }
    const ConferenciaOrigem &k = o.conferencia;
    {
        Registro r(QStringLiteral("conferencia"));
        r.set("SEQUENCIAL_MOVIMENTO_BANCARIO", chave);
        // In this record VALOR is the sum of the printed lines; the movement's own amount appears
        // in the description, and DIFERENCA is the latter less the former.
        r.set("VALOR", valorCsv(k.impresso));
        r.set("DIFERENCA", valorCsv(k.diferenca));
        r.set("SITUACAO", k.confere() ? QStringLiteral("confere") : QStringLiteral("diferença"));
        r.set("DESCRICAO", QStringLiteral("valor do movimento %1").arg(valorCsv(k.valorMovimento)));
        r.gravar(out);
    }
    // Indexed by CausaDiferenca::Tipo, so the names must stay in the order of that enum and grow
    // with it.
    static const char *const kTipos[] = {"filtro", "custos_parciais", "estorno_parcial", "sem_empenho", "sem_causa"};
    for (const CausaDiferenca &causa : k.causas) {
        Registro r(QStringLiteral("causa"));
        r.set("SEQUENCIAL_MOVIMENTO_BANCARIO", chave);
        r.set("SITUACAO", QString::fromLatin1(kTipos[causa.tipo]));
        r.set("MOTIVO", causa.motivo);
        r.set("NUMERO_TITULO", causa.numeroTitulo);
        // fonte is filled in for this kind of cause alone; for the others its default of 0 would
        // look like a source number.
        if (causa.tipo == CausaDiferenca::SemEmpenho)
            r.set("FONTE", QString::number(causa.fonte));
        // Here VALOR is the total the sources give, while DIFERENCA holds the unexplained part.
        // The other causes leave VALOR blank, as their amount is in DIFERENCA.
        if (causa.tipo == CausaDiferenca::SemCausa)
            r.set("VALOR", valorCsv(causa.fontes));
        if (causa.tipo == CausaDiferenca::CustosParciais) {
            r.set("PARTE", numeroCsv(causa.parte));
            r.set("TODO", numeroCsv(causa.todo));
        }
        r.set("DIFERENCA", valorCsv(causa.valor));
        r.set("DESCRICAO", textoCausa(causa, c, 1));
        r.gravar(out);
    }
}

} // namespace reports
