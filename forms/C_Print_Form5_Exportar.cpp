// The export methods of TF_Print_Form5: the export dialog, the spreadsheet exports, the PDF
// export and the opening of a written spreadsheet.
#include "forms/C_Print_Form5.h"

#include "common/errors.h"
#include "common/messages.h"
#include "database/types.h"
#include "engine/report.h"
#include "forms/U_RelatorioExportar.h"

#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>

TF_Print_Form5 *F_Print_Form5 = nullptr;

namespace {

const char *const kConcluido = "Exportação concluída! \r\nDeseja visualizar a planilha?";
const char *const kConcluidoTitulo = ".:: Processo Concluído ::.";
const char *const kErroPlanilha =
    "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.";
const char *const kSobrescrever = "O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?";
const char *const kExportado = "Relatório exportado com sucesso";
const char *const kSemPrograma = "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\n"
                                 "Verifique se algum destes softwares estão instalado!";
const char *const kAdvertencia = ".:: Advertência ::.";

// A text of this file (UTF-8) as a QString.
QString u(const char *text) { return QString::fromUtf8(text); }

// Asks before an export replaces a file (links followed); true when it may go on.
bool mayReplace(QWidget *parent, const QString &path) {
    if (!QFileInfo::exists(path))
        return true;
    return app::messageBox(parent, app::MsgIcon::Warning, u(kSobrescrever), app::BtnYes | app::BtnNo) == app::BtnYes;
}

// The path a file that cannot be written names, and why, as a warning.
void tellFileError(QWidget *parent, const rpt::FileError &e) {
    app::messageBox(parent, app::MsgIcon::Warning, e.message());
}

} // namespace

// This window when shown, else the active one.
QWidget *TF_Print_Form5::exportParent() { return isVisible() ? this : QApplication::activeWindow(); }

// The dialog is made for this call and freed when it closes (also when showing it raised).
void TF_Print_Form5::exportar_relatorio(db::Query *Q_Registro, rpt::Report *ppRelatorio, int NumeroTotalColunas,
                                        const forms::XlsxExport &Planilha) {
    forms::FormPtr<TF_RelatorioExportar> dialog = forms::CreateForm<TF_RelatorioExportar>(this);
    F_RelatorioExportar = dialog.get();
    const auto forget = qScopeGuard([&dialog] {
        if (F_RelatorioExportar == dialog.get())
            F_RelatorioExportar = nullptr;
    });
    dialog->Q_Registro = Q_Registro;
    dialog->ppRelatorio = ppRelatorio;
    dialog->NumeroTotalColunas = NumeroTotalColunas;
    dialog->Planilha = Planilha;
    dialog->ShowModal();
}

// The rows go out typed by field type under a progress dialog; a cancelled export writes
// nothing and says nothing. A file that cannot be written is named with the reason; a
// failure of the database while the rows are read goes on to the error dialog, which gives
// the database's readable text (a lost connection says so); any other failure gets the
// export's general message.
void TF_Print_Form5::exportar_excel2(db::Query *Q_Registro, const QString &caminho, const forms::XlsxExport &Planilha) {
    QWidget *parent = exportParent();
    if (!Q_Registro)
        throw app::Error(QStringLiteral("Não há dados para exportar."));
    try {
        forms::XlsxExport how = Planilha;
        how.typing = rpt::XlsxExporter::Typing::ByColumn;
        bool written = false;
        {
            forms::ExportProgressDialog progress(parent, QStringLiteral("Exportar"));
            written = forms::exportQueryToXlsx(*Q_Registro, caminho, how, progress.callback());
        }
        if (!written)
            return;
        if (app::messageBox(parent, app::MsgIcon::Question, u(kConcluido), app::BtnYes | app::BtnNo,
                            u(kConcluidoTitulo)) == app::BtnYes)
            abrir_planilha(caminho);
    } catch (const rpt::FileError &e) {
        tellFileError(parent, e);
    } catch (const app::SilentAbort &) {
        throw;
    } catch (const db::Error &) {
        throw;
    } catch (...) {
        app::messageBox(parent, app::MsgIcon::Information, u(kErroPlanilha));
    }
}

// The report's PDF device writes the file; generation shows progress and may be cancelled
// (nothing is written then, and nothing said).
void TF_Print_Form5::exportar_pdf(rpt::Report *ppRelatorio, const QString &caminho) {
    QWidget *parent = exportParent();
    if (!ppRelatorio)
        throw app::Error(QStringLiteral("Não há relatório para exportar."));
    if (!mayReplace(parent, caminho))
        return;
    ppRelatorio->setDeviceType(rpt::DeviceType::PdfFile);
    ppRelatorio->setFileName(caminho);
    ppRelatorio->setShowPrintDialog(false);
    bool written = false;
    try {
        forms::ExportProgressDialog progress(parent, QStringLiteral("Exportar"));
        const rpt::ExportProgressFn step = progress.callback();
        written = ppRelatorio->print([&step](const rpt::Progress &p) {
            return step(rpt::ExportProgress{p.records, p.totalRecords});
        });
    } catch (const rpt::FileError &e) {
        tellFileError(parent, e);
        return;
    }
    if (written)
        app::messageBox(parent, app::MsgIcon::Information, u(kExportado));
}

// Every value typed by itself, text fields kept as text, columns widened to their contents,
// under the wait cursor and a progress dialog.
void TF_Print_Form5::exportar_excel(db::Query *Q_Registro, const QString &caminho, int NumeroTotalColunas) {
    QWidget *parent = exportParent();
    if (!Q_Registro)
        throw app::Error(QStringLiteral("Não há dados para exportar."));
    const QString path =
        caminho.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? caminho : caminho + QStringLiteral(".xlsx");
    if (!mayReplace(parent, path))
        return;
    forms::XlsxExport how;
    how.sheetName = QStringLiteral("Planilha1");
    how.typing = rpt::XlsxExporter::Typing::ByValue;
    how.columns = qMax(0, NumeroTotalColunas);
    bool written = false;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        forms::ExportProgressDialog progress(parent, QStringLiteral("Exportar"));
        written = forms::exportQueryToXlsx(*Q_Registro, path, how, progress.callback());
    } catch (const rpt::FileError &e) {
        tellFileError(parent, e);
        return;
    }
    if (written)
        app::messageBox(parent, app::MsgIcon::Information, u(kExportado));
}

// The desktop's program first, LibreOffice next, else the warning. Never throws.
void TF_Print_Form5::abrir_planilha(const QString &caminho) {
    bool opened = false;
    try {
        opened = abrir_planilha_excel(caminho);
    } catch (...) {
    }
    if (!opened) {
        try {
            opened = abrir_planilha_openoffice(caminho);
        } catch (...) {
        }
    }
    if (!opened) {
        try {
            app::messageBox(exportParent(), app::MsgIcon::Warning, u(kSemPrograma), app::BtnOk, u(kAdvertencia));
        } catch (...) {
        }
    }
}

// The desktop's program for the file's type.
bool TF_Print_Form5::abrir_planilha_excel(const QString &caminho) { return forms::openWithDesktop(caminho); }

// LibreOffice, when installed.
bool TF_Print_Form5::abrir_planilha_openoffice(const QString &caminho) { return forms::openWithOffice(caminho); }
