// mbbench_period: the report's statement for a month or a day, read through the database layer
// on two volume databases in turn, so that the load of a shared machine weighs on both alike.
//
//   mbbench_period [--period month|day] [--runs 11] [--new-connection] A B
//
// A and B are ENGINE:MOVEMENTS (postgresql:100000, postgresql:1000000, sqlite:1000000): the
// volume databases of volume.h, built first when missing. Each run reads the statement bound
// for the period (bench::periodFilters: every origin, company and account) to its last row
// through the layer, every value of every row, as the report's pipeline reads it (on
// PostgreSQL the cursor the layer declares for a statement read to its end). The runs go
// A B, B A, A B ...: each pair is one A and one B, timed from the query's opening to its last
// row. Per pair it prints both times, their ratio B / A and the ratio per movement of the
// period ((B / B's movements) / (A / A's movements)); then the medians and the spread of the
// ratios, and the load average of the machine before and after. Then, for each PostgreSQL
// side, the statement's plan as the report's cursor runs it (JIT off, work_mem 32 MB):
// EXPLAIN (ANALYZE, BUFFERS) in short, the planning and execution times, every read of a
// table (its way, index, loops, rows and pages in all) and every sort with where it ran;
// the parts of the plan that did not run (the way of the other length of period) left out.
//   --new-connection  each run opens the host's connection anew (as a host does at its
//                     start; the connecting is not timed), so the run is the first statement
//                     of its session; otherwise both connections are opened once, each read
//                     once before the pairs, and kept open.
#include "bench/benchutil.h"
#include "bench/volume.h"
#include "data/Statements.h"
#include "database/database.h"
#include "database/query.h"
#include "reports/ConsultaRelatorio.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

struct Side {
    bool postgres = false;
    int movements = 0;
    QString label;
    qint64 periodMovements = 0; // movements of the period in that database
    qint64 rows = 0;            // rows of the report
    std::unique_ptr<hostdb::Connection> host;
};

Side parseSide(const QString &text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    bool ok = false;
    Side s;
    s.movements = parts.value(1).toInt(&ok);
    if (parts.size() != 2 || !ok || (parts[0] != QLatin1String("postgresql") && parts[0] != QLatin1String("sqlite")))
        throw std::runtime_error("a side is postgresql:MOVEMENTS or sqlite:MOVEMENTS");
    s.postgres = parts[0] == QLatin1String("postgresql");
    s.label = text;
    return s;
}

// Opens the side's volume database as the host opens it (the first time through volume.h,
// which builds it when missing).
void connect(Side &s, bool first) {
    if (s.host)
        return;
    if (first)
        s.host = bench::openVolume(s.postgres, s.movements);
    else if (s.postgres)
        s.host = hostdb::Connection::openPostgres(bench::postgresVolumeConninfo(s.movements));
    else
        s.host = hostdb::Connection::openSqlite(bench::sqliteVolumeFolder(s.movements));
}

// The movements the period selects, whatever their links.
qint64 periodMovements(hostdb::Connection &c, const reports::FiltrosRelatorio &f) {
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QString from =
        f.dataInicial.isValid() ? f.dataInicial.toString(format) : QStringLiteral("0001-01-01 00:00:00");
    const QString to =
        f.dataFinal.isValid() ? f.dataFinal.addSecs(86399).toString(format) : QStringLiteral("9999-12-31 23:59:59");
    return c
        .scalar(QStringLiteral("SELECT count(*) FROM korva_fin.movimento_bancario WHERE data >= $1 AND data <= $2 "
                               "AND data <= $3"),
                {from, to, f.dataBase.toString(format)})
        .toLongLong();
}

// Reads the report's statement to its last row on the side's connection; returns seconds.
double readReport(Side &s, const reports::FiltrosRelatorio &filters) {
    db::Database database(QStringLiteral("Data_Base"));
    database.settings().engine = s.postgres ? db::Engine::PostgreSQL : db::Engine::SQLite;
    if (s.postgres)
        database.adopt(s.host->pg());
    else
        database.adopt(s.host->sqlite());
    QElapsedTimer timer;
    timer.start();
    db::Query query(QStringLiteral("Data_Base"));
    data::useStatement(query, reports::nomeConsultaRelatorio());
    query.beforeOpen = [&filters](db::Query &q) { reports::vincularParametros(q, filters, false); };
    query.setUnidirectional(true);
    query.open();
    qint64 rows = 0, touched = 0;
    const int fields = query.fieldCount();
    for (; !query.eof(); query.next(), ++rows)
        for (int f = 0; f < fields; ++f)
            touched += query.field(f).isNull() ? 0 : 1;
    const double seconds = timer.nsecsElapsed() / 1e9;
    query.close();
    database.detach();
    if (touched == 0 && rows > 0)
        throw std::runtime_error("no value read");
    s.rows = rows;
    return seconds;
}

// Prints the report statement's plan for the period on a PostgreSQL side, run as the
// report's cursor runs it, in short: the times, the reads of tables and the sorts.
void printPlan(Side &s, const reports::FiltrosRelatorio &filters) {
    s.host->exec(QStringLiteral("SET jit = off"));
    s.host->exec(QStringLiteral("SET work_mem = '32MB'"));
    db::Database database(QStringLiteral("Data_Base"));
    database.settings().engine = db::Engine::PostgreSQL;
    database.adopt(s.host->pg());
    QStringList text;
    {
        db::Query query(QStringLiteral("Data_Base"));
        data::useStatement(query, reports::nomeConsultaRelatorio());
        query.setText(QStringLiteral("EXPLAIN (ANALYZE, BUFFERS, FORMAT JSON) ") + query.text());
        reports::vincularParametros(query, filters, false);
        query.open();
        for (; !query.eof(); query.next())
            text << query.field(0).asString();
    }
    database.detach();
    s.host->exec(QStringLiteral("RESET work_mem"));
    s.host->exec(QStringLiteral("RESET jit"));
    const QJsonObject root = QJsonDocument::fromJson(text.join(QLatin1Char('\n')).toUtf8()).array().first().toObject();
    std::printf("plan of %s: planning %.1f ms, execution %.1f ms\n", qPrintable(s.label),
                root.value("Planning Time").toDouble(), root.value("Execution Time").toDouble());
    std::function<void(const QJsonObject &, int)> walk = [&](const QJsonObject &node, int depth) {
        const double loops = node.value("Actual Loops").toDouble();
        if (loops == 0)
            return; // a way the statement did not take (the other length of period)
        const QString type = node.value("Node Type").toString();
        const QString table = node.value("Relation Name").toString();
        const double blocks = node.value("Shared Hit Blocks").toDouble() + node.value("Shared Read Blocks").toDouble();
        if (!table.isEmpty())
            std::printf("  %*s%s %s%s%s: %.0f loops, %.0f rows, %.0f pages\n", 2 * depth, "", qPrintable(type),
                        qPrintable(table), node.contains("Index Name") ? " using " : "",
                        qPrintable(node.value("Index Name").toString()), loops,
                        node.value("Actual Rows").toDouble() * loops, blocks);
        else if (node.contains("Sort Method"))
            std::printf("  %*s%s: %s, %s %.0f kB, %.0f rows\n", 2 * depth, "", qPrintable(type),
                        qPrintable(node.value("Sort Method").toString()),
                        qPrintable(node.value("Sort Space Type").toString()), node.value("Sort Space Used").toDouble(),
                        node.value("Actual Rows").toDouble() * loops);
        for (const QJsonValue &child : node.value("Plans").toArray())
            walk(child.toObject(), depth + (table.isEmpty() && !node.contains("Sort Method") ? 0 : 1));
    };
    walk(root.value("Plan").toObject(), 0);
}

QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    bench::numbersWithPoint();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The report's statement for a period on two volume databases, in turn."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("period"), QStringLiteral("month or day."), QStringLiteral("period"), QStringLiteral("day")},
        {QStringLiteral("runs"), QStringLiteral("Pairs of runs."), QStringLiteral("n"), QStringLiteral("11")},
        {QStringLiteral("new-connection"), QStringLiteral("Open the host's connection anew for every run.")},
    });
    parser.addPositionalArgument(QStringLiteral("A"), QStringLiteral("ENGINE:MOVEMENTS of the first side."));
    parser.addPositionalArgument(QStringLiteral("B"), QStringLiteral("ENGINE:MOVEMENTS of the second side."));
    parser.process(app);
    try {
        if (parser.positionalArguments().size() != 2)
            throw std::runtime_error("two sides are needed: A B");
        Side sides[2] = {parseSide(parser.positionalArguments()[0]), parseSide(parser.positionalArguments()[1])};
        const QString period = parser.value(QStringLiteral("period"));
        const reports::FiltrosRelatorio filters = bench::periodFilters(period);
        const int runs = parser.value(QStringLiteral("runs")).toInt();
        const bool fresh = parser.isSet(QStringLiteral("new-connection"));
        for (Side &s : sides) {
            connect(s, true);
            s.periodMovements = periodMovements(*s.host, filters);
            if (fresh)
                s.host.reset();
            else
                readReport(s, filters); // the warm-up of the kept connection
        }
        std::printf("period %s, %s connection; load average before: %s\n", qPrintable(period),
                    fresh ? "a new" : "a kept", qPrintable(loadAverage()));
        std::vector<double> times[2], ratios, perMovement;
        for (int i = 0; i < runs; ++i) {
            double t[2] = {0, 0};
            for (int k = 0; k < 2; ++k) {
                const int side = (i % 2 == 0) ? k : 1 - k; // A B, then B A
                Side &s = sides[side];
                connect(s, false);
                t[side] = readReport(s, filters);
                if (fresh)
                    s.host.reset();
            }
            times[0].push_back(t[0]);
            times[1].push_back(t[1]);
            ratios.push_back(t[1] / t[0]);
            perMovement.push_back((t[1] / double(sides[1].periodMovements)) /
                                  (t[0] / double(sides[0].periodMovements)));
            std::printf("pair %2d: A %8.2f ms  B %8.2f ms  B/A %.3f  per movement %.3f\n", i + 1, t[0] * 1000,
                        t[1] * 1000, ratios.back(), perMovement.back());
        }
        for (const Side &s : sides)
            std::printf("%s: %lld movements in the period, %lld rows\n", qPrintable(s.label),
                        static_cast<long long>(s.periodMovements), static_cast<long long>(s.rows));
        auto spread = [](const std::vector<double> &v) {
            return QStringLiteral("%1 (%2-%3)")
                .arg(median(v), 0, 'f', 3)
                .arg(*std::min_element(v.begin(), v.end()), 0, 'f', 3)
                .arg(*std::max_element(v.begin(), v.end()), 0, 'f', 3);
        };
        std::printf("median A %.2f ms, B %.2f ms; B/A %s; per movement %s\n", median(times[0]) * 1000,
                    median(times[1]) * 1000, qPrintable(spread(ratios)), qPrintable(spread(perMovement)));
        std::printf("load average after: %s\n", qPrintable(loadAverage()));
        for (Side &s : sides)
            if (s.postgres) {
                connect(s, false);
                printPlan(s, filters);
            }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mbbench_period: %s\n", e.what());
        return 1;
    }
    return 0;
}
