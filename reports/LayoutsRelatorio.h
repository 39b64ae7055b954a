#pragma once
// The two layouts of the bank movement report (reports/layouts, described in its README)
// and what is done to them before each print: the header texts, the origin marks, the bands
// the print options show or hide, the logo, and the balance of every total band (credits
// minus debits).
//
// Window-independent: the report window fills a CabecalhoRelatorio and an OpcoesImpressao
// from its controls, the batch run from its options and the same queries, and both prepare
// the same layout data the same way.
#include <QDate>
#include <QImage>
#include <QList>
#include <QString>
#include <functional>

namespace rpt {
class Report;
}

namespace reports {

enum class Layout {
    Retrato, // ppReport2: grouped by financial group, ledger account and cost object
    Paisagem // ppRelQuebraCContabil: the ledger account on every line, no ledger-account totals
};

// The landscape layout when ledger accounts are shown but not broken by; else portrait.
Layout escolherLayout(bool exibirContas, bool quebrarContaContabil);
// The resource holding a layout's data.
QString recursoLayout(Layout layout);

// What the header shows.
struct CabecalhoRelatorio {
    QString empresa;   // the company as its list shows it ("( 07) NAME", "<Todas>")
    QDate dataInicial; // null: from the first movement
    QDate dataFinal;   // null: to the last movement
    QDate dataBase;
    bool bancario = true; // origins
    bool transferencia = true;
    bool pagar = true;
    bool receber = true;
    bool estorno = true;
    QString grupo;         // description of the financial group ("< Todos >")
    QString contaContabil; // description of the ledger account ("< Todos >")
    QString contaCorrente; // the whole bank-account line (see linhaContaCorrente)
    QString usuario;       // database user of the session
};

// The print options of the filter screen.
struct OpcoesImpressao {
    bool exibirContas = true;        // "Exibir Contas Contábeis"
    bool exibirLancamentos = true;   // "Exibir Lançamentos"
    bool quebrarObjetoCusto = false; // "Quebrar por Objeto de Custo"
};

// "Período: <first> a <last>                    Data Base: <base>"; an empty period date
// reads "(início)" or "(fim)".
QString linhaPeriodo(const QDate &dataInicial, const QDate &dataFinal, const QDate &dataBase);

// The print preparation of a layout: header texts, origin marks, the bands and items of
// the print options, the logo (fetched through `logotipo` only while the layout's image has
// never been filled: its tag is the flag; a failure leaves it empty), the user line.
void prepararLayout(rpt::Report &report, Layout layout, const CabecalhoRelatorio &cabecalho,
                    const OpcoesImpressao &opcoes, const std::function<QImage()> &logotipo);

// A total band: its name and the names of its debit sum, credit sum and balance.
struct BandaTotal {
    QString banda;
    QString debito;
    QString credito;
    QString saldo;
};
// The total bands of a layout: the three group footers, then the summary.
QList<BandaTotal> bandasTotais(Layout layout);

// Sets the band's balance to its credit sum minus its debit sum, exactly. In the summary it
// also shows the line that says no movement qualified, when none did.
void calcularSaldo(rpt::Report &report, const BandaTotal &banda);

// Binds calcularSaldo to every total band of the layout (for reports run without a window).
void ligarSaldos(rpt::Report &report, Layout layout);

} // namespace reports
