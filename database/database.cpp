#include "database/database.h"

#include "database/backend.h"
#include "database/query.h"

#include <utility>

namespace db {

namespace {

// Every living Database, reachable by name.
QList<Database *> &registry() {
    static QList<Database *> databases;
    return databases;
}

// What the deployment settings lack for a direct connect on their engine (named as the file
// and the environment name it); empty when nothing is missing.
QString missingSetting(const DeploymentSettings &s) {
    if (s.engine == Engine::PostgreSQL)
        return s.conninfo.trimmed().isEmpty()
                   ? QStringLiteral("o servidor PostgreSQL (chave conninfo, ou a variável MB_DB_CONNINFO)")
                   : QString();
    return s.file.trimmed().isEmpty()
               ? QStringLiteral("o arquivo do banco de dados SQLite (chave file, ou a variável MB_DB_FILE)")
               : QString();
}

} // namespace

Database::Database(const QString &databaseName) : m_name(databaseName), m_settings(DeploymentSettings::load()) {
    registry().append(this);
}

// Closes the queries still open on it and gives a borrowed handle back untouched (an own
// connection is closed).
Database::~Database() {
    const QList<Query *> queries = m_queries;
    for (Query *q : queries)
        q->detachFromDatabase();
    m_queries.clear();
    if (m_backend) {
        try {
            m_backend->release();
        } catch (...) {
        }
        m_backend.reset();
    }
    registry().removeAll(this);
}

void Database::setParams(const QStringList &lines) {
    if (connected())
        throw Error(
            QStringLiteral("Os parâmetros do banco de dados \"%1\" não podem ser alterados com a conexão aberta.")
                .arg(m_name));
    m_params = lines;
}

// The value of "KEY=value" for a key matched without regard to case (spaces around the key
// ignored); a null QString when no line has that key.
QString Database::paramValue(const QString &key) const {
    const QString wanted = key.trimmed();
    for (const QString &line : m_params) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            const QString value = line.mid(eq + 1);
            return value.isNull() ? QStringLiteral("") : value;
        }
    }
    return QString();
}

// A handle of the other engine is refused before it is used as the setting's: a sqlite3 *
// taken for a PGconn * would end the process in libpq (and a PGconn * taken for a sqlite3 *
// could, when a byte of it happens to read as an open connection).
void Database::adoptHandle(void *handle) {
    if (!m_settings.error.isEmpty())
        throw Error(m_settings.error);
    if (!handle)
        throw Error::noConnection();
    const bool sqlite = isSqliteHandle(handle);
    if (m_settings.engine == Engine::PostgreSQL) {
        if (sqlite)
            throw Error(
                QStringLiteral("A conexão recebida do sistema é de um banco de dados SQLite, mas a configuração "
                               "da instalação (engine) indica PostgreSQL."),
                QString(), ErrorKind::OtherEngine);
        adopt(static_cast<pg_conn *>(handle));
    } else {
        if (!sqlite)
            throw Error(QStringLiteral("A conexão recebida do sistema não é de um banco de dados SQLite (é de outro "
                                       "banco de dados, como PostgreSQL), mas a configuração da instalação (engine) "
                                       "indica SQLite."),
                        QString(), ErrorKind::OtherEngine);
        adopt(static_cast<sqlite3 *>(handle));
    }
}

// Adopting closes whatever this database had open before (queries, connection).
void Database::adopt(sqlite3 *handle) {
    if (!handle)
        throw Error::noConnection();
    detach();
    m_backend = makeSqliteBackend(handle, true);
    m_backend->setWaiter(m_waiter);
}

void Database::adopt(pg_conn *handle) {
    if (!handle)
        throw Error::noConnection();
    detach();
    m_backend = makePgBackend(handle, true);
    m_backend->setWaiter(m_waiter);
}

void Database::detach() {
    closeDatasets();
    if (!m_backend)
        return;
    std::unique_ptr<Backend> backend = std::move(m_backend);
    backend->release();
}

Waiter *Database::setWaiter(Waiter *waiter) {
    if (m_backend)
        m_backend->setWaiter(waiter);
    return std::exchange(m_waiter, waiter);
}

bool Database::connected() const { return m_backend != nullptr; }

bool Database::adopted() const { return m_backend && m_backend->borrowed(); }

bool Database::usable() const { return m_backend && m_backend->usable(); }

// The connection is in place (and usable by afterConnect's own queries) before afterConnect
// runs; an error of afterConnect leaves it open and reaches the caller.
void Database::ensureConnected() {
    if (m_backend)
        return;
    if (!m_directConnect)
        throw Error::noConnection();
    if (!m_settings.error.isEmpty())
        throw Error(m_settings.error, QString(), ErrorKind::NoConnection);
    const QString missing = missingSetting(m_settings);
    if (!missing.isEmpty())
        throw Error(QStringLiteral("A conexão com o banco de dados não foi recebida do sistema, e a configuração da "
                                   "instalação (grupo [database] de movbancario.ini) não indica %1.")
                        .arg(missing),
                    QString(), ErrorKind::NoConnection);
    m_backend = m_settings.engine == Engine::PostgreSQL ? connectPg(m_settings) : connectSqlite(m_settings);
    m_backend->setWaiter(m_waiter);
    if (afterConnect)
        afterConnect(*this);
}

Engine Database::engine() const { return m_backend ? m_backend->engine() : m_settings.engine; }

const Dialect &Database::dialect() const {
    static const Dialect sqlite(Engine::SQLite);
    static const Dialect postgresql(Engine::PostgreSQL);
    return engine() == Engine::PostgreSQL ? postgresql : sqlite;
}

bool Database::inTransaction() const { return m_backend && m_backend->inTransaction(); }

void Database::closeDatasets() {
    const QList<Query *> queries = m_queries;
    for (Query *q : queries)
        q->close();
}

Database *Database::find(const QString &databaseName) {
    for (Database *d : registry())
        if (d->m_name.compare(databaseName, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

Backend &Database::backend() {
    ensureConnected();
    return *m_backend;
}

void Database::registerQuery(Query *q) {
    if (!m_queries.contains(q))
        m_queries.append(q);
}

void Database::unregisterQuery(Query *q) { m_queries.removeAll(q); }

} // namespace db
