#include "tests/database/scratchdb.h"

#include <QCoreApplication>
#include <QTest>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdexcept>

namespace dbtest {

namespace {

QByteArray adminConninfo() { return qgetenv("MB_TEST_PG"); }

PGconn *connectPg(const QByteArray &conninfo) {
    PGconn *c = PQconnectdb(conninfo.constData());
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("cannot connect to the test server: " + message);
    }
    PQsetNoticeProcessor(c, [](void *, const char *) {}, nullptr);
    return c;
}

void pgRun(PGconn *c, const QByteArray &sql) {
    PGresult *r = PQexec(c, sql.constData());
    const ExecStatusType s = PQresultStatus(r);
    const std::string message = PQresultErrorMessage(r);
    PQclear(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        throw std::runtime_error(message + " in: " + sql.toStdString());
}

} // namespace

bool pgAvailable() { return !adminConninfo().isEmpty(); }
bool pgRequired() { return qgetenv("MB_TEST_REQUIRE_PG") == "1"; }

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
    std::unique_ptr<ScratchDb> d(new ScratchDb);
    d->m_engine = engine;
    if (engine == db::Engine::SQLite) {
        // main.db and one schema file (korva.db, attached as KORVA by a direct connect).
        sqlite3 *schema = nullptr;
        sqlite3_open(d->m_dir.filePath(QStringLiteral("korva.db")).toUtf8().constData(), &schema);
        sqlite3_exec(schema, "CREATE TABLE marca (nome TEXT); INSERT INTO marca VALUES ('esquema korva')", nullptr,
                     nullptr, nullptr);
        sqlite3_close(schema);
        if (sqlite3_open(d->m_dir.filePath(QStringLiteral("main.db")).toUtf8().constData(), &d->m_lite) != SQLITE_OK)
            throw std::runtime_error("cannot create the scratch SQLite database");
        return d;
    }
    static int counter = 0;
    d->m_pgName = QStringLiteral("mbdb_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    PGconn *admin = connectPg(adminConninfo());
    try {
        pgRun(admin, "DROP DATABASE IF EXISTS " + d->m_pgName.toLatin1());
        pgRun(admin, "CREATE DATABASE " + d->m_pgName.toLatin1() + " TEMPLATE template0 ENCODING 'UTF8'");
    } catch (...) {
        PQfinish(admin);
        throw;
    }
    PQfinish(admin);
    d->m_pg = connectPg(adminConninfo() + " dbname=" + d->m_pgName.toLatin1());
    return d;
}

namespace {
std::unique_ptr<ScratchDb> &sharedSlot(db::Engine engine) {
    static std::unique_ptr<ScratchDb> held[2];
    return held[engine == db::Engine::PostgreSQL ? 1 : 0];
}
} // namespace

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

ScratchDb::~ScratchDb() {
    if (m_lite)
        sqlite3_close(m_lite);
    if (m_pg) {
        PQfinish(m_pg);
        try {
            PGconn *admin = connectPg(adminConninfo());
            pgRun(admin, "DROP DATABASE IF EXISTS " + m_pgName.toLatin1() + " WITH (FORCE)");
            PQfinish(admin);
        } catch (...) {
        }
    }
}

void *ScratchDb::handle() const {
    return m_engine == db::Engine::SQLite ? static_cast<void *>(m_lite) : static_cast<void *>(m_pg);
}

void ScratchDb::exec(const QString &sql) {
    if (m_engine == db::Engine::PostgreSQL) {
        pgRun(m_pg, sql.toUtf8());
        return;
    }
    char *error = nullptr;
    if (sqlite3_exec(m_lite, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "error";
        sqlite3_free(error);
        throw std::runtime_error(message + " in: " + sql.toStdString());
    }
}

QString ScratchDb::scalar(const QString &sql) {
    if (m_engine == db::Engine::PostgreSQL) {
        PGresult *r = PQexec(m_pg, sql.toUtf8().constData());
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
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_lite, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_lite));
    QString v;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
        v = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    const std::string message = sqlite3_errmsg(m_lite);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(message);
    return v;
}

db::DeploymentSettings ScratchDb::settings() const {
    db::DeploymentSettings s;
    s.engine = m_engine;
    if (m_engine == db::Engine::SQLite)
        s.file = m_dir.filePath(QStringLiteral("main.db"));
    else
        s.conninfo = QString::fromUtf8(adminConninfo()) + QStringLiteral(" dbname=") + m_pgName;
    return s;
}

} // namespace dbtest
