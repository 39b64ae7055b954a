#pragma once
// The report run without a window (scheduled reports, checking the numbers): the same
// statement, binding, cost-object list and layouts as the report window, driven by a text
// of options instead of controls.
//
// Options, one "name=value" a line (UTF-8):
//   empresa, grupo, empenho, conta          whole numbers (conta: the bank account's key)
//   data_inicial, data_final, data_base     YYYY-MM-DD (data_inicial/data_final may be empty)
//   bancario, transferencia, pagar, receber, estorno, demonstrativo, somente_ativa
//                                           S or N (1 or 0 too)
//   objetos_custo                           cost-object codes separated by commas
//   csv, xlsx, pdf                          files to write (at least one, any combination)
//   layout                                  portrait (default) or landscape
//   rastreio                                a bank movement's key: where its lines come from
//   rastreio_csv                            the file the trace is written to, as CSV (with rastreio)
// A filter not given takes the window's default.
#include "reports/FiltrosRelatorio.h"
#include "reports/LayoutsRelatorio.h"

#include <QString>

namespace reports {

// 0 written; 1 the database failed (or no connection was handed over); 2 a bad option, a
// code the window would refuse, or a file that cannot be written, found before anything is
// written or while writing (a full disk): one line naming the file and the reason.
enum StatusLote { LoteOk = 0, LoteErroBanco = 1, LoteOpcaoInvalida = 2 };

struct ResultadoLote {
    int status = LoteOk;
    QString mensagem; // one line: what was written, or what went wrong
};

struct OpcoesLote {
    FiltrosRelatorio filtros;
    QString csv;
    QString xlsx; // the rows as the window's spreadsheet export writes them
    QString pdf;
    Layout layout = Layout::Retrato;
    // The trace of a bank movement under these filters (reports/OrigemLancamento).
    bool rastrear = false;
    qint64 rastreio = 0;
    QString rastreioCsv;
};

// Reads the options text. Returns an empty string when every option is valid, else the
// one-line reason.
QString lerOpcoesLote(const QString &texto, OpcoesLote &opcoes);

// Runs the report: validates the codes as the window does (a refused code is a bad
// option), checks that every file asked for can be written (one that cannot is a bad
// option, and nothing is written), prepares the cost-object list, writes the CSV, the
// spreadsheet and the PDF, each beside its file, and puts them in place only once all are
// complete (a failed run leaves every file as it was). Never throws: database errors come
// back readable, with status LoteErroBanco.
ResultadoLote executarLote(const QString &texto) noexcept;

} // namespace reports
