// Statements waited on (a waiter set on the database): the waiter hears of a statement that
// stays in the engine, can stop it there, and the host's connection and transaction go on as
// the host left them; a statement sent from inside the wait is refused.
#include "database/database.h"
#include "database/query.h"
#include "tests/database/scratchdb.h"

#include <QElapsedTimer>
#include <QTest>
#include <functional>
#include <libpq-fe.h>
#include <sqlite3.h>

using db::Engine;
using dbtest::ScratchDb;

namespace {

const QString kDataBase = QStringLiteral("Data_Base");

// A waiter that answers "stop" once the call has lasted stopAfterMs (never when negative)
// and records what it heard.
class Waiter : public db::Waiter {
public:
    explicit Waiter(qint64 stopAfterMs, std::function<void()> onTell = {})
        : m_stopAfter(stopAfterMs), m_onTell(std::move(onTell)) {}
    bool waiting(qint64 elapsedMs) noexcept override {
        ++tells;
        longest = qMax(longest, elapsedMs);
        if (m_onTell)
            m_onTell();
        const bool stop = m_stopAfter >= 0 && elapsedMs >= m_stopAfter;
        if (stop && !stopClock.isValid())
            stopClock.start();
        return !stop;
    }
    void waited() noexcept override { ++ends; }

    int tells = 0;
    int ends = 0;
    qint64 longest = 0;
    QElapsedTimer stopClock; // started at the first "stop"

private:
    qint64 m_stopAfter;
    std::function<void()> m_onTell;
};

// Minutes of work on either engine, stoppable only from outside.
QString endlessStatement(Engine engine) {
    if (engine == Engine::PostgreSQL)
        return QStringLiteral("SELECT x FROM (SELECT pg_sleep(120)) s, generate_series(1, 3) x");
    return QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 4000000000) "
                          "SELECT max(x) AS x FROM c");
}

// A fraction of a second of work that ends with the value 7.
QString shortStatement(Engine engine) {
    if (engine == Engine::PostgreSQL)
        return QStringLiteral("SELECT 7 AS x FROM (SELECT pg_sleep(0.4)) s");
    return QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000000) "
                          "SELECT max(x) / 3000000 * 7 AS x FROM c");
}

// The host's connection is inside a transaction, and sound (not failed).
bool hostTransactionOpen(ScratchDb &host) {
    if (host.engine() == Engine::PostgreSQL)
        return PQtransactionStatus(static_cast<PGconn *>(host.handle())) == PQTRANS_INTRANS;
    return sqlite3_get_autocommit(static_cast<sqlite3 *>(host.handle())) == 0;
}

void adoptInto(db::Database &database, ScratchDb &host) {
    database.settings().engine = host.engine();
    database.adoptHandle(host.handle());
}

} // namespace

class TestWait : public QObject {
    Q_OBJECT
private slots:
    void stopsAStatementInTheEngine_data();
    void stopsAStatementInTheEngine();
    void refusesAStatementWhileOneIsInTheEngine_data() { dbtest::addEngineColumn(); }
    void refusesAStatementWhileOneIsInTheEngine();
    void hostStatementInsideTheWaitStopsOurs_data() { dbtest::addEngineColumn(); }
    void hostStatementInsideTheWaitStopsOurs();
    void writeOnSqliteRunsToItsEndThenStops();
    void hostJitSettingKept_data();
    void hostJitSettingKept();
};

void TestWait::stopsAStatementInTheEngine_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("inTransaction");
    QTest::addColumn<bool>("grid");
    for (const Engine e : {Engine::SQLite, Engine::PostgreSQL})
        for (const bool inTransaction : {false, true})
            for (const bool grid : {false, true}) {
                const QByteArray tag = db::engineName(e).toLatin1() + (inTransaction ? "/transaction" : "/autocommit") +
                                       (grid ? "/grid" : "/report");
                QTest::newRow(tag.constData()) << e << inTransaction << grid;
            }
}

// A report's or a grid's statement that would run for minutes stops within a moment of the
// waiter's "stop": Cancelled, the waiter told of the end, and the host's connection usable,
// its transaction still open with its own work in it.
void TestWait::stopsAStatementInTheEngine() {
    QFETCH(bool, inTransaction);
    QFETCH(bool, grid);
    DBTEST_SCRATCH(host);
    host->exec(QStringLiteral("CREATE TABLE marca_host (n INTEGER)"));
    if (inTransaction) {
        host->exec(QStringLiteral("BEGIN"));
        host->exec(QStringLiteral("INSERT INTO marca_host VALUES (41)"));
    }
    db::Database database(kDataBase);
    adoptInto(database, *host);
    Waiter waiter(300);
    database.setWaiter(&waiter);

    db::Query q(kDataBase);
    q.setText(endlessStatement(host->engine()));
    q.setUnidirectional(!grid);
    bool cancelled = false;
    try {
        q.open();
    } catch (const db::Cancelled &) {
        cancelled = true;
    }
    QVERIFY(cancelled);
    QVERIFY(waiter.stopClock.isValid());
    QVERIFY2(waiter.stopClock.elapsed() < 5000, "the statement did not stop in the engine");
    QVERIFY(waiter.tells >= 2);
    QCOMPARE(waiter.ends, 1);
    QVERIFY(!q.isOpen());

    QCOMPARE(hostTransactionOpen(*host), inTransaction);
    QCOMPARE(host->scalar(QStringLiteral("SELECT count(*) FROM marca_host")), QString::number(inTransaction ? 1 : 0));
    database.setWaiter(nullptr);
    q.setText(QStringLiteral("SELECT 5 AS x"));
    QCOMPARE(db::selectValue(q).toInt(), 5);
    if (inTransaction) {
        host->exec(QStringLiteral("COMMIT"));
        QCOMPARE(host->scalar(QStringLiteral("SELECT n FROM marca_host")), QStringLiteral("41"));
    }
    database.detach();
}

// From inside the wait (the progress window's events) nothing reaches the busy connection:
// a statement is refused with the busy error, and the statement in the engine ends with its
// own result.
void TestWait::refusesAStatementWhileOneIsInTheEngine() {
    DBTEST_SCRATCH(host);
    db::Database database(kDataBase);
    adoptInto(database, *host);
    int refused = 0;
    int other = 0;
    Waiter waiter(-1, [&] {
        try {
            db::Query inner(kDataBase);
            inner.setText(QStringLiteral("SELECT 1 AS x"));
            inner.open();
            ++other;
        } catch (const db::Error &e) {
            if (e.kind() == db::ErrorKind::Busy)
                ++refused;
        } catch (...) {
            ++other;
        }
    });
    database.setWaiter(&waiter);
    db::Query q(kDataBase);
    q.setText(shortStatement(host->engine()));
    QCOMPARE(db::selectValue(q).toInt(), 7);
    QVERIFY(waiter.tells >= 1);
    QCOMPARE(refused, waiter.tells);
    QCOMPARE(other, 0);
    database.setWaiter(nullptr);
    database.detach();
}

// A statement of the host's own run on the connection from inside the wait (a call the host
// posted, run by the progress window's event processing): the library cannot refuse it, but
// its own statement stops with a message that says what happened (on PostgreSQL the host's
// statement took its result; on SQLite it ran inside the progress handler), and the
// connection goes on for both.
void TestWait::hostStatementInsideTheWaitStopsOurs() {
    DBTEST_SCRATCH(host);
    host->exec(QStringLiteral("CREATE TABLE marca_host (n INTEGER)"));
    host->exec(QStringLiteral("INSERT INTO marca_host VALUES (41)"));
    db::Database database(kDataBase);
    adoptInto(database, *host);
    QString hostRead;
    Waiter waiter(-1, [&] {
        if (hostRead.isEmpty())
            hostRead = host->scalar(QStringLiteral("SELECT n FROM marca_host"));
    });
    database.setWaiter(&waiter);
    db::Query q(kDataBase);
    q.setText(shortStatement(host->engine()));
    try {
        q.execSql();
        QFAIL("the library's statement went on after the host's");
    } catch (const db::Error &e) {
        QCOMPARE(e.message(), db::hostStatementText());
    }
    QCOMPARE(hostRead, QStringLiteral("41"));
    QCOMPARE(waiter.ends, 1);
    database.setWaiter(nullptr);
    q.setText(QStringLiteral("SELECT 5 AS x"));
    QCOMPARE(db::selectValue(q).toInt(), 5);
    QCOMPARE(host->scalar(QStringLiteral("SELECT count(*) FROM marca_host")), QStringLiteral("1"));
    database.detach();
}

// SQLite rolls the whole transaction back when a statement that writes is interrupted: a
// write runs to its end, and the stop comes right after it, undoing only the write (the
// statement savepoint). The host's transaction and its own rows stay.
void TestWait::writeOnSqliteRunsToItsEndThenStops() {
    auto host = ScratchDb::create(Engine::SQLite);
    host->exec(QStringLiteral("CREATE TABLE marca_host (n INTEGER)"));
    host->exec(QStringLiteral("BEGIN"));
    host->exec(QStringLiteral("INSERT INTO marca_host VALUES (41)"));
    db::Database database(kDataBase);
    adoptInto(database, *host);
    Waiter waiter(0);
    database.setWaiter(&waiter);
    db::Query q(kDataBase);
    q.setText(QStringLiteral("INSERT INTO marca_host WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                             "WHERE x < 2000000) SELECT x FROM c"));
    bool cancelled = false;
    try {
        q.execSql();
    } catch (const db::Cancelled &) {
        cancelled = true;
    }
    QVERIFY(cancelled);
    QVERIFY(waiter.tells >= 1);
    QVERIFY(hostTransactionOpen(*host));
    QCOMPARE(host->scalar(QStringLiteral("SELECT count(*) FROM marca_host")), QStringLiteral("1"));
    database.setWaiter(nullptr);
    database.detach();
    host->exec(QStringLiteral("COMMIT"));
}

void TestWait::hostJitSettingKept_data() {
    QTest::addColumn<bool>("inTransaction");
    QTest::addColumn<bool>("grid");
    for (const bool inTransaction : {false, true})
        for (const bool grid : {false, true})
            QTest::newRow(QByteArray(QByteArray("postgresql") + (inTransaction ? "/transaction" : "/autocommit") +
                                     (grid ? "/grid" : "/report"))
                              .constData())
                << inTransaction << grid;
}

// The cursors are declared with JIT off (a JIT compilation cannot be cancelled), and the
// host's own setting is what it was once the rows are read, in its transaction or not.
void TestWait::hostJitSettingKept() {
    QFETCH(bool, inTransaction);
    QFETCH(bool, grid);
    DBTEST_SCRATCH(host);
    host->exec(QStringLiteral("SET jit = on"));
    if (inTransaction)
        host->exec(QStringLiteral("BEGIN"));
    db::Database database(kDataBase);
    adoptInto(database, *host);
    db::Query q(kDataBase);
    q.setText(QStringLiteral("SELECT current_setting('jit') AS jit, x FROM generate_series(1, 300) x"));
    q.setUnidirectional(!grid);
    q.open();
    if (!inTransaction) // in the host's transaction only the DECLARE's planning sees it off
        QCOMPARE(q.field(0).asString(), QStringLiteral("off"));
    while (!q.eof())
        q.next();
    q.close();
    QCOMPARE(host->scalar(QStringLiteral("SHOW jit")), QStringLiteral("on"));
    QCOMPARE(hostTransactionOpen(*host), inTransaction);
    if (inTransaction)
        host->exec(QStringLiteral("COMMIT"));
    QCOMPARE(host->scalar(QStringLiteral("SHOW jit")), QStringLiteral("on"));
    database.detach();
}

QTEST_GUILESS_MAIN(TestWait)
#include "tst_dbwait.moc"
