// A lookup whose later rows fail while the user scrolls, on both engines: the error is
// reported once, the grid keeps the rows it has and reads no further, the dialog closes
// normally and serves the next lookup. Also a grid whose rows the host changes as it is
// read, and the modal loop when an exception escapes it.
#include "common/errors.h"
#include "common/guard.h"
#include "common/messages.h"
#include "common/variant.h"
#include "database/database.h"
#include "database/query.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/QueryModel.h"
#include "tests/support/messages.h"
#include "tests/support/testdb.h"

#include <QKeyEvent>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <map>

using testsupport::TestDb;

namespace {

const int kRows = 1000;  // rows of lk_many
const int kBadRow = 700; // the row whose value fails

// A statement whose row kBadRow fails only when the engine computes it (as the grid reads
// on): an integer overflow on SQLite, a division by zero on PostgreSQL. PostgreSQL computes
// rows as they are fetched only inside a transaction (a cursor held past its transaction
// is computed whole at once), so the host has one open there.
QString failingStatement(db::Engine engine) {
    return engine == db::Engine::SQLite
               ? QStringLiteral(
                     "SELECT n AS codigo, CASE WHEN n = %1 THEN abs(-9223372036854775807 - 1) ELSE n END AS valor "
                     "FROM lk_many")
                     .arg(kBadRow)
               : QStringLiteral("SELECT n AS codigo, CASE WHEN n = %1 THEN 1 / (n - %1) ELSE n END AS valor "
                                "FROM lk_many")
                     .arg(kBadRow);
}

// Queues key presses for the grid: they reach it through the event loop the dialog runs,
// as a user's keys do.
void queueKeys(QWidget *grid, Qt::Key key, Qt::KeyboardModifiers modifiers, int times) {
    for (int i = 0; i < times; ++i)
        QCoreApplication::postEvent(grid, new QKeyEvent(QEvent::KeyPress, key, modifiers));
}

} // namespace

class TstLookupFaults : public QObject {
    Q_OBJECT
    std::map<int, std::unique_ptr<TestDb>> m_dbs;
    std::unique_ptr<db::Database> m_database;
    QStringList m_errors;

    TestDb &prepare(db::Engine engine) {
        auto &t = m_dbs[int(engine)];
        if (!t) {
            t = TestDb::create(engine, false);
            t->exec(engine == db::Engine::SQLite
                        ? QStringLiteral("CREATE TABLE lk_many AS WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL "
                                         "SELECT n + 1 FROM c WHERE n < %1) SELECT n FROM c")
                              .arg(kRows)
                        : QStringLiteral("CREATE TABLE lk_many AS SELECT n FROM generate_series(1, %1) n").arg(kRows));
        }
        m_database.reset();
        m_database = t->adoptInto();
        m_errors.clear();
        return *t;
    }

private slots:
    void initTestCase() {
        app::setExceptionHandler([this](QObject *, const QString &m) { m_errors << m; });
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    }

    void cleanupTestCase() {
        delete F_PesquisaGlobal5;
        F_PesquisaGlobal5 = nullptr;
        m_database.reset();
        m_dbs.clear();
        app::clearExceptionHandler();
    }

    // The grid's own requests for more rows (as a view makes them from its event handling)
    // never throw: the first failure is reported once, once control is back in the event
    // loop, and the model has no more rows until it is opened again.
    void modelFailureReportedOnce_data() { testsupport::addEngineColumn(); }
    void modelFailureReportedOnce() {
        QFETCH(db::Engine, engine);
        TestDb &host = prepare(engine);
        if (engine == db::Engine::PostgreSQL)
            host.exec(QStringLiteral("BEGIN"));
        db::Query query(QStringLiteral("Data_Base"));
        query.setText(failingStatement(engine));
        lookup::QueryModel model(&query);
        model.open();
        int calls = 0;
        bool threw = false;
        try {
            while (model.canFetchMore(QModelIndex()) && ++calls < 100)
                model.fetchMore(QModelIndex());
        } catch (...) {
            threw = true;
        }
        QVERIFY(!threw);
        QVERIFY2(calls < 100, "the model kept asking for rows after the failure");
        const int rows = model.rowCount();
        QVERIFY2(rows > 0 && rows < kBadRow, qPrintable(QString::number(rows)));
        QVERIFY(!model.canFetchMore(QModelIndex()));
        model.fetchMore(QModelIndex()); // asked again anyway: nothing, and no second report
        // The failed read closed the query: none of its rows stays on show as if it were
        // the whole result, once control is back in the event loop.
        QVERIFY(!query.isOpen());
        QVERIFY(model.data(model.index(rows - 1, 0)).toString().isEmpty());

        QCoreApplication::sendPostedEvents();
        QCOMPARE(m_errors.size(), 1);
        QCOMPARE(model.rowCount(), 0);

        // Opened again the model reads on, and fails (and reports) again.
        query.setText(QStringLiteral("SELECT n FROM lk_many"));
        model.open();
        model.fetchAll();
        QCOMPARE(model.rowCount(), kRows);
        QVERIFY(!model.canFetchMore(QModelIndex()));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(m_errors.size(), 1);
        model.close();
        if (engine == db::Engine::PostgreSQL)
            host.exec(QStringLiteral("ROLLBACK"));
    }

    // The host adds a row that sorts among the first ones while a grid shows them, and the
    // user scrolls on: the grid ends with every row once, the new one first (on PostgreSQL
    // outside a transaction the grid starts again from the rows as they are now; SQLite
    // reads on in its one statement and the grid keeps what it showed).
    void gridScrolledAfterHostChange_data() { testsupport::addEngineColumn(); }
    void gridScrolledAfterHostChange() {
        QFETCH(db::Engine, engine);
        TestDb &host = prepare(engine);
        db::Query query(QStringLiteral("Data_Base"));
        query.setText(QStringLiteral("SELECT n AS codigo FROM lk_many ORDER BY n"));
        lookup::QueryModel model(&query);
        QTableView view;
        view.setModel(&model);
        view.resize(300, 200);
        view.show();
        model.open();
        QCoreApplication::processEvents();
        QVERIFY(model.rowCount() < kRows);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("1"));
        host.exec(QStringLiteral("INSERT INTO lk_many (n) VALUES (0)"));
        for (int i = 0; i < 100 && model.canFetchMore(QModelIndex()); ++i) {
            view.scrollToBottom();
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        QVERIFY(m_errors.isEmpty());
        QSet<QString> seen;
        for (int row = 0; row < model.rowCount(); ++row)
            seen.insert(model.data(model.index(row, 0)).toString());
        QCOMPARE(seen.size(), model.rowCount());
        if (engine == db::Engine::PostgreSQL) {
            QCOMPARE(model.rowCount(), kRows + 1);
            QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("0"));
            QCOMPARE(query.restarts(), 1);
        } else {
            QVERIFY(model.rowCount() >= kRows);
        }
        host.exec(QStringLiteral("DELETE FROM lk_many WHERE n = 0"));
    }

    // The user scrolls a lookup to its end while the dialog's loop runs; a row read on
    // fails (bad data, or the host's COMMIT ended the cursor of a lookup opened in its
    // transaction). The dialog stays usable: Cancel closes it, the error was shown once,
    // and the same dialog serves the next lookup.
    void scrollPastFailure_data() {
        QTest::addColumn<db::Engine>("engine");
        QTest::addColumn<bool>("hostCommits");
        const bool pg = !testsupport::postgresSkipped();
        QTest::newRow("sqlite: bad row") << db::Engine::SQLite << false;
        if (pg) {
            QTest::newRow("postgresql: bad row") << db::Engine::PostgreSQL << false;
            QTest::newRow("postgresql: host commits") << db::Engine::PostgreSQL << true;
        }
    }
    void scrollPastFailure() {
        QFETCH(db::Engine, engine);
        QFETCH(bool, hostCommits);
        TestDb &host = prepare(engine);
        TF_PesquisaGlobal5 *d = F_PesquisaGlobal5;
        testsupport::MessageRecorder boxes;
        if (engine == db::Engine::PostgreSQL)
            host.exec(QStringLiteral("BEGIN"));
        const QString sql =
            hostCommits ? QStringLiteral("SELECT n AS codigo, n AS valor FROM lk_many") : failingStatement(engine);

        int rowsAtEnd = -1;
        bool moreAtEnd = true;
        QObject during; // what is queued below goes with this test: the dialog outlives it
        auto c = connect(d, &lookup::TLookupForm::shownModal, &during, [&] {
            if (hostCommits)
                host.exec(QStringLiteral("COMMIT"));
            queueKeys(d->DBGrid1, Qt::Key_End, Qt::ControlModifier, 12);
            QTimer::singleShot(0, &during, [&] {
                rowsAtEnd = d->DataSource1->fetchedRows();
                moreAtEnd = d->DataSource1->canFetchMore(QModelIndex());
                d->reject();
            });
        });
        QVariant result;
        QString escaped;
        try {
            result = d->Open(sql, 1, 1, 1, pgSingle);
        } catch (const std::exception &e) {
            escaped = app::messageOf(e);
        }
        disconnect(c);
        QVERIFY2(escaped.isEmpty(), qPrintable(QStringLiteral("escaped the dialog: ") + escaped));
        QVERIFY(app::isNull(result));
        QVERIFY(!d->isVisible());
        QVERIFY(!d->isRunning());
        QVERIFY2(rowsAtEnd > 0 && rowsAtEnd < kRows, qPrintable(QString::number(rowsAtEnd)));
        QVERIFY(!moreAtEnd);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(m_errors.size() + boxes.boxes.size(), 1);

        // The same dialog runs the next lookup, and OK returns the current row.
        connect(
            d, &lookup::TLookupForm::shownModal, &during,
            [d, &during] {
                QCoreApplication::postEvent(d->DBGrid1, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
                QTimer::singleShot(0, &during, [d] { d->B_OKClick(); });
            },
            Qt::SingleShotConnection);
        QVariant next;
        try {
            next = d->Open(QStringLiteral("SELECT n AS codigo FROM lk_many WHERE n <= 5"), 1, 1, 1, pgSingle,
                           QStringLiteral("codigo"));
        } catch (const std::exception &e) {
            QFAIL(qPrintable(app::messageOf(e)));
        }
        QCOMPARE(app::toText(next), QStringLiteral("2"));
        d->done(QDialog::Rejected); // closed already: nothing to end
        QCOMPARE(m_errors.size() + boxes.boxes.size(), 1);
        if (engine == db::Engine::PostgreSQL && !hostCommits)
            host.exec(QStringLiteral("ROLLBACK"));
    }

    // An exception that escapes the dialog's loop (a handler outside the library's guard)
    // leaves the dialog closed and ready: no loop is left behind for done() to end.
    void loopResetWhenExceptionEscapes() {
        prepare(db::Engine::SQLite);
        TF_PesquisaGlobal5 *d = F_PesquisaGlobal5;
        class Thrower : public QObject {
        public:
            bool event(QEvent *e) override {
                if (e->type() == QEvent::User)
                    throw app::Error(QStringLiteral("unguarded"));
                return QObject::event(e);
            }
        };
        Thrower thrower;
        connect(
            d, &lookup::TLookupForm::shownModal, d,
            [&] { QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User)); }, Qt::SingleShotConnection);
        bool escaped = false;
        try {
            d->Open(QStringLiteral("SELECT n FROM lk_many"), 1, 1, 1, pgSingle);
        } catch (const app::Error &) {
            escaped = true;
        }
        QVERIFY(escaped);
        QVERIFY(!d->isVisible());
        QVERIFY(!d->isRunning());
        d->done(QDialog::Rejected);
        QVERIFY(!d->Query->isOpen());
    }
};

QTEST_MAIN(TstLookupFaults)
#include "tst_lookupfaults.moc"
