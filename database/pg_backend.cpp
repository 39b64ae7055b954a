// The database layer over libpq.
//
// Parameters travel as text with no type of their own (type 0): the server infers each one's
// type from where it stands, as it does for a quoted literal, so ":empresa" bound as a real
// 7 compares with an integer column and a text bound into a numeric column converts there.
// Where the context gives no type (a bare select-list item: text) write a CAST in the
// statement. A statement the server refuses because a parameter's type cannot be inferred is
// retried once with the types of the binds (float8, int8, text, timestamp).
//
// Rows: a SELECT (or VALUES, TABLE, WITH) that is opened for its rows runs as a server-side
// cursor read in batches with FETCH FORWARD; the connection stays free for other statements
// between fetches, and the client never holds more than a batch.
//   - Inside the host's transaction: DECLARE ... NO SCROLL CURSOR. Rows are produced as they
//     are fetched. The cursor ends with the host's transaction (a later fetch raises the
//     server's error); a hold cursor would instead be computed to its end at the host's
//     COMMIT, where an error in a row never read would make the host's COMMIT fail.
//   - Outside a transaction: DECLARE ... NO SCROLL CURSOR WITH HOLD, in a transaction of the
//     layer's own (with JIT off, see kJitOff). The server computes the result when that
//     transaction commits and then hands it out batch by batch.
//   - Outside a transaction, rows for a grid: the first page comes from a cursor without hold
//     in a transaction of the layer's own that ends before the rows are handed out (the
//     first rows as fast as the engine makes them, instead of the whole result first). Only
//     when the reader wants more is the statement run again behind a cursor as above, and
//     the rows already handed out are checked against it (FirstPageCursor).
// Cursors are closed when their query closes. Other statements run directly and their
// result is read whole.
//
// Every statement, the layer's own commands included, goes through the extended protocol
// (PQsendQueryParams), which runs exactly one statement per text: a text that would smuggle a
// second statement behind a semicolon is refused by the server. It is sent with libpq's
// asynchronous interface and its answer awaited on the socket, so that a waiter set on the
// database is told while the server works and can have the statement cancelled (PQcancel).
// Cancelled inside the host's transaction, the statement fails under the statement
// savepoint, which is rolled back to: the host's transaction goes on.
//
// The host's session is the host's: its DateStyle decides how date-times come back as text
// (read here by the style the server reports), and standard_conforming_strings does not
// matter, since no text of a user ever becomes part of a statement.
//
// A broken connection (libpq reports CONNECTION_BAD) raises the readable connection-lost
// error, and nothing more is sent on it.
#include "common/variant.h"
#include "database/backend.h"
#include "database/database.h"
#include "database/faults.h"
#include "database/settings.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <cerrno>
#include <libpq-fe.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace db {

namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

const char *const kSavepoint = "SAVEPOINT mb_statement";
const char *const kRelease = "RELEASE SAVEPOINT mb_statement";
const char *const kRollbackTo = "ROLLBACK TO SAVEPOINT mb_statement";

// The server's JIT compilation of a large statement (several seconds for the report's on
// the tests' server) cannot be interrupted: a cancel waits until it is done. The cursors of
// the layer are declared with JIT off, so that Cancel stops them at once: in a transaction
// of the layer's own for the rest of it; in the host's transaction, the host's setting put
// aside for the DECLARE and back right after it (the plan keeps what it was planned with).
const char *const kJitOff = "SET LOCAL jit = off";
const char *const kJitAside =
    "SELECT set_config('mb.jit', current_setting('jit'), true), set_config('jit', 'off', true)";
const char *const kJitBack = "SELECT set_config('jit', current_setting('mb.jit'), true)";

// Type OIDs of the built-in types we map.
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    TextOid = 25,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    DateOid = 1082,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    NumericOid = 1700
};

FieldType fieldType(Oid type) {
    switch (type) {
    case BoolOid:
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid: return FieldType::Integer;
    case Float4Oid:
    case Float8Oid:
    case NumericOid: return FieldType::Float;
    case DateOid:
    case TimestampOid:
    case TimestampTzOid: return FieldType::DateTime;
    case ByteaOid: return FieldType::Blob;
    default: return FieldType::String;
    }
}

Oid bindType(const Param &p) {
    switch (p.type()) {
    case FieldType::Float: return Float8Oid;
    case FieldType::Integer: return Int8Oid;
    case FieldType::DateTime: return TimestampOid;
    case FieldType::Blob: return ByteaOid;
    case FieldType::String: return TextOid;
    default: return 0;
    }
}

QString doubleText(double d) {
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// The error of a result (or of the connection when there is no result): the server's whole
// message as it sent it, and its SQLSTATE; the readable connection-lost error when the
// connection broke.
Error resultError(PGconn *conn, const PGresult *r) {
    if (PQstatus(conn) != CONNECTION_OK)
        return Error::connectionLost();
    const char *message = r ? PQresultErrorMessage(r) : nullptr;
    if (!message || !*message)
        message = PQerrorMessage(conn);
    const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return Error(QString::fromUtf8(message).trimmed(), state ? QString::fromLatin1(state) : QString());
}

// What an injected failure of a statement of ours sends instead: the server refuses it, as
// it would refuse a real one (tests only).
QByteArray failingStatement() {
    return "DO $mb$BEGIN RAISE EXCEPTION '" + faults::failureText().toLatin1() + "'; END$mb$";
}

bool succeeded(const PGresult *r) {
    if (!r)
        return false;
    const ExecStatusType s = PQresultStatus(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_EMPTY_QUERY;
}

// The first keyword of a statement (blanks, comments and opening parentheses skipped).
QString firstKeyword(const QString &sql) {
    int i = 0;
    const int n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace() || c == QLatin1Char('(')) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const int e = sql.indexOf(QLatin1Char('\n'), i);
            i = e < 0 ? n : e + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int e = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else {
            break;
        }
    }
    int j = i;
    while (j < n && sql.at(j).isLetter())
        ++j;
    return sql.mid(i, j - i).toUpper();
}

bool yieldsRows(const QString &sql) {
    const QString k = firstKeyword(sql);
    return k == QLatin1String("SELECT") || k == QLatin1String("VALUES") || k == QLatin1String("TABLE") ||
           k == QLatin1String("WITH");
}

class PgBackend;

// How the session writes date-times: the style and field order of its DateStyle ("ISO, DMY",
// "SQL, MDY", "Postgres, DMY", "German, DMY") and its TimeZone, as the server reports them.
struct DateStyle {
    enum Style { Iso, Sql, Postgres, German } style = Iso;
    bool dayFirst = false;
    QByteArray timeZone;
};

// Reads a date, timestamp or timestamptz as the server wrote it under the session's style.
// A zone written as an offset is honoured; a zone written as an abbreviation is the session's
// TimeZone. The result is in local time.
bool parseSessionDateTime(const QString &text, const DateStyle &ds, QDateTime &out, LocalDateTimes *made) {
    if (ds.style == DateStyle::Iso)
        return parseDateTimeText(text, out, made);
    static const QRegularExpression numeric(QStringLiteral(
        "^\\s*(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{4,})(?:\\s+(\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d+))?)?)?"
        "(?:\\s+(\\S+))?\\s*$"));
    static const QRegularExpression words(
        QStringLiteral("^\\s*[A-Za-z]{3}\\s+(?:([A-Za-z]{3})\\s+(\\d{1,2})|(\\d{1,2})\\s+([A-Za-z]{3}))\\s+"
                       "(\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d+))?)?\\s+(\\d{4,})(?:\\s+(\\S+))?\\s*$"));
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0, msec = 0;
    QString zone;
    QRegularExpressionMatch m = numeric.match(text);
    if (m.hasMatch()) {
        const int a = m.captured(1).toInt(), b = m.captured(3).toInt();
        const bool dayFirst = ds.style == DateStyle::German || ds.dayFirst;
        day = dayFirst ? a : b;
        month = dayFirst ? b : a;
        year = m.captured(4).toInt();
        if (m.capturedLength(5) > 0) {
            hour = m.captured(5).toInt();
            minute = m.captured(6).toInt();
            second = m.captured(7).toInt();
            msec = (m.captured(8) + QStringLiteral("000")).left(3).toInt();
        }
        zone = m.captured(9);
    } else if ((m = words.match(text)).hasMatch()) {
        const QString monthName = m.capturedLength(1) > 0 ? m.captured(1) : m.captured(4);
        day = (m.capturedLength(2) > 0 ? m.captured(2) : m.captured(3)).toInt();
        for (int i = 0; i < 12; ++i)
            if (monthName.compare(QLatin1String(months[i]), Qt::CaseInsensitive) == 0)
                month = i + 1;
        hour = m.captured(5).toInt();
        minute = m.captured(6).toInt();
        second = m.captured(7).toInt();
        msec = (m.captured(8) + QStringLiteral("000")).left(3).toInt();
        year = m.captured(9).toInt();
        zone = m.captured(10);
    } else {
        return false;
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    if (!date.isValid() || !time.isValid())
        return false;
    if (zone.isEmpty()) {
        out = made ? made->make(date, time) : QDateTime(date, time);
        return true;
    }
    static const QRegularExpression offset(QStringLiteral("^([+-])(\\d{2}):?(\\d{2})?(?::?(\\d{2}))?$"));
    const QRegularExpressionMatch o = offset.match(zone);
    if (o.hasMatch()) {
        int secs = o.captured(2).toInt() * 3600 + o.captured(3).toInt() * 60 + o.captured(4).toInt();
        if (o.captured(1) == QLatin1String("-"))
            secs = -secs;
        out = QDateTime(date, time, QTimeZone(secs)).toLocalTime();
        return true;
    }
    if (zone == QLatin1String("BC"))
        return false;
    const QTimeZone session(ds.timeZone);
    out = session.isValid() ? QDateTime(date, time, session).toLocalTime() : QDateTime(date, time);
    return true;
}

// Text in the connection's client encoding (UTF8 or LATIN1), and the session's DateStyle.
struct Codec {
    bool latin1 = false;
    DateStyle dates;
    LocalDateTimes *made = nullptr; // the reading cursor's, for date-times without zone
    QByteArray encode(const QString &s) const { return latin1 ? s.toLatin1() : s.toUtf8(); }
    QString decode(const char *p, int n) const { return latin1 ? QString::fromLatin1(p, n) : QString::fromUtf8(p, n); }
};

QVariant cellValue(const PGresult *r, int row, int col, FieldType type, const Codec &codec) {
    if (PQgetisnull(r, row, col))
        return app::nullVariant();
    const char *p = PQgetvalue(r, row, col);
    const int n = PQgetlength(r, row, col);
    const Oid oid = PQftype(r, col);
    switch (type) {
    case FieldType::Integer:
        if (oid == BoolOid)
            return QVariant(qint64(p[0] == 't' ? 1 : 0));
        return QVariant(QByteArray(p, n).toLongLong());
    case FieldType::Float: {
        const QByteArray t(p, n);
        if (t == "NaN")
            return QVariant(qQNaN());
        if (t == "Infinity")
            return QVariant(qInf());
        if (t == "-Infinity")
            return QVariant(-qInf());
        return QVariant(t.toDouble());
    }
    case FieldType::DateTime: {
        QDateTime dt;
        const QString text = codec.decode(p, n);
        if (parseSessionDateTime(text, codec.dates, dt, codec.made))
            return QVariant(dt);
        return QVariant(text); // infinity, BC dates
    }
    case FieldType::Blob: {
        size_t len = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(p), &len);
        QByteArray b(reinterpret_cast<const char *>(bytes), qsizetype(len));
        PQfreemem(bytes);
        return QVariant(b);
    }
    default: return QVariant(codec.decode(p, n));
    }
}

QVector<FieldInfo> resultFields(const PGresult *r, const Codec &codec) {
    QVector<FieldInfo> fields;
    const int n = PQnfields(r);
    for (int i = 0; i < n; ++i) {
        const char *name = PQfname(r, i);
        fields.append(FieldInfo{codec.decode(name, int(qstrlen(name))), fieldType(PQftype(r, i))});
    }
    return fields;
}

void appendRows(const PGresult *r, int from, int count, const QVector<FieldInfo> &fields, const Codec &codec,
                QVector<QVector<QVariant>> &out) {
    for (int row = from; row < from + count; ++row) {
        QVector<QVariant> values(fields.size());
        for (int c = 0; c < fields.size(); ++c)
            values[c] = cellValue(r, row, c, fields[c].type, codec);
        out.append(values);
    }
}

// The rows of a result read whole.
class ResultCursor : public Cursor {
public:
    ResultCursor(Result r, Codec codec) : m_result(std::move(r)), m_codec(codec) {
        m_codec.made = &m_dates;
        if (m_result && PQresultStatus(m_result.get()) == PGRES_TUPLES_OK)
            m_fields = resultFields(m_result.get(), m_codec);
        else
            m_result.reset();
    }
    QVector<FieldInfo> fields() const override { return m_fields; }
    // The result (null once all its rows were handed out), and a way past its first rows.
    const PGresult *rows() const { return m_result.get(); }
    void skip(int count) { m_next = qMin(m_next + count, m_result ? PQntuples(m_result.get()) : 0); }
    bool fetch(int max, QVector<QVector<QVariant>> &out) override {
        if (!m_result)
            return false;
        const int total = PQntuples(m_result.get());
        const int count = qMin(max, total - m_next);
        appendRows(m_result.get(), m_next, count, m_fields, m_codec, out);
        m_next += count;
        if (m_next >= total)
            m_result.reset();
        return m_result != nullptr;
    }

private:
    Result m_result;
    Codec m_codec;
    LocalDateTimes m_dates;
    QVector<FieldInfo> m_fields;
    int m_next = 0;
};

class PgBackend : public Backend {
public:
    PgBackend(PGconn *conn, bool borrowed) : m_conn(conn), m_borrowed(borrowed) {}
    ~PgBackend() override { release(); }

    Engine engine() const override { return Engine::PostgreSQL; }
    bool borrowed() const override { return m_borrowed; }
    bool usable() const override { return m_conn && PQstatus(m_conn) == CONNECTION_OK; }
    bool inTransaction() const override {
        if (!usable())
            return false;
        const PGTransactionStatusType s = PQtransactionStatus(m_conn);
        return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
    }

    std::unique_ptr<Cursor> execute(const QString &sql, const QStringList &, const QList<Param> &values,
                                    Reading reading) override;
    std::unique_ptr<Cursor> declareInTransaction(const QByteArray &name, const QByteArray &text,
                                                 const QList<Param> &values, bool typed);
    std::unique_ptr<Cursor> declareHeld(const QByteArray &name, const QByteArray &text, const QList<Param> &values,
                                        bool typed);
    // The server has the jit setting (PostgreSQL 11 and later).
    bool hasJit() const { return m_conn && PQserverVersion(m_conn) >= 110000; }
    void release() override {
        if (!m_conn)
            return;
        closePending();
        if (!m_borrowed)
            PQfinish(m_conn);
        m_conn = nullptr;
    }

    // How texts and date-times of this connection read now (the host may change its
    // session's settings between our statements; the server reports each change); local
    // date-times come from made when given (a reading cursor's).
    Codec codec(LocalDateTimes *made = nullptr) const {
        Codec c;
        c.made = made;
        if (!m_conn)
            return c;
        const char *enc = PQparameterStatus(m_conn, "client_encoding");
        c.latin1 = enc && (qstrcmp(enc, "LATIN1") == 0 || qstrcmp(enc, "ISO_8859_1") == 0);
        const QByteArray style = QByteArray(PQparameterStatus(m_conn, "DateStyle")).toUpper();
        if (style.startsWith("SQL"))
            c.dates.style = DateStyle::Sql;
        else if (style.startsWith("POSTGRES"))
            c.dates.style = DateStyle::Postgres;
        else if (style.startsWith("GERMAN"))
            c.dates.style = DateStyle::German;
        c.dates.dayFirst = style.contains("DMY");
        c.dates.timeZone = PQparameterStatus(m_conn, "TimeZone");
        return c;
    }

    // Runs f under the statement savepoint while the host's transaction is open (and sound):
    // released when f succeeds, rolled back to when it fails, so that only f is undone. When
    // the savepoint itself cannot be set, nothing of f has run. kind tells what the
    // savepoint commands serve (the close of a cursor, or a statement).
    template <class F>
    auto guarded(F &&f, faults::Call kind = faults::Call::Savepoint) -> decltype(f()) {
        const bool savepoint = PQtransactionStatus(m_conn) == PQTRANS_INTRANS;
        if (savepoint)
            command(kSavepoint, kind);
        try {
            auto result = f();
            if (savepoint)
                command(kRelease, kind);
            return result;
        } catch (...) {
            if (savepoint)
                undoSavepoint(kind);
            throw;
        }
    }

    // After a failure under the statement savepoint: back to it and rid of it, so that only
    // the failed work is undone and the host's transaction goes on.
    void undoSavepoint(faults::Call kind) noexcept {
        if (!usable())
            return;
        const PGTransactionStatusType s = PQtransactionStatus(m_conn);
        if (s != PQTRANS_INERROR && s != PQTRANS_INTRANS)
            return;
        try {
            command(kRollbackTo, kind);
            command(kRelease, kind);
        } catch (...) {
            // the connection broke meanwhile; the first error is the one to tell
        }
    }

    // One statement without parameters; its result when it succeeded. kind tells the
    // layer's own commands (savepoints, cursor closes) from the library's statements.
    Result command(const QByteArray &sql, faults::Call kind = faults::Call::Statement) {
        return call(sql, {}, false, kind);
    }

    // One statement through the extended protocol, with its parameters (text values; types
    // inferred by the server unless typed), waited on as awaitResult tells. A statement
    // stopped by the waiter raises Cancelled; one that the server finished before the stop
    // reached it stands, and the stop is left for the query (takeLateStop).
    Result call(QByteArray sql, QList<Param> values, bool typed, faults::Call kind) {
        if (!usable())
            throw Error::connectionLost();
        if (m_busy)
            throw Error::busy();
        switch (faults::next(kind)) {
        case faults::Action::None: break;
        case faults::Action::Fail:
            if (kind != faults::Call::Statement)
                throw Error(faults::failureText());
            sql = failingStatement();
            values.clear();
            break;
        case faults::Action::Drop: ::shutdown(PQsocket(m_conn), SHUT_RDWR); break;
        }
        const Bound b = bind(values, typed);
        Wait wait(*this);
        if (!PQsendQueryParams(m_conn, sql.constData(), int(values.size()), b.types.data(), b.pointers.data(), nullptr,
                               nullptr, 0))
            throw resultError(m_conn, nullptr);
        // As PQexecParams: every result read, the first failure kept, else the last result.
        Result r(nullptr, &PQclear);
        for (;;) {
            awaitResult(wait);
            PGresult *next = PQgetResult(m_conn);
            if (!next)
                break;
            if (!r || succeeded(r.get()))
                r.reset(next);
            else
                PQclear(next);
        }
        // A statement sent always has a result: none means that a statement of the host's own
        // (run from inside the waiter's event processing) took it, with the connection.
        if (!r)
            throw Error::hostStatement();
        if (wait.stop) {
            if (!succeeded(r.get()))
                throw Cancelled();
            m_lateStop = true;
        }
        if (!succeeded(r.get()))
            throw resultError(m_conn, r.get());
        return r;
    }

    // One call into the server, from the statement's sending to its last result: a second
    // call meanwhile (from inside the waiter's progress window) is refused; the waiter hears
    // of the end when it heard of the call.
    struct Wait {
        explicit Wait(PgBackend &backend) : b(backend) {
            if (b.m_busy)
                throw Error::busy();
            b.m_busy = true;
            clock.start();
        }
        ~Wait() {
            b.m_busy = false;
            if (told && b.m_waiter)
                b.m_waiter->waited();
        }
        Wait(const Wait &) = delete;
        Wait &operator=(const Wait &) = delete;
        PgBackend &b;
        QElapsedTimer clock;
        qint64 next = kWaitIntervalMs; // when the waiter is told next
        bool told = false;
        bool stop = false; // the waiter asked to stop; the server was asked to cancel
        qint64 cancelledAt = 0;
    };
    // How long a cancel request may go unanswered before it is sent again, milliseconds.
    static constexpr qint64 kCancelAgainMs = 300;

    // Waits until the next result can be read without blocking. While a waiter is set it is
    // told every kWaitIntervalMs how long the call has lasted; when it asks to stop, the
    // server is asked to cancel the statement, and the wait goes on until the server answers
    // (at once: with the statement's failure, or with its result when the request came too
    // late). Without a waiter this waits as PQexec does.
    void awaitResult(Wait &wait) {
        while (PQisBusy(m_conn)) {
            const int socket = PQsocket(m_conn);
            if (socket < 0)
                return; // PQgetResult reports the broken connection
            int timeout = -1;
            if (m_waiter)
                timeout = int(qBound(qint64(0), wait.next - wait.clock.elapsed(), qint64(kWaitIntervalMs)));
            pollfd p{socket, POLLIN, 0};
            const int ready = ::poll(&p, 1, timeout);
            if (ready < 0 && errno != EINTR)
                return;
            if (ready > 0 && !PQconsumeInput(m_conn))
                return;
            if (!m_waiter || wait.clock.elapsed() < wait.next)
                continue;
            const qint64 elapsed = wait.clock.elapsed();
            wait.next = elapsed + kWaitIntervalMs;
            wait.told = true;
            if (!m_waiter->waiting(elapsed) && !wait.stop) {
                wait.stop = true;
                wait.cancelledAt = elapsed;
                requestCancel();
            } else if (wait.stop && elapsed - wait.cancelledAt >= kCancelAgainMs) {
                // A request can go without effect (one that reached the server while it
                // JIT-compiled the statement was lost; see kJitOff): asked again until the
                // statement ends. One that reaches the server after the statement is
                // dropped there (it is idle, reading our next command), so it never stops
                // a later statement.
                wait.cancelledAt = elapsed;
                requestCancel();
            }
        }
    }

    // Asks the server to cancel the statement running on the connection. libpq waits until
    // the server has taken the request, so that it cannot reach a later statement instead.
    void requestCancel() noexcept {
        if (PGcancel *cancel = PQgetCancel(m_conn)) {
            char error[256];
            PQcancel(cancel, error, int(sizeof error));
            PQfreeCancel(cancel);
        }
    }

    // A statement of a series run in one round trip (see callAll).
    struct Step {
        QByteArray sql;
        QList<Param> values = {};
        bool typed = false;
        faults::Call kind = faults::Call::Statement;
    };

    // Runs the statements one after the other as call() does, but sends them together and
    // waits for the server once (libpq's pipeline mode; each statement still goes alone
    // through the extended protocol). After a failure the server skips the statements
    // behind it; the first failure is raised once every result has been read, so the
    // connection is back out of pipeline mode, as the host expects it, either way. done
    // tells how many of the statements ran (succeeded), also when it raises.
    std::vector<Result> callAll(std::vector<Step> steps, std::size_t &done) {
        done = 0;
        if (!usable())
            throw Error::connectionLost();
        if (m_busy)
            throw Error::busy();
        // An injected fault acts where the statement stands: a failing statement of ours is
        // refused by the server; a bookkeeping command that fails, or a connection that
        // drops, ends the series there after the statements before it have run.
        std::size_t cut = steps.size();
        faults::Action cutAction = faults::Action::None;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const faults::Action a = faults::next(steps[i].kind);
            if (a == faults::Action::Fail && steps[i].kind == faults::Call::Statement) {
                steps[i].sql = failingStatement();
                steps[i].values.clear();
            } else if (a != faults::Action::None) {
                cut = i;
                cutAction = a;
                break;
            }
        }
        steps.resize(cut);
        std::vector<Result> results;
        std::optional<Error> failure;
        bool stopped = false;
        if (!steps.empty()) {
            Wait wait(*this);
            if (!sendAll(steps, results, failure, wait) && !failure)
                failure = resultError(m_conn, nullptr);
            stopped = wait.stop;
        }
        while (done < results.size() && succeeded(results[done].get()))
            ++done;
        if (failure && !usable()) // the server's last words before the connection closed
            throw Error::connectionLost();
        if (stopped) {
            if (failure)
                throw Cancelled();
            m_lateStop = true;
        }
        if (failure)
            throw *failure;
        if (cutAction == faults::Action::Fail)
            throw Error(faults::failureText());
        if (cutAction == faults::Action::Drop) {
            ::shutdown(PQsocket(m_conn), SHUT_RDWR);
            call("SELECT 1", {}, false, faults::Call::Savepoint); // libpq now reports the loss
            throw Error::connectionLost();
        }
        return results;
    }

    // Closes a cursor at once when the connection allows, else when it next does.
    void closeCursor(const QByteArray &name) noexcept {
        m_pendingClose.append(name);
        closePending();
    }

    // Closes the cursors waiting for it, when the connection can take statements (not inside
    // a failed transaction); a close that fails for another reason than a cursor already
    // gone waits for the next time.
    void closePending() noexcept {
        if (!m_conn || m_pendingClose.isEmpty())
            return;
        const PGTransactionStatusType s = PQtransactionStatus(m_conn);
        if (!usable() || (s != PQTRANS_IDLE && s != PQTRANS_INTRANS))
            return;
        const QList<QByteArray> names = m_pendingClose;
        m_pendingClose.clear();
        for (const QByteArray &name : names) {
            try {
                guarded([&] { return command("CLOSE " + name, faults::Call::Close); }, faults::Call::Close);
            } catch (const Error &e) {
                // Gone already (the host rolled back the transaction that declared it: the
                // server says the cursor does not exist); otherwise tried again next time.
                if (e.sqlState() != QLatin1String("34000") && usable())
                    m_pendingClose.append(name);
            } catch (...) {
                m_pendingClose.append(name);
            }
        }
    }

    // Unique in the process: a cursor whose CLOSE had to wait may outlive this backend on
    // the host's connection.
    static QByteArray nextCursorName() {
        static int sequence = 0;
        return "mb_cursor_" + QByteArray::number(++sequence);
    }

    PGconn *conn() const { return m_conn; }

private:
    // Parameter values as libpq takes them (text, or escaped bytes), and their types.
    struct Bound {
        std::vector<QByteArray> texts;
        std::vector<const char *> pointers;
        std::vector<Oid> types;
    };
    Bound bind(const QList<Param> &values, bool typed) const {
        const Codec c = codec();
        Bound b;
        b.texts.resize(values.size());
        b.pointers.assign(values.size(), nullptr);
        b.types.assign(values.size(), 0);
        for (int i = 0; i < values.size(); ++i) {
            const Param &p = values[i];
            if (typed)
                b.types[i] = bindType(p);
            if (p.isNull())
                continue;
            switch (p.type()) {
            case FieldType::Float: b.texts[i] = doubleText(p.value().toDouble()).toLatin1(); break;
            case FieldType::Integer: b.texts[i] = QByteArray::number(p.value().toLongLong()); break;
            case FieldType::DateTime: b.texts[i] = dateTimeText(p.value().toDateTime()).toLatin1(); break;
            case FieldType::Blob: {
                size_t len = 0;
                const QByteArray raw = p.value().toByteArray();
                unsigned char *escaped = PQescapeByteaConn(
                    m_conn, reinterpret_cast<const unsigned char *>(raw.constData()), size_t(raw.size()), &len);
                if (!escaped)
                    throw resultError(m_conn, nullptr);
                b.texts[i] = QByteArray(reinterpret_cast<const char *>(escaped));
                PQfreemem(escaped);
                break;
            }
            default: b.texts[i] = c.encode(p.value().toString()); break;
            }
            b.pointers[i] = b.texts[i].constData();
        }
        return b;
    }

    // Sends the steps in pipeline mode and reads every result back, keeping the first
    // failure; false when the connection itself failed (nothing more can be read).
    bool sendAll(const std::vector<Step> &steps, std::vector<Result> &results, std::optional<Error> &failure,
                 Wait &wait) {
        if (!PQenterPipelineMode(m_conn))
            return false;
        bool sent = true;
        std::size_t queued = 0;
        for (const Step &step : steps) {
            const Bound b = bind(step.values, step.typed);
            if (!PQsendQueryParams(m_conn, step.sql.constData(), int(step.values.size()), b.types.data(),
                                   b.pointers.data(), nullptr, nullptr, 0)) {
                sent = false;
                break;
            }
            ++queued;
        }
        if (!PQpipelineSync(m_conn))
            sent = false;
        for (std::size_t i = 0; i < queued; ++i) {
            awaitResult(wait);
            Result r(PQgetResult(m_conn), &PQclear);
            if (!r) {
                sent = false;
                break;
            }
            for (;;) { // the end of this statement's results
                awaitResult(wait);
                PGresult *extra = PQgetResult(m_conn);
                if (!extra)
                    break;
                PQclear(extra);
            }
            const ExecStatusType st = PQresultStatus(r.get());
            if (st != PGRES_PIPELINE_ABORTED && !succeeded(r.get()) && !failure)
                failure = resultError(m_conn, r.get());
            results.push_back(std::move(r));
        }
        // The sync's own result, then out of pipeline mode.
        for (int guard = 0; sent && guard < 16; ++guard) {
            awaitResult(wait);
            Result r(PQgetResult(m_conn), &PQclear);
            if (!r || PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC)
                break;
        }
        if (!PQexitPipelineMode(m_conn))
            return false;
        return sent;
    }

    PGconn *m_conn;
    bool m_borrowed;
    bool m_busy = false; // a call is in the server (Wait)
    QList<QByteArray> m_pendingClose;
};

// The rows of a server-side cursor, fetched in growing batches.
class ServerCursor : public Cursor {
public:
    ServerCursor(PgBackend *backend, QByteArray name, bool hold)
        : m_backend(backend), m_name(std::move(name)), m_hold(hold) {}
    // A cursor without hold is gone once no transaction is open; any other is closed.
    ~ServerCursor() override {
        if (!m_backend->usable())
            return;
        if (m_hold || PQtransactionStatus(m_backend->conn()) != PQTRANS_IDLE)
            m_backend->closeCursor(m_name);
    }

    // The rows of the first read: a grid's first screen in one batch.
    static constexpr int kFirstBatch = 128;

    // Takes the first batch, read with the cursor's DECLARE (FETCH of kFirstBatch rows).
    void takeFirstBatch(Result batch) { takeBatch(std::move(batch), growBatch()); }

    // Reads the next batch from the server: rows rows, or a batch growing from one read to
    // the next.
    void fetchBatch(int rows = 0) {
        const int want = rows > 0 ? rows : growBatch();
        Result batch = m_backend->guarded(
            [&] { return m_backend->command("FETCH FORWARD " + QByteArray::number(want) + " FROM " + m_name); });
        takeBatch(std::move(batch), want);
    }

    QVector<FieldInfo> fields() const override { return m_fields; }
    // The batch read last, and a way to pass over its rows without handing them out.
    const PGresult *batch() const { return m_batch.get(); }
    void skipBatch() { m_next = m_batch ? PQntuples(m_batch.get()) : 0; }

    bool fetch(int max, QVector<QVector<QVariant>> &out) override {
        const Codec codec = m_backend->codec(&m_dates);
        int got = 0;
        while (got < max) {
            const int available = m_batch ? PQntuples(m_batch.get()) - m_next : 0;
            if (available > 0) {
                const int count = qMin(available, max - got);
                appendRows(m_batch.get(), m_next, count, m_fields, codec, out);
                m_next += count;
                got += count;
            } else if (m_done) {
                break;
            } else {
                try {
                    fetchBatch();
                } catch (...) {
                    m_done = true;
                    m_batch.reset();
                    throw;
                }
            }
        }
        return !(m_done && (!m_batch || m_next >= PQntuples(m_batch.get())));
    }

private:
    // The size of the next batch read by default; each one is larger, up to 4096 rows.
    int growBatch() {
        const int size = m_batchSize;
        m_batchSize = qMin(m_batchSize * 4, 4096);
        return size;
    }

    // Makes batch, read for want rows, the rows to hand out next (the first one also tells
    // the fields; fewer rows than wanted are the last ones).
    void takeBatch(Result batch, int want) {
        m_batch = std::move(batch);
        m_next = 0;
        if (!m_haveFields) {
            m_fields = resultFields(m_batch.get(), m_backend->codec());
            m_haveFields = true;
        }
        if (PQntuples(m_batch.get()) < want)
            m_done = true;
    }

    PgBackend *m_backend;
    QByteArray m_name;
    bool m_hold;
    Result m_batch{nullptr, &PQclear};
    int m_next = 0;
    int m_batchSize = kFirstBatch;
    bool m_done = false;
    bool m_haveFields = false;
    QVector<FieldInfo> m_fields;
    LocalDateTimes m_dates;
};

// The rows of a result as texts, in an order of their own: two readings hold the same rows
// when these are equal (rows of equal sort keys may come back in another order).
QVector<QByteArray> rowSet(const PGresult *r, int count) {
    QVector<QByteArray> rows;
    if (!r)
        return rows;
    count = qMin(count, PQntuples(r));
    const int columns = PQnfields(r);
    rows.reserve(count);
    for (int row = 0; row < count; ++row) {
        QByteArray key;
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(r, row, c)) {
                key += 'N';
                continue;
            }
            const int n = PQgetlength(r, row, c);
            key += 'V' + QByteArray::number(n) + ':';
            key.append(PQgetvalue(r, row, c), n);
        }
        rows.append(key);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The rows of a statement shown in a grid, read outside the host's transaction. A cursor with
// hold is computed to its end when it is declared (a million rows before the first one
// shows), so the first page is read from a cursor without hold, in a transaction of the
// layer's own that ends before the rows are handed out: the connection is idle again, as the
// host left it, and the page costs what the engine needs to make those rows. When the reader
// wants more, the statement runs again behind a cursor that stays (with hold outside a
// transaction, without inside the host's one, as any other); its first rows are compared
// with the page. Equal: the reading goes on after them. Different (rows were written in
// between): the reader is told to start again from the rows as they are now (restarted()),
// so that a grid never shows rows of two readings as one result.
class FirstPageCursor : public Cursor {
public:
    static constexpr int kPageRows = 128;

    FirstPageCursor(PgBackend *backend, QByteArray text, QList<Param> values, bool typed)
        : m_backend(backend), m_text(std::move(text)), m_values(std::move(values)), m_typed(typed) {}

    // BEGIN, DECLARE, FETCH of the page, COMMIT, in one round trip; on any failure the
    // transaction is rolled back before the error goes on, so the connection is idle again
    // either way.
    void readPage() {
        const QByteArray name = PgBackend::nextCursorName();
        try {
            std::size_t done = 0;
            std::vector<PgBackend::Step> steps{{"BEGIN", {}, false, faults::Call::Savepoint}};
            if (m_backend->hasJit())
                steps.push_back({kJitOff, {}, false, faults::Call::Savepoint});
            steps.push_back({"DECLARE " + name + " NO SCROLL CURSOR FOR " + m_text, m_values, m_typed});
            const std::size_t fetch = steps.size();
            steps.push_back({"FETCH FORWARD " + QByteArray::number(kPageRows) + " FROM " + name});
            steps.push_back({"COMMIT", {}, false, faults::Call::Savepoint});
            auto results = m_backend->callAll(std::move(steps), done);
            m_page = std::move(results[fetch]);
        } catch (...) {
            m_page.reset();
            if (m_backend->usable() && PQtransactionStatus(m_backend->conn()) != PQTRANS_IDLE) {
                try {
                    m_backend->command("ROLLBACK", faults::Call::Savepoint);
                } catch (...) {
                    // the connection broke meanwhile; the first error is the one to tell
                }
            }
            throw;
        }
        m_fields = resultFields(m_page.get(), m_backend->codec());
        m_complete = PQntuples(m_page.get()) < kPageRows;
    }

    QVector<FieldInfo> fields() const override { return m_fields; }
    bool restarted() const override { return m_restarted; }
    bool mayRestart() const override { return !m_rest && !m_complete; }

    bool fetch(int max, QVector<QVector<QVariant>> &out) override {
        m_restarted = false;
        if (m_rest)
            return m_rest->fetch(max, out);
        const int total = m_page ? PQntuples(m_page.get()) : 0;
        if (m_next < total) {
            const int count = qMin(max, total - m_next);
            appendRows(m_page.get(), m_next, count, m_fields, m_backend->codec(&m_dates), out);
            m_next += count;
            return m_next < total || !m_complete;
        }
        if (m_complete)
            return false;
        readRest();
        // Starting again, the rows as they are now replace at least all that were handed out.
        return m_rest->fetch(m_restarted ? qMax(max, kPageRows) : max, out);
    }

private:
    // Runs the statement again behind a cursor that stays and lines it up after the page.
    // The first rows of the second reading are the page's rows (in any order of ties).
    bool samePage(const PGresult *again) const { return rowSet(again, kPageRows) == rowSet(m_page.get(), kPageRows); }

    void readRest() {
        const bool hold = PQtransactionStatus(m_backend->conn()) == PQTRANS_IDLE;
        const QByteArray name = PgBackend::nextCursorName();
        try {
            auto cursor = m_backend->guarded([&] {
                m_backend->call("DECLARE " + name +
                                    (hold ? " NO SCROLL CURSOR WITH HOLD FOR " : " NO SCROLL CURSOR FOR ") + m_text,
                                m_values, m_typed, faults::Call::Statement);
                auto c = std::make_unique<ServerCursor>(m_backend, name, hold);
                c->fetchBatch(kPageRows);
                return c;
            });
            if (samePage(cursor->batch()))
                cursor->skipBatch();
            else
                m_restarted = true;
            m_rest = std::move(cursor);
        } catch (const Error &e) {
            // A statement a cursor with hold cannot run (FOR UPDATE): its rows read whole.
            if (e.sqlState() != QLatin1String("0A000"))
                throw;
            auto whole = m_backend->guarded([&] {
                return std::make_unique<ResultCursor>(
                    m_backend->call(m_text, m_values, m_typed, faults::Call::Statement), m_backend->codec());
            });
            if (samePage(whole->rows()))
                whole->skip(PQntuples(m_page.get()));
            else
                m_restarted = true;
            m_rest = std::move(whole);
        }
        m_page.reset();
    }

    PgBackend *m_backend;
    QByteArray m_text;
    QList<Param> m_values;
    bool m_typed;
    Result m_page{nullptr, &PQclear};
    int m_next = 0;
    bool m_complete = false;
    bool m_restarted = false;
    QVector<FieldInfo> m_fields;
    LocalDateTimes m_dates;
    std::unique_ptr<Cursor> m_rest;
};

// A cursor in the host's transaction, under the statement savepoint, with its first batch:
// SAVEPOINT, DECLARE, FETCH, RELEASE in one round trip. On failure the savepoint, when it
// was set, is rolled back to, so that only this statement is undone.
std::unique_ptr<Cursor> PgBackend::declareInTransaction(const QByteArray &name, const QByteArray &text,
                                                        const QList<Param> &values, bool typed) {
    std::size_t done = 0;
    std::vector<Step> steps{{kSavepoint, {}, false, faults::Call::Savepoint}};
    if (hasJit())
        steps.push_back({kJitAside, {}, false, faults::Call::Savepoint});
    steps.push_back({"DECLARE " + name + " NO SCROLL CURSOR FOR " + text, values, typed});
    if (hasJit())
        steps.push_back({kJitBack, {}, false, faults::Call::Savepoint});
    const std::size_t fetch = steps.size();
    steps.push_back({"FETCH FORWARD " + QByteArray::number(ServerCursor::kFirstBatch) + " FROM " + name});
    steps.push_back({kRelease, {}, false, faults::Call::Savepoint});
    const std::size_t count = steps.size();
    try {
        auto results = callAll(std::move(steps), done);
        auto cursor = std::make_unique<ServerCursor>(this, name, false);
        cursor->takeFirstBatch(std::move(results[fetch]));
        return cursor;
    } catch (...) {
        if (done >= 1 && done < count)              // the savepoint was set and not yet released (its
            undoSavepoint(faults::Call::Savepoint); // rollback puts the JIT setting back too)
        throw;
    }
}

// A cursor with hold, outside the host's transaction: BEGIN, JIT off, DECLARE, COMMIT in
// one round trip (the server computes the rows at the COMMIT), then its first batch. On
// failure the transaction is rolled back, so that the connection is idle again, as the
// host left it.
std::unique_ptr<Cursor> PgBackend::declareHeld(const QByteArray &name, const QByteArray &text,
                                               const QList<Param> &values, bool typed) {
    std::vector<Step> steps{{"BEGIN", {}, false, faults::Call::Savepoint}};
    if (hasJit())
        steps.push_back({kJitOff, {}, false, faults::Call::Savepoint});
    steps.push_back({"DECLARE " + name + " NO SCROLL CURSOR WITH HOLD FOR " + text, values, typed});
    steps.push_back({"COMMIT", {}, false, faults::Call::Savepoint});
    try {
        std::size_t done = 0;
        callAll(std::move(steps), done);
    } catch (...) {
        if (usable() && PQtransactionStatus(m_conn) != PQTRANS_IDLE) {
            try {
                command("ROLLBACK", faults::Call::Savepoint);
            } catch (...) {
                // the connection broke meanwhile; the first error is the one to tell
            }
        }
        throw;
    }
    auto cursor = std::make_unique<ServerCursor>(this, name, true);
    cursor->fetchBatch();
    return cursor;
}

std::unique_ptr<Cursor> PgBackend::execute(const QString &sql, const QStringList &, const QList<Param> &values,
                                           Reading reading) {
    if (!m_conn)
        throw Error::noConnection();
    if (!usable())
        throw Error::connectionLost();
    closePending();
    const Codec c = codec();
    const QByteArray text = c.encode(sql);

    // One attempt with untyped parameters, a second with typed ones when the server could
    // not infer a parameter's type (each under its own savepoint).
    auto run = [&](auto &&attempt) {
        try {
            return attempt(false);
        } catch (const Error &e) {
            if (e.sqlState() == QLatin1String("42P18") && !values.isEmpty())
                return attempt(true);
            throw;
        }
    };

    if (reading != Reading::Effect && yieldsRows(sql)) {
        try {
            return run([&](bool typed) -> std::unique_ptr<Cursor> {
                const bool hold = PQtransactionStatus(m_conn) == PQTRANS_IDLE;
                if (hold && reading == Reading::Browse) {
                    auto cursor = std::make_unique<FirstPageCursor>(this, text, values, typed);
                    cursor->readPage();
                    return cursor;
                }
                const QByteArray name = nextCursorName();
                if (PQtransactionStatus(m_conn) == PQTRANS_INTRANS)
                    return declareInTransaction(name, text, values, typed);
                if (hold)
                    return declareHeld(name, text, values, typed);
                return guarded([&] {
                    call("DECLARE " + name + (hold ? " NO SCROLL CURSOR WITH HOLD FOR " : " NO SCROLL CURSOR FOR ") +
                             text,
                         values, typed, faults::Call::Statement);
                    auto cursor = std::make_unique<ServerCursor>(this, name, hold);
                    cursor->fetchBatch();
                    return cursor;
                });
            });
        } catch (const Error &e) {
            // A statement a cursor cannot run (data-modifying WITH; FOR UPDATE with hold):
            // run directly.
            if (e.sqlState() != QLatin1String("0A000"))
                throw;
        }
    }
    return run([&](bool typed) -> std::unique_ptr<Cursor> {
        return guarded(
            [&] { return std::make_unique<ResultCursor>(call(text, values, typed, faults::Call::Statement), c); });
    });
}

void silentNotices(void *, const char *) {}

} // namespace

std::unique_ptr<Backend> makePgBackend(pg_conn *handle, bool borrowed) {
    if (!handle || PQstatus(handle) != CONNECTION_OK)
        throw Error::noConnection();
    return std::make_unique<PgBackend>(handle, borrowed);
}

// Connects with the connection string and, as separate keywords, the user and password (so a
// password never becomes part of a text that could be shown).
// The wait for the server is bounded (connect_timeout, before the connection string so that
// one the string names wins): a server that does not answer must not hold the host's window.
std::unique_ptr<Backend> connectPg(const DeploymentSettings &settings) {
    QList<QByteArray> keys{"connect_timeout", "dbname"};
    QList<QByteArray> vals{QByteArray::number(qMax(1, settings.connectTimeoutSeconds)), settings.conninfo.toUtf8()};
    if (!settings.user.isEmpty()) {
        keys << "user";
        vals << settings.user.toUtf8();
    }
    if (!settings.password.isEmpty()) {
        keys << "password";
        vals << settings.password.toUtf8();
    }
    keys << "fallback_application_name";
    vals << "movbancario";
    std::vector<const char *> k, v;
    for (int i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(vals[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    PGconn *conn = PQconnectdbParams(k.data(), v.data(), 1);
    if (!conn)
        throw Error(QStringLiteral("Sem memória para a conexão com o banco de dados."));
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        throw Error(message, QString(), ErrorKind::NoConnection);
    }
    PQsetClientEncoding(conn, "UTF8");
    PQsetNoticeProcessor(conn, silentNotices, nullptr);
    return std::make_unique<PgBackend>(conn, false);
}

} // namespace db
