// Report export: the rows of a query into a spreadsheet on both engines (read back from the
// file: sheets, cell types, formats and values), the export dialog's flow and messages, the
// PDF export against the preview's pages, the spreadsheet export that types values by
// themselves, the opening of a written file, and a spreadsheet program reading the file.
#include "common/filedialogs.h"
#include "common/guard.h"
#include "common/messages.h"
#include "data/Statements.h"
#include "database/database.h"
#include "database/query.h"
#include "engine/report.h"
#include "forms/C_Print_Form5.h"
#include "forms/U_RelatorioExportar.h"
#include "forms/queryexport.h"
#include "reports/ConsultaRelatorio.h"
#include "tests/engine/salesdata.h"
#include "tests/support/messages.h"
#include "tests/support/office.h"
#include "tests/support/testdb.h"
#include "tests/support/xlsxread.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using testsupport::TestDb;
using testsupport::XlsxCell;
using testsupport::XlsxSheet;

namespace {

const QString kLong300 = QString(QStringLiteral("Movimento bancário conciliado ")).repeated(12).left(300);
const QString kAccented = QStringLiteral("Conciliação à vista — São João, ações e Ñ");

// A host database with a table of every kind of column and rows with NULLs, accented and
// long texts, negative amounts and zeros, adopted as "Data_Base".
struct Fixture {
    std::unique_ptr<TestDb> host;
    std::unique_ptr<db::Database> database;

    explicit Fixture(db::Engine engine) {
        host = TestDb::create(engine, false);
        host->exec(
            QStringLiteral("CREATE TABLE korva.exp_teste (id INTEGER, codigo VARCHAR(10), descricao VARCHAR(400), "
                           "valor NUMERIC(15,2), quantidade INTEGER, data DATE, momento TIMESTAMP)"));
        host->exec(QStringLiteral("INSERT INTO korva.exp_teste VALUES (1, '00123', '%1', -1234.56, 7, '2024-03-15', "
                                  "'2024-03-15 13:45:30')")
                       .arg(kAccented));
        host->exec(
            QStringLiteral("INSERT INTO korva.exp_teste VALUES (2, NULL, '%1', 0, 0, NULL, NULL)").arg(kLong300));
        host->exec(
            QStringLiteral("INSERT INTO korva.exp_teste VALUES (3, '0042', NULL, NULL, NULL, '2023-12-31', NULL)"));
        host->exec(
            QStringLiteral("INSERT INTO korva.exp_teste VALUES (4, 'X', 'Última', 99999999999.99, -5, '2024-02-29', "
                           "'2024-02-29 23:59:59')"));
        database = host->adoptInto();
    }
    ~Fixture() { database.reset(); }

    // The rows from id `from` on, in order of id.
    static void select(db::Query &q, int from = 1) {
        q.setText(QStringLiteral("select id, codigo, descricao, valor, quantidade, data, momento "
                                 "from korva.exp_teste where id >= :primeiro order by id"));
        q.param(QStringLiteral("primeiro")).setInteger(from);
    }
};

// A date serial of the 1900 system.
double serial(const QDateTime &dt) { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).msecsTo(dt) / 86400000.0; }

void checkNumber(const XlsxSheet &s, int row, int col, double value, const QString &format) {
    QVERIFY2(s.has(row, col), qPrintable(QStringLiteral("no cell at %1,%2").arg(row).arg(col)));
    const XlsxCell c = s.at(row, col);
    QCOMPARE(int(c.kind), int(XlsxCell::Number));
    QVERIFY2(std::fabs(c.number - value) < 1e-6,
             qPrintable(QStringLiteral("%1,%2: %3 != %4").arg(row).arg(col).arg(c.text).arg(value)));
    QCOMPARE(c.format, format);
}

void checkText(const XlsxSheet &s, int row, int col, const QString &text) {
    QVERIFY2(s.has(row, col), qPrintable(QStringLiteral("no cell at %1,%2").arg(row).arg(col)));
    QCOMPARE(int(s.at(row, col).kind), int(XlsxCell::Text));
    QCOMPARE(s.at(row, col).text, text);
}

// Runs pdftotext over a page range (all pages when page is 0).
QString pdfText(const QString &pdf, int page = 0) {
    QProcess p;
    QStringList args;
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << pdf << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList words(const QString &text) {
    QStringList w = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    w.sort();
    return w;
}

// The sales list of the engine's tests, three pages, printed at a fixed time.
struct SalesReport {
    rpt::Report report;
    rpt::MemoryPipeline pipe;
    int generations = 0;
    SalesReport() {
        report.loadLayout(QStringLiteral(":/test/layouts/vendas.json"));
        salesdata::fill(pipe, salesdata::rows(14));
        report.setPipeline(&pipe);
        salesdata::bind(report);
        report.setPrintDateTime(QDateTime(QDate(2026, 4, 2), QTime(9, 30, 5)));
        QObject::connect(&report, &rpt::Report::generationStarted, [this] { ++generations; });
    }
};

// An export dialog made as exportar_relatorio makes it, shown, for driving by hand.
forms::FormPtr<TF_RelatorioExportar> openDialog(db::Query *query, rpt::Report *report) {
    auto dialog = forms::CreateForm<TF_RelatorioExportar>();
    dialog->Q_Registro = query;
    dialog->ppRelatorio = report;
    dialog->NumeroTotalColunas = 7;
    dialog->show();
    return dialog;
}

void save(TF_RelatorioExportar &dialog, int format, const QString &path) {
    dialog.cxComboFormaExportar->setCurrentIndex(format);
    dialog.caminho->setText(path);
    dialog.B_Localiza->click();
}

QByteArray contents(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The openers of a written file, answering as told and counting their calls.
struct Openers {
    int desktopCalls = 0, officeCalls = 0;
    Openers(bool desktop, bool office) {
        forms::setFileOpeners({[this, desktop](const QString &) {
                                   ++desktopCalls;
                                   return desktop;
                               },
                               [this, office](const QString &) {
                                   ++officeCalls;
                                   return office;
                               }});
    }
    ~Openers() { forms::clearFileOpeners(); }
};

// Fields of one CSV line (RFC 4180, quotes doubled inside quoted fields); lines may not
// hold line breaks here.
QStringList csvFields(const QString &line) {
    QStringList out;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    cur += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
        } else if (ch == QLatin1Char(',')) {
            out << cur;
            cur.clear();
        } else {
            cur += ch;
        }
    }
    out << cur;
    return out;
}

} // namespace

class TestExport : public QObject {
    Q_OBJECT
    QStringList m_errors; // what reached the library's exception handler
    QTemporaryDir m_dir;

private slots:
    void initTestCase();
    void init() { m_errors.clear(); }
    void cleanup() { QCOMPARE(m_errors, QStringList()); }

    void spreadsheetOfAQuery_data() { testsupport::addEngineColumn(); }
    void spreadsheetOfAQuery();
    void cancelledExportLeavesNothing_data() { testsupport::addEngineColumn(); }
    void cancelledExportLeavesNothing();
    void emptyQueryGivesHeaderOnly_data() { testsupport::addEngineColumn(); }
    void emptyQueryGivesHeaderOnly();
    void dialogSpreadsheetFlow_data() { testsupport::addEngineColumn(); }
    void dialogSpreadsheetFlow();
    void openingTheFile_data();
    void openingTheFile();
    void emptyPathIsRefused_data();
    void emptyPathIsRefused();
    void fileButtonFollowsFormat();
    void pdfName_data();
    void pdfName();
    void spreadsheetName_data();
    void spreadsheetName();
    void pdfOverwriteQuestion();
    void pdfEqualsPreviewPages();
    void unwritablePath_data();
    void unwritablePath();
    void exportarRelatorioMakesAndFreesDialog();
    void valueTypedSpreadsheet_data() { testsupport::addEngineColumn(); }
    void valueTypedSpreadsheet();
    void spreadsheetProgramReadsIt_data() { testsupport::addEngineColumn(); }
    void spreadsheetProgramReadsIt();
    void reportQueryRows_data() { testsupport::addEngineColumn(); }
    void reportQueryRows();
};

void TestExport::initTestCase() {
    QVERIFY(m_dir.isValid());
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    app::setExceptionHandler([this](QObject *, const QString &message) { m_errors << message; });
}

// Every field in its column: integers and amounts as numbers in their formats, dates as
// dates, texts as text (a code keeps its zeros), NULL as 0 in number columns and as an empty
// cell elsewhere; the header from labels or field names; one sheet only. The query is read
// from its first row even when the caller had moved it, and streamed unidirectionally.
void TestExport::spreadsheetOfAQuery() {
    QFETCH(db::Engine, engine);
    Fixture f(engine);
    db::Query q;
    Fixture::select(q);
    q.open();
    q.next(); // the caller moved on: the export still starts at the first row

    forms::XlsxExport how;
    how.labels.insert(QStringLiteral("CODIGO"), QStringLiteral("Código"));
    const QString path = m_dir.filePath(QStringLiteral("consulta.xlsx"));
    QVERIFY(forms::exportQueryToXlsx(q, path, how));
    QVERIFY(q.unidirectional());

    const testsupport::XlsxBook book = testsupport::readXlsx(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.sheetNames, QStringList{QStringLiteral("Relatório")});
    const XlsxSheet s = book.sheets.at(0);
    QCOMPARE(s.rowCount(), 5);
    const QStringList header = {QStringLiteral("id"),     QStringLiteral("Código"),     QStringLiteral("descricao"),
                                QStringLiteral("valor"),  QStringLiteral("quantidade"), QStringLiteral("data"),
                                QStringLiteral("momento")};
    for (int c = 0; c < header.size(); ++c)
        checkText(s, 0, c, header.at(c));

    const QString n = QStringLiteral("#,##0.00;(#,##0.00)"), i = QStringLiteral("0");
    const QString d = QStringLiteral("dd/mm/yyyy"), dt = QStringLiteral("dd/mm/yyyy hh:mm:ss");
    checkNumber(s, 1, 0, 1, i);
    checkText(s, 1, 1, QStringLiteral("00123"));
    checkText(s, 1, 2, kAccented);
    checkNumber(s, 1, 3, -1234.56, n);
    checkNumber(s, 1, 4, 7, i);
    checkNumber(s, 1, 5, serial(QDateTime(QDate(2024, 3, 15), QTime(0, 0))), d);
    checkNumber(s, 1, 6, serial(QDateTime(QDate(2024, 3, 15), QTime(13, 45, 30))), dt);

    QVERIFY(!s.has(2, 1)); // NULL text
    checkText(s, 2, 2, kLong300);
    checkNumber(s, 2, 3, 0, n);
    checkNumber(s, 2, 4, 0, i);
    QVERIFY(!s.has(2, 5)); // NULL date
    QVERIFY(!s.has(2, 6));

    checkText(s, 3, 1, QStringLiteral("0042"));
    QVERIFY(!s.has(3, 2));
    checkNumber(s, 3, 3, 0, n); // NULL amount reads 0
    checkNumber(s, 3, 4, 0, i);
    checkNumber(s, 3, 5, serial(QDateTime(QDate(2023, 12, 31), QTime(0, 0))), d);

    checkText(s, 4, 2, QStringLiteral("Última"));
    checkNumber(s, 4, 3, 99999999999.99, n);
    checkNumber(s, 4, 4, -5, i);
    checkNumber(s, 4, 6, serial(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))), dt);

    // A type given by the caller wins over the field's: the id as text.
    how.types.insert(QStringLiteral("Id"), rpt::ColumnType::Text);
    QVERIFY(forms::exportQueryToXlsx(q, path, how));
    checkText(testsupport::readXlsx(path).sheets.value(0), 1, 0, QStringLiteral("1"));
}

// Cancelled half-way through a streaming query: the file that was there stays as it was,
// nothing is left beside it, and the next export of the same query writes every row.
void TestExport::cancelledExportLeavesNothing() {
    QFETCH(db::Engine, engine);
    Fixture f(engine);
    db::Query q;
    q.setText(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                             "SELECT i FROM n ORDER BY i"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saida.xlsx"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("anterior");
    }
    qint64 seen = 0;
    QVERIFY(!forms::exportQueryToXlsx(q, path, forms::XlsxExport(), [&seen](const rpt::ExportProgress &p) {
        seen = p.done;
        return p.done < 1000;
    }));
    QVERIFY(seen >= 1000 && seen < 3000);
    QCOMPARE(contents(path), QByteArray("anterior"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("saida.xlsx")});

    QVERIFY(forms::exportQueryToXlsx(q, path));
    const XlsxSheet s = testsupport::readXlsx(path).sheets.value(0);
    QCOMPARE(s.rowCount(), 3001);
    checkNumber(s, 3000, 0, 3000, QStringLiteral("0"));
}

void TestExport::emptyQueryGivesHeaderOnly() {
    QFETCH(db::Engine, engine);
    Fixture f(engine);
    db::Query q;
    Fixture::select(q, 100);
    const QString path = m_dir.filePath(QStringLiteral("vazia.xlsx"));
    QVERIFY(forms::exportQueryToXlsx(q, path));
    const testsupport::XlsxBook book = testsupport::readXlsx(path);
    QCOMPARE(book.sheetNames, QStringList{QStringLiteral("Relatório")});
    const XlsxSheet s = book.sheets.at(0);
    QCOMPARE(s.rowCount(), 1);
    QCOMPARE(s.cells.size(), 7);
    checkText(s, 0, 6, QStringLiteral("momento"));
}

// "Excel" and "&Salvar": the file, then the question to open it; answered No nothing more.
// A second export through the same dialog writes a file of one sheet again.
void TestExport::dialogSpreadsheetFlow() {
    QFETCH(db::Engine, engine);
    Fixture f(engine);
    db::Query q;
    Fixture::select(q);
    Openers openers(true, true);
    auto dialog = openDialog(&q, nullptr);
    QVERIFY(F_Print_Form5);
    QVERIFY(!F_Print_Form5->isVisible());
    QCOMPARE(dialog->cxComboFormaExportar->currentText(), QStringLiteral("Excel"));
    const QString path = m_dir.filePath(QStringLiteral("dialogo.xlsx"));
    for (int run = 0; run < 2; ++run) {
        testsupport::MessageRecorder boxes(app::BtnNo);
        save(*dialog, 0, path);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.at(0).text, QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?"));
        QCOMPARE(boxes.boxes.at(0).caption, QStringLiteral(".:: Processo Concluído ::."));
        QCOMPARE(boxes.boxes.at(0).icon, app::MsgIcon::Question);
        QCOMPARE(boxes.boxes.at(0).buttons, app::BtnYes | app::BtnNo);
        const testsupport::XlsxBook book = testsupport::readXlsx(path);
        QCOMPARE(book.sheetNames, QStringList{QStringLiteral("Relatório")});
        QCOMPARE(book.sheets.at(0).rowCount(), 5);
    }
    QCOMPARE(openers.desktopCalls + openers.officeCalls, 0);
    QVERIFY(dialog->isVisible()); // the dialog stays for further exports
    dialog.reset();
    QVERIFY(!F_Print_Form5);
}

// Yes to the question: the desktop's program, else LibreOffice, else the warning.
void TestExport::openingTheFile_data() {
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<bool>("office");
    QTest::addColumn<int>("officeCalls");
    QTest::addColumn<bool>("warned");
    QTest::newRow("desktop opens it") << true << false << 0 << false;
    QTest::newRow("LibreOffice opens it") << false << true << 1 << false;
    QTest::newRow("nothing opens it") << false << false << 1 << true;
}

void TestExport::openingTheFile() {
    QFETCH(bool, desktop);
    QFETCH(bool, office);
    QFETCH(int, officeCalls);
    QFETCH(bool, warned);
    Fixture f(db::Engine::SQLite);
    db::Query q;
    Fixture::select(q);
    Openers openers(desktop, office);
    auto dialog = openDialog(&q, nullptr);
    testsupport::MessageRecorder boxes(app::BtnYes);
    save(*dialog, 0, m_dir.filePath(QStringLiteral("abrir.xlsx")));
    QCOMPARE(openers.desktopCalls, 1);
    QCOMPARE(openers.officeCalls, officeCalls);
    QCOMPARE(boxes.boxes.size(), warned ? 2 : 1);
    if (warned) {
        const app::MessageRecord &w = boxes.boxes.at(1);
        QCOMPARE(w.icon, app::MsgIcon::Warning);
        QCOMPARE(w.caption, QStringLiteral(".:: Advertência ::."));
        QCOMPARE(w.text, QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\n"
                                        "Verifique se algum destes softwares estão instalado!"));
    }
}

void TestExport::emptyPathIsRefused_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("path");
    QTest::newRow("excel, empty") << 0 << QString();
    QTest::newRow("pdf, blanks") << 1 << QStringLiteral("   ");
}

// An empty path: the message, the focus to the path, nothing written, the report untouched.
void TestExport::emptyPathIsRefused() {
    QFETCH(int, format);
    QFETCH(QString, path);
    SalesReport sales;
    auto dialog = openDialog(nullptr, &sales.report);
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    dialog->cxComboFormaExportar->setFocus();
    testsupport::MessageRecorder boxes;
    save(*dialog, format, path);
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes.at(0).icon, app::MsgIcon::Information);
    QCOMPARE(boxes.boxes.at(0).text,
             QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog->caminho));
    QCOMPARE(sales.generations, 0);
}

// The file button's save dialog proposes the path typed and the chosen format's suffix; a
// name chosen goes into the path, a cancel leaves it.
void TestExport::fileButtonFollowsFormat() {
    auto dialog = openDialog(nullptr, nullptr);
    if (qEnvironmentVariableIsSet("MB_TEST_OUTPUT")) { // a look at the dialog
        dialog->caminho->setText(QStringLiteral("/home/contabil/movimentos-marco.xlsx"));
        dialog->grab().save(qEnvironmentVariable("MB_TEST_OUTPUT") + QStringLiteral("/exportar.png"));
    }
    QList<app::SaveFileRequest> asked;
    QString answer = QStringLiteral("/tmp/escolhido.pdf");
    app::setSaveFileResponder([&](const app::SaveFileRequest &r) {
        asked << r;
        return answer;
    });
    const auto clear = qScopeGuard([] { app::clearSaveFileResponder(); });
    dialog->caminho->setText(QStringLiteral("/tmp/digitado"));
    dialog->cxComboFormaExportar->setCurrentIndex(1);
    dialog->b_arquivo->click();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).defaultSuffix, QStringLiteral("pdf"));
    QCOMPARE(asked.at(0).fileName, QStringLiteral("/tmp/digitado"));
    QCOMPARE(dialog->caminho->text(), QStringLiteral("/tmp/escolhido.pdf"));
    dialog->cxComboFormaExportar->setCurrentIndex(0);
    answer.clear();
    dialog->b_arquivo->click();
    QCOMPARE(asked.at(1).defaultSuffix, QStringLiteral("xlsx"));
    QCOMPARE(dialog->caminho->text(), QStringLiteral("/tmp/escolhido.pdf"));
}

// ".pdf" is added only when the path does not already end in it (any case).
void TestExport::pdfName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no suffix") << QStringLiteral("relatorio") << QStringLiteral("relatorio.pdf");
    QTest::newRow(".pdf") << QStringLiteral("relatorio.pdf") << QStringLiteral("relatorio.pdf");
    QTest::newRow(".PDF") << QStringLiteral("Relatorio.PDF") << QStringLiteral("Relatorio.PDF");
    QTest::newRow("other suffix") << QStringLiteral("relatorio.xlsx") << QStringLiteral("relatorio.xlsx.pdf");
}

void TestExport::pdfName() {
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QTemporaryDir dir;
    SalesReport sales;
    auto dialog = openDialog(nullptr, &sales.report);
    testsupport::MessageRecorder boxes;
    save(*dialog, 1, dir.filePath(typed));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{written});
    QVERIFY(contents(dir.filePath(written)).startsWith("%PDF"));
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes.at(0).text, QStringLiteral("Relatório exportado com sucesso"));
    QCOMPARE(boxes.boxes.at(0).icon, app::MsgIcon::Information);
    QCOMPARE(sales.report.deviceType(), rpt::DeviceType::PdfFile);
    QCOMPARE(sales.report.fileName(), dir.filePath(written));
}

// ".xlsx" is added to a spreadsheet's name only when it does not already end in it (any
// case), as ".pdf" to a PDF's.
void TestExport::spreadsheetName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no suffix") << QStringLiteral("planilha") << QStringLiteral("planilha.xlsx");
    QTest::newRow(".xlsx") << QStringLiteral("planilha.xlsx") << QStringLiteral("planilha.xlsx");
    QTest::newRow(".XLSX") << QStringLiteral("Planilha.XLSX") << QStringLiteral("Planilha.XLSX");
    QTest::newRow("other suffix") << QStringLiteral("planilha.pdf") << QStringLiteral("planilha.pdf.xlsx");
}

void TestExport::spreadsheetName() {
    QFETCH(QString, typed);
    QFETCH(QString, written);
    Fixture f(db::Engine::SQLite);
    db::Query q;
    Fixture::select(q);
    QTemporaryDir dir;
    auto dialog = openDialog(&q, nullptr);
    testsupport::MessageRecorder boxes(app::BtnNo);
    save(*dialog, 0, dir.filePath(typed));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{written});
    QCOMPARE(testsupport::readXlsx(dir.filePath(written)).sheetNames, QStringList{QStringLiteral("Relatório")});
    QCOMPARE(boxes.boxes.size(), 1);
}

// An existing target: the question; No leaves the file and the report untouched and says
// nothing more; Yes replaces it.
void TestExport::pdfOverwriteQuestion() {
    SalesReport sales;
    const QString path = m_dir.filePath(QStringLiteral("existente.pdf"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("antes");
    }
    auto dialog = openDialog(nullptr, &sales.report);
    {
        testsupport::MessageRecorder boxes(app::BtnNo);
        save(*dialog, 1, path);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.at(0).icon, app::MsgIcon::Warning);
        QCOMPARE(boxes.boxes.at(0).buttons, app::BtnYes | app::BtnNo);
        QCOMPARE(boxes.boxes.at(0).text,
                 QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?"));
    }
    QCOMPARE(contents(path), QByteArray("antes"));
    QCOMPARE(sales.generations, 0);
    {
        testsupport::MessageRecorder boxes(app::BtnYes);
        save(*dialog, 1, path);
        QCOMPARE(boxes.boxes.size(), 2);
        QCOMPARE(boxes.boxes.at(1).text, QStringLiteral("Relatório exportado com sucesso"));
    }
    QVERIFY(contents(path).startsWith("%PDF"));
}

// The PDF export carries the preview's pages: the same text as the pages the preview
// generates, written to PDF, and on every page the words of the preview's page.
void TestExport::pdfEqualsPreviewPages() {
    SalesReport sales;
    sales.report.setDeviceType(rpt::DeviceType::Screen); // as the preview generates
    QVERIFY(sales.report.print());
    const int pages = sales.report.pageCount();
    QVERIFY(pages >= 3);
    QList<QStringList> previewWords;
    for (int p = 0; p < pages; ++p) {
        QString text;
        for (const rpt::Primitive &prim : sales.report.document().pages.at(size_t(p)).prims)
            if (prim.kind == rpt::PrimKind::Text)
                text += sales.report.document().textOf(prim, p) + QLatin1Char(' ');
        previewWords << words(text);
    }
    const QString previewPdf = m_dir.filePath(QStringLiteral("previa.pdf"));
    sales.report.exportPreparedPagesToPdf(previewPdf);

    TF_Print_Form5 print;
    testsupport::MessageRecorder boxes;
    const QString exported = m_dir.filePath(QStringLiteral("exportado.pdf"));
    print.exportar_pdf(&sales.report, exported);
    QCOMPARE(sales.report.pageCount(), pages);
    QCOMPARE(pdfText(exported), pdfText(previewPdf));
    for (int p = 0; p < pages; ++p)
        QCOMPARE(words(pdfText(exported, p + 1)), previewWords.at(p));
    QVERIFY(pdfText(exported).contains(QStringLiteral("Diego Rocha")));
}

// A path that cannot be written: a message naming it and why, an existing file at the
// path left as it was, nothing propagating.
void TestExport::unwritablePath_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    const QString missing = m_dir.filePath(QStringLiteral("nao-existe/saida"));
    QTest::newRow("excel, missing folder")
        << 0 << missing + QStringLiteral(".xlsx") << QStringLiteral("a pasta não existe");
    QTest::newRow("pdf, missing folder") << 1 << missing + QStringLiteral(".pdf")
                                         << QStringLiteral("a pasta não existe");
    QDir(m_dir.path()).mkpath(QStringLiteral("pasta.xlsx"));
    QTest::newRow("excel, folder in the way")
        << 0 << m_dir.filePath(QStringLiteral("pasta.xlsx")) << QStringLiteral("o caminho é o de uma pasta");
    QTest::newRow("excel, folder no one writes") << 0 << QStringLiteral("/proc/saida.xlsx") << QString();
}

void TestExport::unwritablePath() {
    QFETCH(int, format);
    QFETCH(QString, path);
    QFETCH(QString, reason);
    Fixture f(db::Engine::SQLite);
    db::Query q;
    Fixture::select(q);
    SalesReport sales;
    auto dialog = openDialog(&q, &sales.report);
    testsupport::MessageRecorder boxes;
    save(*dialog, format, path);
    QCOMPARE(boxes.boxes.size(), 1);
    const app::MessageRecord &m = boxes.boxes.at(0);
    QCOMPARE(m.icon, app::MsgIcon::Warning);
    QVERIFY2(m.text.startsWith(QStringLiteral("Não foi possível gravar o arquivo \"%1\": ").arg(path)),
             qPrintable(m.text));
    QVERIFY2(m.text.contains(reason), qPrintable(m.text));
    QVERIFY(!m.text.contains(QStringLiteral("Office")));
    QVERIFY(QFileInfo(m_dir.path()).isDir());
}

// exportar_relatorio makes the dialog modally with the three values, and frees it (and its
// hidden print window) when it closes.
void TestExport::exportarRelatorioMakesAndFreesDialog() {
    TF_Print_Form5 window;
    SalesReport sales;
    db::Query q;
    struct Seen {
        bool ran = false, modal = false, printWindow = false;
        db::Query *query = nullptr;
        rpt::Report *report = nullptr;
        int columns = 0;
        QString label, title;
    } seen;
    // Creating the dialog lets pending events run, so wait until it is up.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        if (!F_RelatorioExportar || !F_RelatorioExportar->isVisible())
            return;
        poll.stop();
        seen.ran = true;
        seen.modal = F_RelatorioExportar->isModal();
        seen.query = F_RelatorioExportar->Q_Registro;
        seen.report = F_RelatorioExportar->ppRelatorio;
        seen.columns = F_RelatorioExportar->NumeroTotalColunas;
        seen.label = F_RelatorioExportar->Planilha.labels.value(QStringLiteral("X"));
        seen.title = F_RelatorioExportar->windowTitle();
        seen.printWindow = F_Print_Form5 != nullptr;
        F_RelatorioExportar->B_Sair->click();
    });
    poll.start(10);
    forms::XlsxExport how;
    how.labels.insert(QStringLiteral("X"), QStringLiteral("Rótulo"));
    window.exportar_relatorio(&q, &sales.report, 19, how);
    QVERIFY(seen.ran);
    QVERIFY(seen.modal);
    QCOMPARE(seen.query, &q);
    QCOMPARE(seen.report, &sales.report);
    QCOMPARE(seen.columns, 19);
    QCOMPARE(seen.label, QStringLiteral("Rótulo"));
    QCOMPARE(seen.title, QStringLiteral("Exportar"));
    QVERIFY(seen.printWindow);
    QVERIFY(!F_RelatorioExportar);
    QVERIFY(!F_Print_Form5);
}

// The export that types each value by itself: text fields stay text (the code keeps its
// zeros), numbers and dates are numbers and dates in the General and date formats, NULL
// is an empty cell, columns are widened to their contents; the first n fields only when
// asked; ".xlsx" added; an existing file is asked about, and No leaves it.
void TestExport::valueTypedSpreadsheet() {
    QFETCH(db::Engine, engine);
    Fixture f(engine);
    db::Query q;
    Fixture::select(q);
    TF_Print_Form5 print;
    const QString base = m_dir.filePath(QStringLiteral("automacao"));
    QFile::remove(base + QStringLiteral(".xlsx"));
    {
        testsupport::MessageRecorder boxes;
        print.exportar_excel(&q, base, 0);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.at(0).text, QStringLiteral("Relatório exportado com sucesso"));
    }
    const testsupport::XlsxBook book = testsupport::readXlsx(base + QStringLiteral(".xlsx"));
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.sheetNames.size(), 1);
    const XlsxSheet s = book.sheets.at(0);
    QCOMPARE(s.rowCount(), 5);
    checkText(s, 0, 1, QStringLiteral("codigo"));
    checkText(s, 1, 1, QStringLiteral("00123"));
    checkText(s, 3, 1, QStringLiteral("0042"));
    const QString g = QStringLiteral("General");
    checkNumber(s, 1, 0, 1, g);
    checkNumber(s, 1, 3, -1234.56, g);
    checkNumber(s, 2, 3, 0, g);
    QVERIFY(!s.has(3, 3)); // NULL amount: no cell
    checkNumber(s, 1, 5, serial(QDateTime(QDate(2024, 3, 15), QTime(0, 0))), QStringLiteral("dd/mm/yyyy"));
    checkNumber(s, 1, 6, serial(QDateTime(QDate(2024, 3, 15), QTime(13, 45, 30))),
                QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    // "quantidade" (10 characters) wider than the default: header + 3; the amounts' text
    // ("99999999999,99", 14 characters) + 10; the 300-character text to the widest a
    // column may be.
    QVERIFY(qAbs(s.widths.value(4) - 13) < 1);
    QVERIFY(qAbs(s.widths.value(3) - 24) < 1);
    QVERIFY(s.widths.value(2) > 250);

    // The first two fields only; the existing file asked about first.
    {
        testsupport::MessageRecorder boxes(app::BtnNo);
        const QByteArray before = contents(base + QStringLiteral(".xlsx"));
        print.exportar_excel(&q, base + QStringLiteral(".xlsx"), 2);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.at(0).icon, app::MsgIcon::Warning);
        QCOMPARE(contents(base + QStringLiteral(".xlsx")), before);
    }
    {
        testsupport::MessageRecorder boxes(app::BtnYes);
        print.exportar_excel(&q, base + QStringLiteral(".XLSX"), 2);
    }
    const XlsxSheet two = testsupport::readXlsx(base + QStringLiteral(".XLSX")).sheets.value(0);
    QCOMPARE(two.rowCount(), 5);
    for (auto it = two.cells.constBegin(); it != two.cells.constEnd(); ++it)
        QVERIFY(it.key().second < 2);
}

// LibreOffice converts the exported workbook to CSV (cells as shown): its lines are the
// header and the rows of the query, amounts and dates in their formats.
void TestExport::spreadsheetProgramReadsIt() {
    QFETCH(db::Engine, engine);
    const QString soffice = testsupport::findSoffice();
    if (soffice.isEmpty()) {
        if (testsupport::sofficeRequired())
            QFAIL("soffice (libreoffice-calc-nogui) is required here but not installed");
        QSKIP("soffice (libreoffice-calc-nogui) is not installed");
    }
    Fixture f(engine);
    db::Query q;
    Fixture::select(q);
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("planilha.xlsx"));
    QVERIFY(forms::exportQueryToXlsx(q, xlsx));

    QString error;
    const QByteArray csv = testsupport::officeCsv(soffice, xlsx, &error);
    QVERIFY2(!csv.isEmpty(), qPrintable(error));
    const QStringList lines = QString::fromUtf8(csv).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    // The rows as the formats show them (this locale: "," groups thousands, "." decimals).
    QStringList expected;
    expected << QStringLiteral("id,codigo,descricao,valor,quantidade,data,momento");
    db::Query rows;
    Fixture::select(rows);
    rows.open();
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    for (; !rows.eof(); rows.next()) {
        QStringList fields;
        for (int c = 0; c < rows.fieldCount(); ++c) {
            const db::Field field = rows.field(c);
            QString text;
            switch (field.type()) {
            case db::FieldType::Float: // as the report prints amounts, a negative in parentheses
                text = en.toString(std::fabs(field.asFloat()), 'f', 2);
                if (field.asFloat() < 0)
                    text = QLatin1Char('(') + text + QLatin1Char(')');
                break;
            case db::FieldType::Integer:
                text = field.isNull() ? QStringLiteral("0") : QString::number(field.asInteger());
                break;
            case db::FieldType::DateTime:
                if (!field.isNull())
                    text = field.asDateTime().time() == QTime(0, 0)
                               ? field.asDateTime().toString(QStringLiteral("dd/MM/yyyy"))
                               : field.asDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
                break;
            default: text = field.asString(); break;
            }
            fields << text;
        }
        expected << fields.join(QLatin1Char('\u0001'));
    }
    QCOMPARE(lines.size(), expected.size());
    QCOMPARE(lines.at(0).trimmed(), expected.at(0));
    for (int i = 1; i < lines.size(); ++i)
        QCOMPARE(csvFields(lines.at(i).trimmed()).join(QLatin1Char('\u0001')), expected.at(i));
}

// The bank movement report's own query over the demo data, as a report window or a batch
// run would export it: nineteen columns, one row per movement, the amounts as numbers whose
// sums are the query's to the cent.
void TestExport::reportQueryRows() {
    QFETCH(db::Engine, engine);
    auto host = TestDb::create(engine, true);
    auto database = host->adoptInto();
    const QStringList amounts = {QStringLiteral("VALOR_DEBITO"), QStringLiteral("VALOR_CREDITO"),
                                 QStringLiteral("VALOR")};
    auto open = [](db::Query &q) {
        data::useStatement(q, reports::nomeConsultaRelatorio());
        reports::vincularParametros(q, reports::FiltrosRelatorio(), false);
    };

    // What the query holds: its rows and the sums of its amounts in cents.
    db::Query check;
    open(check);
    check.setUnidirectional(true);
    check.open();
    QCOMPARE(check.fieldCount(), 19);
    QStringList names = check.fieldNames();
    QList<int> amountColumns;
    for (const QString &a : amounts)
        amountColumns << check.fieldIndex(a);
    qint64 rows = 0;
    QList<qint64> sums(amounts.size(), 0);
    for (; !check.eof(); check.next(), ++rows)
        for (int k = 0; k < amounts.size(); ++k)
            sums[k] += qRound64(check.field(amountColumns.at(k)).asFloat() * 100);
    check.close();
    QVERIFY(rows > 0);

    db::Query q;
    open(q);
    forms::XlsxExport how;
    for (const QString &a : amounts)
        how.types.insert(a, rpt::ColumnType::Number);
    const QString path = m_dir.filePath(QStringLiteral("movimentos.xlsx"));
    QVERIFY(forms::exportQueryToXlsx(q, path, how));
    const XlsxSheet s = testsupport::readXlsx(path).sheets.value(0);
    QCOMPARE(s.rowCount(), int(rows) + 1);
    for (int c = 0; c < 19; ++c)
        checkText(s, 0, c, names.at(c));
    for (int k = 0; k < amounts.size(); ++k) {
        qint64 sum = 0;
        for (int r = 1; r <= rows; ++r) {
            const XlsxCell cell = s.at(r, amountColumns.at(k));
            QCOMPARE(int(cell.kind), int(XlsxCell::Number));
            QCOMPARE(cell.format, QStringLiteral("#,##0.00;(#,##0.00)"));
            sum += qRound64(cell.number * 100);
        }
        QCOMPARE(sum, sums.at(k));
    }
    database.reset();
}

QTEST_MAIN(TestExport)
#include "tst_export.moc"
