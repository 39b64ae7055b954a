#pragma once
// The small database routines every window shares. Each runs its own temporary query on
// "Data_Base" and frees it on every path; they keep no state.
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

// The company's name in upper case (letters a to z only), "<Todas>" for a code of 0 or
// less (no query runs), "" when the company does not exist.
QString GetNomeEmpresa(double codigo_empresa);

// The current company's logo (BMP data), or a null image on any failure: never raises.
QImage GetLogotipoEmpresa();

// The database user of the session.
QString GetUsuario();

// The value of `column` in the first row of `table` whose `keyColumn` equals the key, sent
// as its text; null when no row matches or the value is null. table, column, keyColumn and
// condition are identifiers and SQL written by the calling code, never user input.
QVariant BuscaValor(const QString &table, const QString &column, const QString &keyColumn, const QString &condition,
                    const QVariant &key);

// The session's current company (an int in the variant).
QVariant GetEmpresa();

// The database server's current date and time.
QDateTime GetDataHoraServidor();

// Empties list `chave` of the list table.
void LimpaClausulaIn(int chave);

// Adds one value to list `chave`: numbers go to NUMERO, dates to DATA, texts to CARACTER;
// any other type raises "Tipo de dado inválido!" and inserts nothing.
void GravaClausulaIn(int chave, const QVariant &valor);
