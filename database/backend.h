#pragma once
// The engines behind the database layer (internal to database/).
#include "database/query.h"
#include "database/types.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVector>
#include <limits>
#include <memory>
#include <utility>

struct sqlite3;
struct pg_conn;

namespace db {

// An executing statement that yields rows on demand.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual QVector<FieldInfo> fields() const = 0;
    // Reads up to max rows (at least one while there are any) into out; returns false once
    // the result is exhausted.
    virtual bool fetch(int max, QVector<QVector<QVariant>> &out) = 0;
    // The last fetch started again from the first row of the result: the rows handed out
    // before it came from an earlier reading of the statement that no longer matches the
    // rows as they are (they changed in between) and must be dropped.
    virtual bool restarted() const { return false; }
    // A later fetch may still start again (restarted()).
    virtual bool mayRestart() const { return false; }
};

// What a statement is run for.
enum class Reading {
    Effect, // run to its end, no rows wanted (execSql)
    Stream, // its rows read once, in order, to the end (a report, an export)
    Browse  // its rows shown in a grid: the first ones wanted at once, the rest perhaps never
};

class Waiter;

class Backend {
public:
    virtual ~Backend() = default;
    // The waiter told while a call stays in the engine (Database::setWaiter).
    virtual void setWaiter(Waiter *waiter) { m_waiter = waiter; }
    // The waiter asked to stop a statement that the engine finished all the same (the
    // request came too late to stop it): true once, then false. The query then puts its
    // cursor away and raises Cancelled, so that the action stops as asked.
    bool takeLateStop() { return std::exchange(m_lateStop, false); }
    virtual Engine engine() const = 0;
    virtual bool borrowed() const = 0;
    // The connection can take statements (it has not broken).
    virtual bool usable() const = 0;
    virtual bool inTransaction() const = 0;
    // Prepares the statement (named ":x" markers already resolved to the ordered distinct
    // names in paramNames) and runs it with the values; returns a cursor over its rows.
    // A statement run for its Effect runs to its end before execute returns. While the connection is inside a transaction, the statement
    // runs under a savepoint, released on success and rolled back to on failure. A broken
    // connection raises Error::connectionLost().
    virtual std::unique_ptr<Cursor> execute(const QString &sql, const QStringList &paramNames,
                                            const QList<Param> &values, Reading reading) = 0;
    // Gives a borrowed handle back / closes an own connection.
    virtual void release() = 0;

protected:
    Waiter *m_waiter = nullptr;
    bool m_lateStop = false;
};

struct DeploymentSettings;

std::unique_ptr<Backend> makeSqliteBackend(::sqlite3 *handle, bool borrowed);
std::unique_ptr<Backend> makePgBackend(::pg_conn *handle, bool borrowed);
// Direct connects from the deployment settings (throw db::Error; never show a secret).
std::unique_ptr<Backend> connectSqlite(const DeploymentSettings &settings);
std::unique_ptr<Backend> connectPg(const DeploymentSettings &settings);

// Whether handle is an open SQLite connection (sqlite3 *), read without treating it as one:
// whatever the host handed over (a PGconn * by mistake) is read only within its first bytes.
bool isSqliteHandle(const void *handle);

// The functions the layer adds to every SQLite connection it adopts or opens (mb_upper,
// mb_lower, korva_round); removed again when a borrowed handle is given back.
void registerSqliteFunctions(::sqlite3 *handle);
void unregisterSqliteFunctions(::sqlite3 *handle);

// The local date-times one cursor has made. Qt makes a local QDateTime by asking the C
// library for the zone's offset, and glibc looks at the zone file again on every such call
// when TZ is not set (a system call per value read); the rows of one result repeat few
// distinct date-times (days at midnight), so a cursor keeps the ones it made, a few years of
// days (the slots are made with the first date-time).
class LocalDateTimes {
public:
    QDateTime make(QDate date, QTime time);

private:
    struct Slot {
        qint64 key = std::numeric_limits<qint64>::min();
        QDateTime value;
    };
    static constexpr std::size_t kSlots = 2048;
    std::unique_ptr<Slot[]> m_slots;
};

// Date-times travel to and from the engines as text 'YYYY-MM-DD HH:MM:SS' (milliseconds
// appended when there are any). parseDateTimeText also reads a bare date, a 'T' separator,
// fractions of a second and a zone offset (converted to local time); a date-time without a
// zone comes from made when given.
QString dateTimeText(const QDateTime &value);
bool parseDateTimeText(const QString &text, QDateTime &out, LocalDateTimes *made = nullptr);

// Splits a statement into text and named parameters: returns the statement with every
// ":name" replaced by the engine's positional marker and the distinct names (upper case)
// in order of first appearance. Skips literals, quoted identifiers, comments and "::".
struct ParsedStatement {
    QString sql;
    QStringList names;
};
ParsedStatement rewriteParameters(const QString &sql, Engine engine);
QStringList parameterNames(const QString &sql); // distinct, as first written

} // namespace db
