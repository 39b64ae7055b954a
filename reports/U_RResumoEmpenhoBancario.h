#pragma once
// TF_RResumoEmpenhoBancario: the bank movement report window ("Movimento Bancário por Conta
// Contábil"). Filters with their defaults, the validation of each code field when the user
// leaves it, a lookup behind every code field (button or F3), the print-option interlocks,
// the run command shared by the preview and print buttons, and the print preparation and
// totals of its two layouts.
//
// The report's statement, its binding and the cost-object list are reports/ConsultaRelatorio;
// the layouts and their preparation reports/LayoutsRelatorio (shared with the batch run).
#include "reports/C_RResumoEmpenhoBancario.h"
#include "reports/LayoutsRelatorio.h"

#include <functional>
#include <memory>

class QPlainTextEdit;

namespace db {
class Query;
}
namespace rpt {
class Report;
struct RowHit;
} // namespace rpt
namespace forms {
class QueryPipeline;
}
namespace reports {
struct FiltrosRelatorio;
}

class TF_RResumoEmpenhoBancario : public TCF_RResumoEmpenhoBancario {
    Q_OBJECT
public:
    explicit TF_RResumoEmpenhoBancario(QWidget *parent = nullptr);
    ~TF_RResumoEmpenhoBancario() override;

    // --- components
    QCheckBox *CbEstorno;
    QCheckBox *cbContasAtivas;
    TNumEdit *Seq_Conta_Corrente; // the chosen bank account's internal key (>0), 0 none, -1 not found
    QCheckBox *CheckBox1;         // demonstrative movements
    QCheckBox *ckbxObjetoCusto;   // break by cost object; shows the list
    QPlainTextEdit *MemoObjetoCusto;
    reports::TLookupButton *btnObjetoCusto;
    QCheckBox *ckbQuebraCContabil; // break by ledger account (portrait layout)
    std::unique_ptr<db::Query> Q_Empresa;
    std::unique_ptr<db::Query> Q_Relatorio;
    std::unique_ptr<forms::QueryPipeline> ppRelatorio;
    std::unique_ptr<rpt::Report> ppReport2;            // portrait
    std::unique_ptr<rpt::Report> ppRelQuebraCContabil; // landscape

    // --- handlers of the filter screen
    void FormShow(QObject *Sender) override;
    virtual void NumEdit3Exit(QObject *Sender);
    virtual void NumEdit3KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    virtual void NumEdit3Change(QObject *Sender);
    virtual void SpeedButton2Click(QObject *Sender);
    virtual void NumEdit1Exit(QObject *Sender);
    virtual void NumEdit1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    virtual void SpeedButton8Click(QObject *Sender);
    virtual void NumEdit2Exit(QObject *Sender);
    virtual void NumEdit2KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    virtual void SpeedButton1Click(QObject *Sender);
    void CheckBox3Click(QObject *Sender) override;
    virtual void ckbxObjetoCustoClick(QObject *Sender);
    virtual void btnObjetoCustoClick(QObject *Sender);
    virtual void MemoObjetoCustoKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);

    // --- the run
    // The run command of the three toolbar buttons: B_Visualiza previews, B_Exportar opens
    // the export dialog over the report's rows and the chosen layout, anything else prints.
    void B_VisualizaClick(QObject *Sender) override;
    // The export button: the print button's guarded run (the focused field validates first,
    // one run at a time) with this button as the sender.
    virtual void B_ExportarClick(QObject *Sender);
    virtual void Q_RelatorioBeforeOpen(db::Query *DataSet);

    // --- the layouts' print preparation and totals
    virtual void ppReport2BeforePrint(QObject *Sender);
    virtual void ppRelQuebraCContabilBeforePrint(QObject *Sender);
    virtual void ppGroupFooterBand1BeforePrint(QObject *Sender);
    virtual void ppGroupFooterBand2BeforePrint(QObject *Sender);
    virtual void ppGroupFooterBand3BeforePrint(QObject *Sender);
    virtual void ppGroupFooterBand4BeforePrint(QObject *Sender);
    virtual void ppGroupFooterBand5BeforePrint(QObject *Sender);
    virtual void ppGroupFooterBand6BeforePrint(QObject *Sender);
    virtual void ppSummaryBand1BeforePrint(QObject *Sender);
    virtual void ppSummaryBand2BeforePrint(QObject *Sender);

    // The filters as the controls hold them (the cost-object list only while it is shown).
    reports::FiltrosRelatorio filtros() const;
    // The header texts and print options as the controls hold them now.
    reports::CabecalhoRelatorio cabecalho() const;
    reports::OpcoesImpressao opcoesImpressao() const;
    // The layout the run command chooses with the current print options.
    rpt::Report *layoutEscolhido() const;

private:
    // Puts the focus into a control as a user would: the focused code field's exit
    // validation runs first, in this stack, and its failure stops the caller.
    void focar(QWidget *control);
    // Focus back into a field after a failed validation, when it can take it.
    void voltarFoco(QWidget *control);
    // The print preparation of a layout.
    void prepararImpressao(rpt::Report &report, reports::Layout layout);
    void saldo(rpt::Report &report, reports::Layout layout, const QString &band);
    // The print command: the printer, or a PDF file when no printer is installed.
    void imprimir(rpt::Report &report);
    // What preview, print and export share: the validations, the cost-object list, the
    // report query opened with its parameters bound from the filters and the layout chosen;
    // then saida gets that layout. Afterwards, however it ended, the query is closed and
    // the pages of the run are dropped. Sender is the button that started the run.
    void executarRelatorio(QObject *Sender, const std::function<void(rpt::Report &layout)> &saida);

    // Where a detail line of the preview comes from: "Origem do lançamento" for its bank
    // movement, with the filters of the run that printed it.
    void origemDaLinha(const rpt::RowHit &linha);

    bool m_restringeObjetosCusto = false;                         // the last run's list restricts the report
    std::unique_ptr<reports::FiltrosRelatorio> m_filtrosExecucao; // the last run's filters
    int m_emSaida = 0;                                            // an exit handler is running
};

// The window of the latest call of the report export (null once it is destroyed).
extern TF_RResumoEmpenhoBancario *F_RResumoEmpenhoBancario;
