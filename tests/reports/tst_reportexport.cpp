// Export from the report window, on the demo data of both engines, driven as a user drives
// it (the export button, the export dialog answered through the save dialog's and the
// message boxes' seams): the spreadsheet a spreadsheet program reads as the batch run's CSV,
// the PDF with the preview's pages, an export refused by a validation writing nothing, and
// the report query closed and the pages dropped after every export, also one that raised.
#include "tests/reports/tst_reportwindow_support.h"

#include "common/filedialogs.h"
#include "forms/U_RelatorioExportar.h"
#include "forms/queryexport.h"
#include "reports/ConsultaRelatorio.h"
#include "tests/support/office.h"
#include "tests/support/xlsxread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

using namespace wintest;

namespace {

// What happened while the export button ran.
struct Exportacao {
    bool mostrou = false; // the export dialog showed
    db::Query *registros = nullptr;
    rpt::Report *relatorio = nullptr;
    int colunas = 0;
    bool consultaAberta = false; // the report query was open while the dialog showed
    app::SaveFileRequest pedido; // what the save dialog was asked
};

// Clicks "E&xportar"; when the export dialog shows, saves once per entry of salvar (format
// 0 "Excel" or 1 "PDF", the file picked through the save dialog's seam), then closes the
// dialog.
Exportacao exportar(TF_RResumoEmpenhoBancario *w, const QList<std::pair<int, QString>> &salvar) {
    Exportacao e;
    const auto timer = quando(
        w, [] { return F_RelatorioExportar && F_RelatorioExportar->isVisible(); },
        [&] {
            TF_RelatorioExportar *d = F_RelatorioExportar;
            if (!d)
                return;
            e.mostrou = true;
            e.registros = d->Q_Registro;
            e.relatorio = d->ppRelatorio;
            e.colunas = d->NumeroTotalColunas;
            e.consultaAberta = w->Q_Relatorio->isOpen();
            for (const auto &[formato, caminho] : salvar) {
                d->cxComboFormaExportar->setCurrentIndex(formato);
                app::setSaveFileResponder([&](const app::SaveFileRequest &r) {
                    e.pedido = r;
                    return caminho;
                });
                d->b_arquivo->click();
                app::clearSaveFileResponder();
                d->B_Localiza->click();
            }
            d->B_Sair->click();
        });
    w->B_Exportar->click();
    parar(timer);
    QCoreApplication::processEvents();
    return e;
}

// One save in the export dialog (formato -1: none, the dialog only closed).
Exportacao exportar(TF_RResumoEmpenhoBancario *w, int formato, const QString &caminho) {
    if (formato < 0)
        return exportar(w, QList<std::pair<int, QString>>{});
    return exportar(w, QList<std::pair<int, QString>>{{formato, caminho}});
}

// The demo's two months in the window, every company.
void filtrosDemo(TF_RResumoEmpenhoBancario *w) {
    w->DBLookupComboBox1->setKeyValue(0);
    w->AdrockDateTimeEdit1->setDate(QDate(2026, 10, 1));
    w->AdrockDateTimeEdit2->setDate(QDate(2026, 11, 30));
    w->AdrockDateTimeEdit3->setDate(QDate(2026, 12, 31));
}

// The same filters as options of the batch run.
const QStringList kFiltrosDemo{"--set", "data_inicial=2026-10-01", "--set", "data_final=2026-11-30",
                               "--set", "data_base=2026-12-31"};

// Columns of whole numbers (a missing code reads 0 in the spreadsheet, empty in the CSV).
const QStringList kInteiros{"CODIGO_GRUPO_EMPENHO", "CODIGO_EMPENHO",           "SEQUENCIAL_MOVIMENTO_BANCARIO",
                            "CODIGO_EMPRESA",       "CODIGO_ESPECIE_MOVIMENTO", "NUMERO_CONTA",
                            "CODIGO_OBJETO_CUSTO"};

// A field of the batch CSV as a spreadsheet program shows the exported cell in the C
// locale: amounts in "#,##0.00;(#,##0.00)" (negatives in parentheses, as the report prints
// them), codes in "0" (a missing one as 0), the date as dd/mm/yyyy with its time of day when
// it has one, texts as they are.
QString comoMostrado(const QString &coluna, const QString &campo) {
    if (coluna.startsWith(QLatin1String("VALOR"))) {
        const qint64 c = centavosCsv(campo);
        const qint64 a = std::abs(c);
        QString inteiro = QString::number(a / 100);
        for (int i = inteiro.size() - 3; i > 0; i -= 3)
            inteiro.insert(i, QLatin1Char(','));
        const QString numero = inteiro + QLatin1Char('.') + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
        return c < 0 ? QLatin1Char('(') + numero + QLatin1Char(')') : numero;
    }
    if (kInteiros.contains(coluna))
        return campo.isEmpty() ? QStringLiteral("0") : campo;
    if (coluna == QLatin1String("DATA")) {
        const QDateTime dt = QDateTime::fromString(campo, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            return QStringLiteral("<data inválida: %1>").arg(campo);
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    return campo;
}

} // namespace

class TstReportExport : public QObject {
    Q_OBJECT
    Ambiente amb;
    QTemporaryDir dir;

    TestDb &db() {
        QFETCH_GLOBAL(db::Engine, engine);
        return amb.usar(engine);
    }
    QString arquivo(const QString &name) {
        QFETCH_GLOBAL(db::Engine, engine);
        return dir.filePath(db::engineName(engine) + QLatin1Char('_') + name);
    }

    // After an export: the query closed and no page of the run kept.
    static void verificarLimpeza(TF_RResumoEmpenhoBancario *w) {
        QVERIFY(!w->Q_Relatorio->isOpen());
        QCOMPARE(w->ppReport2->pageCount(), 0);
        QCOMPARE(w->ppRelQuebraCContabil->pageCount(), 0);
    }

private slots:
    void initTestCase_data() { testsupport::addEngineColumn(); }
    void initTestCase() {
        amb.iniciar();
        // A written spreadsheet is never handed to a real program here.
        forms::setFileOpeners({[](const QString &) { return true; }, [](const QString &) { return true; }});
    }
    void cleanupTestCase() {
        forms::clearFileOpeners();
        amb.encerrar();
    }
    void init() { db(); }

    // "E&xportar" shows on the toolbar after "&Imprime" and before "&Sair"; it opens the
    // export dialog over the report query (open while the dialog is up), the chosen layout
    // and the nineteen columns; closing the dialog without saving writes nothing and leaves
    // the query closed.
    void exportButton() {
        Window w = abrirJanela();
        QVERIFY(w->B_Exportar->isVisible());
        QCOMPARE(w->B_Exportar->text(), QStringLiteral("E&xportar"));
        QVERIFY(w->B_Imprime->x() < w->B_Exportar->x());
        QVERIFY(w->B_Exportar->x() < w->B_Sair->x());
        w->grab().save(QDir::temp().filePath(QStringLiteral("tst_reportexport_janela.png")));

        w->CheckBox3->setChecked(true);
        w->ckbQuebraCContabil->setChecked(false); // the landscape layout
        const Exportacao e = exportar(w.get(), -1, QString());
        QVERIFY(e.mostrou);
        QCOMPARE(e.registros, w->Q_Relatorio.get());
        QCOMPARE(e.relatorio, w->ppRelQuebraCContabil.get());
        QCOMPARE(e.colunas, 19);
        QVERIFY(e.consultaAberta);
        verificarLimpeza(w.get());
        QVERIFY(!F_RelatorioExportar);
        QVERIFY(amb.boxes.isEmpty());
        QVERIFY(amb.errors.isEmpty());
    }

    // The window's spreadsheet of the demo, converted by LibreOffice, holds the rows of the
    // batch run's CSV with the same filters, each cell as its type shows it; read back
    // directly it has the header and a row per CSV row.
    void spreadsheetAsTheBatchCsv() {
        TestDb &t = db();
        const QString csv = arquivo(QStringLiteral("lote.csv"));
        const Execucao lote = mbhost(t, QStringList{"--report-csv", csv} + kFiltrosDemo);
        QVERIFY2(lote.status == 0, qPrintable(lote.out + lote.err));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QStringList> linhas = lerCsv(f.readAll());
        QCOMPARE(linhas.value(0), colunasRelatorio());
        QVERIFY(linhas.size() > 10);

        Window w = abrirJanela();
        filtrosDemo(w.get());
        amb.resposta = int(app::BtnNo); // do not open the spreadsheet
        const QString xlsx = arquivo(QStringLiteral("janela.xlsx"));
        QFile::remove(xlsx);
        const Exportacao e = exportar(w.get(), 0, xlsx);
        QVERIFY(e.mostrou);
        QCOMPARE(e.pedido.defaultSuffix, QStringLiteral("xlsx"));
        QCOMPARE(amb.textos(), QStringList{QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?")});
        verificarLimpeza(w.get());
        QVERIFY(amb.errors.isEmpty());

        const testsupport::XlsxBook book = testsupport::readXlsx(xlsx);
        QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
        QCOMPARE(book.sheetNames, QStringList{QStringLiteral("Relatório")});
        QCOMPARE(book.sheets.at(0).rowCount(), linhas.size());
        for (int c = 0; c < colunasRelatorio().size(); ++c)
            QCOMPARE(book.sheets.at(0).at(0, c).text, colunasRelatorio().at(c));

        const QString soffice = testsupport::findSoffice();
        if (soffice.isEmpty()) {
            if (testsupport::sofficeRequired())
                QFAIL("soffice (libreoffice-calc-nogui) is required here but not installed");
            QSKIP("soffice (libreoffice-calc-nogui) is not installed");
        }
        QString erro;
        const QByteArray convertido = testsupport::officeCsv(soffice, xlsx, &erro);
        QVERIFY2(!convertido.isEmpty(), qPrintable(erro));
        const QList<QStringList> lidas = lerCsv(convertido);
        QCOMPARE(lidas.size(), linhas.size());
        QCOMPARE(lidas.at(0), colunasRelatorio());
        for (int r = 1; r < linhas.size(); ++r) {
            QStringList esperado;
            for (int c = 0; c < colunasRelatorio().size(); ++c)
                esperado << comoMostrado(colunasRelatorio().at(c), linhas[r].value(c));
            QCOMPARE(lidas.at(r), esperado);
        }
    }

    // The PDF export of either layout carries the preview's pages: pdftotext reads the
    // same text, page by page, from both (the print time fixed, as two runs print at
    // different moments).
    void pdfAsThePreview_data() {
        QTest::addColumn<bool>("paisagem");
        QTest::newRow("portrait") << false;
        QTest::newRow("landscape") << true;
    }
    void pdfAsThePreview() {
        QFETCH(bool, paisagem);
        Window w = abrirJanela();
        filtrosDemo(w.get());
        w->ckbQuebraCContabil->setChecked(!paisagem);
        rpt::Report *layout = w->layoutEscolhido();
        QCOMPARE(layout == w->ppRelQuebraCContabil.get(), paisagem);
        layout->setPrintDateTime(QDateTime(QDate(2026, 12, 31), QTime(17, 45, 12)));

        const QString previa = arquivo(QStringLiteral("previa_%1.pdf").arg(paisagem));
        int paginas = 0;
        QVERIFY(visualizar(w.get(), [&](rpt::Report &r) {
            paginas = r.pageCount();
            r.exportPreparedPagesToPdf(previa);
        }));
        QVERIFY(paginas > 1);

        const QString base = arquivo(QStringLiteral("exportado_%1").arg(paisagem));
        QFile::remove(base + QStringLiteral(".pdf"));
        amb.boxes.clear();
        const Exportacao e = exportar(w.get(), 1, base);
        QVERIFY(e.mostrou);
        QCOMPARE(e.relatorio, layout);
        QCOMPARE(amb.textos(), QStringList{QStringLiteral("Relatório exportado com sucesso")});
        verificarLimpeza(w.get());
        QVERIFY(amb.errors.isEmpty());

        const QString texto = textoPdf(base + QStringLiteral(".pdf"));
        QCOMPARE(texto.count(QLatin1Char('\f')), paginas);
        QCOMPARE(texto, textoPdf(previa));
        QVERIFY(texto.contains(QStringLiteral("Movimento Bancário por Conta Contábil")));
        QVERIFY(texto.contains(QStringLiteral("31/12/2026 17:45")));
    }

    // An export refused by a validation: the validation's message (or error), no export
    // dialog, no file, the report query closed.
    void refusedExportWritesNothing_data() {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("erro");
        QTest::newRow("ledger account") << "empenho"
                                        << "Conta Contábil inexistente!!"
                                        << "";
        QTest::newRow("bank account") << "conta"
                                      << "ATENÇÃO: Conta Corrente não Localizada. Por Favor Verifique."
                                      << "";
        QTest::newRow("financial group") << "grupo"
                                         << ""
                                         << "Grupo de Financeiro inválido !";
        QTest::newRow("cost object") << "objeto"
                                     << "Ojeto de Custo (99) não cadastrado!"
                                     << "";
        QTest::newRow("no such day") << "data"
                                     << "Data inválida: 31/02/2026"
                                     << "";
        QTest::newRow("no base date") << "database"
                                      << "Informe a Data Base."
                                      << "";
    }
    void refusedExportWritesNothing() {
        QFETCH(QString, caso);
        QFETCH(QString, mensagem);
        QFETCH(QString, erro);
        Window w = abrirJanela();
        filtrosDemo(w.get());
        if (caso == QLatin1String("empenho")) {
            w->NumEdit2->setValue(99999);
        } else if (caso == QLatin1String("conta")) {
            w->NumEdit3->setValue(99999);
        } else if (caso == QLatin1String("grupo")) {
            w->NumEdit1->setValue(99);
        } else if (caso == QLatin1String("objeto")) {
            w->ckbxObjetoCusto->setChecked(true);
            w->MemoObjetoCusto->setPlainText(QStringLiteral("1\n99"));
        } else if (caso == QLatin1String("data")) {
            w->AdrockDateTimeEdit1->clear();
            digitar(w->AdrockDateTimeEdit1, QStringLiteral("31022026"));
        } else {
            w->AdrockDateTimeEdit3->clear();
        }
        amb.boxes.clear();
        const QString alvo = arquivo(QStringLiteral("recusado.xlsx"));
        QFile::remove(alvo);
        const Exportacao e = exportar(w.get(), 0, alvo);
        QVERIFY(!e.mostrou);
        QVERIFY(!QFileInfo::exists(alvo));
        QCOMPARE(amb.textos(), mensagem.isEmpty() ? QStringList() : QStringList{mensagem});
        QCOMPARE(amb.errors, erro.isEmpty() ? QStringList() : QStringList{erro});
        verificarLimpeza(w.get());
    }

    // An export that raised (the layout fails half-way through the PDF): the error reaches
    // the error handling, no file is written, and once the dialog closes the query is
    // closed and the pages dropped; the next export of the same window is whole.
    void queryClosedAfterAnExportThatRaised() {
        Window w = abrirJanela();
        filtrosDemo(w.get());
        int linhas = 0;
        w->ppReport2->onBandBeforePrint(QStringLiteral("ppDetailBand1"), [&] {
            if (++linhas == 5)
                throw app::Error(QStringLiteral("falha no meio do relatório"));
        });
        const QString pdf = arquivo(QStringLiteral("falhou.pdf"));
        QFile::remove(pdf);
        const Exportacao e = exportar(w.get(), 1, pdf);
        QVERIFY(e.mostrou);
        QCOMPARE(amb.errors, QStringList{QStringLiteral("falha no meio do relatório")});
        QVERIFY(!QFileInfo::exists(pdf));
        QCOMPARE(QDir(QFileInfo(pdf).path()).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden),
                 QStringList());
        verificarLimpeza(w.get());

        amb.errors.clear();
        amb.boxes.clear();
        w->ppReport2->onBandBeforePrint(QStringLiteral("ppDetailBand1"), {});
        QVERIFY(exportar(w.get(), 1, pdf).mostrou);
        QCOMPARE(amb.textos(), QStringList{QStringLiteral("Relatório exportado com sucesso")});
        QVERIFY(textoPdf(pdf).contains(QStringLiteral("Total")));
        verificarLimpeza(w.get());
        QVERIFY(amb.errors.isEmpty());
    }

    // Saving again before the dialog closes reads the report's rows again each time: the
    // second spreadsheet, after a spreadsheet and a PDF, holds every row of the first.
    void everySaveReadsEveryRow() {
        Window w = abrirJanela();
        filtrosDemo(w.get());
        amb.resposta = int(app::BtnNo); // do not open the spreadsheets
        const QString primeira = arquivo(QStringLiteral("primeira.xlsx"));
        const QString pdf = arquivo(QStringLiteral("entre"));
        const QString segunda = arquivo(QStringLiteral("segunda.xlsx"));
        for (const QString &f : {primeira, pdf + QStringLiteral(".pdf"), segunda})
            QFile::remove(f);
        const Exportacao e = exportar(w.get(), {{0, primeira}, {1, pdf}, {0, segunda}});
        QVERIFY(e.mostrou);
        QVERIFY(amb.errors.isEmpty());
        QCOMPARE(amb.boxes.size(), 3);
        QVERIFY(textoPdf(pdf + QStringLiteral(".pdf")).contains(QStringLiteral("Total")));
        const testsupport::XlsxBook a = testsupport::readXlsx(primeira);
        const testsupport::XlsxBook b = testsupport::readXlsx(segunda);
        QVERIFY2(a.error.isEmpty() && b.error.isEmpty(), qPrintable(a.error + b.error));
        QVERIFY(a.sheets.at(0).rowCount() > 10);
        QCOMPARE(b.sheets.at(0).rowCount(), a.sheets.at(0).rowCount());
        for (int r = 0; r < a.sheets.at(0).rowCount(); ++r)
            for (int c = 0; c < colunasRelatorio().size(); ++c)
                QCOMPARE(b.sheets.at(0).at(r, c).text, a.sheets.at(0).at(r, c).text);
        verificarLimpeza(w.get());
    }

    // A PDF export cancelled from its progress window over a file already there: the file
    // stays as it was, nothing is left beside it, no message follows, and the query is
    // closed with the pages dropped.
    void cancelledExportKeepsTheFile() {
        Window w = abrirJanela();
        filtrosDemo(w.get());
        bool primeira = true;
        w->ppReport2->onBandBeforePrint(QStringLiteral("ppDetailBand1"), [&] {
            if (primeira) // long enough for the progress window to show
                QThread::msleep(700);
            primeira = false;
        });
        const QString pdf = arquivo(QStringLiteral("cancelado.pdf"));
        {
            QFile antes(pdf);
            QVERIFY(antes.open(QIODevice::WriteOnly));
            antes.write("anterior");
        }
        bool cancelou = false;
        const auto cancela = quando(
            w.get(),
            [] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (auto *p = qobject_cast<QProgressDialog *>(top); p && p->isVisible())
                        return true;
                return false;
            },
            [&] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (auto *p = qobject_cast<QProgressDialog *>(top); p && p->isVisible()) {
                        p->cancel();
                        cancelou = true;
                    }
            });
        amb.resposta = int(app::BtnYes); // replace the file there
        const Exportacao e = exportar(w.get(), 1, pdf);
        parar(cancela);
        QVERIFY(e.mostrou);
        QVERIFY(cancelou);
        QCOMPARE(amb.textos(), QStringList{QStringLiteral("O Arquivo informado já existe. \r\n"
                                                          "Deseja sobrescrever o arquivo existente?")});
        QVERIFY(amb.errors.isEmpty());
        QFile depois(pdf);
        QVERIFY(depois.open(QIODevice::ReadOnly));
        QCOMPARE(depois.readAll(), QByteArray("anterior"));
        QCOMPARE(QDir(QFileInfo(pdf).path()).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden),
                 QStringList());
        verificarLimpeza(w.get());
    }

    // A spreadsheet that cannot be written (its folder is missing): a warning naming the
    // file, no file, no error, the query closed.
    void unwritableSpreadsheet() {
        Window w = abrirJanela();
        filtrosDemo(w.get());
        const QString xlsx = dir.filePath(QStringLiteral("nao/existe/janela.xlsx"));
        const Exportacao e = exportar(w.get(), 0, xlsx);
        QVERIFY(e.mostrou);
        QCOMPARE(amb.boxes.size(), 1);
        QCOMPARE(int(amb.boxes.at(0).icon), int(app::MsgIcon::Warning));
        QVERIFY2(amb.boxes.at(0).text.contains(xlsx), qPrintable(amb.boxes.at(0).text));
        QVERIFY(amb.errors.isEmpty());
        QVERIFY(!QFileInfo::exists(xlsx));
        verificarLimpeza(w.get());
    }
};

QTEST_MAIN(TstReportExport)
#include "tst_reportexport.moc"
