#include "engine/exporters/exporter.h"

#include "common/variant.h"
#include "engine/exporters/outputfile.h"

namespace rpt {

// The value in the library's text form (dates dd/mm/yyyy, numbers with the locale's separator).
QString RowSource::text(int column) const { return app::toText(value(column)); }

// An exporter that takes no pages says so.
bool Exporter::writePages(const Document &, const QString &, const ExportProgressFn &) {
    throw Error(QStringLiteral("O formato %1 não grava as páginas de um relatório.").arg(suffix().toUpper()));
}

// An exporter that takes no rows says so.
bool Exporter::writeRows(RowSource &, const QString &, const ExportProgressFn &) {
    throw Error(QStringLiteral("O formato %1 não grava linhas de dados.").arg(suffix().toUpper()));
}

// The pages go into a temporary file beside the target, which replaces it when complete.
bool exportPages(Exporter &exporter, const Document &pages, const QString &fileName, const ExportProgressFn &progress) {
    OutputFile out(fileName);
    try {
        if (!exporter.writePages(pages, out.path(), progress))
            return false;
    } catch (const FileError &e) {
        throw FileError(fileName, e.reason()); // the user's name, not the temporary one
    }
    out.commit();
    return true;
}

// The rows go into a temporary file beside the target, which replaces it when complete.
bool exportRows(Exporter &exporter, RowSource &rows, const QString &fileName, const ExportProgressFn &progress) {
    OutputFile out(fileName);
    try {
        if (!exporter.writeRows(rows, out.path(), progress))
            return false;
    } catch (const FileError &e) {
        throw FileError(fileName, e.reason()); // the user's name, not the temporary one
    }
    out.commit();
    return true;
}

} // namespace rpt
