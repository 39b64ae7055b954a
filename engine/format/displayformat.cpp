#include "engine/format/displayformat.h"

#include "common/variant.h"
#include "engine/format/decimaltext.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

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
                                 (c == QLatin1Char('.') && !afterPoint) ||
                                 (c == QLatin1Char(',') && !afterPoint);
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
    if (value.metaType() == QMetaType::fromType<app::Currency>()) {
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

ValueFormatter::ValueFormatter(const QLocale &locale) : m_locale(locale) {}

// See the header.
QString ValueFormatter::format(const QVariant &value, const QString &format) {
    return formatValue(value, format, m_locale);
}

} // namespace rpt
