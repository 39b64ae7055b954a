#include "engine/generation/document.h"

#include "common/textfold.h"
#include "engine/error.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

namespace rpt {

// The QFont of a font description; unhinted so that every device keeps the same widths.
// The family goes in as a copy of its characters: Qt's process-wide font cache keeps it
// after the library is unloaded, so it must never share text with the library's data.
QFont toQFont(const FontSpec &font) {
    QFont f(QString(font.family.constData(), font.family.size()));
    f.setPointSizeF(font.size);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

// Field by field, the rectangle to the bit.
bool Primitive::operator==(const Primitive &o) const {
    return kind == o.kind && align == o.align && late == o.late && flag == o.flag && font == o.font &&
           color == o.color && fill == o.fill && penWidth == o.penWidth && image == o.image && rect.x() == o.rect.x() &&
           rect.y() == o.rect.y() && rect.width() == o.rect.width() && rect.height() == o.rect.height() &&
           text == o.text;
}

// ---------------------------------------------------------------------------------------
// PageStore

namespace {

// Bits of the first byte of an encoded primitive.
constexpr quint8 kKindMask = 0x07;
constexpr int kLateShift = 3; // two bits
constexpr quint8 kFlag = 0x20;
constexpr quint8 kSameY = 0x40;  // the rectangle's y is the previous primitive's
constexpr quint8 kLatin1 = 0x80; // the text is Latin-1, a byte a character
// Rectangle values beyond this many distinct ones are written whole.
constexpr quint32 kMaxValues = 1u << 16;

// Unsigned numbers in 7-bit groups, low first.
void putVarint(QByteArray &out, quint32 v) {
    while (v >= 0x80) {
        out.append(char(v | 0x80));
        v >>= 7;
    }
    out.append(char(v));
}

void putVarint64(QByteArray &out, quint64 v) {
    while (v >= 0x80) {
        out.append(char(v | 0x80));
        v >>= 7;
    }
    out.append(char(v));
}

// A signed difference as an unsigned number, small either way (0, -1, 1, -2 ... as 0, 1, 2, 3 ...).
quint64 zigzag(qint64 v) { return (quint64(v) << 1) ^ quint64(v >> 63); }
qint64 unzigzag(quint64 v) { return qint64(v >> 1) ^ -qint64(v & 1); }

template <class T>
void putRaw(QByteArray &out, T v) {
    out.append(reinterpret_cast<const char *>(&v), sizeof v);
}

// Reads what putVarint and putRaw wrote; a page that ends early is a fault of the store.
class Reader {
public:
    Reader(const char *data, qint64 size) : m_p(reinterpret_cast<const uchar *>(data)), m_end(m_p + size) {}
    bool atEnd() const { return m_p >= m_end; }
    quint8 byte() {
        need(1);
        return *m_p++;
    }
    quint32 varint() {
        quint32 v = 0;
        for (int shift = 0;; shift += 7) {
            const quint8 b = byte();
            v |= quint32(b & 0x7F) << shift;
            if (!(b & 0x80) || shift > 28)
                return v;
        }
    }
    quint64 varint64() {
        quint64 v = 0;
        for (int shift = 0;; shift += 7) {
            const quint8 b = byte();
            v |= quint64(b & 0x7F) << shift;
            if (!(b & 0x80) || shift > 56)
                return v;
        }
    }
    template <class T>
    T raw() {
        need(sizeof(T));
        T v;
        memcpy(&v, m_p, sizeof v);
        m_p += sizeof v;
        return v;
    }
    const uchar *take(qint64 n) {
        need(n);
        const uchar *p = m_p;
        m_p += n;
        return p;
    }

private:
    void need(qint64 n) const {
        if (m_end - m_p < n)
            throw Error(QStringLiteral("Página preparada ilegível."));
    }
    const uchar *m_p, *m_end;
};

} // namespace

PageStore::PageStore() = default;
PageStore::~PageStore() = default;

// Index of a rectangle value in the table, or 0 when the table is full (the value then
// follows whole); indexes are 1-based.
quint32 PageStore::valueIndex(double v) {
    quint64 bits;
    memcpy(&bits, &v, sizeof bits);
    const auto it = m_valueIndex.constFind(bits);
    if (it != m_valueIndex.constEnd())
        return *it;
    if (m_values.size() >= kMaxValues)
        return 0;
    m_values.push_back(v);
    const quint32 index = quint32(m_values.size());
    m_valueIndex.insert(bits, index);
    return index;
}

// Index of a colour in the table.
quint32 PageStore::colorIndex(QRgb c) {
    const auto it = m_colorIndex.constFind(c);
    if (it != m_colorIndex.constEnd())
        return *it;
    m_colors.push_back(c);
    const quint32 index = quint32(m_colors.size() - 1);
    m_colorIndex.insert(c, index);
    return index;
}

// One primitive after the other: head byte, alignment, then what its kind uses. The page's
// searchable text goes into m_textScratch.
void PageStore::encode(const PreparedPage &page, QByteArray &out) {
    out.clear();
    m_textScratch.clear();
    putVarint(out, quint32(page.prims.size()));
    double lastY = 0;
    bool haveY = false;
    auto putValue = [&](double v) {
        const quint32 i = valueIndex(v);
        putVarint(out, i);
        if (i == 0)
            putRaw(out, v);
    };
    for (const Primitive &p : page.prims) {
        bool latin1 = p.kind == PrimKind::Text;
        if (latin1)
            for (QChar c : p.text)
                if (c.unicode() > 0xFF) {
                    latin1 = false;
                    break;
                }
        const double y = p.rect.y();
        const bool sameY = haveY && memcmp(&y, &lastY, sizeof y) == 0;
        quint8 head = quint8(p.kind) | quint8(quint8(p.late) << kLateShift);
        if (p.flag)
            head |= kFlag;
        if (sameY)
            head |= kSameY;
        if (latin1)
            head |= kLatin1;
        out.append(char(head));
        out.append(char(p.align));
        // Each kind keeps the fields it paints; the others are left at their defaults.
        switch (p.kind) {
        case PrimKind::Text:
            putVarint(out, p.font);
            putVarint(out, colorIndex(p.color));
            break;
        case PrimKind::Line:
            putVarint(out, colorIndex(p.color));
            putRaw(out, p.penWidth);
            break;
        case PrimKind::Shape:
            putVarint(out, colorIndex(p.color));
            putVarint(out, colorIndex(p.fill));
            putRaw(out, p.penWidth);
            break;
        case PrimKind::Image: putVarint(out, quint32(p.image + 1)); break;
        case PrimKind::Check: putVarint(out, colorIndex(p.color)); break;
        }
        putValue(p.rect.x());
        putValue(p.rect.width());
        putValue(p.rect.height());
        if (!sameY)
            putRaw(out, y);
        lastY = y;
        haveY = true;
        if (p.kind == PrimKind::Text) {
            if (p.late == LateText::None) {
                app::appendFolded(m_textScratch, p.text);
                m_textScratch.append('\n');
            }
            putVarint(out, quint32(p.text.size()));
            if (latin1) {
                const qsizetype at = out.size();
                out.resize(at + p.text.size());
                char *dst = out.data() + at;
                for (QChar c : p.text)
                    *dst++ = char(c.unicode());
            } else {
                out.append(reinterpret_cast<const char *>(p.text.constData()), p.text.size() * 2);
            }
        }
    }
    // The bands printed from rows: band, top, height, the row as a difference from the one
    // before, its keys in UTF-8.
    putVarint(out, quint32(page.rows.size()));
    qint64 lastRecord = 0;
    for (const RowSpan &r : page.rows) {
        putVarint(out, r.band);
        putRaw(out, r.top);
        putValue(r.bottom - r.top);
        putVarint64(out, zigzag(r.record - lastRecord));
        lastRecord = r.record;
        putVarint(out, quint32(r.keys.size()));
        for (const QString &k : r.keys) {
            const QByteArray utf8 = k.toUtf8();
            putVarint(out, quint32(utf8.size()));
            out.append(utf8);
        }
    }
}

// The reverse of encode.
PreparedPage PageStore::decode(const char *data, qint64 size) const {
    Reader in(data, size);
    PreparedPage page;
    const quint32 n = in.varint();
    page.prims.resize(n);
    double lastY = 0;
    auto value = [&] {
        const quint32 i = in.varint();
        if (i == 0)
            return in.raw<double>();
        if (i > m_values.size())
            throw Error(QStringLiteral("Página preparada ilegível."));
        return m_values[i - 1];
    };
    auto color = [&] {
        const quint32 i = in.varint();
        if (i >= m_colors.size())
            throw Error(QStringLiteral("Página preparada ilegível."));
        return m_colors[i];
    };
    for (Primitive &p : page.prims) {
        const quint8 head = in.byte();
        p.kind = PrimKind(head & kKindMask);
        p.late = LateText((head >> kLateShift) & 0x03);
        p.flag = head & kFlag;
        p.align = in.byte();
        switch (p.kind) {
        case PrimKind::Text:
            p.font = quint16(in.varint());
            p.color = color();
            break;
        case PrimKind::Line:
            p.color = color();
            p.penWidth = in.raw<float>();
            break;
        case PrimKind::Shape:
            p.color = color();
            p.fill = color();
            p.penWidth = in.raw<float>();
            break;
        case PrimKind::Image: p.image = int(in.varint()) - 1; break;
        case PrimKind::Check: p.color = color(); break;
        default: throw Error(QStringLiteral("Página preparada ilegível."));
        }
        const double x = value(), w = value(), h = value();
        const double y = (head & kSameY) ? lastY : in.raw<double>();
        lastY = y;
        p.rect = QRectF(x, y, w, h);
        if (p.kind == PrimKind::Text) {
            const quint32 len = in.varint();
            if (head & kLatin1) {
                p.text = QString::fromLatin1(reinterpret_cast<const char *>(in.take(len)), len);
            } else {
                const uchar *chars = in.take(qint64(len) * 2);
                p.text.resize(len);
                memcpy(p.text.data(), chars, size_t(len) * 2);
            }
        }
    }
    const quint32 rows = in.varint();
    page.rows.resize(rows);
    qint64 lastRecord = 0;
    for (RowSpan &r : page.rows) {
        r.band = quint16(in.varint());
        r.top = in.raw<double>();
        r.bottom = r.top + value();
        r.record = lastRecord + unzigzag(in.varint64());
        lastRecord = r.record;
        const quint32 keys = in.varint();
        for (quint32 k = 0; k < keys; ++k) {
            const quint32 len = in.varint();
            r.keys << QString::fromUtf8(reinterpret_cast<const char *>(in.take(len)), len);
        }
    }
    if (!in.atEnd())
        throw Error(QStringLiteral("Página preparada ilegível."));
    return page;
}

// Encodes a finished page and keeps it with its searchable text: in memory while they fit
// the limit, else in the temporary files.
void PageStore::append(const PreparedPage &page) {
    encode(page, m_scratch);
    if (!m_file && m_memory.size() + m_scratch.size() + m_texts.size() + m_textScratch.size() > m_memoryLimit)
        spill();
    const Entry e{m_bytes, qint32(m_scratch.size()), m_textBytes, qint32(m_textScratch.size())};
    if (m_file) {
        if (m_file->write(m_scratch) != m_scratch.size())
            throw Error(QStringLiteral("Não foi possível guardar as páginas do relatório em %1: %2")
                            .arg(m_file->fileName(), m_file->errorString()));
        if (m_textFile->write(m_textScratch) != m_textScratch.size())
            throw Error(QStringLiteral("Não foi possível guardar as páginas do relatório em %1: %2")
                            .arg(m_textFile->fileName(), m_textFile->errorString()));
    } else {
        m_memory.append(m_scratch);
        m_texts.append(m_textScratch);
    }
    m_index.push_back(e);
    m_bytes += m_scratch.size();
    m_textBytes += m_textScratch.size();
}

// Moves the pages and their texts kept in memory to new temporary files; when they cannot
// be made, everything stays in memory.
void PageStore::spill() {
    auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("relatorio-XXXXXX.paginas")));
    auto textFile = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("relatorio-XXXXXX.textos")));
    if (!file->open() || !textFile->open())
        return;
    if (file->write(m_memory) != m_memory.size() || textFile->write(m_texts) != m_texts.size())
        return;
    m_file = std::move(file);
    m_textFile = std::move(textFile);
    m_memory = QByteArray();
    m_texts = QByteArray();
}

// Page i read back and decoded.
PreparedPage PageStore::operator[](size_t i) const {
    const Entry &e = m_index[i];
    if (!m_file)
        return decode(m_memory.constData() + e.offset, e.size);
    m_readBuffer.resize(e.size);
    if (!m_file->seek(e.offset) || m_file->read(m_readBuffer.data(), e.size) != e.size)
        throw Error(QStringLiteral("Não foi possível ler as páginas do relatório em %1: %2")
                        .arg(m_file->fileName(), m_file->errorString()));
    // The file is written at its end: go back there for the next page of a generation.
    m_file->seek(m_bytes);
    return decode(m_readBuffer.constData(), e.size);
}

// A piece of the text stream: in place while it is in memory, else read into a buffer.
const char *PageStore::texts(qint64 offset, qint64 size) const {
    if (!m_textFile)
        return m_texts.constData() + offset;
    m_textBuffer.resize(size);
    if (!m_textFile->seek(offset) || m_textFile->read(m_textBuffer.data(), size) != size)
        throw Error(QStringLiteral("Não foi possível ler as páginas do relatório em %1: %2")
                        .arg(m_textFile->fileName(), m_textFile->errorString()));
    // The file is written at its end: go back there for the next page of a generation.
    m_textFile->seek(m_textBytes);
    return m_textBuffer.constData();
}

QByteArray PageStore::pageText(size_t i) const {
    const Entry &e = m_index.at(i);
    return QByteArray(texts(e.textOffset, e.textSize), e.textSize);
}

// Runs of pages forward, each searched from its start (the first from offset). A run is of
// whole pages of about m_textRun bytes: few reads, and memory that does not grow with the
// report.
bool PageStore::findText(const QByteArray &needle, size_t first, qint64 offset, size_t last, TextHit &hit) const {
    if (needle.isEmpty() || m_index.empty() || first >= m_index.size())
        return false;
    last = qMin(last, m_index.size() - 1);
    const std::boyer_moore_horspool_searcher searcher(needle.cbegin(), needle.cend());
    for (size_t p = first; p <= last;) {
        size_t q = p;
        qint64 bytes = m_index[p].textSize;
        while (q < last && bytes + m_index[q + 1].textSize <= m_textRun)
            bytes += m_index[++q].textSize;
        const qint64 base = m_index[p].textOffset;
        const char *data = texts(base, bytes);
        const qint64 from = p == first ? qBound(qint64(0), offset, bytes) : 0;
        const char *at = std::search(data + from, data + bytes, searcher);
        if (at != data + bytes) {
            const qint64 where = base + (at - data);
            // The last page of the run that begins at or before the place found.
            const auto page = std::upper_bound(m_index.begin() + qptrdiff(p), m_index.begin() + qptrdiff(q) + 1, where,
                                               [](qint64 w, const Entry &e) { return w < e.textOffset; }) -
                              1;
            hit.page = size_t(page - m_index.begin());
            hit.offset = where - page->textOffset;
            return true;
        }
        p = q + 1;
    }
    return false;
}

// Runs of pages backward; in each, the last place found that begins before the limit.
bool PageStore::findTextBackward(const QByteArray &needle, size_t from, qint64 before, size_t first,
                                 TextHit &hit) const {
    if (needle.isEmpty() || m_index.empty() || first >= m_index.size())
        return false;
    from = qMin(from, m_index.size() - 1);
    if (first > from)
        return false;
    const std::boyer_moore_horspool_searcher searcher(needle.cbegin(), needle.cend());
    for (size_t p = from;;) {
        size_t q = p;
        qint64 bytes = m_index[p].textSize;
        while (q > first && bytes + m_index[q - 1].textSize <= m_textRun)
            bytes += m_index[--q].textSize;
        const qint64 base = m_index[q].textOffset;
        const char *data = texts(base, bytes);
        qint64 limit = bytes;
        if (p == from)
            limit = m_index[from].textOffset - base + qBound(qint64(0), before, qint64(m_index[from].textSize));
        const char *found = nullptr;
        for (const char *at = data;; ++at) {
            at = std::search(at, data + bytes, searcher);
            if (at == data + bytes || at - data >= limit)
                break;
            found = at;
        }
        if (found) {
            const qint64 where = base + (found - data);
            const auto page = std::upper_bound(m_index.begin() + qptrdiff(q), m_index.begin() + qptrdiff(p) + 1, where,
                                               [](qint64 w, const Entry &e) { return w < e.textOffset; }) -
                              1;
            hit.page = size_t(page - m_index.begin());
            hit.offset = where - page->textOffset;
            return true;
        }
        if (q == first)
            return false;
        p = q - 1;
    }
}

PreparedPage PageStore::at(size_t i) const {
    if (i >= m_index.size())
        throw std::out_of_range("PageStore::at");
    return (*this)[i];
}

// Drops every page and the temporary files; the tables start over.
void PageStore::clear() {
    m_index.clear();
    m_memory = QByteArray();
    m_file.reset();
    m_bytes = 0;
    m_texts = QByteArray();
    m_textFile.reset();
    m_textBytes = 0;
    m_textBuffer = QByteArray();
    m_values.clear();
    m_valueIndex.clear();
    m_colors.clear();
    m_colorIndex.clear();
}

// ---------------------------------------------------------------------------------------
// Document

Document::Document() = default;
Document::~Document() = default;

// Index of a font in the table, adding it when new.
int Document::fontIndex(const FontSpec &font) {
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i] == font)
            return int(i);
    fonts.push_back(font);
    return int(fonts.size() - 1);
}

// Index of a band that prints rows in the table, adding it when new.
int Document::rowBandIndex(const QString &name, BandKind kind) {
    for (size_t i = 0; i < rowBands.size(); ++i)
        if (rowBands[i].kind == kind && rowBands[i].name == name)
            return int(i);
    rowBands.push_back({name, kind});
    return int(rowBands.size() - 1);
}

// Index of an image in the table, adding it when new (shared data counts as the same).
int Document::imageIndex(const QImage &image) {
    for (size_t i = 0; i < images.size(); ++i)
        if (images[i].cacheKey() == image.cacheKey())
            return int(i);
    images.push_back(image);
    return int(images.size() - 1);
}

// Drops pages, fonts and images.
void Document::clear() {
    pages.clear();
    fonts.clear();
    images.clear();
    rowBands.clear();
    m_page.prims.clear();
    m_page.rows.clear();
    m_open = false;
    m_qfonts.clear();
}

// The page being filled; the first call after closePage() begins the next one.
PreparedPage &Document::openPage() {
    if (!m_open) {
        m_page.prims.clear();
        m_page.rows.clear();
        m_open = true;
    }
    return m_page;
}

// Keeps the page being filled as the next finished page.
void Document::closePage() {
    if (!m_open)
        return;
    pages.append(m_page);
    m_page.prims.clear();
    m_page.rows.clear();
    m_open = false;
}

// A page decoded; the open page as it stands.
PreparedPage Document::page(int index) const {
    if (m_open && index == int(pages.size()))
        return m_page;
    return pages[size_t(index)];
}

// The bands of a page printed from rows, with their names, kinds and boxes across the page's
// printable width.
std::vector<RowHit> Document::rowsOn(int index) const {
    std::vector<RowHit> hits;
    if (index < 0 || index >= pageCount())
        return hits;
    const PreparedPage prepared = page(index);
    hits.reserve(prepared.rows.size());
    const double left = setup.left, width = setup.width - setup.left - setup.right;
    for (const RowSpan &r : prepared.rows) {
        RowHit h;
        h.page = index;
        h.record = r.record;
        if (r.band < rowBands.size()) {
            h.band = rowBands[r.band].name;
            h.kind = rowBands[r.band].kind;
        }
        h.keys = r.keys;
        h.rect = QRectF(left, r.top, width, r.bottom - r.top);
        hits.push_back(std::move(h));
    }
    return hits;
}

// The band whose box holds the point; of two that touch, the one the point is inside of
// rather than on the lower edge of.
RowHit Document::rowAt(int index, const QPointF &mm) const {
    for (RowHit &h : rowsOn(index))
        if (mm.x() >= h.rect.left() && mm.x() <= h.rect.right() && mm.y() >= h.rect.top() && mm.y() < h.rect.bottom())
            return std::move(h);
    return RowHit();
}

// The text a primitive paints on a page: late texts get the page number and count.
QString Document::textOf(const Primitive &p, int index) const {
    switch (p.late) {
    case LateText::None: return p.text;
    case LateText::PageNumber: return QString::number(index + 1);
    case LateText::PageCount: return QString::number(pageCount());
    case LateText::PageNofM: return p.text.arg(index + 1).arg(pageCount());
    }
    return p.text;
}

// The text primitive of the match's line, measured at 1200 dpi: from the start of its text
// to the first character matched and to the last, placed by the text's alignment.
QRectF Document::matchRect(const TextMatch &match) const {
    if (!match.isValid() || size_t(match.page) >= pages.size() || match.length <= 0)
        return QRectF();
    const QByteArray texts = pages.pageText(size_t(match.page));
    if (match.offset < 0 || match.offset + match.length > texts.size())
        return QRectF();
    const qsizetype lineStart = match.offset == 0 ? 0 : texts.lastIndexOf('\n', match.offset - 1) + 1;
    const qsizetype line = std::count(texts.cbegin(), texts.cbegin() + lineStart, '\n');
    const PreparedPage page = pages[size_t(match.page)];
    const Primitive *prim = nullptr;
    qsizetype seen = 0;
    for (const Primitive &p : page.prims)
        if (p.kind == PrimKind::Text && p.late == LateText::None && seen++ == line) {
            prim = &p;
            break;
        }
    if (!prim || prim->font >= fonts.size())
        return QRectF();
    std::vector<qsizetype> starts;
    app::foldText(prim->text, starts);
    const qint64 from = match.offset - lineStart, to = from + match.length;
    qsizetype first = 0;
    while (first + 1 < prim->text.size() && starts[size_t(first + 1)] <= from)
        ++first;
    qsizetype last = first + 1;
    while (last < prim->text.size() && starts[size_t(last)] < to)
        ++last;

    constexpr int kDpi = 1200;
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(kDpi / 0.0254));
    device.setDotsPerMeterY(qRound(kDpi / 0.0254));
    const QFontMetricsF fm(toQFont(fonts[prim->font]), &device);
    const double perMm = kDpi / 25.4;
    const double whole = fm.horizontalAdvance(prim->text) / perMm;
    const double before = fm.horizontalAdvance(prim->text.left(first)) / perMm;
    const double through = fm.horizontalAdvance(prim->text.left(last)) / perMm;
    double left = prim->rect.x();
    if (HAlign(prim->align) == HAlign::Right)
        left = prim->rect.right() - whole;
    else if (HAlign(prim->align) == HAlign::Center)
        left = prim->rect.center().x() - whole / 2;
    return QRectF(left + before, prim->rect.y(), through - before, fm.height() / perMm);
}

namespace {
constexpr double kMmPerPt = 25.4 / 72.0;

// Qt alignment of a stored HAlign.
Qt::Alignment textAlignment(quint8 align) {
    switch (HAlign(align)) {
    case HAlign::Center: return Qt::AlignHCenter;
    case HAlign::Right: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

QColor colorOf(QRgb rgba) { return QColor::fromRgba(rgba); }

// Whether a text is one plain line: no control characters and no line or paragraph
// separators, which the rectangle form of drawText turns into spaces.
bool plainLine(const QString &text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}
} // namespace

// Paints every primitive of a page, in order, millimetres scaled to device units.
void Document::paintPage(int index, QPainter &painter) const {
    if (index < 0 || index >= pageCount())
        return;
    const double k = painter.device()->logicalDpiX() / 25.4; // units per mm
    auto R = [k](const QRectF &r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); };

    if (m_qfonts.size() != fonts.size()) {
        m_qfonts.clear();
        for (const FontSpec &f : fonts)
            m_qfonts.push_back(toQFont(f));
    }
    const PreparedPage prepared = page(index);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The font and pen of texts are set when they change: texts in a row mostly share them.
    int textFont = -1;
    double ascent = 0;
    QRgb textColor = 0;
    bool textPen = false; // the painter's pen is that of textColor
    for (const Primitive &p : prepared.prims) {
        if (p.kind != PrimKind::Text)
            textPen = false; // other kinds set pens of their own
        switch (p.kind) {
        case PrimKind::Text: {
            if (p.font != textFont) {
                textFont = p.font;
                painter.setFont(m_qfonts[p.font]);
                ascent = QFontMetricsF(painter.font()).ascent(); // of the font as the device has it
            }
            if (!textPen || p.color != textColor) {
                textColor = p.color;
                textPen = true;
                painter.setPen(colorOf(p.color));
            }
            const QString text = textOf(p, index);
            const QRectF r = R(p.rect);
            if (p.late != LateText::None && r.width() > 0) {
                // A page number is only known now: one longer than its box (a count of six
                // digits) is drawn smaller rather than past the box's edge.
                const double w = painter.fontMetrics().horizontalAdvance(text);
                if (w > r.width()) {
                    QFont smaller = painter.font();
                    if (smaller.pointSizeF() > 0)
                        smaller.setPointSizeF(smaller.pointSizeF() * r.width() / w);
                    else
                        smaller.setPixelSize(qMax(1, int(smaller.pixelSize() * r.width() / w)));
                    painter.setFont(smaller);
                    textFont = -1; // the next text sets its own font again
                }
            }
            if (HAlign(p.align) == HAlign::Left && plainLine(text)) {
                // Where the rectangle form puts a left-aligned line, without laying the text out
                // as a paragraph: its baseline is the top, truncated to the 1/64 of a unit that
                // text layout counts in, plus the font's ascent.
                const double top = double(qint64(r.y() * 64.0)) / 64.0;
                painter.drawText(QPointF(r.x(), top + ascent), text);
            } else {
                painter.drawText(r, int(textAlignment(p.align) | Qt::AlignTop) | Qt::TextDontClip | Qt::TextSingleLine,
                                 text);
            }
            break;
        }
        case PrimKind::Line: {
            QPen pen(colorOf(p.color), qMax(0.0, p.penWidth * kMmPerPt * k));
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(QPointF(p.rect.left() * k, p.rect.top() * k),
                             QPointF(p.rect.right() * k, p.rect.bottom() * k));
            break;
        }
        case PrimKind::Shape: {
            if (qAlpha(p.color) && p.penWidth > 0) {
                QPen pen(colorOf(p.color), p.penWidth * kMmPerPt * k);
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
            } else {
                painter.setPen(Qt::NoPen);
            }
            painter.setBrush(qAlpha(p.fill) ? QBrush(colorOf(p.fill)) : QBrush(Qt::NoBrush));
            const QRectF r = R(p.rect);
            switch (ShapeType(p.align)) {
            case ShapeType::Ellipse: painter.drawEllipse(r); break;
            case ShapeType::RoundRect: {
                const double radius = qMin(r.width(), r.height()) / 6;
                painter.drawRoundedRect(r, radius, radius);
                break;
            }
            default: painter.drawRect(r);
            }
            painter.setBrush(Qt::NoBrush);
            break;
        }
        case PrimKind::Image: {
            if (p.image < 0 || size_t(p.image) >= images.size())
                break;
            const QImage &img = images[size_t(p.image)];
            const QRectF frame = R(p.rect);
            QRectF target = frame;
            if (ImageMode(p.align) != ImageMode::Stretch && img.width() > 0 && img.height() > 0) {
                QSizeF size;
                if (ImageMode(p.align) == ImageMode::KeepAspect) {
                    size = QSizeF(img.size()).scaled(frame.size(), Qt::KeepAspectRatio);
                } else {
                    const double dpmX = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() : 3780;
                    const double dpmY = img.dotsPerMeterY() > 0 ? img.dotsPerMeterY() : 3780;
                    size = QSizeF(img.width() / dpmX * 1000 * k, img.height() / dpmY * 1000 * k);
                }
                target = QRectF(frame.topLeft(), size);
                if (p.flag)
                    target.moveCenter(frame.center());
            }
            painter.save();
            painter.setClipRect(frame, Qt::IntersectClip);
            painter.drawImage(target, img);
            painter.restore();
            break;
        }
        case PrimKind::Check: {
            const QRectF r = R(p.rect);
            QPen pen(colorOf(p.color), qMax(r.width() / 14, 0.5));
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            if (p.flag) {
                const double m = r.width() * 0.2;
                const QRectF in = r.adjusted(m, m, -m, -m);
                QPen x(colorOf(p.color), qMax(r.width() / 9, 0.5));
                x.setCapStyle(Qt::RoundCap);
                painter.setPen(x);
                painter.drawLine(in.topLeft(), in.bottomRight());
                painter.drawLine(in.bottomLeft(), in.topRight());
            }
            break;
        }
        }
    }
    painter.restore();
}

} // namespace rpt
