#pragma once
// The connection object of the library (the data module's Database1).
//
// Every query reaches it by database name ("Data_Base", matched without regard to case);
// no window holds a reference to it. It is either
//   - adopted from the host's open native handle (sqlite3* or PGconn*), which it never
//     closes: detach() gives the handle back untouched; or
//   - connected by itself on first use, from the deployment settings, after which
//     afterConnect runs (the session set-up). Only where that has been allowed
//     (setDirectConnectAllowed): the library's Database1 may only until the host has tried
//     a hand-over, so that after a failed one nothing runs outside the host's session;
//     every statement then raises Error::noConnection(). Settings that lack what the engine
//     needs, or a connect that fails, raise an error of that kind which says why.
//
// A statement that stays in the engine does not freeze the windows: while a waiter is set
// (setWaiter), the engine call is made so that it can be waited on (libpq's asynchronous
// interface; SQLite's progress handler) and the waiter is told every few milliseconds how
// long it has lasted. The waiter may show a progress window and let it repaint; when it
// answers that the statement is to stop, the statement is cancelled in the engine (PQcancel;
// a read interrupted on SQLite) and the call raises db::Cancelled. Nothing of the host runs
// meanwhile through this layer: a statement sent while another is in the engine is refused
// (Error::busy()), since the connection is the host's one. A statement of the host's own sent
// on the connection meanwhile (an event of the host's that the waiter's window processed)
// cannot be refused; where it shows (on PostgreSQL it takes our statement's result; on
// SQLite it changes rows or reads pages from inside the progress handler), our statement
// stops with Error::hostStatement().
//
// The library never commits or rolls back. While the borrowed connection is inside a
// transaction, each statement runs under a savepoint that is released on success and
// rolled back to on failure, so a failed statement undoes only itself (PostgreSQL would
// otherwise abort the host's whole transaction).
#include "database/dialect.h"
#include "database/settings.h"
#include "database/types.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct sqlite3;
struct pg_conn;

namespace db {

class Backend;
class Query;

// Told while a call into the engine goes on (see above). Implementations must not throw and
// must not send statements on the connection.
class Waiter {
public:
    virtual ~Waiter() = default;
    // The call has lasted elapsedMs milliseconds; told about every kWaitIntervalMs while it
    // goes on, never for a call that ends sooner. Returns false to stop the statement.
    virtual bool waiting(qint64 elapsedMs) noexcept = 0;
    // The call told of with waiting() has ended (whatever its outcome).
    virtual void waited() noexcept = 0;
};

// How often a waiter is told, milliseconds.
constexpr int kWaitIntervalMs = 20;

class Database {
public:
    explicit Database(const QString &databaseName = QStringLiteral("Data_Base"));
    ~Database(); // closes every open query, detaches or disconnects; never closes a borrowed handle
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QString databaseName() const { return m_name; }

    // The parameter list (one "KEY=value" line each). Replaced only while not connected.
    QStringList params() const { return m_params; }
    void setParams(const QStringList &lines); // throws db::Error while connected
    // Value of a parameter, key matched without regard to case; null QString when absent.
    QString paramValue(const QString &key) const;

    // Adopts a borrowed handle. The engine is the deployment setting's (a handle carries no
    // engine of its own); adoptHandle(void*) reads it and refuses a handle of the other
    // engine (ErrorKind::OtherEngine, naming both); the typed overloads need none.
    void adoptHandle(void *handle);
    void adopt(sqlite3 *handle);
    void adopt(pg_conn *handle);
    // Gives a borrowed handle back (or closes an own connection). Closes every open query first.
    void detach();

    bool connected() const;
    bool adopted() const;
    // Connects by itself from the deployment settings when not connected and that is
    // allowed, then runs afterConnect (an error of afterConnect is raised; the connection
    // stays open). Raises Error::noConnection() when not connected and not allowed.
    void ensureConnected();
    // Whether ensureConnected() may open a connection of its own (off unless set).
    void setDirectConnectAllowed(bool allowed) { m_directConnect = allowed; }
    bool directConnectAllowed() const { return m_directConnect; }

    // Connected and the connection has not broken: statements can be sent.
    bool usable() const;
    // The waiter told while statements stay in the engine (not owned; null: none, the calls
    // block as the engine's plain calls do). The previous one is returned.
    Waiter *setWaiter(Waiter *waiter);
    Waiter *waiter() const { return m_waiter; }

    // The queries open on this database now.
    int openQueries() const { return int(m_queries.size()); }

    // Runs after a direct connect (not after an adoption).
    std::function<void(Database &)> afterConnect;

    Engine engine() const;          // of the current connection (settings' when not connected)
    const Dialect &dialect() const; // of engine()
    bool inTransaction() const;     // the host's transaction is open on the connection

    // Closes every query that is open on this database.
    void closeDatasets();

    // Settings used by ensureConnected() and adoptHandle(); loaded from the deployment
    // settings at construction, replaceable (tests).
    DeploymentSettings &settings() { return m_settings; }

    // The databases reachable by name. A Database registers itself on construction.
    static Database *find(const QString &databaseName); // null when unknown

    // Internal, for Query.
    Backend &backend();
    void registerQuery(Query *q);
    void unregisterQuery(Query *q);

private:
    QString m_name;
    QStringList m_params;
    DeploymentSettings m_settings;
    std::unique_ptr<Backend> m_backend;
    QList<Query *> m_queries;
    bool m_directConnect = false;
    Waiter *m_waiter = nullptr;
};

} // namespace db
