// The database layer over sqlite3.
#include "common/variant.h"
#include "database/backend.h"
#include "database/database.h"
#include "database/faults.h"
#include "database/settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>

namespace db {

namespace {

const char *const kSavepoint = "SAVEPOINT mb_statement";
const char *const kRelease = "RELEASE SAVEPOINT mb_statement";
const char *const kRollbackTo = "ROLLBACK TO SAVEPOINT mb_statement";

// ------------------------------------------------------------ functions of ours

// mb_upper(x) / mb_lower(x): Unicode case conversion; NULL stays NULL.
template <bool Upper>
void caseFunction(sqlite3_context *ctx, int, sqlite3_value **argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QString s = QString::fromUtf8(text, sqlite3_value_bytes(argv[0]));
    const QByteArray r = (Upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(ctx, r.constData(), int(r.size()), SQLITE_TRANSIENT);
}

// Rounds x to n decimals (n may be negative), half away from zero, working on the decimal
// text of x with 15 significant digits: the double nearest 50.005 (just below it) is read
// as 50.0050000000000 and rounds to 50.01, as decimal arithmetic does.
double decimalRound(double x, int n) {
    if (!std::isfinite(x) || x == 0)
        return x;
    // d.dddddddddddddde[+-]XX, whatever the process's locale (printf would follow it)
    char buf[64] = {};
    std::to_chars(buf, buf + sizeof buf - 1, std::fabs(x), std::chars_format::scientific, 14);
    char digits[16];
    digits[0] = buf[0];
    for (int i = 0; i < 14; ++i)
        digits[i + 1] = buf[i + 2];
    digits[15] = 0;
    const int exponent = std::atoi(buf + 17);
    const int keep = exponent + 1 + n; // significant digits that stay
    double result = 0;
    if (keep >= 15) {
        std::from_chars(buf, buf + std::strlen(buf), result);
    } else if (keep < 0) {
        result = 0;
    } else {
        long long kept = 0;
        for (int i = 0; i < keep; ++i)
            kept = kept * 10 + (digits[i] - '0');
        if (digits[keep] >= '5')
            ++kept;
        const QByteArray text = QByteArray::number(kept) + 'e' + QByteArray::number(exponent + 1 - keep);
        std::from_chars(text.constData(), text.constData() + text.size(), result);
    }
    if (result == 0)
        return 0.0;
    return x < 0 ? -result : result;
}

// korva_round(x [, n]): decimalRound; NULL in, NULL out.
void roundFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    if (argc < 1 || argc > 2) {
        sqlite3_result_error(ctx, "wrong number of arguments to function korva_round()", -1);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || (argc == 2 && sqlite3_value_type(argv[1]) == SQLITE_NULL)) {
        sqlite3_result_null(ctx);
        return;
    }
    const int n = argc == 2 ? qBound(-30, sqlite3_value_int(argv[1]), 30) : 0;
    sqlite3_result_double(ctx, decimalRound(sqlite3_value_double(argv[0]), n));
}

// ------------------------------------------------------------ values

QString errorText(sqlite3 *db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// Type of a declared column, by the words of its declaration; Unknown when the column has
// none (an expression) or the words say nothing we know.
FieldType declaredType(const char *decl) {
    if (!decl)
        return FieldType::Unknown;
    const QString d = QString::fromUtf8(decl).toUpper();
    if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME")))
        return FieldType::DateTime;
    if (d.contains(QLatin1String("INT")) || d.contains(QLatin1String("BOOL")))
        return FieldType::Integer;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("CLOB")) || d.contains(QLatin1String("TEXT")))
        return FieldType::String;
    if (d.contains(QLatin1String("BLOB")) || d.contains(QLatin1String("BINARY")))
        return FieldType::Blob;
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("DOUB")) ||
        d.contains(QLatin1String("NUM")) || d.contains(QLatin1String("DEC")))
        return FieldType::Float;
    return FieldType::Unknown;
}

bool looksLikeDateTime(const QString &s) {
    static const QRegularExpression re(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}(?:[ T]\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?$"));
    return re.match(s).hasMatch();
}

QString columnText(sqlite3_stmt *st, int col) {
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, col));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(st, col)) : QStringLiteral("");
}

// Type of a column without a declared type (an expression): the storage class of its value
// in the first row. INTEGER -> Integer, REAL -> Float, BLOB -> Blob, TEXT -> DateTime when
// it reads 'YYYY-MM-DD[ HH:MM[:SS]]' (CAST(... AS TIMESTAMP) keeps the text), else String;
// NULL or no row -> String. Later rows keep their own values (an Integer column may hold a
// real): write CAST(... AS REAL) in an expression that mixes them.
FieldType sniffedType(sqlite3_stmt *st, int col, bool haveRow) {
    if (!haveRow)
        return FieldType::String;
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER: return FieldType::Integer;
    case SQLITE_FLOAT: return FieldType::Float;
    case SQLITE_BLOB: return FieldType::Blob;
    case SQLITE_TEXT: return looksLikeDateTime(columnText(st, col)) ? FieldType::DateTime : FieldType::String;
    default: return FieldType::String;
    }
}

// The value of a column of the current row as the field's type wants it; a value that does
// not convert keeps its stored form.
QVariant columnValue(sqlite3_stmt *st, int col, FieldType type, LocalDateTimes &made) {
    const int storage = sqlite3_column_type(st, col);
    if (storage == SQLITE_NULL)
        return app::nullVariant();
    switch (type) {
    case FieldType::Integer:
        if (storage == SQLITE_INTEGER)
            return QVariant(qint64(sqlite3_column_int64(st, col)));
        if (storage == SQLITE_FLOAT)
            return QVariant(sqlite3_column_double(st, col));
        break;
    case FieldType::Float:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return QVariant(sqlite3_column_double(st, col));
        break;
    case FieldType::DateTime:
        if (storage == SQLITE_TEXT) {
            QDateTime dt;
            const QString text = columnText(st, col);
            if (parseDateTimeText(text, dt, &made))
                return QVariant(dt);
            return QVariant(text);
        }
        break;
    case FieldType::Blob: {
        const void *p = sqlite3_column_blob(st, col);
        return QVariant(QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(st, col)));
    }
    case FieldType::String: return QVariant(columnText(st, col));
    default: break;
    }
    switch (storage) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(st, col)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, col));
    case SQLITE_BLOB: {
        const void *p = sqlite3_column_blob(st, col);
        return QVariant(QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(st, col)));
    }
    default: return QVariant(columnText(st, col));
    }
}

// Binds the values to ?1..?N (a statement may use only some of them).
void bindValues(sqlite3 *db, sqlite3_stmt *st, const QList<Param> &values) {
    const int count = qMin(sqlite3_bind_parameter_count(st), int(values.size()));
    for (int i = 0; i < count; ++i) {
        const Param &p = values[i];
        int rc;
        if (p.isNull()) {
            rc = sqlite3_bind_null(st, i + 1);
        } else {
            switch (p.type()) {
            case FieldType::Float: rc = sqlite3_bind_double(st, i + 1, p.value().toDouble()); break;
            case FieldType::Integer: rc = sqlite3_bind_int64(st, i + 1, p.value().toLongLong()); break;
            case FieldType::Blob: {
                const QByteArray b = p.value().toByteArray();
                rc = sqlite3_bind_blob(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray t =
                    (p.type() == FieldType::DateTime ? dateTimeText(p.value().toDateTime()) : p.value().toString())
                        .toUtf8();
                rc = sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            throw Error(errorText(db));
    }
}

// True when nothing but blanks, semicolons and comments is left of a statement text.
bool onlyTrivia(const char *p, const char *end) {
    while (p < end) {
        if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == ';') {
            ++p;
        } else if (p + 1 < end && p[0] == '-' && p[1] == '-') {
            while (p < end && *p != '\n')
                ++p;
        } else if (p + 1 < end && p[0] == '/' && p[1] == '*') {
            p += 2;
            while (p + 1 < end && !(p[0] == '*' && p[1] == '/'))
                ++p;
            p += 2;
        } else {
            return false;
        }
    }
    return true;
}

// ------------------------------------------------------------ waiting

// What the backend shares with its cursors: the handle counts as gone (a fault injected by a
// test), a call is in the engine, and the waiter told meanwhile.
struct Shared {
    bool lost = false;
    bool busy = false;
    Waiter *waiter = nullptr;
};

// How many virtual-machine steps pass between two looks at the clock while a waiter is set.
constexpr int kProgressSteps = 1000;

// What a connection has done: rows changed, pages read. Neither moves while our statement
// stands in the progress handler, so a change across the waiter's call is a statement that
// the host ran on the connection from inside it (an event of the host's processed by the
// waiter's window), which SQLite does not allow.
struct Activity {
    sqlite3_int64 changes = 0;
    int hits = 0, misses = 0;
    explicit Activity(sqlite3 *db) : changes(sqlite3_total_changes64(db)) {
        int highwater = 0;
        sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_HIT, &hits, &highwater, 0);
        sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &misses, &highwater, 0);
    }
    bool operator==(const Activity &) const = default;
};

// One call into the engine (preparing and stepping statements). It refuses a call made
// while another is in the engine (from inside the waiter's progress window). While a waiter
// is set, SQLite's progress handler tells it every kWaitIntervalMs how long the call has
// lasted; when it asks to stop, a statement that only reads is interrupted there, and one
// that writes runs to its end first (interrupting a write inside the host's transaction
// would make SQLite roll back the host's whole transaction). stopAsked() then tells the
// caller to raise Cancelled. A statement of the host's own run on the connection meanwhile
// stops ours the same way, and intruded() tells the caller to say so. The handler is the
// connection's one: it is taken only while our call lasts, and removed after it.
class EngineCall {
public:
    EngineCall(sqlite3 *db, Shared &shared) : m_db(db), m_shared(shared) {
        if (shared.busy)
            throw Error::busy();
        m_waiter = shared.waiter;
        if (!m_waiter)
            return;
        shared.busy = true;
        m_clock.start();
        sqlite3_progress_handler(m_db, kProgressSteps, &EngineCall::progress, this);
    }
    ~EngineCall() {
        if (!m_waiter)
            return;
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        m_shared.busy = false;
        if (m_told)
            m_waiter->waited();
    }
    EngineCall(const EngineCall &) = delete;
    EngineCall &operator=(const EngineCall &) = delete;

    // Whether the statement stepped from now on may be interrupted (it only reads).
    void setInterruptible(bool on) { m_interruptible = on; }
    void interruptibleFor(sqlite3_stmt *st) { m_interruptible = st && sqlite3_stmt_readonly(st); }
    // The waiter asked to stop the call, or the host ran a statement on the connection.
    bool stopAsked() const { return m_stop; }
    // The host ran a statement of its own on the connection while ours was in the engine.
    bool intruded() const { return m_intruded; }

private:
    static int progress(void *self) noexcept { return static_cast<EngineCall *>(self)->tell(); }
    int tell() noexcept {
        const qint64 now = m_clock.elapsed();
        if (now < m_next)
            return 0;
        m_next = now + kWaitIntervalMs;
        m_told = true;
        const Activity before(m_db);
        if (!m_waiter->waiting(now))
            m_stop = true;
        if (!(Activity(m_db) == before))
            m_stop = m_intruded = true;
        return m_stop && m_interruptible ? 1 : 0;
    }

    sqlite3 *m_db;
    Shared &m_shared;
    Waiter *m_waiter = nullptr;
    QElapsedTimer m_clock;
    qint64 m_next = kWaitIntervalMs;
    bool m_told = false;
    bool m_stop = false;
    bool m_intruded = false;
    bool m_interruptible = false;
};

// ------------------------------------------------------------ cursor

// Rows of a statement, stepped on demand. The statement has already been stepped once (rc):
// the row it stands on is the next one fetch hands out.
class SqliteCursor : public Cursor {
public:
    SqliteCursor(sqlite3 *db, sqlite3_stmt *st, int rc, std::shared_ptr<Shared> shared)
        : m_db(db), m_st(st), m_rc(rc), m_shared(std::move(shared)) {
        if (!m_st)
            return;
        const int n = sqlite3_column_count(m_st);
        for (int i = 0; i < n; ++i) {
            FieldInfo f;
            f.name = QString::fromUtf8(sqlite3_column_name(m_st, i));
            f.type = declaredType(sqlite3_column_decltype(m_st, i));
            if (f.type == FieldType::Unknown)
                f.type = sniffedType(m_st, i, m_rc == SQLITE_ROW);
            m_fields << f;
        }
        if (m_rc != SQLITE_ROW)
            finish();
    }
    ~SqliteCursor() override { finish(); }

    QVector<FieldInfo> fields() const override { return m_fields; }

    // Reads up to max rows; a stop asked by the waiter ends the statement and raises
    // Cancelled (the rows read in this call are dropped with it).
    bool fetch(int max, QVector<QVector<QVariant>> &out) override {
        if (m_st && m_rc == SQLITE_ROW) {
            if (m_shared->lost)
                throw Error::connectionLost();
            switch (faults::next()) {
            case faults::Action::None: break;
            case faults::Action::Fail:
                finish();
                m_rc = SQLITE_DONE;
                throw Error(faults::failureText());
            case faults::Action::Drop: m_shared->lost = true; throw Error::connectionLost();
            }
        }
        EngineCall call(m_db, *m_shared);
        call.interruptibleFor(m_st);
        int got = 0;
        while (got < max && m_rc == SQLITE_ROW) {
            QVector<QVariant> row(m_fields.size());
            for (int i = 0; i < m_fields.size(); ++i)
                row[i] = columnValue(m_st, i, m_fields[i].type, m_dates);
            out.append(std::move(row));
            ++got;
            m_rc = sqlite3_step(m_st);
        }
        if (call.stopAsked()) {
            m_rc = SQLITE_DONE;
            finish();
            if (call.intruded())
                throw Error::hostStatement();
            throw Cancelled();
        }
        if (m_rc != SQLITE_ROW && m_rc != SQLITE_DONE) {
            const QString message = errorText(m_db);
            m_rc = SQLITE_DONE;
            finish();
            throw Error(message);
        }
        if (m_rc == SQLITE_DONE)
            finish();
        return m_rc == SQLITE_ROW;
    }

private:
    void finish() {
        if (m_st) {
            sqlite3_finalize(m_st);
            m_st = nullptr;
        }
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_st;
    int m_rc;
    std::shared_ptr<Shared> m_shared;
    QVector<FieldInfo> m_fields;
    LocalDateTimes m_dates;
};

// ------------------------------------------------------------ backend

class SqliteBackend : public Backend {
public:
    SqliteBackend(sqlite3 *db, bool borrowed) : m_db(db), m_borrowed(borrowed) { registerSqliteFunctions(db); }
    ~SqliteBackend() override { release(); }

    Engine engine() const override { return Engine::SQLite; }
    bool borrowed() const override { return m_borrowed; }
    bool usable() const override { return m_db && !m_shared->lost; }
    void setWaiter(Waiter *waiter) override {
        Backend::setWaiter(waiter);
        m_shared->waiter = waiter;
    }
    bool inTransaction() const override { return m_db && !sqlite3_get_autocommit(m_db); }

    // Runs the statements of the text one after the other; all but the last run to their
    // end, the last yields the cursor (or runs to its end when no rows are wanted). Inside a
    // transaction the whole text runs under one savepoint, released once the last statement
    // stands on its first row (or has ended).
    std::unique_ptr<Cursor> execute(const QString &sql, const QStringList &, const QList<Param> &values,
                                    Reading reading) override {
        const bool wantRows = reading != Reading::Effect;
        if (!m_db)
            throw Error::noConnection();
        if (m_shared->lost)
            throw Error::connectionLost();
        EngineCall call(m_db, *m_shared);
        const bool savepoint = inTransaction();
        if (savepoint)
            run(kSavepoint);
        sqlite3_stmt *st = nullptr;
        try {
            const QByteArray text = sql.toUtf8();
            const char *p = text.constData();
            const char *end = p + text.size();
            int rc = SQLITE_DONE;
            while (p < end) {
                const char *tail = nullptr;
                injectFault();
                if (sqlite3_prepare_v2(m_db, p, int(end - p), &st, &tail) != SQLITE_OK)
                    throw Error(errorText(m_db));
                p = tail;
                if (!st)
                    continue; // blanks or a comment
                bindValues(m_db, st, values);
                const bool last = onlyTrivia(p, end);
                call.interruptibleFor(st);
                rc = sqlite3_step(st);
                while (rc == SQLITE_ROW && (!last || !wantRows) && !call.stopAsked())
                    rc = sqlite3_step(st);
                call.setInterruptible(false);
                if (call.intruded())
                    throw Error::hostStatement();
                if (call.stopAsked())
                    throw Cancelled();
                if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                    throw Error(errorText(m_db));
                if (last)
                    break;
                sqlite3_finalize(st);
                st = nullptr;
            }
            if (savepoint)
                run(kRelease);
            if (!wantRows && st) {
                sqlite3_finalize(st);
                st = nullptr;
            }
            return std::make_unique<SqliteCursor>(m_db, st, rc, m_shared);
        } catch (...) {
            call.setInterruptible(false);
            if (st)
                sqlite3_finalize(st);
            if (savepoint && !m_shared->lost && !sqlite3_get_autocommit(m_db)) {
                try {
                    run(kRollbackTo);
                    run(kRelease);
                } catch (...) {
                    // the first error is the one to tell
                }
            }
            throw;
        }
    }

    void release() override {
        if (!m_db)
            return;
        if (m_borrowed)
            unregisterSqliteFunctions(m_db);
        else
            sqlite3_close_v2(m_db);
        m_db = nullptr;
    }

private:
    // The fault armed for this call into the engine, if any (tests only).
    void injectFault(faults::Call call = faults::Call::Statement) {
        switch (faults::next(call)) {
        case faults::Action::None: return;
        case faults::Action::Fail: throw Error(faults::failureText());
        case faults::Action::Drop: m_shared->lost = true; throw Error::connectionLost();
        }
    }

    // One of the layer's own commands (the statement savepoint).
    void run(const char *sql) {
        if (m_shared->lost)
            throw Error::connectionLost();
        injectFault(faults::Call::Savepoint);
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw Error(errorText(m_db));
    }

    sqlite3 *m_db;
    bool m_borrowed;
    // Shared with the cursors (see Shared).
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

} // namespace

void registerSqliteFunctions(sqlite3 *handle) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(handle, "mb_upper", 1, flags, nullptr, caseFunction<true>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "mb_lower", 1, flags, nullptr, caseFunction<false>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "korva_round", -1, flags, nullptr, roundFunction, nullptr, nullptr, nullptr);
}

void unregisterSqliteFunctions(sqlite3 *handle) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(handle, "mb_upper", 1, flags, nullptr, nullptr, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "mb_lower", 1, flags, nullptr, nullptr, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "korva_round", -1, flags, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// A handle carries no mark of its engine. Two tests, both needed. The first word of a
// connection is its VFS, one of those registered with SQLite; a PGconn begins with a pointer
// to one of its strings (libpq's structure is over a kilobyte), never a VFS. Then SQLite's
// own check of its handles, the state byte that sqlite3_extended_errcode looks at before
// anything else (113 bytes in, in 3.40), refuses a connection that is not open. That byte
// alone would not do: in a PGconn it is a byte of a heap pointer, which matches SQLite's open
// state once in 256 hand-overs, or once in 16 with an unlucky allocation pattern.
bool isSqliteHandle(const void *handle) {
    if (!handle)
        return false;
    const void *first = nullptr;
    std::memcpy(&first, handle, sizeof first);
    bool registeredVfs = false;
    for (const sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr); vfs && !registeredVfs; vfs = vfs->pNext)
        registeredVfs = first == vfs;
    return registeredVfs &&
           sqlite3_extended_errcode(static_cast<sqlite3 *>(const_cast<void *>(handle))) != SQLITE_MISUSE;
}

std::unique_ptr<Backend> makeSqliteBackend(sqlite3 *handle, bool borrowed) {
    if (!handle)
        throw Error::noConnection();
    return std::make_unique<SqliteBackend>(handle, borrowed);
}

// Opens main.db (never creating it) and attaches the schema files beside it that exist
// (korva.db as KORVA, korva_fin.db as KORVA_FIN, ...).
std::unique_ptr<Backend> connectSqlite(const DeploymentSettings &settings) {
    if (settings.file.isEmpty())
        throw Error(QStringLiteral("O arquivo do banco de dados não está configurado."), QString(),
                    ErrorKind::NoConnection);
    sqlite3 *handle = nullptr;
    const int rc = sqlite3_open_v2(settings.file.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = handle ? errorText(handle) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(handle);
        throw Error(message, QString(), ErrorKind::NoConnection);
    }
    sqlite3_busy_timeout(handle, 5000);
    auto backend = std::make_unique<SqliteBackend>(handle, false);
    const QDir dir = QFileInfo(settings.file).absoluteDir();
    for (const char *schema : {"KORVA", "KORVA_FIN", "KORVA_FIS", "KORVA_GER", "KORVA_MAT"}) {
        const QString path = dir.filePath(QString::fromLatin1(schema).toLower() + QStringLiteral(".db"));
        if (!QFileInfo::exists(path))
            continue;
        Param file(QStringLiteral("FILE"));
        file.setString(path);
        backend->execute(QStringLiteral("ATTACH DATABASE ?1 AS ") + QLatin1String(schema), {QStringLiteral("FILE")},
                         {file}, Reading::Effect);
    }
    return backend;
}

} // namespace db
