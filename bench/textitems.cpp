/*
 * Paints a report's pages into a device that draws nothing but keeps each text the painter hands
 * over, then stores those texts in a binary file that can be read back page by page. The recording
 * engine belongs to the device and outlives each painter, so its font table grows over all pages
 * while its item list is emptied after each one. Writer and reader must agree on the stream
 * version, the field order and the layout of the font key.
 */
#include "bench/textitems.h"

#include "engine/report.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

#include <stdexcept>

namespace bench {

namespace {

constexpr quint32 kMagic = 0x4D425458;
// Stands where a page's item count would, so the end of the file differs from an empty page, whose
// count is 0.
constexpr quint32 kEndOfFile = 0xFFFFFFFF;
constexpr int kDpi = 1200;

// A paint engine that draws nothing and keeps the text items it is handed, at their
// device positions.
class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    // Follows the painter's transform (the engine is told, not handed mapped points).
    void updateState(const QPaintEngineState &state) override {
        // The transform is read only when flagged as changed; otherwise the last one stays in
        // force for the items that follow.
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawLines(const QLineF *, int) override {}
    void drawRects(const QRectF *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawTextItem(const QPointF &p, const QTextItem &ti) override {
        // QFont::toString() leaves out the hinting and kerning, which change the advances.
        const QFont &f = ti.font();
        // Default hinting with kerning on gives the ending "|0|1". The reader splits the key at
        // the bars, so both sides must change together.
        const QString key =
            f.toString() + QStringLiteral("|%1|%2").arg(int(f.hintingPreference())).arg(int(f.kerning()));
        auto it = fontIndex.constFind(key);
        if (it == fontIndex.constEnd()) {
            // The size before the append is the new font's index: the first font gets 0, the
            // second 1.
            it = fontIndex.insert(key, quint16(fonts.size()));
            fonts << key;
        }
        items.push_back({*it, m_transform.map(p), ti.text()});
    }

    QStringList fonts;
    QHash<QString, quint16> fontIndex;
    std::vector<TextItem> items;

private:
    QTransform m_transform;
};

// A page-sized device of 1200 dpi that records what is painted on it.
class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(QSizeF mm) : m_mm(mm) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    RecordingEngine &engine() { return m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        // Pixel sizes must follow from kDpi, or the page would not fit its resolution: 210 mm /
        // 25.4 * 1200 = 9921.26, rounded to 9921.
        case PdmWidth: return qRound(m_mm.width() / 25.4 * kDpi);
        case PdmHeight: return qRound(m_mm.height() / 25.4 * kDpi);
        case PdmWidthMM: return qRound(m_mm.width());
        case PdmHeightMM: return qRound(m_mm.height());
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return kDpi;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSizeF m_mm;
    // Mutable because paintEngine() is const yet hands out an engine that changes as it records.
    mutable RecordingEngine m_engine;
};

} // namespace

// Paints every page twice: once to learn the fonts (written ahead of the pages), once to
// write the items page by page.
qint64 writeTextItems(const rpt::Report &report, const QString &fileName) {
    const QSizeF mm = report.pageSizeMm();
    RecordingDevice device(mm);
    // First pass: the fonts.
    for (int i = 0; i < report.pageCount(); ++i) {
        QPainter p(&device);
        report.paintPage(i, p);
        p.end();
        // Only the items go; the fonts met so far stay, and with them the indexes the second pass
        // will write.
        device.engine().items.clear();
    }
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(("cannot write " + fileName).toStdString());
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_6_4);
    out << kMagic << quint32(1) << mm.width() << mm.height() << device.engine().fonts;
    // The font list is already in the stream here, so the second pass must not add to it.
    const int knownFonts = int(device.engine().fonts.size());
    qint64 count = 0;
    for (int i = 0; i < report.pageCount(); ++i) {
        QPainter p(&device);
        report.paintPage(i, p);
        p.end();
        auto &items = device.engine().items;
        out << quint32(items.size());
        for (const TextItem &t : items)
            out << t.font << t.at.x() << t.at.y() << t.text;
        count += qint64(items.size());
        items.clear();
    }
    out << kEndOfFile;
    // A font first met in the second pass would have an index beyond the written list, so that
    // counts as a failure too. The flush brings out write errors still hidden by the file's
    // buffer.
    if (device.engine().fonts.size() != knownFonts || out.status() != QDataStream::Ok || !file.flush())
        throw std::runtime_error(("cannot write " + fileName).toStdString());
    return count;
}

TextItemReader::TextItemReader(const QString &fileName) : m_file(fileName) {
    if (!m_file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + fileName).toStdString());
    m_in.setDevice(&m_file);
    m_in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, version = 0;
    double w = 0, h = 0;
    QStringList fonts;
    m_in >> magic >> version >> w >> h >> fonts;
    // The status is part of the test because a file that ends early inside the header may still
    // have the right magic and version.
    if (magic != kMagic || version != 1 || m_in.status() != QDataStream::Ok)
        throw std::runtime_error(("not a text item file: " + fileName).toStdString());
    m_pageMm = QSizeF(w, h);
    for (const QString &f : fonts) {
        // Undoes the key built in drawTextItem: part 0 is the font text, 1 the hinting, 2 the
        // kerning. A font's place in m_fonts is the index its items carry.
        const QStringList parts = f.split(QLatin1Char('|'));
        QFont font;
        font.fromString(parts.value(0));
        font.setHintingPreference(QFont::HintingPreference(parts.value(1).toInt()));
        font.setKerning(parts.value(2).toInt() != 0);
        m_fonts.push_back(font);
    }
}

// An empty page returns true with no items, so the result and not the list tells the end.
bool TextItemReader::nextPage(std::vector<TextItem> &items) {
    items.clear();
    quint32 n = 0;
    m_in >> n;
    if (n == kEndOfFile || m_in.status() != QDataStream::Ok)
        return false;
    items.resize(n);
    for (TextItem &t : items) {
        double x = 0, y = 0;
        m_in >> t.font >> x >> y >> t.text;
        t.at = QPointF(x, y);
    }
    // When the data ends inside a page, items is already resized and partly filled; its content
    // counts only when this returns true.
    return m_in.status() == QDataStream::Ok;
}

} // namespace bench
