/*
 * Opens the host's database on SQLite or PostgreSQL and gives both engines one way to run
 * statements. The raw openers build the native connection; openSqlite and openPostgres call them
 * and then startSession, which sets up the session and its company. exec, scalar and the session
 * setters go through rows, which binds QVariants as parameters and turns result cells back into
 * QVariants, while execScript sends text without parameters. Errors from either engine end in
 * fail, which throws, so a half-opened connection is closed by the unique_ptr that holds it.
 */
#include "hostdb/connection.h"

#include "hostdb/hostdb.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <stdexcept>

namespace hostdb {

namespace {

[[noreturn]] void fail(const QString &message) { throw std::runtime_error(message.toStdString()); }

// Quotes a text as an SQL literal (inner quotes doubled).
QString literal(const QString &text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The text form in which a value reaches either engine.
QByteArray textOf(const QVariant &value) {
    // Dates are written in one sortable form for both engines. Times are cut to whole seconds, and
    // a QDate gets midnight, so 2025-03-04 becomes 2025-03-04 00:00:00.
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? "1" : "0";
    case QMetaType::Double:
    case QMetaType::Float: return QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8();
    default: return value.toString().toUtf8();
    }
}

// In Qt 6 a QVariant that holds an empty or null QString is not null itself, so it is sent as an
// empty text and not as NULL.
bool isNullValue(const QVariant &value) {
    return !value.isValid() || value.isNull() || value.typeId() == QMetaType::Nullptr;
}

QVariant nullValue() { return QVariant::fromValue(nullptr); }

// $1, $2, ... become SQLite's ?1, ?2, ... (the host's own statements hold no "$" elsewhere).
QString sqliteParameters(const QString &sql) {
    // The digits are taken whole, so $12 becomes ?12, and a $1 used twice still names one bound
    // value.
    static const QRegularExpression marker(QStringLiteral("\\$(\\d+)"));
    QString out = sql;
    out.replace(marker, QStringLiteral("?\\1"));
    return out;
}

// Without a processor of its own, libpq prints server notices to stderr.
void ignoreNotice(void *, const char *) {}

QVariant pgValue(const PGresult *res, int row, int col) {
    // This test has to come first: for NULL, PQgetvalue returns an empty text, which the branches
    // below would read as 0, false or an empty string.
    if (PQgetisnull(res, row, col))
        return nullValue();
    const char *text = PQgetvalue(res, row, col);
    switch (PQftype(res, col)) {
    case 16: // bool
        return QVariant(text[0] == 't');
    case 20:
    case 21:
    case 23:
    case 26: // integers, oid
        return QVariant(QByteArray(text).toLongLong());
    case 700:
    case 701:
    case 1700: // float4, float8, numeric
        return QVariant(QByteArray(text).toDouble());
    case 17: { // bytea
        size_t length = 0;
        // The text form of a bytea is escaped, so it is decoded into a buffer that libpq
        // allocates; data copies it before PQfreemem releases it.
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &length);
        QByteArray data(reinterpret_cast<const char *>(bytes), int(length));
        PQfreemem(bytes);
        return data;
    }
    case 1114:
    case 1184: // timestamp
        // The first 19 characters hold date and time to the second; a fraction or zone offset
        // after them is dropped, so 2025-03-04 10:20:30.5+00 reads as 10:20:30.
        return QDateTime::fromString(QString::fromUtf8(text).left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case 1082: // date
        return QDateTime(QDate::fromString(QString::fromUtf8(text), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    default: return QString::fromUtf8(text);
    }
}

// SQLite types each value, not the column, so the choice is made per cell. Dates stored as text
// come back as QString here, while pgValue returns a QDateTime.
QVariant sqliteValue(sqlite3_stmt *stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(stmt, col)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt, col));
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, col)),
                                 sqlite3_column_bytes(stmt, col));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, col)), sqlite3_column_bytes(stmt, col));
    default: return nullValue();
    }
}

QString loginName() {
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name.isEmpty() ? QStringLiteral("KORVA") : name;
}

} // namespace

QList<QPair<QString, QString>> sqliteSchemaFiles() {
    return {{QStringLiteral("KORVA"), QStringLiteral("korva.db")},
            {QStringLiteral("KORVA_FIN"), QStringLiteral("korva_fin.db")},
            {QStringLiteral("KORVA_FIS"), QStringLiteral("korva_fis.db")},
            {QStringLiteral("KORVA_GER"), QStringLiteral("korva_ger.db")},
            {QStringLiteral("KORVA_MAT"), QStringLiteral("korva_mat.db")}};
}

// Opens main.db of a folder (creating the files when allowed) and attaches the schemas.
std::unique_ptr<Connection> Connection::openSqliteRaw(const QString &folderOrMainDb) {
    QFileInfo info(folderOrMainDb);
    // A path that is not an existing folder counts as a file only when it ends in .db; then its
    // parent folder is taken and its own name is dropped, so /data/x.db leads to /data/main.db.
    const QString folder =
        info.isDir() || !folderOrMainDb.endsWith(QLatin1String(".db")) ? info.absoluteFilePath() : info.absolutePath();
    std::unique_ptr<Connection> c(new Connection);
    c->m_engine = db::Engine::SQLite;
    c->m_mainFile = QDir(folder).filePath(QStringLiteral("main.db"));
    // SQLite creates a missing file but not a missing folder, so the folder has to exist. A failed
    // open usually still returns a handle, which carries the message and has to be closed.
    int rc = sqlite3_open_v2(c->m_mainFile.toUtf8().constData(), &c->m_sqlite,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            c->m_sqlite ? QString::fromUtf8(sqlite3_errmsg(c->m_sqlite)) : QStringLiteral("out of memory");
        fail(QStringLiteral("cannot open %1: %2").arg(c->m_mainFile, message));
    }
    sqlite3_busy_timeout(c->m_sqlite, 10000);
    QString attach;
    for (const auto &[schema, file] : sqliteSchemaFiles())
        attach += QStringLiteral("ATTACH DATABASE %1 AS %2;\n").arg(literal(QDir(folder).filePath(file)), schema);
    // ATTACH creates missing files too, since the connection was opened with the create flag.
    // Foreign key checks are off by default in SQLite and are set per connection, so they are
    // switched on at each open.
    c->execScript(attach + QStringLiteral("PRAGMA foreign_keys = ON;"));
    return c;
}

std::unique_ptr<Connection> Connection::openSqlite(const QString &folderOrMainDb, const SessionOptions &session) {
    QFileInfo info(folderOrMainDb);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    // This test has to precede openSqliteRaw, which would create empty files and make an empty
    // folder look like a database.
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("korva.db"))))
        fail(QStringLiteral("%1 holds no host database").arg(folder));
    auto c = openSqliteRaw(folder);
    c->startSession(session);
    return c;
}

std::unique_ptr<Connection> Connection::openPostgresRaw(const QString &conninfo) {
    std::unique_ptr<Connection> c(new Connection);
    c->m_engine = db::Engine::PostgreSQL;
    // libpq returns an object even when connecting fails, and that object holds the reason; a null
    // pointer means that memory ran out.
    c->m_pg = PQconnectdb(conninfo.toUtf8().constData());
    if (!c->m_pg)
        fail(QStringLiteral("cannot connect: out of memory"));
    if (PQstatus(c->m_pg) != CONNECTION_OK)
        fail(QStringLiteral("cannot connect: %1").arg(QString::fromUtf8(PQerrorMessage(c->m_pg)).trimmed()));
    PQsetNoticeProcessor(c->m_pg, ignoreNotice, nullptr);
    // Texts are converted with toUtf8 and fromUtf8 in this class, so the session has to exchange
    // UTF-8 whatever the server's default is.
    PQsetClientEncoding(c->m_pg, "UTF8");
    return c;
}

std::unique_ptr<Connection> Connection::openPostgres(const QString &conninfo, const SessionOptions &session) {
    auto c = openPostgresRaw(conninfo);
    c->startSession(session);
    return c;
}

Connection::~Connection() {
    if (m_sqlite)
        sqlite3_close_v2(m_sqlite);
    if (m_pg)
        PQfinish(m_pg);
}

// The caller has to check engine() before casting: the pointer is an sqlite3 or a PGconn.
void *Connection::handle() const {
    return m_engine == db::Engine::SQLite ? static_cast<void *>(m_sqlite) : static_cast<void *>(m_pg);
}

// The host's session start: the private objects, the user and the current company.
void Connection::startSession(const SessionOptions &session) {
    if (m_engine == db::Engine::SQLite) {
        execScript(sqlResource(QStringLiteral("sqlite/session.sql")));
        // Leaves one row in the table, which setCompany and setServerClock then update without a
        // WHERE.
        exec(QStringLiteral("DELETE FROM temp.korva_sessao"));
        exec(QStringLiteral("INSERT INTO temp.korva_sessao (empresa, usuario, relogio) VALUES ($1, $2, NULL)"),
             {session.company, session.user.isEmpty() ? loginName() : session.user});
    } else {
        execScript(QStringLiteral("SELECT korva.inicia_sessao(); SELECT korva.set_nls_parameters();"));
        setCompany(session.company);
    }
}

void Connection::execScript(const QString &script) {
    if (m_engine == db::Engine::SQLite) {
        char *error = nullptr;
        // sqlite3_exec stops at the first error, and without a transaction around them the
        // statements before it stay applied.
        if (sqlite3_exec(m_sqlite, script.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const QString message = QString::fromUtf8(error ? error : "unknown error");
            sqlite3_free(error);
            fail(message);
        }
        return;
    }
    // PQexec runs the whole script as one transaction unless the script holds transaction commands
    // of its own, and returns the result of the last statement or of the one that failed.
    PGresult *res = PQexec(m_pg, script.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(res);
    const QString message = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
    PQclear(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY)
        fail(message.isEmpty() ? QString::fromUtf8(PQerrorMessage(m_pg)).trimmed() : message);
}

QList<QVariantList> Connection::rows(const QString &sql, const QVariantList &params) {
    QList<QVariantList> out;
    if (m_engine == db::Engine::SQLite) {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = sqliteParameters(sql).toUtf8();
        if (sqlite3_prepare_v2(m_sqlite, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(m_sqlite)));
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> guard(stmt, sqlite3_finalize);
        for (int i = 0; i < params.size(); ++i) {
            const QVariant &v = params[i];
            int rc;
            if (isNullValue(v))
                rc = sqlite3_bind_null(stmt, i + 1);
            else if (v.typeId() == QMetaType::QByteArray) {
                const QByteArray bytes = v.toByteArray();
                // bytes ends with this block, so SQLITE_TRANSIENT makes SQLite take its own copy.
                rc = sqlite3_bind_blob(stmt, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
                       v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::Bool)
                rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
                rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
            else {
                const QByteArray bytes = textOf(v);
                rc = sqlite3_bind_text(stmt, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            }
            if (rc != SQLITE_OK)
                fail(QString::fromUtf8(sqlite3_errmsg(m_sqlite)));
        }
        for (;;) {
            // A statement without result rows, such as an UPDATE, does its work in the first step
            // and ends with SQLITE_DONE, so exec can share this loop.
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW)
                fail(QString::fromUtf8(sqlite3_errmsg(m_sqlite)));
            QVariantList row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                row << sqliteValue(stmt, c);
            out << row;
        }
        return out;
    }

    // PQexecParams takes raw pointers, so values owns the bytes until the call returns. A null
    // pointer means NULL, while an empty text is a real pointer with length 0.
    QList<QByteArray> values;
    QVector<const char *> pointers;
    QVector<int> lengths, formats;
    for (const QVariant &v : params) {
        const bool binary = v.typeId() == QMetaType::QByteArray;
        values << (isNullValue(v) ? QByteArray() : binary ? v.toByteArray() : textOf(v));
        // Blobs go in binary format, byte for byte; the other values go as text.
        formats << (binary ? 1 : 0);
    }
    for (int i = 0; i < params.size(); ++i) {
        pointers << (isNullValue(params[i]) ? nullptr : values[i].constData());
        lengths << int(values[i].size());
    }
    // With no parameter types given, the server infers them from the statement. The final 0 asks
    // for results as text, the form pgValue parses.
    PGresult *res = PQexecParams(m_pg, sql.toUtf8().constData(), int(params.size()), nullptr, pointers.constData(),
                                 lengths.constData(), formats.constData(), 0);
    std::unique_ptr<PGresult, void (*)(PGresult *)> guard(res, PQclear);
    const ExecStatusType status = PQresultStatus(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        QString message = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
        fail(message.isEmpty() ? QString::fromUtf8(PQerrorMessage(m_pg)).trimmed() : message);
    }
    for (int r = 0; r < PQntuples(res); ++r) {
        QVariantList row;
        for (int c = 0; c < PQnfields(res); ++c)
            row << pgValue(res, r, c);
        out << row;
    }
    return out;
}

void Connection::exec(const QString &sql, const QVariantList &params) { rows(sql, params); }

QVariant Connection::scalar(const QString &sql, const QVariantList &params) {
    const QList<QVariantList> result = rows(sql, params);
    if (result.isEmpty() || result.first().isEmpty())
        return QVariant();
    return result.first().first();
}

void Connection::setCompany(int company) {
    if (m_engine == db::Engine::SQLite)
        exec(QStringLiteral("UPDATE temp.korva_sessao SET empresa = $1"), {company});
    else
        exec(QStringLiteral("SELECT korva.pkg_korva_set_empresa($1)"), {company});
}

// On PostgreSQL the clock is a setting named korva.relogio; the false passed to set_config makes
// it last for the session and not just for the current transaction.
void Connection::setServerClock(const QDateTime &clock) {
    if (m_engine == db::Engine::SQLite)
        exec(QStringLiteral("UPDATE temp.korva_sessao SET relogio = $1"),
             {clock.isValid() ? QVariant(clock) : nullValue()});
    else
        exec(QStringLiteral("SELECT set_config('korva.relogio', $1, false)"),
             {clock.isValid() ? clock.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString()});
}

void Connection::writeSessionParameters(const QList<QPair<QString, QString>> &parameters) {
    // In LIKE the asterisks are plain characters and only % is a wildcard, so rows of other names
    // stay.
    exec(QStringLiteral("DELETE FROM korva.korva_session WHERE name LIKE '*BDE*%'"));
    int order = 0;
    for (const auto &[key, value] : parameters)
        exec(QStringLiteral("INSERT INTO korva.korva_session (name, n_value, c_value) VALUES ($1, $2, $3)"),
             {QStringLiteral("*BDE*") + key, ++order, value});
}

} // namespace hostdb
