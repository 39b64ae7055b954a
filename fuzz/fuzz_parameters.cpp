// Named parameters of a statement: detection (parameterNames) and rewriting into each
// engine's positional markers (rewriteParameters) over any text.
#include "database/backend.h"
#include "fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList names = db::parameterNames(sql);
    for (const db::Engine engine : {db::Engine::SQLite, db::Engine::PostgreSQL}) {
        const db::ParsedStatement parsed = db::rewriteParameters(sql, engine);
        // The same parameters, once each, upper case, in order of first appearance.
        FUZZ_CHECK(parsed.names.size() == names.size(), "%s", fuzz::show(sql));
        for (int i = 0; i < names.size(); ++i)
            FUZZ_CHECK(parsed.names[i] == names[i].toUpper(), "%s", fuzz::show(sql));
        // Every marker was rewritten: nothing in the engine's text reads as a named one.
        FUZZ_CHECK(db::parameterNames(parsed.sql).isEmpty(), "%s\n->\n%s", fuzz::show(sql), fuzz::show(parsed.sql));
        // Nothing but the markers changed (and blanks that keep them apart): putting the
        // names back gives the text again.
        QString back = parsed.sql;
        const QChar marker = engine == db::Engine::PostgreSQL ? QLatin1Char('$') : QLatin1Char('?');
        if (!sql.contains(marker)) {
            for (int i = names.size(); i >= 1; --i)
                back.replace(marker + QString::number(i), QLatin1Char(':') + parsed.names[i - 1]);
            QString original = sql;
            FUZZ_CHECK(back.remove(QLatin1Char(' ')).toUpper() == original.remove(QLatin1Char(' ')).toUpper(),
                       "%s\n->\n%s", fuzz::show(sql), fuzz::show(parsed.sql));
        }
    }
    return 0;
}
