#include "reports/ConsultaRelatorio.h"

#include "common/errors.h"
#include "common/lang.h"
#include "data/Rotinas.h"
#include "data/Statements.h"
#include "database/query.h"

#include <QIODevice>
#include <QRegularExpression>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace reports {

namespace {

const QString kDataBase = QStringLiteral("Data_Base");
constexpr int kChaveObjetosCusto = 1; // list key of the cost objects in KORVA.CLAUSULA_IN

// Bounds that stand for an empty period date. The last one survives the whole-day extension
// of the last date on both engines (9999-12-30 23:59:59).
QDateTime inicioAberto() { return QDateTime(QDate(1, 1, 1), QTime(0, 0)); }
QDateTime fimAberto() { return QDateTime(QDate(9999, 12, 30), QTime(0, 0)); }

// The code of a cost-object line: a whole number, blanks around it allowed ("12", " 15 ",
// "12.0"). Anything else (letters, fractions, numbers too large) is no code.
bool codigoDaLinha(const QString &linha, qint64 *codigo) {
    static const QRegularExpression numero(QStringLiteral("^([+-]?\\d{1,15})(?:[.,]0*)?$"));
    const QRegularExpressionMatch m = numero.match(linha.trimmed());
    if (!m.hasMatch())
        return false;
    bool ok = false;
    *codigo = m.captured(1).toLongLong(&ok);
    return ok;
}

// A code filter as the statement compares it: a whole number (0 lifts the filter). A value
// that no code can equal (a fraction, infinity, NaN) becomes -1, which matches no row, as
// the comparison of such a value with the integer keys would.
double codigoFiltro(double valor) {
    if (!std::isfinite(valor) || valor != std::trunc(valor) || std::fabs(valor) > 1e15)
        return -1;
    return valor;
}

// A period bound without its milliseconds (the stored dates carry whole seconds); an empty
// date becomes the open bound.
QDateTime limite(const QDateTime &data, const QDateTime &aberto) {
    if (!data.isValid())
        return aberto;
    QDateTime d = data;
    const QTime t = d.time();
    d.setTime(QTime(t.hour(), t.minute(), t.second()));
    return d;
}

// The period's three dates, to the second, empty ones open-ended.
void vincularPeriodo(db::Query &query, const FiltrosRelatorio &filtros) {
    query.param(QStringLiteral("data_inicial")).setDateTime(limite(filtros.dataInicial, inicioAberto()));
    query.param(QStringLiteral("data_final")).setDateTime(limite(filtros.dataFinal, fimAberto()));
    query.param(QStringLiteral("data_base")).setDateTime(limite(filtros.dataBase, fimAberto()));
}

QString sn(bool valor) { return valor ? QStringLiteral("S") : QStringLiteral("N"); }

// ---------------------------------------------------------------------- CSV

enum class Tipo { Inteiro, Valor, Data, Texto };

struct Coluna {
    const char *nome;
    Tipo tipo;
};

// The result columns of the report statement, in its order.
const std::array<Coluna, kColunasConsultaRelatorio> kColunas{{
    {"CODIGO_GRUPO_EMPENHO", Tipo::Inteiro},
    {"DESCRICAO_GRUPO", Tipo::Texto},
    {"CODIGO_EMPENHO", Tipo::Inteiro},
    {"DESCRICAO_EMPENHO", Tipo::Texto},
    {"ORIGEM", Tipo::Texto},
    {"SEQUENCIAL_MOVIMENTO_BANCARIO", Tipo::Inteiro},
    {"CODIGO_EMPRESA", Tipo::Inteiro},
    {"DOCUMENTO", Tipo::Texto},
    {"CODIGO_ESPECIE_MOVIMENTO", Tipo::Inteiro},
    {"NUMERO_CONTA", Tipo::Inteiro},
    {"NOME_CONTA", Tipo::Texto},
    {"DESCRICAO", Tipo::Texto},
    {"DATA", Tipo::Data},
    {"TIPO", Tipo::Texto},
    {"VALOR_DEBITO", Tipo::Valor},
    {"VALOR_CREDITO", Tipo::Valor},
    {"VALOR", Tipo::Valor},
    {"CODIGO_OBJETO_CUSTO", Tipo::Inteiro},
    {"DESCRICAO_OBJETO_CUSTO", Tipo::Texto},
}};

// An amount in cents, rounded as a decimal (half away from zero) from the value's first
// fifteen significant digits, so that a real such as 1.005 (stored as 1.00499999...) counts
// as the decimal it stands for.
qint64 centavos(double valor) {
    if (!std::isfinite(valor) || valor == 0)
        return 0;
    // d.dddddddddddddde[+-]XX, whatever the process's locale (printf would follow it)
    char texto[64] = {};
    std::to_chars(texto, texto + sizeof texto - 1, std::fabs(valor), std::chars_format::scientific, 14);
    char digitos[15];
    digitos[0] = texto[0];
    for (int i = 0; i < 14; ++i)
        digitos[i + 1] = texto[i + 2];
    const int expoente = std::atoi(texto + 17);
    const int manter = expoente + 1 + 2; // digits of the value in cents
    qint64 resultado = 0;
    if (manter > 15) {
        resultado = qint64(std::llround(std::fabs(valor) * 100.0));
    } else if (manter >= 0) {
        for (int i = 0; i < manter; ++i)
            resultado = resultado * 10 + (digitos[i] - '0');
        if (manter < 15 && digitos[manter] >= '5')
            ++resultado;
    }
    return valor < 0 ? -resultado : resultado;
}

// An amount with a full stop and two decimals; zero never carries a sign.
QString textoValor(double valor) {
    const qint64 c = centavos(valor);
    const qint64 a = c < 0 ? -c : c;
    return QStringLiteral("%1%2.%3")
        .arg(c < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(int(a % 100), 2, 10, QLatin1Char('0'));
}

// A whole number as its digits; a real that is not whole keeps its shortest form.
QString textoInteiro(const QVariant &v) {
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    if (v.metaType().id() == QMetaType::QString)
        return v.toString();
    return QString::number(v.toLongLong());
}

// One field of RFC 4180: quoted when it holds a quote, a comma or a line break, with inner
// quotes doubled.
QString campoCsv(const QString &texto) {
    if (!texto.contains(QLatin1Char('"')) && !texto.contains(QLatin1Char(',')) && !texto.contains(QLatin1Char('\n')) &&
        !texto.contains(QLatin1Char('\r')))
        return texto;
    QString q = texto;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// The text of one field of the current row by its column's kind; NULL is empty.
QString textoCampo(const db::Field &campo, Tipo tipo) {
    if (campo.isNull())
        return QString();
    const QVariant v = campo.value();
    switch (tipo) {
    case Tipo::Inteiro: return textoInteiro(v);
    case Tipo::Valor: return textoValor(campo.asFloat());
    case Tipo::Data:
        if (v.metaType().id() == QMetaType::QDateTime)
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (v.metaType().id() == QMetaType::QDate)
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
        return campo.asString();
    case Tipo::Texto: return campo.asString();
    }
    return campo.asString();
}

// Writes all of bytes or raises the device's error.
void gravar(QIODevice &out, const QByteArray &bytes) {
    if (out.write(bytes) != bytes.size())
        throw app::Error(QStringLiteral("Não foi possível gravar o arquivo: %1").arg(out.errorString()));
}

} // namespace

// The catalogue name of the report statement (one entry per dialect).
QString nomeConsultaRelatorio() { return QStringLiteral("RResumoEmpenhoBancario.Q_Relatorio"); }

// The refused line as typed and its place; the message is the one the window shows.
ObjetoCustoNaoCadastrado::ObjetoCustoNaoCadastrado(const QString &linha_, int indice_)
    : std::runtime_error(
          (QStringLiteral("Ojeto de Custo (") + linha_ + QStringLiteral(") não cadastrado!")).toStdString()),
      linha(linha_), indice(indice_) {}

// Fills list key 1 with the codes of the lines, through the shared list-table routines on
// "Data_Base"; a line is looked up by its number, never by its text.
bool prepararObjetosCusto(const QStringList &linhas) {
    if (linhas.join(QString()).isEmpty())
        return false; // nothing typed: the list table stays as it is
    LimpaClausulaIn(kChaveObjetosCusto);
    db::Query q(kDataBase);
    data::useStatement(q, QStringLiteral("RResumoEmpenhoBancario.Q_ObjetoCusto"));
    bool algum = false;
    for (int i = 0; i < linhas.size(); ++i) {
        const QString &linha = linhas.at(i);
        if (linha.trimmed().isEmpty())
            continue;
        qint64 codigo = 0;
        if (!codigoDaLinha(linha, &codigo))
            throw ObjetoCustoNaoCadastrado(linha, i);
        q.close();
        q.param(QStringLiteral("CODIGO_OBJETO_CUSTO")).setInteger(codigo);
        q.open();
        if (q.eof())
            throw ObjetoCustoNaoCadastrado(linha, i);
        GravaClausulaIn(kChaveObjetosCusto, QVariant(q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).asFloat()));
        algum = true;
    }
    return algum;
}

QString nomeVerificacaoMovimentos() { return QStringLiteral("RResumoEmpenhoBancario.MovimentoInvalido"); }

void vincularVerificacao(db::Query &query, const FiltrosRelatorio &filtros) {
    query.param(QStringLiteral("empresa")).setFloat(codigoFiltro(filtros.empresa));
    query.param(QStringLiteral("conta")).setFloat(codigoFiltro(filtros.conta));
    vincularPeriodo(query, filtros);
}

// One statement, the first movement it finds; its message in the session's language. Bound
// with the report's account, company and period: a malformed date is looked for in every
// period, a malformed amount in the report's own.
void verificarMovimentos(const FiltrosRelatorio &filtros) {
    db::Query q(kDataBase);
    data::useStatement(q, nomeVerificacaoMovimentos());
    vincularVerificacao(q, filtros);
    q.open();
    if (q.eof())
        return;
    const QString chave = textoInteiro(q.field(0).value());
    const QString conteudo = q.field(2).asString();
    if (q.field(1).asString() == QLatin1String("DATA"))
        throw app::Error(app::inLanguage("O movimento bancário %1 não tem uma data válida (DATA = %2): o relatório "
                                         "não foi gerado, pois não conferiria com o banco.",
                                         "El movimiento bancario %1 no tiene una fecha válida (DATA = %2): el informe "
                                         "no se generó, pues no coincidiría con el banco.",
                                         "Bank movement %1 has no valid date (DATA = %2): the report was not made, "
                                         "as it would not match the bank.")
                             .arg(chave, conteudo));
    throw app::Error(app::inLanguage("O movimento bancário %1 não tem um valor numérico (VALOR = %2): o relatório não "
                                     "foi gerado, pois não conferiria com o banco.",
                                     "El movimiento bancario %1 no tiene un valor numérico (VALOR = %2): el informe no "
                                     "se generó, pues no coincidiría con el banco.",
                                     "Bank movement %1 has no numeric amount (VALOR = %2): the report was not made, "
                                     "as it would not match the bank.")
                         .arg(chave, conteudo));
}

// Binds the sixteen parameters of the report statement (the query holds that statement):
// codes as whole numbers, dates to the second with empty ones open-ended, flags as S/N.
void vincularParametros(db::Query &query, const FiltrosRelatorio &filtros, bool restringeObjetosCusto) {
    query.param(QStringLiteral("empresa")).setFloat(codigoFiltro(filtros.empresa));
    query.param(QStringLiteral("grupo")).setFloat(codigoFiltro(filtros.grupo));
    query.param(QStringLiteral("empenho")).setFloat(codigoFiltro(filtros.empenho));
    vincularPeriodo(query, filtros);
    // The statement only asks whether the parameter is null; its value is the first code
    // of the list, for whoever reads the parameters.
    db::Param &objeto = query.param(QStringLiteral("codigo_objeto_custo"));
    if (restringeObjetosCusto) {
        qint64 primeiro = 0;
        for (const QString &linha : filtros.objetosCusto)
            if (!linha.trimmed().isEmpty() && codigoDaLinha(linha, &primeiro))
                break;
        objeto.setFloat(double(primeiro));
    } else {
        objeto.setNull(db::FieldType::String);
    }
    query.param(QStringLiteral("bancario")).setString(sn(filtros.bancario));
    query.param(QStringLiteral("transferencia")).setString(sn(filtros.transferencia));
    query.param(QStringLiteral("pagar")).setString(sn(filtros.pagar));
    query.param(QStringLiteral("receber")).setString(sn(filtros.receber));
    query.param(QStringLiteral("estorno")).setString(sn(filtros.estorno));
    query.param(QStringLiteral("conta")).setFloat(codigoFiltro(filtros.conta));
    query.param(QStringLiteral("demonstrativo")).setString(sn(filtros.demonstrativo));
    query.param(QStringLiteral("SOMENTE_ATIVA")).setInteger(filtros.somenteAtiva ? 1 : 0);
    query.param(QStringLiteral("quebra_objeto_custo")).setString(sn(filtros.quebrarObjetoCusto));
}

// The column table above as names and types of a worksheet.
forms::XlsxExport planilhaRelatorio() {
    forms::XlsxExport how;
    how.typing = rpt::XlsxExporter::Typing::ByColumn;
    for (const Coluna &c : kColunas) {
        const QString nome = QString::fromLatin1(c.nome);
        how.labels.insert(nome, nome);
        rpt::ColumnType tipo = rpt::ColumnType::Text;
        switch (c.tipo) {
        case Tipo::Inteiro: tipo = rpt::ColumnType::Integer; break;
        case Tipo::Valor: tipo = rpt::ColumnType::Number; break;
        case Tipo::Data: tipo = rpt::ColumnType::DateTime; break;
        case Tipo::Texto: tipo = rpt::ColumnType::Text; break;
        }
        how.types.insert(nome, tipo);
    }
    return how;
}

QString campoCsvRelatorio(const QString &texto) { return campoCsv(texto); }

// The CSV of the rows without progress.
qint64 escreverCsv(db::Query &query, QIODevice &out) { return escreverCsv(query, out, {}); }

// The CSV of the rows from the current one on, one line at a time (the query may be
// unidirectional); the fields are found by name, so a statement without one of the nineteen
// columns raises the database layer's error.
qint64 escreverCsv(db::Query &query, QIODevice &out, const std::function<bool(qint64 linhas)> &progresso) {
    QStringList cabecalho;
    for (const Coluna &c : kColunas)
        cabecalho << QString::fromLatin1(c.nome);
    gravar(out, (cabecalho.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8());

    std::array<int, kColunas.size()> indices{};
    if (!query.eof()) {
        for (size_t i = 0; i < kColunas.size(); ++i) {
            indices[i] = query.fieldIndex(QString::fromLatin1(kColunas[i].nome));
            if (indices[i] < 0)
                query.fieldByName(QString::fromLatin1(kColunas[i].nome)); // raises the missing field's error
        }
    }
    qint64 linhas = 0;
    QStringList campos;
    for (; !query.eof(); query.next()) {
        campos.clear();
        for (size_t i = 0; i < kColunas.size(); ++i)
            campos << campoCsv(textoCampo(query.field(indices[i]), kColunas[i].tipo));
        gravar(out, (campos.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8());
        ++linhas;
        if (progresso && linhas % 100 == 0 && !progresso(linhas))
            app::abortSilently();
    }
    if (progresso && linhas % 100 != 0 && !progresso(linhas))
        app::abortSilently();
    return linhas;
}

} // namespace reports
