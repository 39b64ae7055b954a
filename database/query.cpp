#include "database/query.h"

#include "common/variant.h"
#include "database/backend.h"
#include "database/database.h"

#include <QLocale>
#include <cmath>

namespace db {

// ---------------------------------------------------------------- Param

bool Param::isNull() const { return app::isNull(m_value); }

void Param::setFloat(double v) {
    m_type = FieldType::Float;
    m_value = v;
    m_bound = true;
}

void Param::setInteger(qint64 v) {
    m_type = FieldType::Integer;
    m_value = v;
    m_bound = true;
}

void Param::setString(const QString &v) {
    m_type = FieldType::String;
    m_value = v.isNull() ? QStringLiteral("") : v;
    m_bound = true;
}

// An invalid date-time binds null.
void Param::setDateTime(const QDateTime &v) {
    m_type = FieldType::DateTime;
    m_value = v.isValid() ? QVariant(v) : app::nullVariant();
    m_bound = true;
}

void Param::setNull(FieldType type) {
    m_type = type;
    m_value = app::nullVariant();
    m_bound = true;
}

void Param::clear() {
    m_value = app::nullVariant();
    m_bound = true;
}

// ---------------------------------------------------------------- Field

bool Field::isNull() const { return app::isNull(m_value); }

QString Field::asString() const {
    if (isNull())
        return QString();
    if (m_value.metaType().id() == QMetaType::QString)
        return m_value.toString();
    return app::toText(m_value);
}

double Field::asFloat() const {
    if (isNull())
        return 0;
    if (m_value.metaType().id() == QMetaType::QString) // a number as the engines write it, whatever the locale
        return QLocale::c().toDouble(m_value.toString().trimmed());
    return m_value.toDouble();
}

// Reals round half away from zero.
qint64 Field::asInteger() const {
    if (isNull())
        return 0;
    switch (m_value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: return qRound64(m_value.toDouble());
    case QMetaType::QString: {
        bool ok = false;
        const qint64 i = m_value.toString().trimmed().toLongLong(&ok);
        return ok ? i : qRound64(asFloat());
    }
    case QMetaType::QDateTime: return 0;
    default: return m_value.toLongLong();
    }
}

QDateTime Field::asDateTime() const {
    if (isNull())
        return QDateTime();
    switch (m_value.metaType().id()) {
    case QMetaType::QDateTime: return m_value.toDateTime();
    case QMetaType::QDate: return m_value.toDate().startOfDay();
    case QMetaType::QString: {
        QDateTime dt;
        const QString s = m_value.toString();
        if (parseDateTimeText(s, dt))
            return dt;
        return QDateTime::fromString(s.trimmed(), QString::fromLatin1(app::shortDateFormat()));
    }
    default: return QDateTime();
    }
}

QByteArray Field::asBlob() const {
    if (isNull())
        return QByteArray();
    if (m_value.metaType().id() == QMetaType::QByteArray)
        return m_value.toByteArray();
    return asString().toUtf8();
}

QString Field::displayText() const {
    if (isNull())
        return QString();
    if (type() == FieldType::Blob)
        return QStringLiteral("(BLOB)");
    return app::toText(m_value);
}

// ---------------------------------------------------------------- Query

Query::Query(const QString &databaseName) : m_databaseName(databaseName) {}

Query::~Query() { close(); }

void Query::setSql(const QStringList &lines) {
    close();
    m_lines = lines;
    parseParams();
}

void Query::setText(const QString &text) { setSql(QStringList{text}); }

void Query::addLine(const QString &line) {
    close();
    m_lines.append(line);
    parseParams();
}

void Query::insertLine(int index, const QString &line) {
    if (index < 0 || index > m_lines.size())
        throw Error(QStringLiteral("Linha %1 fora do comando (%2 linhas).").arg(index).arg(m_lines.size()));
    close();
    m_lines.insert(index, line);
    parseParams();
}

void Query::removeLine(int index) {
    if (index < 0 || index >= m_lines.size())
        throw Error(QStringLiteral("Linha %1 fora do comando (%2 linhas).").arg(index).arg(m_lines.size()));
    close();
    m_lines.removeAt(index);
    parseParams();
}

void Query::clearSql() { setSql(QStringList()); }

QString Query::text() const { return m_lines.join(QLatin1Char('\n')); }

// Re-reads the parameter names of the text; a parameter whose name is still there keeps its
// value (names compared without regard to case).
void Query::parseParams() {
    const QStringList names = parameterNames(text());
    QList<Param> params;
    params.reserve(names.size());
    for (const QString &name : names) {
        auto old = std::find_if(m_params.cbegin(), m_params.cend(),
                                [&](const Param &p) { return p.name().compare(name, Qt::CaseInsensitive) == 0; });
        params.append(old != m_params.cend() ? *old : Param(name));
    }
    m_params = params;
}

static QString bareName(const QString &name) { return name.startsWith(QLatin1Char(':')) ? name.mid(1) : name; }

bool Query::hasParam(const QString &name) const {
    const QString n = bareName(name);
    return std::any_of(m_params.cbegin(), m_params.cend(),
                       [&](const Param &p) { return p.name().compare(n, Qt::CaseInsensitive) == 0; });
}

Param &Query::param(const QString &name) {
    const QString n = bareName(name);
    for (Param &p : m_params)
        if (p.name().compare(n, Qt::CaseInsensitive) == 0)
            return p;
    throw Error(QStringLiteral("Parâmetro '%1' não encontrado.").arg(n));
}

Param &Query::param(int index) {
    if (index < 0 || index >= m_params.size())
        throw Error(QStringLiteral("Índice de parâmetro fora do intervalo: %1.").arg(index));
    return m_params[index];
}

void Query::setParams(const QList<Param> &params) {
    for (const Param &given : params)
        for (Param &p : m_params)
            if (p.name().compare(given.name(), Qt::CaseInsensitive) == 0)
                p = given;
}

Database &Query::database() const {
    Database *d = Database::find(m_databaseName);
    if (!d)
        throw Error(QStringLiteral("Banco de dados \"%1\" não encontrado.").arg(m_databaseName));
    return *d;
}

// A NUL character would not reach the engine as written (libpq ends the text there): such a
// statement or value is refused before anything is sent.
static bool holdsNul(const QString &s) { return s.contains(QChar(0)); }

void Query::prepareFor(Engine engine) {
    if (holdsNul(text()))
        throw Error::invalidText();
    const QString from = engineName(engine) + QLatin1Char('\n') + text();
    if (from == m_preparedFrom)
        return;
    const ParsedStatement parsed = rewriteParameters(text(), engine);
    m_preparedSql = parsed.sql;
    m_preparedNames = parsed.names;
    m_preparedFrom = from;
}

// A parameter never given a value stops the statement, as a forgotten bind is a fault.
QList<Param> Query::boundValues() const {
    QList<Param> values;
    values.reserve(m_preparedNames.size());
    for (const QString &key : m_preparedNames) {
        auto p = std::find_if(m_params.cbegin(), m_params.cend(),
                              [&](const Param &x) { return x.name().compare(key, Qt::CaseInsensitive) == 0; });
        if (p == m_params.cend() || !p->isBound())
            throw Error(
                QStringLiteral("Nenhum valor para o parâmetro '%1'.").arg(p == m_params.cend() ? key : p->name()));
        if (p->type() == FieldType::String && !p->isNull() && holdsNul(p->value().toString()))
            throw Error::invalidText();
        values.append(*p);
    }
    return values;
}

// Positions the query on its first row to be read once to its end, holding only the current
// row (a report or an export streaming the rows). A query already open that way and still on
// its first row is kept, so that a caller who opened it to check it is not empty does not run
// it twice; any other open query is closed and run again.
void Query::openForReading() {
    if (m_open && m_unidirectional && m_current == 0)
        return;
    if (m_open)
        close();
    m_unidirectional = true;
    open();
}

void Query::open() {
    if (m_open)
        return;
    if (beforeOpen)
        beforeOpen(*this);
    Database &db = database();
    Backend &backend = db.backend();
    prepareFor(backend.engine());
    std::unique_ptr<Cursor> cursor = backend.execute(m_preparedSql, m_preparedNames, boundValues(),
                                                     m_unidirectional ? Reading::Stream : Reading::Browse);
    if (backend.takeLateStop()) {
        cursor.reset(); // the server's cursor closed before the action stops
        throw Cancelled();
    }

    m_fields = cursor->fields();
    m_cursor = std::move(cursor);
    m_rows.clear();
    m_asRead.clear();
    m_rowBase = 0;
    m_current = 0;
    m_exhausted = false;
    m_database = &db;
    db.registerQuery(this);
    m_open = true;
    try {
        pull(1);
    } catch (...) {
        close();
        throw;
    }
    m_bof = true;
    m_eof = m_rows.isEmpty();
    if (afterOpen)
        afterOpen(*this);
}

void Query::execSql() {
    close();
    Database &db = database();
    Backend &backend = db.backend();
    prepareFor(backend.engine());
    backend.execute(m_preparedSql, m_preparedNames, boundValues(), Reading::Effect);
    if (backend.takeLateStop())
        throw Cancelled();
}

void Query::close() {
    m_cursor.reset();
    if (m_database) {
        m_database->unregisterQuery(this);
        m_database = nullptr;
    }
    m_open = false;
    m_fields.clear();
    m_rows.clear();
    m_batch = {};
    m_asRead.clear();
    m_rowBase = 0;
    m_current = 0;
    m_exhausted = false;
    m_eof = true;
    m_bof = true;
}

void Query::detachFromDatabase() { close(); }

void Query::requireOpen() const {
    if (!m_open)
        throw Error(QStringLiteral("A consulta não está aberta."));
}

// Reads up to rows rows from the cursor: appended to the cache, or, on a unidirectional
// query, replacing the current row with the last one read. A cursor that is exhausted is
// released at once, which frees the engine's statement. A failed read closes the query: the
// rows read so far are not the result, and nothing may go on showing them as if they were;
// so does a read the user stopped, even when the engine finished it first.
// A cursor that had to start again (the rows changed since the first ones were read) makes
// the cache start again with it.
int Query::pull(int rows) {
    if (!m_cursor || m_exhausted || rows <= 0)
        return 0;
    // One list serves every read: reading a row at a time (next() on a query read as it
    // goes) then allocates no list per row.
    QVector<QVector<QVariant>> &batch = m_batch;
    batch.clear();
    bool more = false;
    bool restarted = false;
    try {
        more = m_cursor->fetch(rows, batch);
        restarted = m_cursor->restarted();
    } catch (...) {
        close();
        throw;
    }
    if (m_database && m_database->backend().takeLateStop()) {
        close();
        throw Cancelled();
    }
    if (restarted) {
        // The rows read before are not the rows of the result as it is now: they go, but a
        // local edit (a row the user checked) goes on with its row where that row comes again.
        carryEdits(batch);
        m_rows.clear();
        m_rowBase = 0;
        ++m_restarts;
        m_current = qBound(0, m_current, qMax(0, int(batch.size()) - 1));
        if (batch.isEmpty())
            m_eof = m_bof = true;
    } else if (!m_asRead.isEmpty() && !m_cursor->mayRestart()) {
        m_asRead.clear(); // read on without starting again: nothing to carry any more
    }
    if (!more) {
        m_exhausted = true;
        m_cursor.reset();
    }
    const int got = int(batch.size());
    if (got == 0)
        return 0;
    if (m_unidirectional) {
        m_rowBase += m_rows.size() + got - 1;
        m_rows.resize(1);
        m_rows[0] = std::move(batch.last());
    } else {
        for (QVector<QVariant> &row : batch)
            m_rows.append(std::move(row));
    }
    return got;
}

void Query::ensureFetched(int row) {
    while (!m_exhausted && fetchedCount() <= row)
        if (pull(row + 1 - fetchedCount()) == 0)
            break;
}

static Error unidirectionalError() {
    return Error(QStringLiteral("Operação não permitida em uma consulta unidirecional."));
}

bool Query::eof() const { return !m_open || m_eof; }

bool Query::bof() const { return !m_open || m_bof; }

bool Query::isEmpty() { return !m_open || fetchedCount() == 0; }

void Query::first() {
    requireOpen();
    if (m_unidirectional && m_current > 0)
        throw unidirectionalError();
    m_current = 0;
    m_bof = true;
    m_eof = fetchedCount() == 0;
}

void Query::next() {
    requireOpen();
    if (m_eof)
        return;
    if (m_unidirectional) {
        if (pull(1) > 0) {
            ++m_current;
            m_bof = false;
        } else {
            m_eof = true;
        }
        return;
    }
    ensureFetched(m_current + 1);
    if (m_current + 1 < fetchedCount()) {
        ++m_current;
        m_bof = false;
    } else {
        m_eof = true;
    }
}

void Query::prior() {
    requireOpen();
    if (m_unidirectional)
        throw unidirectionalError();
    if (m_current > 0) {
        --m_current;
        m_bof = false;
    } else {
        m_bof = true;
    }
    m_eof = fetchedCount() == 0;
}

void Query::last() {
    requireOpen();
    while (!m_exhausted)
        pull(m_unidirectional ? 256 : 1024);
    m_current = qMax(0, fetchedCount() - 1);
    m_eof = true;
    m_bof = fetchedCount() == 0;
}

void Query::moveTo(int row) {
    requireOpen();
    row = qMax(0, row);
    if (m_unidirectional) {
        if (row < m_current)
            throw unidirectionalError();
        while (m_current < row && !m_eof)
            next();
        return;
    }
    ensureFetched(row);
    const int count = fetchedCount();
    if (count == 0) {
        m_eof = m_bof = true;
        return;
    }
    m_current = qMin(row, count - 1);
    m_eof = row >= count;
    m_bof = false;
}

int Query::recordCount() {
    if (!m_open)
        return 0;
    if (m_unidirectional)
        return -1;
    while (!m_exhausted)
        pull(1024);
    return m_rows.size();
}

QStringList Query::fieldNames() const {
    QStringList names;
    for (const FieldInfo &f : m_fields)
        names << f.name;
    return names;
}

int Query::fieldIndex(const QString &name) const {
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A field of the current row; null on an empty result.
Field Query::field(int index) const {
    requireOpen();
    if (index < 0 || index >= m_fields.size())
        throw Error(QStringLiteral("Índice de campo fora do intervalo: %1.").arg(index));
    const int row = m_current - m_rowBase;
    if (row < 0 || row >= m_rows.size())
        return Field(m_fields[index], app::nullVariant());
    return Field(m_fields[index], m_rows[row][index]);
}

Field Query::fieldByName(const QString &name) const {
    requireOpen();
    const int index = fieldIndex(name);
    if (index < 0)
        throw Error(QStringLiteral("Campo '%1' não encontrado.").arg(name));
    return field(index);
}

int Query::fetchedCount() const { return m_rowBase + m_rows.size(); }

bool Query::canFetchMore() const { return m_open && !m_exhausted; }

int Query::fetchMore(int rows) {
    requireOpen();
    if (m_unidirectional)
        throw unidirectionalError();
    return pull(rows);
}

QVariant Query::valueAt(int row, int column) const {
    const int r = row - m_rowBase;
    if (r < 0 || r >= m_rows.size() || column < 0 || column >= m_fields.size())
        throw Error(QStringLiteral("Linha %1, coluna %2 fora do resultado lido.").arg(row).arg(column));
    return m_rows[r][column];
}

void Query::setLocalValue(int row, int column, const QVariant &v) {
    const int r = row - m_rowBase;
    if (r < 0 || r >= m_rows.size() || column < 0 || column >= m_fields.size())
        throw Error(QStringLiteral("Linha %1, coluna %2 fora do resultado lido.").arg(row).arg(column));
    if (m_cursor && m_cursor->mayRestart() && !m_asRead.contains(row))
        m_asRead.insert(row, m_rows[r]); // kept only while the rows may still be read again
    m_rows[r][column] = v;
}

// The rows of a result read again (see pull): each row edited locally gives its edits to the
// first new row equal to it as it was read; the rest of the edits go with their rows.
void Query::carryEdits(QVector<QVector<QVariant>> &batch) {
    QVector<bool> taken(batch.size(), false);
    for (auto it = m_asRead.cbegin(); it != m_asRead.cend(); ++it) {
        const int r = it.key() - m_rowBase;
        if (r < 0 || r >= m_rows.size())
            continue;
        for (int i = 0; i < batch.size(); ++i) {
            if (!taken[i] && batch[i] == it.value()) {
                taken[i] = true;
                batch[i] = m_rows[r];
                break;
            }
        }
    }
    m_asRead.clear();
}

QVariant selectValue(Query &q) {
    q.close();
    q.open();
    QVariant v = app::nullVariant();
    if (!q.isEmpty() && q.fieldCount() > 0)
        v = q.field(0).value();
    q.close();
    return v;
}

} // namespace db
