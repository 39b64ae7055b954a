#pragma once
// A banded report: a layout (loaded from data), a data pipeline, the handlers code binds to
// it, and the pages it prepares for its devices.
//
//   rpt::Report report;
//   report.loadLayout(":/layouts/sales.json");
//   forms::QueryPipeline rows(query);
//   report.setPipeline(&rows);
//   report.onBeforePrint([&] { report.item("lbCompany")->setText(company); });
//   report.onBandBeforePrint("groupFooter1", [&] {
//       report.item("varBalance")->setValue(rpt::currencyVariant(
//           {report.item("sumCredit")->amount().scaled - report.item("sumDebit")->amount().scaled}));
//   });
//   report.setDeviceType(rpt::DeviceType::PdfFile);
//   report.setFileName("/tmp/sales.pdf");
//   report.print();
//
// Generation reads the pipeline once, forward only, and keeps nothing of a row but what
// it printed. Handlers may throw; generation then stops, the prepared pages are dropped
// and the exception propagates to the caller.
#include "engine/data/pipeline.h"
#include "engine/error.h"
#include "engine/format/amount.h"
#include "engine/generation/document.h"
#include "engine/model/model.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSizeF>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class QWidget;

namespace rpt {

struct ReportPrivate;

enum class DeviceType { Screen, Printer, PdfFile };

// Where generation stands; handed to the progress callback.
struct Progress {
    qint64 records = 0;       // rows read so far
    qint64 totalRecords = -1; // rows in all, -1 when the pipeline cannot tell
    int pages = 0;            // pages begun so far
};
// Called now and then during generation; returning false cancels it.
using ProgressFn = std::function<bool(const Progress &)>;

class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(QObject *parent = nullptr);
    ~Report() override;

    // --- layout (engine/README.md describes the format). Loading replaces the whole
    // layout and drops prepared pages; handlers stay bound by band name. Throws rpt::Error.
    void loadLayout(const QString &path); // a resource (":/...") or a file
    void loadLayoutData(const QByteArray &json, const QString &origin = QString());
    QString layoutName() const;
    QString documentName() const;
    void setDocumentName(const QString &name);
    const PageSetup &pageSetup() const;

    // --- bands, groups and items by name (without regard to case)
    Band *band(const QString &name) const;     // throws rpt::Error when absent
    Item *item(const QString &name) const;     // throws rpt::Error when absent
    Group *group(const QString &name) const;   // throws rpt::Error when absent
    Band *findBand(const QString &name) const; // null when absent
    Item *findItem(const QString &name) const; // null when absent
    QList<Band *> bands() const;
    QList<Group *> groups() const; // outermost first

    // --- data: the pipeline is not owned and must outlive generation
    void setPipeline(DataPipeline *pipeline);
    DataPipeline *pipeline() const;

    // The value of a field in the row the band being printed shows (for a group footer, the
    // last row of its group). For handlers; throws rpt::Error outside generation or for a
    // field the pipeline does not have.
    QVariant fieldValue(const QString &field) const;

    // The fields that name a row for whoever looks at the pages: the prepared pages keep, for
    // every band printed from a row (detail, group header and footer), which row it was and
    // these fields' values as text, so that a point of a page leads back to its row
    // (Document::rowAt, Viewer::rowAt). None unless set; read at the next generation.
    void setRowKeys(const QStringList &fields);
    QStringList rowKeys() const;

    // --- handlers (one per event; binding again replaces)
    // Runs once per generation, before the pipeline opens and before any band.
    void onBeforePrint(std::function<void()> handler);
    // Runs just before each print of the band, with the band's calculations current; it
    // may set values, texts and visibility (hiding the band skips this print of it).
    void onBandBeforePrint(const QString &band, std::function<void()> handler);

    // --- devices
    DeviceType deviceType() const;
    void setDeviceType(DeviceType device);
    QString fileName() const; // the PDF device's output file
    void setFileName(const QString &fileName);
    bool showPrintDialog() const;
    void setShowPrintDialog(bool on);
    // The printer of the Printer device, created on first use (callers may set it up).
    QPrinter *printer();
    // The print date-time of system variables; invalid (the default) means the clock's
    // time when generation starts.
    void setPrintDateTime(const QDateTime &when);
    QDateTime printDateTime() const;

    // --- running
    // Prepares the pages (replacing earlier ones). Returns false when the progress callback
    // cancelled; the pages are then dropped.
    bool generate(const ProgressFn &progress = ProgressFn());
    // Sends the report to its device: Screen prepares the pages for the viewer; Printer
    // (after the print dialog, when asked for) and PdfFile prepare the pages and paint them.
    // Returns false when the dialog or the progress callback cancelled.
    bool print(const ProgressFn &progress = ProgressFn());
    // Paints the prepared pages to the printer (the print dialog first when asked for;
    // returns false when it is cancelled) or to a PDF file. Throw rpt::Error on failure.
    bool printPreparedPages(QWidget *dialogParent = nullptr);
    void exportPreparedPagesToPdf(const QString &fileName);
    bool isGenerating() const;
    bool isGenerated() const;
    void clearPages();

    // --- prepared pages
    // Prepared pages are kept encoded; beyond this many bytes (8 MiB by default) they go to
    // a temporary file and are read back a page at a time when painted.
    void setPageMemoryLimit(qint64 bytes);
    int pageCount() const;
    QSizeF pageSizeMm() const;
    // Paints page index (0-based); see Document::paintPage for the coordinates.
    void paintPage(int index, QPainter &painter) const;
    const Document &document() const;

signals:
    void generationStarted();
    void progressed(int pages, qint64 records);
    // The prepared pages were replaced (after generation) or dropped.
    void pagesChanged();

private:
    // Everything the report holds; the layout loader and the generator work on it
    // (engine/report_p.h).
    std::unique_ptr<ReportPrivate> d;
};

} // namespace rpt
