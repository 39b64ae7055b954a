#pragma once
// A query on a named database (the platform's query component).
//
// The statement is a list of lines (dialogs rewrite lines by index); changing it closes the
// query. Parameters are the ":name" markers found in the text, outside string literals,
// quoted identifiers, comments and "::" casts; names match without regard to case and a
// name that recurs is one parameter with one value. Each engine gets the statement with the
// markers rewritten into its positional form, once, when the statement is prepared.
//
// Rows are read on demand: open() reads nothing beyond what first() needs; next(), a
// model's fetchMore() or recordCount() read further. Fetched rows are kept (a grid can go
// back) unless the query is unidirectional, in which case only the current row is held
// (reports stream). Local edits (setLocalValue) change the cached rows only; nothing is
// written back to the database.
//
// While the database has a waiter (Database::setWaiter), a statement that stays in the engine
// can be stopped from it: open(), execSql() and every read then raise db::Cancelled, and a
// query being read is closed.
#include "database/types.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace db {

class Database;
class Cursor;

// A bound value. Binding sets the type; clear() leaves the type and makes the value null.
class Param {
public:
    Param() = default;
    explicit Param(const QString &name) : m_name(name) {}
    const QString &name() const { return m_name; }
    FieldType type() const { return m_type; }
    const QVariant &value() const { return m_value; } // null variant when null
    bool isNull() const;
    bool isBound() const { return m_bound; }

    void setFloat(double v);
    void setInteger(qint64 v);
    void setString(const QString &v);
    void setDateTime(const QDateTime &v);
    void setNull(FieldType type = FieldType::String);
    void clear(); // value null, type kept

private:
    QString m_name;
    FieldType m_type = FieldType::Unknown;
    QVariant m_value;
    bool m_bound = false;
};

// One column of a result.
struct FieldInfo {
    QString name;
    FieldType type = FieldType::Unknown;
};

// A field of the current row.
class Field {
public:
    Field() = default;
    Field(FieldInfo info, QVariant value) : m_info(std::move(info)), m_value(std::move(value)) {}
    const QString &name() const { return m_info.name; }
    FieldType type() const { return m_info.type; }
    QVariant value() const { return m_value; } // app::nullVariant() for NULL
    bool isNull() const;
    QString asString() const;     // "" for NULL
    double asFloat() const;       // 0 for NULL
    qint64 asInteger() const;     // 0 for NULL
    QDateTime asDateTime() const; // invalid for NULL
    QByteArray asBlob() const;
    QString displayText() const; // the value as a grid shows it (dates dd/mm/yyyy)

private:
    FieldInfo m_info;
    QVariant m_value;
};

class Query {
public:
    explicit Query(const QString &databaseName = QStringLiteral("Data_Base"));
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    // --- statement text (any change closes the query and re-reads the parameters)
    const QStringList &sql() const { return m_lines; }
    void setSql(const QStringList &lines);
    void setText(const QString &text); // the text becomes one line
    void addLine(const QString &line);
    void insertLine(int index, const QString &line);
    void removeLine(int index);
    void clearSql();
    QString text() const; // lines joined by "\n"

    // --- parameters (names without the colon, any case)
    int paramCount() const { return m_params.size(); }
    Param &param(const QString &name); // throws db::Error when the statement has none of that name
    Param &param(int index);
    bool hasParam(const QString &name) const;
    QList<Param> params() const { return m_params; }
    void setParams(const QList<Param> &params); // takes the values of same-named parameters

    // --- running
    void open();           // runs beforeOpen, executes, positions on the first row, runs afterOpen
    void openForReading(); // open() unidirectionally, kept when already so and on its first row
    void execSql();        // runs a statement that returns no rows
    void close();
    bool isOpen() const { return m_open; }
    std::function<void(Query &)> beforeOpen;
    std::function<void(Query &)> afterOpen;
    void setUnidirectional(bool on) { m_unidirectional = on; } // only before open()
    bool unidirectional() const { return m_unidirectional; }

    // --- navigation
    bool eof() const;
    bool bof() const;
    bool isEmpty(); // no row at all
    void first();   // throws on a unidirectional query past its first row
    void next();
    void prior();
    void last();
    int recNo() const { return m_current; } // 0-based current row
    void moveTo(int row);                   // 0-based; fetches as needed
    int recordCount();                      // fetches every row; -1 when unidirectional

    // --- fields
    int fieldCount() const { return m_fields.size(); }
    const QVector<FieldInfo> &fieldInfos() const { return m_fields; }
    QStringList fieldNames() const;
    int fieldIndex(const QString &name) const;    // -1 when absent (any case)
    Field field(int index) const;                 // of the current row
    Field fieldByName(const QString &name) const; // throws db::Error when absent

    // --- on-demand access for models
    int fetchedCount() const;
    bool canFetchMore() const;
    // Times the fetched rows were dropped because the result had changed when the query
    // read on (the rows then start again from the first; see Cursor::restarted). A model
    // over the query resets its views when this moves.
    int restarts() const { return m_restarts; }
    // Returns how many were read: at least one while there are more, perhaps fewer than
    // asked (the first rows of a grid are read apart from the rest).
    int fetchMore(int rows);
    QVariant valueAt(int row, int column) const;                // row < fetchedCount()
    void setLocalValue(int row, int column, const QVariant &v); // cache only

    Database &database() const;

private:
    friend class Database;
    void ensureFetched(int row);
    void carryEdits(QVector<QVector<QVariant>> &batch);
    void detachFromDatabase(); // the database is going away
    void parseParams();
    int pull(int rows); // reads up to rows from the cursor
    void requireOpen() const;
    void prepareFor(Engine engine);   // rewrites the markers once per text and engine
    QList<Param> boundValues() const; // values in the order of m_preparedNames

    QString m_databaseName;
    QStringList m_lines;
    QList<Param> m_params;
    QVector<FieldInfo> m_fields;
    QVector<QVector<QVariant>> m_rows;      // fetched rows (only the current one when unidirectional)
    QHash<int, QVector<QVariant>> m_asRead; // rows edited locally, as they were read
    QVector<QVector<QVariant>> m_batch;     // rows of the last read, kept for its allocation
    int m_rowBase = 0;                      // absolute index of m_rows[0]
    int m_current = 0;
    bool m_open = false;
    bool m_unidirectional = false;
    bool m_exhausted = false;
    int m_restarts = 0;
    std::unique_ptr<Cursor> m_cursor;
    Database *m_database = nullptr; // the database this query is open on
    bool m_eof = true;
    bool m_bof = true;
    QString m_preparedFrom; // engine and text the positional form was made from
    QString m_preparedSql;
    QStringList m_preparedNames;
};

// Runs a statement of one row and one column and returns that value (null when no row).
QVariant selectValue(Query &q);

} // namespace db
