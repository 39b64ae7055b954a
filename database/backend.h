#pragma once
// The engines behind the database layer (internal to database/).
#include "database/query.h"
#include "database/types.h"

#include <QList>
#include <QString>
#include <QVector>
#include <memory>

namespace db {

// An executing statement that yields rows on demand.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual QVector<FieldInfo> fields() const = 0;
    // Reads up to max rows into out; returns false once the result is exhausted.
    virtual bool fetch(int max, QVector<QVector<QVariant>> &out) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual Engine engine() const = 0;
    virtual bool borrowed() const = 0;
    virtual bool inTransaction() const = 0;
    // Prepares the statement (named ":x" markers already resolved to the ordered distinct
    // names in paramNames) and runs it with the values; returns a cursor over its rows.
    virtual std::unique_ptr<Cursor> execute(const QString &sql, const QStringList &paramNames,
                                            const QList<Param> &values) = 0;
    // Gives a borrowed handle back / closes an own connection.
    virtual void release() = 0;
};

std::unique_ptr<Backend> makeSqliteBackend(struct sqlite3 *handle, bool borrowed);
std::unique_ptr<Backend> makePgBackend(struct pg_conn *handle, bool borrowed);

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
