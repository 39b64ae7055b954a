// mbbench_reportpdf: the bank movement report itself, from a generated host database to a
// PDF file, the way the batch run writes it (reports/RelatorioLote.cpp): the report statement
// bound from the filters and streamed, the layout with its print preparation and balances.
//
//   mbbench_reportpdf [--engine sqlite|postgresql] [--rows 100000] [--layout portrait|landscape]
//                     [--period open|month|day] [--out FILE.pdf] [--no-pdf] [--items FILE]
//                     [--preview] [--query-only]
//
// Filters: every origin, every company and account; the period of bench::periodFilters
// (default "open": no period, base date 2026-12-31, after the last generated movement). Prints rows, pages, text items, the seconds of generation and
// of the PDF, and the peak resident memory after each step.
//   --items FILE  also records the text items of the pages for mbbench_floor (not timed);
//   --query-only  reads the report statement to its last row through the database layer,
//                 every value of every row, and stops (mbbench_floor --no-pdf is its floor);
//   --preview     shows the prepared pages in the report viewer, jumps to the last page and
//                 back to the first, timing each paint, and checks the last page shows the
//                 grand total and its page number.
#include "bench/benchutil.h"
#include "bench/textitems.h"
#include "bench/volume.h"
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
#include <QFileInfo>
#include <QScrollBar>

#include <cstdio>
#include <stdexcept>

namespace {

struct Options {
    bool postgres = false;
    int rows = 100000;
    reports::Layout layout = reports::Layout::Retrato;
    QString out;
    bool pdf = true;
    QString items;
    bool preview = false;
    bool queryOnly = false;
    QString period = QStringLiteral("open");
};

// The header the batch run would print for these filters.
reports::CabecalhoRelatorio header() {
    reports::CabecalhoRelatorio c;
    c.empresa = QStringLiteral("<Todas>");
    c.dataBase = QDate(2026, 12, 31);
    c.grupo = QStringLiteral("< Todos >");
    c.contaContabil = QStringLiteral("< Todos >");
    c.contaCorrente = QStringLiteral("Conta Corrente: 0 - <Todas>");
    c.usuario = QStringLiteral("BENCH");
    return c;
}

// Paints the current page of the viewer as the screen would; returns the milliseconds.
double paintViewer(rpt::Viewer &viewer) {
    QElapsedTimer t;
    t.start();
    viewer.pageView()->viewport()->grab();
    return t.nsecsElapsed() / 1e6;
}

// Jumps to the last page and back, timing the paints, and checks the last page.
void preview(rpt::Report &report) {
    rpt::Viewer viewer;
    viewer.resize(1200, 900);
    viewer.setThumbnailsVisible(false);
    viewer.setReport(&report);
    viewer.show();
    QApplication::processEvents();
    const double first = paintViewer(viewer);
    QElapsedTimer t;
    t.start();
    viewer.lastPage();
    const double last = paintViewer(viewer);
    const double jump = t.nsecsElapsed() / 1e6;
    const int shown = viewer.absolutePageNo();
    viewer.firstPage();
    const double back = paintViewer(viewer);
    std::printf("preview: first page %.1f ms; to the last page (%d of %d) and painted in %.1f ms (paint %.1f ms); "
                "back to the first %.1f ms\n",
                first, shown, report.pageCount(), jump, last, back);
    // The last page holds the summary band and "Página n de n".
    const int n = report.pageCount();
    const rpt::Document &doc = report.document();
    const rpt::PreparedPage page = doc.pages[size_t(n - 1)];
    bool total = false, number = false;
    for (const rpt::Primitive &p : page.prims) {
        const QString text = doc.textOf(p, n - 1);
        total = total || text == QLatin1String("Total");
        number = number || text == QStringLiteral("Página %1 de %1").arg(n);
    }
    std::printf("preview: last page %s the grand total and %s its page number\n", total ? "shows" : "LACKS",
                number ? "shows" : "LACKS");
    if (!total || !number || shown != n || viewer.absolutePageNo() != 1)
        throw std::runtime_error("the last page is not what the report prepared");
}

void run(const Options &o) {
    auto host = bench::openVolume(o.postgres, o.rows);
    db::Database database(QStringLiteral("Data_Base"));
    database.settings().engine = o.postgres ? db::Engine::PostgreSQL : db::Engine::SQLite;
    if (o.postgres)
        database.adopt(host->pg());
    else
        database.adopt(host->sqlite());
    std::printf("peak RSS before the report: %.1f MiB\n", bench::peakRssMiB());
    {
        const reports::FiltrosRelatorio filters = bench::periodFilters(o.period);
        QElapsedTimer timer;
        timer.start();
        db::Query query(QStringLiteral("Data_Base"));
        data::useStatement(query, reports::nomeConsultaRelatorio());
        query.beforeOpen = [&filters](db::Query &q) { reports::vincularParametros(q, filters, false); };
        query.setUnidirectional(true);
        query.open();
        const double opened = timer.nsecsElapsed() / 1e9;
        if (o.queryOnly) {
            // Every value of every row, as the report's pipeline reads them.
            qint64 rows = 0, touched = 0;
            const int fields = query.fieldCount();
            for (; !query.eof(); query.next(), ++rows)
                for (int f = 0; f < fields; ++f)
                    touched += query.field(f).isNull() ? 0 : 1;
            std::printf(
                "query: %lld rows (%lld values) to the last row in %.4f s (opened in %.4f s), peak RSS %.1f MiB\n",
                static_cast<long long>(rows), static_cast<long long>(touched), timer.nsecsElapsed() / 1e9, opened,
                bench::peakRssMiB());
            query.close();
            database.detach();
            return;
        }
        forms::QueryPipeline rows(query);
        rpt::Report report;
        report.loadLayout(reports::recursoLayout(o.layout));
        report.setPrintDateTime(QDateTime(QDate(2026, 12, 15), QTime(8, 0))); // the same pages run after run
        report.setPipeline(&rows);
        const reports::CabecalhoRelatorio cabecalho = header();
        const reports::OpcoesImpressao opcoes;
        const QImage logo = QImage::fromData(hostdb::demoLogo(1));
        report.onBeforePrint(
            [&] { reports::prepararLayout(report, o.layout, cabecalho, opcoes, [&] { return logo; }); });
        reports::ligarSaldos(report, o.layout);
        if (!report.generate())
            throw std::runtime_error("generation was cancelled");
        const double generated = timer.elapsed() / 1000.0;
        query.close();
        const qint64 count = report.findItem(QStringLiteral("ppDBCalcLinhas"))
                                 ? report.item(QStringLiteral("ppDBCalcLinhas"))->value().toLongLong()
                                 : -1;
        std::printf("engine %s: %lld rows, %d pages; query opened in %.2f s, generated in %.2f s, peak RSS %.1f MiB\n",
                    o.postgres ? "postgresql" : "sqlite", static_cast<long long>(count), report.pageCount(), opened,
                    generated, bench::peakRssMiB());
        if (o.pdf) {
            timer.restart();
            report.exportPreparedPagesToPdf(o.out);
            std::printf("PDF %.2f s (%s, %.1f MiB), peak RSS %.1f MiB\n", timer.elapsed() / 1000.0, qPrintable(o.out),
                        QFileInfo(o.out).size() / 1048576.0, bench::peakRssMiB());
        }
        if (o.preview)
            preview(report);
        if (!o.items.isEmpty()) {
            const qint64 n = bench::writeTextItems(report, o.items);
            std::printf("%lld text items written to %s\n", static_cast<long long>(n), qPrintable(o.items));
        }
    }
    database.detach();
}

} // namespace

int main(int argc, char **argv) {
    bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    bench::numbersWithPoint();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The bank movement report from a generated host database to PDF."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("engine"), QStringLiteral("sqlite or postgresql."), QStringLiteral("engine"),
         QStringLiteral("sqlite")},
        {QStringLiteral("rows"), QStringLiteral("Generated movements of the volume database."), QStringLiteral("n"),
         QStringLiteral("100000")},
        {QStringLiteral("layout"), QStringLiteral("portrait or landscape."), QStringLiteral("layout"),
         QStringLiteral("portrait")},
        {QStringLiteral("out"), QStringLiteral("PDF file to write."), QStringLiteral("file"),
         QStringLiteral("/tmp/mbbench_reportpdf.pdf")},
        {QStringLiteral("no-pdf"), QStringLiteral("Generate only.")},
        {QStringLiteral("items"), QStringLiteral("Record the pages' text items for mbbench_floor."),
         QStringLiteral("file")},
        {QStringLiteral("preview"), QStringLiteral("Jump to the last page in the viewer and check it.")},
        {QStringLiteral("query-only"), QStringLiteral("Read the report statement to its last row, and stop.")},
        {QStringLiteral("period"), QStringLiteral("open, month or day."), QStringLiteral("period"),
         QStringLiteral("open")},
    });
    parser.process(app);
    Options o;
    o.postgres = parser.value(QStringLiteral("engine")) == QLatin1String("postgresql");
    o.rows = parser.value(QStringLiteral("rows")).toInt();
    o.layout = parser.value(QStringLiteral("layout")) == QLatin1String("landscape") ? reports::Layout::Paisagem
                                                                                    : reports::Layout::Retrato;
    o.out = parser.value(QStringLiteral("out"));
    o.pdf = !parser.isSet(QStringLiteral("no-pdf"));
    o.items = parser.value(QStringLiteral("items"));
    o.preview = parser.isSet(QStringLiteral("preview"));
    o.queryOnly = parser.isSet(QStringLiteral("query-only"));
    o.period = parser.value(QStringLiteral("period"));
    try {
        run(o);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mbbench_reportpdf: %s\n", e.what());
        return 1;
    }
    return 0;
}
