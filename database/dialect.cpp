#include "database/dialect.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace db {

namespace {

struct Catalogue {
    QHash<QString, QString> statements;
    QStringList duplicates;
};

bool isBlankOrComment(const QString &line) {
    const QString t = line.trimmed();
    return t.isEmpty() || t.startsWith(QLatin1String("--"));
}

// Reads every *.sql file of a catalogue folder of the resources. A statement starts with a
// "-- @name <Name>" line and runs to the next such line or the end of its file; its lines
// keep their breaks. Blank lines around it and comment lines after it (they belong to what
// follows) are not part of it.
Catalogue readCatalogue(const QString &folder) {
    static const QRegularExpression header(QStringLiteral("^\\s*--\\s*@name\\s+(\\S+)\\s*$"));
    Catalogue cat;
    const QDir dir(QStringLiteral(":/catalogue/") + folder);
    const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString &fileName : files) {
        QFile f(dir.filePath(fileName));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        QString name;
        QStringList body;
        auto flush = [&]() {
            if (name.isEmpty())
                return;
            while (!body.isEmpty() && body.first().trimmed().isEmpty())
                body.removeFirst();
            while (!body.isEmpty() && isBlankOrComment(body.last()))
                body.removeLast();
            if (cat.statements.contains(name))
                cat.duplicates << name;
            cat.statements.insert(name, body.join(QLatin1Char('\n')));
        };
        for (QString line : lines) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            const QRegularExpressionMatch m = header.match(line);
            if (m.hasMatch()) {
                flush();
                name = m.captured(1);
                body.clear();
            } else if (!name.isEmpty()) {
                body << line;
            }
        }
        flush();
    }
    return cat;
}

// The catalogue of a folder, read once.
const Catalogue &catalogue(const QString &folder) {
    static QHash<QString, Catalogue> cache;
    auto it = cache.find(folder);
    if (it == cache.end())
        it = cache.insert(folder, readCatalogue(folder));
    return *it;
}

QStringList sortedNames(const Catalogue &cat) {
    QStringList names = cat.statements.keys();
    names.sort();
    return names;
}

} // namespace

QString Dialect::statement(const QString &name) const {
    const Catalogue &cat = catalogue(engineName(m_engine));
    const auto it = cat.statements.constFind(name);
    if (it == cat.statements.constEnd())
        throw Error(QStringLiteral("Comando \"%1\" não encontrado no catálogo %2.").arg(name, engineName(m_engine)));
    return *it;
}

bool Dialect::hasStatement(const QString &name) const {
    return catalogue(engineName(m_engine)).statements.contains(name);
}

QStringList Dialect::statementNames() const { return sortedNames(catalogue(engineName(m_engine))); }

QStringList Dialect::catalogueNames(const QString &folder) { return sortedNames(catalogue(folder)); }

QStringList Dialect::catalogueDuplicates(const QString &folder) { return catalogue(folder).duplicates; }

QString Dialect::derivedTableAlias(const QString &alias) const {
    return m_engine == Engine::PostgreSQL ? QStringLiteral("AS ") + alias : QString();
}

// The row identifier of a table (rowid on SQLite; ctid as text on PostgreSQL).
QString Dialect::rowIdExpression(const QString &tableAlias) const {
    const QString prefix = tableAlias.isEmpty() ? QString() : tableAlias + QLatin1Char('.');
    if (m_engine == Engine::PostgreSQL)
        return QStringLiteral("CAST(") + prefix + QStringLiteral("ctid AS text)");
    return prefix + QStringLiteral("rowid");
}

// "column = <param as row identifier>", for a table's own row identifier. A column named
// ROWID (with or without a table prefix) is the engine's row identifier (ctid on PostgreSQL).
QString Dialect::rowIdComparison(const QString &column, const QString &param) const {
    if (m_engine == Engine::PostgreSQL) {
        QString col = column;
        const int dot = col.lastIndexOf(QLatin1Char('.'));
        if (isRowId(col.mid(dot + 1)))
            col = col.left(dot + 1) + QStringLiteral("ctid");
        return col + QStringLiteral(" = CAST(") + param + QStringLiteral(" AS tid)");
    }
    return column + QStringLiteral(" = CAST(") + param + QStringLiteral(" AS INTEGER)");
}

bool Dialect::isRowId(const QString &name) {
    return name.trimmed().compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0;
}

QString Dialect::upperFunction() const {
    return m_engine == Engine::PostgreSQL ? QStringLiteral("UPPER") : QStringLiteral("mb_upper");
}

QString Dialect::lowerFunction() const {
    return m_engine == Engine::PostgreSQL ? QStringLiteral("LOWER") : QStringLiteral("mb_lower");
}

QString Dialect::quoteIdentifier(const QString &name) {
    QString s = name;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace db
