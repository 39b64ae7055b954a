#include "engine/generation/textmetrics.h"

#include "engine/generation/document.h"

#include <QFont>

namespace rpt {

namespace {
// Pixels per point of the measuring font: large enough for hinting not to matter.
constexpr double kScale = 100.0;
constexpr double kMmPerPt = 25.4 / 72.0;
} // namespace

// The measuring metrics of a font, made once.
QFontMetricsF &TextMetrics::metrics(const FontSpec &font) {
    const std::string key = QStringLiteral("%1|%2|%3%4%5")
                                .arg(font.family)
                                .arg(font.size)
                                .arg(font.bold)
                                .arg(font.italic)
                                .arg(font.underline)
                                .toStdString();
    auto it = m_cache.find(key);
    if (it == m_cache.end()) {
        QFont f = toQFont(font);
        f.setPixelSize(qMax(1, qRound(font.size * kScale)));
        it = m_cache.emplace(key, std::make_unique<QFontMetricsF>(f)).first;
    }
    return *it->second;
}

// Width of a text in millimetres.
double TextMetrics::width(const FontSpec &font, const QString &text) {
    return metrics(font).horizontalAdvance(text) / kScale * kMmPerPt;
}

// Height of a line in millimetres.
double TextMetrics::lineHeight(const FontSpec &font) {
    return metrics(font).height() / kScale * kMmPerPt;
}

// The longest head of text within widthMm.
QString TextMetrics::fit(const FontSpec &font, const QString &text, double widthMm) {
    if (width(font, text) <= widthMm)
        return text;
    // Binary search on the number of characters that fit.
    int lo = 0, hi = int(text.size());
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (width(font, text.left(mid)) <= widthMm)
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo);
}

// Greedy word wrapping that keeps line breaks and empty lines.
QStringList TextMetrics::wrap(const FontSpec &font, const QString &text, double widthMm) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\t'), QLatin1Char(' '));
    QStringList paragraphs = t.split(QLatin1Char('\n'));
    if (paragraphs.size() > 1 && paragraphs.last().isEmpty())
        paragraphs.removeLast(); // a final line break opens no line
    QStringList lines;
    for (const QString &para : paragraphs) {
        const QStringList words = para.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) {
            lines << QString();
            continue;
        }
        QString current;
        for (QString word : words) {
            const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            if (width(font, candidate) <= widthMm) {
                current = candidate;
                continue;
            }
            if (!current.isEmpty())
                lines << current;
            current.clear();
            while (!word.isEmpty() && width(font, word) > widthMm) {
                QString head = fit(font, word, widthMm);
                if (head.isEmpty())
                    head = word.left(1);
                lines << head;
                word.remove(0, head.size());
            }
            current = word;
        }
        if (!current.isEmpty())
            lines << current;
    }
    return lines;
}

} // namespace rpt
