#include "reports/ConsultasFiltro.h"

#include "common/variant.h"
#include "data/Rotinas.h"
#include "data/Statements.h"
#include "database/query.h"

#include <cmath>

namespace reports {

namespace {
const QString kDataBase = QStringLiteral("Data_Base");
} // namespace

// The company list's statement; the caller opens it.
void prepararConsultaEmpresas(db::Query &query) {
    data::useStatement(query, QStringLiteral("RResumoEmpenhoBancario.Q_Empresa"));
}

// Reads the company list to the company asked for.
QString textoEmpresa(double codigo) {
    db::Query query(kDataBase);
    prepararConsultaEmpresas(query);
    query.open();
    for (; !query.eof(); query.next())
        if (query.fieldByName(QStringLiteral("codigo_empresa")).asFloat() == codigo)
            return query.fieldByName(QStringLiteral("razao_social")).asString();
    return QString();
}

namespace {
// The account on the query's current row.
ContaCorrente contaDaLinha(const db::Query &query) {
    ContaCorrente c;
    c.sequencial = query.fieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).asFloat();
    c.numero = query.fieldByName(QStringLiteral("NUMERO_CONTA")).asFloat();
    c.nome = query.fieldByName(QStringLiteral("NOME")).asString();
    return c;
}
} // namespace

// Runs the validation by key: no row when the key is unknown or the account is inactive
// while only active accounts count.
std::optional<ContaCorrente> contaPorChave(double chave, bool somenteAtivas) {
    db::Query query(kDataBase);
    data::useStatement(query, QStringLiteral("RResumoEmpenhoBancario.NumEdit3Exit.chave"));
    query.param(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).setFloat(chave);
    query.param(QStringLiteral("CONTAS_ATIVAS")).setInteger(somenteAtivas ? 1 : 0);
    query.open();
    if (query.eof())
        return std::nullopt;
    return contaDaLinha(query);
}

// Runs the validation by number and reads up to two rows.
QList<ContaCorrente> contasPorNumero(double numero, double empresa, bool somenteAtivas) {
    db::Query query(kDataBase);
    data::useStatement(query, QStringLiteral("RResumoEmpenhoBancario.NumEdit3Exit.numero"));
    query.param(QStringLiteral("NUMERO_CONTA")).setFloat(numero);
    query.param(QStringLiteral("CODIGO_EMPRESA")).setFloat(empresa);
    query.param(QStringLiteral("CONTAS_ATIVAS")).setInteger(somenteAtivas ? 1 : 0);
    query.open();
    QList<ContaCorrente> contas;
    for (; !query.eof() && contas.size() < 2; query.next())
        contas << contaDaLinha(query);
    return contas;
}

// The group's description through the generic single-value lookup.
QString descricaoGrupo(double grupo) {
    return app::toText(BuscaValor(QStringLiteral("korva_ger.grupo_empenho"), QStringLiteral("descricao"),
                                  QStringLiteral("codigo_grupo_empenho"), QString(), QVariant(grupo)));
}

// Reads the ledger account's flags, group and description.
ContaContabil lerContaContabil(double codigo) {
    db::Query query(kDataBase);
    data::useStatement(query, QStringLiteral("RResumoEmpenhoBancario.NumEdit2Exit"));
    query.param(QStringLiteral("codigo_empenho")).setFloat(codigo);
    query.open();
    ContaContabil c;
    if (query.eof())
        return c;
    c.existe = true;
    c.ativo = query.fieldByName(QStringLiteral("ativo")).asFloat() != 0;
    c.financeiro = query.fieldByName(QStringLiteral("tipo_empenho_financeiro")).asFloat() != 0;
    c.grupo = query.fieldByName(QStringLiteral("codigo_grupo_empenho")).asFloat();
    c.descricao = query.fieldByName(QStringLiteral("descricao")).asString();
    return c;
}

// The first check that fails, in the order the window runs them.
QString recusaContaContabil(const ContaContabil &conta, double grupo) {
    if (!conta.existe)
        return QStringLiteral("Conta Contábil inexistente!!");
    if (!conta.ativo)
        return QStringLiteral("Conta Contábil Desativada!!");
    if (!conta.financeiro)
        return QStringLiteral("Conta Contábil não ativada para Financeiro!!");
    if (grupo != 0 && grupo != conta.grupo)
        return QStringLiteral("Conta Contábil não pertence ao grupo financeiro informado!!");
    return QString();
}

// See the header.
QString linhaContaCorrente(bool somenteAtivas, double valorCampo, const QString &textoCampo, const QString &nomeConta) {
    const QString inicio = somenteAtivas && valorCampo == 0 ? QStringLiteral("Conta Corrente (somente ativas): ")
                                                            : QStringLiteral("Conta Corrente: ");
    return inicio + textoCampo + QStringLiteral(" - ") + nomeConta;
}

// The messages of the bank-account validation and of the group.
QString msgContaNaoLocalizada() {
    return QStringLiteral("ATENÇÃO: Conta Corrente não Localizada. Por Favor Verifique.");
}

QString msgContaIndisponivel() {
    return QStringLiteral("ATENÇÃO: A Conta Corrente escolhida está inativa ou não existe mais. Por Favor Verifique.");
}

QString msgContaDuplicada() {
    return QStringLiteral("ATENÇÃO: Existem mais de uma Conta Corrente cadastrada com este número. "
                          "Por favor selecione a Conta Desejada na Pesquisa.");
}

QString msgGrupoInvalido() { return QStringLiteral("Grupo de Financeiro inválido !"); }

// Whole digits only (a sign for a negative value); anything not finite reads as 0.
QString digitosCodigo(double valor) {
    if (!std::isfinite(valor))
        return QStringLiteral("0");
    return QString::number(std::trunc(valor), 'f', 0);
}

} // namespace reports
