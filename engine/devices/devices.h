#pragma once
// Output devices of prepared pages: the printer and PDF files. (The screen device is the
// viewer, engine/viewer.)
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
// Writes the prepared pages to a PDF file (fonts embedded as subsets).
void paintToPdf(const Report &report, const QString &fileName);

} // namespace rpt
