// TestDb::adoptInto, apart from the rest so that tests which never adopt do not need the
// database layer's implementation.
#include "tests/support/testdb.h"

#include "database/database.h"

namespace testsupport {

std::unique_ptr<db::Database> TestDb::adoptInto(const QString &name) {
    auto database = std::make_unique<db::Database>(name);
    database->settings() = settings();
    if (engine() == db::Engine::SQLite)
        database->adopt(static_cast<sqlite3 *>(handle()));
    else
        database->adopt(static_cast<pg_conn *>(handle()));
    return database;
}

} // namespace testsupport
