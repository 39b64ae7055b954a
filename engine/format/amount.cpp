#include "engine/format/amount.h"

#include "engine/error.h"
#include "engine/format/decimaltext.h"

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

// The exact amount of a value (see the header); rpt::Error when it is none.
app::Currency toCurrency(const QVariant &v) {
    if (app::isNull(v))
        return app::Currency{};
    if (app::isCurrency(v))
        return app::currencyOf(v);
    app::Currency c;
    DecimalText d;
    if (DecimalText::fromVariant(v, &d)) {
        if (parseDecimal(d.toPlainText(), &c))
            return c;
        throw Error(QStringLiteral("Valor grande demais para um total: %1").arg(d.toPlainText()));
    }
    throw Error(QStringLiteral("Valor não numérico: \"%1\"").arg(v.toString()));
}

} // namespace rpt
