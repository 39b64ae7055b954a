// mbbench_find: finding a text in the preview of the bank movement report of a generated host
// database (the volume databases of volume.h), the pages prepared as the preview prepares them.
//
//   mbbench_find [--engine sqlite|postgresql] [--rows 1000000] [--runs 5]
//
// Filters as mbbench_reportpdf (every movement up to 2026-12-31, portrait layout). Once the
// pages are made, the viewer finds, each --runs times:
//   - forward from the first page, a text whose first match is on the last page;
//   - backward from the last page, a text whose first match going back is on the first page;
//   - a text that no page holds (every page searched, then round again to the page shown).
// Each find ends with its page shown and painted. Prints the pages, the bytes of the pages'
// searchable texts, whether they are in a temporary file, the median and the slowest find of
// each kind in milliseconds, and the peak resident memory before and after the finds.
#include "bench/benchutil.h"
#include "bench/volume.h"
#include "common/textfold.h"
#include "data/Statements.h"
#include "database/database.h"
#include "database/query.h"
#include "engine/report.h"
#include "engine/viewer/viewer.h"
#include "forms/querypipeline.h"
#include "reports/ConsultaRelatorio.h"
#include "reports/LayoutsRelatorio.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

// The lines of a page's searchable text, longest first.
QList<QByteArray> linesOf(const rpt::PageStore &store, size_t page) {
    QList<QByteArray> lines = store.pageText(page).split('\n');
    lines.removeAll(QByteArray());
    std::stable_sort(lines.begin(), lines.end(),
                     [](const QByteArray &a, const QByteArray &b) { return a.size() > b.size(); });
    return lines;
}

// A text of page `page` that a find from the other end meets first on that page.
QByteArray firstMetOn(const rpt::PageStore &store, size_t page, bool backward) {
    const size_t last = store.size() - 1;
    for (const QByteArray &line : linesOf(store, page)) {
        rpt::TextHit hit;
        const bool found = backward ? store.findTextBackward(line, last, std::numeric_limits<qint64>::max(), 0, hit)
                                    : store.findText(line, 0, 0, last, hit);
        if (found && hit.page == page)
            return line;
    }
    throw std::runtime_error("no text of that page is met first there");
}

struct Timing {
    std::vector<double> ms;
    double median() {
        std::sort(ms.begin(), ms.end());
        return ms.empty() ? 0 : ms[ms.size() / 2];
    }
    double slowest() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// One find from the page `from`, timed to its page painted; checks where it ended.
double timedFind(rpt::Viewer &viewer, const QByteArray &text, bool backward, int from, int expectedPage,
                 rpt::FindResult expected) {
    viewer.clearFind();
    viewer.gotoPage(from);
    rpt::FindResult result = rpt::FindResult::Searching;
    const auto c = QObject::connect(&viewer, &rpt::Viewer::findFinished, [&result](rpt::FindResult r) { result = r; });
    QElapsedTimer t;
    t.start();
    viewer.find(QString::fromUtf8(text), backward);
    viewer.pageView()->viewport()->grab();
    const double ms = t.nsecsElapsed() / 1e6;
    QObject::disconnect(c);
    if (result != expected || viewer.absolutePageNo() != expectedPage)
        throw std::runtime_error("a find ended elsewhere than expected");
    return ms;
}

void run(bool postgres, int movements, int runs) {
    auto host = bench::openVolume(postgres, movements);
    db::Database database(QStringLiteral("Data_Base"));
    database.settings().engine = postgres ? db::Engine::PostgreSQL : db::Engine::SQLite;
    if (postgres)
        database.adopt(host->pg());
    else
        database.adopt(host->sqlite());
    {
        reports::FiltrosRelatorio filters;
        filters.dataBase = QDateTime(QDate(2026, 12, 31), QTime(0, 0));
        db::Query query(QStringLiteral("Data_Base"));
        data::useStatement(query, reports::nomeConsultaRelatorio());
        query.beforeOpen = [&filters](db::Query &q) { reports::vincularParametros(q, filters, false); };
        query.setUnidirectional(true);
        QElapsedTimer timer;
        timer.start();
        query.open();
        forms::QueryPipeline rows(query);
        rpt::Report report;
        report.loadLayout(reports::recursoLayout(reports::Layout::Retrato));
        report.setPrintDateTime(QDateTime(QDate(2026, 12, 15), QTime(8, 0)));
        report.setPipeline(&rows);
        reports::CabecalhoRelatorio cabecalho;
        cabecalho.empresa = QStringLiteral("<Todas>");
        cabecalho.dataBase = QDate(2026, 12, 31);
        const reports::OpcoesImpressao opcoes;
        report.onBeforePrint([&] {
            reports::prepararLayout(report, reports::Layout::Retrato, cabecalho, opcoes, [] { return QImage(); });
        });
        reports::ligarSaldos(report, reports::Layout::Retrato);
        if (!report.generate())
            throw std::runtime_error("generation was cancelled");
        query.close();
        const rpt::PageStore &store = report.document().pages;
        std::printf("%s, %d movements: %d pages generated in %.1f s; searchable texts %.1f MiB (%s), pages %.1f "
                    "MiB; peak RSS %.1f MiB\n",
                    postgres ? "postgresql" : "sqlite", movements, report.pageCount(), timer.elapsed() / 1000.0,
                    store.textBytes() / 1048576.0, store.spilled() ? "temporary file" : "memory",
                    store.encodedBytes() / 1048576.0, bench::peakRssMiB());

        rpt::Viewer viewer;
        viewer.resize(1200, 900);
        viewer.setThumbnailsVisible(false);
        viewer.setReport(&report);
        viewer.show();
        QApplication::processEvents();
        const int pages = report.pageCount();
        const QByteArray onLast = firstMetOn(store, size_t(pages - 1), false);
        const QByteArray onFirst = firstMetOn(store, 0, true);
        const QByteArray nowhere = app::foldText(QStringLiteral("texto que nenhuma página tem"));
        const double before = bench::peakRssMiB();
        Timing forward, backward, none;
        for (int i = 0; i < runs; ++i) {
            forward.ms.push_back(timedFind(viewer, onLast, false, 1, pages, rpt::FindResult::Found));
            backward.ms.push_back(timedFind(viewer, onFirst, true, pages, 1, rpt::FindResult::Found));
            none.ms.push_back(timedFind(viewer, nowhere, false, 1, 1, rpt::FindResult::NotFound));
        }
        std::printf("find forward, page 1 to the last page (\"%s\"): median %.1f ms, slowest %.1f ms\n",
                    onLast.constData(), forward.median(), forward.slowest());
        std::printf("find backward, last page to page 1 (\"%s\"): median %.1f ms, slowest %.1f ms\n",
                    onFirst.constData(), backward.median(), backward.slowest());
        std::printf("find a text no page holds: median %.1f ms, slowest %.1f ms\n", none.median(), none.slowest());
        std::printf("peak RSS before the finds %.1f MiB, after %.1f MiB (%d runs)\n", before, bench::peakRssMiB(),
                    runs);
    }
    database.detach();
}

} // namespace

int main(int argc, char **argv) {
    bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    bench::numbersWithPoint();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Finding a text in the preview of the bank movement report."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("engine"), QStringLiteral("sqlite or postgresql."), QStringLiteral("engine"),
         QStringLiteral("sqlite")},
        {QStringLiteral("rows"), QStringLiteral("Generated movements of the volume database."), QStringLiteral("n"),
         QStringLiteral("1000000")},
        {QStringLiteral("runs"), QStringLiteral("Finds of each kind."), QStringLiteral("n"), QStringLiteral("5")},
    });
    parser.process(app);
    try {
        run(parser.value(QStringLiteral("engine")) == QLatin1String("postgresql"),
            parser.value(QStringLiteral("rows")).toInt(), qMax(1, parser.value(QStringLiteral("runs")).toInt()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mbbench_find: %s\n", e.what());
        return 1;
    }
    return 0;
}
