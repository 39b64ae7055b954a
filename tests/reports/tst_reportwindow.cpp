// The bank movement report window on the demo data, on both engines, driven as a user
// drives it: defaults, the validation of each code field when it is left, the lookups and
// what they offer, the print-option interlocks, the cost-object list and the run.
#include "tests/reports/tst_reportwindow_support.h"

#include "engine/viewer/viewer.h"
#include "hostdb/connection.h"
#include "hostdb/hostdb.h"
#include "reports/Controles.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace wintest;

namespace {

// A line of the lookup's statement that holds text.
bool temLinha(const QStringList &lines, const QString &text) {
    for (const QString &l : lines)
        if (l.contains(text))
            return true;
    return false;
}

} // namespace

class TstReportWindow : public QObject {
    Q_OBJECT
    Ambiente amb;

private slots:
    void initTestCase_data() { testsupport::addEngineColumn(); }
    void initTestCase() { amb.iniciar(); }
    void cleanupTestCase() { amb.encerrar(); }
    void init() {
        QFETCH_GLOBAL(db::Engine, engine);
        amb.usar(engine);
        TF_RResumoEmpenhoBancario::ExisteImpressora = [] { return false; };
    }

    // A fresh window: the session's company, empty period, today as base date, all origins,
    // ledger accounts, their break and the movements shown, nothing else; "." in the three
    // description labels; the company list in text order with "<Todas>" last.
    void defaultsOnShow() {
        Window w = abrirJanela();
        QCOMPARE(w->windowTitle(), QStringLiteral("Movimento Bancário por Conta Contábil"));
        QCOMPARE(w->size(), QSize(545, 445));
        QStringList empresas;
        for (int i = 0; i < w->DBLookupComboBox1->count(); ++i)
            empresas << w->DBLookupComboBox1->itemText(i);
        QCOMPARE(empresas,
                 (QStringList{QStringLiteral("( 01) Korva Comércio de Alimentos Ltda"),
                              QStringLiteral("( 02) Distribuidora Ávila & Irmãos S.A."), QStringLiteral("<Todas>")}));
        QCOMPARE(w->DBLookupComboBox1->Text(), QStringLiteral("( 01) Korva Comércio de Alimentos Ltda"));
        QCOMPARE(w->DBLookupComboBox1->KeyValue().toInt(), 1);
        QVERIFY(w->AdrockDateTimeEdit1->Vazio());
        QVERIFY(w->AdrockDateTimeEdit2->Vazio());
        QCOMPARE(w->AdrockDateTimeEdit3->Date(), QDate::currentDate());
        for (QCheckBox *on : {w->CbBancario, w->CbTransferencia, w->CbPagar, w->CbReceber, w->CbEstorno, w->CheckBox3,
                              w->CheckBox4, w->ckbQuebraCContabil})
            QVERIFY2(on->isChecked() && on->isEnabled(), qPrintable(on->objectName()));
        for (QCheckBox *off : {w->cbContasAtivas, w->CheckBox1, w->ckbxObjetoCusto})
            QVERIFY2(!off->isChecked(), qPrintable(off->objectName()));
        QCOMPARE(w->CheckBox3->text(), QStringLiteral("Exibir Contas Contábeis"));
        QCOMPARE(w->Label3->text(), QStringLiteral("Grupo Financeiro"));
        QCOMPARE(w->Label4->text(), QStringLiteral("Conta Contábil"));
        for (QLabel *l : {w->Label8, w->Label5, w->Label6})
            QCOMPARE(l->text(), QStringLiteral("."));
        for (TNumEdit *e : {w->NumEdit3, w->NumEdit1, w->NumEdit2}) {
            QCOMPARE(e->text(), QStringLiteral("0"));
            QCOMPARE(e->Decimals(), 0);
        }
        QVERIFY(!w->MemoObjetoCusto->isVisible());
        QVERIFY(!w->btnObjetoCusto->isVisible());
        QVERIFY(!w->Seq_Conta_Corrente->isVisible());
        QCOMPARE(w->Seq_Conta_Corrente->Value(), 0.0);
        w->grab().save(QDir::temp().filePath(
            QStringLiteral("tst_reportwindow_%1.png").arg(db::engineName(w->Q_Empresa->database().engine()))));
        QVERIFY(amb.boxes.isEmpty());
        QVERIFY(amb.errors.isEmpty());
    }

    // Tab walks the filters in their order.
    void tabOrder() {
        Window w = abrirJanela();
        w->DBLookupComboBox1->setFocus();
        QStringList visited{w->focusWidget()->objectName()};
        for (int i = 0; i < 17; ++i) {
            QTest::keyClick(w->focusWidget(), Qt::Key_Tab);
            visited << (w->focusWidget() ? w->focusWidget()->objectName() : QString());
        }
        QCOMPARE(visited, (QStringList{"DBLookupComboBox1", "AdrockDateTimeEdit1", "AdrockDateTimeEdit2", "NumEdit3",
                                       "cbContasAtivas", "NumEdit1", "NumEdit2", "AdrockDateTimeEdit3", "CbBancario",
                                       "CbTransferencia", "CbPagar", "CbReceber", "CbEstorno", "CheckBox3", "CheckBox4",
                                       "CheckBox1", "ckbxObjetoCusto", "ckbQuebraCContabil"}));
        QVERIFY(amb.errors.isEmpty());
    }

    // Leaving the bank account field. The demo data has 12345 in companies 1 and 2, 24680 in
    // company 2 only, 55555 inactive in company 1.
    void accountField_data() {
        QTest::addColumn<int>("empresa");
        QTest::addColumn<bool>("ativas");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("seq");
        const QString naoLocalizada = QStringLiteral("ATENÇÃO: Conta Corrente não Localizada. Por Favor Verifique.");
        QTest::newRow("zero: all accounts") << 1 << false << "0"
                                            << ""
                                            << "<Todas>" << 0;
        QTest::newRow("negative: all accounts") << 1 << false << "-5"
                                                << ""
                                                << "<Todas>" << 0;
        QTest::newRow("found in the company") << 1 << false << "12345"
                                              << ""
                                              << "Banco do Brasil - Movimento" << 1;
        QTest::newRow("same number, other company") << 2 << false << "12345"
                                                    << ""
                                                    << "Itaú - Movimento" << 4;
        QTest::newRow("unknown number") << 1 << false << "99999" << naoLocalizada << "" << -1;
        QTest::newRow("account of another company") << 1 << false << "24680" << naoLocalizada << "" << -1;
        QTest::newRow("any company with <Todas>") << 0 << false << "24680"
                                                  << ""
                                                  << "Caixa - Aplicações" << 5;
        QTest::newRow("inactive accepted") << 1 << false << "55555"
                                           << ""
                                           << "Itaú - Conta Antiga" << 3;
        QTest::newRow("inactive refused when only active") << 1 << true << "55555" << naoLocalizada << "" << -1;
    }
    void accountField() {
        QFETCH(int, empresa);
        QFETCH(bool, ativas);
        QFETCH(QString, typed);
        QFETCH(QString, box);
        Window w = abrirJanela();
        w->DBLookupComboBox1->setKeyValue(empresa);
        w->cbContasAtivas->setChecked(ativas);
        sair(w->NumEdit3, typed);
        QTEST(w->Label8->text(), "label");
        QTEST(int(w->Seq_Conta_Corrente->Value()), "seq");
        if (box.isEmpty()) {
            QVERIFY2(amb.boxes.isEmpty(), qPrintable(amb.textos().join('|')));
            QVERIFY(w->focusWidget() != w->NumEdit3);
        } else {
            QCOMPARE(amb.textos(), QStringList{box});
            QCOMPARE(amb.boxes.first().icon, app::MsgIcon::Error);
            QCOMPARE(w->focusWidget(), w->NumEdit3);
        }
        QVERIFY(amb.errors.isEmpty());
    }

    // A number found twice: a warning, then the lookup restricted to that number; a row
    // chosen there sets number, name and key; cancelling returns to all accounts.
    void duplicateAccountNumber_data() {
        QTest::addColumn<bool>("choose");
        QTest::newRow("row chosen") << true;
        QTest::newRow("lookup cancelled") << false;
    }
    void duplicateAccountNumber() {
        QFETCH(bool, choose);
        Window w = abrirJanela();
        QStringList offered;
        QStringList sql;
        const int shown = comPesquisa(
            [&](TF_PesquisaGlobal5 *d) {
                sql = d->Query->sql();
                offered = valoresPesquisa(d, QStringLiteral("Nome Conta"));
                if (choose)
                    QVERIFY(escolher(d, QStringLiteral("Nome Conta"), QStringLiteral("Itaú - Cobrança")));
            },
            [&] { sair(w->NumEdit3, QStringLiteral("67890")); });
        QCOMPARE(shown, 1);
        QCOMPARE(amb.textos(),
                 QStringList{QStringLiteral("ATENÇÃO: Existem mais de uma Conta Corrente cadastrada com "
                                            "este número. Por favor selecione a Conta Desejada na Pesquisa.")});
        QCOMPARE(amb.boxes.first().icon, app::MsgIcon::Warning);
        offered.sort();
        QCOMPARE(offered, (QStringList{QStringLiteral("Bradesco - Cobrança"), QStringLiteral("Itaú - Cobrança")}));
        QVERIFY(temLinha(sql, QStringLiteral("AND CC.NUMERO_CONTA = 67890")));
        QVERIFY(temLinha(sql, QStringLiteral("AND CC.CODIGO_EMPRESA = 1")));
        if (choose) {
            QCOMPARE(w->NumEdit3->Value(), 67890.0);
            QCOMPARE(w->Label8->text(), QStringLiteral("Itaú - Cobrança"));
            QCOMPARE(w->Seq_Conta_Corrente->Value(), 8.0);
        } else {
            QCOMPARE(w->NumEdit3->Value(), 0.0);
            QCOMPARE(w->Label8->text(), QStringLiteral("<Todas>"));
            QCOMPARE(w->Seq_Conta_Corrente->Value(), 0.0);
        }
        QVERIFY(amb.errors.isEmpty());
    }

    // A number typed after a choice in the lookup is validated by number.
    void typingClearsTheChosenKey() {
        Window w = abrirJanela();
        comPesquisa(
            [](TF_PesquisaGlobal5 *d) { escolher(d, QStringLiteral("Nome Conta"), QStringLiteral("Itaú - Cobrança")); },
            [&] { w->SpeedButton2->Click(); });
        QCOMPARE(w->Seq_Conta_Corrente->Value(), 8.0);
        sair(w->NumEdit3, QStringLiteral("12345"));
        QCOMPARE(w->Seq_Conta_Corrente->Value(), 1.0);
        QCOMPARE(w->Label8->text(), QStringLiteral("Banco do Brasil - Movimento"));
    }

    // An account chosen while inactive ones counted no longer qualifies once only active
    // ones count: the run stops with a warning instead of printing an empty report.
    void chosenAccountNoLongerQualifies() {
        Window w = abrirJanela();
        sair(w->NumEdit3, QStringLiteral("55555"));
        QCOMPARE(w->Seq_Conta_Corrente->Value(), 3.0);
        w->cbContasAtivas->setChecked(true);
        QVERIFY(!visualizar(w.get()));
        QCOMPARE(amb.textos(), QStringList{QStringLiteral("ATENÇÃO: A Conta Corrente escolhida está inativa ou não "
                                                          "existe mais. Por Favor Verifique.")});
        QCOMPARE(amb.boxes.first().icon, app::MsgIcon::Warning);
        QCOMPARE(w->Label8->text(), QString());
        QCOMPARE(w->focusWidget(), w->NumEdit3);
        QVERIFY(!w->Q_Relatorio->isOpen());
        w->cbContasAtivas->setChecked(false);
        QVERIFY(visualizar(w.get()));
        QCOMPARE(w->Label8->text(), QStringLiteral("Itaú - Conta Antiga"));
    }

    // Leaving the group field: its description; a group that does not exist raises its
    // error (shown by the error dialog) and takes the focus back.
    void groupField_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("error");
        QTest::newRow("all") << "0"
                             << "< Todos >"
                             << "";
        QTest::newRow("existing") << "3"
                                  << "Despesas Financeiras"
                                  << "";
        QTest::newRow("unknown") << "99"
                                 << ""
                                 << "Grupo de Financeiro inválido !";
    }
    void groupField() {
        QFETCH(QString, error);
        Window w = abrirJanela();
        QFETCH(QString, typed);
        sair(w->NumEdit1, typed);
        QTEST(w->Label5->text(), "label");
        QCOMPARE(amb.errors, error.isEmpty() ? QStringList() : QStringList{error});
        if (!error.isEmpty())
            QCOMPARE(w->focusWidget(), w->NumEdit1);
        QVERIFY(amb.boxes.isEmpty());
    }

    // Leaving the ledger-account field: the first check that fails is the one shown.
    void ledgerField_data() {
        QTest::addColumn<QString>("grupo");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("box");
        QTest::newRow("all") << "0"
                             << "0"
                             << "< Todos >"
                             << "";
        QTest::newRow("valid") << "0"
                               << "301"
                               << "Juros Pagos"
                               << "";
        QTest::newRow("unknown") << "0"
                                 << "999"
                                 << ""
                                 << "Conta Contábil inexistente!!";
        QTest::newRow("inactive") << "0"
                                  << "204"
                                  << "Telefonia"
                                  << "Conta Contábil Desativada!!";
        QTest::newRow("not financial") << "0"
                                       << "205"
                                       << "Viagens e Estadas"
                                       << "Conta Contábil não ativada para Financeiro!!";
        QTest::newRow("inactive and not financial: first message only") << "0"
                                                                        << "206"
                                                                        << "Consultoria Externa"
                                                                        << "Conta Contábil Desativada!!";
        QTest::newRow("other group") << "3"
                                     << "501"
                                     << "ISS a Recolher"
                                     << "Conta Contábil não pertence ao grupo financeiro informado!!";
        QTest::newRow("any group") << "0"
                                   << "501"
                                   << "ISS a Recolher"
                                   << "";
    }
    void ledgerField() {
        QFETCH(QString, grupo);
        QFETCH(QString, typed);
        QFETCH(QString, box);
        Window w = abrirJanela();
        sair(w->NumEdit1, grupo);
        amb.boxes.clear();
        sair(w->NumEdit2, typed);
        QTEST(w->Label6->text(), "label");
        if (box.isEmpty()) {
            QVERIFY2(amb.boxes.isEmpty(), qPrintable(amb.textos().join('|')));
        } else {
            QCOMPARE(amb.textos(), QStringList{box});
            QCOMPARE(amb.boxes.first().icon, app::MsgIcon::Warning);
            QCOMPARE(w->focusWidget(), w->NumEdit2);
        }
        QVERIFY(amb.errors.isEmpty());
    }

    // The ledger-account lookup offers the active financial accounts of the group typed;
    // with an empty group field it writes "0" there and offers all of them.
    void ledgerLookup_data() {
        QTest::addColumn<QString>("grupo");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("group 3") << "3" << QStringList{"301", "302", "303", "304"};
        QTest::newRow("empty group field") << "" << QStringList{"101", "102", "201", "202", "203", "207", "301", "302",
                                                                "303", "304", "401", "402", "403", "501", "601"};
    }
    void ledgerLookup() {
        QFETCH(QString, grupo);
        Window w = abrirJanela();
        w->NumEdit1->setText(grupo);
        QStringList codes;
        comPesquisa(
            [&](TF_PesquisaGlobal5 *d) {
                codes = valoresPesquisa(d, QStringLiteral("Código"));
                QVERIFY(escolher(d, QStringLiteral("Código"), codes.value(0)));
            },
            [&] { w->SpeedButton1->Click(); });
        codes.sort();
        QTEST(codes, "codes");
        if (grupo.isEmpty())
            QCOMPARE(w->NumEdit1->text(), QStringLiteral("0"));
        QVERIFY(w->NumEdit2->Value() > 0);
        QVERIFY(w->Label6->text() != QStringLiteral("."));
        QVERIFY(amb.boxes.isEmpty());
        QVERIFY(amb.errors.isEmpty());
    }

    // The bank-account lookup: the chosen company's accounts, active ones only when asked.
    void accountLookup_data() {
        QTest::addColumn<int>("empresa");
        QTest::addColumn<bool>("ativas");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("company 1, all") << 1 << false
                                        << QStringList{"Banco do Brasil - Movimento", "Bradesco - Cobrança",
                                                       "Itaú - Cobrança", "Itaú - Conta Antiga"};
        QTest::newRow("company 1, active")
            << 1 << true << QStringList{"Banco do Brasil - Movimento", "Bradesco - Cobrança", "Itaú - Cobrança"};
        QTest::newRow("company 2, active") << 2 << true << QStringList{"Caixa - Aplicações", "Itaú - Movimento"};
    }
    void accountLookup() {
        QFETCH(int, empresa);
        QFETCH(bool, ativas);
        Window w = abrirJanela();
        w->DBLookupComboBox1->setKeyValue(empresa);
        w->cbContasAtivas->setChecked(ativas);
        QStringList names;
        comPesquisa([&](TF_PesquisaGlobal5 *d) { names = valoresPesquisa(d, QStringLiteral("Nome Conta")); },
                    [&] { w->SpeedButton2->Click(); });
        names.sort();
        QTEST(names, "names");
        // Cancelled: back to all accounts.
        QCOMPARE(w->Label8->text(), QStringLiteral("<Todas>"));
        QCOMPARE(w->Seq_Conta_Corrente->Value(), 0.0);
    }

    // Numbers reach a lookup's statement as the digits of the field's value, never as the
    // field's text (a pasted text reads as its digits).
    void lookupsAppendDigits() {
        Window w = abrirJanela();
        w->NumEdit1->setText(QStringLiteral("3') or (1=1"));
        QCOMPARE(w->NumEdit1->Value(), 311.0);
        QStringList sql;
        comPesquisa([&](TF_PesquisaGlobal5 *d) { sql = d->Query->sql(); }, [&] { w->SpeedButton1->Click(); });
        QVERIFY(temLinha(sql, QStringLiteral("and codigo_grupo_empenho = 311")));
        QVERIFY(!temLinha(sql, QStringLiteral("1=1")));

        w->NumEdit3->setText(QStringLiteral("67890 or 1=1"));
        sql.clear();
        comPesquisa([&](TF_PesquisaGlobal5 *d) { sql = d->Query->sql(); },
                    [&] { app::guard(w.get(), [&] { w->SpeedButton2Click(w->NumEdit3); }); });
        QVERIFY(temLinha(sql, QStringLiteral("AND CC.NUMERO_CONTA = 6789011")));
        QVERIFY(!temLinha(sql, QStringLiteral("or 1=1")));
    }

    // F3 in each code field and in the cost-object list opens that field's lookup.
    void f3OpensTheLookup_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("column");
        QTest::newRow("bank account") << "NumEdit3"
                                      << "Nome Conta";
        QTest::newRow("group") << "NumEdit1"
                               << "Descrição";
        QTest::newRow("ledger account") << "NumEdit2"
                                        << "Descrição";
        QTest::newRow("cost objects") << "MemoObjetoCusto"
                                      << "Descrição";
    }
    void f3OpensTheLookup() {
        QFETCH(QString, field);
        QFETCH(QString, column);
        Window w = abrirJanela();
        w->ckbxObjetoCusto->setChecked(true);
        QWidget *target = w->findChild<QWidget *>(field);
        QVERIFY(target);
        target->setFocus();
        QStringList names;
        const int shown = comPesquisa([&](TF_PesquisaGlobal5 *d) { names = d->Query->fieldNames(); },
                                      [&] { QTest::keyClick(target, Qt::Key_F3); });
        QCOMPARE(shown, 1);
        QVERIFY(names.contains(column, Qt::CaseInsensitive));
        QVERIFY(amb.errors.isEmpty());
    }

    // "Exibir Contas Contábeis" drives "Exibir Lançamentos" and "Quebrar por Conta Contábil".
    void printOptionInterlocks() {
        Window w = abrirJanela();
        QTest::mouseClick(w->CheckBox3, Qt::LeftButton, {}, QPoint(5, w->CheckBox3->height() / 2));
        QVERIFY(!w->CheckBox3->isChecked());
        QVERIFY(!w->CheckBox4->isChecked() && !w->CheckBox4->isEnabled());
        QVERIFY(!w->ckbQuebraCContabil->isChecked() && !w->ckbQuebraCContabil->isEnabled());
        QTest::mouseClick(w->CheckBox3, Qt::LeftButton, {}, QPoint(5, w->CheckBox3->height() / 2));
        QVERIFY(w->CheckBox4->isEnabled() && !w->CheckBox4->isChecked());
        QVERIFY(w->ckbQuebraCContabil->isEnabled() && w->ckbQuebraCContabil->isChecked());
        QCOMPARE(w->layoutEscolhido(), w->ppReport2.get());
        w->ckbQuebraCContabil->setChecked(false);
        QCOMPARE(w->layoutEscolhido(), w->ppRelQuebraCContabil.get());
    }

    // The caption of "Opções de Impressão" stands on the group's frame, as the window was
    // designed: the frame's top line runs at the height of the caption's letters (a style
    // would put it under them).
    void optionsCaptionOnTheFrame() {
        Window w = abrirJanela();
        QGroupBox *g = w->GroupBox1;
        QCOMPARE(g->title(), QStringLiteral(" Opções de Impressão "));
        const QImage image = g->grab().toImage();
        const QColor face = g->palette().color(QPalette::Window);
        auto differs = [&](int x, int y) {
            const QColor c = image.pixelColor(x, y);
            return qAbs(c.red() - face.red()) + qAbs(c.green() - face.green()) + qAbs(c.blue() - face.blue()) > 24;
        };
        // The frame's top line: the first row that differs from the face colour along the
        // right half of the group, where no caption stands.
        int line = -1;
        for (int y = 0; y < image.height() / 2 && line < 0; ++y) {
            int marked = 0;
            for (int x = image.width() / 2; x < image.width() - 10; ++x)
                marked += differs(x, y);
            if (marked > (image.width() / 2 - 10) * 9 / 10)
                line = y;
        }
        // The caption's letters: the first run of rows with dark pixels at the group's left.
        int top = -1, bottom = -1;
        for (int y = 0; y < image.height() / 2; ++y) {
            bool dark = false;
            for (int x = 0; x < image.width() / 3 && !dark; ++x)
                dark = qGray(image.pixel(x, y)) < 80;
            if (dark && top < 0)
                top = y;
            if (dark)
                bottom = y;
            else if (top >= 0)
                break;
        }
        QVERIFY2(line >= 0 && top >= 0, qPrintable(QStringLiteral("line %1, letters from %2").arg(line).arg(top)));
        QVERIFY2(line > top && line < bottom,
                 qPrintable(QStringLiteral("frame line at %1, letters %2 to %3").arg(line).arg(top).arg(bottom)));
    }

    // The cost-object list: shown and emptied when its box is checked, the window 40 pixels
    // taller; each choice in its lookup adds a line, duplicates included.
    void costObjectList() {
        Window w = abrirJanela();
        const int altura = w->height();
        const int grupo = w->GroupBox1->height();
        w->ckbxObjetoCusto->setChecked(true);
        QVERIFY(w->MemoObjetoCusto->isVisible() && w->btnObjetoCusto->isVisible());
        QCOMPARE(w->height(), altura + 40);
        QCOMPARE(w->GroupBox1->height(), grupo + 40);
        for (int i = 0; i < 2; ++i)
            comPesquisa(
                [](TF_PesquisaGlobal5 *d) { escolher(d, QStringLiteral("Descrição"), QStringLiteral("Produção")); },
                [&] { w->btnObjetoCusto->Click(); });
        QCOMPARE(w->MemoObjetoCusto->toPlainText(), QStringLiteral("3\n3"));
        w->grab().save(QDir::temp().filePath(QStringLiteral("tst_reportwindow_objetos.png")));
        w->ckbxObjetoCusto->setChecked(false);
        QVERIFY(!w->MemoObjetoCusto->isVisible());
        QCOMPARE(w->height(), altura);
        QCOMPARE(w->MemoObjetoCusto->toPlainText(), QStringLiteral("3\n3")); // kept while hidden
        w->ckbxObjetoCusto->setChecked(true);
        QCOMPARE(w->MemoObjetoCusto->toPlainText(), QString());
        QCOMPARE(w->height(), altura + 40);
        QVERIFY(amb.errors.isEmpty());
    }

    // A line of the list that is no active cost object stops the run with its message and
    // the focus in the list; no preview opens.
    void costObjectRefused_data() {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("box");
        QTest::newRow("not registered") << "1\n99"
                                        << "Ojeto de Custo (99) não cadastrado!";
        QTest::newRow("inactive") << "4"
                                  << "Ojeto de Custo (4) não cadastrado!";
        QTest::newRow("not a number") << "abc"
                                      << "Ojeto de Custo (abc) não cadastrado!";
    }
    void costObjectRefused() {
        QFETCH(QString, lines);
        Window w = abrirJanela();
        w->ckbxObjetoCusto->setChecked(true);
        w->MemoObjetoCusto->setPlainText(lines);
        QVERIFY(!visualizar(w.get()));
        QTEST(amb.textos().join('|'), "box");
        QCOMPARE(amb.boxes.first().icon, app::MsgIcon::Error);
        QCOMPARE(w->focusWidget(), w->MemoObjetoCusto);
        QVERIFY(!w->Q_Relatorio->isOpen());
        QVERIFY(amb.errors.isEmpty());
    }

    // The list restricts the report while it is shown; unchecking the box lifts the
    // restriction (the codes stay in the hidden list).
    void hiddenListDoesNotFilter() {
        Window w = abrirJanela();
        w->AdrockDateTimeEdit1->setDate(QDate(2026, 10, 1));
        auto objetos = [&] {
            QSet<double> seen;
            int rows = 0;
            w->ppReport2->onBandBeforePrint(QStringLiteral("ppDetailBand1"), [&] {
                ++rows;
                seen.insert(w->ppReport2->fieldValue(QStringLiteral("CODIGO_OBJETO_CUSTO")).toDouble());
            });
            visualizar(w.get());
            w->ppReport2->onBandBeforePrint(QStringLiteral("ppDetailBand1"), {});
            return std::make_pair(rows, seen);
        };
        const auto todos = objetos();
        w->ckbxObjetoCusto->setChecked(true);
        w->MemoObjetoCusto->setPlainText(QStringLiteral("2"));
        const auto filtrado = objetos();
        QCOMPARE(filtrado.second, QSet<double>{2});
        QVERIFY(filtrado.first < todos.first);
        w->ckbxObjetoCusto->setChecked(false);
        w->MemoObjetoCusto->setPlainText(QStringLiteral("2")); // still there, unseen
        const auto semLista = objetos();
        QCOMPARE(semLista.first, todos.first);
        QCOMPARE(semLista.second, todos.second);
        QVERIFY(amb.errors.isEmpty());
    }

    // Dates that are not dates stop the run; an empty base date is asked for.
    void dateChecks_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("box");
        QTest::newRow("no such day") << "AdrockDateTimeEdit1"
                                     << "31022026"
                                     << "Data inválida: 31/02/2026";
        QTest::newRow("half typed") << "AdrockDateTimeEdit2"
                                    << "1210"
                                    << "Data inválida: 12/10/";
        QTest::newRow("empty base date") << "AdrockDateTimeEdit3"
                                         << ""
                                         << "Informe a Data Base.";
    }
    void dateChecks() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        Window w = abrirJanela();
        auto *edit = w->findChild<reports::TDateTimeEdit *>(field);
        edit->clear();
        digitar(edit, text);
        QVERIFY(!visualizar(w.get()));
        QTEST(amb.textos().join('|'), "box");
        QCOMPARE(w->focusWidget(), edit);
    }

    // A click into an empty date field, wherever it falls (right of the mask's blanks too):
    // what the user types fills the date from its first place.
    void clickIntoEmptyDateField_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("at"); // where the click falls, as a fraction of the width
        QTest::newRow("Período, right of the mask") << "AdrockDateTimeEdit1" << 0.85;
        QTest::newRow("Período, in the mask") << "AdrockDateTimeEdit2" << 0.2;
        QTest::newRow("Data Base emptied") << "AdrockDateTimeEdit3" << 0.6;
    }
    void clickIntoEmptyDateField() {
        QFETCH(QString, field);
        QFETCH(double, at);
        Window w = abrirJanela();
        auto *edit = w->findChild<reports::TDateTimeEdit *>(field);
        edit->clear();
        w->NumEdit3->setFocus(); // the click brings the focus
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(int(edit->width() * at), edit->height() / 2));
        QCOMPARE(QApplication::focusWidget(), edit);
        QTest::keyClicks(edit, QStringLiteral("01102026"));
        QCOMPARE(edit->text(), QStringLiteral("01/10/2026"));
        QCOMPARE(edit->Date(), QDate(2026, 10, 1));
        // A click into a date typed places the caret as usual.
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(int(edit->width() * 0.85), edit->height() / 2));
        QCOMPARE(edit->cursorPosition(), edit->text().size());
    }

    // The report query is closed after every run, also when the print raised: the next
    // run reads the rows of its own filters.
    void queryClosedAfterEveryRun() {
        Window w = abrirJanela();
        QTemporaryDir dir;
        imprimirPdf(w.get(), dir.filePath(QStringLiteral("no/such/folder/x.pdf")));
        QCOMPARE(amb.errors.size(), 1);
        QVERIFY(!w->Q_Relatorio->isOpen());
        amb.errors.clear();

        int rows = 0;
        QSet<QString> origens;
        w->ppReport2->onBandBeforePrint(QStringLiteral("ppDetailBand1"), [&] {
            ++rows;
            origens.insert(w->ppReport2->fieldValue(QStringLiteral("ORIGEM")).toString());
        });
        for (QCheckBox *b : {w->CbTransferencia, w->CbPagar, w->CbReceber, w->CbEstorno})
            b->setChecked(false);
        QVERIFY(visualizar(w.get()));
        QVERIFY(!w->Q_Relatorio->isOpen());
        QVERIFY(rows > 0);
        // Plain bank entries only (whatever their own origin, none included): no payment,
        // receipt, reversal, transfer, credit or cheque of the first run.
        origens &= QSet<QString>{QStringLiteral("P"), QStringLiteral("R"), QStringLiteral("E"),
                                 QStringLiteral("T"), QStringLiteral("I"), QStringLiteral("Q")};
        QVERIFY2(origens.isEmpty(), qPrintable(QStringList(origens.values()).join(',')));
        QVERIFY(amb.errors.isEmpty());
    }

    // A bank movement whose date is no date (the statement would leave it out of the report
    // without a word) refuses the run through the error dialog, which names the movement, the
    // column and the value; no preview opens.
    void malformedMovementRefused() {
        QFETCH_GLOBAL(db::Engine, engine);
        TestDb &t = amb.usar(engine);
        const QString coluna = engine == db::Engine::SQLite ? QStringLiteral("data") : QStringLiteral("valor");
        const QString ruim = engine == db::Engine::SQLite ? QStringLiteral("'31/12/2026'") : QStringLiteral("'NaN'");
        const qint64 chave =
            t.scalar(QStringLiteral("SELECT min(sequencial_movimento_bancario) FROM korva_fin.movimento_bancario"))
                .toLongLong();
        const QString literal = engine == db::Engine::SQLite ? QStringLiteral("quote(%1)")
                                                             : QStringLiteral("quote_literal(CAST(%1 AS text))");
        const QString antes = t.scalar(QStringLiteral("SELECT %1 FROM korva_fin.movimento_bancario WHERE "
                                                      "sequencial_movimento_bancario = %2")
                                           .arg(literal.arg(coluna))
                                           .arg(chave))
                                  .toString();
        t.exec(
            QStringLiteral("UPDATE korva_fin.movimento_bancario SET %1 = %2 WHERE sequencial_movimento_bancario = %3")
                .arg(coluna, ruim)
                .arg(chave));
        const auto volta = qScopeGuard([&] {
            t.exec(QStringLiteral(
                       "UPDATE korva_fin.movimento_bancario SET %1 = %2 WHERE sequencial_movimento_bancario = %3")
                       .arg(coluna, antes)
                       .arg(chave));
        });
        Window w = abrirJanela();
        QVERIFY(!visualizar(w.get()));
        QCOMPARE(amb.errors.size(), 1);
        QVERIFY2(amb.errors.first().startsWith(QStringLiteral("O movimento bancário %1 não tem ").arg(chave)) &&
                     amb.errors.first().contains(QStringLiteral("(%1 = %2)").arg(coluna.toUpper(), ruim)),
                 qPrintable(amb.errors.first()));
        QVERIFY(!w->Q_Relatorio->isOpen());
        amb.errors.clear();
    }

    // Printing with no printer installed offers a PDF file in the documents folder, named
    // after the report; the file holds the report; cancelling writes nothing.
    void printWithoutPrinterWritesPdf() {
        Window w = abrirJanela();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("relatorio.pdf"));
        QString sugestao;
        TF_RResumoEmpenhoBancario::ExisteImpressora = [] { return false; };
        TF_RResumoEmpenhoBancario::EscolheArquivoPdf = [&](QWidget *, const QString &s) {
            sugestao = s;
            return file;
        };
        w->B_Imprime->click();
        QVERIFY(sugestao.endsWith(QStringLiteral("/Movimento Bancário por Conta Contábil.pdf")));
        QVERIFY(QFileInfo::exists(file));
        QVERIFY(textoPdf(file).contains(QStringLiteral("Movimento Bancário por Conta Contábil")));
        QVERIFY(!w->Q_Relatorio->isOpen());

        QFile::remove(file);
        TF_RResumoEmpenhoBancario::EscolheArquivoPdf = [](QWidget *, const QString &) { return QString(); };
        w->B_Imprime->click();
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(!w->Q_Relatorio->isOpen());
        QVERIFY(amb.errors.isEmpty());
        QVERIFY(amb.boxes.isEmpty());
    }

    // A large preview shows its progress and can be cancelled: the preview closes by itself
    // (no empty preview stays), the query is closed, and the window runs again.
    void largePreviewCancels() {
        QFETCH_GLOBAL(db::Engine, engine);
        auto t = TestDb::create(engine, true);
        hostdb::generateVolume(t->connection(), 30000, 7);
        amb.adotar(*t);
        // The progress window shows at once, so the test does not depend on how fast the
        // machine generates the pages.
        const int delay = rpt::setProgressDelay(0);
        const auto restore = qScopeGuard([delay] { rpt::setProgressDelay(delay); });
        Window w = abrirJanela();
        bool sawProgress = false;
        const auto cancel = quando(
            w.get(),
            [] {
                if (!F_Preview)
                    return false;
                auto *p = F_Preview->findChild<QProgressDialog *>();
                return p && p->isVisible();
            },
            [&] {
                auto *p = F_Preview->findChild<QProgressDialog *>();
                sawProgress = p && p->isVisible();
                if (p)
                    p->cancel();
            });
        bool stayedOpen = false;
        const auto close = quando(
            w.get(),
            [&] {
                return sawProgress && F_Preview && F_Preview->isVisible() &&
                       !F_Preview->ppViewer1->report()->isGenerating();
            },
            [&] {
                stayedOpen = F_Preview && F_Preview->isVisible();
                if (F_Preview)
                    F_Preview->close();
            });
        w->B_Visualiza->click();
        parar(cancel);
        parar(close);
        QVERIFY(sawProgress);
        QVERIFY2(!stayedOpen, "an empty preview stayed open after Cancel");
        QVERIFY(!F_Preview);
        QCOMPARE(w->ppReport2->pageCount(), 0);
        QVERIFY(!w->Q_Relatorio->isOpen());
        QVERIFY(amb.errors.isEmpty());
        w.reset();
        amb.soltar();
    }
};

QTEST_MAIN(TstReportWindow)
#include "tst_reportwindow.moc"
