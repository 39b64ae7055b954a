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
//   - Outside a transaction: DECLARE ... NO SCROLL CURSOR WITH HOLD. The server computes the
//     result when the DECLARE commits and then hands it out batch by batch.
// Cursors are closed when their query closes. Other statements run directly and their
// result is read whole.
#include "common/variant.h"
#include "database/backend.h"
#include "database/settings.h"

#include <QByteArray>
#include <QRegularExpression>
#include <cstring>
#include <libpq-fe.h>
#include <vector>

namespace db {

namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

const char *const kSavepoint = "SAVEPOINT mb_statement";
const char *const kRelease = "RELEASE SAVEPOINT mb_statement";
const char *const kRollbackTo = "ROLLBACK TO SAVEPOINT mb_statement";

// Type OIDs of the built-in types we map.
enum : Oid {
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, TextOid = 25, OidOid = 26,
    Float4Oid = 700, Float8Oid = 701, DateOid = 1082, TimestampOid = 1114, TimestampTzOid = 1184,
    NumericOid = 1700
};

FieldType fieldType(Oid type) {
    switch (type) {
    case BoolOid:
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid:
        return FieldType::Integer;
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return FieldType::Float;
    case DateOid:
    case TimestampOid:
    case TimestampTzOid:
        return FieldType::DateTime;
    case ByteaOid:
        return FieldType::Blob;
    default:
        return FieldType::String;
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
// message as it sent it, and its SQLSTATE.
Error resultError(PGconn *conn, const PGresult *r) {
    const char *message = r ? PQresultErrorMessage(r) : nullptr;
    if (!message || !*message)
        message = PQerrorMessage(conn);
    const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return Error(QString::fromUtf8(message).trimmed(), state ? QString::fromLatin1(state) : QString());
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

// Text in the connection's client encoding (UTF8 or LATIN1), and the field order of the
// session's DateStyle, by which the server writes dates in its SQL and Postgres styles.
struct Codec {
    bool latin1 = false;
    bool dayFirst = false; // DateStyle "..., DMY"
    QByteArray encode(const QString &s) const { return latin1 ? s.toLatin1() : s.toUtf8(); }
    QString decode(const char *p, int n) const { return latin1 ? QString::fromLatin1(p, n) : QString::fromUtf8(p, n); }
};

// Reads a date or timestamp that the server wrote in a DateStyle other than ISO, as a host
// session may have set it: SQL ("11/30/2026 18:00:00", day first under DMY), German
// ("30.11.2026 18:00:00"), Postgres ("Mon Nov 30 18:00:00 2026", a date "11-30-2026"). A zone
// is read when it is UTC, GMT or a numeric offset; anything else (zone names, BC) is not read.
bool parseStyledDateTime(const QString &text, bool dayFirst, QDateTime &out) {
    static const QRegularExpression numeric(QStringLiteral(
        "^(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{4})(?: (\\d{2}):(\\d{2}):(\\d{2})(\\.\\d+)?)?(?: (\\S+))?$"));
    static const QRegularExpression postgres(QStringLiteral(
        "^[A-Za-z]{3} (?:([A-Za-z]{3}) (\\d{1,2})|(\\d{1,2}) ([A-Za-z]{3})) (\\d{2}):(\\d{2}):(\\d{2})(\\.\\d+)? "
        "(\\d{4})(?: (\\S+))?$"));
    static const QStringList months{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                    QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                                    QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                    QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    int year = 0, month = 0, day = 0;
    QString time = QStringLiteral("00:00:00"), zone;
    QRegularExpressionMatch m = numeric.match(text);
    if (m.hasMatch()) {
        const bool dmy = m.captured(2) == QLatin1String(".") || dayFirst; // German is always day first
        const int a = m.captured(1).toInt(), b = m.captured(3).toInt();
        day = dmy ? a : b;
        month = dmy ? b : a;
        year = m.captured(4).toInt();
        if (m.capturedLength(5) > 0)
            time = m.captured(5) + QLatin1Char(':') + m.captured(6) + QLatin1Char(':') + m.captured(7) + m.captured(8);
        zone = m.captured(9);
    } else if ((m = postgres.match(text)).hasMatch()) {
        const bool monthFirst = m.capturedLength(1) > 0;
        month = int(months.indexOf(monthFirst ? m.captured(1) : m.captured(4))) + 1;
        day = (monthFirst ? m.captured(2) : m.captured(3)).toInt();
        time = m.captured(5) + QLatin1Char(':') + m.captured(6) + QLatin1Char(':') + m.captured(7) + m.captured(8);
        year = m.captured(9).toInt();
        zone = m.captured(10);
    } else {
        return false;
    }
    if (month < 1)
        return false;
    if (zone == QLatin1String("UTC") || zone == QLatin1String("GMT"))
        zone = QStringLiteral("Z");
    else if (!zone.isEmpty() && !zone.startsWith(QLatin1Char('+')) && !zone.startsWith(QLatin1Char('-')))
        return false;
    const QString iso = QStringLiteral("%1-%2-%3 ").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'))
                            .arg(day, 2, 10, QLatin1Char('0')) + time + zone;
    return parseDateTimeText(iso, out);
}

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
        if (parseDateTimeText(text, dt) || parseStyledDateTime(text, codec.dayFirst, dt))
            return QVariant(dt);
        return QVariant(text); // infinity, BC dates, zone names
    }
    case FieldType::Blob: {
        size_t len = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(p), &len);
        QByteArray b(reinterpret_cast<const char *>(bytes), qsizetype(len));
        PQfreemem(bytes);
        return QVariant(b);
    }
    default:
        return QVariant(codec.decode(p, n));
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
        if (m_result && PQresultStatus(m_result.get()) == PGRES_TUPLES_OK)
            m_fields = resultFields(m_result.get(), m_codec);
        else
            m_result.reset();
    }
    QVector<FieldInfo> fields() const override { return m_fields; }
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
    QVector<FieldInfo> m_fields;
    int m_next = 0;
};

class PgBackend : public Backend {
public:
    PgBackend(PGconn *conn, bool borrowed) : m_conn(conn), m_borrowed(borrowed) {}
    ~PgBackend() override { release(); }

    Engine engine() const override { return Engine::PostgreSQL; }
    bool borrowed() const override { return m_borrowed; }
    bool inTransaction() const override {
        if (!m_conn)
            return false;
        const PGTransactionStatusType s = PQtransactionStatus(m_conn);
        return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
    }

    std::unique_ptr<Cursor> execute(const QString &sql, const QStringList &, const QList<Param> &values,
                                    bool wantRows) override;
    void release() override {
        if (!m_conn)
            return;
        closePending();
        if (!m_borrowed)
            PQfinish(m_conn);
        m_conn = nullptr;
    }

    Codec codec() const {
        const char *enc = m_conn ? PQparameterStatus(m_conn, "client_encoding") : nullptr;
        Codec c;
        c.latin1 = enc && (qstrcmp(enc, "LATIN1") == 0 || qstrcmp(enc, "ISO_8859_1") == 0);
        const char *style = m_conn ? PQparameterStatus(m_conn, "DateStyle") : nullptr;
        c.dayFirst = style && std::strstr(style, "DMY") != nullptr;
        return c;
    }

    // Runs f under the statement savepoint while the host's transaction is open (and sound):
    // released when f succeeds, rolled back to when it fails, so that only f is undone.
    template <class F>
    auto guarded(F &&f) -> decltype(f()) {
        const bool savepoint = PQtransactionStatus(m_conn) == PQTRANS_INTRANS;
        if (savepoint)
            command(kSavepoint);
        try {
            auto result = f();
            if (savepoint)
                command(kRelease);
            return result;
        } catch (...) {
            const PGTransactionStatusType s = PQtransactionStatus(m_conn);
            if (savepoint && (s == PQTRANS_INERROR || s == PQTRANS_INTRANS)) {
                PQclear(PQexec(m_conn, kRollbackTo));
                PQclear(PQexec(m_conn, kRelease));
            }
            throw;
        }
    }

    // A statement without parameters; its result when it succeeded.
    Result command(const QByteArray &sql) {
        Result r(PQexec(m_conn, sql.constData()), &PQclear);
        if (!succeeded(r.get()))
            throw resultError(m_conn, r.get());
        return r;
    }

    // A statement with parameters (text values; types inferred by the server unless typed).
    Result withParams(const QByteArray &sql, const QList<Param> &values, bool typed) {
        const Codec c = codec();
        std::vector<QByteArray> texts(values.size());
        std::vector<const char *> pointers(values.size(), nullptr);
        std::vector<Oid> types(values.size(), 0);
        for (int i = 0; i < values.size(); ++i) {
            const Param &p = values[i];
            if (typed)
                types[i] = bindType(p);
            if (p.isNull())
                continue;
            switch (p.type()) {
            case FieldType::Float: texts[i] = doubleText(p.value().toDouble()).toLatin1(); break;
            case FieldType::Integer: texts[i] = QByteArray::number(p.value().toLongLong()); break;
            case FieldType::DateTime: texts[i] = dateTimeText(p.value().toDateTime()).toLatin1(); break;
            case FieldType::Blob: {
                size_t len = 0;
                const QByteArray raw = p.value().toByteArray();
                unsigned char *escaped = PQescapeByteaConn(m_conn, reinterpret_cast<const unsigned char *>(raw.constData()),
                                                           size_t(raw.size()), &len);
                texts[i] = QByteArray(reinterpret_cast<const char *>(escaped));
                PQfreemem(escaped);
                break;
            }
            default: texts[i] = c.encode(p.value().toString()); break;
            }
            pointers[i] = texts[i].constData();
        }
        Result r(PQexecParams(m_conn, sql.constData(), int(values.size()), types.data(), pointers.data(), nullptr,
                              nullptr, 0),
                 &PQclear);
        if (!succeeded(r.get()))
            throw resultError(m_conn, r.get());
        return r;
    }

    // Any statement: with parameters through the extended protocol, without through the
    // simple one (which also runs several statements separated by semicolons).
    Result statement(const QByteArray &sql, const QList<Param> &values, bool typed) {
        return values.isEmpty() ? command(sql) : withParams(sql, values, typed);
    }

    // Closes a cursor at once when the connection allows, else when it next does.
    void closeCursor(const QByteArray &name) noexcept {
        m_pendingClose.append(name);
        closePending();
    }

    void closePending() noexcept {
        if (!m_conn || m_pendingClose.isEmpty())
            return;
        const PGTransactionStatusType s = PQtransactionStatus(m_conn);
        if (PQstatus(m_conn) != CONNECTION_OK || (s != PQTRANS_IDLE && s != PQTRANS_INTRANS))
            return;
        const QList<QByteArray> names = m_pendingClose;
        m_pendingClose.clear();
        for (const QByteArray &name : names) {
            try {
                guarded([&] { return command("CLOSE " + name); });
            } catch (...) {
                // gone already (the host rolled back the transaction that declared it)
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
    PGconn *m_conn;
    bool m_borrowed;
    QList<QByteArray> m_pendingClose;
};

// The rows of a server-side cursor, fetched in growing batches.
class ServerCursor : public Cursor {
public:
    ServerCursor(PgBackend *backend, QByteArray name, bool hold)
        : m_backend(backend), m_name(std::move(name)), m_hold(hold) {}
    // A cursor without hold is gone once no transaction is open; any other is closed.
    ~ServerCursor() override {
        if (m_hold || PQtransactionStatus(m_backend->conn()) != PQTRANS_IDLE)
            m_backend->closeCursor(m_name);
    }

    // Reads the next batch from the server (the first one also tells the fields).
    void fetchBatch() {
        const int want = m_batchSize;
        m_batchSize = qMin(m_batchSize * 4, 4096);
        m_batch = m_backend->guarded(
            [&] { return m_backend->command("FETCH FORWARD " + QByteArray::number(want) + " FROM " + m_name); });
        m_next = 0;
        if (!m_haveFields) {
            m_fields = resultFields(m_batch.get(), m_backend->codec());
            m_haveFields = true;
        }
        if (PQntuples(m_batch.get()) < want)
            m_done = true;
    }

    QVector<FieldInfo> fields() const override { return m_fields; }

    bool fetch(int max, QVector<QVector<QVariant>> &out) override {
        const Codec codec = m_backend->codec();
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
    PgBackend *m_backend;
    QByteArray m_name;
    bool m_hold;
    Result m_batch{nullptr, &PQclear};
    int m_next = 0;
    int m_batchSize = 64;
    bool m_done = false;
    bool m_haveFields = false;
    QVector<FieldInfo> m_fields;
};

std::unique_ptr<Cursor> PgBackend::execute(const QString &sql, const QStringList &, const QList<Param> &values,
                                           bool wantRows) {
    if (!m_conn)
        throw Error(QStringLiteral("Não há conexão com o banco de dados."));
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

    if (wantRows && yieldsRows(sql)) {
        try {
            return run([&](bool typed) -> std::unique_ptr<Cursor> {
                const QByteArray name = nextCursorName();
                const bool hold = PQtransactionStatus(m_conn) == PQTRANS_IDLE;
                return guarded([&] {
                    statement("DECLARE " + name + (hold ? " NO SCROLL CURSOR WITH HOLD FOR " : " NO SCROLL CURSOR FOR ") +
                                  text,
                              values, typed);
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
        return guarded([&] { return std::make_unique<ResultCursor>(statement(text, values, typed), c); });
    });
}

void silentNotices(void *, const char *) {}

} // namespace

std::unique_ptr<Backend> makePgBackend(pg_conn *handle, bool borrowed) {
    if (!handle)
        throw Error(QStringLiteral("Conexão de banco de dados inválida."));
    if (PQstatus(handle) != CONNECTION_OK)
        throw Error(QString::fromUtf8(PQerrorMessage(handle)).trimmed());
    return std::make_unique<PgBackend>(handle, borrowed);
}

// Connects with the connection string and, as separate keywords, the user and password (so a
// password never becomes part of a text that could be shown).
std::unique_ptr<Backend> connectPg(const DeploymentSettings &settings) {
    QList<QByteArray> keys{"dbname"};
    QList<QByteArray> vals{settings.conninfo.toUtf8()};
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
        throw Error(message);
    }
    PQsetClientEncoding(conn, "UTF8");
    PQsetNoticeProcessor(conn, silentNotices, nullptr);
    return std::make_unique<PgBackend>(conn, false);
}

} // namespace db
