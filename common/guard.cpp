#include "common/guard.h"

#include "common/messages.h"

#include <QMetaObject>

namespace app {
namespace {
ExceptionHandler &handlerSlot() {
    static ExceptionHandler handler;
    return handler;
}

// The platform's plain error box: the raw message, one OK button.
void plainErrorBox(const QString &message) noexcept {
    try {
        messageBox(nullptr, MsgIcon::Error, message);
    } catch (...) {
    }
}
} // namespace

void setExceptionHandler(ExceptionHandler handler) { handlerSlot() = std::move(handler); }
void clearExceptionHandler() { handlerSlot() = nullptr; }
bool hasExceptionHandler() { return bool(handlerSlot()); }

void handleCurrentException(QObject *sender) noexcept {
    QString message;
    try {
        throw;
    } catch (const SilentAbort &) {
        return;
    } catch (const std::exception &e) {
        message = messageOf(e);
    } catch (...) {
        message = QStringLiteral("Erro desconhecido.");
    }

    ExceptionHandler handler = handlerSlot(); // a copy: the handler may be replaced meanwhile
    if (!handler) {
        plainErrorBox(message);
        return;
    }
    try {
        handler(sender, message);
    } catch (const SilentAbort &) {
    } catch (...) {
        // The handler itself failed (for instance the connection it asks for the readable
        // text is gone). The user still learns what happened: both messages in a plain box.
        QString second;
        try {
            throw;
        } catch (const std::exception &e) {
            second = messageOf(e);
        } catch (...) {
            second = QStringLiteral("Erro desconhecido.");
        }
        plainErrorBox(message + QStringLiteral("\n\n") + second);
    }
}

void handleLater(QObject *context, std::exception_ptr error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const SilentAbort &) {
        return;
    } catch (...) {
        if (!context) {
            handleCurrentException(nullptr);
            return;
        }
    }
    try {
        QMetaObject::invokeMethod(
            context,
            [context, error] {
                const LibraryCall call;
                try {
                    std::rethrow_exception(error);
                } catch (...) {
                    handleCurrentException(context);
                }
            },
            Qt::QueuedConnection);
    } catch (...) {
        // Not even the queued call could be made (out of memory): nothing more to do.
    }
}

} // namespace app
