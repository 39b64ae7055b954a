// The print command the print windows share: the printer where there is one, a PDF file
// where there is none.
#include "forms/C_Print_Form5.h"

#include "common/filedialogs.h"
#include "common/lang.h"
#include "engine/report.h"
#include "engine/viewer/viewer.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace {

// A text in the language the windows show (1 Portuguese, 2 Spanish, 3 English).
QString noIdioma(const char *pt, const char *es, const char *en) { return app::inLanguage(pt, es, en); }

// The platform's save dialog, in the user's language, for a PDF file.
QString escolheArquivoPdfPadrao(QWidget *parent, const QString &sugestao) {
    app::SaveFileRequest request;
    request.caption = noIdioma("Salvar o relatório em PDF", "Guardar el informe en PDF", "Save the report as PDF");
    request.fileName = sugestao;
    request.defaultSuffix = QStringLiteral("pdf");
    request.filter = noIdioma("Documento PDF (*.pdf)", "Documento PDF (*.pdf)", "PDF document (*.pdf)");
    return app::askSaveFileName(parent, request);
}

bool existeImpressoraPadrao() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

// The report's pages: the ones prepared already, else a generation with progress (false
// when the user cancels it).
bool paginasProntas(rpt::Report &report, QWidget *parent) {
    if (report.isGenerated() && report.pageCount() > 0)
        return true;
    return rpt::generateWithProgress(report, parent);
}

} // namespace

std::function<QString(QWidget *, const QString &)> TF_Print_Form5::EscolheArquivoPdf = escolheArquivoPdfPadrao;
std::function<bool()> TF_Print_Form5::ExisteImpressora = existeImpressoraPadrao;

// "<documents>/<document name>.pdf"; characters no file name may hold become hyphens.
QString TF_Print_Form5::SugestaoArquivoPdf(const rpt::Report &report) {
    QString nome = report.documentName().trimmed();
    if (nome.isEmpty())
        nome = noIdioma("Relatório", "Informe", "Report");
    for (QChar &c : nome)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('-');
    QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (pasta.isEmpty() || !QFileInfo(pasta).isDir())
        pasta = QDir::homePath();
    return QDir(pasta).filePath(nome + QStringLiteral(".pdf"));
}

// A printer set up to write a file prints there; with no printer installed the user names
// a PDF file; otherwise the printer, after its dialog when the report asks for one.
bool TF_Print_Form5::Imprime(rpt::Report &report, QWidget *parent) {
    const QPrinter *printer = report.printer();
    const bool paraArquivo = printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty();
    if (!paraArquivo && (!ExisteImpressora || !ExisteImpressora())) {
        const QString arquivo = EscolheArquivoPdf ? EscolheArquivoPdf(parent, SugestaoArquivoPdf(report)) : QString();
        if (arquivo.isEmpty() || !paginasProntas(report, parent))
            return false;
        report.exportPreparedPagesToPdf(arquivo);
        return true;
    }
    if (!paginasProntas(report, parent))
        return false;
    return report.printPreparedPages(parent);
}
