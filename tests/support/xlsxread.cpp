/*
 * Unpacks a workbook with unzip, one process per part, and walks each part's XML once to build an
 * XlsxBook. The sheet list, relationships, number formats and shared strings are read before the
 * sheets, because cells refer to them by index or id. A single error text passes through the steps
 * and keeps the first failure. Reading goes on after a failure, so a book with an error may be
 * partly filled and callers should look at error first.
 */
#include "tests/support/xlsxread.h"

#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>

namespace testsupport {

namespace {

QByteArray member(const QString &path, const QString &name, QString *error) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, name});
    // Also false when unzip could not be started, so a missing program is reported like a bad
    // file. The caller then gets empty data, on which the XML reader stops at once.
    if (!unzip.waitForFinished(60000) || unzip.exitStatus() != QProcess::NormalExit || unzip.exitCode() != 0) {
        if (error && error->isEmpty())
            *error =
                QStringLiteral("unzip %1 %2: %3").arg(path, name, QString::fromLocal8Bit(unzip.readAllStandardError()));
        return QByteArray();
    }
    return unzip.readAllStandardOutput();
}

// "_xHHHH_" escapes as a spreadsheet reads them.
QString unescape(const QString &text) {
    // One pass from left to right, and replaced text is not scanned again: "_x005F_x000D_" becomes
    // the literal "_x000D_", not a carriage return.
    static const QRegularExpression re(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        // Each escape holds one UTF-16 unit; a character that needs two units is written as two
        // escapes and comes together here.
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

// Column letters of a cell reference to a 0-based index, and its row.
QPair<int, int> cellRef(const QString &ref) {
    // Letters count in base 26 with A as 1. "AB12" goes 1, then 1 * 26 + 2 = 28, so the column is
    // 27 and the row 11; the result is (11, 27), row first. An empty reference gives (-1, -1).
    int col = 0, i = 0;
    while (i < ref.size() && ref.at(i).isLetter()) {
        col = col * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        ++i;
    }
    return {ref.mid(i).toInt() - 1, col - 1};
}

// Formats a file may use by number without defining them. An id not listed comes back as, say,
// "builtin:9", so a failing comparison shows which one it was.
QString builtinFormat(int id) {
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 14: return QStringLiteral("mm-dd-yy");
    case 22: return QStringLiteral("m/d/yy h:mm");
    case 49: return QStringLiteral("@");
    default: return QStringLiteral("builtin:%1").arg(id);
    }
}

// The text of a string item (<si> or <is>): its <t> runs joined.
QString readStringItem(QXmlStreamReader &x) {
    // The reader must stand on the item's opening tag and is left on its closing tag.
    const QStringView end = x.name();
    // A copy, because the view from name() is not valid once the reader moves on.
    const QString endName = end.toString();
    QString text;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("t"))
            text += x.readElementText();
        else if (x.isEndElement() && x.name() == endName)
            break;
    }
    return unescape(text);
}

} // namespace

// Formatted blanks are not stored, so they do not count; a sheet without cells gives 0.
int XlsxSheet::rowCount() const {
    int n = 0;
    for (auto it = cells.constBegin(); it != cells.constEnd(); ++it)
        n = qMax(n, it.key().first + 1);
    return n;
}

QString excelSerialText(double serial) {
    // Times are fractions of a day and seldom exact in binary; without rounding a value could fall
    // just short of its second. 0.5 gives 43200000 ms.
    const qint64 ms = qint64(std::llround(serial * 86400000.0));
    // The 1900 system counts a 29 February 1900 that did not exist. Starting at 30 December 1899
    // makes up for it, so dates agree from serial 61, 1 March 1900, onwards.
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    const QDateTime dt = base.addMSecs(ms);
    return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                    : dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

namespace {
// A number as XML writes one (a full stop, never the locale's comma); one that is not is the
// book's error: a spreadsheet program would read it as something else, or refuse the file.
double xmlNumber(const QString &text, const QString &part, QString *error) {
    // Takes "1.5", ".5", "5." and "-2E+3"; refuses "1,5", "+1" and an empty text. Unlike in
    // member, error must not be null.
    static const QRegularExpression number(QStringLiteral("^-?(\\d+(\\.\\d*)?|\\.\\d+)([eE][-+]?\\d+)?$"));
    if (!number.match(text).hasMatch()) {
        if (error->isEmpty())
            *error = QStringLiteral("%1: \"%2\" is no XML number").arg(part, text);
        return 0;
    }
    return text.toDouble();
}
} // namespace

XlsxBook readXlsx(const QString &path) {
    XlsxBook book;
    QString error;

    // Sheet names and their parts.
    QStringList relIds;
    {
        QXmlStreamReader x(member(path, QStringLiteral("xl/workbook.xml"), &error));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("sheet")) {
                book.sheetNames << x.attributes().value(QLatin1String("name")).toString();
                // Kept in step with sheetNames, so entry i of both lists is the same sheet. The id
                // is looked up by namespace, whatever prefix the file gives it.
                relIds << x.attributes()
                              .value(
                                  QLatin1String("http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
                                  QLatin1String("id"))
                              .toString();
            }
        }
    }
    QMap<QString, QString> targets;
    {
        QXmlStreamReader x(member(path, QStringLiteral("xl/_rels/workbook.xml.rels"), &error));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship"))
                targets.insert(x.attributes().value(QLatin1String("Id")).toString(),
                               x.attributes().value(QLatin1String("Target")).toString());
        }
    }
    // Number formats by style index.
    QMap<int, QString> customFormats;
    // The position in this list is the style index that a cell's s attribute names, so every xf of
    // cellXfs must add one entry.
    QList<QString> styleFormats;
    {
        QXmlStreamReader x(member(path, QStringLiteral("xl/styles.xml"), &error));
        // Other blocks of styles.xml hold xf elements too; counting those would shift the indexes.
        bool inCellXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("numFmt"))
                customFormats.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                                     x.attributes().value(QLatin1String("formatCode")).toString());
            else if (x.isStartElement() && x.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (x.isEndElement() && x.name() == QLatin1String("cellXfs"))
                inCellXfs = false;
            else if (inCellXfs && x.isStartElement() && x.name() == QLatin1String("xf")) {
                const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                // A format defined in the file wins over the built-in one. One pass is enough
                // because the numFmt definitions stand ahead of cellXfs.
                styleFormats << customFormats.value(id, builtinFormat(id));
            }
        }
    }
    // Shared strings, when there are any.
    QStringList shared;
    {
        // Discarded: a workbook without shared strings is valid, so the failed unzip must not
        // become the book's error.
        QString none;
        const QByteArray sst = member(path, QStringLiteral("xl/sharedStrings.xml"), &none);
        QXmlStreamReader x(sst);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si"))
                shared << readStringItem(x);
        }
    }

    for (int i = 0; i < book.sheetNames.size(); ++i) {
        XlsxSheet sheet;
        sheet.name = book.sheetNames.at(i);
        QString target = targets.value(relIds.value(i));
        // A target may be absolute or relative to xl: "/xl/worksheets/sheet1.xml" and
        // "worksheets/sheet1.xml" both become "xl/worksheets/sheet1.xml", the form of names in the
        // archive.
        if (target.startsWith(QLatin1Char('/')))
            target = target.mid(1);
        else
            target = QStringLiteral("xl/") + target;
        QXmlStreamReader x(member(path, target, &error));
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("pane")) {
                const auto a = x.attributes();
                // In a pane that is split but not frozen, the split values are distances rather
                // than counts of rows and columns.
                if (a.value(QLatin1String("state")) == QLatin1String("frozen")) {
                    sheet.frozenRows = int(a.value(QLatin1String("ySplit")).toDouble());
                    sheet.frozenColumns = int(a.value(QLatin1String("xSplit")).toDouble());
                }
            } else if (x.name() == QLatin1String("autoFilter")) {
                sheet.autoFilter = x.attributes().value(QLatin1String("ref")).toString();
            } else if (x.name() == QLatin1String("col")) {
                const auto a = x.attributes();
                const double width = xmlNumber(a.value(QLatin1String("width")).toString(), target, &error);
                // One col element covers a 1-based range, both ends included: min 2 and max 4 set
                // columns 1, 2 and 3.
                for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c)
                    sheet.widths.insert(c - 1, width);
            } else if (x.name() == QLatin1String("c")) {
                const auto a = x.attributes();
                const QPair<int, int> at = cellRef(a.value(QLatin1String("r")).toString());
                const QString t = a.value(QLatin1String("t")).toString();
                XlsxCell cell;
                // Without an s attribute the index is 0, the first style; an index outside the
                // list gives General.
                cell.format = styleFormats.value(a.value(QLatin1String("s")).toInt(), QStringLiteral("General"));
                QString v;
                bool any = false;
                // Runs to the cell's closing tag. Formula text is passed over, so a formula cell
                // holds its stored result.
                while (!x.atEnd()) {
                    x.readNext();
                    if (x.isStartElement() && x.name() == QLatin1String("v")) {
                        v = x.readElementText();
                        any = true;
                    } else if (x.isStartElement() && x.name() == QLatin1String("is")) {
                        v = readStringItem(x);
                        any = true;
                    } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                        break;
                    }
                }
                // Goes on with the next element without storing the cell, so has() is false for
                // it.
                if (!any)
                    continue; // a formatted blank
                if (t == QLatin1String("s")) {
                    cell.kind = XlsxCell::Text;
                    // An index outside the table gives an empty text, not an error.
                    cell.text = shared.value(v.toInt());
                } else if (t == QLatin1String("inlineStr") || t == QLatin1String("str")) {
                    cell.kind = XlsxCell::Text;
                    // Inline text was already unescaped by readStringItem; a second pass would
                    // turn an escaped literal "_x000D_" into a carriage return.
                    cell.text = t == QLatin1String("str") ? unescape(v) : v;
                } else if (t == QLatin1String("b")) {
                    cell.kind = XlsxCell::Boolean;
                    cell.text = v;
                } else if (t == QLatin1String("e")) {
                    cell.kind = XlsxCell::Error;
                    cell.text = v;
                } else {
                    // Reached when the type is absent or none of those above. Text that is no
                    // number sets the error, and the cell is kept with the number 0.
                    cell.kind = XlsxCell::Number;
                    cell.text = v;
                    cell.number = xmlNumber(v, target, &error);
                }
                sheet.cells.insert(at, cell);
            }
        }
        // Catches a part that is cut short or malformed; one that could not be unpacked has
        // already left its message.
        if (x.hasError() && error.isEmpty())
            error = QStringLiteral("%1: %2").arg(target, x.errorString());
        // Appended even after an error, so sheets and sheetNames keep the same order and length.
        book.sheets << sheet;
    }
    book.error = error;
    return book;
}

} // namespace testsupport
