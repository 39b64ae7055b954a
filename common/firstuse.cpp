/*
 * Keeps the library's window in a QPointer, which becomes null when the widget is destroyed.
 */
#include "common/firstuse.h"

#include <QPointer>
#include <QWidget>

namespace app {
namespace {
QPointer<QWidget> g_libraryWindow;
} // namespace

void setLibraryWindow(QWidget *owner) { g_libraryWindow = owner; }
QWidget *libraryWindow() { return g_libraryWindow; }

} // namespace app
