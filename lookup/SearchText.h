#pragma once
// The text of a lookup's query as its searches and sorts rewrite it: the condition line
// after the WHERE marker and the order after the ORDER BY marker. Plain functions of text,
// apart from the windows, so that they can be exercised on their own.
//
// The word a user types never becomes part of a statement: the condition line compares with
// the parameter kSearchParam, and the value to bind travels beside the line.
#include "database/dialect.h"

#include <QString>
#include <QStringList>

namespace lookup {

// How the typed word and the column are compared.
enum class CaseMode { Upper, Lower, Exact };

// The two marker lines through which searches and sorts find their place in a query text.
inline const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString kOrderMarker = QStringLiteral("/* Clausula ORDER BY */");

// The name of the parameter that carries the searched value.
inline const QString kSearchParam = QStringLiteral("Palavra");

// The comparison part of a search condition and the value it compares with: the word
// trimmed, between the wildcards of "Contendo" (both sides), "Iniciado" (after) and
// "Finalizado" (before) after LIKE, or as it is after any other operator, which stands as
// given. The comparison names the parameter kSearchParam.
struct Comparison {
    QString text;  // "LIKE :Palavra", "= :Palavra"
    QString value; // "%BANCO%", "3"
};
Comparison Predicado(const QString &operador, const QString &valor);

// The condition line "WHERE <column expression> <comparison>" of a search on a column of
// the wrapped statement (its result name, quoted), and the value of its parameter. Upper
// and lower modes convert the word with full Unicode case mapping and the column with the
// dialect's case function, so accented letters match on every engine. A LIKE comparison in
// the exact mode stays case sensitive on every engine; "%" and "_" typed in the word are
// wildcards as well, and every other character (a backslash too) stands for itself.
struct SearchCondition {
    QString line;
    QString value;
};
SearchCondition searchLine(const db::Dialect &dialect, const QString &column, const QString &operador,
                           const QString &word, CaseMode mode);

// Replaces the condition of a query text (lines): removes the WHERE marker and the lines
// up to the ORDER BY marker, then inserts the WHERE marker and the condition line there.
void replaceCondition(QStringList &lines, const QString &condition);

// Replaces the order of a query text: every line from the last ORDER BY marker on goes,
// then the marker and "ORDER BY <column>" (quoted) are added.
void replaceOrder(QStringList &lines, const QString &column);

// The index of the last line that contains text, 0 when none does.
int lastLineWith(const QStringList &lines, const QString &text);

} // namespace lookup
