#pragma once
// The spreadsheet exporter: rows as one worksheet of an Office Open XML workbook (.xlsx),
// a header row of the column names and one row per record under it.
//
// The workbook is written in the writer's constant-memory mode while the rows stream in:
// each finished row goes to disk, so memory stays flat however many rows there are (the
// rows must come in order, which a forward-only source does). It takes no pages.
//
// The header row stays in view while the rows scroll (frozen) and carries a filter button
// over every column (autofilter), unless the options say otherwise.
//
// Cells are typed in one of two ways:
//  - ByColumn: the column's type decides. Number: a number with numberFormat (by default
//    the printed report's amounts: thousands grouped, two decimals, negatives in
//    parentheses; a spreadsheet shows the separators of the reader's locale); Integer: a
//    number with integerFormat; DateTime: a date with dateFormat (dateTimeFormat when the
//    value has a time of day); Text: the source's text. NULL reads as 0 in number and
//    integer columns, and leaves the cell empty in date and text columns. Each column is as
//    wide as its header with its filter button, or as its widest value as shown, at most
//    maxFittedWidth characters.
//  - ByValue: each value decides, in the General format: a number is a number, a date a
//    date, and a text that reads as a number (the locale's separators) or as a date
//    (dd/mm/yyyy, with hh:mm[:ss]) becomes one, except in Text columns, whose values stay
//    text (a code "00123" keeps its zeros). NULL leaves the cell empty. A column is widened
//    to its header's length + 3, and to its widest value's length + 10.
// Whatever a spreadsheet cannot hold as a number or a date (NaN, infinities, dates before
// 1900 or after 9999, whole numbers beyond 2^53) is written as text, so nothing is lost.
// Texts longer than a cell holds (32,767 characters) are cut to that length.
#include "engine/exporters/exporter.h"

#include <QLocale>

namespace rpt {

class XlsxExporter : public Exporter {
public:
    enum class Typing { ByColumn, ByValue };
    struct Options {
        QString sheetName; // empty: the writer's default ("Sheet1")
        Typing typing = Typing::ByColumn;
        int columns = 0; // the first n columns of the source; 0 (or more than it has) all
        QString numberFormat = QStringLiteral("#,##0.00;(#,##0.00)");
        QString integerFormat = QStringLiteral("0");
        QString dateFormat = QStringLiteral("dd/mm/yyyy");
        QString dateTimeFormat = QStringLiteral("dd/mm/yyyy hh:mm:ss");
        QLocale locale; // ByValue: the separators a number read from text uses
        bool freezeHeader = true;
        bool autoFilter = true;
    };

    XlsxExporter() = default;
    explicit XlsxExporter(Options options) : m_options(std::move(options)) {}
    const Options &options() const { return m_options; }

    QString suffix() const override { return QStringLiteral("xlsx"); }
    // Opens the source and writes its rows; progress counts rows, every 256 and at the end.
    bool writeRows(RowSource &rows, const QString &path, const ExportProgressFn &progress) override;

    // The most characters a cell holds.
    static constexpr int maxCellText = 32767;
    // The widest a ByColumn column is made to fit its contents, in characters.
    static constexpr double maxFittedWidth = 60;

private:
    Options m_options;
};

} // namespace rpt
