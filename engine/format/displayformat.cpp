#include "engine/format/displayformat.h"

#include "common/variant.h"
#include "engine/format/decimaltext.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <cmath>
#include <cstring>

namespace rpt {

namespace {

// One section of a number picture, taken apart.
struct Picture {
    QString prefix, suffix; // literal text around the placeholders
    int minInt = 0;         // '0' before the decimal point
    int minFrac = 0;        // position of the last '0' after the point
    int maxFrac = 0;        // placeholders after the point
    bool grouped = false;
    bool hasDigits = false; // any placeholder at all
};

// Splits a picture into its sections at ';' outside quotes.
QStringList splitSections(const QString &picture) {
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : picture) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// Takes one section of a number picture apart (see the header for the syntax).
Picture parsePicture(const QString &section) {
    Picture p;
    bool afterPoint = false;
    int fracCount = 0;
    QString literal; // literal text pending since the last placeholder
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        const bool placeholder = c == QLatin1Char('0') || c == QLatin1Char('#') ||
                                 (c == QLatin1Char('.') && !afterPoint) || (c == QLatin1Char(',') && !afterPoint);
        if (!placeholder) {
            literal += c;
            continue;
        }
        if (!p.hasDigits)
            p.prefix = literal; // text before the first placeholder
        literal.clear();        // text between placeholders is dropped
        p.hasDigits = true;
        if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            p.grouped = true;
        } else if (afterPoint) {
            ++fracCount;
            if (c == QLatin1Char('0'))
                p.minFrac = fracCount;
        } else if (c == QLatin1Char('0')) {
            ++p.minInt;
        }
    }
    if (p.hasDigits)
        p.suffix = literal;
    else
        p.prefix = literal;
    p.maxFrac = fracCount;
    return p;
}

// The absolute value d (already rounded to p.maxFrac) laid out by the picture.
QString layOut(const DecimalText &d, const Picture &p, const QLocale &locale) {
    if (!p.hasDigits)
        return p.prefix;
    QString ip = d.intPart == QLatin1String("0") ? QString() : d.intPart;
    if (ip.size() < p.minInt)
        ip.prepend(QString(p.minInt - ip.size(), QLatin1Char('0')));
    if (p.grouped && ip.size() > 3) {
        const QString sep = locale.groupSeparator();
        QString g;
        const int n = ip.size();
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                g += sep;
            g += ip.at(i);
        }
        ip = g;
    }
    QString fp = d.fracPart.left(p.maxFrac);
    while (fp.size() > p.minFrac && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    QString s = p.prefix + ip;
    if (!fp.isEmpty())
        s += locale.decimalPoint() + fp;
    return s + p.suffix;
}

} // namespace

// Picks the section for the value, rounds it by that section and lays it out.
QString formatNumber(const QVariant &value, const QString &picture, const QLocale &locale) {
    DecimalText d;
    if (!DecimalText::fromVariant(value, &d))
        return app::toText(value);
    const QStringList sections = splitSections(picture);
    const Picture positive = parsePicture(sections.value(0));
    DecimalText rounded = d;
    rounded.roundTo(positive.maxFrac);
    if (rounded.isZero()) {
        if (sections.size() >= 3 && !sections.at(2).isEmpty())
            return layOut(rounded, parsePicture(sections.at(2)), locale);
        rounded.negative = false;
        return layOut(rounded, positive, locale);
    }
    if (d.negative && sections.size() >= 2 && !sections.at(1).isEmpty()) {
        const Picture negative = parsePicture(sections.at(1));
        DecimalText a = d;
        a.negative = false;
        a.roundTo(negative.maxFrac);
        return layOut(a, negative, locale);
    }
    const QString body = layOut(rounded, positive, locale);
    return rounded.negative ? QStringLiteral("-") + body : body;
}

// A value as report texts print it (see the header).
QString formatValue(const QVariant &value, const QString &format, const QLocale &locale) {
    if (app::isNull(value))
        return QString();
    if (!format.isEmpty()) {
        const int t = value.metaType().id();
        if (t == QMetaType::QDateTime)
            return value.toDateTime().toString(format);
        if (t == QMetaType::QDate)
            return value.toDate().toString(format);
        DecimalText d;
        if (DecimalText::fromVariant(value, &d))
            return formatNumber(value, format, locale);
    }
    if (app::isCurrency(value)) {
        DecimalText d;
        DecimalText::fromVariant(value, &d);
        QString s = d.toPlainText();
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        return s.replace(QLatin1Char('.'), locale.decimalPoint());
    }
    return app::toText(value);
}

// The digits of a number in a fixed buffer, the way DecimalText holds them (integer part
// without leading zeros but one "0", the fraction as known), with the same reading and
// rounding; for formatting many numbers without building strings on the way.
struct DecimalDigits {
    static constexpr int kMax = 48;
    bool negative = false;
    char d[kMax];
    int ip = 0; // digits of the integer part: d[0, ip)
    int fp = 0; // digits of the fraction: d[ip, ip + fp)

    // Reads what DecimalText::parse reads ("[+-]digits[.digits][e[+-]digits]", QChar text);
    // false for anything else or too many digits (the caller then takes the slow way).
    bool parse(const QChar *s, qsizetype n) {
        char intDigits[kMax], fracDigits[kMax];
        int ni = 0, nf = 0;
        qsizetype i = 0;
        negative = false;
        if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
            negative = s[i++] == QLatin1Char('-');
        for (; i < n && s[i].unicode() >= '0' && s[i].unicode() <= '9'; ++i) {
            if (ni == kMax)
                return false;
            intDigits[ni++] = char(s[i].unicode());
        }
        if (i < n && s[i] == QLatin1Char('.'))
            for (++i; i < n && s[i].unicode() >= '0' && s[i].unicode() <= '9'; ++i) {
                if (nf == kMax)
                    return false;
                fracDigits[nf++] = char(s[i].unicode());
            }
        if (ni == 0 && nf == 0)
            return false;
        int exponent = 0;
        if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
            ++i;
            bool negExp = false;
            if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
                negExp = s[i++] == QLatin1Char('-');
            int digits = 0;
            for (; i < n && s[i].unicode() >= '0' && s[i].unicode() <= '9'; ++i, ++digits)
                exponent = exponent * 10 + (s[i].unicode() - '0');
            if (digits == 0 || digits > 4)
                return false;
            if (negExp)
                exponent = -exponent;
        }
        if (i != n)
            return false;
        // The point moved by the exponent, into one run of digits with the point after ip.
        char all[2 * kMax + 8];
        int total = 0, point;
        if (exponent >= 0) {
            if (ni + nf + exponent > kMax)
                return false;
            memcpy(all, intDigits, size_t(ni));
            memcpy(all + ni, fracDigits, size_t(nf));
            total = ni + nf;
            point = ni + exponent;
            while (total < point)
                all[total++] = '0';
        } else {
            const int shift = -exponent;
            if (ni + nf + shift > kMax)
                return false;
            int lead = ni < shift ? shift - ni : 0;
            for (int k = 0; k < lead; ++k)
                all[total++] = '0';
            memcpy(all + total, intDigits, size_t(ni));
            total += ni;
            memcpy(all + total, fracDigits, size_t(nf));
            total += nf;
            point = lead + ni - shift;
        }
        int start = 0; // leading zeros of the integer part, one kept
        while (start < point - 1 && all[start] == '0')
            ++start;
        if (point == 0) { // no integer digit: "0"
            d[0] = '0';
            ip = 1;
        } else {
            ip = point - start;
            memcpy(d, all + start, size_t(ip));
        }
        fp = total - point;
        if (ip + fp > kMax)
            return false;
        memcpy(d + ip, all + point, size_t(fp));
        if (isZero())
            negative = false;
        return true;
    }

    // From ten-thousandths.
    void fromScaled(qint64 scaled) {
        negative = scaled < 0;
        quint64 a = scaled < 0 ? quint64(0) - quint64(scaled) : quint64(scaled);
        char tmp[24];
        int n = 0;
        quint64 whole = a / 10000;
        do {
            tmp[n++] = char('0' + whole % 10);
            whole /= 10;
        } while (whole);
        ip = n;
        for (int k = 0; k < n; ++k)
            d[k] = tmp[n - 1 - k];
        quint64 frac = a % 10000;
        for (int k = 3; k >= 0; --k) {
            d[ip + k] = char('0' + frac % 10);
            frac /= 10;
        }
        fp = 4;
        if (isZero())
            negative = false;
    }

    bool isZero() const {
        for (int k = 0; k < ip + fp; ++k)
            if (d[k] != '0')
                return false;
        return true;
    }

    // DecimalText::roundTo: n decimals, half away from zero; false when the digits would not
    // fit the buffer.
    bool roundTo(int n) {
        if (fp <= n) {
            if (ip + n > kMax)
                return false;
            for (int k = fp; k < n; ++k)
                d[ip + k] = '0';
            fp = n;
            return true;
        }
        const bool up = d[ip + n] >= '5';
        fp = n;
        if (up) {
            int k = ip + fp - 1;
            for (; k >= 0; --k) {
                if (d[k] == '9') {
                    d[k] = '0';
                } else {
                    ++d[k];
                    break;
                }
            }
            if (k < 0) { // carried out of the first digit
                if (ip + fp + 1 > kMax)
                    return false;
                memmove(d + 1, d, size_t(ip + fp));
                d[0] = '1';
                ++ip;
            }
            int lead = 0; // trimLeadingZeros of the integer part
            while (lead < ip - 1 && d[lead] == '0')
                ++lead;
            if (lead) {
                memmove(d, d + lead, size_t(ip + fp - lead));
                ip -= lead;
            }
        }
        if (isZero())
            negative = false;
        return true;
    }
};

// One section of a picture, taken apart once.
struct ValueFormatter::Section {
    Picture picture;
    bool present = false; // written and not empty
};

// A picture: its three sections.
struct ValueFormatter::Pictures {
    Section positive, negative, zero;
};

ValueFormatter::ValueFormatter(const QLocale &locale)
    : m_locale(locale), m_group(locale.groupSeparator()), m_point(locale.decimalPoint()) {}

ValueFormatter::~ValueFormatter() = default;

// The sections of a picture, parsed on first use.
const ValueFormatter::Pictures &ValueFormatter::pictures(const QString &format) {
    if (m_last && m_lastFormat == format)
        return *m_last;
    auto it = m_pictures.find(format);
    if (it == m_pictures.end()) {
        auto p = std::make_shared<Pictures>();
        const QStringList sections = splitSections(format);
        p->positive.picture = parsePicture(sections.value(0));
        p->positive.present = true;
        if (sections.size() >= 2 && !sections.at(1).isEmpty()) {
            p->negative.picture = parsePicture(sections.at(1));
            p->negative.present = true;
        }
        if (sections.size() >= 3 && !sections.at(2).isEmpty()) {
            p->zero.picture = parsePicture(sections.at(2));
            p->zero.present = true;
        }
        it = m_pictures.insert(format, p);
    }
    m_lastFormat = format;
    m_last = it->get();
    return *m_last;
}

// layOut() of the digits: the same text, built in one string.
static QString layOutDigits(const DecimalDigits &v, const Picture &p, const QString &group, const QString &point) {
    if (!p.hasDigits)
        return p.prefix;
    QString s;
    s.reserve(p.prefix.size() + v.ip + v.ip / 3 * group.size() + p.minInt + 1 + point.size() + p.maxFrac +
              p.suffix.size());
    s += p.prefix;
    // The integer digits: none for a lone "0", padded to the picture's zeros.
    const bool lone = v.ip == 1 && v.d[0] == '0';
    const int own = lone ? 0 : v.ip;
    const int n = qMax(own, p.minInt);
    for (int i = 0; i < n; ++i) {
        if (p.grouped && n > 3 && i > 0 && (n - i) % 3 == 0)
            s += group;
        s += QLatin1Char(i < n - own ? '0' : v.d[i - (n - own)]);
    }
    int frac = qMin(v.fp, p.maxFrac);
    while (frac > p.minFrac && v.d[v.ip + frac - 1] == '0')
        --frac;
    if (frac > 0) {
        s += point;
        for (int i = 0; i < frac; ++i)
            s += QLatin1Char(v.d[v.ip + i]);
    }
    s += p.suffix;
    return s;
}

// formatNumber() on the digits; false when they do not fit (the caller formats the slow way).
bool ValueFormatter::formatDigits(const DecimalDigits &d, const QString &format, QString *out) {
    const Pictures &pics = pictures(format);
    DecimalDigits rounded = d;
    if (!rounded.roundTo(pics.positive.picture.maxFrac))
        return false;
    if (rounded.isZero()) {
        if (pics.zero.present) {
            *out = layOutDigits(rounded, pics.zero.picture, m_group, m_point);
            return true;
        }
        rounded.negative = false;
        *out = layOutDigits(rounded, pics.positive.picture, m_group, m_point);
        return true;
    }
    if (d.negative && pics.negative.present) {
        DecimalDigits a = d;
        a.negative = false;
        if (!a.roundTo(pics.negative.picture.maxFrac))
            return false;
        *out = layOutDigits(a, pics.negative.picture, m_group, m_point);
        return true;
    }
    const QString body = layOutDigits(rounded, pics.positive.picture, m_group, m_point);
    *out = rounded.negative ? QLatin1Char('-') + body : body;
    return true;
}

// See the header. Reals, integers and amounts with a picture go the quick way: their digits
// are those DecimalText reads (a real through the same 15-digit text); everything else, and
// any number too long for the quick way, goes through formatValue().
QString ValueFormatter::format(const QVariant &value, const QString &format) {
    if (!format.isEmpty()) {
        DecimalDigits d;
        bool have = false;
        const int t = value.metaType().id();
        if (t == QMetaType::Double) {
            const double x = value.toDouble();
            if (std::isfinite(x)) {
                const QString text = QString::number(x, 'g', 15);
                have = d.parse(text.constData(), text.size());
            }
        } else if (t == QMetaType::Int || t == QMetaType::LongLong) {
            const QString text = QString::number(value.toLongLong());
            have = d.parse(text.constData(), text.size());
        } else if (app::isCurrency(value)) {
            d.fromScaled(app::currencyOf(value).scaled);
            have = true;
        }
        QString out;
        if (have && formatDigits(d, format, &out))
            return out;
    }
    return formatValue(value, format, m_locale);
}

} // namespace rpt
