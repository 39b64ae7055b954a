#include "common/textfold.h"

#include <QChar>

#include <array>

namespace app {

namespace {

// Appends a code point as UTF-8.
void putUtf8(QByteArray &out, char32_t c) {
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)));
        out.append(char(0x80 | ((c >> 12) & 0x3F)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

// Appends the full decomposition of a code point, combining marks left out.
void decomposeWithoutMarks(char32_t c, QString &out) {
    const QString parts = QChar::decomposition(c);
    if (parts.isEmpty()) {
        const QChar::Category cat = QChar::category(c);
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing)
            return;
        if (QChar::requiresSurrogates(c)) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
        return;
    }
    for (qsizetype i = 0; i < parts.size(); ++i) {
        char32_t part = parts.at(i).unicode();
        if (parts.at(i).isHighSurrogate() && i + 1 < parts.size() && parts.at(i + 1).isLowSurrogate()) {
            part = QChar::surrogateToUcs4(parts.at(i), parts.at(i + 1));
            ++i;
        }
        decomposeWithoutMarks(part, out);
    }
}

// The folded form of one code point, UTF-8.
QByteArray foldCodePoint(char32_t c) {
    QByteArray out;
    if (c < 0x20 || c == 0x7F) {
        out.append(' ');
        return out;
    }
    if (c < 0x80) {
        out.append(char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
        return out;
    }
    QString bare;
    decomposeWithoutMarks(c, bare);
    const QString upper = bare.toUpper();
    for (qsizetype i = 0; i < upper.size(); ++i) {
        char32_t u = upper.at(i).unicode();
        if (upper.at(i).isHighSurrogate() && i + 1 < upper.size() && upper.at(i + 1).isLowSurrogate()) {
            u = QChar::surrogateToUcs4(upper.at(i), upper.at(i + 1));
            ++i;
        } else if (upper.at(i).isSurrogate())
            u = 0xFFFD; // half a pair stands for nothing a reader could type
        if (u < 0x20 || u == 0x7F)
            u = ' ';
        putUtf8(out, u);
    }
    return out;
}

// The folded forms of the first 256 code points, made once: report texts are mostly of them.
struct Latin1Table {
    std::array<char, 8> bytes[256];
    std::array<quint8, 256> sizes;
    Latin1Table() {
        for (int c = 0; c < 256; ++c) {
            const QByteArray f = foldCodePoint(char32_t(c));
            sizes[size_t(c)] = quint8(f.size());
            for (qsizetype i = 0; i < f.size(); ++i)
                bytes[size_t(c)][size_t(i)] = f.at(i);
        }
    }
};

const Latin1Table &latin1() {
    static const Latin1Table table;
    return table;
}

// Appends the folded form of the character at i (a surrogate pair is one character) and
// returns the position after it.
qsizetype foldAt(QStringView text, qsizetype i, QByteArray &out) {
    const char16_t u = text.at(i).unicode();
    if (u < 0x80) {
        out.append(u < 0x20 || u == 0x7F ? ' ' : char(u >= 'a' && u <= 'z' ? u - 'a' + 'A' : u));
        return i + 1;
    }
    if (u < 0x100) {
        const Latin1Table &t = latin1();
        out.append(t.bytes[u].data(), t.sizes[u]);
        return i + 1;
    }
    char32_t c = u;
    qsizetype next = i + 1;
    if (QChar::isHighSurrogate(u) && next < text.size() && text.at(next).isLowSurrogate())
        c = QChar::surrogateToUcs4(u, text.at(next++).unicode());
    else if (QChar::isSurrogate(u))
        c = 0xFFFD;
    out.append(foldCodePoint(c));
    return next;
}

} // namespace

// The leading run of ASCII written straight into the buffer (report texts are mostly
// ASCII), the rest character by character.
void appendFolded(QByteArray &out, QStringView text) {
    const qsizetype start = out.size();
    const qsizetype n = text.size();
    out.resize(start + n);
    char *w = out.data() + start;
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u >= 0x80)
            break;
        w[i] = u < 0x20 || u == 0x7F ? ' ' : char(u >= 'a' && u <= 'z' ? u - 'a' + 'A' : u);
    }
    out.truncate(start + i);
    while (i < n)
        i = foldAt(text, i, out);
}

QByteArray foldText(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    appendFolded(out, text);
    return out;
}

// As foldText, noting where each character's folded form begins.
QByteArray foldText(QStringView text, std::vector<qsizetype> &starts) {
    QByteArray out;
    out.reserve(text.size());
    starts.assign(size_t(text.size()) + 1, 0);
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype begin = out.size();
        const qsizetype next = foldAt(text, i, out);
        for (qsizetype k = i; k < next; ++k)
            starts[size_t(k)] = begin;
        i = next;
    }
    starts[size_t(text.size())] = out.size();
    return out;
}

} // namespace app
