// mbbench_origem: "Origem do lançamento" on a large volume, as a user opens it: a double click on
// a detail line of the report's preview until the window stands on the screen with the line's
// bank movement, its sources and its check; against the floor, the same look-ups (the trace's
// two statements for that movement, bound to the same values) through the engine's own client.
//
//   mbbench_origem [--engine sqlite|postgresql] [--rows N] [--period month|day|open]
//                  [--company N] [--lines 15]
//
// The host database is the shared volume database of N generated movements (volume.h),
// adopted as "Data_Base" as the host hands it over. The report window previews the period
// (bench::periodFilters; --company keeps one company, 0 all) to its last page, its pages kept
// as the preview keeps them (encoded, past 8 MiB in temporary files). Then, for --lines detail
// lines spread over the pages, in pairs that take turns going first: ours, the page of the
// line shown, the line double-clicked where it is painted, timed to the window's Show; the
// floor, the statements of that movement prepared, bound and read to their last value with
// sqlite3 or libpq. Prints every pair, the medians, the slowest, and the median of the pairs'
// ratios.
#include "bench/benchutil.h"
#include "bench/statement.h"
#include "bench/volume.h"
#include "common/guard.h"
#include "common/messages.h"
#include "data/Statements.h"
#include "database/backend.h"
#include "database/database.h"
#include "database/query.h"
#include "engine/report.h"
#include "engine/viewer/viewer.h"
#include "forms/U_Preview.h"
#include "lookup/NumEdit.h"
#include "reports/Controles.h"
#include "reports/OrigemLancamento.h"
#include "reports/U_OrigemLancamento.h"
#include "reports/U_RResumoEmpenhoBancario.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

using bench::Statement;

Statement traceStatement(db::Engine engine, const QString &name, qint64 movement, const reports::FiltrosRelatorio &f) {
    db::Query q(QStringLiteral("Data_Base"));
    data::useStatement(q, name);
    if (name == reports::nomeConsultaOrigemLinhas())
        reports::vincularOrigem(q, movement, f, false);
    else
        q.param(QStringLiteral("movimento")).setInteger(movement);
    return bench::positionalStatement(q, engine);
}

// Prepares, binds and steps the statement with sqlite3, every value read. Returns the rows.
int readSqlite(sqlite3 *handle, const Statement &s) {
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(handle, s.sql.constData(), int(s.sql.size()), &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(handle));
    bench::bindSqlite(st, s);
    int rows = 0, rc;
    qint64 sink = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            if (sqlite3_column_type(st, c) != SQLITE_NULL) {
                sqlite3_column_text(st, c);
                sink += sqlite3_column_bytes(st, c);
            }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(handle));
    return rows + int(sink & 0);
}

// Sends the statement with libpq and reads every value. Returns the rows.
int readPostgres(PGconn *conn, const Statement &s) {
    const bench::PgValues values(s);
    PGresult *r =
        PQexecParams(conn, s.sql.constData(), values.count(), nullptr, values.pointers.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const std::string e = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(e);
    }
    qint64 sink = 0;
    for (int row = 0; row < PQntuples(r); ++row)
        for (int c = 0; c < PQnfields(r); ++c)
            if (!PQgetisnull(r, row, c))
                sink += PQgetlength(r, row, c) + (PQgetvalue(r, row, c)[0] & 0);
    const int rows = PQntuples(r);
    PQclear(r);
    return rows + int(sink & 0);
}

double median(std::vector<double> v) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Watches for the trace window's Show and closes it once it stands.
struct ShowWatch : QObject {
    QElapsedTimer *clock = nullptr;
    double shownMs = -1;
    QString key;
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Show) {
            if (auto *w = qobject_cast<TF_OrigemLancamento *>(o)) {
                shownMs = clock->nsecsElapsed() / 1e6;
                key = w->L_Chave->text();
                QTimer::singleShot(0, w, [w] { w->close(); });
            }
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv) {
    bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    bench::numbersWithPoint();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("From a double click on a line of the preview to its origin."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("engine"), QStringLiteral("sqlite or postgresql."), QStringLiteral("engine"),
         QStringLiteral("sqlite")},
        {QStringLiteral("rows"), QStringLiteral("Generated movements."), QStringLiteral("n"),
         QStringLiteral("1000000")},
        {QStringLiteral("period"), QStringLiteral("open, month or day."), QStringLiteral("period"),
         QStringLiteral("month")},
        {QStringLiteral("company"), QStringLiteral("Company of the report (0: all)."), QStringLiteral("n"),
         QStringLiteral("1")},
        {QStringLiteral("lines"), QStringLiteral("Lines double-clicked (pairs)."), QStringLiteral("n"),
         QStringLiteral("15")},
    });
    parser.process(app);
    const bool postgres = parser.value(QStringLiteral("engine")) == QLatin1String("postgresql");
    const int movements = parser.value(QStringLiteral("rows")).toInt();
    const int lines = qMax(1, parser.value(QStringLiteral("lines")).toInt());
    const int company = parser.value(QStringLiteral("company")).toInt();
    try {
        const reports::FiltrosRelatorio period = bench::periodFilters(parser.value(QStringLiteral("period")));
        auto host = bench::openVolume(postgres, movements);
        const db::Engine engine = postgres ? db::Engine::PostgreSQL : db::Engine::SQLite;
        db::Database database(QStringLiteral("Data_Base"));
        database.settings().engine = postgres ? db::Engine::PostgreSQL : db::Engine::SQLite;
        if (postgres) {
            database.adopt(host->pg());
            host->exec(QStringLiteral("SET jit = off")); // as the layer's cursors run
        } else {
            database.adopt(host->sqlite());
        }
        QStringList messages;
        app::setMessageResponder([&](const app::MessageRecord &r) {
            messages << r.text;
            return int(app::BtnOk);
        });
        app::setExceptionHandler([&](QObject *, const QString &m) { messages << m; });

        std::vector<double> ours, floor, ratios;
        int pages = 0;
        bool spilled = false;
        {
            auto window = forms::CreateForm<TF_RResumoEmpenhoBancario>();
            window->show();
            window->DBLookupComboBox1->setKeyValue(company);
            window->AdrockDateTimeEdit1->setDate(period.dataInicial.date());
            window->AdrockDateTimeEdit2->setDate(period.dataFinal.date());
            window->AdrockDateTimeEdit3->setDate(period.dataBase.date());
            reports::FiltrosRelatorio filters = window->filtros();
            QElapsedTimer clock;
            ShowWatch watch;
            watch.clock = &clock;
            QString failure;
            // Double-clicks lines spread over the report's pages, in pairs with the floor.
            auto measure = [&](rpt::Report &report_) {
                rpt::Report *report = &report_;
                pages = report->pageCount();
                spilled = report->document().pages.spilled();
                rpt::Viewer *viewer = F_Preview->ppViewer1;
                qApp->installEventFilter(&watch);
                for (int i = 0; i < lines; ++i) {
                    // The middle detail line of a page spread over the report.
                    const int page = int((qint64(pages) * (2 * i + 1)) / (2 * lines));
                    std::vector<rpt::RowHit> details;
                    for (const rpt::RowHit &h : report->document().rowsOn(page))
                        if (h.kind == rpt::BandKind::Detail)
                            details.push_back(h);
                    if (details.empty())
                        continue;
                    const rpt::RowHit line = details[details.size() / 2];
                    const qint64 movement = line.keys.value(0).toLongLong();
                    auto runOurs = [&] {
                        viewer->gotoPage(page + 1);
                        auto onScreen = [viewer](const QPointF &mm) {
                            const QPointF o = viewer->pageMm(QPointF(0, 0)), u = viewer->pageMm(QPointF(100, 100)) - o;
                            return QPointF((mm.x() - o.x()) * 100 / u.x(), (mm.y() - o.y()) * 100 / u.y());
                        };
                        viewer->verticalScrollBar()->setValue(viewer->verticalScrollBar()->value() +
                                                              int(onScreen(line.rect.center()).y()) -
                                                              viewer->viewportHeight() / 2);
                        const QPointF at = onScreen(QPointF(line.rect.left() + 30, line.rect.center().y()));
                        QWidget *area = viewer->pageView()->viewport();
                        QMouseEvent press(QEvent::MouseButtonPress, at, area->mapToGlobal(at), Qt::LeftButton,
                                          Qt::LeftButton, Qt::NoModifier);
                        QMouseEvent release(QEvent::MouseButtonRelease, at, area->mapToGlobal(at), Qt::LeftButton,
                                            Qt::NoButton, Qt::NoModifier);
                        QMouseEvent twice(QEvent::MouseButtonDblClick, at, area->mapToGlobal(at), Qt::LeftButton,
                                          Qt::LeftButton, Qt::NoModifier);
                        QApplication::sendEvent(area, &press);
                        QApplication::sendEvent(area, &release);
                        watch.shownMs = -1;
                        clock.start();
                        QApplication::sendEvent(area, &twice); // returns once the window has closed
                        if (watch.shownMs < 0 || watch.key != QString::number(movement))
                            throw std::runtime_error("the trace window did not show the line's movement");
                        return watch.shownMs;
                    };
                    auto runFloor = [&] {
                        const Statement m =
                            traceStatement(engine, reports::nomeConsultaOrigemMovimento(), movement, filters);
                        const Statement l =
                            traceStatement(engine, reports::nomeConsultaOrigemLinhas(), movement, filters);
                        QElapsedTimer t;
                        t.start();
                        int rows = 0;
                        if (postgres)
                            rows = readPostgres(host->pg(), m) + readPostgres(host->pg(), l);
                        else
                            rows = readSqlite(host->sqlite(), m) + readSqlite(host->sqlite(), l);
                        const double ms = t.nsecsElapsed() / 1e6;
                        if (rows < 2)
                            throw std::runtime_error("the floor read no line of the movement");
                        return ms;
                    };
                    double a, b;
                    if (i % 2 == 0) {
                        a = runOurs();
                        b = runFloor();
                    } else {
                        b = runFloor();
                        a = runOurs();
                    }
                    ours.push_back(a);
                    floor.push_back(b);
                    ratios.push_back(a / b);
                    std::printf("line on page %d, movement %lld: ours %.1f ms, floor %.2f ms, ratio %.1f\n", page + 1,
                                static_cast<long long>(movement), a, b, a / b);
                    std::fflush(stdout);
                }
            };
            QTimer poll;
            bool done = false;
            QElapsedTimer generation;
            double madeIn = -1;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (done || !F_Preview || !F_Preview->isVisible())
                    return;
                rpt::Report *report = F_Preview->ppViewer1->report();
                if (!report || report->isGenerating() || !report->isGenerated())
                    return;
                done = true;
                madeIn = generation.elapsed() / 1000.0;
                poll.stop();
                try { // nothing may leave a Qt event
                    measure(*report);
                } catch (const std::exception &e) {
                    failure = QString::fromUtf8(e.what());
                }
                qApp->removeEventFilter(&watch);
                F_Preview->close();
            });
            poll.start(20);
            generation.start();
            window->B_Visualiza->click();
            poll.stop();
            if (!failure.isEmpty())
                throw std::runtime_error(failure.toStdString());
            std::printf("engine %s, %d generated movements, %d pages (%s), preview made in %.1f s\n",
                        postgres ? "postgresql" : "sqlite", movements, pages,
                        spilled ? "in temporary files" : "in memory", madeIn);
        }
        if (!ours.empty())
            std::printf("double click to the window shown: median %.1f ms, slowest %.1f ms; floor (the two "
                        "statements through the engine's client): median %.2f ms, slowest %.2f ms; ratio median %.1f "
                        "(%zu pairs); peak RSS %.1f MiB\n",
                        median(ours), *std::max_element(ours.begin(), ours.end()), median(floor),
                        *std::max_element(floor.begin(), floor.end()), median(ratios), ours.size(),
                        bench::peakRssMiB());
        for (const QString &m : messages)
            std::printf("message: %s\n", qPrintable(m));
        app::clearMessageResponder();
        app::clearExceptionHandler();
        database.detach();
        if (ours.empty())
            return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mbbench_origem: %s\n", e.what());
        return 1;
    }
    return 0;
}
