// mbhost: the reference host program.
//
// Does what the host enterprise program does with the plug-in library: opens its database
// (the SQLite demo folder by default, created with demo data when missing; PostgreSQL by
// option or setting), starts its session (current company), writes the "*BDE*" parameter
// rows for the library, loads the library, hands over its connection (DBSync), opens the
// report (Ex_F_RResumoEmpenhoBancario, modal unless --modeless), releases the library
// (LibExit) and unloads it.
//
// --check runs headless: DBSync and LibExit only, then verifies that the parameter rows are
// gone and that the host's connection still works, prints one result line and exits 0 (ok)
// or 1 (failed).
//
// The batch run, headless as well, runs the report without a window through the library's
// batch export and writes its rows and pages:
//   --report-csv OUT.csv, --report-xlsx OUT.xlsx, --report-pdf OUT.pdf (any combination,
//   at least one)  [--layout portrait|landscape]
//   --set NAME=VALUE ...  (empresa, grupo, empenho, data_inicial, data_final, data_base,
//                          bancario, transferencia, pagar, receber, estorno, conta,
//                          demonstrativo, somente_ativa; dates YYYY-MM-DD, flags S/N)
//   [--cost-objects 3,5]
//   --trace MOV [--trace-csv OUT.csv]: where the lines of bank movement MOV come from under
//   those filters (the preview's "Origem do lançamento"), as CSV on the standard output or
//   into OUT.csv; alone or with the report's files.
// A filter not given takes the window's default. Exit status 0 when written, 1 on a
// database error or a failed hand-over of the connection (with its readable message), 2 on
// a bad option, a code the window would refuse or a file that cannot be written (before or
// while writing, as on a full disk).
//
// Settings (an option wins over the environment, which wins over the settings file
// $MB_SETTINGS or movbancario.ini beside the program, group [database]):
//   engine    --engine    MB_DB_ENGINE     sqlite (default) or postgresql
//   database  --db        MB_DB_FILE       SQLite: the folder (or its main.db); default demo-db beside the program
//                         MB_DB_CONNINFO   PostgreSQL: libpq connection string (key conninfo)
#include "hostdb/connection.h"
#include "hostdb/hostdb.h"
#include "movbancario.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The library's functions as its public header declares them.
using DBSyncFn = decltype(&DBSync);
using ReportFn = decltype(&Ex_F_RResumoEmpenhoBancario);
using LibExitFn = decltype(&LibExit);
using BatchFn = decltype(&Ex_RResumoEmpenhoBancarioLote);
using SyncStatusFn = decltype(&DBSyncStatus);
using SyncEngineFn = decltype(&DBSyncEngine);

struct Options {
    QString engine;
    QString db;
    QString lib;
    int language = 1;
    int company = 1;
    QString user;
    bool modeless = false;
    bool check = false;
    QStringList batch; // "name=value" lines of a batch run; empty: no batch run
    QString traceOut;  // the trace's CSV goes to the standard output through this file
};

// Reports a failure: one line on the error output, and a message box unless headless.
void report(const Options &options, const QString &text) {
    std::fprintf(stderr, "mbhost: %s\n", qPrintable(text));
    if (!options.check && options.batch.isEmpty())
        QMessageBox::critical(nullptr, QStringLiteral("mbhost"), text);
}

// Quits the host's loop once none of the given windows is left.
void quitWhenClosed(const QWidgetList &windows) {
    auto *left = new int(0);
    for (QWidget *w : windows) {
        ++*left;
        QObject::connect(w, &QObject::destroyed, qApp, [left] {
            if (--*left == 0) {
                delete left;
                QCoreApplication::quit();
            }
        });
    }
    if (*left == 0)
        delete left;
}

// The batch run through the library's export; prints its one-line result and returns the
// exit status.
int runBatch(const Options &options, void *library) {
    auto batch = reinterpret_cast<BatchFn>(dlsym(library, "Ex_RResumoEmpenhoBancarioLote"));
    if (!batch) {
        std::fprintf(stderr, "mbhost: a biblioteca não oferece a execução em lote do relatório\n");
        return 1;
    }
    char message[2048] = {};
    const int status = batch(options.batch.join(QLatin1Char('\n')).toUtf8().constData(), message, int(sizeof message));
    // A trace written to the standard output keeps it for the CSV alone, and the message
    // names it there rather than our temporary file.
    QString said = QString::fromUtf8(message);
    if (!options.traceOut.isEmpty()) {
        said.replace(QStringLiteral("em ") + options.traceOut, QStringLiteral("na saída padrão"));
        said.replace(QStringLiteral(" e ") + options.traceOut, QStringLiteral(" e na saída padrão"));
        said.replace(options.traceOut, QStringLiteral("saída padrão"));
    }
    std::fprintf(status == 0 && options.traceOut.isEmpty() ? stdout : stderr, "mbhost: %s\n", qPrintable(said));
    if (status == 0 && !options.traceOut.isEmpty()) {
        QFile csv(options.traceOut);
        if (!csv.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "mbhost: %s: %s\n", qPrintable(options.traceOut), qPrintable(csv.errorString()));
            return 1;
        }
        const QByteArray bytes = csv.readAll();
        if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
            std::fflush(stdout) != 0) {
            std::fprintf(stderr, "mbhost: could not write the trace to the standard output\n");
            return 2;
        }
    }
    return status;
}

// A deployment setting: the environment variable, else the settings file's key.
QString setting(const char *variable, const QString &key) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty())
        return value;
    QString file = qEnvironmentVariable("MB_SETTINGS");
    if (file.isEmpty())
        file = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("movbancario.ini"));
    if (!QFileInfo::exists(file))
        return QString();
    QSettings ini(file, QSettings::IniFormat);
    return ini.value(QStringLiteral("database/") + key).toString();
}

// The library built beside the program, or in the build tree's plugin folder, or installed
// with the program (MB_INSTALLED_LIBRARY: its path from the program's folder); else its
// name, for the dynamic loader to find.
QString defaultLibrary() {
    const QDir dir(QCoreApplication::applicationDirPath());
    for (const QString &candidate : {dir.filePath(QStringLiteral("libmovbancario.so")),
                                     dir.filePath(QStringLiteral("../plugin/libmovbancario.so")),
                                     dir.filePath(QStringLiteral(MB_INSTALLED_LIBRARY))})
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).canonicalFilePath();
    return QFileInfo(QStringLiteral(MB_INSTALLED_LIBRARY)).fileName();
}

// Opens the host's database and starts the host's session on it.
std::unique_ptr<hostdb::Connection> openDatabase(Options &options) {
    hostdb::SessionOptions session;
    session.company = options.company;
    session.user = options.user;
    if (options.engine == QLatin1String("postgresql")) {
        if (options.db.isEmpty())
            throw std::runtime_error("no PostgreSQL connection string (--db, MB_DB_CONNINFO or conninfo)");
        return hostdb::Connection::openPostgres(options.db, session);
    }
    QFileInfo info(options.db);
    const QString folder =
        info.suffix() == QLatin1String("db") && !info.isDir() ? info.absolutePath() : info.absoluteFilePath();
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("korva.db")))) {
        std::fprintf(stderr, "mbhost: creating the demo database in %s\n", qPrintable(folder));
        hostdb::createSqlite(folder);
    }
    options.db = folder;
    return hostdb::Connection::openSqlite(folder, session);
}

// The parameter rows: language, default company and the engine's own settings (never a password).
QList<QPair<QString, QString>> sessionParameters(const Options &options, hostdb::Connection &c) {
    QList<QPair<QString, QString>> rows{{QStringLiteral("LANGUAGE"), QString::number(options.language)},
                                        {QStringLiteral("DEFAULT COMPANY"), QString::number(options.company)}};
    if (c.engine() == db::Engine::SQLite) {
        rows << qMakePair(QStringLiteral("DATABASE FILE"), c.mainFile())
             << qMakePair(QStringLiteral("OPEN MODE"), QStringLiteral("READ/WRITE"));
    } else {
        rows << qMakePair(QStringLiteral("HOST"), QString::fromUtf8(PQhost(c.pg())))
             << qMakePair(QStringLiteral("PORT"), QString::fromUtf8(PQport(c.pg())))
             << qMakePair(QStringLiteral("DATABASE NAME"), QString::fromUtf8(PQdb(c.pg())))
             << qMakePair(QStringLiteral("USER NAME"), QString::fromUtf8(PQuser(c.pg())))
             << qMakePair(QStringLiteral("OPEN MODE"), QStringLiteral("READ/WRITE"));
    }
    return rows;
}

int parameterRows(hostdb::Connection &c) {
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva.korva_session WHERE name LIKE '*BDE*%'")).toInt();
}

int run(Options &options) {
    std::unique_ptr<hostdb::Connection> connection;
    try {
        connection = openDatabase(options);
        connection->writeSessionParameters(sessionParameters(options, *connection));
    } catch (const std::exception &e) {
        report(options, QStringLiteral("não foi possível abrir o banco de dados: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    // The library's deployment settings: the engine of the handle it is given, and where a
    // direct connect would go (no password).
    qputenv("MB_DB_ENGINE", options.engine.toUtf8());
    if (connection->engine() == db::Engine::SQLite)
        qputenv("MB_DB_FILE", connection->mainFile().toUtf8());
    else
        qputenv("MB_DB_CONNINFO",
                hostdb::conninfoWithDatabase(options.db, QString::fromUtf8(PQdb(connection->pg())), false).toUtf8());

    void *library = dlopen(options.lib.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        report(options, QStringLiteral("não foi possível carregar a biblioteca: %1").arg(QString::fromUtf8(dlerror())));
        return 1;
    }
    auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(library, "DBSync"));
    auto libExit = reinterpret_cast<LibExitFn>(dlsym(library, "LibExit"));
    auto openReport = reinterpret_cast<ReportFn>(dlsym(library, "Ex_F_RResumoEmpenhoBancario"));
    if (!dbSync || !libExit) {
        report(options, QStringLiteral("a biblioteca %1 não exporta DBSync e LibExit").arg(options.lib));
        dlclose(library);
        return 1;
    }

    // The engine of the handle, stated so that the library can refuse one of another engine
    // than its deployment setting names; the outcome of the hand-over, read back.
    if (auto syncEngine = reinterpret_cast<SyncEngineFn>(dlsym(library, "DBSyncEngine")))
        syncEngine(options.engine.toUtf8().constData());
    dbSync(nullptr, connection->handle(), nullptr);
    QString syncFailure;
    if (auto syncStatus = reinterpret_cast<SyncStatusFn>(dlsym(library, "DBSyncStatus"))) {
        char message[2048] = {};
        if (syncStatus(message, int(sizeof message)) != 0)
            syncFailure = QString::fromUtf8(message);
    }
    int rowsLeft = -1;
    QString failure;
    try {
        rowsLeft = parameterRows(*connection);
    } catch (const std::exception &e) {
        failure = QStringLiteral("the host's connection fails after DBSync: %1").arg(QString::fromUtf8(e.what()));
    }

    int batchStatus = 0;
    if (!syncFailure.isEmpty() && (options.check || !options.batch.isEmpty())) {
        // Headless: nothing more to do without the connection; the reason on one line.
        libExit();
        dlclose(library);
        if (options.check)
            std::printf("mbhost check: FAILED (%s): %s\n", qPrintable(options.engine), qPrintable(syncFailure));
        else
            std::fprintf(stderr, "mbhost: %s\n", qPrintable(syncFailure));
        return 1;
    }
    if (!options.batch.isEmpty()) {
        batchStatus = runBatch(options, library);
    } else if (!options.check) {
        if (openReport) {
            openReport(nullptr, options.modeless ? 0 : 1);
            QWidgetList visible;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    visible << w;
            if (options.modeless && !visible.isEmpty()) {
                // The report's window does not end the loop when it closes (a host's loop
                // outlives the windows of its plug-ins): the reference host ends it once
                // the windows it is waiting for are gone.
                quitWhenClosed(visible);
                QApplication::exec();
            }
        } else {
            QMessageBox::information(nullptr, QStringLiteral("mbhost"),
                                     QStringLiteral("A biblioteca não oferece o relatório "
                                                    "\"Movimento Bancário por Conta Contábil\" nesta versão "
                                                    "(Ex_F_RResumoEmpenhoBancario ausente)."));
        }
    }
    libExit();
    dlclose(library);

    if (!options.batch.isEmpty())
        return batchStatus;
    if (!options.check)
        return 0;
    if (failure.isEmpty() && rowsLeft != 0)
        failure = QStringLiteral("%1 parameter rows left after DBSync").arg(rowsLeft);
    if (failure.isEmpty()) {
        try {
            connection->scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fis.empresa"));
        } catch (const std::exception &e) {
            failure = QStringLiteral("the host's connection fails after LibExit: %1").arg(QString::fromUtf8(e.what()));
        }
    }
    if (!failure.isEmpty()) {
        std::printf("mbhost check: FAILED (%s): %s\n", qPrintable(options.engine), qPrintable(failure));
        return 1;
    }
    std::printf("mbhost check: OK (%s): parameter rows consumed, host connection usable, report export %s\n",
                qPrintable(options.engine), openReport ? "present" : "absent");
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    // Headless check and batch run, and the help: no screen needed.
    for (int i = 1; i < argc; ++i)
        if ((qstrcmp(argv[i], "--check") == 0 || qstrcmp(argv[i], "--report-csv") == 0 ||
             qstrcmp(argv[i], "--trace") == 0 || qstrcmp(argv[i], "--trace-csv") == 0 ||
             qstrcmp(argv[i], "--report-xlsx") == 0 || qstrcmp(argv[i], "--report-pdf") == 0 ||
             qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0 || qstrcmp(argv[i], "-?") == 0 ||
             qstrcmp(argv[i], "--help-all") == 0) &&
            qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mbhost"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Reference host: hands its database connection to the "
                                                    "plug-in library and opens the report."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("engine"), QStringLiteral("Database engine: sqlite or postgresql."), QStringLiteral("engine")},
        {QStringLiteral("db"),
         QStringLiteral("SQLite: database folder (or its main.db); PostgreSQL: connection string."),
         QStringLiteral("database")},
        {QStringLiteral("lib"), QStringLiteral("Path of the library (default: libmovbancario.so beside the program)."),
         QStringLiteral("path")},
        {QStringLiteral("language"), QStringLiteral("1 Portuguese, 2 Spanish, 3 English."), QStringLiteral("n"),
         QStringLiteral("1")},
        {QStringLiteral("company"), QStringLiteral("Current company of the session."), QStringLiteral("code"),
         QStringLiteral("1")},
        {QStringLiteral("user"), QStringLiteral("SQLite: user name of the session (default: the login name)."),
         QStringLiteral("name")},
        {QStringLiteral("modeless"), QStringLiteral("Open the report without waiting for it.")},
        {QStringLiteral("check"), QStringLiteral("Headless: DBSync and LibExit only; verify and print the result.")},
        {QStringLiteral("report-csv"), QStringLiteral("Batch run: write the report's rows to this CSV file."),
         QStringLiteral("file")},
        {QStringLiteral("report-xlsx"),
         QStringLiteral("Batch run: write the report's rows to this spreadsheet (as the window exports them)."),
         QStringLiteral("file")},
        {QStringLiteral("report-pdf"), QStringLiteral("Batch run: write the report to this PDF file."),
         QStringLiteral("file")},
        {QStringLiteral("layout"), QStringLiteral("Batch run: portrait (default) or landscape."),
         QStringLiteral("layout")},
        {QStringLiteral("set"), QStringLiteral("Batch run: a filter of the report, NAME=VALUE (repeatable)."),
         QStringLiteral("name=value")},
        {QStringLiteral("cost-objects"), QStringLiteral("Batch run: cost objects to report, e.g. 3,5."),
         QStringLiteral("codes")},
        {QStringLiteral("trace"),
         QStringLiteral("Batch run: where the lines of this bank movement come from, as CSV (standard output)."),
         QStringLiteral("movement")},
        {QStringLiteral("trace-csv"), QStringLiteral("Batch run: write the trace to this CSV file instead."),
         QStringLiteral("file")},
    });
    parser.process(app);

    Options options;
    std::unique_ptr<QTemporaryDir> traceDir;
    options.engine = parser.value(QStringLiteral("engine"));
    if (options.engine.isEmpty())
        options.engine = setting("MB_DB_ENGINE", QStringLiteral("engine"));
    if (options.engine.isEmpty())
        options.engine = QStringLiteral("sqlite");
    if (options.engine != QLatin1String("sqlite") && options.engine != QLatin1String("postgresql")) {
        std::fprintf(stderr, "mbhost: unknown engine %s\n", qPrintable(options.engine));
        return 2;
    }
    options.db = parser.value(QStringLiteral("db"));
    if (options.db.isEmpty())
        options.db = options.engine == QLatin1String("sqlite") ? setting("MB_DB_FILE", QStringLiteral("file"))
                                                               : setting("MB_DB_CONNINFO", QStringLiteral("conninfo"));
    if (options.db.isEmpty() && options.engine == QLatin1String("sqlite"))
        options.db = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("demo-db"));
    options.lib = parser.isSet(QStringLiteral("lib")) ? parser.value(QStringLiteral("lib")) : defaultLibrary();
    options.language = parser.value(QStringLiteral("language")).toInt();
    options.company = parser.value(QStringLiteral("company")).toInt();
    options.user = parser.value(QStringLiteral("user"));
    options.modeless = parser.isSet(QStringLiteral("modeless"));
    options.check = parser.isSet(QStringLiteral("check"));

    const bool batch = parser.isSet(QStringLiteral("report-csv")) || parser.isSet(QStringLiteral("report-xlsx")) ||
                       parser.isSet(QStringLiteral("report-pdf")) || parser.isSet(QStringLiteral("trace"));
    if (parser.isSet(QStringLiteral("trace-csv")) && !parser.isSet(QStringLiteral("trace"))) {
        std::fprintf(stderr, "mbhost: --trace-csv needs --trace\n");
        return 2;
    }
    const bool batchOnly = parser.isSet(QStringLiteral("layout")) || parser.isSet(QStringLiteral("set")) ||
                           parser.isSet(QStringLiteral("cost-objects"));
    if (batchOnly && !batch) {
        std::fprintf(stderr, "mbhost: --layout, --set and --cost-objects need --report-csv, --report-xlsx, "
                             "--report-pdf or --trace\n");
        return 2;
    }
    if (batch) {
        if (options.check || options.modeless) {
            std::fprintf(stderr, "mbhost: the batch run goes without --check and --modeless\n");
            return 2;
        }
        // The batch run reads one option a line: a value that breaks the line would add
        // an option of its own (a file name ending in "\ngrupo=3" would filter the report).
        for (const char *name :
             {"report-csv", "report-xlsx", "report-pdf", "layout", "cost-objects", "trace", "trace-csv"}) {
            const QString value = parser.value(QString::fromLatin1(name));
            if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))) {
                std::fprintf(stderr, "mbhost: --%s: the value holds a line break\n", name);
                return 2;
            }
        }
        auto absolute = [](const QString &file) { return QFileInfo(file).absoluteFilePath(); };
        if (parser.isSet(QStringLiteral("report-csv")))
            options.batch << QStringLiteral("csv=") + absolute(parser.value(QStringLiteral("report-csv")));
        if (parser.isSet(QStringLiteral("report-xlsx")))
            options.batch << QStringLiteral("xlsx=") + absolute(parser.value(QStringLiteral("report-xlsx")));
        if (parser.isSet(QStringLiteral("report-pdf")))
            options.batch << QStringLiteral("pdf=") + absolute(parser.value(QStringLiteral("report-pdf")));
        if (parser.isSet(QStringLiteral("layout")))
            options.batch << QStringLiteral("layout=") + parser.value(QStringLiteral("layout"));
        if (parser.isSet(QStringLiteral("cost-objects")))
            options.batch << QStringLiteral("objetos_custo=") + parser.value(QStringLiteral("cost-objects"));
        if (parser.isSet(QStringLiteral("trace"))) {
            options.batch << QStringLiteral("rastreio=") + parser.value(QStringLiteral("trace"));
            QString out;
            if (parser.isSet(QStringLiteral("trace-csv"))) {
                out = absolute(parser.value(QStringLiteral("trace-csv")));
            } else {
                // The library writes files only: the trace goes through one of ours.
                traceDir = std::make_unique<QTemporaryDir>();
                if (!traceDir->isValid()) {
                    std::fprintf(stderr, "mbhost: no temporary folder for the trace: %s\n",
                                 qPrintable(traceDir->errorString()));
                    return 1;
                }
                options.traceOut = traceDir->filePath(QStringLiteral("origem.csv"));
                out = options.traceOut;
            }
            options.batch << QStringLiteral("rastreio_csv=") + out;
        }
        for (const QString &set : parser.values(QStringLiteral("set"))) {
            if (set.contains(QLatin1Char('\n')) || set.contains(QLatin1Char('\r'))) {
                std::fprintf(stderr, "mbhost: --set: the value holds a line break\n");
                return 2;
            }
            if (!set.contains(QLatin1Char('='))) {
                std::fprintf(stderr, "mbhost: --set needs NAME=VALUE, got \"%s\"\n", qPrintable(set));
                return 2;
            }
            options.batch << set;
        }
    }
    return run(options);
}
