#pragma once
// A scratch database for the database layer's tests, on either engine: an empty test
// database of the shared test support (testsupport::TestDb::createEmpty: main.db with its
// schema files and one table KORVA.marca, or a fresh PostgreSQL database on the server named
// by MB_TEST_PG, dropped afterwards). The host's connection is a plain sqlite3* / PGconn*
// that the tests hand to the layer and use on their own, as a host does.
#include "database/settings.h"
#include "database/types.h"
#include "tests/support/testdb.h"

#include <QMetaType>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace dbtest {

// True when PostgreSQL rows can run; when they cannot, pgRequired() says whether that is a
// failure (MB_TEST_REQUIRE_PG=1) rather than a skip.
bool pgAvailable();
bool pgRequired();

// Adds the data column "engine" (db::Engine) and one row per engine, tagged "sqlite" and
// "postgresql". Tables of cases tag their rows "<engine>/<case>".
void addEngineColumn();
db::Engine engineOfCurrentRow(); // from the data tag

class ScratchDb {
public:
    static std::unique_ptr<ScratchDb> create(db::Engine engine);
    // One database per engine kept for many rows of light tests (they drop what they make
    // first); dropShared() removes them (cleanupTestCase).
    static ScratchDb &shared(db::Engine engine);
    static void dropShared();

    db::Engine engine() const { return m_db->engine(); }
    void *handle() const { return m_db->handle(); }
    // Runs the host's own SQL on the host's connection (throws std::runtime_error).
    void exec(const QString &sql) { m_db->exec(sql); }
    // The first column of the first row as the engine's text (null QString for NULL or no
    // row), read through the native connection.
    QString scalar(const QString &sql);
    // Settings for a direct connect of the layer to this database.
    db::DeploymentSettings settings() const;

private:
    explicit ScratchDb(std::unique_ptr<testsupport::TestDb> db) : m_db(std::move(db)) {}
    std::unique_ptr<testsupport::TestDb> m_db;
};

} // namespace dbtest

Q_DECLARE_METATYPE(db::FieldType)

// Opens the scratch database of the current data row into var, skipping PostgreSQL rows
// when no server is configured.
#define DBTEST_SCRATCH(var)                                                                                            \
    if (dbtest::engineOfCurrentRow() == db::Engine::PostgreSQL && !dbtest::pgAvailable()) {                            \
        if (dbtest::pgRequired())                                                                                      \
            QFAIL("MB_TEST_PG is not set");                                                                            \
        QSKIP("MB_TEST_PG is not set");                                                                                \
    }                                                                                                                  \
    auto var = dbtest::ScratchDb::create(dbtest::engineOfCurrentRow())

// The same, with the engine's shared scratch database (var is a pointer).
#define DBTEST_SHARED(var)                                                                                             \
    if (dbtest::engineOfCurrentRow() == db::Engine::PostgreSQL && !dbtest::pgAvailable()) {                            \
        if (dbtest::pgRequired())                                                                                      \
            QFAIL("MB_TEST_PG is not set");                                                                            \
        QSKIP("MB_TEST_PG is not set");                                                                                \
    }                                                                                                                  \
    dbtest::ScratchDb *var = &dbtest::ScratchDb::shared(dbtest::engineOfCurrentRow())
