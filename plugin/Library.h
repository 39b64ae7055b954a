#pragma once
// The library's lifecycle at the boundary with the host: what loading builds, the adoption
// of the host's connection and parameters (DBSync), and the release of the global objects
// (LibExit). The C exports in exports.cpp call these and catch everything they raise.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <exception>

class QWidget;

namespace plugin {

// Refused: the host's application object cannot carry windows (a QGuiApplication or a
// QCoreApplication); the library built nothing and every export says so and does nothing.
// Releasing: LibExit was called from inside a call of the library and completes when that
// call has returned.
enum class State { Unloaded, Loaded, Synchronised, Releasing, Released, Refused };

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
// active language. Before any DBSync, Database1 connects by itself from the deployment
// settings on first use (the session set-up of the data module); from the first DBSync on it
// never does: on failure it is left without a connection and a db::Error of kind NoConnection
// is raised whose text says why (handOverFailure); lastSync() keeps the outcome either way.
void DBSync(void *handle);

// The engine of the handles the host hands over, as the host states it (DBSyncEngine): its
// name as the deployment setting spells it ("sqlite", "postgresql", any case). A handle
// carries no mark of its engine, so this is the only check that a handle is of the engine
// the deployment setting names; DBSync refuses a handle of another engine. An empty name
// withdraws the statement. Returns false for a name the library does not know: DBSync then
// refuses every handle until a known one is stated.
bool setHostEngine(const QString &name);

// The outcome of the last hand-over: status 0 while the library holds the host's
// connection; 1 otherwise, with the readable reason (no DBSync yet, or why the last one
// failed).
struct SyncStatus {
    int status = 1;
    QString message;
};
SyncStatus lastSync();

// The readable reason of a failed hand-over, from the error it raised: no handle, the
// database in use by another process, a read-only session, a lost connection, or the
// readable text of the failing statement. Asks the database (still adopted) for that text.
QString handOverFailure(const std::exception &e, bool handleGiven);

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

// Frees the global objects in the stated order, then closes every window of the library and
// destroys the ones nothing else would destroy before unload (forms::releaseWindows). Only
// unloading may follow. Called from inside a call of the library (a timer of the host firing
// in one of its modal windows), it ends the library's modal loops at once, opens no modal
// window any more, and completes when the outermost call returns: at
// once after an export, from the event loop after a handler that Qt called; the host
// unloads only after that.
void LibExit();

} // namespace plugin
