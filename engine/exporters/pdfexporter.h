#pragma once
// The PDF exporter: the prepared pages of a report as a PDF file, each page at its paper
// size and orientation, fonts embedded as subsets. It takes no rows.
#include "engine/exporters/exporter.h"

namespace rpt {

class PdfExporter : public Exporter {
public:
    // title: the document's title and creator in the file's properties.
    explicit PdfExporter(const QString &title = QString()) : m_title(title) {}
    QString suffix() const override { return QStringLiteral("pdf"); }
    // Paints every page (one blank page when there are none) at 1200 dpi; progress counts
    // pages.
    bool writePages(const Document &pages, const QString &path, const ExportProgressFn &progress) override;

private:
    QString m_title;
};

} // namespace rpt
