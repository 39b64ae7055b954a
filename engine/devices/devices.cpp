#include "engine/devices/devices.h"

#include "common/calls.h"
#include "common/windowfont.h"
#include "engine/exporters/pdfexporter.h"
#include "engine/report.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace rpt {

// A portrait paper size and an orientation, no margins.
QPageLayout paperLayout(QSizeF mm) {
    const bool landscape = mm.width() > mm.height();
    const QSizeF portrait = landscape ? mm.transposed() : mm;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

namespace {
// The paper of a report.
QPageLayout pageLayoutOf(const Report &report) { return paperLayout(report.pageSizeMm()); }

// Paints pages [from, to] (1-based, inclusive) on an open painter, a new page between them.
template <class NewPage>
void paintRange(const Report &report, QPainter &painter, int from, int to, NewPage newPage) {
    for (int i = from; i <= to; ++i) {
        if (i > from)
            newPage();
        report.paintPage(i - 1, painter);
    }
}
} // namespace

// The platform print dialog for the report: printer choice and page range.
bool askPrinter(Report &report, QPrinter &printer, QWidget *parent) {
    printer.setPageLayout(pageLayoutOf(report));
    printer.setDocName(report.documentName());
    QPrintDialog dialog(&printer, parent);
    app::useWindowFont(&dialog);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (report.pageCount() > 0)
        dialog.setMinMax(1, report.pageCount());
    if (app::releasing())
        return false;
    const app::ModalRun run([&dialog] { dialog.reject(); });
    return dialog.exec() == QDialog::Accepted;
}

// Paints the prepared pages to the printer, full page, in the chosen range.
void paintToPrinter(const Report &report, QPrinter &printer) {
    if (report.pageCount() == 0)
        return;
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())
        throw Error(QStringLiteral("Nenhuma impressora disponível."));
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(report));
    if (printer.docName().isEmpty())
        printer.setDocName(report.documentName());
    int from = 1, to = report.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = qMax(1, printer.fromPage());
        to = qMin(to, qMax(from, printer.toPage()));
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (printer.printerName().isEmpty() && printer.outputFileName().isEmpty())
            throw Error(QStringLiteral("Nenhuma impressora disponível."));
        throw Error(QStringLiteral("Não foi possível iniciar a impressão em %1.")
                        .arg(printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName()));
    }
    paintRange(report, painter, from, to, [&] { printer.newPage(); });
    painter.end();
}

// Writes the prepared pages to a PDF file through the PDF exporter.
void paintToPdf(const Report &report, const QString &fileName) {
    PdfExporter pdf(report.documentName());
    exportPages(pdf, report.document(), fileName);
}

} // namespace rpt
