// The base windows and the print window, driven with keys and clicks.
#include "common/errors.h"
#include "common/focusexit.h"
#include "common/guard.h"
#include "common/lang.h"
#include "common/messages.h"
#include "database/database.h"
#include "database/query.h"
#include "engine/data/pipeline.h"
#include "engine/report.h"
#include "forms/C_Consult_Form5.h"
#include "forms/C_Form5.h"
#include "forms/C_Print_Form5.h"
#include "forms/Translation.h"
#include "forms/U_Preview.h"
#include "lookup/NumEdit.h"
#include "tests/support/modal.h"
#include "tests/support/testdb.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {

// A code field whose exit validation refuses the code 999: a message, then the silent
// abort, as the report windows' code fields do.
TNumEdit *codeField(QWidget *parent, int *exits) {
    // The parent owns the field through Qt's child ownership, so callers may keep the plain
    // pointer for as long as the window lives.
    auto *field = new TNumEdit(parent);
    field->setDecimals(0);
    field->OnExit = [exits](TNumEdit &self) {
        // Counted before the check, so a refused code counts as well as an accepted one; the tests
        // expect exactly one run in both cases.
        ++*exits;
        if (self.Value() == 999) {
            app::messageBox(&self, app::MsgIcon::Warning, QStringLiteral("Código inválido"));
            app::abortSilently();
        }
    };
    return field;
}

// The controls the Enter rule tells apart, in tab order.
struct Controls {
    // These pointers hold nothing usable until addControls has filled them. The window owns the
    // widgets, so a copy of this struct is good only while that window exists.
    TNumEdit *edit1;
    QLineEdit *edit2;
    // The field writes to this counter through its address, so the live count is the one in the
    // window's own member; a copied struct keeps the number it had when copied.
    int exits = 0; // of edit1
    QTableView *grid;
    QPlainTextEdit *memo;
    QTableView *site;
    QLineEdit *after;
};

// Qt's default tab order is the order of creation, so the sequence here decides what "next
// control" means in the Enter tests: edit1 leads to edit2, and site leads to after. Moving a line
// changes those results.
void addControls(forms::Form *form, Controls &c) {
    // Each table has 2 rows and 3 columns, which makes column 2 the last one and leaves row 1 as a
    // row the tests can select. The model is a child of its view and goes away with it.
    auto table = [form](int top) {
        auto *view = new QTableView(form);
        auto *model = new QStandardItemModel(2, 3, view);
        view->setModel(model);
        view->setGeometry(10, top, 300, 60);
        return view;
    };
    // The address of the counter stays captured in the field's handler, so c has to be a member
    // that lives as long as the window, not a temporary.
    c.edit1 = codeField(form, &c.exits);
    c.edit1->setGeometry(10, 45, 90, 21);
    c.edit2 = new QLineEdit(form);
    c.edit2->setGeometry(110, 45, 90, 21);
    c.grid = table(70);
    c.memo = new QPlainTextEdit(form);
    c.memo->setGeometry(10, 135, 200, 40);
    c.site = table(180);
    // Both tables are plain QTableView objects; this mark is the one difference between site and
    // grid that the Enter rule can act on.
    forms::markGridSite(c.site);
    c.after = new QLineEdit(form);
    c.after->setGeometry(10, 245, 90, 21);
}

// A plain window of the single-form family that counts its closes.
class SingleWindow : public TF_Single_Form5 {
public:
    SingleWindow() {
        setWindowTitle(QStringLiteral("Consulta de Teste"));
        resize(420, 280);
        // Members are constructed before this body runs, so the counter inside c already exists
        // when its address is handed to the field.
        addControls(this, c);
    }
    Controls c;
    int closes = 0;
    void B_SairClick(QObject *Sender) override {
        // Counting in the override shows that a close went through the button's handler; a window
        // that was merely hidden or closed directly would leave this at 0.
        ++closes;
        TF_Single_Form5::B_SairClick(Sender);
    }
};

// A consultation window whose search counts its runs.
class SearchWindow : public TF_Consult_Form5 {
public:
    SearchWindow() {
        resize(420, 280);
        addControls(this, c);
    }
    Controls c;
    int searches = 0;
    void B_LocalizaClick(QObject *Sender) override {
        TF_Consult_Form5::B_LocalizaClick(Sender);
        // Counted after the base call, so an exception that leaves the base handler also leaves
        // the count unchanged.
        ++searches;
    }
};

// A report window binding one run handler to both buttons, as the bank report does.
class ReportWindow : public TF_Print_Form5 {
public:
    ReportWindow() {
        resize(420, 280);
        addControls(this, c);
        // Both buttons end in the same override, so Sender is what tells a print from a preview.
        B_Imprime->OnClick = handler(&ReportWindow::B_VisualizaClick);
    }
    Controls c;
    // One entry per run that got past the base handler, in order. The entry is added before the
    // hook runs, so a run that raises is recorded too.
    QList<QObject *> senders;
    // A hook that a test sets to act in the middle of a run; empty means the run does nothing
    // more.
    std::function<void()> during;
    void B_VisualizaClick(QObject *Sender) override {
        TF_Print_Form5::B_VisualizaClick(Sender);
        senders.append(Sender);
        // The hook is copied before the call because it may clear during while it runs. Calling
        // the member directly would destroy the closure, captures included, under its own feet.
        if (const std::function<void()> run = during)
            run();
    }
};

void showActive(QWidget *w) {
    w->show();
    w->activateWindow();
    // Keyboard focus needs an active window, so the tests wait for it before sending keys. QVERIFY
    // returns from this helper alone: on a timeout the failure is recorded and the calling test
    // goes on.
    QVERIFY(QTest::qWaitForWindowActive(w));
}

} // namespace

// The message responder and the exception handler are installed once and write to the two lists of
// this object; init empties them, so every test row judges just the messages and errors it caused
// itself.
class FormsTest : public QObject {
    Q_OBJECT
    app::LangDispatcher m_dispatcher;
    QList<app::MessageRecord> m_boxes;
    QStringList m_errors;

private slots:
    void initTestCase() {
        app::setLangDispatcher(&m_dispatcher);
        // Answers each message with OK and keeps the record, so a test can count the boxes without
        // anyone pressing a button.
        app::setMessageResponder([this](const app::MessageRecord &r) {
            m_boxes.append(r);
            return int(app::BtnOk);
        });
        // Collects exceptions that reach the library's handler. An empty list after a click
        // therefore means that nothing escaped as an error, including the silent abort of a
        // refused code.
        app::setExceptionHandler([this](QObject *, const QString &m) { m_errors.append(m); });
    }
    // QtTest calls this before every data row as well as every test, so a language left at 2 or 3
    // by one row cannot leak into the next.
    void init() {
        m_dispatcher.setActiveLanguage(1);
        m_boxes.clear();
        m_errors.clear();
    }

    // A second click during a run is dropped without a word; after a run that raised, the
    // buttons work again and the error reached the library's handler once.
    void printGuardDropsSecondClickAndRecovers() {
        auto w = forms::CreateForm<ReportWindow>();
        showActive(w.get());
        // The hook runs inside the first click's handler, so the two clicks below arrive while
        // that run is still in progress.
        w->during = [&] {
            w->during = nullptr; // a click that got through would not recurse
            QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);
            // The other button is tried too, since both share one handler and the guard has to
            // cover the pair.
            QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
        };
        QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);
        // A nested click that got through would have added its own sender, giving two or three
        // entries.
        QCOMPARE(w->senders, QList<QObject *>{w->B_Visualiza});
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(m_errors.isEmpty());

        // The exception passes through the click handler, so this checks that the guard is
        // released on unwinding and not just on a normal return.
        w->during = [] { throw app::Error(QStringLiteral("Falha no relatório")); };
        QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
        QCOMPARE(m_errors, QStringList{QStringLiteral("Falha no relatório")});

        w->during = nullptr;
        QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
        // The three entries are the first run, the run that raised after it was recorded, and the
        // run that proves the recovery.
        QCOMPARE(w->senders, (QList<QObject *>{w->B_Visualiza, w->B_Imprime, w->B_Imprime}));
        QCOMPARE(m_errors.size(), 1);
    }

    // The focused field's exit validation runs in the click's stack: a refused code stops
    // the print (or the search) with its one message and keeps the focus; an accepted one
    // lets it run, and the validation does not run a second time on the focus change.
    void exitValidationStopsTheAction_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("runs");
        QTest::newRow("print, refused") << "print"
                                        << "999" << false;
        QTest::newRow("print, accepted") << "print"
                                         << "123" << true;
        QTest::newRow("locate, refused") << "locate"
                                         << "999" << false;
        QTest::newRow("locate, accepted") << "locate"
                                          << "123" << true;
    }
    void exitValidationStopsTheAction() {
        QFETCH(QString, window);
        QFETCH(QString, code);
        QFETCH(bool, runs);
        // Holds either kind of window through the common base, so the steps after the branch are
        // written once and the window lives until the test returns.
        forms::FormPtr<forms::Form> w;
        TNumEdit *field = nullptr;
        int *exits = nullptr;
        forms::SpeedButton *button = nullptr;
        std::function<int()> runCount;
        if (window == QLatin1String("print")) {
            auto r = forms::CreateForm<ReportWindow>();
            field = r->c.edit1;
            exits = &r->c.exits;
            button = r->B_Imprime;
            // Ownership moves to w below, which empties r. The window itself does not move, so
            // this pointer, the field and the counter stay valid.
            ReportWindow *raw = r.get();
            runCount = [raw] { return int(raw->senders.size()); };
            w.reset(r.release());
        } else {
            auto s = forms::CreateForm<SearchWindow>();
            field = s->c.edit1;
            exits = &s->c.exits;
            button = s->B_Localiza;
            SearchWindow *raw = s.get();
            runCount = [raw] { return raw->searches; };
            w.reset(s.release());
        }
        showActive(w.get());
        field->setFocus();
        // Focus may arrive only after events are processed, hence the retrying compare; keys typed
        // too early would go elsewhere.
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QTest::keyClicks(field, code);

        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(runCount(), runs ? 1 : 0);
        // Exactly one in every row. With 123 the focus then leaves the field, which would raise
        // this to 2 if the focus change validated again.
        QCOMPARE(*exits, 1);
        QCOMPARE(m_boxes.size(), runs ? 0 : 1);
        // For 999 the expected picture is no run, one validation, one box and the focus still in
        // the field; for 123 it is one run, one validation, no box and the focus gone.
        QCOMPARE(field->hasFocus(), !runs);
        QVERIFY(m_errors.isEmpty());
    }

    // Esc closes a single-form window through whatever B_Sair runs; the print window has
    // no binding for it.
    void escape_data() {
        QTest::addColumn<bool>("single");
        QTest::newRow("single form closes through B_Sair") << true;
        QTest::newRow("print form ignores Esc") << false;
    }
    void escape() {
        QFETCH(bool, single);
        if (single) {
            auto w = forms::CreateForm<SingleWindow>();
            showActive(w.get());
            w->c.edit1->setFocus();
            // The key goes to a child field, not to the window, so the form has to pick it up from
            // whichever control has the focus.
            QTest::keyClick(w->c.edit1, Qt::Key_Escape);
            QCOMPARE(w->closes, 1);
            QVERIFY(!w->isVisible());
        } else {
            auto w = forms::CreateForm<ReportWindow>();
            showActive(w.get());
            w->c.edit1->setFocus();
            QTest::keyClick(w->c.edit1, Qt::Key_Escape);
            // Sent to the window as well, so the result does not depend on the field having
            // swallowed the first key.
            QTest::keyClick(w.get(), Qt::Key_Escape);
            QVERIFY(w->isVisible());
        }
    }

    // Enter: next control (the control never sees the key); in a data grid the next column,
    // from the last back to the first; a memo keeps it; a grid site keeps it in the
    // single-form family only.
    void enterKey_data() {
        QTest::addColumn<bool>("single");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("column"); // the grid's current column before Enter
        QTest::addColumn<QString>("expect");
        // These four cases must behave alike in both families; the two grid site rows after the
        // loop hold the single difference.
        for (bool single : {true, false}) {
            const char *kind = single ? "single" : "print";
            QTest::addRow("%s: edit", kind) << single << "edit" << -1 << "edit2";
            QTest::addRow("%s: grid, first column", kind) << single << "grid" << 0 << "column 1";
            // With three columns, Enter on column 2 wraps to column 0, and the row must stay the
            // same.
            QTest::addRow("%s: grid, last column", kind) << single << "grid" << 2 << "column 0";
            QTest::addRow("%s: memo", kind) << single << "memo" << -1 << "memo";
        }
        QTest::addRow("single: grid site") << true << "site" << 1 << "site";
        QTest::addRow("print: grid site") << false << "site" << 1 << "after";
    }
    void enterKey() {
        QFETCH(bool, single);
        QFETCH(QString, control);
        QFETCH(int, column);
        QFETCH(QString, expect);
        forms::FormPtr<forms::Form> w;
        Controls c;
        if (single) {
            auto s = forms::CreateForm<SingleWindow>();
            // Copies the widget pointers so that both branches can share the code below; they
            // remain valid because w takes over the window.
            c = s->c;
            w.reset(s.release());
        } else {
            auto r = forms::CreateForm<ReportWindow>();
            c = r->c;
            w.reset(r.release());
        }
        showActive(w.get());
        // The casts give the branches of the conditional one common type, which unrelated widget
        // pointers do not have.
        QWidget *target = control == QLatin1String("edit")   ? static_cast<QWidget *>(c.edit1)
                          : control == QLatin1String("grid") ? static_cast<QWidget *>(c.grid)
                          : control == QLatin1String("memo") ? static_cast<QWidget *>(c.memo)
                                                             : static_cast<QWidget *>(c.site);
        // Applies to grid and site alone; for the edit and the memo the cast gives null and the
        // column of -1 is not used. Row 1 is chosen so that a jump to another row would show.
        if (auto *view = qobject_cast<QTableView *>(target))
            view->setCurrentIndex(view->model()->index(1, column));
        int returns = 0;
        // A line edit emits returnPressed when it handles Enter itself, so a count of 0 shows that
        // the form took the key first.
        QObject::connect(c.edit1, &QLineEdit::returnPressed, [&] { ++returns; });
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);

        QTest::keyClick(target, Qt::Key_Return);

        if (expect == QLatin1String("edit2")) {
            QCOMPARE(QApplication::focusWidget(), c.edit2);
            QCOMPARE(returns, 0);
        } else if (expect.startsWith(QLatin1String("column"))) {
            QCOMPARE(QApplication::focusWidget(), c.grid);
            // The last character of the expectation is the column number: "column 1" gives 1.
            QCOMPARE(c.grid->currentIndex().column(), expect.back().digitValue());
            QCOMPARE(c.grid->currentIndex().row(), 1);
        } else if (expect == QLatin1String("memo")) {
            QCOMPARE(QApplication::focusWidget(), c.memo);
            // One line break and nothing else: the memo handled the key itself, once.
            QCOMPARE(c.memo->toPlainText(), QStringLiteral("\n"));
        } else if (expect == QLatin1String("site")) {
            QCOMPARE(QApplication::focusWidget(), c.site);
            // The current column is still 1, so the rule that moves a data grid to its next column
            // was not applied to the site.
            QCOMPARE(c.site->currentIndex().column(), column);
        } else {
            QCOMPARE(QApplication::focusWidget(), c.after);
        }
    }

    // The print window's table follows the dispatcher; B_Exportar has no translation; a
    // language outside 1..3 leaves the texts; a window made while Spanish is active starts
    // in Spanish.
    void translation_data() {
        // The languages are set one after another and the texts are checked once, after the last
        // of them.
        QTest::addColumn<QList<int>>("languages");
        QTest::addColumn<bool>("createdAfter");
        QTest::addColumn<QStringList>("expected"); // title, B_Sair, its hint, B_Visualiza
        const QStringList pt{"Relatorio", "&Sair", "Fechar a janela", "&Visualiza"};
        const QStringList es{"Reporte", "&Salir", "Cierre la ventana", "&Ver"};
        const QStringList en{"Report", "E&xit", "Close the window", "&View"};
        QTest::newRow("spanish") << QList<int>{2} << false << es;
        QTest::newRow("english") << QList<int>{3} << false << en;
        QTest::newRow("back to portuguese") << QList<int>{2, 1} << false << pt;
        // 7 is outside the range, so the Spanish set just before it must remain.
        QTest::newRow("out of range keeps spanish") << QList<int>{2, 7} << false << es;
        QTest::newRow("made while spanish") << QList<int>{2} << true << es;
        // Both values are set before the window exists: 0 must not displace English as the
        // language a new window starts in.
        QTest::newRow("made while english, then 0") << QList<int>{3, 0} << true << en;
    }
    void translation() {
        QFETCH(QList<int>, languages);
        QFETCH(bool, createdAfter);
        QFETCH(QStringList, expected);
        forms::FormPtr<TF_Print_Form5> w;
        if (!createdAfter)
            w = forms::CreateForm<TF_Print_Form5>();
        // An existing window has to follow each change, while a window made after this loop has to
        // read the active language for itself.
        for (int lang : languages)
            m_dispatcher.setActiveLanguage(lang);
        if (createdAfter)
            w = forms::CreateForm<TF_Print_Form5>();
        QCOMPARE(w->windowTitle(), expected[0]);
        QCOMPARE(w->B_Sair->text(), expected[1]);
        QCOMPARE(w->B_Sair->toolTip(), expected[2]);
        QCOMPARE(w->B_Visualiza->text(), expected[3]);
        // The same text is expected in every row, whichever language is active.
        QCOMPARE(w->B_Exportar->text(), QStringLiteral("E&xportar"));
        QCOMPARE(w->B_Sair->font().family(), forms::windowFont(true).family());
    }

    // Preview shows the report in a preview window made for the call, modal, and releases
    // it when the user closes it.
    void previewReleasesTheWindow() {
        rpt::Report report;
        // The smallest useful report: one detail band with one text bound to field V, fed by a
        // single row.
        report.loadLayoutData(R"J({"name": "t", "groups": [], "bands": [
            {"type": "detail", "height": 5, "items": [{"type": "dbText", "field": "V", "width": 20}]}]})J");
        rpt::MemoryPipeline rows({"V"});
        rows.addRow({QStringLiteral("linha")});
        report.setPipeline(&rows);
        report.setDeviceType(rpt::DeviceType::Screen);

        auto w = forms::CreateForm<ReportWindow>();
        showActive(w.get());
        // A QPointer turns null when its object is destroyed, so the release can be checked
        // without touching a dead window.
        QPointer<TF_Preview> seen;
        bool modal = false;
        w->during = [&] {
            // Set up before Preview is called, because the modal call does not return until the
            // window is closed; the closing action has to run from within that wait.
            testsupport::WhenReady close([] { return F_Preview && F_Preview->isVisible(); },
                                         [&] {
                                             // Taken while the window is open, since the global is
                                             // expected to be null again once Preview has
                                             // returned.
                                             seen = F_Preview;
                                             modal =
                                                 seen && seen->isVisible() && QApplication::activeModalWidget() == seen;
                                             if (seen)
                                                 seen->B_Sair->Click();
                                         },
                                         10000);
            w->Preview(w->B_Visualiza, &report);
        };
        QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);
        // Set nowhere but in the closing action, so it also fails if that action did not run.
        QVERIFY(modal);
        QCOMPARE(F_Preview, nullptr);
        // Objects released with deleteLater are destroyed when this event is delivered; sending it
        // here makes the check below independent of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(seen.isNull());
        QVERIFY(m_errors.isEmpty());
    }

    // The message dialogs show the captions and buttons of the window's table.
    void messageDialogTexts() {
        auto w = forms::CreateForm<TF_Print_Form5>();
        // The expected texts come from the window's own table by explicit language, while the
        // functions under test take no language and must follow the dispatcher.
        const forms::Translation *t = w->siLang_F_Print_Form5;
        for (int lang = 1; lang <= 3; ++lang) {
            m_dispatcher.setActiveLanguage(lang);
            QCOMPARE(app::standardCaption(app::MsgIcon::Warning), t->string("Warning", lang));
            QCOMPARE(app::standardCaption(app::MsgIcon::Error), t->string("Error", lang));
            QCOMPARE(app::standardCaption(app::MsgIcon::Information), t->string("Information", lang));
            // The question icon takes its caption from the "Confirm" entry; there is no "Question"
            // key in this lookup.
            QCOMPARE(app::standardCaption(app::MsgIcon::Question), t->string("Confirm", lang));
            QCOMPARE(app::buttonText(app::BtnYes), t->string("Yes", lang));
            QCOMPARE(app::buttonText(app::BtnNo), t->string("No", lang));
            QCOMPARE(app::buttonText(app::BtnOk), t->string("OK", lang));
            QCOMPARE(app::buttonText(app::BtnCancel), t->string("Cancel", lang));
        }
    }

    // Title-click sort on the statement lines.
    void sortedSqlLines_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("expected");
        const QString where = QStringLiteral("/* Clausula WHERE */");
        const QString marker = QStringLiteral("/* Clausula ORDER BY */");
        // Two lines become five, and the field name is always quoted in the result.
        QTest::newRow("no marker: three lines appended")
            << QStringList{"select *", "from t"} << "DATA"
            << QStringList{"select *", "from t", where, marker, "ORDER BY \"DATA\""};
        // The cut starts at the marker, so the WHERE comment above it stays, while the old ORDER
        // BY and the trailing "-- fim" go.
        QTest::newRow("marker: it and what follows replaced")
            << QStringList{"select *", "from t", where, marker, "ORDER BY \"CHAVE\"", "-- fim"} << "DATA"
            << QStringList{"select *", "from t", where, marker, "ORDER BY \"DATA\""};
        QTest::newRow("marker inside a line, the last one counts")
            << QStringList{"select *", "  " + marker + " x", "from t", "order by 1 " + marker, "desc"} << "ESPECIE"
            << QStringList{"select *", "  " + marker + " x", "from t", marker, "ORDER BY \"ESPECIE\""};
        // A marker at index 0 has no statement in front of it to keep, so the three lines are
        // appended and the result holds two markers.
        QTest::newRow("marker on the first line counts as absent")
            << QStringList{marker, "select * from t"} << "DATA"
            << QStringList{marker, "select * from t", where, marker, "ORDER BY \"DATA\""};
        // Doubling is how SQL writes a quote inside a quoted identifier: a"b becomes "a""b".
        QTest::newRow("double quote in the name doubled")
            << QStringList{"select 1 as \"a\"\"b\""} << "a\"b"
            << QStringList{"select 1 as \"a\"\"b\"", where, marker, "ORDER BY \"a\"\"b\""};
    }
    void sortedSqlLines() {
        QFETCH(QStringList, lines);
        QFETCH(QString, field);
        QFETCH(QStringList, expected);
        QCOMPARE(forms::sortedSqlLines(lines, field), expected);
    }

    // A title click reopens the grid's query sorted by the clicked column, keeping the
    // bound values; a failed reopen reaches the caller with the hourglass gone and the new
    // sort lines in place.
    void titleClickReopensSorted_data() { testsupport::addEngineColumn(); }
    void titleClickReopensSorted() {
        QFETCH(db::Engine, engine);
        auto host = testsupport::TestDb::create(engine, false);
        // A temporary table belongs to the connection that created it, so the query further down
        // has to run on this same connection.
        host->exec(QStringLiteral("CREATE TEMP TABLE ordem_teste (codigo INTEGER, nome VARCHAR(20))"));
        host->exec(QStringLiteral("INSERT INTO ordem_teste VALUES (3, 'b'), (1, 'c'), (2, 'a'), (4, 'z')"));
        auto database = host->adoptInto();
        auto w = forms::CreateForm<TF_Consult_Form5>();
        db::Query q;
        q.setSql({QStringLiteral("select codigo, nome"), QStringLiteral("  from ordem_teste"),
                  QStringLiteral(" where codigo < :limite")});
        // The name is given in capitals although the statement says :limite, so the lookup must
        // ignore case. The value 4 leaves out the row (4, 'z'), which would show up if a reopen
        // lost the limit.
        q.param(QStringLiteral("LIMITE")).setInteger(4);
        q.open();
        // Reads from the first row to the end, so it can be called again after each reopen.
        auto codes = [&q] {
            QList<qint64> result;
            for (q.first(); !q.eof(); q.next())
                result.append(q.field(0).asInteger());
            return result;
        };

        // The name is taken as the engine reports it, because the sort quotes it and quoted
        // identifiers are case sensitive. Sorting by nome gives a, b, c, that is codes 2, 3, 1.
        w->CliqueTitulo({&q, q.fieldInfos().at(1).name});
        QVERIFY(q.isOpen());
        QCOMPARE(codes(), (QList<qint64>{2, 3, 1}));
        w->CliqueTitulo({&q, q.fieldInfos().at(0).name});
        QCOMPARE(codes(), (QList<qint64>{1, 2, 3}));
        // Three statement lines plus three sort lines. The second click replaced the first one's
        // sort; appending again would give 9.
        QCOMPARE(q.sql().size(), 6);

        q.close();
        // With the table gone the next open must fail, which is the only purpose of dropping it
        // here.
        host->exec(QStringLiteral("DROP TABLE ordem_teste"));
        bool raised = false;
        try {
            // Called directly and not through a button, so the exception comes straight back to
            // this test instead of going to the library's handler.
            w->CliqueTitulo({&q, QStringLiteral("nome")});
        } catch (const db::Error &) {
            raised = true;
        }
        QVERIFY(raised);
        // Qt returns null when no override cursor is left, so the failed reopen has restored the
        // one it set.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // Skips the three original lines; the rest shows that the sort was written before the open
        // was tried and is not rolled back.
        QCOMPARE(q.sql().mid(3),
                 (QStringList{QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"),
                              QStringLiteral("ORDER BY \"nome\"")}));
    }

    // The windows look finished: a white strip with the line under it, a toolbar of flat
    // bold navy captions on it. With MB_SCREENSHOT_DIR set, the grabs are kept as PNG.
    void looks() {
        auto single = forms::CreateForm<SingleWindow>();
        auto print = forms::CreateForm<TF_Print_Form5>();
        // The casts give the list one element type, since the two pointers have different classes.
        for (forms::Form *w : {static_cast<forms::Form *>(single.get()), static_cast<forms::Form *>(print.get())}) {
            showActive(w);
            const QImage image = w->grab().toImage();
            // The samples are taken 5 pixels from the right edge, clear of buttons and controls: y
            // 3 is the strip, y 35 the line under it, and y 60 the window's own background.
            QCOMPARE(image.pixelColor(image.width() - 5, 3), QColor(Qt::white));
            QCOMPARE(image.pixelColor(image.width() - 5, 35), QColor(160, 160, 160));
            QCOMPARE(image.pixelColor(image.width() - 5, 60), forms::buttonFaceColor());
            // Unset and empty read the same here, and in both cases no file is written.
            const QString dir = qEnvironmentVariable("MB_SCREENSHOT_DIR");
            if (!dir.isEmpty())
                QVERIFY(image.save(dir + QLatin1Char('/') + w->objectName() + QStringLiteral(".png")));
        }
        QCOMPARE(print->B_Visualiza->geometry().left(), 0);
        QCOMPARE(print->B_Imprime->geometry().left(), 65);
        // Two visible buttons at a step of 65 come first, so 130 means that the hidden ones take
        // up no room.
        QCOMPARE(print->B_Sair->geometry().left(), 130); // hidden export and e-mail close up
        QCOMPARE(single->B_Sair->geometry().left(), 1);
    }
};

// Supplies main with a QApplication, which the widgets need before they can be created. The moc
// output is included after it because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(FormsTest)
#include "tst_forms.moc"
