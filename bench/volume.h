#pragma once
// The generated host databases the benchmarks share: built once per engine and volume, then
// reused by every benchmark run (building 1 000 000 movements takes minutes).
//
//   SQLite:     folder /tmp/mbvol_sqlite_<movements>
//   PostgreSQL: database mbvol_<movements> on the server of $MB_BENCH_PG
//
// A database is reused when it holds at least the movements asked for; otherwise it is
// built again (hostdb::generateVolume over the demo data, default seed).
#include "bench/benchutil.h"
#include "hostdb/connection.h"
#include "hostdb/hostdb.h"
#include "reports/FiltrosRelatorio.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace bench {

// Folder of the SQLite volume database of that many movements.
inline QString sqliteVolumeFolder(int movements) { return QStringLiteral("/tmp/mbvol_sqlite_%1").arg(movements); }
// Name of the PostgreSQL volume database of that many movements.
inline QString postgresVolumeName(int movements) { return QStringLiteral("mbvol_%1").arg(movements); }
// Connection string of the PostgreSQL volume database.
inline QString postgresVolumeConninfo(int movements) {
    return hostdb::conninfoWithDatabase(serverConninfo(), postgresVolumeName(movements));
}

// Whether a host database holds at least `movements` generated movements (the demo data
// adds a few dozen of its own).
inline bool holdsVolume(hostdb::Connection &c, int movements) {
    const QVariant n = c.scalar(QStringLiteral("SELECT count(*) FROM korva_fin.movimento_bancario"));
    return n.isValid() && n.toLongLong() >= movements;
}

// The filters of the report benchmarks for a period of the generated movements (which run
// from 2025-01-01 to 2026-11-30): "open" every movement (no period, base date 2026-12-31),
// "month" October 2026, "day" 15 October 2026. Every origin, company and account. Throws on
// another name.
inline reports::FiltrosRelatorio periodFilters(const QString &period) {
    reports::FiltrosRelatorio f;
    f.dataBase = QDateTime(QDate(2026, 12, 31), QTime(0, 0));
    if (period == QLatin1String("month")) {
        f.dataInicial = QDateTime(QDate(2026, 10, 1), QTime(0, 0));
        f.dataFinal = QDateTime(QDate(2026, 10, 31), QTime(0, 0));
    } else if (period == QLatin1String("day")) {
        f.dataInicial = f.dataFinal = QDateTime(QDate(2026, 10, 15), QTime(0, 0));
    } else if (period != QLatin1String("open")) {
        throw std::runtime_error("--period is open, month or day");
    }
    return f;
}

// Opens the volume database of that many movements as the host opens it, building it first
// when it is missing or incomplete. Progress goes to stderr.
inline std::unique_ptr<hostdb::Connection> openVolume(bool postgres, int movements) {
    hostdb::CreateOptions create;
    create.volumeMovements = movements;
    QElapsedTimer timer;
    timer.start();
    if (postgres) {
        const QString server = serverConninfo();
        const QString name = postgresVolumeName(movements);
        bool ready = false;
        {
            auto s = hostdb::Connection::openPostgresRaw(server);
            ready = s->scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = $1"), {name}).isValid();
        }
        if (ready) {
            auto c = hostdb::Connection::openPostgres(postgresVolumeConninfo(movements));
            if (holdsVolume(*c, movements))
                return c;
        }
        std::fprintf(stderr, "building database %s (%d movements)...\n", qPrintable(name), movements);
        hostdb::dropPostgres(server, name);
        hostdb::createPostgres(server, name, create);
        std::fprintf(stderr, "built in %.1f s\n", timer.elapsed() / 1000.0);
        return hostdb::Connection::openPostgres(postgresVolumeConninfo(movements));
    }
    const QString folder = sqliteVolumeFolder(movements);
    QDir dir(folder);
    if (QFileInfo::exists(dir.filePath(QStringLiteral("main.db")))) {
        {
            auto c = hostdb::Connection::openSqlite(folder);
            if (holdsVolume(*c, movements))
                return c;
        }
        dir.removeRecursively(); // an incomplete build of ours
    }
    std::fprintf(stderr, "building %s (%d movements)...\n", qPrintable(folder), movements);
    hostdb::createSqlite(folder, create);
    std::fprintf(stderr, "built in %.1f s\n", timer.elapsed() / 1000.0);
    return hostdb::Connection::openSqlite(folder);
}

} // namespace bench
