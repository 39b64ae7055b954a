// mbbench_report: a two-group report over a large volume of bank movements, from the
// database through the report engine into a PDF file.
//
//   mbbench_report [--engine sqlite|postgresql] [--rows N] [--out FILE.pdf] [--reuse]
//                  [--db FOLDER] [--pg-name NAME]
//
// The host database is created with N generated movements (SQLite: a folder under /tmp;
// PostgreSQL: a database on the server of $MB_BENCH_PG), or reused as it is with --reuse
// when it exists. Its connection is adopted as "Data_Base" the way the host hands it over,
// the movements are read by a unidirectional query and the report is generated, then
// written. Prints rows, pages, times and the peak resident memory at each step: rows are
// streamed, so memory follows the pages prepared, not the rows read.
#include "engine/report.h"
#include "bench/benchutil.h"
#include "database/database.h"
#include "database/query.h"
#include "forms/querypipeline.h"
#include "hostdb/connection.h"
#include "hostdb/hostdb.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <exception>

namespace {

struct Options {
    bool postgres = false;
    int rows = 50000;
    QString out;
    bool reuse = false;
    QString folder; // SQLite host database folder
    QString pgName; // PostgreSQL database name
};

// Whether the PostgreSQL database `name` exists on the server.
bool postgresDatabaseExists(const QString &server, const QString &name) {
    auto c = hostdb::Connection::openPostgresRaw(server);
    return c->scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = $1"), {name}).isValid();
}

// Creates the host database with the generated movements, or keeps the one there when
// reuse is asked for. Returns the connection the host would open on it.
std::unique_ptr<hostdb::Connection> prepareHostDatabase(const Options &o) {
    hostdb::CreateOptions create;
    create.volumeMovements = o.rows;
    QElapsedTimer timer;
    timer.start();
    if (o.postgres) {
        const QString server = bench::serverConninfo();
        if (o.reuse && postgresDatabaseExists(server, o.pgName)) {
            std::printf("reusing database %s\n", qPrintable(o.pgName));
        } else {
            hostdb::dropPostgres(server, o.pgName);
            hostdb::createPostgres(server, o.pgName, create);
            std::printf("created database %s with %d generated movements in %.2f s\n", qPrintable(o.pgName), o.rows,
                        timer.elapsed() / 1000.0);
        }
        return hostdb::Connection::openPostgres(hostdb::conninfoWithDatabase(server, o.pgName));
    }
    QDir dir(o.folder);
    const bool exists = QFileInfo::exists(dir.filePath(QStringLiteral("main.db")));
    if (o.reuse && exists) {
        std::printf("reusing %s\n", qPrintable(o.folder));
    } else {
        if (exists)
            dir.removeRecursively(); // only a folder that holds a host database
        hostdb::createSqlite(o.folder, create);
        std::printf("created %s with %d generated movements in %.2f s\n", qPrintable(o.folder), o.rows,
                    timer.elapsed() / 1000.0);
    }
    return hostdb::Connection::openSqlite(o.folder);
}

// Generates the report over the adopted connection and writes the PDF.
void run(const Options &o) {
    auto host = prepareHostDatabase(o);
    std::printf("peak RSS after preparing the database: %.1f MiB\n", bench::peakRssMiB());

    db::Database database(QStringLiteral("Data_Base"));
    database.settings().engine = o.postgres ? db::Engine::PostgreSQL : db::Engine::SQLite;
    if (o.postgres)
        database.adopt(host->pg());
    else
        database.adopt(host->sqlite());

    {
        db::Query movements(QStringLiteral("Data_Base"));
        // The day of a movement breaks the inner group (data carries the time of day).
        const QString day = o.postgres ? QStringLiteral("CAST(m.data AS date)") : QStringLiteral("date(m.data)");
        movements.setSql({
            QStringLiteral("SELECT m.sequencial_conta_corrente, %1 AS dia, m.data, m.sequencial_movimento_bancario,")
                .arg(day),
            QStringLiteral("       m.origem, m.documento, m.complemento, m.valor"),
            QStringLiteral("  FROM korva_fin.movimento_bancario m"),
            QStringLiteral(" ORDER BY m.sequencial_conta_corrente, m.data, m.sequencial_movimento_bancario"),
        });
        forms::QueryPipeline pipeline(movements);

        rpt::Report report;
        report.loadLayout(QStringLiteral(":/bench/movements.json"));
        report.setPipeline(&pipeline);
        qint64 rows = 0;
        report.onBandBeforePrint(QStringLiteral("detail"), [&rows] { ++rows; });

        QElapsedTimer timer;
        timer.start();
        if (!report.generate())
            throw std::runtime_error("generation was cancelled");
        const double generation = timer.elapsed() / 1000.0;
        const double rssGenerated = bench::peakRssMiB();
        movements.close();

        timer.restart();
        report.exportPreparedPagesToPdf(o.out);
        const double pdf = timer.elapsed() / 1000.0;

        std::printf("engine %s: %lld rows, %d pages\n", o.postgres ? "postgresql" : "sqlite",
                    static_cast<long long>(rows), report.pageCount());
        std::printf("generation %.2f s, peak RSS %.1f MiB\n", generation, rssGenerated);
        std::printf("PDF %.2f s (%s, %.1f MiB), peak RSS %.1f MiB\n", pdf, qPrintable(o.out),
                    QFileInfo(o.out).size() / 1048576.0, bench::peakRssMiB());
    }
    database.detach();
}

} // namespace

int main(int argc, char **argv) {
    bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    bench::numbersWithPoint();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Report over generated bank movements: times and memory."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("engine"), QStringLiteral("sqlite or postgresql."), QStringLiteral("engine"),
         QStringLiteral("sqlite")},
        {QStringLiteral("rows"), QStringLiteral("Generated movements."), QStringLiteral("n"), QStringLiteral("50000")},
        {QStringLiteral("out"), QStringLiteral("PDF file to write."), QStringLiteral("file"),
         QStringLiteral("/tmp/mbbench_report.pdf")},
        {QStringLiteral("reuse"), QStringLiteral("Use the host database when it exists already.")},
        {QStringLiteral("db"), QStringLiteral("SQLite: host database folder (default /tmp/mbbench_sqlite_<rows>)."),
         QStringLiteral("folder")},
        {QStringLiteral("pg-name"), QStringLiteral("PostgreSQL: database name (default mbbench_<rows>)."),
         QStringLiteral("name")},
    });
    parser.process(app);

    Options o;
    const QString engine = parser.value(QStringLiteral("engine"));
    if (engine != QLatin1String("sqlite") && engine != QLatin1String("postgresql")) {
        std::fprintf(stderr, "mbbench_report: unknown engine \"%s\"\n", qPrintable(engine));
        return 2;
    }
    o.postgres = engine == QLatin1String("postgresql");
    bool ok = false;
    o.rows = parser.value(QStringLiteral("rows")).toInt(&ok);
    if (!ok || o.rows < 0) {
        std::fprintf(stderr, "mbbench_report: --rows needs a number\n");
        return 2;
    }
    o.out = parser.value(QStringLiteral("out"));
    o.reuse = parser.isSet(QStringLiteral("reuse"));
    o.folder = parser.isSet(QStringLiteral("db")) ? parser.value(QStringLiteral("db"))
                                                  : QStringLiteral("/tmp/mbbench_sqlite_%1").arg(o.rows);
    o.pgName = parser.isSet(QStringLiteral("pg-name")) ? parser.value(QStringLiteral("pg-name"))
                                                       : QStringLiteral("mbbench_%1").arg(o.rows);
    try {
        run(o);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mbbench_report: %s\n", e.what());
        return 1;
    }
    return 0;
}
