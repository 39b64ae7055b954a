#pragma once
// Exact amounts for reports.
//
// Money is summed and formatted as app::Currency (a count of ten-thousandths), never as a
// binary double: a double read from the database is first turned into its shortest decimal
// text (15 significant digits, as the database printed it) and that text is read exactly.
#include "common/variant.h"

#include <QString>
#include <QVariant>

namespace rpt {

// True when v holds a number of any kind (integer, real, currency, numeric text).
bool isNumber(const QVariant &v);

// The exact amount of a value: currency as is, integers and reals through their decimal
// text, numeric text read exactly. Null and empty give 0. Rounds half away from zero to
// four decimals. Throws rpt::Error for text that is no number or an amount too large.
app::Currency toCurrency(const QVariant &v);

// Reads a decimal text ("-1234.5", "1e-3", "+0.25") exactly into ten-thousandths.
// Returns false when the text is no number or does not fit.
bool parseDecimal(const QString &text, app::Currency *out);

// A currency as a QVariant (what sums and currency variables hold).
using app::currencyVariant;

} // namespace rpt
