#pragma once
// Exceptions of the library.
//
// Failures are exceptions. An ordinary failure carries a Portuguese text meant for the
// user (it ends in the error dialog); the silent abort stops an action after the user has
// already been told what is wrong, and is never shown.
#include <QString>
#include <stdexcept>

namespace app {

// An ordinary error with a message for the user.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// The silent abort: ends the current action without any message.
class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// Raises the silent abort.
[[noreturn]] inline void abortSilently() { throw SilentAbort(); }

// The message text of any exception caught as std::exception.
QString messageOf(const std::exception &e);

} // namespace app
