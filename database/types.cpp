#include "database/types.h"

#include "database/backend.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace db {

// The engine's name as the deployment settings and the catalogue folders spell it.
QString engineName(Engine e) {
    return e == Engine::PostgreSQL ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
}

QString noConnectionText() { return QStringLiteral("A conexão com o banco de dados não foi recebida do sistema."); }

QString connectionLostText() {
    return QStringLiteral("A conexão com o banco de dados foi perdida.\nFeche o programa e entre novamente.");
}

QString invalidTextText() {
    return QStringLiteral("O texto informado contém um caractere nulo, que não pode ser enviado ao banco de dados.\n"
                          "Corrija o texto e tente novamente.");
}

QString busyText() {
    return QStringLiteral("O banco de dados ainda está executando outro comando da biblioteca. Aguarde o fim dele e "
                          "tente novamente.");
}

QString hostStatementText() {
    return QStringLiteral("O sistema executou um comando próprio na conexão com o banco de dados enquanto a biblioteca "
                          "executava o seu, e o comando da biblioteca foi interrompido. Tente novamente.");
}

// PostgreSQL by its SQLSTATE (lock_not_available, object_in_use, deadlock_detected;
// read_only_sql_transaction); SQLite by the text of its result code (SQLITE_BUSY,
// SQLITE_LOCKED; SQLITE_READONLY), which is all its errors carry here.
Refusal refusalOf(const Error &e) {
    if (e.kind() != ErrorKind::Statement)
        return Refusal::Other;
    const QString &state = e.sqlState();
    if (state == QLatin1String("55P03") || state == QLatin1String("55006") || state == QLatin1String("40P01"))
        return Refusal::Locked;
    if (state == QLatin1String("25006"))
        return Refusal::ReadOnly;
    if (!state.isEmpty())
        return Refusal::Other;
    const QString &text = e.message();
    if (text.startsWith(QLatin1String("database is locked")) ||
        text.startsWith(QLatin1String("database table is locked")) ||
        text.startsWith(QLatin1String("database schema is locked")))
        return Refusal::Locked;
    if (text.startsWith(QLatin1String("attempt to write a readonly database")))
        return Refusal::ReadOnly;
    return Refusal::Other;
}

// The engines' own words (English), as the host's table of readable texts reads them too.
QString missingObjectName(const QString &rawMessage) {
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("no such (?:table|view|column|function): ([^\\s,;]+)")),
        QRegularExpression(QStringLiteral("(?:relation|column|schema|view) \"([^\"]+)\" does not exist")),
        QRegularExpression(QStringLiteral("function ([^\\s(]+)\\([^)]*\\) does not exist")),
    };
    for (const QRegularExpression &pattern : patterns) {
        const QRegularExpressionMatch m = pattern.match(rawMessage);
        if (m.hasMatch())
            return m.captured(1);
    }
    return QString();
}

Error Error::noConnection() { return Error(noConnectionText(), QString(), ErrorKind::NoConnection); }
Error Error::connectionLost() { return Error(connectionLostText(), QString(), ErrorKind::ConnectionLost); }
Error Error::invalidText() { return Error(invalidTextText(), QString(), ErrorKind::InvalidText); }
Error Error::busy() { return Error(busyText(), QString(), ErrorKind::Busy); }
Error Error::hostStatement() { return Error(hostStatementText(), QString(), ErrorKind::Busy); }

QString dateTimeText(const QDateTime &value) {
    const QDateTime local = value.toLocalTime();
    if (local.time().msec() != 0)
        return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {

// The number written by n ASCII digits at p, or -1.
int digitsAt(const QChar *p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// The common shape of the engines' text, 'YYYY-MM-DD' or 'YYYY-MM-DD HH:MM[:SS[.fff...]]'
// without zone, read by hand (a regular expression costs more than the rest of a row);
// false for anything else, which the full grammar then reads.
bool parsePlainDateTime(const QString &text, QDateTime &out, LocalDateTimes *made) {
    const qsizetype n = text.size();
    if (n != 10 && n != 16 && n < 19)
        return false;
    const QChar *p = text.constData();
    if (p[4] != QLatin1Char('-') || p[7] != QLatin1Char('-'))
        return false;
    const int y = digitsAt(p, 4), mo = digitsAt(p + 5, 2), d = digitsAt(p + 8, 2);
    if (y < 0 || mo < 0 || d < 0)
        return false;
    const QDate date(y, mo, d);
    if (!date.isValid())
        return false;
    QTime time(0, 0);
    if (n > 10) {
        if ((p[10] != QLatin1Char(' ') && p[10] != QLatin1Char('T')) || p[13] != QLatin1Char(':'))
            return false;
        const int h = digitsAt(p + 11, 2), mi = digitsAt(p + 14, 2);
        int sec = 0, ms = 0;
        if (h < 0 || mi < 0)
            return false;
        if (n > 16) {
            if (p[16] != QLatin1Char(':') || (sec = digitsAt(p + 17, 2)) < 0)
                return false;
            if (n > 19) {
                if (p[19] != QLatin1Char('.') || n == 20)
                    return false;
                for (qsizetype i = 20; i < n; ++i) {
                    const char16_t c = p[i].unicode();
                    if (c < '0' || c > '9')
                        return false;
                    if (i < 23)
                        ms = ms * 10 + (c - '0');
                }
                for (qsizetype i = n; i < 23; ++i)
                    ms *= 10; // ".5" is 500 ms
            }
        }
        time = QTime(h, mi, sec, ms);
        if (!time.isValid())
            return false;
    }
    out = made ? made->make(date, time) : QDateTime(date, time);
    return true;
}

} // namespace

// The same local date-time as QDateTime(date, time) makes, made once per slot.
QDateTime LocalDateTimes::make(QDate date, QTime time) {
    const qint64 key = date.toJulianDay() * 86400000 + time.msecsSinceStartOfDay();
    if (!m_slots)
        m_slots = std::make_unique<Slot[]>(kSlots);
    // Days at midnight take consecutive slots; other times spread by their hash.
    const std::size_t index =
        time.msecsSinceStartOfDay() == 0 ? std::size_t(date.toJulianDay()) % kSlots : std::size_t(qHash(key)) % kSlots;
    Slot &slot = m_slots[index];
    if (slot.key != key) {
        slot.value = QDateTime(date, time);
        slot.key = key;
    }
    return slot.value;
}

// Reads 'YYYY-MM-DD', 'YYYY-MM-DD HH:MM[:SS[.fff...]]' (or with 'T'), optionally followed by
// a zone ('Z', '+hh', '+hhmm', '+hh:mm'), which is converted to local time.
bool parseDateTimeText(const QString &text, QDateTime &out, LocalDateTimes *made) {
    if (parsePlainDateTime(text, out, made))
        return true;
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d+))?)?)?"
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
        out = made ? made->make(date, time) : QDateTime(date, time);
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
