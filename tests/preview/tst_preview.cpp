// The preview window driven with keys and clicks on a three-page report: generation on the
// first entry of the page field, the keyboard table, the page field, the page buttons and
// thumbnails, the zoom list, the shortcuts and the status line.
#include "common/errors.h"
#include "common/filedialogs.h"
#include "common/guard.h"
#include "common/lang.h"
#include "database/types.h"
#include "engine/report.h"
#include "engine/viewer/viewer.h"
#include "forms/C_Print_Form5.h"
#include "forms/U_Preview.h"
#include "lookup/NumEdit.h"
#include "tests/engine/salesdata.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

namespace {

// The sample sales list, sized to three pages.
struct Fixture {
    rpt::Report report;
    rpt::MemoryPipeline pipe;
    int generations = 0;
    Fixture() {
        report.loadLayout(QStringLiteral(":/test/layouts/vendas.json"));
        salesdata::fill(pipe, salesdata::rows(14));
        report.setPipeline(&pipe);
        salesdata::bind(report);
        QObject::connect(&report, &rpt::Report::generationStarted, [this] { ++generations; });
    }
};

// The same report over rows that come slowly: generating it takes long enough for the
// progress window to show.
struct SlowFixture {
    struct SlowPipeline : rpt::MemoryPipeline {
        void next() override {
            QThread::msleep(20);
            rpt::MemoryPipeline::next();
        }
    };
    rpt::Report report;
    SlowPipeline pipe;
    SlowFixture() {
        report.loadLayout(QStringLiteral(":/test/layouts/vendas.json"));
        salesdata::fill(pipe, salesdata::rows(14));
        report.setPipeline(&pipe);
        salesdata::bind(report);
    }
};

// The sales list with texts to find: a customer on the first page and on the last, an
// amount of 1.400,00 once; perSeller rows each for six sellers, the rows coming slowly when
// asked (so that a find can start while the pages are still being made).
struct FindFixture {
    struct Pipeline : rpt::MemoryPipeline {
        int delayMs = 0;
        int reads = 0; // rows read since the last opening
        void open() override {
            reads = 0;
            rpt::MemoryPipeline::open();
        }
        void next() override {
            if (delayMs > 0)
                QThread::msleep(delayMs);
            ++reads;
            rpt::MemoryPipeline::next();
        }
    };
    rpt::Report report;
    Pipeline pipe;
    explicit FindFixture(int perSeller = 14, int delayMs = 0) {
        report.loadLayout(QStringLiteral(":/test/layouts/vendas.json"));
        std::vector<salesdata::Row> rows = salesdata::rows(perSeller);
        rows[2].customer = QStringLiteral("Açougue Bom Preço");
        rows.back().customer = QStringLiteral("AÇOUGUE BOM PREÇO");
        rows[rows.size() / 2].sales = 140000;
        rows[rows.size() / 2].returns = 0;
        salesdata::fill(pipe, rows);
        pipe.delayMs = delayMs;
        report.setPipeline(&pipe);
        salesdata::bind(report);
    }
};

// The match the viewer shows, as the page prints it: the folded text at its place.
QByteArray matchedText(TF_Preview &w) {
    const rpt::TextMatch m = w.ppViewer1->currentMatch();
    if (!m.isValid())
        return QByteArray();
    return w.ppViewer1->report()->document().pages.pageText(size_t(m.page)).mid(m.offset, m.length);
}

// Highlighter yellow painted in the page area now.
bool highlightShown(TF_Preview &w) {
    QWidget *area = w.ppViewer1->pageView()->viewport();
    const QImage image = area->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 230 && c.green() > 190 && c.blue() < 60)
                return true;
        }
    return false;
}

// Opens the preview on the fixture's report and runs body inside its modal loop once the
// report has been generated; closes the window afterwards if body left it open.
template <class F>
void runPreview(F &f, const std::function<void(TF_Preview &)> &body) {
    TF_Preview w;
    bool ran = false;
    QTimer::singleShot(0, &w, [&] {
        ran = true;
        if (QTest::qWaitForWindowActive(&w)) {
            QTRY_COMPARE_WITH_TIMEOUT(w.ppViewer1->pageCount(), 3, 20000);
            body(w);
        } else {
            QFAIL("the preview window did not become active");
        }
        if (w.isVisible())
            w.close();
    });
    w.Execute(&f.report);
    QVERIFY(ran);
}

// Sends a key to the control that has the focus, as typing does.
void key(TF_Preview &w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
    QTest::keyClick(target, k, mods);
}

void typeInPageField(TF_Preview &w, const QString &text) {
    w.NumEdit1->selectAll();
    QTest::keyClicks(w.NumEdit1, text);
}

int bottom(TF_Preview &w) { return w.ppViewer1->verticalRange() - w.ppViewer1->viewportHeight(); }

} // namespace

class TestPreview : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void opensFittedAndGeneratesOnce();
    void focusBackAfterSlowGeneration();
    void generationEndedPartwayCloses_data();
    void generationEndedPartwayCloses();
    void keyboardTable_data();
    void keyboardTable();
    void pageFieldButtonsAndThumbnails();
    void pageNumberNotAnInteger();
    void zoomList();
    void shortcuts();
    void pageChangeShowsTheTop_data();
    void pageChangeShowsTheTop();
    void pageButtonsFollowThePage_data();
    void pageButtonsFollowThePage();
    void onePageLeavesNoPageButton();
    void pageFieldKeepsOnlyExistingPages_data();
    void pageFieldKeepsOnlyExistingPages();
    void fieldAroundThePageIsGrey();
    void printWithoutPrinterOffersPdf();
    void pdfProposalInTheUsersLanguage_data();
    void pdfProposalInTheUsersLanguage();
    void findNextPreviousAndRound();
    void findWhatThePageShows_data();
    void findWhatThePageShows();
    void findScrollsToTheMatch();
    void findOnTheLastPageWhileGenerating();
    void closingWhileGeneratingStops();
    void pageChosenWhileGeneratingStays();
    void escLeavesTheFindFieldFirst();
    void zoomSteps();
    void lineOrigin();
};

void TestPreview::initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

// On opening, the zoom list reads "Largura da Página" and the page fills the width; the
// page field has the focus and its first entry generated the report, once.
void TestPreview::opensFittedAndGeneratesOnce() {
    Fixture f;
    runPreview(f, [&](TF_Preview &w) {
        QCOMPARE(w.windowTitle(), QStringLiteral("Visualização"));
        QCOMPARE(w.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
        QCOMPARE(w.ppViewer1->zoomSetting(), rpt::ZoomSetting::PageWidth);
        QCOMPARE(w.ppViewer1->horizontalScrollBar()->maximum(), 0);
        // A slow machine shows the progress window: the keyboard comes back with an event.
        QTRY_COMPARE(QApplication::focusWidget(), w.NumEdit1);
        QCOMPARE(w.ppViewer1->absolutePageNo(), 1);
        QCOMPARE(w.NumEdit1->Value(), 1.0);
        QCOMPARE(w.L_Status->text(), QStringLiteral("Página 1 de 3"));
        QCOMPARE(w.ppViewer1->thumbnails()->model()->rowCount(), 3);
        // Leaving the field and coming back generates nothing more.
        key(w, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.AdrockComboBox1);
        key(w, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), w.NumEdit1);
        QTest::qWait(50);
        QCOMPARE(f.generations, 1);
        if (qEnvironmentVariableIsSet("MB_TEST_OUTPUT"))
            w.grab().save(qEnvironmentVariable("MB_TEST_OUTPUT") + QStringLiteral("/preview.png"));
    });
}

// A generation long enough to show its progress window gives the keyboard back to the page
// field when it ends: the keyboard table works at once.
void TestPreview::focusBackAfterSlowGeneration() {
    SlowFixture f;
    bool progressShown = false;
    QObject::connect(&f.report, &rpt::Report::generationStarted, &f.report, [&] {
        QTimer::singleShot(700, &f.report, [&] {
            const auto tops = QApplication::topLevelWidgets();
            for (QWidget *w : tops)
                progressShown = progressShown || (qobject_cast<QProgressDialog *>(w) && w->isVisible());
        });
    });
    runPreview(f, [&](TF_Preview &w) {
        QVERIFY(progressShown);
        QTRY_COMPARE(QApplication::focusWidget(), w.NumEdit1); // the activation comes as an event
        key(w, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(w.ppViewer1->absolutePageNo(), 3);
    });
}

// The generation ended partway, after a page was made: the rows' statement stopped in the
// database (the Cancel of the statement's progress window), or an error (the connection
// lost, an amount refused), whose message shows once. Either way the window closes by
// itself, leaving no empty preview behind, and the pages made go.
void TestPreview::generationEndedPartwayCloses_data() {
    QTest::addColumn<bool>("stopped");
    QTest::newRow("statement stopped") << true;
    QTest::newRow("error") << false;
}
void TestPreview::generationEndedPartwayCloses() {
    QFETCH(bool, stopped);
    struct EndingPipeline : rpt::MemoryPipeline {
        bool stopped = true;
        int rowsLeft = 40; // a page and more
        void next() override {
            if (--rowsLeft == 0) {
                if (stopped)
                    throw db::Cancelled();
                throw app::Error(QStringLiteral("Valor recusado no lançamento 41."));
            }
            rpt::MemoryPipeline::next();
        }
    };
    rpt::Report report;
    EndingPipeline pipe;
    pipe.stopped = stopped;
    report.loadLayout(QStringLiteral(":/test/layouts/vendas.json"));
    salesdata::fill(pipe, salesdata::rows(14));
    report.setPipeline(&pipe);
    salesdata::bind(report);
    TF_Preview w;
    QStringList errors;
    bool openWhenTold = false;
    app::setExceptionHandler([&](QObject *, const QString &message) {
        errors << message;
        openWhenTold = w.isVisible();
    });
    const auto noHandler = qScopeGuard([] { app::clearExceptionHandler(); });
    int pagesMade = 0;
    QObject::connect(&report, &rpt::Report::progressed, &report,
                     [&](int pages) { pagesMade = qMax(pagesMade, pages); });
    // A preview still open once the generation has ended (and an error was told) is closed
    // here after noting it, so that the modal loop ends either way.
    bool stayedOpen = false;
    QElapsedTimer clock;
    clock.start();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &w, [&] {
        const bool ended = pipe.rowsLeft <= 0 && !report.isGenerating() && (stopped || !errors.isEmpty());
        if (w.isVisible() && (ended || clock.elapsed() > 20000)) {
            stayedOpen = true;
            w.close();
        }
    });
    watch.start(50);
    w.Execute(&report);
    watch.stop();
    QVERIFY(pipe.rowsLeft <= 0);
    QVERIFY(pagesMade >= 1);
    QVERIFY2(!stayedOpen, "the preview stayed open after its generation ended partway");
    QCOMPARE(report.pageCount(), 0);
    QCOMPARE(errors, stopped ? QStringList() : QStringList{QStringLiteral("Valor recusado no lançamento 41.")});
    QVERIFY(!openWhenTold);
}

// Positions: "top" 0, "bottom" the vertical range less the client height, "mid" half of
// that; "+1"/"-1" one increment, "+10"/"-10" ten.
void TestPreview::keyboardTable_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("position");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expectedPage");
    QTest::addColumn<QString>("expectedPosition");
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    QTest::newRow("Down") << 1 << "mid" << int(Qt::Key_Down) << none << 1 << "mid+1";
    QTest::newRow("Up") << 1 << "mid" << int(Qt::Key_Up) << none << 1 << "mid-1";
    QTest::newRow("Page Down inside the page") << 1 << "mid" << int(Qt::Key_PageDown) << none << 1 << "mid+10";
    QTest::newRow("Page Down at the bottom") << 1 << "bottom" << int(Qt::Key_PageDown) << none << 2 << "top";
    QTest::newRow("Page Up inside the page") << 2 << "mid" << int(Qt::Key_PageUp) << none << 2 << "mid-10";
    QTest::newRow("Page Up at the top") << 2 << "top" << int(Qt::Key_PageUp) << none << 1 << "bottom";
    QTest::newRow("Home") << 2 << "mid" << int(Qt::Key_Home) << none << 2 << "top";
    QTest::newRow("End") << 2 << "mid" << int(Qt::Key_End) << none << 2 << "bottom";
    // Another page shows from its top.
    QTest::newRow("Ctrl+Home") << 3 << "mid" << int(Qt::Key_Home) << ctrl << 1 << "top";
    QTest::newRow("Ctrl+End") << 1 << "mid" << int(Qt::Key_End) << ctrl << 3 << "top";
    QTest::newRow("Ctrl+Shift+Home") << 3 << "mid" << int(Qt::Key_Home) << (ctrl | shift) << 3 << "top";
    QTest::newRow("Shift+End") << 2 << "mid" << int(Qt::Key_End) << shift << 2 << "bottom";
    QTest::newRow("other key") << 2 << "mid" << int(Qt::Key_F5) << none << 2 << "mid";
}

void TestPreview::keyboardTable() {
    QFETCH(int, page);
    QFETCH(QString, position);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expectedPage);
    QFETCH(QString, expectedPosition);
    Fixture f;
    runPreview(f, [&](TF_Preview &w) {
        // At the page's real size the page is taller than the window: room to scroll.
        w.AdrockComboBox1->setCurrentIndex(w.AdrockComboBox1->findText(QStringLiteral("Tamanho Normal")));
        QScrollBar *v = w.ppViewer1->verticalScrollBar();
        const int inc = v->singleStep();
        const int b = bottom(w);
        QVERIFY2(b > 25 * inc, qPrintable(QStringLiteral("page too short to scroll: %1").arg(b)));
        auto at = [&](const QString &p) {
            if (p == QLatin1String("top"))
                return 0;
            if (p == QLatin1String("bottom"))
                return b;
            const int mid = b / 2;
            return mid + (p.size() > 3 ? p.mid(3).toInt() * inc : 0);
        };
        w.ppViewer1->gotoPage(page);
        v->setValue(at(position));
        QCOMPARE(QApplication::focusWidget(), w.NumEdit1);
        QTest::keyClick(w.NumEdit1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(w.ppViewer1->absolutePageNo(), expectedPage);
        QCOMPARE(v->value(), at(expectedPosition));
        QCOMPARE(w.NumEdit1->Value(), double(expectedPage)); // the field follows the page
        QCOMPARE(QApplication::focusWidget(), w.NumEdit1);
    });
}

// Typing a page and Enter goes there and keeps the focus; Tab out of the field goes there
// too; the page buttons and the thumbnails move the page and the field follows.
void TestPreview::pageFieldButtonsAndThumbnails() {
    Fixture f;
    runPreview(f, [&](TF_Preview &w) {
        typeInPageField(w, QStringLiteral("3"));
        QTest::keyClick(w.NumEdit1, Qt::Key_Return);
        QCOMPARE(w.ppViewer1->absolutePageNo(), 3);
        QCOMPARE(QApplication::focusWidget(), w.NumEdit1);
        QCOMPARE(w.L_Status->text(), QStringLiteral("Página 3 de 3"));

        typeInPageField(w, QStringLiteral("2"));
        QTest::keyClick(w.NumEdit1, Qt::Key_Tab);
        QCOMPARE(w.ppViewer1->absolutePageNo(), 2);
        QCOMPARE(QApplication::focusWidget(), w.AdrockComboBox1);

        QTest::mouseClick(w.SpeedButton6, Qt::LeftButton);
        QCOMPARE(w.NumEdit1->Value(), 3.0);
        QTest::mouseClick(w.SpeedButton4, Qt::LeftButton);
        QCOMPARE(w.NumEdit1->Value(), 2.0);
        QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
        QCOMPARE(w.NumEdit1->Value(), 1.0);
        QTest::mouseClick(w.SpeedButton5, Qt::LeftButton);
        QCOMPARE(w.NumEdit1->Value(), 2.0);
        QCOMPARE(w.ppViewer1->absolutePageNo(), 2);

        QListView *thumbs = w.ppViewer1->thumbnails();
        const QRect cell = thumbs->visualRect(thumbs->model()->index(2, 0));
        QVERIFY(cell.isValid());
        QTest::mouseClick(thumbs->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QCOMPARE(w.ppViewer1->absolutePageNo(), 3);
        QCOMPARE(w.NumEdit1->Value(), 3.0);

        // A page that does not exist leaves the viewer where it is, without a message.
        w.NumEdit1->setFocus();
        typeInPageField(w, QStringLiteral("7"));
        QTest::keyClick(w.NumEdit1, Qt::Key_Return);
        QCOMPARE(w.ppViewer1->absolutePageNo(), 3);
    });
}

// A page number that is no 32-bit integer raises; the error reaches the error handler and
// the viewer stays on its page.
void TestPreview::pageNumberNotAnInteger() {
    Fixture f;
    QStringList errors;
    app::setExceptionHandler([&](QObject *, const QString &message) { errors << message; });
    runPreview(f, [&](TF_Preview &w) {
        w.ppViewer1->gotoPage(2);
        typeInPageField(w, QStringLiteral("99999999999"));
        QTest::keyClick(w.NumEdit1, Qt::Key_Return);
        QCOMPARE(w.ppViewer1->absolutePageNo(), 2);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(QStringLiteral("não é um valor inteiro válido")), qPrintable(errors.first()));
    });
    app::clearExceptionHandler();
}

// The zoom list: "Tamanho Normal" and "100%" give the same zoom, "Página Inteira" fits the
// page, percentages scale it; the focus returns to the page field after each choice.
void TestPreview::zoomList() {
    Fixture f;
    runPreview(f, [&](TF_Preview &w) {
        auto choose = [&](const QString &item) {
            w.AdrockComboBox1->setFocus();
            w.AdrockComboBox1->setCurrentIndex(w.AdrockComboBox1->findText(item));
            QCOMPARE(QApplication::focusWidget(), w.NumEdit1);
        };
        choose(QStringLiteral("Tamanho Normal"));
        QCOMPARE(w.ppViewer1->zoomPercentage(), 100);
        const int normalRange = w.ppViewer1->verticalRange();
        choose(QStringLiteral("50%"));
        QCOMPARE(w.ppViewer1->zoomPercentage(), 50);
        choose(QStringLiteral("100%"));
        QCOMPARE(w.ppViewer1->zoomPercentage(), 100);
        QCOMPARE(w.ppViewer1->verticalRange(), normalRange);
        choose(QStringLiteral("Página Inteira"));
        QCOMPARE(w.ppViewer1->zoomSetting(), rpt::ZoomSetting::WholePage);
        QCOMPARE(w.ppViewer1->verticalScrollBar()->maximum(), 0);
        choose(QStringLiteral("150%"));
        QCOMPARE(w.ppViewer1->zoomPercentage(), 150);
        QScrollBar *h = w.ppViewer1->horizontalScrollBar();
        QVERIFY(h->maximum() > h->singleStep());
        QTest::keyClick(w.NumEdit1, Qt::Key_Right);
        QCOMPARE(h->value(), h->singleStep());
        QTest::keyClick(w.NumEdit1, Qt::Key_Left);
        QCOMPARE(h->value(), 0);
        choose(QStringLiteral("Largura da Página"));
        QCOMPARE(w.ppViewer1->zoomSetting(), rpt::ZoomSetting::PageWidth);
        QCOMPARE(w.ppViewer1->horizontalScrollBar()->maximum(), 0);
    });
}

// Ctrl+Z focuses the zoom list (the window's command, not the field's undo), Ctrl+G the
// page field, Ctrl+P prints the three pages, Esc closes the window.
void TestPreview::shortcuts() {
    Fixture f;
    QTemporaryDir tmp;
    const QString printed = tmp.path() + QStringLiteral("/printed.pdf");
    f.report.printer()->setOutputFormat(QPrinter::PdfFormat);
    f.report.printer()->setOutputFileName(printed);
    bool closedByEsc = false;
    runPreview(f, [&](TF_Preview &w) {
        key(w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), w.AdrockComboBox1);
        key(w, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), w.NumEdit1);
        key(w, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(QFileInfo::exists(printed));
        QCOMPARE(f.generations, 1); // printing used the pages already generated
        key(w, Qt::Key_Escape);
        QTRY_VERIFY(!w.isVisible());
        closedByEsc = true;
    });
    QVERIFY(closedByEsc);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {printed});
    QVERIFY(info.waitForFinished(30000));
    QVERIFY(
        QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))));
}

// Whatever turns the page (buttons, thumbnails, the page field, Ctrl+End), the new page
// shows from its top; the same page keeps its place.
void TestPreview::pageChangeShowsTheTop_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expectedPage");
    QTest::addColumn<bool>("top");
    QTest::newRow("next button") << "next" << 3 << true;
    QTest::newRow("previous button") << "previous" << 1 << true;
    QTest::newRow("first button") << "first" << 1 << true;
    QTest::newRow("last button") << "last" << 3 << true;
    QTest::newRow("thumbnail") << "thumbnail" << 1 << true;
    QTest::newRow("page field") << "field 3" << 3 << true;
    QTest::newRow("page field, same page") << "field 2" << 2 << false;
    QTest::newRow("Ctrl+End") << "ctrl+end" << 3 << true;
}

void TestPreview::pageChangeShowsTheTop() {
    QFETCH(QString, action);
    QFETCH(int, expectedPage);
    QFETCH(bool, top);
    Fixture f;
    runPreview(f, [&](TF_Preview &w) {
        w.AdrockComboBox1->setCurrentIndex(w.AdrockComboBox1->findText(QStringLiteral("Tamanho Normal")));
        w.ppViewer1->gotoPage(2);
        QScrollBar *v = w.ppViewer1->verticalScrollBar();
        const int mid = bottom(w) / 2;
        QVERIFY(mid > 0);
        v->setValue(mid);
        if (action == QLatin1String("next"))
            QTest::mouseClick(w.SpeedButton5, Qt::LeftButton);
        else if (action == QLatin1String("previous"))
            QTest::mouseClick(w.SpeedButton4, Qt::LeftButton);
        else if (action == QLatin1String("first"))
            QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
        else if (action == QLatin1String("last"))
            QTest::mouseClick(w.SpeedButton6, Qt::LeftButton);
        else if (action == QLatin1String("thumbnail")) {
            QListView *thumbs = w.ppViewer1->thumbnails();
            const QRect cell = thumbs->visualRect(thumbs->model()->index(0, 0));
            QTest::mouseClick(thumbs->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        } else if (action.startsWith(QLatin1String("field "))) {
            typeInPageField(w, action.mid(6));
            QTest::keyClick(w.NumEdit1, Qt::Key_Return);
        } else if (action == QLatin1String("ctrl+end")) {
            QTest::keyClick(w.NumEdit1, Qt::Key_End, Qt::ControlModifier);
        }
        QCOMPARE(w.ppViewer1->absolutePageNo(), expectedPage);
        QCOMPARE(v->value(), top ? 0 : mid);
    });
}

// First and previous lead nowhere on the first page, next and last nowhere on the last.
void TestPreview::pageButtonsFollowThePage_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QList<bool>>("enabled"); // first, previous, next, last
    QTest::newRow("first page") << 1 << QList<bool>{false, false, true, true};
    QTest::newRow("middle page") << 2 << QList<bool>{true, true, true, true};
    QTest::newRow("last page") << 3 << QList<bool>{true, true, false, false};
}

void TestPreview::pageButtonsFollowThePage() {
    QFETCH(int, page);
    QFETCH(QList<bool>, enabled);
    Fixture f;
    runPreview(f, [&](TF_Preview &w) {
        typeInPageField(w, QString::number(page));
        QTest::keyClick(w.NumEdit1, Qt::Key_Return);
        QCOMPARE(w.ppViewer1->absolutePageNo(), page);
        const QList<bool> now{w.SpeedButton3->isEnabled(), w.SpeedButton4->isEnabled(), w.SpeedButton5->isEnabled(),
                              w.SpeedButton6->isEnabled()};
        QCOMPARE(now, enabled);
        // A click on a disabled button does nothing.
        for (forms::SpeedButton *b : {w.SpeedButton3, w.SpeedButton4, w.SpeedButton5, w.SpeedButton6})
            if (!b->isEnabled())
                QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(w.ppViewer1->absolutePageNo(), page);
    });
}

// A report of one page: no page button leads anywhere.
void TestPreview::onePageLeavesNoPageButton() {
    rpt::Report report;
    rpt::MemoryPipeline pipe;
    report.loadLayout(QStringLiteral(":/test/layouts/vendas.json"));
    salesdata::fill(pipe, salesdata::rows(1));
    report.setPipeline(&pipe);
    salesdata::bind(report);
    TF_Preview w;
    bool checked = false;
    QTimer::singleShot(0, &w, [&] {
        QTRY_VERIFY_WITH_TIMEOUT(report.isGenerated(), 20000);
        QCOMPARE(w.ppViewer1->pageCount(), 1);
        QCOMPARE(w.ppViewer1->absolutePageNo(), 1);
        for (forms::SpeedButton *b : {w.SpeedButton3, w.SpeedButton4, w.SpeedButton5, w.SpeedButton6})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        checked = true;
        w.close();
    });
    w.Execute(&report);
    QVERIFY(checked);
}

// The page field shows only pages that exist: a page typed that does not exist, or a
// number that is no page at all, gives way to the page shown, by Enter or by Tab.
void TestPreview::pageFieldKeepsOnlyExistingPages_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("errors");
    QTest::newRow("beyond the last, Enter") << "7" << int(Qt::Key_Return) << 0;
    QTest::newRow("beyond the last, Tab") << "7" << int(Qt::Key_Tab) << 0;
    QTest::newRow("zero, Enter") << "0" << int(Qt::Key_Return) << 0;
    QTest::newRow("negative, Tab") << "-2" << int(Qt::Key_Tab) << 0;
    QTest::newRow("no 32-bit integer, Enter") << "99999999999" << int(Qt::Key_Return) << 1;
}

void TestPreview::pageFieldKeepsOnlyExistingPages() {
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, errors);
    Fixture f;
    QStringList seen;
    app::setExceptionHandler([&](QObject *, const QString &message) { seen << message; });
    runPreview(f, [&](TF_Preview &w) {
        w.ppViewer1->gotoPage(2);
        typeInPageField(w, typed);
        QTest::keyClick(w.NumEdit1, Qt::Key(key));
        QCOMPARE(w.ppViewer1->absolutePageNo(), 2);
        QCOMPARE(w.NumEdit1->Value(), 2.0);
    });
    app::clearExceptionHandler();
    QCOMPARE(seen.size(), errors);
}

// The field around the page is grey, so the white page's edges show; the page is white.
void TestPreview::fieldAroundThePageIsGrey() {
    Fixture f;
    runPreview(f, [&](TF_Preview &w) {
        w.AdrockComboBox1->setCurrentIndex(w.AdrockComboBox1->findText(QStringLiteral("Página Inteira")));
        QWidget *viewport = w.ppViewer1->pageView()->viewport();
        const QImage shot = viewport->grab().toImage();
        const QColor grey(160, 160, 160);
        QCOMPARE(shot.pixelColor(5, 5), grey);
        QCOMPARE(shot.pixelColor(shot.width() - 5, shot.height() - 5), grey);
        QCOMPARE(shot.pixelColor(shot.width() / 2, 35), QColor(Qt::white)); // the page's top margin
    });
}

// With no printer installed, Ctrl+P offers the PDF file in the user's documents folder named
// after the report, writes the pages shown there and generates nothing again; a cancelled
// dialog writes nothing.
void TestPreview::printWithoutPrinterOffersPdf() {
    Fixture f;
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("vendas.pdf"));
    QList<app::SaveFileRequest> requests;
    QString answer = file;
    app::setSaveFileResponder([&](const app::SaveFileRequest &r) {
        requests << r;
        return answer;
    });
    const auto printerBefore = TF_Print_Form5::ExisteImpressora;
    TF_Print_Form5::ExisteImpressora = [] { return false; };
    QStringList errors;
    app::setExceptionHandler([&](QObject *, const QString &message) { errors << message; });
    runPreview(f, [&](TF_Preview &w) {
        key(w, Qt::Key_P, Qt::ControlModifier);
        answer.clear();
        key(w, Qt::Key_P, Qt::ControlModifier);
    });
    TF_Print_Form5::ExisteImpressora = printerBefore;
    app::clearSaveFileResponder();
    app::clearExceptionHandler();
    QCOMPARE(errors, QStringList());
    QCOMPARE(requests.size(), 2);
    QVERIFY2(requests[0].fileName.endsWith(QStringLiteral("/Relação de Vendas.pdf")), qPrintable(requests[0].fileName));
    QCOMPARE(requests[0].caption, QStringLiteral("Salvar o relatório em PDF"));
    QCOMPARE(requests[0].defaultSuffix, QStringLiteral("pdf"));
    QCOMPARE(f.generations, 1);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    QVERIFY(info.waitForFinished(30000));
    QVERIFY(
        QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))));
}

// Where no printer is installed, the save dialog speaks the user's language, and a report
// without a name is proposed under the word for a report in that language; a name with a
// folder separator stays one file name in the documents folder.
void TestPreview::pdfProposalInTheUsersLanguage_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("documentName");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("portuguese, no name") << 1 << QString() << "Salvar o relatório em PDF"
                                         << "Documento PDF (*.pdf)"
                                         << "Relatório.pdf";
    QTest::newRow("spanish, no name") << 2 << QString() << "Guardar el informe en PDF"
                                      << "Documento PDF (*.pdf)"
                                      << "Informe.pdf";
    QTest::newRow("english, no name") << 3 << QString() << "Save the report as PDF"
                                      << "PDF document (*.pdf)"
                                      << "Report.pdf";
    QTest::newRow("spanish, named") << 2 << QStringLiteral("Contas a Pagar/Receber") << "Guardar el informe en PDF"
                                    << "Documento PDF (*.pdf)"
                                    << "Contas a Pagar-Receber.pdf";
}

void TestPreview::pdfProposalInTheUsersLanguage() {
    QFETCH(int, language);
    QFETCH(QString, documentName);
    QFETCH(QString, caption);
    QFETCH(QString, filter);
    QFETCH(QString, fileName);
    app::LangDispatcher dispatcher;
    dispatcher.setActiveLanguage(language);
    app::setLangDispatcher(&dispatcher);
    QList<app::SaveFileRequest> requests;
    app::setSaveFileResponder([&](const app::SaveFileRequest &r) {
        requests << r;
        return QString(); // cancelled: nothing is generated or written
    });
    const auto printerBefore = TF_Print_Form5::ExisteImpressora;
    TF_Print_Form5::ExisteImpressora = [] { return false; };
    rpt::Report report;
    report.setDocumentName(documentName);
    const bool printed = TF_Print_Form5::Imprime(report, nullptr);
    TF_Print_Form5::ExisteImpressora = printerBefore;
    app::clearSaveFileResponder();
    app::setLangDispatcher(nullptr);
    QVERIFY(!printed);
    QVERIFY(!report.isGenerated());
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].caption, caption);
    QCOMPARE(requests[0].filter, filter);
    const QFileInfo proposed(requests[0].fileName);
    QCOMPARE(proposed.fileName(), fileName);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QCOMPARE(proposed.absolutePath(), QFileInfo(documents).isDir() ? documents : QDir::homePath());
}

// Ctrl+F goes to the find field; Enter finds the first match from the page shown, F3 the
// next one, round the end with a note; Shift+F3 goes back, round the start with a note.
// The page field and the thumbnails follow; the match is highlighted in view.
void TestPreview::findNextPreviousAndRound() {
    FindFixture f;
    runPreview(f, [&](TF_Preview &w) {
        key(w, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), w.Edit_Localizar);
        QTest::keyClicks(w.Edit_Localizar, QStringLiteral("bom preco"));
        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            int page;
            const char *note;
        };
        const Step steps[] = {{Qt::Key_Return, Qt::NoModifier, 1, ""},
                              {Qt::Key_F3, Qt::NoModifier, 3, ""},
                              {Qt::Key_F3, Qt::NoModifier, 1, "continuado do início"},
                              {Qt::Key_F3, Qt::ShiftModifier, 3, "continuado do fim"},
                              {Qt::Key_Return, Qt::ShiftModifier, 1, ""}};
        int n = 0;
        for (const Step &step : steps) {
            key(w, step.key, step.mods);
            const QString where = QStringLiteral("step %1").arg(++n);
            QVERIFY2(w.ppViewer1->absolutePageNo() == step.page, qPrintable(where));
            QCOMPARE(w.NumEdit1->Value(), double(step.page));
            QCOMPARE(w.ppViewer1->thumbnails()->currentIndex().row(), step.page - 1);
            QCOMPARE(matchedText(w), QByteArray("BOM PRECO"));
            QCOMPARE(w.L_Localizar->text(), QString::fromUtf8(step.note));
            QVERIFY2(highlightShown(w), qPrintable(where));
            QCOMPARE(QApplication::focusWidget(), w.Edit_Localizar);
        }
    });
}

// Case, accents and amounts as printed; a text that no page holds says so, stays on the
// page and highlights nothing; an emptied field forgets the match.
void TestPreview::findWhatThePageShows_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("found"); // folded; empty: not found
    QTest::newRow("capitals and accents") << QStringLiteral("BOM PREÇO") << QByteArray("BOM PRECO");
    QTest::newRow("neither") << QStringLiteral("acougue bom") << QByteArray("ACOUGUE BOM");
    QTest::newRow("an amount as printed") << QStringLiteral("1.400,00") << QByteArray("1.400,00");
    QTest::newRow("spaces around") << QStringLiteral("  1.400,00 ") << QByteArray("1.400,00");
    QTest::newRow("nowhere") << QStringLiteral("Quitanda") << QByteArray();
}

void TestPreview::findWhatThePageShows() {
    QFETCH(QString, typed);
    QFETCH(QByteArray, found);
    FindFixture f;
    runPreview(f, [&](TF_Preview &w) {
        w.ppViewer1->gotoPage(2);
        w.Edit_Localizar->setText(typed);
        QTest::keyClick(w.Edit_Localizar, Qt::Key_Return);
        if (found.isEmpty()) {
            QCOMPARE(w.L_Localizar->text(), QStringLiteral("não encontrado"));
            QCOMPARE(w.ppViewer1->absolutePageNo(), 2);
            QVERIFY(!w.ppViewer1->currentMatch().isValid());
            QVERIFY(!highlightShown(w));
            return;
        }
        QCOMPARE(matchedText(w), found);
        QCOMPARE(w.L_Localizar->text(), QString());
        QVERIFY(highlightShown(w));
        w.Edit_Localizar->clear();
        QVERIFY(!w.ppViewer1->currentMatch().isValid());
        QVERIFY(!highlightShown(w));
    });
}

// At a zoom where the page is larger than the page area, the page scrolls to the match found
// (down and across): the highlight stands inside the area.
void TestPreview::findScrollsToTheMatch() {
    FindFixture f;
    runPreview(f, [&](TF_Preview &w) {
        w.AdrockComboBox1->setCurrentIndex(w.AdrockComboBox1->findText(QStringLiteral("150%")));
        rpt::Viewer *v = w.ppViewer1;
        QVERIFY(v->horizontalScrollBar()->maximum() > 0 && v->verticalScrollBar()->maximum() > 0);
        w.Edit_Localizar->setText(QStringLiteral("1.400,00"));
        QTest::keyClick(w.Edit_Localizar, Qt::Key_Return);
        QCOMPARE(matchedText(w), QByteArray("1.400,00"));
        // Pixels per mm of the page shown: its width in the scrolled content, less the dead space.
        const double ppm = (v->horizontalRange() - 2.0 * v->deadSpace()) / v->report()->pageSizeMm().width();
        const QRectF mm = v->currentMatchRect();
        const double top = v->deadSpace() + mm.top() * ppm - v->verticalScrollBar()->value();
        const double left = v->deadSpace() + mm.left() * ppm - v->horizontalScrollBar()->value();
        QVERIFY2(top >= 0 && top + mm.height() * ppm <= v->viewportHeight() && left >= 0 &&
                     left + mm.width() * ppm <= v->viewportWidth(),
                 qPrintable(QStringLiteral("match at %1, %2 in %3 x %4")
                                .arg(left)
                                .arg(top)
                                .arg(v->viewportWidth())
                                .arg(v->viewportHeight())));
        QVERIFY(highlightShown(w));
    });
}

// Keys typed on the window as the window system brings them: a window that another one
// blocks does not get them.
void typeOnWindow(QWidget &w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(w.windowHandle(), k, mods);
}

// While the pages are still being made, with the progress window up, the user goes to the
// preview and finds: Ctrl+F, a text, Enter finds the match already made on page 1, F3 goes
// on with each page as it comes and ends on the match of the last page; the rows are read
// once. Printing waits for the last page.
void TestPreview::findOnTheLastPageWhileGenerating() {
    const int delay = rpt::setProgressDelay(0);
    const auto restore = qScopeGuard([delay] { rpt::setProgressDelay(delay); });
    FindFixture f(150, 1);
    TF_Preview w;
    int pagesWhenAsked = 0, generations = 0;
    bool progressShown = false, printable = true;
    QString noteWhileGenerating;
    QObject::connect(&f.report, &rpt::Report::generationStarted, [&] { ++generations; });
    QObject::connect(&f.report, &rpt::Report::progressed, &w, [&](int pages) {
        if (pagesWhenAsked > 0 || pages < 2)
            return;
        pagesWhenAsked = pages;
        // From the event loop the progress window runs, as a key typed then would be.
        QTimer::singleShot(0, &w, [&] {
            QVERIFY(f.report.isGenerating());
            auto *progress = w.findChild<QProgressDialog *>();
            progressShown = progress && progress->isVisible();
            w.activateWindow(); // the user clicks on the preview
            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&w));
            typeOnWindow(w, Qt::Key_F, Qt::ControlModifier);
            QCOMPARE(QApplication::focusWidget(), w.Edit_Localizar);
            for (const QChar c : QStringLiteral("acougue bom preco"))
                QTest::keyClick(w.windowHandle(), c.toLatin1());
            QCOMPARE(w.Edit_Localizar->text(), QStringLiteral("acougue bom preco"));
            typeOnWindow(w, Qt::Key_Return); // the first match, on page 1, is already made
            QCOMPARE(w.ppViewer1->currentMatch().page, 0);
            QCOMPARE(w.ppViewer1->absolutePageNo(), 1);
            typeOnWindow(w, Qt::Key_F3);
            noteWhileGenerating = w.L_Localizar->text();
            printable = w.B_Imprime->isEnabled() || w.Imprime1->isEnabled();
        });
    });
    QTimer::singleShot(0, &w, [&] {
        QTRY_VERIFY_WITH_TIMEOUT(f.report.isGenerated(), 60000);
        const int pages = w.ppViewer1->pageCount();
        QVERIFY(pages > 20);
        QVERIFY(pagesWhenAsked < pages);
        QVERIFY(progressShown);
        QVERIFY(!printable);
        QCOMPARE(noteWhileGenerating, QStringLiteral("procurando..."));
        QCOMPARE(w.ppViewer1->absolutePageNo(), pages);
        QCOMPARE(w.ppViewer1->currentMatch().page, pages - 1);
        QCOMPARE(matchedText(w), QByteArray("ACOUGUE BOM PRECO"));
        QCOMPARE(w.L_Localizar->text(), QString());
        QCOMPARE(w.NumEdit1->Value(), double(pages));
        QVERIFY(highlightShown(w));
        QVERIFY(w.B_Imprime->isEnabled() && w.Imprime1->isEnabled());
        QTRY_COMPARE(QApplication::focusWidget(), w.Edit_Localizar); // the keyboard stayed there
        w.close();
    });
    w.Execute(&f.report);
    QVERIFY(pagesWhenAsked > 0);
    QCOMPARE(generations, 1);
}

// Closing the preview while its pages are being made ("Sair") stops the generation: the
// window goes at once, no pages are kept, and the rows are not read to their end.
void TestPreview::closingWhileGeneratingStops() {
    const int delay = rpt::setProgressDelay(0);
    const auto restore = qScopeGuard([delay] { rpt::setProgressDelay(delay); });
    FindFixture f(150, 1);
    TF_Preview w;
    int pagesWhenClosed = 0;
    bool closedAtOnce = false;
    QObject::connect(&f.report, &rpt::Report::progressed, &w, [&](int pages) {
        if (pagesWhenClosed > 0 || pages < 2)
            return;
        pagesWhenClosed = pages;
        QTimer::singleShot(0, &w, [&] {
            const auto failed = qScopeGuard([&] { w.close(); }); // closed however the test ends
            w.activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&w));
            const QPoint sair = w.B_Sair->mapTo(&w, w.B_Sair->rect().center());
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, Qt::NoModifier, sair);
            closedAtOnce = !w.isVisible();
        });
    });
    w.Execute(&f.report);
    QVERIFY(pagesWhenClosed > 0);
    QVERIFY(closedAtOnce);
    QVERIFY(!f.report.isGenerating());
    QVERIFY(!f.report.isGenerated());
    QCOMPARE(f.report.pageCount(), 0);
    QVERIFY2(f.pipe.reads < f.pipe.rowCount() / 2,
             qPrintable(QStringLiteral("%1 of %2 rows read").arg(f.pipe.reads).arg(f.pipe.rowCount())));
}

// While the pages are being made the first page shows as soon as it is finished (the page
// field reads its number) and the status says that the count still grows; the page the user
// goes to meanwhile stays when the last page is made, and the status gives the real count.
void TestPreview::pageChosenWhileGeneratingStays() {
    const int delay = rpt::setProgressDelay(0);
    const auto restore = qScopeGuard([delay] { rpt::setProgressDelay(delay); });
    FindFixture f(150, 1);
    TF_Preview w;
    int pagesWhenAsked = 0, pageShown = -1, chosen = -1;
    double fieldShown = -1;
    QString statusFirst, statusChosen;
    QObject::connect(&f.report, &rpt::Report::progressed, &w, [&](int pages) {
        if (pagesWhenAsked > 0 || pages < 4)
            return;
        pagesWhenAsked = pages;
        QTimer::singleShot(0, &w, [&] {
            QVERIFY(f.report.isGenerating());
            pageShown = w.ppViewer1->absolutePageNo();
            fieldShown = w.NumEdit1->Value();
            statusFirst = w.L_Status->text();
            QTest::mouseClick(w.SpeedButton5, Qt::LeftButton); // the next page
            chosen = w.ppViewer1->absolutePageNo();
            statusChosen = w.L_Status->text();
        });
    });
    QTimer::singleShot(0, &w, [&] {
        QTRY_VERIFY_WITH_TIMEOUT(f.report.isGenerated(), 60000);
        w.close();
    });
    w.Execute(&f.report);
    QVERIFY(pagesWhenAsked > 0);
    QCOMPARE(pageShown, 1);
    QCOMPARE(fieldShown, 1.0);
    const QRegularExpression growing(QStringLiteral("^Página (\\d+) de (\\d+) ou mais \\(gerando\\.\\.\\.\\)$"));
    const QRegularExpressionMatch first = growing.match(statusFirst);
    QVERIFY2(first.hasMatch() && first.captured(1) == QLatin1String("1"), qPrintable(statusFirst));
    const int pages = w.ppViewer1->pageCount();
    QVERIFY(pages > 20);
    QVERIFY(first.captured(2).toInt() >= 2 && first.captured(2).toInt() < pages);
    QCOMPARE(chosen, 2);
    QVERIFY2(growing.match(statusChosen).captured(1) == QLatin1String("2"), qPrintable(statusChosen));
    QCOMPARE(w.ppViewer1->absolutePageNo(), 2);
    QCOMPARE(w.NumEdit1->Value(), 2.0);
    QCOMPARE(w.L_Status->text(), QStringLiteral("Página 2 de %1").arg(pages));
}

// Esc in the find field leaves the field (for the page field) and keeps the preview, whose
// report would have to be made again; Esc there closes it.
void TestPreview::escLeavesTheFindFieldFirst() {
    Fixture f;
    runPreview(f, [&](TF_Preview &w) {
        key(w, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), w.Edit_Localizar);
        QTest::keyClicks(w.Edit_Localizar, QStringLiteral("total"));
        key(w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        QCOMPARE(QApplication::focusWidget(), w.NumEdit1);
        QCOMPARE(w.Edit_Localizar->text(), QStringLiteral("total"));
        key(w, Qt::Key_Escape);
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(f.generations, 1);
    });
}

// Ctrl+plus and Ctrl+minus step the zoom up and down the ladder from the zoom in effect, the
// list showing the percentage (its own item where it has one); Ctrl with the wheel does the
// same and keeps the point under the mouse in place; the list's items still work after.
void TestPreview::zoomSteps() {
    Fixture f;
    runPreview(f, [&](TF_Preview &w) {
        rpt::Viewer *v = w.ppViewer1;
        const QList<int> &steps = rpt::Viewer::zoomSteps();
        auto shown = [&] {
            return w.AdrockComboBox1->currentIndex() >= 0 ? w.AdrockComboBox1->currentText()
                                                          : w.AdrockComboBox1->placeholderText();
        };
        auto expectStep = [&](int before, bool in) {
            int expected = before;
            for (int s : steps)
                if (in ? s > before && expected == before : s < before)
                    expected = s;
            QCOMPARE(v->zoomSetting(), rpt::ZoomSetting::Percentage);
            QCOMPARE(v->zoomPercentage(), expected);
            QCOMPARE(shown(), QStringLiteral("%1%").arg(expected));
        };
        int before = v->zoomPercentage();
        key(w, Qt::Key_Plus, Qt::ControlModifier);
        expectStep(before, true);
        before = v->zoomPercentage();
        key(w, Qt::Key_Minus, Qt::ControlModifier);
        expectStep(before, false);
        before = v->zoomPercentage();
        key(w, Qt::Key_Minus, Qt::ControlModifier);
        expectStep(before, false);

        // The wheel, one notch up, over a point of the page.
        QWidget *area = v->pageView()->viewport();
        const QPointF at(area->width() * 0.6, area->height() * 0.4);
        const int hBefore = v->horizontalScrollBar()->value(), vBefore = v->verticalScrollBar()->value();
        const double scaleBefore = v->zoomPercentage();
        before = v->zoomPercentage();
        QWheelEvent up(at, area->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(area, &up);
        expectStep(before, true);
        // The page point under the mouse: (scroll + at - dead space) / scale, the same after.
        const double ratio = v->zoomPercentage() / scaleBefore;
        QVERIFY(qAbs((v->verticalScrollBar()->value() + at.y() - v->deadSpace()) -
                     (vBefore + at.y() - v->deadSpace()) * ratio) <= 2);
        if (v->horizontalScrollBar()->maximum() > 0 && hBefore > 0)
            QVERIFY(qAbs((v->horizontalScrollBar()->value() + at.x() - v->deadSpace()) -
                         (hBefore + at.x() - v->deadSpace()) * ratio) <= 2);

        // Down to 100%: the list's own item.
        while (v->zoomPercentage() > 100)
            key(w, Qt::Key_Minus, Qt::ControlModifier);
        while (v->zoomPercentage() < 100)
            key(w, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(w.AdrockComboBox1->currentText(), QStringLiteral("100%"));
        // The wheel without Ctrl scrolls, and the zoom stays.
        QWheelEvent plain(at, area->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(area, &plain);
        QCOMPARE(v->zoomPercentage(), 100);
        QVERIFY(v->verticalScrollBar()->value() > 0);
        w.AdrockComboBox1->setCurrentIndex(w.AdrockComboBox1->findText(QStringLiteral("Página Inteira")));
        QCOMPARE(v->zoomSetting(), rpt::ZoomSetting::WholePage);
        QCOMPARE(shown(), QStringLiteral("Página Inteira"));
    });
}

// Where a line comes from, offered by the report's window: Ctrl+O on the first line in view
// when none is chosen, Ctrl+Down to the next line, the find's match chooses its line; the
// window's handler gets the line's keys. Without a handler the commands are not there.
void TestPreview::lineOrigin() {
    Fixture plain;
    runPreview(plain, [&](TF_Preview &w) {
        QVERIFY(!w.Origem1->isVisible() && !w.Origem1->isEnabled());
        QVERIFY(!w.LinhaProxima1->isEnabled());
    });
    Fixture f;
    f.report.setRowKeys({QStringLiteral("NOTA"), QStringLiteral("CLIENTE")});
    TF_Preview w;
    QStringList pedidos;
    w.OnOrigemLinha = [&](const rpt::RowHit &linha) {
        QCOMPARE(linha.kind, rpt::BandKind::Detail);
        pedidos << linha.keys.join(QLatin1Char('/'));
    };
    bool ran = false;
    QTimer::singleShot(0, &w, [&] {
        ran = true;
        if (QTest::qWaitForWindowActive(&w)) {
            QTRY_COMPARE_WITH_TIMEOUT(w.ppViewer1->pageCount(), 3, 20000);
            QVERIFY(w.Origem1->isVisible());
            const std::vector<salesdata::Row> rows = salesdata::rows(14);
            auto chave = [&](int i) {
                return QStringLiteral("%1/%2").arg(rows[size_t(i)].invoice).arg(rows[size_t(i)].customer);
            };
            key(w, Qt::Key_O, Qt::ControlModifier);
            QCOMPARE(pedidos, QStringList{chave(0)});
            key(w, Qt::Key_Down, Qt::ControlModifier);
            key(w, Qt::Key_Down, Qt::ControlModifier);
            key(w, Qt::Key_O, Qt::ControlModifier);
            QCOMPARE(pedidos.last(), chave(2));
            key(w, Qt::Key_Up, Qt::ControlModifier);
            key(w, Qt::Key_O, Qt::ControlModifier);
            QCOMPARE(pedidos.last(), chave(1));
            // The line of a match found is the line chosen.
            w.Edit_Localizar->setText(QString::number(rows[20].invoice));
            QTest::keyClick(w.Edit_Localizar, Qt::Key_Return);
            QVERIFY(w.ppViewer1->currentMatch().isValid());
            QCOMPARE(w.ppViewer1->currentRow().record, qint64(20));
            key(w, Qt::Key_O, Qt::ControlModifier);
            QCOMPARE(pedidos.last(), chave(20));
        } else {
            QFAIL("the preview window did not become active");
        }
        if (w.isVisible())
            w.close();
    });
    w.Execute(&f.report);
    QVERIFY(ran);
    QCOMPARE(pedidos.size(), 4);
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
