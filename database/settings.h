#pragma once
// Deployment settings of the database layer.
//
// Which engine a borrowed handle belongs to, and how to connect when no handle was handed
// over, are deployment settings: never in code, never logged, never shown. They come from a
// settings file (INI, group [database]) and may be overridden by the environment:
//
//   file:  $MB_SETTINGS, else "movbancario.ini" beside the host executable
//   key            environment          meaning
//   engine         MB_DB_ENGINE         "sqlite" (default) or "postgresql"
//   file           MB_DB_FILE           SQLite: the main database file; the schemas KORVA,
//                                       KORVA_FIN, ... are the files <schema>.db beside it
//   conninfo       MB_DB_CONNINFO       PostgreSQL: libpq connection string (no password)
//   user           MB_DB_USER           database user for a direct connect
//   password       MB_DB_PASSWORD       that user's password
//   role_password  MB_DB_ROLE_PASSWORD  password of the role KORVA_USER
#include "database/types.h"

#include <QString>

namespace db {

struct DeploymentSettings {
    Engine engine = Engine::SQLite;
    QString file;
    QString conninfo;
    QString user;
    QString password;
    QString rolePassword;
    // PostgreSQL: how long a direct connect waits for the server, seconds (libpq's
    // connect_timeout; one the connection string names wins). Not read from the file.
    int connectTimeoutSeconds = 10;
    // Why the settings could not be read (an unknown engine name); empty when they were.
    // The database raises it when the settings are used.
    QString error;

    // Reads the settings file and the environment, the environment winning. Never throws.
    static DeploymentSettings load();
};

} // namespace db
