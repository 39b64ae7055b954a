#pragma once
// Display formats of report texts.
//
// Numbers follow the picture syntax the report layouts use, e.g. "#,0.00;(#,0.00)":
//   up to three sections separated by ';' : positive ; negative ; zero
//   '0'  a digit, or 0 when the number has none there
//   '#'  a digit, or nothing
//   '.'  the place of the decimal separator (the first one counts)
//   ','  anywhere before the decimal point: group the integer digits in thousands
//   "x" or 'x'  literal text; any other character before the first or after the last
//        placeholder is literal as well
// With a negative section the absolute value is shown in it and no minus sign is added; with
// one section a negative number gets a leading '-'. An empty negative or zero section falls
// back to the positive one. Rounding is decimal, half away from zero, on the value's exact
// decimal digits. Separators come from the locale given.
//
// Dates and times use Qt's date-time format strings ("dd/MM/yyyy hh:mm").
#include <QHash>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <memory>

namespace rpt {

// A number formatted by a picture (see above). The value may be an integer, a real, a
// currency or numeric text; other values are shown as formatText() shows them.
QString formatNumber(const QVariant &value, const QString &picture, const QLocale &locale);

// A value as a report prints it:
//   null or empty                   -> ""
//   a number with a picture         -> formatNumber
//   a date or date-time with format -> QDateTime::toString(format)
//   anything else                   -> the library's text form (app::toText), with the
//                                      locale's decimal separator for numbers
QString formatValue(const QVariant &value, const QString &format, const QLocale &locale);

struct DecimalDigits;

// formatValue for many values with few formats (a report's generation): the locale is read
// once and the pictures are taken apart once. Gives what formatValue gives.
class ValueFormatter {
public:
    explicit ValueFormatter(const QLocale &locale = QLocale());
    ~ValueFormatter();
    QString format(const QVariant &value, const QString &format);

private:
    struct Section;
    struct Pictures;
    const Pictures &pictures(const QString &format);
    bool formatDigits(const DecimalDigits &d, const QString &format, QString *out);

    QLocale m_locale;
    QString m_group, m_point;
    QHash<QString, std::shared_ptr<Pictures>> m_pictures;
    QString m_lastFormat;
    const Pictures *m_last = nullptr;
};

} // namespace rpt
