#pragma once
// The database side of the report's filter screen, without any window: the company list,
// the bank account, financial group and ledger account behind a code, and the messages
// that refuse a code. The report window validates its fields through these, and the batch
// run computes the texts of the printed header through the same statements, so a page
// printed from the window and one written by the batch run say the same thing.
#include <QList>
#include <QString>
#include <optional>

namespace db {
class Query;
}

namespace reports {

// Sets up the company list (the window's Q_Empresa): codigo_empresa and the display text
// "( 07) NAME" under razao_social, the row of code 0 "<Todas>" included, in text order.
void prepararConsultaEmpresas(db::Query &query);

// The display text of a company of that list; an empty (null) string when the company is
// not listed (not permitted or not registered).
QString textoEmpresa(double codigo);

// A bank account as its validation reads it.
struct ContaCorrente {
    double sequencial = 0; // internal key (SEQUENCIAL_CONTA_CORRENTE)
    double numero = 0;     // account number (NUMERO_CONTA)
    QString nome;
};

// The account of an internal key, when it still qualifies (active, if only active ones
// count).
std::optional<ContaCorrente> contaPorChave(double chave, bool somenteAtivas);

// The accounts of a number, in one company (0: in any company) and among the active ones
// when asked; at most two are read: enough to tell none, one and several apart.
QList<ContaCorrente> contasPorNumero(double numero, double empresa, bool somenteAtivas);

// The description of a financial group; empty when the group does not exist.
QString descricaoGrupo(double grupo);

// A ledger account as its validation reads it.
struct ContaContabil {
    bool existe = false;
    bool ativo = false;
    bool financeiro = false; // enabled for the financial module
    double grupo = 0;        // its financial group (0 when it has none)
    QString descricao;
};
ContaContabil lerContaContabil(double codigo);

// Why a ledger account cannot be used with the group chosen (0: any group), in the order
// the checks run; empty when it can.
QString recusaContaContabil(const ContaContabil &conta, double grupo);

// The bank-account line of the report header: "Conta Corrente (somente ativas): " when only
// active accounts count and no account was chosen, else "Conta Corrente: "; then the
// account field as typed, " - " and the account's name.
QString linhaContaCorrente(bool somenteAtivas, double valorCampo, const QString &textoCampo, const QString &nomeConta);

// Messages of the filter screen.
QString msgContaNaoLocalizada();
QString msgContaIndisponivel();
QString msgContaDuplicada();
QString msgGrupoInvalido();

// Digits of a code for a statement's text: the whole number, without separators.
QString digitosCodigo(double valor);

} // namespace reports
