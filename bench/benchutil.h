#pragma once
// Small helpers shared by the benchmark programs.
#include <QByteArray>
#include <QString>
#include <clocale>

#include <cstdlib>
#include <sys/resource.h>

namespace bench {

// Figures printed with a decimal point whatever the session's locale (Qt's application takes
// LC_NUMERIC from the environment, and printf follows it): a parent reading a child's figures,
// and the notes, expect "1.25", not "1,25". Called once the application object exists.
inline void numbersWithPoint() { std::setlocale(LC_NUMERIC, "C"); }

// The PostgreSQL server the benchmarks use: $MB_BENCH_PG, else the development server.
inline QString serverConninfo() {
    const QByteArray env = qgetenv("MB_BENCH_PG");
    return env.isEmpty() ? QStringLiteral("host=/tmp/mbpg/sock port=5433 user=postgres dbname=postgres")
                         : QString::fromLocal8Bit(env);
}

// Peak resident memory of this process so far, in MiB (ru_maxrss is in KiB on Linux).
inline double peakRssMiB() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Qt programs here draw with no screen: use the offscreen platform unless one was chosen.
inline void useOffscreenPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace bench
