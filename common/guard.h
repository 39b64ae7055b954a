#pragma once
// The one guard every event handler runs through.
//
// Qt must never see an exception leave an event handler or a slot: thrown across a
// nested modal loop it takes the process down. Every handler body therefore runs inside
// app::guard(), which drops the silent abort and hands every other exception to the
// library-wide exception handler (the error dialog once DBSync has installed it, a plain
// error box before that).
#include "common/calls.h"
#include "common/errors.h"

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <utility>

namespace app {

// Library-wide exception handler: the object in whose event the error arose and the
// error's message. It may throw; the guard then shows both messages in a plain box.
using ExceptionHandler = std::function<void(QObject *sender, const QString &message)>;

void setExceptionHandler(ExceptionHandler handler);
void clearExceptionHandler();
bool hasExceptionHandler();

// Routes the exception currently being handled (inside a catch block) to the handler.
// Never throws.
void handleCurrentException(QObject *sender) noexcept;

// Runs f; the silent abort is dropped, any other exception goes to the handler.
// Returns true when f ran to its end. Counts as a call of the library while it runs.
template <class F>
bool guard(QObject *sender, F &&f) noexcept {
    const LibraryCall call;
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        handleCurrentException(sender);
        return false;
    }
}

// Hands an exception caught inside one of Qt's calls into the library over to the handler
// once control is back in the event loop: as a queued call on context, which Qt drops when
// context is destroyed first, so nothing of it outlives the object. The silent abort is
// dropped at once; without a context the exception is handled at once. Never throws.
void handleLater(QObject *context, std::exception_ptr error) noexcept;

// The guard of the Qt virtuals that Qt calls while it paints, lays out or reads a model
// (paint and resize events, a model's data and fetchMore): a modal box opened there would
// paint and lay out again from inside. Runs f; an exception goes to handleLater(context).
// With reported given, only the first exception while *reported is false is handed on
// (and *reported becomes true); later ones are dropped. Returns true when f ran to its end.
template <class F>
bool guardLater(QObject *context, F &&f, bool *reported = nullptr) noexcept {
    const LibraryCall call;
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        if (!reported || !*reported) {
            if (reported)
                *reported = true;
            handleLater(context, std::current_exception());
        }
        return false;
    }
}

// Wraps a handler into a guarded callable, for connecting to Qt signals:
//   connect(button, &QPushButton::clicked, this, app::guarded(this, [this]{ ... }));
template <class F>
auto guarded(QObject *sender, F f) {
    return [sender, f = std::move(f)](auto &&...) mutable { guard(sender, f); };
}

} // namespace app
