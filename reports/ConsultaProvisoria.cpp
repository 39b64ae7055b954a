// STAND-IN, to be deleted when the real report query (ConsultaRelatorio.cpp) is merged.
//
// A plain select over the movements of the demo data that returns the nineteen columns of
// the report, so that the window, its layouts and the batch run can be run and looked at.
// It knows none of the sixteen sources: origins are told apart by the movement's own origin
// letter. Its statement is kept here, not in the catalogues: nomeConsultaRelatorio() names
// a harmless catalogue statement and vincularParametros() puts the stand-in text in place.
#include "reports/ConsultaRelatorio.h"

#include "common/variant.h"
#include "data/Rotinas.h"
#include "database/database.h"
#include "database/query.h"

#include <QIODevice>

namespace reports {

namespace {

// SQLite form of the query. A code filter of 0 lifts itself, and an origin letter outside the five
// groups is never returned. The left joins keep a movement without an empenho, under 'SEM
// EMPENHO!'. The REAL casts also cover the literal 0, which would otherwise come back as an
// integer beside real amounts. Replacing char(10) with a blank and dropping char(13) turns a CR LF
// inside a complement into one space. SQLite sorts nulls first, so the IS NULL keys in the ORDER
// BY push rows without a group, empenho or cost object to the end of their level.
const char *const kSqlite = R"SQL(SELECT G.codigo_grupo_empenho AS CODIGO_GRUPO_EMPENHO,
       COALESCE(G.descricao, 'SEM EMPENHO!') AS DESCRICAO_GRUPO,
       E.codigo_empenho AS CODIGO_EMPENHO, E.descricao AS DESCRICAO_EMPENHO,
       M.origem AS ORIGEM, M.sequencial_movimento_bancario AS SEQUENCIAL_MOVIMENTO_BANCARIO,
       M.codigo_empresa AS CODIGO_EMPRESA, M.documento AS DOCUMENTO,
       M.codigo_especie_movimento AS CODIGO_ESPECIE_MOVIMENTO, C.numero_conta AS NUMERO_CONTA,
       C.nome AS NOME_CONTA, replace(replace(M.complemento, char(10), ' '), char(13), '') AS DESCRICAO,
       M.data AS DATA, ES.tipo AS TIPO,
       CAST(CASE WHEN ES.tipo = 'D' THEN M.valor ELSE 0 END AS REAL) AS VALOR_DEBITO,
       CAST(CASE WHEN ES.tipo = 'C' THEN M.valor ELSE 0 END AS REAL) AS VALOR_CREDITO,
       CAST(M.valor AS REAL) AS VALOR,
       COALESCE(M.codigo_objeto_custo, 0) AS CODIGO_OBJETO_CUSTO,
       COALESCE(O.descricao, 'SEM OBJETO DE CUSTO') AS DESCRICAO_OBJETO_CUSTO
  FROM korva_fin.movimento_bancario M
  JOIN korva_fin.conta_corrente C ON C.sequencial_conta_corrente = M.sequencial_conta_corrente
  JOIN korva_fin.especie_movimento ES ON ES.codigo_especie_movimento = M.codigo_especie_movimento
  LEFT JOIN korva_ger.empenho E ON E.codigo_empenho = M.codigo_empenho
  LEFT JOIN korva_ger.grupo_empenho G ON G.codigo_grupo_empenho = E.codigo_grupo_empenho
  LEFT JOIN korva_ger.objeto_custo O ON O.codigo_objeto_custo = M.codigo_objeto_custo
 WHERE (:empresa = 0 OR C.codigo_empresa = :empresa)
   AND C.codigo_empresa IN (SELECT codigo_empresa FROM korva.empresas_permitidas)
   AND (:grupo = 0 OR COALESCE(G.codigo_grupo_empenho, 0) = :grupo)
   AND (:empenho = 0 OR COALESCE(E.codigo_empenho, 0) = :empenho)
   AND M.data >= :data_inicial AND M.data <= :data_final AND M.data <= :data_base
   AND (:conta = 0 OR M.sequencial_conta_corrente = :conta)
   AND (:somente_ativa = 0 OR C.ativa = 'S')
   AND M.valor <> 0
   AND (:demonstrativo = 'S' OR ES.tipo <> 'M')
   AND (:codigo_objeto_custo IS NULL
        OR COALESCE(M.codigo_objeto_custo, 0) IN (SELECT numero FROM temp.clausula_in WHERE chave = 1))
   AND ((M.origem IN ('B', 'C', 'A') AND :bancario = 'S') OR (M.origem = 'T' AND :transferencia = 'S')
        OR (M.origem = 'P' AND :pagar = 'S') OR (M.origem IN ('R', 'I', 'Q') AND :receber = 'S')
        OR (M.origem = 'E' AND :estorno = 'S'))
 ORDER BY G.codigo_grupo_empenho IS NULL, G.codigo_grupo_empenho, E.codigo_empenho IS NULL, E.codigo_empenho,
          M.codigo_objeto_custo IS NULL, M.codigo_objeto_custo, M.data, M.codigo_especie_movimento,
          M.sequencial_movimento_bancario, M.documento)SQL";

// PostgreSQL form, to be kept in step with the SQLite text: same parameter names, same column
// names, same filters. Each parameter is cast because a test such as :grupo = 0 or
// :codigo_objeto_custo IS NULL gives the server no column to take the type from. The ORDER BY
// needs no IS NULL keys, as PostgreSQL puts nulls last in ascending order. The cost-object codes
// are read here from korva.clausula_in, not from the temp schema.
const char *const kPostgres = R"SQL(SELECT G.codigo_grupo_empenho AS CODIGO_GRUPO_EMPENHO,
       COALESCE(G.descricao, 'SEM EMPENHO!') AS DESCRICAO_GRUPO,
       E.codigo_empenho AS CODIGO_EMPENHO, E.descricao AS DESCRICAO_EMPENHO,
       M.origem AS ORIGEM, M.sequencial_movimento_bancario AS SEQUENCIAL_MOVIMENTO_BANCARIO,
       M.codigo_empresa AS CODIGO_EMPRESA, M.documento AS DOCUMENTO,
       M.codigo_especie_movimento AS CODIGO_ESPECIE_MOVIMENTO, C.numero_conta AS NUMERO_CONTA,
       C.nome AS NOME_CONTA, replace(replace(M.complemento, chr(10), ' '), chr(13), '') AS DESCRICAO,
       M.data AS DATA, ES.tipo AS TIPO,
       CASE WHEN ES.tipo = 'D' THEN M.valor ELSE 0 END AS VALOR_DEBITO,
       CASE WHEN ES.tipo = 'C' THEN M.valor ELSE 0 END AS VALOR_CREDITO,
       M.valor AS VALOR,
       COALESCE(M.codigo_objeto_custo, 0) AS CODIGO_OBJETO_CUSTO,
       COALESCE(O.descricao, 'SEM OBJETO DE CUSTO') AS DESCRICAO_OBJETO_CUSTO
  FROM korva_fin.movimento_bancario M
  JOIN korva_fin.conta_corrente C ON C.sequencial_conta_corrente = M.sequencial_conta_corrente
  JOIN korva_fin.especie_movimento ES ON ES.codigo_especie_movimento = M.codigo_especie_movimento
  LEFT JOIN korva_ger.empenho E ON E.codigo_empenho = M.codigo_empenho
  LEFT JOIN korva_ger.grupo_empenho G ON G.codigo_grupo_empenho = E.codigo_grupo_empenho
  LEFT JOIN korva_ger.objeto_custo O ON O.codigo_objeto_custo = M.codigo_objeto_custo
 WHERE (CAST(:empresa AS numeric) = 0 OR C.codigo_empresa = CAST(:empresa AS numeric))
   AND C.codigo_empresa IN (SELECT codigo_empresa FROM korva.empresas_permitidas)
   AND (CAST(:grupo AS numeric) = 0 OR COALESCE(G.codigo_grupo_empenho, 0) = CAST(:grupo AS numeric))
   AND (CAST(:empenho AS numeric) = 0 OR COALESCE(E.codigo_empenho, 0) = CAST(:empenho AS numeric))
   AND M.data >= CAST(:data_inicial AS timestamp) AND M.data <= CAST(:data_final AS timestamp)
   AND M.data <= CAST(:data_base AS timestamp)
   AND (CAST(:conta AS numeric) = 0 OR M.sequencial_conta_corrente = CAST(:conta AS numeric))
   AND (CAST(:somente_ativa AS integer) = 0 OR C.ativa = 'S')
   AND M.valor <> 0
   AND (CAST(:demonstrativo AS text) = 'S' OR ES.tipo <> 'M')
   AND (CAST(:codigo_objeto_custo AS numeric) IS NULL
        OR COALESCE(M.codigo_objeto_custo, 0) IN (SELECT numero FROM korva.clausula_in WHERE chave = 1))
   AND ((M.origem IN ('B', 'C', 'A') AND CAST(:bancario AS text) = 'S')
        OR (M.origem = 'T' AND CAST(:transferencia AS text) = 'S')
        OR (M.origem = 'P' AND CAST(:pagar AS text) = 'S')
        OR (M.origem IN ('R', 'I', 'Q') AND CAST(:receber AS text) = 'S')
        OR (M.origem = 'E' AND CAST(:estorno AS text) = 'S'))
 ORDER BY G.codigo_grupo_empenho, E.codigo_empenho, M.codigo_objeto_custo, M.data, M.codigo_especie_movimento,
          M.sequencial_movimento_bancario, M.documento)SQL";

// Gives the CSV its header and its field order, and each name is also looked up in the result, so
// it must match an alias in both statements. escreverCsv picks the format from the name as well: a
// new column starting with VALOR would be written as an amount.
const char *const kColunas[] = {"CODIGO_GRUPO_EMPENHO", "DESCRICAO_GRUPO", "CODIGO_EMPENHO", "DESCRICAO_EMPENHO",
                                "ORIGEM", "SEQUENCIAL_MOVIMENTO_BANCARIO", "CODIGO_EMPRESA", "DOCUMENTO",
                                "CODIGO_ESPECIE_MOVIMENTO", "NUMERO_CONTA", "NOME_CONTA", "DESCRICAO", "DATA", "TIPO",
                                "VALOR_DEBITO", "VALOR_CREDITO", "VALOR", "CODIGO_OBJETO_CUSTO",
                                "DESCRICAO_OBJETO_CUSTO"};

// Quotes a text only when it needs it. For example, a "b", c becomes "a ""b"", c", while plain
// text comes back unchanged.
QString campoCsv(const QString &s) {
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n')) &&
        !s.contains(QLatin1Char('\r')))
        return s;
    QString q = s;
    // Inner quotes are doubled before the outer pair is added; the other way round, the enclosing
    // quotes would be doubled too.
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

// A query loaded under this name holds the catalogue's text until vincularParametros replaces it,
// so it must not be opened before that call.
QString nomeConsultaRelatorio() { return QStringLiteral("GetUsuario"); }

// The index counts blank lines too: for the lines "", "7" a refusal of "7" carries index 1.
ObjetoCustoNaoCadastrado::ObjetoCustoNaoCadastrado(const QString &l, int i)
    : std::runtime_error(("Objeto de custo não cadastrado: " + l).toStdString()), linha(l), indice(i) {}

bool prepararObjetosCusto(const QStringList &linhas) {
    bool algum = false;
    bool limpo = false;
    for (int i = 0; i < linhas.size(); ++i) {
        const QString linha = linhas[i];
        if (linha.trimmed().isEmpty())
            continue;
        // Emptied once, at the first non-blank line. Clearing on a later line would drop codes
        // already stored, and a list of blanks alone never gets here. As this runs before the line
        // is checked, a refused first line leaves the list empty.
        if (!limpo) {
            LimpaClausulaIn(1);
            limpo = true;
        }
        bool ok = false;
        const double codigo = linha.trimmed().toDouble(&ok);
        if (!ok)
            throw ObjetoCustoNaoCadastrado(linha, i);
        // The code is looked up together with the ATIVO = 1 condition, and a null result is
        // refused with the same exception as a line that is no number.
        const QVariant ativo = BuscaValor(QStringLiteral("KORVA_GER.OBJETO_CUSTO"), QStringLiteral("CODIGO_OBJETO_CUSTO"),
                                          QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("ATIVO = 1"),
                                          QVariant(codigo));
        if (app::isNull(ativo))
            throw ObjetoCustoNaoCadastrado(linha, i);
        // Key 1 is the one both statements select with chave = 1. A code typed twice does no harm
        // there, since IN only tests membership.
        GravaClausulaIn(1, QVariant(codigo));
        algum = true;
    }
    return algum;
}

// Expects restringe to be the result of prepararObjetosCusto for the same filters, run beforehand,
// because the statement takes the codes from the list table and not from a parameter.
void vincularParametros(db::Query &query, const FiltrosRelatorio &f, bool restringe) {
    const bool pg = query.database().engine() == db::Engine::PostgreSQL;
    // The text goes in before any parameter is set, since the names bound below are those of this
    // text. It is handed over as a list of lines, hence the split.
    query.setSql(QString::fromUtf8(pg ? kPostgres : kSqlite).split(QLatin1Char('\n')));
    query.param(QStringLiteral("empresa")).setFloat(f.empresa);
    query.param(QStringLiteral("grupo")).setFloat(f.grupo);
    query.param(QStringLiteral("empenho")).setFloat(f.empenho);
    // The first date keeps its time of day; an invalid one becomes 0001-01-01.
    query.param(QStringLiteral("data_inicial"))
        .setDateTime(f.dataInicial.isValid() ? f.dataInicial : QDateTime(QDate(1, 1, 1), QTime(0, 0)));
    // The last date is stretched to the end of its day: 2024-03-31 00:00 becomes 2024-03-31
    // 23:59:59, so a movement at 18:00 that day still counts.
    query.param(QStringLiteral("data_final"))
        .setDateTime(f.dataFinal.isValid() ? QDateTime(f.dataFinal.date(), QTime(23, 59, 59))
                                           : QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
    // The base date is a second upper limit, and the earlier of the two wins. Unlike the last date
    // it is not stretched: a base of 2024-03-15 00:00 leaves out a movement at 08:00 that day.
    query.param(QStringLiteral("data_base"))
        .setDateTime(f.dataBase.isValid() ? f.dataBase : QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
    // The 1 is only a marker, as the statement just asks whether the parameter is null. Once
    // restricted, a movement without a cost object counts as code 0 and passes only if 0 is in the
    // list.
    if (restringe)
        query.param(QStringLiteral("codigo_objeto_custo")).setFloat(1);
    else
        query.param(QStringLiteral("codigo_objeto_custo")).setNull(db::FieldType::String);
    auto sn = [](bool b) { return b ? QStringLiteral("S") : QStringLiteral("N"); };
    // Each of these five flags lets in its own group of origin letters, bancario for instance B, C
    // and A. With all five at N the report has no rows.
    query.param(QStringLiteral("bancario")).setString(sn(f.bancario));
    query.param(QStringLiteral("transferencia")).setString(sn(f.transferencia));
    query.param(QStringLiteral("pagar")).setString(sn(f.pagar));
    query.param(QStringLiteral("receber")).setString(sn(f.receber));
    query.param(QStringLiteral("estorno")).setString(sn(f.estorno));
    // Compared with the account's sequential key, not with the account number shown in the report.
    query.param(QStringLiteral("conta")).setFloat(f.conta);
    // With N, movements whose species has type M are left out.
    query.param(QStringLiteral("demonstrativo")).setString(sn(f.demonstrativo));
    // Bound as 1 or 0 because the statement compares it with 0, unlike the S/N flags above.
    query.param(QStringLiteral("somente_ativa")).setInteger(f.somenteAtiva ? 1 : 0);
}

// Starts at the query's current row and never rewinds, so the query must be open already and
// stands at its end afterwards. The count returned leaves out the header, which is written even
// when there are no rows.
qint64 escreverCsv(db::Query &query, QIODevice &out) {
    QStringList cabecalho;
    for (const char *c : kColunas)
        cabecalho << QString::fromLatin1(c);
    out.write((cabecalho.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8());
    qint64 n = 0;
    for (; !query.eof(); query.next()) {
        QStringList campos;
        for (const char *c : kColunas) {
            // Null is tested first, so a missing amount gives an empty field and not 0.00. The
            // name then decides before the type does: 1234.5 in a VALOR column becomes 1234.50,
            // while a code held as a float takes up to 15 significant digits, 12 staying "12".
            // Only the last branch needs quoting, as QString::number puts no comma in a number.
            const db::Field f = query.fieldByName(QString::fromLatin1(c));
            const QString nome = QString::fromLatin1(c);
            if (f.isNull())
                campos << QString();
            else if (nome.startsWith(QLatin1String("VALOR")))
                campos << QString::number(f.asFloat(), 'f', 2);
            else if (nome == QLatin1String("DATA"))
                campos << f.asDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            else if (f.type() == db::FieldType::Float)
                campos << QString::number(f.asFloat(), 'g', 15);
            else
                campos << campoCsv(f.asString());
        }
        // Each row goes out as soon as it is built, so memory use does not grow with the length of
        // the report.
        out.write((campos.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8());
        ++n;
    }
    return n;
}

} // namespace reports
