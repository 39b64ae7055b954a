// The reference host program: the host's side of DBSync and LibExit, checked headless with
// a stand-in library.
#include "tests/support/testdb.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::TestDb;

class TestHostProgram : public QObject {
    Q_OBJECT

    struct Result {
        int exitCode = -1;
        QString out;
        QStringList seen; // what the stand-in library saw
    };

    // Runs mbhost --check with the stand-in library.
    Result runHost(const QStringList &arguments, const QMap<QString, QString> &environment = {}) {
        QTemporaryDir dir;
        const QString seenFile = dir.filePath("seen.txt");
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MB_FAKE_OUT", seenFile);
        env.remove("MB_DB_ENGINE");
        env.insert("MB_SETTINGS", dir.filePath("none.ini"));
        for (auto it = environment.begin(); it != environment.end(); ++it)
            env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
        process.start(MBHOST_PATH, QStringList{"--check", "--lib", FAKE_PLUGIN_PATH} + arguments);
        if (!process.waitForFinished(60000))
            process.kill();
        Result r;
        r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        r.out = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        QFile seen(seenFile);
        if (seen.open(QIODevice::ReadOnly))
            r.seen = QString::fromUtf8(seen.readAll()).split('\n', Qt::SkipEmptyParts);
        return r;
    }

    // The database arguments for the engine: a SQLite folder that does not exist yet (the
    // host creates it with demo data, as asked), or a fresh PostgreSQL database.
    QStringList database(db::Engine engine, std::unique_ptr<TestDb> &pg, QTemporaryDir &dir) {
        if (engine == db::Engine::SQLite)
            return {"--db", dir.filePath("demo-db"), "--create-demo"};
        pg = TestDb::create(engine, true);
        return {"--db", pg->settings().conninfo};
    }

    // Runs mbhost with these arguments and nothing else (no stand-in library).
    static Result runPlain(const QStringList &arguments) {
        QTemporaryDir dir;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("MB_DB_ENGINE");
        env.remove("MB_DB_FILE");
        env.remove("XDG_RUNTIME_DIR"); // as under cron: Qt would say so on the error output
        env.insert("MB_SETTINGS", dir.filePath("none.ini"));
        process.setProcessEnvironment(env);
        process.start(MBHOST_PATH, arguments);
        if (!process.waitForFinished(60000))
            process.kill();
        Result r;
        r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        r.out = QString::fromUtf8(process.readAllStandardError());
        return r;
    }

private slots:
    // The help prints anywhere, a machine without a display included: every option with its
    // meaning, and exit status 0.
    void helpWithoutADisplay_data() {
        QTest::addColumn<QString>("option");
        QTest::newRow("--help") << "--help";
        QTest::newRow("-h") << "-h";
        QTest::newRow("--help-all") << "--help-all";
    }
    void helpWithoutADisplay() {
        QFETCH(QString, option);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(env);
        process.start(MBHOST_PATH, {option});
        QVERIFY(process.waitForFinished(60000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == 0, qPrintable(err));
        for (const char *expected : {"--engine", "--check", "--report-xlsx", "--cost-objects"})
            QVERIFY2(out.contains(QLatin1String(expected)), qPrintable(out));
    }

    // The host writes language, company and the engine's settings (no password) in order,
    // announces the engine of its handle, and finds the rows gone and its connection usable.
    void checkCycle_data() { testsupport::addEngineColumn(); }
    void checkCycle() {
        QFETCH(db::Engine, engine);
        QTemporaryDir dir;
        std::unique_ptr<TestDb> pg;
        const QString name = db::engineName(engine);
        const Result r = runHost(QStringList{"--engine", name} + database(engine, pg, dir) +
                                 QStringList{"--language", "3", "--company", "2"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out));
        QVERIFY2(r.out.contains("mbhost check: OK (" + name + ")"), qPrintable(r.out));
        QVERIFY2(r.seen.size() >= 5, qPrintable(r.seen.join('|')));
        QCOMPARE(r.seen.first(), "engine=" + name);
        QCOMPARE(r.seen[1], QStringLiteral("LANGUAGE=3"));
        QCOMPARE(r.seen[2], QStringLiteral("DEFAULT COMPANY=2"));
        QVERIFY(r.seen.contains("OPEN MODE=READ/WRITE"));
        QCOMPARE(r.seen.last(), QStringLiteral("LibExit"));
        for (const QString &line : r.seen)
            QVERIFY2(!line.contains("PASSWORD", Qt::CaseInsensitive), qPrintable(line));
        if (engine == db::Engine::SQLite)
            QVERIFY(QFile::exists(dir.filePath("demo-db/korva_fin.db")));
    }

    // A library that leaves the parameter rows, or none at all: the check fails.
    void checkFailures_data() { testsupport::addEngineColumn(); }
    void checkFailures() {
        QFETCH(db::Engine, engine);
        QTemporaryDir dir;
        std::unique_ptr<TestDb> pg;
        const QStringList args = QStringList{"--engine", db::engineName(engine)} + database(engine, pg, dir);
        Result r = runHost(args, {{"MB_FAKE_KEEP_ROWS", "1"}});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains("mbhost check: FAILED") && r.out.contains("parameter rows left"), qPrintable(r.out));

        r = runHost(args + QStringList{"--lib", dir.filePath("missing.so")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains("biblioteca"), qPrintable(r.out));
    }

    // A database folder that is not there (a typo in a scheduled job) is refused with status
    // 1 and one line, and nothing is made: only --create-demo makes the demo database.
    void missingDatabase_data() {
        QTest::addColumn<QStringList>("mode");
        QTest::newRow("check") << QStringList{"--check"};
        QTest::newRow("batch run") << QStringList{"--report-csv", "saida.csv"};
    }
    void missingDatabase() {
        QFETCH(QStringList, mode);
        QTemporaryDir dir;
        const QString folder = dir.filePath("erp/db-tpyo");
        if (mode.size() > 1)
            mode[1] = dir.filePath(mode[1]);
        const Result r = runPlain(QStringList{"--engine", "sqlite", "--db", folder, "--lib", FAKE_PLUGIN_PATH} + mode);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out.trimmed().count('\n'), 0);
        QVERIFY2(r.out.startsWith("mbhost: o banco de dados não existe: falta " + folder + "/main.db"),
                 qPrintable(r.out));
        QVERIFY(!QFileInfo::exists(dir.filePath("erp")));
        QVERIFY(!QFileInfo::exists(dir.filePath("saida.csv")));
    }

    // A PostgreSQL server that is not there: status 1 and one line in the session's
    // language, libpq's own text (over several lines of its own) at its end.
    void unreachableServer_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("said");
        QTest::newRow("Portuguese") << "1"
                                    << "mbhost: não foi possível abrir o banco de dados: ";
        QTest::newRow("English") << "3"
                                 << "mbhost: the database could not be opened: ";
    }
    void unreachableServer() {
        QFETCH(QString, language);
        QFETCH(QString, said);
        const Result r = runPlain({"--check", "--language", language, "--engine", "postgresql", "--db",
                                   "host=127.0.0.1 port=1 dbname=nenhum connect_timeout=5"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.startsWith(said) && r.out.contains("127.0.0.1"), qPrintable(r.out));
        QCOMPARE(r.out.count('\n'), 1);
        QVERIFY(r.out.endsWith('\n'));
    }

    // What the command line cannot mean is refused with status 2 and one line in the
    // session's language, before anything is opened.
    void badArguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("said");
        QTest::newRow("unknown option") << QStringList{"--report-cvs", "x.csv"}
                                        << "mbhost: opção desconhecida: --report-cvs";
        QTest::newRow("unknown option, English")
            << QStringList{"--language", "3", "--frobnicate"} << "mbhost: unknown option: --frobnicate";
        QTest::newRow("no value") << QStringList{"--check", "--db"} << "mbhost: a opção --db precisa de um valor";
        QTest::newRow("no value, Spanish")
            << QStringList{"--language=2", "--check", "--engine"} << "mbhost: la opción --engine necesita un valor";
        QTest::newRow("language") << QStringList{"--check", "--language", "9"}
                                  << "mbhost: --language: informe 1 (português), 2 (espanhol) ou 3 (inglês)";
        QTest::newRow("company") << QStringList{"--check", "--company", "abc"}
                                 << "mbhost: --company: \"abc\" não é o código de uma empresa";
        QTest::newRow("stray argument") << QStringList{"--check", "sobra"} << "mbhost: argumento inesperado: sobra";
        QTest::newRow("engine, English") << QStringList{"--check", "--language", "3", "--engine", "oracle"}
                                         << "mbhost: unknown engine: oracle (sqlite or postgresql)";
    }
    void badArguments() {
        QFETCH(QStringList, args);
        QFETCH(QString, said);
        const Result r = runPlain(args);
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.out, said + '\n');
    }

    // The help in the session's language.
    void helpInTheSessionsLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("usage");
        QTest::newRow("Portuguese") << "1"
                                    << "Uso: mbhost [opções]";
        QTest::newRow("Spanish") << "2"
                                 << "Uso: mbhost [opciones]";
        QTest::newRow("English") << "3"
                                 << "Usage: mbhost [options]";
    }
    void helpInTheSessionsLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, usage);
        QProcess process;
        process.start(MBHOST_PATH, {"--language", language, "--help"});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(out.startsWith(usage), qPrintable(out));
        QVERIFY2(out.contains("--create-demo"), qPrintable(out));
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()), QString());
    }
};

QTEST_MAIN(TestHostProgram)
#include "tst_hostprogram.moc"
