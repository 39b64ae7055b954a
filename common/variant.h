#pragma once
// The library's variant conventions over QVariant.
//
//   empty  : an invalid QVariant
//   null   : a QVariant of type std::nullptr_t (database NULL, a cancelled lookup)
//   numbers: short, int, uchar, float, double, currency (see below), ...
//   date   : QDateTime (or QDate)
//   text   : QString (UTF-16) or QByteArray (8-bit)
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace app {

// A currency amount held as ten-thousandths, like the platform's currency type.
//
// In a QVariant it travels as a type of Qt's own: a CBOR decimal fraction (tag 4, exponent
// -4, the ten-thousandths as mantissa). The library registers no type of its own with Qt:
// Qt's metatype registry is process-wide, a registration cannot be taken back, and it would
// point into the library after an unload. Put a currency into a QVariant only with
// currencyVariant() and read it with isCurrency()/currencyOf().
struct Currency {
    qint64 scaled = 0; // value * 10000
    double toDouble() const { return double(scaled) / 10000.0; }
    static Currency fromDouble(double v);
};

QVariant currencyVariant(Currency c);
bool isCurrency(const QVariant &v);
// The amount of a currency variant (isCurrency(v)); 0 for any other value.
Currency currencyOf(const QVariant &v);

QVariant nullVariant();
bool isNull(const QVariant &v);  // null or empty
bool isEmpty(const QVariant &v); // empty only

// Text form of a value with the library's formats: dates "dd/mm/yyyy" (with " hh:mm:ss"
// when there is a time of day), numbers with the locale's decimal separator and no
// grouping, null and empty as "".
QString toText(const QVariant &v);

// The library-wide short date format.
inline const char *shortDateFormat() { return "dd/MM/yyyy"; }

} // namespace app
