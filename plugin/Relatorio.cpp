#include "plugin/Relatorio.h"

#include "common/errors.h"
#include "common/messages.h"
#include "data/Rotinas.h"
#include "plugin/Library.h"
#include "reports/U_RResumoEmpenhoBancario.h"

#include <QDateTime>
#include <QPointer>

namespace plugin {

namespace {
constexpr qint64 kTresHorasMs = 3 * 60 * 60 * 1000; // 0.125 of a day
} // namespace

// A fresh window per call: the global names it before its creation handler runs, and goes
// back to none when the creation fails.
void Ex_F_RResumoEmpenhoBancario(bool modal) {
    if (modal && !app::screenAvailable())
        throw app::Error(QStringLiteral("O relatório não foi aberto: este programa não tem tela, e ninguém poderia "
                                        "fechar a janela."));
    TF_RResumoEmpenhoBancario *window = nullptr;
    try {
        window = new TF_RResumoEmpenhoBancario(ownerWindow());
        F_RResumoEmpenhoBancario = window;
        window->DoCreate();
    } catch (...) {
        F_RResumoEmpenhoBancario = nullptr;
        delete window;
        throw;
    }
    MostraRelatorio(window, modal);
}

// Compared in milliseconds, strictly: exactly three hours apart still passes.
bool relogiosCompativeis(const QDateTime &servidor, const QDateTime &local) {
    const qint64 diferenca = local.msecsTo(servidor); // server - local
    return diferenca <= kTresHorasMs && diferenca >= -kTresHorasMs;
}

// See the header.
void MostraRelatorio(TF_RResumoEmpenhoBancario *window, bool modal) {
    QDateTime servidor;
    try {
        // Read in either mode: the database is asked even for a modeless window.
        servidor = GetDataHoraServidor();
        if (!servidor.isValid()) // a clock that reads as no date cannot be compared
            throw app::Error(QStringLiteral("Não foi possível ler a data/hora do servidor."));
    } catch (...) {
        window->Free(); // never shown: it goes now instead of lingering until unload
        throw;
    }
    const QDateTime local = QDateTime::currentDateTime();
    if (!modal) {
        window->setAttribute(Qt::WA_DeleteOnClose, true);
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    const QPointer<TF_RResumoEmpenhoBancario> guard(window);
    try {
        if (!relogiosCompativeis(servidor, local))
            app::messageBox(nullptr, app::MsgIcon::Warning,
                            QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        else
            window->ShowModal();
    } catch (...) {
        if (guard)
            guard->Free();
        throw;
    }
    if (guard)
        guard->Free();
}

} // namespace plugin
