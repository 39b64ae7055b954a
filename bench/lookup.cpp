// mbbench_lookup: how long a lookup over a table of many rows takes to show its first
// screen of rows, against the engine's own client reading the same statement with
// "LIMIT <first>" (the floor), and against reading all of them to count them (what a lookup
// grid would pay if it asked for the record count up front).
//
//   mbbench_lookup [--engine sqlite|postgresql|both] [--rows N] [--first K] [--runs R]
//
// The table (codigo primary key, descricao) is made once and reused: SQLite in the folder
// /tmp/mbbench_lookup_sqlite_<N>, PostgreSQL as table mbbench_lookup_<N> on $MB_BENCH_PG.
// Each engine is measured with the connection outside a transaction and inside the host's
// transaction; ours and the floor take turns R times and the medians and the ratio of the
// medians are printed.
#include "bench/benchutil.h"
#include "database/database.h"
#include "database/query.h"
#include "hostdb/connection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace {

QString tableName(int rows) { return QStringLiteral("mbbench_lookup_%1").arg(rows); }

// The lookup's statement over the table.
QString lookupStatement(int rows) {
    return QStringLiteral("SELECT codigo, descricao FROM %1 ORDER BY codigo").arg(tableName(rows));
}

// Makes the table of n rows unless it is there with n rows already.
void ensureTable(hostdb::Connection &host, db::Engine engine, int n) {
    const QString table = tableName(n);
    try {
        if (host.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong() == n)
            return;
    } catch (const std::exception &) {
        // not there yet
    }
    std::printf("making %s (%d rows)...\n", qPrintable(table), n);
    std::fflush(stdout);
    host.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    if (engine == db::Engine::PostgreSQL) {
        host.exec(QStringLiteral("CREATE TABLE %1 (codigo integer PRIMARY KEY, descricao varchar(60))").arg(table));
        host.exec(
            QStringLiteral("INSERT INTO %1 SELECT i, 'Item ' || i FROM generate_series(1, %2) i").arg(table).arg(n));
        host.exec(QStringLiteral("ANALYZE %1").arg(table));
    } else {
        host.exec(QStringLiteral("CREATE TABLE %1 (codigo INTEGER PRIMARY KEY, descricao TEXT)").arg(table));
        host.exec(QStringLiteral("WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < %2) "
                                 "INSERT INTO %1 SELECT i, 'Item ' || i FROM g")
                      .arg(table)
                      .arg(n));
    }
}

// Seconds to open the query and read its first `first` rows (touching their fields).
double timeFirstRows(const QString &sql, int first, int &read) {
    db::Query q(QStringLiteral("Data_Base"));
    q.setText(sql);
    QElapsedTimer timer;
    timer.start();
    q.open();
    read = 0;
    qint64 checksum = 0;
    while (read < first && !q.eof()) {
        checksum += q.field(0).asInteger() + q.field(1).asString().size();
        ++read;
        q.next();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    q.close();
    if (checksum == 0 && read > 0)
        std::printf("(unexpected empty values)\n");
    return seconds;
}

// The floor: the engine's own client runs the statement with LIMIT first and reads every
// value of every row it gives.
double timeFloor(hostdb::Connection &host, db::Engine engine, const QString &sql, int first) {
    const QByteArray text = (sql + QStringLiteral(" LIMIT %1").arg(first)).toUtf8();
    qint64 checksum = 0;
    QElapsedTimer timer;
    timer.start();
    if (engine == db::Engine::PostgreSQL) {
        PGresult *r = PQexecParams(host.pg(), text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            throw std::runtime_error(PQresultErrorMessage(r));
        for (int row = 0; row < PQntuples(r); ++row)
            checksum +=
                QByteArray(PQgetvalue(r, row, 0)).toLongLong() + QString::fromUtf8(PQgetvalue(r, row, 1)).size();
        PQclear(r);
    } else {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(host.sqlite(), text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(host.sqlite()));
        while (sqlite3_step(st) == SQLITE_ROW)
            checksum += sqlite3_column_int64(st, 0) +
                        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))).size();
        sqlite3_finalize(st);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (checksum == 0)
        std::printf("(unexpected empty values)\n");
    return seconds;
}

// Seconds to open the query and count every row with recordCount().
double timeRecordCount(const QString &sql, int &count) {
    db::Query q(QStringLiteral("Data_Base"));
    q.setText(sql);
    QElapsedTimer timer;
    timer.start();
    q.open();
    count = q.recordCount();
    const double seconds = timer.nsecsElapsed() / 1e9;
    q.close();
    return seconds;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Measures one engine, outside and inside a transaction of the host's connection.
void measure(db::Engine engine, int rows, int first, int runs) {
    const QString folder = QDir::temp().filePath(QStringLiteral("mbbench_lookup_sqlite_%1").arg(rows));
    if (engine == db::Engine::SQLite)
        QDir().mkpath(folder);
    std::unique_ptr<hostdb::Connection> host = engine == db::Engine::PostgreSQL
                                                   ? hostdb::Connection::openPostgresRaw(bench::serverConninfo())
                                                   : hostdb::Connection::openSqliteRaw(folder);
    ensureTable(*host, engine, rows);
    const char *name = engine == db::Engine::PostgreSQL ? "postgresql" : "sqlite";
    db::Database database(QStringLiteral("Data_Base"));
    database.settings().engine = engine;
    if (engine == db::Engine::PostgreSQL)
        database.adopt(host->pg());
    else
        database.adopt(host->sqlite());

    const QString sql = lookupStatement(rows);
    for (const bool inTransaction : {false, true}) {
        if (inTransaction)
            host->exec(QStringLiteral("BEGIN"));
        int read = 0;
        std::vector<double> ours, floor;
        timeFirstRows(sql, first, read); // warm-up of both
        timeFloor(*host, engine, sql, first);
        for (int i = 0; i < runs; ++i) {
            ours.push_back(timeFirstRows(sql, first, read));
            floor.push_back(timeFloor(*host, engine, sql, first));
        }
        int count = 0;
        const double tCount = timeRecordCount(sql, count);
        std::printf("%-10s %-15s first %d rows: %7.2f ms   LIMIT %d: %7.2f ms   ratio %.2f   "
                    "recordCount() = %d: %8.1f ms   peak RSS %.0f MiB\n",
                    name, inTransaction ? "in transaction" : "no transaction", read, median(ours) * 1000, first,
                    median(floor) * 1000, median(ours) / median(floor), count, tCount * 1000, bench::peakRssMiB());
        std::fflush(stdout);
        if (inTransaction)
            host->exec(QStringLiteral("ROLLBACK"));
    }
    database.detach();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    bench::numbersWithPoint();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Time to the first rows of a large query against recordCount()."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("engine"), QStringLiteral("sqlite, postgresql or both."), QStringLiteral("engine"),
         QStringLiteral("both")},
        {QStringLiteral("rows"), QStringLiteral("Generated rows."), QStringLiteral("n"), QStringLiteral("1000000")},
        {QStringLiteral("first"), QStringLiteral("Rows read for the first screen."), QStringLiteral("k"),
         QStringLiteral("100")},
        {QStringLiteral("runs"), QStringLiteral("Timed runs of each side."), QStringLiteral("r"), QStringLiteral("21")},
    });
    parser.process(app);

    const QString engine = parser.value(QStringLiteral("engine"));
    if (engine != QLatin1String("sqlite") && engine != QLatin1String("postgresql") && engine != QLatin1String("both")) {
        std::fprintf(stderr, "mbbench_lookup: unknown engine \"%s\"\n", qPrintable(engine));
        return 2;
    }
    bool okRows = false, okFirst = false, okRuns = false;
    const int rows = parser.value(QStringLiteral("rows")).toInt(&okRows);
    const int first = parser.value(QStringLiteral("first")).toInt(&okFirst);
    const int runs = parser.value(QStringLiteral("runs")).toInt(&okRuns);
    if (!okRows || !okFirst || !okRuns || rows < 1 || first < 1 || runs < 1) {
        std::fprintf(stderr, "mbbench_lookup: --rows, --first and --runs need positive numbers\n");
        return 2;
    }
    try {
        if (engine != QLatin1String("postgresql"))
            measure(db::Engine::SQLite, rows, first, runs);
        if (engine != QLatin1String("sqlite"))
            measure(db::Engine::PostgreSQL, rows, first, runs);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mbbench_lookup: %s\n", e.what());
        return 1;
    }
    return 0;
}
