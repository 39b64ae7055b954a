#pragma once
// The library's lifecycle at the boundary with the host: what loading builds, the adoption
// of the host's connection and parameters (DBSync), and the release of the global objects
// (LibExit). The C exports in exports.cpp call these and catch everything they raise.
#include <QString>

class QWidget;

namespace plugin {

// Refused: the host's application object cannot carry windows (a QGuiApplication or a
// QCoreApplication); the library built nothing and every export says so and does nothing.
enum class State { Unloaded, Loaded, Synchronised, Released, Refused };

State state();

// What the library tells a host whose application object cannot carry windows.
QString noWindowsMessage();

// The load sequence: the application object (the host's, else one of our own), the global
// windows, the data module. Runs once per load of the library. A host whose application
// object is not a QApplication is refused (State::Refused) without building anything.
void load();

// What unloading the library destroys: every object the library's application object
// still owns, and the application object itself when the library created it.
void unload();

// The library's hidden application window: parent of every window the library creates,
// so that whatever is alive at unload is destroyed with it. Created when missing. Throws
// app::Error (noWindowsMessage) when the process has no QApplication: no widget can exist
// there, and Qt would abort the host at the first one.
QWidget *ownerWindow();

// Adopts the host's open connection handle, reads the host's parameter rows and sets the
// active language. Throws on failure; Database1 is then left without a connection.
void DBSync(void *handle);

// Reads the host's "*BDE*" parameter rows in n_value order, builds the parameter text (one
// "name=value" line each, CR LF after every line) and deletes the rows.
QString LeParametrosSessao();

// Frees the global objects in the stated order. Only unloading may follow.
void LibExit();

} // namespace plugin
