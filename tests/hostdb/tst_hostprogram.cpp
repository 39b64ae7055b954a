// The reference host program: the host's side of DBSync and LibExit, checked headless with
// a stand-in library.
#include "tests/support/testdb.h"

#include <QFile>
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

    // The --db argument for the engine: a SQLite folder that does not exist yet (the host
    // creates it with demo data), or a fresh PostgreSQL database.
    QString database(db::Engine engine, std::unique_ptr<TestDb> &pg, QTemporaryDir &dir) {
        if (engine == db::Engine::SQLite)
            return dir.filePath("demo-db");
        pg = TestDb::create(engine, true);
        return pg->settings().conninfo;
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
        const Result r =
            runHost({"--engine", name, "--db", database(engine, pg, dir), "--language", "3", "--company", "2"});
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
        const QStringList args{"--engine", db::engineName(engine), "--db", database(engine, pg, dir)};
        Result r = runHost(args, {{"MB_FAKE_KEEP_ROWS", "1"}});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains("mbhost check: FAILED") && r.out.contains("parameter rows left"), qPrintable(r.out));

        r = runHost(args + QStringList{"--lib", dir.filePath("missing.so")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains("biblioteca"), qPrintable(r.out));
    }
};

QTEST_MAIN(TestHostProgram)
#include "tst_hostprogram.moc"
