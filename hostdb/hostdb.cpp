/*
 * Creates, clones and drops host databases by running compiled-in SQL scripts through a
 * Connection. Both engines share one filling sequence, run in a single transaction: loadSchema,
 * then loadDemoData, then generateVolume, the last two as the options ask. On PostgreSQL a clone
 * first makes sure that a template named after a hash of its inputs exists, building it through
 * createPostgres if needed, and then copies it. Connection strings are taken apart and rebuilt
 * with libpq's own parser, so that one server string can reach any database on that server.
 * Failures travel as exceptions.
 */
#include "hostdb/hostdb.h"

#include "hostdb/connection.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <libpq-fe.h>

#include <memory>
#include <stdexcept>

// Stays outside the namespace because Q_INIT_RESOURCE declares a global function and does not work
// inside one.
static void initHostdbResources() { Q_INIT_RESOURCE(hostdb_sql); }

namespace hostdb {

namespace {

[[noreturn]] void fail(const QString &message) { throw std::runtime_error(message.toStdString()); }

// Identifiers cannot be bound as parameters, so names are quoted into the SQL text: a"b becomes
// "a""b". Quoting also keeps upper case as given.
QString quoteIdentifier(const QString &name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Backslashes are doubled first; the other way round, the backslash put before each quote would
// itself be doubled. The value it's becomes 'it\'s'.
QString quoteConninfoValue(const QString &value) {
    QString quoted = value;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Every SQL file that a database build reads, as one fingerprint (names the templates).
QString sqlFingerprint() {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const char *name : {"postgresql/schema.sql", "postgresql/functions.sql", "erro_mensagem.sql", "demo.sql"})
        hash.addData(sqlResource(QString::fromLatin1(name)).toUtf8());
    hash.addData(demoLogo(1));
    hash.addData(demoLogo(3));
    // Changing this text renames every template, which forces a rebuild even when the hashed files
    // are the same.
    hash.addData("extras-1");
    return QString::fromLatin1(hash.result().toHex().left(10));
}

bool databaseExists(Connection &server, const QString &name) {
    return server.scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = $1"), {name}).toInt() > 0;
}

// Builds the template database once per server: under a name of its own, renamed when
// complete, so that a concurrent build or clone never sees a half-built template.
void ensureTemplate(const QString &serverConninfo, const QString &templateName, bool demoData) {
    {
        auto server = Connection::openPostgresRaw(serverConninfo);
        if (databaseExists(*server, templateName))
            return;
    }
    // PostgreSQL cuts names at 63 bytes. With the template part limited to 40, a ten-digit process
    // id and a random number of up to five digits, the longest name is 40+2+10+1+5 = 58, so the
    // distinguishing end survives.
    const QString buildName = QStringLiteral("%1_b%2_%3")
                                  .arg(templateName.left(40))
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(QRandomGenerator::global()->bounded(100000));
    CreateOptions options;
    options.demoData = demoData;
    // Returns with its own connection to the new database gone, which the rename below needs:
    // PostgreSQL refuses to rename a database in use.
    createPostgres(serverConninfo, buildName, options);
    auto server = Connection::openPostgresRaw(serverConninfo);
    try {
        // The rename settles a race between two builders, since it fails when the target name is
        // already taken.
        server->execScript(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                               .arg(quoteIdentifier(buildName), quoteIdentifier(templateName)));
        // Barring connections matters because PostgreSQL will not copy a database that has other
        // sessions.
        server->execScript(QStringLiteral("ALTER DATABASE %1 WITH IS_TEMPLATE true ALLOW_CONNECTIONS false")
                               .arg(quoteIdentifier(templateName)));
    } catch (const std::exception &) {
        // Another process finished the same template first.
        server->execScript(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoteIdentifier(buildName)));
        // Losing the race counts as success; the error goes on only when there is still no
        // template to copy.
        if (!databaseExists(*server, templateName))
            throw;
    }
}

} // namespace

QString sqlResource(const QString &name) {
    // The static makes the registration run once, on the first call. Resources linked in from a
    // static library may be missing without it.
    static const bool initialised = (initHostdbResources(), true);
    Q_UNUSED(initialised);
    QFile file(QStringLiteral(":/hostdb/sql/") + name);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("missing SQL resource %1").arg(name));
    return QString::fromUtf8(file.readAll());
}

// The options of a libpq connection string, freed with the holder; fails on a bad string.
static std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption *)> parseConninfo(const QString &conninfo) {
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    // libpq leaves the error text null when memory runs out, hence the fallback. The text is
    // copied and freed before fail, which does not return.
    if (!options) {
        const QString message = QString::fromUtf8(error ? error : "invalid connection string").trimmed();
        PQfreemem(error);
        fail(message);
    }
    return {options, PQconninfoFree};
}

QString conninfoValue(const QString &conninfo, const QString &keyword) {
    const auto options = parseConninfo(conninfo);
    QString value;
    // The array lists every keyword libpq knows, with a null value for those not in the string,
    // and ends at a null keyword.
    for (PQconninfoOption *o = options.get(); o->keyword; ++o)
        if (keyword == QLatin1String(o->keyword) && o->val)
            value = QString::fromUtf8(o->val);
    return value;
}

// The result is always in keyword=value form, even for a URI. For example, "host=db
// dbname=postgres password=x" with the name demo and no password gives "host='db' dbname='demo'".
QString conninfoWithDatabase(const QString &conninfo, const QString &dbname, bool withPassword) {
    const auto options = parseConninfo(conninfo);
    QStringList parts;
    for (PQconninfoOption *o = options.get(); o->keyword; ++o) {
        const QString keyword = QString::fromLatin1(o->keyword);
        if (keyword == QLatin1String("dbname") || (!withPassword && keyword == QLatin1String("password")))
            continue;
        if (o->val && *o->val)
            parts << keyword + QLatin1Char('=') + quoteConninfoValue(QString::fromUtf8(o->val));
    }
    parts << QStringLiteral("dbname=") + quoteConninfoValue(dbname);
    return parts.join(QLatin1Char(' '));
}

// Opens no transaction itself; createSqlite and createPostgres wrap it in theirs, so schema, texts
// and data are committed together.
void loadSchema(Connection &c) {
    if (c.engine() == db::Engine::SQLite) {
        c.execScript(sqlResource(QStringLiteral("sqlite/schema.sql")));
    } else {
        c.execScript(sqlResource(QStringLiteral("postgresql/schema.sql")));
        c.execScript(sqlResource(QStringLiteral("postgresql/functions.sql")));
    }
    c.execScript(sqlResource(QStringLiteral("erro_mensagem.sql")));
}

void createSqlite(const QString &folder, const CreateOptions &options) {
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("cannot create folder %1").arg(folder));
    // A single existing schema file is enough to refuse, and the check comes before the connection
    // is opened.
    for (const auto &schemaFile : sqliteSchemaFiles())
        if (QFileInfo::exists(QDir(folder).filePath(schemaFile.second)))
            fail(QStringLiteral("%1 already holds a host database").arg(folder));
    auto c = Connection::openSqliteRaw(folder);
    QString pragmas;
    // The setting belongs to each attached database and cannot change inside a transaction, so it
    // is made per schema before BEGIN. It skips the waits for the disk and lasts only for this
    // connection.
    for (const auto &schemaFile : sqliteSchemaFiles())
        pragmas += QStringLiteral("PRAGMA %1.synchronous = OFF;").arg(schemaFile.first);
    c->execScript(pragmas);
    c->execScript(QStringLiteral("BEGIN"));
    loadSchema(*c);
    if (options.demoData)
        loadDemoData(*c);
    if (options.demoData && options.volumeMovements > 0)
        generateVolume(*c, options.volumeMovements, options.seed);
    c->execScript(QStringLiteral("COMMIT"));
}

QString createPostgres(const QString &serverConninfo, const QString &name, const CreateOptions &options) {
    {
        auto server = Connection::openPostgresRaw(serverConninfo);
        // CREATE DATABASE cannot run inside a transaction block. Copying template0 allows the UTF8
        // encoding whatever template1 uses, and leaves out local additions to template1.
        server->execScript(
            QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(quoteIdentifier(name)));
    }
    const QString conninfo = conninfoWithDatabase(serverConninfo, name);
    // The CREATE stays outside the try: if the name is already taken, the error must not lead to
    // dropping that existing database.
    try {
        auto c = Connection::openPostgresRaw(conninfo);
        c->execScript(QStringLiteral("BEGIN"));
        loadSchema(*c);
        if (options.demoData)
            loadDemoData(*c);
        if (options.demoData && options.volumeMovements > 0)
            generateVolume(*c, options.volumeMovements, options.seed);
        // ANALYZE gives the planner statistics for the freshly loaded rows.
        c->execScript(QStringLiteral("COMMIT; ANALYZE"));
    } catch (...) {
        dropPostgres(serverConninfo, name);
        throw;
    }
    return conninfo;
}

QString createPostgresFromTemplate(const QString &serverConninfo, const QString &name, bool demoData) {
    auto server = Connection::openPostgresRaw(serverConninfo);
    return createPostgresFromTemplate(*server, serverConninfo, name, demoData);
}

QString createPostgresFromTemplate(Connection &server, const QString &serverConninfo, const QString &name,
                                   bool demoData) {
    // Hashed once per process, as the compiled-in inputs cannot change while it runs.
    static const QString fingerprint = sqlFingerprint();
    const QString templateName = QStringLiteral("mbhost_tpl_%1_%2")
                                     .arg(demoData ? QStringLiteral("demo") : QStringLiteral("empty"), fingerprint);
    if (!databaseExists(server, templateName))
        ensureTemplate(serverConninfo, templateName, demoData);
    // A copy of the files is several times faster than the logged copy of PostgreSQL 15's
    // default for a database this small.
    const bool fileCopy = server.scalar(QStringLiteral("SHOW server_version_num")).toInt() >= 150000;
    // Servers before 15 reject the STRATEGY clause: 150004 gets it, 140011 does not.
    const QString sql = QStringLiteral("CREATE DATABASE %1 TEMPLATE %2%3")
                            .arg(quoteIdentifier(name), quoteIdentifier(templateName),
                                 fileCopy ? QStringLiteral(" STRATEGY FILE_COPY") : QString());
    // Up to 51 tries with 50 pauses of 100 ms, so about five seconds of waiting before the error
    // is passed on. Other errors are passed on at once.
    for (int attempt = 0;; ++attempt) {
        try {
            server.execScript(sql);
            break;
        } catch (const std::exception &e) {
            // "source database is being accessed by other users": a passing connection.
            if (attempt >= 50 || !QString::fromUtf8(e.what()).contains(QLatin1String("accessed by other users")))
                throw;
            QThread::msleep(100);
        }
    }
    return conninfoWithDatabase(serverConninfo, name);
}

void dropPostgres(const QString &serverConninfo, const QString &name) {
    auto server = Connection::openPostgresRaw(serverConninfo);
    dropPostgres(*server, name);
}

// The server connection must be to a different database, as PostgreSQL cannot drop the one in use
// by the session itself. FORCE needs PostgreSQL 13 or later.
void dropPostgres(Connection &server, const QString &name) {
    server.execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoteIdentifier(name)));
}

} // namespace hostdb
