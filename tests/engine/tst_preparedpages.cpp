// Prepared pages and the measuring behind them: widths composed of characters and pairs
// agree with shaping to the last bit (so line breaks and cuts are those shaping gives);
// pages kept encoded, in memory or in a temporary file, come back exactly as laid out; a
// report whose pages went to a file is the report whose pages stayed in memory, and the
// viewer goes to its last page and paints it.
#include "common/textfold.h"
#include "engine/generation/document.h"
#include "engine/generation/textmetrics.h"
#include "engine/report.h"
#include "engine/viewer/viewer.h"
#include "tests/engine/salesdata.h"

#include <QFontInfo>
#include <QPaintEngine>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextItem>
#include <QtTest>

#include <cstring>

namespace {

// Whether "Arial" resolves to Arial or its metric twin (whose widths compose exactly).
bool arialResolves() {
    const QString family = QFontInfo(QFont(QStringLiteral("Arial"))).family();
    return family == QLatin1String("Arial") || family == QLatin1String("Liberation Sans");
}

rpt::FontSpec font(double size, bool bold = false, bool italic = false) {
    rpt::FontSpec f;
    f.size = size;
    f.bold = bold;
    f.italic = italic;
    return f;
}

// The same double, bit for bit (0.0 and -0.0 differ).
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Two pages equal primitive by primitive, rectangles bit for bit.
bool samePage(const rpt::PreparedPage &a, const rpt::PreparedPage &b, QString *why) {
    if (a.prims.size() != b.prims.size()) {
        *why = QStringLiteral("%1 primitives against %2").arg(a.prims.size()).arg(b.prims.size());
        return false;
    }
    if (a.rows.size() != b.rows.size()) {
        *why = QStringLiteral("%1 rows against %2").arg(a.rows.size()).arg(b.rows.size());
        return false;
    }
    for (size_t i = 0; i < a.rows.size(); ++i)
        if (!(a.rows[i] == b.rows[i]) || !sameBits(a.rows[i].top, b.rows[i].top) ||
            !sameBits(a.rows[i].bottom, b.rows[i].bottom)) {
            *why = QStringLiteral("row %1 (record %2 / %3)").arg(i).arg(a.rows[i].record).arg(b.rows[i].record);
            return false;
        }
    for (size_t i = 0; i < a.prims.size(); ++i) {
        const rpt::Primitive &x = a.prims[i], &y = b.prims[i];
        if (!(x == y) || !sameBits(x.rect.x(), y.rect.x()) || !sameBits(x.rect.y(), y.rect.y()) ||
            !sameBits(x.rect.width(), y.rect.width()) || !sameBits(x.rect.height(), y.rect.height())) {
            *why = QStringLiteral("primitive %1 (\"%2\" / \"%3\")").arg(i).arg(x.text, y.text);
            return false;
        }
    }
    return true;
}

// Primitives of every kind with the fields each kind uses, at awkward coordinates.
rpt::PreparedPage randomPage(QRandomGenerator &rng) {
    static const QStringList texts = {
        QStringLiteral("Depósito em dinheiro"), QStringLiteral("12.297,90"),       QString(),
        QStringLiteral("Δέλτα € ‰ 漢字"),       QStringLiteral("Página %1 de %2"), QString(300, QLatin1Char('x'))};
    rpt::PreparedPage page;
    const int n = int(rng.bounded(40));
    double y = 10.0 / 3.0;
    for (int i = 0; i < n; ++i) {
        rpt::Primitive p;
        p.kind = rpt::PrimKind(rng.bounded(5));
        p.align = quint8(rng.bounded(3));
        p.flag = rng.bounded(2);
        if (rng.bounded(3) == 0)
            y += 0.1 + 0.2; // a new line; else the line of the primitive before
        const double x = rng.bounded(2) ? 8.0 + 120.121 : -0.0;
        p.rect = QRectF(x, rng.bounded(10) == 0 ? -0.0 : y, 21.167 + rng.generateDouble(), 3.704);
        switch (p.kind) {
        case rpt::PrimKind::Text:
            p.font = quint16(rng.bounded(4));
            p.color = rng.bounded(2) ? qRgb(0, 0, 0) : qRgba(10, 20, 30, 40);
            p.late = rpt::LateText(rng.bounded(4));
            p.text = texts.at(int(rng.bounded(int(texts.size()))));
            break;
        case rpt::PrimKind::Line:
            p.color = qRgb(1, 2, 3);
            p.penWidth = 0.75f;
            break;
        case rpt::PrimKind::Shape:
            p.color = 0;
            p.fill = qRgb(0xC0, 0xC0, 0xC0);
            p.penWidth = float(rng.generateDouble());
            break;
        case rpt::PrimKind::Image: p.image = int(rng.bounded(3)); break;
        case rpt::PrimKind::Check: p.color = qRgb(0, 0, 255); break;
        }
        page.prims.push_back(p);
    }
    // Bands printed from rows: keys of every kind of text, rows going back as well as on.
    const int rows = int(rng.bounded(6));
    qint64 record = qint64(rng.bounded(3)) << 33;
    for (int i = 0; i < rows; ++i) {
        rpt::RowSpan r;
        r.top = 10.0 / 3.0 + i * 4.1;
        r.bottom = r.top + (rng.bounded(2) ? 3.704 : 17.0 / 3.0);
        r.band = quint16(rng.bounded(3));
        record += qint64(rng.bounded(5)) - 1;
        r.record = record;
        for (int k = 0; k < int(rng.bounded(3)); ++k)
            r.keys << texts.at(int(rng.bounded(int(texts.size()))));
        page.rows.push_back(r);
    }
    return page;
}

// The sales list of the engine's tests, with many rows, its pages kept under `limit`.
void salesReport(rpt::Report &r, rpt::MemoryPipeline &pipe, qint64 limit) {
    r.loadLayout(QStringLiteral(":/test/layouts/vendas.json"));
    salesdata::fill(pipe, salesdata::rows(60));
    r.setPipeline(&pipe);
    salesdata::bind(r);
    r.setPrintDateTime(QDateTime(QDate(2026, 4, 2), QTime(9, 30, 5)));
    r.setPageMemoryLimit(limit);
}

// A paint device of a given resolution whose engine keeps the text items it is handed,
// with their positions, and draws nothing.
class TextRecorder : public QPaintDevice {
public:
    struct Item {
        QPointF at;
        QString text;
    };
    explicit TextRecorder(int dpi) : m_dpi(dpi) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    std::vector<Item> &items() { return m_engine.items; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return 210 * m_dpi / 25;
        case PdmHeight: return 297 * m_dpi / 25;
        case PdmWidthMM: return 210;
        case PdmHeightMM: return 297;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return m_dpi;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        Type type() const override { return QPaintEngine::User; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &p, const QTextItem &ti) override { items.push_back({p, ti.text()}); }
        std::vector<Item> items;
    };
    int m_dpi;
    mutable Engine m_engine;
};

} // namespace

class TestPreparedPages : public QObject {
    Q_OBJECT
private slots:
    void composedWidths_data();
    void composedWidths();
    void randomTextsCompose();
    void wrapKeepsLineBreaks_data();
    void wrapKeepsLineBreaks();
    void pagesRoundTrip_data();
    void pagesRoundTrip();
    void pageOutOfRange();
    void spilledReportIsTheSame();
    void viewerGoesToTheLastPage();
    void textsWhereTheRectangleFormPutsThem_data();
    void textsWhereTheRectangleFormPutsThem();
    void findsWhatEveryPageHolds_data();
    void findsWhatEveryPageHolds();
    void matchBoxOnThePrintedText();
    void rowsLeadBackToTheirRows_data();
    void rowsLeadBackToTheirRows();
    void rowCutBetweenPages();
    void viewerHitsTheRowAtEveryZoom_data();
    void viewerHitsTheRowAtEveryZoom();
    void stepsFromLineToLine();
};

void TestPreparedPages::composedWidths_data() {
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("text");
    const QStringList texts = {
        QStringLiteral("Depósito em dinheiro da loja"),
        QStringLiteral("Office affiliate fluffy fjord: ffi ffl fi fl"),
        QStringLiteral("AVATAR Tudo Wave Yacht LT Te Vo"),
        QStringLiteral("12.345.678,90 (1,234.56) -0,01 15% 31/12/2026 23:59"),
        QStringLiteral("Movimento Bancário por Conta Contábil"),
        QStringLiteral("ÁÉÍÓÚ âêô ãõ ç ü — “aspas” ‘simples’ … •"),
        QStringLiteral("Ελληνικά κείμενο και Русский текст"),
        QStringLiteral("mixed مرحبا text"),          // shaped: right-to-left script
        QStringLiteral("e\u0301 combining a\u0308"), // shaped: combining marks
        QStringLiteral("soft\u00adhyphen"),          // shaped: soft hyphen
        QStringLiteral("tab\there and line\nbreak"), // shaped: control characters
        QString(),
        QStringLiteral(" "),
        QStringLiteral("  leading and trailing  "),
    };
    struct F {
        double size;
        bool bold, italic;
    };
    for (const F &f :
         {F{7, false, false}, F{8, false, true}, F{9, true, false}, F{10, false, false}, F{14, true, false}})
        for (const QString &t : texts)
            QTest::addRow("%g%s%s %s", f.size, f.bold ? "b" : "", f.italic ? "i" : "", qPrintable(t.left(12)))
                << f.size << f.bold << f.italic << t;
}

// Width, fit and wrap composed agree with shaping, bit for bit and break for break; on
// Arial (or its twin) the composed widths stay in use.
void TestPreparedPages::composedWidths() {
    QFETCH(double, size);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, text);
    const rpt::FontSpec f = font(size, bold, italic);
    rpt::TextMetrics composed, shaped;
    shaped.setComposedWidths(false);
    for (int round = 0; round < 2; ++round) { // the second round reads the tables filled by the first
        QVERIFY(sameBits(composed.width(f, text), shaped.width(f, text)));
        for (double w : {0.5, 5.0, 12.965, 21.167, 46.831, 100.0}) {
            QCOMPARE(composed.fits(f, text, w), shaped.fits(f, text, w));
            QCOMPARE(composed.fit(f, text, w), shaped.fit(f, text, w));
            QCOMPARE(composed.wrap(f, text, w), shaped.wrap(f, text, w));
        }
    }
    QVERIFY(sameBits(composed.lineHeight(f), shaped.lineHeight(f)));
    if (arialResolves())
        QVERIFY(composed.composes(f));
}

// Thousands of random texts of the characters reports print: no width differs, and no line
// of a wrapped text.
void TestPreparedPages::randomTextsCompose() {
    const QString chars = QStringLiteral(" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                         "abcdefghijklmnopqrstuvwxyz{|}~áéíóúâêôãõçÁÉÍÓÚÂÊÔÃÕÇàÀüÜºª°§«»");
    QRandomGenerator rng(20261215);
    for (const rpt::FontSpec &f : {font(7), font(8, false, true), font(9, true), font(10, true, true)}) {
        rpt::TextMetrics composed, shaped;
        shaped.setComposedWidths(false);
        for (int i = 0; i < 3000; ++i) {
            QString s;
            for (int n = 1 + int(rng.bounded(40)); n > 0; --n)
                s += rng.bounded(5) == 0 ? QLatin1Char(' ') : chars.at(int(rng.bounded(int(chars.size()))));
            if (!sameBits(composed.width(f, s), shaped.width(f, s)))
                QFAIL(qPrintable(QStringLiteral("\"%1\" at %2 pt: %3 against %4")
                                     .arg(s)
                                     .arg(f.size)
                                     .arg(composed.width(f, s), 0, 'g', 17)
                                     .arg(shaped.width(f, s), 0, 'g', 17)));
            // Lines made word by word on the composed widths break where shaping breaks them.
            const double w = 3.0 + rng.bounded(40.0);
            if (composed.wrap(f, s, w) != shaped.wrap(f, s, w))
                QFAIL(qPrintable(QStringLiteral("\"%1\" at %2 pt in %3 mm: \"%4\" against \"%5\"")
                                     .arg(s)
                                     .arg(f.size)
                                     .arg(w)
                                     .arg(composed.wrap(f, s, w).join(QLatin1Char('|')),
                                          shaped.wrap(f, s, w).join(QLatin1Char('|')))));
        }
        if (arialResolves())
            QVERIFY(composed.composes(f));
    }
}

void TestPreparedPages::wrapKeepsLineBreaks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QString() << QStringList{QString()};
    QTest::newRow("line break alone") << QStringLiteral("\n") << QStringList{QString()};
    QTest::newRow("final line break") << QStringLiteral("a\n") << QStringList{QStringLiteral("a")};
    QTest::newRow("empty line kept") << QStringLiteral("a\n\nb")
                                     << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")};
    QTest::newRow("spaces collapse") << QStringLiteral("  a   b  ") << QStringList{QStringLiteral("a b")};
    QTest::newRow("blank line") << QStringLiteral("a\n   \nb")
                                << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")};
    QTest::newRow("returns and tabs") << QStringLiteral("a\r\nb\rc\td")
                                      << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c d")};
}

// Paragraphs and blank lines come out as written, words joined by one space, whatever the
// widths (the box here is wide enough for every line).
void TestPreparedPages::wrapKeepsLineBreaks() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    rpt::TextMetrics composed, shaped;
    shaped.setComposedWidths(false);
    QCOMPARE(composed.wrap(font(9), text, 150.0), lines);
    QCOMPARE(shaped.wrap(font(9), text, 150.0), lines);
}

void TestPreparedPages::pagesRoundTrip_data() {
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("spills");
    QTest::newRow("in memory") << qint64(64) * 1024 * 1024 << false;
    QTest::newRow("in a temporary file") << qint64(0) << true;
    QTest::newRow("moved to the file midway") << qint64(4096) << true;
}

// Every page comes back as it went in, in any order, as often as asked; clear() drops
// them and the file.
void TestPreparedPages::pagesRoundTrip() {
    QFETCH(qint64, limit);
    QFETCH(bool, spills);
    QRandomGenerator rng(7);
    rpt::PageStore store;
    store.setMemoryLimit(limit);
    std::vector<rpt::PreparedPage> pages;
    for (int i = 0; i < 60; ++i) {
        pages.push_back(randomPage(rng));
        store.append(pages.back());
    }
    QCOMPARE(store.size(), pages.size());
    QCOMPARE(store.spilled(), spills);
    QString why;
    for (size_t i : {size_t(59), size_t(0), size_t(31), size_t(59)})
        QVERIFY2(samePage(store[i], pages[i], &why), qPrintable(QStringLiteral("page %1: %2").arg(i).arg(why)));
    for (size_t i = 0; i < pages.size(); ++i)
        QVERIFY2(samePage(store.at(i), pages[i], &why), qPrintable(QStringLiteral("page %1: %2").arg(i).arg(why)));
    // Pages added after reading go on at the end.
    pages.push_back(randomPage(rng));
    store.append(pages.back());
    QVERIFY(samePage(store[pages.size() - 1], pages.back(), &why));
    QVERIFY(samePage(store[pages.size() - 2], pages[pages.size() - 2], &why));
    store.clear();
    QCOMPARE(store.size(), size_t(0));
    QVERIFY(!store.spilled());
    QCOMPARE(store.memoryLimit(), limit);
}

void TestPreparedPages::pageOutOfRange() {
    rpt::PageStore store;
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, store.at(0));
    store.append(rpt::PreparedPage());
    QCOMPARE(store.at(0).prims.size(), size_t(0));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, store.at(1));
}

// The same report with its pages in memory and in a file: the same pages, primitive for
// primitive, and the same texts of late-bound page numbers.
void TestPreparedPages::spilledReportIsTheSame() {
    rpt::Report inMemory, inFile;
    rpt::MemoryPipeline a, b;
    salesReport(inMemory, a, qint64(1) << 40);
    salesReport(inFile, b, 0);
    QVERIFY(inMemory.generate());
    QVERIFY(inFile.generate());
    QVERIFY(!inMemory.document().pages.spilled());
    QVERIFY(inFile.document().pages.spilled());
    QVERIFY(inMemory.pageCount() >= 5);
    QCOMPARE(inFile.pageCount(), inMemory.pageCount());
    QString why;
    for (int i = 0; i < inMemory.pageCount(); ++i) {
        const rpt::PreparedPage x = inMemory.document().page(i), y = inFile.document().page(i);
        QVERIFY2(samePage(x, y, &why), qPrintable(QStringLiteral("page %1: %2").arg(i + 1).arg(why)));
        for (const rpt::Primitive &p : x.prims)
            if (p.late != rpt::LateText::None)
                QCOMPARE(inFile.document().textOf(p, i), inMemory.document().textOf(p, i));
    }
    // A second generation starts over (no page of the first is left).
    const int pages = inFile.pageCount();
    QVERIFY(inFile.generate());
    QCOMPARE(inFile.pageCount(), pages);
}

// The viewer of a report whose pages are in a file goes to the last page at once and
// paints it; back to the first, and to one in the middle.
void TestPreparedPages::viewerGoesToTheLastPage() {
    rpt::Report r;
    rpt::MemoryPipeline pipe;
    salesReport(r, pipe, 0);
    QVERIFY(r.generate());
    const int n = r.pageCount();
    rpt::Viewer viewer;
    viewer.resize(900, 700);
    viewer.setReport(&r);
    viewer.show();
    viewer.lastPage();
    QCOMPARE(viewer.absolutePageNo(), n);
    QCOMPARE(viewer.statusText(), QStringLiteral("Página %1 de %1").arg(n));
    // The painted page holds ink: the total band of the last page.
    QImage image(viewer.pageView()->viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    viewer.pageView()->viewport()->render(&image);
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 64;
    QVERIFY2(dark > 100, qPrintable(QString::number(dark)));
    viewer.gotoPage(n / 2);
    QCOMPARE(viewer.absolutePageNo(), n / 2);
    viewer.firstPage();
    QCOMPARE(viewer.absolutePageNo(), 1);
}

void TestPreparedPages::textsWhereTheRectangleFormPutsThem_data() {
    QTest::addColumn<int>("dpi");
    QTest::newRow("PDF, 1200 dpi") << 1200;
    QTest::newRow("printer, 600 dpi") << 600;
    QTest::newRow("screen, 96 dpi") << 96;
}

// A page paints every text at the very position the rectangle form of drawText, aligned
// at the top, gives it (left-aligned lines go the shorter way), for texts of every
// alignment at awkward positions.
void TestPreparedPages::textsWhereTheRectangleFormPutsThem() {
    QFETCH(int, dpi);
    rpt::Document doc;
    for (const rpt::FontSpec &f : {font(7), font(8, false, true), font(9, true), font(14, true)})
        doc.fontIndex(f);
    const QStringList texts = {QStringLiteral("Depósito em dinheiro"), QStringLiteral("12.297,90"),
                               QStringLiteral(" espaço antes"),        QStringLiteral("Página 3 de 9"),
                               QStringLiteral("linha\nquebrada"),      QStringLiteral("Ελληνικά")};
    rpt::PreparedPage &page = doc.openPage();
    QRandomGenerator rng(11);
    for (int i = 0; i < 400; ++i) {
        rpt::Primitive p;
        p.kind = rpt::PrimKind::Text;
        p.align = quint8(rng.bounded(3));
        p.font = quint16(rng.bounded(4));
        p.color = qRgb(0, 0, 0);
        p.text = texts.at(int(rng.bounded(int(texts.size()))));
        p.rect =
            QRectF(rng.generateDouble() * 180, 6.35 + rng.generateDouble() * 280, 1 + rng.generateDouble() * 40, 3.704);
        page.prims.push_back(p);
    }
    doc.closePage();

    TextRecorder painted(dpi), expected(dpi);
    {
        QPainter painter(&painted);
        doc.paintPage(0, painter);
    }
    {
        QPainter painter(&expected);
        const double k = dpi / 25.4;
        for (const rpt::Primitive &p : doc.page(0).prims) {
            painter.setFont(rpt::toQFont(doc.fonts[p.font]));
            const int align = p.align == 1 ? Qt::AlignHCenter : p.align == 2 ? Qt::AlignRight : Qt::AlignLeft;
            painter.drawText(QRectF(p.rect.x() * k, p.rect.y() * k, p.rect.width() * k, p.rect.height() * k),
                             align | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, p.text);
        }
    }
    QCOMPARE(painted.items().size(), expected.items().size());
    for (size_t i = 0; i < painted.items().size(); ++i) {
        const auto &a = painted.items()[i], &b = expected.items()[i];
        QVERIFY2(a.text == b.text && sameBits(a.at.x(), b.at.x()) && sameBits(a.at.y(), b.at.y()),
                 qPrintable(QStringLiteral("\"%1\" at %2, %3 against %4, %5")
                                .arg(a.text)
                                .arg(a.at.x(), 0, 'g', 17)
                                .arg(a.at.y(), 0, 'g', 17)
                                .arg(b.at.x(), 0, 'g', 17)
                                .arg(b.at.y(), 0, 'g', 17)));
    }
}

namespace {
// The searchable text of a page as it should be: each text not bound late, folded, a line each.
QByteArray expectedText(const rpt::PreparedPage &page) {
    QByteArray out;
    for (const rpt::Primitive &p : page.prims)
        if (p.kind == rpt::PrimKind::Text && p.late == rpt::LateText::None)
            out += app::foldText(p.text) + '\n';
    return out;
}
} // namespace

void TestPreparedPages::findsWhatEveryPageHolds_data() {
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<qint64>("run");
    QTest::newRow("in memory") << (qint64(1) << 40) << (qint64(1) << 20);
    QTest::newRow("in a file") << qint64(0) << (qint64(1) << 20);
    QTest::newRow("in a file, a page a read") << qint64(0) << qint64(1);
    QTest::newRow("moved to the file midway, small reads") << qint64(20000) << qint64(5000);
}

// Each page's searchable text holds its texts folded; a find forward from the first page,
// each time from just after the last place, meets every place where a text stands, in order,
// and a find backward meets them in the reverse order; a find bounded before the first
// place meets none.
void TestPreparedPages::findsWhatEveryPageHolds() {
    QFETCH(qint64, limit);
    QFETCH(qint64, run);
    rpt::Report r;
    rpt::MemoryPipeline pipe;
    salesReport(r, pipe, limit);
    QVERIFY(r.generate());
    const rpt::PageStore &store = r.document().pages;
    const_cast<rpt::PageStore &>(store).setTextRunBytes(run);
    QCOMPARE(store.spilled(), limit < (qint64(1) << 40));
    std::vector<QByteArray> texts;
    for (size_t i = 0; i < store.size(); ++i) {
        texts.push_back(expectedText(store[i]));
        QCOMPARE(store.pageText(i), texts.back());
    }
    QVERIFY(store.size() >= 5);
    for (const QString &typed : {QStringLiteral("são jorge"), QStringLiteral("FABIO"), QStringLiteral("0,0"),
                                 QStringLiteral("Aurora"), QStringLiteral("nada disso")}) {
        const QByteArray needle = app::foldText(typed);
        QList<QPair<size_t, qint64>> expected;
        for (size_t i = 0; i < texts.size(); ++i)
            for (qsizetype at = texts[i].indexOf(needle); at >= 0; at = texts[i].indexOf(needle, at + 1))
                expected.append({i, at});
        QCOMPARE(expected.isEmpty(), typed == QLatin1String("nada disso"));
        QList<QPair<size_t, qint64>> forward, backward;
        rpt::TextHit hit;
        for (size_t page = 0, offset = 0;
             store.findText(needle, page, qint64(offset), std::numeric_limits<size_t>::max(), hit);
             page = hit.page, offset = size_t(hit.offset + 1))
            forward.append({hit.page, hit.offset});
        QCOMPARE(forward, expected);
        for (size_t page = store.size() - 1, before = std::numeric_limits<qint64>::max();
             store.findTextBackward(needle, page, qint64(before), 0, hit); page = hit.page, before = size_t(hit.offset))
            backward.prepend({hit.page, hit.offset});
        QCOMPARE(backward, expected);
        if (!expected.isEmpty() && expected.first().first > 0)
            QVERIFY(!store.findText(needle, 0, 0, expected.first().first - 1, hit));
    }
}

// The box of a match covers the characters matched where they are painted: a word inside a
// left-aligned text starts right of the text's left edge; a right-aligned amount matched
// whole ends at the text's right edge; both are as high as a line of their font.
void TestPreparedPages::matchBoxOnThePrintedText() {
    rpt::Report r;
    rpt::MemoryPipeline pipe;
    salesReport(r, pipe, 0);
    QVERIFY(r.generate());
    const rpt::Document &doc = r.document();
    const rpt::PreparedPage page = doc.page(0);
    const QByteArray text = doc.pages.pageText(0);
    int checked = 0;
    qsizetype lineStart = 0;
    for (const rpt::Primitive &p : page.prims) {
        if (p.kind != rpt::PrimKind::Text || p.late != rpt::LateText::None)
            continue;
        const QByteArray folded = app::foldText(p.text);
        const rpt::HAlign align = rpt::HAlign(p.align);
        rpt::TextMatch m;
        m.page = 0;
        if (align == rpt::HAlign::Left && p.text.contains(QStringLiteral("São Jorge"))) {
            m.offset = lineStart + folded.indexOf("JORGE");
            m.length = 5;
            const QRectF box = doc.matchRect(m);
            QVERIFY(box.left() > p.rect.left() + 5);
            QVERIFY(box.width() > 3 && box.width() < 15);
            QVERIFY(qAbs(box.top() - p.rect.top()) < 1e-9);
            QVERIFY(box.height() > 2 && box.height() < 5);
            ++checked;
        } else if (align == rpt::HAlign::Right && p.text.contains(QLatin1Char(',')) && checked < 2 &&
                   p.rect.width() > 0) {
            m.offset = lineStart;
            m.length = folded.size();
            const QRectF box = doc.matchRect(m);
            QVERIFY2(qAbs(box.right() - p.rect.right()) < 0.01, qPrintable(p.text));
            QVERIFY(box.left() > p.rect.left() - 0.01);
            ++checked;
        }
        lineStart += folded.size() + 1;
    }
    QVERIFY(checked >= 2);
    rpt::TextMatch outside;
    outside.page = 0;
    outside.offset = text.size();
    outside.length = 1;
    QVERIFY(doc.matchRect(outside).isEmpty());
}

void TestPreparedPages::rowsLeadBackToTheirRows_data() {
    QTest::addColumn<qint64>("limit");
    QTest::newRow("in memory") << (qint64(1) << 40);
    QTest::newRow("in a temporary file") << qint64(0);
}

// Every detail line of the pages names its row and the row's key, the group bands theirs,
// wherever the pages are kept; a point of a line finds it, a point of the page header or
// the margin finds nothing.
void TestPreparedPages::rowsLeadBackToTheirRows() {
    QFETCH(qint64, limit);
    rpt::Report r;
    rpt::MemoryPipeline pipe;
    salesReport(r, pipe, limit);
    r.setRowKeys({QStringLiteral("NOTA"), QStringLiteral("VENDEDOR")});
    QVERIFY(r.generate());
    QCOMPARE(r.document().pages.spilled(), limit == 0);
    const std::vector<salesdata::Row> rows = salesdata::rows(60);
    const rpt::Document &doc = r.document();
    std::vector<int> details(rows.size(), 0);
    int headers = 0, footers = 0;
    for (int page = 0; page < r.pageCount(); ++page) {
        for (const rpt::RowHit &h : doc.rowsOn(page)) {
            QVERIFY(h.record >= 0 && h.record < qint64(rows.size()));
            const salesdata::Row &row = rows[size_t(h.record)];
            QCOMPARE(h.keys, QStringList({QString::number(row.invoice), QString::number(row.seller)}));
            switch (h.kind) {
            case rpt::BandKind::Detail:
                QCOMPARE(h.band, QStringLiteral("detalhe"));
                ++details[size_t(h.record)];
                break;
            case rpt::BandKind::GroupHeader: ++headers; break;
            case rpt::BandKind::GroupFooter: ++footers; break;
            default: QFAIL("a band that prints no row");
            }
            // The middle of the band finds it again.
            const rpt::RowHit again = doc.rowAt(page, h.rect.center());
            QCOMPARE(again.record, h.record);
            QCOMPARE(again.band, h.band);
            QCOMPARE(again.rect, h.rect);
        }
        // The page header and the left margin print no row.
        QVERIFY(!doc.rowAt(page, QPointF(100, doc.setup.top + 1)).isValid());
        const std::vector<rpt::RowHit> on = doc.rowsOn(page);
        if (!on.empty())
            QVERIFY(!doc.rowAt(page, QPointF(doc.setup.left / 2, on.front().rect.center().y())).isValid());
    }
    for (size_t i = 0; i < details.size(); ++i)
        QVERIFY2(details[i] == 1, qPrintable(QStringLiteral("row %1: %2 detail lines").arg(i).arg(details[i])));
    QVERIFY(headers >= 6 + 3); // every seller and region, and the regions repeated on new pages
    QCOMPARE(footers, 6 + 3);
    QVERIFY(!doc.rowAt(r.pageCount(), QPointF(100, 100)).isValid());
}

// A line taller than a page goes on over the next ones: a span on each page, all of the
// same row.
void TestPreparedPages::rowCutBetweenPages() {
    rpt::Report r;
    r.loadLayoutData(R"({"name": "longo", "page": {"width": 210, "height": 100,
        "margins": {"top": 10, "bottom": 10, "left": 10, "right": 10}},
        "bands": [{"type": "detail", "name": "linha", "height": 5, "items": [
          {"type": "memo", "name": "texto", "field": "TEXTO", "left": 0, "top": 0, "width": 60, "height": 4}]}]})");
    rpt::MemoryPipeline pipe;
    pipe.setFields({QStringLiteral("CHAVE"), QStringLiteral("TEXTO")});
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("linha %1").arg(i);
    pipe.addRow({7, QStringLiteral("curta")});
    pipe.addRow({8, lines.join(QLatin1Char('\n'))});
    r.setPipeline(&pipe);
    r.setRowKeys({QStringLiteral("CHAVE")});
    r.setPageMemoryLimit(0);
    QVERIFY(r.generate());
    QVERIFY(r.pageCount() >= 2);
    QList<int> pages;
    for (int page = 0; page < r.pageCount(); ++page)
        for (const rpt::RowHit &h : r.document().rowsOn(page))
            if (h.keys == QStringList{QStringLiteral("8")}) {
                QCOMPARE(h.record, qint64(1));
                pages << page;
            }
    QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
    QCOMPARE(pages.last() - pages.first() + 1, int(pages.size())); // one span a page, page after page
}

void TestPreparedPages::viewerHitsTheRowAtEveryZoom_data() {
    QTest::addColumn<int>("percent"); // 0: the page's width
    QTest::newRow("page width") << 0;
    QTest::newRow("50%") << 50;
    QTest::newRow("150%") << 150;
    QTest::newRow("400%") << 400;
}

// The viewer of a report whose pages are in a file, scrolled: a double click in the middle
// of a line chooses that line's row and tells so; the line is tinted where it is painted.
void TestPreparedPages::viewerHitsTheRowAtEveryZoom() {
    QFETCH(int, percent);
    rpt::Report r;
    rpt::MemoryPipeline pipe;
    salesReport(r, pipe, 0);
    r.setRowKeys({QStringLiteral("NOTA")});
    QVERIFY(r.generate());
    rpt::Viewer viewer;
    viewer.resize(900, 700);
    viewer.setReport(&r);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    if (percent == 0)
        viewer.setZoomSetting(rpt::ZoomSetting::PageWidth);
    else
        viewer.setZoomPercentage(percent);
    viewer.gotoPage(2);
    std::vector<rpt::RowHit> details;
    for (const rpt::RowHit &h : r.document().rowsOn(1))
        if (h.kind == rpt::BandKind::Detail)
            details.push_back(h);
    QVERIFY(details.size() > 10);
    const rpt::RowHit target = details[details.size() * 2 / 3];
    // The page's mm under the page area's pixels is a scale and a shift.
    auto viewportOf = [&viewer](const QPointF &mm) {
        const QPointF origin = viewer.pageMm(QPointF(0, 0)), unit = viewer.pageMm(QPointF(100, 100)) - origin;
        return QPointF((mm.x() - origin.x()) * 100 / unit.x(), (mm.y() - origin.y()) * 100 / unit.y());
    };
    // Scrolled so that the line is in view, the view a third of its height above it.
    viewer.verticalScrollBar()->setValue(viewer.verticalScrollBar()->value() +
                                         int(viewportOf(target.rect.center()).y()) - viewer.viewportHeight() / 3);
    const QPointF at = viewportOf(QPointF(target.rect.left() + 1, target.rect.center().y()));
    QVERIFY2(at.y() > 0 && at.y() < viewer.viewportHeight() && at.x() > 0 && at.x() < viewer.viewportWidth(),
             qPrintable(QStringLiteral("%1, %2").arg(at.x()).arg(at.y())));
    QCOMPARE(viewer.rowAt(at).record, target.record);
    QSignalSpy doubleClicked(&viewer, &rpt::Viewer::rowDoubleClicked);
    QTest::mouseDClick(viewer.pageView()->viewport(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
    QCOMPARE(doubleClicked.count(), 1);
    QCOMPARE(viewer.currentRow().record, target.record);
    QCOMPARE(viewer.currentRow().keys, target.keys);
    // The tint of the line chosen is painted where the line is.
    const QImage image = viewer.pageView()->viewport()->grab().toImage();
    int tinted = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QColor c = image.pixelColor(at.toPoint() + QPoint(dx, dy));
            tinted += c.blue() > 240 && c.red() < 215 && c.red() > 150;
        }
    QVERIFY2(tinted > 0, "the line chosen is not tinted where it is");
    // A double click on the page header chooses nothing and tells nothing.
    viewer.verticalScrollBar()->setValue(0);
    viewer.horizontalScrollBar()->setValue(0);
    QTest::mouseDClick(viewer.pageView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                       viewportOf(QPointF(r.document().setup.left + 5, r.document().setup.top + 1)).toPoint());
    QCOMPARE(doubleClicked.count(), 1);
    QVERIFY(!viewer.currentRow().isValid());
}

// Stepping goes from detail line to detail line, over the group bands and across pages,
// showing the page of the line chosen.
void TestPreparedPages::stepsFromLineToLine() {
    rpt::Report r;
    rpt::MemoryPipeline pipe;
    salesReport(r, pipe, 0);
    r.setRowKeys({QStringLiteral("NOTA")});
    QVERIFY(r.generate());
    rpt::Viewer viewer;
    viewer.resize(900, 700);
    viewer.setReport(&r);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QVERIFY(viewer.stepRow(1));
    QCOMPARE(viewer.currentRow().record, qint64(0));
    qint64 last = 0;
    int pagesSeen = 1;
    while (viewer.stepRow(1)) {
        QCOMPARE(viewer.currentRow().kind, rpt::BandKind::Detail);
        QCOMPARE(viewer.currentRow().record, last + 1);
        QCOMPARE(viewer.absolutePageNo(), viewer.currentRow().page + 1);
        last = viewer.currentRow().record;
        pagesSeen = viewer.absolutePageNo();
    }
    QCOMPARE(last, qint64(salesdata::rows(60).size()) - 1);
    QCOMPARE(pagesSeen, r.pageCount());
    QVERIFY(viewer.stepRow(-1));
    QCOMPARE(viewer.currentRow().record, last - 1);
}

QTEST_MAIN(TestPreparedPages)
#include "tst_preparedpages.moc"
