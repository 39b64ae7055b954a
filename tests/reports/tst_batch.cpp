// The batch run: the reference host runs the report without a window through the real
// library, on the demo data of both engines. Its CSV holds the rows the window's preview
// receives, its spreadsheet the same rows as numbers, dates and texts, its PDF the same
// header and totals; bad options and files that cannot be written end with status 2 and
// nothing written, a database error with status 1 and its readable message.
#include "tests/reports/tst_reportwindow_support.h"

#include "reports/RelatorioLote.h"
#include "tests/support/office.h"
#include "tests/support/xlsxread.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <unistd.h>

using namespace wintest;

namespace {

// Exact cents of an amount as the CSV writes it.
qint64 centavos(const QString &s) { return centavosCsv(s); }

// An amount of cents as the report prints it ("#,0.00;(#,0.00)" with the separators of the
// locale the host runs under, which is the test's).
QString impresso(qint64 cents) {
    const qint64 a = std::abs(cents);
    QString whole = QString::number(a / 100);
    for (int i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLocale().groupSeparator());
    const QString text = whole + QLocale().decimalPoint() + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
    return cents < 0 ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

QString colapsado(QString t) {
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    return t.replace(blanks, QStringLiteral(" "));
}

const QStringList kColunas = colunasRelatorio();

// Columns of whole numbers (a missing code reads 0 in the spreadsheet, empty in the CSV).
const QStringList kInteiros{"CODIGO_GRUPO_EMPENHO", "CODIGO_EMPENHO",           "SEQUENCIAL_MOVIMENTO_BANCARIO",
                            "CODIGO_EMPRESA",       "CODIGO_ESPECIE_MOVIMENTO", "NUMERO_CONTA",
                            "CODIGO_OBJETO_CUSTO"};

// A date serial of the 1900 system as the CSV writes a date.
QString dataDoSerial(double serial) {
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    return base.addMSecs(qint64(std::llround(serial * 86400000.0))).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Why a cell of the spreadsheet does not hold what the CSV field says (empty when it does):
// amounts as numbers in the amount format to the cent, codes as whole numbers, the date as
// a date, texts as text (an empty one as no cell).
QString diferenca(const testsupport::XlsxSheet &s, int row, int col, const QString &coluna, const QString &csv) {
    using testsupport::XlsxCell;
    const XlsxCell c = s.at(row, col);
    const QString onde = QStringLiteral("%1 (row %2): ").arg(coluna).arg(row);
    if (coluna.startsWith(QLatin1String("VALOR"))) {
        if (c.kind != XlsxCell::Number || c.format != QLatin1String("#,##0.00;(#,##0.00)"))
            return onde + QStringLiteral("not an amount: %1 [%2]").arg(c.text, c.format);
        if (qRound64(c.number * 100) != centavos(csv))
            return onde + QStringLiteral("%1 != %2").arg(c.text, csv);
    } else if (kInteiros.contains(coluna)) {
        const QString esperado = csv.isEmpty() ? QStringLiteral("0") : csv;
        if (c.kind != XlsxCell::Number || c.format != QLatin1String("0") || c.number != std::trunc(c.number))
            return onde + QStringLiteral("not a whole number: %1 [%2]").arg(c.text, c.format);
        if (QString::number(qint64(c.number)) != esperado)
            return onde + QStringLiteral("%1 != %2").arg(c.text, esperado);
    } else if (coluna == QLatin1String("DATA")) {
        if (c.kind != XlsxCell::Number || !c.format.startsWith(QLatin1String("dd/mm/yyyy")))
            return onde + QStringLiteral("not a date: %1 [%2]").arg(c.text, c.format);
        if (dataDoSerial(c.number) != csv)
            return onde + QStringLiteral("%1 != %2").arg(dataDoSerial(c.number), csv);
    } else if (csv.isEmpty()) {
        if (s.has(row, col))
            return onde + QStringLiteral("a cell where the CSV has nothing: %1").arg(c.text);
    } else if (c.kind != XlsxCell::Text || c.text != csv) {
        return onde + QStringLiteral("\"%1\" != \"%2\"").arg(c.text, csv);
    }
    return QString();
}

// Why the spreadsheet does not hold the rows of the CSV (its header first) cell by cell, as
// numbers, dates and texts (empty when it does): the first difference.
QString planilhaDiferente(const QString &xlsx, QList<QStringList> rows) {
    const testsupport::XlsxBook book = testsupport::readXlsx(xlsx);
    if (!book.error.isEmpty())
        return book.error;
    if (book.sheetNames != QStringList{QStringLiteral("Relatório")} || rows.isEmpty() || rows.first() != kColunas)
        return QStringLiteral("sheets %1, CSV header %2").arg(book.sheetNames.join(','), rows.value(0).join(','));
    rows.removeFirst();
    const testsupport::XlsxSheet &s = book.sheets.at(0);
    if (s.rowCount() != rows.size() + 1)
        return QStringLiteral("%1 rows in the sheet, %2 in the CSV").arg(s.rowCount() - 1).arg(rows.size());
    for (int c = 0; c < kColunas.size(); ++c)
        if (s.at(0, c).text != kColunas.at(c))
            return QStringLiteral("header %1: %2").arg(c).arg(s.at(0, c).text);
    if (s.has(0, kColunas.size()))
        return QStringLiteral("a column past the last");
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < kColunas.size(); ++c) {
            const QString erro = diferenca(s, r + 1, c, kColunas.at(c), rows[r].value(c));
            if (!erro.isEmpty())
                return erro;
        }
    return QString();
}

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
               "demonstrativo=S\nsomente_ativa=N\nobjetos_custo=3,5\nlayout=landscape\nxlsx=/tmp/x.xlsx"
            << "";
        QTest::newRow("nothing to write") << "empresa=1"
                                          << "nada a gravar";
        QTest::newRow("unknown name") << "csv=/tmp/x\nfoo=1"
                                      << "parâmetro desconhecido: foo";
        QTest::newRow("no such day") << "csv=/tmp/x\ndata_base=2026-02-30"
                                     << "data_base: valor inválido";
        QTest::newRow("other date format") << "csv=/tmp/x\ndata_inicial=01/10/2026"
                                           << "data_inicial: valor inválido";
        QTest::newRow("base date never empty") << "csv=/tmp/x\ndata_base="
                                               << "data_base: valor inválido";
        QTest::newRow("flag") << "csv=/tmp/x\nbancario=talvez"
                              << "bancario: valor inválido";
        QTest::newRow("code") << "csv=/tmp/x\ngrupo=3;drop"
                              << "grupo: valor inválido";
        QTest::newRow("negative code") << "csv=/tmp/x\nconta=-1"
                                       << "conta: valor inválido";
        QTest::newRow("cost objects") << "csv=/tmp/x\nobjetos_custo=3,a"
                                      << "objetos_custo";
        QTest::newRow("layout") << "pdf=/tmp/x\nlayout=sideways"
                                << "layout: valor inválido";
        QTest::newRow("twice") << "csv=/tmp/x\ngrupo=1\ngrupo=2"
                               << "grupo: informado mais de uma vez";
        QTest::newRow("no equals sign") << "csv=/tmp/x\ngrupo"
                                        << "opção sem \"=\"";
        QTest::newRow("spreadsheet without a file") << "xlsx="
                                                    << "xlsx: informe o arquivo";
        QTest::newRow("one file for two outputs") << "csv=/tmp/x.out\nxlsx=/tmp/./x.out"
                                                  << "o mesmo arquivo para duas saídas: /tmp/x.out";
        QTest::newRow("trace without its file") << "rastreio=24"
                                                << "rastreio_csv: informe o arquivo do rastreio";
        QTest::newRow("trace's file without a movement") << "rastreio_csv=/tmp/x.csv"
                                                         << "rastreio_csv: informe o movimento a rastrear";
        QTest::newRow("trace of no movement key") << "rastreio=24a\nrastreio_csv=/tmp/x.csv"
                                                  << "rastreio: valor inválido";
        QTest::newRow("trace and report into one file") << "rastreio=24\nrastreio_csv=/tmp/x.csv\ncsv=/tmp/x.csv"
                                                        << "o mesmo arquivo para duas saídas";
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
            QCOMPARE(o.csv, QStringLiteral("/tmp/x.csv"));
            QCOMPARE(o.xlsx, QStringLiteral("/tmp/x.xlsx"));
            QVERIFY(o.pdf.isEmpty());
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

    // The spreadsheet of the batch run, written beside the CSV and the PDF of the same run:
    // one sheet "Relatório", the nineteen column names, every row of the CSV with its
    // amounts as numbers (summing to the CSV's to the cent), codes as whole numbers, the
    // date as a date and texts as text.
    //
    // Under a Brazilian locale, as our users run it: every number of the sheet's XML (values,
    // dates, column widths) is an XML number whatever the locale's decimal comma.
    void demoSpreadsheet() {
        TestDb &t = db();
        const QString csv = arquivo(QStringLiteral("planilha.csv"));
        const QString xlsx = arquivo(QStringLiteral("planilha.xlsx"));
        const QString pdf = arquivo(QStringLiteral("planilha.pdf"));
        Rodada brasil;
        brasil.locale = QStringLiteral("pt_BR.UTF-8");
        const Execucao e = mbhost(t,
                                  {"--report-xlsx", xlsx, "--report-csv", csv, "--report-pdf", pdf, "--set",
                                   "data_inicial=2026-10-01", "--set", "data_base=2026-12-31"},
                                  brasil);
        QVERIFY2(e.status == 0, qPrintable(e.out + e.err));
        QVERIFY(e.out.contains(csv) && e.out.contains(xlsx) && e.out.contains(pdf));
        QVERIFY(QFileInfo::exists(pdf));
        QCOMPARE(e.err, QString());

        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QList<QStringList> rows = lerCsv(f.readAll());
        const QString diferente = planilhaDiferente(xlsx, rows);
        QVERIFY2(diferente.isEmpty(), qPrintable(diferente));
        QCOMPARE(rows.takeFirst(), kColunas);
        QVERIFY(rows.size() > 10);

        const testsupport::XlsxBook book = testsupport::readXlsx(xlsx);
        const testsupport::XlsxSheet &s = book.sheets.at(0);
        const QStringList valores{"VALOR_DEBITO", "VALOR_CREDITO", "VALOR"};
        QList<qint64> somaCsv(valores.size(), 0), somaPlanilha(valores.size(), 0);
        for (int r = 0; r < rows.size(); ++r) {
            for (int k = 0; k < valores.size(); ++k) {
                const int c = kColunas.indexOf(valores.at(k));
                somaCsv[k] += centavos(rows[r][c]);
                somaPlanilha[k] += qRound64(s.at(r + 1, c).number * 100);
            }
        }
        QCOMPARE(somaPlanilha, somaCsv);
        QVERIFY(somaCsv[0] > 0 && somaCsv[1] > 0);
        // Without demonstrative movements every amount is a debit or a credit.
        QCOMPARE(somaPlanilha[2], somaPlanilha[0] + somaPlanilha[1]);

        // It reads well: the header stays in view and filters every column; each column is
        // as wide as its header with the filter's button or its widest value, within bounds.
        QCOMPARE(s.frozenRows, 1);
        QCOMPARE(s.frozenColumns, 0);
        QCOMPARE(s.autoFilter, QStringLiteral("A1:S%1").arg(rows.size() + 1));
        for (int c = 0; c < kColunas.size(); ++c) {
            int widest = kColunas.at(c).size() + 4;
            for (const QStringList &r : rows)
                if (!kColunas.at(c).startsWith(QLatin1String("VALOR")) && kColunas.at(c) != QLatin1String("DATA"))
                    widest = qMax(widest, int(r.value(c).size()) + 2);
            const double expected = qMin(double(widest), 60.0);
            // (The file holds the width with the writer's padding, under a character more.)
            QVERIFY2(
                s.widths.value(c) >= expected && s.widths.value(c) < 61,
                qPrintable(
                    QStringLiteral("%1: %2 (at least %3)").arg(kColunas.at(c)).arg(s.widths.value(c)).arg(expected)));
        }

        // A spreadsheet program opens it with the filter buttons over the header: LibreOffice
        // keeps them when it saves what it read. (A conversion without a window keeps no view,
        // so the frozen row is read back above, not through it.)
        const QString soffice = testsupport::findSoffice();
        if (soffice.isEmpty()) {
            if (testsupport::sofficeRequired())
                QFAIL("soffice (libreoffice-calc-nogui) is required here but not installed");
            QSKIP("soffice (libreoffice-calc-nogui) is not installed");
        }
        QString erro;
        const QString lido = QString::fromUtf8(testsupport::officeFlatXml(soffice, xlsx, &erro));
        QVERIFY2(!lido.isEmpty(), qPrintable(erro));
        QVERIFY2(lido.contains(QRegularExpression(
                     QStringLiteral(
                         "table:target-range-address=\"[^\"]*A1:[^\"]*S%1\"[^>]*table:display-filter-buttons=\"true\"|"
                         "table:display-filter-buttons=\"true\"[^>]*table:target-range-address=\"[^\"]*A1:[^\"]*S%1\"")
                         .arg(rows.size() + 1))),
                 "no filter over the header");
    }

    // The header of a filtered batch run comes from the queries the window uses.
    void filteredHeader() {
        TestDb &t = db();
        const QString pdf = arquivo(QStringLiteral("filtered.pdf"));
#if defined(__SANITIZE_ADDRESS__)
        // This run's exit meets a fault of LeakSanitizer's own (its tracer dies reading the
        // main thread's dynamic thread storage, "Tracer caught signal 11", every time on
        // SQLite): the header is still checked, the leak check of this one process is left out.
        const QByteArray asan = qgetenv("ASAN_OPTIONS");
        qputenv("ASAN_OPTIONS", asan + ":detect_leaks=0");
        const auto restore = qScopeGuard([&] { qputenv("ASAN_OPTIONS", asan); });
#endif
        const Execucao e =
            mbhost(t, {"--report-pdf", pdf, "--layout", "landscape", "--set", "empresa=1", "--set", "grupo=3", "--set",
                       "conta=1", "--set", "data_base=2026-12-31", "--cost-objects", "1,2"});
        QVERIFY2(e.status == 0, qPrintable(e.out + e.err));
        const QString texto = colapsado(textoPdf(pdf));
        for (const QString &line : {QStringLiteral("Empresa: ( 01) Korva Comércio de Alimentos Ltda"),
                                    QStringLiteral("Grupo: Despesas Financeiras"),
                                    QStringLiteral("Conta Corrente: 12345 - Banco do Brasil - Movimento"),
                                    QStringLiteral("Período: (início) a (fim) Data Base: 31/12/2026"),
                                    QStringLiteral("Conta Contábil Descrição")})
            QVERIFY2(texto.contains(line), qPrintable(line + QStringLiteral("\n---\n") + texto));
    }

    // Where the lines of a movement come from, through the reference host: CSV alone on the
    // standard output (the host's message on the error output) or in a file, the same bytes
    // whatever the process's locale; with the report's filters, which leave lines out.
    void trace() {
        TestDb &t = db();
        const QStringList filtros{"--set", "grupo=2", "--set", "data_base=2026-12-31"};
        const Execucao e = mbhost(t, QStringList{"--trace", "24"} + filtros);
        QVERIFY2(e.status == 0, qPrintable(e.out + e.err));
        QVERIFY2(e.out.startsWith(QStringLiteral("REGISTRO,SEQUENCIAL_MOVIMENTO_BANCARIO,")), qPrintable(e.out));
        QVERIFY(!e.out.contains(QStringLiteral("mbhost")));
        // The message names the standard output, not a temporary file gone by now.
        QVERIFY2(e.err.contains(QStringLiteral("mbhost: relatório gravado na saída padrão")), qPrintable(e.err));
        const QList<QStringList> rows = lerCsv(e.out.toUtf8());
        const QStringList cabecalho = rows.first();
        auto campo = [&](const QStringList &r, const char *nome) { return r.value(cabecalho.indexOf(nome)); };
        QStringList linhas;
        QString diferenca, causas;
        for (const QStringList &r : rows.mid(1)) {
            QCOMPARE(r.size(), cabecalho.size());
            if (r.first() == QLatin1String("linha"))
                linhas << campo(r, "FONTE") + QLatin1Char(':') + campo(r, "VALOR") + QLatin1Char(':') +
                              campo(r, "MOTIVO");
            else if (r.first() == QLatin1String("conferencia"))
                diferenca = campo(r, "DIFERENCA");
            else if (r.first() == QLatin1String("causa"))
                causas += campo(r, "SITUACAO") + QLatin1Char(':') + campo(r, "MOTIVO") + QLatin1Char(':') +
                          campo(r, "DIFERENCA");
        }
        // The payment under ledger account 201 (group 2) is printed; its surcharges and
        // discounts go to groups 3 and 4, which the filter leaves out.
        QCOMPARE(linhas,
                 (QStringList{"5:800.00:", "6:12.50:grupo", "7:3.20:grupo", "8:-15.00:grupo", "9:-5.00:grupo"}));
        QCOMPARE(diferenca, QStringLiteral("-4.30"));
        QCOMPARE(causas, QStringLiteral("filtro:grupo:-4.30"));

        // Into a file: the same bytes; and under a Brazilian locale too.
        const QString csv = arquivo(QStringLiteral("origem.csv"));
        const Execucao f = mbhost(t, QStringList{"--trace", "24", "--trace-csv", csv} + filtros);
        QVERIFY2(f.status == 0, qPrintable(f.out + f.err));
        QVERIFY(f.out.contains(csv));
        QFile arquivoCsv(csv);
        QVERIFY(arquivoCsv.open(QIODevice::ReadOnly));
        QCOMPARE(arquivoCsv.readAll(), e.out.toUtf8());
        qputenv("LC_ALL", "pt_BR.UTF-8");
        const Execucao pt = mbhost(t, QStringList{"--trace", "24"} + filtros);
        qunsetenv("LC_ALL");
        QVERIFY2(pt.status == 0, qPrintable(pt.err));
        QCOMPARE(pt.out, e.out);

        // A movement that does not exist, a trace's file alone: status 2, one line, nothing written.
        QFile::remove(csv);
        const Execucao nenhum = mbhost(t, {"--trace", "999999", "--trace-csv", csv});
        QCOMPARE(nenhum.status, 2);
        QVERIFY2(nenhum.err.contains(QStringLiteral("rastreio: o movimento bancário 999999 não existe")),
                 qPrintable(nenhum.err));
        QVERIFY(nenhum.out.isEmpty());
        QVERIFY(!QFileInfo::exists(csv));
        const Execucao sozinho = mbhost(t, {"--trace-csv", csv});
        QCOMPARE(sozinho.status, 2);
        QVERIFY2(sozinho.err.contains(QStringLiteral("--trace-csv pede --trace")), qPrintable(sozinho.err));
    }

    // Bad options and codes the window would refuse: one line and status 2, no file.
    void badOptions_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown filter") << QStringList{"--set", "foo=1"} << "parâmetro desconhecido: foo";
        QTest::newRow("no such day") << QStringList{"--set", "data_base=2026-02-30"} << "data_base: valor inválido";
        QTest::newRow("layout") << QStringList{"--layout", "sideways"} << "layout: valor inválido";
        QTest::newRow("set without value") << QStringList{"--set", "grupo"} << "--set pede NOME=VALOR";
        QTest::newRow("unknown group") << QStringList{"--set", "grupo=99"} << "Grupo de Financeiro inválido !";
        QTest::newRow("inactive ledger account")
            << QStringList{"--set", "empenho=204"} << "Conta Contábil Desativada!!";
        QTest::newRow("company not permitted") << QStringList{"--set", "empresa=3"} << "empresas permitidas";
        QTest::newRow("inactive account, active only")
            << QStringList{"--set", "conta=3", "--set", "somente_ativa=S"} << "inativa ou não existe mais";
        QTest::newRow("cost object") << QStringList{"--cost-objects", "99"} << "Ojeto de Custo (99) não cadastrado!";
        // A line break in a value would otherwise reach the run as an option of its own.
        QTest::newRow("line break in a file name") << QStringList{"--report-xlsx", "/tmp/x.xlsx\ndata_base=2026-12-31"}
                                                   << "--report-xlsx: o valor tem uma quebra de linha";
        QTest::newRow("line break in the cost objects") << QStringList{"--cost-objects", "1\r\nlayout=landscape"}
                                                        << "--cost-objects: o valor tem uma quebra de linha";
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

    // A file that cannot be written, whichever output it is: status 2 with the file and the
    // reason on one line, checked before anything runs, so no other output is written
    // either and a file already there stays as it was.
    void unwritableOutput_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("name");
        QTest::newRow("spreadsheet, missing folder") << "--report-xlsx"
                                                     << "xlsx";
        QTest::newRow("csv, missing folder") << "--report-csv"
                                             << "csv";
        QTest::newRow("pdf, missing folder") << "--report-pdf"
                                             << "pdf";
    }
    void unwritableOutput() {
        QFETCH(QString, option);
        QFETCH(QString, name);
        TestDb &t = db();
        const QString ruim = dir.filePath(QStringLiteral("nao/existe/saida.") + name);
        QStringList args{option, ruim};
        QStringList outras;
        for (const QString &o : {QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("pdf")}) {
            if (o == name)
                continue;
            const QString f = arquivo(QStringLiteral("boa.") + o);
            QFile::remove(f);
            args << QStringLiteral("--report-") + o << f;
            outras << f;
        }
        {
            QFile antes(outras.first());
            QVERIFY(antes.open(QIODevice::WriteOnly));
            antes.write("anterior");
        }
        const Execucao e = mbhost(t, args);
        QCOMPARE(e.status, 2);
        QVERIFY2(e.err.contains(name + QStringLiteral(": Não foi possível gravar o arquivo \"") + ruim +
                                QStringLiteral("\": a pasta não existe.")),
                 qPrintable(e.err));
        QCOMPARE(e.err.trimmed().count(QLatin1Char('\n')), 0);
        QVERIFY(!QFileInfo::exists(ruim));
        QFile antes(outras.first());
        QVERIFY(antes.open(QIODevice::ReadOnly));
        QCOMPARE(antes.readAll(), QByteArray("anterior"));
        QVERIFY(!QFileInfo::exists(outras.last()));
    }

    // Names the system refuses before anything runs, in the library's words (never the
    // system's English text): a folder in the way, a file where a folder should be.
    void refusedTargets_data() {
        QTest::addColumn<QString>("target"); // in a folder of the test's that holds "pasta/" and "arquivo"
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << "pasta"
                                  << "o caminho é o de uma pasta";
        QTest::newRow("a file for a folder") << "arquivo/saida.csv"
                                             << "a pasta não existe";
    }
    void refusedTargets() {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        TestDb &t = db();
        QTemporaryDir pasta;
        QVERIFY(QDir(pasta.path()).mkpath(QStringLiteral("pasta")));
        QFile arquivo(pasta.filePath(QStringLiteral("arquivo")));
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.close();
        const QString caminho = pasta.filePath(target);
        const Execucao e = mbhost(t, {"--report-csv", caminho});
        QCOMPARE(e.status, 2);
        QVERIFY2(
            e.err.contains(QStringLiteral("csv: Não foi possível gravar o arquivo \"%1\": %2.").arg(caminho, reason)),
            qPrintable(e.err));
        QCOMPARE(e.err.trimmed().count(QLatin1Char('\n')), 0);
    }

    // Two outputs to one file under two names would keep only the last one written: refused
    // before anything runs, whatever leads there (a symbolic link, a relative one, a link to
    // a file not there yet, a link of the folder, a second name of the file).
    void oneFileUnderTwoNames_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("symbolic link") << "link";
        QTest::newRow("relative link") << "relative";
        QTest::newRow("link to a file not there yet") << "dangling";
        QTest::newRow("link of the folder") << "folder";
        QTest::newRow("second name") << "hard";
    }
    void oneFileUnderTwoNames() {
        QFETCH(QString, how);
        TestDb &t = db();
        QTemporaryDir pasta;
        const QString keep = pasta.filePath(QStringLiteral("keep.csv"));
        QString other = pasta.filePath(QStringLiteral("link.csv"));
        if (how != QLatin1String("dangling")) {
            QFile f(keep);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("anterior");
        }
        if (how == QLatin1String("link") || how == QLatin1String("dangling"))
            QVERIFY(QFile::link(keep, other));
        else if (how == QLatin1String("relative"))
            QCOMPARE(::symlink("keep.csv", QFile::encodeName(other).constData()), 0);
        else if (how == QLatin1String("folder")) {
            QVERIFY(QFile::link(pasta.path(), pasta.filePath(QStringLiteral("atalho"))));
            other = pasta.filePath(QStringLiteral("atalho/keep.csv"));
        } else
            QCOMPARE(::link(QFile::encodeName(keep).constData(), QFile::encodeName(other).constData()), 0);

        const Execucao e = mbhost(t, {"--report-csv", keep, "--report-pdf", other});
        QCOMPARE(e.status, 2);
        QVERIFY2(e.err.contains(QStringLiteral("o mesmo arquivo para duas saídas: %1 e %2").arg(keep, other)),
                 qPrintable(e.err));
        QFile f(keep);
        if (how == QLatin1String("dangling")) {
            QVERIFY(!f.exists());
        } else {
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("anterior"));
        }
    }

    // A disk that fills up while the files are written: every output ends alike, status 2
    // and one readable line naming the file and the reason, nothing of the spreadsheet
    // writer's own on the error output, and the file asked for as it was, alone in its
    // folder. (The folder is a small file system of the host's own; the test is skipped
    // where none can be made.)
    void diskFullWhileWriting_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("csv") << "csv";
        QTest::newRow("spreadsheet") << "xlsx";
        QTest::newRow("pdf") << "pdf";
    }
    void diskFullWhileWriting() {
        QFETCH(QString, suffix);
        TestDb &t = db();
        QTemporaryDir pasta;
        const QString saida = pasta.filePath(QStringLiteral("cheio.") + suffix);
        const Execucao e = mbhost(t, {QStringLiteral("--report-") + suffix, saida}, pasta.path(), suffix);
        if (e.status == 99 || e.err.contains(QStringLiteral("unshare:")))
            QSKIP("no file system of its own can be made here (unshare, mount)");
        QCOMPARE(e.status, 2);
        const QStringList said = e.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(said, QStringList{QStringLiteral("mbhost: %1: Não foi possível gravar o arquivo \"%2\": "
                                                  "não há espaço livre no disco.")
                                       .arg(suffix, saida)});
        QVERIFY2(e.out.contains(QStringLiteral("conteudo: anterior\n")), qPrintable(e.out));
        QVERIFY2(e.out.contains(QStringLiteral("arquivos: cheio.%1 \n").arg(suffix)), qPrintable(e.out));
    }

    // A file-size limit reached while the files are written (a limit of the job's, or of the
    // system's): every output ends as on a full disk, status 2 and one line naming the file
    // and the reason, the file asked for as it was and nothing else left beside it. The
    // spreadsheet's rows and parts pass through temporary files of the writer's, which must
    // fail the export too: its limit lies above the size of the whole workbook, below that of
    // its rows.
    void fileSizeLimit_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("csv") << "csv";
        QTest::newRow("spreadsheet") << "xlsx";
        QTest::newRow("pdf") << "pdf";
    }
    void fileSizeLimit() {
        QFETCH_GLOBAL(db::Engine, engine);
        QFETCH(QString, suffix);
        if (engine == db::Engine::SQLite && suffix == QLatin1String("csv"))
            QSKIP("the demo's CSV is smaller than the SQLite database the host writes under the same limit");
        TestDb &t = db();
        QTemporaryDir pasta;
        const QStringList periodo{"--set", "data_inicial=", "--set", "data_base=2026-12-31"};
        const QString inteiro = pasta.filePath(QStringLiteral("inteiro.") + suffix);
        const Execucao sem = mbhost(t, QStringList{QStringLiteral("--report-") + suffix, inteiro} + periodo);
        QVERIFY2(sem.status == 0, qPrintable(sem.err));
        const qint64 tamanho = QFileInfo(inteiro).size();
        QVERIFY(QFile::remove(inteiro));

        const QString saida = pasta.filePath(QStringLiteral("limitado.") + suffix);
        {
            QFile antes(saida);
            QVERIFY(antes.open(QIODevice::WriteOnly));
            antes.write("anterior");
        }
        Rodada como;
        como.limiteKb = int(suffix == QLatin1String("xlsx") ? tamanho * 2 / 1024 + 1 : tamanho / 2 / 1024);
        QVERIFY(como.limiteKb > 0);
        const Execucao e = mbhost(t, QStringList{QStringLiteral("--report-") + suffix, saida} + periodo, como);
        QCOMPARE(e.status, 2);
        QCOMPARE(e.err, QStringLiteral("mbhost: %1: Não foi possível gravar o arquivo \"%2\": o arquivo passaria do "
                                       "tamanho que o sistema permite.\n")
                            .arg(suffix, saida));
        QFile depois(saida);
        QVERIFY(depois.open(QIODevice::ReadOnly));
        QCOMPARE(depois.readAll(), QByteArray("anterior"));
        QCOMPARE(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(saida).fileName()});
    }

    // The system's temporary folder full (as root only: a file system of its own is mounted
    // there): nothing is written there, the files are written whole beside their targets.
    void fullTemporaryFolder() {
        TestDb &t = db();
        QTemporaryDir pasta;
        const QString csv = pasta.filePath(QStringLiteral("t.csv"));
        const QString xlsx = pasta.filePath(QStringLiteral("t.xlsx"));
        const QString pdf = pasta.filePath(QStringLiteral("t.pdf"));
        Rodada como;
        como.temporariaCheia = true;
        const Execucao e = mbhost(t,
                                  {"--report-csv", csv, "--report-xlsx", xlsx, "--report-pdf", pdf, "--set",
                                   "data_inicial=", "--set", "data_base=2026-12-31"},
                                  como);
        if (e.status == 99 || e.err.contains(QStringLiteral("unshare:")))
            QSKIP("no file system of its own can be made here (unshare, mount)");
        QVERIFY2(e.status == 0, qPrintable(e.err));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QStringList> rows = lerCsv(f.readAll());
        QVERIFY(rows.size() > 10);
        const QString erro = planilhaDiferente(xlsx, rows);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QProcess texto;
        texto.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(texto.waitForFinished(60000));
        QCOMPARE(texto.exitCode(), 0);
    }

    // A hand-over that fails (here the host's database refuses the delete of the parameter
    // rows): the batch run and the check end at once with status 1 and the reason on one
    // line, said once, in the session's language, the database's own text at its end (and
    // nothing of where in a function PostgreSQL raised it); no window waits for a user that
    // a scheduled run does not have.
    void failedHandOver_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("told");
        const QString pt = QStringLiteral("A conexão com o banco de dados recebida do sistema não pôde ser usada: ");
        QTest::newRow("batch run") << QStringList{"--report-csv", "saida.csv"} << pt;
        QTest::newRow("batch run, Spanish")
            << QStringList{"--report-csv", "saida.csv", "--language", "2"}
            << QStringLiteral("La conexión con la base de datos recibida del sistema no pudo usarse: ");
        QTest::newRow("batch run, English")
            << QStringList{"--report-csv", "saida.csv", "--language", "3"}
            << QStringLiteral("The database session handed over by the program could not be used: ");
        QTest::newRow("check") << QStringList{"--check"} << pt;
    }
    void failedHandOver() {
        QFETCH_GLOBAL(db::Engine, engine);
        QFETCH(QStringList, args);
        QFETCH(QString, told);
        auto t = TestDb::create(engine, true);
        if (engine == db::Engine::SQLite) {
            t->exec(QStringLiteral("CREATE TRIGGER korva.recusa_sessao BEFORE DELETE ON korva_session "
                                   "BEGIN SELECT RAISE(ABORT, 'exclusão recusada pelo gatilho'); END"));
        } else {
            t->exec(QStringLiteral("CREATE FUNCTION korva.recusa_sessao() RETURNS trigger LANGUAGE plpgsql AS "
                                   "$$BEGIN RAISE EXCEPTION 'exclusão recusada pelo gatilho'; END$$"));
            t->exec(QStringLiteral("CREATE TRIGGER recusa_sessao BEFORE DELETE ON korva.korva_session_conexoes "
                                   "FOR EACH ROW EXECUTE FUNCTION korva.recusa_sessao()"));
        }
        QTemporaryDir pasta;
        if (args.first() == QLatin1String("--report-csv"))
            args[1] = pasta.filePath(args[1]);
        QElapsedTimer clock;
        clock.start();
        const Execucao e = mbhost(*t, args);
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(e.status, 1);
        const QStringList lines = e.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(told) &&
                     lines.first().endsWith(QStringLiteral("exclusão recusada pelo gatilho")),
                 qPrintable(e.err));
        if (args.first() == QLatin1String("--check"))
            QVERIFY2(e.out.contains(QStringLiteral("mbhost check: FAILED")), qPrintable(e.out));
        if (args.first() == QLatin1String("--report-csv"))
            QVERIFY(!QFileInfo::exists(args[1]));
    }

    // A bank movement the host's database should not hold (a date that is no date, an
    // amount that is no number) would be left out of the report, or counted as 0, without a
    // word: the run is refused, status 1, one line naming the movement, the column and the
    // value, in the session's language, and nothing is written.
    void malformedMovement_data() {
        QTest::addColumn<QString>("motor"); // the engine whose column can hold the value
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QString>("valor"); // an SQL literal of the engine
        QTest::addColumn<QString>("dito");  // the value as the message shows it
        QTest::newRow("date as dd/mm/yyyy") << "sqlite"
                                            << "data"
                                            << "'31/12/2026'"
                                            << "'31/12/2026'";
        QTest::newRow("date as garbage") << "sqlite"
                                         << "data"
                                         << "'garbage'"
                                         << "'garbage'";
        QTest::newRow("empty date") << "sqlite"
                                    << "data"
                                    << "''"
                                    << "''";
        QTest::newRow("no such day") << "sqlite"
                                     << "data"
                                     << "'2026-02-30 10:00:00'"
                                     << "'2026-02-30 10:00:00'";
        QTest::newRow("date as a number") << "sqlite"
                                          << "data"
                                          << "20261016"
                                          << "20261016";
        QTest::newRow("date as a blob") << "sqlite"
                                        << "data"
                                        << "X'0102'"
                                        << "X'0102'";
        QTest::newRow("amount as text") << "sqlite"
                                        << "valor"
                                        << "'abc'"
                                        << "'abc'";
        QTest::newRow("amount NaN as text") << "sqlite"
                                            << "valor"
                                            << "'NaN'"
                                            << "'NaN'";
        QTest::newRow("amount as a blob") << "sqlite"
                                          << "valor"
                                          << "X'01'"
                                          << "X'01'";
        QTest::newRow("infinite amount") << "sqlite"
                                         << "valor"
                                         << "9e999"
                                         << "Inf";
        QTest::newRow("amount NaN") << "postgresql"
                                    << "valor"
                                    << "'NaN'"
                                    << "'NaN'";
        QTest::newRow("infinite date") << "postgresql"
                                       << "data"
                                       << "'infinity'"
                                       << "'infinity'";
    }
    void malformedMovement() {
        QFETCH_GLOBAL(db::Engine, engine);
        QFETCH(QString, motor);
        QFETCH(QString, coluna);
        QFETCH(QString, valor);
        QFETCH(QString, dito);
        if (motor != db::engineName(engine))
            QSKIP("a value this engine's column cannot hold");
        auto t = TestDb::create(engine, true);
        const qint64 chave = t->scalar(QStringLiteral("SELECT min(sequencial_movimento_bancario) FROM "
                                                      "korva_fin.movimento_bancario WHERE valor <> 0"))
                                 .toLongLong();
        t->exec(
            QStringLiteral("UPDATE korva_fin.movimento_bancario SET %1 = %2 WHERE sequencial_movimento_bancario = %3")
                .arg(coluna, valor)
                .arg(chave));
        const QString saida = arquivo(QStringLiteral("malformado.csv"));
        // A date that is no date is refused whatever the period, as no period would place it;
        // an amount only by a report whose period holds its movement.
        const QDate diaDoMovimento =
            t->scalar(QStringLiteral("SELECT data FROM korva_fin.movimento_bancario WHERE data IS NOT NULL AND "
                                     "sequencial_movimento_bancario <> %1 ORDER BY data LIMIT 1")
                          .arg(chave))
                .toDateTime()
                .date();
        const QString outroDia = diaDoMovimento.addYears(-1).toString(Qt::ISODate);
        const Execucao outroPeriodo = mbhost(*t, {"--report-csv", saida, "--set", "data_inicial=" + outroDia, "--set",
                                                  "data_final=" + outroDia, "--set", "data_base=2026-12-31"});
        QCOMPARE(outroPeriodo.status, coluna == QLatin1String("data") ? 1 : 0);
        QFile::remove(saida);
        for (const QString &idioma : {QStringLiteral("1"), QStringLiteral("3")}) {
            const Execucao e = mbhost(*t, {"--report-csv", saida, "--language", idioma, "--set",
                                           "data_inicial=", "--set", "data_base=2026-12-31"});
            QCOMPARE(e.status, 1);
            const QString esperado =
                idioma == QLatin1String("1")
                    ? QStringLiteral("O movimento bancário %1 não tem %2 (%3 = %4): o relatório não foi gerado, pois "
                                     "não conferiria com o banco.\n")
                          .arg(chave)
                          .arg(coluna == QLatin1String("data") ? "uma data válida" : "um valor numérico",
                               coluna.toUpper(), dito)
                    : QStringLiteral("Bank movement %1 has %2 (%3 = %4): the report was not made, as it would not "
                                     "match the bank.\n")
                          .arg(chave)
                          .arg(coluna == QLatin1String("data") ? "no valid date" : "no numeric amount",
                               coluna.toUpper(), dito);
            QCOMPARE(e.err, QStringLiteral("mbhost: ") + esperado);
            QVERIFY(!QFileInfo::exists(saida));
        }
    }

    // A database error: status 1 and the readable message of the error dialog, whichever
    // output was asked for; no file is left.
    void databaseError_data() {
        QTest::addColumn<QString>("option");
        QTest::newRow("csv") << "--report-csv";
        QTest::newRow("spreadsheet") << "--report-xlsx";
        QTest::newRow("pdf") << "--report-pdf";
    }
    void databaseError() {
        QFETCH_GLOBAL(db::Engine, engine);
        QFETCH(QString, option);
        auto t = TestDb::create(engine, true);
        t->exec(QStringLiteral("ALTER TABLE korva_fin.especie_movimento RENAME TO especie_movimento_x"));
        const QString saida = arquivo(QStringLiteral("error.") + option.mid(9));
        const Execucao e = mbhost(*t, {option, saida});
        QVERIFY(!QFileInfo::exists(saida));
        QCOMPARE(e.status, 1);
        const QString readable = engine == db::Engine::SQLite ? QStringLiteral("Tabela ou visão inexistente.")
                                                              : QStringLiteral("Objeto inexistente no banco de dados.");
        QVERIFY2(e.err.contains(readable), qPrintable(e.err));
        // The missing table is named.
        QVERIFY2(e.err.contains(QStringLiteral("(korva_fin.especie_movimento)")), qPrintable(e.err));
        QCOMPARE(e.err.trimmed().count(QLatin1Char('\n')), 0);
    }
};

QTEST_MAIN(TstBatch)
#include "tst_batch.moc"
