// Date-times as the engines write them, read into local date-times: the plain shapes read
// by hand and the others (blanks, zones) by the full grammar give what they always gave.
#include "database/backend.h"

#include <QtTest>
#include <ctime>

class TestDateTimeText : public QObject {
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void madeOnceAreTheSame();
};

void TestDateTimeText::reads_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QDateTime>("expected");
    auto local = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
    };
    QTest::newRow("date and time") << "2026-11-30 18:00:00" << true << local(2026, 11, 30, 18);
    QTest::newRow("date only") << "2026-11-30" << true << local(2026, 11, 30);
    QTest::newRow("no seconds") << "2026-11-30 18:05" << true << local(2026, 11, 30, 18, 5);
    QTest::newRow("T separator") << "2026-11-30T18:05:07" << true << local(2026, 11, 30, 18, 5, 7);
    QTest::newRow("tenths") << "2026-11-30 18:05:07.5" << true << local(2026, 11, 30, 18, 5, 7, 500);
    QTest::newRow("milliseconds") << "2026-11-30 18:05:07.123" << true << local(2026, 11, 30, 18, 5, 7, 123);
    QTest::newRow("microseconds") << "2026-11-30 18:05:07.123456" << true << local(2026, 11, 30, 18, 5, 7, 123);
    QTest::newRow("leap day") << "2024-02-29 00:00:00" << true << local(2024, 2, 29);
    QTest::newRow("blanks around") << "  2026-11-30 18:00:00 " << true << local(2026, 11, 30, 18);
    QTest::newRow("UTC") << "2026-11-30 18:00:00Z" << true
                         << QDateTime(QDate(2026, 11, 30), QTime(18, 0), Qt::UTC).toLocalTime();
    QTest::newRow("offset") << "2026-11-30 18:00:00-03:00" << true
                            << QDateTime(QDate(2026, 11, 30), QTime(18, 0), Qt::OffsetFromUTC, -3 * 3600).toLocalTime();
    QTest::newRow("offset after fraction")
        << "2026-11-30 18:00:00.250+0130" << true
        << QDateTime(QDate(2026, 11, 30), QTime(18, 0, 0, 250), Qt::OffsetFromUTC, 5400).toLocalTime();
    QTest::newRow("no day 30 in February") << "2026-02-30" << false << QDateTime();
    QTest::newRow("hour 24") << "2026-11-30 24:00:00" << false << QDateTime();
    QTest::newRow("second 60") << "2026-11-30 23:59:60" << false << QDateTime();
    QTest::newRow("point without digits") << "2026-11-30 18:00:00." << false << QDateTime();
    QTest::newRow("letters") << "2026-1a-30" << false << QDateTime();
    QTest::newRow("short year") << "26-11-30" << false << QDateTime();
    QTest::newRow("half a time") << "2026-11-30 18" << false << QDateTime();
    QTest::newRow("slashes") << "30/11/2026" << false << QDateTime();
    QTest::newRow("empty") << "" << false << QDateTime();
}

// Valid texts give the local date-time of that instant, with its zone kept as Qt gives it; invalid ones
// leave the output alone and say so.
void TestDateTimeText::reads() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QDateTime, expected);
    QDateTime out(QDate(1999, 1, 1), QTime(1, 2));
    const QDateTime before = out;
    QCOMPARE(db::parseDateTimeText(text, out), valid);
    if (!valid) {
        QCOMPARE(out, before);
        return;
    }
    QCOMPARE(out, expected);
    QCOMPARE(out.timeSpec(), Qt::LocalTime);
    QCOMPARE(out.date(), expected.date());
    QCOMPARE(out.time(), expected.time());

    // The same through a cursor's made date-times, the first time and again.
    db::LocalDateTimes made;
    for (int i = 0; i < 2; ++i) {
        QDateTime again;
        QVERIFY(db::parseDateTimeText(text, again, &made));
        QCOMPARE(again, expected);
        QCOMPARE(again.timeSpec(), Qt::LocalTime);
        QCOMPARE(again.time(), expected.time());
    }
}

// A cursor's date-times are the ones Qt makes, whatever their order: days that share a slot
// (2048 days apart), times of day, and days of a zone with daylight-saving changes (a
// midnight that does not exist in Sao Paulo in 2018), read in turn through one cache.
void TestDateTimeText::madeOnceAreTheSame() {
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    QStringList texts;
    for (const QDate d : {QDate(2018, 11, 4), QDate(2018, 11, 4).addDays(2048), QDate(2019, 2, 16), QDate(2024, 2, 29),
                          QDate(2024, 2, 29).addDays(-2048), QDate(1970, 1, 1)})
        for (const char *time : {"00:00:00", "00:30:00", "13:45:10.250", "23:59:59"})
            texts << d.toString(Qt::ISODate) + QLatin1Char(' ') + QLatin1String(time);
    db::LocalDateTimes made;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < texts.size(); ++i) {
            const QString &text = texts[(i * 7 + round) % texts.size()];
            QDateTime fresh, cached;
            QVERIFY(db::parseDateTimeText(text, fresh));
            QVERIFY(db::parseDateTimeText(text, cached, &made));
            QCOMPARE(cached, fresh);
            QCOMPARE(cached.date(), fresh.date());
            QCOMPARE(cached.time(), fresh.time());
            QCOMPARE(cached.offsetFromUtc(), fresh.offsetFromUtc());
        }
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

QTEST_GUILESS_MAIN(TestDateTimeText)
#include "tst_datetimetext.moc"
