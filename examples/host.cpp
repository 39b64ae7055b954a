// An example host of libmovbancario, built only with what is installed: the header and the
// library's path from pkg-config, Qt, sqlite3 and libpq (host.md, the host's contract, shows
// the command).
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
#include <vector>

namespace {

// Runs one statement on the host's connection, its values bound as text parameters (?1, ?2
// on SQLite, $1, $2 on PostgreSQL: never spliced into the text); false (with the reason
// printed) when it fails.
bool run(sqlite3 *lite, PGconn *pg, const char *sql, const std::vector<std::string> &values = {}) {
    if (lite) {
        sqlite3_stmt *st = nullptr;
        int rc = sqlite3_prepare_v2(lite, sql, -1, &st, nullptr);
        for (size_t i = 0; rc == SQLITE_OK && i < values.size(); ++i)
            rc = sqlite3_bind_text(st, int(i) + 1, values[i].c_str(), -1, SQLITE_TRANSIENT);
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            }
        sqlite3_finalize(st);
        if (rc == SQLITE_OK || rc == SQLITE_DONE)
            return true;
        std::fprintf(stderr, "example-host: %s\n", sqlite3_errmsg(lite));
        return false;
    }
    std::vector<const char *> texts;
    for (const std::string &v : values)
        texts.push_back(v.c_str());
    PGresult *r = PQexecParams(pg, sql, int(texts.size()), nullptr, texts.data(), nullptr, nullptr, 0);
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
        for (const char *schema : {"korva", "korva_fin", "korva_fis", "korva_ger", "korva_mat"})
            if (!run(lite, nullptr, ("ATTACH DATABASE ?1 AS " + std::string(schema)).c_str(),
                     {dir.filePath(QString(schema) + ".db").toStdString()}))
                return 1;
        for (const char *sql :
             {"CREATE TEMP TABLE korva_sessao (empresa INTEGER, usuario TEXT, relogio TIMESTAMP)",
              "CREATE TEMP TABLE clausula_in (chave INTEGER, numero NUMERIC, data TIMESTAMP, "
              "caracter TEXT)",
              "CREATE INDEX temp.clausula_in_chave_ix ON clausula_in (chave, numero)",
              "CREATE TEMP TABLE inconsistencia_pendente AS "
              "SELECT * FROM korva_fis.inconsistencia_contabilizacao WHERE 0",
              "INSERT INTO temp.korva_sessao (empresa, usuario, relogio) VALUES (1, 'EXEMPLO', NULL)"})
            if (!run(lite, nullptr, sql))
                return 1;
        handle = lite;
    } else if (engine == "postgresql") {
        pg = PQconnectdb(where.c_str());
        if (PQstatus(pg) != CONNECTION_OK)
            return fail(PQerrorMessage(pg));
        PQsetClientEncoding(pg, "UTF8");
        for (const char *sql : {"SELECT korva.inicia_sessao()", "SELECT korva.set_nls_parameters()",
                                "SELECT korva.pkg_korva_set_empresa(1)"})
            if (!run(nullptr, pg, sql))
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
