// Entry points that only a test build of the library exports: they open the library's
// windows as its own report window would, so that a host can exercise them between DBSync
// and LibExit. Nothing raised inside them crosses into the host.
#include "common/errors.h"
#include "common/firstuse.h"
#include "common/guard.h"
#include "common/messages.h"
#include "common/variant.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "plugin/Library.h"

#define MB_EXPORT extern "C" __attribute__((visibility("default")))

// Opens the single-result lookup over sql, as a code field's F3 does. Returns 1 when a row
// was accepted, 0 when the lookup was cancelled, -1 on an error (shown by the library).
MB_EXPORT int mb_probe_lookup(const char *sql) {
    try {
        TF_PesquisaGlobal5 &lookup =
            app::madeOnFirstUse(F_PesquisaGlobal5, QStringLiteral("A pesquisa não está disponível."));
        const QVariant v = lookup.Open(QString::fromUtf8(sql), 1, 1, 1, pgWordSearch);
        return app::isNull(v) ? 0 : 1;
    } catch (...) {
        app::handleCurrentException(nullptr);
        return -1;
    }
}

// Raises an error inside a handler of the library's hidden window: it ends in the error
// dialog once DBSync has installed it.
MB_EXPORT void mb_probe_error(const char *text) {
    try {
        QWidget *owner = plugin::ownerWindow();
        app::guard(owner, [text] { throw app::Error(QString::fromUtf8(text)); });
    } catch (...) {
        app::handleCurrentException(nullptr);
    }
}

// Decides as a process with a screen (non-zero) or without one (zero), whatever the
// platform: the host's tests run offscreen and stand for the user at a screen.
MB_EXPORT void mb_probe_screen(int shown) { app::setScreenForTests(shown != 0); }
