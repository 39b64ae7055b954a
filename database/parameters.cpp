// Named parameters of a statement: detection and rewriting into each engine's positional form.
#include "database/backend.h"

#include <functional>

namespace db {

namespace {

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Walks the statement and calls found(start, length, name) for every ":name" marker that
// stands outside string literals ('...', E'...' with backslash escapes, $tag$...$tag$),
// quoted identifiers ("..."), comments (-- and /* */), "::" casts and ":=" assignments.
// start is the position of the colon, length covers the colon and the name.
void scanParameters(const QString &sql, const std::function<void(int, int, const QString &)> &found) {
    const int n = sql.size();
    auto at = [&](int i) { return i < n ? sql.at(i) : QChar(); };
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) {
            // E'...' (PostgreSQL) takes backslash escapes; plain literals only double quotes.
            // The E must stand alone: not the end of a word, nor a parameter named E.
            const bool escapes = i > 0 && (sql.at(i - 1) == QLatin1Char('E') || sql.at(i - 1) == QLatin1Char('e')) &&
                                 (i < 2 || (!isNameChar(sql.at(i - 2)) && sql.at(i - 2) != QLatin1Char(':')));
            int j = i + 1;
            while (j < n) {
                if (escapes && sql.at(j) == QLatin1Char('\\')) {
                    j += 2;
                } else if (sql.at(j) == QLatin1Char('\'')) {
                    if (at(j + 1) == QLatin1Char('\'')) {
                        j += 2;
                    } else {
                        ++j;
                        break;
                    }
                } else {
                    ++j;
                }
            }
            i = j;
        } else if (c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == QLatin1Char('"')) {
                    if (at(j + 1) == QLatin1Char('"')) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            i = j;
        } else if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
            const int end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            const int end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('$') && (i == 0 || !isNameChar(sql.at(i - 1)))) {
            // A dollar-quoted string: $$...$$ or $tag$...$tag$.
            int j = i + 1;
            while (j < n &&
                   (sql.at(j).isLetter() || sql.at(j) == QLatin1Char('_') || (j > i + 1 && sql.at(j).isDigit())))
                ++j;
            if (at(j) == QLatin1Char('$')) {
                const QString tag = sql.mid(i, j - i + 1);
                const int end = sql.indexOf(tag, j + 1);
                i = end < 0 ? n : end + tag.size();
            } else {
                i = j;
            }
        } else if (c == QLatin1Char(':')) {
            const QChar next = at(i + 1);
            if (next == QLatin1Char(':') || next == QLatin1Char('=')) {
                i += 2; // a cast (a::int) or an assignment (x := y)
            } else if (!next.isNull() && isNameChar(next)) {
                int j = i + 1;
                while (j < n && isNameChar(sql.at(j)))
                    ++j;
                found(i, j - i, sql.mid(i + 1, j - i - 1));
                i = j;
            } else {
                ++i;
            }
        } else {
            ++i;
        }
    }
}

} // namespace

// The distinct parameter names of a statement as first written, in order of first appearance
// (a name that recurs in another case is the same parameter).
QStringList parameterNames(const QString &sql) {
    QStringList names;
    QStringList keys;
    scanParameters(sql, [&](int, int, const QString &name) {
        const QString key = name.toUpper();
        if (!keys.contains(key)) {
            keys << key;
            names << name;
        }
    });
    return names;
}

// The statement with each ":name" replaced by the engine's positional marker (?N on SQLite,
// $N on PostgreSQL; N counts the distinct names from 1, so a recurring name keeps its number)
// and the distinct names in upper case, in order of first appearance. A marker behind a
// character it could merge with (a word, "$", another marker's sign) is set apart by a
// blank, so that it stays a token of its own: "$:x" must not become "$$1", the start of a
// dollar-quoted string, nor "a:x" the identifier "a$1". (Behind the marker nothing merges:
// it ends with a digit where the name ended with a letter or digit.)
ParsedStatement rewriteParameters(const QString &sql, Engine engine) {
    ParsedStatement out;
    const QChar marker = engine == Engine::PostgreSQL ? QLatin1Char('$') : QLatin1Char('?');
    auto sticky = [](QChar c) {
        return isNameChar(c) || c == QLatin1Char('$') || c == QLatin1Char('?') || c == QLatin1Char('@') ||
               c == QLatin1Char('#');
    };
    int copied = 0;
    scanParameters(sql, [&](int start, int length, const QString &name) {
        const QString key = name.toUpper();
        int index = out.names.indexOf(key);
        if (index < 0) {
            out.names << key;
            index = out.names.size() - 1;
        }
        out.sql += QStringView(sql).mid(copied, start - copied);
        if (!out.sql.isEmpty() && sticky(out.sql.back()))
            out.sql += QLatin1Char(' ');
        out.sql += marker + QString::number(index + 1);
        copied = start + length;
    });
    out.sql += QStringView(sql).mid(copied);
    return out;
}

} // namespace db
