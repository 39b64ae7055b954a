#pragma once
// The library's global windows are made when they are first asked for, not while the library
// loads: a hidden window costs its making (its fonts, icons and layout) whether or not the
// user ever opens it, and the host waits for the load.
#include "common/calls.h"
#include "common/errors.h"

#include <QString>

class QWidget;

namespace app {

// The library's hidden application window, owner of its global windows, while the library is
// loaded (plugin::ownerWindow sets it); none outside the library.
void setLibraryWindow(QWidget *owner);
QWidget *libraryWindow();

// The window a global variable holds, made on first use as a child of the library's window.
// Throws Error(unavailable) when it does not exist and cannot be made: outside the library,
// or once the library has been released.
template <class T>
T &madeOnFirstUse(T *&global, const QString &unavailable) {
    if (!global) {
        QWidget *owner = libraryWindow();
        if (!owner || releasing())
            throw Error(unavailable);
        global = new T(owner);
    }
    return *global;
}

} // namespace app
