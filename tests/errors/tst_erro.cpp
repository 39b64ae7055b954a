// The error dialog and the accounting inconsistency list, on both engines.
#include "common/filedialogs.h"
#include "common/guard.h"
#include "common/messages.h"
#include "data/Rotinas.h"
#include "database/database.h"
#include "database/faults.h"
#include "database/query.h"
#include "engine/report.h"
#include "errors/U_Erro.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "forms/C_Print_Form5.h"
#include "hostdb/connection.h"
#include "tests/support/errordialog.h"
#include "tests/support/messages.h"
#include "tests/support/modal.h"
#include "tests/support/testdb.h"
#include "widgets/celltips.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>
#include <libpq-fe.h>

using testsupport::TestDb;

// Checks what the user sees when an error is raised: a readable message in the error dialog, or
// the list of accounting inconsistencies when the text carries the CTB_ONLINE marker. Most tests
// run once for each engine: the _data method supplies an engine column, and open() builds the
// database and the dialog from it. A test then passes a text to Translate, or creates the list
// form itself. Translate blocks in a modal loop, so a watcher set up beforehand inspects and
// closes the window. cleanup() undoes the shared state, even after a failed check.
class TestErro : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    // Obtained from m_db through adoptInto(), so cleanup() drops it before m_db. The dialog,
    // created last in open(), goes before both.
    std::unique_ptr<db::Database> m_database;
    std::unique_ptr<TF_Erro> m_erro;
    std::optional<testsupport::MessageRecorder> m_recorder;

    // Reads the engine column of the current data row, so it can only be called from a test whose
    // _data method defines one. It also points the global F_Erro at this test's dialog, because
    // the exception handler in lostConnectionIsToldOnce reaches the dialog through that global.
    // Pass false for a database without the demo data.
    void open(bool demo = true) {
        QFETCH(db::Engine, engine);
        m_db = TestDb::create(engine, demo);
        m_database = m_db->adoptInto();
        m_erro = std::make_unique<TF_Erro>();
        F_Erro = m_erro.get();
    }
    // On SQLite the pending entries sit in the temp schema, on PostgreSQL in korva_fis. Statements
    // that touch them must take the table name from here to run on both engines.
    QString pendingTable() const {
        return m_db->engine() == db::Engine::SQLite ? QStringLiteral("temp.inconsistencia_pendente")
                                                    : QStringLiteral("korva_fis.inconsistencia_pendente");
    }
    // Puts an entry where Translate looks for inconsistencies not yet shown. Only the table name
    // is pasted into the statement; key and description are bound as $1 and $2, so a description
    // may hold quotes or accents.
    void addPending(int chave, const QString &descricao) {
        m_db->connection().exec(QStringLiteral("INSERT INTO %1 (codigo_empresa, data, chave, especie, documento, "
                                               "descricao_erro) VALUES (1, '2026-12-14 10:00:00', $1, 'Pagamento', "
                                               "'NF-1', $2)")
                                    .arg(pendingTable()),
                                {chave, descricao});
    }
    // Counts the recorded table that the list form reads, not the pending one. Tests expect 0 here
    // after Translate, since the entries are cleared once shown.
    int recordedRows() { return m_db->scalar("SELECT COUNT(*) FROM korva_fis.inconsistencia_contabilizacao").toInt(); }

private slots:
    // The recorder is in place before the test body runs, so a message box raised at any point of
    // a test lands in its boxes list, which the tests then expect to be empty.
    void init() { m_recorder.emplace(); }
    // Runs after a failed check too, so whatever a test may leave behind is undone here. Faults
    // are disarmed first, so that none strikes while the database is being torn down. F_Erro is
    // cleared before the dialog it points to is destroyed, so the global does not dangle.
    void cleanup() {
        db::faults::disarm();
        F_Erro = nullptr;
        m_erro.reset();
        m_database.reset();
        m_db.reset();
        m_recorder.reset();
        app::clearExceptionHandler();
    }

    void ordinaryErrorShowsReadableText_data() { testsupport::addEngineColumn(); }
    // The table maps a pattern to a readable message. The raw text only contains the pattern
    // ERRO-TESTE-77 among other words, yet the memo must show the mapped message, while
    // sMensagemTecnica keeps the raw text unchanged.
    void ordinaryErrorShowsReadableText() {
        open(false);
        m_db->exec("INSERT INTO korva.erro_mensagem (padrao, mensagem) VALUES "
                   "('ERRO-TESTE-77', 'Primeira linha\nSegunda linha')");
        // Carries an engine prefix, extra words and a CONTEXT line around the pattern, so a
        // comparison of the whole text with the pattern would not match.
        const QString raw = QStringLiteral("ERROR:  ERRO-TESTE-77 no lançamento 15\nCONTEXT: trigger");
        QStringList shownLines;
        bool closedByEnter = false;
        // Runs while Translate is still waiting in its modal loop. Findings go into locals and are
        // compared after Translate returns, because a failing QCOMPARE inside the lambda would
        // leave only the lambda and not the test.
        testsupport::WhenModal watch([&](QWidget *w) {
            if (w == m_erro.get()) {
                shownLines = m_erro->Memo1->toPlainText().split('\n');
                m_erro->Copiarinformaestcnicas1->trigger();
                // Enter in the read-only memo closes the dialog like the OK button.
                QApplication::setActiveWindow(m_erro.get());
                // The memo needs the focus in an active window for the key to take the same route
                // as a user's Enter.
                m_erro->Memo1->setFocus();
                QTest::keyClick(m_erro->Memo1, Qt::Key_Return);
                closedByEnter = !m_erro->isVisible();
            }
            // Fallback for when Enter did not close the dialog: without it Translate would not
            // return and the test would hang instead of failing on closedByEnter.
            if (w->isVisible())
                w->close();
        });
        m_erro->Translate(nullptr, raw);
        QVERIFY(closedByEnter);
        QCOMPARE(shownLines, QStringList({"Primeira linha", "Segunda linha"}));
        QCOMPARE(m_erro->sMensagemTecnica, raw);
        // Five items, each followed by CR LF: the technical text is the raw message alone.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("****** Mensagem Exibida ******\r\n"
                                                                      "Primeira linha\r\nSegunda linha\r\n\r\n"
                                                                      "\r\n"
                                                                      "****** Mensagem Técnica ******\r\n") +
                                                           raw + QStringLiteral("\r\n"));
    }

    // A missing table or function: the dialog shows exactly what the database's readable-text
    // function returns (it names the kind of object only); the name is in the technical text.
    void missingObjectShowsTheDatabasesText_data() { testsupport::addEngineColumn(); }
    // Uses an error text that the engine itself produces by running a query on a table that does
    // not exist, so the check covers the real wording of both engines instead of an invented
    // string.
    void missingObjectShowsTheDatabasesText() {
        open(false);
        const bool pg = m_db->engine() == db::Engine::PostgreSQL;
        db::Query query(QStringLiteral("Data_Base"));
        query.setText(QStringLiteral("SELECT * FROM korva_fin.tabela_que_nao_existe"));
        QString raw;
        try {
            query.open();
            // Reached only if open() did not throw. QFAIL leaves the test, so raw is not used
            // empty further down.
            QFAIL("a missing table was read");
        } catch (const db::Error &e) {
            raw = e.message();
        }
        QVERIFY2(raw.contains(QStringLiteral("tabela_que_nao_existe")), qPrintable(raw));
        // The two engines word the readable text differently: PostgreSQL speaks of an object,
        // SQLite of a table or view.
        const QString expected = pg ? QStringLiteral("Objeto inexistente no banco de dados.")
                                    : QStringLiteral("Tabela ou visão inexistente.");
        // The lookup is called directly first and then through the dialog below, so a difference
        // between the two shows which step changed the text.
        QCOMPARE(TF_Erro::MensagemErro(raw), expected);
        QStringList shown;
        testsupport::WhenModal watch([&](QWidget *w) {
            shown = m_erro->memoLines();
            w->close();
        });
        m_erro->Translate(nullptr, raw);
        QCOMPARE(shown, QStringList{expected});
        QCOMPARE(m_erro->sMensagemTecnica, raw);
    }

    void unknownErrorShowsRawTextAndOkCloses_data() { testsupport::addEngineColumn(); }
    // No readable message matches this text, so the dialog falls back to the raw text itself.
    void unknownErrorShowsRawTextAndOkCloses() {
        open(false);
        // The marker in lower case is no accounting error: the ordinary branch runs.
        bool shown = false;
        testsupport::WhenModal watch([&](QWidget *w) {
            // True only for the error dialog itself, so the test also fails if the accounting list
            // opens in its place.
            shown = w == m_erro.get();
            QTest::mouseClick(m_erro->SpeedButton1, Qt::LeftButton);
            if (w->isVisible())
                w->close();
        });
        m_erro->Translate(nullptr, QStringLiteral("falha ctb_online no lote"));
        QVERIFY(shown);
        QVERIFY(!m_erro->isVisible());
        // The dialog object belongs to the fixture and is only hidden by closing, so its memo can
        // still be read after Translate has returned.
        QCOMPARE(m_erro->memoLines(), QStringList({"falha ctb_online no lote"}));
    }

    void accountingErrorListsEntries_data() { testsupport::addEngineColumn(); }
    // Follows one pending entry all the way: Translate finds the marker, the list shows the entry,
    // and once the list is closed both the pending and the recorded table are empty again.
    void accountingErrorListsEntries() {
        open();
        // Set beforehand to show that the accounting branch leaves the technical text of the
        // previous error alone.
        m_erro->sMensagemTecnica = QStringLiteral("the last ordinary error");
        QString longText;
        // Each piece has 45 characters, so the loop stops at 7 pieces, 315 characters, and the cut
        // below leaves exactly 300. That is 50 more than the 250 the grid shows, so the shortening
        // is really put to the test.
        while (longText.size() < 300)
            longText += QStringLiteral("Conta contábil sem correspondência no plano. ");
        longText = longText.left(300);
        addPending(4711, longText);
        QString footer, gridDescription, caption;
        bool closedByEsc = false;
        testsupport::WhenModal watch([&](QWidget *w) {
            // Translate creates the list itself, so it is recognised by its type and not by a
            // known pointer. Caption, footer and cell are copied while it is open, since the form
            // cannot be relied on after Translate returns.
            if (auto *list = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(w)) {
                caption = list->windowTitle();
                footer = list->cxGrid1Footer->text();
                // Column 5 is the description.
                gridDescription = list->cxGrid1->model()->index(0, 5).data().toString();
                QApplication::setActiveWindow(list);
                QTest::keyClick(list, Qt::Key_Escape); // closes through B_Sair
                closedByEsc = !list->isVisible();
            }
            if (w->isVisible())
                w->close(); // never leave the modal loop waiting
        });
        // The marker stands in the middle of the message, behind an error code, and must still
        // select the accounting branch.
        m_erro->Translate(nullptr, QStringLiteral("ORA-20001: CTB_ONLINE: lançamento rejeitado"));
        QCOMPARE(caption, QStringLiteral("Inconsistências Contábeis"));
        QVERIFY(closedByEsc);
        QCOMPARE(footer, QStringLiteral("Total:1"));
        QCOMPARE(gridDescription, longText.left(250));
        QCOMPARE(recordedRows(), 0); // cleared afterwards
        QCOMPARE(m_db->scalar("SELECT COUNT(*) FROM " + pendingTable()).toInt(), 0);
        QCOMPARE(m_erro->sMensagemTecnica, QStringLiteral("the last ordinary error")); // untouched
        QVERIFY(m_recorder->boxes.isEmpty());
    }

    void accountingErrorWithNothingRecordedShowsNothing_data() { testsupport::addEngineColumn(); }
    // The marker alone, with no pending entry, must open neither the list nor the error dialog nor
    // a message box. The list form's global pointer has to be null as well, so no hidden form is
    // left behind.
    void accountingErrorWithNothingRecordedShowsNothing() {
        open(false);
        bool shown = false;
        testsupport::WhenModal watch([&](QWidget *w) {
            shown = true;
            w->close();
        });
        m_erro->Translate(nullptr, QStringLiteral("CTB_ONLINE"));
        QCoreApplication::processEvents();
        QVERIFY(!shown);
        QVERIFY(m_recorder->boxes.isEmpty());
        QCOMPARE(recordedRows(), 0);
        QVERIFY(F_ProcessarContabilizacaoInconsistencia == nullptr);
        // Nor a moment later.
        QTest::qWait(60);
        QVERIFY(!shown);
    }

    // A connection that breaks is told once, in readable Portuguese, in the error dialog:
    // the dialog does not ask the broken connection for a readable text, and no plain box
    // repeats the driver's own words. An error of another kind then shows as it stands.
    void lostConnectionIsToldOnce_data() { testsupport::addEngineColumn(); }
    void lostConnectionIsToldOnce() {
        open(false);
        // Connects guard() to the dialog: an exception thrown inside a guarded call arrives at
        // Translate as its message text.
        app::setExceptionHandler([](QObject *s, const QString &m) { F_Erro->Translate(s, m); });
        testsupport::ErrorDialogRecorder dialog;
        // PostgreSQL loses its real server process. SQLite has no server to stop, so a dropped
        // connection is simulated by an armed fault.
        if (m_db->engine() == db::Engine::PostgreSQL)
            m_db->terminateServerProcess();
        else
            db::faults::arm(db::faults::Kind::Drop, 1);
        // guard() returns false when the guarded call throws. Each of the two calls needs the
        // database and fails on its own, which is why the lost-connection text is expected twice
        // below: once for each failed call, not twice for one.
        QVERIFY(!app::guard(nullptr, [] { GetEmpresa(); }));
        QVERIFY(!app::guard(nullptr, [] { GetUsuario(); }));
        // Disarmed before the last step, so the error thrown there is the only one in play.
        db::faults::disarm();
        const QString lost = db::connectionLostText();
        QCOMPARE(dialog.shown, (QStringList{lost, lost}));
        QVERIFY(m_recorder->boxes.isEmpty());
        QVERIFY(!m_database->usable());

        // An error that has nothing to do with the database must show its own text although the
        // connection is still broken, and must not be replaced by the lost-connection text.
        QVERIFY(!app::guard(nullptr, [] { throw app::Error(QStringLiteral("ERRO ORIGINAL")); }));
        QCOMPARE(dialog.shown, (QStringList{lost, lost, QStringLiteral("ERRO ORIGINAL")}));
        QCOMPARE(m_erro->sMensagemTecnica, QStringLiteral("ERRO ORIGINAL"));
        QVERIFY(m_recorder->boxes.isEmpty());
        QVERIFY(!m_erro->isVisible());
    }

    // Builds its own rows because each engine is combined with two companies: four rows, or two
    // when PostgreSQL is skipped. The column must be called engine, as open() fetches it by that
    // name.
    void listHeaderLines_data() {
        QTest::addColumn<db::Engine>("engine");
        QTest::addColumn<int>("company");
        QTest::addColumn<QString>("empresa");
        const QList<QPair<QByteArray, db::Engine>> engines{{"sqlite", db::Engine::SQLite},
                                                           {"postgresql", db::Engine::PostgreSQL}};
        for (const auto &e : engines) {
            if (e.second == db::Engine::PostgreSQL && testsupport::postgresSkipped())
                continue;
            QTest::newRow(e.first + " company 1") << e.second << 1 << "KORVA COMéRCIO DE ALIMENTOS LTDA";
            // Company 0 stands for all companies, so the header shows <Todas> instead of a name.
            QTest::newRow(e.first + " company 0") << e.second << 0 << "<Todas>";
        }
    }
    void listHeaderLines() {
        QFETCH(int, company);
        QFETCH(QString, empresa);
        open();
        // Company and clock are set before the form is created, because the header texts are read
        // right after creation with no further call in between.
        m_db->setCompany(company);
        // The period comes from the server's clock, not from the machine running the test. With 5
        // January 2027, 23:10, both ends of the period are 05/01/2027 and the time is dropped.
        m_db->setServerClock(QDateTime(QDate(2027, 1, 5), QTime(23, 10)));
        auto list = forms::CreateForm<TF_ProcessarContabilizacaoInconsistencia>();
        QCOMPARE(list->sEmpresaContabil, empresa);
        QCOMPARE(list->sPeriodoContabil, QStringLiteral("05/01/2027 a 05/01/2027"));
    }

    // With no printer installed, the list's print button offers the PDF file in the user's
    // documents folder, named after the report, in the save dialog of the user's language;
    // the file holds the list. A cancelled dialog writes nothing and says nothing.
    void printWithoutPrinterWritesPdf_data() { testsupport::addEngineColumn(); }
    void printWithoutPrinterWritesPdf() {
        open();
        // Written straight into the recorded table, since the form is created here directly and
        // not through Translate, which is what deals with pending entries.
        m_db->exec(QStringLiteral("INSERT INTO korva_fis.inconsistencia_contabilizacao "
                                  "(codigo_empresa, data, chave, especie, documento, descricao_erro) VALUES "
                                  "(1, '2026-12-14 10:00:00', 7, 'Recebimento', 'NF-9', 'Conta sem correspondência')"));
        QStringList errors;
        app::setExceptionHandler([&](QObject *, const QString &m) { errors << m; });
        // The printer check is a replaceable static function that outlives the test, so the
        // previous one is kept and put back after the clicks.
        const auto printerBefore = TF_Print_Form5::ExisteImpressora;
        TF_Print_Form5::ExisteImpressora = [] { return false; };
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lista.pdf"));
        QList<app::SaveFileRequest> requests;
        QString answer = file;
        // Takes the place of the save dialog. It captures answer by reference: the first click
        // gets the file path, and the second, after answer is cleared, gets an empty name, which
        // counts as a cancelled dialog.
        app::setSaveFileResponder([&](const app::SaveFileRequest &r) {
            requests << r;
            return answer;
        });
        auto list = forms::CreateForm<TF_ProcessarContabilizacaoInconsistencia>();
        list->reopenQuery();
        list->show();
        QTest::mouseClick(list->B_Imprime, Qt::LeftButton);
        answer.clear();
        QTest::mouseClick(list->B_Imprime, Qt::LeftButton);
        // Both hooks are restored before the first check. A failing check returns from the test at
        // once, and cleanup() resets neither of them, so a later test would run with a responder
        // that refers to dead locals.
        TF_Print_Form5::ExisteImpressora = printerBefore;
        app::clearSaveFileResponder();

        QCOMPARE(errors, QStringList());
        QVERIFY(m_recorder->boxes.isEmpty());
        // The cancelled click asked for a file name too, so both requests are recorded.
        QCOMPARE(requests.size(), 2);
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // When the documents folder does not exist, as on a bare build machine, the proposal falls
        // back to the home folder.
        const QString folder = QFileInfo(documents).isDir() ? documents : QDir::homePath();
        QCOMPARE(requests[0].fileName,
                 QDir(folder).filePath(QStringLiteral("Relação Inconsistências Contabilização.pdf")));
        QCOMPARE(requests[0].caption, QStringLiteral("Salvar o relatório em PDF"));
        QCOMPARE(requests[0].filter, QStringLiteral("Documento PDF (*.pdf)"));
        QVERIFY(QFileInfo::exists(file));
        QProcess pdftotext;
        // The external pdftotext program must be installed. The final "-" sends the text to
        // standard output; if the program cannot start, waitForFinished returns false and the
        // check below fails.
        pdftotext.start("pdftotext", {"-layout", file, "-"});
        QVERIFY(pdftotext.waitForFinished(30000));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY2(text.contains("Relação Inconsistências Contabilização"), qPrintable(text));
        QVERIFY2(text.contains("Conta sem correspondência"), qPrintable(text));
    }

    // A cell the grid cuts shows its whole value as its tooltip: the date and time in the
    // 74-pixel column, a description beyond 250 characters (the whole description, not the
    // 250 shown); a cell shown whole has none.
    // The tooltip of a cut cell shows the value's own characters: a description that looks
    // like markup is not rendered as markup, a long one wraps without losing a character.
    void cutCellToolTipShowsTheCharacters_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QStringLiteral("14/12/2026 10:00:00");
        QTest::newRow("markup") << QStringLiteral("<b>NF-9</b> & <i>serie</i> 2");
        QTest::newRow("line break") << QStringLiteral("Conta 1.1\nsem <correspondencia>");
        // The piece has 35 characters, so eight of them without the trailing space make 279: long
        // enough to need wrapping, with markup characters spread throughout.
        QTest::newRow("long") << QString(QStringLiteral("lancamento <sem> conta & historico ")).repeated(8).trimmed();
    }
    // Needs no database, so its rows have no engine column and open() is not called. It turns the
    // tooltip text back into what the user reads and compares that with the original value.
    void cutCellToolTipShowsTheCharacters() {
        QFETCH(QString, value);
        const QString tip = widgets::cutCellToolTipText(value);
        QString shown = tip;
        // QToolTip uses the same test to choose between plain and rich text. A rich tip is
        // therefore rendered through a document first, while a plain one is compared as it stands.
        if (Qt::mightBeRichText(tip)) {
            QTextDocument doc;
            doc.setHtml(tip);
            shown = doc.toPlainText();
        }
        QCOMPARE(shown, value);
    }

    void cutCellsShowWholeValue_data() { testsupport::addEngineColumn(); }
    void cutCellsShowWholeValue() {
        open();
        QString longText;
        // Adds numbered words of 8 characters with their space, parte00 to parte39, until 320 is
        // reached; 319 remain after trimming. As no two words are alike, a lost part cannot go
        // unnoticed.
        for (int i = 0; longText.size() < 320; ++i)
            longText += QStringLiteral("parte%1 ").arg(i, 2, 10, QLatin1Char('0'));
        longText = longText.trimmed();
        m_db->exec(QStringLiteral("INSERT INTO korva_fis.inconsistencia_contabilizacao "
                                  "(codigo_empresa, data, chave, especie, documento, descricao_erro) VALUES "
                                  "(1, '2026-12-14 10:00:00', 7, 'Recebimento', 'NF-9', '%1'), "
                                  "(2, '2026-12-15 09:30:00', 8, 'Pagamento', 'NF-3', 'curta')")
                       .arg(longText)); // words and digits only
        auto list = forms::CreateForm<TF_ProcessarContabilizacaoInconsistencia>();
        list->reopenQuery();
        // Whether a cell is cut depends on the real column widths, so the size is fixed and the
        // window must be exposed before any cell is measured.
        list->resize(885, 560);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        QTableView *grid = list->cxGrid1;
        auto *tips = qobject_cast<widgets::CutCellToolTips *>(grid->itemDelegate());
        QVERIFY(tips);
        // cutValue gives the whole value when the cell is cut and an empty string when it fits, so
        // an empty result means no tooltip.
        auto cut = [&](int row, int column) { return tips->cutValue(grid, grid->model()->index(row, column)); };
        const QString date = grid->model()->index(0, 1).data().toString();
        QVERIFY2(date.startsWith(QStringLiteral("14/12/2026 10:00")), qPrintable(date));
        QCOMPARE(cut(0, 1), date);      // the date and time, cut at 74 pixels
        QCOMPARE(cut(0, 5), longText);  // the whole description
        QCOMPARE(cut(1, 5), QString()); // "curta" shows whole
        QCOMPARE(cut(0, 0), QString()); // the company code fits
        QCOMPARE(cut(0, 3), QString()); // "Recebimento" fits its 126 pixels

        // Resting the mouse on the date shows the tooltip with the whole value.
        const QRect cell = grid->visualRect(grid->model()->index(0, 1));
        // The event goes straight to the viewport, which receives the grid's mouse events, so the
        // test depends neither on the real pointer nor on the hover delay.
        QHelpEvent help(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
        QCoreApplication::sendEvent(grid->viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), date);
        // The tooltip is shared by the whole application and would otherwise stay visible into the
        // next test.
        QToolTip::hideText();
    }

    void printedListCarriesWholeDescription_data() { testsupport::addEngineColumn(); }
    // The grid stops at 250 characters, but the printed report must carry the description to its
    // end. The newer entry is inserted first, so the row check further down proves that the query
    // sorts by date and does not just keep the insertion order.
    void printedListCarriesWholeDescription() {
        open();
        QString longText;
        for (int i = 0; longText.size() < 320; ++i)
            longText += QStringLiteral("parte%1 ").arg(i, 2, 10, QLatin1Char('0'));
        m_db->connection().exec(
            QStringLiteral("INSERT INTO korva_fis.inconsistencia_contabilizacao "
                           "(codigo_empresa, data, chave, especie, documento, descricao_erro) VALUES "
                           "(1, '2026-12-14 10:00:00', 7, 'Recebimento', 'NF-9', $1), "
                           "(2, '2026-12-13 09:00:00', 8, 'Pagamento', 'NF-3', 'curta')"),
            {longText});
        auto list = forms::CreateForm<TF_ProcessarContabilizacaoInconsistencia>();
        list->reopenQuery();
        QCOMPARE(list->cxGrid1Footer->text(), QStringLiteral("Total:2"));
        // Rows in date order: the older entry first.
        QCOMPARE(list->cxGrid1->model()->index(0, 2).data().toString(), QStringLiteral("8"));

        QTemporaryDir dir;
        list->prepareReport();
        // Sending the report to a file, with the name set here, avoids both the printer and the
        // save dialog. This follows prepareReport(), so the settings made here are the last before
        // printing.
        list->Relatorio->setDeviceType(rpt::DeviceType::PdfFile);
        list->Relatorio->setFileName(dir.filePath("lista.pdf"));
        list->Relatorio->print();
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", dir.filePath("lista.pdf"), "-"});
        QVERIFY(pdftotext.waitForFinished(30000));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY2(text.contains("Relação Inconsistências Contabilização"), qPrintable(text));
        QVERIFY(text.contains("KORVA COMéRCIO DE ALIMENTOS LTDA"));
        // Every word of the long description is printed, the last ones included.
        const QStringList words = longText.split(' ', Qt::SkipEmptyParts);
        // Looked up word by word, because the report wraps the description and the extracted text
        // has line breaks at places that cannot be foreseen.
        for (const QString &w : words)
            QVERIFY2(text.contains(w), qPrintable(w));
        QVERIFY(text.contains("Korva - Sistemas Corporativos - RB"));
        // Only saves pictures for a person to look at, and only when the variable names a folder.
        // Nothing here is checked, so a missing pdftoppm does not fail the test.
        if (!qEnvironmentVariableIsEmpty("MB_SCREENSHOT_DIR")) {
            QProcess::execute("pdftoppm", {"-png", "-r", "80", "-f", "1", "-l", "1", dir.filePath("lista.pdf"),
                                           qEnvironmentVariable("MB_SCREENSHOT_DIR") + "/inconsistencias"});
            list->resize(885, 600);
            list->show();
            QCoreApplication::processEvents();
            list->grab().save(qEnvironmentVariable("MB_SCREENSHOT_DIR") + "/inconsistencias-janela.png");
            // Filled in by hand so that the dialog can be captured without Translate, which would
            // block in its modal loop.
            m_erro->Memo1->setPlainText("Registro já cadastrado.\nVerifique o código informado.");
            m_erro->grab().save(qEnvironmentVariable("MB_SCREENSHOT_DIR") + "/erro.png");
        }
    }
};

// Supplies a main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestErro)
#include "tst_erro.moc"
