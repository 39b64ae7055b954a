// mbhost: the reference host program.
//
// Does what the host enterprise program does with the plug-in library: opens its database
// (a SQLite host database folder, the demo folder beside the program by default, which only
// --create-demo makes when it is missing; PostgreSQL by option or setting), starts its
// session (current company), writes the "*BDE*" parameter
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
// database error, a database that does not exist or a failed hand-over of the connection
// (with its readable message), 2 on a bad option, a code the window would refuse or a file
// that cannot be written (before or while writing, as on a full disk).
//
// Its messages, its help and the library's are in the session's language (--language: 1
// Portuguese, the default, 2 Spanish, 3 English), one line per failure on the error output,
// which carries nothing else (Qt's own notices are left out).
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
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The session's language for the host's own texts (1 Portuguese, 2 Spanish, 3 English).
int g_language = 1;

QString say(const char *pt, const char *es, const char *en) {
    return QString::fromUtf8(g_language == 2 ? es : g_language == 3 ? en : pt);
}

// A failure found before the library is loaded: one line on the error output, its status.
int refuse(int status, const QString &text) {
    std::fprintf(stderr, "mbhost: %s\n", qPrintable(text));
    return status;
}

// The lines of an engine's message (libpq's run over several) as one.
QString oneLine(const QString &text) { return text.simplified(); }

// A database folder that is not there: the host opens only an existing one.
class MissingDatabase : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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
    bool createDemo = false; // SQLite: make the demo database when the folder holds none
    QStringList batch;       // "name=value" lines of a batch run; empty: no batch run
    QString traceOut;        // the trace's CSV goes to the standard output through this file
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
    if (!batch)
        return refuse(1, say("a biblioteca não oferece a execução em lote do relatório",
                             "la biblioteca no ofrece la ejecución en lote del informe",
                             "the library does not offer the report's batch run"));
    char message[2048] = {};
    const int status = batch(options.batch.join(QLatin1Char('\n')).toUtf8().constData(), message, int(sizeof message));
    // A trace written to the standard output keeps it for the CSV alone, and the message
    // names it there rather than our temporary file.
    QString said = QString::fromUtf8(message);
    if (!options.traceOut.isEmpty()) {
        if (g_language == 1) {
            said.replace(QStringLiteral("em ") + options.traceOut, QStringLiteral("na saída padrão"));
            said.replace(QStringLiteral(" e ") + options.traceOut, QStringLiteral(" e na saída padrão"));
        }
        said.replace(options.traceOut, say("saída padrão", "la salida estándar", "the standard output"));
    }
    std::fprintf(status == 0 && options.traceOut.isEmpty() ? stdout : stderr, "mbhost: %s\n", qPrintable(said));
    if (status == 0 && !options.traceOut.isEmpty()) {
        QFile csv(options.traceOut);
        if (!csv.open(QIODevice::ReadOnly)) {
            return refuse(1, QStringLiteral("%1: %2").arg(options.traceOut, csv.errorString()));
        }
        const QByteArray bytes = csv.readAll();
        if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
            std::fflush(stdout) != 0) {
            return refuse(2, say("não foi possível escrever o rastreio na saída padrão",
                                 "no fue posible escribir el rastreo en la salida estándar",
                                 "could not write the trace to the standard output"));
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
            throw std::runtime_error(say("nenhuma cadeia de conexão do PostgreSQL (--db, MB_DB_CONNINFO ou conninfo)",
                                         "ninguna cadena de conexión de PostgreSQL (--db, MB_DB_CONNINFO o conninfo)",
                                         "no PostgreSQL connection string (--db, MB_DB_CONNINFO or conninfo)")
                                         .toStdString());
        return hostdb::Connection::openPostgres(options.db, session);
    }
    QFileInfo info(options.db);
    const QString folder =
        info.suffix() == QLatin1String("db") && !info.isDir() ? info.absolutePath() : info.absoluteFilePath();
    // Every file of the host database, or none: opening a missing one would make it empty.
    const QStringList files{"main.db", "korva.db", "korva_fin.db", "korva_fis.db", "korva_ger.db", "korva_mat.db"};
    const bool none = std::none_of(files.begin(), files.end(),
                                   [&](const QString &f) { return QFileInfo::exists(QDir(folder).filePath(f)); });
    if (none && options.createDemo) {
        std::fprintf(stderr, "mbhost: %s\n",
                     qPrintable(say("criando o banco de demonstração em %1", "creando la base de demostración en %1",
                                    "creating the demo database in %1")
                                    .arg(folder)));
        hostdb::createSqlite(folder);
    }
    for (const QString &f : files)
        if (!QFileInfo::exists(QDir(folder).filePath(f)))
            throw MissingDatabase(say("o banco de dados não existe: falta %1", "la base de datos no existe: falta %1",
                                      "the database does not exist: %1 is missing")
                                      .arg(QDir(folder).filePath(f))
                                      .toStdString());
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
    } catch (const MissingDatabase &e) {
        report(options, QString::fromUtf8(e.what()));
        return 1;
    } catch (const std::exception &e) {
        report(options, say("não foi possível abrir o banco de dados: %1", "no fue posible abrir la base de datos: %1",
                            "the database could not be opened: %1")
                            .arg(oneLine(QString::fromUtf8(e.what()))));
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
        report(options, say("não foi possível carregar a biblioteca: %1", "no fue posible cargar la biblioteca: %1",
                            "the library could not be loaded: %1")
                            .arg(QString::fromUtf8(dlerror())));
        return 1;
    }
    auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(library, "DBSync"));
    auto libExit = reinterpret_cast<LibExitFn>(dlsym(library, "LibExit"));
    auto openReport = reinterpret_cast<ReportFn>(dlsym(library, "Ex_F_RResumoEmpenhoBancario"));
    if (!dbSync || !libExit) {
        report(options,
               say("a biblioteca %1 não exporta DBSync e LibExit", "la biblioteca %1 no exporta DBSync y LibExit",
                   "the library %1 does not export DBSync and LibExit")
                   .arg(options.lib));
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
        // Headless: nothing more to do without the connection. The library has told the
        // reason on the error output already (it has no window to show it in): said once.
        libExit();
        dlclose(library);
        if (options.check)
            std::printf("mbhost check: FAILED (%s): %s\n", qPrintable(options.engine), qPrintable(syncFailure));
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
            QMessageBox::information(
                nullptr, QStringLiteral("mbhost"),
                say("A biblioteca não oferece o relatório \"Movimento Bancário por Conta Contábil\" nesta versão "
                    "(Ex_F_RResumoEmpenhoBancario ausente).",
                    "La biblioteca no ofrece el informe \"Movimento Bancário por Conta Contábil\" en esta versión "
                    "(falta Ex_F_RResumoEmpenhoBancario).",
                    "The library does not offer the report \"Movimento Bancário por Conta Contábil\" in this "
                    "version (Ex_F_RResumoEmpenhoBancario missing)."));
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

// The options: name, value name (empty for a switch), and what it does in each language.
struct OptionText {
    const char *name;
    const char *value;
    const char *pt;
    const char *es;
    const char *en;
};
// clang-format off
const OptionText kOptions[] = {
    {"engine", "engine", "Banco de dados: sqlite ou postgresql.", "Base de datos: sqlite o postgresql.",
     "Database engine: sqlite or postgresql."},
    {"db", "database", "SQLite: a pasta do banco de dados (ou o seu main.db); PostgreSQL: a cadeia de conexão.",
     "SQLite: la carpeta de la base de datos (o su main.db); PostgreSQL: la cadena de conexión.",
     "SQLite: database folder (or its main.db); PostgreSQL: connection string."},
    {"create-demo", "", "SQLite: cria o banco de demonstração na pasta de --db quando ela não tem um banco.",
     "SQLite: crea la base de demostración en la carpeta de --db cuando no tiene una base.",
     "SQLite: create the demo database in the --db folder when it holds none."},
    {"lib", "path", "Caminho da biblioteca (padrão: libmovbancario.so ao lado do programa).",
     "Ruta de la biblioteca (por omisión: libmovbancario.so junto al programa).",
     "Path of the library (default: libmovbancario.so beside the program)."},
    {"language", "n", "Idioma da sessão: 1 português (padrão), 2 espanhol, 3 inglês.",
     "Idioma de la sesión: 1 portugués (por omisión), 2 español, 3 inglés.",
     "Session language: 1 Portuguese (default), 2 Spanish, 3 English."},
    {"company", "code", "Empresa atual da sessão (padrão 1).", "Empresa actual de la sesión (por omisión 1).",
     "Current company of the session (default 1)."},
    {"user", "name", "SQLite: usuário da sessão (padrão: o do login).", "SQLite: usuario de la sesión (por omisión: el del login).",
     "SQLite: user name of the session (default: the login name)."},
    {"modeless", "", "Abre o relatório sem esperar por ele.", "Abre el informe sin esperarlo.",
     "Open the report without waiting for it."},
    {"check", "", "Sem janela: somente DBSync e LibExit; confere e escreve o resultado.",
     "Sin ventana: solo DBSync y LibExit; verifica y escribe el resultado.",
     "Headless: DBSync and LibExit only; verify and print the result."},
    {"report-csv", "file", "Execução em lote: grava as linhas do relatório neste arquivo CSV.",
     "Ejecución en lote: graba las líneas del informe en este archivo CSV.",
     "Batch run: write the report's rows to this CSV file."},
    {"report-xlsx", "file", "Execução em lote: grava as linhas do relatório nesta planilha (como a janela as exporta).",
     "Ejecución en lote: graba las líneas del informe en esta planilla (como la ventana las exporta).",
     "Batch run: write the report's rows to this spreadsheet (as the window exports them)."},
    {"report-pdf", "file", "Execução em lote: grava o relatório neste arquivo PDF.",
     "Ejecución en lote: graba el informe en este archivo PDF.", "Batch run: write the report to this PDF file."},
    {"layout", "layout", "Execução em lote: portrait (padrão) ou landscape.",
     "Ejecución en lote: portrait (por omisión) o landscape.", "Batch run: portrait (default) or landscape."},
    {"set", "name=value", "Execução em lote: um filtro do relatório, NOME=VALOR (repetível).",
     "Ejecución en lote: un filtro del informe, NOMBRE=VALOR (repetible).",
     "Batch run: a filter of the report, NAME=VALUE (repeatable)."},
    {"cost-objects", "codes", "Execução em lote: objetos de custo do relatório, por exemplo 3,5.",
     "Ejecución en lote: objetos de costo del informe, por ejemplo 3,5.",
     "Batch run: cost objects to report, e.g. 3,5."},
    {"trace", "movement", "Execução em lote: de onde vêm os lançamentos deste movimento bancário, em CSV (saída padrão).",
     "Ejecución en lote: de dónde vienen los asientos de este movimiento bancario, en CSV (salida estándar).",
     "Batch run: where the lines of this bank movement come from, as CSV (standard output)."},
    {"trace-csv", "file", "Execução em lote: grava o rastreio neste arquivo CSV em vez da saída padrão.",
     "Ejecución en lote: graba el rastreo en este archivo CSV en lugar de la salida estándar.",
     "Batch run: write the trace to this CSV file instead."},
};
// clang-format on

// The help, in the session's language.
QString helpText() {
    QString text = say("Uso: mbhost [opções]\n", "Uso: mbhost [opciones]\n", "Usage: mbhost [options]\n");
    text += say("Host de referência: entrega a sua conexão com o banco de dados à biblioteca e abre o relatório.\n\n"
                "Opções:\n",
                "Host de referencia: entrega su conexión con la base de datos a la biblioteca y abre el informe.\n\n"
                "Opciones:\n",
                "Reference host: hands its database connection to the plug-in library and opens the report.\n\n"
                "Options:\n");
    const auto line = [&text](const QString &left, const QString &right) {
        text += QStringLiteral("  %1 %2\n").arg(left, -26).arg(right);
    };
    line(QStringLiteral("-h, --help"), say("Mostra esta ajuda.", "Muestra esta ayuda.", "Show this help."));
    for (const OptionText &o : kOptions)
        line(QStringLiteral("--%1%2").arg(QString::fromLatin1(o.name),
                                          *o.value ? QStringLiteral(" <%1>").arg(QString::fromLatin1(o.value))
                                                   : QString()),
             say(o.pt, o.es, o.en));
    return text;
}

// The language the arguments ask for, read before anything else so that every message is in
// it: 1 to 3; 0 when the value is none of these; 1 when not given.
int languageOfArguments(const QStringList &arguments) {
    QString value = QStringLiteral("1");
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--language") && i + 1 < arguments.size())
            value = arguments[i + 1];
        else if (arguments[i].startsWith(QLatin1String("--language=")))
            value = arguments[i].mid(11);
    }
    if (value == QLatin1String("1") || value == QLatin1String("2") || value == QLatin1String("3"))
        return value.toInt();
    return 0;
}

// Why the parser refused the arguments, in the session's language.
QString parseFailure(const QCommandLineParser &parser, const QStringList &arguments) {
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString name = parser.unknownOptionNames().first();
        return say("opção desconhecida: %1", "opción desconocida: %1", "unknown option: %1")
            .arg((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
    }
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        for (const OptionText &o : kOptions) {
            const QString option = QStringLiteral("--") + QString::fromLatin1(o.name);
            if (*o.value && a == option && i + 1 == arguments.size())
                return say("a opção %1 precisa de um valor", "la opción %1 necesita un valor",
                           "the option %1 needs a value")
                    .arg(option);
            if (!*o.value && a.startsWith(option + QLatin1Char('=')))
                return say("a opção %1 não leva valor", "la opción %1 no lleva valor", "the option %1 takes no value")
                    .arg(option);
        }
    }
    return say("opções inválidas: %1", "opciones no válidas: %1", "invalid options: %1").arg(parser.errorText());
}

// Qt's own notices (a missing XDG_RUNTIME_DIR under cron or root, fonts, platform plug-ins)
// are left out: the host's error output carries only the failures it reports, one line
// each, and Qt's critical and fatal messages.
void quietQtNotices(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::fflush(stderr);
    }
}

} // namespace

int main(int argc, char **argv) {
    // Headless check and batch run, and the help: no screen needed.
    bool headless = false;
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--check") == 0 || qstrcmp(argv[i], "--report-csv") == 0 ||
            qstrcmp(argv[i], "--trace") == 0 || qstrcmp(argv[i], "--trace-csv") == 0 ||
            qstrcmp(argv[i], "--report-xlsx") == 0 || qstrcmp(argv[i], "--report-pdf") == 0 ||
            qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0 || qstrcmp(argv[i], "-?") == 0 ||
            qstrcmp(argv[i], "--help-all") == 0)
            headless = true;
    qInstallMessageHandler(quietQtNotices);
    if (headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mbhost"));
    const QStringList arguments = QCoreApplication::arguments();

    g_language = languageOfArguments(arguments);
    if (g_language == 0) {
        g_language = 1;
        return refuse(2, QStringLiteral("--language: informe 1 (português), 2 (espanhol) ou 3 (inglês)"));
    }

    QCommandLineParser parser;
    parser.addOption(
        {{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?"), QStringLiteral("help-all")}, QString()});
    for (const OptionText &o : kOptions)
        parser.addOption(*o.value
                             ? QCommandLineOption(QString::fromLatin1(o.name), QString(), QString::fromLatin1(o.value))
                             : QCommandLineOption(QString::fromLatin1(o.name), QString()));
    if (!parser.parse(arguments))
        return refuse(2, parseFailure(parser, arguments));
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(helpText()), stdout);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return refuse(2, say("argumento inesperado: %1", "argumento inesperado: %1", "unexpected argument: %1")
                             .arg(parser.positionalArguments().first()));

    Options options;
    options.language = g_language;
    std::unique_ptr<QTemporaryDir> traceDir;
    options.engine = parser.value(QStringLiteral("engine"));
    if (options.engine.isEmpty())
        options.engine = setting("MB_DB_ENGINE", QStringLiteral("engine"));
    if (options.engine.isEmpty())
        options.engine = QStringLiteral("sqlite");
    if (options.engine != QLatin1String("sqlite") && options.engine != QLatin1String("postgresql"))
        return refuse(2, say("banco de dados desconhecido: %1 (sqlite ou postgresql)",
                             "base de datos desconocida: %1 (sqlite o postgresql)",
                             "unknown engine: %1 (sqlite or postgresql)")
                             .arg(options.engine));
    options.db = parser.value(QStringLiteral("db"));
    if (options.db.isEmpty())
        options.db = options.engine == QLatin1String("sqlite") ? setting("MB_DB_FILE", QStringLiteral("file"))
                                                               : setting("MB_DB_CONNINFO", QStringLiteral("conninfo"));
    if (options.db.isEmpty() && options.engine == QLatin1String("sqlite"))
        options.db = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("demo-db"));
    options.createDemo = parser.isSet(QStringLiteral("create-demo"));
    if (options.createDemo && options.engine != QLatin1String("sqlite"))
        return refuse(2, say("--create-demo é só para o SQLite", "--create-demo es solo para SQLite",
                             "--create-demo is for SQLite only"));
    options.lib = parser.isSet(QStringLiteral("lib")) ? parser.value(QStringLiteral("lib")) : defaultLibrary();
    if (parser.isSet(QStringLiteral("company"))) {
        static const QRegularExpression code(QStringLiteral("^[0-9]{1,9}$"));
        const QString company = parser.value(QStringLiteral("company"));
        if (!code.match(company).hasMatch())
            return refuse(2, say("--company: \"%1\" não é o código de uma empresa",
                                 "--company: \"%1\" no es el código de una empresa",
                                 "--company: \"%1\" is not a company code")
                                 .arg(company));
        options.company = company.toInt();
    }
    options.user = parser.value(QStringLiteral("user"));
    options.modeless = parser.isSet(QStringLiteral("modeless"));
    options.check = parser.isSet(QStringLiteral("check"));

    const bool batch = parser.isSet(QStringLiteral("report-csv")) || parser.isSet(QStringLiteral("report-xlsx")) ||
                       parser.isSet(QStringLiteral("report-pdf")) || parser.isSet(QStringLiteral("trace"));
    if (parser.isSet(QStringLiteral("trace-csv")) && !parser.isSet(QStringLiteral("trace")))
        return refuse(2, say("--trace-csv pede --trace", "--trace-csv pide --trace", "--trace-csv needs --trace"));
    const bool batchOnly = parser.isSet(QStringLiteral("layout")) || parser.isSet(QStringLiteral("set")) ||
                           parser.isSet(QStringLiteral("cost-objects"));
    if (batchOnly && !batch)
        return refuse(2, say("--layout, --set e --cost-objects pedem --report-csv, --report-xlsx, --report-pdf ou "
                             "--trace",
                             "--layout, --set y --cost-objects piden --report-csv, --report-xlsx, --report-pdf o "
                             "--trace",
                             "--layout, --set and --cost-objects need --report-csv, --report-xlsx, --report-pdf or "
                             "--trace"));
    if (batch) {
        if (options.check || options.modeless)
            return refuse(2, say("a execução em lote não aceita --check nem --modeless",
                                 "la ejecución en lote no acepta --check ni --modeless",
                                 "the batch run goes without --check and --modeless"));
        // The batch run reads one option a line: a value that breaks the line would add
        // an option of its own (a file name ending in "\ngrupo=3" would filter the report).
        const auto breaksLine = [](const QString &value) {
            return value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'));
        };
        const auto lineBreak = [](const QString &option) {
            return say("%1: o valor tem uma quebra de linha", "%1: el valor tiene un salto de línea",
                       "%1: the value holds a line break")
                .arg(option);
        };
        for (const char *name :
             {"report-csv", "report-xlsx", "report-pdf", "layout", "cost-objects", "trace", "trace-csv"})
            if (breaksLine(parser.value(QString::fromLatin1(name))))
                return refuse(2, lineBreak(QStringLiteral("--") + QString::fromLatin1(name)));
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
                if (!traceDir->isValid())
                    return refuse(1, say("sem pasta temporária para o rastreio: %1",
                                         "sin carpeta temporal para el rastreo: %1",
                                         "no temporary folder for the trace: %1")
                                         .arg(traceDir->errorString()));
                options.traceOut = traceDir->filePath(QStringLiteral("origem.csv"));
                out = options.traceOut;
            }
            options.batch << QStringLiteral("rastreio_csv=") + out;
        }
        for (const QString &set : parser.values(QStringLiteral("set"))) {
            if (breaksLine(set))
                return refuse(2, lineBreak(QStringLiteral("--set")));
            if (!set.contains(QLatin1Char('=')))
                return refuse(2, say("--set pede NOME=VALOR, recebeu \"%1\"", "--set pide NOMBRE=VALOR, recibió \"%1\"",
                                     "--set needs NAME=VALUE, got \"%1\"")
                                     .arg(set));
            options.batch << set;
        }
    }
    return run(options);
}
