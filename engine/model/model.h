#pragma once
// The objects of a report layout: page, bands, groups and the items printed in bands.
//
// A layout is loaded from data (see engine/README.md); code changes only what may change
// between prints: texts and values, visibility, check states, images and tags. Every
// measure is in millimetres from the band's top-left corner (items) or the paper's
// (margins); font sizes are in points.
#include "common/variant.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace rpt {

class Band;
class Group;
class Report;

// The font of a text item.
struct FontSpec {
    QString family = QString::fromLatin1("Arial"); // a copy: Qt's font cache outlives the library
    double size = 8.0;                             // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec &o) const {
        return family == o.family && size == o.size && bold == o.bold && italic == o.italic && underline == o.underline;
    }
};

enum class ItemKind {
    Label,          // fixed text, changeable by code
    DBText,         // a field of the current row
    Memo,           // a text block (fixed or from a field) wrapped at words, stretching down
    DBCalc,         // a running calculation (sum, count) over a field
    Variable,       // a value set by code, usually in its band's before-print handler
    SystemVariable, // print date-time, page number, page count, page n of m
    Image,          // a picture from code or from a field's bytes
    Line,           // a horizontal or vertical rule
    Shape,          // a filled or outlined rectangle, rounded rectangle or ellipse
    CheckBox,       // a box, with an X when checked
};

enum class HAlign { Left, Center, Right };
enum class CalcFunction { Sum, Count };
enum class VariableType { Text, Currency, Number, Integer, Date };
enum class SystemVar { PrintDateTime, PrintDate, PageNumber, PageCount, PageNofM };
enum class ShapeType { Rectangle, RoundRect, Ellipse };
enum class LinePosition { Top, Bottom, Left, Right };
enum class ImageMode { Stretch, KeepAspect, Natural };

// One printable item of a band.
class Item {
public:
    Item(ItemKind kind, const QString &name) : m_kind(kind), m_name(name) {}

    ItemKind kind() const { return m_kind; }
    const QString &name() const { return m_name; }
    Band *band() const { return m_band; }

    // --- what code changes between prints
    bool isVisible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    // Text of a label or fixed memo; for a variable, its value as text.
    QString text() const { return m_text; }
    void setText(const QString &text);
    // Value of a variable (set) or a calculation (read: an app::Currency for sums, an
    // integer for counts).
    QVariant value() const;
    void setValue(const QVariant &value);
    // The value as an exact amount (0 when null).
    app::Currency amount() const;
    bool isChecked() const { return m_checked; }
    void setChecked(bool on) { m_checked = on; }
    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    // Decodes picture bytes (any format Qt reads); invalid bytes leave the image empty and
    // return false.
    bool setImageData(const QByteArray &bytes);
    // A free number for code (e.g. "already loaded" flags).
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }

    // --- design properties (read by the engine, set by the layout loader)
    double left = 0, top = 0, width = 0, height = 0; // width 0: sized to the text
    FontSpec font;
    QColor color = Qt::black; // text, line or check colour
    HAlign align = HAlign::Left;
    bool wordWrap = false; // labels and data texts: wrap inside the width
    bool stretch = false;  // grows downwards with its content (memos)
    QString field;         // data field (DBText, Memo, DBCalc, Image, CheckBox)
    QString format;        // display format
    bool blankWhenZero = false;
    CalcFunction calc = CalcFunction::Sum;
    QString resetGroup;         // group whose break restarts the calculation; empty: never
    bool resetGroupSet = false; // the layout named the reset group explicitly
    VariableType varType = VariableType::Text;
    SystemVar sysVar = SystemVar::PrintDateTime;
    QString pageText = QStringLiteral("Página %1 de %2"); // template of PageNofM
    ShapeType shape = ShapeType::Rectangle;
    QColor fill;            // invalid: not filled
    QColor pen = Qt::black; // invalid: no outline
    double penWidth = 0.75; // points (lines and outlines)
    LinePosition linePos = LinePosition::Top;
    bool stretchWithBand = false; // shapes and vertical lines follow the band's height
    ImageMode imageMode = ImageMode::Stretch;
    bool center = true; // images: centred in the frame

    // --- running state of calculations (the engine's)
    app::Currency sum;
    qint64 count = 0;
    void resetCalc() {
        sum = app::Currency{};
        count = 0;
    }

private:
    friend class Band;
    ItemKind m_kind;
    QString m_name;
    Band *m_band = nullptr;
    bool m_visible = true;
    QString m_text;
    QVariant m_value;
    bool m_checked = false;
    QImage m_image;
    qint64 m_tag = 0;
};

enum class BandKind { Title, Header, GroupHeader, Detail, GroupFooter, Summary, Footer };

// A horizontal strip of the report printed at its moment: once (title, summary), on every
// page (header, footer), per row (detail) or per group break (group header and footer).
class Band {
public:
    Band(BandKind kind, const QString &name) : m_kind(kind), m_name(name) {}

    BandKind kind() const { return m_kind; }
    const QString &name() const { return m_name; }
    Group *group() const { return m_group; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }

    double height = 0; // design height; the printed band grows with stretching items

    const std::vector<std::unique_ptr<Item>> &items() const { return m_items; }
    Item *addItem(std::unique_ptr<Item> item);
    Item *findItem(const QString &name) const; // null when absent (any case)

private:
    friend class LayoutLoader;
    BandKind m_kind;
    QString m_name;
    Group *m_group = nullptr;
    bool m_visible = true;
    std::vector<std::unique_ptr<Item>> m_items;
};

// A break level: a new group starts whenever the break field's value changes.
class Group {
public:
    explicit Group(const QString &name) : m_name(name) {}
    const QString &name() const { return m_name; }
    QString field;              // break field
    bool reprintHeader = false; // print the header again at the top of a continuation page
    Band *header = nullptr;
    Band *footer = nullptr;
    int level = 0; // 0 = outermost

private:
    QString m_name;
};

// Paper and margins.
struct PageSetup {
    double width = 210, height = 297;                    // mm
    double top = 10, bottom = 10, left = 10, right = 10; // margins, mm
    double printableWidth() const { return width - left - right; }
};

} // namespace rpt
