#pragma once
// The window that shows while a statement of the library stays in the database: it tells
// what it waits for ("Consultando o banco de dados…") and has a Cancel button, so that no
// window looks frozen however long the database takes, and a report started by mistake can
// be stopped.
//
// A StatementWait lives as long as one action of the user (a report's run from the click, a
// lookup's query): it becomes the waiter of the database "Data_Base" (db::Database::setWaiter)
// and gives the previous waiter back when it goes. A statement that stays in the engine past
// the delay (a fifth of a second) brings the window up; it goes when the statement ends.
//
// The host's work is kept out while it shows, rather than made to wait: the connection is the
// host's one and it is busy with our statement, and libpq cannot queue a second statement
// behind it (PQexec would swallow our result), nor may anything run a statement on an SQLite
// connection from inside its progress handler. So the window is application-modal (no input
// reaches another window, the host's included), and events are processed without timers and
// socket notifiers (QEventLoop::X11ExcludeTimers | ExcludeSocketNotifiers): a host's timer or
// socket handler runs only once our statement has ended, as it would after any long call of
// the host's own. What still runs is painting, layout, input to the window itself and events
// posted before (a posted call of the host's that sends a statement then would meet a busy
// connection: the database layer refuses our own such calls with db::Error::busy()).
//
// Cancel stops the statement in the engine (see db::Database): the action then ends with
// db::Cancelled, a silent abort, and shows no error.
#include "database/database.h"

#include <QPointer>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace widgets {

class StatementWaitWindow;

class StatementWait : public db::Waiter {
public:
    // window: the window of the action (the progress window is centred on the active modal
    // window, else on this one while it shows, else on the active one).
    explicit StatementWait(QWidget *window = nullptr);
    ~StatementWait() override;
    StatementWait(const StatementWait &) = delete;
    StatementWait &operator=(const StatementWait &) = delete;

    bool waiting(qint64 elapsedMs) noexcept override;
    void waited() noexcept override;

    // How long a statement stays in the engine before the window shows (200 ms unless
    // changed); returns the delay it replaces. Tests and benchmarks shorten it.
    static int setDelay(int ms);
    // Called with the window each time events were processed while it shows, for tests and
    // benchmarks to act in it (no timer runs then). Empty: none.
    static void setWatcher(std::function<void(QDialog *window)> watcher);
    // The object name of the window and of its Cancel button.
    static QString windowName();
    static QString cancelButtonName();

private:
    void show();
    void hide();
    bool cancelled() const; // Cancel was pressed, for the statement in the engine or just before it

    db::Waiter *m_previous = nullptr;
    bool m_installed = false;
    bool m_stopAnswered = false; // the statement in the engine was told to stop
    QPointer<QWidget> m_owner;
    QPointer<StatementWaitWindow> m_window;
    QPointer<QWidget> m_focus; // the control that had the keyboard before the window showed
};

} // namespace widgets
