// The numeric code edit, driven with keys and clicks under a Brazilian locale.
#include "common/errors.h"
#include "common/focusexit.h"
#include "common/guard.h"
#include "common/messages.h"
#include "lookup/NumEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPainter>
#include <QtTest>

// Drives two numeric fields in one shown window with real key and mouse events, and checks their
// text, caret, selection, beeps, callbacks and painted pixels. The window is built once and shared
// by the tests: e1 is the field under test, e2 the place its focus goes to. Before each test row,
// init clears e1's callbacks, range and text and moves the focus away. The decimals are not reset
// there, so a test that depends on them sets its own, mostly through prepare.
class TstNumEdit : public QObject {
    Q_OBJECT
    QWidget *window = nullptr;
    TNumEdit *e1 = nullptr;
    TNumEdit *e2 = nullptr;
    int beeps = 0;

    // Puts the focus in e1 and gives it text, caret and selection as typing would have.
    void prepare(int decimals, const QString &text, int cursor, int selStart, int selLen) {
        // The order matters. Lowering the decimals rounds the text, and entering the field
        // rewrites it to the fixed form ("12" becomes "12,00" with two decimals), so both come
        // before the text is set.
        e1->setDecimals(decimals);
        e1->setFocus();
        // A failed QVERIFY leaves only this helper: the calling test goes on, though it is already
        // marked as failed.
        QVERIFY(e1->hasFocus());
        e1->setText(text);
        // A selLen of 0 or more makes a selection and cursor is ignored; -1 places the caret
        // instead.
        if (selLen >= 0)
            e1->setSelection(selStart, selLen);
        else
            e1->setCursorPosition(cursor);
        // Zeroed last, so that a beep during the set-up is not counted against the keys under
        // test.
        beeps = 0;
    }

    // Ink columns and rows (darker than mid grey) of an image inside a rectangle.
    static QRect inkBox(const QImage &img, QRect within) {
        // A default QRect is null, and uniting with it gives the other rectangle, so the first
        // dark pixel starts the box. Without any dark pixel the box stays empty, which callers
        // test with isEmpty().
        QRect box;
        for (int y = within.top(); y <= within.bottom(); ++y)
            for (int x = within.left(); x <= within.right(); ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    box |= QRect(x, y, 1, 1);
        return box;
    }

private slots:
    void initTestCase() {
        // The expected texts rely on this locale's decimal comma and grouping full stop, so it is
        // set before the fields are built.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // The handler is set for the class, not for one field, so the counter takes the beeps of
        // both.
        TNumEdit::setBeepHandler([this] { ++beeps; });
        app::setMessageResponder([](const app::MessageRecord &) { return int(app::BtnOk); });
        window = new QWidget;
        auto *lay = new QHBoxLayout(window);
        e1 = new TNumEdit(window);
        e2 = new TNumEdit(window);
        lay->addWidget(e1);
        lay->addWidget(e2);
        window->show();
        window->activateWindow();
        // A widget has the keyboard focus only while its window is active; without this wait the
        // hasFocus() checks could fail.
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    // The fields are children of the window and are deleted with it.
    void cleanupTestCase() { delete window; }

    void init() {
        // The callbacks and the range go before the focus moves. A callback left by the previous
        // test may refer to that test's dead local variables or throw, and a range left over could
        // hold the focus in e1.
        e1->OnExit = nullptr;
        e1->OnOutOfRange = nullptr;
        e1->setMinValue(0);
        e1->setMaxValue(0);
        e2->setFocus();
        e1->setText(QString());
    }

    void textToValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("no digits") << "abc" << 0.0;
        QTest::newRow("grouped negative") << "-1.234,56" << -1234.56;
        QTest::newRow("letters and blanks") << "12 ab 3" << 123.0;
        // Only the second comma is dropped, not the digit behind it: 1, comma, 2, 3 reads as 1.23.
        QTest::newRow("second separator skipped") << "1,2,3" << 1.23;
        QTest::newRow("lone minus") << "-" << 0.0;
        QTest::newRow("minus not first") << "5-" << 5.0;
        QTest::newRow("currency text") << "R$ 1.500,00" << 1500.0;
    }
    void textToValue() {
        QFETCH(QString, text);
        QFETCH(double, value);
        // QCOMPARE allows doubles a small relative difference, so 1.23 need not match to the last
        // bit. The margin shrinks to nothing at zero, so the rows expecting 0 need exactly 0.
        QCOMPARE(TNumEdit::TextToValue(text), value);
    }

    // The key steps: (decimals, text, caret or selection) + keys -> text, caret, beeps.
    void keys_data() {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLen");   // -1: nothing selected
        QTest::addColumn<QString>("keys"); // '\b' is Backspace
        QTest::addColumn<QString>("expText");
        QTest::addColumn<int>("expCursor");
        QTest::addColumn<int>("expBeeps");

        QTest::newRow("minus makes negative, caret by its digit") << 0 << "15" << 1 << 0 << -1 << "-"
                                                                  << "-15" << 2 << 0;
        QTest::newRow("minus makes positive, caret by its digit") << 0 << "-15" << 2 << 0 << -1 << "-"
                                                                  << "15" << 1 << 0;
        // The caret cannot move left with the removed sign, so it stays at 0 instead of becoming
        // -1.
        QTest::newRow("minus at caret 0 still toggles") << 0 << "-15" << 0 << 0 << -1 << "-"
                                                        << "15" << 0 << 0;
        // Swallowed differs from refused: the text stays the same in both cases, but here there is
        // no beep.
        QTest::newRow("minus on zero is swallowed") << 0 << "0" << 1 << 0 << -1 << "-"
                                                    << "0" << 1 << 0;
        QTest::newRow("minus over whole selection, then 5") << 0 << "123" << 0 << 0 << 3 << "-5"
                                                            << "-5" << 2 << 0;
        QTest::newRow("empty field: minus then 5") << 0 << "" << 0 << 0 << -1 << "-5"
                                                   << "-5" << 2 << 0;
        // A digit here would give "7-15", so it is refused with a beep.
        QTest::newRow("nothing before the minus") << 0 << "-15" << 0 << 0 << -1 << "7"
                                                  << "-15" << 0 << 1;
        QTest::newRow("letter refused") << 0 << "12" << 2 << 0 << -1 << "a"
                                        << "12" << 2 << 1;
        QTest::newRow("no separator without decimals") << 0 << "12" << 2 << 0 << -1 << ",."
                                                       << "12" << 2 << 2;
        // The caret stands between 2 and 3. Typing 4 would give "1,243", one decimal too many, so
        // the final 3 drops out and the caret ends behind the 4.
        QTest::newRow("full decimals: digit pushes last out") << 2 << "1,23" << 3 << 0 << -1 << "4"
                                                              << "1,24" << 4 << 0;
        // At the end there is no later digit to push out, so the key is refused.
        QTest::newRow("full decimals: refused at the end") << 2 << "1,23" << 4 << 0 << -1 << "5"
                                                           << "1,23" << 4 << 1;
        QTest::newRow("full decimals: backspace at end") << 2 << "1,23" << 4 << 0 << -1 << "\b"
                                                         << "1,2" << 3 << 0;
        QTest::newRow("full decimals: backspace inside") << 2 << "1,23" << 3 << 0 << -1 << "\b"
                                                         << "1,3" << 2 << 0;
        QTest::newRow("separator jumps behind the existing one") << 2 << "12,34" << 1 << 0 << -1 << ","
                                                                 << "12,34" << 3 << 0;
        QTest::newRow("full stop jumps too") << 2 << "12,34" << 5 << 0 << -1 << "."
                                             << "12,34" << 3 << 0;
        // The comma behind the 1 gives "1,2345", which is cut to two decimals: "1,23".
        QTest::newRow("new separator cuts the text") << 2 << "12345" << 1 << 0 << -1 << ","
                                                     << "1,23" << 2 << 0;
        QTest::newRow("full stop types the comma") << 2 << "12" << 2 << 0 << -1 << ".5"
                                                   << "12,5" << 4 << 0;
        // The full stop types the comma, so "-1.23" gives "-1,23" and the 4 is refused at the end
        // (first beep). The comma then jumps back behind the existing one, 5 and 6 push the old
        // decimals out ("-1,52", then "-1,56"), and the 7 is refused (second beep).
        QTest::newRow("typing a number from scratch") << 2 << "" << 0 << 0 << -1 << "-1.234,567"
                                                      << "-1,56" << 5 << 2;
    }
    void keys() {
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(int, selStart);
        QFETCH(int, selLen);
        QFETCH(QString, keys);
        prepare(decimals, text, cursor, selStart, selLen);
        for (QChar c : keys) {
            if (c == QLatin1Char('\b'))
                QTest::keyClick(e1, Qt::Key_Backspace);
            else
                QTest::keyClick(e1, c.toLatin1());
        }
        // QTEST fetches the expected value from the named column itself, so these three columns
        // need no QFETCH.
        QTEST(e1->text(), "expText");
        QTEST(e1->cursorPosition(), "expCursor");
        QTEST(beeps, "expBeeps");
    }

    // Pasted text is not filtered; it reads by TextToValue.
    void paste_data() {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<double>("value");
        QTest::newRow("currency") << "R$ 1.500,00" << 1500.0;
        QTest::newRow("negative grouped") << "-1.234,56" << -1234.56;
        QTest::newRow("words") << "nota 12 de 3" << 123.0;
    }
    void paste() {
        QFETCH(QString, clip);
        QFETCH(double, value);
        // Selects the whole "99", so that the paste replaces it and the field holds the clipboard
        // text alone.
        prepare(2, "99", 0, 0, 2);
        QGuiApplication::clipboard()->setText(clip);
        QTest::keyClick(e1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e1->text(), clip);
        QCOMPARE(e1->Value(), value);
        QCOMPARE(beeps, 0);
    }

    // Entering normalises to the fixed form and selects it; a click that brings the focus
    // selects all, a click into the focused field places the caret.
    void focusAndClick() {
        e1->setDecimals(2);
        // Set while e2 has the focus, so the click below really enters the field and triggers the
        // normalising.
        e1->setText("12");
        QTest::mouseClick(e1, Qt::LeftButton, {}, QPoint(5, e1->height() / 2));
        QVERIFY(e1->hasFocus());
        QCOMPARE(e1->text(), QString("12,00"));
        QCOMPARE(e1->selectedText(), QString("12,00"));
        QTest::mouseClick(e1, Qt::LeftButton, {}, QPoint(e1->width() - 4, e1->height() / 2));
        QVERIFY(!e1->hasSelectedText());
        e1->setDecimals(0); // lowering the decimals rounds the text
        QCOMPARE(e1->text(), QString("12"));
    }

    // Leaving the field: out of range keeps the focus (text selected, OnOutOfRange, no OnExit).
    void range_data() {
        QTest::addColumn<double>("minV");
        QTest::addColumn<double>("maxV");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("passes");
        QTest::newRow("no range") << 0.0 << 0.0 << 12345.0 << true;
        QTest::newRow("below") << 1.0 << 100.0 << 0.0 << false;
        QTest::newRow("above") << 1.0 << 100.0 << 101.0 << false;
        QTest::newRow("lower bound") << 1.0 << 100.0 << 1.0 << true;
        QTest::newRow("upper bound") << 1.0 << 100.0 << 100.0 << true;
        // A minimum alone still makes a range: 5 meets the minimum but exceeds the maximum of 0.
        // Only the row with both bounds at 0 stands for no range.
        QTest::newRow("min without max") << 5.0 << 0.0 << 5.0 << false;
    }
    void range() {
        QFETCH(double, minV);
        QFETCH(double, maxV);
        QFETCH(double, value);
        QFETCH(bool, passes);
        int exits = 0, outs = 0;
        e1->OnExit = [&](TNumEdit &) { ++exits; };
        e1->OnOutOfRange = [&](TNumEdit &) { ++outs; };
        e1->setMinValue(minV);
        e1->setMaxValue(maxV);
        prepare(0, "", 0, 0, -1);
        e1->setValue(value);
        QTest::keyClick(window, Qt::Key_Tab); // the user leaves the field
        QCOMPARE(e2->hasFocus(), passes);
        QCOMPARE(e1->hasFocus(), !passes);
        QCOMPARE(exits, passes ? 1 : 0);
        QCOMPARE(outs, passes ? 0 : 1);
        if (!passes)
            QCOMPARE(e1->selectedText(), e1->text());

        // The same check in a caller's stack: a failure stops the caller silently.
        e1->OnOutOfRange = nullptr;
        // In the passing rows the Tab has moved the focus to e2, so e1 must be entered again. This
        // also zeroes the beeps, while exits still holds the first half's count and is reset
        // separately.
        prepare(0, "", 0, 0, -1);
        e1->setValue(value);
        exits = 0;
        bool stopped = false;
        try {
            app::takeFocusAway(window);
        } catch (const app::SilentAbort &) {
            stopped = true;
        }
        QCOMPARE(stopped, !passes);
        QCOMPARE(e1->hasFocus(), !passes);
        // With no OnOutOfRange set, a refused value is signalled by one beep.
        QCOMPARE(beeps, passes ? 0 : 1);
        QCOMPARE(exits, passes ? 1 : 0);
    }

    // A validation thrown by OnExit stops a caller that takes the focus away; from a real
    // focus-out it goes through the guard to the exception handler.
    void exitValidation() {
        QStringList shown;
        app::setExceptionHandler([&](QObject *, const QString &m) { shown << m; });
        e1->OnExit = [](TNumEdit &e) {
            if (e.Value() == 0)
                throw app::Error("Código inválido");
        };
        // With the range at 0 and 0 the value 0 passes the range check, so only OnExit can object.
        prepare(0, "0", 1, 0, -1);
        QVERIFY_THROWS_EXCEPTION(app::Error, app::takeFocusAway(window));
        QVERIFY(e1->hasFocus());
        QTest::keyClick(window, Qt::Key_Tab);
        // Exactly one message: the error thrown to the direct caller above did not also reach the
        // handler.
        QCOMPARE(shown, QStringList{"Código inválido"});
        // The handler refers to the local list and must not outlive it.
        app::clearExceptionHandler();
    }

    // Unfocused, 1234567 paints as 1.234.567, right-aligned; focused, the text is 1234567.
    // A disabled field paints grey.
    void painting() {
        QFont f("Arial", 10);
        e1->setFont(f);
        e1->setDecimals(0);
        e1->setValue(1234567);
        QCOMPARE(e1->text(), QString("1234567"));
        QCOMPARE(e1->displayText(), QString("1.234.567"));
        e1->resize(160, e1->sizeHint().height());
        const QImage img = e1->grab().toImage();
        // Leaves out a border of three pixels, so that the frame is not taken for ink.
        const QRect inside = img.rect().adjusted(3, 3, -3, -3);
        const QRect ink = inkBox(img, inside);
        QVERIFY(!ink.isEmpty());

        // The ink of the grouped text drawn alone, in the same font.
        auto inkWidth = [&](const QString &s) {
            QImage ref(300, 40, QImage::Format_RGB32);
            ref.fill(Qt::white);
            QPainter p(&ref);
            p.setFont(f);
            p.setPen(Qt::black);
            p.drawText(QPoint(10, 30), s);
            p.end();
            return inkBox(ref, ref.rect()).width();
        };
        QVERIFY(qAbs(ink.width() - inkWidth("1.234.567")) <= 1);
        // Proves that the check above can tell the two forms apart: the grouping full stops must
        // change the width by more than its tolerance of one pixel.
        QVERIFY(qAbs(ink.width() - inkWidth("1234567")) > 3);
        QVERIFY(inside.right() - ink.right() < 8); // right-aligned
        QVERIFY(ink.left() > img.width() / 3);

        e1->setShowSeparator(false);
        QVERIFY(qAbs(inkBox(e1->grab().toImage(), inside).width() - inkWidth("1234567")) <= 1);
        // Put back by hand, since init does not reset it; the same goes for the enabled state
        // below.
        e1->setShowSeparator(true);

        e1->setEnabled(false);
        const QImage grey = e1->grab().toImage();
        const QRect greyInk = inkBox(grey, inside);
        // Starting from white, a field painted without any ink stays at grey 255 and fails the
        // check for less than 200.
        QColor darkest = Qt::white;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (qGray(grey.pixel(x, y)) < qGray(darkest.rgb()))
                    darkest = grey.pixelColor(x, y);
        QVERIFY2(qGray(darkest.rgb()) > 60, qPrintable(darkest.name())); // no black ink
        QVERIFY(qGray(darkest.rgb()) < 200);                             // but visible
        Q_UNUSED(greyInk);
        // A disabled widget cannot take the focus, so this comes before setFocus.
        e1->setEnabled(true);

        e1->setFocus();
        QCOMPARE(e1->text(), QString("1234567"));
    }
};

QTEST_MAIN(TstNumEdit)
#include "tst_numedit.moc"
