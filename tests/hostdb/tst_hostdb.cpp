// The reference host database on both engines: schema and demo data, the host's session
// objects and functions, and the privacy of the connection's scratch tables.
#include "database/database.h"
#include "database/query.h"
#include "hostdb/connection.h"
#include "hostdb/hostdb.h"
#include "tests/support/testdb.h"

#include <QImage>
#include <QtTest>

using testsupport::TestDb;

namespace {

// Picks the dialect in the helpers that take a TestDb; those that take a bare engine compare it
// themselves.
bool sqlite(const TestDb &db) { return db.engine() == db::Engine::SQLite; }

// The host objects as each engine names them.
QString getEmpresa(const TestDb &db) {
    // The TestDb argument only selects the SQL text. The company read is that of whichever
    // connection runs it, since SQLite's temp schema belongs to one connection; sessionCompany
    // relies on this when it runs the text on a second connection.
    return sqlite(db) ? "SELECT empresa FROM temp.korva_sessao" : "SELECT korva.pkg_korva_get_empresa()";
}
QString sysdate(const TestDb &db) {
    // A fixed clock in relogio wins; while it is null the real time is used. The 'localtime'
    // modifier matters because SQLite's 'now' is UTC: at three hours from UTC, serverClock would
    // see a gap of 10800 seconds against its limit of 60.
    return sqlite(db) ? "SELECT COALESCE(relogio, datetime('now','localtime')) FROM temp.korva_sessao"
                      : "SELECT korva.sysdate()";
}
QString clausulaIn(db::Engine engine) {
    // Both names accept the same INSERT, DELETE and SELECT text, so a test can build one statement
    // for the two engines.
    return engine == db::Engine::SQLite ? "temp.clausula_in" : "korva.clausula_in";
}
QString pendente(db::Engine engine) {
    return engine == db::Engine::SQLite ? "temp.inconsistencia_pendente" : "korva_fis.inconsistencia_pendente";
}
QString readableMessage(db::Engine engine) {
    // The inner SELECT takes the patterns contained in the message, longest first and then by
    // pattern text, so that ties resolve the same way each time. It sits inside COALESCE as a
    // scalar subquery because, with no match, a plain SELECT would return no row; as a subquery it
    // yields NULL and the message itself comes back. That is why $1 is used twice with one bound
    // value.
    return engine == db::Engine::SQLite
               ? "SELECT COALESCE((SELECT mensagem FROM korva.erro_mensagem WHERE instr($1, padrao) > 0 "
                 "ORDER BY length(padrao) DESC, padrao LIMIT 1), $1)"
               : "SELECT korva.pkg_erro_mensagem_erro($1)";
}
// On SQLite the statement copies the pending rows and leaves them in place, so emptying the
// pending list is a separate step, done by zeraInconsistencia.
void gravaInconsistencia(hostdb::Connection &c) {
    if (c.engine() == db::Engine::SQLite)
        c.exec(
            "INSERT INTO korva_fis.inconsistencia_contabilizacao "
            "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
            "SELECT codigo_empresa, data, chave, especie, documento, descricao_erro FROM temp.inconsistencia_pendente");
    else
        c.exec("SELECT korva_fis.pkg_inconsistencia_contabil_grava_inconsistencia()");
}
// The DELETE needs no WHERE clause on SQLite: the temp table holds the rows of this connection
// alone.
void zeraInconsistencia(hostdb::Connection &c) {
    if (c.engine() == db::Engine::SQLite)
        c.exec("DELETE FROM temp.inconsistencia_pendente");
    else
        c.exec("SELECT korva_fis.pkg_inconsistencia_contabil_zera_inconsistencia()");
}
// The text after FROM is pasted in as it stands, which lets callers add a condition, as in
// "korva_fin.conta_corrente WHERE ativa = 'N'". Pass constant text here, because nothing is quoted
// or bound.
int count(hostdb::Connection &c, const QString &from) { return c.scalar("SELECT COUNT(*) FROM " + from).toInt(); }

} // namespace

// Qt Test runs each private slot as a test, once per row when a slot of the same name ending in
// _data supplies rows. Most tests get their engine that way; schemasMatch and rolePassword have no
// rows and choose their engines themselves. Each test creates its own TestDb, so no test depends
// on rows left by another. The second argument of TestDb::create says whether the demo data is
// loaded.
class TestHostDb : public QObject {
    Q_OBJECT

private slots:
    // The demo data loads alike on both engines: the same rows, the same exact amounts, dates
    // with their time of day, BMP logos; an empty database still has the error texts.
    void demoDataLoads_data() { testsupport::addEngineColumn(); }
    // The numbers checked here describe the demo data itself, so a change to that data must be
    // matched here. They are literals, not a comparison of one engine with the other, so each
    // engine can be tested alone.
    void demoDataLoads() {
        QFETCH(db::Engine, engine);
        auto db = TestDb::create(engine, true);
        hostdb::Connection &c = db->connection();
        QCOMPARE(count(c, "korva_fis.empresa"), 3);
        QCOMPARE(count(c, "korva.empresas_permitidas"), 2);
        QCOMPARE(count(c, "korva_fin.movimento_bancario"), 40);
        QCOMPARE(count(c, "korva_fin.conta_corrente WHERE numero_conta = 12345"), 2);
        QCOMPARE(count(c, "korva_fin.conta_corrente WHERE ativa = 'N'"), 2);
        QCOMPARE(count(c, "korva_fin.especie_movimento WHERE tipo = 'M'"), 1);
        // Every kind of movement behind the report: payments, receipts, reversals, credits, cheques.
        for (const char *table :
             {"pagamento_titulo", "recebimento_titulo", "custo_titulo_pagar", "estorno_pagamento",
              "estorno_pagamento_titulo", "credito_indefinido", "cheque_pre", "movimento_cheque_pre"})
            QVERIFY2(count(c, QStringLiteral("korva_fin.") + table) > 0, table);
        // Exact amounts: the sum in cents is the same on both engines.
        QCOMPARE(
            c.scalar("SELECT CAST(ROUND(SUM(valor) * 100) AS INTEGER) FROM korva_fin.movimento_bancario").toLongLong(),
            Q_INT64_C(4645586));
        // An amount with odd cents, which would show a column loaded as whole units. QCOMPARE
        // compares doubles with a small tolerance, so the binary form of 100.01 does not matter.
        QCOMPARE(c.scalar("SELECT valor FROM korva_fin.movimento_bancario WHERE sequencial_movimento_bancario = 23")
                     .toDouble(),
                 100.01);
        // A time other than midnight is needed: if only the date were kept, the value would come
        // back as 00:00 and the test would fail.
        QCOMPARE(c.scalar("SELECT data FROM korva_fin.movimento_bancario WHERE sequencial_movimento_bancario = 16")
                     .toDateTime(),
                 QDateTime(QDate(2026, 11, 30), QTime(18, 0)));
        // The line break inside the text must survive loading as both characters, carriage return
        // and line feed.
        QVERIFY(
            c.scalar("SELECT complemento FROM korva_fin.movimento_bancario WHERE sequencial_movimento_bancario = 10")
                .toString()
                .contains("\r\n"));
        // Logos: BMP data on companies 1 and 3, none on 2.
        const QByteArray logo =
            c.scalar("SELECT logotipo FROM korva_fis.empresa WHERE codigo_empresa = 1").toByteArray();
        QImage image;
        // Decoding the bytes and then checking the size shows that the blob arrived whole enough
        // to be an image, which a test for a non-null value would not.
        QVERIFY(image.loadFromData(logo, "BMP"));
        QCOMPARE(image.size(), QSize(240, 80));
        QVERIFY(c.scalar("SELECT logotipo FROM korva_fis.empresa WHERE codigo_empresa = 2").isNull());

        // A second database, this time without demo data: movements must be absent, while the
        // error texts must be there because they come with the schema.
        auto empty = TestDb::create(engine, false);
        QCOMPARE(count(empty->connection(), "korva_fin.movimento_bancario"), 0);
        QVERIFY(count(empty->connection(), "korva.erro_mensagem") > 10);
    }

    // Both engines' schemas name the same tables and columns (the SQLite temporary tables
    // standing for the connection-private objects of PostgreSQL).
    void schemasMatch() {
        // The test needs both engines at once, so it skips entirely instead of running on SQLite
        // alone.
        if (testsupport::postgresSkipped())
            QSKIP("PostgreSQL is not configured (MB_TEST_PG)");
        auto lite = TestDb::create(db::Engine::SQLite, false);
        auto pg = TestDb::create(db::Engine::PostgreSQL, false);
        QStringList liteColumns;
        // SQLite keeps a separate catalogue for each attached schema, so each one has to be named.
        // The PostgreSQL side takes every schema starting with "korva"; a new one added there but
        // not here would make the lists differ.
        for (const QString schema : {"korva", "korva_fin", "korva_fis", "korva_ger", "korva_mat", "temp"}) {
            for (const QVariantList &table : lite->connection().rows(
                     QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table'").arg(schema))) {
                const QString name = table.value(0).toString();
                if (name == "korva_sessao")
                    continue; // the session's state: settings of the connection on PostgreSQL
                // Temporary tables are renamed to the PostgreSQL schema that holds their
                // counterpart: temp.clausula_in becomes korva.clausula_in, and other temp tables,
                // such as inconsistencia_pendente, go to korva_fis. A new temporary table with its
                // counterpart elsewhere needs its own case.
                const QString owner = schema != "temp"        ? schema
                                      : name == "clausula_in" ? QStringLiteral("korva")
                                                              : QStringLiteral("korva_fis");
                for (const QVariantList &col : lite->connection().rows(
                         QStringLiteral("SELECT name FROM pragma_table_info('%1', '%2')").arg(name, schema)))
                    liteColumns << owner + "." + name + "." + col.value(0).toString().toLower();
            }
        }
        QStringList pgColumns;
        // information_schema.columns covers views as well as tables, so a connection-private view
        // is listed under its public name. The excluded tables have no partner in the SQLite list.
        // The backslash makes the underscore literal; in LIKE a bare underscore matches any
        // character.
        for (const QVariantList &row : pg->connection().rows(
                 "SELECT table_schema || '.' || table_name || '.' || column_name FROM information_schema.columns "
                 "WHERE table_schema LIKE 'korva%' AND table_name NOT LIKE '%\\_conexoes' "
                 "AND table_name <> 'papel_senha'"))
            pgColumns << row.value(0).toString();
        // The two catalogues return rows in unrelated orders, so both lists are sorted before the
        // comparison.
        liteColumns.sort();
        pgColumns.sort();
        // Only names are compared. Column types, defaults and constraints may differ without
        // failing here.
        QCOMPARE(liteColumns, pgColumns);
    }

    // The demo's half-cent proration: 100.01 paid on a title of 200.00 split 100.00 / 100.00
    // gives two shares of 50.005, rounded to 50.01 on both engines (decimal rounding; SQLite
    // through the library's korva_round on an adopted connection).
    void halfCentProration_data() { testsupport::addEngineColumn(); }
    // The factor for each share is ((100.00 * 100) / 200.00) / 100 = 0.5, and 100.01 * 0.5 =
    // 50.005. A title without cost rows would keep its whole amount, because the LEFT JOIN then
    // leaves C.valor null and the CASE gives 1.
    void halfCentProration() {
        QFETCH(db::Engine, engine);
        auto host = TestDb::create(engine, true);
        auto database = host->adoptInto();
        db::Query q;
        q.setText(
            QStringLiteral(
                "SELECT %1(P.valor_bruto * CASE WHEN C.valor IS NULL THEN 1 ELSE (((C.valor*100) / T.valor)/100) END, 2) "
                "FROM korva_fin.pagamento_titulo P "
                "JOIN korva_fin.titulo_pagar T ON T.sequencial_titulo_pagar = P.sequencial_titulo_pagar "
                "LEFT JOIN korva_fin.custo_titulo_pagar C ON C.sequencial_titulo_pagar = T.sequencial_titulo_pagar "
                "WHERE T.numero_titulo = 'NF-4004' ORDER BY C.sequencial_custo_titulo_pagar")
                .arg(engine == db::Engine::SQLite ? "korva_round" : "ROUND"));
        q.open();
        QList<double> shares;
        // Each row of the join is one cost share of the title. An empty result would leave the
        // list empty and fail the comparison below.
        for (; !q.eof(); q.next())
            shares << q.field(0).asFloat();
        // Each share is rounded on its own, so the two add up to 100.02, one cent more than the
        // amount paid.
        QCOMPARE(shares, QList<double>({50.01, 50.01}));
        // The query is closed before the adopted database is released, so that no open cursor
        // outlives the object it works through. The host's connection is then used once more to
        // show that releasing the adoption did not close it.
        q.close();
        database.reset();
        QCOMPARE(host->scalar("SELECT COUNT(*) FROM korva_fis.empresa").toInt(), 3); // still the host's
    }

    // The scratch list, the session's parameter rows and the accounting inconsistencies of
    // one connection are invisible to another connection on the same database.
    void scratchTablesArePrivate_data() { testsupport::addEngineColumn(); }
    void scratchTablesArePrivate() {
        QFETCH(db::Engine, engine);
        auto db = TestDb::create(engine, false);
        hostdb::Connection &a = db->connection();
        // The pointer owns the second connection and b only refers to it, so it must stay alive
        // for the whole test.
        auto other = db->openConnection();
        hostdb::Connection &b = *other;
        const QString list = clausulaIn(engine);
        a.exec("INSERT INTO " + list + " (chave, numero) VALUES (1, 12)");
        QCOMPARE(count(a, list + " WHERE chave = 1"), 1);
        QCOMPARE(count(b, list), 0);
        // The second connection uses the same chave on purpose. If the rows were shared, its
        // DELETE would remove the first connection's row, or the read below could find 15 instead
        // of 12.
        b.exec("INSERT INTO " + list + " (chave, numero) VALUES (1, 15)");
        b.exec("DELETE FROM " + list + " WHERE chave = 1");
        QCOMPARE(a.scalar("SELECT numero FROM " + list + " WHERE chave = 1").toInt(), 12);

        a.exec("INSERT INTO " + pendente(engine) + " (codigo_empresa, especie) VALUES (1, 'NF')");
        QCOMPARE(count(b, pendente(engine)), 0);
        if (engine == db::Engine::PostgreSQL) { // SQLite keeps one session table and one record
            a.writeSessionParameters({{"LANGUAGE", "2"}});
            QCOMPARE(count(b, "korva.korva_session"), 0);
            gravaInconsistencia(a);
            QCOMPARE(count(b, "korva_fis.inconsistencia_contabilizacao"), 0);
            // A DELETE without a condition, run from the other connection, must not reach the row
            // that the first one recorded.
            b.exec("DELETE FROM korva_fis.inconsistencia_contabilizacao");
            QCOMPARE(count(a, "korva_fis.inconsistencia_contabilizacao"), 1);
            // A new connection that gets the process id of a closed one starts clean.
            a.exec(
                "INSERT INTO korva.clausula_in_conexoes (sessao, chave, numero) VALUES (pg_backend_pid() + 0, 2, 1)");
            a.exec("SELECT korva.inicia_sessao()");
            // Zero covers two rows: the leftover just planted with chave 2, and the row with chave
            // 1 that this connection inserted at the start of the test.
            QCOMPARE(count(a, "korva.clausula_in"), 0);
        }
    }

    // The session's current company, as the host sets it and the library reads and sets it.
    void sessionCompany_data() { testsupport::addEngineColumn(); }
    void sessionCompany() {
        QFETCH(db::Engine, engine);
        auto db = TestDb::create(engine, false);
        // A new test connection starts with company 1 unless told otherwise; openConnection(3)
        // below starts with 3.
        QCOMPARE(db->scalar(getEmpresa(*db)).toInt(), 1);
        db->setCompany(7);
        QCOMPARE(db->scalar(getEmpresa(*db)).toInt(), 7);
        auto other = db->openConnection(3);
        QCOMPARE(other->scalar(getEmpresa(*db)).toInt(), 3);
        // Opening a connection with another company must leave the first one's setting alone.
        QCOMPARE(db->scalar(getEmpresa(*db)).toInt(), 7);
        if (engine == db::Engine::PostgreSQL) {
            // The library's own call: a real number, rounded to the code; null unsets it.
            db->exec("SELECT korva.pkg_korva_set_empresa(CAST(2.0 AS numeric))");
            QCOMPARE(db->scalar(getEmpresa(*db)).toInt(), 2);
            db->exec("SELECT korva.pkg_korva_set_empresa(NULL)");
            // toInt() gives 0 for a null value too, so this accepts an unset company reported
            // either as NULL or as 0.
            QCOMPARE(db->scalar(getEmpresa(*db)).toInt(), 0);
        }
    }

    // The server clock: the real one, or the one a test fixes.
    void serverClock_data() { testsupport::addEngineColumn(); }
    void serverClock() {
        QFETCH(db::Engine, engine);
        auto db = TestDb::create(engine, false);
        const QDateTime fixed(QDate(2027, 1, 5), QTime(10, 0, 0));
        db->setServerClock(fixed);
        QCOMPARE(db->scalar(sysdate(*db)).toDateTime(), fixed);
        // An invalid QDateTime removes the fixed time, and the query returns to the real clock.
        db->setServerClock(QDateTime());
        const QDateTime now = db->scalar(sysdate(*db)).toDateTime();
        // The minute of tolerance, taken in either direction, allows for slow runs and small clock
        // differences, yet is far below any time zone offset.
        QVERIFY2(qAbs(now.secsTo(QDateTime::currentDateTime())) < 60, qPrintable(now.toString(Qt::ISODate)));
        if (engine == db::Engine::PostgreSQL) {
            // The wall clock, not the start of a long transaction.
            db->exec("BEGIN");
            const QDateTime first = db->scalar("SELECT korva.sysdate()").toDateTime();
            // The wait exceeds one second, so the second reading is later even if the clock is
            // read in whole seconds. The transaction must stay open across it: PostgreSQL's now()
            // would return the same value for both readings.
            QTest::qWait(1100);
            QVERIFY(db->scalar("SELECT korva.sysdate()").toDateTime() > first);
            db->exec("ROLLBACK");
        }
    }

    // A raw error message becomes the readable text of the longest pattern it contains, or
    // stays as it is (without the engine's prefix).
    void readableErrorMessage_data() {
        QTest::addColumn<db::Engine>("engine");
        // A row fills either provoke, a statement whose real error is captured at run time, or
        // raw, a fixed message. Provoking the error checks the patterns against the engine's
        // actual wording.
        QTest::addColumn<QString>("provoke");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("readable");
        QList<QPair<QByteArray, db::Engine>> engines{{"sqlite", db::Engine::SQLite}};
        if (!testsupport::postgresSkipped())
            engines.append({"postgresql", db::Engine::PostgreSQL});
        for (const auto &[name, engine] : engines) {
            // Relies on company 1 being in the demo data, which the test loads for this reason.
            QTest::newRow(name + " duplicate key")
                << engine << "INSERT INTO korva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'X')" << QString()
                << "Registro já cadastrado.";
            QTest::newRow(name + " missing value")
                << engine << "INSERT INTO korva_fis.empresa (codigo_empresa) VALUES (99)" << QString()
                << "Campo obrigatório não informado.";
            QTest::newRow(name + " value not allowed")
                << engine << "INSERT INTO korva_fin.especie_movimento VALUES (99, 'X', 'Z')" << QString()
                << "Valor não permitido para o campo.";
            // The raw text mentions both an invalid input syntax and a division by zero; the
            // reading expected is the one for the longer phrase.
            QTest::newRow(name + " longest pattern wins")
                << engine << QString() << "ERROR:  invalid input syntax after division by zero"
                << "Valor em formato inválido.";
            // The readable text may itself span lines, and the line break must be kept.
            QTest::newRow(name + " several lines")
                << engine << QString() << "database is locked"
                << "O banco de dados está em uso por outro processo.\nAguarde alguns instantes e tente novamente.";
        }
        QTest::newRow("sqlite no pattern") << db::Engine::SQLite << QString() << "near \"x\": syntax error"
                                           << "near \"x\": syntax error";
        // This case is separate from the SQLite one because the expected text differs: the
        // "ERROR:" prefix and the trailing newline are dropped, while the inner line break stays.
        if (engines.size() > 1)
            QTest::newRow("postgresql no pattern")
                << db::Engine::PostgreSQL << QString() << "ERROR:  syntax error at or near \"x\"\nLINE 1: x\n"
                << "syntax error at or near \"x\"\nLINE 1: x";
    }
    void readableErrorMessage() {
        QFETCH(db::Engine, engine);
        QFETCH(QString, provoke);
        QFETCH(QString, raw);
        QFETCH(QString, readable);
        auto db = TestDb::create(engine, true);
        if (!provoke.isEmpty()) {
            try {
                db->exec(provoke);
                // QFAIL records the failure and returns from the test, so a statement that
                // unexpectedly succeeds never reaches the comparison below.
                QFAIL("the statement should have failed");
            } catch (const std::runtime_error &e) {
                // Replaces the row's raw text with the engine's own message, so both kinds of row
                // share the final check.
                raw = QString::fromUtf8(e.what());
            }
        }
        QCOMPARE(db->connection().scalar(readableMessage(engine), {raw}).toString(), readable);
    }

    // Recording copies the session's pending failures; resetting clears the pending ones only.
    void accountingInconsistencies_data() { testsupport::addEngineColumn(); }
    void accountingInconsistencies() {
        QFETCH(db::Engine, engine);
        auto db = TestDb::create(engine, false);
        hostdb::Connection &c = db->connection();
        // Long enough to show a description being cut on its way to the recorded table.
        const QString longText(400, QLatin1Char('x'));
        c.exec("INSERT INTO " + pendente(engine) +
                   " (codigo_empresa, data, chave, especie, documento, descricao_erro) VALUES ($1, $2, $3, $4, $5, $6)",
               {1, QDateTime(QDate(2027, 1, 5), QTime(9, 30)), 123, "NF", "000123", longText});
        // A row with most columns left null must be recorded as well, which makes the expected
        // count 2.
        c.exec("INSERT INTO " + pendente(engine) + " (codigo_empresa, especie) VALUES (2, 'DP')");
        gravaInconsistencia(c);
        QCOMPARE(count(c, "korva_fis.inconsistencia_contabilizacao"), 2);
        const QList<QVariantList> rows = c.rows(
            "SELECT codigo_empresa, data, chave, documento, descricao_erro FROM korva_fis.inconsistencia_contabilizacao "
            "WHERE codigo_empresa = 1");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][1].toDateTime(), QDateTime(QDate(2027, 1, 5), QTime(9, 30)));
        QCOMPARE(rows[0][2].toInt(), 123);
        // The document number is text: its leading zeros must come through unchanged.
        QCOMPARE(rows[0][3].toString(), QStringLiteral("000123"));
        QCOMPARE(rows[0][4].toString(), longText);
        zeraInconsistencia(c);
        QCOMPARE(count(c, pendente(engine)), 0);
        // Still 2 after the reset, which must touch the pending list and not what was already
        // recorded.
        QCOMPARE(count(c, "korva_fis.inconsistencia_contabilizacao"), 2);
        // Emptying the recorded rows first makes the count after the next call show only what that
        // call adds.
        c.exec("DELETE FROM korva_fis.inconsistencia_contabilizacao");
        gravaInconsistencia(c); // nothing pending: nothing recorded
        QCOMPARE(count(c, "korva_fis.inconsistencia_contabilizacao"), 0);
    }

    // The host's parameter rows: marker, order and values as written; earlier rows replaced.
    void sessionParameterRows_data() { testsupport::addEngineColumn(); }
    void sessionParameterRows() {
        QFETCH(db::Engine, engine);
        auto db = TestDb::create(engine, false);
        hostdb::Connection &c = db->connection();
        // A row without the marker belongs to someone else and must survive both writes below.
        c.exec("INSERT INTO korva.korva_session (name, n_value, c_value) VALUES ('OUTRO', 1, 'mantido')");
        c.writeSessionParameters({{"LANGUAGE", "3"}, {"DEFAULT COMPANY", "2"}});
        // The second list is longer and changes the earlier values. Had the first rows stayed, the
        // query below would find five instead of three.
        c.writeSessionParameters({{"LANGUAGE", "2"}, {"DEFAULT COMPANY", "7"}, {"OPEN MODE", "READ/WRITE"}});
        // Ordering by n_value gives back the order of the list as passed, which is deliberately
        // not alphabetical. The asterisks are ordinary characters in LIKE; only the final percent
        // sign is a wildcard.
        QList<QVariantList> rows = c.rows("SELECT name, c_value FROM korva.korva_session "
                                          "WHERE name LIKE '*BDE*%' ORDER BY n_value");
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], QVariantList({"*BDE*LANGUAGE", "2"}));
        QCOMPARE(rows[1], QVariantList({"*BDE*DEFAULT COMPANY", "7"}));
        QCOMPARE(rows[2], QVariantList({"*BDE*OPEN MODE", "READ/WRITE"}));
        QCOMPARE(count(c, "korva.korva_session WHERE name = 'OUTRO'"), 1);
    }

    // The role's password is checked only when one is configured, and never shown.
    void rolePassword() {
        if (testsupport::postgresSkipped())
            QSKIP("PostgreSQL is not configured (MB_TEST_PG)");
        auto db = TestDb::create(db::Engine::PostgreSQL, false);
        hostdb::Connection &c = db->connection();
        // With no row in papel_senha yet, the call must go through without an exception.
        c.exec("SELECT korva.habilita_papel($1)", {QString()});
        // The table holds the SHA-256 digest of the password's UTF-8 bytes in hexadecimal, not the
        // password itself. From here on the call has something to check against.
        c.exec(
            "INSERT INTO korva.papel_senha VALUES ('KORVA_USER', encode(sha256(convert_to('S3GREDO', 'UTF8')), 'hex'))");
        c.exec("SELECT korva.habilita_papel($1)", {"S3GREDO"});
        try {
            c.exec("SELECT korva.habilita_papel($1)", {"errada"});
            QFAIL("a wrong password was accepted");
        } catch (const std::runtime_error &e) {
            QVERIFY(QString::fromUtf8(e.what()).contains("Senha inválida"));
            // Error text can end up in front of users or in logs, so the rejected password must
            // not be repeated in it.
            QVERIFY(!QString::fromUtf8(e.what()).contains("errada"));
        }
    }
};

// Supplies main(). The moc output is included after it because the Q_OBJECT class is defined in
// this source and not in a header.
QTEST_MAIN(TestHostDb)
#include "tst_hostdb.moc"
