#include "tests/database/scratchdb.h"

#include <QTest>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdexcept>

namespace dbtest {

bool pgAvailable() { return testsupport::postgresConfigured(); }
// Asked only when PostgreSQL is not configured: then it is skipped unless it is required.
bool pgRequired() { return !testsupport::postgresSkipped(); }

void addEngineColumn() {
    QTest::addColumn<db::Engine>("engine");
    QTest::newRow("sqlite") << db::Engine::SQLite;
    QTest::newRow("postgresql") << db::Engine::PostgreSQL;
}

db::Engine engineOfCurrentRow() {
    const char *tag = QTest::currentDataTag();
    return tag && QByteArray(tag).startsWith("postgresql") ? db::Engine::PostgreSQL : db::Engine::SQLite;
}

std::unique_ptr<ScratchDb> ScratchDb::create(db::Engine engine) {
    return std::unique_ptr<ScratchDb>(new ScratchDb(testsupport::TestDb::createEmpty(engine)));
}

namespace {
std::unique_ptr<ScratchDb> &sharedSlot(db::Engine engine) {
    static std::unique_ptr<ScratchDb> held[2];
    return held[engine == db::Engine::PostgreSQL ? 1 : 0];
}
} // namespace

// Made on first use for the engine, kept until dropShared().
ScratchDb &ScratchDb::shared(db::Engine engine) {
    std::unique_ptr<ScratchDb> &slot = sharedSlot(engine);
    if (!slot)
        slot = create(engine);
    return *slot;
}

void ScratchDb::dropShared() {
    sharedSlot(db::Engine::SQLite).reset();
    sharedSlot(db::Engine::PostgreSQL).reset();
}

// Reads the value as the engine gives it as text, so that the tests see exactly what the
// database holds (not a conversion of the host's own).
QString ScratchDb::scalar(const QString &sql) {
    if (engine() == db::Engine::PostgreSQL) {
        auto *pg = static_cast<PGconn *>(handle());
        PGresult *r = PQexec(pg, sql.toUtf8().constData());
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            const std::string message = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(message);
        }
        QString v;
        if (PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
            v = QString::fromUtf8(PQgetvalue(r, 0, 0));
        PQclear(r);
        return v;
    }
    auto *lite = static_cast<sqlite3 *>(handle());
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(lite, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(lite));
    QString v;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
        v = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    const std::string message = sqlite3_errmsg(lite);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(message);
    return v;
}

// The test database's settings, with no session user on SQLite (a scratch database has no
// host session).
db::DeploymentSettings ScratchDb::settings() const {
    db::DeploymentSettings s = m_db->settings();
    if (engine() == db::Engine::SQLite)
        s.user.clear();
    return s;
}

} // namespace dbtest
