#include "forms/C_Global_Form5.h"

#include "common/guard.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

namespace forms {

QFont windowFont(bool bold) {
    QFont font;
    // Family names as copies, never the library's constant data: Qt's process-wide font
    // cache keeps them after the library is unloaded.
    font.setFamilies({QString::fromLatin1("MS Sans Serif"), QString::fromLatin1("Liberation Sans"),
                      QString::fromLatin1("Arial")});
    font.setPixelSize(11);
    font.setBold(bold);
    return font;
}

QColor navyColor() { return QColor(0, 0, 128); }
QColor buttonFaceColor() { return QColor(240, 240, 240); }

// ---------------------------------------------------------------------------------------
// SpeedButton

SpeedButton::SpeedButton(const QString &name, QWidget *parent) : QToolButton(parent) {
    setObjectName(name);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFont(windowFont(true));
    QPalette pal = palette();
    pal.setColor(QPalette::ButtonText, navyColor());
    setPalette(pal);
    connect(this, &QAbstractButton::clicked, this, [this] { app::guard(this, [this] { Click(); }); });
}

void SpeedButton::Click() {
    NotifyEvent handler = OnClick; // the handler may rebind the event while it runs
    if (handler)
        handler(this);
}

// Drawn as the platform's flat speed button: no frame at rest, a raised frame under the
// mouse, a lowered one while pressed; the caption centred, embossed grey when disabled.
// The flat button look: a raised frame while the mouse is over it, a sunken one while down.
void paintFlatFrame(QPainter &p, const QRect &r, bool down, bool hot) {
    if (!down && !hot)
        return;
    const QColor light = Qt::white;
    const QColor dark(160, 160, 160);
    p.setPen(down ? dark : light);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(down ? light : dark);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// A caption centred in r with its mnemonic underlined; embossed grey when disabled.
void paintButtonCaption(QPainter &p, const QRect &r, const QString &text, bool enabled, const QColor &colour) {
    const int flags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    if (enabled) {
        p.setPen(colour);
        p.drawText(r, flags, text);
    } else {
        p.setPen(Qt::white);
        p.drawText(r.translated(1, 1), flags, text);
        p.setPen(QColor(160, 160, 160));
        p.drawText(r, flags, text);
    }
}

void SpeedButton::paintEvent(QPaintEvent *) {
    app::guardLater(this, [this] {
        QPainter p(this);
        const bool down = isDown() || isChecked();
        paintFlatFrame(p, rect().adjusted(0, 0, -1, -1), down, isEnabled() && underMouse());
        p.setFont(font());
        paintButtonCaption(p, down ? rect().translated(1, 1) : rect(), text(), isEnabled(),
                           palette().color(QPalette::ButtonText));
    });
}

// ---------------------------------------------------------------------------------------
// ToolBar, ToolDivider, Bevel, panels

ToolBar::ToolBar(const QString &name, QWidget *parent) : QWidget(parent) {
    setObjectName(name);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(0);
    row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addStretch(1);
}

void ToolBar::insert(QWidget *item, int left) {
    auto *row = static_cast<QHBoxLayout *>(layout());
    int pos = 0;
    while (pos < m_items.size() && m_items[pos].first <= left)
        ++pos;
    m_items.insert(pos, {left, item});
    item->setParent(this);
    row->insertWidget(pos, item, 0, Qt::AlignTop);
}

ToolDivider::ToolDivider(const QString &name, QWidget *parent) : QWidget(parent) {
    setObjectName(name);
    setFixedSize(8, 26);
}

void ToolDivider::paintEvent(QPaintEvent *) {
    app::guardLater(this, [this] {
        QPainter p(this);
        const int x = width() / 2 - 1;
        p.setPen(QColor(160, 160, 160));
        p.drawLine(x, 1, x, height() - 2);
        p.setPen(Qt::white);
        p.drawLine(x + 1, 1, x + 1, height() - 2);
    });
}

Bevel::Bevel(const QString &name, QWidget *parent) : QWidget(parent) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Bevel::paintEvent(QPaintEvent *) {
    app::guardLater(this, [this] {
        QPainter p(this);
        p.setPen(QColor(160, 160, 160));
        p.drawLine(0, height() - 2, width() - 1, height() - 2);
        p.setPen(Qt::white);
        p.drawLine(0, height() - 1, width() - 1, height() - 1);
    });
}

QWidget *makePanel(const QString &name, const QColor &colour, QWidget *parent) {
    auto *panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, colour);
    panel->setPalette(pal);
    return panel;
}

namespace {
// Panel_ToolBar: its top panel, toolbar and bottom bevel are placed by alignment.
class StripPanel : public QWidget {
public:
    explicit StripPanel(QWidget *parent) : QWidget(parent) {}
    QWidget *top = nullptr;
    QWidget *bar = nullptr;
    QWidget *bevel = nullptr;

protected:
    void resizeEvent(QResizeEvent *) override {
        app::guardLater(this, [this] {
            if (top)
                top->setGeometry(0, 0, width(), 5);
            if (bar)
                bar->setGeometry(0, 5, width(), 30);
            if (bevel) {
                bevel->setGeometry(0, height() - 3, width(), 3);
                bevel->raise();
            }
        });
    }
};
} // namespace

ToolBarStrip buildToolBarStrip(Form *form) {
    ToolBarStrip s;
    auto *panel = new StripPanel(form);
    panel->setObjectName(QStringLiteral("Panel_ToolBar"));
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    panel->setFixedHeight(37);
    s.Panel_ToolBar = panel;
    s.Panel_TopToolBar = makePanel(QStringLiteral("Panel_TopToolBar"), Qt::white, panel);
    s.ToolBar1 = new ToolBar(QStringLiteral("ToolBar1"), panel);
    s.Bevel_Panel = new Bevel(QStringLiteral("Bevel_Panel"), panel);
    panel->top = s.Panel_TopToolBar;
    panel->bar = s.ToolBar1;
    panel->bevel = s.Bevel_Panel;
    auto *layout = static_cast<QVBoxLayout *>(form->layout());
    layout->insertWidget(0, panel);
    return s;
}

SpeedButton *makeToolButton(const QString &name, const QString &caption, const QString &hint,
                            ToolBar *toolBar, int left) {
    auto *b = new SpeedButton(name, toolBar);
    b->setText(caption);
    b->setToolTip(hint);
    b->setFixedSize(65, 26);
    toolBar->insert(b, left);
    return b;
}

void markGridSite(QWidget *grid) { grid->setProperty("mbGridSite", true); }
bool isGridSite(const QWidget *widget) {
    return widget && widget->property("mbGridSite").toBool();
}

// ---------------------------------------------------------------------------------------
// Form

Form::Form(QWidget *parent) : QDialog(parent) {
    setFont(windowFont());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, buttonFaceColor());
    pal.setColor(QPalette::Button, buttonFaceColor());
    setPalette(pal);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
    qApp->installEventFilter(this);
}

// The key preview watches the application's events only while the window lives.
Form::~Form() {
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void Form::DoCreate() {
    if (m_createdDone)
        return;
    m_createdDone = true;
    NotifyEvent handler = OnCreate;
    if (handler)
        app::guard(this, [&] { handler(this); });
    emit created();
}

void Form::DoDestroy() {
    if (m_destroyedDone)
        return;
    m_destroyedDone = true;
    NotifyEvent handler = OnDestroy;
    if (handler)
        app::guard(this, [&] { handler(this); });
}

void Form::Free() {
    DoDestroy();
    delete this;
}

void Form::Release() { deleteLater(); }

int Form::ShowModal() {
    DoCreate();
    return exec();
}

namespace {
void applyBorder(Form *form, BorderStyle style) {
    if (style == BorderStyle::Single) {
        form->setFixedSize(form->size());
    } else {
        form->setMinimumSize(0, 0);
        form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}
} // namespace

void Form::setBorderStyle(BorderStyle style) {
    m_border = style;
    if (m_fixedApplied)
        applyBorder(this, style);
}

void Form::setClientSize(int width, int height) {
    if (m_fixedApplied && m_border == BorderStyle::Single)
        setFixedSize(width, height);
    else
        resize(width, height);
}

void Form::addClientControl(QWidget *control) {
    // The last item is the stretch that keeps the strip at the top while nothing fills.
    if (m_layout->count() > 0 && m_layout->itemAt(m_layout->count() - 1)->spacerItem())
        delete m_layout->takeAt(m_layout->count() - 1);
    if (control)
        m_layout->addWidget(control, 1);
    else
        m_layout->addStretch(1);
}

void Form::enterMovesToNextControl(QChar &Key, bool gridSitesKeepEnter) {
    if (Key != QChar(u'\r'))
        return;
    QWidget *active = focusWidget();
    if (active && isGridSite(active)) {
        if (gridSitesKeepEnter)
            return;
    } else if (auto *grid = qobject_cast<QTableView *>(active)) {
        QAbstractItemModel *model = grid->model();
        if (!model)
            return;
        const int columns = model->columnCount(grid->rootIndex());
        const QModelIndex current = grid->currentIndex();
        const int row = current.isValid() ? current.row() : 0;
        const int column = current.isValid() ? current.column() : 0;
        const int next = column < columns - 1 ? column + 1 : 0;
        if (row < model->rowCount(grid->rootIndex()))
            grid->setCurrentIndex(model->index(row, next, grid->rootIndex()));
        return; // the grid receives the key as well
    } else if (qobject_cast<QPlainTextEdit *>(active) || qobject_cast<QTextEdit *>(active)) {
        return; // a memo keeps its Enter
    }
    Key = QChar(0);
    focusNextChild();
}

namespace {
// The character a key press types, as the platform's key-press event gives it; null for a
// key that types nothing.
QChar typedChar(const QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(u'\r');
    case Qt::Key_Escape: return QChar(27);
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QChar();
    default: break;
    }
    const QString text = e->text();
    return text.isEmpty() ? QChar() : text.at(0);
}
} // namespace

// Key preview: the window sees each character key before the focused control; a handler
// that sets the key to #0 swallows it.
bool Form::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress && KeyPreview && OnKeyPress && watched->isWidgetType()) {
        bool swallowed = false;
        app::guard(this, [&] {
            auto *w = static_cast<QWidget *>(watched);
            // Only the first delivery, to the focused control (or to the window without one):
            // a key the control ignores travels up to its parents and must not count twice.
            if (w->window() == this && (w == focusWidget() || (w == this && !focusWidget()))) {
                QChar key = typedChar(static_cast<QKeyEvent *>(event));
                if (!key.isNull()) {
                    KeyPressEvent handler = OnKeyPress;
                    handler(this, key);
                    swallowed = key.isNull();
                }
            }
        });
        if (swallowed)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// A release by deleteLater() runs OnDestroy before the window goes.
bool Form::event(QEvent *event) {
    bool handled = false;
    app::guard(this, [&] {
        if (event->type() == QEvent::DeferredDelete)
            DoDestroy();
        handled = QDialog::event(event);
    });
    return handled;
}

void Form::showEvent(QShowEvent *event) {
    app::guard(this, [&] {
        QDialog::showEvent(event);
        if (event->spontaneous())
            return;
        DoCreate(); // a window made without CreateForm still gets its OnCreate
        if (!m_fixedApplied) {
            m_fixedApplied = true;
            applyBorder(this, m_border);
        }
        NotifyEvent handler = OnShow;
        if (handler)
            handler(this);
    });
}

// Esc and Enter have no meaning of their own here (a plain dialog would close on Esc and
// press its default button on Enter): only shortcuts and the key preview act on them.
void Form::keyPressEvent(QKeyEvent *event) {
    app::guard(this, [&] { QWidget::keyPressEvent(event); });
}

// The window's context menu, when it has one.
void Form::contextMenuEvent(QContextMenuEvent *event) {
    app::guard(this, [&] {
        if (PopupMenu)
            PopupMenu->exec(event->globalPos());
        else
            QDialog::contextMenuEvent(event);
    });
}

ToolBarStrip setUpStripWindow(Form *form, const QString &name, const QString &caption, QSize client,
                              const QColor &text) {
    form->setObjectName(name);
    form->setWindowTitle(caption);
    form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    form->setBorderStyle(BorderStyle::Single);
    form->resize(client);
    QPalette pal = form->palette();
    pal.setColor(QPalette::WindowText, text);
    form->setPalette(pal);
    return buildToolBarStrip(form);
}

} // namespace forms

// -----------------------------------------------------------------------------------------
// TF_Global_Form5

TF_Global_Form5::TF_Global_Form5(QWidget *parent) : forms::Form(parent) {
    const forms::ToolBarStrip strip = forms::setUpStripWindow(
        this, QStringLiteral("F_Global_Form5"), QStringLiteral("<Inserir um Título>"), QSize(398, 210), Qt::white);
    Panel_ToolBar = strip.Panel_ToolBar;
    Panel_TopToolBar = strip.Panel_TopToolBar;
    ToolBar1 = strip.ToolBar1;
    Bevel_Panel = strip.Bevel_Panel;
    Panel_Separator_1 = forms::makePanel(QStringLiteral("Panel_Separator_1"), Qt::white, ToolBar1);
    Panel_Separator_1->setFixedSize(1, 26);
    ToolBar1->insert(Panel_Separator_1, 0);
}
