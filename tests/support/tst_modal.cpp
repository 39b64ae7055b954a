// The helpers that act inside modal loops (modal.h) end with the scope that declares them:
// one that saw no window never acts in a window a later test opens.
#include "tests/support/modal.h"

#include <QDialog>
#include <QtTest>

class TestModal : public QObject {
    Q_OBJECT
private slots:
    void actsOnTheNextModalWindow();
    void endsWithItsScope();
};

// A modal dialog's loop is entered and the helper closes it from inside.
void TestModal::actsOnTheNextModalWindow() {
    QDialog dialog;
    testsupport::WhenModal close([&](QWidget *w) { w->close(); });
    QTimer::singleShot(5000, &dialog, [&] { dialog.done(2); }); // never hang
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(close.acted());
}

// Helpers that saw no modal window are gone once their scope ends: a dialog shown later
// stays open until its own code closes it.
void TestModal::endsWithItsScope() {
    bool acted = false;
    {
        testsupport::WhenModal watch([&](QWidget *w) {
            acted = true;
            w->close();
        });
        testsupport::WhenReady ready([] { return QApplication::activeModalWidget() != nullptr; },
                                     [&] { acted = true; });
        testsupport::ModalCloser closer;
        QTest::qWait(100); // nothing modal shows
    }
    QDialog later;
    QTimer::singleShot(300, &later, [&] { later.done(7); });
    QCOMPARE(later.exec(), 7);
    QVERIFY(!acted);
}

QTEST_MAIN(TestModal)
#include "tst_modal.moc"
