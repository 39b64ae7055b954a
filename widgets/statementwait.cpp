#include "widgets/statementwait.h"

#include "common/guard.h"
#include "common/lang.h"
#include "common/windowfont.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace widgets {

namespace {

int delayMs = 200;
std::function<void(QDialog *)> &watcher() {
    static std::function<void(QDialog *)> w;
    return w;
}

const QString kDatabase = QStringLiteral("Data_Base");

// A text in the language the windows show (1 Portuguese, 2 Spanish, 3 English).
QString noIdioma(const char *pt, const char *es, const char *en) { return app::inLanguage(pt, es, en); }

} // namespace

// The progress window: what it waits for, a bar that says it is busy, and Cancel. Closing it
// (Esc, the title bar) cancels as well; it goes only when the statement has ended, so that it
// keeps the other windows out until then.
class StatementWaitWindow : public QDialog {
public:
    explicit StatementWaitWindow(QWidget *parent) : QDialog(parent) {
        setObjectName(StatementWait::windowName());
        setWindowModality(Qt::ApplicationModal);
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
        app::useWindowFont(this);
        auto *layout = new QVBoxLayout(this);
        m_label = new QLabel(
            noIdioma("Consultando o banco de dados…", "Consultando la base de datos…", "Querying the database…"), this);
        m_label->setObjectName(QStringLiteral("L_Espera"));
        layout->addWidget(m_label);
        auto *bar = new QProgressBar(this);
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setMinimumWidth(280);
        layout->addWidget(bar);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        m_cancel = new QPushButton(noIdioma("Cancelar", "Cancelar", "Cancel"), this);
        m_cancel->setObjectName(StatementWait::cancelButtonName());
        m_cancel->setAutoDefault(false);
        buttons->addWidget(m_cancel);
        layout->addLayout(buttons);
        connect(m_cancel, &QPushButton::clicked, this, app::guarded(this, [this] { cancel(); }));
    }

    bool cancelled() const { return m_cancelled; }
    // Ready for the next statement of the action.
    void rearm() {
        m_cancelled = false;
        m_cancel->setEnabled(true);
    }

    // Esc: as Cancel; the window stays until the statement has ended.
    void reject() override {
        app::guard(this, [this] { cancel(); });
    }

protected:
    void closeEvent(QCloseEvent *event) override {
        app::guard(this, [this, event] {
            event->ignore();
            cancel();
        });
    }

private:
    void cancel() {
        m_cancelled = true;
        m_cancel->setEnabled(false);
    }

    QLabel *m_label = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_cancelled = false;
};

// Becomes the waiter of "Data_Base" when that database exists.
StatementWait::StatementWait(QWidget *window) : m_owner(window) {
    if (db::Database *database = db::Database::find(kDatabase)) {
        m_previous = database->setWaiter(this);
        m_installed = true;
    }
}

// The previous waiter back, the window gone.
StatementWait::~StatementWait() {
    if (m_installed) {
        db::Database *database = db::Database::find(kDatabase);
        if (database && database->waiter() == this)
            database->setWaiter(m_previous);
    }
    delete m_window.data();
}

int StatementWait::setDelay(int ms) { return std::exchange(delayMs, ms); }

void StatementWait::setWatcher(std::function<void(QDialog *)> w) { watcher() = std::move(w); }

QString StatementWait::windowName() { return QStringLiteral("F_EsperaBanco"); }

QString StatementWait::cancelButtonName() { return QStringLiteral("B_Cancelar"); }

// Past the delay, with a QApplication: the window shows and the events it needs are
// processed (timers and socket notifiers left out, see the header). Answers whether the
// statement may go on: not once Cancel was pressed, also when it was pressed just as the
// statement before ended (the next one then stops at its first word). Nothing here may
// throw into the engine's call: a failure to show the window leaves the statement running,
// as it would without a window.
bool StatementWait::waiting(qint64 elapsedMs) noexcept {
    const bool gui = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    if (!cancelled() && (elapsedMs < delayMs || !gui))
        return true;
    try {
        if (gui) {
            show();
            QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
            if (watcher() && m_window)
                watcher()(m_window);
        }
    } catch (...) {
    }
    if (!cancelled())
        return true;
    m_stopAnswered = true;
    return false;
}

// The statement ended: the window goes, and the control that had the keyboard has it back.
// The window is ready for the next statement of the action, unless its Cancel was pressed
// after the last answer: that Cancel stops the next statement.
void StatementWait::waited() noexcept {
    try {
        hide();
        if (m_window && (!m_window->cancelled() || m_stopAnswered))
            m_window->rearm();
    } catch (...) {
    }
    m_stopAnswered = false;
}

bool StatementWait::cancelled() const { return m_window && m_window->cancelled(); }

// Made on first use, over the active modal window (a preview, a dialog of the action), else
// the action's window when it shows, else the active one.
void StatementWait::show() {
    if (m_window && m_window->isVisible())
        return;
    QWidget *over = QApplication::activeModalWidget();
    if (!over && m_owner && m_owner->isVisible())
        over = m_owner;
    if (!over)
        over = QApplication::activeWindow();
    if (m_window && m_window->parentWidget() != over) {
        delete m_window.data();
        m_window = nullptr;
    }
    if (!m_window)
        m_window = new StatementWaitWindow(over);
    m_window->setWindowTitle(over ? over->window()->windowTitle() : QString());
    m_focus = QApplication::focusWidget();
    m_window->adjustSize();
    if (over)
        m_window->move(over->window()->geometry().center() - m_window->rect().center());
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void StatementWait::hide() {
    if (!m_window || !m_window->isVisible())
        return;
    m_window->hide();
    if (m_focus && m_focus->window()->isVisible()) {
        m_focus->window()->activateWindow();
        m_focus->setFocus(Qt::ActiveWindowFocusReason);
    }
    m_focus = nullptr;
}

} // namespace widgets
