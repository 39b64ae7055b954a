// The database layer on both engines, over a scratch host database whose connection the
// tests hold as a host does.
#include "common/variant.h"
#include "database/database.h"
#include "database/query.h"
#include "tests/database/scratchdb.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

using db::Engine;
using db::FieldType;
using dbtest::ScratchDb;

namespace {

// The name by which queries and connections meet: a Query is given this name, not a Database
// object, and finds the Database registered under it. Case does not count, as the tests that write
// DATA_BASE and data_BASE show.
const QString kDataBase = QStringLiteral("Data_Base");

bool isPg(Engine e) { return e == Engine::PostgreSQL; }

// One data row per engine and case: "<engine>/<case>".
template <class F>
void perEngine(const char *caseName, F &&addValues) {
    // The engine goes out twice: streamed into the row as its first column, and passed to
    // addValues so that it can choose values for that engine. addValues streams the remaining
    // columns in the order they were added.
    for (const Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
        // The tag has to begin with the engine's name, because the DBTEST_ macros take the engine
        // from the tag and not from the "engine" column. The case "float" gives "sqlite/float" and
        // "postgresql/float".
        const QByteArray tag = db::engineName(e).toLatin1() + (caseName && *caseName ? QByteArray("/") + caseName : "");
        addValues(QTest::newRow(tag.constData()) << e, e);
    }
}

// A table of n rows (id 1..n, v = 'row <id>'), keyed by id.
void makeNumbers(ScratchDb &host, const QString &table, int n) {
    // CREATE TABLE AS copies rows but makes no key, so PostgreSQL gets the primary key in a second
    // statement. The tests order by id and count on duplicate ids being refused.
    if (isPg(host.engine())) {
        host.exec(QStringLiteral("CREATE TABLE %1 AS SELECT i AS id, 'row ' || i AS v FROM generate_series(1, %2) i")
                      .arg(table)
                      .arg(n));
        host.exec(QStringLiteral("ALTER TABLE %1 ADD PRIMARY KEY (id)").arg(table));
    } else {
        // SQLite builds the numbers by recursion: it starts at 1 and adds a row while i < n, so n
        // = 5 gives 1, 2, 3, 4, 5.
        host.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, v TEXT);"
                                 "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %2) "
                                 "INSERT INTO %1 SELECT i, 'row ' || i FROM s")
                      .arg(table)
                      .arg(n));
    }
}

// Adopts the host's handle as DBSync does: the engine is the deployment setting's.
void adoptInto(db::Database &database, ScratchDb &host) {
    // The engine has to be set before the handle is passed: the handle is a bare void pointer, and
    // this setting alone tells whether it is a sqlite3 or a PGconn.
    database.settings().engine = host.engine();
    database.adoptHandle(host.handle());
}

// Runs one statement through the layer, not on the host's connection directly, with a query that
// is gone again on return. Errors of the statement reach the caller as db::Error.
void execSql(const QString &sql) {
    db::Query q(kDataBase);
    q.setText(sql);
    q.execSql();
}

} // namespace

// Tests with a host declare the scratch host first, then the Database, then the queries. Locals
// are destroyed in reverse, so the host's connection outlives what works on it. DBTEST_SCRATCH
// makes a database for the row, for tests that change transactions or sessions or need untouched
// tables; DBTEST_SHARED reuses one per engine for light rows, which drop the tables they make.
// Results are often read back through host->scalar(), which bypasses the layer under test.
class TestEngines : public QObject {
    Q_OBJECT
private slots:
    // Runs once after the last test. The shared databases live in static slots and would otherwise
    // be kept until the process ends.
    void cleanupTestCase() { ScratchDb::dropShared(); }
    void bindRoundTrip_data();
    void bindRoundTrip();
    void recurringNamesRunAsOneParameter_data() { dbtest::addEngineColumn(); }
    void recurringNamesRunAsOneParameter();
    void resultTypes_data();
    void resultTypes();
    void navigationAndHooks_data() { dbtest::addEngineColumn(); }
    void navigationAndHooks();
    void rowsReadOnDemand_data();
    void rowsReadOnDemand();
    void gridFirstPageOutsideTransaction_data() { dbtest::addEngineColumn(); }
    void gridFirstPageOutsideTransaction();
    void gridReadsOnAfterChanges_data();
    void gridReadsOnAfterChanges();
    void unidirectionalStreams_data() { dbtest::addEngineColumn(); }
    void unidirectionalStreams();
    void failedStatementLeavesHostTransaction_data();
    void failedStatementLeavesHostTransaction();
    void adoptedHandleIsNeverClosed_data() { dbtest::addEngineColumn(); }
    void adoptedHandleIsNeverClosed();
    void directConnectRunsAfterConnect_data() { dbtest::addEngineColumn(); }
    void directConnectRunsAfterConnect();
    void directConnectFailureShowsNoSecret_data() { dbtest::addEngineColumn(); }
    void directConnectFailureShowsNoSecret();
    // Has no data function and uses no scratch database: it plays the server itself, so it runs
    // without a configured PostgreSQL.
    void directConnectGivesUpOnASilentServer();
    void closeDatasetsClosesEveryQuery_data() { dbtest::addEngineColumn(); }
    void closeDatasetsClosesEveryQuery();
    void halfCentRoundsAlike_data();
    void halfCentRoundsAlike();
    void caseFunctionsConvertAccents_data() { dbtest::addEngineColumn(); }
    void caseFunctionsConvertAccents();
    void dialectPiecesRun_data() { dbtest::addEngineColumn(); }
    void dialectPiecesRun();
    void sqliteTextOfSeveralStatements();
    void postgresRunsOneStatementPerText();
    void unusualSessionKeepsTextsAndDates_data();
    void unusualSessionKeepsTextsAndDates();
    void textWithNulIsRefused_data() { dbtest::addEngineColumn(); }
    void textWithNulIsRefused();
};

// ------------------------------------------------------------------ binds

void TestEngines::bindRoundTrip_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("column");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QVariant>("value");
    const QDateTime afternoon(QDate(2024, 2, 29), QTime(13, 45, 10));
    const QDateTime midnight(QDate(2023, 12, 31), QTime(0, 0));
    struct Case {
        const char *name;
        const char *column;
        FieldType type;
        QVariant value;
    };
    // Values that a careless path would change: 9007199254740993 is 2^53 + 1 and would become
    // 9007199254740992 in a double; the string holds quotes, accents, a backslash and a ":z" that
    // must not be taken for a parameter; the empty string must not turn into null.
    const Case cases[] = {
        {"float", "f", FieldType::Float, 1234.56},
        {"negative float", "f", FieldType::Float, -0.1},
        {"integer beyond 2^53", "i", FieldType::Integer, qint64(9007199254740993LL)},
        {"negative integer", "i", FieldType::Integer, qint64(-7)},
        {"string", "s", FieldType::String, QStringLiteral("ação 'x' \"y\" :z \\n")},
        {"empty string", "s", FieldType::String, QStringLiteral("")},
        {"date-time", "d", FieldType::DateTime, afternoon},
        {"midnight", "d", FieldType::DateTime, midnight},
        {"null float", "f", FieldType::Float, app::nullVariant()},
        {"null string", "s", FieldType::String, app::nullVariant()},
        {"null date-time", "d", FieldType::DateTime, app::nullVariant()},
    };
    for (const Case &c : cases)
        perEngine(c.name, [&](QTestData &row, Engine) { row << QString::fromLatin1(c.column) << c.type << c.value; });
}

// A null variant says nothing about its type, so the type is passed separately and setNull gets
// it. Otherwise the type picks the setter, and String falls to the default branch.
void bindValue(db::Param &p, FieldType type, const QVariant &value) {
    if (app::isNull(value)) {
        p.setNull(type);
        return;
    }
    switch (type) {
    case FieldType::Float: p.setFloat(value.toDouble()); break;
    case FieldType::Integer: p.setInteger(value.toLongLong()); break;
    case FieldType::DateTime: p.setDateTime(value.toDateTime()); break;
    default: p.setString(value.toString()); break;
    }
}

// A bound value goes into a column of its type and comes back equal, found by the same
// value bound in a comparison.
void TestEngines::bindRoundTrip() {
    QFETCH(QString, column);
    QFETCH(FieldType, type);
    QFETCH(QVariant, value);
    DBTEST_SHARED(host);
    // The shared database still holds the table of the row before, so it is dropped first.
    host->exec(QStringLiteral("DROP TABLE IF EXISTS b"));
    host->exec(isPg(host->engine())
                   ? QStringLiteral("CREATE TABLE b (k integer, f double precision, i bigint, s text, d timestamp(0))")
                   : QStringLiteral("CREATE TABLE b (k INTEGER, f REAL, i INTEGER, s TEXT, d TIMESTAMP)"));
    db::Database database(kDataBase);
    adoptInto(database, *host);

    db::Query q(kDataBase);
    // One column besides the key is filled, the one of the type under test; the others stay null.
    q.setText(QStringLiteral("INSERT INTO b (k, %1) VALUES (:k, :v)").arg(column));
    q.param(QStringLiteral("k")).setInteger(1);
    // Asked for as V although the statement writes :v: parameter names are found whatever their
    // case.
    bindValue(q.param(QStringLiteral("V")), type, value);
    q.execSql();

    const bool null = app::isNull(value);
    // In SQL a comparison with NULL is not true for any row, so a null is looked for with IS NULL.
    // Other values have to be found by equality with the same bind, which also fails if the stored
    // form differs from the bound one.
    q.setText(null ? QStringLiteral("SELECT %1 FROM b WHERE %1 IS NULL AND k = :k").arg(column)
                   : QStringLiteral("SELECT %1 FROM b WHERE %1 = :v AND k = :k").arg(column));
    // k is not set again: the 1 bound for the INSERT has to carry over to the new text, since a
    // parameter without a value would stop open().
    if (!null)
        bindValue(q.param(QStringLiteral("v")), type, value);
    q.open();
    QVERIFY(!q.eof());
    const db::Field f = q.field(0);
    QCOMPARE(f.type(), type);
    QCOMPARE(f.isNull(), null);
    if (!null)
        QCOMPARE(f.value(), value);
    // Exactly one row may match.
    q.next();
    QVERIFY(q.eof());

    // SQLite has no date-time storage of its own, so the text in the column is checked too:
    // "2024-02-29 13:45:10", with a blank and no fraction. Other statements compare dates as text
    // and depend on this one shape.
    if (type == FieldType::DateTime && !null && !isPg(host->engine()))
        QCOMPARE(host->scalar(QStringLiteral("SELECT d FROM b")), value.toDateTime().toString("yyyy-MM-dd HH:mm:ss"));
}

// ------------------------------------------------------------------ parameters

void TestEngines::recurringNamesRunAsOneParameter() {
    DBTEST_SCRATCH(host);
    host->exec(QStringLiteral("CREATE TABLE t (a integer, b integer)"));
    // With Emp = 1 the first row matches by a and the second by b, while (3, 3) matches neither:
    // two rows, with a = 1 and a = 2.
    host->exec(QStringLiteral("INSERT INTO t VALUES (1, 9), (2, 1), (3, 3)"));
    db::Database database(kDataBase);
    adoptInto(database, *host);

    db::Query q(QStringLiteral("DATA_BASE"));
    // The markers in the literal, in the block comment and after the dashes are not parameters,
    // and :Emp and :EMP are one, which leaves a count of 1. The ORDER BY stands in a string of its
    // own because a -- comment runs to the end of its line.
    q.setSql({QStringLiteral("SELECT a, ':a' AS lit /* :b */ FROM t"),
              QStringLiteral("WHERE a = :Emp OR b = :EMP -- :c"), QStringLiteral("ORDER BY a")});
    QCOMPARE(q.paramCount(), 1);
    q.param(QStringLiteral("emp")).setInteger(1);
    q.open();
    QCOMPARE(q.recordCount(), 2);
    QCOMPARE(q.fieldByName(QStringLiteral("A")).asInteger(), 1);
    QCOMPARE(q.fieldByName(QStringLiteral("LIT")).asString(), QStringLiteral(":a"));
    q.next();
    QCOMPARE(q.field(0).asInteger(), 2);

    if (isPg(host->engine())) {
        // A double colon is a cast and not the start of a name. The one parameter n serves as an
        // integer and as text: 41 gives 42 in the first column and "41::x" in the second.
        q.setText(QStringLiteral("SELECT :n::integer + 1 AS r, CAST(:N AS text) || '::x' AS s"));
        q.param(QStringLiteral("n")).setInteger(41);
        q.open();
        QCOMPARE(q.field(0).asInteger(), 42);
        QCOMPARE(q.field(1).asString(), QStringLiteral("41::x"));
        // Nothing gives :x a type: the statement runs with the bind's own type.
        q.setText(QStringLiteral("SELECT :x IS NULL AS n, :y IS NULL AS m"));
        q.param(QStringLiteral("x")).setInteger(5);
        q.param(QStringLiteral("y")).setNull(FieldType::DateTime);
        q.open();
        // PostgreSQL's booleans arrive as integers: the bound 5 is not null and gives 0, the typed
        // null gives 1.
        QCOMPARE(q.field(0).asInteger(), 0);
        QCOMPARE(q.field(1).asInteger(), 1);
    }

    // A parameter left without a value stops the statement before it runs.
    q.setText(QStringLiteral("SELECT a FROM t WHERE a = :nada"));
    try {
        q.open();
        QFAIL("opened with an unbound parameter");
    } catch (const db::Error &e) {
        // The message has to name the parameter, so that the caller can tell which one was left
        // out.
        QVERIFY(e.message().contains(QStringLiteral("nada")));
    }
}

// ------------------------------------------------------------------ result types

void TestEngines::resultTypes_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("select");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("display");
    const QDateTime d(QDate(2024, 1, 2), QTime(10, 11, 12));
    const QDateTime day(QDate(2024, 1, 2), QTime(0, 0));
    auto row = [](const char *tag, Engine e) -> QTestData & { return QTest::newRow(tag) << e; };
    const Engine L = Engine::SQLite, P = Engine::PostgreSQL;
    // The first marker takes the declared column type and the second the SQL literal to store, so
    // a row differs from its neighbours in these two alone.
    const QString t = QStringLiteral("CREATE TABLE t (c %1); INSERT INTO t VALUES (%2)");
    const QString sel = QStringLiteral("SELECT c FROM t");
    row("sqlite/INTEGER", L) << t.arg("INTEGER", "5") << sel << FieldType::Integer << QVariant(qint64(5))
                             << QStringLiteral("5");
    // SQLite stores this 15 as an integer, yet the field is a Float: the declared type of the
    // column decides, not the way the value is stored.
    row("sqlite/NUMERIC(15,2)", L) << t.arg("NUMERIC(15,2)", "15") << sel << FieldType::Float << QVariant(15.0)
                                   << QStringLiteral("15");
    row("sqlite/REAL", L) << t.arg("REAL", "2.5") << sel << FieldType::Float << QVariant(2.5) << QStringLiteral("2.5");
    row("sqlite/VARCHAR(20)", L) << t.arg("VARCHAR(20)", "'ab'") << sel << FieldType::String << QVariant("ab")
                                 << QStringLiteral("ab");
    row("sqlite/TIMESTAMP", L) << t.arg("TIMESTAMP", "'2024-01-02 10:11:12'") << sel << FieldType::DateTime
                               << QVariant(d) << QStringLiteral("02/01/2024 10:11:12");
    // A date-time at midnight is displayed without its time; the rows with 10:11:12 show it.
    row("sqlite/DATE", L) << t.arg("DATE", "'2024-01-02'") << sel << FieldType::DateTime << QVariant(day)
                          << QStringLiteral("02/01/2024");
    row("sqlite/DATETIME", L) << t.arg("DATETIME", "'2024-01-02T10:11:12'") << sel << FieldType::DateTime << QVariant(d)
                              << QStringLiteral("02/01/2024 10:11:12");
    // The length is given because the first byte is zero, and a QByteArray made from the plain
    // literal would end there.
    row("sqlite/BLOB", L) << t.arg("BLOB", "x'00ff'") << sel << FieldType::Blob << QVariant(QByteArray("\x00\xff", 2))
                          << QStringLiteral("(BLOB)");
    // An expression has no declared type, so the type follows from the value: COUNT gives an
    // Integer, 1.5 * 2 a Float that is displayed as "3".
    row("sqlite/count", L) << QString() << "SELECT COUNT(*) FROM (SELECT 1)" << FieldType::Integer
                           << QVariant(qint64(1)) << QStringLiteral("1");
    row("sqlite/real expression", L) << QString() << "SELECT 1.5 * 2" << FieldType::Float << QVariant(3.0)
                                     << QStringLiteral("3");
    row("sqlite/text expression", L) << QString() << "SELECT 'x' || 'y'" << FieldType::String << QVariant("xy")
                                     << QStringLiteral("xy");
    // With no declared type to go by, a text in the shape of a date-time is read as one.
    row("sqlite/date-time text expression", L)
        << QString() << "SELECT (SELECT '2024-01-02 10:11:12')" << FieldType::DateTime << QVariant(d)
        << QStringLiteral("02/01/2024 10:11:12");
    row("sqlite/datetime()", L) << QString() << "SELECT datetime('2024-01-02')" << FieldType::DateTime << QVariant(day)
                                << QStringLiteral("02/01/2024");
    // Neither a declared type nor a value is there to go by: such a field counts as a String.
    row("sqlite/null expression", L) << QString() << "SELECT NULL" << FieldType::String << app::nullVariant()
                                     << QStringLiteral("");
    // The counterpart of the expressions above: the column is declared TEXT, so "12" stays a
    // string although it looks like a number.
    row("sqlite/text column holding a number", L)
        << t.arg("TEXT", "12") << sel << FieldType::String << QVariant("12") << QStringLiteral("12");
    row("postgresql/integer", P) << t.arg("integer", "5") << sel << FieldType::Integer << QVariant(qint64(5))
                                 << QStringLiteral("5");
    row("postgresql/bigint", P) << t.arg("bigint", "-5") << sel << FieldType::Integer << QVariant(qint64(-5))
                                << QStringLiteral("-5");
    row("postgresql/numeric(15,2)", P) << t.arg("numeric(15,2)", "15") << sel << FieldType::Float << QVariant(15.0)
                                       << QStringLiteral("15");
    row("postgresql/double", P) << t.arg("double precision", "2.5") << sel << FieldType::Float << QVariant(2.5)
                                << QStringLiteral("2.5");
    row("postgresql/varchar", P) << t.arg("varchar(20)", "'ab'") << sel << FieldType::String << QVariant("ab")
                                 << QStringLiteral("ab");
    row("postgresql/timestamp(0)", P) << t.arg("timestamp(0)", "'2024-01-02 10:11:12'") << sel << FieldType::DateTime
                                      << QVariant(d) << QStringLiteral("02/01/2024 10:11:12");
    row("postgresql/date", P) << t.arg("date", "'2024-01-02'") << sel << FieldType::DateTime << QVariant(day)
                              << QStringLiteral("02/01/2024");
    // The doubled backslash is for C++ alone; PostgreSQL receives '\x00ff', its hexadecimal form
    // for two bytes.
    row("postgresql/bytea", P) << t.arg("bytea", "'\\x00ff'") << sel << FieldType::Blob
                               << QVariant(QByteArray("\x00\xff", 2)) << QStringLiteral("(BLOB)");
    row("postgresql/boolean", P) << t.arg("boolean", "true") << sel << FieldType::Integer << QVariant(qint64(1))
                                 << QStringLiteral("1");
    row("postgresql/count", P) << QString() << "SELECT COUNT(*)" << FieldType::Integer << QVariant(qint64(1))
                               << QStringLiteral("1");
    row("postgresql/null", P) << QString() << "SELECT NULL" << FieldType::String << app::nullVariant()
                              << QStringLiteral("");
}

void TestEngines::resultTypes() {
    QFETCH(QString, setup);
    QFETCH(QString, select);
    QFETCH(FieldType, type);
    QFETCH(QVariant, value);
    QFETCH(QString, display);
    DBTEST_SHARED(host);
    host->exec(QStringLiteral("DROP TABLE IF EXISTS t"));
    // Rows that select an expression need no table and leave the setup empty.
    if (!setup.isEmpty())
        host->exec(setup);
    db::Database database(kDataBase);
    adoptInto(database, *host);
    db::Query q(kDataBase);
    q.setText(select);
    q.open();
    // Checked before the value, so that a null also has to report the expected type.
    QCOMPARE(q.field(0).type(), type);
    if (app::isNull(value))
        QVERIFY(q.field(0).isNull());
    else
        QCOMPARE(q.field(0).value(), value);
    QCOMPARE(q.field(0).displayText(), display);
}

// ------------------------------------------------------------------ navigation

void TestEngines::navigationAndHooks() {
    DBTEST_SCRATCH(host);
    makeNumbers(*host, QStringLiteral("n"), 5);
    db::Database database(kDataBase);
    adoptInto(database, *host);

    db::Query q(kDataBase);
    // The table holds ids 1 to 5 and :de becomes 2, so the result is the four rows 2, 3, 4, 5. Row
    // positions count from 0, so id 4 is at position 2.
    q.setText(QStringLiteral("SELECT id AS Codigo, v FROM n WHERE id >= :de ORDER BY id"));
    int afterOpens = 0;
    // The hook supplies the parameter, so it has to run before the check that refuses parameters
    // without a value.
    q.beforeOpen = [](db::Query &self) { self.param(QStringLiteral("de")).setInteger(2); };
    q.afterOpen = [&](db::Query &self) {
        // Counted first: a QVERIFY that fails in here leaves the lambda only, and the count still
        // shows that the hook ran.
        ++afterOpens;
        QVERIFY(self.isOpen());
    };
    q.open();
    QCOMPARE(afterOpens, 1);
    QVERIFY(q.bof());
    QVERIFY(!q.eof());
    QCOMPARE(q.fieldIndex(QStringLiteral("CODIGO")), 0);
    QCOMPARE(q.fieldByName(QStringLiteral("codigo")).asInteger(), 2);
    QVERIFY_THROWS_EXCEPTION(db::Error, q.fieldByName(QStringLiteral("nenhum")));
    q.next();
    q.next();
    QCOMPARE(q.recNo(), 2);
    QCOMPARE(q.field(0).asInteger(), 4);
    q.prior();
    QCOMPARE(q.field(0).asInteger(), 3);
    q.last();
    // last() reports the end at once, while the last row stays current and readable.
    QVERIFY(q.eof());
    QCOMPARE(q.field(0).asInteger(), 5);
    // Moving on from the last row keeps it current: the field still gives 5 and not null.
    q.next();
    QVERIFY(q.eof());
    QCOMPARE(q.field(0).asInteger(), 5);
    q.first();
    QVERIFY(q.bof());
    // In the same way, stepping back from the first row stays there, with id 2.
    q.prior();
    QVERIFY(q.bof());
    QCOMPARE(q.field(0).asInteger(), 2);
    QCOMPARE(q.recordCount(), 4);
    // Position 3 is the fourth and last row, id 5.
    q.moveTo(3);
    QCOMPARE(q.field(1).displayText(), QStringLiteral("row 5"));

    // Local edits change the cached rows only.
    q.setLocalValue(0, 1, QStringLiteral("editado"));
    QCOMPARE(q.valueAt(0, 1).toString(), QStringLiteral("editado"));
    q.close();
    QVERIFY(!q.isOpen());
    QVERIFY_THROWS_EXCEPTION(db::Error, q.field(0));
    // Opening again runs the statement anew: the hooks run a second time and the local "editado"
    // gives way to the stored "row 2". The host's own read below confirms that the edit did not
    // reach the table.
    q.open();
    QCOMPARE(afterOpens, 2);
    QCOMPARE(q.field(1).asString(), QStringLiteral("row 2"));
    QCOMPARE(host->scalar(QStringLiteral("SELECT v FROM n WHERE id = 2")), QStringLiteral("row 2"));

    // An empty result: eof and bof at once, fields null.
    q.close();
    // The hook would set :de back to 2 on opening and hide the 99 bound here.
    q.beforeOpen = nullptr;
    q.param(QStringLiteral("de")).setInteger(99);
    q.open();
    QVERIFY(q.eof() && q.bof() && q.isEmpty());
    QVERIFY(q.field(0).isNull());
    QCOMPARE(q.recordCount(), 0);
    // selectValue answers null for a result without rows and does not throw.
    QVERIFY(app::isNull(db::selectValue(q)));
}

// ------------------------------------------------------------------ rows on demand

void TestEngines::rowsReadOnDemand_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("hostTransaction");
    perEngine("autocommit", [](QTestData &row, Engine) { row << false; });
    perEngine("host transaction", [](QTestData &row, Engine) { row << true; });
}

// Opening a query over a million rows reads only its first rows: a row that fails far down
// (row 900000) is never computed, on PostgreSQL outside a transaction the rows wait in a
// server-side cursor. The connection stays free for the host's statements and ours while
// the query is open, and the host's COMMIT is not touched by the rows still unread.
void TestEngines::rowsReadOnDemand() {
    QFETCH(bool, hostTransaction);
    DBTEST_SCRATCH(host);
    const bool pg = isPg(host->engine());
    makeNumbers(*host, QStringLiteral("big"), 1000000);
    db::Database database(kDataBase);
    adoptInto(database, *host);
    if (hostTransaction)
        host->exec(QStringLiteral("BEGIN"));

    // The server computes a hold cursor's rows when it is declared: no failing row there.
    const bool poison = !pg || hostTransaction;
    // PostgreSQL divides by zero at id 900000. In SQLite the comparison yields 0 before that row
    // and abs(-9223372036854775807) still fits; from id 900000 on it yields 1, and
    // abs(-9223372036854775808) overflows. Computing the column that far down is therefore bound
    // to raise an error.
    const QString failsFarDown = !poison ? QStringLiteral("0")
                                 : pg    ? QStringLiteral("1 / (id - 900000)")
                                         : QStringLiteral("abs(-9223372036854775807 - (id >= 900000))");
    db::Query q(kDataBase);
    // Ordering by the primary key lets the engine deliver rows in order from the index, without
    // sorting the million first.
    q.setSql({QStringLiteral("SELECT id, v, ") + failsFarDown + QStringLiteral(" AS p"),
              QStringLiteral("FROM big ORDER BY id")});
    q.open();
    // The exact number read on opening is left free; what counts is that it is a small block.
    QVERIFY2(q.fetchedCount() <= 100, qPrintable(QString::number(q.fetchedCount())));
    QVERIFY(q.canFetchMore());
    QCOMPARE(q.field(0).asInteger(), 1);
    for (int i = 0; i < 5; ++i)
        q.next();
    QCOMPARE(q.field(0).asInteger(), 6);
    // fetchMore may give fewer rows than asked for, hence the loop. Requiring more than 0 each
    // time ends the test instead of looping for ever when no rows come.
    while (q.fetchedCount() < 1006)
        QVERIFY(q.fetchMore(1006 - q.fetchedCount()) > 0);
    // Reading on may overshoot the 1006 rows by part of a block, not by more than 94 rows.
    QVERIFY(q.fetchedCount() <= 1100);
    QCOMPARE(q.valueAt(999, 0).toLongLong(), 1000);
    // The unread rows wait in exactly one cursor. The question is asked on the same connection,
    // which also shows that the connection is free between reads.
    if (pg)
        QCOMPARE(host->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_cursors")), QStringLiteral("1"));

    // Other statements while the query is open.
    host->exec(QStringLiteral("INSERT INTO big (id, v) VALUES (2000001, 'host')"));
    db::Query other(kDataBase);
    other.setText(QStringLiteral("SELECT v FROM big WHERE id = :id"));
    other.param(QStringLiteral("id")).setInteger(2000001);
    QCOMPARE(db::selectValue(other).toString(), QStringLiteral("host"));
    // Neither fetchMore nor the other statements moved the current row: it was id 6 and the next
    // one is 7.
    q.next();
    QCOMPARE(q.field(0).asInteger(), 7);
    // Jumping ahead reads as far as the target, position 5000 with id 5001, and not much further:
    // the count must stay below 20000.
    q.moveTo(5000);
    QCOMPARE(q.field(1).asString(), QStringLiteral("row 5001"));
    QVERIFY(q.fetchedCount() < 20000);

    if (hostTransaction) {
        QVERIFY_THROWS_NO_EXCEPTION(host->exec(QStringLiteral("COMMIT"))); // our unread rows stay out of it
        // Position 50000 has not been read yet, so the query has to go back to a cursor that no
        // longer exists and must raise an error, not report an early end.
        if (pg) // the cursor ended with the transaction that declared it
            QVERIFY_THROWS_EXCEPTION(db::Error, q.moveTo(50000));
    }
    q.close();
    // Neither the open query nor closing it may undo the row the host inserted.
    QCOMPARE(host->scalar(QStringLiteral("SELECT v FROM big WHERE id = 2000001")), QStringLiteral("host"));
    if (pg)
        QCOMPARE(host->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_cursors")), QStringLiteral("0"));
}

// A grid's query outside the host's transaction shows its first rows without the whole
// result being computed: a row far down that fails is met only when the grid reads that
// far, and between reads the host's connection is as the host left it (no transaction of
// ours open, no cursor left of the first rows).
void TestEngines::gridFirstPageOutsideTransaction() {
    DBTEST_SCRATCH(host);
    const bool pg = isPg(host->engine());
    makeNumbers(*host, QStringLiteral("n"), 5000);
    db::Database database(kDataBase);
    adoptInto(database, *host);
    db::Query q(kDataBase);
    // The failing row is id 4000 of 5000: division by zero on PostgreSQL, an integer overflow in
    // abs on SQLite. The first page must not meet it.
    q.setText(QStringLiteral("SELECT id, ") +
              (pg ? QStringLiteral("1 / (id - 4000)") : QStringLiteral("abs(-9223372036854775807 - (id >= 4000))")) +
              QStringLiteral(" AS p FROM n ORDER BY id"));
    q.open();
    // Opening has read the first row, so 99 more fill a page of 100, and position 99 holds id 100.
    QCOMPARE(q.fetchMore(99), 99);
    QCOMPARE(q.valueAt(99, 0).toLongLong(), 100);
    if (pg) {
        // Idle means that no transaction is open. If ours stayed open between reads, the host's
        // next statement would land in it without the host knowing.
        QCOMPARE(PQtransactionStatus(static_cast<PGconn *>(host->handle())), PQTRANS_IDLE);
        QCOMPARE(host->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_cursors")), QStringLiteral("0"));
    }
    host->exec(QStringLiteral("UPDATE n SET v = 'host' WHERE id = 4500")); // the host's own, committed
    // Position 4999 is the last row, so reading has to pass id 4000. The error closes the query,
    // and no half-read result stays behind.
    QVERIFY_THROWS_EXCEPTION(db::Error, q.moveTo(4999));
    QVERIFY(!q.isOpen());
    if (pg) {
        QCOMPARE(PQtransactionStatus(static_cast<PGconn *>(host->handle())), PQTRANS_IDLE);
        QCOMPARE(host->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_cursors")), QStringLiteral("0"));
    }
    // The host's update was committed before the failure, so undoing our own read must not take it
    // back.
    QCOMPARE(host->scalar(QStringLiteral("SELECT v FROM n WHERE id = 4500")), QStringLiteral("host"));
}

void TestEngines::gridReadsOnAfterChanges_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expected"); // the ids read to the end, as ranges
    QTest::addColumn<bool>("startsAgain");
    struct Case {
        const char *name;
        const char *change;
        const char *expected;
        bool startsAgain;
    };
    // The query orders by id, so ids 0, 5 and 7 touch the rows already read, while id 1000 sorts
    // behind them and just appears at the end without a restart. The update leaves the ids as they
    // were and still counts as a change: the values of the first rows matter, not just their keys.
    const Case cases[] = {
        {"unchanged", "", "1-600", false},
        {"row added among the first", "INSERT INTO n (id, v) VALUES (0, 'new')", "0-600", true},
        {"row of the first deleted", "DELETE FROM n WHERE id = 5", "1-4,6-600", true},
        {"row of the first changed", "UPDATE n SET v = 'changed' WHERE id = 7", "1-600", true},
        {"row added further down", "INSERT INTO n (id, v) VALUES (1000, 'new')", "1-600,1000", false},
    };
    for (const Case &c : cases)
        perEngine(c.name, [&](QTestData &row, Engine) {
            row << QString::fromLatin1(c.change) << QString::fromLatin1(c.expected) << c.startsAgain;
        });
}

// Rows the host writes between the first rows a grid read and the rest: the grid's rows are
// always the rows of one reading. PostgreSQL reads the rest in a statement of its own: when
// the first rows are no longer what that statement gives, the query starts again from the
// rows as they are now; SQLite reads on in the same statement.
void TestEngines::gridReadsOnAfterChanges() {
    QFETCH(QString, change);
    QFETCH(QString, expected);
    QFETCH(bool, startsAgain);
    DBTEST_SCRATCH(host);
    const bool pg = isPg(host->engine());
    makeNumbers(*host, QStringLiteral("n"), 600);
    db::Database database(kDataBase);
    adoptInto(database, *host);
    db::Query q(kDataBase);
    q.setText(QStringLiteral("SELECT id, v FROM n ORDER BY id"));
    q.open();
    // Together with the row read on opening this makes a first page of 50 rows, before the host
    // changes anything.
    q.fetchMore(49);
    q.moveTo(20);
    // The mark has to follow the row and not its position: after a restart id 11 is at position 11
    // when id 0 was added, and at position 9 when id 5 was deleted.
    q.setLocalValue(10, 1, QStringLiteral("checked")); // id 11, as a grid's check box does
    if (!change.isEmpty())
        host->exec(change);
    while (!q.eof()) // read on as a report of the grid's rows would
        q.next();
    const int count = q.recordCount();

    QList<qint64> want;
    // Expands the expected text: "1-4,6-600" gives two runs. A single number such as 1000 has the
    // same first and last part and gives just itself.
    for (const QString &range : expected.split(QLatin1Char(','))) {
        const QStringList ends = range.split(QLatin1Char('-'));
        for (qint64 id = ends.first().toLongLong(); id <= ends.last().toLongLong(); ++id)
            want << id;
    }
    QList<qint64> got;
    QStringList checked;
    for (int row = 0; row < count; ++row) {
        got << q.valueAt(row, 0).toLongLong();
        if (q.valueAt(row, 1).toString() == QLatin1String("checked"))
            checked << q.valueAt(row, 0).toString();
    }
    QCOMPARE(checked, QStringList{"11"}); // the user's check went on with its row
    if (pg) {
        QCOMPARE(got, want);
        // The restart count tells a query that started again from one that merely read on, which
        // the ids alone do not show when v is what changed.
        QCOMPARE(q.restarts(), startsAgain ? 1 : 0);
        // Position 6 is id 7, which was read before the update: the new value can be there only
        // because the first rows were read again.
        if (change.startsWith(QLatin1String("UPDATE")))
            QCOMPARE(q.valueAt(6, 1).toString(), QStringLiteral("changed"));
    } else {
        // One statement read to its end: no row twice, none lost of those it had.
        QCOMPARE(q.restarts(), 0);
        // A set drops duplicates, so equal sizes mean that no id came twice. The ids are not
        // compared with the expected list, since a running SQLite statement may or may not meet
        // rows changed on its connection.
        QCOMPARE(QSet<qint64>(got.cbegin(), got.cend()).size(), got.size());
    }
    // At the end the last row stays current, and positions count from 0.
    QCOMPARE(q.recNo(), count - 1);
}

// A unidirectional query holds only its current row and still reads every row once.
void TestEngines::unidirectionalStreams() {
    DBTEST_SCRATCH(host);
    makeNumbers(*host, QStringLiteral("n"), 10000);
    db::Database database(kDataBase);
    adoptInto(database, *host);

    db::Query q(kDataBase);
    q.setUnidirectional(true);
    q.setText(QStringLiteral("SELECT id FROM n ORDER BY id"));
    q.open();
    q.first(); // allowed on the first row
    qint64 sum = 0;
    int rows = 0;
    while (!q.eof()) {
        sum += q.field(0).asInteger();
        ++rows;
        // recNo() goes on counting over the whole result although earlier rows are dropped, so the
        // current row is addressed by its real position: position 0 holds id 1.
        QCOMPARE(q.valueAt(q.recNo(), 0).toLongLong(), rows);
        q.next();
    }
    QCOMPARE(rows, 10000);
    // The ids 1 to 10000 add up to 50005000. Together with the row count this shows a row skipped
    // in favour of one read twice.
    QCOMPARE(sum, qint64(10000) * 10001 / 2);
    // Counts the rows read so far, not the one row that is held.
    QCOMPARE(q.fetchedCount(), 10000);
    QVERIFY_THROWS_EXCEPTION(db::Error, q.valueAt(0, 0)); // earlier rows are gone
    QVERIFY_THROWS_EXCEPTION(db::Error, q.prior());
    QVERIFY_THROWS_EXCEPTION(db::Error, q.first());
    // The query does not report a number of records in this mode and answers -1.
    QCOMPARE(q.recordCount(), -1);
}

// ------------------------------------------------------------------ transactions and errors

void TestEngines::failedStatementLeavesHostTransaction_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("hostTransaction");
    QTest::addColumn<bool>("open"); // run by open() (else execSql())
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");  // part of the engine's raw message
    QTest::addColumn<QString>("sqlState"); // PostgreSQL
    struct Case {
        const char *name;
        bool open;
        const char *sqlite;
        const char *sqliteMessage;
        const char *pg;
        const char *pgMessage;
        const char *state;
    };
    // Each case pairs the SQL and message of both engines. In the last one the rows before 200 are
    // good, so open() may succeed and the error then comes while the rows are read: 1 / (200 -
    // 200) on PostgreSQL, abs(-9223372036854775808) on SQLite.
    const Case cases[] = {
        {"missing table", false, "INSERT INTO falta VALUES (1)", "no such table: falta", "INSERT INTO falta VALUES (1)",
         "relation \"falta\" does not exist", "42P01"},
        {"duplicate key", false, "INSERT INTO h (id) VALUES (1)", "UNIQUE constraint failed: h.id",
         "INSERT INTO h (id) VALUES (1)", "duplicate key value violates unique constraint", "23505"},
        {"syntax", true, "SELEC 1", "near \"SELEC\": syntax error", "SELEC 1", "syntax error at or near \"SELEC\"",
         "42601"},
        {"raised by the host", false, "INSERT INTO h (id, nota) VALUES (3, 'x')", "CTB_ONLINE: lançamento inválido",
         "INSERT INTO h (id, nota) VALUES (3, 'x')", "CTB_ONLINE: lançamento inválido", "P0001"},
        {"fails on a later row", true,
         "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 300) "
         "SELECT i, abs(-9223372036854775807 - (i >= 200)) FROM s",
         "integer overflow", "SELECT i, 1 / (i - 200) FROM generate_series(1, 300) i", "division by zero", "22012"},
    };
    // Each case runs inside a host transaction and without one, since the layer has to protect the
    // host's work in the first and must not leave a transaction behind in the second.
    for (const bool tx : {true, false})
        for (const Case &c : cases) {
            const QByteArray name = QByteArray(c.name) + (tx ? " in host transaction" : " autocommit");
            // Chooses the engine's own SQL and message. The message holds accents, so it is read
            // as UTF-8. SQLite has no SQLSTATE, and an empty one is expected.
            perEngine(name.constData(), [&](QTestData &row, Engine e) {
                row << tx << c.open << QString::fromUtf8(isPg(e) ? c.pg : c.sqlite)
                    << QString::fromUtf8(isPg(e) ? c.pgMessage : c.sqliteMessage)
                    << (isPg(e) ? QString::fromLatin1(c.state) : QString());
            });
        }
}

// Host BEGIN, host insert, our statement fails (with the engine's raw message), our next
// statement succeeds, host COMMIT: the host's row and ours are kept.
void TestEngines::failedStatementLeavesHostTransaction() {
    QFETCH(bool, hostTransaction);
    QFETCH(bool, open);
    QFETCH(QString, sql);
    QFETCH(QString, message);
    QFETCH(QString, sqlState);
    DBTEST_SCRATCH(host);
    if (isPg(host->engine())) {
        host->exec(QStringLiteral("CREATE TABLE h (id integer PRIMARY KEY, nota text)"));
        host->exec(QStringLiteral("CREATE FUNCTION recusa() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                  "RAISE EXCEPTION 'CTB_ONLINE: lançamento inválido'; END $$"));
        // The trigger refuses just the rows that have a nota. The inserts of ids 1 and 2 leave it
        // null and pass; the failing case gives 'x' and is stopped.
        host->exec(QStringLiteral(
            "CREATE TRIGGER recusa BEFORE INSERT ON h FOR EACH ROW WHEN (NEW.nota IS NOT NULL) EXECUTE FUNCTION recusa()"));
    } else {
        // RAISE(ABORT) undoes the failing statement but leaves the transaction open, so the host's
        // earlier row is still there to commit.
        host->exec(QStringLiteral("CREATE TABLE h (id INTEGER PRIMARY KEY, nota TEXT);"
                                  "CREATE TRIGGER recusa BEFORE INSERT ON h WHEN NEW.nota IS NOT NULL "
                                  "BEGIN SELECT RAISE(ABORT, 'CTB_ONLINE: lançamento inválido'); END"));
    }
    db::Database database(kDataBase);
    adoptInto(database, *host);

    if (hostTransaction)
        host->exec(QStringLiteral("BEGIN"));
    host->exec(QStringLiteral("INSERT INTO h (id) VALUES (1)"));
    // The layer has to see a transaction that the host opened with its own SQL, not just one that
    // it started itself.
    QCOMPARE(database.inTransaction(), hostTransaction);

    db::Query q(kDataBase);
    q.setText(sql);
    try {
        if (open) {
            // The error may come from open() or from a later next(), depending on how many rows
            // are read at first. Reading to the end covers both.
            q.open();
            while (!q.eof())
                q.next();
        } else {
            q.execSql();
        }
        QFAIL("the statement did not fail");
    } catch (const db::Error &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        QCOMPARE(e.sqlState(), sqlState);
    }
    q.close();
    // The failed statement must neither end the host's transaction nor leave one of ours open.
    QCOMPARE(database.inTransaction(), hostTransaction);

    // After an error PostgreSQL refuses further statements in the transaction until a rollback,
    // and a full rollback would lose the host's row 1. This insert therefore succeeds only if the
    // failed statement alone was undone.
    QVERIFY_THROWS_NO_EXCEPTION(execSql(QStringLiteral("INSERT INTO h (id) VALUES (2)")));
    if (hostTransaction)
        QVERIFY_THROWS_NO_EXCEPTION(host->exec(QStringLiteral("COMMIT")));
    QCOMPARE(host->scalar(QStringLiteral("SELECT COUNT(*) FROM h WHERE id IN (1, 2)")), QStringLiteral("2"));
    // The count without a condition shows that nothing of the failed statement stayed, such as id
    // 3.
    QCOMPARE(host->scalar(QStringLiteral("SELECT COUNT(*) FROM h")), QStringLiteral("2"));
}

// ------------------------------------------------------------------ connections

// Adopted handles are given back untouched: after detach, and after the Database (with a
// query still open on it) is destroyed, the host's connection works and carries nothing of
// ours (no function, no cursor).
void TestEngines::adoptedHandleIsNeverClosed() {
    DBTEST_SCRATCH(host);
    makeNumbers(*host, QStringLiteral("n"), 500);
    int afterConnects = 0;
    {
        db::Database database(kDataBase);
        // The hook belongs to connections the layer makes itself. For an adopted handle the
        // session is the host's, so the count must still be 0 at the end.
        database.afterConnect = [&](db::Database &) { ++afterConnects; };
        adoptInto(database, *host);
        QVERIFY(database.connected());
        QVERIFY(database.adopted());
        QCOMPARE(db::Database::find(QStringLiteral("data_BASE")), &database);

        db::Query q(kDataBase);
        q.setText(QStringLiteral("SELECT id FROM n ORDER BY id"));
        q.open();
        // Detaching closes the open query, which would otherwise keep a statement or cursor on a
        // connection that is no longer ours. The host goes on using the connection in the lines
        // that follow.
        database.detach();
        QVERIFY(!q.isOpen());
        QVERIFY(!database.connected());
        QCOMPARE(host->scalar(QStringLiteral("SELECT COUNT(*) FROM n")), QStringLiteral("500"));

        adoptInto(database, *host);
        // Session parameters of an adopted connection are the host's affair, so the call raises an
        // error instead of changing them.
        QVERIFY_THROWS_EXCEPTION(db::Error, database.setParams({QStringLiteral("LANGUAGE=2")}));
        // The same Query object is used again after the second adoption: it kept its text and
        // finds the connection by name.
        q.open();
        q.next();
        QCOMPARE(q.field(0).asInteger(), 2);
        // On SQLite the layer adds its own SQL functions to the adopted connection, where the host
        // can call them too. They have to be gone once the Database is destroyed, which the last
        // check of this test asks for.
        if (!isPg(host->engine()))
            QCOMPARE(host->scalar(QStringLiteral("SELECT mb_upper('ação')")), QStringLiteral("AÇÃO"));
    } // the query is still open when the database goes
    QCOMPARE(afterConnects, 0);
    QVERIFY(db::Database::find(kDataBase) == nullptr);
    QCOMPARE(host->scalar(QStringLiteral("SELECT v FROM n WHERE id = 7")), QStringLiteral("row 7"));
    if (isPg(host->engine())) {
        QCOMPARE(host->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_cursors")), QStringLiteral("0"));
    } else {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, host->scalar(QStringLiteral("SELECT mb_upper('a')")));
    }
}

// A direct connect runs afterConnect once, before the first statement; an error of
// afterConnect reaches that statement's caller and leaves the connection open.
void TestEngines::directConnectRunsAfterConnect() {
    DBTEST_SCRATCH(host);
    makeNumbers(*host, QStringLiteral("n"), 3);
    db::Database database(kDataBase);
    database.settings() = host->settings();
    // Without an adopted handle the layer connects by itself only when this is allowed. Even then
    // nothing happens until the first statement: connected() is still false further down.
    database.setDirectConnectAllowed(true);
    QStringList seen;
    // The hook runs a query on the very connection being set up. The connection already counts as
    // connected here, so the nested query does not start another connect.
    database.afterConnect = [&](db::Database &d) {
        QVERIFY(d.connected());
        QVERIFY(!d.adopted());
        db::Query q(d.databaseName());
        q.setText(QStringLiteral("SELECT COUNT(*) FROM n"));
        seen << db::selectValue(q).toString();
        // Thrown on the first run only: a wrongly repeated set-up would not fail but would add a
        // second entry to seen.
        if (seen.size() == 1)
            throw db::Error(QStringLiteral("falha na preparação da sessão"));
    };
    db::Query q(kDataBase);
    q.setText(QStringLiteral("SELECT v FROM n WHERE id = :id"));
    q.param(QStringLiteral("id")).setInteger(3);
    QVERIFY(!database.connected());
    try {
        // This open() triggers the connect, and with it the hook, so the hook's error surfaces
        // here although the statement itself has no fault.
        q.open();
        QFAIL("afterConnect's error was not raised");
    } catch (const db::Error &e) {
        QCOMPARE(e.message(), QStringLiteral("falha na preparação da sessão"));
    }
    QVERIFY(database.connected());
    QCOMPARE(seen, QStringList{"3"});
    q.open(); // connected: no second set-up
    QCOMPARE(q.field(0).asString(), QStringLiteral("row 3"));
    QCOMPARE(seen.size(), 1);
    if (!isPg(host->engine())) {
        // The schema files beside main.db are attached under their upper-case names.
        q.setText(QStringLiteral("SELECT nome FROM KORVA.marca"));
        QCOMPARE(db::selectValue(q).toString(), QStringLiteral("esquema korva"));
        // The SQL functions are present on a direct connection as well, not just on an adopted
        // one.
        q.setText(QStringLiteral("SELECT mb_lower('ÁGUA')"));
        QCOMPARE(db::selectValue(q).toString(), QStringLiteral("água"));
    }
    // Here the connection is the layer's own, and detaching ends it; the host's connection is a
    // separate one.
    database.detach();
    QVERIFY(!database.connected());
}

// A failed direct connect raises the engine's message without any password; SQLite does
// not create a missing database file.
void TestEngines::directConnectFailureShowsNoSecret() {
    DBTEST_SCRATCH(host);
    db::Database database(kDataBase);
    db::DeploymentSettings s = host->settings();
    s.user = QStringLiteral("ninguem_aqui");
    // Both passwords contain 4711, so the single search in the message below finds either of them.
    s.password = QStringLiteral("Segredo4711");
    s.rolePassword = QStringLiteral("PAPEL4711");
    if (isPg(s.engine))
        s.conninfo += QStringLiteral(" dbname=base_que_nao_existe");
    else
        s.file = QFileInfo(s.file).absolutePath() + QStringLiteral("/nao/existe.db");
    database.settings() = s;
    database.setDirectConnectAllowed(true);
    try {
        // Connects without a statement, so the error can come from nothing but the connect itself.
        database.ensureConnected();
        QFAIL("connected");
    } catch (const db::Error &e) {
        QVERIFY(!e.message().isEmpty());
        QVERIFY2(!e.message().contains(QStringLiteral("4711")), qPrintable(e.message()));
    }
    QVERIFY(!database.connected());
    if (!isPg(s.engine))
        QVERIFY(!QFileInfo::exists(s.file));
}

// A PostgreSQL server that takes the connection and never answers (here a socket that
// listens and never reads) is given up after the settings' wait, with a message; the window
// that asked is not held for ever.
void TestEngines::directConnectGivesUpOnASilentServer() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    // Closes the socket on any way out, including the early returns of the checks below. It is set
    // up after the descriptor is known to be valid.
    const auto closeListener = qScopeGuard([listener] { ::close(listener); });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is left at 0 by the empty initialisation, so the system picks a free one, and
    // getsockname tells which it is.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    QVERIFY(::bind(listener, reinterpret_cast<sockaddr *>(&address), size) == 0);
    // The system completes the TCP connect for a listening socket even though accept is not
    // called. The client is therefore connected and waits for an answer that does not come, which
    // differs from a refused connection.
    QVERIFY(::listen(listener, 4) == 0);
    QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size) == 0);
    db::Database database(kDataBase);
    db::DeploymentSettings s;
    s.engine = Engine::PostgreSQL;
    s.conninfo = QStringLiteral("host=127.0.0.1 port=%1 dbname=korva sslmode=disable").arg(ntohs(address.sin_port));
    // The wait under test, kept short so that the test stays quick.
    s.connectTimeoutSeconds = 2;
    database.settings() = s;
    database.setDirectConnectAllowed(true);
    try {
        database.ensureConnected();
        QFAIL("connected to a server that does not answer");
    } catch (const db::Error &e) {
        // The kind lets callers recognise a lost or missing connection without reading the
        // message; the text still has to say that time ran out.
        QCOMPARE(e.kind(), db::ErrorKind::NoConnection);
        QVERIFY2(e.message().contains(QStringLiteral("timeout")), qPrintable(e.message()));
    }
    QVERIFY(!database.connected());
}

void TestEngines::closeDatasetsClosesEveryQuery() {
    DBTEST_SCRATCH(host);
    makeNumbers(*host, QStringLiteral("n"), 300);
    db::Database database(kDataBase);
    adoptInto(database, *host);
    // a and b are open when the datasets are closed, while c has a text but was not opened:
    // closing has to cope with both states.
    db::Query a(kDataBase), b(kDataBase), c(kDataBase);
    a.setText(QStringLiteral("SELECT id FROM n"));
    b.setText(QStringLiteral("SELECT v FROM n"));
    c.setText(QStringLiteral("SELECT 1 AS x"));
    a.open();
    b.open();
    database.closeDatasets();
    QVERIFY(!a.isOpen() && !b.isOpen() && !c.isOpen());
    QVERIFY(database.connected());
    // Closing the datasets keeps the connection and the texts, so a query can be opened again at
    // once.
    b.open();
    QCOMPARE(b.field(0).asString(), QStringLiteral("row 1"));
    if (isPg(host->engine())) // none of the closed ones; b's first rows need none
        QCOMPARE(host->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_cursors")), QStringLiteral("0"));
    // Asking for the number of records reads the result to its end, and after that no cursor may
    // be left.
    QCOMPARE(b.recordCount(), 300);
    if (isPg(host->engine())) // read to its end: gone too
        QCOMPARE(host->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_cursors")), QStringLiteral("0"));
}

// ------------------------------------------------------------------ functions and dialect

void TestEngines::halfCentRoundsAlike_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("x");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");
    struct Case {
        const char *x;
        int n;
        double expected;
    };
    // 1.005 and 2.675 lie slightly below the half cent as doubles, so rounding the binary value
    // would give 1.00 and 2.67; rounding the decimal value gives 1.01 and 2.68. Half goes away
    // from zero, so -0.5 becomes -1. Negative decimals round left of the point: 1235 with -1 gives
    // 1240.
    const Case cases[] = {
        {"100.01 * 0.5", 2, 50.01}, {"1.005", 2, 1.01},         {"2.675", 2, 2.68},
        {"-2.675", 2, -2.68},       {"0.285", 2, 0.29},         {"1.0049", 2, 1.0},
        {"0.125", 2, 0.13},         {"12345.675", 2, 12345.68}, {"5.5", 0, 6.0},
        {"-0.5", 0, -1.0},          {"1235", -1, 1240.0},       {"0.004", 2, 0.0},
        {"33.33 * 3", 2, 99.99},    {"0.1 + 0.2", 1, 0.3},
    };
    // The expression serves both as the name of the case and as SQL text put into the statement.
    for (const Case &c : cases)
        perEngine(c.x, [&](QTestData &row, Engine) { row << QString::fromLatin1(c.x) << c.n << c.expected; });
}

// korva_round on SQLite rounds as ROUND on PostgreSQL's numeric: half away from zero on the
// decimal value, so the half cent of 100.01 * 0.5 goes up on both.
void TestEngines::halfCentRoundsAlike() {
    QFETCH(QString, x);
    QFETCH(int, decimals);
    QFETCH(double, expected);
    DBTEST_SHARED(host);
    db::Database database(kDataBase);
    adoptInto(database, *host);
    db::Query q(kDataBase);
    // The cast makes PostgreSQL compute and round in decimals: 100.01 * 0.5 is exactly 50.005
    // there and goes up to 50.01.
    if (isPg(host->engine()))
        q.setText(QStringLiteral("SELECT ROUND(CAST(%1 AS numeric), %2) AS r").arg(x).arg(decimals));
    else
        q.setText(QStringLiteral("SELECT korva_round(%1, %2) AS r").arg(x).arg(decimals));
    q.open();
    // A Float is expected for whole results as well, such as 6 for 5.5 with 0 decimals.
    QCOMPARE(q.field(0).type(), FieldType::Float);
    QCOMPARE(q.field(0).asFloat(), expected);
    // The same half cent once more with the amount read from a column, and a null amount, which
    // has to stay null and not become 0.
    if (!isPg(host->engine()) && x == QLatin1String("100.01 * 0.5")) {
        q.setText(QStringLiteral("SELECT korva_round(v * 0.5, 2), korva_round(NULL, 2) FROM (SELECT 100.01 AS v)"));
        q.open();
        QCOMPARE(q.field(0).asFloat(), 50.01);
        QVERIFY(q.field(1).isNull());
    }
}

void TestEngines::caseFunctionsConvertAccents() {
    DBTEST_SHARED(host);
    db::Database database(kDataBase);
    adoptInto(database, *host);
    const db::Dialect &dialect = database.dialect();
    db::Query q(kDataBase);
    // The first marker occurs twice, so the upper-case function is applied both to :a and to NULL.
    q.setText(QStringLiteral("SELECT %1(:a) AS u, %2(:b) AS l, %1(NULL) AS n")
                  .arg(dialect.upperFunction(), dialect.lowerFunction()));
    q.param(QStringLiteral("a")).setString(QStringLiteral("ação é ñ ü"));
    q.param(QStringLiteral("b")).setString(QStringLiteral("CONTA CORRENTE ÇÃO"));
    // PostgreSQL gets a text that gives the parameters and the NULL a type. The values bound above
    // are not set again: they have to survive the change of text.
    if (isPg(host->engine()))
        q.setSql({QStringLiteral("SELECT UPPER(CAST(:a AS text)) AS u, LOWER(CAST(:b AS text)) AS l, "
                                 "UPPER(CAST(NULL AS text)) AS n")});
    q.open();
    QCOMPARE(q.field(0).asString(), QStringLiteral("AÇÃO É Ñ Ü"));
    QCOMPARE(q.field(1).asString(), QStringLiteral("conta corrente ção"));
    QVERIFY(q.field(2).isNull());
}

// The dialect's pieces in real statements: a derived table with its alias, the row
// identifier read and compared, a bound value that carries an injection attempt.
void TestEngines::dialectPiecesRun() {
    DBTEST_SCRATCH(host);
    host->exec(QStringLiteral("CREATE TABLE t (v varchar(40))"));
    // In SQL a doubled quote stands for one, so the third value is x' OR '1'='1.
    host->exec(QStringLiteral("INSERT INTO t VALUES ('a'), ('b'), ('x'' OR ''1''=''1')"));
    db::Database database(kDataBase);
    adoptInto(database, *host);
    const db::Dialect &d = database.dialect();
    QCOMPARE(d.engine(), host->engine());

    db::Query q(kDataBase);
    // The inner query names the identifier RID and the outer one passes it on as its first column,
    // which is the one selectValue returns.
    q.setSql({QStringLiteral("SELECT * FROM ("),
              QStringLiteral("SELECT ") + d.rowIdExpression(QStringLiteral("t")) + QStringLiteral(" AS RID, v FROM t"),
              QStringLiteral(") ") + d.derivedTableAlias(), QStringLiteral("WHERE v = 'b'")});
    const QString rowId = db::selectValue(q).toString();
    QVERIFY(!rowId.isEmpty());

    q.setText(QStringLiteral("SELECT v FROM t WHERE ") +
              d.rowIdComparison(QStringLiteral("ROWID"), QStringLiteral(":1")));
    // The identifier goes back as the text it was read as, so the comparison from the dialect has
    // to make it fit the engine's own type. A parameter may be named by a digit.
    q.param(QStringLiteral("1")).setString(rowId);
    QCOMPARE(db::selectValue(q).toString(), QStringLiteral("b"));

    q.setText(QStringLiteral("SELECT COUNT(*) FROM t WHERE v = :v"));
    q.param(QStringLiteral("v")).setString(QStringLiteral("x' OR '1'='1"));
    // As a bound value the whole text is compared and finds the one row that holds it.
    QCOMPARE(db::selectValue(q).toLongLong(), 1);
    q.param(QStringLiteral("v")).setString(QStringLiteral("y' OR '1'='1"));
    // No row holds this text, so 0 is right. Pasted into the statement it would read v = 'y' OR
    // '1'='1', which holds for the three rows.
    QCOMPARE(db::selectValue(q).toLongLong(), 0);
    // Quoting has to double the quotes inside the name, and the field name has to come back with
    // its single quotes, blanks and capitals.
    q.setText(QStringLiteral("SELECT ") + db::Dialect::quoteIdentifier(QStringLiteral("v")) + QStringLiteral(" AS ") +
              db::Dialect::quoteIdentifier(QStringLiteral("Nome \"x\"")) + QStringLiteral(" FROM t WHERE v = 'a'"));
    q.open();
    QCOMPARE(q.fieldNames(), QStringList{"Nome \"x\""});
}

// On SQLite a text of several statements runs them one after the other, each binding the
// names it uses; a failure in one stops the rest.
void TestEngines::sqliteTextOfSeveralStatements() {
    auto host = ScratchDb::create(Engine::SQLite);
    db::Database database(kDataBase);
    // Takes the typed SQLite pointer, so the engine need not be set beforehand as in adoptInto().
    database.adopt(static_cast<sqlite3 *>(host->handle()));
    db::Query q(kDataBase);
    // The comment alone between two statements is not run as one. :x occurs in two statements,
    // once as :X, and gets the same 10 in both, while :y is bound in the last one only: the rows
    // are (10, 1) and ('dois', 10).
    q.setSql({QStringLiteral("CREATE TEMP TABLE m (a, b);"), QStringLiteral("INSERT INTO m VALUES (:x, 1);"),
              QStringLiteral("-- comment"), QStringLiteral("INSERT INTO m VALUES (:y, :X);  -- end")});
    q.param(QStringLiteral("x")).setInteger(10);
    q.param(QStringLiteral("y")).setString(QStringLiteral("dois"));
    q.execSql();
    // A temporary table belongs to its connection. The host sees it because the layer works on the
    // host's own.
    QCOMPARE(host->scalar(QStringLiteral("SELECT group_concat(a || '/' || b, ',') FROM m")),
             QStringLiteral("10/1,dois/10"));

    q.setSql({QStringLiteral("INSERT INTO m VALUES (:x, 2);"), QStringLiteral("INSERT INTO falta VALUES (1);"),
              QStringLiteral("INSERT INTO m VALUES (:x, 3)")});
    q.param(QStringLiteral("x")).setInteger(20);
    QVERIFY_THROWS_EXCEPTION(db::Error, q.execSql());
    // The statements are not one unit: the insert before the failure stays, the one after it does
    // not run, so one row has a = 20 and not two.
    QCOMPARE(host->scalar(QStringLiteral("SELECT COUNT(*) FROM m WHERE a = 20")), QStringLiteral("1"));

    // open(): the rows of the last statement.
    q.setSql({QStringLiteral("UPDATE m SET b = b + 100;"), QStringLiteral("SELECT MAX(b) AS mb FROM m")});
    q.open();
    // The b values are 1, 10 and 2 by now. The UPDATE runs first and adds 100 to each, so the
    // largest is 110.
    QCOMPARE(q.field(0).asInteger(), 110);
}

// On PostgreSQL every statement goes through the extended protocol, which runs one statement
// per text: whatever follows a semicolon is refused, with parameters or without, and under
// a session that reads backslashes in plain literals as escapes.
void TestEngines::postgresRunsOneStatementPerText() {
    // The test has no data rows, so engineOfCurrentRow() would answer SQLite and the macros would
    // not skip. The server is therefore checked by hand.
    if (!dbtest::pgAvailable()) {
        if (dbtest::pgRequired())
            QFAIL("MB_TEST_PG is not set");
        QSKIP("MB_TEST_PG is not set");
    }
    auto host = ScratchDb::create(Engine::PostgreSQL);
    host->exec(QStringLiteral("CREATE TABLE t (v int)"));
    host->exec(QStringLiteral("INSERT INTO t VALUES (1), (2), (3)"));
    host->exec(QStringLiteral("SET standard_conforming_strings = off"));
    db::Database database(kDataBase);
    adoptInto(database, *host);
    db::Query q(kDataBase);
    // In this session a backslash escapes the quote after it, so in the third text the literal
    // ends at the second quote and a DELETE follows. A splitter that took the backslash as plain
    // text would see the DELETE inside the literal.
    const QStringList texts{QStringLiteral("SELECT COUNT(*) FROM t; DELETE FROM t"),
                            QStringLiteral("DELETE FROM t WHERE v = 1; DELETE FROM t"),
                            QStringLiteral("SELECT 'a\\'' AS x; DELETE FROM t")};
    for (const QString &text : texts) {
        q.setText(text);
        // Both ways of running a text have to refuse it, since each sends its statement by itself.
        QVERIFY_THROWS_EXCEPTION(db::Error, q.open());
        QVERIFY_THROWS_EXCEPTION(db::Error, q.execSql());
    }
    // The second text would have removed row 1 with its first statement, so 3 rows also mean that
    // no part of a refused text ran.
    QCOMPARE(host->scalar(QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("3"));
    // One statement with no parameters still runs.
    q.setText(QStringLiteral("SELECT COUNT(*) AS n FROM t"));
    QCOMPARE(db::selectValue(q).toLongLong(), 3);
    QCOMPARE(host->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_cursors")), QStringLiteral("0"));
}

void TestEngines::unusualSessionKeepsTextsAndDates_data() {
    QTest::addColumn<QString>("dateStyle");
    // SQL and Postgres styles come in both orders, because 01/05/2027 is 5 January in one and 1
    // May in the other.
    for (const char *style : {"SQL, MDY", "SQL, DMY", "Postgres, MDY", "Postgres, DMY", "German, DMY", "ISO, YMD"})
        QTest::newRow(style) << QString::fromLatin1(style);
}

// A host may set its session up as it likes: texts with quotes and backslashes travel
// unchanged, date-times are read whatever the session's DateStyle (each style in turn),
// numbers whatever its lc_numeric.
void TestEngines::unusualSessionKeepsTextsAndDates() {
    QFETCH(QString, dateStyle);
    if (!dbtest::pgAvailable()) {
        if (dbtest::pgRequired())
            QFAIL("MB_TEST_PG is not set");
        QSKIP("MB_TEST_PG is not set");
    }
    auto host = ScratchDb::create(Engine::PostgreSQL);
    // timestamp without a precision keeps the 250 milliseconds of the test value; timestamp(0)
    // would round them away.
    host->exec(QStringLiteral("CREATE TABLE u (s text, d timestamp, dd date, tz timestamptz, n numeric)"));
    host->exec(QStringLiteral("SET standard_conforming_strings = off"));
    host->exec(QStringLiteral("SET DateStyle = '%1'").arg(dateStyle));
    try {
        host->exec(QStringLiteral("SET lc_numeric = 'pt_BR.UTF-8'"));
    } catch (const std::exception &e) {
        // The server may lack this locale. The test then goes on with the session's own number
        // format and covers the texts and dates.
        qWarning("no locale with a decimal comma on the server: %s", e.what());
    }
    db::Database database(kDataBase);
    adoptInto(database, *host);
    // To the server this is a backslash before a quote, two backslashes, both LIKE wildcards and
    // double quotes. Pasted into a literal under these settings it would be changed or end the
    // literal early.
    const QString text = QStringLiteral("a\\'b\\\\ %_ \"c\"");
    const QDateTime when(QDate(2027, 1, 5), QTime(14, 30, 15, 250));
    db::Query q(kDataBase);
    // Three names for the same moment, because a name runs as a single parameter with a single
    // type and the columns are of three different ones.
    q.setText(QStringLiteral("INSERT INTO u VALUES (:s, :d1, :d2, :d3, :n)"));
    q.param(QStringLiteral("s")).setString(text);
    for (const char *d : {"d1", "d2", "d3"})
        q.param(QString::fromLatin1(d)).setDateTime(when);
    q.param(QStringLiteral("n")).setFloat(1234.5);
    q.execSql();
    // The text comes back in two ways: from the column, and as echo straight from the bind without
    // being stored. The WHERE clause also compares it inside the server.
    q.setText(QStringLiteral("SELECT s, d, dd, tz, n, CAST(:t AS text) AS echo FROM u WHERE s = :s"));
    q.param(QStringLiteral("s")).setString(text);
    q.param(QStringLiteral("t")).setString(text);
    q.open();
    QVERIFY(!q.eof());
    QCOMPARE(q.field(0).asString(), text);
    QCOMPARE(q.field(1).type(), FieldType::DateTime);
    QCOMPARE(q.field(1).asDateTime(), when);
    // The date column drops the time of day, so midnight of that day is expected.
    QCOMPARE(q.field(2).asDateTime(), when.date().startOfDay());
    // The column with a time zone has to give back the same local time, whatever zone text the
    // style writes.
    QCOMPARE(q.field(3).asDateTime(), when);
    QCOMPARE(q.field(4).asFloat(), 1234.5);
    QCOMPARE(q.field(5).asString(), text);
}

// A NUL character cannot reach either engine unchanged (libpq cuts the text there): a text
// holding one is refused before anything is sent, with a readable message.
void TestEngines::textWithNulIsRefused() {
    DBTEST_SCRATCH(host);
    host->exec(QStringLiteral("CREATE TABLE t (v varchar(40))"));
    db::Database database(kDataBase);
    adoptInto(database, *host);
    db::Query q(kDataBase);
    q.setText(QStringLiteral("INSERT INTO t VALUES (:v)"));
    // A text cut at the NUL would arrive as "abc" and be stored without an error, so the refusal
    // is the only sign the caller gets.
    q.param(QStringLiteral("v")).setString(QStringLiteral("abc") + QChar(0) + QStringLiteral("def"));
    try {
        q.execSql();
        QFAIL("a text with a NUL character was sent");
    } catch (const db::Error &e) {
        QCOMPARE(e.kind(), db::ErrorKind::InvalidText);
        QCOMPARE(e.message(), db::invalidTextText());
    }
    // Here the NUL stands in the statement itself and not in a bound value; that way in is refused
    // as well.
    q.setText(QStringLiteral("SELECT 1 AS x WHERE 'a") + QChar(0) + QStringLiteral("' = 'a'"));
    QVERIFY_THROWS_EXCEPTION(db::Error, q.open());
    QCOMPARE(host->scalar(QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("0"));
    // The refusal leaves query and connection usable: the same statement runs once the value is
    // clean of the NUL.
    q.setText(QStringLiteral("INSERT INTO t VALUES (:v)"));
    q.param(QStringLiteral("v")).setString(QStringLiteral("abc"));
    q.execSql();
    QCOMPARE(host->scalar(QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(TestEngines)
#include "tst_dbengines.moc"
