#pragma once
// Reads back what a spreadsheet file holds, for tests: the sheet names, and the cells of
// a sheet with their type, value and number format, as a spreadsheet program would read
// them. The file is taken apart with `unzip` (Debian package unzip).
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

namespace testsupport {

struct XlsxCell {
    enum Kind { Number, Text, Boolean, Error } kind = Text;
    QString text;      // the text, or the number as written in the file
    double number = 0; // for Number
    QString format;    // number format code ("General" when none)
};

struct XlsxSheet {
    QString name;
    QMap<QPair<int, int>, XlsxCell> cells; // by (row, column), 0-based
    QMap<int, double> widths;              // column (0-based) -> width set in the file
    int frozenRows = 0;                    // rows kept in view at the top (a frozen pane)
    int frozenColumns = 0;                 // columns kept in view at the left
    QString autoFilter;                    // the range of the filter buttons ("A1:S52"), if any
    int rowCount() const;                  // last row holding a cell + 1
    bool has(int row, int column) const { return cells.contains({row, column}); }
    XlsxCell at(int row, int column) const { return cells.value({row, column}); }
};

struct XlsxBook {
    QStringList sheetNames;
    QList<XlsxSheet> sheets;
    QString error; // why the file could not be read; empty when it was
};

// Reads every sheet of the file.
XlsxBook readXlsx(const QString &path);

// An Excel date serial (1900 system) as text "dd/MM/yyyy" or "dd/MM/yyyy hh:mm:ss".
QString excelSerialText(double serial);

} // namespace testsupport
