// mbbench_start: how long a host waits for the library, from dlopen to the report window on
// screen, the way a host starts it: the library loaded, the connection handed over (DBSync),
// the bank movement report window opened modeless and shown.
//
//   mbbench_start [--db FOLDER] [--host-window] [--first-open] [--lib PATH]
//
// The host's side (its application, its demo database on SQLite, its session parameter rows)
// is ready before the clock starts; with --host-window the host has also shown a window of
// its own, as a host that is up has. Prints the milliseconds of dlopen, DBSync and the window
// shown (exposed on the offscreen or real screen), and their sum. One load per process: run
// the program several times for a median.
//
// --first-open: then the first open of a lookup (the ledger account's lookup button of the
// report window, clicked) and of the error dialog (a hand-over without a connection), each
// from the click or the call until its window is exposed; each is closed once seen.
// --lib: another build of the library (the one of this tree by default).
#include "hostdb/connection.h"
#include "hostdb/hostdb.h"
#include "movbancario.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <clocale>

#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <memory>

namespace {

using DBSyncFn = decltype(&DBSync);
using ReportFn = decltype(&Ex_F_RResumoEmpenhoBancario);
using LibExitFn = decltype(&LibExit);

// The library's top-level window that appeared since before, once it is exposed; null while
// none is.
QWidget *shownWindow(const QList<QWidget *> &before) {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!before.contains(w) && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed())
            return w;
    return nullptr;
}

// Runs open (which returns once the window it opens has closed) and returns the milliseconds
// from its start until a top-level window not shown before is exposed, which is then closed;
// -1 when none was within 10 s. A window made hidden beforehand counts once shown.
double firstOpen(const std::function<void()> &open) {
    QList<QWidget *> before;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            before.append(w);
    QElapsedTimer clock;
    double seen = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget *w = shownWindow(before)) {
            seen = clock.nsecsElapsed() / 1e6;
            watch.stop();
            w->close();
        } else if (clock.elapsed() > 10000) {
            watch.stop();
        }
    });
    watch.start(0);
    clock.start();
    open();
    return seen;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C"); // figures with a decimal point whatever the locale
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions(
        {{QStringLiteral("db"), QStringLiteral("Folder of the SQLite host database."), QStringLiteral("folder"),
          QStringLiteral("/tmp/mbbench_start_db")},
         {QStringLiteral("host-window"),
          QStringLiteral("The host shows a window of its own before it loads the library.")},
         {QStringLiteral("first-open"), QStringLiteral("Then the first open of a lookup and of the error dialog.")},
         {QStringLiteral("lib"), QStringLiteral("The library to load."), QStringLiteral("path"),
          QStringLiteral(MOVBANCARIO_PATH)}});
    parser.process(app);

    const QString folder = parser.value(QStringLiteral("db"));
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("korva.db"))))
        hostdb::createSqlite(folder);
    hostdb::SessionOptions session;
    session.company = 1;
    session.user = QStringLiteral("BENCH");
    std::unique_ptr<hostdb::Connection> db = hostdb::Connection::openSqlite(folder, session);
    db->writeSessionParameters(
        {{QStringLiteral("LANGUAGE"), QStringLiteral("1")}, {QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1")}});
    // A host that is up already has shown its own window (its style and platform window in
    // use; an empty window draws no text, so the fonts are still the library's to open).
    std::unique_ptr<QWidget> hostWindow;
    if (parser.isSet(QStringLiteral("host-window"))) {
        hostWindow = std::make_unique<QWidget>();
        hostWindow->setWindowTitle(QStringLiteral("host"));
        hostWindow->resize(400, 300);
        hostWindow->show();
        while (!hostWindow->windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const QList<QWidget *> before = QApplication::topLevelWidgets();

    QElapsedTimer clock;
    clock.start();
    void *lib = dlopen(QFile::encodeName(parser.value(QStringLiteral("lib"))).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "mbbench_start: %s\n", dlerror());
        return 1;
    }
    auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(lib, "DBSync"));
    auto report = reinterpret_cast<ReportFn>(dlsym(lib, "Ex_F_RResumoEmpenhoBancario"));
    auto libExit = reinterpret_cast<LibExitFn>(dlsym(lib, "LibExit"));
    if (!dbSync || !report || !libExit) {
        std::fprintf(stderr, "mbbench_start: an entry point is missing\n");
        return 1;
    }
    const double loaded = clock.nsecsElapsed() / 1e6;
    dbSync(nullptr, db->handle(), nullptr);
    const double synced = clock.nsecsElapsed() / 1e6;
    report(nullptr, 0);
    QWidget *window = nullptr;
    while (!(window = shownWindow(before)) && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double shown = clock.nsecsElapsed() / 1e6;
    if (!window) {
        std::fprintf(stderr, "mbbench_start: no window shown within 10 s\n");
        return 1;
    }
    std::printf("dlopen %.1f ms, DBSync %.1f ms, window shown %.1f ms; total %.1f ms (%s)\n", loaded, synced - loaded,
                shown - synced, shown, qPrintable(window->windowTitle()));

    if (parser.isSet(QStringLiteral("first-open"))) {
        auto *lookupButton = window->findChild<QAbstractButton *>(QStringLiteral("SpeedButton8"));
        if (!lookupButton) {
            std::fprintf(stderr, "mbbench_start: the report window has no lookup button SpeedButton8\n");
            return 1;
        }
        const double lookup = firstOpen([&] { lookupButton->click(); });
        // Without a connection the hand-over fails, and the error dialog says so.
        const double error = firstOpen([&] { dbSync(nullptr, nullptr, nullptr); });
        std::printf("first open: lookup %.1f ms, error dialog %.1f ms\n", lookup, error);
    }

    window->close();
    QCoreApplication::processEvents();
    libExit();
    dlclose(lib);
    return 0;
}
