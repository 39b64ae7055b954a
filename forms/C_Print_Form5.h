#pragma once
// TF_Print_Form5: the base of every report window. A small filter screen under a toolbar
// (preview, print, export and e-mail hidden, close), whose preview and print buttons run
// the descendant's handlers through a guard: the focused field's exit validation runs
// first and can stop the run, and only one run is in progress at a time.
//
// A descendant supplies B_VisualizaClick (and, if it wants, B_ImprimeClick) by overriding
// them, or binds one handler to both buttons in its constructor:
//     B_Imprime->OnClick = handler(&TF_Mine::B_VisualizaClick);
// and tells the buttons apart by the sender (Sender == B_Visualiza previews). It keeps the
// base FormCreate (or calls it first): FormCreate installs the guard over whatever the
// buttons are bound to at that moment.
#include "forms/C_Global_Form5.h"
#include "forms/queryexport.h"

#include <functional>

class QPrintDialog;
class QPrinter;

namespace db {
class Query;
}
namespace rpt {
class Report;
struct RowHit;
} // namespace rpt
namespace forms {
class Translation;
}

class TF_Print_Form5 : public forms::Form {
    Q_OBJECT
public:
    explicit TF_Print_Form5(QWidget *parent = nullptr);
    ~TF_Print_Form5() override;

    QWidget *Panel_ToolBar;
    QWidget *Panel_TopToolBar;
    forms::ToolBar *ToolBar1;
    forms::SpeedButton *B_Sair;
    forms::SpeedButton *B_Imprime;
    forms::SpeedButton *B_Visualiza;
    forms::Bevel *Bevel_Panel;
    forms::SpeedButton *B_Envia;
    forms::Translation *siLang_F_Print_Form5;
    forms::SpeedButton *B_Exportar;
    forms::ToolDivider *ToolButton1;

    // The printer dialog (printer choice and page range), made on first use.
    QPrintDialog *PrintDialog1();

    // Lets the application process its pending events once, then puts the guarded
    // dispatch over the handlers bound to B_Visualiza and B_Imprime.
    virtual void FormCreate(QObject *Sender);
    // Hook for descendants; does nothing.
    virtual void FormShow(QObject *Sender);
    // Enter: next control; in a data grid the next column; a memo keeps it.
    virtual void FormKeyPress(QObject *Sender, QChar &Key);
    // The report runs; empty here, supplied by descendants.
    virtual void B_VisualizaClick(QObject *Sender);
    virtual void B_ImprimeClick(QObject *Sender);
    // Close the window (ToolButton6Click for an extra close button of a descendant).
    virtual void B_SairClick(QObject *Sender);
    virtual void ToolButton6Click(QObject *Sender);
    // Opens the printer dialog; its result is not used further.
    virtual void B_ConfiguraClick(QObject *Sender);

    // Shows the report in a preview window made for this call and released after it, also
    // when the preview raised. The report's device type is the caller's business.
    void Preview(QObject *Sender, rpt::Report *Report);
    // What the preview offers for a detail line of the report's pages (TF_Preview::
    // OnOrigemLinha): a descendant that can tell where a line comes from sets it.
    std::function<void(const rpt::RowHit &Linha)> OnOrigemLinha;

    // --- printing, shared by the report windows, the preview and the other printed lists

    // Prints a report's pages: those already prepared (the preview's), else generated now
    // under a cancellable progress window. They go to the printer, after its dialog when the
    // report asks for one; to the file of a printer already set to write one; and, where no
    // printer is installed, to a PDF file the user names (EscolheArquivoPdf, proposed by
    // SugestaoArquivoPdf). Returns false when the user cancelled; errors propagate.
    static bool Imprime(rpt::Report &report, QWidget *parent);
    // Asks for the PDF file a print goes to where no printer is installed: the save dialog
    // in the user's language, with the proposed name; empty when the user cancels. Tests
    // replace it.
    static std::function<QString(QWidget *parent, const QString &sugestao)> EscolheArquivoPdf;
    // Whether a printer is installed (tests replace it).
    static std::function<bool()> ExisteImpressora;
    // The PDF file proposed for a report: its document name (or "Relatório" in the user's
    // language) in the user's documents folder (the home folder when there is none).
    static QString SugestaoArquivoPdf(const rpt::Report &report);

    // --- export (the dialog is forms/U_RelatorioExportar; the window-free spreadsheet
    // export is forms::exportQueryToXlsx). Every file is written beside its path and put in
    // its place only when complete; a path that cannot be written gets a message and
    // leaves an existing file as it was.

    // Opens the export dialog (modal; released when it closes) over the rows of Q_Registro
    // for a spreadsheet and ppRelatorio for a PDF. NumeroTotalColunas is handed over for
    // the record; Planilha names and types the query's columns in the spreadsheet.
    void exportar_relatorio(db::Query *Q_Registro, rpt::Report *ppRelatorio, int NumeroTotalColunas,
                            const forms::XlsxExport &Planilha = forms::XlsxExport());
    // Writes the rows of Q_Registro into the spreadsheet caminho, cells typed by field type,
    // under a cancellable progress dialog, then offers to open it. A failure ends in a
    // message; nothing propagates but the silent abort and a database error (db::Error,
    // for the error dialog's readable text).
    void exportar_excel2(db::Query *Q_Registro, const QString &caminho,
                         const forms::XlsxExport &Planilha = forms::XlsxExport());
    // Prints ppRelatorio to the PDF file caminho (after asking before replacing a file
    // there). The report keeps the PDF device and file name. Errors of the report's
    // generation propagate.
    void exportar_pdf(rpt::Report *ppRelatorio, const QString &caminho);
    // The spreadsheet export of the first NumeroTotalColunas fields (0 every field) that
    // types each value by itself, keeps text fields as text and widens the columns to
    // their contents; caminho gets ".xlsx" when it lacks it. Asks before replacing a file.
    // Errors other than a file that cannot be written propagate.
    void exportar_excel(db::Query *Q_Registro, const QString &caminho, int NumeroTotalColunas);

private:
    // Opens a written spreadsheet with the desktop's program for it, else LibreOffice, else
    // warns; nothing propagates.
    void abrir_planilha(const QString &caminho);
    bool abrir_planilha_excel(const QString &caminho);
    bool abrir_planilha_openoffice(const QString &caminho);
    // The window message boxes and progress belong to: this one when shown, else the
    // active one (the export dialog works through a hidden print window).
    QWidget *exportParent();

    // The guarded runs installed by FormCreate as the click handlers of the two buttons.
    void ExecutaEventoVisualiza(QObject *Sender);
    void ExecutaEventoImprime(QObject *Sender);
    void runGuarded(forms::NotifyEvent saved, QObject *Sender);

    bool BotaoClicado = false;
    forms::NotifyEvent EventoVisualizaFilho;
    forms::NotifyEvent EventoImprimeFilho;
    QPrinter *m_printer = nullptr;
    QPrintDialog *m_printDialog = nullptr;
};

// The hidden print window through which the export dialog exports, while one is open.
extern TF_Print_Form5 *F_Print_Form5;
