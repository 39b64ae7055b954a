#include "database/types.h"

#include "database/backend.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace db {

// The engine's name as the deployment settings and the catalogue folders spell it.
QString engineName(Engine e) {
    return e == Engine::PostgreSQL ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
}

QString noConnectionText() {
    return QStringLiteral("A conexão com o banco de dados não foi recebida do sistema.");
}

QString connectionLostText() {
    return QStringLiteral("A conexão com o banco de dados foi perdida.\nFeche o programa e entre novamente.");
}

QString invalidTextText() {
    return QStringLiteral("O texto informado contém um caractere nulo, que não pode ser enviado ao banco de dados.\n"
                          "Corrija o texto e tente novamente.");
}

Error Error::noConnection() { return Error(noConnectionText(), QString(), ErrorKind::NoConnection); }
Error Error::connectionLost() { return Error(connectionLostText(), QString(), ErrorKind::ConnectionLost); }
Error Error::invalidText() { return Error(invalidTextText(), QString(), ErrorKind::InvalidText); }

QString dateTimeText(const QDateTime &value) {
    const QDateTime local = value.toLocalTime();
    if (local.time().msec() != 0)
        return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Reads 'YYYY-MM-DD', 'YYYY-MM-DD HH:MM[:SS[.fff...]]' (or with 'T'), optionally followed by
// a zone ('Z', '+hh', '+hhmm', '+hh:mm'), which is converted to local time.
bool parseDateTimeText(const QString &text, QDateTime &out) {
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d+))?)?)?"
        "\\s*(Z|[+-]\\d{2}(?::?\\d{2})?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return false;
    QTime time(0, 0);
    if (m.capturedLength(4) > 0) {
        const QString fraction = (m.captured(7) + QStringLiteral("000")).left(3);
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), fraction.toInt());
        if (!time.isValid())
            return false;
    }
    const QString zone = m.captured(8);
    if (zone.isEmpty()) {
        out = QDateTime(date, time);
        return true;
    }
    int offset = 0;
    if (zone != QLatin1String("Z")) {
        const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
        offset = digits.left(2).toInt() * 3600 + (digits.size() >= 4 ? digits.mid(2, 2).toInt() * 60 : 0);
        if (zone.startsWith(QLatin1Char('-')))
            offset = -offset;
    }
    out = QDateTime(date, time, QTimeZone(offset)).toLocalTime();
    return true;
}

} // namespace db
