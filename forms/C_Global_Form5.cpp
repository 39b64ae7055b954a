#include "forms/C_Global_Form5.h"

#include "common/calls.h"
#include "common/guard.h"
#include "common/windowfont.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

namespace forms {

namespace {
// Every Form alive, in the order they were made.
QList<Form *> &forms() {
    static QList<Form *> list;
    return list;
}
} // namespace

void markGridSite(QWidget *grid) { grid->setProperty("mbGridSite", true); }
bool isGridSite(const QWidget *widget) { return widget && widget->property("mbGridSite").toBool(); }

// ---------------------------------------------------------------------------------------
// Form

Form::Form(QWidget *parent) : QDialog(parent) {
    // The window font of the library (its menus and the dialogs it opens set it on themselves:
    // a window never inherits its parent's font).
    app::useWindowFont(this);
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
    forms().append(this);
}

// The key preview watches the application's events only while the window lives.
Form::~Form() {
    forms().removeOne(this);
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

// See the header. The newest windows go first (a window made by another goes before it);
// destroying one may destroy others, so each step looks at the list as it is then.
void releaseWindows() {
    const QList<Form *> all = forms();
    for (Form *form : all)
        if (forms().contains(form) && form->isVisible())
            form->close();
    for (;;) {
        Form *doomed = nullptr;
        for (auto it = forms().crbegin(); it != forms().crend() && !doomed; ++it) {
            Form *form = *it;
            if (!form->parentWidget() || form->released() || form->testAttribute(Qt::WA_DeleteOnClose))
                doomed = form;
        }
        if (!doomed)
            break;
        doomed->Free();
    }
    if (QCoreApplication *application = QCoreApplication::instance())
        for (Form *form : std::as_const(forms()))
            application->removeEventFilter(form);
}

int liveWindows() { return int(forms().size()); }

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

void Form::Release() {
    m_released = true;
    deleteLater();
}

// While the library is being released no window opens: the answer is "cancelled".
int Form::ShowModal() {
    DoCreate();
    if (app::releasing())
        return QDialog::Rejected;
    const app::ModalRun run([this] { done(QDialog::Rejected); });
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
        DoCreate();                          // a window made without CreateForm still gets its OnCreate
        app::useWindowFontInEditMenus(this); // the edit menus of its fields, in the window font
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
    form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint);
    form->setBorderStyle(BorderStyle::Single);
    form->resize(client);
    QPalette pal = form->palette();
    pal.setColor(QPalette::WindowText, text);
    form->setPalette(pal);
    return widgets::buildToolBarStrip(form);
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
