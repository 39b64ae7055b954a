// The batch run: the reference host runs the report without a window through the real
// library, on the demo data of both engines. Its CSV holds the rows the window's preview
// receives, its PDF the same header and totals; bad options end with status 2, a database
// error with status 1 and its readable message.
#include "tests/reports/tst_reportwindow_support.h"

#include "reports/RelatorioLote.h"

#include <QCheckBox>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace wintest;

namespace {

struct Execucao {
    int status = -1;
    QString out;
    QString err;
};

// Runs the reference host with the real library on a test database.
Execucao mbhost(TestDb &t, const QStringList &extra) {
    QStringList args{QStringLiteral("--lib"), QStringLiteral(MOVBANCARIO_PATH)};
    if (t.engine() == db::Engine::SQLite)
        args << QStringLiteral("--engine") << QStringLiteral("sqlite") << QStringLiteral("--db") << t.settings().file;
    else
        args << QStringLiteral("--engine") << QStringLiteral("postgresql") << QStringLiteral("--db")
             << t.settings().conninfo;
    args << extra;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MB_SETTINGS"), QStringLiteral("/nonexistent/movbancario.ini"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the batch run goes headless by itself
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MBHOST_PATH), args);
    p.waitForFinished(120000);
    Execucao e;
    e.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    e.out = QString::fromUtf8(p.readAllStandardOutput());
    e.err = QString::fromUtf8(p.readAllStandardError());
    e.err.remove(QRegularExpression(QStringLiteral("QStandardPaths:[^\n]*\n")));
    return e;
}

// Exact cents of an amount as the CSV writes it.
qint64 centavos(const QString &s) {
    const QStringList parts = s.split(QLatin1Char('.'));
    const bool negative = s.startsWith(QLatin1Char('-'));
    const qint64 whole = parts.value(0).toLongLong();
    const qint64 cents = parts.value(1).toLongLong();
    return whole * 100 + (negative ? -cents : cents);
}

// An amount of cents as the report prints it ("#,0.00;(#,0.00)", C locale).
QString impresso(qint64 cents) {
    const qint64 a = std::abs(cents);
    QString whole = QString::number(a / 100);
    for (int i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    const QString text = whole + QLatin1Char('.') + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
    return cents < 0 ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

QString colapsado(QString t) {
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    return t.replace(blanks, QStringLiteral(" "));
}

const QStringList kColunas{"CODIGO_GRUPO_EMPENHO", "DESCRICAO_GRUPO", "CODIGO_EMPENHO", "DESCRICAO_EMPENHO",
                           "ORIGEM", "SEQUENCIAL_MOVIMENTO_BANCARIO", "CODIGO_EMPRESA", "DOCUMENTO",
                           "CODIGO_ESPECIE_MOVIMENTO", "NUMERO_CONTA", "NOME_CONTA", "DESCRICAO", "DATA", "TIPO",
                           "VALOR_DEBITO", "VALOR_CREDITO", "VALOR", "CODIGO_OBJETO_CUSTO", "DESCRICAO_OBJETO_CUSTO"};

} // namespace

class TstBatch : public QObject {
    Q_OBJECT
    Ambiente amb;
    QTemporaryDir dir;

    TestDb &db() {
        QFETCH_GLOBAL(db::Engine, engine);
        return amb.usar(engine);
    }
    QString arquivo(const QString &name) {
        QFETCH_GLOBAL(db::Engine, engine);
        return dir.filePath(db::engineName(engine) + QLatin1Char('_') + name);
    }

private slots:
    void initTestCase_data() { testsupport::addEngineColumn(); }
    void initTestCase() { amb.iniciar(); }
    void cleanupTestCase() { amb.encerrar(); }

    // The options text, read without a database.
    void options_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error"); // part of the message; empty: accepted
        QTest::newRow("all of them")
            << "csv=/tmp/x.csv\nempresa=1\ngrupo=3\nempenho=301\ndata_inicial=2026-10-01\ndata_final=\n"
               "data_base=2026-12-31\nbancario=S\ntransferencia=N\npagar=1\nreceber=0\nestorno=s\nconta=2\n"
               "demonstrativo=S\nsomente_ativa=N\nobjetos_custo=3,5\nlayout=landscape"
            << "";
        QTest::newRow("nothing to write") << "empresa=1" << "nada a gravar";
        QTest::newRow("unknown name") << "csv=/tmp/x\nfoo=1" << "parâmetro desconhecido: foo";
        QTest::newRow("no such day") << "csv=/tmp/x\ndata_base=2026-02-30" << "data_base: valor inválido";
        QTest::newRow("other date format") << "csv=/tmp/x\ndata_inicial=01/10/2026" << "data_inicial: valor inválido";
        QTest::newRow("base date never empty") << "csv=/tmp/x\ndata_base=" << "data_base: valor inválido";
        QTest::newRow("flag") << "csv=/tmp/x\nbancario=talvez" << "bancario: valor inválido";
        QTest::newRow("code") << "csv=/tmp/x\ngrupo=3;drop" << "grupo: valor inválido";
        QTest::newRow("negative code") << "csv=/tmp/x\nconta=-1" << "conta: valor inválido";
        QTest::newRow("cost objects") << "csv=/tmp/x\nobjetos_custo=3,a" << "objetos_custo";
        QTest::newRow("layout") << "pdf=/tmp/x\nlayout=sideways" << "layout: valor inválido";
        QTest::newRow("twice") << "csv=/tmp/x\ngrupo=1\ngrupo=2" << "grupo: informado mais de uma vez";
        QTest::newRow("no equals sign") << "csv=/tmp/x\ngrupo" << "opção sem \"=\"";
    }
    void options() {
        QFETCH(QString, text);
        QFETCH(QString, error);
        reports::OpcoesLote o;
        const QString got = reports::lerOpcoesLote(text, o);
        if (error.isEmpty()) {
            QVERIFY2(got.isEmpty(), qPrintable(got));
            const reports::FiltrosRelatorio &f = o.filtros;
            QCOMPARE(f.empresa, 1.0);
            QCOMPARE(f.grupo, 3.0);
            QCOMPARE(f.empenho, 301.0);
            QCOMPARE(f.conta, 2.0);
            QCOMPARE(f.dataInicial, QDateTime(QDate(2026, 10, 1), QTime(0, 0)));
            QVERIFY(!f.dataFinal.isValid());
            QCOMPARE(f.dataBase, QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
            QCOMPARE((QList<bool>{f.bancario, f.transferencia, f.pagar, f.receber, f.estorno, f.demonstrativo,
                                  f.somenteAtiva}),
                     (QList<bool>{true, false, true, false, true, true, false}));
            QCOMPARE(f.objetosCusto, (QStringList{"3", "5"}));
            QCOMPARE(o.layout, reports::Layout::Paisagem);
        } else {
            QVERIFY2(got.contains(error), qPrintable(got));
            QVERIFY(!got.contains(QLatin1Char('\n')));
        }
    }

    // Defaults are the window's: every origin, no demonstrative movements, today as base.
    void defaultsAreTheWindows() {
        reports::OpcoesLote o;
        QVERIFY(reports::lerOpcoesLote(QStringLiteral("pdf=/tmp/x.pdf"), o).isEmpty());
        const reports::FiltrosRelatorio &f = o.filtros;
        QVERIFY(f.bancario && f.transferencia && f.pagar && f.receber && f.estorno);
        QVERIFY(!f.demonstrativo && !f.somenteAtiva);
        QCOMPARE(f.dataBase.date(), QDate::currentDate());
        QVERIFY(!f.dataInicial.isValid() && !f.dataFinal.isValid());
        QCOMPARE(f.empresa + f.grupo + f.empenho + f.conta, 0.0);
        QVERIFY(f.objetosCusto.isEmpty());
        QCOMPARE(o.layout, reports::Layout::Retrato);
    }

    // The demo report through the reference host: its CSV holds the rows the window's
    // preview receives with the same filters, and its PDF the header and the totals of
    // those rows.
    void demoReport() {
        TestDb &t = db();
        const QString csv = arquivo(QStringLiteral("demo.csv"));
        const QString pdf = arquivo(QStringLiteral("demo.pdf"));
        const Execucao e = mbhost(t, {"--report-csv", csv, "--report-pdf", pdf, "--set", "data_inicial=2026-10-01",
                                      "--set", "data_final=2026-11-30", "--set", "data_base=2026-12-31"});
        QVERIFY2(e.status == 0, qPrintable(e.out + e.err));
        QVERIFY(e.out.contains(csv) && e.out.contains(pdf));

        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        QList<QStringList> rows = lerCsv(bytes);
        QVERIFY(rows.size() > 1);
        QCOMPARE(rows.takeFirst(), kColunas);
        qint64 debito = 0, credito = 0;
        for (const QStringList &r : rows) {
            QCOMPARE(r.size(), kColunas.size());
            debito += centavos(r[kColunas.indexOf("VALOR_DEBITO")]);
            credito += centavos(r[kColunas.indexOf("VALOR_CREDITO")]);
        }
        QVERIFY(debito > 0 && credito > 0);

        // The same filters in the window: the rows its preview receives.
        Window w = abrirJanela();
        w->DBLookupComboBox1->setKeyValue(0);
        w->AdrockDateTimeEdit1->setDate(QDate(2026, 10, 1));
        w->AdrockDateTimeEdit2->setDate(QDate(2026, 11, 30));
        w->AdrockDateTimeEdit3->setDate(QDate(2026, 12, 31));
        QList<QStringList> preview;
        w->ppReport2->onBandBeforePrint(QStringLiteral("ppDetailBand1"), [&] {
            QStringList r;
            for (const QString &c : kColunas)
                r << comoCsv(w->ppReport2->fieldValue(c), c);
            preview << r;
        });
        QVERIFY(visualizar(w.get()));
        QCOMPARE(preview.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(preview[i], rows[i]);

        const QString texto = colapsado(textoPdf(pdf));
        for (const QString &line :
             {QStringLiteral("Movimento Bancário por Conta Contábil"), QStringLiteral("Empresa: <Todas>"),
              QStringLiteral("Período: 01/10/2026 a 30/11/2026 Data Base: 31/12/2026"),
              QStringLiteral("Grupo: < Todos >"), QStringLiteral("Conta Contábil: < Todos >"),
              QStringLiteral("Conta Corrente: 0 - <Todas>"),
              QStringLiteral("Total %1 %2 %3").arg(impresso(debito), impresso(credito), impresso(credito - debito))})
            QVERIFY2(texto.contains(line), qPrintable(line + QStringLiteral("\n---\n") + texto));
        QVERIFY(amb.errors.isEmpty());
    }

    // The header of a filtered batch run comes from the queries the window uses.
    void filteredHeader() {
        TestDb &t = db();
        const QString pdf = arquivo(QStringLiteral("filtered.pdf"));
        const Execucao e = mbhost(t, {"--report-pdf", pdf, "--layout", "landscape", "--set", "empresa=1", "--set",
                                      "grupo=3", "--set", "conta=1", "--set", "data_base=2026-12-31",
                                      "--cost-objects", "1,2"});
        QVERIFY2(e.status == 0, qPrintable(e.out + e.err));
        const QString texto = colapsado(textoPdf(pdf));
        for (const QString &line :
             {QStringLiteral("Empresa: ( 01) Korva Comércio de Alimentos Ltda"), QStringLiteral("Grupo: Despesas Financeiras"),
              QStringLiteral("Conta Corrente: 12345 - Banco do Brasil - Movimento"),
              QStringLiteral("Período: (início) a (fim) Data Base: 31/12/2026"), QStringLiteral("Conta Contábil Descrição")})
            QVERIFY2(texto.contains(line), qPrintable(line + QStringLiteral("\n---\n") + texto));
    }

    // Bad options and codes the window would refuse: one line and status 2, no file.
    void badOptions_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown filter") << QStringList{"--set", "foo=1"} << "parâmetro desconhecido: foo";
        QTest::newRow("no such day") << QStringList{"--set", "data_base=2026-02-30"} << "data_base: valor inválido";
        QTest::newRow("layout") << QStringList{"--layout", "sideways"} << "layout: valor inválido";
        QTest::newRow("set without value") << QStringList{"--set", "grupo"} << "--set needs NAME=VALUE";
        QTest::newRow("unknown group") << QStringList{"--set", "grupo=99"} << "Grupo de Financeiro inválido !";
        QTest::newRow("inactive ledger account") << QStringList{"--set", "empenho=204"} << "Conta Contábil Desativada!!";
        QTest::newRow("company not permitted") << QStringList{"--set", "empresa=3"} << "empresas permitidas";
        QTest::newRow("inactive account, active only")
            << QStringList{"--set", "conta=3", "--set", "somente_ativa=S"} << "inativa ou não existe mais";
        QTest::newRow("cost object") << QStringList{"--cost-objects", "99"} << "Ojeto de Custo (99) não cadastrado!";
    }
    void badOptions() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        TestDb &t = db();
        const QString csv = arquivo(QStringLiteral("bad.csv"));
        QFile::remove(csv);
        const Execucao e = mbhost(t, QStringList{"--report-csv", csv} + args);
        QCOMPARE(e.status, 2);
        QVERIFY2(e.err.contains(message), qPrintable(e.err));
        QCOMPARE(e.err.trimmed().count(QLatin1Char('\n')), 0);
        QVERIFY(!QFileInfo::exists(csv));
    }

    // A database error: status 1 and the readable message of the error dialog.
    void databaseError() {
        QFETCH_GLOBAL(db::Engine, engine);
        auto t = TestDb::create(engine, true);
        t->exec(QStringLiteral("ALTER TABLE korva_fin.especie_movimento RENAME TO especie_movimento_x"));
        const Execucao e = mbhost(*t, {"--report-csv", arquivo(QStringLiteral("error.csv"))});
        QCOMPARE(e.status, 1);
        const QString readable = engine == db::Engine::SQLite ? QStringLiteral("Tabela ou visão inexistente.")
                                                              : QStringLiteral("Objeto inexistente no banco de dados.");
        QVERIFY2(e.err.contains(readable), qPrintable(e.err));
        QCOMPARE(e.err.trimmed().count(QLatin1Char('\n')), 0);
    }
};

QTEST_MAIN(TstBatch)
#include "tst_batch.moc"
