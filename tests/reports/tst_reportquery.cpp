// The bank movement report's query on both engines: the same rows on SQLite and PostgreSQL
// over the demo data and the shapes of fixture.sql, the rows of the edge cases, the
// cost-object list, open-ended periods, the session settings of a host, the plans, and the
// CSV writer.
#include "common/errors.h"
#include "data/Statements.h"
#include "database/backend.h"
#include "database/database.h"
#include "database/dialect.h"
#include "database/query.h"
#include "hostdb/connection.h"
#include "hostdb/hostdb.h"
#include "reports/ConsultaRelatorio.h"
#include "tests/support/testdb.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <sqlite3.h>

using reports::FiltrosRelatorio;
using testsupport::TestDb;

Q_DECLARE_METATYPE(FiltrosRelatorio)

namespace {

// The result columns, in the statement's order.
// clang-format off
const QStringList kColunas{
    "CODIGO_GRUPO_EMPENHO", "DESCRICAO_GRUPO", "CODIGO_EMPENHO", "DESCRICAO_EMPENHO", "ORIGEM",
    "SEQUENCIAL_MOVIMENTO_BANCARIO", "CODIGO_EMPRESA", "DOCUMENTO", "CODIGO_ESPECIE_MOVIMENTO", "NUMERO_CONTA",
    "NOME_CONTA", "DESCRICAO", "DATA", "TIPO", "VALOR_DEBITO", "VALOR_CREDITO", "VALOR", "CODIGO_OBJETO_CUSTO",
    "DESCRICAO_OBJETO_CUSTO"};
// clang-format on
// clang-format off
enum Col {
    cGrupo, cDescGrupo, cEmpenho, cDescEmpenho, cOrigem, cSeq, cEmpresa, cDocumento, cEspecie, cNumeroConta,
    cNomeConta, cDescricao, cData, cTipo, cDebito, cCredito, cValor, cObjeto, cDescObjeto
};
// clang-format on
const QString kNulo = QStringLiteral("<null>");

// The 300-character description with line breaks and accents of movement 200.
QString complementoLongo() {
    QString s = QStringLiteral("Depósito da filial — conferência nº 12\r\nObservação: ação promocional\n");
    while (s.size() < 300)
        s += QStringLiteral("ção ");
    return s.left(300);
}

QDateTime dia(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// October and November 2026, every origin, base date after the period, broken by cost object
// (the order of the lines of a ledger account: cost object, then date).
FiltrosRelatorio filtrosPadrao() {
    FiltrosRelatorio f;
    f.quebrarObjetoCusto = true;
    f.dataInicial = dia(2026, 10, 1);
    f.dataFinal = dia(2026, 11, 30);
    f.dataBase = dia(2026, 12, 31);
    return f;
}

FiltrosRelatorio apenas(const char *origem, const QDateTime &de, const QDateTime &ate) {
    FiltrosRelatorio f = filtrosPadrao();
    f.bancario = f.transferencia = f.pagar = f.receber = f.estorno = false;
    const QByteArray o(origem);
    f.bancario = o.contains('B');
    f.transferencia = o.contains('T');
    f.pagar = o.contains('P');
    f.receber = o.contains('R');
    f.estorno = o.contains('E');
    f.dataInicial = de;
    f.dataFinal = ate;
    return f;
}

// One row with every value as text: integers as digits, amounts with two decimals, dates
// ISO, NULL as <null>. A value of the wrong type for its column (or an amount that is not in
// whole cents) becomes "<tipo ...>", which no expected row holds.
QStringList linhaNormalizada(db::Query &q) {
    QStringList out;
    for (int i = 0; i < kColunas.size(); ++i) {
        const db::Field f = q.fieldByName(kColunas[i]);
        if (f.isNull()) {
            out << kNulo;
            continue;
        }
        switch (i) {
        case cDebito:
        case cCredito:
        case cValor: {
            const double v = f.asFloat();
            const double cents = v * 100;
            if (f.value().metaType().id() != QMetaType::Double || std::fabs(cents - std::round(cents)) > 1e-6) {
                out << QStringLiteral("<tipo %1: %2>").arg(QLatin1String(f.value().typeName()), f.asString());
                break;
            }
            out << QString::number(std::round(cents) / 100, 'f', 2)
                       .replace(QStringLiteral("-0.00"), QStringLiteral("0.00"));
            break;
        }
        case cData:
            if (f.value().metaType().id() != QMetaType::QDateTime)
                out << QStringLiteral("<tipo %1: %2>").arg(QLatin1String(f.value().typeName()), f.asString());
            else
                out << f.asDateTime().toString(Qt::ISODate);
            break;
        case cGrupo:
        case cEmpenho:
        case cSeq:
        case cEmpresa:
        case cEspecie:
        case cNumeroConta:
        case cObjeto:
            if (f.value().metaType().id() != QMetaType::LongLong)
                out << QStringLiteral("<tipo %1: %2>").arg(QLatin1String(f.value().typeName()), f.asString());
            else
                out << QString::number(f.asInteger());
            break;
        default: out << f.asString();
        }
    }
    return out;
}

// "seq origem empresa grupo empenho objeto valor", NULL as "-": what the edge cases compare.
QString assinatura(const QStringList &r) {
    QStringList s;
    for (int c : {cSeq, cOrigem, cEmpresa, cGrupo, cEmpenho, cObjeto, cValor})
        s << (r[c] == kNulo ? QStringLiteral("-") : r[c]);
    return s.join(QLatin1Char(' '));
}

// What every run must show: no zero amount; debit, credit and amount agree with the type;
// the placeholder texts exactly where nothing stands behind a code; descriptions of one
// line and at most 255 characters; groups and ledger accounts in order, nulls last.
void verificarInvariantes(const QList<QStringList> &linhas) {
    for (int i = 0; i < linhas.size(); ++i) {
        const QStringList &r = linhas[i];
        const QByteArray onde = "row " + QByteArray::number(i) + ": " + r.join(QLatin1Char('|')).toUtf8();
        QVERIFY2(!r.join(QLatin1Char('|')).contains(QLatin1String("<tipo ")), onde);
        QVERIFY2(r[cValor] != "0.00", onde);
        QCOMPARE(r[cDebito], r[cTipo] == "D" ? r[cValor] : QStringLiteral("0.00"));
        QCOMPARE(r[cCredito], r[cTipo] == "C" ? r[cValor] : QStringLiteral("0.00"));
        QVERIFY2((r[cGrupo] == kNulo) == (r[cDescGrupo] == "SEM EMPENHO!"), onde);
        QVERIFY2(r[cDescricao] == kNulo ||
                     (r[cDescricao].size() <= 255 && !r[cDescricao].contains('\n') && !r[cDescricao].contains('\r')),
                 onde);
        if (i == 0)
            continue;
        const QStringList &p = linhas[i - 1];
        const auto chave = [](const QString &v) { return v == kNulo ? Q_INT64_C(1) << 62 : v.toLongLong(); };
        QVERIFY2(chave(p[cGrupo]) <= chave(r[cGrupo]), onde);
        if (p[cGrupo] == r[cGrupo])
            QVERIFY2(chave(p[cEmpenho]) <= chave(r[cEmpenho]), onde);
    }
}

// The rows of one run against another's, column by column, naming the first difference.
void compararLinhas(const QList<QStringList> &obtidas, const QList<QStringList> &esperadas) {
    for (int i = 0; i < qMin(obtidas.size(), esperadas.size()); ++i)
        for (int c = 0; c < kColunas.size(); ++c)
            if (obtidas[i][c] != esperadas[i][c])
                QFAIL(qPrintable(QStringLiteral("row %1 (movement %2), %3: %4 instead of %5")
                                     .arg(i)
                                     .arg(esperadas[i][cSeq], kColunas[c], obtidas[i][c], esperadas[i][c])));
    QCOMPARE(obtidas.size(), esperadas.size());
}

QString listTable(db::Engine e) {
    return e == db::Engine::SQLite ? QStringLiteral("temp.clausula_in") : QStringLiteral("korva.clausula_in");
}

// The statement of a catalogue file, by name (the canonical one is never run).
QString statementOfFile(const QString &path, const QString &name) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromUtf8(f.readAll());
    const int at = text.indexOf(QStringLiteral("-- @name ") + name + QLatin1Char('\n'));
    if (at < 0)
        return QString();
    const int next = text.indexOf(QStringLiteral("-- @name "), at + 1);
    return text.mid(at, next < 0 ? -1 : next - at);
}

// Runs an SQLite statement to its end with the values the layer binds (by name) and returns
// its rows and how many rows it stepped through whole (SQLITE_STMTSTATUS_FULLSCAN_STEP).
std::pair<int, int> passosPorTabelaInteira(void *handle, const QString &sql,
                                           const std::function<void(db::Query &)> &vincular) {
    sqlite3 *h = static_cast<sqlite3 *>(handle);
    sqlite3_stmt *st = nullptr;
    const QByteArray texto = sql.toUtf8();
    if (sqlite3_prepare_v2(h, texto.constData(), int(texto.size()), &st, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(h));
    db::Query valores; // the values the layer binds, by name
    valores.setText(sql);
    vincular(valores);
    for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
        const db::Param &p = valores.param(QString::fromUtf8(sqlite3_bind_parameter_name(st, i) + 1));
        const QVariant v = p.value();
        if (p.isNull())
            sqlite3_bind_null(st, i);
        else if (v.metaType().id() == QMetaType::QDateTime) {
            const QByteArray d = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            sqlite3_bind_text(st, i, d.constData(), int(d.size()), SQLITE_TRANSIENT);
        } else if (v.metaType().id() == QMetaType::QString) {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_double(st, i, v.toDouble());
        }
    }
    int linhas = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        ++linhas;
    const int passos = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0);
    sqlite3_finalize(st);
    return {linhas, passos};
}

} // namespace

class TestReportQuery : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> m_sqlite, m_pg;
    std::unique_ptr<db::Database> m_database; // "Data_Base" over one of them

    // Two years of generated movements (with the server's statistics on PostgreSQL), adopted
    // as the library's connection in place of the fixture's; the caller resets it when done.
    std::unique_ptr<TestDb> volumeAdotado(db::Engine engine, int movimentos) {
        m_database.reset();
        auto volume = TestDb::create(engine, true);
        hostdb::generateVolume(volume->connection(), movimentos, 7);
        if (engine != db::Engine::SQLite)
            volume->exec("ANALYZE");
        m_database = volume->adoptInto();
        return volume;
    }

    TestDb &host(db::Engine e) {
        std::unique_ptr<TestDb> &slot = e == db::Engine::SQLite ? m_sqlite : m_pg;
        if (!slot) {
            slot = TestDb::create(e, true);
            QFile fixture(QStringLiteral(":/reports/fixture.sql"));
            if (!fixture.open(QIODevice::ReadOnly))
                throw std::runtime_error("fixture.sql missing");
            slot->connection().execScript(QString::fromUtf8(fixture.readAll()));
            slot->connection().exec(QStringLiteral("UPDATE korva_fin.movimento_bancario SET complemento = $1 "
                                                   "WHERE sequencial_movimento_bancario = 200"),
                                    {complementoLongo()});
            if (e == db::Engine::PostgreSQL)
                slot->exec(QStringLiteral("ANALYZE"));
        }
        return *slot;
    }
    // Makes "Data_Base" the connection of the engine's host database.
    TestDb &usar(db::Engine e) {
        m_database.reset();
        TestDb &h = host(e);
        m_database = h.adoptInto();
        return h;
    }
    // The report's rows for the filters, as the window runs it: the cost-object list, then
    // the statement with its parameters.
    static QList<QStringList> executar(const FiltrosRelatorio &f, QByteArray *csv = nullptr) {
        const bool restringe = reports::prepararObjetosCusto(f.objetosCusto);
        db::Query q;
        data::useStatement(q, reports::nomeConsultaRelatorio());
        q.setUnidirectional(true);
        reports::vincularParametros(q, f, restringe);
        q.open();
        QList<QStringList> linhas;
        if (csv) {
            QBuffer buffer(csv);
            buffer.open(QIODevice::WriteOnly);
            reports::escreverCsv(q, buffer);
            q.close();
            q.open();
        }
        for (; !q.eof(); q.next())
            linhas << linhaNormalizada(q);
        return linhas;
    }
    static QStringList assinaturas(const QList<QStringList> &linhas) {
        QStringList s;
        for (const QStringList &r : linhas)
            s << assinatura(r);
        return s;
    }
    static QList<double> listaDe(TestDb &h, int chave) {
        QList<double> v;
        for (const QVariantList &row :
             h.connection().rows(QStringLiteral("SELECT numero FROM %1 WHERE chave = %2 ORDER BY numero")
                                     .arg(listTable(h.engine()))
                                     .arg(chave)))
            v << row.value(0).toDouble();
        return v;
    }

private slots:
    void cleanupTestCase() {
        m_database.reset();
        m_sqlite.reset();
        m_pg.reset();
    }
    void cleanup() { m_database.reset(); }

    // Every dialect's statement takes the sixteen parameters, and the binding gives each a
    // value of its type.
    void parametros_data() { testsupport::addEngineColumn(); }
    void parametros() {
        QFETCH(db::Engine, engine);
        // clang-format off
        const QStringList esperados{"EMPRESA", "GRUPO", "EMPENHO", "DATA_INICIAL", "DATA_FINAL", "DATA_BASE",
                                    "CODIGO_OBJETO_CUSTO", "BANCARIO", "TRANSFERENCIA", "PAGAR", "RECEBER", "ESTORNO",
                                    "CONTA", "DEMONSTRATIVO", "SOMENTE_ATIVA", "QUEBRA_OBJETO_CUSTO"};
        // clang-format on
        auto nomes = [](const QString &sql) {
            QStringList n;
            for (const QString &p : db::parameterNames(sql))
                n << p.toUpper();
            n.sort();
            return n;
        };
        QStringList ordenados = esperados;
        ordenados.sort();
        const QString canonical =
            statementOfFile(QStringLiteral(":/catalogue/canonical/report.sql"), reports::nomeConsultaRelatorio());
        QVERIFY(!canonical.isEmpty());
        QCOMPARE(nomes(canonical), ordenados);
        QCOMPARE(nomes(db::Dialect(engine).statement(reports::nomeConsultaRelatorio())), ordenados);

        usar(engine);
        db::Query q;
        data::useStatement(q, reports::nomeConsultaRelatorio());
        FiltrosRelatorio f = filtrosPadrao();
        f.empresa = 2;
        f.conta = 4;
        f.somenteAtiva = true;
        f.pagar = false;
        reports::vincularParametros(q, f, false);
        for (const QString &nome : esperados)
            QVERIFY2(q.param(nome).isBound(), qPrintable(nome));
        QCOMPARE(q.param("empresa").type(), db::FieldType::Float);
        QCOMPARE(q.param("empresa").value().toDouble(), 2.0);
        QCOMPARE(q.param("conta").value().toDouble(), 4.0);
        QCOMPARE(q.param("data_inicial").type(), db::FieldType::DateTime);
        QCOMPARE(q.param("SOMENTE_ATIVA").type(), db::FieldType::Integer);
        QCOMPARE(q.param("SOMENTE_ATIVA").value().toInt(), 1);
        QCOMPARE(q.param("pagar").value().toString(), QStringLiteral("N"));
        QCOMPARE(q.param("bancario").value().toString(), QStringLiteral("S"));
        QCOMPARE(q.param("quebra_objeto_custo").value().toString(), QStringLiteral("S"));
        QVERIFY(q.param("codigo_objeto_custo").isNull());
        f.objetosCusto = QStringList{"", " 15 ", "12"};
        reports::vincularParametros(q, f, true);
        QCOMPARE(q.param("codigo_objeto_custo").type(), db::FieldType::Float);
        QCOMPARE(q.param("codigo_objeto_custo").value().toDouble(), 15.0);
        // A code no row can have matches nothing instead of reaching the statement as a fraction.
        f.conta = 2.5;
        reports::vincularParametros(q, f, false);
        QCOMPARE(q.param("conta").value().toDouble(), -1.0);
    }

    // The same rows, in the same order, and the same CSV bytes on SQLite and PostgreSQL.
    void mesmasLinhasNosDoisMotores_data() {
        QTest::addColumn<FiltrosRelatorio>("filtros");
        QTest::addColumn<int>("minimo"); // rows at least (a filter that selects nothing proves little)
        FiltrosRelatorio f = filtrosPadrao();
        QTest::newRow("tudo") << f << 60;
        f.demonstrativo = true;
        f.somenteAtiva = true;
        QTest::newRow("demonstrativos, contas ativas") << f << 60;
        f = filtrosPadrao();
        f.empresa = 2;
        QTest::newRow("empresa 2") << f << 8;
        f = filtrosPadrao();
        f.conta = 2;
        QTest::newRow("conta 2") << f << 10;
        f = filtrosPadrao();
        f.grupo = 2;
        QTest::newRow("grupo 2") << f << 15;
        f = filtrosPadrao();
        f.empenho = 207;
        QTest::newRow("empenho 207") << f << 8;
        f = filtrosPadrao();
        f.objetosCusto = QStringList{"12", "", "15"};
        QTest::newRow("objetos 12 e 15") << f << 17;
        f.objetosCusto = QStringList{"0"};
        QTest::newRow("sem objeto") << f << 20;
        f = filtrosPadrao();
        f.dataInicial = QDateTime();
        f.dataFinal = QDateTime();
        f.dataBase = QDateTime();
        f.demonstrativo = true;
        QTest::newRow("período aberto") << f << 70;
        f = filtrosPadrao();
        f.dataBase = dia(2026, 11, 30);
        QTest::newRow("data-base no último dia") << f << 60;
    }
    void mesmasLinhasNosDoisMotores() {
        if (testsupport::postgresSkipped())
            QSKIP("PostgreSQL is not configured (MB_TEST_PG)");
        QFETCH(FiltrosRelatorio, filtros);
        QFETCH(int, minimo);
        QByteArray csvLite, csvPg;
        usar(db::Engine::SQLite);
        const QList<QStringList> lite = executar(filtros, &csvLite);
        usar(db::Engine::PostgreSQL);
        const QList<QStringList> pg = executar(filtros, &csvPg);
        QVERIFY2(lite.size() >= minimo, qPrintable(QString::number(lite.size())));
        compararLinhas(pg, lite);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(csvPg, csvLite);
        verificarInvariantes(lite);
    }

    // The rows the report's edge cases call for, on each engine.
    void casosLimite_data() {
        QTest::addColumn<db::Engine>("engine");
        QTest::addColumn<FiltrosRelatorio>("filtros");
        QTest::addColumn<QStringList>("esperado"); // "seq origem empresa grupo empenho objeto valor"
        QList<QPair<QByteArray, db::Engine>> engines{{"sqlite", db::Engine::SQLite}};
        if (!testsupport::postgresSkipped())
            engines.append({"postgresql", db::Engine::PostgreSQL});
        for (const auto &[nome, engine] : engines) {
            auto caso = [&](const char *titulo, const FiltrosRelatorio &f, const QStringList &esperado) {
                QTest::newRow(nome + ": " + titulo) << engine << f << esperado;
            };
            // A payment of 1000.00 on a title of 1000.00 with cost rows of 600.00 and 400.00.
            caso("rateio 600/400", apenas("P", dia(2026, 10, 10), dia(2026, 10, 10)),
                 {"20 P 1 2 201 1 600.00", "20 P 1 2 203 2 400.00"});
            // No cost row: one line of 1000.00 without ledger account, after every group; the
            // discount of 15.00 under the ledger account of its accounting account.
            caso("desconto e sem empenho", apenas("P", dia(2026, 10, 14), dia(2026, 10, 14)),
                 {"22 P 1 4 402 0 -15.00", "22 P 1 - - 0 1000.00"});
            // Two equal cost rows are two amounts.
            caso("parcelas iguais", apenas("P", dia(2026, 10, 23), dia(2026, 10, 23)),
                 {"210 P 1 2 207 12 500.00", "210 P 1 2 207 12 500.00"});
            // Titles of value 0 or none: by the cost rows' sum (300/100 of 80.00; 1/3 of 40.00),
            // and the whole value to the lowest key when the cost rows sum to 0.
            caso("títulos sem valor", apenas("P", dia(2026, 10, 24), dia(2026, 10, 26)),
                 {"213 P 1 2 201 1 10.00", "212 P 1 2 201 12 50.00", "211 P 1 2 201 15 60.00", "213 P 1 2 202 1 30.00",
                  "211 P 1 2 202 15 20.00"});
            caso("estorno de título sem valor", apenas("E", dia(2026, 10, 24), dia(2026, 11, 2)),
                 {"211 P 1 2 201 15 60.00", "219 E 1 2 201 15 60.00", "211 P 1 2 202 15 20.00",
                  "219 E 1 2 202 15 20.00"});
            // A cost row without value takes what the other rows leave of the title's value,
            // never the whole title again: 1000.00 with 600.00 and none; of two rows without
            // value only the lower key takes the rest (90.00 with 30.00, paid by half); rows
            // that cover the title leave nothing. A title of value 0 whose rows have no value
            // goes whole to the lowest key; with a row of value, to that row alone.
            caso("custo sem valor cobre o resto", apenas("P", dia(2026, 11, 24), dia(2026, 11, 24)),
                 {"270 P 1 2 201 2 400.00", "270 P 1 2 207 1 600.00"});
            caso("dois custos sem valor", apenas("P", dia(2026, 11, 25), dia(2026, 11, 25)),
                 {"271 P 1 2 201 1 30.00", "271 P 1 2 203 3 15.00"});
            caso("custos cobrem o título", apenas("P", dia(2026, 11, 26), dia(2026, 11, 26)),
                 {"272 P 1 2 207 1 60.00", "272 P 1 2 207 2 40.00"});
            caso("título sem valor, custos sem valor", apenas("P", dia(2026, 11, 27), dia(2026, 11, 27)),
                 {"273 P 1 2 202 2 20.00", "275 P 1 2 203 3 30.00"});
            caso("estorno com custo sem valor", apenas("E", dia(2026, 11, 24), dia(2026, 11, 28)),
                 {"270 P 1 2 201 2 400.00", "274 E 1 2 201 2 400.00", "270 P 1 2 207 1 600.00",
                  "274 E 1 2 207 1 600.00"});
            // The lines of a title row add up to its value to the cent: 100.01 in thirds
            // (33.337 each) gives its two spare cents to the lowest keys; 0.07 x 1/14 and
            // 0.07 x 13/14 are exactly 0.005 and 0.065, one spare cent, the tie to the lower
            // key. 100.00 in thirds; a negative gross value of -100.01 over two halves mirrors
            // the positive one, beside a gross value of 200.00 on the same movement.
            caso("meio centavo", apenas("P", dia(2026, 10, 27), dia(2026, 10, 28)),
                 {"215 P 1 2 203 1 0.06", "214 P 1 2 207 1 33.34", "215 P 1 2 207 1 0.01", "214 P 1 2 207 2 33.34",
                  "214 P 1 2 207 3 33.33"});
            caso("cem em terços", apenas("P", dia(2026, 12, 7), dia(2026, 12, 7)),
                 {"284 P 1 2 201 1 33.34", "284 P 1 2 201 2 33.33", "284 P 1 2 201 3 33.33"});
            // 0.30 over 40.00, 40.00 and 10.00 of 90.00: 13.333333, 13.333333 and 3.333333
            // cents, the same fraction whatever the share's size; the spare cent goes to the
            // lowest key.
            caso("frações iguais", apenas("P", dia(2026, 12, 11), dia(2026, 12, 11)),
                 {"288 P 1 2 201 1 0.14", "288 P 1 2 201 2 0.13", "288 P 1 2 201 3 0.03"});
            caso("bruto negativo", apenas("P", dia(2026, 12, 8), dia(2026, 12, 8)),
                 {"285 P 1 2 202 1 100.00", "285 P 1 2 202 1 -50.01", "285 P 1 2 202 2 100.00",
                  "285 P 1 2 202 2 -50.00"});
            // Cost rows that cover part of the title: the half cent shows only in the shares'
            // exact sum, which is rounded once. 100.01 x 50/300 three times is 50.005: 16.67
            // each; 0.05 x 1/6 three times is 0.025: a cent each; 0.07 x 1/12 six times is
            // 0.035: four cents, to the lowest keys.
            caso("meio centavo na soma de três", apenas("P", dia(2026, 12, 24), dia(2026, 12, 24)),
                 {"304 P 1 2 207 1 16.67", "304 P 1 2 207 2 16.67", "304 P 1 2 207 3 16.67"});
            caso("meio centavo na soma de 0.05", apenas("P", dia(2026, 12, 25), dia(2026, 12, 25)),
                 {"305 P 1 2 207 1 0.01", "305 P 1 2 207 2 0.01", "305 P 1 2 207 3 0.01"});
            caso("meio centavo na soma de seis", apenas("P", dia(2026, 12, 26), dia(2026, 12, 26)),
                 {"306 P 1 2 207 1 0.01", "306 P 1 2 207 2 0.01", "306 P 1 2 207 3 0.01", "306 P 1 2 207 5 0.01"});
            // Cost rows of -50.00 each on a title of 100.00 paid 100.01: the spare cent to the
            // lower key, as with rows of 50.00; rows of both signs (60.00, 60.00 and -30.00 of
            // 90.00, paid 10.00): the one against the sum rounded away from zero, the two cents
            // the sum lacks to the lowest keys.
            caso("custos negativos", apenas("P", dia(2026, 12, 27), dia(2026, 12, 27)),
                 {"307 P 1 2 207 1 -50.01", "307 P 1 2 207 2 -50.00"});
            caso("custos de sinais opostos", apenas("P", dia(2026, 12, 28), dia(2026, 12, 28)),
                 {"308 P 1 2 207 1 6.67", "308 P 1 2 207 2 6.67", "308 P 1 2 207 3 -3.34"});
            // The demo's payment of 100.01 over two equal cost rows: 50.01 + 50.00.
            caso("pagamento em metades", apenas("P", dia(2026, 10, 16), dia(2026, 10, 16)),
                 {"23 P 1 2 207 1 50.01", "23 P 1 2 207 3 50.00"});
            // A payment reversed in full is listed once, beside the reversal's own movement,
            // whether the payments are in the report or not (the demo's movements 25 and 26).
            auto conta207 = [](FiltrosRelatorio f) {
                f.empenho = 207;
                return f;
            };
            caso("estorno integral", conta207(apenas("PE", dia(2026, 11, 13), dia(2026, 11, 16))),
                 {"25 P 1 2 207 5 500.00", "26 E 1 2 207 5 500.00"});
            caso("estorno integral sem pagamentos", conta207(apenas("E", dia(2026, 11, 13), dia(2026, 11, 16))),
                 {"25 P 1 2 207 5 500.00", "26 E 1 2 207 5 500.00"});
            caso("pagamento estornado sem estornos", conta207(apenas("P", dia(2026, 11, 13), dia(2026, 11, 16))),
                 {"25 P 1 2 207 5 500.00"});
            // A partial reversal differs from the payment and stays; a reversal whose payment
            // row is gone is still listed once, from the reversal.
            caso("estorno parcial", apenas("PE", dia(2026, 12, 2), dia(2026, 12, 3)),
                 {"280 P 1 2 207 1 100.00", "280 P 1 2 207 1 300.00", "281 E 1 2 207 1 100.00"});
            caso("estorno de pagamento apagado", apenas("PE", dia(2026, 12, 4), dia(2026, 12, 5)),
                 {"282 P 1 - - 0 50.00", "283 E 1 - - 0 50.00"});
            // A reversal of 100.00 of a payment of 100.01 over two equal cost rows: the
            // payment's lines are 50.01 and 50.00, the reversal's 50.00 and 50.00. The reversal
            // differs from the payment, so all its lines stay, the one whose amount happens to
            // be the payment's on its cost row too.
            caso("estorno parcial, uma parcela igual", apenas("PE", dia(2026, 12, 9), dia(2026, 12, 10)),
                 {"286 P 1 2 207 1 50.00", "286 P 1 2 207 1 50.01", "287 E 1 2 207 1 50.00", "286 P 1 2 207 2 50.00",
                  "286 P 1 2 207 2 50.00", "287 E 1 2 207 2 50.00"});
            // Two payment rows of 50.00 of one title in one movement are two lines; the
            // reversal of one of them takes up one, with the payments in the report or not.
            caso("duas parcelas, uma estornada", apenas("PE", dia(2026, 12, 12), dia(2026, 12, 13)),
                 {"289 P 1 2 207 1 50.00", "289 P 1 2 207 1 50.00", "290 E 1 2 207 1 50.00"});
            caso("duas parcelas, uma estornada, sem pagamentos", apenas("E", dia(2026, 12, 12), dia(2026, 12, 13)),
                 {"289 P 1 2 207 1 50.00", "290 E 1 2 207 1 50.00"});
            // A payment of 100.00 reversed twice is one bank movement of 100.00, beside each
            // reversal's own movement, with the payments in the report or not, and after its
            // payment row was deleted (then from the reversals, which do not add up: each
            // describes the movement whole).
            caso("dois estornos de um pagamento", apenas("PE", dia(2026, 12, 14), dia(2026, 12, 15)),
                 {"291 P 1 2 207 1 100.00", "292 E 1 2 207 1 100.00", "293 E 1 2 207 1 100.00"});
            caso("dois estornos de um pagamento, sem pagamentos", apenas("E", dia(2026, 12, 14), dia(2026, 12, 15)),
                 {"291 P 1 2 207 1 100.00", "292 E 1 2 207 1 100.00", "293 E 1 2 207 1 100.00"});
            caso("dois estornos de pagamento apagado", apenas("PE", dia(2026, 12, 16), dia(2026, 12, 17)),
                 {"294 P 1 2 207 1 100.00", "295 E 1 2 207 1 100.00", "296 E 1 2 207 1 100.00"});
            // A reversal that lists the title twice against one payment row: the payment's
            // line once; the reversal's own movement keeps both of its lines.
            caso("estorno com o título duas vezes", apenas("PE", dia(2026, 12, 18), dia(2026, 12, 19)),
                 {"297 P 1 2 207 1 100.00", "298 E 1 2 207 1 100.00", "298 E 1 2 207 1 100.00"});
            // Payment rows deleted: two rows of one title in one reversal are two lines, like two
            // payment rows; of two reversals, the movement has as many lines as the one that
            // lists the most (one and two lines: two).
            caso("estorno de duas parcelas apagadas", apenas("PE", dia(2026, 12, 20), dia(2026, 12, 21)),
                 {"299 P 1 2 207 1 100.00", "299 P 1 2 207 1 100.00", "300 E 1 2 207 1 100.00",
                  "300 E 1 2 207 1 100.00"});
            caso("estornos desiguais de parcelas apagadas", apenas("PE", dia(2026, 12, 22), dia(2026, 12, 23)),
                 {"301 P 1 2 207 1 100.00", "301 P 1 2 207 1 100.00", "302 E 1 2 207 1 100.00",
                  "303 E 1 2 207 1 100.00", "303 E 1 2 207 1 100.00"});
            // The title's company, the surcharge under its mapped ledger account with the
            // movement's cost object; a surcharge or discount without accounting account, or
            // whose account maps to no ledger account (none, or one that does not exist), is
            // listed without ledger account, so that the lines add up to the movement.
            caso("acréscimos de fornecedor sem cadastro", apenas("P", dia(2026, 10, 29), dia(2026, 10, 29)),
                 {"216 P 2 3 303 15 1.25", "216 P 2 - - 15 5.00", "216 P 2 - - 15 -2.50", "216 P 2 - - 0 250.00"});
            caso("acréscimo 2 e desconto 2 sem conta", apenas("P", dia(2026, 11, 15), dia(2026, 11, 15)),
                 {"222 P 1 - - 0 200.00", "222 P 1 - - 0 2.00", "222 P 1 - - 0 -1.00"});
            caso("recebimento com encargos sem conta", apenas("R", dia(2026, 11, 14), dia(2026, 11, 14)),
                 {"221 R 1 1 102 0 100.00", "221 R 1 - - 0 4.00", "221 R 1 - - 0 3.00", "221 R 1 - - 0 -1.50",
                  "221 R 1 - - 0 -0.50"});
            caso("origem nula, códigos sem cadastro", apenas("P", dia(2026, 10, 30), dia(2026, 10, 30)),
                 {"217 - 1 - - 98 60.00"});
            // Two titles received by one movement, ordered by their numbers within a key.
            caso("dois títulos num recebimento", apenas("R", dia(2026, 11, 4), dia(2026, 11, 4)),
                 {"220 R 1 1 102 12 200.00", "220 R 1 3 304 12 -3.00", "220 R 1 - - 12 300.00"});
            caso("crédito identificado", apenas("R", dia(2026, 11, 6), dia(2026, 11, 6)), {"230 I 1 - - 15 70.00"});
            // The cheque's company and amount, not the movement's.
            caso("cheque", apenas("R", dia(2026, 11, 8), dia(2026, 11, 8)), {"240 Q 2 - - 0 90.00"});
            FiltrosRelatorio f = filtrosPadrao();
            f.bancario = f.transferencia = f.pagar = f.receber = f.estorno = false;
            caso("nenhuma origem", f, {});
            caso("só transferências", apenas("T", dia(2026, 10, 1), dia(2026, 11, 30)),
                 {"250 T 1 - - 12 150.00", "60 T 1 - - 0 2000.00", "61 T 1 - - 0 2000.00", "62 T 1 - - 0 150.00",
                  "63 T 2 - - 0 3000.00", "64 T 2 - - 0 1000.00"});
            // The last day's 18:00 and 23:59:59 are in; the first day starts at 00:00:00.
            caso("último dia inteiro", apenas("B", dia(2026, 11, 30), dia(2026, 11, 30)),
                 {"16 B 1 1 101 2 420.00", "202 C 1 2 203 12 33.33"});
            caso("primeiro dia à meia-noite", apenas("B", dia(2026, 10, 1), dia(2026, 10, 1)),
                 {"200 B 1 1 101 12 111.11"});
            f = apenas("B", dia(2026, 11, 30), dia(2026, 11, 30));
            f.dataBase = dia(2026, 11, 30);
            caso("data-base no dia corta às 18:00", f, {});
            f = filtrosPadrao();
            f.dataBase = dia(2026, 9, 1);
            caso("data-base antes do período", f, {});
            // Company 0 with an account: that account whatever its company; a company with
            // every account; only active accounts.
            f = apenas("B", dia(2026, 10, 1), dia(2026, 11, 30));
            f.conta = 4;
            caso("conta sem empresa", f, {"4 B 2 1 102 5 1200.00"});
            f.conta = -1;
            caso("conta que falhou a validação", f, {});
            f.conta = 0;
            f.empresa = 2;
            caso("empresa 2", f, {"4 B 2 1 102 5 1200.00", "18 B 2 3 302 0 35.00", "15 B 2 3 302 0 9.90"});
            f.somenteAtiva = true;
            caso("empresa 2, contas ativas", f, {"4 B 2 1 102 5 1200.00", "15 B 2 3 302 0 9.90"});
            f.empresa = 3;
            f.somenteAtiva = false;
            caso("empresa não permitida", f, {});
            // A demonstrative movement only when asked for (and then 0 in debit and credit).
            f = apenas("B", dia(2026, 11, 10), dia(2026, 11, 10));
            caso("sem demonstrativos", f, {"15 B 2 3 302 0 9.90"});
            f.demonstrativo = true;
            caso("com demonstrativos", f, {"260 B 1 1 101 12 999.99", "15 B 2 3 302 0 9.90"});
            // Empty period dates are open-ended; the base date still cuts.
            f = apenas("B", QDateTime(), dia(1999, 12, 31));
            caso("início aberto", f, {"206 B 1 1 101 0 10.00"});
            f = apenas("B", dia(2031, 1, 1), QDateTime());
            f.dataBase = QDateTime();
            caso("fim aberto", f, {"207 B 1 1 101 0 20.00"});
            f = apenas("B", dia(2026, 12, 1), QDateTime());
            caso("fim aberto, data-base corta", f, {"203 B 1 1 102 0 44.44"});
            // A movement without origin, with codes that have no row behind them.
            caso("bancário sem origem", apenas("B", dia(2026, 11, 11), dia(2026, 11, 11)), {"19 - 1 - - 99 330.00"});
        }
    }
    void casosLimite() {
        QFETCH(db::Engine, engine);
        QFETCH(FiltrosRelatorio, filtros);
        QFETCH(QStringList, esperado);
        usar(engine);
        const QList<QStringList> linhas = executar(filtros);
        QCOMPARE(assinaturas(linhas), esperado);
        verificarInvariantes(linhas);
    }

    // A reversal's gross value that a REAL holds a hair off its cents is still the payment's
    // (SQLite): the demo's reversal of movement 25, its 500.00 stored as the next REAL above,
    // lists the payment once.
    void estornoComValorReal() {
        TestDb &h = usar(db::Engine::SQLite);
        h.exec(QStringLiteral("UPDATE korva_fin.estorno_pagamento_titulo SET valor_bruto = 500.00000000000006 "
                              "WHERE id_estorno_pagamento_titulo = 1"));
        const auto desfaz = qScopeGuard([&] {
            h.exec(QStringLiteral("UPDATE korva_fin.estorno_pagamento_titulo SET valor_bruto = 500.00 "
                                  "WHERE id_estorno_pagamento_titulo = 1"));
        });
        QVERIFY(h.scalar(QStringLiteral("SELECT valor_bruto <> 500 FROM korva_fin.estorno_pagamento_titulo "
                                        "WHERE id_estorno_pagamento_titulo = 1"))
                    .toBool());
        FiltrosRelatorio f = apenas("PE", dia(2026, 11, 13), dia(2026, 11, 16));
        f.empenho = 207;
        QCOMPARE(assinaturas(executar(f)), (QStringList{"25 P 1 2 207 5 500.00", "26 E 1 2 207 5 500.00"}));
    }

    // The lines of a ledger account: by date when the report does not break by cost object,
    // by cost object and then date when it does (the demo's ledger account 101 holds both
    // orders' differences); either way the lines of one movement stand together, also a
    // payment's lines of two cost objects beside a movement of a third at the same moment
    // (movements 309 and 310), on both engines.
    void ordemDasLinhas_data() { testsupport::addEngineColumn(); }
    void ordemDasLinhas() {
        QFETCH(db::Engine, engine);
        usar(engine);
        for (const bool quebra : {false, true}) {
            FiltrosRelatorio f = filtrosPadrao();
            f.dataFinal = dia(2026, 12, 31);
            f.quebrarObjetoCusto = quebra;
            const QList<QStringList> linhas = executar(f);
            verificarInvariantes(linhas);
            QStringList datas101;
            QSet<QString> objetosVistos;    // cost objects already closed in this ledger account
            QSet<QString> movimentosVistos; // movements already closed in this ledger account (cost object)
            for (int i = 0; i < linhas.size(); ++i) {
                const QStringList &r = linhas[i];
                if (r[cEmpenho] == "101")
                    datas101 << r[cData];
                if (i == 0 || linhas[i - 1][cGrupo] != r[cGrupo] || linhas[i - 1][cEmpenho] != r[cEmpenho]) {
                    objetosVistos.clear();
                    movimentosVistos.clear();
                    continue;
                }
                const QStringList &p = linhas[i - 1];
                const QString onde = QStringLiteral("%1 / %2").arg(p.join('|'), r.join('|'));
                if (quebra && p[cObjeto] != r[cObjeto]) {
                    // each cost object's lines stand together
                    objetosVistos.insert(p[cObjeto]);
                    QVERIFY2(!objetosVistos.contains(r[cObjeto]), qPrintable(onde));
                    movimentosVistos.clear();
                    continue;
                }
                QVERIFY2(p[cData] <= r[cData], qPrintable(onde));
                if (p[cSeq] != r[cSeq]) {
                    movimentosVistos.insert(p[cSeq]);
                    QVERIFY2(!movimentosVistos.contains(r[cSeq]), qPrintable(onde));
                }
            }
            QStringList ordenadas = datas101;
            ordenadas.sort();
            QCOMPARE(datas101 == ordenadas, !quebra);
        }
    }

    // The texts of a line: the history with the complement (line feeds as blanks, carriage
    // returns dropped, 255 characters), supplier and title remark, client code and name,
    // NULL where the source has nothing, an empty text as NULL.
    void textos_data() { testsupport::addEngineColumn(); }
    void textos() {
        QFETCH(db::Engine, engine);
        usar(engine);
        FiltrosRelatorio f = filtrosPadrao();
        f.demonstrativo = true;
        QHash<QString, QStringList> porChave; // first row of each "seq origem"
        for (const QStringList &r : executar(f)) {
            const QString k = r[cSeq] + " " + r[cOrigem];
            if (!porChave.contains(k))
                porChave.insert(k, r);
        }
        QString esperado = complementoLongo();
        esperado.remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        esperado = (QStringLiteral("Depósito - ") + esperado).left(255);
        QCOMPARE(porChave["200 B"][cDescricao], esperado);
        QCOMPARE(porChave["200 B"][cDescricao].size(), 255);
        QCOMPARE(porChave["10 B"][cDescricao],
                 QStringLiteral("Depósito - Depósito com observação Conferido pelo caixa Lote 12"));
        QCOMPARE(porChave["202 C"][cDescricao], QStringLiteral("Saque - Recibo \"A\", lote 3"));
        QCOMPARE(porChave["204 B"][cDescricao], QStringLiteral("Tarifa Bancária - "));
        QCOMPARE(porChave["204 B"][cDocumento], kNulo);
        QCOMPARE(porChave["205 A"][cDescricao], QStringLiteral("Rendimento"));
        QCOMPARE(porChave["19 " + kNulo][cDescricao], QStringLiteral("Depósito"));
        QCOMPARE(porChave["19 " + kNulo][cDescObjeto], QStringLiteral("SEM OBJETO DE CUSTO"));
        QCOMPARE(porChave["19 " + kNulo][cObjeto], QStringLiteral("99"));
        QCOMPARE(porChave["20 P"][cDescricao], QStringLiteral("Imobiliária Central Ltda - Aluguel de outubro"));
        QCOMPARE(porChave["216 P"][cDescricao], QStringLiteral(" - Serviço avulso"));
        QCOMPARE(porChave["217 " + kNulo][cDescricao], kNulo);
        QCOMPARE(porChave["26 E"][cDescricao], QStringLiteral("Transportes Rápido Sul Ltda"));
        QCOMPARE(porChave["31 R"][cDescricao], QStringLiteral("2 - Supermercados União S.A."));
        QCOMPARE(porChave["31 R"][cDocumento], QStringLiteral("DP-0002"));
        QCOMPARE(porChave["230 I"][cDescricao], kNulo);
        QCOMPARE(porChave["40 I"][cDescricao], QStringLiteral("Supermercados União S.A."));
        QCOMPARE(porChave["50 Q"][cDescricao], QStringLiteral("Padaria São João ME"));
        QCOMPARE(porChave["60 T"][cDescricao], QStringLiteral("Transferência entre Contas"));
        QCOMPARE(porChave["60 T"][cNomeConta], QStringLiteral("Banco do Brasil - Movimento"));
        QCOMPARE(porChave["60 T"][cNumeroConta], QStringLiteral("12345"));
        QCOMPARE(porChave["60 T"][cData], QStringLiteral("2026-10-05T10:00:00"));
        QCOMPARE(porChave["7 B"][cTipo], QStringLiteral("M"));
        QCOMPARE(porChave["7 B"][cDescGrupo], QStringLiteral("Receitas Operacionais"));
        QCOMPARE(porChave["7 B"][cDescEmpenho], QStringLiteral("Vendas de Mercadorias"));
        QCOMPARE(porChave["7 B"][cDescObjeto], QStringLiteral("Comercial"));
        // Zero amounts never appear.
        QVERIFY(!porChave.contains("9 B"));
        QVERIFY(!porChave.contains("261 B"));
    }

    // The cost-object list: every non-blank line checked against the active cost objects and
    // written to list key 1; the restriction follows the list.
    void objetosCusto_data() {
        QTest::addColumn<db::Engine>("engine");
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<bool>("restringe");
        QTest::addColumn<int>("falha");           // index of the refused line, -1 none
        QTest::addColumn<QList<double>>("lista"); // list key 1 afterwards
        QList<QPair<QByteArray, db::Engine>> engines{{"sqlite", db::Engine::SQLite}};
        if (!testsupport::postgresSkipped())
            engines.append({"postgresql", db::Engine::PostgreSQL});
        for (const auto &[nome, engine] : engines) {
            auto caso = [&](const char *titulo, const QStringList &linhas, bool restringe, int falha,
                            const QList<double> &lista) {
                QTest::newRow(nome + ": " + titulo) << engine << linhas << restringe << falha << lista;
            };
            caso("12, branco, 15", {"12", "", "15"}, true, -1, {12, 15});
            caso("branco, 12", {"", "12"}, true, -1, {12});
            caso("só espaços, 2", {"   ", "2"}, true, -1, {2});
            caso("espaços em volta", {" 15 "}, true, -1, {15});
            caso("linhas em branco", {"", "  "}, false, -1, {});
            caso("nenhuma linha", {}, false, -1, {99}); // the list table stays as it was
            caso("inativo", {"1", "4"}, false, 1, {1});
            caso("não cadastrado", {"77"}, false, 0, {});
            caso("não é número", {"12", "abc"}, false, 1, {12});
            caso("fração", {"1.5"}, false, 0, {});
            caso("número enorme", {"99999999999999999999"}, false, 0, {});
        }
    }
    void objetosCusto() {
        QFETCH(db::Engine, engine);
        QFETCH(QStringList, linhas);
        QFETCH(bool, restringe);
        QFETCH(int, falha);
        QFETCH(QList<double>, lista);
        TestDb &h = usar(engine);
        h.exec("DELETE FROM " + listTable(engine));
        h.exec("INSERT INTO " + listTable(engine) + " (chave, numero) VALUES (1, 99)");
        h.exec("INSERT INTO " + listTable(engine) + " (chave, numero) VALUES (2, 5)");
        if (falha < 0) {
            QCOMPARE(reports::prepararObjetosCusto(linhas), restringe);
        } else {
            try {
                reports::prepararObjetosCusto(linhas);
                QFAIL("no error");
            } catch (const reports::ObjetoCustoNaoCadastrado &e) {
                QCOMPARE(e.indice, falha);
                QCOMPARE(e.linha, linhas[falha]);
                QCOMPARE(QString::fromUtf8(e.what()),
                         QStringLiteral("Ojeto de Custo (") + linhas[falha] + QStringLiteral(") não cadastrado!"));
            }
        }
        QCOMPARE(listaDe(h, 1), lista);
        QCOMPARE(listaDe(h, 2), QList<double>{5});
    }

    // The restriction by cost object on the report's rows: only listed objects, 0 for the
    // movements without one; a list with a blank first line restricts all the same.
    void restricaoObjetosCusto_data() {
        QTest::addColumn<db::Engine>("engine");
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<QStringList>("objetos"); // the cost objects of the rows
        QTest::addColumn<int>("quantidade");
        QTest::addColumn<QString>("soma");
        QList<QPair<QByteArray, db::Engine>> engines{{"sqlite", db::Engine::SQLite}};
        if (!testsupport::postgresSkipped())
            engines.append({"postgresql", db::Engine::PostgreSQL});
        for (const auto &[nome, engine] : engines) {
            QTest::newRow(nome + ": 12, branco, 15")
                << engine << QStringList{"12", "", "15"} << QStringList{"12", "15"} << 17 << "2075.19";
            QTest::newRow(nome + ": branco, 12")
                << engine << QStringList{"", "12"} << QStringList{"12"} << 9 << "1841.44";
            QTest::newRow(nome + ": 0") << engine << QStringList{"0"} << QStringList{"0"} << -1 << QString();
        }
    }
    void restricaoObjetosCusto() {
        QFETCH(db::Engine, engine);
        QFETCH(QStringList, linhas);
        QFETCH(QStringList, objetos);
        QFETCH(int, quantidade);
        QFETCH(QString, soma);
        usar(engine);
        FiltrosRelatorio f = filtrosPadrao();
        f.objetosCusto = linhas;
        const QList<QStringList> linhasRel = executar(f);
        QSet<QString> vistos;
        qint64 centavos = 0;
        for (const QStringList &r : linhasRel) {
            vistos.insert(r[cObjeto]);
            centavos += qRound64(r[cValor].toDouble() * 100);
        }
        QStringList v(vistos.begin(), vistos.end());
        v.sort();
        QCOMPARE(v, objetos);
        if (quantidade >= 0) {
            QCOMPARE(linhasRel.size(), quantidade);
            QCOMPARE(QString::number(centavos / 100.0, 'f', 2), soma);
        }
        // Without a list the same period holds other cost objects too.
        f.objetosCusto.clear();
        QVERIFY(executar(f).size() > linhasRel.size());
    }

    // A host's session settings change nothing in the rows (PostgreSQL).
    void ajustesDaSessao_data() {
        QTest::addColumn<QStringList>("ajustes");
        QTest::newRow("standard_conforming_strings off") << QStringList{"SET standard_conforming_strings = off"};
        QTest::newRow("DateStyle SQL, MDY") << QStringList{"SET DateStyle = 'SQL, MDY'"};
        QTest::newRow("DateStyle SQL, DMY") << QStringList{"SET DateStyle = 'SQL, DMY'"};
        QTest::newRow("DateStyle German") << QStringList{"SET DateStyle = 'German, DMY'"};
        QTest::newRow("DateStyle Postgres") << QStringList{"SET DateStyle = 'Postgres, MDY'"};
        QTest::newRow("IntervalStyle, TimeZone")
            << QStringList{"SET IntervalStyle = 'sql_standard'", "SET TimeZone = 'America/Sao_Paulo'"};
        QTest::newRow("lc_numeric") << QStringList{"SET lc_numeric = 'pt_BR.UTF-8'"};
        QTest::newRow("todos") << QStringList{"SET standard_conforming_strings = off", "SET DateStyle = 'SQL, MDY'",
                                              "SET IntervalStyle = 'postgres_verbose'", "SET extra_float_digits = 3"};
    }
    void ajustesDaSessao() {
        if (testsupport::postgresSkipped())
            QSKIP("PostgreSQL is not configured (MB_TEST_PG)");
        QFETCH(QStringList, ajustes);
        TestDb &h = usar(db::Engine::PostgreSQL);
        FiltrosRelatorio f = filtrosPadrao();
        f.demonstrativo = true;
        f.objetosCusto = QStringList{"", "12", "15", "0"};
        QByteArray csvAntes, csvDepois;
        const QList<QStringList> antes = executar(f, &csvAntes);
        const auto reset = qScopeGuard([&] {
            for (const char *s : {"standard_conforming_strings", "DateStyle", "IntervalStyle", "TimeZone", "lc_numeric",
                                  "extra_float_digits"})
                h.exec(QStringLiteral("RESET ") + QLatin1String(s));
        });
        for (const QString &a : ajustes) {
            try {
                h.exec(a);
            } catch (const std::exception &e) {
                if (a.contains("lc_numeric"))
                    QSKIP(qPrintable("the server has no decimal-comma locale: " + QString::fromUtf8(e.what())));
                throw;
            }
        }
        const QList<QStringList> depois = executar(f, &csvDepois);
        compararLinhas(depois, antes);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(csvDepois, csvAntes);
    }

    // The plan of the statement over two years of movements, by its shape (SQLite plans
    // without statistics, as a host's file usually has none):
    //   - SQLite reads the movement table in one place, by one of two ways chosen from the
    //     bound dates: through the index of the date for a short period, in stored order for
    //     a long one (through the index every movement of a long period was a page read of
    //     its own, once per source); every other table is reached through an index from the
    //     period's movements, never read whole. Run, a one-day period steps through no table
    //     whole and an open period through the movements once.
    //   - PostgreSQL, run for a month, reads a few movements more than the month's (the
    //     period through the date's index, the first and last date) and no table that grows
    //     with the movements whole: only the small tables of codes (kinds, histories, accounts,
    //     ledger accounts and their groups, cost objects, companies, the list table) may be
    //     read in full, and a table of a single page; the other tables are reached through
    //     their indexes from the month's movements. What runs once per row is an index probe
    //     (or the read of a one-page table), never an aggregate (a correlated SUM or MIN over
    //     the cost rows) nor a read in full.
    void plano_data() { testsupport::addEngineColumn(); }
    void plano() {
        QFETCH(db::Engine, engine);
        const bool lite = engine == db::Engine::SQLite;
        const int movimentos = 20000;
        auto volume = volumeAdotado(engine, movimentos);
        const auto release = qScopeGuard([&] { m_database.reset(); });
        const QString sql = db::Dialect(engine).statement(reports::nomeConsultaRelatorio());
        FiltrosRelatorio mes = filtrosPadrao();
        mes.dataInicial = dia(2026, 11, 1);
        if (!lite) // the plan as the report's cursors plan it
            volume->exec(QStringLiteral("SET jit = off"));
        db::Query q;
        q.setText((lite ? QStringLiteral("EXPLAIN QUERY PLAN ")
                        : QStringLiteral("EXPLAIN (ANALYZE, BUFFERS, FORMAT JSON) ")) +
                  sql);
        reports::vincularParametros(q, mes, false);
        q.open();
        QStringList plano;
        for (; !q.eof(); q.next())
            plano << q.field(q.fieldCount() - 1).asString();
        q.close();
        if (lite) {
            // Whole reads only of the period's movements (MB in stored order, M the period),
            // of the sources' own intermediate sets and of constant rows.
            static const QRegularExpression inteira(QStringLiteral("^\\s*SCAN (\\S+)"));
            static const QRegularExpression permitida(
                QStringLiteral("^(MB|M|Mov|K|L|T|Q|W|Linhas|Extensao|CONSTANT|\\(subquery-\\d+\\))$"));
            int porData = 0, emOrdem = 0;
            for (const QString &linha : plano) {
                const auto m = inteira.match(linha);
                if (m.hasMatch())
                    QVERIFY2(permitida.match(m.captured(1)).hasMatch(), qPrintable(linha));
                if (linha.contains(QLatin1String("SEARCH MB USING INDEX movimento_bancario_data_ix")))
                    ++porData;
                if (linha.trimmed() == QLatin1String("SCAN MB"))
                    ++emOrdem;
                QVERIFY2(!linha.contains(QLatin1String("AUTOMATIC")), qPrintable(linha));
            }
            QCOMPARE(porData, 1);
            QCOMPARE(emOrdem, 1);
            auto passosInteiros = [&](const FiltrosRelatorio &f) {
                return passosPorTabelaInteira(volume->handle(), sql,
                                              [&](db::Query &q) { reports::vincularParametros(q, f, false); });
            };
            FiltrosRelatorio umDia = filtrosPadrao();
            umDia.dataInicial = umDia.dataFinal = dia(2026, 11, 10);
            const auto [linhasDia, passosDia] = passosInteiros(umDia);
            QVERIFY(linhasDia > 0);
            QVERIFY2(passosDia < 1000, qPrintable(QString::number(passosDia)));
            FiltrosRelatorio aberto = filtrosPadrao();
            aberto.dataInicial = aberto.dataFinal = QDateTime();
            const auto [linhasAberto, passosAberto] = passosInteiros(aberto);
            QVERIFY(linhasAberto > movimentos / 2);
            QVERIFY2(passosAberto >= movimentos, qPrintable(QString::number(passosAberto)));
            return;
        }
        const QJsonArray raiz = QJsonDocument::fromJson(plano.join(QLatin1Char('\n')).toUtf8()).array();
        static const QStringList pequenas{
            "especie_movimento", "historico_bancario", "conta_corrente", "empresas_permitidas", "empenho",
            "grupo_empenho",     "objeto_custo",       "conta_contabil", "clausula_in"};
        double movimentosLidos = 0;
        QStringList leituras;
        // Walks the nodes that ran; porLinha: under a subplan run once per row of its parent.
        std::function<void(const QJsonObject &, bool)> visitar = [&](const QJsonObject &no, bool porLinha) {
            const double voltas = no.value("Actual Loops").toDouble();
            if (voltas == 0)
                return; // never executed
            const QString tipo = no.value("Node Type").toString();
            const QString tabela = no.value("Relation Name").toString();
            if (!tabela.isEmpty())
                leituras
                    << QStringLiteral("%1 %2 %3 x%4").arg(tipo, tabela, no.value("Index Name").toString()).arg(voltas);
            if (tabela == QLatin1String("movimento_bancario"))
                movimentosLidos += no.value("Actual Rows").toDouble() * voltas;
            // A table of one page read whole costs what a probe of its index costs.
            const double paginas =
                (no.value("Shared Hit Blocks").toDouble() + no.value("Shared Read Blocks").toDouble()) / voltas;
            if (tipo == QLatin1String("Seq Scan") && paginas > 1)
                QVERIFY2(!porLinha && pequenas.contains(tabela), qPrintable(tabela + " read in full"));
            if (porLinha)
                QVERIFY2(!tipo.contains(QLatin1String("Aggregate")), qPrintable(tipo + " per row"));
            const bool subplano = no.value("Parent Relationship").toString() == QLatin1String("SubPlan") &&
                                  !no.value("Subplan Name").toString().startsWith(QLatin1String("hashed "));
            for (const QJsonValue &filho : no.value("Plans").toArray())
                visitar(filho.toObject(), porLinha || subplano);
        };
        for (const QJsonValue &v : raiz)
            visitar(v.toObject().value("Plan").toObject(), false);
        volume->exec(QStringLiteral("RESET jit"));
        qInfo().noquote() << leituras.join(QLatin1Char('\n'));
        // The month holds about 4 % of the movements of the two years.
        QVERIFY2(movimentosLidos > 0 && movimentosLidos < movimentos / 10,
                 qPrintable(QString::number(movimentosLidos)));
    }

    // The check of malformed movements that runs before every report costs what the period
    // costs, not a read of every movement: over two years of movements, a day steps through
    // no table whole on SQLite (the days are walked through the date's index), and
    // PostgreSQL reads the movements by the date's index for a month and for a day. It still
    // finds a text of no real day far from the period.
    void verificacaoSegueOPeriodo_data() { testsupport::addEngineColumn(); }
    void verificacaoSegueOPeriodo() {
        QFETCH(db::Engine, engine);
        const bool lite = engine == db::Engine::SQLite;
        const int movimentos = 20000;
        auto volume = volumeAdotado(engine, movimentos);
        const auto release = qScopeGuard([&] { m_database.reset(); });
        const QString sql = db::Dialect(engine).statement(reports::nomeVerificacaoMovimentos());
        FiltrosRelatorio umDia = filtrosPadrao();
        umDia.dataInicial = umDia.dataFinal = dia(2026, 11, 10);
        FiltrosRelatorio mes = filtrosPadrao();
        mes.dataInicial = dia(2026, 11, 1);
        mes.dataFinal = dia(2026, 11, 30);
        if (lite) {
            const auto [linhas, passos] = passosPorTabelaInteira(
                volume->handle(), sql, [&](db::Query &q) { reports::vincularVerificacao(q, umDia); });
            QCOMPARE(linhas, 0);
            QVERIFY2(passos < 1000, qPrintable(QString::number(passos)));
        } else {
            for (const FiltrosRelatorio &f : {umDia, mes}) {
                db::Query q;
                q.setText(QStringLiteral("EXPLAIN (FORMAT JSON) ") + sql);
                reports::vincularVerificacao(q, f);
                q.open();
                const QString plano = q.field(0).asString();
                q.close();
                QStringList leituras;
                std::function<void(const QJsonObject &)> visitar = [&](const QJsonObject &no) {
                    if (no.value("Relation Name").toString() == QLatin1String("movimento_bancario"))
                        leituras << no.value("Node Type").toString();
                    for (const QJsonValue &filho : no.value("Plans").toArray())
                        visitar(filho.toObject());
                };
                for (const QJsonValue &v : QJsonDocument::fromJson(plano.toUtf8()).array())
                    visitar(v.toObject().value("Plan").toObject());
                QVERIFY(!leituras.isEmpty());
                QVERIFY2(!leituras.contains(QLatin1String("Seq Scan")), qPrintable(plano));
            }
            return;
        }
        // A day that is none, far from the period, is still found.
        const qint64 chave = volume
                                 ->scalar(QStringLiteral("SELECT max(sequencial_movimento_bancario) FROM "
                                                         "korva_fin.movimento_bancario"))
                                 .toLongLong();
        volume->exec(QStringLiteral("UPDATE korva_fin.movimento_bancario SET data = '2025-02-30 10:00:00' "
                                    "WHERE sequencial_movimento_bancario = %1")
                         .arg(chave));
        QVERIFY_THROWS_EXCEPTION(app::Error, reports::verificarMovimentos(umDia));
    }

    // The CSV of single rows: quoting, NULL, signs, decimals, dates, UTF-8.
    void csv_data() {
        QTest::addColumn<QString>("coluna"); // the column replaced in the default row
        QTest::addColumn<QString>("valor");  // as a SQLite expression
        QTest::addColumn<QString>("campo");  // what the CSV holds for it
        QTest::newRow("texto simples") << "DESCRICAO"
                                       << "'Texto simples'"
                                       << "Texto simples";
        QTest::newRow("aspas") << "DESCRICAO"
                               << "'Recibo \"A\"'"
                               << "\"Recibo \"\"A\"\"\"";
        QTest::newRow("vírgula") << "NOME_CONTA"
                                 << "'a, b'"
                                 << "\"a, b\"";
        QTest::newRow("quebra de linha") << "DESCRICAO_EMPENHO"
                                         << "'linha 1' || char(10) || 'linha 2'"
                                         << "\"linha 1\nlinha 2\"";
        QTest::newRow("retorno de carro") << "DESCRICAO_GRUPO"
                                          << "'a' || char(13) || 'b'"
                                          << "\"a\rb\"";
        QTest::newRow("acentos") << "DESCRICAO"
                                 << "'Ação ñ €'"
                                 << "Ação ñ €";
        QTest::newRow("texto nulo") << "DOCUMENTO"
                                    << "NULL"
                                    << "";
        QTest::newRow("código nulo") << "CODIGO_GRUPO_EMPENHO"
                                     << "NULL"
                                     << "";
        QTest::newRow("data nula") << "DATA"
                                   << "NULL"
                                   << "";
        QTest::newRow("valor nulo") << "VALOR"
                                    << "NULL"
                                    << "";
        QTest::newRow("inteiro") << "NUMERO_CONTA"
                                 << "1234567890123"
                                 << "1234567890123";
        QTest::newRow("inteiro real") << "CODIGO_OBJETO_CUSTO"
                                      << "12.0"
                                      << "12";
        QTest::newRow("negativo") << "VALOR"
                                  << "-15.0"
                                  << "-15.00";
        QTest::newRow("menos zero") << "VALOR"
                                    << "-0.0"
                                    << "0.00";
        QTest::newRow("quase zero negativo") << "VALOR"
                                             << "-0.004"
                                             << "0.00";
        QTest::newRow("meio centavo negativo") << "VALOR_DEBITO"
                                               << "-0.005"
                                               << "-0.01";
        QTest::newRow("meio centavo") << "VALOR"
                                      << "1.005"
                                      << "1.01";
        QTest::newRow("2.675") << "VALOR_CREDITO"
                               << "2.675"
                               << "2.68";
        QTest::newRow("um decimal") << "VALOR"
                                    << "10.5"
                                    << "10.50";
        QTest::newRow("grande") << "VALOR"
                                << "1234567890.12"
                                << "1234567890.12";
        QTest::newRow("data com hora") << "DATA"
                                       << "'2026-11-30 18:05:09'"
                                       << "2026-11-30 18:05:09";
        QTest::newRow("data sem hora") << "DATA"
                                       << "'2026-11-30'"
                                       << "2026-11-30 00:00:00";
    }
    void csv() {
        QFETCH(QString, coluna);
        QFETCH(QString, valor);
        QFETCH(QString, campo);
        TestDb &h = usar(db::Engine::SQLite);
        Q_UNUSED(h);
        QMap<QString, QString> padrao{{"CODIGO_GRUPO_EMPENHO", "1"},
                                      {"DESCRICAO_GRUPO", "'Grupo'"},
                                      {"CODIGO_EMPENHO", "101"},
                                      {"DESCRICAO_EMPENHO", "'Empenho'"},
                                      {"ORIGEM", "'B'"},
                                      {"SEQUENCIAL_MOVIMENTO_BANCARIO", "10"},
                                      {"CODIGO_EMPRESA", "1"},
                                      {"DOCUMENTO", "'DOC-1'"},
                                      {"CODIGO_ESPECIE_MOVIMENTO", "4"},
                                      {"NUMERO_CONTA", "12345"},
                                      {"NOME_CONTA", "'Conta'"},
                                      {"DESCRICAO", "'Texto'"},
                                      {"DATA", "'2026-11-30 18:00:00'"},
                                      {"TIPO", "'D'"},
                                      {"VALOR_DEBITO", "10.5"},
                                      {"VALOR_CREDITO", "0.0"},
                                      {"VALOR", "10.5"},
                                      {"CODIGO_OBJETO_CUSTO", "0"},
                                      {"DESCRICAO_OBJETO_CUSTO", "'SEM OBJETO DE CUSTO'"}};
        padrao[coluna] = valor;
        QStringList select;
        for (const QString &c : kColunas)
            select << padrao[c] + " AS " + c;
        db::Query q;
        q.setText("SELECT " + select.join(", "));
        q.open();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QCOMPARE(reports::escreverCsv(q, buffer), qint64(1));
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.startsWith(kColunas.join(',').toLatin1() + "\r\n"));
        QVERIFY(bytes.endsWith("\r\n"));
        // clang-format off
        QStringList esperados{"1", "Grupo", "101", "Empenho", "B", "10", "1", "DOC-1", "4", "12345", "Conta",
                              "Texto", "2026-11-30 18:00:00", "D", "10.50", "0.00", "10.50", "0",
                              "SEM OBJETO DE CUSTO"};
        // clang-format on
        esperados[kColunas.indexOf(coluna)] = campo;
        const QByteArray linha = bytes.mid(bytes.indexOf("\r\n") + 2);
        QCOMPARE(QString::fromUtf8(linha), esperados.join(',') + "\r\n");
    }

    // Rows from the current one on; a device that refuses the bytes is an error, not a
    // short file.
    void csvLinhasEErros() {
        usar(db::Engine::SQLite);
        db::Query q;
        data::useStatement(q, reports::nomeConsultaRelatorio());
        reports::vincularParametros(q, apenas("T", dia(2026, 10, 1), dia(2026, 11, 30)), false);
        q.open();
        q.next(); // the first row is left out
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QCOMPARE(reports::escreverCsv(q, buffer), qint64(5));
        QCOMPARE(bytes.count("\r\n"), 6);
        QVERIFY(!bytes.contains("-0.00"));

        q.close();
        q.open();
        QBuffer readOnly;
        readOnly.open(QIODevice::ReadOnly);
        QVERIFY_THROWS_EXCEPTION(app::Error, reports::escreverCsv(q, readOnly));
    }

    // Progress every 100 rows and at the end; a false answer stops the writing silently and
    // keeps what was written.
    void csvProgresso() {
        usar(db::Engine::SQLite);
        QStringList select;
        for (const QString &c : kColunas)
            select << (c == "SEQUENCIAL_MOVIMENTO_BANCARIO" ? QStringLiteral("i") : QStringLiteral("'x'")) + " AS " + c;
        db::Query q;
        q.setText("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250) SELECT " +
                  select.join(", ") + " FROM n");
        q.setUnidirectional(true);
        q.open();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QList<qint64> avisos;
        QCOMPARE(reports::escreverCsv(q, buffer,
                                      [&](qint64 n) {
                                          avisos << n;
                                          return true;
                                      }),
                 qint64(250));
        QCOMPARE(avisos, (QList<qint64>{100, 200, 250}));
        q.close();
        q.open();
        bytes.clear();
        buffer.seek(0);
        avisos.clear();
        QVERIFY_THROWS_EXCEPTION(app::SilentAbort, reports::escreverCsv(q, buffer, [&](qint64 n) {
                                     avisos << n;
                                     return n < 200;
                                 }));
        QCOMPARE(avisos, (QList<qint64>{100, 200}));
        QCOMPARE(bytes.count("\r\n"), 201);
    }
};

QTEST_MAIN(TestReportQuery)
#include "tst_reportquery.moc"
