#pragma once
// A statement of the catalogue as the database layer sends it (the engine's positional form
// and its bound values), for the floors that run it through the engine's own client.
#include "database/backend.h"
#include "database/query.h"

#include <QByteArray>
#include <QList>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <vector>

namespace bench {

struct Statement {
    QByteArray sql;
    QList<db::Param> values;
};

// The query's text and parameters in the engine's positional form.
inline Statement positionalStatement(db::Query &q, db::Engine engine) {
    const db::ParsedStatement parsed = db::rewriteParameters(q.text(), engine);
    Statement s;
    s.sql = parsed.sql.toUtf8();
    for (const QString &name : parsed.names)
        s.values << q.param(name);
    return s;
}

// A parameter value as text, as the layer sends it.
inline QByteArray paramText(const db::Param &p) {
    switch (p.type()) {
    case db::FieldType::Float: return QByteArray::number(p.value().toDouble(), 'g', 17);
    case db::FieldType::Integer: return QByteArray::number(p.value().toLongLong());
    case db::FieldType::DateTime: return db::dateTimeText(p.value().toDateTime()).toUtf8();
    default: return p.value().toString().toUtf8();
    }
}

// The statement's values as libpq takes them: text, a null pointer for NULL.
struct PgValues {
    explicit PgValues(const Statement &s) {
        texts.reserve(size_t(s.values.size())); // the pointers point into these
        for (const db::Param &p : s.values) {
            texts.push_back(paramText(p));
            pointers.push_back(p.isNull() ? nullptr : texts.back().constData());
        }
    }
    int count() const { return int(pointers.size()); }
    std::vector<QByteArray> texts;
    std::vector<const char *> pointers;
};

// Binds the statement's values to a prepared SQLite statement, typed as the layer binds them.
inline void bindSqlite(sqlite3_stmt *st, const Statement &s) {
    for (int i = 0; i < s.values.size(); ++i) {
        const db::Param &p = s.values.at(i);
        if (p.isNull())
            sqlite3_bind_null(st, i + 1);
        else if (p.type() == db::FieldType::Float)
            sqlite3_bind_double(st, i + 1, p.value().toDouble());
        else if (p.type() == db::FieldType::Integer)
            sqlite3_bind_int64(st, i + 1, p.value().toLongLong());
        else {
            const QByteArray t = paramText(p);
            sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
    }
}

} // namespace bench
