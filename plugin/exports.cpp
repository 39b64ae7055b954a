// The library's C exports, as include/movbancario.h declares them (their contracts are
// there). Nothing raised inside them crosses into the host: every failure is shown through
// the library's error handling and the export returns normally.
#include "movbancario.h"

#include "common/guard.h"
#include "common/messages.h"
#include "common/version.h"
#include "plugin/Library.h"
#include "plugin/Relatorio.h"
#include "reports/RelatorioLote.h"

#include <cstring>

#define MB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Copies a message into the caller's buffer as UTF-8, cut to fit (never inside a character)
// and always terminated; nothing when there is no buffer.
void copyMessage(const QByteArray &text, char *buffer, int size) {
    if (!buffer || size <= 0)
        return;
    int n = qMin(int(text.size()), size - 1);
    while (n > 0 && n < text.size() && (uchar(text[n]) & 0xC0) == 0x80)
        --n; // never cut a character in two
    std::memcpy(buffer, text.constData(), size_t(n));
    buffer[n] = '\0';
}

// A message on one line (the readable texts may hold line breaks).
QByteArray oneLine(const QString &text) { return app::oneLine(text).toUtf8(); }
} // namespace

// The build's version (common/version.h).
MB_EXPORT const char *LibVersion(void) { return app::versionText(); }

// A failed hand-over is told through the library's error handling (the error dialog, or the
// standard error output of a process without a screen) and kept for DBSyncStatus.
MB_EXPORT void DBSync(void * /*unused*/, void *handle, void * /*unused*/) {
    const app::LibraryCall call(app::LibraryCall::Export);
    try {
        plugin::DBSync(handle);
    } catch (...) {
        app::handleCurrentException(nullptr);
    }
}

// The outcome of the last DBSync: 0 while the library holds the host's connection, 1
// otherwise; the readable reason (UTF-8, one line, empty after a success) in the buffer.
MB_EXPORT int DBSyncStatus(char *mensagem, int tamanhoMensagem) {
    const app::LibraryCall call(app::LibraryCall::Export);
    try {
        const plugin::SyncStatus s = plugin::lastSync();
        copyMessage(oneLine(s.message), mensagem, tamanhoMensagem);
        return s.status;
    } catch (...) {
        copyMessage("erro interno", mensagem, tamanhoMensagem);
        return 1;
    }
}

// The engine of the handles DBSync will be given ("sqlite" or "postgresql"; null or empty
// withdraws it). Returns 0 when known, 1 when not (DBSync then refuses every handle).
MB_EXPORT int DBSyncEngine(const char *motor) {
    const app::LibraryCall call(app::LibraryCall::Export);
    try {
        return plugin::setHostEngine(motor ? QString::fromUtf8(motor) : QString()) ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

// Not counted as a call of the library: called from inside one (a host's timer in a modal
// window of the library), the release waits for that call to return.
MB_EXPORT void LibExit() {
    try {
        plugin::LibExit();
    } catch (...) {
        app::handleCurrentException(nullptr);
    }
}

// Opens the report window: modal (non-zero flag) or beside the host's windows.
MB_EXPORT void Ex_F_RResumoEmpenhoBancario(void * /*unused*/, unsigned char modal) {
    const app::LibraryCall call(app::LibraryCall::Export);
    try {
        plugin::Ex_F_RResumoEmpenhoBancario(modal != 0);
    } catch (...) {
        app::handleCurrentException(nullptr);
    }
}

// Runs the report without a window (see reports/RelatorioLote.h for the options, UTF-8,
// one "name=value" a line). Returns 0 when the files were written, 1 on a database error,
// 2 on a bad option; the message (UTF-8, one line, cut to fit and always terminated) goes
// into the caller's buffer. Shows nothing.
MB_EXPORT int Ex_RResumoEmpenhoBancarioLote(const char *opcoes, char *mensagem, int tamanhoMensagem) {
    const app::LibraryCall call(app::LibraryCall::Export);
    int status = reports::LoteErroBanco;
    QByteArray texto;
    try {
        reports::ResultadoLote r;
        if (!opcoes) {
            r = {reports::LoteOpcaoInvalida, QStringLiteral("nenhuma opção recebida")};
        } else if (plugin::state() != plugin::State::Synchronised) {
            r = {reports::LoteErroBanco, plugin::lastSync().message};
        } else {
            r = reports::executarLote(QString::fromUtf8(opcoes));
        }
        status = r.status;
        texto = oneLine(r.mensagem);
    } catch (...) {
        status = reports::LoteErroBanco;
        texto = "erro interno";
    }
    copyMessage(texto, mensagem, tamanhoMensagem);
    return status;
}

namespace {
__attribute__((constructor)) void libraryLoaded() {
    try {
        plugin::load();
    } catch (...) {
        app::handleCurrentException(nullptr);
    }
}

__attribute__((destructor)) void libraryUnloaded() {
    try {
        plugin::unload();
    } catch (...) {
    }
}
} // namespace
