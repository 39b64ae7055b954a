#pragma once
// The library's lifecycle at the boundary with the host: what loading builds, the adoption
// of the host's connection and parameters (DBSync), and the release of the global objects
// (LibExit). The C exports in exports.cpp call these and catch everything they raise.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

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
// active language. On failure Database1 is left without a connection (it never connects by
// itself) and db::Error::noConnection() is raised.
void DBSync(void *handle);

// Reads the host's "*BDE*" parameter rows in n_value order, builds the parameter text (one
// "name=value" line each, CR LF after every line) and deletes the rows.
QString LeParametrosSessao();

// The parameter text of the host's rows (name, c_value as text), in their order: each name
// without any "*BDE*" in it, "=", the value, CR LF.
QString parameterText(const QList<QPair<QString, QString>> &rows);
// The lines of a parameter text, as Database1's parameter list takes them (no empty line
// for the text's final CR LF).
QStringList parameterLines(const QString &text);
// The language number of a "LANGUAGE" value: the integer it holds, 1 when it holds none.
int languageOf(const QString &value);

// Frees the global objects in the stated order. Only unloading may follow.
void LibExit();

} // namespace plugin
