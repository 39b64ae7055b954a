// Every window of the library as a user sees it, in Portuguese, Spanish and English: one font
// family in every window and in each of its controls, Qt's own texts (edit menus, file and
// print dialogs) in the user's language. On both engines (the lists and the report window
// read the database).
//
// With MB_SCREENSHOT_DIR set, each window is grabbed to "<language>-<window>.png" there.
#include "tests/reports/tst_reportwindow_support.h"

#include "common/filedialogs.h"
#include "common/lang.h"
#include "common/windowfont.h"
#include "data/Localizer.h"
#include "engine/viewer/viewer.h"
#include "errors/U_Erro.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "forms/C_Consult_Form5.h"
#include "forms/C_Form5.h"
#include "forms/C_Print_Form5.h"
#include "forms/U_Preview.h"
#include "forms/U_RelatorioExportar.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "reports/U_OrigemLancamento.h"
#include "tests/engine/salesdata.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

using namespace wintest;

namespace {

const char *const kLanguageNames[] = {"", "pt", "es", "en"};

// The controls of a window whose font is not of the window font's family, as
// "Class name: family".
QStringList foreignFonts(QWidget *window) {
    const QString family = app::windowFontFamily();
    QStringList out;
    QList<QWidget *> all = window->findChildren<QWidget *>();
    all.prepend(window);
    for (QWidget *w : all) {
        const QString found = QFontInfo(w->font()).family();
        if (found != family)
            out << QStringLiteral("%1 %2: %3")
                       .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), found);
    }
    return out;
}

// The texts of a menu's commands, without their shortcuts.
QStringList commandTexts(const QMenu *menu) {
    QStringList out;
    for (const QAction *a : menu->actions())
        if (!a->isSeparator())
            out << a->text().section(QLatin1Char('\t'), 0, 0);
    return out;
}

// Runs inspect on the modal window that shows next (polling), then closes it; polls as long
// as the returned object lives.
std::unique_ptr<testsupport::WhenReady> whenModal(QObject *context, const std::function<void(QWidget *)> &inspect) {
    return quando(
        context, [] { return QApplication::activeModalWidget() != nullptr; },
        [inspect] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w)
                return;
            inspect(w);
            if (w->isVisible())
                w->close();
        });
}

} // namespace

class TstLook : public QObject {
    Q_OBJECT
    Ambiente amb;
    app::LangDispatcher m_dispatcher;
    std::unique_ptr<Localizer> m_localizer;

    // Switches the library's language, Qt's texts with it, as the data module does.
    void language(int lang) { m_dispatcher.setActiveLanguage(lang); }

    // Saves a picture of a window when screenshots are asked for.
    void grab(QWidget *w, const QString &name) {
        const QString dir = qEnvironmentVariable("MB_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QFETCH_GLOBAL(db::Engine, engine);
        if (engine != db::Engine::SQLite)
            return;
        QDir().mkpath(dir);
        QCoreApplication::processEvents();
        w->grab().save(QDir(dir).filePath(
            QStringLiteral("%1-%2.png").arg(QString::fromLatin1(kLanguageNames[app::currentLanguage()]), name)));
    }

    // Opens a window of the library as its users get it, runs inspect while it shows and
    // closes it again.
    void withWindow(const QString &kind, TestDb &t, const std::function<void(QWidget *)> &inspect) {
        auto plain = [&](forms::Form *w) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            inspect(w);
        };
        if (kind == QLatin1String("F_Global_Form5")) {
            plain(forms::CreateForm<TF_Global_Form5>().get());
        } else if (kind == QLatin1String("F_Single_Form5")) {
            plain(forms::CreateForm<TF_Single_Form5>().get());
        } else if (kind == QLatin1String("F_Consult_Form5")) {
            plain(forms::CreateForm<TF_Consult_Form5>().get());
        } else if (kind == QLatin1String("F_Print_Form5")) {
            plain(forms::CreateForm<TF_Print_Form5>().get());
        } else if (kind == QLatin1String("F_RelatorioExportar")) {
            plain(forms::CreateForm<TF_RelatorioExportar>().get());
        } else if (kind == QLatin1String("F_ProcessarContabilizacaoInconsistencia")) {
            auto w = forms::CreateForm<TF_ProcessarContabilizacaoInconsistencia>();
            w->reopenQuery();
            plain(w.get());
        } else if (kind == QLatin1String("F_RResumoEmpenhoBancario")) {
            Window w = abrirJanela();
            inspect(w.get());
        } else if (kind == QLatin1String("F_Preview")) {
            rpt::Report report;
            rpt::MemoryPipeline rows;
            report.loadLayout(QStringLiteral(":/test/layouts/vendas.json"));
            salesdata::fill(rows, salesdata::rows(14));
            report.setPipeline(&rows);
            salesdata::bind(report);
            TF_Preview preview;
            const auto poll = quando(
                &preview, [&] { return preview.isVisible() && report.isGenerated(); },
                [&] {
                    inspect(&preview);
                    preview.close();
                });
            preview.Execute(&report);
        } else if (kind == QLatin1String("F_OrigemLancamento")) {
            // A payment whose surcharges and discounts the group filter leaves out: its lines,
            // their shares, and a check that does not agree, with its cause.
            auto w = forms::CreateForm<TF_OrigemLancamento>();
            reports::FiltrosRelatorio f;
            f.grupo = 2;
            w->Carregar(24, f, false);
            w->resize(1100, 640);
            plain(w.get());
        } else if (kind == QLatin1String("F_Erro")) {
            TF_Erro erro;
            erro.Memo1->setPlainText(QStringLiteral("Registro já cadastrado.\nVerifique o código informado."));
            erro.show();
            QVERIFY(QTest::qWaitForWindowExposed(&erro));
            inspect(&erro);
        } else if (kind == QLatin1String("F_PesquisaGlobal5")) {
            comPesquisa(
                [&](TF_PesquisaGlobal5 *d) { inspect(d); },
                [&] {
                    F_PesquisaGlobal5->Open(
                        QStringLiteral("SELECT codigo_empresa AS codigo, razao_social AS nome FROM korva_fis.empresa"),
                        1, 2, 3, pgWordSearch);
                });
        } else if (kind == QLatin1String("F_PesquisaGlobal2")) {
            QObject::connect(
                F_PesquisaGlobal2, &lookup::TLookupForm::shownModal, F_PesquisaGlobal2,
                [&] {
                    inspect(F_PesquisaGlobal2);
                    F_PesquisaGlobal2->reject();
                },
                Qt::SingleShotConnection);
            F_PesquisaGlobal2->Open(
                QStringLiteral("SELECT codigo_empresa AS codigo, razao_social AS nome FROM korva_fis.empresa"), 1, 2, 3,
                pgWordSearch);
        } else if (kind == QLatin1String("F_PesquisaGlobal")) {
            F_PesquisaGlobal->Query->setText(QStringLiteral("SELECT codigo_empresa AS codigo, razao_social AS nome "
                                                            "FROM korva_fis.empresa "
                                                            "WHERE upper(razao_social) LIKE :WordSearch"));
            F_PesquisaGlobal->WordSearch = true;
            QObject::connect(
                F_PesquisaGlobal, &lookup::TLookupForm::shownModal, F_PesquisaGlobal,
                [&] {
                    inspect(F_PesquisaGlobal);
                    F_PesquisaGlobal->reject();
                },
                Qt::SingleShotConnection);
            F_PesquisaGlobal->Open();
        } else if (kind == QLatin1String("F_PesquisaGlobal5Report")) {
            TF_PesquisaGlobal5Report *d = F_PesquisaGlobal5Report;
            d->ResetParameters();
            d->parametrosPesquisa.Sql =
                QStringLiteral("SELECT 0 AS sel, codigo_empresa AS codigo, razao_social AS nome "
                               "FROM korva_fis.empresa");
            d->parametrosPesquisa.ResultField = 1;
            d->parametrosPesquisa.utilizaMultiplasSelecao = true;
            QObject::connect(
                d, &lookup::TLookupForm::shownModal, d,
                [&] {
                    inspect(d);
                    d->reject();
                },
                Qt::SingleShotConnection);
            d->Open();
        } else if (kind == QLatin1String("message box")) {
            app::clearMessageResponder();
            const auto poll = whenModal(this, inspect);
            app::messageBox(nullptr, app::MsgIcon::Warning, QStringLiteral("Informe a data inicial."));
            amb.iniciar(); // the recorder again
        } else if (kind == QLatin1String("save dialog")) {
            auto owner = forms::CreateForm<TF_Print_Form5>();
            owner->show();
            const auto poll = whenModal(this, inspect);
            app::SaveFileRequest request;
            request.caption = QStringLiteral("Salvar o relatório em PDF");
            request.fileName = QDir::home().filePath(QStringLiteral("Relatório.pdf"));
            app::askSaveFileName(owner.get(), request);
        } else if (kind == QLatin1String("print dialog")) {
            auto owner = forms::CreateForm<TF_Print_Form5>();
            owner->show();
            const auto poll = whenModal(this, inspect);
            owner->B_ConfiguraClick(owner.get());
        } else {
            QFAIL(qPrintable(QStringLiteral("no such window: ") + kind));
        }
        Q_UNUSED(t);
    }

private slots:
    void initTestCase_data() { testsupport::addEngineColumn(); }
    void initTestCase() {
        amb.iniciar();
        app::setLangDispatcher(&m_dispatcher);
        m_localizer = std::make_unique<Localizer>();
        m_localizer->setToolkitLanguage(1);
        connect(&m_dispatcher, &app::LangDispatcher::languageChanged, this,
                [this] { m_localizer->setToolkitLanguage(m_dispatcher.effectiveLanguage()); });
        F_PesquisaGlobal = new TF_PesquisaGlobal;
        F_PesquisaGlobal2 = new TF_PesquisaGlobal2;
        F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report;
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    void cleanupTestCase() {
        delete F_PesquisaGlobal;
        delete F_PesquisaGlobal2;
        delete F_PesquisaGlobal5Report;
        F_PesquisaGlobal = nullptr;
        F_PesquisaGlobal2 = nullptr;
        F_PesquisaGlobal5Report = nullptr;
        amb.encerrar();
        m_localizer.reset();
        app::setLangDispatcher(nullptr);
    }
    void init() {
        QFETCH_GLOBAL(db::Engine, engine);
        amb.usar(engine);
    }
    void cleanup() {
        language(1);
        QVERIFY2(amb.errors.isEmpty(), qPrintable(amb.errors.join(" | ")));
    }

    // The window font resolves to Liberation Sans, 11 pixels high, on this machine.
    void windowFontIsLiberationSans() {
        QCOMPARE(app::windowFontFamily(), QStringLiteral("Liberation Sans"));
        QCOMPARE(QFontInfo(app::windowFont()).pixelSize(), 11);
        QCOMPARE(QFontInfo(app::windowFont(true)).bold(), true);
    }

    // Every window of the library, and each of its controls and menus, shows the window
    // font's family in every language.
    void everyWindowInTheWindowFont_data() {
        QTest::addColumn<QString>("kind");
        for (const char *kind :
             {"F_Global_Form5", "F_Single_Form5", "F_Consult_Form5", "F_Print_Form5", "F_RelatorioExportar",
              "F_Preview", "F_Erro", "F_ProcessarContabilizacaoInconsistencia", "F_PesquisaGlobal", "F_PesquisaGlobal2",
              "F_PesquisaGlobal5", "F_PesquisaGlobal5Report", "F_RResumoEmpenhoBancario", "F_OrigemLancamento",
              "message box", "save dialog", "print dialog"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void everyWindowInTheWindowFont() {
        QFETCH(QString, kind);
        QFETCH_GLOBAL(db::Engine, engine);
        TestDb &t = amb.usar(engine);
        if (kind == QLatin1String("F_ProcessarContabilizacaoInconsistencia")) {
            t.exec(QStringLiteral("DELETE FROM korva_fis.inconsistencia_contabilizacao"));
            t.exec(QStringLiteral("INSERT INTO korva_fis.inconsistencia_contabilizacao "
                                  "(codigo_empresa, data, chave, especie, documento, descricao_erro) VALUES "
                                  "(1, '2026-12-14 10:00:00', 7, 'Recebimento', 'NF-9', "
                                  "'Conta contábil sem correspondência no plano de contas da empresa.')"));
        }
        for (int lang = 1; lang <= 3; ++lang) {
            language(lang);
            bool seen = false;
            QStringList foreign;
            int pixelSize = 0;
            withWindow(kind, t, [&](QWidget *w) {
                seen = true;
                pixelSize = QFontInfo(w->font()).pixelSize();
                foreign = foreignFonts(w);
                grab(w, kind.simplified().replace(QLatin1Char(' '), QLatin1Char('-')));
            });
            QVERIFY2(seen, qPrintable(kind));
            QVERIFY2(foreign.isEmpty(),
                     qPrintable(QStringLiteral("language %1: ").arg(lang) + foreign.join(QStringLiteral("; "))));
            QCOMPARE(pixelSize, 11);
        }
        if (kind == QLatin1String("F_ProcessarContabilizacaoInconsistencia"))
            t.exec(QStringLiteral("DELETE FROM korva_fis.inconsistencia_contabilizacao"));
    }

    // The preview's find group speaks the user's language: its caption, the field's hint
    // and the note of a text that no page holds; a picture with a match highlighted.
    void findInTheUsersLanguage_data() {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("notFound");
        QTest::newRow("portuguese") << 1 << "Localizar"
                                    << "Localizar no relatório (Ctrl+F)"
                                    << "não encontrado";
        QTest::newRow("spanish") << 2 << "Buscar"
                                 << "Buscar en el informe (Ctrl+F)"
                                 << "no encontrado";
        QTest::newRow("english") << 3 << "Find"
                                 << "Find in the report (Ctrl+F)"
                                 << "not found";
    }
    void findInTheUsersLanguage() {
        QFETCH(int, lang);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(QString, notFound);
        QFETCH_GLOBAL(db::Engine, engine);
        TestDb &t = amb.usar(engine);
        language(lang);
        bool seen = false;
        withWindow(QStringLiteral("F_Preview"), t, [&](QWidget *w) {
            auto *preview = static_cast<TF_Preview *>(w);
            seen = true;
            QCOMPARE(preview->Label4->text(), caption);
            QCOMPARE(preview->Edit_Localizar->toolTip(), hint);
            preview->Edit_Localizar->setText(QStringLiteral("Quitanda"));
            QTest::keyClick(preview->Edit_Localizar, Qt::Key_Return);
            QCOMPARE(preview->L_Localizar->text(), notFound);
            grab(w, QStringLiteral("F_Preview-nao-encontrado"));
            preview->Edit_Localizar->setText(QStringLiteral("sao jorge"));
            QTest::keyClick(preview->Edit_Localizar, Qt::Key_Return);
            QVERIFY(preview->ppViewer1->currentMatch().isValid());
            // Zoom steps up to one that the list has no item for: the list shows its percentage.
            for (int step = 0; step < 6 && (step == 0 || preview->AdrockComboBox1->currentIndex() >= 0); ++step)
                preview->ZoomMais1->trigger(); // Ctrl+plus (the keys are the preview test's)
            QCOMPARE(preview->AdrockComboBox1->currentIndex(), -1);
            QCOMPARE(preview->AdrockComboBox1->currentIndex() < 0 ? preview->AdrockComboBox1->placeholderText()
                                                                  : preview->AdrockComboBox1->currentText(),
                     QStringLiteral("%1%").arg(preview->ppViewer1->zoomPercentage()));
            grab(w, QStringLiteral("F_Preview-localizar"));
        });
        QVERIFY(seen);
    }

    // The edit menu of a code field of the report window speaks the user's language (the
    // data module's localizer loads Qt's translations for the dispatcher's language) and
    // shows the window font.
    void codeFieldMenuInTheUsersLanguage_data() {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("portuguese") << 1 << QStringList{"&Desfazer", "&Refazer", "Recor&tar",      "&Copiar",
                                                        "C&olar",    "Excluir",  "Selecionar tudo"};
        QTest::newRow("spanish") << 2 << QStringList{"&Deshacer", "&Rehacer", "Cor&tar",         "&Copiar",
                                                     "&Pegar",    "Borrar",   "Seleccionar todo"};
        QTest::newRow("english") << 3
                                 << QStringList{"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"};
    }
    void codeFieldMenuInTheUsersLanguage() {
        QFETCH(int, lang);
        QFETCH(QStringList, expected);
        language(lang);
        Window w = abrirJanela();
        // A right click on the field, as the user opens the menu.
        const QPoint at(10, 10);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, w->NumEdit3->mapToGlobal(at));
        QApplication::sendEvent(w->NumEdit3, &event);
        QPointer<QMenu> menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(commandTexts(menu), expected);
        QCOMPARE(QFontInfo(menu->font()).family(), app::windowFontFamily());
        QCOMPARE(QFontInfo(menu->font()).pixelSize(), 11);
        grab(menu, QStringLiteral("menu-campo-codigo"));
        menu->close();
        QTRY_VERIFY(!menu); // closed menus delete themselves
    }

    // The edit menus Qt builds for the other text controls of the report window (a date,
    // the cost-object list) show the window font too.
    void editMenusInTheWindowFont_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("date") << QStringLiteral("AdrockDateTimeEdit1");
        QTest::newRow("base date") << QStringLiteral("AdrockDateTimeEdit3");
        QTest::newRow("cost objects") << QStringLiteral("MemoObjetoCusto");
    }
    void editMenusInTheWindowFont() {
        QFETCH(QString, control);
        Window w = abrirJanela();
        QWidget *field = w->findChild<QWidget *>(control);
        QVERIFY(field);
        if (auto *memo = qobject_cast<QPlainTextEdit *>(field)) {
            memo->setVisible(true);
            field = memo->viewport(); // a memo takes the click on its viewport
        }
        const QPoint at(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
        bool seen = false;
        // Looked at once the menu shows (some of Qt's menus run a loop of their own).
        QTimer::singleShot(0, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            seen = true;
            const QFontInfo font(menu->font());
            menu->close();
            QCOMPARE(font.family(), app::windowFontFamily());
            QCOMPARE(font.pixelSize(), 11);
        });
        QApplication::sendEvent(field, &event);
        QTRY_VERIFY(seen || !QApplication::activePopupWidget());
        QVERIFY2(seen, "no edit menu showed");
    }

    // The toolkit's dialogs over the library's windows speak the user's language: the save
    // dialog's Cancel button, the print dialog's title.
    void toolkitDialogsInTheUsersLanguage_data() {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("printTitle");
        QTest::newRow("portuguese") << 1 << "Cancelar"
                                    << "Imprimir";
        QTest::newRow("spanish") << 2 << "Cancelar"
                                 << "Imprimir";
        QTest::newRow("english") << 3 << "Cancel"
                                 << "Print";
    }
    void toolkitDialogsInTheUsersLanguage() {
        QFETCH(int, lang);
        QFETCH(QString, cancel);
        QFETCH(QString, printTitle);
        QFETCH_GLOBAL(db::Engine, engine);
        TestDb &t = amb.usar(engine);
        language(lang);
        QStringList buttons;
        withWindow(QStringLiteral("save dialog"), t, [&](QWidget *w) {
            for (QPushButton *b : w->findChildren<QPushButton *>())
                buttons << b->text().remove(QLatin1Char('&'));
        });
        QVERIFY2(buttons.contains(cancel), qPrintable(buttons.join(',')));
        QString title;
        withWindow(QStringLiteral("print dialog"), t, [&](QWidget *w) { title = w->windowTitle(); });
        QCOMPARE(title, printTitle);
    }
};

QTEST_MAIN(TstLook)
#include "tst_look.moc"
