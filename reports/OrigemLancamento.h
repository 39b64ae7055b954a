#pragma once
// Where a line of the bank movement report comes from: one bank movement, every line that a
// source of the report's statement gives it (printed by the report or left out, and why),
// what each line rests on (the title, the cost row, the exact share and the cents printed,
// the spare cent), and the check of the printed lines against the movement's amount.
//
// The lines come from statements of their own in the catalogue ("OrigemLancamento.*"), bound
// to the movement's key and to the report's parameters exactly as the report binds them; the
// payments' and reversals' cents are the report statement's proration, so the printed lines
// are the report's lines of that movement. The window "Origem do lançamento"
// (reports/U_OrigemLancamento) and the batch run's trace (--trace) show what this gives.
#include "common/variant.h"
#include "reports/FiltrosRelatorio.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

class QIODevice;

namespace db {
class Query;
}

namespace reports {

// The sources of the report's statement, by the number the trace gives each line.
enum FonteOrigem {
    FonteBancario = 1,
    FonteEstornado = 2, // a reversal's title rows on the reversed movement
    FonteEstornoGerado = 3,
    FonteTransferencia = 4,
    FontePagamento = 5,
    FonteAcrescimoPagar1 = 6,
    FonteAcrescimoPagar2 = 7,
    FonteDescontoPagar1 = 8,
    FonteDescontoPagar2 = 9,
    FonteRecebimento = 10,
    FonteAcrescimoReceber1 = 11,
    FonteAcrescimoReceber2 = 12,
    FonteDescontoReceber1 = 13,
    FonteDescontoReceber2 = 14,
    FonteCreditoIdentificado = 15,
    FonteCheque = 16,
};

// The bank movement as it is stored.
struct MovimentoOrigem {
    bool encontrado = false;
    qint64 chave = 0;
    qint64 contaCorrente = 0; // the bank account's internal key
    QVariant numeroConta;     // null when the account is missing
    QString nomeConta;
    QVariant empresaConta;
    bool contaAtiva = true;
    QVariant empresa;
    QDateTime data;
    app::Currency valor;
    QString documento;
    QString complemento;
    QString origem;
    QVariant especie;
    QString descricaoEspecie;
    QString tipo; // "D" debit, "C" credit, "M" demonstrative
    QVariant historico;
    QString descricaoHistorico;
    QVariant empenho;
    QVariant objetoCusto;
    QVariant contrapartida;
};

// One line a source gives the movement.
struct LinhaOrigem {
    int fonte = 0;
    // The report's nineteen columns, as the report's statement gives them, in its order.
    QVector<QVariant> colunas;
    QVariant grupo;
    QString descricaoGrupo;
    QVariant empenho; // the ledger account the line is printed under (null: none)
    QString descricaoEmpenho;
    QVariant empenhoFonte; // the ledger account the source names (perhaps with no row behind it)
    QString origem;
    QString documento;
    QString descricao;
    app::Currency valor;  // the line's amount, as the report prints and sums it
    QVariant objetoCusto; // 0 when none, as the report prints it
    QString descricaoObjetoCusto;
    QVariant chave1;  // the source's row: payment, reversal title row, receipt, credit, cheque settlement
    QVariant chave2;  // the cost row
    QVariant estorno; // the reversal
    // What the line rests on.
    QVariant titulo; // payable or receivable title, cheque
    QString numeroTitulo;
    QVariant participante; // supplier or client
    QString nomeParticipante;
    QVariant valorTitulo;   // the title's (or cheque's) value; null when none
    QVariant valorBruto;    // gross value paid, received or reversed; a cheque's settled value
    QVariant valorCusto;    // the cost row's value
    QVariant contaContabil; // a surcharge's or discount's accounting account
    QString descricaoContaContabil;
    // The proration of a payment's or reversal's title row (rateada): the line's part of the
    // whole, the gross value in cents, and whether it took a spare cent.
    bool rateada = false;
    double parte = 0;
    double todo = 1;
    double brutoCentavos = 0;
    bool sobra = false;
    // Empty when the report prints the line; else why it leaves it out (the statement's
    // codes: "origem", "valor_movimento", "pagamento", "estorno", "periodo", "conta",
    // "sem_conta", "conta_inativa", "empresa", "empresa_permitida", "grupo", "empenho",
    // "valor_zero", "objeto_custo", "demonstrativo").
    QString motivo;

    bool impressa() const { return motivo.isEmpty(); }
    // A reversed movement's line that stands for the payment's own (the report counts it once).
    bool duplicada() const { return motivo == QLatin1String("pagamento") || motivo == QLatin1String("estorno"); }
    // The exact share in cents, bruto x parte / todo, as a decimal text of reais with the
    // library's separators ("50,005", "16,668333…" when it does not end); empty when the line
    // is not a share.
    QString cotaExata(const QLocale &locale) const;
};

// A cause of a difference between the movement's amount and its printed lines.
struct CausaDiferenca {
    enum Tipo {
        Filtro,         // lines the report's filters left out (motivo)
        CustosParciais, // a title's cost rows cover only part (or more) of its value
        EstornoParcial, // a partial reversal's lines stand beside the payment's
        SemEmpenho,     // a surcharge or discount under no ledger account ("SEM EMPENHO!")
        SemCausa,       // what no cause above explains
    };
    Tipo tipo = SemCausa;
    QString motivo;       // Filtro: the statement's code
    app::Currency valor;  // what it adds to the difference (movement's amount less printed lines)
    QString numeroTitulo; // CustosParciais, EstornoParcial, SemEmpenho: the title
    double parte = 0;     // CustosParciais: the parts the cost rows take, of the whole (todo)
    double todo = 0;
    int fonte = 0;        // SemEmpenho: the source
    app::Currency fontes; // SemCausa: what the sources' lines the report keeps add up to
    bool impressa = true; // SemEmpenho: whether the report prints the line
};

// The movement's printed lines against its amount.
struct ConferenciaOrigem {
    app::Currency valorMovimento;
    app::Currency impresso;  // the sum of the printed lines
    app::Currency diferenca; // the movement's amount less the printed lines
    QList<CausaDiferenca> causas;
    bool confere() const { return diferenca.scaled == 0; }
};

struct OrigemLancamento {
    MovimentoOrigem movimento;
    QList<LinhaOrigem> linhas; // printed ones first, in the report's order
    ConferenciaOrigem conferencia;
    QList<LinhaOrigem> impressas() const;
};

// Catalogue names of the two statements.
QString nomeConsultaOrigemMovimento();
QString nomeConsultaOrigemLinhas();

// Binds a trace statement (either of the two) to the movement's key and the report's
// parameters exactly as the report's run binds them.
void vincularOrigem(db::Query &query, qint64 movimento, const FiltrosRelatorio &filtros, bool restringeObjetosCusto);

// Reads the movement and its lines on "Data_Base", bound to the movement's key and the
// report's parameters for the filters (restringeObjetosCusto as the report's run left the
// cost-object list), and checks them. A movement that does not exist comes back with
// movimento.encontrado false and no lines. Database errors propagate (db::Error; Cancel of
// the progress window: db::Cancelled).
OrigemLancamento rastrearMovimento(qint64 movimento, const FiltrosRelatorio &filtros, bool restringeObjetosCusto);

// The check of a movement's lines (what rastrearMovimento fills in).
ConferenciaOrigem conferir(const MovimentoOrigem &movimento, const QList<LinhaOrigem> &linhas);

// The name users know a source by ("pagamento", "acréscimo", "cheque pré-datado", ...) and
// the text of a reason a line is left out, in a language (1 Portuguese, 2 Spanish, 3
// English; 0 the language shown now).
QString nomeFonte(int fonte, int idioma = 0);
QString textoMotivo(const QString &motivo, int idioma = 0);
// A cause of a difference in words, in a language.
QString textoCausa(const CausaDiferenca &causa, const QLocale &locale, int idioma = 0);

// Writes the trace as CSV (UTF-8, RFC 4180, the fields quoted as the report's CSV quotes
// them), the same whatever the process's locale: amounts with a full stop and two decimals,
// dates as YYYY-MM-DD HH:MM:SS. A header, then one record per kind of row: REGISTRO
// "movimento" (the movement), "linha" (each line, printed ones first), "conferencia" (the
// check) and "causa" (each cause of a difference). Texts in Portuguese.
void escreverCsvOrigem(const OrigemLancamento &origem, QIODevice &out);

} // namespace reports
