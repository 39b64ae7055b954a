// The report engine: display formats, exact totals, group breaks, page overflow, progress
// and cancellation, layout faults, and a sample sales list rendered to PDF and read back
// with pdftotext.
#include "engine/format/amount.h"
#include "engine/format/displayformat.h"
#include "engine/report.h"
#include "tests/engine/salesdata.h"

#include <QFontInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using rpt::Report;

namespace {

// Whether "Arial" resolves to Arial or its metric twin; layouts measured with another font
// wrap differently, so assertions on line counts are skipped then.
bool arialResolves() {
    const QString family = QFontInfo(QFont(QStringLiteral("Arial"))).family();
    return family == QLatin1String("Arial") || family == QLatin1String("Liberation Sans");
}

// Texts of a prepared page as printed (late-bound texts resolved), with their rectangles.
struct PageText {
    QString text;
    QRectF rect;
};
QList<PageText> texts(const Report &r, int page) {
    QList<PageText> out;
    for (const rpt::Primitive &p : r.document().pages.at(size_t(page)).prims)
        if (p.kind == rpt::PrimKind::Text)
            out.push_back({r.document().textOf(p, page), p.rect});
    return out;
}
QStringList allTexts(const Report &r) {
    QStringList out;
    for (int i = 0; i < r.pageCount(); ++i)
        for (const PageText &t : texts(r, i))
            out << t.text;
    return out;
}

// An amount in cents as the layouts print it under a Brazilian locale.
QString brl(qint64 cents) {
    const qint64 a = cents < 0 ? -cents : cents;
    QString ip = QString::number(a / 100);
    for (int i = int(ip.size()) - 3; i > 0; i -= 3)
        ip.insert(i, QLatin1Char('.'));
    const QString s = ip + QLatin1Char(',') + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
    return cents < 0 ? QLatin1Char('(') + s + QLatin1Char(')') : s;
}

// A minimal layout around one detail band and a summary, for the small cases.
QByteArray layout(const QString &groups, const QString &bands, const QString &page = QString()) {
    return QStringLiteral(R"J({"name": "t", %1 "groups": [%2], "bands": [%3]})J")
        .arg(page.isEmpty() ? QString() : page + QLatin1Char(','), groups, bands)
        .toUtf8();
}

// Rows made on the fly, one at a time: a pipeline that could not hold its rows.
class CountingPipeline : public rpt::DataPipeline {
public:
    explicit CountingPipeline(qint64 n) : m_n(n) {}
    void open() override {
        m_i = 0;
        ++opens;
    }
    bool eof() const override { return m_i >= m_n; }
    void next() override {
        ++m_i;
        ++nexts;
    }
    QStringList fieldNames() const override { return {"GRUPO", "VALOR", "TEXTO"}; }
    QVariant value(int f) const override {
        switch (f) {
        case 0: return m_i / 1000;
        case 1: return 0.01 * double(m_i % 7);
        default: return QStringLiteral("Linha %1").arg(m_i);
        }
    }
    qint64 recordCountHint() const override { return m_n; }
    int opens = 0;
    qint64 nexts = 0;

private:
    qint64 m_n, m_i = 0;
};

// One pdftotext word.
struct Word {
    int page;
    QString text;
    double xMin, yMin, xMax, yMax;
};

// The words pdftotext -bbox reads from a PDF (coordinates in points from the top-left).
QList<Word> pdfWords(const QString &pdf) {
    QProcess proc;
    proc.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!proc.waitForFinished(-1) || proc.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(proc.readAllStandardOutput());
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page width|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Word> words;
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1).isEmpty()) {
            ++page;
            continue;
        }
        QString t = m.captured(5);
        t.replace(QLatin1String("&amp;"), QLatin1String("&")).replace(QLatin1String("&lt;"), QLatin1String("<"));
        words.push_back({page, t, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble()});
    }
    return words;
}

} // namespace

class TestEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void formatNumber_data();
    void formatNumber();
    void exactTotals();
    void groupsRestartAndFootersShowTheirGroup();
    void hiddenBandsKeepTotals();
    void fieldNamesFollowTheirItems();
    void memoStretchesAndOverflowsPages();
    void progressAndCancel();
    void streamsManyRowsOnce();
    void handlerErrorDropsPages();
    void layoutFaults_data();
    void layoutFaults();
    void sampleReportPdf();
    void figuresAreNeverCut_data();
    void figuresAreNeverCut();
    void pageNumberStaysInItsBox();
    void valueFormatterAgrees();
    void realAmountsReadAsTheirText();
};

void TestEngine::initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

void TestEngine::formatNumber_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    const QString money = QStringLiteral("#,0.00;(#,0.00)");
    QTest::newRow("grouped") << QVariant(1234567.5) << money << "C"
                             << "1,234,567.50";
    QTest::newRow("negative in parentheses") << QVariant(-1234.5) << money << "C"
                                             << "(1,234.50)";
    QTest::newRow("zero") << QVariant(0.0) << money << "C"
                          << "0.00";
    QTest::newRow("negative rounding to zero") << QVariant(-0.004) << money << "C"
                                               << "0.00";
    // 1.005 and 2.675 are just below the half in binary; decimal rounding goes up.
    QTest::newRow("decimal half 1.005") << QVariant(1.005) << money << "C"
                                        << "1.01";
    QTest::newRow("decimal half 2.675") << QVariant(2.675) << money << "C"
                                        << "2.68";
    QTest::newRow("negative half") << QVariant(-2.675) << money << "C"
                                   << "(2.68)";
    QTest::newRow("brazilian") << QVariant(1234567.891) << money << "pt_BR"
                               << "1.234.567,89";
    QTest::newRow("currency exact") << app::currencyVariant(app::Currency{999999999999990001LL}) << money << "pt_BR"
                                    << "99.999.999.999.999,00";
    QTest::newRow("numeric text") << QVariant(QStringLiteral("-1234.5")) << money << "C"
                                  << "(1,234.50)";
    QTest::newRow("integer") << QVariant(42) << money << "C"
                             << "42.00";
    QTest::newRow("one section negative") << QVariant(-5) << "#,0.00"
                                          << "C"
                                          << "-5.00";
    QTest::newRow("zero section") << QVariant(0) << "#,0.00;-#,0.00;'zero'"
                                  << "C"
                                  << "zero";
    QTest::newRow("optional decimals") << QVariant(1.5) << "0.0#"
                                       << "C"
                                       << "1.5";
    QTest::newRow("optional decimals rounded") << QVariant(1.257) << "0.0#"
                                               << "C"
                                               << "1.26";
    QTest::newRow("no integer digit") << QVariant(0.5) << "#.##"
                                      << "C"
                                      << ".5";
    QTest::newRow("prefix and suffix") << QVariant(1234.5) << "R$ #,0.00 \"un\""
                                       << "pt_BR"
                                       << "R$ 1.234,50 un";
    QTest::newRow("leading zeros") << QVariant(7) << "000"
                                   << "C"
                                   << "007";
}

void TestEngine::formatNumber() {
    QFETCH(QVariant, value);
    QFETCH(QString, picture);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QCOMPARE(rpt::formatNumber(value, picture, QLocale(locale)), expected);
}

// Sums are exact decimals: amounts near the top of numeric(15,2) summed a thousand times
// keep their cents (a double loses them past 2^53 cents), and a balance of equal sums
// reached by different additions is exactly zero.
void TestEngine::exactTotals() {
    Report r;
    r.loadLayoutData(layout(QString(), QStringLiteral(R"J(
        {"type": "detail", "height": 4},
        {"type": "summary", "name": "sum", "height": 5, "items": [
          {"type": "dbCalc", "name": "total", "field": "V", "format": "#,0.00;(#,0.00)", "width": 60},
          {"type": "dbCalc", "name": "debit", "field": "D", "left": 70, "width": 30},
          {"type": "dbCalc", "name": "credit", "field": "C", "left": 100, "width": 30},
          {"type": "variable", "name": "balance", "dataType": "currency", "format": "#,0.00;(#,0.00)",
           "left": 140, "width": 30}]})J")));
    rpt::MemoryPipeline pipe({"V", "D", "C"});
    for (int i = 0; i < 1000; ++i)
        pipe.addRow({99999999999.99, i == 0 ? 0.1 : (i == 1 ? 0.2 : 0.0), i == 2 ? 0.3 : 0.0});
    pipe.addRow({0.01, 0.0, 0.0});
    r.setPipeline(&pipe);
    r.onBandBeforePrint("sum", [&r] {
        r.item("balance")->setValue(
            rpt::currencyVariant(app::Currency{r.item("credit")->amount().scaled - r.item("debit")->amount().scaled}));
    });
    QVERIFY(r.generate());
    QCOMPARE(r.item("total")->amount().scaled, 999999999999900100LL);
    QCOMPARE(r.item("debit")->amount().scaled, 3000LL);
    QCOMPARE(r.item("balance")->amount().scaled, 0LL);
    const QStringList t = allTexts(r);
    QVERIFY2(t.contains(QStringLiteral("99.999.999.999.990,01")), qPrintable(t.join(" | ")));
    QVERIFY(t.contains(QStringLiteral("0,00"))); // the balance: neither "(0,00)" nor "-0,00"
}

// Two break levels: each footer shows the sums of its own group only, restarting at the
// break, and the fields of its group's last row (not the row that caused the break).
void TestEngine::groupsRestartAndFootersShowTheirGroup() {
    Report r;
    r.loadLayoutData(
        layout(QStringLiteral(R"J({"name": "g1", "field": "A"}, {"name": "g2", "field": "B"})J"), QStringLiteral(R"J(
        {"type": "groupHeader", "group": "g1", "height": 5, "items": [
          {"type": "label", "text": "H1"}, {"type": "dbText", "field": "A", "left": 20, "width": 10}]},
        {"type": "groupHeader", "group": "g2", "height": 5, "items": [
          {"type": "label", "text": "H2"}, {"type": "dbText", "field": "B", "left": 20, "width": 10}]},
        {"type": "detail", "height": 5, "items": [{"type": "dbText", "field": "V", "left": 40, "width": 20}]},
        {"type": "groupFooter", "group": "g2", "height": 5, "items": [
          {"type": "label", "text": "F2"}, {"type": "dbText", "field": "B", "left": 20, "width": 10},
          {"type": "dbCalc", "name": "s2", "field": "V", "left": 40, "width": 20},
          {"type": "dbCalc", "name": "c2", "function": "count", "left": 70, "width": 10}]},
        {"type": "groupFooter", "group": "g1", "height": 5, "items": [
          {"type": "label", "text": "F1"}, {"type": "dbText", "field": "A", "left": 20, "width": 10},
          {"type": "dbCalc", "name": "s1", "field": "V", "left": 40, "width": 20}]},
        {"type": "summary", "height": 5, "items": [
          {"type": "label", "text": "T"}, {"type": "dbCalc", "field": "V", "left": 40, "width": 20}]})J")));
    rpt::MemoryPipeline pipe({"A", "B", "V"});
    const QList<QVector<QVariant>> rows = {{"x", 1, 1}, {"x", 1, 2},  {"x", 2, 4},
                                           {"y", 2, 8}, {"y", 2, 16}, {"z", 2, 32}};
    for (const auto &row : rows)
        pipe.addRow(row);
    r.setPipeline(&pipe);
    QVERIFY(r.generate());
    // One line per band, in print order (texts of a band share its top).
    QMap<double, QStringList> lines;
    for (const PageText &t : texts(r, 0))
        lines[t.rect.top()] << t.text;
    QStringList printed;
    for (const QStringList &l : lines)
        printed << l.join(QLatin1Char(' '));
    const QStringList expected = {"H1 x",     "H2 1",   "1",    "2",    "F2 1 3 2",  "H2 2",    "4",
                                  "F2 2 4 1", "F1 x 7", "H1 y", "H2 2", "8",         "16",      "F2 2 24 2",
                                  "F1 y 24",  "H1 z",   "H2 2", "32",   "F2 2 32 1", "F1 z 32", "T 63"};
    QCOMPARE(printed, expected);
}

// Hiding the detail band in the print preparation removes the lines but not their totals;
// hiding an item removes only that item; both are set again at every print.
void TestEngine::hiddenBandsKeepTotals() {
    Report r;
    r.loadLayoutData(layout(QStringLiteral(R"J({"name": "g", "field": "A"})J"), QStringLiteral(R"J(
        {"type": "detail", "name": "det", "height": 5, "items": [{"type": "dbText", "field": "V", "width": 20}]},
        {"type": "groupFooter", "group": "g", "height": 5, "items": [
          {"type": "dbText", "name": "code", "field": "A", "width": 10},
          {"type": "dbCalc", "field": "V", "left": 40, "width": 20}]})J")));
    rpt::MemoryPipeline pipe({"A", "V"});
    pipe.addRow({"a", 1.25});
    pipe.addRow({"a", 2.5});
    pipe.addRow({"b", 4});
    r.setPipeline(&pipe);
    bool showLines = false;
    r.onBeforePrint([&] {
        r.band("det")->setVisible(showLines);
        r.item("code")->setVisible(showLines);
    });
    QVERIFY(r.generate());
    QCOMPARE(allTexts(r), QStringList({"3,75", "4"}));
    showLines = true;
    QVERIFY(r.generate());
    QCOMPARE(allTexts(r), QStringList({"1,25", "2,5", "a", "3,75", "4", "b", "4"}));
}

// A band's handler that points an item at another field, and reads fields by names made on
// the spot, gets the field each name says on every row, however often the names are asked
// (more names than the generation remembers by their text).
void TestEngine::fieldNamesFollowTheirItems() {
    Report r;
    r.loadLayoutData(layout(QString(), QStringLiteral(R"J(
        {"type": "detail", "name": "det", "height": 5, "items": [
          {"type": "dbText", "name": "x", "field": "A", "width": 20},
          {"type": "variable", "name": "v", "left": 30, "width": 20}]})J")));
    rpt::MemoryPipeline pipe({"A", "B", "C"});
    const int rows = 400;
    QStringList expected;
    for (int i = 0; i < rows; ++i) {
        pipe.addRow({QStringLiteral("a%1").arg(i), QStringLiteral("b%1").arg(i), QStringLiteral("c%1").arg(i)});
        expected << QStringLiteral("%1%2").arg(QChar(u'a' + i % 3)).arg(i)
                 << QString(QChar(u'a' + i % 3)) + QChar(u'a' + (i + 1) % 3) + QChar(u'a' + (i + 2) % 3);
    }
    r.setPipeline(&pipe);
    int row = 0;
    r.onBandBeforePrint(QStringLiteral("det"), [&] {
        const QString names = QStringLiteral("ABC");
        r.item(QStringLiteral("x"))->field = QString(names.at(row % 3)); // a new string each row
        QString read;
        for (int k = 0; k < 3; ++k)
            read += r.fieldValue(QString(names.at((row + k) % 3)).toLower()).toString().left(1);
        r.item(QStringLiteral("v"))->setValue(read);
        ++row;
    });
    QVERIFY(r.generate());
    QCOMPARE(allTexts(r).mid(0, 6), QStringList({"a0", "abc", "b1", "bca", "c2", "cab"}));
    QCOMPARE(allTexts(r), expected);
}

// A memo grows its band, the next row starts below it, and a memo taller than the page
// continues on the next pages between its lines; nothing is printed over the footer, and
// every footer says "page n of m" with the final count.
void TestEngine::memoStretchesAndOverflowsPages() {
    if (!arialResolves())
        QSKIP("\"Arial\" does not resolve to Arial or Liberation Sans here; line breaks differ");
    Report r;
    r.loadLayoutData(layout(QString(), QStringLiteral(R"J(
        {"type": "header", "height": 10, "items": [{"type": "label", "text": "Cabeçalho"}]},
        {"type": "detail", "height": 4, "items": [
          {"type": "dbText", "field": "N", "width": 10},
          {"type": "memo", "field": "M", "left": 12, "width": 40, "height": 4},
          {"type": "shape", "name": "bar", "left": 55, "width": 2, "height": 4, "fill": "#000000",
           "stretchWithBand": true}]},
        {"type": "footer", "height": 8, "items": [
          {"type": "systemVariable", "variable": "pageNofM", "width": 40}]})J"),
                            QStringLiteral(R"J("page": {"width": 100, "height": 80,
                                "margins": {"top": 5, "bottom": 5, "left": 5, "right": 5}})J")));
    QStringList words;
    for (int i = 1; i <= 150; ++i)
        words << QStringLiteral("palavra%1").arg(i, 3, 10, QLatin1Char('0'));
    rpt::MemoryPipeline pipe({"N", "M"});
    pipe.addRow({1, QStringLiteral("Três linhas de texto que não cabem em uma só linha do memorando estreito")});
    pipe.addRow({2, QStringLiteral("curta")});
    pipe.addRow({3, words.join(QLatin1Char(' '))});
    pipe.addRow({4, QStringLiteral("fim")});
    r.setPipeline(&pipe);
    QVERIFY(r.generate());
    QVERIFY2(r.pageCount() >= 3, qPrintable(QString::number(r.pageCount())));
    const double bodyBottom = 80 - 5 - 8;
    QStringList memoWords;
    for (int p = 0; p < r.pageCount(); ++p) {
        bool footer = false;
        for (const PageText &t : texts(r, p)) {
            if (t.text == QStringLiteral("Página %1 de %2").arg(p + 1).arg(r.pageCount())) {
                footer = true;
                continue;
            }
            QVERIFY2(t.rect.bottom() <= bodyBottom + 0.01, qPrintable(t.text));
            if (t.text.startsWith(QLatin1String("palavra")))
                memoWords << t.text.split(QLatin1Char(' '));
        }
        QVERIFY2(footer, qPrintable(QStringLiteral("page %1 lacks its n of m").arg(p + 1)));
    }
    QCOMPARE(memoWords, words); // every word once, in order, across the pages
    // The long memo did not fit below the first rows: it starts on page 2.
    QVERIFY(!texts(r, 0).isEmpty() && texts(r, 1).at(1).text == QLatin1String("3"));
    // Row 2 starts below the last line of row 1's memo.
    double rowTwoTop = -1, firstMemoBottom = 0;
    for (const PageText &t : texts(r, 0))
        if (t.text == QLatin1String("2"))
            rowTwoTop = t.rect.top();
    for (const PageText &t : texts(r, 0))
        if (t.rect.left() > 16 && t.rect.left() < 18 && t.rect.top() < rowTwoTop)
            firstMemoBottom = qMax(firstMemoBottom, t.rect.bottom());
    QVERIFY(firstMemoBottom > 5 + 10 + 2 * 3.5); // the first memo took three lines
    QVERIFY(rowTwoTop >= firstMemoBottom - 0.01);
    // The stretching bar of the first row grew with its band.
    // The page store hands out a decoded copy of a page: keep it while pointing into it.
    const rpt::PreparedPage first = r.document().pages[0];
    const rpt::Primitive *bar = nullptr;
    for (const rpt::Primitive &p : first.prims)
        if (p.kind == rpt::PrimKind::Shape && !bar)
            bar = &p;
    QVERIFY(bar);
    QVERIFY(qAbs(bar->rect.bottom() - firstMemoBottom) < 0.01);
}

// Progress reaches the callback with rows and pages; a false answer stops generation and
// leaves no pages.
void TestEngine::progressAndCancel() {
    Report r;
    r.loadLayoutData(layout(
        QString(),
        QStringLiteral(
            R"J({"type": "detail", "height": 5, "items": [{"type": "dbText", "field": "TEXTO", "width": 50}]})J")));
    CountingPipeline pipe(5000);
    r.setPipeline(&pipe);
    QList<rpt::Progress> seen;
    QVERIFY(!r.generate([&](const rpt::Progress &p) {
        seen << p;
        return p.records < 1000;
    }));
    QCOMPARE(r.pageCount(), 0);
    QVERIFY(!r.isGenerated());
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.last().records, 1000);
    QCOMPARE(seen.last().totalRecords, 5000);
    QVERIFY(seen.last().pages > 1);
    QVERIFY(pipe.nexts < 1100); // stopped soon after the answer
}

// Tens of thousands of rows stream through once, forward only; "n of m" is right on the
// first page and the last.
void TestEngine::streamsManyRowsOnce() {
    Report r;
    r.loadLayoutData(layout(QStringLiteral(R"J({"name": "g", "field": "GRUPO"})J"), QStringLiteral(R"J(
        {"type": "detail", "height": 4, "items": [
          {"type": "dbText", "field": "TEXTO", "width": 50},
          {"type": "dbText", "field": "VALOR", "format": "#,0.00", "left": 60, "width": 20, "align": "right"}]},
        {"type": "groupFooter", "group": "g", "height": 5, "items": [
          {"type": "dbCalc", "field": "VALOR", "format": "#,0.00", "left": 60, "width": 20, "align": "right"}]},
        {"type": "summary", "height": 5, "items": [
          {"type": "dbCalc", "name": "total", "field": "VALOR", "left": 60, "width": 20}]},
        {"type": "footer", "height": 5, "items": [
          {"type": "systemVariable", "name": "pg", "variable": "pageNofM", "width": 40}]})J")));
    const qint64 n = 30000;
    CountingPipeline pipe(n);
    r.setPipeline(&pipe);
    QVERIFY(r.generate());
    QCOMPARE(pipe.opens, 1);
    QCOMPARE(pipe.nexts, n);
    qint64 expected = 0;
    for (qint64 i = 0; i < n; ++i)
        expected += (i % 7) * 100; // ten-thousandths of 0.01 * (i % 7)
    QCOMPARE(r.item("total")->amount().scaled, expected);
    const int pages = r.pageCount();
    QVERIFY(pages > 400);
    QVERIFY(allTexts(r).contains(QStringLiteral("Página %1 de %1").arg(pages)));
    QVERIFY(texts(r, 0).last().text == QStringLiteral("Página 1 de %1").arg(pages));
}

// A handler's error stops generation, drops the pages and reaches the caller; the next
// generation starts afresh.
void TestEngine::handlerErrorDropsPages() {
    Report r;
    r.loadLayoutData(layout(
        QString(),
        QStringLiteral(
            R"J({"type": "detail", "name": "d", "height": 5, "items": [{"type": "dbText", "field": "V", "width": 20}]})J")));
    rpt::MemoryPipeline pipe({"V"});
    for (int i = 0; i < 100; ++i)
        pipe.addRow({i});
    r.setPipeline(&pipe);
    QVERIFY(r.generate());
    QVERIFY(r.pageCount() > 1);
    int calls = 0;
    r.onBandBeforePrint("d", [&] {
        if (++calls == 70)
            throw app::Error(QStringLiteral("falhou"));
    });
    QVERIFY_THROWS_EXCEPTION(app::Error, r.generate());
    QCOMPARE(r.pageCount(), 0);
    QVERIFY(!r.isGenerating());
    r.onBandBeforePrint("d", nullptr);
    QVERIFY(r.generate());
    QVERIFY(r.pageCount() > 1);
    // A handler bound to a band the layout lacks is a fault, not a silent no-op.
    r.onBandBeforePrint("detalhe", [] {});
    QVERIFY_THROWS_EXCEPTION(rpt::Error, r.generate());
}

void TestEngine::layoutFaults_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    QTest::newRow("not json") << QByteArray("{\"bands\": [") << "JSON inválido";
    QTest::newRow("misspelt property") << layout(QString(), R"J({"type": "detail", "heigth": 4})J")
                                       << "propriedade desconhecida \"heigth\"";
    QTest::newRow("unknown item type") << layout(QString(), R"J({"type": "detail", "items": [{"type": "barcode"}]})J")
                                       << "\"type\" deve ser um de";
    QTest::newRow("group band without group")
        << layout(QString(), R"J({"type": "groupHeader", "group": "nada"})J") << "sem grupo válido";
    QTest::newRow("duplicate name")
        << layout(QString(), R"J({"type": "detail", "name": "x", "items": [{"type": "label", "name": "X"}]})J")
        << "nome repetido";
    QTest::newRow("memo without width") << layout(QString(),
                                                  R"J({"type": "detail", "items": [{"type": "memo", "field": "M"}]})J")
                                        << "width";
    QTest::newRow("two details") << layout(QString(), R"J({"type": "detail"}, {"type": "detail"})J")
                                 << "banda repetida";
    QTest::newRow("bad colour")
        << layout(QString(),
                  R"J({"type": "detail", "items": [{"type": "shape", "width": 1, "height": 1, "fill": "cinza"}]})J")
        << "cor inválida";
}

void TestEngine::layoutFaults() {
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    Report r;
    try {
        r.loadLayoutData(json, QStringLiteral("teste.json"));
        QFAIL("the layout was accepted");
    } catch (const rpt::Error &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        QVERIFY2(e.message().startsWith(QLatin1String("teste.json")), qPrintable(e.message()));
    }
}

// The sample sales list, two break levels, to PDF; the text read back from the file shows
// the sums of every group restarting at its break, the balances (negative in parentheses),
// the amounts right-aligned on their columns, the memo wrapped inside its column and the
// rows below it moved down, the region header repeated on continuation pages, and "Página
// n de m" on every page with the last saying n of n.
void TestEngine::sampleReportPdf() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString outDir =
        qEnvironmentVariableIsSet("MB_TEST_OUTPUT") ? qEnvironmentVariable("MB_TEST_OUTPUT") : tmp.path();
    const QString pdf = outDir + QStringLiteral("/vendas.pdf");

    Report r;
    r.loadLayout(QStringLiteral(":/test/layouts/vendas.json"));
    const std::vector<salesdata::Row> rows = salesdata::rows(22);
    rpt::MemoryPipeline pipe;
    salesdata::fill(pipe, rows);
    r.setPipeline(&pipe);
    salesdata::bind(r);
    r.setPrintDateTime(QDateTime(QDate(2026, 4, 2), QTime(9, 30, 5)));
    r.setDeviceType(rpt::DeviceType::PdfFile);
    r.setFileName(pdf);
    QVERIFY(r.print());
    const int pages = r.pageCount();
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));

    QProcess proc;
    proc.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QVERIFY(proc.waitForFinished(60000));
    QCOMPARE(proc.exitCode(), 0);
    const QString html = QString::fromUtf8(proc.readAllStandardOutput());
    QList<Word> words;
    double pageHeight = 0;
    {
        static const QRegularExpression tag(QStringLiteral(
            R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
        int page = 0;
        for (auto it = tag.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            if (!m.captured(1).isEmpty()) {
                ++page;
                pageHeight = m.captured(2).toDouble();
                continue;
            }
            QString t = m.captured(7);
            t.replace(QLatin1String("&amp;"), QLatin1String("&"))
                .replace(QLatin1String("&lt;"), QLatin1String("<"))
                .replace(QLatin1String("&gt;"), QLatin1String(">"))
                .replace(QLatin1String("&quot;"), QLatin1String("\""));
            words.push_back({page, t, m.captured(3).toDouble(), m.captured(4).toDouble(), m.captured(5).toDouble(),
                             m.captured(6).toDouble()});
        }
        QCOMPARE(page, pages);
    }
    const double pt = 72.0 / 25.4;
    auto xOf = [&](double mm) { return (8.0 + mm) * pt; }; // left margin 8 mm
    // The words of one printed line: same page, tops within 2.5 pt of the anchor's.
    auto lineOf = [&](const Word &anchor) {
        QList<Word> out;
        for (const Word &w : words)
            if (w.page == anchor.page && qAbs(w.yMin - anchor.yMin) < 2.5)
                out << w;
        std::sort(out.begin(), out.end(), [](const Word &a, const Word &b) { return a.xMin < b.xMin; });
        return out;
    };
    auto joined = [](const QList<Word> &l) {
        QStringList s;
        for (const Word &w : l)
            s << w.text;
        return s.join(QLatin1Char(' '));
    };

    // Expected totals, in cents.
    QMap<int, std::pair<qint64, qint64>> bySeller, byRegion;
    qint64 sales = 0, returns = 0;
    for (const salesdata::Row &row : rows) {
        bySeller[row.seller].first += row.sales;
        bySeller[row.seller].second += row.returns;
        byRegion[row.region].first += row.sales;
        byRegion[row.region].second += row.returns;
        sales += row.sales;
        returns += row.returns;
    }

    // Amounts right-aligned on the right edges of their columns.
    auto checkAmounts = [&](const QList<Word> &line, qint64 s, qint64 r, const QString &what) {
        QList<Word> amounts;
        for (const Word &w : line)
            if (w.xMin > xOf(115))
                amounts << w;
        QCOMPARE(amounts.size(), 3);
        QCOMPARE(amounts[0].text, brl(s));
        QCOMPARE(amounts[1].text, brl(r));
        QCOMPARE(amounts[2].text, brl(s - r));
        QVERIFY2(qAbs(amounts[0].xMax - xOf(149)) < 1.0, qPrintable(what));
        QVERIFY2(qAbs(amounts[1].xMax - xOf(172)) < 1.0, qPrintable(what));
        QVERIFY2(qAbs(amounts[2].xMax - xOf(195.65)) < 1.0, qPrintable(what));
    };

    int sellerFooters = 0, regionFooters = 0, summaries = 0;
    QList<int> sellerOrder;
    for (const Word &w : words) {
        if (w.text == QLatin1String("vendedor") && w.xMin > xOf(77)) {
            const QList<Word> line = lineOf(w);
            const int code = line.at(3).text.toInt(); // "Total do vendedor <code> ..."
            QVERIFY2(bySeller.contains(code), qPrintable(joined(line)));
            checkAmounts(line, bySeller[code].first, bySeller[code].second, joined(line));
            sellerOrder << code;
            ++sellerFooters;
        } else if (w.text == QStringLiteral("região") && w.xMin > xOf(77) && w.xMin < xOf(110)) {
            const QList<Word> line = lineOf(w);
            const int code = line.at(3).text.toInt();
            QVERIFY2(byRegion.contains(code), qPrintable(joined(line)));
            checkAmounts(line, byRegion[code].first, byRegion[code].second, joined(line));
            ++regionFooters;
        } else if (w.text == QLatin1String("geral")) {
            const QList<Word> line = lineOf(w);
            checkAmounts(line, sales, returns, joined(line));
            QCOMPARE(w.page, pages);
            ++summaries;
        }
    }
    QCOMPARE(sellerOrder, QList<int>({11, 12, 21, 22, 23, 31}));
    QCOMPARE(sellerFooters, 6);
    QCOMPARE(regionFooters, 3);
    QCOMPARE(summaries, 1);
    QVERIFY(bySeller[22].first < bySeller[22].second); // the negative balance was checked above

    // Every page: the title at the top, "Página n de m" at the bottom right, and (pages
    // after the first) the region header repeated above the first row.
    for (int p = 1; p <= pages; ++p) {
        bool title = false, pageNo = false;
        double firstRegion = 1e9, firstDate = 1e9;
        for (const Word &w : words) {
            if (w.page != p)
                continue;
            if (w.text == QStringLiteral("Relação") && w.yMin < 20 * pt)
                title = true;
            if (w.text == QStringLiteral("Página")) {
                const QString line = joined(lineOf(w));
                QVERIFY2(line.endsWith(QStringLiteral("Página %1 de %2").arg(p).arg(pages)), qPrintable(line));
                QVERIFY(w.yMin > pageHeight - (6.35 + 6) * pt);
                QVERIFY(qAbs(lineOf(w).last().xMax - xOf(195.65)) < 1.0);
                pageNo = true;
            }
            if (w.text == QStringLiteral("Região:"))
                firstRegion = qMin(firstRegion, w.yMin);
            if (w.xMin < xOf(1) && QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/2026$")).match(w.text).hasMatch())
                firstDate = qMin(firstDate, w.yMin);
        }
        QVERIFY2(title, qPrintable(QString::number(p)));
        QVERIFY2(pageNo, qPrintable(QString::number(p)));
        QVERIFY2(firstRegion < firstDate,
                 qPrintable(QStringLiteral("page %1: no region header above the rows").arg(p)));
    }

    // The long note wraps inside its column, and the next row starts below its last line.
    const Word *first = nullptr;
    for (const Word &w : words)
        if (w.text == QLatin1String("Entrega")) {
            first = &w;
            break;
        }
    QVERIFY(first);
    QList<Word> memo;
    for (const Word &w : words)
        if (w.page == first->page && w.yMin >= first->yMin - 0.5 && w.yMin < first->yMin + 30 && w.xMin >= xOf(77.9) &&
            w.xMin < xOf(126))
            memo << w;
    double memoBottom = first->yMax;
    for (const Word &w : memo) {
        QVERIFY2(w.xMax <= xOf(126) + 0.5, qPrintable(w.text));
        if (w.text == QLatin1String("envio."))
            memoBottom = w.yMax;
    }
    QVERIFY2(memoBottom > first->yMax + 5, "the note did not wrap");
    double nextRow = 1e9;
    for (const Word &w : words)
        if (w.page == first->page && w.xMin < xOf(1) && w.yMin > first->yMin + 1)
            nextRow = qMin(nextRow, w.yMin);
    QVERIFY(nextRow > memoBottom - 0.5);
    if (arialResolves()) {
        QSet<int> lines;
        for (const Word &w : memo)
            lines.insert(qRound(w.yMin));
        QCOMPARE(lines.size(), 4); // the note takes four lines of a 48 mm column in 8 pt Arial
    }

    // The first page as a picture, for a person to look at.
    QProcess png;
    png.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                           QStringLiteral("1"), pdf, outDir + QStringLiteral("/vendas")});
    QVERIFY(png.waitForFinished(60000));
    QCOMPARE(png.exitCode(), 0);
}

void TestEngine::figuresAreNeverCut_data() {
    QTest::addColumn<QString>("item");    // the item's JSON, at left 60, width 8
    QTest::addColumn<QString>("printed"); // what the PDF shows
    QTest::addColumn<QString>("align");   // where it stands: left, right or center of its box; "cut"
    // The row: VALOR 12297.9, DATA 31/12/2026, CODIGO "00012345" (text), TEXTO a long text.
    const QString box = QString::fromUtf8(R"J("left": 60, "top": 0.5, "width": 8)J");
    QTest::newRow("amount right-aligned")
        << QString::fromUtf8(
               R"J({"type": "dbText", "field": "VALOR", "format": "#,0.00;(#,0.00)", "align": "right", %1})J")
               .arg(box)
        << "12.297,90"
        << "right";
    QTest::newRow("amount left-aligned")
        << QString::fromUtf8(R"J({"type": "dbText", "field": "VALOR", "format": "#,0.00", %1})J").arg(box)
        << "12.297,90"
        << "left";
    QTest::newRow("amount centred")
        << QString::fromUtf8(R"J({"type": "dbText", "field": "VALOR", "format": "#,0.00", "align": "center", %1})J")
               .arg(box)
        << "12.297,90"
        << "center";
    QTest::newRow("amount without format")
        << QString::fromUtf8(R"J({"type": "dbText", "field": "VALOR", "align": "right", %1})J").arg(box) << "12297,9"
        << "right";
    QTest::newRow("sum")
        << QString::fromUtf8(
               R"J({"type": "dbCalc", "field": "VALOR", "format": "#,0.00;(#,0.00)", "align": "right", %1})J")
               .arg(box)
        << "12.297,90"
        << "right";
    QTest::newRow("count")
        << QString::fromUtf8(
               R"J({"type": "dbCalc", "function": "count", "format": "#,0", "align": "right", "left": 60, "top": 0.5, "width": 0.5})J")
        << "1"
        << "right";
    QTest::newRow("currency variable")
        << QString::fromUtf8(
               R"J({"type": "variable", "name": "saldo", "dataType": "currency", "format": "#,0.00;(#,0.00)", "align": "right", %1})J")
               .arg(box)
        << "(12.297,90)"
        << "right";
    QTest::newRow("date")
        << QString::fromUtf8(
               R"J({"type": "dbText", "field": "DATA", "format": "dd/MM/yyyy", "left": 60, "top": 0.5, "width": 6})J")
        << "31/12/2026"
        << "left";
    QTest::newRow("code held as text")
        << QString::fromUtf8(
               R"J({"type": "dbText", "field": "CODIGO", "align": "right", "left": 60, "top": 0.5, "width": 5})J")
        << "00012345"
        << "right";
    QTest::newRow("right-aligned figure label")
        << QString::fromUtf8(R"J({"type": "label", "text": "(1.234.567,89)", "align": "right", %1})J").arg(box)
        << "(1.234.567,89)"
        << "right";
    QTest::newRow("text is still cut") << QString::fromUtf8(R"J({"type": "dbText", "field": "TEXTO", %1})J").arg(box)
                                       << "Descrição"
                                       << "cut";
    QTest::newRow("right-aligned text is still cut")
        << QString::fromUtf8(R"J({"type": "label", "text": "Conta Contábil:", "align": "right", %1})J").arg(box)
        << "Conta"
        << "cut";
}

// A figure (a number, a date, a right-aligned text that reads as a number) in a box too
// narrow for it prints whole in a smaller font, inside its box at its aligned edge; other
// texts are still cut to their box.
void TestEngine::figuresAreNeverCut() {
    QFETCH(QString, item);
    QFETCH(QString, printed);
    QFETCH(QString, align);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString pdf = tmp.filePath(QStringLiteral("figuras.pdf"));
    Report r;
    r.loadLayoutData(layout(QString(), QString::fromUtf8(R"J(
        {"type": "detail", "height": 6, "items": [%1]})J")
                                           .arg(item)));
    rpt::MemoryPipeline pipe({"VALOR", "DATA", "CODIGO", "TEXTO"});
    pipe.addRow({12297.9, QDateTime(QDate(2026, 12, 31), QTime(0, 0)), QStringLiteral("00012345"),
                 QStringLiteral("Descrição longa demais para a caixa")});
    r.setPipeline(&pipe);
    if (r.findItem(QStringLiteral("saldo")))
        r.onBandBeforePrint(r.bands().first()->name(), [&r] {
            r.item(QStringLiteral("saldo"))->setValue(rpt::currencyVariant(app::Currency{-122979000}));
        });
    r.setDeviceType(rpt::DeviceType::PdfFile);
    r.setFileName(pdf);
    QVERIFY(r.print());
    const QList<Word> words = pdfWords(pdf);
    QCOMPARE(words.size(), 1);
    const Word &w = words.first();
    const double pt = 72.0 / 25.4;
    const double left = (10 + 60) * pt; // default margin 10 mm
    const double width =
        QRegularExpression(QStringLiteral("\"width\": ([\\d.]+)")).match(item).captured(1).toDouble() * pt;
    if (align == QLatin1String("cut")) {
        QVERIFY2(printed.startsWith(w.text) || w.text.startsWith(printed), qPrintable(w.text));
        QVERIFY2(w.text.size() < 12, qPrintable(w.text)); // cut to its box
        QVERIFY2(w.xMax <= left + width + 0.5, qPrintable(QString::number(w.xMax)));
        return;
    }
    QCOMPARE(w.text, printed);
    // Whole and inside its box (drawn smaller: at the item's size it is wider than the box).
    QVERIFY2(w.xMin >= left - 0.5 && w.xMax <= left + width + 0.5,
             qPrintable(QStringLiteral("from %1 to %2").arg(w.xMin).arg(w.xMax)));
    if (align == QLatin1String("right"))
        QVERIFY2(qAbs(w.xMax - (left + width)) < 0.5, qPrintable(QStringLiteral("right edge %1").arg(w.xMax)));
    else if (align == QLatin1String("left"))
        QVERIFY2(qAbs(w.xMin - left) < 0.5, qPrintable(QStringLiteral("left edge %1").arg(w.xMin)));
    else
        QVERIFY2(qAbs((w.xMin + w.xMax) / 2 - (left + width / 2)) < 0.5,
                 qPrintable(QStringLiteral("centre %1").arg((w.xMin + w.xMax) / 2)));
}

// A page number known only when the page is painted keeps inside its box: right-aligned, it
// ends at the box's edge; longer than the box (a count of many digits), it is drawn smaller
// rather than running past it.
void TestEngine::pageNumberStaysInItsBox() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString pdf = tmp.filePath(QStringLiteral("pagina.pdf"));
    Report r;
    r.loadLayoutData(layout(QString(), QStringLiteral(R"J(
        {"type": "detail", "height": 6, "items": [{"type": "dbText", "field": "V", "width": 20}]},
        {"type": "footer", "height": 6, "items": [
          {"type": "systemVariable", "variable": "pageNofM", "left": 40, "width": 30, "align": "right"},
          {"type": "systemVariable", "variable": "pageNofM", "left": 100, "width": 10, "align": "right"}]})J")));
    rpt::MemoryPipeline pipe({"V"});
    pipe.addRow({1});
    r.setPipeline(&pipe);
    r.setDeviceType(rpt::DeviceType::PdfFile);
    r.setFileName(pdf);
    QVERIFY(r.print());
    const QList<Word> words = pdfWords(pdf);
    const double pt = 72.0 / 25.4;
    for (const auto &[left, width] : {std::pair{40.0, 30.0}, std::pair{100.0, 10.0}}) {
        const double from = (10 + left) * pt, to = (10 + left + width) * pt; // default margin 10 mm
        QStringList inside;
        double xMax = 0;
        for (const Word &w : words)
            if (w.xMin >= from - 0.5 && w.xMax <= to + 0.5) {
                inside << w.text;
                xMax = qMax(xMax, w.xMax);
            }
        QCOMPARE(inside, (QStringList{"Página", "1", "de", "1"}));
        QVERIFY2(qAbs(xMax - to) < 0.5, qPrintable(QStringLiteral("right edge %1, box %2").arg(xMax).arg(to)));
    }
}

// The formatter of generation gives what formatValue gives, for every kind of number,
// picture and locale, carries and ties included.
void TestEngine::valueFormatterAgrees() {
    // clang-format off
    const QStringList pictures = {
        QStringLiteral("#,0.00;(#,0.00)"), QStringLiteral("#,0.00"), QStringLiteral("0.00"), QStringLiteral("#,##0"),
        QStringLiteral("#.##"), QStringLiteral("0"), QStringLiteral("000000"), QStringLiteral("#,0.0000;-#,0.0000;zero"),
        QStringLiteral("\"R$ \"#,0.00;\"R$ \"(#,0.00);\"-\""), QStringLiteral("#,0.00 'un.';;"), QStringLiteral("#"),
        QStringLiteral("texto"), QStringLiteral(",0.000"), QStringLiteral("#,0.00%;")};
    QList<QVariant> values = {0.0, -0.0, 0.005, -0.005, 0.004999, 0.5, 1.0, -1.0, 9.995, 99.995, 999.995, 999999.995,
                              -999999.995, 12297.9, 1234567.891, 1e15, 1.5e16, 1e-5, 1.5e-7, 123456789012.345,
                              0.1 + 0.2, 1e300, -1e-300, 2.5, 3.5, qint64(0), qint64(-7), qint64(1234567),
                              int(42), qint64(999999999999999999), QStringLiteral("12.5"), QVariant(),
                              rpt::currencyVariant(app::Currency{0}), rpt::currencyVariant(app::Currency{-122979000}),
                              rpt::currencyVariant(app::Currency{99995}), rpt::currencyVariant(app::Currency{-50})};
    // clang-format on
    QRandomGenerator rng(99);
    for (int i = 0; i < 3000; ++i) {
        const double magnitude = std::pow(10.0, int(rng.bounded(16)) - 4);
        const double x = (rng.generateDouble() - 0.5) * magnitude;
        values << (i % 3 == 0 ? QVariant(std::round(x * 100) / 100) : QVariant(x));
        if (i % 10 == 0)
            values << rpt::currencyVariant(app::Currency{qint64(x * 10000)});
    }
    for (const QLocale &locale :
         {QLocale::c(), QLocale(QLocale::Portuguese, QLocale::Brazil), QLocale(QLocale::French)}) {
        rpt::ValueFormatter formatter(locale);
        for (const QString &picture : pictures)
            for (const QVariant &v : values) {
                const QString expected = rpt::formatValue(v, picture, locale);
                const QString got = formatter.format(v, picture);
                if (got != expected)
                    QFAIL(qPrintable(QStringLiteral("%1 with \"%2\" in %3: \"%4\", not \"%5\"")
                                         .arg(v.toString(), picture, locale.name(), got, expected)));
            }
    }
}

// A real's amount is what its 15-digit text reads exactly (rounded half away from zero to
// ten-thousandths), also near the rounding edges and the largest amounts; one too large is
// refused as its text is.
void TestEngine::realAmountsReadAsTheirText() {
    QList<double> values = {0.0,
                            -0.0,
                            0.00005,
                            -0.00005,
                            0.000049999,
                            0.00015,
                            1.00005,
                            2.5,
                            -2.5,
                            9.99995,
                            0.1 + 0.2,
                            1e-5,
                            1e-300,
                            5e-324,
                            1e13,
                            99999999999999.99,
                            1e14,
                            -1e14,
                            99999999999999.9999,
                            1e15,
                            1e300,
                            -1e300,
                            123456789.12345,
                            12297.9,
                            1400.0,
                            -15.0,
                            100.01,
                            0.3333333333333333};
    QRandomGenerator rng(7);
    for (int i = 0; i < 20000; ++i) {
        const double magnitude = std::pow(10.0, int(rng.bounded(24)) - 8);
        double x = (rng.generateDouble() - 0.5) * magnitude;
        if (i % 4 == 0)
            x = std::round(x * 100) / 100; // cents, as the database keeps them
        else if (i % 4 == 1)
            x = std::round(x * 20000) / 20000; // on a half of a ten-thousandth
        values << x;
    }
    for (double x : values) {
        const QString text = QString::number(x, 'g', 15);
        app::Currency expected;
        const bool fits = rpt::parseDecimal(text, &expected);
        bool read = true;
        app::Currency got;
        try {
            got = rpt::toCurrency(QVariant(x));
        } catch (const rpt::Error &) {
            read = false;
        }
        if (read != fits || (fits && got.scaled != expected.scaled))
            QFAIL(qPrintable(QStringLiteral("%1: %2, not %3")
                                 .arg(text, read ? QString::number(got.scaled) : QStringLiteral("refused"),
                                      fits ? QString::number(expected.scaled) : QStringLiteral("refused"))));
    }
}

QTEST_MAIN(TestEngine)
#include "tst_engine.moc"
