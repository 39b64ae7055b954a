#include "reports/LayoutsRelatorio.h"

#include "common/variant.h"
#include "engine/format/amount.h"
#include "engine/report.h"

namespace reports {

namespace {

// The items of a layout that the preparation fills.
struct NomesLayout {
    const char *empresa, *periodo;
    const char *marcas[5]; // bank, transfer, payables, receivables, reversals
    const char *grupo, *contaContabil, *contaCorrente;
    const char *imagem, *usuario;
    const char *cabecalhoObjeto, *rodapeObjeto;
};

// clang-format off
const NomesLayout kRetrato{"L_Empresa", "L_DataBase",
                           {"ppBancario", "ppTransferencia", "ppPagar", "ppReceber", "ppEstorno"},
                           "ppLabel15", "ppLabel16", "ppLabel11",
                           "ppImage2", "ppNomeUsuario",
                           "ppGroupHeaderBand3", "ppGroupFooterBand3"};

const NomesLayout kPaisagem{"ppLabel19", "ppLabel21",
                            {"ckBancario", "ckTransferencia", "ckContasPagar", "ckContasReceber", "ckEstorno"},
                            "ppLabel35", "ppLabel36", "ppLabel34",
                            "ppImage1", "ppLabel49",
                            "ppGroupHeaderBand6", "ppGroupFooterBand6"};
// clang-format on

// The names of one layout's items.
const NomesLayout &nomes(Layout layout) { return layout == Layout::Retrato ? kRetrato : kPaisagem; }

// A name of a layout item.
QString s(const char *name) { return QString::fromLatin1(name); }

// A date as the library writes dates, or the text that stands for an empty one.
QString textoData(const QDate &data, const QString &vazia) {
    return data.isValid() ? data.toString(QString::fromLatin1(app::shortDateFormat())) : vazia;
}

// Shows or hides items by name.
void mostrar(rpt::Report &r, std::initializer_list<const char *> itens, bool visivel) {
    for (const char *nome : itens)
        r.item(s(nome))->setVisible(visivel);
}

// Movements and ledger accounts in the portrait layout: everything shown, then condensed
// to one line per ledger account without movements, and to one line per group without
// ledger accounts.
void opcoesRetrato(rpt::Report &r, const OpcoesImpressao &o) {
    static const std::initializer_list<const char *> legendas = {"ppLabel2", "ppLabel3", "ppLabel4",
                                                                 "ppLabel5", "ppLabel7", "ppLabel10"};
    static const std::initializer_list<const char *> linhas = {"ppLine11", "ppLine6", "ppLine7"};
    mostrar(r, legendas, true);
    mostrar(r, linhas, true);
    r.band(QStringLiteral("ppDetailBand1"))->setVisible(true);
    r.band(QStringLiteral("ppGroupHeaderBand2"))->setVisible(true);
    r.band(QStringLiteral("ppGroupFooterBand2"))->setVisible(true);
    r.band(QStringLiteral("ppGroupHeaderBand1"))->setVisible(true);
    r.item(QStringLiteral("ppShape2"))->setVisible(true);
    mostrar(r, {"ppDBText13", "ppDBText14", "ppDBText15", "ppDBText16"}, false);

    if (!o.exibirLancamentos) {
        mostrar(r, legendas, false);
        mostrar(r, linhas, false);
        r.band(QStringLiteral("ppDetailBand1"))->setVisible(false);
        r.band(QStringLiteral("ppGroupHeaderBand2"))->setVisible(false);
        mostrar(r, {"ppDBText13", "ppDBText14"}, true);
        if (!o.exibirContas) {
            r.band(QStringLiteral("ppGroupFooterBand2"))->setVisible(false);
            r.band(QStringLiteral("ppGroupHeaderBand1"))->setVisible(false);
            r.item(QStringLiteral("ppShape2"))->setVisible(false);
            mostrar(r, {"ppDBText15", "ppDBText16"}, true);
        }
    }
}

} // namespace

// See the header: the run command's choice.
Layout escolherLayout(bool exibirContas, bool quebrarContaContabil) {
    return exibirContas && !quebrarContaContabil ? Layout::Paisagem : Layout::Retrato;
}

// The layouts are compiled in as resources.
QString recursoLayout(Layout layout) {
    return layout == Layout::Retrato ? QStringLiteral(":/reports/layouts/ppReport2.json")
                                     : QStringLiteral(":/reports/layouts/ppRelQuebraCContabil.json");
}

// The period line; period dates without time of day, open ends spelt out.
QString linhaPeriodo(const QDate &dataInicial, const QDate &dataFinal, const QDate &dataBase) {
    return QStringLiteral("Período: ") + textoData(dataInicial, QStringLiteral("(início)")) + QStringLiteral(" a ") +
           textoData(dataFinal, QStringLiteral("(fim)")) + QString(20, QLatin1Char(' ')) +
           QStringLiteral("Data Base: ") + textoData(dataBase, QString());
}

// The steps of the print preparation, in their order (the window runs its field
// validations before calling this).
void prepararLayout(rpt::Report &r, Layout layout, const CabecalhoRelatorio &c, const OpcoesImpressao &o,
                    const std::function<QImage()> &logotipo) {
    const NomesLayout &n = nomes(layout);
    r.item(s(n.empresa))->setText(QStringLiteral("Empresa: ") + c.empresa);
    r.item(s(n.periodo))->setText(linhaPeriodo(c.dataInicial, c.dataFinal, c.dataBase));
    const bool origens[5] = {c.bancario, c.transferencia, c.pagar, c.receber, c.estorno};
    for (int i = 0; i < 5; ++i)
        r.item(s(n.marcas[i]))->setChecked(origens[i]);
    r.item(s(n.grupo))->setText(QStringLiteral("Grupo: ") + c.grupo);
    r.item(s(n.contaContabil))->setText(QStringLiteral("Conta Contábil: ") + c.contaContabil);
    r.item(s(n.contaCorrente))->setText(c.contaCorrente);

    if (layout == Layout::Retrato)
        opcoesRetrato(r, o);

    rpt::Item *imagem = r.item(s(n.imagem));
    if (imagem->isVisible() && imagem->tag() == 0) {
        imagem->setTag(1);
        try {
            if (logotipo)
                imagem->setImage(logotipo());
        } catch (...) {
            imagem->setImage(QImage()); // no logo is no reason to stop the print
        }
    }

    r.item(s(n.usuario))->setText(QStringLiteral("Usuário: ") + c.usuario);

    r.band(s(n.cabecalhoObjeto))->setVisible(o.quebrarObjetoCusto);
    r.band(s(n.rodapeObjeto))->setVisible(o.quebrarObjetoCusto);
    if (layout == Layout::Retrato) {
        r.item(QStringLiteral("ppShape3"))->setVisible(o.quebrarObjetoCusto);
        r.item(QStringLiteral("ppShape4"))->setVisible(o.quebrarObjetoCusto);
    }
}

// The items of each total band, by layout.
QList<BandaTotal> bandasTotais(Layout layout) {
    if (layout == Layout::Retrato)
        return {{QStringLiteral("ppGroupFooterBand1"), QStringLiteral("ppDBCalc8"), QStringLiteral("ppDBCalc7"),
                 QStringLiteral("ppVariable3")},
                {QStringLiteral("ppGroupFooterBand2"), QStringLiteral("ppDBCalc6"), QStringLiteral("ppDBCalc5"),
                 QStringLiteral("ppVariable2")},
                {QStringLiteral("ppGroupFooterBand3"), QStringLiteral("ppDBCalc2"), QStringLiteral("ppDBCalc1"),
                 QStringLiteral("ppVariable1")},
                {QStringLiteral("ppSummaryBand1"), QStringLiteral("ppDBCalc12"), QStringLiteral("ppDBCalc11"),
                 QStringLiteral("ppVariable4")}};
    return {{QStringLiteral("ppGroupFooterBand4"), QStringLiteral("ppDBCalc10"), QStringLiteral("ppDBCalc9"),
             QStringLiteral("ppVariable6")},
            {QStringLiteral("ppGroupFooterBand5"), QStringLiteral("ppDBCalc14"), QStringLiteral("ppDBCalc13"),
             QStringLiteral("ppVariable7")},
            {QStringLiteral("ppGroupFooterBand6"), QStringLiteral("ppDBCalc16"), QStringLiteral("ppDBCalc15"),
             QStringLiteral("ppVariable8")},
            {QStringLiteral("ppSummaryBand2"), QStringLiteral("ppDBCalc4"), QStringLiteral("ppDBCalc3"),
             QStringLiteral("ppVariable5")}};
}

// Balance := credits - debits, in ten-thousandths (never through a binary double).
void calcularSaldo(rpt::Report &r, const BandaTotal &b) {
    const app::Currency debito = r.item(b.debito)->amount();
    const app::Currency credito = r.item(b.credito)->amount();
    r.item(b.saldo)->setValue(rpt::currencyVariant(app::Currency{credito.scaled - debito.scaled}));
    if (rpt::Item *vazio = r.band(b.banda)->findItem(QStringLiteral("ppLabelVazio"))) {
        const rpt::Item *linhas = r.item(QStringLiteral("ppDBCalcLinhas"));
        vazio->setVisible(linhas->value().toLongLong() == 0);
    }
}

// For a report without a window: every total band computes its balance.
void ligarSaldos(rpt::Report &r, Layout layout) {
    for (const BandaTotal &b : bandasTotais(layout))
        r.onBandBeforePrint(b.banda, [&r, b] { calcularSaldo(r, b); });
}

} // namespace reports
