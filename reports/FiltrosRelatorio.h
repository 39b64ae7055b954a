#pragma once
// The filters of the bank movement report, apart from the window that shows them.
//
// The report window fills a FiltrosRelatorio from its controls; the batch run of the
// reference host fills one from its options. Both then go through the same statement, the
// same binding and the same layouts, so a printed page and a written file agree.
#include <QDateTime>
#include <QStringList>

namespace reports {

struct FiltrosRelatorio {
    double empresa = 0;    // company code; 0: every permitted company
    double grupo = 0;      // financial group; 0: all
    double empenho = 0;    // ledger account (codigo_empenho); 0: all
    QDateTime dataInicial; // first day of the period; invalid when the date edit is empty
    QDateTime dataFinal;   // last day of the period; invalid when the date edit is empty
    QDateTime dataBase;    // no movement after this instant is reported
    bool bancario = true;  // origins
    bool transferencia = true;
    bool pagar = true;
    bool receber = true;
    bool estorno = true;
    double conta = 0; // bank account's internal key; 0: all accounts
    bool demonstrativo = false;
    bool somenteAtiva = false; // bank accounts: active ones only
    QStringList objetosCusto;  // lines of the cost-object list as typed (may hold blanks)
    // The report breaks by cost object: the lines of a ledger account come by cost object,
    // then date; without the break, by date.
    bool quebrarObjetoCusto = false;
};

} // namespace reports
