// mbreloadhost: a host that loads, uses and unloads the library many times in one process.
//
//   mbreloadhost --lib PATH --filler PATH --engine sqlite|postgresql --db FOLDER|CONNINFO
//                [--cycles N] [--app widgets|gui|core|none] [--grab FOLDER]
//
// Each cycle: the parameter rows, dlopen, DBSync, the library's windows (the error dialog
// through a refused hand-over, the report window when the library exports it, modeless and
// modal with a lookup from F3, and the lookups of a probe build of the library when it
// exports them), the preview of the report and the release of the library around it (odd
// cycles: the preview and the report window closed, then LibExit and dlclose at once, with
// the preview still waiting for the event loop to delete it; even cycles: LibExit while the
// preview is open, from a timer of the host inside its modal loop), LibExit, dlclose. The
// shipped library runs without a screen (offscreen): a refused hand-over is told on the
// error output and read back through DBSyncStatus, and the report opens modeless only; a
// probe build is told to act as at a screen (mb_probe_screen) and shows its windows. Between cycles another shared library is loaded or
// unloaded, and the pages the last copy left are held until the next copy is loaded, so
// that each copy maps at another address than the one before.
//
// After every unload the host checks that nothing of the library is left in the process:
// the library itself, widgets, children of the application, Qt's metatypes, resources,
// translators, font substitutions, the message handler, the override cursor, pending
// events and timers, SQL functions on the host's SQLite connection; and that the host's
// connection still works.
//
// --app gui|core: the host's application object cannot carry windows. The library must
// refuse with a message and never abort the process. --app none: no application object at
// all; the library brings and takes away its own.
//
// Prints "mbreloadhost: OK ..." and exits 0, or prints what failed and exits 1.
#include "hostdb/connection.h"
#include "hostdb/hostdb.h"
#include "movbancario.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaType>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>
#include <libpq-fe.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

using DBSyncFn = decltype(&DBSync);
using ReportFn = decltype(&Ex_F_RResumoEmpenhoBancario);
using LibExitFn = decltype(&LibExit);
using ProbeLookupFn = int (*)(const char *);
using ProbeErrorFn = void (*)(const char *);
using ProbeScreenFn = void (*)(int);
using SyncStatusFn = decltype(&DBSyncStatus);

struct Options {
    QString lib, filler, engine, db, app = QStringLiteral("widgets"), grab;
    int cycles = 4;
};

QStringList g_failures;

void fail(const QString &what) {
    g_failures << what;
    std::fprintf(stderr, "mbreloadhost: FAILED: %s\n", qPrintable(what));
}

void say(const QString &what) { std::fprintf(stderr, "mbreloadhost: %s\n", qPrintable(what)); }

// The address range of a loaded object, from its program headers.
struct Range {
    quintptr from = 0, to = 0;
    bool contains(const void *p) const { return quintptr(p) >= from && quintptr(p) < to; }
};

Range mappingOf(void *handle) {
    struct link_map *map = nullptr;
    Range r;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return r;
    struct Search {
        const char *name;
        Range range;
    } search{map->l_name, {}};
    dl_iterate_phdr(
        [](struct dl_phdr_info *info, size_t, void *data) {
            auto *s = static_cast<Search *>(data);
            if (!info->dlpi_name || qstrcmp(info->dlpi_name, s->name) != 0)
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const auto &ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD)
                    continue;
                const quintptr from = info->dlpi_addr + ph.p_vaddr;
                const quintptr to = from + ph.p_memsz;
                if (!s->range.from || from < s->range.from)
                    s->range.from = from;
                if (to > s->range.to)
                    s->range.to = to;
            }
            return 1;
        },
        &search);
    return search.range;
}

// The pages of range that nothing else took after the library left them, held without
// access until release(): the next copy of the library cannot map there, whatever the
// filler library took.
class Reservation {
public:
    void reserve(const Range &range) {
        const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
        for (quintptr p = range.from & ~(page - 1); p < range.to; p += page) {
            void *at = mmap(reinterpret_cast<void *>(p), page, PROT_NONE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
            if (at == reinterpret_cast<void *>(p))
                m_pages << p;
            else if (at != MAP_FAILED)
                munmap(at, page); // an old kernel took the address as a hint only
        }
    }
    void release() {
        const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
        for (quintptr p : m_pages)
            munmap(reinterpret_cast<void *>(p), page);
        m_pages.clear();
    }

private:
    QList<quintptr> m_pages;
};

// Ids of the metatypes registered so far (custom ones: from QMetaType::User on).
QList<int> customMetaTypes() {
    QList<int> ids;
    // Asking for an id that is not registered makes Qt warn once: the end of the list.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    for (int id = QMetaType::User + 1; id < QMetaType::User + 100000; ++id) {
        if (!QMetaType::isRegistered(id))
            break;
        ids << id;
    }
    qInstallMessageHandler(previous);
    return ids;
}

// The metatypes whose description lies inside range (names read only while it is mapped).
QStringList metaTypesInside(const Range &range, bool readNames) {
    QStringList found;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    for (int id : customMetaTypes()) {
        const QMetaType t(id);
        if (range.contains(t.iface()))
            found << (readNames ? QStringLiteral("%1 (%2)").arg(QString::fromLatin1(t.name())).arg(id)
                                : QString::number(id));
    }
    qInstallMessageHandler(previous);
    return found;
}

// Runs the event loop for ms milliseconds.
void spin(int ms) {
    if (!QCoreApplication::instance())
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Until stopped, every 40 ms acts on the active modal window: the first action it is given
// for a window, else closing it. Records the windows it closed.
class ModalCloser : public QObject {
public:
    std::function<bool(QWidget *)> first; // returns true when it acted
    QStringList closed;
    QString grabFolder;
    int grabs = 0;

    void start() {
        m_timer.setInterval(40);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }
    void stop() { m_timer.stop(); }

private:
    void tick() {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        if (!m_seen.contains(w)) {
            m_seen.insert(w);
            if (first && first(w))
                return;
        }
        if (!grabFolder.isEmpty())
            w->grab().save(QDir(grabFolder).filePath(QStringLiteral("%1-%2.png").arg(++grabs).arg(w->objectName())));
        m_seen.remove(w); // a window shown again is acted on again
        closed << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
        w->close();
    }
    QTimer m_timer;
    QSet<QWidget *> m_seen;
};

// Keys queued for a widget, as a user's keys reach it.
void queueKey(QWidget *w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1) {
    for (int i = 0; i < times; ++i) {
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, modifiers));
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, modifiers));
    }
}

// A lookup grid in w scrolled to its end (the view asks for more rows as it goes).
bool scrollGrid(QWidget *w) {
    auto *grid = w->findChild<QTableView *>();
    if (!grid)
        return false;
    queueKey(grid, Qt::Key_End, Qt::ControlModifier, 8);
    return true;
}

// What the host knows of its own process before the library comes.
struct Snapshot {
    QSet<QWidget *> widgets;
    QSet<QObject *> appChildren;
    QStringList substitutions;
    QString undoText;
    QStringList resources;

    static Snapshot take() {
        Snapshot s;
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            const auto widgets = QApplication::allWidgets();
            s.widgets = QSet<QWidget *>(widgets.begin(), widgets.end());
            s.substitutions = QFont::substitutions();
        }
        if (QCoreApplication::instance()) {
            const auto children = QCoreApplication::instance()->children();
            s.appChildren = QSet<QObject *>(children.begin(), children.end());
            s.undoText = QCoreApplication::translate("QLineEdit", "&Undo");
        }
        s.resources = QDir(QStringLiteral(":/")).entryList();
        return s;
    }
};

class Host {
public:
    explicit Host(Options o) : m_o(std::move(o)) {}

    int run() {
        openDatabase();
        m_before = Snapshot::take();
        const QtMessageHandler ownHandler = qInstallMessageHandler(nullptr);
        qInstallMessageHandler(ownHandler);
        QSet<quintptr> bases;
        void *filler = nullptr;
        for (int cycle = 1; cycle <= m_o.cycles && g_failures.isEmpty(); ++cycle) {
            const quintptr base = runCycle(cycle, ownHandler);
            if (base)
                bases.insert(base);
            if (qEnvironmentVariableIsSet("MB_RELOAD_TRACE"))
                say(QStringLiteral("cycle %1 at %2").arg(cycle).arg(base, 0, 16));
            // Another library takes the freed place, or gives it back.
            if (!filler) {
                filler = dlopen(m_o.filler.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
                if (!filler)
                    fail(QStringLiteral("the filler library does not load: %1").arg(QString::fromUtf8(dlerror())));
                else if (qEnvironmentVariableIsSet("MB_RELOAD_TRACE"))
                    say(QStringLiteral("filler at %1..%2")
                            .arg(mappingOf(filler).from, 0, 16)
                            .arg(mappingOf(filler).to, 0, 16));
            } else {
                dlclose(filler);
                filler = nullptr;
            }
            m_reservation.reserve(m_lastRange);
        }
        if (filler)
            dlclose(filler);
        if (g_failures.isEmpty() && m_o.cycles >= 3 && bases.size() < 2)
            fail(QStringLiteral("every copy of the library mapped at the same address: the cycles prove nothing"));
        if (!g_failures.isEmpty())
            return 1;
        std::printf("mbreloadhost: OK (%s, %s application, %d cycles, %d addresses)\n", qPrintable(m_o.engine),
                    qPrintable(m_o.app), m_o.cycles, int(bases.size()));
        return 0;
    }

private:
    void openDatabase() {
        hostdb::SessionOptions session;
        session.company = 1;
        session.user = QStringLiteral("RELOAD");
        if (m_o.engine == QLatin1String("postgresql")) {
            m_db = hostdb::Connection::openPostgres(m_o.db, session);
            qputenv("MB_DB_CONNINFO",
                    hostdb::conninfoWithDatabase(m_o.db, QString::fromUtf8(PQdb(m_db->pg())), false).toUtf8());
        } else {
            if (!QFileInfo::exists(QDir(m_o.db).filePath(QStringLiteral("korva.db"))))
                hostdb::createSqlite(m_o.db);
            m_db = hostdb::Connection::openSqlite(m_o.db, session);
            qputenv("MB_DB_FILE", m_db->mainFile().toUtf8());
        }
        qputenv("MB_DB_ENGINE", m_o.engine.toUtf8());
    }

    int parameterRows() {
        return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM korva.korva_session WHERE name LIKE '*BDE*%'"))
            .toInt();
    }

    void writeParameters(int cycle) {
        m_db->writeSessionParameters({{QStringLiteral("LANGUAGE"), QString::number(1 + cycle % 3)},
                                      {QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1")}});
    }

    bool widgets() const { return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr; }

    // One load-use-unload cycle; returns the address the library was mapped at.
    quintptr runCycle(int cycle, QtMessageHandler ownHandler) {
        writeParameters(cycle);
        const bool hadApplication = QCoreApplication::instance() != nullptr;
        void *lib = dlopen(m_o.lib.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            fail(QStringLiteral("dlopen: %1").arg(QString::fromUtf8(dlerror())));
            return 0;
        }
        const Range range = mappingOf(lib);
        m_reservation.release();
        m_lastRange = range;
        auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(lib, "DBSync"));
        auto libExit = reinterpret_cast<LibExitFn>(dlsym(lib, "LibExit"));
        auto report = reinterpret_cast<ReportFn>(dlsym(lib, "Ex_F_RResumoEmpenhoBancario"));
        auto probeLookup = reinterpret_cast<ProbeLookupFn>(dlsym(lib, "mb_probe_lookup"));
        auto probeError = reinterpret_cast<ProbeErrorFn>(dlsym(lib, "mb_probe_error"));
        auto probeScreen = reinterpret_cast<ProbeScreenFn>(dlsym(lib, "mb_probe_screen"));
        auto syncStatus = reinterpret_cast<SyncStatusFn>(dlsym(lib, "DBSyncStatus"));
        if (!dbSync || !libExit || !range.from) {
            fail(QStringLiteral("the library exports no DBSync and LibExit"));
            dlclose(lib);
            return 0;
        }

        if (m_o.app == QLatin1String("widgets") || m_o.app == QLatin1String("none")) {
            if (probeScreen)
                probeScreen(1);
            const Library library{dbSync, report, libExit, probeLookup, probeError, syncStatus, probeScreen != nullptr};
            useLibrary(cycle, library);
        } else {
            // The library refuses this host: the calls return, the rows stay the host's.
            dbSync(nullptr, m_db->handle(), nullptr);
            if (report)
                report(nullptr, 1);
            if (parameterRows() == 0)
                fail(QStringLiteral("a refusing library consumed the parameter rows"));
            m_db->exec(QStringLiteral("DELETE FROM korva.korva_session WHERE name LIKE '*BDE*%'"));
        }
        libExit();

        const QStringList registered = metaTypesInside(range, true);
        if (!registered.isEmpty())
            fail(QStringLiteral("cycle %1: metatypes of the library registered with Qt: %2")
                     .arg(cycle)
                     .arg(registered.join(", ")));
        if (dlclose(lib) != 0)
            fail(QStringLiteral("dlclose: %1").arg(QString::fromUtf8(dlerror())));
        if (void *still = dlopen(m_o.lib.toUtf8().constData(), RTLD_NOW | RTLD_NOLOAD)) {
            dlclose(still);
            fail(QStringLiteral("cycle %1: the library stays loaded after dlclose").arg(cycle));
        }
        checkNothingLeft(cycle, range, hadApplication, ownHandler);
        return range.from;
    }

    // The entry points of one loaded copy of the library.
    struct Library {
        DBSyncFn dbSync;
        ReportFn report;
        LibExitFn libExit;
        ProbeLookupFn probeLookup;
        ProbeErrorFn probeError;
        SyncStatusFn syncStatus;
        bool screen; // acts as at a screen (a probe build); else as without one
    };

    // DBSync, the error dialog, the report window, the probe's lookups, the preview.
    void useLibrary(int cycle, const Library &l) {
        l.dbSync(nullptr, m_db->handle(), nullptr);
        if (parameterRows() != 0)
            fail(QStringLiteral("cycle %1: DBSync left the parameter rows").arg(cycle));
        if (!widgets())
            return;

        ModalCloser closer;
        closer.grabFolder = cycle == 1 ? m_o.grab : QString();
        closer.start();

        // A refused hand-over: its error reaches the error dialog (at a screen) or the error
        // output, and the host reads it back; then the real one again.
        l.dbSync(nullptr, nullptr, nullptr);
        char reason[512] = {};
        if (!l.syncStatus || l.syncStatus(reason, int(sizeof reason)) != 1 || !*reason)
            fail(QStringLiteral("cycle %1: a refused hand-over is not read back").arg(cycle));
        writeParameters(cycle);
        l.dbSync(nullptr, m_db->handle(), nullptr);
        if (l.screen && closer.closed.isEmpty())
            fail(QStringLiteral("cycle %1: a refused hand-over showed no error").arg(cycle));
        if (!l.screen && !closer.closed.isEmpty())
            fail(QStringLiteral("cycle %1: a window waited for a user without a screen: %2")
                     .arg(cycle)
                     .arg(closer.closed.join(", ")));
        if (l.syncStatus && l.syncStatus(reason, int(sizeof reason)) != 0)
            fail(QStringLiteral("cycle %1: the hand-over failed: %2").arg(cycle).arg(QString::fromUtf8(reason)));
        const ReportFn report = l.report;
        const ProbeLookupFn probeLookup = l.probeLookup;
        const ProbeErrorFn probeError = l.probeError;

        if (probeError)
            probeError("Erro provocado pelo teste de recarga.");

        if (report) {
            // Modeless: shown beside the host's windows, then closed by the user.
            report(nullptr, 0);
            spin(100);
            const auto tops = QApplication::topLevelWidgets();
            for (QWidget *w : tops)
                if (w->isVisible() && !m_before.widgets.contains(w))
                    w->close();
            spin(50);
            // Modal, with a lookup from F3 in the focused code field (without a screen the
            // modal window is refused and nothing waits).
            closer.first = [](QWidget *w) {
                if (QWidget *focus = w->focusWidget(); focus && qobject_cast<QLineEdit *>(focus)) {
                    queueKey(focus, Qt::Key_F3);
                    return true;
                }
                return scrollGrid(w);
            };
            const int closedBefore = int(closer.closed.size());
            report(nullptr, 1);
            if (!l.screen && closer.closed.size() != closedBefore)
                fail(QStringLiteral("cycle %1: the modal report opened without a screen").arg(cycle));
        }

        if (probeLookup) {
            closer.first = [](QWidget *w) { return scrollGrid(w); };
            probeLookup("SELECT codigo_empresa AS codigo, razao_social AS nome FROM korva_fis.empresa");
            // A lookup whose rows fail while the user scrolls (inside the host's transaction on
            // PostgreSQL, where rows are computed as they are read).
            if (m_o.engine == QLatin1String("postgresql"))
                m_db->exec(QStringLiteral("BEGIN"));
            probeLookup(
                m_o.engine == QLatin1String("sqlite")
                    ? "SELECT n AS codigo, CASE WHEN n = 400 THEN abs(-9223372036854775807 - 1) ELSE n END AS valor "
                      "FROM (WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 1000) SELECT n FROM c)"
                    : "SELECT n AS codigo, CASE WHEN n = 400 THEN 1 / (n - 400) ELSE n END AS valor "
                      "FROM generate_series(1, 1000) n");
            spin(100);
            if (m_o.engine == QLatin1String("postgresql"))
                m_db->exec(QStringLiteral("ROLLBACK"));
        }
        spin(50);
        if (report)
            previewThenRelease(cycle, l, closer);
        closer.stop();
    }

    // The report window open (modeless; modal at a screen on even cycles), its preview
    // opened by its button. Odd cycles: once the preview has closed, the report window is
    // closed and the cycle goes on to LibExit and dlclose without the event loop running in
    // between. Even cycles: LibExit from the host's timer while the preview is open; the
    // library ends its loops and completes once the call into it has returned (the event loop
    // runs the rest after a handler).
    void previewThenRelease(int cycle, const Library &l, ModalCloser &closer) {
        const bool whileOpen = cycle % 2 == 0;
        const bool modal = whileOpen && l.screen;
        int previews = 0;
        bool releasedInside = false;
        closer.first = [&](QWidget *w) {
            if (w->objectName() == QLatin1String("F_RResumoEmpenhoBancario")) {
                // Queued: a click from inside this timer would keep it from acting in the preview.
                if (auto *button = w->findChild<QAbstractButton *>(QStringLiteral("B_Visualiza")))
                    QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
                return true;
            }
            if (w->objectName() != QLatin1String("F_Preview"))
                return false;
            ++previews;
            if (!whileOpen)
                return false; // closed
            l.libExit();
            releasedInside = true;
            return true;
        };
        if (modal) {
            l.report(nullptr, 1);
        } else {
            l.report(nullptr, 0);
            QWidget *window = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == QLatin1String("F_RResumoEmpenhoBancario"))
                    window = w;
            auto *button = window ? window->findChild<QAbstractButton *>(QStringLiteral("B_Visualiza")) : nullptr;
            if (!button) {
                fail(QStringLiteral("cycle %1: no report window with its preview button").arg(cycle));
                return;
            }
            button->click(); // returns once the preview has closed
            if (!whileOpen)
                window->close();
            else
                spin(50); // what the release left for the event loop
        }
        if (previews != 1)
            fail(QStringLiteral("cycle %1: %2 previews opened instead of one").arg(cycle).arg(previews));
        if (whileOpen && !releasedInside)
            fail(QStringLiteral("cycle %1: the library was not released inside the preview").arg(cycle));
    }

    // Nothing of the library may be left in the process once it is unloaded.
    void checkNothingLeft(int cycle, const Range &range, bool hadApplication, QtMessageHandler ownHandler) {
        // (m_before grows by the objects Qt makes on first use, see below)
        const QString at = QStringLiteral("cycle %1: ").arg(cycle);
        if (!hadApplication) {
            if (QCoreApplication::instance())
                fail(at + QStringLiteral("the library's own application object outlives it"));
        } else {
            const QStringList left = metaTypesInside(range, false);
            if (!left.isEmpty())
                fail(at + QStringLiteral("metatype ids point into the unloaded library: %1").arg(left.join(", ")));
            const Snapshot now = Snapshot::take();
            // An object whose class lives in the unloaded library is read no further than its
            // virtual table's address; any other new object is Qt's and may be named.
            QStringList ours, others;
            auto sort = [&](QObject *o) {
                if (range.contains(*reinterpret_cast<void **>(o)))
                    ours << QStringLiteral("?");
                else
                    others << QString::fromLatin1(o->metaObject()->className()) + QLatin1Char(' ') + o->objectName();
            };
            for (QWidget *w : now.widgets - m_before.widgets)
                sort(w);
            for (QObject *o : now.appChildren - m_before.appChildren)
                sort(o);
            if (!ours.isEmpty())
                fail(at + QStringLiteral("%1 objects of the library outlive it").arg(ours.size()));
            // Qt makes some of its own objects on first use (a gesture manager, the clipboard):
            // after the first cycle they belong to the process; a new one in a later cycle
            // is something the library leaves behind each time.
            if (!others.isEmpty() && cycle == 1) {
                say(QStringLiteral("made by Qt on first use: %1").arg(others.join(", ")));
                m_before.widgets = now.widgets;
                m_before.appChildren = now.appChildren;
            } else if (!others.isEmpty()) {
                fail(at + QStringLiteral("objects left behind: %1").arg(others.join(", ")));
            }
            if (now.substitutions != m_before.substitutions)
                fail(at + QStringLiteral("font substitutions left behind"));
            if (now.undoText != m_before.undoText)
                fail(at + QStringLiteral("a translator left behind"));
            if (widgets() && QGuiApplication::overrideCursor())
                fail(at + QStringLiteral("an override cursor left behind"));
            // Pending events, timers and filters of the library would run now.
            spin(80);
            QCoreApplication::sendPostedEvents();
        }
        const QStringList resources = QDir(QStringLiteral(":/")).entryList();
        if (resources != m_before.resources)
            fail(at + QStringLiteral("resources left registered: %1").arg(resources.join(", ")));
        const QtMessageHandler current = qInstallMessageHandler(ownHandler);
        if (current != ownHandler)
            fail(at + QStringLiteral("the library left its message handler installed"));
        if (m_db->engine() == db::Engine::SQLite) {
            bool refused = false;
            try {
                m_db->scalar(QStringLiteral("SELECT mb_upper('a')"));
            } catch (const std::exception &) {
                refused = true;
            }
            if (!refused)
                fail(at + QStringLiteral("SQL functions of the library left on the host's connection"));
        }
        try {
            m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fis.empresa"));
        } catch (const std::exception &e) {
            fail(at + QStringLiteral("the host's connection fails: %1").arg(QString::fromUtf8(e.what())));
        }
    }

    Options m_o;
    Reservation m_reservation;
    Range m_lastRange;
    std::unique_ptr<hostdb::Connection> m_db;
    Snapshot m_before;
};

Options parse(const QStringList &arguments) {
    QCommandLineParser p;
    p.addOptions({{"lib", "library", "path"},
                  {"filler", "another library", "path"},
                  {"engine", "engine", "name"},
                  {"db", "database", "where"},
                  {"cycles", "cycles", "n"},
                  {"app", "application", "kind"},
                  {"grab", "folder for window pictures", "folder"}});
    p.process(arguments);
    Options o;
    o.lib = p.value("lib");
    o.filler = p.value("filler");
    o.engine = p.value("engine");
    o.db = p.value("db");
    if (p.isSet("cycles"))
        o.cycles = p.value("cycles").toInt();
    if (p.isSet("app"))
        o.app = p.value("app");
    o.grab = p.value("grab");
    return o;
}

QStringList argumentList(int argc, char **argv) {
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

} // namespace

int main(int argc, char **argv) {
    const Options o = parse(argumentList(argc, argv));
    std::unique_ptr<QCoreApplication> app;
    if (o.app == QLatin1String("widgets"))
        app = std::make_unique<QApplication>(argc, argv);
    else if (o.app == QLatin1String("gui"))
        app = std::make_unique<QGuiApplication>(argc, argv);
    else if (o.app == QLatin1String("core"))
        app = std::make_unique<QCoreApplication>(argc, argv);
    try {
        return Host(o).run();
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
        return 1;
    }
}
