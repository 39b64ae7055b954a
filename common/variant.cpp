/*
 * Builds, recognises and prints the values the library carries in a QVariant. A currency travels
 * as a tagged CBOR pair, and one private check, currencyMantissa(), serves both the test and the
 * reading, so the two cannot disagree. toText() sorts out null and currency before it looks at the
 * plain types.
 */
#include "common/variant.h"

#include <QCborArray>
#include <QCborValue>
#include <QLocale>
#include <cmath>

namespace app {

// Rounds to the nearest ten-thousandth, halves away from zero: 1.23456 becomes 12345.6 and is held
// as 12346.
Currency Currency::fromDouble(double v) { return Currency{qint64(std::llround(v * 10000.0))}; }

namespace {
constexpr qint64 kCurrencyExponent = -4;

// The mantissa of a CBOR decimal fraction with the currency's exponent.
bool currencyMantissa(const QVariant &v, qint64 *mantissa) {
    // Compares the exact type first, so a number or text that could convert to a CBOR value is
    // never taken for a currency. On failure the mantissa is left untouched, which is what gives
    // currencyOf() its 0.
    if (v.metaType() != QMetaType::fromType<QCborValue>())
        return false;
    const QCborValue tagged = v.value<QCborValue>();
    if (!tagged.isTag() || tagged.tag() != QCborTag(QCborKnownTags::Decimal))
        return false;
    const QCborArray parts = tagged.taggedValue().toArray();
    // Another exponent is refused, not rescaled: [-2, 1250] is no currency here, while [-4,
    // 125000] is 12.5.
    if (parts.size() != 2 || !parts.at(0).isInteger() || parts.at(0).toInteger() != kCurrencyExponent ||
        !parts.at(1).isInteger())
        return false;
    if (mantissa)
        *mantissa = parts.at(1).toInteger();
    return true;
}
} // namespace

// A currency as a decimal fraction of Qt's CBOR type (see the header).
QVariant currencyVariant(Currency c) {
    return QVariant::fromValue(QCborValue(QCborKnownTags::Decimal, QCborArray{kCurrencyExponent, c.scaled}));
}

bool isCurrency(const QVariant &v) { return currencyMantissa(v, nullptr); }

Currency currencyOf(const QVariant &v) {
    Currency c;
    currencyMantissa(v, &c.scaled);
    return c;
}

// A valid variant of its own type, so isNull() accepts it and isEmpty() does not.
QVariant nullVariant() { return QVariant::fromValue(nullptr); }

bool isEmpty(const QVariant &v) { return !v.isValid(); }

bool isNull(const QVariant &v) {
    return !v.isValid() || v.isNull() || v.metaType() == QMetaType::fromType<std::nullptr_t>();
}

namespace {
QString numberText(double d) {
    // Shortest text that reads back as the same double, with the locale's separator.
    QString s = QString::number(d, 'g', 17);
    // Tries 15 digits first, which keeps 0.1 as "0.1"; 0.1 + 0.2 does not read back from "0.3" and
    // keeps its 17 digits.
    QString shortest = QString::number(d, 'g', 15);
    if (shortest.toDouble() == d)
        s = shortest;
    if (s.contains(QLatin1Char('e')) || s.contains(QLatin1Char('E'))) {
        // Very large or very small: plain digits, trailing zeros dropped.
        s = QString::number(d, 'f', 15);
        // Stops once the point itself is gone, so the zeros of a whole number stay: 1e20 ends as 1
        // and twenty zeros.
        while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
            s.chop(1);
    }
    // Done last, because the read-back and the trimming above both rely on a point.
    const QChar sep = QLocale().decimalPoint().at(0);
    s.replace(QLatin1Char('.'), sep);
    return s;
}
} // namespace

QString toText(const QVariant &v) {
    if (isNull(v))
        return QString();
    const int t = v.metaType().id();
    // Must come before the switch: the metatype of a currency is QCborValue, which would fall to
    // the default branch.
    if (isCurrency(v))
        return numberText(currencyOf(v).toDouble());
    switch (t) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.toString(QString::fromLatin1(shortDateFormat()));
        return dt.toString(QString::fromLatin1(shortDateFormat()) + QStringLiteral(" hh:mm:ss"));
    }
    case QMetaType::QDate: return v.toDate().toString(QString::fromLatin1(shortDateFormat()));
    case QMetaType::Double:
    case QMetaType::Float: return numberText(v.toDouble());
    case QMetaType::QByteArray: return QString::fromLatin1(v.toByteArray());
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::Char: return QString::number(v.toInt()); // small integers, not characters
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.toString();
    }
}

} // namespace app
