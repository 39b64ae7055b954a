#pragma once
// The reference host's database: creation on SQLite and PostgreSQL, demo data.
//
// A SQLite host database is a folder holding main.db and one file per schema (korva.db,
// korva_fin.db, korva_fis.db, korva_ger.db, korva_mat.db), attached under the schema's name
// by every connection. A PostgreSQL host database is a database with the schemas korva,
// korva_fin, korva_fis, korva_ger and korva_mat and the host's packages as functions.
//
// The DDL lives in sql/<engine>/*.sql, the readable error texts and the demo data in
// sql/*.sql (the same statements on both engines); all of them are compiled in.
// Failures throw std::runtime_error.
#include <QString>
#include <QtGlobal>

namespace hostdb {

class Connection;

struct CreateOptions {
    bool demoData = true;    // the demo companies, accounts, ledger accounts and movements
    int volumeMovements = 0; // extra generated movements for benchmarks (needs demoData)
    quint32 seed = 20261215; // of the generated movements
};

// The text of a compiled-in SQL file ("sqlite/schema.sql", "demo.sql", ...).
QString sqlResource(const QString &name);

// Creates a SQLite host database in folder (created when missing; it must not hold one yet).
void createSqlite(const QString &folder, const CreateOptions &options = {});

// Creates the database `name` on the server that serverConninfo reaches and fills it.
// Returns the connection string of the new database.
QString createPostgres(const QString &serverConninfo, const QString &name, const CreateOptions &options = {});

// As createPostgres without volume, but copies a template database that is built once per
// server and per version of the SQL files (named mbhost_tpl_<demo|empty>_<hash>): about
// a tenth of the time of a build from scratch.
// The overload with an open connection to the server saves connecting again (tests keep one).
QString createPostgresFromTemplate(const QString &serverConninfo, const QString &name, bool demoData);
QString createPostgresFromTemplate(Connection &server, const QString &serverConninfo, const QString &name,
                                   bool demoData);

// Drops the database `name` (closing other connections to it first); no error when missing.
void dropPostgres(const QString &serverConninfo, const QString &name);
void dropPostgres(Connection &server, const QString &name);

// The connection string with its database name replaced (and its password left out when
// withPassword is false).
QString conninfoWithDatabase(const QString &conninfo, const QString &dbname, bool withPassword = true);
// The value of one keyword of a connection string (empty when absent).
QString conninfoValue(const QString &conninfo, const QString &keyword);

// Fills an empty host database: schema and host objects, readable error texts.
void loadSchema(Connection &c);
// Adds the demo data (after loadSchema).
void loadDemoData(Connection &c);
// Adds `movements` generated bank movements of every kind, with their titles, payments,
// receipts, cheques and reversals, and the companies, accounts, ledger accounts, cost
// objects, suppliers and clients they draw from (after loadDemoData; the master data is
// the same for any volume). Deterministic for a seed.
void generateVolume(Connection &c, int movements, quint32 seed);

// The BMP picture that serves as logo of a demo company.
QByteArray demoLogo(int company);

} // namespace hostdb
