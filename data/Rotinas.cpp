/*
 * Runs short queries on the shared connection and turns their first row, or its absence, into a
 * plain value. Each routine builds a local query, gives it SQL (a named statement of the
 * connection's dialect, or text assembled in BuscaValor), binds the parameters that text declares,
 * then opens or executes it. GravaClausulaIn also classifies its value with listColumnOf and
 * writes it with databaseText. Errors reach the caller, except in GetLogotipoEmpresa.
 */
#include "data/Rotinas.h"

#include "common/errors.h"
#include "common/variant.h"
#include "data/Statements.h"
#include "database/query.h"

#include <QLocale>

namespace {
const QString kDataBase = QStringLiteral("Data_Base");

// Upper case of the letters a to z only; accented letters and everything else stay.
QString upperAsciiOnly(QString s) {
    // Accented letters fail the range test, so "Açaí" becomes "AçAí".
    for (QChar &c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    return s;
}

// Text of a value as the database reads it: numbers with a full stop and no grouping, dates
// as ISO text. The session converts that text to the column's type.
QString databaseText(const QVariant &v) {
    // QString::number ignores the locale, and 15 significant digits hide binary rounding: 0.1 +
    // 0.2 is sent as "0.3".
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Midnight is appended so that both date types give the same shape: 5 March 2024 becomes
    // "2024-03-05 00:00:00".
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    default:
        if (app::isCurrency(v))
            return QString::number(app::currencyOf(v).toDouble(), 'g', 15);
        return app::toText(v);
    }
}

enum class ListColumn { Numero, Data, Caracter, Invalid };

ListColumn listColumnOf(const QVariant &v) {
    // Tested before the type, because a null variant can still carry one and would otherwise be
    // given a column.
    if (!v.isValid() || app::isNull(v))
        return ListColumn::Invalid;
    // No case below names currency, so without this test it would end as Invalid.
    if (app::isCurrency(v))
        return ListColumn::Numero;
    switch (v.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar: return ListColumn::Numero;
    case QMetaType::QDateTime:
    case QMetaType::QDate: return ListColumn::Data;
    case QMetaType::QString:
    case QMetaType::QByteArray: return ListColumn::Caracter;
    default: return ListColumn::Invalid; // Boolean, unsigned and 64-bit integers, objects, ...
    }
}
} // namespace

QString GetNomeEmpresa(double codigo_empresa) {
    if (codigo_empresa <= 0)
        return QStringLiteral("<Todas>");
    db::Query q(kDataBase);
    data::useStatement(q, QStringLiteral("GetNomeEmpresa"));
    q.param(QStringLiteral("empresa")).setFloat(codigo_empresa);
    q.open();
    if (q.eof())
        return QString();
    return upperAsciiOnly(q.fieldByName(QStringLiteral("NOME")).asString());
}

QImage GetLogotipoEmpresa() {
    // The block also covers building the query, so a missing connection gives a null image too.
    // Data that cannot be decoded needs no exception: fromData itself returns a null image.
    try {
        db::Query q(kDataBase);
        data::useStatement(q, QStringLiteral("GetLogotipoEmpresa"));
        q.open();
        if (q.eof())
            return QImage();
        const db::Field logo = q.fieldByName(QStringLiteral("LOGOTIPO"));
        if (logo.isNull())
            return QImage();
        return QImage::fromData(logo.asBlob(), "BMP");
    } catch (...) {
        return QImage();
    }
}

QString GetUsuario() {
    db::Query q(kDataBase);
    data::useStatement(q, QStringLiteral("GetUsuario"));
    q.open();
    return q.fieldByName(QStringLiteral("USER")).asString();
}

QVariant BuscaValor(const QString &table, const QString &column, const QString &keyColumn, const QString &condition,
                    const QVariant &key) {
    db::Query q(kDataBase);
    const db::Dialect &dialect = q.database().dialect();
    const QString comparison = db::Dialect::isRowId(keyColumn)
                                   ? dialect.rowIdComparison(keyColumn, QStringLiteral(":1"))
                                   : keyColumn + QStringLiteral(" = :1");
    // With table T, column NOME, key CODIGO and condition "A = 1 OR B = 2", the text is "SELECT
    // NOME FROM T WHERE CODIGO = :1" and "AND (A = 1 OR B = 2)". The parentheses keep an OR from
    // bypassing the key comparison.
    QStringList lines{QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table +
                      QStringLiteral(" WHERE ") + comparison};
    if (!condition.isEmpty())
        lines << QStringLiteral("AND (") + condition + QStringLiteral(")");
    q.setSql(lines);
    q.param(QStringLiteral("1")).setString(app::toText(key));
    q.open();
    if (q.eof())
        return app::nullVariant();
    const db::Field f = q.field(0);
    return f.isNull() ? app::nullVariant() : f.value();
}

QVariant GetEmpresa() {
    db::Query q(kDataBase);
    data::useStatement(q, QStringLiteral("GetEmpresa"));
    q.open();
    // The cast fixes the variant's type as int, which listColumnOf accepts; a 64-bit integer would
    // be refused there.
    return QVariant(int(q.fieldByName(QStringLiteral("EMPRESA")).asInteger()));
}

QDateTime GetDataHoraServidor() {
    db::Query q(kDataBase);
    data::useStatement(q, QStringLiteral("GetDataHoraServidor"));
    q.open();
    return q.fieldByName(QStringLiteral("Data")).asDateTime();
}

void LimpaClausulaIn(int chave) {
    db::Query q(kDataBase);
    data::useStatement(q, QStringLiteral("LimpaClausulaIn"));
    q.param(QStringLiteral("Chave")).setInteger(chave);
    q.execSql();
}

// Only adds: values already stored under the same chave stay unless LimpaClausulaIn ran first.
void GravaClausulaIn(int chave, const QVariant &valor) {
    QString statement;
    // The type is settled before the query exists, so a refused value never reaches the
    // connection.
    switch (listColumnOf(valor)) {
    case ListColumn::Numero: statement = QStringLiteral("GravaClausulaIn.numero"); break;
    case ListColumn::Data: statement = QStringLiteral("GravaClausulaIn.data"); break;
    case ListColumn::Caracter: statement = QStringLiteral("GravaClausulaIn.caracter"); break;
    case ListColumn::Invalid: throw app::Error(QStringLiteral("Tipo de dado inválido!"));
    }
    db::Query q(kDataBase);
    data::useStatement(q, statement);
    q.param(QStringLiteral("CHAVE")).setInteger(chave);
    // Bound as text whichever statement was chosen: 12.5 selects GravaClausulaIn.numero and sends
    // "12.5".
    q.param(QStringLiteral("DADOS")).setString(databaseText(valor));
    q.execSql();
}
