#pragma once
// Basic types of the database layer.
#include "common/errors.h"

#include <QString>

namespace db {

enum class Engine { SQLite, PostgreSQL };

// Type of a result field or a bound parameter.
enum class FieldType { Unknown, Float, Integer, String, DateTime, Blob };

// An error raised by the database engine (or by this layer). The message is the engine's
// raw message, which the error dialog turns into readable text.
class Error : public app::Error {
public:
    explicit Error(const QString &message, const QString &sqlState = QString())
        : app::Error(message), m_sqlState(sqlState) {}
    const QString &sqlState() const noexcept { return m_sqlState; }

private:
    QString m_sqlState;
};

QString engineName(Engine e); // "sqlite" / "postgresql"

} // namespace db
