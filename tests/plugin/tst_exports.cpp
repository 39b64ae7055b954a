// The shared library as a host sees it: undecorated C exports, no exception crossing them,
// and the reference host's whole cycle against the real library.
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
        auto host = TestDb::create(engine, false);
        host->exec("INSERT INTO korva.korva_session (name, n_value, c_value) VALUES ('*BDE*LANGUAGE', 1, '2')");
        qputenv("MB_DB_ENGINE", engine == db::Engine::SQLite ? "sqlite" : "postgresql");
        qputenv("MB_SETTINGS", "/nonexistent/movbancario.ini");

        void *lib = dlopen(MOVBANCARIO_PATH, RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(lib, dlerror());
        using DBSyncFn = void (*)(void *, void *, void *);
        using LibExitFn = void (*)();
        auto dbsync = reinterpret_cast<DBSyncFn>(dlsym(lib, "DBSync"));
        auto libexit = reinterpret_cast<LibExitFn>(dlsym(lib, "LibExit"));
        QVERIFY(dbsync);
        QVERIFY(libexit);
        // Nothing of the library's internals is exported.
        QVERIFY(!dlsym(lib, "_ZN6plugin6DBSyncEPv"));

        // A bad handle: the error dialog says so once and the call returns normally.
        QString closedText;
        {
            testsupport::WhenModal closeBox([&](QWidget *w) {
                closedText = textOf(w);
                w->close();
            });
            dbsync(nullptr, nullptr, nullptr);
        }
        QVERIFY2(closedText.contains(QStringLiteral("A conexão com o banco de dados não foi recebida do sistema.")),
                 qPrintable(closedText));

        dbsync(nullptr, host->handle(), nullptr);
        QCOMPARE(host->scalar("SELECT COUNT(*) FROM korva.korva_session").toInt(), 0);
        libexit();
        dlclose(lib);
        QCOMPARE(host->scalar("SELECT 6 * 7").toInt(), 42);
        qunsetenv("MB_DB_ENGINE");
        qunsetenv("MB_SETTINGS");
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
                 << "--db" << dir.filePath("demo-db");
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

QTEST_MAIN(TestExports)
#include "tst_exports.moc"
