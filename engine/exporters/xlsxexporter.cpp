#include "engine/exporters/xlsxexporter.h"

#include "common/variant.h"
#include "engine/exporters/outputfile.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace rpt {

namespace {

constexpr double kDefaultWidth = 8.43; // a new worksheet's column width, in characters
constexpr lxw_row_t kMaxRows = 1048576;

// The writer tells of a failure to save on the standard error output besides its result
// code, in lines of its own ("[ERROR]...", "[WARNING]..."). While this lives the error output
// goes to a file in memory; at the end the writer's lines are dropped (the failure reaches
// the user as one readable message) and whatever else was written meanwhile is written on.
class WriterMessages {
public:
    WriterMessages() {
        std::fflush(stderr);
        m_memory = ::memfd_create("movbancario-xlsx-stderr", MFD_CLOEXEC);
        m_saved = m_memory < 0 ? -1 : ::dup(2);
        if (m_saved < 0 || ::dup2(m_memory, 2) < 0) {
            if (m_saved >= 0)
                ::close(m_saved);
            m_saved = -1;
        }
    }
    ~WriterMessages() {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, 2);
            ::close(m_saved);
            passOthersOn();
        }
        if (m_memory >= 0)
            ::close(m_memory);
    }
    WriterMessages(const WriterMessages &) = delete;
    WriterMessages &operator=(const WriterMessages &) = delete;

private:
    void passOthersOn() {
        QFile captured;
        if (::lseek(m_memory, 0, SEEK_SET) != 0 || !captured.open(m_memory, QIODevice::ReadOnly))
            return;
        QByteArray others;
        while (!captured.atEnd()) {
            const QByteArray line = captured.readLine();
            if (!line.startsWith("[ERROR]") && !line.startsWith("[WARNING]"))
                others += line;
        }
        if (!others.isEmpty()) {
            std::fwrite(others.constData(), 1, size_t(others.size()), stderr);
            std::fflush(stderr);
        }
    }
    int m_memory = -1;
    int m_saved = -1;
};

// A workbook being written; freed without being saved unless close() ran. In constant-memory
// mode each worksheet keeps its rows in a temporary file that the writer closes only when it
// saves, so an export that stops early closes it here.
class Workbook {
public:
    // A new workbook in constant-memory mode that close() will save at path.
    explicit Workbook(const QString &path) : m_path(path) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        m_book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        if (!m_book)
            throw FileError(path, QStringLiteral("não há memória para montar a planilha"));
    }
    // Frees a workbook that was never saved, its rows' temporary files included.
    ~Workbook() {
        if (!m_book)
            return;
        for (lxw_worksheet *sheet : m_sheets)
            if (sheet->optimize_tmpfile) {
                std::fclose(sheet->optimize_tmpfile);
                sheet->optimize_tmpfile = nullptr;
            }
        lxw_workbook_free(m_book);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    // A worksheet of that name (empty: the writer's default). A name a spreadsheet refuses
    // is an rpt::Error; a worksheet whose temporary file cannot be made, an rpt::FileError.
    lxw_worksheet *addSheet(const QString &name) {
        const QByteArray utf8 = name.toUtf8();
        if (!name.isEmpty() && workbook_validate_sheet_name(m_book, utf8.constData()) != LXW_NO_ERROR)
            throw Error(QStringLiteral("A planilha não pode se chamar \"%1\".").arg(name));
        errno = 0;
        lxw_worksheet *sheet = workbook_add_worksheet(m_book, name.isEmpty() ? nullptr : utf8.constData());
        if (!sheet)
            throw FileError(m_path, errno ? fileErrorReason(errno)
                                          : QStringLiteral("não foi possível criar o arquivo temporário da planilha"));
        m_sheets.push_back(sheet);
        return sheet;
    }

    // A cell format of that number format code (empty: none, the General format).
    lxw_format *numberFormat(const QString &code) {
        if (code.isEmpty())
            return nullptr;
        lxw_format *format = workbook_add_format(m_book);
        format_set_num_format(format, code.toUtf8().constData());
        return format;
    }

    // Saves the workbook into its file; the writer frees it either way.
    void close() {
        lxw_error rc = LXW_NO_ERROR;
        int error = 0;
        {
            const WriterMessages quiet;
            errno = 0;
            rc = workbook_close(m_book);
            error = errno;
        }
        m_book = nullptr;
        m_sheets.clear();
        if (rc == LXW_NO_ERROR)
            return;
        if (rc == LXW_ERROR_CREATING_XLSX_FILE || rc == LXW_ERROR_CREATING_TMPFILE || rc == LXW_ERROR_READING_TMPFILE ||
            rc == LXW_ERROR_ZIP_FILE_OPERATION)
            throw FileError(m_path, writeErrorReason(error));
        throw FileError(
            m_path, QStringLiteral("a planilha não pôde ser montada (%1)").arg(QString::fromUtf8(lxw_strerror(rc))));
    }

private:
    QString m_path;
    lxw_workbook *m_book = nullptr;
    std::vector<lxw_worksheet *> m_sheets;
};

// Text as a cell holds it: at most maxCellText characters (never half a surrogate pair), and
// a literal "_xHHHH_" escaped so that a spreadsheet reads it back as written rather than as
// the character it would encode.
QByteArray cellText(QString text) {
    if (text.size() > XlsxExporter::maxCellText) {
        text.truncate(XlsxExporter::maxCellText);
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    if (text.contains(QLatin1Char('_'))) {
        static const QRegularExpression escaped(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
        text.replace(escaped, QStringLiteral("_x005F_\\1"));
    }
    return text.toUtf8();
}

// A value of a numeric type (the currency type included).
bool hasNumericType(const QVariant &v) {
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return true;
    default: return app::isCurrency(v);
    }
}

// A numeric value of an integer type (not a real, not currency).
bool isWholeType(const QVariant &v) {
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: return false;
    default: return !app::isCurrency(v);
    }
}

// A numeric value as a double.
double numberOf(const QVariant &v) {
    if (app::isCurrency(v))
        return app::currencyOf(v).toDouble();
    if (v.metaType().id() == QMetaType::ULongLong)
        return double(v.toULongLong());
    if (v.metaType().id() == QMetaType::LongLong)
        return double(v.toLongLong());
    return v.toDouble();
}

// A whole number a double holds exactly (2^53 and below).
bool exactInDouble(const QVariant &v) {
    constexpr qint64 limit = qint64(1) << 53;
    if (v.metaType().id() == QMetaType::ULongLong)
        return v.toULongLong() <= quint64(limit);
    if (v.metaType().id() == QMetaType::LongLong)
        return v.toLongLong() <= limit && v.toLongLong() >= -limit;
    return true;
}

// A date or date-time value.
bool isDate(const QVariant &v) {
    return v.metaType().id() == QMetaType::QDateTime || v.metaType().id() == QMetaType::QDate;
}

// A date or date-time value as a date-time (a date at midnight).
QDateTime dateOf(const QVariant &v) {
    return v.metaType().id() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
}

// Reads a date-time in the library's text forms (dd/mm/yyyy, with hh:mm or hh:mm:ss).
QDateTime dateFromText(const QString &text) {
    const QString t = text.trimmed();
    for (const char *form : {"dd/MM/yyyy", "dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(form));
        if (dt.isValid())
            return dt;
    }
    return QDateTime();
}

// Writes one worksheet row after another; every write checks the writer's answer.
class SheetWriter {
public:
    // The number, integer and date formats of the options, made once in the workbook.
    SheetWriter(Workbook &book, lxw_worksheet *sheet, const XlsxExporter::Options &o) : m_sheet(sheet) {
        m_number = book.numberFormat(o.numberFormat);
        m_integer = book.numberFormat(o.integerFormat);
        m_date = book.numberFormat(o.dateFormat);
        m_dateTime = book.numberFormat(o.dateTimeFormat);
    }

    // A text cell; an empty text leaves the cell empty.
    void text(lxw_row_t row, lxw_col_t col, const QString &value) {
        if (value.isEmpty())
            return; // an empty text is an empty cell
        check(worksheet_write_string(m_sheet, row, col, cellText(value).constData(), nullptr));
    }

    // A number in the given format (null: General). What a cell cannot hold as a number
    // is written as text.
    void number(lxw_row_t row, lxw_col_t col, const QVariant &v, lxw_format *format) {
        const double d = numberOf(v);
        if (!std::isfinite(d) || (isWholeType(v) && !exactInDouble(v))) {
            text(row, col, app::toText(v));
            return;
        }
        check(worksheet_write_number(m_sheet, row, col, d, format));
    }

    // A number that is a double already.
    void number(lxw_row_t row, lxw_col_t col, double d, lxw_format *format) { number(row, col, QVariant(d), format); }

    // A date in the date format, or the date-time format when it has a time of day. Dates
    // a worksheet cannot hold go as text.
    void date(lxw_row_t row, lxw_col_t col, const QDateTime &dt) {
        const QDate d = dt.date();
        const QTime t = dt.time();
        const bool timed = t.isValid() && t != QTime(0, 0);
        if (!d.isValid() || d.year() < 1900 || d.year() > 9999) {
            text(row, col, app::toText(QVariant(dt)));
            return;
        }
        lxw_datetime when{d.year(), d.month(), d.day(), 0, 0, 0};
        if (timed) {
            when.hour = t.hour();
            when.min = t.minute();
            when.sec = t.second() + t.msec() / 1000.0;
        }
        check(worksheet_write_datetime(m_sheet, row, col, &when, timed ? m_dateTime : m_date));
    }

    lxw_format *numberFormat() const { return m_number; }
    lxw_format *integerFormat() const { return m_integer; }

private:
    // The writer's answer to a cell write: past the last row of a worksheet, or any other
    // refusal, is an rpt::Error.
    void check(lxw_error rc) {
        if (rc == LXW_NO_ERROR)
            return;
        if (rc == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
            throw Error(QStringLiteral("Os dados passam do limite de %1 linhas de uma planilha.")
                            .arg(QLocale().toString(qlonglong(kMaxRows - 1))));
        throw Error(QStringLiteral("Erro ao gravar a planilha: %1.").arg(QString::fromUtf8(lxw_strerror(rc))));
    }

    lxw_worksheet *m_sheet;
    lxw_format *m_number = nullptr;
    lxw_format *m_integer = nullptr;
    lxw_format *m_date = nullptr;
    lxw_format *m_dateTime = nullptr;
};

// About how many characters a number takes as a spreadsheet shows it: grouped thousands and
// two decimals (parentheses when negative) in number columns, its digits in whole-number ones.
int shownLength(double d, bool amount) {
    if (!std::isfinite(d))
        return 3;
    const double magnitude = std::fabs(d);
    int digits = 1;
    for (double p = 10; p <= magnitude && digits < 309; p *= 10)
        ++digits;
    if (!amount)
        return digits + (d < 0 ? 1 : 0) + (d != std::trunc(d) ? 16 : 0);
    return digits + (digits - 1) / 3 + 3 + (d < 0 ? 2 : 0);
}

// The length of a text's longest line.
int longestLine(const QString &text) {
    int longest = 0;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n')))
        longest = qMax(longest, int(line.size()));
    return longest;
}

// A cell by the column's type (see the header); returns the characters it shows.
int writeByColumn(SheetWriter &w, lxw_row_t row, lxw_col_t col, ColumnType type, const RowSource &rows, int c) {
    const QVariant v = rows.value(c);
    const bool null = app::isNull(v);
    switch (type) {
    case ColumnType::Number:
    case ColumnType::Integer: {
        lxw_format *format = type == ColumnType::Number ? w.numberFormat() : w.integerFormat();
        if (null) {
            w.number(row, col, 0.0, format);
            return shownLength(0, type == ColumnType::Number);
        }
        if (hasNumericType(v)) {
            if (type == ColumnType::Integer && !isWholeType(v) && numberOf(v) != std::trunc(numberOf(v)))
                format = nullptr; // a fraction in a whole-number column keeps its digits
            w.number(row, col, v, format);
            return shownLength(numberOf(v), type == ColumnType::Number);
        }
        // A number stored as text: a plain decimal reads as its number, anything else
        // stays the text it is.
        bool ok = false;
        const double d = QLocale::c().toDouble(v.toString().trimmed(), &ok);
        if (ok) {
            w.number(row, col, d, format);
            return shownLength(d, type == ColumnType::Number);
        }
        const QString text = rows.text(c);
        w.text(row, col, text);
        return longestLine(text);
    }
    case ColumnType::DateTime: {
        if (null)
            return 0;
        if (isDate(v)) {
            const QDateTime dt = dateOf(v);
            w.date(row, col, dt);
            return dt.time().isValid() && dt.time() != QTime(0, 0) ? 19 : 10;
        }
        const QString text = rows.text(c);
        w.text(row, col, text);
        return longestLine(text);
    }
    case ColumnType::Text: {
        if (null)
            return 0;
        const QString text = rows.text(c);
        w.text(row, col, text);
        return longestLine(text);
    }
    }
    return 0;
}

// A cell by the value's own type (see the header).
void writeByValue(SheetWriter &w, lxw_row_t row, lxw_col_t col, ColumnType type, const QString &text, const QVariant &v,
                  const QLocale &locale) {
    if (app::isNull(v))
        return;
    if (type == ColumnType::Text) {
        w.text(row, col, text);
        return;
    }
    if (hasNumericType(v)) {
        w.number(row, col, v, nullptr);
        return;
    }
    if (isDate(v)) {
        w.date(row, col, dateOf(v));
        return;
    }
    bool ok = false;
    const double d = locale.toDouble(text, &ok);
    if (ok) {
        w.number(row, col, d, nullptr);
        return;
    }
    const QDateTime dt = dateFromText(text);
    if (dt.isValid())
        w.date(row, col, dt);
    else
        w.text(row, col, text);
}

} // namespace

// Header, then the rows as they stream, then the column widths (ByValue), then the file.
bool XlsxExporter::writeRows(RowSource &rows, const QString &path, const ExportProgressFn &progress) {
    Workbook book(path);
    lxw_worksheet *sheet = book.addSheet(m_options.sheetName);
    SheetWriter w(book, sheet, m_options);

    rows.open();
    const int available = rows.columnCount();
    const int columns = m_options.columns > 0 ? qMin(m_options.columns, available) : available;
    const bool byValue = m_options.typing == Typing::ByValue;
    QLocale locale = m_options.locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);

    std::vector<ColumnType> types(size_t(qMax(0, columns)));
    std::vector<double> widths(types.size(), kDefaultWidth);
    for (int c = 0; c < columns; ++c) {
        types[size_t(c)] = rows.columnType(c);
        const QString name = rows.columnName(c);
        w.text(0, lxw_col_t(c), name);
        if (byValue && widths[size_t(c)] < name.size())
            widths[size_t(c)] = name.size() + 3;
        else if (!byValue) // the name, a margin and the filter's button
            widths[size_t(c)] = longestLine(name) + 4;
    }

    const qint64 total = rows.rowCountHint();
    qint64 done = 0;
    lxw_row_t row = 1;
    while (!rows.atEnd()) {
        for (int c = 0; c < columns; ++c) {
            if (byValue) {
                const QVariant v = rows.value(c);
                const QString text = app::isNull(v) ? QString() : rows.text(c);
                if (!app::isNull(v) && widths[size_t(c)] < text.size())
                    widths[size_t(c)] = text.size() + 10;
                writeByValue(w, row, lxw_col_t(c), types[size_t(c)], text, v, locale);
            } else {
                const int shown = writeByColumn(w, row, lxw_col_t(c), types[size_t(c)], rows, c);
                if (widths[size_t(c)] < shown + 2)
                    widths[size_t(c)] = shown + 2;
            }
        }
        ++row;
        ++done;
        rows.next();
        if (progress && (done & 255) == 0 && !progress(ExportProgress{done, total}))
            return false;
    }
    if (progress && !progress(ExportProgress{done, total}))
        return false;

    for (int c = 0; c < columns; ++c)
        if (widths[size_t(c)] != kDefaultWidth)
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                                 qMin(widths[size_t(c)], byValue ? 255.0 : maxFittedWidth), nullptr);
    if (columns > 0 && m_options.freezeHeader)
        worksheet_freeze_panes(sheet, 1, 0);
    if (columns > 0 && m_options.autoFilter)
        worksheet_autofilter(sheet, 0, 0, row - 1, lxw_col_t(columns - 1));
    book.close();
    return true;
}

} // namespace rpt
