// The boundary with the host: load, DBSync, LeParametrosSessao, LibExit, the direct connect
// of a report opened before any DBSync with its session set-up, and handles of the other
// engine.
#include "common/guard.h"
#include "common/messages.h"
#include "data/Rotinas.h"
#include "data/U_Datamodule_Library.h"
#include "database/faults.h"
#include "database/query.h"
#include "errors/U_Erro.h"
#include "hostdb/connection.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "plugin/Library.h"
#include "tests/support/errordialog.h"
#include "tests/support/messages.h"
#include "tests/support/testdb.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtTest>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>

using testsupport::TestDb;

namespace {
// Puts the host's parameter rows into korva.korva_session as a host does.
void writeRow(TestDb &db, const QString &name, int order, const QString &value) {
    db.connection().exec(QStringLiteral("INSERT INTO korva.korva_session (name, n_value, c_value) VALUES ($1, $2, $3)"),
                         {name, order, value});
}

// The engines the tests run on: SQLite always, PostgreSQL when a server is configured
// (a missing server fails the PostgreSQL rows when MB_TEST_REQUIRE_PG is set).
QList<QPair<QByteArray, db::Engine>> engineRows() {
    QList<QPair<QByteArray, db::Engine>> rows{{"sqlite", db::Engine::SQLite}};
    if (!qEnvironmentVariableIsEmpty("MB_TEST_PG") || !qEnvironmentVariableIsEmpty("MB_TEST_REQUIRE_PG"))
        rows.append({"postgresql", db::Engine::PostgreSQL});
    return rows;
}

bool postgresAvailable() { return !qEnvironmentVariableIsEmpty("MB_TEST_PG"); }

// How many of the process's open files are the SQLite database file path.
int openFilesOf(const QString &path) {
    const QString wanted = QFileInfo(path).canonicalFilePath();
    int n = 0;
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString &fd : fds)
        n += QFileInfo(QStringLiteral("/proc/self/fd/") + fd).symLinkTarget() == wanted ? 1 : 0;
    return n;
}

// The library's own connection is open: on PostgreSQL its server process, found by its
// process id; on SQLite a second open file of the host's database.
bool ownConnectionOpen(TestDb &host, int pid) {
    if (host.engine() == db::Engine::PostgreSQL)
        return host.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = %1").arg(pid)).toInt() > 0;
    return openFilesOf(host.settings().file) > 1;
}

// The process id of the library's connection's server process (0 on SQLite).
int libraryConnectionPid(db::Engine engine) {
    if (engine != db::Engine::PostgreSQL)
        return 0;
    db::Query q(QStringLiteral("Data_Base"));
    q.setText(QStringLiteral("SELECT pg_backend_pid() AS pid"));
    return db::selectValue(q).toInt();
}

int countRows(TestDb &db, const QString &where) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM korva.korva_session WHERE ") + where).toInt();
}

// What the process writes on its standard error output while this lives.
class StandardError {
public:
    StandardError() {
        std::fflush(stderr);
        m_file.open();
        m_saved = ::dup(2);
        ::dup2(m_file.handle(), 2);
    }
    ~StandardError() { restore(); }
    QString text() {
        restore();
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    void restore() {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};
} // namespace

class TestPlugin : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    std::optional<testsupport::MessageRecorder> m_recorder;

    // Loads the library's objects and points Database1 at the test database's engine.
    void loadLibrary() {
        plugin::load();
        DataModule_Library->Database1()->settings() = m_db->settings();
    }

private slots:
    void init() { m_recorder.emplace(); }
    void cleanup() {
        db::faults::disarm();
        if (plugin::state() != plugin::State::Unloaded) {
            plugin::LibExit();
            plugin::unload();
        }
        m_db.reset();
        m_recorder.reset();
    }

    void dbsyncBuildsParameterText_data() { testsupport::addEngineColumn(); }
    void dbsyncBuildsParameterText() {
        QFETCH(db::Engine, engine);
        m_db = TestDb::create(engine, false);
        writeRow(*m_db, "*BDE*LANGUAGE", 3, "3");
        writeRow(*m_db, "*BDE*A*BDE*B", 1, "x");
        writeRow(*m_db, "*BDE*SERVER NAME", 2, "srv");
        writeRow(*m_db, "OTHER", 0, "kept");
        writeRow(*m_db, "*BDE*TWIN", 4, "a");
        writeRow(*m_db, "*BDE*TWIN", 4, "b");
        loadLibrary();
        QCOMPARE(plugin::state(), plugin::State::Loaded);

        plugin::DBSync(m_db->handle());

        QCOMPARE(plugin::state(), plugin::State::Synchronised);
        db::Database *database = DataModule_Library->Database1();
        const QStringList params = database->params();
        QCOMPARE(params.size(), 5);
        QCOMPARE(params.mid(0, 3), QStringList({"AB=x", "SERVER NAME=srv", "LANGUAGE=3"}));
        // Two rows of the same order both appear, in the database's order.
        QCOMPARE(QSet<QString>(params.begin() + 3, params.end()), QSet<QString>({"TWIN=a", "TWIN=b"}));
        QCOMPARE(DataModule_Library->siLangDispatcher_Main()->activeLanguage(), 3);
        QVERIFY(database->adopted());
        QCOMPARE(countRows(*m_db, "name LIKE '*BDE*%'"), 0);
        QCOMPARE(countRows(*m_db, "name = 'OTHER'"), 1);

        // A second DBSync reads the rows anew: none are left, so no parameters and language 1.
        plugin::DBSync(m_db->handle());
        QVERIFY(database->params().isEmpty());
        QCOMPARE(DataModule_Library->siLangDispatcher_Main()->activeLanguage(), 1);
        QVERIFY(m_recorder->boxes.isEmpty());
    }

    void lifecycleOfGlobals_data() { testsupport::addEngineColumn(); }
    void lifecycleOfGlobals() {
        QFETCH(db::Engine, engine);
        m_db = TestDb::create(engine, false);
        loadLibrary();
        QVERIFY(F_PesquisaGlobal && F_PesquisaGlobal2 && F_PesquisaGlobal5 && F_PesquisaGlobal5Report);
        QVERIFY(F_Erro && DataModule_Library);
        QVERIFY(!F_PesquisaGlobal5->isVisible() && !F_Erro->isVisible());
        QVERIFY(!DataModule_Library->Database1()->connected());
        QVERIFY(!app::hasExceptionHandler()); // errors show in the plain box until DBSync

        plugin::DBSync(m_db->handle());
        QVERIFY(app::hasExceptionHandler());

        plugin::LibExit();
        QVERIFY(!F_PesquisaGlobal && !F_PesquisaGlobal2 && !F_PesquisaGlobal5 && !F_Erro && !DataModule_Library);
        QVERIFY(!app::hasExceptionHandler());
        QVERIFY(F_PesquisaGlobal5Report); // lives on with the application object
        plugin::unload();
        QVERIFY(!F_PesquisaGlobal5Report);
        QCOMPARE(plugin::state(), plugin::State::Unloaded);
    }

    void parameterTextFormat_data() { testsupport::addEngineColumn(); }
    void parameterTextFormat() {
        QFETCH(db::Engine, engine);
        m_db = TestDb::create(engine, false);
        writeRow(*m_db, "*BDE*USER NAME", 2, "korva");
        writeRow(*m_db, "*BDE*LANGUAGE", 1, "2");
        loadLibrary();
        DataModule_Library->Database1()->adoptHandle(m_db->handle());
        QCOMPARE(plugin::LeParametrosSessao(), QStringLiteral("LANGUAGE=2\r\nUSER NAME=korva\r\n"));
        QCOMPARE(countRows(*m_db, "1=1"), 0);
        QCOMPARE(plugin::LeParametrosSessao(), QString());
    }

    void languageFromParameters_data() {
        QTest::addColumn<db::Engine>("engine");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("effective");
        QTest::newRow("english") << db::Engine::SQLite << "3" << 3 << 3;
        QTest::newRow("spanish") << db::Engine::SQLite << "2" << 2 << 2;
        QTest::newRow("not a number") << db::Engine::SQLite << "abc" << 1 << 1;
        QTest::newRow("missing") << db::Engine::SQLite << QString() << 1 << 1;
        QTest::newRow("out of range") << db::Engine::SQLite << "4" << 4 << 1;
    }
    void languageFromParameters() {
        QFETCH(db::Engine, engine);
        QFETCH(QString, value);
        QFETCH(int, active);
        QFETCH(int, effective);
        m_db = TestDb::create(engine, false);
        if (!value.isNull())
            writeRow(*m_db, "*BDE*language", 1, value); // the key matches in any case
        loadLibrary();
        plugin::DBSync(m_db->handle());
        QCOMPARE(DataModule_Library->siLangDispatcher_Main()->activeLanguage(), active);
        QCOMPARE(app::currentLanguage(), effective);
    }

    void hostConnectionOutlivesLibrary_data() { testsupport::addEngineColumn(); }
    void hostConnectionOutlivesLibrary() {
        QFETCH(db::Engine, engine);
        m_db = TestDb::create(engine, true);
        writeRow(*m_db, "*BDE*LANGUAGE", 1, "1");
        loadLibrary();
        plugin::DBSync(m_db->handle());
        QVERIFY(GetEmpresa().toInt() > 0);
        plugin::LibExit();
        QCOMPARE(plugin::state(), plugin::State::Released);
        QVERIFY(DataModule_Library == nullptr);
        plugin::unload();
        // The host's connection was never closed: it still answers.
        QCOMPARE(m_db->scalar("SELECT 40 + 2").toInt(), 42);
    }

    void failedDbsyncIsReportedNotThrown_data() { testsupport::addEngineColumn(); }
    void failedDbsyncIsReportedNotThrown() {
        QFETCH(db::Engine, engine);
        m_db = TestDb::create(engine, false);
        loadLibrary();
        QVERIFY_THROWS_EXCEPTION(app::Error, plugin::DBSync(nullptr));
        QVERIFY(!DataModule_Library->Database1()->connected());
    }

    void hostRollbackRestoresParameterRows() {
        if (!postgresAvailable())
            QSKIP("PostgreSQL is not configured (MB_TEST_PG)");
        m_db = TestDb::create(db::Engine::PostgreSQL, false);
        writeRow(*m_db, "*BDE*LANGUAGE", 1, "2");
        m_db->exec("BEGIN");
        loadLibrary();
        plugin::DBSync(m_db->handle());
        QCOMPARE(countRows(*m_db, "name LIKE '*BDE*%'"), 0);
        m_db->exec("ROLLBACK");
        QCOMPARE(countRows(*m_db, "name LIKE '*BDE*%'"), 1);
    }

    void directConnectSetsDefaultCompany_data() {
        QTest::addColumn<db::Engine>("engine");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<int>("company");
        const QList<QPair<QByteArray, db::Engine>> engines = engineRows();
        for (const auto &e : engines) {
            QTest::newRow(e.first + " company 7") << e.second << QStringList{"DEFAULT COMPANY=7"} << 7;
            QTest::newRow(e.first + " key in any case") << e.second << QStringList{"default company=3"} << 3;
            QTest::newRow(e.first + " no key") << e.second << QStringList{} << 1;
            QTest::newRow(e.first + " not a number") << e.second << QStringList{"DEFAULT COMPANY=x"} << 1;
        }
    }
    // Opened before any DBSync, the first query connects by itself from the deployment
    // settings and sets the session up, the company from "DEFAULT COMPANY" (1 when missing
    // or no number). The library's own parameter list holds 1.
    void directConnectSetsDefaultCompany() {
        QFETCH(db::Engine, engine);
        QFETCH(QStringList, params);
        QFETCH(int, company);
        m_db = TestDb::create(engine, true);
        m_db->setCompany(5); // the host's session: not the library's
        loadLibrary();
        QCOMPARE(DataModule_Library->Database1()->params(), QStringList{"DEFAULT COMPANY=1"});
        DataModule_Library->Database1()->setParams(params);
        QCOMPARE(GetEmpresa().toInt(), company); // the first query connects by itself
        QVERIFY(DataModule_Library->Database1()->connected());
        QVERIFY(!DataModule_Library->Database1()->adopted());
        QCOMPARE(GetUsuario(), m_db->settings().user); // the session is the settings' user's
        QVERIFY(m_recorder->boxes.isEmpty());
    }

    // The connection is the library's own: a DBSync closes it (and adopts the host's), as
    // LibExit does; neither closes the host's.
    void ownConnectionClosedByDbsyncAndLibExit_data() { testsupport::addEngineColumn(); }
    void ownConnectionClosedByDbsyncAndLibExit() {
        QFETCH(db::Engine, engine);
        m_db = TestDb::create(engine, true);
        for (const bool byDbsync : {true, false}) {
            loadLibrary();
            QVERIFY(GetEmpresa().toInt() == 1);
            const int pid = libraryConnectionPid(engine);
            QVERIFY(ownConnectionOpen(*m_db, pid));
            if (byDbsync) {
                plugin::DBSync(m_db->handle());
                QVERIFY(DataModule_Library->Database1()->adopted());
            }
            plugin::LibExit();
            plugin::unload();
            QTRY_VERIFY_WITH_TIMEOUT(!ownConnectionOpen(*m_db, pid), 20000);
            QCOMPARE(m_db->scalar("SELECT 40 + 2").toInt(), 42);
        }
    }

    // An error of a statement of the set-up goes to the operation that caused the connection
    // (here in the plain error box: the error dialog comes with DBSync); the connection stays
    // open and the statements after the failing one never run: the company is never set.
    void failingSetUpStatementStopsTheRest_data() {
        QTest::addColumn<db::Engine>("engine");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("told");
        for (const auto &row : testsupport::engineRows()) {
            QTest::newRow(row.tag + " session settings")
                << row.engine << "session"
                << (row.engine == db::Engine::PostgreSQL
                        ? QStringLiteral("preparação da sessão recusada")
                        : QStringLiteral("no such table: korva_fis.inconsistencia_contabilizacao"));
            if (row.engine == db::Engine::PostgreSQL)
                QTest::newRow(row.tag + " role password")
                    << row.engine << "role" << QStringLiteral("Senha inválida para o papel KORVA_USER.");
        }
    }
    void failingSetUpStatementStopsTheRest() {
        QFETCH(db::Engine, engine);
        QFETCH(QString, failure);
        QFETCH(QString, told);
        const bool pg = engine == db::Engine::PostgreSQL;
        m_db = TestDb::create(engine, true);
        if (failure == QLatin1String("role")) {
            m_db->exec("INSERT INTO korva.papel_senha VALUES "
                       "('KORVA_USER', encode(sha256(convert_to('S3GREDO', 'UTF8')), 'hex'))");
        } else if (pg) {
            m_db->exec("CREATE OR REPLACE FUNCTION korva.set_nls_parameters() RETURNS void LANGUAGE plpgsql AS "
                       "$$ BEGIN RAISE EXCEPTION 'preparação da sessão recusada'; END $$");
        } else {
            // The session's tables cannot all be made: one is a copy of a table that is gone.
            m_db->exec("ALTER TABLE korva_fis.inconsistencia_contabilizacao RENAME TO inconsistencia_ausente");
        }
        loadLibrary();
        DataModule_Library->Database1()->settings().rolePassword = QStringLiteral("OUTRA");
        DataModule_Library->Database1()->setParams({"DEFAULT COMPANY=7"});
        app::guard(nullptr, [] { GetEmpresa(); });
        QCOMPARE(m_recorder->boxes.size(), 1);
        QVERIFY2(m_recorder->boxes.first().text.contains(told), qPrintable(m_recorder->boxes.first().text));
        QVERIFY(DataModule_Library->Database1()->connected());
        QCOMPARE(GetEmpresa().toInt(), 0); // never set; the set-up does not run again
        QCOMPARE(m_recorder->boxes.size(), 1);
        if (failure == QLatin1String("role")) {
            // With the role's password the set-up runs to its end.
            plugin::LibExit();
            plugin::unload();
            loadLibrary();
            DataModule_Library->Database1()->settings().rolePassword = QStringLiteral("S3GREDO");
            QCOMPARE(GetEmpresa().toInt(), 1);
        }
    }

    // Settings that lack what the engine needs: the message says what is missing (and no
    // connection is made).
    void missingSettingsSayWhatIsMissing_data() {
        QTest::addColumn<db::Engine>("engine");
        QTest::addColumn<QString>("named");
        QTest::newRow("sqlite") << db::Engine::SQLite << "MB_DB_FILE";
        QTest::newRow("postgresql") << db::Engine::PostgreSQL << "MB_DB_CONNINFO";
    }
    void missingSettingsSayWhatIsMissing() {
        QFETCH(db::Engine, engine);
        QFETCH(QString, named);
        plugin::load();
        db::DeploymentSettings none;
        none.engine = engine;
        DataModule_Library->Database1()->settings() = none;
        app::guard(nullptr, [] { GetEmpresa(); });
        QCOMPARE(m_recorder->boxes.size(), 1);
        const QString text = m_recorder->boxes.first().text;
        QVERIFY2(text.startsWith(db::noConnectionText().chopped(1)), qPrintable(text));
        QVERIFY2(text.contains(named), qPrintable(text));
        QVERIFY(!DataModule_Library->Database1()->connected());
    }

    // A handle of the other engine than the deployment setting's is recognised before it is
    // used (a sqlite3 * taken for a PGconn * ended the process): DBSync fails with a message
    // that names both engines, and both handles stay the host's.
    void handleOfTheOtherEngineRefused_data() {
        QTest::addColumn<db::Engine>("setting");
        QTest::newRow("postgresql setting, sqlite handle") << db::Engine::PostgreSQL;
        QTest::newRow("sqlite setting, postgresql handle") << db::Engine::SQLite;
    }
    void handleOfTheOtherEngineRefused() {
        QFETCH(db::Engine, setting);
        if (testsupport::postgresSkipped())
            QSKIP("PostgreSQL is not configured (MB_TEST_PG)");
        const bool pg = setting == db::Engine::PostgreSQL;
        m_db = TestDb::create(setting, false);
        auto other = TestDb::create(pg ? db::Engine::SQLite : db::Engine::PostgreSQL, false);
        writeRow(*other, "*BDE*LANGUAGE", 1, "2");
        loadLibrary();
        const QString told =
            pg ? QStringLiteral("A conexão recebida do sistema é de um banco de dados SQLite, mas a configuração da "
                                "instalação (engine) indica PostgreSQL.")
               : QStringLiteral("A conexão recebida do sistema não é de um banco de dados SQLite (é de outro banco de "
                                "dados, como PostgreSQL), mas a configuração da instalação (engine) indica SQLite.");
        testsupport::ErrorDialogRecorder dialog;
        app::guard(nullptr, [&] { plugin::DBSync(other->handle()); });
        QCOMPARE(dialog.shown, QStringList{told});
        QCOMPARE(plugin::lastSync().message, told);
        QVERIFY(!DataModule_Library->Database1()->connected());
        QCOMPARE(countRows(*other, "name LIKE '*BDE*%'"), 1);
        QCOMPARE(other->scalar("SELECT 40 + 2").toInt(), 42);
        plugin::DBSync(m_db->handle()); // the setting's own engine is taken
        QCOMPARE(plugin::state(), plugin::State::Synchronised);
    }

    // However the hand-over fails (nothing handed over, a dead handle, a session that refuses
    // to delete the parameter rows, rows held by another session beyond the wait, a handle of
    // another engine than the deployment setting names, a failing statement), the user is
    // told once why, the host can read the same (lastSync), the library stays without a
    // connection of its own (the deployment settings would reach the database) and every
    // later action says that the connection was not received; the host's rows and transaction
    // stay the host's. A later DBSync recovers.
    void failedHandOverNeverConnectsByItself_data() {
        QTest::addColumn<db::Engine>("engine");
        QTest::addColumn<QString>("failure");
        for (const auto &row : testsupport::engineRows()) {
            for (const char *failure : {"no handle", "read-only session", "failing statement", "dead handle", "locked",
                                        "other engine", "unknown engine"}) {
                if (row.engine == db::Engine::SQLite && QByteArray(failure) == "dead handle")
                    continue; // a closed sqlite3 handle is a dangling pointer, no state
                QTest::newRow(row.tag + " " + failure) << row.engine << QString::fromLatin1(failure);
            }
        }
    }
    void failedHandOverNeverConnectsByItself() {
        QFETCH(db::Engine, engine);
        QFETCH(QString, failure);
        const bool pg = engine == db::Engine::PostgreSQL;
        m_db = TestDb::create(engine, true);
        writeRow(*m_db, "*BDE*LANGUAGE", 1, "2");
        m_db->setCompany(2);
        loadLibrary(); // the settings reach the test database: a direct connect would succeed
        void *handle = m_db->handle();
        std::unique_ptr<hostdb::Connection> other; // another session of the same database
        QString told;
        if (failure == QLatin1String("no handle")) {
            handle = nullptr;
            told = db::noConnectionText();
        } else if (failure == QLatin1String("read-only session")) {
            m_db->exec(pg ? "SET default_transaction_read_only = on" : "PRAGMA query_only = 1");
            // The rows were read before the delete failed: told in their language (2).
            told = QStringLiteral("La conexión con la base de datos recibida del sistema es de solo lectura.");
        } else if (failure == QLatin1String("failing statement")) {
            db::faults::arm(db::faults::Kind::Fail, 1);
            told = QStringLiteral("A conexão com o banco de dados recebida do sistema não pôde ser usada: ") +
                   db::faults::failureText();
        } else if (failure == QLatin1String("dead handle")) {
            m_db->terminateServerProcess();
            told = db::connectionLostText();
        } else if (failure == QLatin1String("locked")) {
            // Another session holds the parameter rows' table longer than the host waits.
            other = m_db->openConnection();
            other->exec(QStringLiteral("BEGIN"));
            if (pg) {
                other->exec(QStringLiteral("LOCK TABLE korva.korva_session_conexoes IN ACCESS EXCLUSIVE MODE"));
                m_db->exec("SET lock_timeout = '100ms'");
            } else {
                other->exec(QStringLiteral("INSERT INTO korva.korva_session (name, n_value, c_value) "
                                           "VALUES ('OUTRA', 1, 'x')"));
                sqlite3_busy_timeout(static_cast<sqlite3 *>(handle), 100);
            }
            // SQLite lets the rows be read and refuses their delete: told in their language.
            told = pg ? QStringLiteral("O banco de dados está em uso por outro processo.\n"
                                       "Aguarde alguns instantes e tente novamente.")
                      : QStringLiteral("La base de datos está en uso por otro proceso.\n"
                                       "Espere unos instantes e intente de nuevo.");
        } else if (failure == QLatin1String("other engine")) {
            QVERIFY(plugin::setHostEngine(pg ? "sqlite" : "postgresql"));
            told =
                pg ? QStringLiteral("A conexão recebida do sistema é de um banco de dados SQLite, mas a configuração "
                                    "da instalação (engine) indica PostgreSQL.")
                   : QStringLiteral("A conexão recebida do sistema é de um banco de dados PostgreSQL, mas a "
                                    "configuração da instalação (engine) indica SQLite.");
        } else {
            QVERIFY(!plugin::setHostEngine("Oracle"));
            told = QStringLiteral("O sistema informou um tipo de banco de dados desconhecido: \"oracle\".");
        }
        testsupport::ErrorDialogRecorder dialog;
        db::Database *database = DataModule_Library->Database1();

        // The export's way: whatever DBSync raises goes to the library's error handling.
        app::guard(nullptr, [&] { plugin::DBSync(handle); });
        db::faults::disarm();
        QVERIFY(!database->connected());
        QCOMPARE(dialog.shown, QStringList{told});
        QCOMPARE(plugin::lastSync().status, 1);
        QCOMPARE(plugin::lastSync().message, told);
        QVERIFY(m_recorder->boxes.isEmpty());
        QVERIFY(plugin::state() != plugin::State::Synchronised);

        // Later actions: one message each, still no connection of the library's own.
        const QString missing = db::noConnectionText();
        app::guard(nullptr, [] { GetEmpresa(); });
        app::guard(nullptr, [] { throw app::Error(QStringLiteral("Outro erro qualquer.")); });
        QCOMPARE(dialog.shown, (QStringList{told, missing, QStringLiteral("Outro erro qualquer.")}));
        QVERIFY_THROWS_EXCEPTION(db::Error, GetNomeEmpresa(1));
        QVERIFY(!database->connected());
        QVERIFY(m_recorder->boxes.isEmpty());

        // A later hand-over of a sound connection recovers.
        if (failure == QLatin1String("read-only session"))
            m_db->exec(pg ? "SET default_transaction_read_only = off" : "PRAGMA query_only = 0");
        if (failure == QLatin1String("dead handle")) {
            m_db->reconnect();
            writeRow(*m_db, "*BDE*LANGUAGE", 1, "2"); // a new session has none of the old rows
        }
        if (other) {
            other->exec(QStringLiteral("ROLLBACK"));
            if (pg)
                m_db->exec("RESET lock_timeout");
        }
        plugin::setHostEngine(QString());
        // The host's parameter rows are still the host's.
        QCOMPARE(m_db->scalar("SELECT COUNT(*) FROM korva.korva_session WHERE name LIKE '*BDE*%'").toInt(), 1);
        m_db->setCompany(2);
        plugin::DBSync(m_db->handle());
        QCOMPARE(plugin::state(), plugin::State::Synchronised);
        QCOMPARE(plugin::lastSync().status, 0);
        QVERIFY(database->adopted());
        QCOMPARE(GetEmpresa().toInt(), 2);
        QCOMPARE(DataModule_Library->siLangDispatcher_Main()->activeLanguage(), 2);
        QCOMPARE(dialog.shown.size(), 3);
    }

    // The host states the engine of its handles: the one the deployment setting names is
    // taken, in any case.
    void statedEngineMatchingTheSetting_data() { testsupport::addEngineColumn(); }
    void statedEngineMatchingTheSetting() {
        QFETCH(db::Engine, engine);
        m_db = TestDb::create(engine, false);
        loadLibrary();
        QVERIFY(plugin::setHostEngine(db::engineName(engine).toUpper()));
        plugin::DBSync(m_db->handle());
        QCOMPARE(plugin::state(), plugin::State::Synchronised);
        QCOMPARE(plugin::lastSync().status, 0);
        QVERIFY(plugin::lastSync().message.isEmpty());
    }

    // In a process without a screen (a scheduled batch run) a failed hand-over opens no
    // window: its reason goes to the standard error output on one line, in the language of
    // the session's rows read before the failure, and the host reads it back; the library
    // is left without a connection as with a screen.
    void failedHandOverWithoutScreen_data() { testsupport::addEngineColumn(); }
    void failedHandOverWithoutScreen() {
        QFETCH(db::Engine, engine);
        m_db = TestDb::create(engine, false);
        writeRow(*m_db, "*BDE*LANGUAGE", 1, "2");
        loadLibrary();
        m_db->exec(engine == db::Engine::PostgreSQL ? "SET default_transaction_read_only = on"
                                                    : "PRAGMA query_only = 1");
        const QString told =
            QStringLiteral("La conexión con la base de datos recibida del sistema es de solo lectura.");
        testsupport::ErrorDialogRecorder dialog;
        m_recorder.reset(); // the boxes are not answered: nobody is there
        QString written;
        {
            const testsupport::NoScreen noScreen;
            StandardError standardError;
            app::guard(nullptr, [&] { plugin::DBSync(m_db->handle()); });
            // Nor does any other message of the library wait for a user.
            QCOMPARE(app::messageBox(nullptr, app::MsgIcon::Question, QStringLiteral("Continuar?\nSim ou não."),
                                     app::BtnYes | app::BtnNo),
                     int(app::BtnNo));
            written = standardError.text();
        }
        QVERIFY(dialog.shown.isEmpty());
        QVERIFY(!F_Erro->isVisible());
        QCOMPARE(written, told + QStringLiteral("\nConfirmar: Continuar? Sim ou não.\n"));
        QCOMPARE(plugin::lastSync().status, 1);
        QCOMPARE(plugin::lastSync().message, told);
        QVERIFY(!DataModule_Library->Database1()->connected());
    }

    void adoptedConnectionRunsNoSetUp_data() { testsupport::addEngineColumn(); }
    void adoptedConnectionRunsNoSetUp() {
        QFETCH(db::Engine, engine);
        m_db = TestDb::create(engine, true);
        const int hostCompany = m_db->scalar(engine == db::Engine::SQLite ? "SELECT empresa FROM temp.korva_sessao"
                                                                          : "SELECT korva.pkg_korva_get_empresa()")
                                    .toInt();
        QVERIFY(hostCompany != 7);
        writeRow(*m_db, "*BDE*DEFAULT COMPANY", 1, "7");
        loadLibrary();
        plugin::DBSync(m_db->handle());
        QCOMPARE(GetEmpresa().toInt(), hostCompany);
        QCOMPARE(DataModule_Library->Database1()->paramValue("DEFAULT COMPANY"), QStringLiteral("7"));
    }

    void setEmpresaChangesSessionCompany_data() { testsupport::addEngineColumn(); }
    void setEmpresaChangesSessionCompany() {
        QFETCH(db::Engine, engine);
        m_db = TestDb::create(engine, true);
        loadLibrary();
        plugin::DBSync(m_db->handle());
        DataModule_Library->SetEmpresa(2);
        QCOMPARE(GetEmpresa().toInt(), 2);
    }
};

QTEST_MAIN(TestPlugin)
#include "tst_plugin.moc"
