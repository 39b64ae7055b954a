// The lookups' query text under any sequence of searches and title-click sorts: the caller's
// statement wrapped with the two markers, the condition line rewritten after the WHERE
// marker, the order after the ORDER BY marker.
#include "database/backend.h"
#include "fuzz/fuzz.h"
#include "lookup/SearchText.h"

using namespace lookup;

namespace {
const char *const kOperators[] = {"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"};

int countEqual(const QStringList &lines, const QString &s) {
    int n = 0;
    for (const QString &l : lines)
        n += l == s ? 1 : 0;
    return n;
}

// The result names of a statement come from the database: they never hold our markers.
QString columnName(FuzzedDataProvider &fdp) {
    QString c = fuzz::text(fdp, 40);
    c.replace(kWhereMarker, QString()).replace(kOrderMarker, QString());
    return c;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider fdp(data, size);
    const db::Dialect dialect(fdp.ConsumeBool() ? db::Engine::PostgreSQL : db::Engine::SQLite);
    QString caller = fuzz::text(fdp, 120);
    caller.replace(kWhereMarker, QString()).replace(kOrderMarker, QString());
    const QString alias = dialect.derivedTableAlias();
    QStringList lines{QStringLiteral("SELECT * FROM ("), caller,
                      alias.isEmpty() ? QStringLiteral(")") : QStringLiteral(") ") + alias, kWhereMarker, kOrderMarker};
    if (fdp.ConsumeBool())
        lines << QStringLiteral("ORDER BY ") + db::Dialect::quoteIdentifier(columnName(fdp));
    const QStringList head = lines.mid(0, 3);

    while (fdp.remaining_bytes() > 0) {
        if (fdp.ConsumeBool()) {
            const QString column = columnName(fdp);
            const QString op = QString::fromLatin1(fdp.PickValueInArray(kOperators));
            const QString word = fuzz::text(fdp, 60);
            const auto mode = CaseMode(fdp.ConsumeIntegralInRange(0, 2));
            const SearchCondition c = searchLine(dialect, column, op, word, mode);
            // The word is only the parameter's value: the line names the one parameter.
            FUZZ_CHECK(c.line.startsWith(QLatin1String("WHERE ")), "%s", fuzz::show(c.line));
            FUZZ_CHECK(db::parameterNames(c.line) == QStringList{kSearchParam}, "%s", fuzz::show(c.line));
            replaceCondition(lines, c.line);
            const int w = int(lines.indexOf(kWhereMarker));
            FUZZ_CHECK(w >= 0 && lines.value(w + 1) == c.line, "%s", fuzz::show(lines.join('\n')));
        } else {
            replaceOrder(lines, columnName(fdp));
            FUZZ_CHECK(lines.value(lines.size() - 2) == kOrderMarker &&
                           lines.last().startsWith(QLatin1String("ORDER BY ")),
                       "%s", fuzz::show(lines.join('\n')));
        }
        // The caller's statement is untouched; one marker of each, WHERE before ORDER BY;
        // at most the condition between them and the order after.
        FUZZ_CHECK(lines.mid(0, 3) == head, "%s", fuzz::show(lines.join('\n')));
        FUZZ_CHECK(countEqual(lines, kWhereMarker) == 1 && countEqual(lines, kOrderMarker) == 1, "%s",
                   fuzz::show(lines.join('\n')));
        const int w = int(lines.indexOf(kWhereMarker));
        const int o = int(lines.indexOf(kOrderMarker));
        FUZZ_CHECK(w == 3 && o > w && o - w <= 2 && lines.size() - o <= 2, "%s", fuzz::show(lines.join('\n')));
    }
    return 0;
}
