// The launch of the report window, on both engines: the three-hour clock rule of the modal
// run, modeless windows beside the host's loop, a fresh window per call, a failed clock
// read, and the export as a host calls it in the real library.
#include "tests/reports/tst_reportwindow_support.h"

#include "movbancario.h"
#include "plugin/Library.h"
#include "plugin/Relatorio.h"

#include <QLabel>
#include <dlfcn.h>

using namespace wintest;

namespace {

// Runs a launch; the report window that shows modally meanwhile is recorded and closed.
QPointer<TF_RResumoEmpenhoBancario> lancarModal(const std::function<void()> &launch, bool *shown) {
    QPointer<TF_RResumoEmpenhoBancario> seen;
    *shown = false;
    const auto t = quando(
        qApp, [] { return qobject_cast<TF_RResumoEmpenhoBancario *>(QApplication::activeModalWidget()) != nullptr; },
        [&] {
            seen = qobject_cast<TF_RResumoEmpenhoBancario *>(QApplication::activeModalWidget());
            *shown = seen && seen->isVisible() && F_RResumoEmpenhoBancario == seen;
            if (seen)
                seen->close();
        },
        20000);
    launch();
    parar(t);
    return seen;
}

// Report windows still alive (of this program's copy of the library code).
int janelasVivas() {
    int n = 0;
    for (QWidget *w : QApplication::allWidgets())
        n += qobject_cast<TF_RResumoEmpenhoBancario *>(w) ? 1 : 0;
    return n;
}

} // namespace

class TstLaunch : public QObject {
    Q_OBJECT
    Ambiente amb;

    TestDb &db() {
        QFETCH_GLOBAL(db::Engine, engine);
        return amb.usar(engine);
    }

private slots:
    void initTestCase_data() { testsupport::addEngineColumn(); }
    void initTestCase() { amb.iniciar(); }
    void cleanupTestCase() { amb.encerrar(); }
    void init() { db().setServerClock(QDateTime()); }

    // The rule itself: at most three hours apart either way, exactly three hours passing.
    void clockTolerance_data() {
        QTest::addColumn<qint64>("serverAheadMs");
        QTest::addColumn<bool>("ok");
        const qint64 h3 = 3 * 3600 * 1000;
        QTest::newRow("same") << qint64(0) << true;
        QTest::newRow("3 h ahead") << h3 << true;
        QTest::newRow("3 h and 1 ms ahead") << h3 + 1 << false;
        QTest::newRow("3 h behind") << -h3 << true;
        QTest::newRow("3 h and 1 ms behind") << -h3 - 1 << false;
    }
    void clockTolerance() {
        QFETCH(qint64, serverAheadMs);
        const QDateTime local(QDate(2026, 12, 15), QTime(10, 0));
        QTEST(plugin::relogiosCompativeis(local.addMSecs(serverAheadMs), local), "ok");
    }

    // Modal: the window opens while the server clock is within three hours of the
    // workstation's; otherwise a warning replaces it. Either way it is gone afterwards.
    void modalClockRule_data() {
        QTest::addColumn<int>("serverAheadSecs");
        QTest::addColumn<bool>("opens");
        QTest::newRow("3 h ahead") << 3 * 3600 << true;
        // A minute past the rule, so that the time the window takes to start (seconds on a
        // slow machine) cannot bring the fixed server clock back within it; the exact edge is
        // the rule's own test above.
        QTest::newRow("3 h 1 min ahead") << 3 * 3600 + 60 << false;
        QTest::newRow("3 h 1 min behind") << -(3 * 3600 + 60) << false;
        QTest::newRow("2 h behind") << -2 * 3600 << true;
    }
    void modalClockRule() {
        QFETCH(int, serverAheadSecs);
        QFETCH(bool, opens);
        db().setServerClock(QDateTime::currentDateTime().addSecs(serverAheadSecs));
        bool shown = false;
        lancarModal([] { app::guard(nullptr, [] { plugin::Ex_F_RResumoEmpenhoBancario(true); }); }, &shown);
        QCOMPARE(shown, opens);
        if (opens) {
            QVERIFY(amb.boxes.isEmpty());
        } else {
            QCOMPARE(amb.textos(),
                     QStringList{QStringLiteral("Data/hora do servidor é muito diferente do computador local.")});
            QCOMPARE(amb.boxes.first().icon, app::MsgIcon::Warning);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(janelasVivas(), 0);
        QVERIFY(!F_RResumoEmpenhoBancario);
        QVERIFY(amb.errors.isEmpty());
    }

    // Two modal calls: two windows, each shown and destroyed before its call returns.
    void twoModalCalls() {
        db();
        bool shown1 = false, shown2 = false;
        QPointer<TF_RResumoEmpenhoBancario> first =
            lancarModal([] { plugin::Ex_F_RResumoEmpenhoBancario(true); }, &shown1);
        QVERIFY(shown1);
        QVERIFY(!first);
        QPointer<TF_RResumoEmpenhoBancario> second =
            lancarModal([] { plugin::Ex_F_RResumoEmpenhoBancario(true); }, &shown2);
        QVERIFY(shown2);
        QVERIFY(!second);
        QCOMPARE(janelasVivas(), 0);
        QVERIFY(amb.errors.isEmpty());
    }

    // Modeless: no clock comparison (10 hours apart); the call returns with the window
    // shown; closing it releases it and the host's loop goes on.
    void modelessBesideTheHostLoop() {
        db().setServerClock(QDateTime::currentDateTime().addSecs(10 * 3600));
        plugin::Ex_F_RResumoEmpenhoBancario(false);
        QPointer<TF_RResumoEmpenhoBancario> w = F_RResumoEmpenhoBancario;
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(amb.boxes.isEmpty());

        const bool quitOnLast = QGuiApplication::quitOnLastWindowClosed();
        QGuiApplication::setQuitOnLastWindowClosed(true);
        bool loopWentOn = false;
        QObject during; // the timers below go with it, whenever the loop ends
        QTimer::singleShot(50, &during, [w] {
            if (w)
                w->close();
        });
        QTimer::singleShot(600, &during, [&] {
            loopWentOn = true;
            QCoreApplication::quit();
        });
        QTimer::singleShot(5000, &during, [] { QCoreApplication::quit(); }); // never hang
        QApplication::exec();
        QGuiApplication::setQuitOnLastWindowClosed(quitOnLast);
        QVERIFY2(loopWentOn, "closing the report window ended the host's event loop");
        QVERIFY(!w); // released
        QVERIFY(!F_RResumoEmpenhoBancario);
    }

    // A server clock that cannot be read: the error goes to the caller and no window is
    // left behind, in either mode.
    void failedClockRead_data() {
        QTest::addColumn<bool>("modal");
        QTest::newRow("modal") << true;
        QTest::newRow("modeless") << false;
    }
    void failedClockRead() {
        QFETCH(bool, modal);
        TestDb &t = db();
        if (t.engine() == db::Engine::SQLite)
            t.exec(QStringLiteral("UPDATE temp.korva_sessao SET relogio = 'não é uma data'"));
        else
            t.exec(QStringLiteral("SELECT set_config('korva.relogio', 'não é uma data', false)"));
        bool raised = false;
        try {
            plugin::Ex_F_RResumoEmpenhoBancario(modal);
        } catch (const std::exception &) {
            raised = true;
        }
        QVERIFY(raised);
        QCOMPARE(janelasVivas(), 0);
        QVERIFY(!F_RResumoEmpenhoBancario);
        t.setServerClock(QDateTime());
    }

    // The export in the real library (its test build, told to act as at a screen: the
    // shipped one opens no modal window offscreen), as the host calls it: a failed clock read
    // is shown by the library's error dialog and the call returns; then a modal run opens
    // and closes.
    void exportInTheLibrary() {
        TestDb &t = db();
        qputenv("MB_DB_ENGINE", t.engine() == db::Engine::SQLite ? "sqlite" : "postgresql");
        qputenv("MB_SETTINGS", "/nonexistent/movbancario.ini");
        void *lib = dlopen(PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(lib, dlerror());
        auto atScreen = reinterpret_cast<void (*)(int)>(dlsym(lib, "mb_probe_screen"));
        QVERIFY(atScreen);
        atScreen(1);
        auto dbsync = reinterpret_cast<decltype(&::DBSync)>(dlsym(lib, "DBSync"));
        auto report =
            reinterpret_cast<decltype(&::Ex_F_RResumoEmpenhoBancario)>(dlsym(lib, "Ex_F_RResumoEmpenhoBancario"));
        auto libexit = reinterpret_cast<decltype(&::LibExit)>(dlsym(lib, "LibExit"));
        QVERIFY(dbsync && report && libexit);
        dbsync(nullptr, t.handle(), nullptr);

        auto reportWindows = [] {
            int n = 0;
            for (QWidget *w : QApplication::allWidgets())
                n += w->objectName() == QLatin1String("F_RResumoEmpenhoBancario") ? 1 : 0;
            return n;
        };
        // Closes every modal window that shows during a call; records their names.
        auto calling = [&](unsigned char modal) {
            testsupport::ModalCloser closer;
            report(nullptr, modal);
            return closer.closed;
        };

        if (t.engine() == db::Engine::SQLite)
            t.exec(QStringLiteral("UPDATE temp.korva_sessao SET relogio = 'não é uma data'"));
        else
            t.exec(QStringLiteral("SELECT set_config('korva.relogio', 'não é uma data', false)"));
        const QStringList failed = calling(1);
        QVERIFY2(!failed.isEmpty() && !failed.contains(QStringLiteral("F_RResumoEmpenhoBancario")),
                 qPrintable(failed.join(',')));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(reportWindows(), 0);

        t.setServerClock(QDateTime());
        const QStringList opened = calling(1);
        QCOMPARE(opened, QStringList{QStringLiteral("F_RResumoEmpenhoBancario")});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(reportWindows(), 0);

        libexit();
        dlclose(lib);
        qunsetenv("MB_DB_ENGINE");
        qunsetenv("MB_SETTINGS");
        QCOMPARE(t.scalar(QStringLiteral("SELECT 6 * 7")).toInt(), 42);
    }
};

QTEST_MAIN(TstLaunch)
#include "tst_launch.moc"
