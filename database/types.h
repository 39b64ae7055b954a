#pragma once
// Basic types of the database layer.
#include "common/errors.h"

#include <QString>

namespace db {

enum class Engine { SQLite, PostgreSQL };

// Type of a result field or a bound parameter.
enum class FieldType { Unknown, Float, Integer, String, DateTime, Blob };

// What went wrong, for the code that must react differently: the error dialog does not ask
// a connection that is missing or broken for the readable text of its own failure.
enum class ErrorKind {
    Statement,      // the engine (or this layer) refused a statement
    NoConnection,   // no connection was handed over by the host, or the hand-over failed
    ConnectionLost, // the connection broke
    InvalidText,    // a text that cannot reach the database (it holds a NUL character)
    Busy,           // a statement sent while one of the library's own was still in the engine
    OtherEngine,    // a handle of another engine than the deployment setting names
};

// An error raised by the database engine (or by this layer). The message of a refused
// statement is the engine's raw message, which the error dialog turns into readable text;
// the other kinds carry their readable Portuguese text already.
class Error : public app::Error {
public:
    explicit Error(const QString &message, const QString &sqlState = QString(), ErrorKind kind = ErrorKind::Statement)
        : app::Error(message), m_sqlState(sqlState), m_kind(kind) {}
    const QString &sqlState() const noexcept { return m_sqlState; }
    ErrorKind kind() const noexcept { return m_kind; }
    bool isConnectionError() const noexcept {
        return m_kind == ErrorKind::NoConnection || m_kind == ErrorKind::ConnectionLost;
    }

    // The errors of the kinds that carry their own readable text.
    static Error noConnection();
    static Error connectionLost();
    static Error invalidText();
    static Error busy();
    // A statement of the host's own ran on the connection while one of the library's was in
    // the engine (from inside the wait's event processing).
    static Error hostStatement();

private:
    QString m_sqlState;
    ErrorKind m_kind;
};

// A statement stopped at the user's request (the Cancel of the window that shows the wait):
// the action ends as the silent abort ends it, without a message. What the engine had done
// of the statement is undone where the statement savepoint allows.
class Cancelled : public app::SilentAbort {
public:
    const char *what() const noexcept override { return "Statement cancelled"; }
};

// Why the engine refused a statement, where the cause matters more than the engine's text:
// the database (a table, a row) is held by another session beyond the wait, or the session
// may only read.
enum class Refusal { Other, Locked, ReadOnly };
Refusal refusalOf(const Error &e);

// The name of the table, view, column or function that an engine's raw message says does
// not exist ("no such table: korva.x", "relation \"korva.x\" does not exist"); empty when
// the message says nothing of the kind.
QString missingObjectName(const QString &rawMessage);

// The readable texts of those errors (the user sees them as they stand).
QString noConnectionText();
QString connectionLostText();
QString invalidTextText();
QString busyText(); // a statement sent while another one of the library's is still running
QString hostStatementText();

QString engineName(Engine e); // "sqlite" / "postgresql"

} // namespace db
