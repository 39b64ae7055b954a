#pragma once
// Exports of the print window that need no window: the rows of a query into a spreadsheet
// file, the name of a PDF file, and handing a written file to the programs that open it.
//
// A batch run writes a spreadsheet from a query with no window at all:
//   db::Query q; q.setText(...); /* bind */
//   forms::XlsxExport how;
//   how.types.insert(QStringLiteral("VALOR"), rpt::ColumnType::Number);
//   forms::exportQueryToXlsx(q, QStringLiteral("/tmp/movimentos.xlsx"), how, progress);
// The export dialog calls the same function under a progress dialog.
#include "engine/exporters/exporter.h"
#include "engine/exporters/xlsxexporter.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace db {
class Query;
}

namespace forms {

// How the rows of a query go into a worksheet.
struct XlsxExport {
    QString sheetName = QStringLiteral("Relatório");
    // ByColumn: cells typed by the field's type, numbers and dates in their formats (the
    // export dialog's spreadsheet). ByValue: each value typed by itself, text fields kept as
    // text, columns widened to their contents.
    rpt::XlsxExporter::Typing typing = rpt::XlsxExporter::Typing::ByColumn;
    int columns = 0;                       // the first n fields; 0 every field
    QHash<QString, QString> labels;        // header by field name (any case); else the name
    QHash<QString, rpt::ColumnType> types; // type by field name (any case); else the field's
};

// The fields of a query as columns of rows to export, read forward only: the query is run
// again unidirectionally unless it has just been opened that way, so only its current row is
// held in memory however many rows it returns, and every export reads the rows as they are
// now. The query stays open past its last row; its owner closes it.
class QueryRowSource : public rpt::RowSource {
public:
    explicit QueryRowSource(db::Query &query, const XlsxExport &how = XlsxExport());

    void open() override;
    bool atEnd() const override;
    void next() override;
    int columnCount() const override;
    QString columnName(int column) const override;
    rpt::ColumnType columnType(int column) const override;
    QVariant value(int column) const override;
    QString text(int column) const override; // the field's display text
    qint64 rowCountHint() const override { return -1; }

private:
    db::Query &m_query;
    QHash<QString, QString> m_labels;        // by upper-case field name
    QHash<QString, rpt::ColumnType> m_types; // by upper-case field name
};

// Writes the rows of the query into an xlsx file at path: one worksheet (how.sheetName), a
// header row of the columns' names, one row per record. The file appears only complete: it
// is written beside path and renamed over it, so a failure or a cancel leaves a file already
// at path as it was. Returns false when progress cancelled. Throws rpt::FileError when path
// cannot be written, db::Error when the query fails, rpt::Error beyond a worksheet's limits.
bool exportQueryToXlsx(db::Query &query, const QString &path, const XlsxExport &how = XlsxExport(),
                       const rpt::ExportProgressFn &progress = rpt::ExportProgressFn());

// The path a PDF export writes: the path itself when it already ends in ".pdf" (any case),
// else the path followed by ".pdf".
QString pdfPath(const QString &path);
// The same for a spreadsheet and ".xlsx".
QString xlsxPath(const QString &path);

// A cancellable progress dialog for a long export, shown once the export has taken half a
// second (short exports show nothing). Application-modal while shown, so nothing else of
// the program can start meanwhile.
class ExportProgressDialog {
public:
    ExportProgressDialog(QWidget *parent, const QString &title);
    ~ExportProgressDialog();
    // The callback for an exporter: rows or pages done; false once the user cancelled.
    rpt::ExportProgressFn callback();

private:
    struct State;
    std::shared_ptr<State> d;
};

// How a written file is handed to the programs that open it. Tests replace these.
struct FileOpeners {
    // The desktop's own program for the file's type; false when it has none or it fails.
    std::function<bool(const QString &path)> desktop;
    // LibreOffice, when it is installed; false when it is not or does not start.
    std::function<bool(const QString &path)> office;
};
void setFileOpeners(FileOpeners openers);
void clearFileOpeners();
// The openers in use (the platform's unless a test replaced them).
bool openWithDesktop(const QString &path);
bool openWithOffice(const QString &path);

} // namespace forms
