#include "forms/U_Preview.h"

#include "common/errors.h"
#include "common/guard.h"
#include "common/windowfont.h"
#include "engine/report.h"
#include "engine/viewer/viewer.h"
#include "forms/C_Print_Form5.h"
#include "forms/Translation.h"
#include "lookup/NumEdit.h"
#include "widgets/pictures.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

TF_Preview *F_Preview = nullptr;

namespace {

// A flat button with one of the library's pictures: above its caption (the toolbar's
// buttons, 26 pixels) or alone (the page buttons, 16 pixels).
forms::SpeedButton *pictureButton(const QString &name, const QString &picture, int size, QWidget *parent) {
    auto *b = new forms::SpeedButton(name, parent);
    b->setPicture(widgets::picture(picture), QSize(size, size));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    return b;
}

// A group panel with a lowered inner bevel.
QFrame *groupPanel(const QString &name, QWidget *parent, const QRect &geometry) {
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    f->setLineWidth(1);
    f->setGeometry(geometry);
    return f;
}

// A caption of a group panel, navy.
QLabel *navyLabel(const QString &name, const QString &caption, QWidget *parent, int left, int top) {
    auto *l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setFont(forms::windowFont());
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, forms::navyColor());
    l->setPalette(pal);
    l->move(left, top);
    return l;
}

// The tool bar: its items at their design positions, a line along its bottom edge.
class PreviewToolBar : public QWidget {
public:
    explicit PreviewToolBar(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override {
        app::guardLater(this, [this] {
            QPainter p(this);
            p.setPen(QColor(160, 160, 160));
            p.drawLine(0, height() - 2, width(), height() - 2);
            p.setPen(Qt::white);
            p.drawLine(0, height() - 1, width(), height() - 1);
        });
    }
};

// The zoom list: its items in order, and the zoom of each.
const struct {
    const char *text;
    int percent; // 0: page width, -1: whole page
} kZoomItems[] = {{"Largura da Página", 0},
                  {"Página Inteira", -1},
                  {"Tamanho Normal", 100},
                  {"10%", 10},
                  {"25%", 25},
                  {"50%", 50},
                  {"75%", 75},
                  {"100%", 100},
                  {"150%", 150}};

// The texts of the find group in the three languages, and the notes of a find.
void declareTranslations(forms::Translation *t) {
    t->add(QStringLiteral("Label4"), "text", QStringLiteral("Localizar"), QStringLiteral("Buscar"),
           QStringLiteral("Find"));
    t->add(QStringLiteral("Edit_Localizar"), "toolTip", QStringLiteral("Localizar no relatório (Ctrl+F)"),
           QStringLiteral("Buscar en el informe (Ctrl+F)"), QStringLiteral("Find in the report (Ctrl+F)"));
    t->add(QStringLiteral("SpeedButton7"), "toolTip", QStringLiteral("Localizar anterior (Shift+F3)"),
           QStringLiteral("Buscar anterior (Shift+F3)"), QStringLiteral("Find previous (Shift+F3)"));
    t->add(QStringLiteral("SpeedButton8"), "toolTip", QStringLiteral("Localizar próximo (F3)"),
           QStringLiteral("Buscar siguiente (F3)"), QStringLiteral("Find next (F3)"));
    t->addString(QStringLiteral("naoEncontrado"), QStringLiteral("não encontrado"), QStringLiteral("no encontrado"),
                 QStringLiteral("not found"));
    t->addString(QStringLiteral("doInicio"), QStringLiteral("continuado do início"),
                 QStringLiteral("continúa desde el inicio"), QStringLiteral("continued from the start"));
    t->addString(QStringLiteral("doFim"), QStringLiteral("continuado do fim"),
                 QStringLiteral("continúa desde el final"), QStringLiteral("continued from the end"));
    t->addString(QStringLiteral("procurando"), QStringLiteral("procurando..."), QStringLiteral("buscando..."),
                 QStringLiteral("searching..."));
    t->add(QStringLiteral("Origem1"), "text", QStringLiteral("Origem do lançamento"),
           QStringLiteral("Origen del asiento"), QStringLiteral("Origin of the entry"));
    t->add(QStringLiteral("LinhaProxima1"), "text", QStringLiteral("Próxima linha"), QStringLiteral("Línea siguiente"),
           QStringLiteral("Next line"));
    t->add(QStringLiteral("LinhaAnterior1"), "text", QStringLiteral("Linha anterior"), QStringLiteral("Línea anterior"),
           QStringLiteral("Previous line"));
}

} // namespace

// The layout of the window: components, menu and event bindings.
TF_Preview::TF_Preview(QWidget *parent) : forms::Form(parent) {
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(979, 692);

    // Tool bar: B_Sair, B_Imprime, the divider and the page and zoom groups.
    ToolBar1 = new PreviewToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    B_Sair = pictureButton(QStringLiteral("B_Sair"), QStringLiteral("sair"), 26, ToolBar1);
    B_Sair->setText(QStringLiteral("&Sair"));
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));
    B_Sair->setGeometry(0, 2, 65, 50);
    B_Imprime = pictureButton(QStringLiteral("B_Imprime"), QStringLiteral("imprime"), 26, ToolBar1);
    B_Imprime->setText(QStringLiteral("&Imprime"));
    B_Imprime->setToolTip(QStringLiteral("Imprimir o relatório"));
    B_Imprime->setGeometry(65, 2, 65, 50);
    ToolButton7 = new forms::ToolDivider(QStringLiteral("ToolButton7"), ToolBar1);
    ToolButton7->setGeometry(130, 2, 8, 50);
    Panel4 = new QWidget(ToolBar1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setGeometry(138, 2, 543, 50);

    Panel2 = groupPanel(QStringLiteral("Panel2"), Panel4, QRect(0, 0, 155, 49));
    Label2 = navyLabel(QStringLiteral("Label2"), QStringLiteral("Paginação"), Panel2, 7, 3);
    SpeedButton3 = pictureButton(QStringLiteral("SpeedButton3"), QStringLiteral("primeira-pagina"), 16, Panel2);
    SpeedButton3->setToolTip(QStringLiteral("Primeira página"));
    SpeedButton3->setGeometry(7, 20, 25, 25);
    SpeedButton4 = pictureButton(QStringLiteral("SpeedButton4"), QStringLiteral("pagina-anterior"), 16, Panel2);
    SpeedButton4->setToolTip(QStringLiteral("Página anterior"));
    SpeedButton4->setGeometry(34, 20, 25, 25);
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setGeometry(61, 19, 34, 24);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setAlignment(TNumEdit::taCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    QFont pageFont = forms::windowFont(true);
    pageFont.setPixelSize(13);
    NumEdit1->setFont(pageFont);
    NumEdit1->setValue(1);
    SpeedButton5 = pictureButton(QStringLiteral("SpeedButton5"), QStringLiteral("proxima-pagina"), 16, Panel2);
    SpeedButton5->setToolTip(QStringLiteral("Próxima página"));
    SpeedButton5->setGeometry(98, 20, 25, 25);
    SpeedButton6 = pictureButton(QStringLiteral("SpeedButton6"), QStringLiteral("ultima-pagina"), 16, Panel2);
    SpeedButton6->setToolTip(QStringLiteral("Última página"));
    SpeedButton6->setGeometry(125, 20, 25, 25);

    Panel3 = groupPanel(QStringLiteral("Panel3"), Panel4, QRect(158, 0, 138, 49));
    Label3 = navyLabel(QStringLiteral("Label3"), QStringLiteral("Zoom"), Panel3, 7, 3);
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setEditable(false);
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    for (const auto &item : kZoomItems)
        AdrockComboBox1->addItem(QString::fromUtf8(item.text));
    AdrockComboBox1->setGeometry(7, 21, 124, 22);
    {
        // A zoom step the list has no item for shows its percentage as the list's text, in
        // the colour of any other (not the pale one of a hint).
        QPalette pal = AdrockComboBox1->palette();
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
            pal.setColor(g, QPalette::PlaceholderText, pal.color(g, QPalette::ButtonText));
        AdrockComboBox1->setPalette(pal);
    }

    // The find group, beside the zoom group: its caption with the find's note, the field and
    // the previous and next buttons.
    Panel5 = groupPanel(QStringLiteral("Panel5"), Panel4, QRect(299, 0, 240, 49));
    Label4 = navyLabel(QStringLiteral("Label4"), QStringLiteral("Localizar"), Panel5, 7, 3);
    L_Localizar = new QLabel(Panel5);
    L_Localizar->setObjectName(QStringLiteral("L_Localizar"));
    L_Localizar->setFont(forms::windowFont());
    L_Localizar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    L_Localizar->setGeometry(60, 3, 174, 14);
    Edit_Localizar = new QLineEdit(Panel5);
    Edit_Localizar->setObjectName(QStringLiteral("Edit_Localizar"));
    Edit_Localizar->setFont(forms::windowFont());
    Edit_Localizar->setToolTip(QStringLiteral("Localizar no relatório (Ctrl+F)"));
    Edit_Localizar->setClearButtonEnabled(true);
    Edit_Localizar->setGeometry(7, 21, 170, 22);
    SpeedButton7 = pictureButton(QStringLiteral("SpeedButton7"), QStringLiteral("pagina-anterior"), 16, Panel5);
    SpeedButton7->setToolTip(QStringLiteral("Localizar anterior (Shift+F3)"));
    SpeedButton7->setGeometry(181, 20, 25, 25);
    SpeedButton8 = pictureButton(QStringLiteral("SpeedButton8"), QStringLiteral("proxima-pagina"), 16, Panel5);
    SpeedButton8->setToolTip(QStringLiteral("Localizar próximo (F3)"));
    SpeedButton8->setGeometry(208, 20, 25, 25);

    for (forms::SpeedButton *b : {B_Sair, B_Imprime})
        b->setFont(forms::windowFont(true));

    // The viewer between the tool bar and the status strip.
    ppViewer1 = new rpt::Viewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setDeadSpace(30);
    ppViewer1->setZoomSetting(rpt::ZoomSetting::PageWidth);
    Label1 = new QLabel(QStringLiteral("Label1"), ppViewer1); // no role
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->hide();

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    auto *statusLayout = new QVBoxLayout(Panel1);
    statusLayout->setContentsMargins(4, 0, 4, 0);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setFont(forms::windowFont(true));
    QPalette sp = L_Status->palette();
    sp.setColor(QPalette::WindowText, Qt::black);
    L_Status->setPalette(sp);
    statusLayout->addWidget(L_Status);

    m_layout->insertWidget(0, ToolBar1);
    addClientControl(ppViewer1);
    m_layout->addWidget(Panel1);

    // The context menu and its shortcuts.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    app::useWindowFont(PopupMenu1);
    auto addItem = [this](const QString &name, const QString &caption, const QKeySequence &key) {
        auto *a = new QAction(caption, this);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a); // the shortcut works while the menu is closed
        }
        PopupMenu1->addAction(a);
        return a;
    };
    auto addSeparator = [this](const QString &name) {
        QAction *a = PopupMenu1->addSeparator();
        a->setObjectName(name);
        return a;
    };
    Imprime1 = addItem(QStringLiteral("Imprime1"), QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    N1 = addSeparator(QStringLiteral("N1"));
    Irparapgina1 = addItem(QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                           QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = addItem(QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    N3 = addSeparator(QStringLiteral("N3"));
    Sair1 = addItem(QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    PopupMenu = PopupMenu1;
    // Where a line comes from, offered only by a report's window that knows (OnOrigemLinha).
    Origem1 = new QAction(QStringLiteral("Origem do lançamento"), this);
    Origem1->setObjectName(QStringLiteral("Origem1"));
    LinhaProxima1 = new QAction(QStringLiteral("Próxima linha"), this);
    LinhaProxima1->setObjectName(QStringLiteral("LinhaProxima1"));
    LinhaAnterior1 = new QAction(QStringLiteral("Linha anterior"), this);
    LinhaAnterior1->setObjectName(QStringLiteral("LinhaAnterior1"));
    const std::pair<QAction *, QKeySequence> linhas[] = {{Origem1, QKeySequence(Qt::CTRL | Qt::Key_O)},
                                                         {LinhaProxima1, QKeySequence(Qt::CTRL | Qt::Key_Down)},
                                                         {LinhaAnterior1, QKeySequence(Qt::CTRL | Qt::Key_Up)}};
    for (const auto &[a, key] : linhas) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        a->setVisible(false);
        a->setEnabled(false);
        addAction(a);
        PopupMenu1->insertAction(N3, a);
    }

    // The find and zoom-step commands: shortcuts of the window, outside the context menu.
    auto addCommand = [this](const QString &name, const QList<QKeySequence> &keys) {
        auto *a = new QAction(this);
        a->setObjectName(name);
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        return a;
    };
    Localizar1 = addCommand(QStringLiteral("Localizar1"), {QKeySequence(Qt::CTRL | Qt::Key_F)});
    LocalizarProximo1 = addCommand(QStringLiteral("LocalizarProximo1"), {QKeySequence(Qt::Key_F3)});
    LocalizarAnterior1 = addCommand(QStringLiteral("LocalizarAnterior1"), {QKeySequence(Qt::SHIFT | Qt::Key_F3)});
    // (The keypad's plus and minus match these too.)
    ZoomMais1 = addCommand(QStringLiteral("ZoomMais1"),
                           {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    ZoomMenos1 = addCommand(QStringLiteral("ZoomMenos1"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)});

    siLang_F_Preview = new forms::Translation(QStringLiteral("siLang_F_Preview"), this);
    declareTranslations(siLang_F_Preview);

    // Events.
    OnShow = handler(&TF_Preview::FormShow);
    B_Sair->OnClick = handler(&TF_Preview::B_SairClick);
    B_Imprime->OnClick = handler(&TF_Preview::B_ImprimeClick);
    SpeedButton3->OnClick = handler(&TF_Preview::SpeedButton3Click);
    SpeedButton4->OnClick = handler(&TF_Preview::SpeedButton4Click);
    SpeedButton5->OnClick = handler(&TF_Preview::SpeedButton5Click);
    SpeedButton6->OnClick = handler(&TF_Preview::SpeedButton6Click);
    NumEdit1->OnEnter = [this](TNumEdit &e) { NumEdit1Enter(&e); };
    NumEdit1->OnExit = [this](TNumEdit &e) { NumEdit1Exit(&e); };
    NumEdit1->OnKeyDown = [this](TNumEdit &e, int &key, Qt::KeyboardModifiers shift) {
        NumEdit1KeyDown(&e, key, shift);
    };
    connect(ppViewer1, &rpt::Viewer::pageChanged, this, app::guarded(this, [this] { ppViewer1PageChange(ppViewer1); }));
    connect(ppViewer1, &rpt::Viewer::statusChanged, this,
            app::guarded(this, [this] { ppViewer1StatusChange(ppViewer1); }));
    connect(AdrockComboBox1, &QComboBox::currentIndexChanged, this,
            app::guarded(this, [this] { AdrockComboBox1Change(AdrockComboBox1); }));
    connect(Imprime1, &QAction::triggered, this, app::guarded(this, [this] { Imprime1Click(Imprime1); }));
    connect(Irparapgina1, &QAction::triggered, this, app::guarded(this, [this] { Irparapgina1Click(Irparapgina1); }));
    connect(Zoom1, &QAction::triggered, this, app::guarded(this, [this] { Zoom1Click(Zoom1); }));
    connect(Sair1, &QAction::triggered, this, app::guarded(this, [this] { Sair1Click(Sair1); }));
    connect(Localizar1, &QAction::triggered, this, app::guarded(this, [this] { Localizar1Click(Localizar1); }));
    connect(LocalizarProximo1, &QAction::triggered, this,
            app::guarded(this, [this] { LocalizarProximo1Click(LocalizarProximo1); }));
    connect(LocalizarAnterior1, &QAction::triggered, this,
            app::guarded(this, [this] { LocalizarAnterior1Click(LocalizarAnterior1); }));
    connect(ZoomMais1, &QAction::triggered, this, app::guarded(this, [this] { ZoomMais1Click(ZoomMais1); }));
    connect(ZoomMenos1, &QAction::triggered, this, app::guarded(this, [this] { ZoomMenos1Click(ZoomMenos1); }));
    SpeedButton7->OnClick = handler(&TF_Preview::LocalizarAnterior1Click);
    SpeedButton8->OnClick = handler(&TF_Preview::LocalizarProximo1Click);
    connect(Edit_Localizar, &QLineEdit::textChanged, this,
            app::guarded(this, [this] { Edit_LocalizarChange(Edit_Localizar); }));
    connect(ppViewer1, &rpt::Viewer::findFinished, this,
            [this](rpt::FindResult result) { app::guard(this, [&] { ppViewer1FindFinished(ppViewer1, result); }); });
    connect(ppViewer1, &rpt::Viewer::zoomChanged, this, app::guarded(this, [this] { ppViewer1ZoomChange(ppViewer1); }));
    connect(ppViewer1, &rpt::Viewer::rowDoubleClicked, this,
            app::guarded(this, [this] { ppViewer1RowDoubleClick(ppViewer1); }));
    connect(Origem1, &QAction::triggered, this, app::guarded(this, [this] { Origem1Click(Origem1); }));
    connect(LinhaProxima1, &QAction::triggered, this,
            app::guarded(this, [this] { LinhaProxima1Click(LinhaProxima1); }));
    connect(LinhaAnterior1, &QAction::triggered, this,
            app::guarded(this, [this] { LinhaAnterior1Click(LinhaAnterior1); }));

    // The window's shortcuts come before the editing keys of its fields (Ctrl+Z is the
    // zoom command here, not the edit's undo); Enter in the find field finds.
    NumEdit1->installEventFilter(this);
    AdrockComboBox1->installEventFilter(this);
    Edit_Localizar->installEventFilter(this);

    setTabOrder(NumEdit1, AdrockComboBox1);
    setTabOrder(AdrockComboBox1, Edit_Localizar);
    pageButtonsFollowPage();
}

// The global forgets the window as it goes.
TF_Preview::~TF_Preview() {
    if (F_Preview == this)
        F_Preview = nullptr;
}

// The shortcuts of the context menu and the find and zoom-step commands.
QList<QAction *> TF_Preview::shortcutActions() const {
    return {Imprime1,           Irparapgina1, Zoom1,      Sair1,   Localizar1,    LocalizarProximo1,
            LocalizarAnterior1, ZoomMais1,    ZoomMenos1, Origem1, LinhaProxima1, LinhaAnterior1};
}

// Keeps the window's shortcuts ahead of the editing shortcuts of its fields; Enter in the
// find field finds the next match, Shift+Enter the one before.
bool TF_Preview::eventFilter(QObject *watched, QEvent *event) {
    const bool field = watched == NumEdit1 || watched == AdrockComboBox1 || watched == Edit_Localizar;
    if (watched == Edit_Localizar && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
        // Esc leaves the find field first (to the page field); only there does it close the
        // window, whose report would have to be generated again.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            app::guard(this, [&] { NumEdit1->setFocus(Qt::OtherFocusReason); });
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride && field) {
        bool shortcut = false;
        app::guard(this, [&] {
            auto *ke = static_cast<QKeyEvent *>(event);
            const QKeySequence pressed(QKeyCombination(ke->modifiers() & ~Qt::KeypadModifier, Qt::Key(ke->key())));
            for (QAction *a : shortcutActions())
                if (a->shortcuts().contains(pressed))
                    shortcut = true;
        });
        if (shortcut)
            return true; // not overridden: the shortcut runs
    }
    if (event->type() == QEvent::KeyPress && watched == Edit_Localizar) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            app::guard(this, [&] { findText(ke->modifiers() & Qt::ShiftModifier); });
            return true;
        }
    }
    return forms::Form::eventFilter(watched, event);
}

// Binds the report to the viewer and shows the window modally, maximised.
void TF_Preview::Execute(rpt::Report *Report) {
    ppViewer1->setReport(Report);
    for (QAction *a : {Origem1, LinhaProxima1, LinhaAnterior1}) {
        a->setVisible(bool(OnOrigemLinha));
        a->setEnabled(bool(OnOrigemLinha));
    }
    setWindowState(windowState() | Qt::WindowMaximized);
    ShowModal();
}

// Each showing: not generated yet, zoom list on "Largura da Página" (without its
// change handler); the page field takes the focus, and its entry generates.
void TF_Preview::FormShow(QObject *) {
    Executed = false;
    {
        const QSignalBlocker block(AdrockComboBox1);
        AdrockComboBox1->setCurrentIndex(0);
    }
    // The page field is the first control: it takes the focus as the window opens, and that
    // first entry generates the report.
    NumEdit1->setFocus(Qt::OtherFocusReason);
    QPointer<TF_Preview> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            app::guard(self, [&] {
                if (self->focusWidget() == self->NumEdit1)
                    self->NumEdit1Enter(self->NumEdit1);
            });
    });
}

void TF_Preview::SpeedButton3Click(QObject *) { ppViewer1->firstPage(); }
void TF_Preview::SpeedButton4Click(QObject *) { ppViewer1->priorPage(); }
void TF_Preview::SpeedButton5Click(QObject *) { ppViewer1->nextPage(); }
void TF_Preview::SpeedButton6Click(QObject *) { ppViewer1->lastPage(); }

// The first entry after the window was shown generates the report. The generation runs
// from the event loop, outside the focus change that asked for it.
void TF_Preview::NumEdit1Enter(QObject *) {
    if (Executed)
        return;
    Executed = true;
    QPointer<TF_Preview> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            app::guard(self, [&] { self->generateOnce(); });
    });
}

// Generates the viewer's report with progress. A generation the user stopped (Cancel of its
// progress window, or of the statement's, or the window closed meanwhile), a validation
// stopped or an error ended (its message shown) closes the window: no empty preview is left
// behind, the user is back at the filters. The window stays usable while the pages are
// made (find, zoom, the pages found); printing waits for the last page.
void TF_Preview::generateOnce() {
    rpt::Report *report = ppViewer1->report();
    if (!report || !isVisible())
        return;
    B_Imprime->setEnabled(false);
    Imprime1->setEnabled(false);
    const QPointer<TF_Preview> self(this);
    const auto printable = qScopeGuard([self] {
        if (self) {
            self->B_Imprime->setEnabled(true);
            self->Imprime1->setEnabled(true);
        }
    });
    bool generated = false;
    try {
        generated = rpt::generateWithProgress(*report, this, rpt::WhileGenerating::StayUsable);
    } catch (...) {
        close(); // the message of an error shows over the report window
        throw;
    }
    if (!generated)
        close();
}

// Goes to the page typed: the value as default float text, read as a 32-bit integer (a
// number that is not one raises, and the viewer stays where it is). A page that does not
// exist leaves the viewer where it is; either way the field shows the page the viewer shows.
void TF_Preview::NumEdit1Exit(QObject *) {
    const double value = NumEdit1->Value();
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    bool ok = false;
    const int page = text.toInt(&ok);
    if (!ok) {
        NumEdit1->setValue(ppViewer1->absolutePageNo());
        throw app::Error(QStringLiteral("'%1' não é um valor inteiro válido.").arg(text));
    }
    ppViewer1->gotoPage(page);
    if (ppViewer1->absolutePageNo() != page)
        NumEdit1->setValue(ppViewer1->absolutePageNo());
}

// The keyboard table of the page field: Enter goes to the typed page, arrows
// scroll by increments, Page Down/Up scroll ten increments or turn the page at the
// bottom/top, Home/End scroll to top/bottom or with Ctrl alone go to the first/last page.
// The key reaches the field as well.
void TF_Preview::NumEdit1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift) {
    QScrollBar *vertical = ppViewer1->verticalScrollBar();
    QScrollBar *horizontal = ppViewer1->horizontalScrollBar();
    const int bottom = ppViewer1->verticalRange() - ppViewer1->viewportHeight();
    const bool onlyCtrl = (Shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: NumEdit1Exit(Sender); break;
    case Qt::Key_Down: vertical->setValue(vertical->value() + vertical->singleStep()); break;
    case Qt::Key_Up: vertical->setValue(vertical->value() - vertical->singleStep()); break;
    case Qt::Key_Right: horizontal->setValue(horizontal->value() + horizontal->singleStep()); break;
    case Qt::Key_Left: horizontal->setValue(horizontal->value() - horizontal->singleStep()); break;
    case Qt::Key_PageDown:
        if (vertical->value() >= bottom) {
            ppViewer1->nextPage();
            vertical->setValue(0);
        } else {
            vertical->setValue(vertical->value() + 10 * vertical->singleStep());
        }
        break;
    case Qt::Key_PageUp:
        if (vertical->value() == 0) {
            ppViewer1->priorPage();
            vertical->setValue(bottom);
        } else {
            vertical->setValue(vertical->value() - 10 * vertical->singleStep());
        }
        break;
    case Qt::Key_Home:
        if (onlyCtrl)
            ppViewer1->firstPage();
        else
            vertical->setValue(0);
        break;
    case Qt::Key_End:
        if (onlyCtrl)
            ppViewer1->lastPage();
        else
            vertical->setValue(bottom);
        break;
    default: break;
    }
}

// The page field follows the viewer's page, and the page buttons what is before and after it.
void TF_Preview::ppViewer1PageChange(QObject *) {
    NumEdit1->setValue(ppViewer1->absolutePageNo());
    pageButtonsFollowPage();
}

// The status line; a generation that begins or ends changes the pages the buttons lead to.
void TF_Preview::ppViewer1StatusChange(QObject *) {
    L_Status->setText(ppViewer1->statusText());
    pageButtonsFollowPage();
}

// First and previous are enabled only after the first page, next and last only before the
// last one; without pages none is.
void TF_Preview::pageButtonsFollowPage() {
    const int page = ppViewer1->absolutePageNo();
    const int pages = page > 0 ? ppViewer1->pageCount() : 0;
    SpeedButton3->setEnabled(page > 1);
    SpeedButton4->setEnabled(page > 1);
    SpeedButton5->setEnabled(page > 0 && page < pages);
    SpeedButton6->setEnabled(page > 0 && page < pages);
}

// Applies the zoom chosen in the list, then returns the focus to the page field.
void TF_Preview::AdrockComboBox1Change(QObject *) {
    const QString chosen = AdrockComboBox1->currentText();
    for (const auto &z : kZoomItems) {
        if (chosen != QString::fromUtf8(z.text))
            continue;
        if (z.percent == 0)
            ppViewer1->setZoomSetting(rpt::ZoomSetting::PageWidth);
        else if (z.percent < 0)
            ppViewer1->setZoomSetting(rpt::ZoomSetting::WholePage);
        else
            ppViewer1->setZoomPercentage(z.percent);
        break;
    }
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

// The print command of the print windows: the printer, or a PDF file where none is installed.
void TF_Preview::B_ImprimeClick(QObject *) {
    if (rpt::Report *report = ppViewer1->report())
        TF_Print_Form5::Imprime(*report, this);
}
void TF_Preview::B_SairClick(QObject *) { close(); }
void TF_Preview::Imprime1Click(QObject *) { B_Imprime->Click(); }
void TF_Preview::Irparapgina1Click(QObject *) { NumEdit1->setFocus(Qt::ShortcutFocusReason); }
void TF_Preview::Zoom1Click(QObject *) { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); }
void TF_Preview::Sair1Click(QObject *) { B_Sair->Click(); }

// ---------------------------------------------------------------------------------------
// Find and zoom steps

// Ctrl+F: to the find field, its text selected for a new one.
void TF_Preview::Localizar1Click(QObject *) {
    Edit_Localizar->setFocus(Qt::ShortcutFocusReason);
    Edit_Localizar->selectAll();
}

void TF_Preview::LocalizarProximo1Click(QObject *) { findText(false); }
void TF_Preview::LocalizarAnterior1Click(QObject *) { findText(true); }

// The viewer finds in the pages; an empty field is where the user types first.
void TF_Preview::findText(bool backward) {
    if (Edit_Localizar->text().trimmed().isEmpty()) {
        Localizar1Click(Localizar1);
        return;
    }
    m_findBackward = backward;
    ppViewer1->find(Edit_Localizar->text(), backward);
}

// A new text leaves the note of the last find; no text leaves no match shown.
void TF_Preview::Edit_LocalizarChange(QObject *) {
    L_Localizar->clear();
    if (Edit_Localizar->text().trimmed().isEmpty())
        ppViewer1->clearFind();
}

// The note of a find: nothing when found, where it went round, not found (in red), or that
// it goes on with the pages being generated.
void TF_Preview::ppViewer1FindFinished(QObject *, rpt::FindResult Result) {
    QString note;
    QColor colour = forms::navyColor();
    switch (Result) {
    case rpt::FindResult::Found: break;
    case rpt::FindResult::Wrapped:
        note = siLang_F_Preview->string(m_findBackward ? QStringLiteral("doFim") : QStringLiteral("doInicio"));
        break;
    case rpt::FindResult::NotFound:
        note = siLang_F_Preview->string(QStringLiteral("naoEncontrado"));
        colour = QColor(192, 0, 0);
        break;
    case rpt::FindResult::Searching: note = siLang_F_Preview->string(QStringLiteral("procurando")); break;
    }
    QPalette pal = L_Localizar->palette();
    pal.setColor(QPalette::WindowText, colour);
    L_Localizar->setPalette(pal);
    L_Localizar->setText(note);
}

void TF_Preview::ZoomMais1Click(QObject *) { ppViewer1->zoomIn(); }
void TF_Preview::ZoomMenos1Click(QObject *) { ppViewer1->zoomOut(); }

// The zoom list shows the zoom in effect: its item when it has one (the item chosen stands
// when it means the same zoom, "Tamanho Normal" as "100%"), else the percentage itself.
void TF_Preview::ppViewer1ZoomChange(QObject *) {
    const int items = AdrockComboBox1->count();
    int index = -1;
    int percent = 0;
    if (ppViewer1->zoomSetting() == rpt::ZoomSetting::PageWidth) {
        index = 0;
    } else if (ppViewer1->zoomSetting() == rpt::ZoomSetting::WholePage) {
        index = 1;
    } else {
        percent = ppViewer1->zoomPercentage();
        const int current = AdrockComboBox1->currentIndex();
        if (current >= 0 && current < items && kZoomItems[current].percent == percent)
            index = current;
        for (int i = items - 1; index < 0 && i >= 0; --i)
            if (kZoomItems[i].percent == percent)
                index = i;
    }
    const QSignalBlocker block(AdrockComboBox1);
    if (index >= 0) {
        AdrockComboBox1->setPlaceholderText(QString());
        AdrockComboBox1->setCurrentIndex(index);
    } else {
        AdrockComboBox1->setPlaceholderText(QStringLiteral("%1%").arg(percent));
        AdrockComboBox1->setCurrentIndex(-1);
    }
}

// ---------------------------------------------------------------------------------------
// Where a line comes from

// A double click on a line: where it comes from, for a detail line.
void TF_Preview::ppViewer1RowDoubleClick(QObject *) {
    const rpt::RowHit row = ppViewer1->currentRow();
    if (OnOrigemLinha && row.isValid() && row.kind == rpt::BandKind::Detail)
        OnOrigemLinha(row);
}

// The line chosen, or the first detail line in view when none is (or another kind of band).
void TF_Preview::Origem1Click(QObject *Sender) {
    if (!OnOrigemLinha)
        return;
    const rpt::RowHit row = ppViewer1->currentRow();
    if (!row.isValid() || row.kind != rpt::BandKind::Detail || row.page + 1 != ppViewer1->absolutePageNo()) {
        ppViewer1->setCurrentRow(rpt::RowHit());
        if (!ppViewer1->stepRow(1))
            return;
    }
    ppViewer1RowDoubleClick(Sender);
}

void TF_Preview::LinhaProxima1Click(QObject *) { ppViewer1->stepRow(1); }
void TF_Preview::LinhaAnterior1Click(QObject *) { ppViewer1->stepRow(-1); }
