// Statement text handling of the database layer: parameter detection and rewriting, the
// query's parameter list, the statement catalogues and the deployment settings.
#include "database/backend.h"
#include "database/database.h"
#include "database/dialect.h"
#include "database/query.h"
#include "database/settings.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Checks how statement text, parameters, statement catalogues and deployment settings behave,
// comparing texts, values and raised errors; no test here needs a working database connection. Qt
// Test runs the private slots in the order declared and calls rewrite() once for each row that
// rewrite_data() adds. The environment is the state shared between tests: the two that set MB_
// variables clear them again, so that later tests don't load them. The last test reads the
// library's source tree instead of calling its code.
class TestStatements : public QObject {
    Q_OBJECT
private slots:
    void rewrite_data();
    void rewrite();
    void queryParameters();
    void catalogueNamesInEveryDialect();
    void catalogueKeepsLines();
    void quoting();
    void settingsFromFileAndEnvironment();
    void unknownEngineIsRaisedOnUse();
    void libraryRunsStatementsOneAtATime();
};

// Each row holds an input, the text expected for each engine and the parameter names as first
// spelt. The two expected texts differ only in the marker, ?n against $n.
void TestStatements::rewrite_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("sqlite");
    QTest::addColumn<QString>("postgresql");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("plain") << "select * from t where a = :empresa"
                           << "select * from t where a = ?1"
                           << "select * from t where a = $1" << QStringList{"empresa"};
    // A name takes its number at its first appearance and keeps it in any case: Emp, EMP and emp
    // all become 1, x becomes 2. The name list keeps the first spelling, Emp.
    QTest::newRow("mixed-case recurring") << "a = :Emp or b = :EMP or c = :x or d = :emp"
                                          << "a = ?1 or b = ?1 or c = ?2 or d = ?1"
                                          << "a = $1 or b = $1 or c = $2 or d = $1" << QStringList{"Emp", "x"};
    // Digits are accepted as a name, so the second :1 reuses marker 1 just as a repeated word
    // would.
    QTest::newRow("numbered") << "values (:1, :2, :1)"
                              << "values (?1, ?2, ?1)"
                              << "values ($1, $2, $1)" << QStringList{"1", "2"};
    QTest::newRow("literal") << "select ':x', 'it''s :y', b from t where c = :z"
                             << "select ':x', 'it''s :y', b from t where c = ?1"
                             << "select ':x', 'it''s :y', b from t where c = $1" << QStringList{"z"};
    // Once C++ has read its escapes the SQL is E'\':x', where the backslash keeps the literal open
    // past the inner quote. :x is therefore text, and :y is the first parameter.
    QTest::newRow("escape literal") << "select E'\\':x', :y"
                                    << "select E'\\':x', ?1"
                                    << "select E'\\':x', $1" << QStringList{"y"};
    QTest::newRow("quoted identifier") << "select \"a:b\", \"q\"\":c\" from t where d = :d"
                                       << "select \"a:b\", \"q\"\":c\" from t where d = ?1"
                                       << "select \"a:b\", \"q\"\":c\" from t where d = $1" << QStringList{"d"};
    // The lone apostrophe belongs to the comment. If it opened a literal, :b on the next line
    // would be swallowed and left unrewritten.
    QTest::newRow("line comment") << "select 1 -- :a, 'x\nfrom t where b = :b"
                                  << "select 1 -- :a, 'x\nfrom t where b = ?1"
                                  << "select 1 -- :a, 'x\nfrom t where b = $1" << QStringList{"b"};
    QTest::newRow("block comment") << "select /* :a ' */ :b"
                                   << "select /* :a ' */ ?1"
                                   << "select /* :a ' */ $1" << QStringList{"b"};
    // A double colon is a cast and starts no name, with or without spaces around it. In :p::int
    // the name ends at p and the cast stays behind the marker.
    QTest::newRow("casts") << "select a::text, :p::int, b :: date"
                           << "select a::text, ?1::int, b :: date"
                           << "select a::text, $1::int, b :: date" << QStringList{"p"};
    // Both the tagged $f$ and the bare $$ forms enclose text that is copied as it stands, so :c
    // gets number 1 despite :a and :b before it.
    QTest::newRow("dollar quoted") << "do $f$ begin perform :a; end $f$; select $$:b$$, :c"
                                   << "do $f$ begin perform :a; end $f$; select $$:b$$, ?1"
                                   << "do $f$ begin perform :a; end $f$; select $$:b$$, $1" << QStringList{"c"};
    // A colon counts only when a name follows directly: := and a colon before a space pass through
    // unchanged.
    QTest::newRow("assignment and bare colon") << "x := :v; select '10:30', a : b"
                                               << "x := ?1; select '10:30', a : b"
                                               << "x := $1; select '10:30', a : b" << QStringList{"v"};
    // Case folding has to reach beyond ASCII: ú and Ú must match for both names to share marker 1.
    QTest::newRow("accented name, lines") << "where a = :Número\n and b = :NÚMERO"
                                          << "where a = ?1\n and b = ?1"
                                          << "where a = $1\n and b = $1" << QStringList{"Número"};
    // An unclosed literal runs to the end of the text, giving no parameter and no error.
    QTest::newRow("unterminated literal") << "select ':a"
                                          << "select ':a"
                                          << "select ':a" << QStringList{};
    // A parameter named E before a quote is no E'...' prefix: the literal is a plain one.
    QTest::newRow("parameter E before a literal") << "select :E'\\', :y"
                                                  << "select ?1'\\', ?2"
                                                  << "select $1'\\', $2" << QStringList{"E", "y"};
    // A marker never merges with what stands before it.
    QTest::newRow("marker behind a word") << "select a:b"
                                          << "select a ?1"
                                          << "select a $1" << QStringList{"b"};
    // Without the added space the PostgreSQL text would read $$1$$ x, turning the marker into a
    // dollar-quoted string.
    QTest::newRow("marker behind a dollar") << "select $:b$$ x"
                                            << "select $ ?1$$ x"
                                            << "select $ $1$$ x" << QStringList{"b"};
}

void TestStatements::rewrite() {
    QFETCH(QString, sql);
    QFETCH(QString, sqlite);
    QFETCH(QString, postgresql);
    QFETCH(QStringList, names);

    QCOMPARE(db::parameterNames(sql), names);
    const db::ParsedStatement lite = db::rewriteParameters(sql, db::Engine::SQLite);
    const db::ParsedStatement pg = db::rewriteParameters(sql, db::Engine::PostgreSQL);
    QCOMPARE(lite.sql, sqlite);
    QCOMPARE(pg.sql, postgresql);
    // parameterNames() keeps the spelling while rewriteParameters() returns upper case, so {"Emp",
    // "x"} is expected as {"EMP", "X"}. The order is the same in both, and marker n belongs to
    // entry n - 1.
    QStringList upper;
    for (const QString &n : names)
        upper << n.toUpper();
    QCOMPARE(lite.names, upper);
    QCOMPARE(pg.names, upper);
}

// The parameter list follows the text: one parameter per distinct name (any case), values
// kept for names that stay when lines change, unknown names refused.
void TestStatements::queryParameters() {
    // Building a query and editing its text and parameters need no database; the name is put to
    // the test only by open() at the end.
    db::Query q(QStringLiteral("Nenhum_Banco"));
    q.setSql({QStringLiteral("SELECT * FROM t WHERE a = :Empresa"), QStringLiteral("AND b = :EMPRESA AND c = :x")});
    QCOMPARE(q.paramCount(), 2);
    q.param(QStringLiteral("empresa")).setInteger(7);
    QVERIFY(q.hasParam(QStringLiteral("EMPRESA")));
    // Comparing addresses proves that a leading colon and the case are ignored, and that lookup by
    // name and by index reach one and the same object.
    QCOMPARE(&q.param(QStringLiteral(":EmPrEsA")), &q.param(0));

    q.removeLine(1);
    QCOMPARE(q.paramCount(), 1);
    QCOMPARE(q.param(QStringLiteral("EMPRESA")).value().toLongLong(), 7);
    q.addLine(QStringLiteral("AND d = :y"));
    QCOMPARE(q.paramCount(), 2);
    QVERIFY(!q.param(QStringLiteral("y")).isBound());
    QCOMPARE(q.param(QStringLiteral("empresa")).type(), db::FieldType::Integer);

    // The value is given under Y and read back under y: setParams() matches by name in any case.
    db::Param other(QStringLiteral("Y"));
    other.setString(QStringLiteral("abc"));
    q.setParams({other});
    QCOMPARE(q.param(QStringLiteral("y")).value().toString(), QStringLiteral("abc"));

    // Clearing drops the value but leaves the type, so the null is still a String one.
    q.param(QStringLiteral("y")).clear();
    QVERIFY(q.param(QStringLiteral("y")).isNull());
    QCOMPARE(q.param(QStringLiteral("y")).type(), db::FieldType::String);

    QVERIFY_THROWS_EXCEPTION(db::Error, q.param(QStringLiteral("z")));
    QVERIFY_THROWS_EXCEPTION(db::Error, q.param(5));
    QVERIFY_THROWS_EXCEPTION(db::Error, q.insertLine(9, QStringLiteral("x")));
    // No database of that name: opening says so.
    QVERIFY_THROWS_EXCEPTION(db::Error, q.open());
}

void TestStatements::catalogueNamesInEveryDialect() {
    const QStringList canonical = db::Dialect::catalogueNames(QStringLiteral("canonical"));
    // An empty canonical list would let the loops below pass without checking anything; a known
    // entry rules that out.
    QVERIFY(canonical.contains(QStringLiteral("Layer.lines")));
    for (const QString &folder : {QStringLiteral("canonical"), QStringLiteral("sqlite"), QStringLiteral("postgresql")})
        QVERIFY2(db::Dialect::catalogueDuplicates(folder).isEmpty(),
                 qPrintable(folder + ": " + db::Dialect::catalogueDuplicates(folder).join(", ")));
    // Missing names are gathered before the check, so one failure lists all that an engine lacks.
    for (const db::Engine e : {db::Engine::SQLite, db::Engine::PostgreSQL}) {
        const db::Dialect dialect(e);
        QStringList missing;
        for (const QString &name : canonical)
            if (!dialect.hasStatement(name))
                missing << name;
        QVERIFY2(missing.isEmpty(), qPrintable(db::engineName(e) + " lacks: " + missing.join(", ")));
    }
}

void TestStatements::catalogueKeepsLines() {
    const db::Dialect dialect(db::Engine::PostgreSQL);
    // Trailing blanks on the second line and the leading one on the third must survive loading.
    QCOMPARE(dialect.statement(QStringLiteral("Layer.lines")).split(QLatin1Char('\n')),
             (QStringList{"SELECT 1 AS um", "  , 2 AS dois   ", " WHERE 1 = 1"}));
    QCOMPARE(dialect.statement(QStringLiteral("Layer.single")), QStringLiteral("SELECT 'x' AS x"));
    QVERIFY_THROWS_EXCEPTION(db::Error, dialect.statement(QStringLiteral("Layer.none")));
}

void TestStatements::quoting() {
    // The inner quote is doubled and the whole wrapped: a"b becomes "a""b".
    QCOMPARE(db::Dialect::quoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    // A quoted identifier holds no parameter of its own.
    QVERIFY(db::parameterNames(db::Dialect::quoteIdentifier(QStringLiteral("a\" :x \""))).isEmpty());
    QVERIFY(db::Dialect::isRowId(QStringLiteral("rowId")));
    QCOMPARE(db::Dialect(db::Engine::SQLite).derivedTableAlias(), QString());
    QCOMPARE(db::Dialect(db::Engine::PostgreSQL).derivedTableAlias(), QStringLiteral("AS T_"));
    QCOMPARE(db::Dialect(db::Engine::SQLite).upperFunction(), QStringLiteral("mb_upper"));
    QCOMPARE(db::Dialect(db::Engine::PostgreSQL).lowerFunction(), QStringLiteral("LOWER"));
}

// The INI file named by MB_SETTINGS, group [database]; each environment variable that is set
// wins over the file.
void TestStatements::settingsFromFileAndEnvironment() {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("mb.ini"));
    {
        // The inner block closes the file, which flushes it to disk before load() reads it.
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The conninfo value holds a comma and further equals signs and must come back whole,
        // although QSettings, for one, splits unquoted INI values at commas. The user in [other]
        // must not replace the one in [database].
        f.write("[database]\nengine=PostgreSQL\nfile=/x/main.db\nconninfo=host=a,b port=5433\n"
                "user=leitor\npassword=senha1\nrole_password=ROLE9\n[other]\nuser=no\n");
    }
    qputenv("MB_SETTINGS", ini.toUtf8());
    // Variables inherited from the shell would win over the file and spoil the first round of
    // checks.
    for (const char *v :
         {"MB_DB_ENGINE", "MB_DB_FILE", "MB_DB_CONNINFO", "MB_DB_USER", "MB_DB_PASSWORD", "MB_DB_ROLE_PASSWORD"})
        qunsetenv(v);
    db::DeploymentSettings s = db::DeploymentSettings::load();
    QVERIFY(s.error.isEmpty());
    QCOMPARE(s.engine, db::Engine::PostgreSQL);
    QCOMPARE(s.file, QStringLiteral("/x/main.db"));
    QCOMPARE(s.conninfo, QStringLiteral("host=a,b port=5433"));
    QCOMPARE(s.user, QStringLiteral("leitor"));
    QCOMPARE(s.password, QStringLiteral("senha1"));
    QCOMPARE(s.rolePassword, QStringLiteral("ROLE9"));

    qputenv("MB_DB_ENGINE", "sqlite");
    // A variable set to empty text still counts as set and hides the file's value, while the user,
    // whose variable stays unset, still comes from the file.
    qputenv("MB_DB_PASSWORD", "");
    qputenv("MB_DB_FILE", "/y/main.db");
    s = db::DeploymentSettings::load();
    QCOMPARE(s.engine, db::Engine::SQLite);
    QCOMPARE(s.file, QStringLiteral("/y/main.db"));
    QCOMPARE(s.password, QString());
    QCOMPARE(s.user, QStringLiteral("leitor"));
    for (const char *v : {"MB_SETTINGS", "MB_DB_ENGINE", "MB_DB_FILE", "MB_DB_PASSWORD"})
        qunsetenv(v);
}

// A misspelt engine must not make a borrowed handle be read as the wrong engine's.
void TestStatements::unknownEngineIsRaisedOnUse() {
    // The variable is needed only while the object is built. Both later errors still name oracle,
    // so the bad engine is remembered and raised on use, not by the constructor.
    qputenv("MB_DB_ENGINE", "oracle");
    db::Database database(QStringLiteral("Data_Base"));
    qunsetenv("MB_DB_ENGINE");
    int dummy = 0;
    try {
        // The address is no real connection, so the call has to throw before anything treats it as
        // one.
        database.adoptHandle(&dummy);
        QFAIL("adopted with an unknown engine");
    } catch (const db::Error &e) {
        QVERIFY(e.message().contains(QStringLiteral("oracle")));
    }
    // With direct connection allowed, the refusal below comes from the engine name and not from a
    // missing permission.
    database.setDirectConnectAllowed(true);
    try {
        database.ensureConnected();
        QFAIL("connected with an unknown engine");
    } catch (const db::Error &e) {
        QVERIFY(e.message().contains(QStringLiteral("oracle")));
    }
    QVERIFY(!database.connected());
}

// The library's code reaches PostgreSQL only through the extended protocol, which runs one
// statement per text: no call of libpq's simple-protocol entry points anywhere in it (the
// reference host and the tests are the host's side).
void TestStatements::libraryRunsStatementsOneAtATime() {
    const QDir root(QStringLiteral(MB_SOURCE_DIR));
    const QStringList folders{"common", "data", "database", "engine", "errors", "forms", "lookup", "plugin", "reports"};
    // Only blanks may stand between the name and the parenthesis, so PQexec( matches while
    // PQexecParams( does not. The search covers the raw text, so a match inside a comment fails
    // too.
    static const QRegularExpression simple(QStringLiteral("\\b(PQexec|PQsendQuery|PQescapeString)\\s*\\("));
    int files = 0;
    for (const QString &folder : folders) {
        QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            ++files;
            const QString text = QString::fromUtf8(f.readAll());
            const QRegularExpressionMatch m = simple.match(text);
            QVERIFY2(!m.hasMatch(), qPrintable(f.fileName() + QStringLiteral(": ") + m.captured(0)));
        }
    }
    // A wrong root or renamed folders would yield no files and a pass that proves nothing, hence
    // the minimum count.
    QVERIFY(files > 20);
}

// Supplies a main() with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestStatements)
#include "tst_dbstatements.moc"
