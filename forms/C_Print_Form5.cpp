/*
 * Builds a report window's toolbar and text table, and puts one guard between the preview and
 * print buttons and the code that runs the report. Control passes through three stages: the
 * constructor binds the buttons, FormCreate moves those bindings into saved handlers and puts the
 * guarded dispatch in their place, and a click then goes through runGuarded to the saved handler.
 * Both buttons share the flag BotaoClicado, so a running preview also blocks print. Preview can be
 * called from such a handler, and gives each call its own preview window.
 */
#include "forms/C_Print_Form5.h"

#include "common/errors.h"
#include "common/focusexit.h"
#include "common/windowfont.h"
#include "forms/Translation.h"
#include "forms/U_Preview.h"
#include "widgets/statementwait.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>

namespace {
// The translation table of the window: its toolbar, and the captions and buttons of the
// standard message dialogs. B_Exportar has no translation.
void declareTranslations(forms::Translation *t) {
    t->add(QString(), "windowTitle", QStringLiteral("Relatorio"), QStringLiteral("Reporte"), QStringLiteral("Report"));
    t->add(QStringLiteral("B_Visualiza"), "text", QStringLiteral("&Visualiza"), QStringLiteral("&Ver"),
           QStringLiteral("&View"));
    t->add(QStringLiteral("B_Imprime"), "text", QStringLiteral("&Imprime"), QStringLiteral("&Imprime"),
           QStringLiteral("&Print"));
    t->add(QStringLiteral("B_Envia"), "text", QStringLiteral("&Envia"), QStringLiteral("&Envia"),
           QStringLiteral("&Send"));
    t->add(QStringLiteral("B_Sair"), "text", QStringLiteral("&Sair"), QStringLiteral("&Salir"),
           QStringLiteral("E&xit"));
    t->add(QStringLiteral("B_Visualiza"), "toolTip", QStringLiteral("Exibir o relatório em vídeo"),
           QStringLiteral("Vea el informe en video"), QStringLiteral("View the report on video"));
    t->add(QStringLiteral("B_Imprime"), "toolTip", QStringLiteral("Imprimir o relatório"),
           QStringLiteral("Imprimir el informe"), QStringLiteral("Print the report"));
    t->add(QStringLiteral("B_Envia"), "toolTip", QStringLiteral("Enviar E-mail"), QStringLiteral("Enviar correo"),
           QStringLiteral("Send E-mail"));
    t->add(QStringLiteral("B_Sair"), "toolTip", QStringLiteral("Fechar a janela"), QStringLiteral("Cierre la ventana"),
           QStringLiteral("Close the window"));

    struct Dialog {
        const char *id, *pt, *es, *en;
    };
    // The texts are read as UTF-8 because some carry accents, such as "Información"; the ids are
    // plain ASCII, so Latin-1 is enough for them.
    static const Dialog dialogs[] = {
        {"Warning", "Warning", "Advertencia", "Warning"},
        {"Error", "Error", "Error", "Error"},
        {"Information", "Information", "Información", "Information"},
        {"Confirm", "Confirm", "Confirmar", "Confirm"},
        {"Yes", "&Yes", "&Sí", "&Yes"},
        {"No", "&No", "&No", "&No"},
        {"OK", "OK", "OK", "OK"},
        {"Cancel", "Cancel", "Cancelar", "Cancel"},
        {"Abort", "&Abort", "&Abortar", "&Abort"},
        {"Retry", "&Retry", "&Reintente", "&Retry"},
        {"Ignore", "&Ignore", "&Pasar por alto", "&Ignore"},
        {"All", "&All", "&Todo", "&All"},
        {"NoToAll", "N&o to All", "N&o a todo", "N&o to All"},
        {"YesToAll", "Yes to &All", "Sí &a todo", "Yes to &All"},
        {"Help", "&Help", "&Ayudar", "&Help"},
    };
    for (const Dialog &d : dialogs)
        t->addString(QString::fromLatin1(d.id), QString::fromUtf8(d.pt), QString::fromUtf8(d.es),
                     QString::fromUtf8(d.en));
}
} // namespace

TF_Print_Form5::TF_Print_Form5(QWidget *parent) : forms::Form(parent) {
    const forms::ToolBarStrip strip = forms::setUpStripWindow(this, QStringLiteral("F_Print_Form5"),
                                                              QStringLiteral("Relatorio"), QSize(481, 199), Qt::black);
    Panel_ToolBar = strip.Panel_ToolBar;
    Panel_TopToolBar = strip.Panel_TopToolBar;
    ToolBar1 = strip.ToolBar1;
    Bevel_Panel = strip.Bevel_Panel;

    // The last argument, not the order of creation, sets the place in the strip, in steps of 65:
    // B_Visualiza 0, B_Imprime 65, B_Exportar 130, B_Envia 195, B_Sair 260, and the divider at
    // 325.
    B_Sair = forms::makeToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                                   ToolBar1, 260);
    B_Sair->OnClick = handler(&TF_Print_Form5::B_SairClick);
    B_Imprime = forms::makeToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                      QStringLiteral("Imprimir o relatório"), ToolBar1, 65);
    B_Imprime->OnClick = handler(&TF_Print_Form5::B_ImprimeClick);
    B_Visualiza = forms::makeToolButton(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                                        QStringLiteral("Exibir o relatório em vídeo"), ToolBar1, 0);
    // The pointer names a virtual method, so the click reaches a descendant's override even though
    // it is bound here in the base constructor.
    B_Visualiza->OnClick = handler(&TF_Print_Form5::B_VisualizaClick);
    B_Envia = forms::makeToolButton(QStringLiteral("B_Envia"), QStringLiteral("&Envia"),
                                    QStringLiteral("Enviar E-mail"), ToolBar1, 195);
    B_Envia->hide();
    siLang_F_Print_Form5 = new forms::Translation(QStringLiteral("siLang_F_Print_Form5"), this);
    declareTranslations(siLang_F_Print_Form5);
    B_Exportar = forms::makeToolButton(QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"),
                                       QStringLiteral("Exportar"), ToolBar1, 130);
    B_Exportar->hide();
    ToolButton1 = new forms::ToolDivider(QStringLiteral("ToolButton1"), ToolBar1);
    ToolBar1->insert(ToolButton1, 325);

    KeyPreview = true;
    // FormCreate must wait for OnCreate: run from this constructor, it would save the base
    // bindings and miss any that a descendant's constructor makes later.
    OnCreate = handler(&TF_Print_Form5::FormCreate);
    OnShow = handler(&TF_Print_Form5::FormShow);
    // A lambda is needed because handler() wraps only methods that take just the sender. The key
    // stays a reference, so a change made by FormKeyPress reaches the caller.
    OnKeyPress = [this](QObject *sender, QChar &key) { FormKeyPress(sender, key); };
}

TF_Print_Form5::~TF_Print_Form5() {
    // The dialog goes before the printer it points to. Deleting it here also takes it off the
    // window's child list, so Qt does not delete it again; both pointers are null if the dialog
    // was never opened.
    delete m_printDialog;
    delete m_printer;
}

QPrintDialog *TF_Print_Form5::PrintDialog1() {
    if (!m_printDialog) {
        // QPrinter is not a QObject and has no parent to delete it, so the destructor does. Kept
        // as a member, it carries the chosen settings from one opening of the dialog to the next.
        m_printer = new QPrinter();
        m_printDialog = new QPrintDialog(m_printer, this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
        app::useWindowFont(m_printDialog);
        m_printDialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    return m_printDialog;
}

void TF_Print_Form5::FormCreate(QObject *) {
    QCoreApplication::processEvents();
    // This must run once per window. A second pass would save the guarded dispatch as the handler,
    // and a click would then meet its own raised flag and abort before any report ran.
    EventoVisualizaFilho = B_Visualiza->OnClick;
    EventoImprimeFilho = B_Imprime->OnClick;
    B_Visualiza->OnClick = handler(&TF_Print_Form5::ExecutaEventoVisualiza);
    B_Imprime->OnClick = handler(&TF_Print_Form5::ExecutaEventoImprime);
    BotaoClicado = false;
}

void TF_Print_Form5::FormShow(QObject *) {}

void TF_Print_Form5::FormKeyPress(QObject *, QChar &Key) { enterMovesToNextControl(Key, false); }

void TF_Print_Form5::B_VisualizaClick(QObject *) {}

void TF_Print_Form5::B_ImprimeClick(QObject *) {}

void TF_Print_Form5::B_SairClick(QObject *) { close(); }

void TF_Print_Form5::ToolButton6Click(QObject *) { close(); }

void TF_Print_Form5::B_ConfiguraClick(QObject *) { PrintDialog1()->exec(); }

// The handler is passed by value, so the running copy survives even if the window and its member
// are destroyed during the run.
void TF_Print_Form5::ExecutaEventoVisualiza(QObject *Sender) { runGuarded(EventoVisualizaFilho, Sender); }

void TF_Print_Form5::ExecutaEventoImprime(QObject *Sender) { runGuarded(EventoImprimeFilho, Sender); }

// The focused field's exit validation runs first, here, and its exception ends the click;
// a click while a run is in progress is dropped silently; the flag comes down however the
// run ends, and an exception then goes on to the caller's guard. From the click to the end
// of the run (the preview, the print, the export dialog), a statement that stays in the
// database shows the progress window with its Cancel (widgets/statementwait.h).
void TF_Print_Form5::runGuarded(forms::NotifyEvent saved, QObject *Sender) {
    app::takeFocusAway(this);
    // This exit comes before the scope guard exists, so a dropped click leaves the flag of the run
    // in progress raised.
    if (BotaoClicado)
        app::abortSilently();
    BotaoClicado = true;
    // The pointer turns null when the window is deleted, which keeps the guard below from writing
    // to a dead object.
    const QPointer<TF_Print_Form5> self(this); // the run may release the window
    const auto reset = qScopeGuard([self] {
        if (self)
            self->BotaoClicado = false;
    });
    const widgets::StatementWait wait(this);
    if (saved)
        saved(Sender);
}

void TF_Print_Form5::Preview(QObject *, rpt::Report *Report) {
    // Ownership is taken from the FormPtr because its deleter would free the window at once, while
    // the deferred Release() below lets events still being handled finish first.
    TF_Preview *preview = forms::CreateForm<TF_Preview>().release();
    F_Preview = preview;
    const auto release = qScopeGuard([preview] {
        // Another Preview call may have replaced F_Preview meanwhile; it is cleared only if it
        // still points to this window.
        if (F_Preview == preview)
            F_Preview = nullptr;
        preview->Release();
    });
    preview->OnOrigemLinha = OnOrigemLinha;
    preview->Execute(Report);
}
