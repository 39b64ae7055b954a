#pragma once
// A connection to the host's database as the host program opens it.
//
// The reference host (mbhost) and the test support open the host's database through this
// class: on SQLite, main.db of a host database folder with every schema file attached under
// its name and the connection's session objects created; on PostgreSQL, a libpq connection
// whose session has been started and given a current company. The native handle is what a
// host hands to the library's DBSync.
//
// Statements take positional parameters written $1, $2, ... on both engines; values are
// QVariants (null or invalid: NULL; QByteArray: a blob; QDateTime: 'YYYY-MM-DD HH:MM:SS').
// Failures throw std::runtime_error with the engine's message.
#include "database/types.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

struct sqlite3;
struct pg_conn;

namespace hostdb {

// The session a host starts on its connection.
struct SessionOptions {
    int company = 1; // current company of the session
    QString user;    // SQLite: the session's user name (empty: the login name)
};

class Connection {
public:
    // Opens the SQLite host database whose main.db lies in folder (or is the path given).
    static std::unique_ptr<Connection> openSqlite(const QString &folderOrMainDb, const SessionOptions &session = {});
    // Opens a PostgreSQL host database from a libpq connection string.
    static std::unique_ptr<Connection> openPostgres(const QString &conninfo, const SessionOptions &session = {});
    // A connection that runs no session set-up (used to build databases).
    static std::unique_ptr<Connection> openSqliteRaw(const QString &folder);
    static std::unique_ptr<Connection> openPostgresRaw(const QString &conninfo);

    ~Connection(); // closes the native connection
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    db::Engine engine() const { return m_engine; }
    void *handle() const;
    sqlite3 *sqlite() const { return m_sqlite; }
    pg_conn *pg() const { return m_pg; }
    QString mainFile() const { return m_mainFile; } // SQLite: path of main.db

    // Runs a script of statements without parameters.
    void execScript(const QString &script);
    // Runs one statement.
    void exec(const QString &sql, const QVariantList &params = {});
    // First column of the first row; an invalid QVariant when there is no row, a null one
    // (std::nullptr_t) for NULL.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    // Every row of a result.
    QList<QVariantList> rows(const QString &sql, const QVariantList &params = {});

    // The session's current company and the server clock the session sees (an invalid date
    // returns to the real clock).
    void setCompany(int company);
    void setServerClock(const QDateTime &clock);

    // Writes the host's parameter rows for the library: one row of korva.korva_session per
    // (key, value), named "*BDE*" + key, n_value 1, 2, ... in the order given. Rows of the
    // marker left from before are replaced.
    void writeSessionParameters(const QList<QPair<QString, QString>> &parameters);

private:
    Connection() = default;
    void startSession(const SessionOptions &session);

    db::Engine m_engine = db::Engine::SQLite;
    sqlite3 *m_sqlite = nullptr;
    pg_conn *m_pg = nullptr;
    QString m_mainFile;
};

// The schema files of a SQLite host database folder, beside main.db: (schema, file name).
QList<QPair<QString, QString>> sqliteSchemaFiles();

} // namespace hostdb
