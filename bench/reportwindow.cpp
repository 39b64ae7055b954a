// mbbench_reportwindow: the report window's preview over a large volume of bank movements,
// as a user runs it: the preview button, the progress of the generation, and its cancel.
//
//   mbbench_reportwindow [--engine sqlite|postgresql] [--rows N] [--cancel-after MS]
//                        [--period open|month|day]
//
// The host database is the shared volume database of N generated movements (volume.h),
// adopted as "Data_Base" the way the host hands it over; the window keeps its defaults (the
// session's company, every origin, no period, today as the base date: mbbench_floor
// --company 1 reads the same rows), or with --period takes every company and the period and
// base date of bench::periodFilters (the rows of mbbench_reportpdf --period). Two runs of the
// preview: one generated to its end (rows, pages, seconds to the progress dialog, to the
// preview showing its first page and to the last page, peak memory), one cancelled from its
// progress dialog after MS milliseconds (seconds until the generation stopped; a negative MS
// leaves it out). The rows stream: memory follows the pages.
#include "bench/benchutil.h"
#include "bench/volume.h"
#include "common/guard.h"
#include "common/messages.h"
#include "database/database.h"
#include "engine/report.h"
#include "engine/viewer/viewer.h"
#include "forms/U_Preview.h"
#include "hostdb/connection.h"
#include "hostdb/hostdb.h"
#include "reports/Controles.h"
#include "reports/U_RResumoEmpenhoBancario.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

struct Options {
    bool postgres = false;
    int rows = 100000;
    int cancelAfterMs = 1500;
    QString period; // empty: the window's defaults
};

struct Run {
    double toProgress = -1;  // seconds from the click to the progress dialog
    double toFirstPage = -1; // seconds from the click to the preview showing its first page
    double toEnd = -1;       // seconds from the click to the end of the generation
    double afterCancel = -1; // seconds from the cancel to the end of the generation
    int pages = 0;
    bool generated = false;
};

// One preview from the window's button; cancelAfterMs < 0 lets it run to its end.
Run preview(TF_RResumoEmpenhoBancario &window, int cancelAfterMs) {
    Run run;
    QElapsedTimer clock;
    QElapsedTimer cancelClock;
    bool cancelled = false;
    // The first page is on screen when the viewer paints with a page to show (seen as the
    // paint comes, whatever runs the event loop then).
    struct FirstPaint : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject *o, QEvent *e) override {
            if (e->type() == QEvent::Paint && F_Preview && o == F_Preview->ppViewer1)
                onPaint();
            return false;
        }
    } firstPaint;
    firstPaint.onPaint = [&] {
        rpt::Report *report = F_Preview->ppViewer1->report();
        if (run.toFirstPage < 0 && report && report->pageCount() >= 1)
            run.toFirstPage = clock.elapsed() / 1000.0;
    };
    qApp->installEventFilter(&firstPaint);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!F_Preview)
            return;
        rpt::Report *report = F_Preview->ppViewer1->report();
        auto *progress = F_Preview->findChild<QProgressDialog *>();
        if (progress && progress->isVisible() && run.toProgress < 0)
            run.toProgress = clock.elapsed() / 1000.0;
        if (cancelAfterMs >= 0 && !cancelled && progress && progress->isVisible() && clock.elapsed() >= cancelAfterMs) {
            cancelled = true;
            cancelClock.start();
            progress->cancel();
            return;
        }
        if (report && !report->isGenerating() && (report->isGenerated() || cancelled)) {
            run.toEnd = clock.elapsed() / 1000.0;
            if (cancelled)
                run.afterCancel = cancelClock.elapsed() / 1000.0;
            run.pages = report->pageCount();
            run.generated = report->isGenerated();
            poll.stop();
            F_Preview->close();
        }
    });
    poll.start(10);
    clock.start();
    window.B_Visualiza->click();
    poll.stop();
    qApp->removeEventFilter(&firstPaint);
    return run;
}

} // namespace

int main(int argc, char **argv) {
    bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    bench::numbersWithPoint();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The report window's preview over generated movements."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("engine"), QStringLiteral("sqlite or postgresql."), QStringLiteral("engine"),
         QStringLiteral("sqlite")},
        {QStringLiteral("rows"), QStringLiteral("Generated movements."), QStringLiteral("n"), QStringLiteral("100000")},
        {QStringLiteral("cancel-after"), QStringLiteral("Cancel the second run after this many ms (< 0: none)."),
         QStringLiteral("ms"), QStringLiteral("1500")},
        {QStringLiteral("period"), QStringLiteral("open, month or day, every company (default: the window's)."),
         QStringLiteral("period")},
    });
    parser.process(app);
    Options o;
    o.postgres = parser.value(QStringLiteral("engine")) == QLatin1String("postgresql");
    o.rows = parser.value(QStringLiteral("rows")).toInt();
    o.cancelAfterMs = parser.value(QStringLiteral("cancel-after")).toInt();
    o.period = parser.value(QStringLiteral("period"));
    try {
        auto host = bench::openVolume(o.postgres, o.rows);
        db::Database database(QStringLiteral("Data_Base"));
        database.settings().engine = o.postgres ? db::Engine::PostgreSQL : db::Engine::SQLite;
        if (o.postgres)
            database.adopt(host->pg());
        else
            database.adopt(host->sqlite());
        QStringList messages;
        app::setMessageResponder([&](const app::MessageRecord &r) {
            messages << r.text;
            return int(app::BtnOk);
        });
        app::setExceptionHandler([&](QObject *, const QString &m) { messages << m; });
        {
            auto window = forms::CreateForm<TF_RResumoEmpenhoBancario>();
            window->show();
            if (!o.period.isEmpty()) {
                const reports::FiltrosRelatorio f = bench::periodFilters(o.period);
                window->DBLookupComboBox1->setKeyValue(0);
                if (f.dataInicial.isValid())
                    window->AdrockDateTimeEdit1->setDate(f.dataInicial.date());
                if (f.dataFinal.isValid())
                    window->AdrockDateTimeEdit2->setDate(f.dataFinal.date());
                window->AdrockDateTimeEdit3->setDate(f.dataBase.date());
            }
            const double rssBefore = bench::peakRssMiB();
            const Run full = preview(*window, -1);
            std::printf("engine %s, %d generated movements\n", o.postgres ? "postgresql" : "sqlite", o.rows);
            std::printf("preview: progress shown after %.2f s, first page after %.2f s, %d pages after %.2f s; peak "
                        "RSS %.1f -> %.1f MiB\n",
                        full.toProgress, full.toFirstPage, full.pages, full.toEnd, rssBefore, bench::peakRssMiB());
            if (o.cancelAfterMs >= 0) {
                const Run cut = preview(*window, o.cancelAfterMs);
                std::printf("cancelled after %d ms: generation stopped %.3f s after the cancel, %d pages kept\n",
                            o.cancelAfterMs, cut.afterCancel, cut.pages);
            }
        }
        for (const QString &m : messages)
            std::printf("message: %s\n", qPrintable(m));
        app::clearMessageResponder();
        app::clearExceptionHandler();
        database.detach();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mbbench_reportwindow: %s\n", e.what());
        return 1;
    }
    return 0;
}
