#pragma once
// Host databases for tests, on both engines.
//
// A test that touches the database runs once per engine: its _data function calls
// addEngineColumn(), the test fetches "engine" and creates a fresh host database with
// TestDb::create(engine). SQLite databases live in a temporary folder; PostgreSQL databases
// are created on the server of MB_TEST_PG (a libpq connection string of a server where
// databases may be created) by copying a template built once per server, and dropped again.
//
// The TestDb holds the host's open connection, set up as the reference host sets it up
// (session objects, current company 1, user "TESTE" on SQLite). Destroy any db::Database that
// adopted it before the TestDb.
#include "database/settings.h"
#include "database/types.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <memory>

namespace db {
class Database;
}
namespace hostdb {
class Connection;
}

namespace testsupport {

// How the host sets up its session. Standard: as the reference host does. Unusual (on
// PostgreSQL): the same, then standard_conforming_strings off (a backslash escapes in a
// plain literal), DateStyle 'SQL, MDY' and lc_numeric with a decimal comma (pt_BR.UTF-8,
// when the server has that locale; a warning says when it has not).
enum class Session { Standard, Unusual };

// Adds one QTest data row per engine ("sqlite", "postgresql") with the columns "engine"
// (db::Engine) and "session" (Session, Standard). The PostgreSQL row needs MB_TEST_PG;
// without it the row is left out (a message says so), unless MB_TEST_REQUIRE_PG=1, which
// keeps the row and makes it fail. With unusualSession, a row "postgresql-unusual" runs on
// an unusual PostgreSQL session as well.
void addEngineColumn(bool unusualSession = false);

// The rows addEngineColumn adds, for tables of cases: (tag, engine, session).
struct EngineRow {
    QByteArray tag;
    db::Engine engine;
    Session session;
};
QList<EngineRow> engineRows(bool unusualSession = false);

// MB_TEST_PG is set.
bool postgresConfigured();
// PostgreSQL tests are to be skipped: MB_TEST_PG is not set and MB_TEST_REQUIRE_PG is not 1.
// A PostgreSQL-only test starts with: if (testsupport::postgresSkipped()) QSKIP("...");
bool postgresSkipped();

class TestDb {
public:
    // A fresh host database with every schema, table and host object (demo data if asked).
    // Throws std::runtime_error when the engine is not available.
    static std::unique_ptr<TestDb> create(db::Engine engine, bool demoData = true, Session session = Session::Standard);
    // A fresh database with no host objects, for the database layer's own tests (they make
    // their own tables): on SQLite main.db with the schema files beside it attached and the
    // table KORVA.marca (one row, 'esquema korva'); on PostgreSQL an empty database. The
    // connection runs no session set-up. Throws std::runtime_error like create().
    static std::unique_ptr<TestDb> createEmpty(db::Engine engine);
    ~TestDb(); // closes the host connection, removes the database
    TestDb(const TestDb &) = delete;
    TestDb &operator=(const TestDb &) = delete;

    db::Engine engine() const;
    void *handle() const;                    // the host's open native connection (sqlite3* / PGconn*)
    void exec(const QString &sql);           // runs the host's own SQL (throws std::runtime_error)
    QVariant scalar(const QString &sql);     // first column of the first row (null: std::nullptr_t)
    db::DeploymentSettings settings() const; // a direct connect to this database

    // Makes a db::Database named "Data_Base" adopt this connection (for tests of windows).
    std::unique_ptr<db::Database> adoptInto(const QString &name = QStringLiteral("Data_Base"));

    // The host's connection (statements with $1 parameters, rows).
    hostdb::Connection &connection() const;
    // Another host connection to the same database, with its own session.
    std::unique_ptr<hostdb::Connection> openConnection(int company = 1) const;
    // Replaces the host's connection by a new one to the same database (after the old one
    // broke), set up as the first was. handle() changes.
    void reconnect();
    // PostgreSQL: ends the server process of the host's connection and waits until it is
    // gone, as a server restart or a network failure would; libpq learns of it only when it
    // next talks to the server.
    void terminateServerProcess();
    // The session's current company and the server clock it sees (invalid: the real clock).
    void setCompany(int company);
    void setServerClock(const QDateTime &clock);

private:
    TestDb() = default;
    struct Private;
    std::unique_ptr<Private> d;
    static void makeFolder(Private &d);
    static QString claimServer(Private &d);
};

} // namespace testsupport

Q_DECLARE_METATYPE(testsupport::Session)
