#pragma once
// Output devices of prepared pages: the printer and PDF files. (The screen device is the
// viewer, engine/viewer.)
#include <QPageLayout>
#include <QSizeF>
#include <QString>

class QPrinter;
class QWidget;

namespace rpt {

class Report;

// Shows the print dialog (printer choice, page range) for the report's pages. Returns false
// when the user cancels.
bool askPrinter(Report &report, QPrinter &printer, QWidget *parent);
// Paints the prepared pages (the printer's page range, when one was chosen) to the printer.
void paintToPrinter(const Report &report, QPrinter &printer);
// Writes the prepared pages to a PDF file (fonts embedded as subsets) through the PDF
// exporter: a failed write leaves an existing file untouched (rpt::FileError).
void paintToPdf(const Report &report, const QString &fileName);
// The paper of a page of that size in millimetres, in Qt's terms: a portrait size and an
// orientation (landscape when wider than tall), no margins.
QPageLayout paperLayout(QSizeF paperMm);

} // namespace rpt
