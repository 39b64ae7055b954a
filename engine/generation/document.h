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

struct PreparedPage {
    std::vector<Primitive> prims;
};

// The finished pages of a document, encoded. Coordinates, colours and pen widths come back
// bit for bit: the x, width and height of rectangles (a few dozen distinct values in a
// report, those of its layout) and the colours go through tables of the store; a rectangle
// on the line of the one before it keeps no y of its own; texts of Latin-1 characters take
// one byte a character. Encoded pages are kept in memory up to a limit, then in a temporary
// file (removed with the store) that is read back a page at a time.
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

private:
    struct Entry {
        qint64 offset;
        qint32 size;
    };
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
    std::vector<double> m_values;         // rectangle x, width and height values
    QHash<quint64, quint32> m_valueIndex; // by the value's bits
    std::vector<QRgb> m_colors;
    QHash<QRgb, quint32> m_colorIndex;
};

class Document {
public:
    Document();
    ~Document();

    PageSetup setup;
    PageStore pages;
    std::vector<FontSpec> fonts;
    std::vector<QImage> images;

    // Pages finished, and during generation the page being filled.
    int pageCount() const { return int(pages.size()) + (m_open ? 1 : 0); }
    int fontIndex(const FontSpec &font);
    int imageIndex(const QImage &image); // the same image data is stored once
    void clear();

    // Generation: the page being filled (begun when there is none), and its end.
    PreparedPage &openPage();
    void closePage();
    bool hasOpenPage() const { return m_open; }

    // Page index (0-based) decoded, the open page included.
    PreparedPage page(int index) const;

    // Text of a primitive as painted on page index (0-based) of the document.
    QString textOf(const Primitive &p, int index) const;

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
