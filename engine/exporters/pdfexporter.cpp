#include "engine/exporters/pdfexporter.h"

#include "engine/devices/devices.h"
#include "engine/exporters/outputfile.h"
#include "engine/generation/document.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>

#include <cerrno>

namespace rpt {

// Writes the pages through QPdfWriter into a file this exporter opens itself, so that a
// failed write (a full disk) is seen when the file is flushed.
bool PdfExporter::writePages(const Document &pages, const QString &path, const ExportProgressFn &progress) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(path, fileErrorReason(errno));
    const int count = qMax(1, pages.pageCount());
    {
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setPageLayout(paperLayout(QSizeF(pages.setup.width, pages.setup.height)));
        writer.setTitle(m_title);
        writer.setCreator(m_title);
        QPainter painter;
        if (!painter.begin(&writer))
            throw FileError(path, QStringLiteral("o arquivo PDF não pôde ser iniciado"));
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                writer.newPage();
            pages.paintPage(i, painter);
            if (progress && !progress(ExportProgress{i + 1, count})) {
                painter.end();
                return false;
            }
        }
        painter.end();
    }
    errno = 0;
    if (!file.flush() || file.error() != QFileDevice::NoError)
        throw FileError(path, errno ? fileErrorReason(errno) : file.errorString());
    file.close();
    return true;
}

} // namespace rpt
