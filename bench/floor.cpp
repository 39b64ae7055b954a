// mbbench_floor: the floor the report benchmarks compare against, what no report engine can
// go below: the report's query read through the database engine's own C API, and the
// report's text items drawn by a bare QPdfWriter.
//
//   mbbench_floor [--engine sqlite|postgresql] [--rows N] [--period open|month|day]
//                 [--form index|scan|short|long|ours|FILE.sql] [--jit on|off] [--work-mem SIZE|server]
//                 [--items FILE] [--out FILE.pdf] [--no-query] [--no-pdf] [--explain] [--hash]
//                 [--company N]
//
// Query: a form of the report statement for the same rows, with the parameter values of the
// batch run for the period (bench::periodFilters; --company keeps one company, as the
// report window's default does), bound and stepped with sqlite3 or libpq (single row mode),
// every value of every row read. The floor of a period is the fastest form we know for it
// (bench/README.md says which). On SQLite "index" and "scan" read the period's movements one
// way, written in: through the index of the date, or in stored order (the report's statement
// decides between the two at run time from the bound dates). On PostgreSQL "short" and "long"
// look the movements up in the tables that link to them one way only, by a probe of an index
// per movement or as the server likes best (see periodTakenAs; the report's statement decides
// from the bound dates). "ours" is the report's statement as it stands; FILE.sql a statement of
// one's own, in the catalogue's dialect with its named parameters. PostgreSQL runs without
// the server's JIT (--jit on keeps the server's setting) and with the memory for sorts the
// layer gives a statement read to its end (--work-mem 32MB; server keeps the server's), as the
// report's cursors do. PDF: the text items that mbbench_reportpdf --items recorded from the
// report's pages, drawn one drawText(point, text) each at the position the report's painter
// computed, in a QPdfWriter of the same resolution and paper.
// --explain prints the chosen form's plan instead of running it: SQLite's EXPLAIN QUERY PLAN,
// PostgreSQL's EXPLAIN (ANALYZE, BUFFERS), which runs the statement on the server.
#include "bench/benchutil.h"
#include "bench/statement.h"
#include "bench/textitems.h"
#include "bench/volume.h"
#include "data/Statements.h"
#include "database/backend.h"
#include "database/database.h"
#include "database/query.h"
#include "reports/ConsultaRelatorio.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace {

// The report's SQLite statement with its period read one way only: the set of the period's
// movements (from "Periodo AS MATERIALIZED (" to the main SELECT, which holds both ways and
// the choice between them) replaced by one that reads them through the index of the date or
// in stored order.
QString periodReadOneWay(const QString &statement, bool throughIndex) {
    const int from = statement.indexOf(QStringLiteral("Periodo AS MATERIALIZED ("));
    const int to = statement.indexOf(QStringLiteral("SELECT G.codigo_grupo_empenho"));
    if (from < 0 || to < from)
        throw std::runtime_error("the report statement has no set of the period's movements to replace");
    const QString plus = throughIndex ? QString() : QStringLiteral("+");
    return statement.left(from) +
           QStringLiteral(R"(Periodo AS MATERIALIZED (
        SELECT M.sequencial_movimento_bancario, M.sequencial_conta_corrente, M.codigo_empresa, M.origem,
               M.documento, M.complemento, M.data, M.valor, M.codigo_empenho, M.codigo_objeto_custo,
               M.codigo_historico, M.id_movimento_contrapartida, E.tipo, E.codigo_especie_movimento
          FROM korva_fin.movimento_bancario M
          JOIN korva_fin.especie_movimento E ON E.codigo_especie_movimento = M.codigo_especie_movimento
         WHERE %1M.data BETWEEN :DATA_INICIAL AND datetime(:DATA_FINAL, '+86399 seconds')
           AND %1M.data <= :data_base
           AND (:conta = 0 OR M.sequencial_conta_corrente = :conta))
)")
               .arg(plus) +
           statement.mid(to);
}

// The report's PostgreSQL statement with its choice between the two ways of looking the
// period's movements up in the tables that link to them made in advance: "short" probes the
// index of each table once per movement (the way of a period under a quarter of the
// movements' span), "long" leaves it to the server, which hashes each table's movement keys
// once when that pays (the way of a longer period). The same rows (--hash shows it).
QString periodTakenAs(const QString &statement, bool shortPeriod) {
    const QString choice = QStringLiteral("(SELECT curto FROM Extensao)");
    if (!statement.contains(choice))
        throw std::runtime_error("the report statement has no choice of the way to look movements up");
    QString out = statement;
    return out.replace(choice, shortPeriod ? QStringLiteral("true") : QStringLiteral("false"));
}

using bench::bindSqlite;
using bench::PgValues;
using bench::Statement;

// The report statement in the engine's positional form and its values, as the database
// layer would send them.
Statement reportStatement(db::Engine engine, const QString &form, const reports::FiltrosRelatorio &filters) {
    db::Query q(QStringLiteral("Data_Base"));
    data::useStatement(q, reports::nomeConsultaRelatorio());
    if (form.endsWith(QLatin1String(".sql"))) {
        QFile file(form);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(("cannot read " + form).toStdString());
        q.setText(QString::fromUtf8(file.readAll()));
    } else if ((form == QLatin1String("short") || form == QLatin1String("long")) && engine == db::Engine::PostgreSQL) {
        q.setText(periodTakenAs(q.text(), form == QLatin1String("short")));
    } else if (form != QLatin1String("ours")) {
        if (engine != db::Engine::SQLite || (form != QLatin1String("index") && form != QLatin1String("scan")))
            throw std::runtime_error(
                "--form is index, scan, ours or a FILE.sql on SQLite, short, long, ours or a FILE.sql on PostgreSQL");
        q.setText(periodReadOneWay(q.text(), form == QLatin1String("index")));
    }
    reports::vincularParametros(q, filters, false);
    return bench::positionalStatement(q, engine);
}

// When the first row came, in seconds from the start of the query, and how long SQLite took
// to prepare the statement (set by the query functions).
double firstRowSeconds = -1;
double preparedSeconds = -1;

// With --hash, every value's text goes into one FNV-1a hash of the rows in their order (a
// NULL as a byte of its own), so that two forms can be shown to give the same rows.
bool hashRows = false;
quint64 rowsHash = 14695981039346656037ULL;

void hashValue(const char *text, int size) {
    for (int i = 0; i < size; ++i)
        rowsHash = (rowsHash ^ static_cast<unsigned char>(text[i])) * 1099511628211ULL;
    rowsHash = (rowsHash ^ (text ? 0x1eU : 0x1fU)) * 1099511628211ULL;
}

// Steps the statement with sqlite3 and reads every value. Returns rows read.
qint64 querySqlite(sqlite3 *handle, const Statement &s, qint64 &bytes, const QElapsedTimer &clock) {
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(handle, s.sql.constData(), int(s.sql.size()), &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(handle));
    preparedSeconds = clock.nsecsElapsed() / 1e9;
    bindSqlite(st, s);
    qint64 rows = 0;
    const int columns = sqlite3_column_count(st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (rows++ == 0)
            firstRowSeconds = clock.nsecsElapsed() / 1e9;
        for (int c = 0; c < columns && hashRows; ++c) {
            const char *t = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
            hashValue(t, t ? sqlite3_column_bytes(st, c) : 0);
        }
        for (int c = 0; c < columns && !hashRows; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: bytes += sqlite3_column_int64(st, c) & 1; break;
            case SQLITE_FLOAT: bytes += sqlite3_column_double(st, c) > 0; break;
            case SQLITE_NULL: break;
            default: sqlite3_column_text(st, c); bytes += sqlite3_column_bytes(st, c);
            }
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(handle));
    return rows;
}

// Runs the statement with libpq in single-row mode and reads every value. Returns rows read.
qint64 queryPostgres(PGconn *conn, const Statement &s, qint64 &bytes, const QElapsedTimer &clock) {
    const PgValues values(s);
    if (!PQsendQueryParams(conn, s.sql.constData(), values.count(), nullptr, values.pointers.data(), nullptr, nullptr,
                           0))
        throw std::runtime_error(PQerrorMessage(conn));
    PQsetSingleRowMode(conn);
    qint64 rows = 0;
    QByteArray error;
    while (PGresult *r = PQgetResult(conn)) {
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_SINGLE_TUPLE) {
            if (rows++ == 0)
                firstRowSeconds = clock.nsecsElapsed() / 1e9;
            const int columns = PQnfields(r);
            for (int c = 0; c < columns; ++c)
                if (!PQgetisnull(r, 0, c)) {
                    const char *t = PQgetvalue(r, 0, c);
                    bytes += PQgetlength(r, 0, c);
                    if (hashRows)
                        hashValue(t, PQgetlength(r, 0, c));
                } else if (hashRows) {
                    hashValue(nullptr, 0);
                }
        } else if (status != PGRES_TUPLES_OK) {
            error = PQresultErrorMessage(r);
        }
        PQclear(r);
    }
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    return rows;
}

// Prints the rows of an EXPLAIN statement: SQLite's plan as its tree of details, PostgreSQL's
// as the server writes it.
void printPlan(bool postgres, hostdb::Connection &host, const Statement &s) {
    if (postgres) {
        const PgValues values(s);
        PGresult *r = PQexecParams(host.pg(), s.sql.constData(), values.count(), nullptr, values.pointers.data(),
                                   nullptr, nullptr, 0);
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        for (int i = 0; ok && i < PQntuples(r); ++i)
            std::printf("%s\n", PQgetvalue(r, i, 0));
        const std::string error = ok ? std::string() : PQresultErrorMessage(r);
        PQclear(r);
        if (!ok)
            throw std::runtime_error(error);
        return;
    }
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(host.sqlite(), s.sql.constData(), int(s.sql.size()), &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(host.sqlite()));
    bindSqlite(st, s);
    QHash<int, int> depth; // a node's id -> its depth
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int id = sqlite3_column_int(st, 0);
        const int d = depth.value(sqlite3_column_int(st, 1), -1) + 1;
        depth.insert(id, d);
        std::printf("%*s%s\n", 2 * d, "", reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
    }
    sqlite3_finalize(st);
}

// Draws the recorded text items into a PDF. Returns the items drawn; pages in *pages.
qint64 drawItems(const QString &itemsFile, const QString &out, int *pages) {
    bench::TextItemReader reader(itemsFile);
    const QSizeF mm = reader.pageSizeMm();
    const bool landscape = mm.width() > mm.height();
    QPdfWriter writer(out);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(
        QPageSize(landscape ? mm.transposed() : mm, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
        landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error(("cannot write " + out).toStdString());
    std::vector<bench::TextItem> items;
    qint64 count = 0;
    *pages = 0;
    while (reader.nextPage(items)) {
        if ((*pages)++ > 0)
            writer.newPage();
        int font = -1;
        for (const bench::TextItem &t : items) {
            if (t.font != font) {
                font = t.font;
                painter.setFont(reader.fonts()[font]);
            }
            painter.drawText(t.at, t.text);
        }
        count += qint64(items.size());
    }
    painter.end();
    return count;
}

} // namespace

int main(int argc, char **argv) {
    bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    bench::numbersWithPoint();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Floor of the report: its query through the C API, its text through a bare QPdfWriter."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("engine"), QStringLiteral("sqlite or postgresql."), QStringLiteral("engine"),
         QStringLiteral("sqlite")},
        {QStringLiteral("rows"), QStringLiteral("Generated movements of the volume database."), QStringLiteral("n"),
         QStringLiteral("100000")},
        {QStringLiteral("items"), QStringLiteral("Text items recorded by mbbench_reportpdf --items."),
         QStringLiteral("file")},
        {QStringLiteral("out"), QStringLiteral("PDF file to write."), QStringLiteral("file"),
         QStringLiteral("/tmp/mbbench_floor.pdf")},
        {QStringLiteral("no-query"), QStringLiteral("Skip the query.")},
        {QStringLiteral("no-pdf"), QStringLiteral("Skip the PDF.")},
        {QStringLiteral("period"), QStringLiteral("open, month or day."), QStringLiteral("period"),
         QStringLiteral("open")},
        {QStringLiteral("form"),
         QStringLiteral("index, scan (SQLite), short, long (PostgreSQL), ours or a statement FILE.sql."),
         QStringLiteral("form"), QStringLiteral("ours")},
        {QStringLiteral("work-mem"), QStringLiteral("PostgreSQL: work_mem of the session, or server."),
         QStringLiteral("size"), QStringLiteral("32MB")},
        {QStringLiteral("jit"), QStringLiteral("PostgreSQL: the server's JIT on or off."), QStringLiteral("jit"),
         QStringLiteral("off")},
        {QStringLiteral("explain"), QStringLiteral("Print the statement's plan instead of the figures.")},
        {QStringLiteral("hash"), QStringLiteral("Hash every value of the rows (slower) and print the hash.")},
        {QStringLiteral("company"), QStringLiteral("Only this company (0: all)."), QStringLiteral("code"),
         QStringLiteral("0")},
    });
    parser.process(app);
    const bool postgres = parser.value(QStringLiteral("engine")) == QLatin1String("postgresql");
    const int movements = parser.value(QStringLiteral("rows")).toInt();
    hashRows = parser.isSet(QStringLiteral("hash"));
    try {
        QElapsedTimer timer;
        if (!parser.isSet(QStringLiteral("no-query"))) {
            auto host = bench::openVolume(postgres, movements);
            db::Database database(QStringLiteral("Data_Base"));
            database.settings().engine = postgres ? db::Engine::PostgreSQL : db::Engine::SQLite;
            if (postgres)
                database.adopt(host->pg());
            else
                database.adopt(host->sqlite());
            reports::FiltrosRelatorio filters = bench::periodFilters(parser.value(QStringLiteral("period")));
            filters.empresa = parser.value(QStringLiteral("company")).toDouble();
            Statement s = reportStatement(postgres ? db::Engine::PostgreSQL : db::Engine::SQLite,
                                          parser.value(QStringLiteral("form")), filters);
            // The server compiling the statement (JIT) costs more than it saves at these sizes; the
            // report's own cursors are declared without it, and the floor goes without it too.
            if (postgres && parser.value(QStringLiteral("jit")) == QLatin1String("off"))
                host->exec(QStringLiteral("SET jit = off"));
            if (postgres && parser.value(QStringLiteral("work-mem")) != QLatin1String("server"))
                host->exec(QStringLiteral("SELECT set_config('work_mem', $1, false)"),
                           {parser.value(QStringLiteral("work-mem"))});
            if (parser.isSet(QStringLiteral("explain"))) {
                s.sql.prepend(postgres ? "EXPLAIN (ANALYZE, BUFFERS) " : "EXPLAIN QUERY PLAN ");
                printPlan(postgres, *host, s);
                database.detach();
                return 0;
            }
            timer.start();
            qint64 bytes = 0;
            const qint64 rows =
                postgres ? queryPostgres(host->pg(), s, bytes, timer) : querySqlite(host->sqlite(), s, bytes, timer);
            std::printf("query: %lld rows (%lld bytes of text) in %.4f s, the first after %.4f s\n",
                        static_cast<long long>(rows), static_cast<long long>(bytes), timer.nsecsElapsed() / 1e9,
                        firstRowSeconds);
            if (preparedSeconds >= 0)
                std::printf("prepared in %.4f s\n", preparedSeconds);
            if (hashRows)
                std::printf("rows' hash %016llx\n", static_cast<unsigned long long>(rowsHash));
            database.detach();
        }
        if (!parser.isSet(QStringLiteral("no-pdf"))) {
            if (!parser.isSet(QStringLiteral("items")))
                throw std::runtime_error("--items FILE is needed for the PDF (or --no-pdf)");
            timer.start();
            int pages = 0;
            const qint64 items =
                drawItems(parser.value(QStringLiteral("items")), parser.value(QStringLiteral("out")), &pages);
            std::printf("pdf: %lld text items on %d pages in %.2f s\n", static_cast<long long>(items), pages,
                        timer.elapsed() / 1000.0);
        }
        std::printf("peak RSS %.1f MiB\n", bench::peakRssMiB());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mbbench_floor: %s\n", e.what());
        return 1;
    }
    return 0;
}
