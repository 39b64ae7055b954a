#pragma once
// The bank movement report's query: its statement, the binding of its parameters from the
// filters, the cost-object list it reads from the list table, and its rows as a CSV file.
//
// The statement is one entry of the statement catalogues, the same text at every run: every
// filter acts through a parameter.
#include "forms/queryexport.h"
#include "reports/FiltrosRelatorio.h"

#include <QString>
#include <functional>
#include <stdexcept>

class QIODevice;

namespace db {
class Query;
}

namespace reports {

// Catalogue name of the report statement.
QString nomeConsultaRelatorio();

// A line of the cost-object list that names no active cost object.
class ObjetoCustoNaoCadastrado : public std::runtime_error {
public:
    ObjetoCustoNaoCadastrado(const QString &linha, int indice);
    QString linha;  // the line as typed
    int indice = 0; // 0-based index of the line in the list
};

// Checks every non-blank line of the list against the active cost objects and writes their
// codes into list key 1 of the list table (emptied first). Throws ObjetoCustoNaoCadastrado
// at the first line that fails; the codes of the lines before it stay in the list.
// Returns whether the list restricts the report (it holds at least one code). An empty
// list leaves the list table untouched and restricts nothing.
bool prepararObjetosCusto(const QStringList &linhas);

// Refuses the report while a bank movement of its accounts (the account and company filters,
// the companies allowed) holds a date that is no date, or, within the report's period, an
// amount that is no finite number: the statement would leave such a movement out, or count
// it as 0, and the report would not match the bank. Throws app::Error naming the movement's
// key, the column and the value. Its cost follows the period's movements and the days
// that hold movements, not the whole table.
void verificarMovimentos(const FiltrosRelatorio &filtros);

// The catalogue's name of that check, and the binding of its parameters from the filters.
QString nomeVerificacaoMovimentos();
void vincularVerificacao(db::Query &query, const FiltrosRelatorio &filtros);

// Binds every parameter of the report statement from the filters; `restringeObjetosCusto`
// is what prepararObjetosCusto returned. An empty first or last date (or base date) leaves
// that end of the period open; a code that is not a whole number matches no row.
void vincularParametros(db::Query &query, const FiltrosRelatorio &filtros, bool restringeObjetosCusto);

// Number of result columns of the report statement.
constexpr int kColunasConsultaRelatorio = 19;

// How the rows of the report query go into a spreadsheet (the window's export and the batch
// run alike): a header of the nineteen column names in capitals, as the CSV writes them;
// amounts as numbers, codes as whole numbers, the date as a date-time, the rest as text.
// The types are given, not taken from the fields: on SQLite an expression column whose
// first row is NULL reads as text.
forms::XlsxExport planilhaRelatorio();

// One field of the report's CSV (RFC 4180): quoted when it holds a quote, a comma or a line
// break, with inner quotes doubled.
QString campoCsvRelatorio(const QString &texto);

// Writes the rows of the report query, from its current row to its end, as CSV (UTF-8, no
// byte-order mark, RFC 4180): a header of the nineteen column names in capitals, NULL as
// an empty field, amounts with a full stop and two decimals, dates as YYYY-MM-DD HH:MM:SS.
// Returns the number of rows written.
qint64 escreverCsv(db::Query &query, QIODevice &out);

// As above, telling progresso the rows written so far after every 100 rows and at the end.
// When progresso returns false the writing stops with the silent abort; the device keeps
// the rows already written.
qint64 escreverCsv(db::Query &query, QIODevice &out, const std::function<bool(qint64 linhas)> &progresso);

} // namespace reports
