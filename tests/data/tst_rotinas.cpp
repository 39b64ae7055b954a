// The shared database routines on both engines.
#include "common/errors.h"
#include "common/variant.h"
#include "data/Rotinas.h"
#include "database/database.h"
#include "tests/support/testdb.h"

#include <QtTest>

using testsupport::TestDb;

Q_DECLARE_METATYPE(std::function<QVariant()>)

class TestRotinas : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    // Works on the connection that m_db holds, so it has to go first. Declaring it after m_db
    // gives that order on destruction, and cleanup() keeps the same order.
    std::unique_ptr<db::Database> m_database;

    // The host database of the current row, on the row's engine and host session.
    void open() {
        // QFETCH finds the columns by name in the current data row, so a test that calls open()
        // needs both "engine" and "session" in its data function, even when it runs on one engine
        // alone.
        QFETCH(db::Engine, engine);
        QFETCH(testsupport::Session, session);
        m_db = TestDb::create(engine, true, session);
        m_database = m_db->adoptInto();
    }
    // The list table is a temporary table on SQLite and a table of the korva schema on PostgreSQL,
    // so the tests build their SQL around this name.
    QString listTable() const {
        return m_db->engine() == db::Engine::SQLite ? QStringLiteral("temp.clausula_in")
                                                    : QStringLiteral("korva.clausula_in");
    }

private slots:
    void cleanup() {
        m_database.reset();
        m_db.reset();
    }

    void nomeEmpresa_data() { testsupport::addEngineColumn(true); }
    void nomeEmpresa() {
        open();
        // a to z become upper case; accented letters stay as stored
        QCOMPARE(GetNomeEmpresa(1), QStringLiteral("KORVA COMéRCIO DE ALIMENTOS LTDA"));
        QCOMPARE(GetNomeEmpresa(2), QStringLiteral("DISTRIBUIDORA ÁVILA & IRMãOS S.A."));
        // An unknown company gives an empty text and no error. The comparison does not tell a null
        // QString from an empty one.
        QCOMPARE(GetNomeEmpresa(999), QString());
    }

    void nomeEmpresaAllRunsNoQuery() {
        // No connection at all: a query would fail.
        db::Database database;
        database.settings().engine = db::Engine::SQLite;
        database.settings().file = QStringLiteral("/nonexistent/folder/main.db");
        QCOMPARE(GetNomeEmpresa(0), QStringLiteral("<Todas>"));
        QCOMPARE(GetNomeEmpresa(-3), QStringLiteral("<Todas>"));
        // Code 1 does need a query and fails on this unreachable file, which shows that the two
        // calls above, with codes 0 and -3, got their answer without the database.
        QVERIFY_THROWS_EXCEPTION(db::Error, GetNomeEmpresa(1));
    }

    void buscaValor_data() { testsupport::addEngineColumn(true); }
    void buscaValor() {
        open();
        m_db->exec(
            "INSERT INTO korva_ger.objeto_custo (codigo_objeto_custo, descricao, ativo) VALUES (901, 'Sem X', 1)");
        // The arguments are the table, the column wanted, the key column, an extra condition
        // (empty for none) and the key value.
        QCOMPARE(BuscaValor("korva_ger.grupo_empenho", "descricao", "codigo_grupo_empenho", "", 3).toString(),
                 QStringLiteral("Despesas Financeiras"));
        // a key given as text reaches the same row
        QCOMPARE(BuscaValor("korva_ger.grupo_empenho", "descricao", "codigo_grupo_empenho", "", "3").toString(),
                 QStringLiteral("Despesas Financeiras"));
        // No group has the code 777: a missing row gives null, not an error.
        QVERIFY(app::isNull(BuscaValor("korva_ger.grupo_empenho", "descricao", "codigo_grupo_empenho", "", 777)));
        // the condition narrows the row
        QVERIFY(app::isNull(BuscaValor("korva_ger.grupo_empenho", "descricao", "codigo_grupo_empenho",
                                       "descricao LIKE 'Receitas%'", 3)));
        // Group 4 is "Receitas Financeiras" and meets the condition. With the same condition group
        // 3, "Despesas Financeiras", gave null above although its key exists.
        QCOMPARE(
            BuscaValor("korva_ger.grupo_empenho", "descricao", "codigo_grupo_empenho", "descricao LIKE 'Receitas%'", 4)
                .toString(),
            QStringLiteral("Receitas Financeiras"));
    }

    void buscaValorNullColumn_data() { testsupport::addEngineColumn(true); }
    void buscaValorNullColumn() {
        open();
        QVERIFY(app::isNull(BuscaValor("korva_fis.empresa", "logotipo", "codigo_empresa", "", 2)));
        // The same row gives a value for another column, so the null above comes from the empty
        // logotipo and not from a missing company.
        QVERIFY(!app::isNull(BuscaValor("korva_fis.empresa", "razao_social", "codigo_empresa", "", 2)));
    }

    void buscaValorByRowId_data() { testsupport::addEngineColumn(true); }
    void buscaValorByRowId() {
        open();
        // The row identifier is set by the engine's storage and cannot be written down in the
        // test, so it is read first: rowid on SQLite, ctid on PostgreSQL, both as text.
        const QString rowIdOfAccount =
            m_db->engine() == db::Engine::SQLite
                ? "SELECT CAST(rowid AS TEXT) FROM korva_fin.conta_corrente WHERE sequencial_conta_corrente = 2"
                : "SELECT ctid::text FROM korva_fin.conta_corrente WHERE sequencial_conta_corrente = 2";
        const QString rowId = m_db->scalar(rowIdOfAccount).toString();
        QVERIFY(!rowId.isEmpty());
        // The caller writes ROWID for either engine. PostgreSQL knows the identifier as ctid, so
        // the routine has to translate the key column as well as accept names in upper case.
        QCOMPARE(BuscaValor("KORVA_FIN.CONTA_CORRENTE", "SEQUENCIAL_CONTA_CORRENTE", "ROWID", "", rowId).toInt(), 2);
    }

    void gravaClausulaIn_data() {
        QTest::addColumn<db::Engine>("engine");
        QTest::addColumn<testsupport::Session>("session");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored"); // as the host reads it back
        for (const auto &e : testsupport::engineRows(true)) {
            // Starts a row with the two columns that open() fetches; the caller streams value,
            // column and stored, in the order the columns were added.
            auto row = [&](const char *name) -> QTestData & {
                return QTest::newRow(e.tag + " " + name) << e.engine << e.session;
            };
            row("double 15") << QVariant(15.0) << "numero" << QVariant(15.0);
            row("double 2.5") << QVariant(2.5) << "numero" << QVariant(2.5);
            row("int") << QVariant(int(42)) << "numero" << QVariant(42.0);
            row("short") << QVariant::fromValue(short(7)) << "numero" << QVariant(7.0);
            // 200 is above 127, so a byte taken as signed would come back as -56.
            row("byte") << QVariant::fromValue(uchar(200)) << "numero" << QVariant(200.0);
            row("currency") << app::currencyVariant(app::Currency::fromDouble(10.25)) << "numero" << QVariant(10.25);
            row("date") << QVariant(QDateTime(QDate(2027, 1, 5), QTime(0, 0))) << "data"
                        << QVariant(QDateTime(QDate(2027, 1, 5), QTime(0, 0)));
            row("date and time") << QVariant(QDateTime(QDate(2027, 12, 1), QTime(9, 5, 7))) << "data"
                                 << QVariant(QDateTime(QDate(2027, 12, 1), QTime(9, 5, 7)));
            // The quote and the backslash have to be stored as they are, whatever the host session
            // makes of backslashes in literals.
            row("text") << QVariant(QStringLiteral("O'Brien \\'x")) << "caracter"
                        << QVariant(QStringLiteral("O'Brien \\'x"));
        }
    }
    void gravaClausulaIn() {
        QFETCH(QVariant, value);
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        open();
        GravaClausulaIn(1, value);
        QCOMPARE(m_db->scalar("SELECT COUNT(*) FROM " + listTable() + " WHERE chave = 1").toInt(), 1);
        // Read back in a form that does not depend on the host's session settings.
        const QString read =
            column == QLatin1String("data")
                ? (m_db->engine() == db::Engine::SQLite ? QStringLiteral("data")
                                                        : QStringLiteral("to_char(data, 'YYYY-MM-DD HH24:MI:SS')"))
                : column;
        const QVariant back = m_db->scalar("SELECT " + read + " FROM " + listTable() + " WHERE chave = 1");
        // Numbers are compared as doubles, so int 42 matches 42.0. Dates are compared on their
        // first 19 characters, the length of "2027-12-01 09:05:07".
        if (column == QLatin1String("numero"))
            QCOMPARE(back.toDouble(), stored.toDouble());
        else if (column == QLatin1String("data"))
            QCOMPARE(QDateTime::fromString(back.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                     stored.toDateTime());
        else
            QCOMPARE(back.toString(), stored.toString());
    }

    void gravaClausulaInRefusesOtherTypes_data() {
        QTest::addColumn<db::Engine>("engine");
        QTest::addColumn<testsupport::Session>("session");
        QTest::addColumn<QVariant>("value");
        const auto sqlite = testsupport::Session::Standard;
        QTest::newRow("boolean") << db::Engine::SQLite << sqlite << QVariant(true);
        QTest::newRow("empty") << db::Engine::SQLite << sqlite << QVariant();
        QTest::newRow("null") << db::Engine::SQLite << sqlite << app::nullVariant();
        // The 5 would fit the numeric column, and int 42 is accepted in gravaClausulaIn: these
        // rows are refused for the type of the variant, not for its value.
        QTest::newRow("64-bit") << db::Engine::SQLite << sqlite << QVariant(qlonglong(5));
        QTest::newRow("unsigned") << db::Engine::SQLite << sqlite << QVariant(uint(5));
        QTest::newRow("unsigned 16") << db::Engine::SQLite << sqlite << QVariant::fromValue(ushort(5));
    }
    void gravaClausulaInRefusesOtherTypes() {
        QFETCH(QVariant, value);
        open();
        try {
            GravaClausulaIn(1, value);
            // QFAIL returns from the test and throws nothing, so the catch below does not swallow
            // it.
            QFAIL("no error");
        } catch (const app::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Tipo de dado inválido!"));
        }
        // Counted over all keys: the refusal has to come before anything is inserted.
        QCOMPARE(m_db->scalar("SELECT COUNT(*) FROM " + listTable()).toInt(), 0);
    }

    void limpaClausulaIn_data() { testsupport::addEngineColumn(true); }
    void limpaClausulaIn() {
        open();
        // Two values under key 1 and one under key 2: a second call with the same key adds a row
        // to the list and does not replace the first.
        GravaClausulaIn(1, 12.0);
        GravaClausulaIn(1, 15.0);
        GravaClausulaIn(2, 99.0);
        LimpaClausulaIn(1);
        QCOMPARE(m_db->scalar("SELECT COUNT(*) FROM " + listTable() + " WHERE chave = 1").toInt(), 0);
        // Clearing list 1 must leave the other lists alone.
        QCOMPARE(m_db->scalar("SELECT COUNT(*) FROM " + listTable() + " WHERE chave = 2").toInt(), 1);
    }

    void logotipo_data() { testsupport::addEngineColumn(true); }
    void logotipo() {
        open();
        QImage logo = GetLogotipoEmpresa(); // the host's company is 1, which has a logo
        QVERIFY(!logo.isNull());
        m_db->setCompany(2); // no logo
        QVERIFY(GetLogotipoEmpresa().isNull());
        m_db->setCompany(55); // no such company
        QVERIFY(GetLogotipoEmpresa().isNull());
    }

    void logotipoWithoutDatabase() {
        db::Database database;
        database.settings().engine = db::Engine::SQLite;
        database.settings().file = QStringLiteral("/nonexistent/folder/main.db");
        // With the same unreachable file GetNomeEmpresa(1) throws, but the logo routine answers
        // with a null image.
        QVERIFY(GetLogotipoEmpresa().isNull());
    }

    void sessionValues_data() { testsupport::addEngineColumn(true); }
    void sessionValues() {
        open();
        // The exact type counts, not just the value: GravaClausulaIn takes an int and refuses a
        // 64-bit integer.
        QCOMPARE(GetEmpresa().metaType().id(), int(QMetaType::Int));
        QCOMPARE(GetEmpresa().toInt(), 1);
        m_db->setCompany(3);
        // The company is changed after the first call, so the value has to be read from the
        // session again and not remembered.
        QCOMPARE(GetEmpresa().toInt(), 3);
        QVERIFY(!GetUsuario().isEmpty());
        const QDateTime clock(QDate(2027, 1, 5), QTime(14, 30, 0));
        m_db->setServerClock(clock);
        QCOMPARE(GetDataHoraServidor(), clock);
        m_db->setServerClock(QDateTime());
        // A null date-time puts the real clock back. The two minutes, in either direction, allow
        // for a slow run and small clock differences.
        QVERIFY(qAbs(GetDataHoraServidor().secsTo(QDateTime::currentDateTime())) < 120);
    }
};

QTEST_MAIN(TestRotinas)
#include "tst_rotinas.moc"
