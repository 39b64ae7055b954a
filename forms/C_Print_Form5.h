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

class QPrintDialog;
class QPrinter;

namespace rpt {
class Report;
}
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

private:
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
