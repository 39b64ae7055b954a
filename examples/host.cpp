// An example host of libmovbancario, built only with what is installed: the header and the
// library's path from pkg-config, Qt, sqlite3 and libpq (docs/host.md shows the command).
//
//   example-host sqlite FOLDER OUT        (FOLDER: a host database made by mbhostdb-make)
//   example-host postgresql CONNINFO OUT
//
// Opens the host's database and starts its session, writes the session parameter rows, loads
// the library, states the engine and hands the connection over, runs the report of October
// and November 2026 without a window into OUT.csv and OUT.pdf, releases and unloads the
// library. Exit status: the batch run's (0 written, 1 database, 2 options or files), 1 when
// anything before it fails.
#include <movbancario.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Runs SQL on the host's connection; false (with the reason printed) when it fails.
bool run(sqlite3 *lite, PGconn *pg, const std::string &sql) {
    if (lite) {
        char *error = nullptr;
        if (sqlite3_exec(lite, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK)
            return true;
        std::fprintf(stderr, "example-host: %s\n", error ? error : "sqlite3_exec");
        sqlite3_free(error);
        return false;
    }
    PGresult *r = PQexec(pg, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "example-host: %s", PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

// Prints why the example stops; the exit status.
int fail(const std::string &why) {
    std::fprintf(stderr, "example-host: %s\n", why.c_str());
    return 1;
}

template <class F>
F find(void *lib, const char *name) {
    F f = reinterpret_cast<F>(dlsym(lib, name));
    if (!f)
        std::fprintf(stderr, "example-host: the library has no %s\n", name);
    return f;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: example-host sqlite FOLDER OUT | postgresql CONNINFO OUT\n");
        return 2;
    }
    const std::string engine = argv[1], where = argv[2], out = QFileInfo(argv[3]).absoluteFilePath().toStdString();
    QApplication app(argc, argv); // the library's windows need a QApplication (offscreen will do)

    // The host's connection and session: the session's own objects, current company 1.
    sqlite3 *lite = nullptr;
    PGconn *pg = nullptr;
    void *handle = nullptr;
    if (engine == "sqlite") {
        const QDir dir(QString::fromStdString(where));
        if (sqlite3_open_v2(dir.filePath("main.db").toUtf8().constData(), &lite, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            return fail("cannot open " + where);
        sqlite3_busy_timeout(lite, 5000);
        std::string attach;
        for (const char *schema : {"korva", "korva_fin", "korva_fis", "korva_ger", "korva_mat"})
            attach +=
                "ATTACH DATABASE '" + dir.filePath(QString(schema) + ".db").toStdString() + "' AS " + schema + ";";
        if (!run(lite, nullptr, attach) ||
            !run(lite, nullptr,
                 "CREATE TEMP TABLE korva_sessao (empresa INTEGER, usuario TEXT, relogio TIMESTAMP);"
                 "CREATE TEMP TABLE clausula_in (chave INTEGER, numero NUMERIC, data TIMESTAMP, caracter TEXT);"
                 "CREATE INDEX temp.clausula_in_chave_ix ON clausula_in (chave, numero);"
                 "CREATE TEMP TABLE inconsistencia_pendente AS "
                 "  SELECT * FROM korva_fis.inconsistencia_contabilizacao WHERE 0;"
                 "INSERT INTO temp.korva_sessao (empresa, usuario, relogio) VALUES (1, 'EXEMPLO', NULL);"))
            return 1;
        handle = lite;
    } else if (engine == "postgresql") {
        pg = PQconnectdb(where.c_str());
        if (PQstatus(pg) != CONNECTION_OK)
            return fail(PQerrorMessage(pg));
        PQsetClientEncoding(pg, "UTF8");
        if (!run(nullptr, pg,
                 "SELECT korva.inicia_sessao(); SELECT korva.set_nls_parameters(); "
                 "SELECT korva.pkg_korva_set_empresa(1);"))
            return 1;
        handle = pg;
    } else {
        std::fprintf(stderr, "example-host: unknown engine %s\n", engine.c_str());
        return 2;
    }
    // The session parameter rows the library reads and deletes.
    if (!run(lite, pg,
             "INSERT INTO korva.korva_session (name, n_value, c_value) VALUES "
             "('*BDE*LANGUAGE', 1, '1'), ('*BDE*DEFAULT COMPANY', 2, '1')"))
        return 1;
    // The installation's setting of the engine (normally movbancario.ini beside the host).
    setenv("MB_DB_ENGINE", engine.c_str(), 0);

    void *lib = dlopen(MOVBANCARIO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return fail(dlerror());
    auto version = find<decltype(&LibVersion)>(lib, "LibVersion");
    auto stateEngine = find<decltype(&DBSyncEngine)>(lib, "DBSyncEngine");
    auto dbSync = find<decltype(&DBSync)>(lib, "DBSync");
    auto syncStatus = find<decltype(&DBSyncStatus)>(lib, "DBSyncStatus");
    auto batch = find<decltype(&Ex_RResumoEmpenhoBancarioLote)>(lib, "Ex_RResumoEmpenhoBancarioLote");
    auto libExit = find<decltype(&LibExit)>(lib, "LibExit");
    if (!version || !stateEngine || !dbSync || !syncStatus || !batch || !libExit)
        return 1;
    std::printf("example-host: libmovbancario %s\n", version());

    int status = 1;
    char message[1024];
    stateEngine(engine.c_str());
    dbSync(nullptr, handle, nullptr);
    if (syncStatus(message, sizeof message) != 0) {
        std::fprintf(stderr, "example-host: %s\n", message);
    } else {
        const std::string options = "csv=" + out + ".csv\npdf=" + out +
                                    ".pdf\ndata_inicial=2026-10-01\ndata_final=2026-11-30\ndata_base=2026-12-31";
        status = batch(options.c_str(), message, sizeof message);
        std::fprintf(status == 0 ? stdout : stderr, "example-host: %d: %s\n", status, message);
    }
    libExit();
    dlclose(lib);
    if (lite)
        sqlite3_close(lite);
    if (pg)
        PQfinish(pg);
    return status;
}
