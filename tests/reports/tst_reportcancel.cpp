// The report window while the report's statement stays in the database: the progress window
// with its Cancel shows before the first row, Cancel stops the statement and leaves the
// host's connection and transaction as they were, nothing is left on screen or written, and
// a host's timer that runs statements on the same connection meanwhile never meets it busy.
//
// The statement is made slow on purpose: the cost-object table the report joins becomes a
// view that first waits (SQLite: a recursive count that goes on while a function of the
// host's says so; PostgreSQL: pg_sleep for the seconds in a table of the host's).
#include "reports/C_RResumoEmpenhoBancario.h"
#include "reports/U_OrigemLancamento.h"
#include "tests/reports/tst_reportwindow_support.h"
#include "widgets/statementwait.h"

#include "engine/generation/document.h"
#include "forms/U_RelatorioExportar.h"
#include "hostdb/connection.h"
#include "hostdb/hostdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <libpq-fe.h>
#include <sqlite3.h>

using namespace wintest;

namespace {

// Until when the SQLite view's count goes on (the host's function teste_devagar()).
QDeadlineTimer g_devagarAte;

void teste_devagar(sqlite3_context *ctx, int, sqlite3_value **) {
    sqlite3_result_int(ctx, g_devagarAte.hasExpired() ? 0 : 1);
}

// Makes korva_ger.objeto_custo a view that waits before it gives its rows (see the top),
// and adds the host's own tables teste_marca and teste_tique.
void tornarDevagar(TestDb &t) {
    if (t.engine() == db::Engine::SQLite) {
        sqlite3 *h = t.connection().sqlite();
        sqlite3_create_function_v2(h, "teste_devagar", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, teste_devagar,
                                   nullptr, nullptr, nullptr);
        t.exec(QStringLiteral("ALTER TABLE korva_ger.objeto_custo RENAME TO objeto_custo_t"));
        t.exec(QStringLiteral("CREATE VIEW korva_ger.objeto_custo AS SELECT * FROM objeto_custo_t WHERE "
                              "(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE teste_devagar()) "
                              "SELECT count(*) FROM c) > 0"));
        t.exec(QStringLiteral("CREATE TABLE korva.teste_marca (n INTEGER)"));
        t.exec(QStringLiteral("CREATE TABLE korva.teste_tique (n INTEGER)"));
        g_devagarAte = QDeadlineTimer(0);
    } else {
        t.exec(QStringLiteral("CREATE TABLE public.teste_espera (segundos float8 NOT NULL)"));
        t.exec(QStringLiteral("INSERT INTO public.teste_espera VALUES (0)"));
        t.exec(QStringLiteral("ALTER TABLE korva_ger.objeto_custo RENAME TO objeto_custo_t"));
        t.exec(QStringLiteral("CREATE VIEW korva_ger.objeto_custo AS SELECT * FROM korva_ger.objeto_custo_t WHERE "
                              "(SELECT count(*) FROM (SELECT pg_sleep((SELECT segundos FROM public.teste_espera))) s) "
                              "= 1"));
        t.exec(QStringLiteral("GRANT SELECT, UPDATE ON public.teste_espera TO PUBLIC"));
        t.exec(QStringLiteral("GRANT SELECT ON korva_ger.objeto_custo TO PUBLIC"));
        t.exec(QStringLiteral("CREATE TABLE korva.teste_marca (n integer)"));
        t.exec(QStringLiteral("CREATE TABLE korva.teste_tique (n integer)"));
        t.exec(QStringLiteral("GRANT ALL ON korva.teste_marca, korva.teste_tique TO PUBLIC"));
    }
}

// How long the report's statement waits from now on (it waits that long each time it runs).
void espera(TestDb &t, int ms) {
    if (t.engine() == db::Engine::SQLite)
        g_devagarAte.setRemainingTime(ms); // counted from now: the tests start the statement at once
    else
        t.exec(QStringLiteral("UPDATE public.teste_espera SET segundos = %1").arg(ms / 1000.0));
}
void esperaSempre(TestDb &t) { espera(t, 30000); } // far longer than a cancelled run lasts

// The host's connection is inside its transaction, and sound.
bool transacaoAberta(TestDb &t) {
    if (t.engine() == db::Engine::PostgreSQL)
        return PQtransactionStatus(t.connection().pg()) == PQTRANS_INTRANS;
    return sqlite3_get_autocommit(t.connection().sqlite()) == 0;
}

// The progress window of a waiting statement, while it shows.
QWidget *janelaDeEspera() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == widgets::StatementWait::windowName() && w->isVisible())
            return w;
    return nullptr;
}

// Every text of every page, in order.
QStringList textos(const rpt::Report &r) {
    QStringList out;
    const rpt::Document &d = r.document();
    for (int i = 0; i < d.pageCount(); ++i)
        for (const rpt::Primitive &p : d.page(i).prims)
            if (p.kind == rpt::PrimKind::Text)
                out << d.textOf(p, i);
    return out;
}

// Clicks Cancel in the statement's progress window the first time it shows, and records
// what the window said, whether the report's rows had begun then and how long the run went
// on after the click.
struct CancelaAoMostrar {
    TF_RResumoEmpenhoBancario *w;
    bool mostrou = false;
    bool linhasAntes = false;
    QString texto;
    QElapsedTimer desdeCancelar;

    explicit CancelaAoMostrar(TF_RResumoEmpenhoBancario *window) : w(window) {
        widgets::StatementWait::setWatcher([this](QDialog *janela) {
            if (mostrou)
                return;
            mostrou = true;
            linhasAntes = w->Q_Relatorio->isOpen();
            if (auto *rotulo = janela->findChild<QLabel *>())
                texto = rotulo->text();
            auto *cancelar = janela->findChild<QPushButton *>(widgets::StatementWait::cancelButtonName());
            desdeCancelar.start();
            if (cancelar)
                cancelar->click();
        });
    }
    ~CancelaAoMostrar() { widgets::StatementWait::setWatcher({}); }
};

} // namespace

class TstReportCancel : public QObject {
    Q_OBJECT
    Ambiente amb;

private slots:
    void initTestCase() { amb.iniciar(); }
    void cleanupTestCase() { amb.encerrar(); }

    void cancelDuringTheStatement_data();
    void cancelDuringTheStatement();
    void cancelOfAnExportRunAgain_data();
    void cancelOfAnExportRunAgain();
    void cancelOfALookup_data() { testsupport::addEngineColumn(); }
    void cancelOfALookup();
    void cancelOfATrace_data() { testsupport::addEngineColumn(); }
    void cancelOfATrace();
    void hostTimerDuringALongReport_data();
    void hostTimerDuringALongReport();
};

void TstReportCancel::cancelDuringTheStatement_data() {
    QTest::addColumn<db::Engine>("engine");
    QTest::addColumn<bool>("transacao");
    QTest::addColumn<QString>("saida");
    for (const testsupport::EngineRow &e : testsupport::engineRows())
        for (const bool transacao : {false, true})
            for (const char *saida : {"visualizar", "imprimir", "exportar"}) {
                const QByteArray tag = e.tag + (transacao ? "/transacao/" : "/autocommit/") + saida;
                QTest::newRow(tag.constData()) << e.engine << transacao << QString::fromLatin1(saida);
            }
}

// The preview, the print and the export: the progress window shows while the statement has
// given no row, Cancel ends the run at once without a message, no preview or export dialog
// stays and no file is written;
// the host's connection answers, its transaction is still open with its own row in it, and
// the window runs the report again.
void TstReportCancel::cancelDuringTheStatement() {
    QFETCH(db::Engine, engine);
    QFETCH(bool, transacao);
    QFETCH(QString, saida);
    auto t = TestDb::create(engine, true);
    tornarDevagar(*t);
    amb.adotar(*t);
    const auto solta = qScopeGuard([this] { amb.soltar(); });
    if (transacao) {
        t->exec(QStringLiteral("BEGIN"));
        t->exec(QStringLiteral("INSERT INTO korva.teste_marca VALUES (41)"));
    }
    Window w = abrirJanela();
    const QString arquivo =
        QDir::temp().filePath(QStringLiteral("mb-cancel-%1.pdf").arg(QCoreApplication::applicationPid()));
    {
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    const auto apaga = qScopeGuard([&] { QFile::remove(arquivo); });

    {
        CancelaAoMostrar cancela(w.get());
        // A preview or export dialog that opens all the same (the statement was not stopped)
        // is closed, so that the checks below tell what went wrong.
        bool abriu = false;
        const auto fecha = quando(
            w.get(),
            [] {
                return (F_Preview && F_Preview->isVisible()) ||
                       (F_RelatorioExportar && F_RelatorioExportar->isVisible());
            },
            [&] {
                abriu = true;
                if (F_Preview)
                    F_Preview->close();
                if (F_RelatorioExportar)
                    F_RelatorioExportar->close();
            });
        esperaSempre(*t);
        if (saida == QLatin1String("visualizar"))
            w->B_Visualiza->click();
        else if (saida == QLatin1String("exportar"))
            w->B_Exportar->click();
        else
            imprimirPdf(w.get(), arquivo);
        QVERIFY(cancela.mostrou);
        QVERIFY(!cancela.linhasAntes);
        QCOMPARE(cancela.texto, QStringLiteral("Consultando o banco de dados…"));
        QVERIFY2(cancela.desdeCancelar.elapsed() < 10000, "the statement went on after Cancel");
        QVERIFY(!abriu);
    }
    QVERIFY(!F_Preview);
    QVERIFY(!F_RelatorioExportar);
    QVERIFY(!janelaDeEspera());
    QVERIFY(!w->Q_Relatorio->isOpen());
    QVERIFY2(amb.errors.isEmpty(), qPrintable(amb.errors.join(QLatin1Char('\n'))));
    QVERIFY2(amb.boxes.isEmpty(), qPrintable(amb.textos().join(QLatin1Char('\n'))));
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("anterior"));

    QCOMPARE(transacaoAberta(*t), transacao);
    QCOMPARE(t->scalar(QStringLiteral("SELECT count(*) FROM korva.teste_marca")).toInt(), transacao ? 1 : 0);
    espera(*t, 0);
    int paginas = 0;
    QVERIFY(visualizar(w.get(), [&](rpt::Report &r) { paginas = r.pageCount(); }));
    QVERIFY(paginas > 0);
    QVERIFY(amb.errors.isEmpty());
    if (transacao) {
        QVERIFY(transacaoAberta(*t));
        t->exec(QStringLiteral("COMMIT"));
        QCOMPARE(t->scalar(QStringLiteral("SELECT n FROM korva.teste_marca")).toInt(), 41);
    }
    w.reset();
}

void TstReportCancel::cancelOfAnExportRunAgain_data() {
    QTest::addColumn<db::Engine>("engine");
    QTest::addColumn<bool>("pdf");
    for (const testsupport::EngineRow &e : testsupport::engineRows())
        for (const bool pdf : {false, true}) {
            const QByteArray tag = e.tag + (pdf ? "/pdf" : "/planilha");
            QTest::newRow(tag.constData()) << e.engine << pdf;
        }
}

// The export dialog runs the statement again for a second file, spreadsheet or PDF (the
// user lets the first file be replaced): Cancel there writes nothing, leaves the file of the
// first export as it was, says nothing, and the dialog stays for another try.
void TstReportCancel::cancelOfAnExportRunAgain() {
    QFETCH(db::Engine, engine);
    QFETCH(bool, pdf);
    auto t = TestDb::create(engine, true);
    tornarDevagar(*t);
    amb.adotar(*t);
    const auto solta = qScopeGuard([this] {
        amb.soltar();
        amb.resposta = int(app::BtnOk);
    });
    Window w = abrirJanela();
    const QString arquivo = QDir::temp().filePath(
        QStringLiteral("mb-cancel-%1.%2").arg(QCoreApplication::applicationPid()).arg(pdf ? "pdf" : "xlsx"));
    QFile::remove(arquivo);
    const auto apaga = qScopeGuard([&] { QFile::remove(arquivo); });
    QByteArray primeiro;
    QStringList caixas; // the boxes of the second export
    bool mostrou = false;
    bool dialogoFicou = false;
    const auto timer = quando(
        w.get(), [] { return F_RelatorioExportar && F_RelatorioExportar->isVisible(); },
        [&] {
            TF_RelatorioExportar *d = F_RelatorioExportar;
            d->cxComboFormaExportar->setCurrentIndex(pdf ? 1 : 0);
            d->caminho->setText(arquivo);
            d->B_Localiza->click(); // the first file, from the rows the run has open
            QFile f(arquivo);
            if (f.open(QIODevice::ReadOnly))
                primeiro = f.readAll();
            const qsizetype caixasAntes = amb.boxes.size();
            amb.resposta = int(app::BtnYes); // the first file may be replaced
            {
                CancelaAoMostrar cancela(w.get());
                esperaSempre(*t);
                d->B_Localiza->click(); // the statement runs again
                mostrou = cancela.mostrou;
            }
            amb.resposta = int(app::BtnOk);
            espera(*t, 0);
            for (qsizetype i = caixasAntes; i < amb.boxes.size(); ++i)
                caixas << amb.boxes[i].text;
            dialogoFicou = F_RelatorioExportar == d && d->isVisible();
            d->B_Sair->click();
        });
    w->B_Exportar->click();
    parar(timer);
    QVERIFY(!primeiro.isEmpty());
    QVERIFY(mostrou);
    QVERIFY(dialogoFicou);
    // Only the question whether to replace the first file (asked before the PDF is made).
    QCOMPARE(caixas.size(), pdf ? 1 : 0);
    if (pdf)
        QVERIFY2(caixas[0].contains(QStringLiteral("sobrescrever")), qPrintable(caixas[0]));
    QVERIFY2(amb.errors.isEmpty(), qPrintable(amb.errors.join(QLatin1Char('\n'))));
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), primeiro);
    w.reset();
}

// A lookup whose statement stays in the database shows the progress window as well: Cancel
// ends the lookup before its dialog shows, says nothing and leaves the list as it was; the
// lookup works again afterwards.
void TstReportCancel::cancelOfALookup() {
    QFETCH(db::Engine, engine);
    auto t = TestDb::create(engine, true);
    tornarDevagar(*t);
    amb.adotar(*t);
    const auto solta = qScopeGuard([this] { amb.soltar(); });
    Window w = abrirJanela();
    w->ckbxObjetoCusto->setChecked(true);
    bool mostrou = false;
    int dialogos = -1;
    {
        CancelaAoMostrar cancela(w.get());
        esperaSempre(*t);
        dialogos = comPesquisa({}, [&] { w->btnObjetoCusto->click(); });
        mostrou = cancela.mostrou;
    }
    espera(*t, 0);
    QVERIFY(mostrou);
    QCOMPARE(dialogos, 0);
    QVERIFY(w->MemoObjetoCusto->toPlainText().isEmpty());
    QVERIFY2(amb.errors.isEmpty(), qPrintable(amb.errors.join(QLatin1Char('\n'))));
    QVERIFY(amb.boxes.isEmpty());
    QCOMPARE(comPesquisa({}, [&] { w->btnObjetoCusto->click(); }), 1);
    w.reset();
}

// "Origem do lançamento" whose statement stays in the database shows the progress window as
// well: Cancel ends it before its window shows, says nothing, and it opens afterwards.
void TstReportCancel::cancelOfATrace() {
    QFETCH(db::Engine, engine);
    auto t = TestDb::create(engine, true);
    tornarDevagar(*t);
    amb.adotar(*t);
    const auto solta = qScopeGuard([this] { amb.soltar(); });
    Window w = abrirJanela();
    const qint64 movimento =
        t->connection()
            .rows(QStringLiteral("SELECT MIN(sequencial_movimento_bancario) FROM korva_fin.movimento_bancario"))
            .value(0)
            .value(0)
            .toLongLong();
    reports::FiltrosRelatorio filtros;
    int janelas = 0;
    auto abrir = [&] {
        const auto poll = quando(
            w.get(),
            [] {
                auto *o = qobject_cast<TF_OrigemLancamento *>(QApplication::activeModalWidget());
                return o && o->isVisible();
            },
            [&] {
                ++janelas;
                QApplication::activeModalWidget()->close();
            });
        app::guard(w.get(), [&] { TF_OrigemLancamento::Abrir(w.get(), movimento, filtros, false); });
    };
    bool mostrou = false;
    {
        CancelaAoMostrar cancela(w.get());
        esperaSempre(*t);
        abrir();
        mostrou = cancela.mostrou;
    }
    espera(*t, 0);
    QVERIFY(mostrou);
    QCOMPARE(janelas, 0);
    QVERIFY2(amb.errors.isEmpty(), qPrintable(amb.errors.join(QLatin1Char('\n'))));
    QVERIFY(amb.boxes.isEmpty());
    QVERIFY(janelaDeEspera() == nullptr);
    abrir();
    QCOMPARE(janelas, 1);
    w.reset();
}

void TstReportCancel::hostTimerDuringALongReport_data() {
    QTest::addColumn<db::Engine>("engine");
    QTest::addColumn<bool>("transacao");
    for (const testsupport::EngineRow &e : testsupport::engineRows())
        for (const bool transacao : {false, true}) {
            const QByteArray tag = e.tag + (transacao ? "/transacao" : "/autocommit");
            QTest::newRow(tag.constData()) << e.engine << transacao;
        }
}

// A host's timer runs a statement of its own on the shared connection every 50 ms while a
// long report runs (the statement waits 1.5 s, then 10 000 movements are generated): none of
// its statements fails or reads a wrong row, none runs while the report's statement is in
// the engine (the progress window shows then), and the report is the one the same filters
// give without the timer.
void TstReportCancel::hostTimerDuringALongReport() {
    QFETCH(db::Engine, engine);
    QFETCH(bool, transacao);
    auto t = TestDb::create(engine, true);
    hostdb::generateVolume(t->connection(), 10000, 7);
    tornarDevagar(*t);
    amb.adotar(*t);
    const auto solta = qScopeGuard([this] { amb.soltar(); });
    Window w = abrirJanela();
    const QDateTime impresso(QDate(2026, 12, 1), QTime(10, 0));
    w->ppReport2->setPrintDateTime(impresso);
    w->ppRelQuebraCContabil->setPrintDateTime(impresso);

    QStringList esperado;
    QVERIFY(visualizar(w.get(), [&](rpt::Report &r) { esperado = textos(r); }));
    QVERIFY(esperado.size() > 1000);

    if (transacao)
        t->exec(QStringLiteral("BEGIN"));
    int tiques = 0, falhas = 0, errados = 0, duranteEspera = 0;
    QTimer host;
    QObject::connect(&host, &QTimer::timeout, [&] {
        ++tiques;
        if (janelaDeEspera())
            ++duranteEspera;
        try {
            t->exec(QStringLiteral("INSERT INTO korva.teste_tique VALUES (%1)").arg(tiques));
            if (t->scalar(QStringLiteral("SELECT max(n) FROM korva.teste_tique")).toInt() != tiques)
                ++errados;
        } catch (...) {
            ++falhas;
        }
    });
    bool mostrou = false;
    widgets::StatementWait::setWatcher([&](QDialog *) { mostrou = true; });
    const auto semObservador = qScopeGuard([] { widgets::StatementWait::setWatcher({}); });
    host.start(50);
    QStringList obtido;
    espera(*t, 1500);
    QVERIFY(visualizar(w.get(), [&](rpt::Report &r) { obtido = textos(r); }));
    QTest::qWait(200);
    host.stop();

    QVERIFY(mostrou);
    QVERIFY(tiques > 0);
    QCOMPARE(falhas, 0);
    QCOMPARE(errados, 0);
    QCOMPARE(duranteEspera, 0);
    QCOMPARE(obtido, esperado);
    QVERIFY2(amb.errors.isEmpty(), qPrintable(amb.errors.join(QLatin1Char('\n'))));
    QCOMPARE(transacaoAberta(*t), transacao);
    QCOMPARE(t->scalar(QStringLiteral("SELECT count(*) FROM korva.teste_tique")).toInt(), tiques);
    if (transacao)
        t->exec(QStringLiteral("ROLLBACK"));
    w.reset();
}

QTEST_MAIN(TstReportCancel)
#include "tst_reportcancel.moc"
