// A stand-in for the plug-in library, for testing the reference host program: DBSync reads
// and deletes the host's parameter rows through the handle it is given (the engine named by
// MB_DB_ENGINE) and writes what it saw to the file MB_FAKE_OUT; MB_FAKE_KEEP_ROWS=1 leaves
// the rows in place. LibExit appends "LibExit".
#include "movbancario.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void writeLines(const std::vector<std::string> &lines, const char *mode) {
    const char *path = std::getenv("MB_FAKE_OUT");
    if (!path)
        return;
    if (FILE *f = std::fopen(path, mode)) {
        for (const std::string &line : lines)
            std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

const char *selectRows = "select name, c_value from korva.korva_session where name like '*BDE*%' order by n_value";
const char *deleteRows = "delete from korva.korva_session where name like '*BDE*%'";

} // namespace

extern "C" __attribute__((visibility("default"))) void DBSync(void *, void *handle, void *) {
    const char *engine = std::getenv("MB_DB_ENGINE");
    const bool keep = std::getenv("MB_FAKE_KEEP_ROWS") && std::strcmp(std::getenv("MB_FAKE_KEEP_ROWS"), "1") == 0;
    std::vector<std::string> lines{std::string("engine=") + (engine ? engine : "")};
    if (engine && std::strcmp(engine, "postgresql") == 0) {
        PGconn *c = static_cast<PGconn *>(handle);
        PGresult *r = PQexec(c, selectRows);
        for (int i = 0; i < PQntuples(r); ++i)
            lines.push_back(std::string(PQgetvalue(r, i, 0) + 5) + "=" + PQgetvalue(r, i, 1));
        PQclear(r);
        if (!keep)
            PQclear(PQexec(c, deleteRows));
    } else {
        sqlite3 *c = static_cast<sqlite3 *>(handle);
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(c, selectRows, -1, &s, nullptr);
        while (s && sqlite3_step(s) == SQLITE_ROW)
            lines.push_back(std::string(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)) + 5) + "=" +
                            reinterpret_cast<const char *>(sqlite3_column_text(s, 1)));
        sqlite3_finalize(s);
        if (!keep)
            sqlite3_exec(c, deleteRows, nullptr, nullptr, nullptr);
    }
    writeLines(lines, "w");
}

extern "C" __attribute__((visibility("default"))) void LibExit() { writeLines({"LibExit"}, "a"); }
