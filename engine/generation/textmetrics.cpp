#include "engine/generation/textmetrics.h"

#include "engine/generation/document.h"

#include <QFont>
#include <QHash>

#include <cmath>
#include <limits>

namespace rpt {

namespace {
// Pixels per point of the measuring font: large enough for hinting not to matter.
constexpr double kScale = 100.0;
constexpr double kMmPerPt = 25.4 / 72.0;
// Characters whose widths are kept in arrays (Latin, Greek, Cyrillic); others in hashes.
constexpr int kTableChars = 0x530;
// Shaped widths remembered per font before the memory starts over.
constexpr int kShapedCacheSize = 4096;
// Texts checked against shaping when a font is first used, and one in so many afterwards.
constexpr quint64 kFirstChecks = 256;
constexpr quint64 kCheckEvery = 1024;

// Millimetres of a width in measuring pixels (the same arithmetic for every path, so that
// equal pixels give equal millimetres).
double toMm(double px) { return px / kScale * kMmPerPt; }

// Whether a width composed of single characters and pairs is trusted for this character:
// printable Latin, Greek and Cyrillic, without combining marks and the soft hyphen (which
// shaping treats apart).
bool composable(char16_t c) {
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0x2FF && c != 0xAD) || (c >= 0x370 && c <= 0x482) ||
           (c >= 0x48A && c < kTableChars);
}

constexpr float kUnknown = std::numeric_limits<float>::quiet_NaN();
} // namespace

// The measuring state of one font: its metrics at the measuring size, the advances of the
// characters and the kerning of the pairs met so far (both in measuring pixels, exact:
// multiples of 1/64 that a float holds), and shaped widths of recent texts.
class TextMetrics::Face {
public:
    explicit Face(const FontSpec &font) : font(font), m_fm(measuringFont(font)), m_advance(kTableChars, kUnknown) {
        lineHeightMm = toMm(m_fm.height());
        // Sequences where fonts often form ligatures or contextual forms: a font that
        // shapes any of them otherwise than by pairs is measured by shaping.
        static const char *const probes[] = {"fi", "fl", "ffi",    "ffl",  "ff",   "ft",  "fb",  "fj",  "Th", "st",
                                             "ct", "ij", "AVATAR", "Tudo", "Wave", "-->", "1/2", "www", "ïî"};
        for (const char *p : probes)
            check(QString::fromUtf8(p));
    }

    // The measuring font: the font at kScale pixels per point, unhinted.
    static QFont measuringFont(const FontSpec &font) {
        QFont f = toQFont(font);
        f.setPixelSize(qMax(1, qRound(font.size * kScale)));
        return f;
    }

    // Width of a text in measuring pixels; composed unless asked not to.
    double pixels(const QString &text, bool mayCompose) {
        if (mayCompose && m_composed) {
            const double c = composed(text);
            if (!std::isnan(c)) {
                const quint64 n = ++m_measured;
                if (n <= kFirstChecks || n % kCheckEvery == 0)
                    return check(text) ? c : shaped(text);
                return c;
            }
        }
        return shaped(text);
    }

    // Widths of every head of text (heads[k]: its first k characters), in measuring pixels.
    // False when the text is not composable (the caller shapes then).
    bool headWidths(const QString &text, std::vector<double> &heads) {
        heads.assign(size_t(text.size()) + 1, 0.0);
        if (!m_composed)
            return false;
        const char16_t *s = reinterpret_cast<const char16_t *>(text.constData());
        double w = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!composable(s[i]))
                return false;
            w += advance(s[i]);
            if (i > 0)
                w += kerning(s[i - 1], s[i]);
            heads[size_t(i) + 1] = w;
        }
        const quint64 n = ++m_measured;
        if ((n <= kFirstChecks || n % kCheckEvery == 0) && !check(text))
            return false;
        return true;
    }

    bool composing() const { return m_composed; }

    // The composed width of a text pixels() has just measured (the same number), or NaN when
    // the font is not composed or the text not composable.
    double composedWidth(const QString &text) {
        return m_composed ? composed(text) : std::numeric_limits<double>::quiet_NaN();
    }

    // The width in measuring pixels of a line of width linePixels (composed; its last
    // character last) with a space and word put after it, as pixels() would give for the
    // whole: composed widths are sums of multiples of 1/64, exact in a double, so adding the
    // new characters to the line's width gives the same number as measuring it all again.
    // The whole is checked against shaping where pixels() would check it. NaN when the word
    // is not composable or the check turns composing off (the caller measures it all then).
    double extended(double linePixels, char16_t last, const QString &line, QStringView word) {
        if (!m_composed)
            return std::numeric_limits<double>::quiet_NaN();
        const double w = composeOnto(composeOnto(linePixels, last, u" "), u' ', word);
        if (std::isnan(w))
            return w;
        const quint64 n = ++m_measured;
        if ((n <= kFirstChecks || n % kCheckEvery == 0) && !check(line + QLatin1Char(' ') + word.toString()))
            return std::numeric_limits<double>::quiet_NaN();
        return w;
    }

    FontSpec font;
    double lineHeightMm = 0;

private:
    // The composed width, or NaN when the text holds a character that is not composable.
    double composed(const QString &text) { return composeOnto(0, -1, text); }

    // w with the characters of text put after it: each one's advance, then the kerning of its
    // pair with the one before (prev for the first; none when prev is negative). NaN when a
    // character is not composable.
    double composeOnto(double w, int prev, QStringView text) {
        for (QChar ch : text) {
            const char16_t c = ch.unicode();
            if (!composable(c))
                return std::numeric_limits<double>::quiet_NaN();
            w += advance(c);
            if (prev >= 0)
                w += kerning(char16_t(prev), c);
            prev = c;
        }
        return w;
    }

    // Compares the composed width of a text with its shaped width; a difference turns the
    // composed widths off for this font. Returns whether they agreed.
    bool check(const QString &text) {
        const double c = composed(text);
        if (std::isnan(c))
            return true;
        if (c != shaped(text))
            m_composed = false;
        return m_composed;
    }

    // The shaped width, remembered for the texts met most recently.
    double shaped(const QString &text) {
        const auto it = m_shaped.constFind(text);
        if (it != m_shaped.constEnd())
            return *it;
        if (m_shaped.size() >= kShapedCacheSize)
            m_shaped.clear();
        const double w = m_fm.horizontalAdvance(text);
        m_shaped.insert(text, w);
        return w;
    }

    // The advance of one character alone.
    double advance(char16_t c) {
        float &a = m_advance[c];
        if (std::isnan(a))
            a = float(m_fm.horizontalAdvance(QString(QChar(c))));
        return a;
    }

    // The kerning of a pair: its shaped width less the advances of its characters.
    double kerning(char16_t a, char16_t b) {
        float *slot;
        if (a < 0x100 && b < 0x100) {
            if (m_latinPairs.empty())
                m_latinPairs.assign(0x10000, kUnknown);
            slot = &m_latinPairs[size_t(a) << 8 | b];
        } else {
            auto it = m_otherPairs.find(quint32(a) << 16 | b);
            if (it == m_otherPairs.end())
                it = m_otherPairs.insert(quint32(a) << 16 | b, kUnknown);
            slot = &*it;
        }
        if (std::isnan(*slot)) {
            const QChar chars[2] = {QChar(a), QChar(b)};
            const QString pair(chars, 2);
            *slot = float(m_fm.horizontalAdvance(pair) - advance(a) - advance(b));
        }
        return *slot;
    }

    QFontMetricsF m_fm;
    bool m_composed = true;
    quint64 m_measured = 0;
    std::vector<float> m_advance;    // by character below kTableChars
    std::vector<float> m_latinPairs; // by pair of Latin-1 characters, made on first use
    QHash<quint32, float> m_otherPairs;
    QHash<QString, double> m_shaped;
};

TextMetrics::TextMetrics() = default;
TextMetrics::~TextMetrics() = default;

// The measuring state of a font, made on first use; the last one asked for is looked at
// first (texts of one band mostly share their font).
TextMetrics::Face &TextMetrics::face(const FontSpec &font) {
    auto same = [&font](const FontSpec &f) {
        return f.size == font.size && f.bold == font.bold && f.italic == font.italic && f.underline == font.underline &&
               f.family == font.family;
    };
    if (m_last && same(m_last->font))
        return *m_last;
    for (const auto &f : m_faces)
        if (same(f->font))
            return *(m_last = f.get());
    m_faces.push_back(std::make_unique<Face>(font));
    m_last = m_faces.back().get();
    return *m_last;
}

// Width of a text in millimetres.
double TextMetrics::width(const FontSpec &font, const QString &text) {
    return toMm(face(font).pixels(text, m_composed));
}

// Whether a text fits a width, decided on the same millimetres width() gives.
bool TextMetrics::fits(const FontSpec &font, const QString &text, double widthMm) {
    return width(font, text) <= widthMm;
}

bool TextMetrics::composes(const FontSpec &font) { return face(font).composing(); }

// Height of a line in millimetres.
double TextMetrics::lineHeight(const FontSpec &font) { return face(font).lineHeightMm; }

// The longest head of text within widthMm: a binary search on the number of characters,
// on the widths of the heads.
QString TextMetrics::fit(const FontSpec &font, const QString &text, double widthMm) {
    if (fits(font, text, widthMm))
        return text;
    Face &f = face(font);
    std::vector<double> heads;
    const bool composed = m_composed && f.headWidths(text, heads);
    auto headFits = [&](int n) {
        return composed ? toMm(heads[size_t(n)]) <= widthMm : fits(font, text.left(n), widthMm);
    };
    int lo = 0, hi = int(text.size());
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (headFits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo);
}

// Greedy word wrapping that keeps line breaks and empty lines.
QStringList TextMetrics::wrap(const FontSpec &font, const QString &text, double widthMm) {
    constexpr double unknown = std::numeric_limits<double>::quiet_NaN();
    QString t = text;
    if (t.contains(QLatin1Char('\r'))) {
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    if (t.contains(QLatin1Char('\t')))
        t.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // Paragraphs at the line breaks, read in place; a final line break opens no line.
    std::vector<QStringView> paragraphs;
    const QStringView all(t);
    for (qsizetype from = 0;;) {
        const qsizetype end = all.indexOf(QLatin1Char('\n'), from);
        paragraphs.push_back(end < 0 ? all.mid(from) : all.mid(from, end - from));
        if (end < 0)
            break;
        from = end + 1;
    }
    if (paragraphs.size() > 1 && paragraphs.back().isEmpty())
        paragraphs.pop_back();
    // The composed width of a line's first word, so that the line grows from it.
    auto startWidth = [&](const QString &word) { return m_composed ? face(font).composedWidth(word) : unknown; };
    QStringList lines;
    for (QStringView para : paragraphs) {
        QString current;
        double currentPixels = unknown; // composed, when known
        bool words = false;
        for (QStringView w : para.tokenize(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            words = true;
            if (!current.isEmpty()) {
                // The line grows by a word: its width from the line's, when composed.
                const double px =
                    !m_composed || std::isnan(currentPixels)
                        ? unknown
                        : face(font).extended(currentPixels, current.at(current.size() - 1).unicode(), current, w);
                if (!std::isnan(px)) {
                    if (toMm(px) <= widthMm) {
                        current += QLatin1Char(' ');
                        current += w;
                        currentPixels = px;
                        continue;
                    }
                } else {
                    QString candidate = current;
                    candidate += QLatin1Char(' ');
                    candidate += w;
                    if (fits(font, candidate, widthMm)) {
                        current = candidate;
                        currentPixels = unknown; // measured whole from now on
                        continue;
                    }
                }
            } else {
                const QString word = w.toString();
                if (fits(font, word, widthMm)) {
                    current = word;
                    currentPixels = startWidth(word);
                    continue;
                }
            }
            if (!current.isEmpty())
                lines << current;
            QString word = w.toString();
            while (!word.isEmpty() && !fits(font, word, widthMm)) {
                QString head = fit(font, word, widthMm);
                if (head.isEmpty())
                    head = word.left(1);
                lines << head;
                word.remove(0, head.size());
            }
            current = word;
            currentPixels = startWidth(word);
        }
        if (!words)
            lines << QString();
        else if (!current.isEmpty())
            lines << current;
    }
    return lines;
}

} // namespace rpt
