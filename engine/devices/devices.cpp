#include "engine/devices/devices.h"

#include "engine/report.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>

namespace rpt {

namespace {
// The paper of a report in Qt's terms: a portrait size and an orientation.
QPageLayout pageLayoutOf(const Report &report) {
    const QSizeF mm = report.pageSizeMm();
    const bool landscape = mm.width() > mm.height();
    const QSizeF portrait = landscape ? mm.transposed() : mm;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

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
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (report.pageCount() > 0)
        dialog.setMinMax(1, report.pageCount());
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

// Writes the prepared pages to a PDF file at 1200 dpi (fonts embedded as subsets).
void paintToPdf(const Report &report, const QString &fileName) {
    QPdfWriter writer(fileName);
    writer.setResolution(1200);
    writer.setPageLayout(pageLayoutOf(report));
    writer.setTitle(report.documentName());
    writer.setCreator(report.documentName());
    QPainter painter;
    if (!painter.begin(&writer))
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QFileInfo(fileName).absoluteFilePath()));
    paintRange(report, painter, 1, qMax(1, report.pageCount()), [&] { writer.newPage(); });
    painter.end();
}

} // namespace rpt
