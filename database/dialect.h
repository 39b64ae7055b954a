#pragma once
// What differs between the engines' SQL.
//
// Every statement of the library is data: one catalogue per dialect (catalogue/*.sql,
// compiled into the library), each statement named after the component or routine that
// runs it. The canonical text is the one of the original engine; each catalogue says the
// same thing in its engine's SQL. Code that assembles SQL at run time asks the dialect for
// the pieces that differ.
#include "database/types.h"

#include <QString>
#include <QStringList>

namespace db {

class Dialect {
public:
    explicit Dialect(Engine e) : m_engine(e) {}
    Engine engine() const { return m_engine; }

    // The named statement of this dialect's catalogue. Throws db::Error when absent.
    QString statement(const QString &name) const;
    bool hasStatement(const QString &name) const;
    // The statement names of this dialect's catalogue, sorted.
    QStringList statementNames() const;
    // The statement names of a catalogue folder ("canonical", "sqlite", "postgresql"), sorted,
    // and the names that folder defines more than once (there should be none).
    static QStringList catalogueNames(const QString &folder);
    static QStringList catalogueDuplicates(const QString &folder);

    // "AS T_" on PostgreSQL (a derived table needs an alias there); "" on SQLite.
    // Appended after the closing parenthesis of a derived table.
    QString derivedTableAlias(const QString &alias = QStringLiteral("T_")) const;

    // Expression of a table's row identifier, for a select list: rowid / ctid::text.
    QString rowIdExpression(const QString &tableAlias) const;
    // Comparison of a row identifier column with a bound text parameter (":1").
    QString rowIdComparison(const QString &column, const QString &param) const;
    // True when name (any case) is the row identifier column.
    static bool isRowId(const QString &name);

    // Case functions that convert accented letters too.
    QString upperFunction() const; // "UPPER" / "mb_upper"
    QString lowerFunction() const;

    // An identifier in double quotes with inner quotes doubled. There is no quoting of
    // literals: a value reaches a statement only as a bound parameter (a literal would read
    // differently under the session's standard_conforming_strings).
    static QString quoteIdentifier(const QString &name);

private:
    Engine m_engine;
};

} // namespace db
