#pragma once
// TF_RelatorioExportar: the export dialog of a report. The user picks the format ("Excel" or
// "PDF") and the file's path (typed, or chosen in the save dialog behind the file button)
// and exports with "&Salvar"; the dialog stays open for further exports until closed.
//
// It exports through a hidden TF_Print_Form5 (F_Print_Form5) that lives as long as the
// dialog: the rows of Q_Registro into a spreadsheet, the report ppRelatorio into a PDF.
#include "common/filedialogs.h"
#include "forms/C_Consult_Form5.h"
#include "forms/queryexport.h"

class QComboBox;
class QLabel;
class QLineEdit;
class TF_Print_Form5;

namespace rpt {
class Report;
}

class TF_RelatorioExportar : public TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget *parent = nullptr);
    ~TF_RelatorioExportar() override;

    // --- components
    QComboBox *cxComboFormaExportar;
    app::SaveFileRequest SaveDialog1; // the save dialog's settings (app::askSaveFileName)
    QLineEdit *caminho;
    forms::SpeedButton *b_arquivo;
    QLabel *Label11;
    QLabel *Label1;

    // --- set by exportar_relatorio before the dialog is shown
    db::Query *Q_Registro = nullptr;    // the rows for a spreadsheet
    rpt::Report *ppRelatorio = nullptr; // the report for a PDF
    int NumeroTotalColunas = 0;         // handed over; the spreadsheet takes every field
    forms::XlsxExport Planilha;         // names and types of the query's columns

    // --- handlers
    // The inherited creation, then the hidden print window the exports run on.
    void FormCreate(QObject *Sender) override;
    // The inherited show, then "Excel" selected.
    void FormShow(QObject *Sender) override;
    // The inherited destruction, then the hidden print window released.
    void FormDestroy(QObject *Sender) override;
    // The save dialog (its default suffix that of the chosen format); a chosen name goes
    // into the path.
    virtual void b_arquivoClick(QObject *Sender);
    // "&Salvar": the focused field lets go (inherited), an empty path is refused with a
    // message, then the chosen export runs (a PDF gets ".pdf" and a spreadsheet ".xlsx" unless
    // the path ends in it).
    void B_LocalizaClick(QObject *Sender) override;

private:
    TF_Print_Form5 *m_print = nullptr; // the hidden print window (also in F_Print_Form5)
    bool m_exportando = false;         // an export is running (its progress dialog lets events in)
};

// The export dialog while one is open (made by TF_Print_Form5::exportar_relatorio).
extern TF_RelatorioExportar *F_RelatorioExportar;
