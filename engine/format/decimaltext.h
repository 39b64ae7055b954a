#pragma once
// A number as exact decimal digits: the common ground of exact sums and display formats.
#include <QString>
#include <QVariant>

namespace rpt {

struct DecimalText {
    bool negative = false;
    QString intPart = QStringLiteral("0"); // no leading zeros but one "0"
    QString fracPart;                      // as many digits as known

    // Reads "[+-]digits[.digits][e[+-]digits]". Returns false for anything else.
    static bool parse(const QString &text, DecimalText *out);
    // The exact digits of a number held in a variant: currency, integers, reals (through
    // their shortest 15-digit text), numeric text. Returns false for other values.
    static bool fromVariant(const QVariant &v, DecimalText *out);

    // Rounds to n decimals, half away from zero (pads with zeros when shorter).
    void roundTo(int n);
    bool isZero() const;
    QString toPlainText() const; // "-123.45"
};

} // namespace rpt
