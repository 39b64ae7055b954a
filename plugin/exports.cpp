// The library's C exports. Nothing raised inside them crosses into the host: every failure
// is shown through the library's error handling and the export returns normally.
#include "common/guard.h"
#include "plugin/Library.h"
#include "plugin/Relatorio.h"
#include "reports/RelatorioLote.h"

#include <cstring>

#define MB_EXPORT extern "C" __attribute__((visibility("default")))

MB_EXPORT void DBSync(void * /*unused*/, void *handle, void * /*unused*/) {
    try {
        plugin::DBSync(handle);
    } catch (...) {
        app::handleCurrentException(nullptr);
    }
}

MB_EXPORT void LibExit() {
    try {
        plugin::LibExit();
    } catch (...) {
        app::handleCurrentException(nullptr);
    }
}

// Opens the report window: modal (non-zero flag) or beside the host's windows.
MB_EXPORT void Ex_F_RResumoEmpenhoBancario(void * /*unused*/, unsigned char modal) {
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
    int status = reports::LoteErroBanco;
    QByteArray texto;
    try {
        reports::ResultadoLote r;
        if (!opcoes) {
            r = {reports::LoteOpcaoInvalida, QStringLiteral("nenhuma opção recebida")};
        } else if (plugin::state() != plugin::State::Synchronised) {
            r = {reports::LoteErroBanco, QStringLiteral("A conexão com o banco de dados não foi recebida do sistema.")};
        } else {
            r = reports::executarLote(QString::fromUtf8(opcoes));
        }
        status = r.status;
        texto = r.mensagem.toUtf8();
    } catch (...) {
        status = reports::LoteErroBanco;
        texto = "erro interno";
    }
    if (mensagem && tamanhoMensagem > 0) {
        int n = qMin(int(texto.size()), tamanhoMensagem - 1);
        while (n > 0 && n < texto.size() && (uchar(texto[n]) & 0xC0) == 0x80)
            --n; // never cut a character in two
        std::memcpy(mensagem, texto.constData(), size_t(n));
        mensagem[n] = '\0';
    }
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
