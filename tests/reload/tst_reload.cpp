// The library loaded, used and unloaded many times in one host process, on both engines,
// with another library loaded between the cycles (so each copy maps elsewhere): nothing of
// it may be left behind (tests/reload/reloadhost.cpp checks what). Hosts whose application
// object cannot carry windows are refused with a message, never aborted.
#include "tests/support/testdb.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::TestDb;

// Runs a separate host process once per data row and judges it from outside, by its exit status
// and its text. The data slot crosses the available engines with a library, a kind of application
// object and a number of cycles; the test slot turns one such row into the host's command line,
// waits for the end and reads both output streams.
class TstReload : public QObject {
    Q_OBJECT
private slots:
    // Five rows per engine: 5 when PostgreSQL is skipped, 10 otherwise. The refused kinds of host
    // must also end with status 0 and the OK line, as cycles() checks their text in addition to
    // those.
    void cycles_data() {
        QTest::addColumn<db::Engine>("engine");
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("application");
        QTest::addColumn<int>("cycles");
        QTest::addColumn<QString>("expected"); // a text the host's output must hold
        const QString refused = QStringLiteral("não oferece janelas");
        QList<QPair<QString, db::Engine>> engines{{"sqlite", db::Engine::SQLite}};
        if (!testsupport::postgresSkipped())
            engines.append({"postgresql", db::Engine::PostgreSQL});
        for (const auto &[name, engine] : engines) {
            QTest::addRow("%s: shipped library", qPrintable(name))
                << engine << MOVBANCARIO_PATH << "widgets" << 5 << "";
            QTest::addRow("%s: with lookups", qPrintable(name)) << engine << PROBE_PATH << "widgets" << 5 << "";
            QTest::addRow("%s: no application object", qPrintable(name))
                << engine << MOVBANCARIO_PATH << "none" << 3 << "";
            QTest::addRow("%s: QGuiApplication host", qPrintable(name))
                << engine << MOVBANCARIO_PATH << "gui" << 2 << refused;
            QTest::addRow("%s: QCoreApplication host", qPrintable(name))
                << engine << MOVBANCARIO_PATH << "core" << 2 << refused;
        }
    }
    void cycles() {
        QFETCH(db::Engine, engine);
        QFETCH(QString, library);
        QFETCH(QString, application);
        QFETCH(int, cycles);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // Declared outside the branch so that the PostgreSQL database object outlives the host
        // process that connects to it; it stays null for SQLite.
        std::unique_ptr<TestDb> pg;
        QStringList args{"--lib", library,    "--filler", FILLER_PATH, "--cycles", QString::number(cycles),
                         "--app", application};
        if (engine == db::Engine::SQLite) {
            args << "--engine"
                 << "sqlite"
                 << "--db" << dir.filePath("host-db");
        } else {
            pg = TestDb::create(engine, true);
            args << "--engine"
                 << "postgresql"
                 << "--db" << pg->settings().conninfo;
        }
        if (!qEnvironmentVariableIsEmpty("MB_RELOAD_GRAB"))
            args << "--grab" << qEnvironmentVariable("MB_RELOAD_GRAB");
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Names a file in the fresh temporary folder that nothing here creates.
        env.insert("MB_SETTINGS", dir.filePath("none.ini"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        host.setProcessEnvironment(env);
        host.start(RELOADHOST_PATH, args);
        // Five minutes for all the cycles of a row; a host that could not be started fails here
        // too.
        QVERIFY(host.waitForFinished(300000));
        const QString out = QString::fromUtf8(host.readAllStandardOutput() + host.readAllStandardError());
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("mbreloadhost: OK")), qPrintable(out));
        if (!expected.isEmpty())
            QVERIFY2(out.contains(expected), qPrintable(out));
    }
};

QTEST_MAIN(TstReload)
#include "tst_reload.moc"
