// The parameter text DBSync builds from the host's rows, the parameter list it becomes and
// the values read back from it (the language among them).
#include "database/database.h"
#include "fuzz/fuzz.h"
#include "plugin/Library.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static db::Database *database = new db::Database(QStringLiteral("Fuzz_Base"));
    FuzzedDataProvider fdp(data, size);
    QList<QPair<QString, QString>> rows;
    bool oneLineEach = true;
    while (fdp.remaining_bytes() > 0 && rows.size() < 64) {
        const QString name = fuzz::text(fdp, 24);
        const QString value = fuzz::text(fdp, 24);
        rows.append({name, value});
        // A line break written inside a name or value splits its line: the format has none.
        if (name.contains(QLatin1String("\r\n")) || value.contains(QLatin1String("\r\n")))
            oneLineEach = false;
    }
    const QString text = plugin::parameterText(rows);
    const QStringList lines = plugin::parameterLines(text);
    FUZZ_CHECK(rows.isEmpty() == text.isEmpty() && (text.isEmpty() || text.endsWith(QLatin1String("\r\n"))), "%s",
               fuzz::show(text));
    database->setParams(lines);
    (void)plugin::languageOf(database->paramValue(QStringLiteral("LANGUAGE")));
    if (!oneLineEach)
        return 0;
    FUZZ_CHECK(lines.size() == rows.size(), "%d lines of %d rows: %s", int(lines.size()), int(rows.size()),
               fuzz::show(text));
    for (int i = 0; i < rows.size(); ++i) {
        QString key = rows[i].first;
        key.remove(QStringLiteral("*BDE*"));
        FUZZ_CHECK(lines[i] == key + QLatin1Char('=') + rows[i].second, "%s", fuzz::show(lines[i]));
        if (key.contains(QLatin1Char('=')) || key.trimmed().isEmpty())
            continue;
        // The value of the first line whose key (before its first "=") is this one.
        QString expected;
        for (const QString &line : lines) {
            const int eq = int(line.indexOf(QLatin1Char('=')));
            if (line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0) {
                expected = line.mid(eq + 1);
                break;
            }
        }
        FUZZ_CHECK(database->paramValue(key) == expected, "%s", fuzz::show(key));
    }
    return 0;
}
