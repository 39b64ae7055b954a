#pragma once
// Prepared pages: what generation produces and every device paints.
//
// A page is a list of drawing primitives in millimetres from the paper's top-left corner.
// Texts are already laid out (wrapped memos are one primitive per line, fixed-width texts
// cut to their width), so painting needs no measuring and looks the same on every device.
// Page numbers and the page count are bound late: their primitives keep a template that is
// filled in when the page is painted, which is how "page n of m" is known in one pass.
// Fonts and images are shared through tables of the document (a logo printed on every
// page is held once).
#include "engine/model/model.h"

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <vector>

class QPainter;

namespace rpt {

enum class PrimKind : quint8 { Text, Line, Shape, Image, Check };

// Late-bound texts: the page number and count are put in when a page is painted.
enum class LateText : quint8 { None, PageNumber, PageCount, PageNofM };

struct Primitive {
    PrimKind kind = PrimKind::Text;
    quint8 align = 0;       // text: HAlign; shape: ShapeType; image: ImageMode
    LateText late = LateText::None;
    bool flag = false;      // check: checked; image: centred
    quint16 font = 0;       // text: index in Document::fonts
    QRgb color = 0;         // text, line, outline or check colour; alpha 0 = none
    QRgb fill = 0;          // shape fill; alpha 0 = none
    float penWidth = 0;     // lines and outlines, points
    int image = -1;         // image: index in Document::images
    QRectF rect;            // mm; a line goes from rect.topLeft() to rect.bottomRight()
    QString text;           // text; the template "%1 %2" of a late text
};

struct PreparedPage {
    std::vector<Primitive> prims;
};

class Document {
public:
    PageSetup setup;
    std::vector<PreparedPage> pages;
    std::vector<FontSpec> fonts;
    std::vector<QImage> images;

    int pageCount() const { return int(pages.size()); }
    int fontIndex(const FontSpec &font);
    int imageIndex(const QImage &image); // the same image data is stored once
    void clear();

    // Text of a primitive as painted on page index (0-based) of the document.
    QString textOf(const Primitive &p, int index) const;

    // Paints a page (0-based) in the painter's coordinates, where one unit is one device
    // pixel at the device's logical resolution: a page is setup.width mm × dpi / 25.4 wide.
    // A caller zooming applies its own scale on top.
    void paintPage(int index, QPainter &painter) const;
};

// A QFont for a font description, its size in points.
QFont toQFont(const FontSpec &font);

} // namespace rpt
