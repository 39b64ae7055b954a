// Text folded for searching: case and accents ignored, amounts kept as printed, and where
// each character's folded form begins (what a find needs to mark the characters it found).
#include "common/textfold.h"

#include <QtTest>

// Table-driven checks of app::foldText and app::appendFolded, which turn text into an upper-case,
// accent-free UTF-8 byte string. Qt Test runs each _data slot before the slot it is named after,
// then calls that slot once per row. One pair checks the folded bytes, the other the offset table
// that foldText can fill in along the way.
class TestTextFold : public QObject {
    Q_OBJECT
private slots:
    void folds_data();
    void folds();
    void starts_data();
    void starts();
};

void TestTextFold::folds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("accents and case") << QStringLiteral("Conta Contábil") << QStringLiteral("CONTA CONTABIL");
    QTest::newRow("cedilla and tilde") << QStringLiteral("Transferência ção ÃO")
                                       << QStringLiteral("TRANSFERENCIA CAO AO");
    QTest::newRow("accent as a mark of its own") << QStringLiteral("Cafe\u0301") << QStringLiteral("CAFE");
    QTest::newRow("full case mapping") << QStringLiteral("Straße") << QStringLiteral("STRASSE");
    QTest::newRow("amount as printed") << QStringLiteral("(1.400,00)") << QStringLiteral("(1.400,00)");
    QTest::newRow("no-break spaces of a grouping")
        << QStringLiteral("1\u00A0400,00 1\u202F400,00") << QStringLiteral("1 400,00 1 400,00");
    QTest::newRow("control characters") << QStringLiteral("a\tb\nc") << QStringLiteral("A B C");
    QTest::newRow("ligature") << QStringLiteral("\uFB01m") << QStringLiteral("FIM");
    QTest::newRow("ordinal") << QStringLiteral("Nº 7") << QStringLiteral("NO 7");
    QTest::newRow("greek") << QStringLiteral("Ωμέγα") << QStringLiteral("ΩΜΕΓΑ");
    QTest::newRow("beyond the first plane") << QStringLiteral("a\U0001F600b") << QStringLiteral("A\U0001F600B");
    // Built from a QChar because a literal cannot spell a lone surrogate; the unpaired half must
    // come out as U+FFFD.
    QTest::newRow("half a surrogate pair") << QString(QChar(0xD83D)) + QStringLiteral("x") << QStringLiteral("\uFFFDX");
}

// The folded form, and the same for the text upper-cased or lower-cased: case never counts.
void TestTextFold::folds() {
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(QString::fromUtf8(app::foldText(text)), folded);
    // For "Straße" the upper-cased text holds SS and the lower-cased one keeps ß, yet both must
    // fold to STRASSE.
    QCOMPARE(app::foldText(text.toLower()), app::foldText(text.toUpper()));
    // The lower-case x must survive as it is: appending neither clears nor folds what the buffer
    // already holds.
    QByteArray appended("x");
    app::appendFolded(appended, text);
    QCOMPARE(appended, "x" + folded.toUtf8());
}

void TestTextFold::starts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qsizetype>>("starts");
    QTest::newRow("one byte each") << QStringLiteral("Açúcar") << QList<qsizetype>{0, 1, 2, 3, 4, 5, 6};
    // Offsets count bytes of the folded UTF-8, indexed by UTF-16 unit: ß at 1 becomes SS, so b
    // starts at 3 and the end is 4.
    QTest::newRow("one to two") << QStringLiteral("aßb") << QList<qsizetype>{0, 1, 3, 4};
    QTest::newRow("a mark folds to nothing") << QStringLiteral("e\u0301x") << QList<qsizetype>{0, 1, 1, 2};
    // Both halves of the pair share offset 0, and its four UTF-8 bytes put the a at 4.
    QTest::newRow("a pair is one character") << QStringLiteral("\U0001F600a") << QList<qsizetype>{0, 0, 4, 5};
    QTest::newRow("empty") << QString() << QList<qsizetype>{0};
}

// Where each character's folded form begins, the end last.
void TestTextFold::starts() {
    QFETCH(QString, text);
    QFETCH(QList<qsizetype>, starts);
    std::vector<qsizetype> got;
    const QByteArray folded = app::foldText(text, got);
    // Asking for the offsets must not change the folded text.
    QCOMPARE(folded, app::foldText(text));
    QCOMPARE(QList<qsizetype>(got.begin(), got.end()), starts);
}

QTEST_MAIN(TestTextFold)
#include "tst_textfold.moc"
