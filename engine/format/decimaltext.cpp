/*
 * Holds numbers as strings of decimal digits, so that rounding and moving the point involve no
 * binary arithmetic. Text, integers and reals all pass through parse(), while currency is split
 * straight from its scaled count. Rounding then works on the digit strings in place, and the plain
 * text it yields can be parsed again. The result is written only on success, and a zero never
 * keeps a minus sign.
 */
#include "engine/format/decimaltext.h"

#include "common/variant.h"

#include <cmath>

namespace rpt {

namespace {
// Removes leading zeros, keeping one digit.
QString trimLeadingZeros(QString s) {
    // Stopping one short of the end turns "000" into "0". Empty input, as from ".5", also gives
    // "0", so intPart always has a digit.
    int i = 0;
    while (i < s.size() - 1 && s.at(i) == QLatin1Char('0'))
        ++i;
    s.remove(0, i);
    return s.isEmpty() ? QStringLiteral("0") : s;
}
} // namespace

// Reads sign, digits, decimal point and exponent; the exponent moves the point.
bool DecimalText::parse(const QString &text, DecimalText *out) {
    int i = 0;
    const int n = text.size();
    DecimalText d;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        d.negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    QString ip, fp;
    // isDigit() also accepts decimal digits of other scripts; the bound keeps ASCII ones only,
    // which the character arithmetic in roundTo() relies on.
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128)
        ip += text.at(i++);
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128)
            fp += text.at(i++);
    }
    if (ip.isEmpty() && fp.isEmpty())
        return false;
    int exponent = 0;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        ++i;
        bool negExp = false;
        if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
            negExp = text.at(i) == QLatin1Char('-');
            ++i;
        }
        QString e;
        while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128)
            e += text.at(i++);
        // Four digits cap the exponent at 9999, which bounds the zeros added below and keeps
        // toInt() from overflowing.
        if (e.isEmpty() || e.size() > 4)
            return false;
        exponent = negExp ? -e.toInt() : e.toInt();
    }
    if (i != n)
        return false;
    // Move the decimal point by the exponent.
    if (exponent > 0) {
        // "1.5e3" moves the 5 across and appends two zeros, giving "1500".
        const int take = qMin(exponent, int(fp.size()));
        ip += fp.left(take);
        fp.remove(0, take);
        ip += QString(exponent - take, QLatin1Char('0'));
    } else if (exponent < 0) {
        const int shift = -exponent;
        // "5e-3" is padded to "005", which all moves into the fraction; the emptied integer part
        // becomes "0" below.
        if (ip.size() < shift)
            ip = QString(shift - ip.size(), QLatin1Char('0')) + ip;
        fp = ip.right(shift) + fp;
        ip.chop(shift);
    }
    d.intPart = trimLeadingZeros(ip);
    d.fracPart = fp;
    if (d.isZero())
        d.negative = false;
    *out = d;
    return true;
}

// The exact digits of a numeric variant; reals through their 15-digit text.
bool DecimalText::fromVariant(const QVariant &v, DecimalText *out) {
    if (app::isNull(v))
        return false;
    if (app::isCurrency(v)) {
        const qint64 s = app::currencyOf(v).scaled;
        DecimalText d;
        d.negative = s < 0;
        // Negating as unsigned is defined even for the lowest qint64, whose magnitude a qint64
        // cannot hold.
        const quint64 a = s < 0 ? quint64(0) - quint64(s) : quint64(s);
        d.intPart = QString::number(a / 10000);
        // Padding to four digits keeps the place value: 10005 is "1" and "0005", not 1.5.
        d.fracPart = QStringLiteral("%1").arg(a % 10000, 4, 10, QLatin1Char('0'));
        *out = d;
        return true;
    }
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double x = v.toDouble();
        if (!std::isfinite(x))
            return false;
        // Fifteen digits drop binary noise: 0.1 + 0.2 reads as 0.3. The text may carry an
        // exponent, which parse() accepts.
        return parse(QString::number(x, 'g', 15), out);
    }
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong: return parse(QString::number(v.toLongLong()), out);
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong: return parse(QString::number(v.toULongLong()), out);
    case QMetaType::QString:
    case QMetaType::QByteArray: return parse(v.toString().trimmed(), out);
    default: return false;
    }
}

// Rounds to n decimals, half away from zero, carrying into the integer part.
void DecimalText::roundTo(int n) {
    // n must not be negative, since it indexes the fraction below.
    if (fracPart.size() <= n) {
        // parseDecimal() joins both parts into one integer, so it needs exactly n digits here:
        // "12" becomes 120000 at four decimals.
        fracPart += QString(n - fracPart.size(), QLatin1Char('0'));
        return;
    }
    // The first dropped digit settles the rounding, as the sign is held apart.
    const bool up = fracPart.at(n) >= QLatin1Char('5');
    fracPart.truncate(n);
    if (up) {
        // 9.995 to two decimals: "999" carries to "000", gains a 1 as "1000", and splits from the
        // right into "10" and "00".
        QString all = intPart + fracPart;
        int i = all.size() - 1;
        while (i >= 0) {
            if (all.at(i) == QLatin1Char('9')) {
                all[i] = QLatin1Char('0');
                --i;
            } else {
                all[i] = QChar(all.at(i).unicode() + 1);
                break;
            }
        }
        if (i < 0)
            all.prepend(QLatin1Char('1'));
        intPart = trimLeadingZeros(all.left(all.size() - n));
        fracPart = all.right(n);
    }
    // A small negative can round to nothing: -0.004 at two decimals becomes 0.00 without the sign.
    if (isZero())
        negative = false;
}

// Whether every digit is zero.
bool DecimalText::isZero() const {
    for (QChar c : intPart)
        if (c != QLatin1Char('0'))
            return false;
    for (QChar c : fracPart)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

// The number as plain text with a point: "-123.45".
QString DecimalText::toPlainText() const {
    QString s = negative ? QStringLiteral("-") : QString();
    s += intPart;
    if (!fracPart.isEmpty())
        s += QLatin1Char('.') + fracPart;
    return s;
}

} // namespace rpt
