// mbbench_cancel: the report window's preview while the report's statement runs on a large
// volume, as a user meets it: the time from the click to the statement's progress window, and
// from its Cancel to the end of the statement (the click returning, the connection free).
//
//   mbbench_cancel [--engine sqlite|postgresql] [--rows 100000] [--cancel-after 2000] [--runs 5]
//                  [--in-transaction]
//
// The host database is the shared volume database (volume.h), built once and reused. Each run
// clicks "Visualiza" with every movement up to 2026-12-31 asked for, and presses Cancel in
// the progress window once the click is --cancel-after milliseconds old. With
// --in-transaction the host holds a transaction open meanwhile (rolled back at the end).
#include "bench/benchutil.h"
#include "bench/volume.h"
#include "common/guard.h"
#include "common/messages.h"
#include "database/database.h"
#include "engine/report.h"
#include "engine/viewer/viewer.h"
#include "forms/U_Preview.h"
#include "reports/Controles.h"
#include "reports/U_RResumoEmpenhoBancario.h"
#include "widgets/statementwait.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Run {
    double toWindow = -1;    // ms from the click to the progress window
    double afterCancel = -1; // ms from Cancel to the end of the run
    bool previewShown = false;
};

// One click of the preview button, cancelled from the progress window after cancelAfterMs.
Run run(TF_RResumoEmpenhoBancario &window, int cancelAfterMs) {
    Run r;
    QElapsedTimer click;
    QElapsedTimer cancel;
    widgets::StatementWait::setWatcher([&](QDialog *progress) {
        if (r.toWindow < 0)
            r.toWindow = click.nsecsElapsed() / 1e6;
        if (!cancel.isValid() && click.elapsed() >= cancelAfterMs) {
            cancel.start();
            if (auto *b = progress->findChild<QPushButton *>(widgets::StatementWait::cancelButtonName()))
                b->click();
        }
    });
    // A statement that ended before the Cancel opens the preview: it is closed while no
    // generation runs in it, so that the run ends (and says so) instead of waiting there.
    QTimer closePreview;
    QObject::connect(&closePreview, &QTimer::timeout, [] {
        if (F_Preview && F_Preview->isVisible() && F_Preview->ppViewer1->report() &&
            !F_Preview->ppViewer1->report()->isGenerating())
            F_Preview->close();
    });
    closePreview.start(50);
    click.start();
    window.B_Visualiza->click();
    closePreview.stop();
    if (cancel.isValid())
        r.afterCancel = cancel.nsecsElapsed() / 1e6;
    r.previewShown = !cancel.isValid();
    widgets::StatementWait::setWatcher({});
    return r;
}

double median(std::vector<double> v) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    bench::numbersWithPoint();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Click to progress window, Cancel to the statement's end."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("engine"), QStringLiteral("sqlite or postgresql."), QStringLiteral("engine"),
         QStringLiteral("sqlite")},
        {QStringLiteral("rows"), QStringLiteral("Generated movements."), QStringLiteral("n"), QStringLiteral("100000")},
        {QStringLiteral("cancel-after"), QStringLiteral("Cancel once the click is this many ms old."),
         QStringLiteral("ms"), QStringLiteral("2000")},
        {QStringLiteral("runs"), QStringLiteral("Runs."), QStringLiteral("n"), QStringLiteral("5")},
        {QStringLiteral("in-transaction"), QStringLiteral("The host holds a transaction open meanwhile.")},
    });
    parser.process(app);
    const bool postgres = parser.value(QStringLiteral("engine")) == QLatin1String("postgresql");
    const int rows = parser.value(QStringLiteral("rows")).toInt();
    const int cancelAfter = parser.value(QStringLiteral("cancel-after")).toInt();
    const int runs = qMax(1, parser.value(QStringLiteral("runs")).toInt());
    const bool inTransaction = parser.isSet(QStringLiteral("in-transaction"));
    try {
        auto host = bench::openVolume(postgres, rows);
        db::Database database(QStringLiteral("Data_Base"));
        database.settings().engine = postgres ? db::Engine::PostgreSQL : db::Engine::SQLite;
        if (postgres)
            database.adopt(host->pg());
        else
            database.adopt(host->sqlite());
        QStringList messages;
        app::setMessageResponder([&](const app::MessageRecord &m) {
            messages << m.text;
            return int(app::BtnOk);
        });
        app::setExceptionHandler([&](QObject *, const QString &m) { messages << m; });
        if (inTransaction)
            host->exec(QStringLiteral("BEGIN"));
        std::vector<double> toWindow, afterCancel;
        int previews = 0;
        {
            auto window = forms::CreateForm<TF_RResumoEmpenhoBancario>();
            window->show();
            window->AdrockDateTimeEdit3->setDate(QDate(2026, 12, 31));
            for (int i = 0; i < runs; ++i) {
                const Run r = run(*window, cancelAfter);
                std::printf("run %d: progress window %.1f ms after the click; statement ended %.1f ms after "
                            "Cancel%s\n",
                            i + 1, r.toWindow, r.afterCancel, r.previewShown ? " (it ended before the cancel)" : "");
                std::fflush(stdout);
                if (r.toWindow >= 0)
                    toWindow.push_back(r.toWindow);
                if (r.afterCancel >= 0)
                    afterCancel.push_back(r.afterCancel);
                previews += r.previewShown ? 1 : 0;
                if (F_Preview)
                    F_Preview->close();
            }
        }
        if (inTransaction)
            host->exec(QStringLiteral("ROLLBACK"));
        std::printf("engine %s, %d movements%s, %d runs: click -> progress window median %.1f ms (max %.1f); "
                    "Cancel -> statement's end median %.1f ms (max %.1f)\n",
                    postgres ? "postgresql" : "sqlite", rows, inTransaction ? ", in the host's transaction" : "", runs,
                    median(toWindow), toWindow.empty() ? -1 : *std::max_element(toWindow.begin(), toWindow.end()),
                    median(afterCancel),
                    afterCancel.empty() ? -1 : *std::max_element(afterCancel.begin(), afterCancel.end()));
        for (const QString &m : messages)
            std::printf("message: %s\n", qPrintable(m));
        app::clearMessageResponder();
        app::clearExceptionHandler();
        database.detach();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mbbench_cancel: %s\n", e.what());
        return 1;
    }
    return 0;
}
