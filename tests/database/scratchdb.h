#pragma once
// A scratch host database for the database layer's tests, on either engine: a fresh SQLite
// folder (main.db and a schema file korva.db) or a fresh PostgreSQL database created on the
// server named by MB_TEST_PG and dropped afterwards. The host's connection is a plain
// sqlite3* / PGconn* that the tests hand to the layer and use on their own, as a host does.
#include "database/settings.h"
#include "database/types.h"

#include <QMetaType>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

struct sqlite3;
struct pg_conn;

namespace dbtest {

// True when PostgreSQL rows can run; when they cannot, required() says whether that is a
// failure (MB_TEST_REQUIRE_PG=1) rather than a skip.
bool pgAvailable();
bool pgRequired();

// Adds the data column "engine" (db::Engine) and one row per engine, tagged "sqlite" and
// "postgresql"; with cases, one row per engine and case, tagged "<engine>/<case>".
void addEngineColumn();
db::Engine engineOfCurrentRow(); // from the data tag

class ScratchDb {
public:
    static std::unique_ptr<ScratchDb> create(db::Engine engine);
    // One database per engine kept for many rows of light tests (they drop what they make
    // first); dropShared() removes them (cleanupTestCase).
    static ScratchDb &shared(db::Engine engine);
    static void dropShared();
    ~ScratchDb();

    db::Engine engine() const { return m_engine; }
    void *handle() const;
    // Runs the host's own SQL on the host's connection (throws std::runtime_error).
    void exec(const QString &sql);
    // The first column of the first row as text (null QString for NULL or no row).
    QString scalar(const QString &sql);
    // Settings for a direct connect of the layer to this database.
    db::DeploymentSettings settings() const;

private:
    ScratchDb() = default;
    db::Engine m_engine = db::Engine::SQLite;
    QTemporaryDir m_dir;
    sqlite3 *m_lite = nullptr;
    pg_conn *m_pg = nullptr;
    QString m_pgName;
};

} // namespace dbtest

Q_DECLARE_METATYPE(db::Engine)
Q_DECLARE_METATYPE(db::FieldType)

// Opens the scratch database of the current data row into var, skipping PostgreSQL rows
// when no server is configured.
#define DBTEST_SCRATCH(var)                                                                        \
    if (dbtest::engineOfCurrentRow() == db::Engine::PostgreSQL && !dbtest::pgAvailable()) {        \
        if (dbtest::pgRequired())                                                                  \
            QFAIL("MB_TEST_PG is not set");                                                        \
        QSKIP("MB_TEST_PG is not set");                                                            \
    }                                                                                              \
    auto var = dbtest::ScratchDb::create(dbtest::engineOfCurrentRow())

// The same, with the engine's shared scratch database (var is a pointer).
#define DBTEST_SHARED(var)                                                                         \
    if (dbtest::engineOfCurrentRow() == db::Engine::PostgreSQL && !dbtest::pgAvailable()) {        \
        if (dbtest::pgRequired())                                                                  \
            QFAIL("MB_TEST_PG is not set");                                                        \
        QSKIP("MB_TEST_PG is not set");                                                            \
    }                                                                                              \
    dbtest::ScratchDb *var = &dbtest::ScratchDb::shared(dbtest::engineOfCurrentRow())
