#pragma once
// Text measurement in millimetres, independent of any device.
//
// Widths are measured on a large unhinted rendering of the font and scaled down, so the
// line breaks chosen at generation hold on the screen, the printer and in PDF alike.
#include "engine/model/model.h"

#include <QFontMetricsF>
#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_map>

namespace rpt {

class TextMetrics {
public:
    double width(const FontSpec &font, const QString &text);
    // Distance between the tops of two lines (ascent + descent), mm.
    double lineHeight(const FontSpec &font);
    // Wraps text at words into lines no wider than widthMm. Line breaks of the text are
    // kept, empty lines included; a word longer than the width is broken between letters.
    QStringList wrap(const FontSpec &font, const QString &text, double widthMm);
    // The longest head of text that fits widthMm (whole characters).
    QString fit(const FontSpec &font, const QString &text, double widthMm);

private:
    QFontMetricsF &metrics(const FontSpec &font);
    std::unordered_map<std::string, std::unique_ptr<QFontMetricsF>> m_cache;
};

} // namespace rpt
