#pragma once
// Errors of the report engine: an ordinary library error with a message for the user.
#include "common/errors.h"
#include "common/lang.h"

namespace rpt {

class Error : public app::Error {
public:
    using app::Error::Error;
};

// A file the engine was to write could not be written (missing folder, no permission, no
// room, a folder in the way). Any file that was already at that path is left as it was.
class FileError : public Error {
public:
    FileError(const QString &path, const QString &reason)
        : Error(app::inLanguage("Não foi possível gravar o arquivo \"%1\": %2.",
                                "No fue posible grabar el archivo \"%1\": %2.",
                                "The file \"%1\" could not be written: %2.")
                    .arg(path, reason)),
          m_path(path), m_reason(reason) {}
    const QString &path() const noexcept { return m_path; }
    const QString &reason() const noexcept { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};

} // namespace rpt
