// The engine's exporters: how the spreadsheet exporter types each cell (by column and by
// value), what it does with values a cell cannot hold, column widths, and the file
// handling every exporter shares: a failed or cancelled export leaves the target as it was
// and nothing half-written beside it; a replaced file keeps its permissions and its link.
#include "common/variant.h"
#include "engine/exporters/outputfile.h"
#include "engine/exporters/pdfexporter.h"
#include "engine/exporters/xlsxexporter.h"
#include "engine/report.h"
#include "tests/support/xlsxread.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using testsupport::XlsxCell;

namespace {

// Rows held in memory; a value that is an rpt::Error name ("throw") makes value() throw.
class Rows : public rpt::RowSource {
public:
    QStringList names;
    QList<rpt::ColumnType> types;
    QList<QList<QVariant>> rows;
    int throwAtRow = -1;

    void open() override { m_i = 0; }
    bool atEnd() const override { return m_i >= rows.size(); }
    void next() override { ++m_i; }
    int columnCount() const override { return int(names.size()); }
    QString columnName(int c) const override { return names.at(c); }
    rpt::ColumnType columnType(int c) const override { return types.at(c); }
    QVariant value(int c) const override {
        if (m_i == throwAtRow)
            throw rpt::Error(QStringLiteral("a leitura falhou"));
        return rows.at(m_i).value(c);
    }

private:
    int m_i = 0;
};

Rows oneCell(rpt::ColumnType type, const QVariant &value) {
    Rows r;
    r.names = {QStringLiteral("Coluna")};
    r.types = {type};
    r.rows = {{value}};
    return r;
}

QByteArray contents(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Files of a folder other than the ones named (the temporary files an export leaves).
QStringList leftovers(const QString &dir, const QStringList &known) {
    QStringList out;
    for (const QString &f : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (!known.contains(f))
            out << f;
    return out;
}

const QString kNumber = QStringLiteral("#,##0.00;(#,##0.00)");
const QString kInteger = QStringLiteral("0");
const QString kDate = QStringLiteral("dd/mm/yyyy");
const QString kDateTime = QStringLiteral("dd/mm/yyyy hh:mm:ss");
const QString kGeneral = QStringLiteral("General");

} // namespace

Q_DECLARE_METATYPE(rpt::ColumnType)
Q_DECLARE_METATYPE(rpt::XlsxExporter::Typing)

class TestExporters : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cells_data();
    void cells();
    void byValueWidensColumns();
    void longTextCutToACell();
    void failureLeavesTargetIntact_data();
    void failureLeavesTargetIntact();
    void unwritableFolder();
    void numbersWhateverTheLocale();
    void fileSizeLimit();
    void replacedFileKeepsModeAndLink();
    void pdfPagesAndKinds();

private:
    QTemporaryDir m_dir;
};

void TestExporters::initTestCase() {
    QVERIFY(m_dir.isValid());
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

// One cell: the column's type, the value, the typing; what a spreadsheet reads back
// (kind, text or number, number format), or no cell at all.
void TestExporters::cells_data() {
    QTest::addColumn<rpt::XlsxExporter::Typing>("typing");
    QTest::addColumn<rpt::ColumnType>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("expected"); // a double for numbers, a text for texts
    QTest::addColumn<QString>("format");

    using T = rpt::ColumnType;
    const auto col = rpt::XlsxExporter::Typing::ByColumn;
    const auto val = rpt::XlsxExporter::Typing::ByValue;
    const int N = XlsxCell::Number, S = XlsxCell::Text;
    const QString accented = QStringLiteral("Conciliação bancária: ções, à vista, São João, Ñandú");
    const QString long300 = QString(QStringLiteral("Movimento bancário ")).repeated(16).left(300);
    const QVariant null = app::nullVariant();
    const double mar15 = 45366; // 15/03/2024
    const double mar15t = 45366 + (13 * 3600 + 45 * 60 + 30) / 86400.0;

    QTest::newRow("number negative") << col << T::Number << QVariant(-1234.56) << true << N << QVariant(-1234.56)
                                     << kNumber;
    QTest::newRow("number zero") << col << T::Number << QVariant(0.0) << true << N << QVariant(0.0) << kNumber;
    QTest::newRow("number null reads 0") << col << T::Number << null << true << N << QVariant(0.0) << kNumber;
    QTest::newRow("number currency") << col << T::Number << app::currencyVariant(app::Currency{-12345678}) << true << N
                                     << QVariant(-1234.5678) << kNumber;
    QTest::newRow("number stored as text")
        << col << T::Number << QVariant(QStringLiteral("12.5")) << true << N << QVariant(12.5) << kNumber;
    QTest::newRow("number column, not a number") << col << T::Number << QVariant(QStringLiteral("n/d")) << true << S
                                                 << QVariant(QStringLiteral("n/d")) << kGeneral;
    QTest::newRow("number NaN as text") << col << T::Number << QVariant(std::nan("")) << true << S
                                        << QVariant(app::toText(QVariant(std::nan("")))) << kGeneral;
    QTest::newRow("integer") << col << T::Integer << QVariant(qint64(42)) << true << N << QVariant(42.0) << kInteger;
    QTest::newRow("integer null reads 0") << col << T::Integer << null << true << N << QVariant(0.0) << kInteger;
    QTest::newRow("integer beyond 2^53 as text") << col << T::Integer << QVariant(qint64(9007199254740993LL)) << true
                                                 << S << QVariant(QStringLiteral("9007199254740993")) << kGeneral;
    QTest::newRow("integer column, a fraction")
        << col << T::Integer << QVariant(2.5) << true << N << QVariant(2.5) << kGeneral;
    QTest::newRow("date") << col << T::DateTime << QVariant(QDateTime(QDate(2024, 3, 15), QTime(0, 0))) << true << N
                          << QVariant(mar15) << kDate;
    QTest::newRow("date only") << col << T::DateTime << QVariant(QDate(2024, 3, 15)) << true << N << QVariant(mar15)
                               << kDate;
    QTest::newRow("date-time") << col << T::DateTime << QVariant(QDateTime(QDate(2024, 3, 15), QTime(13, 45, 30)))
                               << true << N << QVariant(mar15t) << kDateTime;
    QTest::newRow("date null is empty") << col << T::DateTime << null << false << 0 << QVariant() << QString();
    QTest::newRow("date before 1900 as text")
        << col << T::DateTime << QVariant(QDateTime(QDate(1850, 1, 2), QTime(0, 0))) << true << S
        << QVariant(QStringLiteral("02/01/1850")) << kGeneral;
    QTest::newRow("text code keeps zeros") << col << T::Text << QVariant(QStringLiteral("00123")) << true << S
                                           << QVariant(QStringLiteral("00123")) << kGeneral;
    QTest::newRow("text accented") << col << T::Text << QVariant(accented) << true << S << QVariant(accented)
                                   << kGeneral;
    QTest::newRow("text 300 characters") << col << T::Text << QVariant(long300) << true << S << QVariant(long300)
                                         << kGeneral;
    QTest::newRow("text with escape look-alike") << col << T::Text << QVariant(QStringLiteral("A_x0041_B")) << true << S
                                                 << QVariant(QStringLiteral("A_x0041_B")) << kGeneral;
    QTest::newRow("text with control character") << col << T::Text
                                                 << QVariant(QStringLiteral("a\x01"
                                                                            "b\tc\nd"))
                                                 << true << S
                                                 << QVariant(QStringLiteral("a\x01"
                                                                            "b\tc\nd"))
                                                 << kGeneral;
    QTest::newRow("text null is empty") << col << T::Text << null << false << 0 << QVariant() << QString();

    QTest::newRow("by value: text code keeps zeros") << val << T::Text << QVariant(QStringLiteral("00123")) << true << S
                                                     << QVariant(QStringLiteral("00123")) << kGeneral;
    QTest::newRow("by value: text that reads as a date stays text")
        << val << T::Text << QVariant(QStringLiteral("15/03/2024")) << true << S
        << QVariant(QStringLiteral("15/03/2024")) << kGeneral;
    QTest::newRow("by value: number") << val << T::Number << QVariant(-1234.56) << true << N << QVariant(-1234.56)
                                      << kGeneral;
    QTest::newRow("by value: zero") << val << T::Integer << QVariant(qint64(0)) << true << N << QVariant(0.0)
                                    << kGeneral;
    QTest::newRow("by value: number null is empty")
        << val << T::Number << null << false << 0 << QVariant() << QString();
    QTest::newRow("by value: number as locale text")
        << val << T::Number << QVariant(QStringLiteral("1234,5")) << true << N << QVariant(1234.5) << kGeneral;
    QTest::newRow("by value: date") << val << T::DateTime << QVariant(QDateTime(QDate(2024, 3, 15), QTime(0, 0)))
                                    << true << N << QVariant(mar15) << kDate;
    QTest::newRow("by value: date as text") << val << T::DateTime << QVariant(QStringLiteral("15/03/2024 13:45:30"))
                                            << true << N << QVariant(mar15t) << kDateTime;
    QTest::newRow("by value: other text") << val << T::Integer << QVariant(QStringLiteral("n/d")) << true << S
                                          << QVariant(QStringLiteral("n/d")) << kGeneral;
}

void TestExporters::cells() {
    QFETCH(rpt::XlsxExporter::Typing, typing);
    QFETCH(rpt::ColumnType, type);
    QFETCH(QVariant, value);
    QFETCH(bool, present);
    QFETCH(int, kind);
    QFETCH(QVariant, expected);
    QFETCH(QString, format);

    Rows rows = oneCell(type, value);
    rpt::XlsxExporter::Options o;
    o.sheetName = QStringLiteral("Relatório");
    o.typing = typing;
    o.locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
    rpt::XlsxExporter xlsx(o);
    const QString path = m_dir.filePath(QStringLiteral("cell.xlsx"));
    QVERIFY(rpt::exportRows(xlsx, rows, path));

    const testsupport::XlsxBook book = testsupport::readXlsx(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.sheetNames, QStringList{QStringLiteral("Relatório")});
    const testsupport::XlsxSheet &sheet = book.sheets.at(0);
    QCOMPARE(sheet.at(0, 0).text, QStringLiteral("Coluna"));
    QCOMPARE(sheet.has(1, 0), present);
    if (!present)
        return;
    const XlsxCell cell = sheet.at(1, 0);
    QCOMPARE(int(cell.kind), kind);
    if (kind == XlsxCell::Number)
        QVERIFY2(std::fabs(cell.number - expected.toDouble()) < 1e-9,
                 qPrintable(QStringLiteral("%1 != %2").arg(cell.text).arg(expected.toDouble(), 0, 'g', 17)));
    else
        QCOMPARE(cell.text, expected.toString());
    QCOMPARE(cell.format, format);
}

// By value, a column is widened to its header (+3) and to its widest value (+10) when
// these pass the default width; a column of short header and values keeps the default.
void TestExporters::byValueWidensColumns() {
    Rows rows;
    rows.names = {QStringLiteral("Descrição"), QStringLiteral("A"), QStringLiteral("Nota")};
    rows.types = {rpt::ColumnType::Text, rpt::ColumnType::Integer, rpt::ColumnType::Text};
    rows.rows = {{QStringLiteral("curta"), qint64(1), app::nullVariant()},
                 {QStringLiteral("uma descrição de vinte e seis"), qint64(2), QStringLiteral("ok")}};
    rpt::XlsxExporter::Options o;
    o.typing = rpt::XlsxExporter::Typing::ByValue;
    rpt::XlsxExporter xlsx(o);
    const QString path = m_dir.filePath(QStringLiteral("widths.xlsx"));
    QVERIFY(rpt::exportRows(xlsx, rows, path));
    const testsupport::XlsxSheet sheet = testsupport::readXlsx(path).sheets.value(0);
    QVERIFY(sheet.widths.contains(0));
    QVERIFY(qAbs(sheet.widths.value(0) - (29 + 10)) < 1.0); // the widest value, 29 characters
    QVERIFY(!sheet.widths.contains(1));
    QVERIFY(!sheet.widths.contains(2));
    QCOMPARE(sheet.rowCount(), 3);
}

// A text longer than a cell holds is cut to the cell's limit, not refused.
void TestExporters::longTextCutToACell() {
    const QString text = QString(40000, QLatin1Char('x'));
    Rows rows = oneCell(rpt::ColumnType::Text, text);
    rpt::XlsxExporter xlsx;
    const QString path = m_dir.filePath(QStringLiteral("long.xlsx"));
    QVERIFY(rpt::exportRows(xlsx, rows, path));
    QCOMPARE(testsupport::readXlsx(path).sheets.value(0).at(1, 0).text.size(),
             qsizetype(rpt::XlsxExporter::maxCellText));
}

// What can go wrong while an export runs: the target's folder missing, a file where the
// folder should be, a folder where the file should be, the source failing half-way, the
// user cancelling. In every case the target stays as it was and no temporary file is left.
void TestExporters::failureLeavesTargetIntact_data() {
    QTest::addColumn<QString>("target");  // relative to a fresh folder
    QTest::addColumn<QString>("outcome"); // "file error", "source error", "cancelled"
    QTest::newRow("missing folder") << QStringLiteral("nao/existe/saida.xlsx") << QStringLiteral("file error");
    QTest::newRow("file in the folder's place")
        << QStringLiteral("antigo.xlsx/saida.xlsx") << QStringLiteral("file error");
    QTest::newRow("folder in the file's place") << QStringLiteral("pasta") << QStringLiteral("file error");
    QTest::newRow("source fails half-way") << QStringLiteral("antigo.xlsx") << QStringLiteral("source error");
    QTest::newRow("cancelled") << QStringLiteral("antigo.xlsx") << QStringLiteral("cancelled");
}

void TestExporters::failureLeavesTargetIntact() {
    QFETCH(QString, target);
    QFETCH(QString, outcome);
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("antigo.xlsx"));
    {
        QFile f(old);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("o arquivo de antes");
    }
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pasta")));

    Rows rows;
    rows.names = {QStringLiteral("N")};
    rows.types = {rpt::ColumnType::Integer};
    for (int i = 0; i < 2000; ++i)
        rows.rows.append(QList<QVariant>{qint64(i)});
    if (outcome == QLatin1String("source error"))
        rows.throwAtRow = 1500;
    rpt::ExportProgressFn progress;
    int calls = 0;
    if (outcome == QLatin1String("cancelled"))
        progress = [&calls](const rpt::ExportProgress &p) {
            ++calls;
            return p.done < 1024;
        };

    rpt::XlsxExporter xlsx;
    const QString path = dir.filePath(target);
    QString error;
    bool result = true;
    try {
        result = rpt::exportRows(xlsx, rows, path, progress);
    } catch (const rpt::FileError &e) {
        error = QStringLiteral("file error");
        QVERIFY2(e.message().contains(path), qPrintable(e.message())); // names the path the user gave
    } catch (const rpt::Error &) {
        error = QStringLiteral("source error");
    }
    if (outcome == QLatin1String("cancelled")) {
        QVERIFY(error.isEmpty());
        QCOMPARE(result, false);
        QVERIFY(calls >= 4);
    } else {
        QCOMPARE(error, outcome);
    }
    QCOMPARE(contents(old), QByteArray("o arquivo de antes"));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("pasta"))).isDir());
    QCOMPARE(leftovers(dir.path(), {QStringLiteral("antigo.xlsx")}), QStringList());
}

// Under a locale with a decimal comma (the C library's, as a Brazilian workstation sets it)
// the sheet's numbers are still XML numbers: amounts, dates with a time of day and column
// widths read back as written (the reader refuses any other form); the thread's locale is
// the same afterwards.
void TestExporters::numbersWhateverTheLocale() {
    if (!std::setlocale(LC_ALL, "pt_BR.UTF-8"))
        QSKIP("the locale pt_BR.UTF-8 is not installed");
    const auto back = qScopeGuard([] { std::setlocale(LC_ALL, "C"); });
    QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray(","));
    Rows rows;
    rows.names = {QStringLiteral("Valor"), QStringLiteral("Data"), QStringLiteral("Descrição longa da coluna")};
    rows.types = {rpt::ColumnType::Number, rpt::ColumnType::DateTime, rpt::ColumnType::Text};
    rows.rows = {{50.01, QDateTime(QDate(2026, 10, 16), QTime(10, 0)), QStringLiteral("x")},
                 {-1234.5, QDateTime(QDate(2026, 10, 17), QTime(0, 0)), QStringLiteral("y")}};
    rpt::XlsxExporter xlsx;
    const QString path = m_dir.filePath(QStringLiteral("locale.xlsx"));
    QVERIFY(rpt::exportRows(xlsx, rows, path));
    QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray(","));

    const testsupport::XlsxBook book = testsupport::readXlsx(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    const testsupport::XlsxSheet &sheet = book.sheets.at(0);
    QCOMPARE(sheet.at(1, 0).number, 50.01);
    QCOMPARE(sheet.at(2, 0).number, -1234.5);
    QCOMPARE(testsupport::excelSerialText(sheet.at(1, 1).number), QStringLiteral("16/10/2026 10:00:00"));
    QCOMPARE(testsupport::excelSerialText(sheet.at(2, 1).number), QStringLiteral("17/10/2026"));
    QVERIFY(sheet.widths.value(2) > 20 && sheet.widths.value(2) != std::trunc(sheet.widths.value(2)));
}

// A limit to the size of the files the process writes, reached while the spreadsheet is
// written: by its rows, or only by the writer's own copy of them when it assembles the
// workbook (the workbook itself, compressed, would fit). Either way the export fails with
// the system's reason or a failed write, the file already there stays as it was, and
// nothing is left beside it.
void TestExporters::fileSizeLimit() {
    Rows rows;
    rows.names = {QStringLiteral("N"), QStringLiteral("Texto")};
    rows.types = {rpt::ColumnType::Integer, rpt::ColumnType::Text};
    for (int i = 0; i < 20000; ++i)
        rows.rows.append(QList<QVariant>{qint64(i), QStringLiteral("linha %1 de um relatório longo").arg(i)});
    rpt::XlsxExporter xlsx;
    QTemporaryDir dir;
    const QString whole = dir.filePath(QStringLiteral("inteiro.xlsx"));
    QVERIFY(rpt::exportRows(xlsx, rows, whole));
    const qint64 size = QFileInfo(whole).size();
    QProcess unzip; // the worksheet's part as the writer assembled it from the rows
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), whole, QStringLiteral("xl/worksheets/sheet1.xml")});
    QVERIFY(unzip.waitForFinished(60000));
    const qint64 sheet = unzip.readAllStandardOutput().size();
    QVERIFY(sheet > size * 4);
    QVERIFY(QFile::remove(whole));

    // The rows fit under the last limit, the part assembled from them (its head and tail
    // besides the rows) does not: only the writer's own copy is cut short.
    for (const rlim_t limit : {rlim_t(size * 2), rlim_t(size / 2), rlim_t(sheet - 10)}) {
        const QString old = dir.filePath(QStringLiteral("antigo.xlsx"));
        {
            QFile f(old);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("o arquivo de antes");
        }
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = limit;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        QString error;
        try {
            rpt::exportRows(xlsx, rows, old);
        } catch (const rpt::FileError &e) {
            error = e.reason();
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, handler);
        QVERIFY2(error == rpt::fileErrorReason(EFBIG) || error == rpt::writeErrorReason(0),
                 qPrintable(QStringLiteral("limit %1: \"%2\"").arg(qulonglong(limit)).arg(error)));
        QCOMPARE(contents(old), QByteArray("o arquivo de antes"));
        QCOMPARE(leftovers(dir.path(), {QStringLiteral("antigo.xlsx")}), QStringList());
    }
}

// A folder no one may write in (even the superuser): the message names the file.
void TestExporters::unwritableFolder() {
    Rows rows = oneCell(rpt::ColumnType::Integer, qint64(1));
    rpt::XlsxExporter xlsx;
    const QString path = QStringLiteral("/proc/mb-export-test.xlsx");
    QVERIFY_THROWS_EXCEPTION(rpt::FileError, rpt::exportRows(xlsx, rows, path));
    try {
        rpt::exportRows(xlsx, rows, path);
    } catch (const rpt::FileError &e) {
        QCOMPARE(e.path(), path);
        QVERIFY(e.message().startsWith(QStringLiteral("Não foi possível gravar o arquivo \"%1\"").arg(path)));
    }
}

// Replacing a file keeps its permissions; a link keeps being a link to the new contents.
void TestExporters::replacedFileKeepsModeAndLink() {
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.xlsx"));
    const QString link = dir.filePath(QStringLiteral("atalho.xlsx"));
    {
        QFile f(real);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QVERIFY(::chmod(QFile::encodeName(real).constData(), 0640) == 0);
    QVERIFY(QFile::link(real, link));

    Rows rows = oneCell(rpt::ColumnType::Integer, qint64(7));
    rpt::XlsxExporter xlsx;
    QVERIFY(rpt::exportRows(xlsx, rows, link));
    QVERIFY(QFileInfo(link).isSymLink());
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(real).constData(), &st) == 0);
    QCOMPARE(int(st.st_mode & 0777), 0640);
    QCOMPARE(testsupport::readXlsx(real).sheets.value(0).at(1, 0).number, 7.0);
    QCOMPARE(leftovers(dir.path(), {QStringLiteral("real.xlsx"), QStringLiteral("atalho.xlsx")}), QStringList());

    // A new file gets what the umask gives a new file.
    const mode_t mask = ::umask(022);
    const QString fresh = dir.filePath(QStringLiteral("novo.xlsx"));
    QVERIFY(rpt::exportRows(xlsx, rows, fresh));
    ::umask(mask);
    QVERIFY(::stat(QFile::encodeName(fresh).constData(), &st) == 0);
    QCOMPARE(int(st.st_mode & 0777), 0644);
}

// The PDF exporter writes pages and takes no rows; the spreadsheet one takes no pages. A
// cancelled PDF leaves nothing.
void TestExporters::pdfPagesAndKinds() {
    rpt::Report report;
    report.loadLayoutData(R"J({"name": "p", "bands": [
        {"type": "detail", "height": 100, "items": [{"type": "dbText", "field": "N", "width": 40}]}]})J");
    rpt::MemoryPipeline pipe({QStringLiteral("N")});
    for (int i = 1; i <= 5; ++i)
        pipe.addRow({QStringLiteral("linha %1").arg(i)});
    report.setPipeline(&pipe);
    QVERIFY(report.generate());
    QVERIFY(report.pageCount() >= 2);

    rpt::PdfExporter pdf(QStringLiteral("Teste"));
    const QString path = m_dir.filePath(QStringLiteral("paginas.pdf"));
    int pages = 0;
    QVERIFY(rpt::exportPages(pdf, report.document(), path, [&pages](const rpt::ExportProgress &p) {
        pages = int(p.done);
        return true;
    }));
    QCOMPARE(pages, report.pageCount());
    QVERIFY(contents(path).startsWith("%PDF"));

    const QString cancelled = m_dir.filePath(QStringLiteral("cancelado.pdf"));
    QVERIFY(!rpt::exportPages(pdf, report.document(), cancelled, [](const rpt::ExportProgress &) { return false; }));
    QVERIFY(!QFileInfo::exists(cancelled));

    Rows rows = oneCell(rpt::ColumnType::Integer, qint64(1));
    QVERIFY_THROWS_EXCEPTION(rpt::Error, rpt::exportRows(pdf, rows, m_dir.filePath(QStringLiteral("x.pdf"))));
    rpt::XlsxExporter xlsx;
    QVERIFY_THROWS_EXCEPTION(rpt::Error,
                             rpt::exportPages(xlsx, report.document(), m_dir.filePath(QStringLiteral("x.xlsx"))));
    // Hidden temporary files would show here; the visible ones are the exports made.
    QCOMPARE(leftovers(m_dir.path(), QDir(m_dir.path()).entryList(QDir::Files)), QStringList());
}

QTEST_MAIN(TestExporters)
#include "tst_exporters.moc"
