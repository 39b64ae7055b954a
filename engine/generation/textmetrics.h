#pragma once
// Text measurement in millimetres, independent of any device.
//
// Widths are measured on a large unhinted rendering of the font and scaled down, so the
// line breaks chosen at generation hold on the screen, the printer and in PDF alike.
//
// Shaping a text at that size is slow (the font engine keeps no glyphs that large), so a
// font's widths are put together from what shaping gives once per character and once per
// pair of adjacent characters (kerning): for the Latin, Greek and Cyrillic texts of reports
// that sum is the shaped width to the last bit. Each font checks it against real shaping on
// its first texts and on one text in a thousand afterwards; a font where the two ever differ
// (ligatures, contextual forms) is measured by shaping from then on. Texts with other
// characters are always shaped.
#include "engine/model/model.h"

#include <QFontMetricsF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace rpt {

class TextMetrics {
public:
    TextMetrics();
    ~TextMetrics();
    TextMetrics(const TextMetrics &) = delete;
    TextMetrics &operator=(const TextMetrics &) = delete;

    // Width of a text, mm, as shaping measures it.
    double width(const FontSpec &font, const QString &text);
    // Whether text fits widthMm: width(font, text) <= widthMm.
    bool fits(const FontSpec &font, const QString &text, double widthMm);
    // Distance between the tops of two lines (ascent + descent), mm.
    double lineHeight(const FontSpec &font);
    // Wraps text at words into lines no wider than widthMm. Line breaks of the text are
    // kept, empty lines included; a word longer than the width is broken between letters.
    QStringList wrap(const FontSpec &font, const QString &text, double widthMm);
    // The longest head of text that fits widthMm (whole characters).
    QString fit(const FontSpec &font, const QString &text, double widthMm);

    // Composed widths (on by default); off, every width is shaped (for tests).
    void setComposedWidths(bool on) { m_composed = on; }
    // Whether the font's widths are still composed: none of its checks against shaping
    // differed.
    bool composes(const FontSpec &font);

private:
    class Face;
    Face &face(const FontSpec &font);
    std::vector<std::unique_ptr<Face>> m_faces;
    Face *m_last = nullptr;
    bool m_composed = true;
};

} // namespace rpt
