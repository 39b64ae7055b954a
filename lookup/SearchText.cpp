/*
 * Builds the condition of a lookup search and puts a condition or a sort order into a query text
 * kept as a list of lines. searchLine picks the column expression by case mode and engine, then
 * takes the comparison from globPredicate or Predicado and keeps the value apart for binding. Both
 * replace functions find their place by the marker lines and write them back, so they can run
 * again on the same text.
 */
#include "lookup/SearchText.h"

namespace lookup {

namespace {
// The comparisons that match a pattern (LIKE) rather than compare a value.
bool isLikeOperator(const QString &op) {
    // The match is exact: any other spelling counts as an SQL operator and reaches the statement
    // unchanged.
    return op == QLatin1String("Contendo") || op == QLatin1String("Iniciado") || op == QLatin1String("Finalizado");
}

// The search parameter as the statement names it.
QString parameter() { return QLatin1Char(':') + kSearchParam; }

// The LIKE pattern of a comparison rewritten for SQLite's case-sensitive GLOB: the LIKE
// wildcards become GLOB's, GLOB's own special characters are matched literally.
Comparison globPredicate(const QString &operador, const QString &valor) {
    QString p;
    for (QChar c : valor.trimmed()) {
        switch (c.unicode()) {
        case '%': p += QLatin1Char('*'); break;
        case '_': p += QLatin1Char('?'); break;
        case '*': p += QStringLiteral("[*]"); break;
        case '?': p += QStringLiteral("[?]"); break;
        case '[': p += QStringLiteral("[[]"); break;
        default: p += c;
        }
    }
    // Added after the loop, which would otherwise turn these wildcards into literals: "50%*" with
    // "Iniciado" gives "50*[*]*".
    if (operador == QLatin1String("Contendo") || operador == QLatin1String("Finalizado"))
        p.prepend(QLatin1Char('*'));
    if (operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado"))
        p.append(QLatin1Char('*'));
    return {QStringLiteral("GLOB ") + parameter(), p};
}
} // namespace

Comparison Predicado(const QString &operador, const QString &valor) {
    const QString v = valor.trimmed();
    const QString like = QStringLiteral("LIKE ") + parameter();
    if (operador == QLatin1String("Contendo"))
        return {like, QLatin1Char('%') + v + QLatin1Char('%')};
    if (operador == QLatin1String("Iniciado"))
        return {like, v + QLatin1Char('%')};
    if (operador == QLatin1String("Finalizado"))
        return {like, QLatin1Char('%') + v};
    return {operador + QLatin1Char(' ') + parameter(), v};
}

SearchCondition searchLine(const db::Dialect &dialect, const QString &column, const QString &operador,
                           const QString &word, CaseMode mode) {
    const bool postgres = dialect.engine() == db::Engine::PostgreSQL;
    const QString col = db::Dialect::quoteIdentifier(column);
    // PostgreSQL applies neither the case functions nor LIKE to numbers and dates.
    const QString asText = postgres ? QStringLiteral("CAST(") + col + QStringLiteral(" AS TEXT)") : col;
    const bool like = isLikeOperator(operador);
    QString expr, value;
    switch (mode) {
    case CaseMode::Upper:
        value = word.toUpper();
        expr = dialect.upperFunction() + QLatin1Char('(') + asText + QLatin1Char(')');
        break;
    case CaseMode::Lower:
        value = word.toLower();
        expr = dialect.lowerFunction() + QLatin1Char('(') + asText + QLatin1Char(')');
        break;
    case CaseMode::Exact:
        value = word;
        // Without a pattern the column stays uncast, so PostgreSQL compares it in its own type.
        expr = like ? asText : col;
        break;
    }
    // SQLite's LIKE ignores ASCII case by default, hence GLOB for exact patterns; PostgreSQL's
    // LIKE is already case sensitive.
    Comparison comparison =
        (mode == CaseMode::Exact && like && !postgres) ? globPredicate(operador, value) : Predicado(operador, value);
    // PostgreSQL's LIKE takes a backslash as its escape character; SQLite's has none.
    if (like && postgres)
        comparison.text += QStringLiteral(" ESCAPE ''");
    return {QStringLiteral("WHERE ") + expr + QLatin1Char(' ') + comparison.text, comparison.value};
}

int lastLineWith(const QStringList &lines, const QString &text) {
    for (int i = lines.size() - 1; i >= 0; --i)
        if (lines[i].contains(text))
            return i;
    return 0;
}

void replaceCondition(QStringList &lines, const QString &condition) {
    const int w = lastLineWith(lines, kWhereMarker);
    const int o = lastLineWith(lines, kOrderMarker);
    for (int i = 0; i < o - w; ++i)
        lines.removeAt(w);
    lines.insert(w, kWhereMarker);
    lines.insert(w + 1, condition);
}

void replaceOrder(QStringList &lines, const QString &column) {
    const int o = lastLineWith(lines, kOrderMarker);
    // The marker must be present: index 0 would empty the whole list.
    while (lines.size() > o)
        lines.removeLast();
    lines.append(kOrderMarker);
    lines.append(QStringLiteral("ORDER BY ") + db::Dialect::quoteIdentifier(column));
}

} // namespace lookup
