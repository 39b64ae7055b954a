#include "engine/format/amount.h"

#include "engine/error.h"
#include "engine/format/decimaltext.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace rpt {

// Whether a value is a number, numeric text included.
bool isNumber(const QVariant &v) {
    if (app::isNull(v))
        return false;
    if (app::isCurrency(v))
        return true;
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        DecimalText d;
        return DecimalText::parse(v.toString().trimmed(), &d);
    }
    default: return false;
    }
}

// Reads decimal text exactly into ten-thousandths, rounding half away from zero.
bool parseDecimal(const QString &text, app::Currency *out) {
    DecimalText d;
    if (!DecimalText::parse(text.trimmed(), &d))
        return false;
    d.roundTo(4);
    const QString digits = d.intPart + d.fracPart;
    bool ok = false;
    const qint64 scaled = digits.toLongLong(&ok);
    if (!ok || digits.size() > 18)
        return false;
    out->scaled = d.negative ? -scaled : scaled;
    return true;
}

namespace {

// The amount of a finite real as its 15-digit decimal text reads (what DecimalText makes of
// it, then parseDecimal), worked out on digits in a buffer: a report sums two or three reals
// a row. Taken from the real's shortest text that reads back as the real: when that has at
// most 15 significant digits it is the 15-digit text too (the real lies far closer to it than
// to any other 15-digit decimal), as for every amount in cents under ten trillion. False when
// the shortest text is longer and when the amount does not fit: the caller reads the 15-digit
// text then.
bool shortRealToCurrency(double x, app::Currency *out) {
    char text[40];
    const auto made = std::to_chars(text, text + sizeof text, x);
    if (made.ec != std::errc())
        return false;
    const char *p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    quint64 digits = 0;
    int significant = 0;
    int exponent = 0; // of the last digit read
    bool point = false;
    for (; p < made.ptr && *p != 'e'; ++p) {
        if (*p == '.') {
            point = true;
            continue;
        }
        if (significant > 0 || *p != '0')
            ++significant;
        if (significant > 15)
            return false;
        digits = digits * 10 + quint64(*p - '0');
        if (point)
            --exponent;
    }
    if (p < made.ptr) { // "e+NN" or "e-NN"
        const bool below = p[1] == '-';
        int e = 0;
        for (p += 2; p < made.ptr; ++p)
            e = e * 10 + (*p - '0');
        exponent += below ? -e : e;
    }
    // digits * 10^(exponent + 4) ten-thousandths, rounded half away from zero.
    const int shift = exponent + 4;
    quint64 scaled;
    if (shift >= 0) {
        scaled = digits;
        for (int i = 0; i < shift; ++i) {
            if (scaled >= 100000000000000000ULL) // the next digit would pass 18 of them
                return false;
            scaled *= 10;
        }
    } else if (shift < -17) {
        scaled = 0; // under half a ten-thousandth
    } else {
        quint64 unit = 1;
        for (int i = 0; i < -shift; ++i)
            unit *= 10;
        scaled = digits / unit + (digits % unit >= unit / 2 ? 1 : 0);
    }
    if (scaled >= 1000000000000000000ULL) // 19 digits: more than parseDecimal reads
        return false;
    out->scaled = negative ? -qint64(scaled) : qint64(scaled);
    return true;
}

} // namespace

// The exact amount of a value (see the header); rpt::Error when it is none.
app::Currency toCurrency(const QVariant &v) {
    if (app::isNull(v))
        return app::Currency{};
    if (app::isCurrency(v))
        return app::currencyOf(v);
    app::Currency c;
    if (v.metaType().id() == QMetaType::Double) {
        const double x = v.toDouble();
        if (std::isfinite(x) && shortRealToCurrency(x, &c))
            return c; // else through the 15-digit text below, which also tells an amount too large
    }
    DecimalText d;
    if (DecimalText::fromVariant(v, &d)) {
        if (parseDecimal(d.toPlainText(), &c))
            return c;
        throw Error(QStringLiteral("Valor grande demais para um total: %1").arg(d.toPlainText()));
    }
    throw Error(QStringLiteral("Valor não numérico: \"%1\"").arg(v.toString()));
}

} // namespace rpt
