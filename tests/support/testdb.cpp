/*
 * Creates throwaway host databases for tests on SQLite or PostgreSQL and removes them again. The
 * two create functions fill a Private record: SQLite gets a temporary folder, PostgreSQL a server
 * string and a fresh name, and the connection to the new database is opened last. Creating and
 * dropping PostgreSQL databases goes through withServer, whose connection to the server stays open
 * between calls and is separate from the one a TestDb holds. The destructor closes the TestDb's
 * connection first and then drops the database by its name.
 */
#include "tests/support/testdb.h"

#include "hostdb/connection.h"
#include "hostdb/hostdb.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <libpq-fe.h>

#include <csignal>
#include <stdexcept>

namespace testsupport {

namespace {

// Unset and set to nothing both give an empty string, which the callers read as no server.
QString serverConninfo() { return qEnvironmentVariable("MB_TEST_PG"); }
bool postgresRequired() { return qEnvironmentVariable("MB_TEST_REQUIRE_PG") == QLatin1String("1"); }

// The server runs on this machine (a socket folder or a loopback address), so the process
// ids in the names of test databases can be checked.
bool localServer(const QString &conninfo) {
    // To libpq a host that starts with a slash is a socket folder; a missing host is taken here as
    // the default local socket.
    const QString host = hostdb::conninfoValue(conninfo, QStringLiteral("host"));
    return host.isEmpty() || host.startsWith(QLatin1Char('/')) || host == QLatin1String("localhost") ||
           host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

// Drops the test databases that processes which no longer run left behind (a test killed
// before its cleanup), once per process.
void dropAbandonedDatabases(const QString &server) {
    // Stays false for a server elsewhere: its process ids mean nothing on this machine, so nothing
    // is dropped there.
    static bool done = false;
    if (done || !localServer(server))
        return;
    // Set before the work, so a listing that throws is not tried again in this process.
    done = true;
    QStringList abandoned;
    {
        // The inner block closes this connection before the drops begin; the names are collected
        // first.
        auto c = hostdb::Connection::openPostgresRaw(server);
        // LIKE filters coarsely; this pattern demands the exact form of newDatabaseName and
        // captures the process id, 4711 in mbtest_4711_0.
        static const QRegularExpression name(QStringLiteral("^mbtest_(\\d+)_\\d+$"));
        for (const QVariantList &row :
             c->rows(QStringLiteral("SELECT datname FROM pg_database WHERE datname LIKE 'mbtest\\_%'"))) {
            const QString db = row.value(0).toString();
            const auto m = name.match(db);
            // Signal 0 delivers nothing and just tests whether the process exists. ESRCH alone
            // means it does not; a process of another user fails with EPERM, and its database is
            // kept.
            if (m.hasMatch() && ::kill(pid_t(m.captured(1).toLongLong()), 0) != 0 && errno == ESRCH)
                abandoned << db;
        }
    }
    for (const QString &db : abandoned) {
        // Caught per database, so one failed drop does not stop the rest.
        try {
            hostdb::dropPostgres(server, db);
        } catch (const std::exception &) {
            // another process is dropping it
        }
    }
}

// One connection to the server per process, for creating and dropping test databases;
// opened again when the server dropped it.
template <typename F>
auto withServer(const QString &server, F &&work) {
    static std::unique_ptr<hostdb::Connection> connection;
    static QString connectedTo;
    // PQstatus tells what libpq last noticed without asking the server, so a connection the server
    // closed is replaced only after a call on it has failed.
    if (!connection || connectedTo != server || PQstatus(connection->pg()) != CONNECTION_OK) {
        connection = hostdb::Connection::openPostgresRaw(server);
        connectedTo = server;
    }
    return work(*connection);
}

} // namespace

namespace {
// The name of a new test database on the server: mbtest_<process id>_<number>.
QString newDatabaseName() {
    // Process 4711 gets mbtest_4711_0, then mbtest_4711_1. A change of this form must be matched
    // by the LIKE filter and the pattern in dropAbandonedDatabases, or leftovers are no longer
    // found.
    static QAtomicInt counter;
    return QStringLiteral("mbtest_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1));
}
} // namespace

// The engine decides which fields are filled. Members are destroyed in reverse order, so the
// connection, declared last, closes before the folder is deleted.
struct TestDb::Private {
    db::Engine engine = db::Engine::SQLite;
    Session session = Session::Standard;
    std::unique_ptr<QTemporaryDir> folder; // SQLite
    QString server;                        // PostgreSQL: the server and the database's name
    QString name;
    // Names the test's own database, unlike server; openConnection uses it for further sessions.
    QString conninfo;
    std::unique_ptr<hostdb::Connection> connection;
};

bool postgresConfigured() { return !serverConninfo().isEmpty(); }
// False also when a server is required but none is set: the tests then go ahead and fail in
// claimServer.
bool postgresSkipped() { return !postgresConfigured() && !postgresRequired(); }

QList<EngineRow> engineRows(bool unusualSession) {
    QList<EngineRow> rows{{"sqlite", db::Engine::SQLite, Session::Standard}};
    if (postgresSkipped()) {
        qInfo("PostgreSQL rows left out: MB_TEST_PG is not set");
        return rows;
    }
    rows.append({"postgresql", db::Engine::PostgreSQL, Session::Standard});
    if (unusualSession)
        rows.append({"postgresql-unusual", db::Engine::PostgreSQL, Session::Unusual});
    return rows;
}

void addEngineColumn(bool unusualSession) {
    // Columns must be declared before the first row, and the rows stream their values in this
    // order.
    QTest::addColumn<db::Engine>("engine");
    QTest::addColumn<Session>("session");
    for (const EngineRow &row : engineRows(unusualSession))
        QTest::newRow(row.tag.constData()) << row.engine << row.session;
}

namespace {
// The unusual session of a PostgreSQL host (see Session).
void makeUnusual(hostdb::Connection &c) {
    // SET lasts as long as the session, so a replaced connection needs this function again (see
    // reconnect).
    c.execScript(QStringLiteral("SET standard_conforming_strings = off; SET DateStyle = 'SQL, MDY';"));
    // Sent apart from the settings above, which therefore stay in force when the server rejects
    // the locale.
    try {
        c.execScript(QStringLiteral("SET lc_numeric = 'pt_BR.UTF-8'"));
    } catch (const std::exception &e) {
        static bool told = false;
        if (!told)
            qWarning("the server has no locale with a decimal comma (pt_BR.UTF-8): %s", e.what());
        told = true;
    }
}
} // namespace

// A new temporary folder for a SQLite host database.
void TestDb::makeFolder(Private &d) {
    // The X's are replaced by random characters, and the folder is deleted with the QTemporaryDir
    // object.
    d.folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/mbtest-XXXXXX"));
    if (!d.folder->isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

// The PostgreSQL server of the tests (MB_TEST_PG), with the databases abandoned by earlier
// runs dropped, and a new database name on it for this test database.
QString TestDb::claimServer(Private &d) {
    const QString server = serverConninfo();
    if (server.isEmpty()) {
        qCritical("MB_TEST_PG is not set: no PostgreSQL server for the test");
        throw std::runtime_error("MB_TEST_PG is not set: no PostgreSQL server for the test");
    }
    dropAbandonedDatabases(server);
    d.server = server;
    // Just the name is claimed; the caller creates the database. Until this point the name is
    // empty, which tells the destructor that there is nothing to drop.
    d.name = newDatabaseName();
    return server;
}

std::unique_ptr<TestDb> TestDb::create(db::Engine engine, bool demoData, Session sessionKind) {
    // Held by a unique_ptr from the start, so an exception further down runs the destructor, which
    // removes what was already made.
    std::unique_ptr<TestDb> t(new TestDb);
    t->d = std::make_unique<Private>();
    t->d->engine = engine;
    // SQLite is forced to Standard, so makeUnusual with its PostgreSQL statements never runs on
    // it.
    t->d->session = engine == db::Engine::PostgreSQL ? sessionKind : Session::Standard;
    hostdb::SessionOptions session;
    session.company = 1;
    session.user = QStringLiteral("TESTE");
    if (engine == db::Engine::SQLite) {
        makeFolder(*t->d);
        hostdb::CreateOptions options;
        options.demoData = demoData;
        hostdb::createSqlite(t->d->folder->path(), options);
        t->d->connection = hostdb::Connection::openSqlite(t->d->folder->path(), session);
        return t;
    }
    const QString server = claimServer(*t->d);
    t->d->conninfo = withServer(server, [&](hostdb::Connection &c) {
        try {
            return hostdb::createPostgresFromTemplate(c, server, t->d->name, demoData);
        } catch (const std::exception &e) {
            // Any other error is passed on, and so is a failure of the second attempt below.
            if (!QString::fromUtf8(e.what()).contains(QLatin1String("already exists")))
                throw;
            hostdb::dropPostgres(c, t->d->name); // left by an earlier process with this id
            return hostdb::createPostgresFromTemplate(c, server, t->d->name, demoData);
        }
    });
    t->d->connection = hostdb::Connection::openPostgres(t->d->conninfo, session);
    // Comes after openPostgres has set up the session, so these settings have the last word.
    if (t->d->session == Session::Unusual)
        makeUnusual(*t->d->connection);
    return t;
}

std::unique_ptr<TestDb> TestDb::createEmpty(db::Engine engine) {
    std::unique_ptr<TestDb> t(new TestDb);
    t->d = std::make_unique<Private>();
    t->d->engine = engine;
    if (engine == db::Engine::SQLite) {
        makeFolder(*t->d);
        t->d->connection = hostdb::Connection::openSqliteRaw(t->d->folder->path());
        t->d->connection->execScript(QStringLiteral("CREATE TABLE korva.marca (nome TEXT);\n"
                                                    "INSERT INTO korva.marca VALUES ('esquema korva');"));
        return t;
    }
    const QString server = claimServer(*t->d);
    withServer(server, [&](hostdb::Connection &c) {
        // the name is ours: letters, digits and underscores
        c.execScript(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(t->d->name));
        // Sent separately from the DROP: PostgreSQL refuses both inside a transaction block, and
        // several statements in one query string form one. template0 is the template that accepts
        // an encoding other than its own.
        c.execScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(t->d->name));
        return 0;
    });
    t->d->conninfo = hostdb::conninfoWithDatabase(server, t->d->name);
    t->d->connection = hostdb::Connection::openPostgresRaw(t->d->conninfo);
    return t;
}

TestDb::~TestDb() {
    // Must come first, because PostgreSQL does not normally drop a database that still has a
    // session.
    d->connection.reset();
    if (d->engine == db::Engine::PostgreSQL && !d->name.isEmpty()) {
        // An exception leaving a destructor would end the test program, so a failed drop becomes a
        // warning.
        try {
            withServer(d->server, [&](hostdb::Connection &c) {
                hostdb::dropPostgres(c, d->name);
                return 0;
            });
        } catch (const std::exception &e) {
            qWarning("cannot drop test database %s: %s", qPrintable(d->name), e.what());
        }
    }
}

db::Engine TestDb::engine() const { return d->engine; }
void *TestDb::handle() const { return d->connection->handle(); }
void TestDb::exec(const QString &sql) { d->connection->execScript(sql); }
QVariant TestDb::scalar(const QString &sql) { return d->connection->scalar(sql); }
hostdb::Connection &TestDb::connection() const { return *d->connection; }
void TestDb::setCompany(int company) { d->connection->setCompany(company); }
void TestDb::setServerClock(const QDateTime &clock) { d->connection->setServerClock(clock); }

// Gives a standard session even when this TestDb is unusual; create and reconnect add the unusual
// settings themselves.
std::unique_ptr<hostdb::Connection> TestDb::openConnection(int company) const {
    hostdb::SessionOptions session;
    session.company = company;
    session.user = QStringLiteral("TESTE");
    if (d->engine == db::Engine::SQLite)
        return hostdb::Connection::openSqlite(d->folder->path(), session);
    return hostdb::Connection::openPostgres(d->conninfo, session);
}

void TestDb::terminateServerProcess() {
    if (d->engine != db::Engine::PostgreSQL)
        throw std::runtime_error("only a PostgreSQL connection has a server process");
    // A second session has to send the request and watch the result, since the first one is being
    // ended.
    auto other = openConnection();
    // libpq keeps this id from the connection's start, so no query is needed.
    const int pid = PQbackendPID(static_cast<PGconn *>(handle()));
    other->exec(QStringLiteral("SELECT pg_terminate_backend($1)"), {pid});
    // pg_terminate_backend merely signals the process, hence the polling: 1000 rounds with 5 ms
    // pauses, about five seconds plus the time of the queries.
    for (int i = 0; i < 1000; ++i) {
        if (!other->scalar(QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = $1"), {pid}).isValid())
            return;
        QThread::msleep(5);
    }
    throw std::runtime_error("the server process did not end");
}

void TestDb::reconnect() {
    // Closes the old session before the new one opens. The company returns to 1, whatever
    // setCompany had chosen.
    d->connection.reset();
    d->connection = openConnection(1);
    if (d->session == Session::Unusual)
        makeUnusual(*d->connection);
}

db::DeploymentSettings TestDb::settings() const {
    db::DeploymentSettings s;
    s.engine = d->engine;
    if (d->engine == db::Engine::SQLite) {
        // The path is asked of the open connection, so settings() needs one.
        s.file = d->connection->mainFile();
        s.user = QStringLiteral("TESTE");
    } else {
        s.conninfo = hostdb::conninfoWithDatabase(d->server, d->name, false);
        s.user = hostdb::conninfoValue(d->server, QStringLiteral("user"));
        s.password = hostdb::conninfoValue(d->server, QStringLiteral("password"));
    }
    return s;
}

} // namespace testsupport
