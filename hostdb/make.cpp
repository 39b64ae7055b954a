// mbhostdb-make: creates a host database for trying the program or for benchmarks.
//
//   mbhostdb-make --engine sqlite --db FOLDER [--empty] [--volume N] [--seed S]
//   mbhostdb-make --engine postgresql --server CONNINFO --name DBNAME [--empty] [--volume N]
//
// --empty leaves out the demo data; --volume adds N generated bank movements of every kind.
#include "hostdb/hostdb.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

// Turns the command line into CreateOptions and leaves the work to createPostgres or createSqlite.
// The exit status is 0 after a finished build, 1 when the build throws and 2 when an option the
// engine needs is missing.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Creates a host database (schemas, host objects, demo data)."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("engine"), QStringLiteral("sqlite or postgresql."), QStringLiteral("engine"),
         QStringLiteral("sqlite")},
        {QStringLiteral("db"), QStringLiteral("SQLite: the folder to create."), QStringLiteral("folder")},
        {QStringLiteral("server"), QStringLiteral("PostgreSQL: libpq connection string of the server."),
         QStringLiteral("conninfo")},
        {QStringLiteral("name"), QStringLiteral("PostgreSQL: name of the database to create."), QStringLiteral("name")},
        {QStringLiteral("empty"), QStringLiteral("No demo data.")},
        {QStringLiteral("volume"), QStringLiteral("Generated bank movements to add."), QStringLiteral("n"),
         QStringLiteral("0")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the generated movements."), QStringLiteral("seed"),
         QStringLiteral("20261215")},
    });
    // Handles --help and unknown options by itself and ends the process there, so the code below
    // sees only a command line that parsed.
    parser.process(app);

    hostdb::CreateOptions options;
    // With --empty a --volume has no effect, because both create functions generate movements only
    // on top of the demo data.
    options.demoData = !parser.isSet(QStringLiteral("empty"));
    options.volumeMovements = parser.value(QStringLiteral("volume")).toInt();
    options.seed = parser.value(QStringLiteral("seed")).toUInt();
    QElapsedTimer timer;
    // Started after parsing, so the time printed at the end covers only the creation of the
    // database.
    timer.start();
    try {
        if (parser.value(QStringLiteral("engine")) == QLatin1String("postgresql")) {
            // The parser cannot mark options as required, so each branch checks its own. showHelp
            // prints the usage and exits, so the create call is not reached without them.
            if (!parser.isSet(QStringLiteral("server")) || !parser.isSet(QStringLiteral("name")))
                parser.showHelp(2);
            hostdb::createPostgres(parser.value(QStringLiteral("server")), parser.value(QStringLiteral("name")),
                                   options);
        } else {
            if (!parser.isSet(QStringLiteral("db")))
                parser.showHelp(2);
            hostdb::createSqlite(parser.value(QStringLiteral("db")), options);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mbhostdb-make: %s\n", e.what());
        return 1;
    }
    // The cast matches %lld, since qint64 is not the same type as long long on every platform.
    std::printf("mbhostdb-make: created in %lld ms\n", static_cast<long long>(timer.elapsed()));
    return 0;
}
