// The shared library as a host sees it: undecorated C exports, no exception crossing them,
// and the reference host's whole cycle against the real library.
#include "movbancario.h"
#include "tests/support/modal.h"
#include "tests/support/testdb.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <dlfcn.h>

using testsupport::TestDb;

class TestExports : public QObject {
    Q_OBJECT

    // The title and texts of a modal window (an error box), joined by "|".
    static QString textOf(QWidget *w) {
        QString text = w->windowTitle();
        const auto labels = w->findChildren<QLabel *>();
        for (QLabel *l : labels)
            text += QLatin1Char('|') + l->text();
        const auto memos = w->findChildren<QPlainTextEdit *>();
        for (QPlainTextEdit *m : memos)
            text += QLatin1Char('|') + m->toPlainText();
        return text;
    }

private slots:
    void exportsAreUndecoratedAndNeverThrow_data() { testsupport::addEngineColumn(); }
    void exportsAreUndecoratedAndNeverThrow() {
        QFETCH(db::Engine, engine);
        const bool pg = engine == db::Engine::PostgreSQL;
        auto host = TestDb::create(engine, false);
        host->exec("INSERT INTO korva.korva_session (name, n_value, c_value) VALUES ('*BDE*LANGUAGE', 1, '2')");
        qputenv("MB_DB_ENGINE", pg ? "postgresql" : "sqlite");
        qputenv("MB_SETTINGS", "/nonexistent/movbancario.ini");

        void *lib = dlopen(MOVBANCARIO_PATH, RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(lib, dlerror());
        using DBSyncFn = decltype(&DBSync);
        using LibExitFn = decltype(&LibExit);
        using StatusFn = decltype(&DBSyncStatus);
        using EngineFn = decltype(&DBSyncEngine);
        using ReportFn = decltype(&Ex_F_RResumoEmpenhoBancario);
        auto dbsync = reinterpret_cast<DBSyncFn>(dlsym(lib, "DBSync"));
        auto libexit = reinterpret_cast<LibExitFn>(dlsym(lib, "LibExit"));
        auto status = reinterpret_cast<StatusFn>(dlsym(lib, "DBSyncStatus"));
        auto stateEngine = reinterpret_cast<EngineFn>(dlsym(lib, "DBSyncEngine"));
        auto report = reinterpret_cast<ReportFn>(dlsym(lib, "Ex_F_RResumoEmpenhoBancario"));
        QVERIFY(dbsync && libexit && status && stateEngine && report);
        // Nothing of the library's internals is exported.
        QVERIFY(!dlsym(lib, "_ZN6plugin6DBSyncEPv"));
        char message[256];
        QCOMPARE(status(message, int(sizeof message)), 1); // nothing handed over yet
        QCOMPARE(QString::fromUtf8(message),
                 QStringLiteral("A conexão com o banco de dados não foi recebida do sistema."));

        // The library as shipped, offscreen: a process without a screen. Nothing waits for a
        // user (a window left open would be closed and recorded here): a bad handle and a
        // handle of another engine than the deployment setting names are told on the error
        // output and read back, and a modal report is refused; the calls return normally.
        QStringList opened;
        testsupport::WhenReady neverModal([] { return QApplication::activeModalWidget() != nullptr; },
                                          [&] {
                                              opened << textOf(QApplication::activeModalWidget());
                                              QApplication::activeModalWidget()->close();
                                          },
                                          600000);
        QCOMPARE(stateEngine("Oracle"), 1);
        QCOMPARE(stateEngine(pg ? "sqlite" : "postgresql"), 0);
        dbsync(nullptr, host->handle(), nullptr); // refused before it is used: no crash
        QCOMPARE(status(message, int(sizeof message)), 1);
        QCOMPARE(QString::fromUtf8(message),
                 pg ? QStringLiteral("A conexão recebida do sistema é de um banco de dados SQLite, mas a configuração "
                                     "da instalação (engine) indica PostgreSQL.")
                    : QStringLiteral("A conexão recebida do sistema é de um banco de dados PostgreSQL, mas a "
                                     "configuração da instalação (engine) indica SQLite."));
        QCOMPARE(stateEngine(pg ? "postgresql" : "sqlite"), 0);
        dbsync(nullptr, nullptr, nullptr);
        QCOMPARE(status(message, 8), 1); // cut to fit, terminated
        QCOMPARE(QByteArray(message), QByteArray("A conex"));
        report(nullptr, 1);
        QCoreApplication::processEvents();
        QVERIFY2(opened.isEmpty(), qPrintable(opened.join(" / ")));
        QCOMPARE(host->scalar("SELECT COUNT(*) FROM korva.korva_session").toInt(), 1); // still the host's

        dbsync(nullptr, host->handle(), nullptr);
        QCOMPARE(status(message, int(sizeof message)), 0);
        QCOMPARE(QByteArray(message), QByteArray());
        QCOMPARE(host->scalar("SELECT COUNT(*) FROM korva.korva_session").toInt(), 0);
        libexit();
        dlclose(lib);
        QCOMPARE(host->scalar("SELECT 6 * 7").toInt(), 42);
        qunsetenv("MB_DB_ENGINE");
        qunsetenv("MB_SETTINGS");
    }

    // Without a screen the messages of the calls above go to the standard error output, one
    // line each (a process of its own, whose error output is read whole).
    void messagesWithoutScreen() {
        QTemporaryDir dir;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MB_SETTINGS", dir.filePath("none.ini"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(), {"--no-screen-calls"});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        QStringList lines =
            QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.removeIf([](const QString &line) { return line.startsWith(QLatin1String("QStandardPaths:")); });
        QCOMPARE(lines, (QStringList{QStringLiteral("A conexão com o banco de dados não foi recebida do sistema."),
                                     QStringLiteral("O relatório não foi aberto: este programa não tem tela, e ninguém "
                                                    "poderia fechar a janela.")}));
    }

    // A host with no Qt application of its own and no display (a scheduled job, a service):
    // the library makes its application without a screen instead of ending the process, and
    // says what it cannot do on the error output, as above. Also when the display its
    // environment names is not there, and when the host ends without unloading the library
    // (a script through ctypes never does), with or without releasing it first: the process
    // still ends normally.
    void hostWithoutApplicationOrDisplay_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("ending"); // how the host ends (see callsThatCannotBeShown)
        QTest::newRow("no display named") << QString() << "unload";
        QTest::newRow("display not there") << QStringLiteral(":4242") << "unload";
        QTest::newRow("ends without unloading") << QString() << "exit";
        QTest::newRow("ends without releasing") << QString() << "no-release";
    }
    void hostWithoutApplicationOrDisplay() {
        QFETCH(QString, display);
        QFETCH(QString, ending);
        QTemporaryDir dir;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MB_SETTINGS", dir.filePath("none.ini"));
        env.remove("QT_QPA_PLATFORM");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        if (!display.isEmpty())
            env.insert("DISPLAY", display);
        // What a process still holds at its exit is the system's to take back: under the
        // sanitizers the leak check would only list it (fontconfig's cache, left to the end
        // with the library's application object).
        if (ending != QLatin1String("unload") && env.contains("ASAN_OPTIONS"))
            env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(), {"--no-application-calls", ending});
        QVERIFY(process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("A conexão com o banco de dados não foi recebida do sistema.")) &&
                     err.contains(QStringLiteral("O relatório não foi aberto: este programa não tem tela")),
                 qPrintable(err));
    }

    void referenceHostCycle_data() { testsupport::addEngineColumn(); }
    void referenceHostCycle() {
        QFETCH(db::Engine, engine);
        QTemporaryDir dir;
        std::unique_ptr<TestDb> pg;
        QStringList args{"--check", "--lib", MOVBANCARIO_PATH, "--language", "3", "--company", "2"};
        if (engine == db::Engine::SQLite) {
            args << "--engine"
                 << "sqlite"
                 << "--db" << dir.filePath("demo-db") << "--create-demo";
        } else {
            pg = TestDb::create(engine, true);
            args << "--engine"
                 << "postgresql"
                 << "--db" << pg->settings().conninfo;
        }
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MB_SETTINGS", dir.filePath("none.ini"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.start(MBHOST_PATH, args);
        QVERIFY(process.waitForFinished(120000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        QVERIFY2(process.exitCode() == 0 && out.contains("mbhost check: OK"), qPrintable(out));
    }
};

// A host that hands over nothing and asks for the modal report, then releases the library:
// with --no-screen-calls a host without a screen, with --no-application-calls one without
// any Qt application; the tests above read their error output. The host ends as its second
// argument says: "unload" (LibExit, dlclose), "exit" (LibExit only), "no-release" (neither).
int callsThatCannotBeShown(const char *ending) {
    void *lib = dlopen(MOVBANCARIO_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return 2;
    reinterpret_cast<decltype(&DBSync)>(dlsym(lib, "DBSync"))(nullptr, nullptr, nullptr);
    reinterpret_cast<decltype(&Ex_F_RResumoEmpenhoBancario)>(dlsym(lib, "Ex_F_RResumoEmpenhoBancario"))(nullptr, 1);
    if (qstrcmp(ending, "no-release") != 0)
        reinterpret_cast<decltype(&LibExit)>(dlsym(lib, "LibExit"))();
    if (qstrcmp(ending, "unload") == 0)
        dlclose(lib);
    return 0;
}

int main(int argc, char **argv) {
    if (argc > 1 && qstrcmp(argv[1], "--no-screen-calls") == 0) {
        QApplication app(argc, argv);
        return callsThatCannotBeShown("unload");
    }
    if (argc > 2 && qstrcmp(argv[1], "--no-application-calls") == 0)
        return callsThatCannotBeShown(argv[2]);
    QApplication app(argc, argv);
    TestExports test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_exports.moc"
