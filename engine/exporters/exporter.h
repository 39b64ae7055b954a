#pragma once
// Exporters: what writes a report's prepared pages, or rows of data, into a file of some
// format (PDF, spreadsheet).
//
// An exporter takes the prepared pages of a report (Document), rows (RowSource), or both,
// and writes them into a path it is given. Callers do not hand it the target file itself:
// exportPages() and exportRows() give it a temporary file beside the target and put that
// file in the target's place only once it is complete, so a failed or cancelled export
// leaves whatever was at the target untouched and no half-written file behind.
//
//   rpt::XlsxExporter xlsx(options);
//   if (!rpt::exportRows(xlsx, rows, "/tmp/rows.xlsx", progress)) { /* cancelled */ }
#include "engine/error.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace rpt {

class Document;

// How a column's values are to be taken.
enum class ColumnType {
    Text,     // text as the source shows it
    Integer,  // whole numbers
    Number,   // real numbers, amounts
    DateTime, // dates, with or without a time of day
};

// The rows an exporter writes: a forward-only stream of records with named, typed columns.
// The exporter opens it, reads the current row, moves to the next until atEnd() and never
// goes back; a source need hold no more than its current row.
class RowSource {
public:
    virtual ~RowSource() = default;
    // Positions on the first row (running the data's statement when needed).
    virtual void open() = 0;
    virtual bool atEnd() const = 0;
    virtual void next() = 0;
    virtual int columnCount() const = 0;
    // The name a header shows for the column.
    virtual QString columnName(int column) const = 0;
    virtual ColumnType columnType(int column) const = 0;
    // A value of the current row (app::nullVariant() for NULL).
    virtual QVariant value(int column) const = 0;
    // The value of the current row as the source shows it as text ("" for NULL).
    virtual QString text(int column) const;
    // How many rows there are, when known without reading them (for progress); -1 otherwise.
    virtual qint64 rowCountHint() const { return -1; }
};

// Where an export stands: rows (or pages) written so far and in all (-1 when unknown).
struct ExportProgress {
    qint64 done = 0;
    qint64 total = -1;
};
// Called now and then during an export; returning false cancels it.
using ExportProgressFn = std::function<bool(const ExportProgress &)>;

class Exporter {
public:
    virtual ~Exporter() = default;
    // The file name suffix of what it writes, without the dot ("pdf", "xlsx").
    virtual QString suffix() const = 0;
    // Write the prepared pages, or the rows from the first to the last, into the file at
    // path (a new, empty file). Return false when the progress callback cancelled. An
    // exporter that does not take that kind of input throws rpt::Error; a failure to
    // write throws rpt::FileError.
    virtual bool writePages(const Document &pages, const QString &path, const ExportProgressFn &progress);
    virtual bool writeRows(RowSource &rows, const QString &path, const ExportProgressFn &progress);
};

// Export into fileName through a temporary file beside it, which replaces fileName only
// when the exporter has written it whole. Returns false when cancelled. On failure or
// cancel the temporary file is removed and a file already at fileName is untouched;
// rpt::FileError when the target cannot be written, and whatever the exporter or the
// source throws, reach the caller.
bool exportPages(Exporter &exporter, const Document &pages, const QString &fileName,
                 const ExportProgressFn &progress = ExportProgressFn());
bool exportRows(Exporter &exporter, RowSource &rows, const QString &fileName,
                const ExportProgressFn &progress = ExportProgressFn());

} // namespace rpt
