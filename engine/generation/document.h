#pragma once
// Prepared pages: what generation produces and every device paints.
//
// A page is a list of drawing primitives in millimetres from the paper's top-left corner.
// Texts are already laid out (wrapped memos are one primitive per line, fixed-width texts
// cut to their width, figures whole), so painting needs no measuring and looks the same on
// every device. Page numbers and the page count are bound late: their primitives keep a
// template that is filled in when the page is painted, which is how "page n of m" is known
// in one pass. Fonts and images are shared through tables of the document (a logo printed
// on every page is held once).
//
// Pages are kept encoded, a few bytes a primitive (see PageStore), and once they pass a
// limit they go to a temporary file; a page is decoded again when it is painted. Memory
// therefore stays flat however many rows a report reads.
#include "engine/model/model.h"

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QPainter;
class QTemporaryFile;

namespace rpt {

enum class PrimKind : quint8 { Text, Line, Shape, Image, Check };

// Late-bound texts: the page number and count are put in when a page is painted.
enum class LateText : quint8 { None, PageNumber, PageCount, PageNofM };

struct Primitive {
    PrimKind kind = PrimKind::Text;
    quint8 align = 0; // text: HAlign; shape: ShapeType; image: ImageMode
    LateText late = LateText::None;
    bool flag = false;  // check: checked; image: centred
    quint16 font = 0;   // text: index in Document::fonts
    QRgb color = 0;     // text, line, outline or check colour; alpha 0 = none
    QRgb fill = 0;      // shape fill; alpha 0 = none
    float penWidth = 0; // lines and outlines, points
    int image = -1;     // image: index in Document::images
    QRectF rect;        // mm; a line goes from rect.topLeft() to rect.bottomRight()
    QString text;       // text; the template "%1 %2" of a late text
    bool operator==(const Primitive &o) const;
};

// A band printed from a row of the report's data (a detail line, a group's header or footer):
// where it stands on its page and which row printed it. A band cut between two pages leaves a
// span on each.
struct RowSpan {
    double top = 0;     // mm from the paper's top edge
    double bottom = 0;  // mm, below top
    quint16 band = 0;   // index in Document::rowBands
    qint64 record = -1; // the row, 0-based, in the order the pipeline gave the rows
    QStringList keys;   // the row's values of the report's row keys (Report::setRowKeys), as text
    bool operator==(const RowSpan &) const = default;
};

struct PreparedPage {
    std::vector<Primitive> prims;
    std::vector<RowSpan> rows; // in the order printed
};

// A band of a page and the row that printed it, as a hit test finds it.
struct RowHit {
    int page = -1;      // 0-based
    qint64 record = -1; // the row, 0-based
    QString band;       // the band's name
    BandKind kind = BandKind::Detail;
    QStringList keys; // the row's values of the report's row keys, as text
    QRectF rect;      // the band on its page: mm from the paper's top-left corner
    bool isValid() const { return page >= 0 && record >= 0; }
};

// A place in the searchable texts of a page (PageStore::pageText): its page (0-based) and the
// byte offset where the text found begins.
struct TextHit {
    size_t page = 0;
    qint64 offset = 0;
};

// The finished pages of a document, encoded. Coordinates, colours and pen widths come back
// bit for bit: the x, width and height of rectangles (a few dozen distinct values in a
// report, those of its layout) and the colours go through tables of the store; a rectangle
// on the line of the one before it keeps no y of its own; texts of Latin-1 characters take
// one byte a character. Encoded pages are kept in memory up to a limit, then in a temporary
// file (removed with the store) that is read back a page at a time.
//
// Beside each page the store keeps its searchable text: the text of every text primitive,
// folded (app::foldText: case and accents ignored), one line each, in the page's order of
// primitives; page numbers and counts, known only when a page is painted, are left out. The
// texts of all pages follow each other in a stream of their own (in memory with the pages,
// in a second temporary file once the pages go to one), so a search reads only texts, in
// large sequential pieces, and never decodes a page.
class PageStore {
public:
    PageStore();
    ~PageStore();
    PageStore(const PageStore &) = delete;
    PageStore &operator=(const PageStore &) = delete;

    size_t size() const { return m_index.size(); }
    bool empty() const { return m_index.empty(); }
    // Page i, decoded (i < size()). at() throws std::out_of_range for a page not there.
    PreparedPage operator[](size_t i) const;
    PreparedPage at(size_t i) const;
    // Adds a page at the end. Throws rpt::Error when the temporary file cannot be written.
    void append(const PreparedPage &page);
    void clear();

    // Bytes of encoded pages kept in memory before they go to a temporary file.
    void setMemoryLimit(qint64 bytes) { m_memoryLimit = bytes; }
    qint64 memoryLimit() const { return m_memoryLimit; }
    // Whether the pages are in a temporary file (for tests and benchmarks), and its size.
    bool spilled() const { return m_file != nullptr; }
    qint64 encodedBytes() const { return m_bytes; }
    // Bytes of the pages' searchable texts.
    qint64 textBytes() const { return m_textBytes; }
    // How many bytes of texts a search reads at a time (whole pages, at least one); 1 MiB
    // unless changed (tests make it small).
    void setTextRunBytes(qint64 bytes) { m_textRun = bytes; }

    // The searchable text of page i (i < size()): a line, ended by '\n', per text primitive
    // whose text is not bound late.
    QByteArray pageText(size_t i) const;
    // The first place at or after byte offset of page first, on that page or a later one up
    // to page last (inclusive; clamped to the pages there are), where needle (folded, without
    // line breaks) stands. False when there is none or needle is empty.
    bool findText(const QByteArray &needle, size_t first, qint64 offset, size_t last, TextHit &hit) const;
    // The last place that begins before byte offset before of page from (an offset past the
    // page's text: anywhere on it), on that page or an earlier one down to page first
    // (inclusive), where needle stands.
    bool findTextBackward(const QByteArray &needle, size_t from, qint64 before, size_t first, TextHit &hit) const;

private:
    struct Entry {
        qint64 offset;
        qint32 size;
        qint64 textOffset;
        qint32 textSize;
    };
    // The searchable texts from byte offset of the text stream, size bytes; valid until the
    // next read.
    const char *texts(qint64 offset, qint64 size) const;
    void encode(const PreparedPage &page, QByteArray &out);
    PreparedPage decode(const char *data, qint64 size) const;
    quint32 valueIndex(double v);
    quint32 colorIndex(QRgb c);
    void spill();

    std::vector<Entry> m_index;
    QByteArray m_memory;                    // encoded pages while they fit the limit
    std::unique_ptr<QTemporaryFile> m_file; // encoded pages after that
    qint64 m_bytes = 0;
    qint64 m_memoryLimit = 8 * 1024 * 1024;
    QByteArray m_scratch; // the page being encoded
    mutable QByteArray m_readBuffer;
    QByteArray m_texts;                         // searchable texts while the pages are in memory
    std::unique_ptr<QTemporaryFile> m_textFile; // searchable texts after that
    qint64 m_textBytes = 0;
    QByteArray m_textScratch; // the searchable text of the page being encoded
    mutable QByteArray m_textBuffer;
    qint64 m_textRun = 1 << 20;
    std::vector<double> m_values;         // rectangle x, width and height values
    QHash<quint64, quint32> m_valueIndex; // by the value's bits
    std::vector<QRgb> m_colors;
    QHash<QRgb, quint32> m_colorIndex;
};

// A text found on a prepared page: the page (0-based), the byte offset where it begins in
// the page's searchable text (PageStore::pageText) and the bytes of the folded text found.
struct TextMatch {
    int page = -1;
    qint64 offset = 0;
    qint64 length = 0;
    bool isValid() const { return page >= 0; }
    bool operator==(const TextMatch &) const = default;
};

class Document {
public:
    Document();
    ~Document();

    PageSetup setup;
    PageStore pages;
    std::vector<FontSpec> fonts;
    std::vector<QImage> images;
    // The bands that printed rows, by the index RowSpan::band holds.
    struct RowBand {
        QString name;
        BandKind kind = BandKind::Detail;
    };
    std::vector<RowBand> rowBands;

    // Pages finished, and during generation the page being filled.
    int pageCount() const { return int(pages.size()) + (m_open ? 1 : 0); }
    int fontIndex(const FontSpec &font);
    int rowBandIndex(const QString &name, BandKind kind); // added when new
    int imageIndex(const QImage &image);                  // the same image data is stored once
    void clear();

    // Generation: the page being filled (begun when there is none), and its end.
    PreparedPage &openPage();
    void closePage();
    bool hasOpenPage() const { return m_open; }

    // Page index (0-based) decoded, the open page included.
    PreparedPage page(int index) const;

    // Text of a primitive as painted on page index (0-based) of the document.
    QString textOf(const Primitive &p, int index) const;

    // The box, in mm from the paper's top-left corner, of the characters a match covers on its
    // page: as wide as they are painted, as high as a line of their font. Empty when the
    // match is not on a finished page.
    QRectF matchRect(const TextMatch &match) const;

    // The row that printed the band at a point of page index (0-based; the open page too),
    // in mm from the paper's top-left corner: a band covers the page's printable width (a
    // point in a margin hits nothing) from its top to its bottom. Invalid when no band
    // printed from a row stands there.
    RowHit rowAt(int index, const QPointF &mm) const;
    // Every band printed from a row on page index, in the order printed.
    std::vector<RowHit> rowsOn(int index) const;

    // Paints a page (0-based) in the painter's coordinates, where one unit is one device
    // pixel at the device's logical resolution: a page is setup.width mm × dpi / 25.4 wide.
    // A caller zooming applies its own scale on top.
    void paintPage(int index, QPainter &painter) const;

private:
    PreparedPage m_page; // the open page
    bool m_open = false;
    mutable std::vector<QFont> m_qfonts; // painting fonts, one per entry of fonts
};

// A QFont for a font description, its size in points.
QFont toQFont(const FontSpec &font);

} // namespace rpt
