// The lookup dialogs over a small table, on both engines, driven with keys and clicks
// while their modal loop runs.
#include "common/errors.h"
#include "common/guard.h"
#include "common/messages.h"
#include "common/variant.h"
#include "database/database.h"
#include "database/query.h"
#include "hostdb/connection.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "lookup/QueryModel.h"
#include "tests/support/testdb.h"
#include "widgets/celltips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>
#include <map>

using testsupport::TestDb;

namespace {

// The fixture: codes, names (accents, a quote, a backslash, a null) and an active flag.
struct Item {
    int codigo;
    // UTF-8 text. A null pointer stands for an SQL NULL: init() binds a null QVariant for it, so
    // row 7 has no name at all rather than an empty one.
    const char *nome;
    int ativo;
};
// The expected results below are counted from these rows: "banco" is in the names of codes 1, 2
// and 6, "itaú" only in 2, "caixa" only in 3, and codes 3 and 6 are the inactive ones. A row added
// here can turn a single hit, which closes a dialog, into several, which leave it open.
const Item kRows[] = {
    {1, "Banco Do Brasil", 1}, {2, "Banco Itaú", 1},   {3, "Caixa Econômica", 0},
    {4, "Ação Social", 1},     {5, "O'Brien Ltda", 1}, {6, "Banco Inativo", 0},
    {7, nullptr, 1},           {8, "ÉDEN ÁGUAS", 1},   {9, "Pasta C:\\Dados", 1},
};
// The field order matters to the callers. Open() counts fields from one (1 codigo, 2 nome, 3
// ativo), while the grid columns and columnValues() count the same fields from zero.
const QString kItems = QStringLiteral("SELECT codigo, nome, ativo FROM lk_item");

// Runs open() with the dialog's modal loop driven by drive() once the window is shown; a
// window that drive() leaves open is cancelled.
template <class Open>
auto driven(lookup::TLookupForm *dialog, std::function<void()> drive, Open open) {
    bool shown = false;
    // Connected before open() is called, because open() blocks in the modal loop and the signal
    // comes from inside it. The lambda holds references to this call's locals, so the connection
    // has to be gone before the function returns; otherwise the next lookup on the same long-lived
    // dialog would run it again.
    auto c = QObject::connect(dialog, &lookup::TLookupForm::shownModal, dialog, [&] {
        shown = true;
        // An empty function is accepted: reportCancelAndFailure() passes {} for a lookup that has
        // nothing to drive.
        if (drive)
            drive();
        // drive() may already have closed the dialog by accepting a row, and that result must
        // stand. Only a dialog still on show is rejected, since open() would otherwise wait for
        // ever.
        if (dialog->isVisible())
            dialog->reject();
    });
    // The type follows the dialog: a QVariant from most of them, an optional list of texts from
    // the report one.
    auto result = open();
    QObject::disconnect(c);
    return result;
}

// Text of a lookup's result value.
QString text(const QVariant &v) { return app::isNull(v) ? QStringLiteral("<null>") : app::toText(v); }

// Types text into a widget key by key (accented letters too).
void typeText(QWidget *w, const QString &text) {
    // The key code comes from the upper-case letter and the text carries the character as written:
    // "ú" goes out as key U+00DA with the text "ú". The text is what a line edit inserts, so case
    // and accents survive although no Shift is sent.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

// Counts lines, not occurrences: a line that holds the text twice adds one.
int countContaining(const QStringList &lines, const QString &s) {
    int n = 0;
    for (const QString &l : lines)
        n += l.contains(s) ? 1 : 0;
    return n;
}

// Condition lines of a query text.
int conditions(const QStringList &lines) {
    // Only lines that begin with "WHERE " in capitals count, which is the form searchLine()
    // produces. The statements passed to the dialogs checked this way have no such line of their
    // own, so the count is 0 before a search and 1 after any number of them.
    int n = 0;
    for (const QString &l : lines)
        n += l.startsWith(QLatin1String("WHERE ")) ? 1 : 0;
    return n;
}

// Presses four pixels inside the left edge of the title, at half its height. The position is
// relative to the viewport, so it follows horizontal scrolling.
void clickTitle(QTableView *grid, int column) {
    QHeaderView *h = grid->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(column) + 4, h->height() / 2));
}

// A click on a row's cell (away from any check box), making it the current row.
void clickRow(QTableView *grid, int row, int column) {
    // Aims three pixels inside the right edge of the cell. visualRect() gives viewport
    // coordinates, so the row has to be scrolled into view for the click to land on it.
    const QRect r = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 3, r.center().y()));
}

// Takes the field counted from zero and covers just the rows read so far. Callers that need the
// whole result call fetchAll() on the model first.
QStringList columnValues(lookup::QueryModel *m, int field) {
    QStringList out;
    for (int r = 0; r < m->fetchedRows(); ++r)
        out << m->displayText(r, field);
    return out;
}

} // namespace

// Qt Test runs each test function once per row of the global table from initTestCase_data(), and
// within that once per row of its own data, with init() before and cleanup() after. The engines
// therefore alternate from function to function, which is why the host databases are kept in a map
// and not rebuilt. The dialogs live for the whole run, so whatever one test leaves in their fields
// is still there for the next.
class TstLookups : public QObject {
    Q_OBJECT
    std::map<QByteArray, std::unique_ptr<TestDb>> m_dbs;
    // The adopted connection the dialogs work on. It is released before another host is adopted
    // and before the hosts in m_dbs are destroyed.
    std::unique_ptr<db::Database> m_database;
    // Key in m_dbs of the host now adopted; empty until the first init().
    QByteArray m_current;
    db::Engine m_engine = db::Engine::SQLite;
    // Texts of the message boxes raised during the current test row, in order.
    QStringList m_boxes;
    // Errors that reached the exception handler during the current test row. cleanup() fails the
    // row if any is left, so a test that provokes an error has to check it and then empty the
    // list.
    QStringList m_errors;

    // Valid only after init() has set m_current: for an unknown key the map's operator[] would
    // insert a null pointer, and this would dereference it.
    TestDb &testDb() { return *m_dbs[m_current]; }
    db::Engine engine() const { return m_engine; }

private slots:
    // The _data function of initTestCase fills Qt Test's global table. Its engine and session
    // columns are what init() reads with QFETCH_GLOBAL.
    void initTestCase_data() { testsupport::addEngineColumn(true); }

    void initTestCase() {
        // Answers each message box with OK at once and records its text, so a box raised inside a
        // modal loop does not wait for a person and the test can check its wording afterwards.
        app::setMessageResponder([this](const app::MessageRecord &r) {
            m_boxes << r.text;
            return int(app::BtnOk);
        });
        app::setExceptionHandler([this](QObject *, const QString &m) { m_errors << m; });
        F_PesquisaGlobal = new TF_PesquisaGlobal;
        F_PesquisaGlobal2 = new TF_PesquisaGlobal2;
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
        F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report;
    }

    // The order counts: the dialogs and the queries they own go first, then the adopted database,
    // then the hosts it came from. The two handlers capture this object and are removed last, so
    // that anything reported during the teardown still finds them.
    void cleanupTestCase() {
        delete F_PesquisaGlobal;
        delete F_PesquisaGlobal2;
        delete F_PesquisaGlobal5;
        delete F_PesquisaGlobal5Report;
        m_database.reset();
        m_dbs.clear();
        app::clearExceptionHandler();
        app::clearMessageResponder();
    }

    // One host database per engine and session, with the fixture table; "Data_Base" adopts
    // the one of the current row.
    void init() {
        QFETCH_GLOBAL(db::Engine, engine);
        QFETCH_GLOBAL(testsupport::Session, session);
        // The session number is part of the key, so the same engine under two sessions gets two
        // separate host databases, each with its own lk_item.
        const QByteArray key = db::engineName(engine).toLatin1() + QByteArray::number(int(session));
        auto &t = m_dbs[key];
        // Built on first use and shared by all later tests with the same key. The tests must
        // therefore leave lk_item as they found it; pesquisa5Search() checks the row count after
        // each search.
        if (!t) {
            t = TestDb::create(engine, false, session);
            t->exec(QStringLiteral("CREATE TABLE lk_item (codigo INTEGER, nome VARCHAR(60), ativo INTEGER)"));
            // Values are bound, not written into the statement, so the quote in O'Brien and the
            // backslash in row 9 reach the table unchanged.
            for (const Item &row : kRows)
                t->connection().exec(
                    QStringLiteral("INSERT INTO lk_item VALUES ($1, $2, $3)"),
                    {row.codigo, row.nome ? QVariant(QString::fromUtf8(row.nome)) : QVariant(), row.ativo});
        }
        // Adopting again is needed only when the engine or session changes. The old database is
        // reset before adoptInto() so that two are never adopted at once, and m_current and
        // m_engine change with it because testDb() and engine() answer from them.
        if (m_current != key) {
            m_database.reset();
            m_current = key;
            m_engine = engine;
            m_database = t->adoptInto();
        }
        m_boxes.clear();
        m_errors.clear();
    }

    // Turns an unexpected error into a failure of the row that caused it, even where the test body
    // did not look at m_errors.
    void cleanup() { QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(" | "))); }

    // --- the search text, without a database --------------------------------------------

    // The condition line names the parameter; the word travels only as its value.
    void searchLine_data() {
        // The number is cast to lookup::CaseMode: 0 compares in upper case, 1 in lower case, 2
        // exactly as typed. Each row gives the expected line and bound value for both engines, and
        // searchLine() picks the pair of the engine it runs on.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("sqliteValue");
        QTest::addColumn<QString>("postgresql");
        QTest::addColumn<QString>("postgresqlValue");
        // clang-format off
        QTest::newRow("upper contains, accents converted")
            << 0 << "Contendo" << " ação " << R"(WHERE mb_upper("Descrição") LIKE :Palavra)" << "%AÇÃO%"
            << R"(WHERE UPPER(CAST("Descrição" AS TEXT)) LIKE :Palavra ESCAPE '')" << "%AÇÃO%";
        // The word is lowered together with its accent and gets a wildcard only at its end: "ÉDEN"
        // becomes "éden%". The empty ESCAPE on PostgreSQL turns off the backslash's default role
        // as escape character in LIKE.
        QTest::newRow("lower starts")
            << 1 << "Iniciado" << "ÉDEN" << R"(WHERE mb_lower("Descrição") LIKE :Palavra)" << "éden%"
            << R"(WHERE LOWER(CAST("Descrição" AS TEXT)) LIKE :Palavra ESCAPE '')" << "éden%";
        // A comparison with = adds no wildcards and needs no ESCAPE clause. The word only changes
        // case, so its quotes and backslash sit in the bound value as plain characters and cannot
        // end a literal.
        QTest::newRow("quotes and backslashes stay in the value")
            << 0 << "=" << "x\\' OR '1'='1" << R"(WHERE mb_upper("Descrição") = :Palavra)" << "X\\' OR '1'='1"
            << R"(WHERE UPPER(CAST("Descrição" AS TEXT)) = :Palavra)" << "X\\' OR '1'='1";
        // SQLite's LIKE ignores the case of ASCII letters, so the exact mode uses GLOB there and
        // the pattern has to be translated. For "a_b*" the one-character wildcard _ becomes ?, the
        // typed * is bracketed to stay literal, and a leading * stands for "ends with": "*a?b[*]".
        // PostgreSQL's LIKE is case-sensitive already, so the word only gets a % in front.
        QTest::newRow("exact ends: case-sensitive everywhere")
            << 2 << "Finalizado" << "a_b*" << R"(WHERE "Descrição" GLOB :Palavra)" << "*a?b[*]"
            << R"(WHERE CAST("Descrição" AS TEXT) LIKE :Palavra ESCAPE '')" << "%a_b*";
        // With no case to convert, the column is compared without a cast or a function, and the
        // line is the same on both engines.
        QTest::newRow("exact comparison keeps the column")
            << 2 << ">=" << "10" << R"(WHERE "Descrição" >= :Palavra)" << "10" << R"(WHERE "Descrição" >= :Palavra)"
            << "10";
        // clang-format on
    }
    void searchLine() {
        QFETCH(int, mode);
        QFETCH(QString, op);
        QFETCH(QString, word);
        const lookup::SearchCondition c =
            lookup::searchLine(db::Dialect(engine()), QStringLiteral("Descrição"), op, word, lookup::CaseMode(mode));
        // QTEST compares with the named column of the current data row, so the engine decides
        // which pair of expectations applies.
        const bool lite = engine() == db::Engine::SQLite;
        QTEST(c.line, lite ? "sqlite" : "postgresql");
        QTEST(c.value, lite ? "sqliteValue" : "postgresqlValue");
        // A quote inside an identifier is doubled and the whole is put in quotes: a"b gives
        // "a""b".
        QCOMPARE(db::Dialect::quoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    }

    // --- TF_PesquisaGlobal5 -----------------------------------------------------------------

    // A search from the word field (Enter): one row accepts at once, several leave the
    // focus in the word with the grid on the first row, none moves the focus to the grid.
    void pesquisa5Search_data() {
        // The rows and focus columns are checked only where the result is <null>, that is where
        // the dialog stayed open until Escape. The rows with a single hit fill them with 0 and an
        // empty text.
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("result"); // the returned code, or <null>
        QTest::addColumn<int>("rows");       // rows left in the grid when it stays open
        QTest::addColumn<QString>("focus");  // where the focus is then
        QTest::newRow("one hit closes") << "itaú" << 0 << "Contendo"
                                        << "nome"
                                        << "2" << 0 << "";
        // Upper case on both sides finds codes 1, 2 and 6. The dialog cannot choose between three
        // rows, so it stays open.
        QTest::newRow("several stay on the first row") << "banco" << 0 << "Contendo"
                                                       << "nome"
                                                       << "<null>" << 3 << "Word_Search";
        QTest::newRow("none: empty grid") << "zzz" << 0 << "Contendo"
                                          << "nome"
                                          << "<null>" << 0 << "DBGrid1";
        // Needs a lower-case conversion that knows accents: the word becomes "éden á" and has to
        // match the stored "ÉDEN ÁGUAS". A conversion of ASCII letters alone would miss it.
        QTest::newRow("lower case, accents in the column") << "Éden á" << 1 << "Iniciado"
                                                           << "nome"
                                                           << "8" << 0 << "";
        QTest::newRow("lower case, accents in the word") << "AÇÃO" << 1 << "Iniciado"
                                                         << "nome"
                                                         << "4" << 0 << "";
        QTest::newRow("identical is case-sensitive") << "banco" << 2 << "Contendo"
                                                     << "nome"
                                                     << "<null>" << 0 << "DBGrid1";
        QTest::newRow("identical as typed") << "Banco I" << 2 << "Iniciado"
                                            << "nome"
                                            << "<null>" << 2 << "Word_Search";
        QTest::newRow("quote in the word") << "o'brien" << 0 << "Contendo"
                                           << "nome"
                                           << "5" << 0 << "";
        QTest::newRow("injection finds nothing") << "x' OR '1'='1" << 0 << "Contendo"
                                                 << "nome"
                                                 << "<null>" << 0 << "DBGrid1";
        // If this word ever became part of the statement, the DELETE could empty the fixture. The
        // count of lk_item taken after the lookup would show it.
        QTest::newRow("backslash and quote stay text") << "\\'; DELETE FROM lk_item; --" << 0 << "Contendo"
                                                       << "nome"
                                                       << "<null>" << 0 << "DBGrid1";
        // The stored name is "Pasta C:\Dados". If LIKE treated the backslash as an escape, the
        // pattern would look for "C:DADOS" and find nothing.
        QTest::newRow("backslash searched literally") << "c:\\dados" << 0 << "Contendo"
                                                      << "nome"
                                                      << "9" << 0 << "";
        // On PostgreSQL a LIKE pattern that ends in its escape character is an error. The expected
        // outcome is an ordinary search without hits, and cleanup() would fail on any error
        // reported instead.
        QTest::newRow("backslash at the end") << "o\\" << 2 << "Finalizado"
                                              << "nome"
                                              << "<null>" << 0 << "DBGrid1";
        QTest::newRow("number column, equal") << "3" << 0 << "="
                                              << "codigo"
                                              << "3" << 0 << "";
        QTest::newRow("ends with") << "social" << 0 << "Finalizado"
                                   << "nome"
                                   << "4" << 0 << "";
    }
    void pesquisa5Search() {
        QFETCH(QString, word);
        QFETCH(int, mode);
        QFETCH(QString, op);
        QFETCH(QString, column);
        QFETCH(int, rows);
        QFETCH(QString, focus);
        TF_PesquisaGlobal5 *d = F_PesquisaGlobal5;
        // Values the dialog cannot produce, so a lambda that never got that far shows up. The row
        // starts at -2 because -1 is a real answer: a grid without a current row.
        int seenRows = -1, seenRow = -2;
        QString seenFocus;
        QStringList lines;
        const QVariant v = driven(
            d,
            [&] {
                // The order of the array is the meaning of the mode column: 0 upper case, 1 lower
                // case, 2 identical.
                QRadioButton *radio[] = {d->RadioMaiuscula, d->RadioMinuscula, d->RadioIdentico};
                QTest::mouseClick(radio[mode], Qt::LeftButton);
                d->ComboBox1->setCurrentText(column);
                d->ComboBox2->setCurrentText(op);
                // Selecting everything makes the first typed letter replace the text an earlier
                // lookup may have left in the field.
                d->Word_Search->setFocus();
                d->Word_Search->selectAll();
                typeText(d->Word_Search, word);
                QTest::keyClick(d->Word_Search, Qt::Key_Return);
                // A single hit has accepted the row and closed the dialog by now, so there is no
                // open grid or query left to look at.
                if (!d->isVisible())
                    return;
                // Text, current row, row count and focus are read before the Escape below, because
                // the query is closed once the dialog ends. The current row is taken before
                // fetchAll(), so it is the one the search itself left.
                lines = d->Query->sql();
                seenRow = d->DBGrid1->currentIndex().row();
                d->DataSource1->fetchAll();
                seenRows = d->DataSource1->fetchedRows();
                seenFocus = d->focusWidget() ? d->focusWidget()->objectName() : QString();
                QTest::keyClick(d->DBGrid1, Qt::Key_Escape);
            },
            [&] { return d->Open(kItems, 1, 2, 3, pgWordSearch); });
        QTEST(text(v), "result");
        QVERIFY(!d->isVisible());
        QVERIFY(!d->Query->isOpen());
        QCOMPARE(testDb().scalar(QStringLiteral("SELECT COUNT(*) FROM lk_item")).toInt(), int(std::size(kRows)));
        // Only a lookup that stayed open filled in the values below; after a single hit they still
        // hold their starting values.
        if (text(v) == QLatin1String("<null>")) {
            QCOMPARE(seenRows, rows);
            QCOMPARE(seenRow, rows > 0 ? 0 : -1);
            QCOMPARE(seenFocus, focus);
            QCOMPARE(conditions(lines), 1);
        }
        QCOMPARE(m_errors, QStringList());
    }

    // A NUL character in the word (pasted) is refused with a readable message before anything
    // reaches the database; the next search works.
    void pesquisa5WordWithNul() {
        TF_PesquisaGlobal5 *d = F_PesquisaGlobal5;
        QStringList refused;
        const QVariant v = driven(
            d,
            [&] {
                d->RadioMaiuscula->setChecked(true);
                d->ComboBox1->setCurrentText(QStringLiteral("nome"));
                d->ComboBox2->setCurrentText(QStringLiteral("Contendo"));
                d->Word_Search->setText(QStringLiteral("ita") + QChar(0) + QStringLiteral("ú"));
                QTest::keyClick(d->Word_Search, Qt::Key_Return);
                // The refusal is moved aside and the list emptied, so that cleanup() sees only
                // errors of the second search. That search has one hit, "Banco Itaú", and closes
                // the dialog with code 2.
                refused = m_errors;
                m_errors.clear();
                d->Word_Search->setText(QStringLiteral("itaú"));
                QTest::keyClick(d->Word_Search, Qt::Key_Return);
            },
            [&] { return d->Open(kItems, 1, 2, 3, pgWordSearch); });
        QCOMPARE(refused, QStringList{db::invalidTextText()});
        QCOMPARE(text(v), QStringLiteral("2"));
    }

    // Two searches leave one condition line; a title click keeps the filter and sorts
    // ascending, again ascending on a second click; OK returns the current row.
    void pesquisa5LinesAndSort() {
        TF_PesquisaGlobal5 *d = F_PesquisaGlobal5;
        QStringList afterTwo, afterSort;
        QString valueAfterTwo, valueAfterSort;
        QStringList sorted, sortedAgain;
        const QVariant v = driven(
            d,
            [&] {
                // Runs "o" and then "an" as searches. The second finds the three Banco names, so
                // the dialog stays open for the title clicks.
                d->RadioMaiuscula->setChecked(true);
                d->ComboBox2->setCurrentText(QStringLiteral("Contendo"));
                d->Word_Search->setText(QStringLiteral("o"));
                QTest::keyClick(d->DBGrid1, Qt::Key_F3); // several: stopped silently
                d->Word_Search->setText(QStringLiteral("an"));
                QTest::keyClick(d->DBGrid1, Qt::Key_F3);
                afterTwo = d->Query->sql();
                valueAfterTwo = d->Query->param(lookup::kSearchParam).value().toString();
                clickTitle(d->DBGrid1, 1);
                d->DataSource1->fetchAll();
                sorted = columnValues(d->DataSource1, 1);
                clickTitle(d->DBGrid1, 1);
                d->DataSource1->fetchAll();
                sortedAgain = columnValues(d->DataSource1, 1);
                afterSort = d->Query->sql();
                valueAfterSort = d->Query->param(lookup::kSearchParam).value().toString();
                // The sort leaves Do Brasil, Inativo, Itaú. Down moves from the first row to the
                // second and Return accepts it, which gives code 6.
                QTest::keyClick(d->DBGrid1, Qt::Key_Down);
                QTest::keyClick(d->DBGrid1, Qt::Key_Return);
            },
            [&] { return d->Open(kItems, 1, 2, 3, pgWordSearch, QStringLiteral("codigo")); });
        // The second search has to replace the line of the first. If it were added, both counts
        // would be 2 and the grid would show only names that match both words.
        QCOMPARE(countContaining(afterTwo, lookup::kWhereMarker), 1);
        QCOMPARE(conditions(afterTwo), 1);
        QCOMPARE(valueAfterTwo, QStringLiteral("%AN%"));
        // The pattern may appear only as the parameter's value, never in the statement.
        QVERIFY(!afterTwo.join('\n').contains(QStringLiteral("AN%")));
        // Before any title click the statement ends with the order on codigo, the column named in
        // the last argument of Open(). The click replaces that line with the one for nome instead
        // of adding a second ORDER BY.
        QVERIFY(afterTwo.last().endsWith(QStringLiteral("ORDER BY \"codigo\"")));
        QCOMPARE(afterSort.last(), QStringLiteral("ORDER BY \"nome\""));
        QVERIFY(afterSort.join('\n').contains(QStringLiteral(":Palavra")));
        QCOMPARE(valueAfterSort, QStringLiteral("%AN%"));
        const QStringList expected{"Banco Do Brasil", "Banco Inativo", "Banco Itaú"};
        QCOMPARE(sorted, expected);
        QCOMPARE(sortedAgain, expected);
        QCOMPARE(text(v), QStringLiteral("6")); // the second row of the sorted grid
        QCOMPARE(m_errors, QStringList());
    }

    // The row identifier is neither shown nor offered, counts in DefaultField and can be
    // returned; pgSingle hides the search and F3 does nothing.
    void pesquisa5RowId() {
        TF_PesquisaGlobal5 *d = F_PesquisaGlobal5;
        const db::Dialect dialect(engine());
        // The identifier is the first field, so codigo and nome move to positions 2 and 3. Open()
        // below is given 1 as the field to return and 3 as the column to preselect, which shows
        // that the hidden field is still counted.
        const QString sql = QStringLiteral("SELECT ") + dialect.rowIdExpression(QStringLiteral("t")) +
                            QStringLiteral(" AS ROWID, t.codigo, t.nome FROM lk_item t");
        bool hidden = false;
        QStringList offered;
        QString preselected;
        const QVariant rowid = driven(
            d,
            [&] {
                hidden = d->DBGrid1->isColumnHidden(0) && !d->DBGrid1->isColumnHidden(1);
                for (int i = 0; i < d->ComboBox1->count(); ++i)
                    offered << d->ComboBox1->itemText(i);
                preselected = d->ComboBox1->currentText();
                d->Word_Search->setText(QStringLiteral("caixa"));
                QTest::keyClick(d->Word_Search, Qt::Key_Return);
            },
            [&] { return d->Open(sql, 1, 3, 3, pgWordSearch); });
        QVERIFY(hidden);
        QCOMPARE(offered.size(), 2);
        // Compared without regard to case because PostgreSQL folds the unquoted alias ROWID to
        // lower case.
        QVERIFY(!offered.join(',').contains(QStringLiteral("rowid"), Qt::CaseInsensitive));
        QCOMPARE(preselected.toLower(), QStringLiteral("nome"));
        QVERIFY(!app::isNull(rowid));
        // The returned identifier is used as a host program would use it: bound as text and cast
        // back to the engine's own type, an integer rowid on SQLite or a ctid on PostgreSQL. It
        // must lead to code 3, the only name with "caixa".
        const QString check = engine() == db::Engine::SQLite
                                  ? QStringLiteral("SELECT codigo FROM lk_item WHERE rowid = CAST($1 AS INTEGER)")
                                  : QStringLiteral("SELECT codigo FROM lk_item WHERE ctid = CAST($1 AS tid)");
        QCOMPARE(testDb().connection().scalar(check, {app::toText(rowid)}).toInt(), 3);

        bool panelHidden = false;
        QStringList linesAfterF3;
        const QVariant none = driven(
            d,
            [&] {
                panelHidden = !d->Panel1->isVisible() && !d->Pesquisar1->isEnabled();
                QTest::keyClick(d->DBGrid1, Qt::Key_F3);
                linesAfterF3 = d->Query->sql();
                QTest::keyClick(d->DBGrid1, Qt::Key_Escape);
            },
            [&] { return d->Open(kItems, 1, 1, 1, pgSingle); });
        QVERIFY(panelHidden);
        QCOMPARE(conditions(linesAfterF3), 0);
        QVERIFY(app::isNull(none));
        QCOMPARE(m_errors, QStringList());
    }

    // --- TF_PesquisaGlobal -------------------------------------------------------------------

    // The word parameter follows the match mode; OK returns ResultField and keeps the row;
    // GetResults is guarded outside the row.
    void pesquisaGlobal() {
        TF_PesquisaGlobal *d = F_PesquisaGlobal;
        const db::Dialect dialect(engine());
        // This dialog runs a statement the caller has set on its query and fills only :WordSearch.
        // The caller therefore writes the case conversion, and the ORDER BY fixes the rows as 1,
        // 2, 6, so that one Down reaches "Banco Itaú".
        d->Query->setText(QStringLiteral("SELECT codigo, nome FROM lk_item WHERE ") + dialect.upperFunction() +
                          QStringLiteral("(nome) LIKE :WordSearch ORDER BY codigo"));
        d->ResultField = 2;
        d->WordSearch = true;
        QString param;
        int rows = -1;
        const QVariant v = driven(
            d,
            [&] {
                // A failing check inside a drive function returns from the lambda only. The test
                // is marked as failed, driven() then cancels the dialog, and the rest of the test
                // body still runs.
                QCOMPARE(d->Word_Search->text(), QString());
                // This mode gives a "starts with" pattern. The typed "  banco " is trimmed and put
                // in upper case, so the parameter ends up as "BANCO%".
                QTest::mouseClick(d->RadioButton2, Qt::LeftButton);
                typeText(d->Word_Search, QStringLiteral("  banco "));
                QTest::keyClick(d->Word_Search, Qt::Key_Return); // Pesquisar2: search, grid focus
                param = d->Query->param(QStringLiteral("WordSearch")).value().toString();
                d->DataSource1->fetchAll();
                rows = d->DataSource1->fetchedRows();
                QTest::keyClick(d->DBGrid1, Qt::Key_Down);
                QTest::keyClick(d->DBGrid1, Qt::Key_Return);
            },
            [&] { return d->Open(); });
        QCOMPARE(param, QStringLiteral("BANCO%"));
        QCOMPARE(rows, 3);
        QCOMPARE(text(v), QStringLiteral("Banco Itaú"));
        // Read after the dialog has closed, so the accepted row has to outlive its query. Fields
        // count from one; with two columns selected, 0 and 3 lie just outside the row and give
        // null.
        QCOMPARE(text(d->GetResults(1)), QStringLiteral("2"));
        QCOMPARE(text(d->GetResults(2)), QStringLiteral("Banco Itaú"));
        QVERIFY(app::isNull(d->GetResults(0)));
        QVERIFY(app::isNull(d->GetResults(3)));

        // Cancel leaves the last accepted row; the word is emptied at every show.
        d->WordSearch = false;
        // With WordSearch off the dialog leaves the parameter alone, so the caller's own pattern
        // applies and only "Caixa Econômica" is listed.
        d->Query->param(QStringLiteral("WordSearch")).setString(QStringLiteral("%CAIXA%"));
        bool panelHidden = false;
        const QVariant cancelled = driven(
            d,
            [&] {
                panelHidden = !d->Panel1->isVisible() && !d->Pesquisar1->isEnabled();
                rows = d->DataSource1->fetchedRows();
                QTest::keyClick(d->DBGrid1, Qt::Key_Escape);
            },
            [&] { return d->Open(); });
        QVERIFY(panelHidden);
        QCOMPARE(rows, 1);
        QVERIFY(app::isNull(cancelled));
        QCOMPARE(text(d->GetResults(2)), QStringLiteral("Banco Itaú"));
        QCOMPARE(m_errors, QStringList());
    }

    // SortByColumn: ascending, descending, ascending; another column starts ascending; the
    // condition and its parameter stay; a statement that no longer opens says "Erro no
    // filtro!" and gets its text back.
    void sortByColumn() {
        TF_PesquisaGlobal *d = F_PesquisaGlobal;
        const db::Dialect dialect(engine());
        d->Query->setText(QStringLiteral("SELECT codigo, nome FROM lk_item WHERE ") + dialect.upperFunction() +
                          QStringLiteral("(nome) LIKE :WordSearch"));
        d->ResultField = 1;
        d->WordSearch = true;
        QList<QStringList> orders;
        QStringList texts;
        driven(
            d,
            [&] {
                typeText(d->Word_Search, QStringLiteral("banco"));
                QTest::keyClick(d->Word_Search, Qt::Key_Return);
                // Three clicks on nome cover ascending, descending and ascending again. The click
                // on codigo then shows that the direction starts afresh for another column: it
                // sorts ascending there too.
                for (int column : {1, 1, 1, 0}) {
                    clickTitle(d->DBGrid1, column);
                    d->DataSource1->fetchAll();
                    orders << columnValues(d->DataSource1, column);
                    texts << d->Query->text();
                }
            },
            [&] { return d->Open(); });
        const QStringList up{"Banco Do Brasil", "Banco Inativo", "Banco Itaú"};
        const QStringList down{"Banco Itaú", "Banco Inativo", "Banco Do Brasil"};
        QCOMPARE(orders.value(0), up);
        QCOMPARE(orders.value(1), down);
        QCOMPARE(orders.value(2), up);
        QCOMPARE(orders.value(3), (QStringList{"1", "2", "6"}));
        // The direction is also written as a comment at the end of the statement. Each click has
        // to replace the former order and its comment, so the text ends with exactly one of each
        // kind for the latest click.
        QVERIFY(texts.value(1).endsWith(QStringLiteral(" order by \"nome\" DESC /* ORDER DESC */")));
        QVERIFY(texts.value(3).endsWith(QStringLiteral(" order by \"codigo\" ASC /* ORDER ASC */")));
        QCOMPARE(texts.value(3).count(QStringLiteral("where"), Qt::CaseInsensitive), 1);
        QVERIFY(texts.value(3).contains(QStringLiteral(":WordSearch")));

        // "where" inside a literal cuts the statement in the wrong place.
        d->Query->setText(QStringLiteral("SELECT nome, 'somewhere' AS lugar FROM lk_item WHERE nome LIKE :WordSearch"));
        QString restored;
        int rows = -1;
        driven(
            d,
            [&] {
                clickTitle(d->DBGrid1, 0);
                // Read straight after the click, while the dialog is still open: the old text must
                // be back and its rows on show again, not an empty grid.
                restored = d->Query->text();
                rows = d->DataSource1->fetchedRows();
            },
            [&] { return d->Open(); });
        QCOMPARE(m_boxes, QStringList{"Erro no filtro!"});
        QVERIFY(restored.contains(QStringLiteral("'somewhere' AS lugar FROM lk_item WHERE nome")));
        QVERIFY(rows > 0);
        // The failed sort is told by the message box alone; nothing may reach the exception
        // handler as well.
        QCOMPARE(m_errors, QStringList());
    }

    // --- TF_PesquisaGlobal2 ------------------------------------------------------------------

    // Its own operator order; ROWID shown and offered; one hit does not close.
    void pesquisaGlobal2() {
        TF_PesquisaGlobal2 *d = F_PesquisaGlobal2;
        const db::Dialect dialect(engine());
        const QString sql = QStringLiteral("SELECT ") + dialect.rowIdExpression(QStringLiteral("t")) +
                            QStringLiteral(" AS ROWID, t.codigo, t.nome FROM lk_item t");
        QString op, column;
        bool rowIdShown = false;
        int rows = -1;
        QStringList lines;
        const QVariant v = driven(
            d,
            [&] {
                op = d->ComboBox2->currentText();
                column = d->ComboBox1->currentText();
                rowIdShown = !d->DBGrid1->isColumnHidden(0) && d->ComboBox1->findText(d->ComboBox1->itemText(0)) == 0 &&
                             d->ComboBox1->count() == 3;
                // One hit, yet the dialog stays open. The letter typed next and the second search
                // both depend on that, and the second search must leave a single condition line
                // behind.
                typeText(d->Word_Search, QStringLiteral("itaú"));
                QTest::keyClick(d->Word_Search, Qt::Key_Return);
                typeText(d->Word_Search, QStringLiteral("x"));
                d->Word_Search->setText(QStringLiteral("itaú"));
                QTest::keyClick(d->Word_Search, Qt::Key_Return);
                lines = d->Query->sql();
                rows = d->DataSource1->fetchedRows();
                // Accepts the only row. Open() is asked for field 2, which is codigo here because
                // ROWID comes first, hence the result "2".
                QTest::keyClick(d->DBGrid1, Qt::Key_Return);
            },
            [&] { return d->Open(sql, 2, 3, 1, pgWordSearch); });
        QCOMPARE(op, QStringLiteral("Contendo"));
        QCOMPARE(column.toLower(), QStringLiteral("nome"));
        QVERIFY(rowIdShown);
        QCOMPARE(rows, 1);
        QCOMPARE(conditions(lines), 1);
        QCOMPARE(lines.size(), 6);
        QCOMPARE(text(v), QStringLiteral("2"));
        QCOMPARE(m_errors, QStringList());
    }

    // --- TF_PesquisaGlobal5Report ------------------------------------------------------------

    // Multiple selection: the ResultField values of the selected rows in row order; a
    // double click selects its row too; select all / none / invert; nothing written back.
    void reportMultiSelection() {
        TF_PesquisaGlobal5Report *d = F_PesquisaGlobal5Report;
        d->Word_Search->clear(); // the word of the last lookup would be searched on show
        TParametrosPesquisa &p = d->parametrosPesquisa;
        p.Sql = QStringLiteral("SELECT 0 AS SEL, codigo, nome, ativo FROM lk_item ORDER BY codigo");
        p.utilizaMultiplasSelecao = true;
        QStringList firstCodes, offered;
        bool filterShown = false, selColumnShown = false, ativoHidden = false;
        QStringList afterAll, afterInvert, afterNone, afterSearch;
        // The SEL value of each row read so far. The button checks compare it row by row with the
        // six rows the grid starts with.
        auto sels = [&] {
            QStringList s;
            for (int r = 0; r < d->DataSource1->fetchedRows(); ++r)
                s << d->DataSource1->displayText(r, 0);
            return s;
        };
        const auto list = driven(
            d,
            [&] {
                filterShown = d->pnlAtivo->isVisible() && d->chkAtivos->isChecked() && !d->chkInativos->isChecked();
                selColumnShown = !d->cxGrid1->isColumnHidden(0) && !d->cxGrid1->isColumnHidden(2) &&
                                 d->cxGrid1->isColumnHidden(3) && d->cxGrid1->isColumnHidden(10);
                ativoHidden = d->cxGrid1->isColumnHidden(TF_PesquisaGlobal5Report::grdAtivo);
                for (int i = 0; i < d->ComboBox1->count(); ++i)
                    offered << d->ComboBox1->itemText(i).toUpper();
                firstCodes = columnValues(d->DataSource1, 1);
                d->b_SelecionarTodos->click();
                afterAll = sels();
                d->b_InverterSelecao->click();
                afterInvert = sels();
                // Inverting a second time sets every row again, so that the button that clears
                // them has something to clear.
                d->b_InverterSelecao->click();
                d->b_DesmarcarTodos->click();
                afterNone = sels();
                d->b_SelecionarTodos->click();
                QTest::keyClick(d->cxGrid1, Qt::Key_F3); // a search drops the selections
                afterSearch = sels();
                // The third row is code 4, as the list holds 1, 2, 4, 5, 8, 9. It is checked
                // before the first row is double-clicked, yet the result is 1, 4: the order of the
                // rows decides, not the order of selection.
                clickRow(d->cxGrid1, 2, 0);                 // the third row's check box cell
                QTest::keyClick(d->cxGrid1, Qt::Key_Space); // checks it
                const QRect r = d->cxGrid1->visualRect(d->DataSource1->index(0, 2));
                // A plain click goes before the double click, as with a real mouse. The double
                // click both selects the first row and accepts the lookup.
                QTest::mouseClick(d->cxGrid1->viewport(), Qt::LeftButton, {}, r.center());
                QTest::mouseDClick(d->cxGrid1->viewport(), Qt::LeftButton, {}, r.center());
            },
            [&] { return d->Open(); });
        QVERIFY(filterShown);
        QVERIFY(selColumnShown);
        QVERIFY(ativoHidden);
        QCOMPARE(offered, (QStringList{"CODIGO", "NOME"}));
        // Codes 3 and 6 are left out as inactive, and code 7 because its name is null.
        QCOMPARE(firstCodes, (QStringList{"1", "2", "4", "5", "8", "9"})); // active rows with a name
        QCOMPARE(afterAll, (QStringList{"1", "1", "1", "1", "1", "1"}));
        QCOMPARE(afterInvert, (QStringList{"0", "0", "0", "0", "0", "0"}));
        QCOMPARE(afterNone, (QStringList{"0", "0", "0", "0", "0", "0"}));
        QCOMPARE(afterSearch, (QStringList{"0", "0", "0", "0", "0", "0"}));
        QVERIFY(list.has_value());
        QCOMPARE(*list, (QStringList{"1", "4"}));
        QCOMPARE(d->parametrosPesquisa.Sql, QString()); // reset after an accepted lookup
        QCOMPARE(m_errors, QStringList());
    }

    // The state boxes: inactive rows come back red; neither box: the message and no search.
    // A single row found accepts with the whole row, SEL included.
    void reportStatesAndSingleRow() {
        TF_PesquisaGlobal5Report *d = F_PesquisaGlobal5Report;
        d->Word_Search->clear(); // the word of the last lookup would be searched on show
        d->parametrosPesquisa.Sql = QStringLiteral("SELECT 0 AS SEL, codigo, nome, ativo FROM lk_item");
        d->parametrosPesquisa.utilizaMultiplasSelecao = true;
        QStringList inactive;
        QColor red, black;
        QString linesBefore, linesAfter;
        const auto list = driven(
            d,
            [&] {
                // The box for active rows is already checked when the dialog opens, so this click
                // leaves both checked.
                QTest::mouseClick(d->chkInativos, Qt::LeftButton); // both: every row
                d->DataSource1->fetchAll();
                for (int r = 0; r < d->DataSource1->fetchedRows(); ++r) {
                    const QColor c =
                        d->DataSource1->data(d->DataSource1->index(r, 2), Qt::ForegroundRole).value<QColor>();
                    // Field 3 is ativo. Each colour keeps the last row of its kind, and stays an
                    // invalid QColor, which fails the comparison, if no such row was listed.
                    if (d->DataSource1->displayText(r, 3) == QLatin1String("0"))
                        red = c;
                    else
                        black = c;
                }
                QTest::mouseClick(d->chkAtivos, Qt::LeftButton); // only inactive
                inactive = columnValues(d->DataSource1, 2);
                linesBefore = d->Query->text();
                // Unchecks the last box. The dialog must refuse this with its message and leave
                // the query text as it was, which the two copies of the text compare.
                QTest::mouseClick(d->chkInativos, Qt::LeftButton); // none
                linesAfter = d->Query->text();
                QTest::mouseClick(d->chkInativos, Qt::LeftButton);
                d->Word_Search->setText(QStringLiteral("caixa"));
                QTest::keyClick(d->Word_Search, Qt::Key_Return);
            },
            [&] { return d->Open(); });
        QCOMPARE(red, QColor(Qt::red));
        QCOMPARE(black, QColor(Qt::black));
        QCOMPARE(inactive, (QStringList{"Caixa Econômica", "Banco Inativo"}));
        QCOMPARE(m_boxes, QStringList{"Informe uma das situações, \"Ativo\" ou \"Inativo\" !"});
        QCOMPARE(linesAfter, linesBefore);
        QVERIFY(list.has_value());
        // A single hit returns every column of the row even though multiple selection is on, in
        // field order: SEL 0, codigo 3, the name, ativo 0.
        QCOMPARE(*list, (QStringList{"0", "3", "Caixa Econômica", "0"}));
        QCOMPARE(m_errors, QStringList());
    }

    // Cancelling resets the parameters; a failing statement reads as a cancelled lookup, its
    // error told once; the single mode returns the current row's columns.
    void reportCancelAndFailure() {
        TF_PesquisaGlobal5Report *d = F_PesquisaGlobal5Report;
        d->Word_Search->clear(); // the word of the last lookup would be searched on show
        d->parametrosPesquisa.Sql = kItems;
        // Set away from its default of 3, so that the check after the cancel can tell a reset from
        // a value that never changed.
        d->parametrosPesquisa.DefaultOperator = 1;
        d->parametrosPesquisa.EscondeCheckAtivoInativo = true;
        bool boxesHidden = false;
        const auto cancelled = driven(
            d,
            [&] {
                boxesHidden = d->pnlAtivo->isVisible() && !d->chkAtivos->isVisible();
                QTest::keyClick(d->cxGrid1, Qt::Key_Escape);
            },
            [&] { return d->Open(); });
        QVERIFY(boxesHidden);
        QVERIFY(!cancelled.has_value());
        QCOMPARE(d->parametrosPesquisa.DefaultOperator.toInt(), 3);
        QVERIFY(!d->parametrosPesquisa.EscondeCheckAtivoInativo);

        d->parametrosPesquisa.Sql = QStringLiteral("SELECT codigo, nome FROM no_such_table");
        d->parametrosPesquisa.utilizaMultiplasSelecao = true;
        // Nothing to drive: the statement fails to open. The caller gets the same empty result as
        // after a cancel, and the parameters are reset in the same way.
        const auto failed = driven(d, {}, [&] { return d->Open(); });
        QVERIFY(!failed.has_value());
        QVERIFY(!d->parametrosPesquisa.utilizaMultiplasSelecao);
        // The user is told why the lookup did not open, once.
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(m_errors.first().contains(QStringLiteral("no_such_table")));
        // The error was expected and has been checked; left in the list it would make cleanup()
        // fail the test.
        m_errors.clear();

        // Multiple selection was switched off by the reset after the failure, so this lookup
        // returns the current row: Down moves to code 2, and Return gives both of its columns.
        d->parametrosPesquisa.Sql = QStringLiteral("SELECT codigo, nome FROM lk_item ORDER BY codigo");
        d->Word_Search->clear();
        const auto single = driven(
            d,
            [&] {
                QTest::keyClick(d->cxGrid1, Qt::Key_Down);
                QTest::keyClick(d->cxGrid1, Qt::Key_Return);
            },
            [&] { return d->Open(); });
        QVERIFY(single.has_value());
        QCOMPARE(*single, (QStringList{"2", "Banco Itaú"}));
    }

    // Every lookup grid shows a value wider than its column whole as the cell's tooltip;
    // a value that fits has none.
    void gridTooltipsOfCutValues_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("F_PesquisaGlobal5") << "5";
        QTest::newRow("F_PesquisaGlobal2") << "2";
    }
    void gridTooltipsOfCutValues() {
        QFETCH(QString, dialog);
        // Long enough to be cut in any column of these grids, with the phrase checked at the end
        // placed last. A tooltip that shortened the value would lose it.
        const QString tail = QStringLiteral(" — conta de movimento da tesouraria central, agência 0001, "
                                            "operação 013, titularidade conjunta com a matriz");
        const QString sql = QStringLiteral("SELECT codigo, nome || '%1' AS nome FROM lk_item WHERE codigo = 2")
                                .arg(tail); // no quote in the tail
        // Both casts go to the common base class, because the two branches of the conditional need
        // one type.
        lookup::TLookupForm *d = dialog == QLatin1String("5") ? static_cast<lookup::TLookupForm *>(F_PesquisaGlobal5)
                                                              : static_cast<lookup::TLookupForm *>(F_PesquisaGlobal2);
        QString wide, narrow, shown;
        driven(
            d,
            [&] {
                // Found by object name, since the dialog is held here as its base class and the
                // same code serves both.
                QTableView *grid = d->findChild<QTableView *>(QStringLiteral("DBGrid1"));
                auto *tips = qobject_cast<widgets::CutCellToolTips *>(grid->itemDelegate());
                QVERIFY(tips);
                wide = tips->cutValue(grid, grid->model()->index(0, 1));
                narrow = tips->cutValue(grid, grid->model()->index(0, 0));
                const QRect cell = grid->visualRect(grid->model()->index(0, 1));
                // The event a resting mouse would cause, sent directly to the viewport. It carries
                // the position twice, in viewport and in screen coordinates, and the first decides
                // which cell is asked.
                QHelpEvent help(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
                QCoreApplication::sendEvent(grid->viewport(), &help);
                // The text is copied before the tooltip is hidden. If none came up, shown stays
                // empty and the last check fails.
                if (QToolTip::isVisible())
                    shown = QToolTip::text();
                QToolTip::hideText();
            },
            [&] {
                return dialog == QLatin1String("5") ? F_PesquisaGlobal5->Open(sql, 1, 1, 1, pgSingle)
                                                    : F_PesquisaGlobal2->Open(sql, 1, 1, 1, pgSingle);
            });
        QCOMPARE(wide, QStringLiteral("Banco Itaú") + tail);
        QCOMPARE(narrow, QString());
        QVERIFY2(shown.contains(QStringLiteral("titularidade conjunta com a matriz")), qPrintable(shown));
    }

    // A large result shows its first rows without reading the rest.
    void largeResultOnDemand() {
        // Static because Qt Test can run this function several times, once per engine and session,
        // and the million rows are worth building only once for each host database. The hosts live
        // until cleanupTestCase(), so the table is still there when the key comes round again.
        static std::map<QByteArray, bool> made;
        if (!made[m_current]) {
            testDb().exec(
                engine() == db::Engine::SQLite
                    ? QStringLiteral(
                          "CREATE TABLE lk_big AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                          "SELECT x + 1 FROM c WHERE x < 1000000) SELECT x AS codigo, 'Item ' || x AS nome FROM c")
                    : QStringLiteral("CREATE TABLE lk_big AS SELECT x AS codigo, 'Item ' || x AS nome "
                                     "FROM generate_series(1, 1000000) x"));
            made[m_current] = true;
        }
        TF_PesquisaGlobal5 *d = F_PesquisaGlobal5;
        int first = -1, later = -1;
        bool more = false;
        driven(
            d,
            [&] {
                QTest::qWait(20); // the grid lays itself out and asks for what it shows
                first = d->DataSource1->fetchedRows();
                more = d->Query->canFetchMore();
                // The bottom is that of the rows read so far, not of the million. Reaching it
                // makes the view ask for the next batch, so the count has to grow but remain far
                // below the total.
                d->DBGrid1->scrollToBottom();
                QTest::qWait(20);
                later = d->DataSource1->fetchedRows();
            },
            [&] { return d->Open(QStringLiteral("SELECT codigo, nome FROM lk_big"), 1, 1, 1, pgSingle); });
        // The bounds are loose on purpose of scale: at most 1000 rows at first and under 100000
        // after scrolling, against 1000000 in the table. They hold for different batch sizes and
        // still catch a grid that reads everything.
        QVERIFY2(first > 0 && first <= 1000, qPrintable(QString::number(first)));
        QVERIFY(more);
        QVERIFY(later > first && later < 100000);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included after it.
QTEST_MAIN(TstLookups)
#include "tst_lookups.moc"
