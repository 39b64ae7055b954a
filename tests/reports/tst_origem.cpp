// Where a line of the report comes from, on both engines over the demo data and the shapes of
// fixture.sql: every movement's printed trace lines are the report's lines of that movement,
// column by column and in order, under several filters; a movement whose lines do not add up
// says by how much and why; the proration's exact shares and spare cents; the CSV, the same
// under any locale; the window "Origem do lançamento" in three languages and from a double
// click on a line of the preview.
#include "tests/reports/tst_reportwindow_support.h"

#include "common/lang.h"
#include "data/Statements.h"
#include "engine/format/amount.h"
#include "engine/format/displayformat.h"
#include "hostdb/connection.h"
#include "reports/ConsultaRelatorio.h"
#include "reports/OrigemLancamento.h"
#include "reports/U_OrigemLancamento.h"

#include <QBuffer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>
#include <QTreeWidget>

using namespace wintest;
using reports::FiltrosRelatorio;

Q_DECLARE_METATYPE(FiltrosRelatorio)

namespace {

QDateTime dia(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// Every origin, the period open, demonstrative movements too.
FiltrosRelatorio aberto() {
    FiltrosRelatorio f;
    f.demonstrativo = true;
    return f;
}

// A value of one of the report's columns as text: amounts in ten-thousandths, codes as whole
// numbers, dates ISO, NULL as <null>, whatever type the engine gave it.
QString normalizado(const QString &coluna, const QVariant &v) {
    if (app::isNull(v))
        return QStringLiteral("<null>");
    if (coluna.startsWith(QLatin1String("VALOR")))
        return QString::number(rpt::toCurrency(v).scaled);
    if (coluna == QLatin1String("DATA")) {
        if (v.metaType().id() == QMetaType::QDateTime)
            return v.toDateTime().toString(Qt::ISODate);
        return QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")).toString(Qt::ISODate);
    }
    if (coluna.startsWith(QLatin1String("CODIGO")) || coluna == QLatin1String("SEQUENCIAL_MOVIMENTO_BANCARIO") ||
        coluna == QLatin1String("NUMERO_CONTA"))
        return QString::number(qint64(std::llround(v.toDouble())));
    return v.toString();
}

// "tipo[:motivo]:valor" of a cause, the amount with two decimals.
QString assinatura(const reports::CausaDiferenca &c) {
    static const char *const tipos[] = {"filtro", "custos_parciais", "estorno_parcial", "sem_empenho", "sem_causa"};
    QString s = QString::fromLatin1(tipos[c.tipo]);
    if (c.tipo == reports::CausaDiferenca::Filtro)
        s += QLatin1Char(':') + c.motivo;
    return s + QLatin1Char(':') + QString::number(double(c.valor.scaled) / 10000, 'f', 2);
}

} // namespace

class TstOrigem : public QObject {
    Q_OBJECT
    Ambiente amb;
    std::unique_ptr<TestDb> m_sqlite, m_pg;

    // The demo data with the report's shapes (fixture.sql), once per engine, adopted as
    // "Data_Base".
    TestDb &usar(db::Engine e) {
        std::unique_ptr<TestDb> &slot = e == db::Engine::SQLite ? m_sqlite : m_pg;
        if (!slot) {
            slot = TestDb::create(e, true);
            QFile fixture(QStringLiteral(":/reports/fixture.sql"));
            if (!fixture.open(QIODevice::ReadOnly))
                throw std::runtime_error("fixture.sql missing");
            slot->connection().execScript(QString::fromUtf8(fixture.readAll()));
            if (e == db::Engine::PostgreSQL)
                slot->exec(QStringLiteral("ANALYZE"));
        }
        amb.adotar(*slot);
        return *slot;
    }
    TestDb &usar() {
        QFETCH_GLOBAL(db::Engine, engine);
        return usar(engine);
    }

    // The report's rows for the filters, by movement, each as the nineteen columns normalized.
    static QMap<qint64, QList<QStringList>> relatorio(const FiltrosRelatorio &f, bool restringe) {
        db::Query q;
        data::useStatement(q, reports::nomeConsultaRelatorio());
        q.setUnidirectional(true);
        reports::vincularParametros(q, f, restringe);
        q.open();
        QMap<qint64, QList<QStringList>> porMovimento;
        const QStringList &colunas = colunasRelatorio();
        for (; !q.eof(); q.next()) {
            QStringList r;
            for (const QString &c : colunas)
                r << normalizado(c, q.fieldByName(c).isNull() ? app::nullVariant() : q.fieldByName(c).value());
            porMovimento[q.fieldByName(QStringLiteral("SEQUENCIAL_MOVIMENTO_BANCARIO")).asInteger()] << r;
        }
        return porMovimento;
    }

    static QList<QStringList> impressas(const reports::OrigemLancamento &o) {
        QList<QStringList> linhas;
        for (const reports::LinhaOrigem &l : o.linhas) {
            if (!l.impressa())
                continue;
            QStringList r;
            for (int i = 0; i < colunasRelatorio().size(); ++i)
                r << normalizado(colunasRelatorio()[i], l.colunas.value(i));
            linhas << r;
        }
        return linhas;
    }

private slots:
    void initTestCase_data() { testsupport::addEngineColumn(); }
    void initTestCase() {
        amb.iniciar();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    void cleanupTestCase() {
        amb.soltar();
        m_sqlite.reset();
        m_pg.reset();
        amb.encerrar();
        QLocale::setDefault(QLocale::c());
    }

    // Every bank movement's trace under the report's filters: its printed lines are exactly
    // the report's lines of that movement, in the report's order, and the causes of its check
    // add up to its difference.
    void rastreioEORelatorio_data() {
        QTest::addColumn<FiltrosRelatorio>("filtros");
        FiltrosRelatorio f;
        f.quebrarObjetoCusto = true;
        f.dataInicial = dia(2026, 10, 1);
        f.dataFinal = dia(2026, 11, 30);
        f.dataBase = dia(2026, 12, 31);
        QTest::newRow("outubro e novembro, por objeto de custo") << f;
        f = aberto();
        f.pagar = false;
        f.somenteAtiva = true;
        QTest::newRow("sem contas a pagar, contas ativas, demonstrativos") << f;
        f = aberto();
        f.grupo = 2;
        f.objetosCusto = QStringList{"12", "", "1", "0"};
        QTest::newRow("grupo 2, objetos 12, 1 e 0") << f;
        f = aberto();
        f.empresa = 1;
        f.empenho = 207;
        f.bancario = false;
        f.dataBase = dia(2026, 12, 15);
        QTest::newRow("empresa 1, conta contábil 207, sem bancário, data-base 15/12") << f;
    }
    void rastreioEORelatorio() {
        QFETCH(FiltrosRelatorio, filtros);
        TestDb &t = usar();
        const bool restringe = reports::prepararObjetosCusto(filtros.objetosCusto);
        const QMap<qint64, QList<QStringList>> esperado = relatorio(filtros, restringe);
        QVERIFY(!esperado.isEmpty());
        int comLinhas = 0, impressas = 0;
        for (const QVariantList &row : t.connection().rows(
                 QStringLiteral("SELECT sequencial_movimento_bancario FROM korva_fin.movimento_bancario ORDER BY 1"))) {
            const qint64 mov = row.value(0).toLongLong();
            const reports::OrigemLancamento o = reports::rastrearMovimento(mov, filtros, restringe);
            QVERIFY(o.movimento.encontrado);
            const QList<QStringList> obtidas = TstOrigem::impressas(o);
            const QList<QStringList> linhas = esperado.value(mov);
            if (obtidas != linhas) {
                QStringList a, b;
                for (const QStringList &r : obtidas)
                    a << r.join(QLatin1Char('|'));
                for (const QStringList &r : linhas)
                    b << r.join(QLatin1Char('|'));
                QFAIL(qPrintable(QStringLiteral("movement %1:\ntrace:\n%2\nreport:\n%3")
                                     .arg(mov)
                                     .arg(a.join(QLatin1Char('\n')), b.join(QLatin1Char('\n')))));
            }
            impressas += obtidas.size();
            comLinhas += obtidas.isEmpty() ? 0 : 1;
            qint64 causas = 0;
            for (const reports::CausaDiferenca &c : o.conferencia.causas)
                causas += c.valor.scaled;
            QVERIFY2(causas == o.conferencia.diferenca.scaled, qPrintable(QString::number(mov)));
            QCOMPARE(o.conferencia.impresso.scaled + o.conferencia.diferenca.scaled, o.movimento.valor.scaled);
        }
        QVERIFY2(comLinhas > 5, qPrintable(QString::number(comLinhas)));
        int total = 0;
        for (const auto &l : esperado)
            total += l.size();
        QCOMPARE(impressas, total);
    }

    // A movement whose lines do not add up says by how much and why.
    void diferencas_data() {
        QTest::addColumn<qint64>("movimento");
        QTest::addColumn<FiltrosRelatorio>("filtros");
        QTest::addColumn<QString>("diferenca");
        QTest::addColumn<QStringList>("causas");
        FiltrosRelatorio f = aberto();
        QTest::newRow("a payment with its surcharges and discounts") << qint64(24) << f << "0.00" << QStringList{};
        QTest::newRow("a reversed payment, its reversal's line the payment's")
            << qint64(25) << f << "0.00" << QStringList{};
        QTest::newRow("a partial reversal listed beside its payment")
            << qint64(280) << f << "-100.00" << QStringList{"estorno_parcial:-100.00"};
        QTest::newRow("cost rows that cover half the title")
            << qint64(304) << f << "50.00" << QStringList{"custos_parciais:50.00"};
        QTest::newRow("a cheque settled for less than the movement")
            << qint64(240) << f << "5.00" << QStringList{"sem_causa:5.00"};
        f = aberto();
        f.grupo = 3;
        QTest::newRow("another group; surcharge and discount under SEM EMPENHO!")
            << qint64(216) << f << "252.50"
            << QStringList{"filtro:grupo:250.00", "sem_empenho:5.00", "sem_empenho:-2.50"};
        f = aberto();
        f.pagar = false;
        QTest::newRow("payments not asked for") << qint64(22) << f << "985.00" << QStringList{"filtro:origem:985.00"};
        f = aberto();
        f.objetosCusto = QStringList{"2"};
        QTest::newRow("a cost object not in the list")
            << qint64(20) << f << "600.00" << QStringList{"filtro:objeto_custo:600.00"};
        f = aberto();
        f.dataFinal = dia(2026, 10, 31);
        QTest::newRow("after the period") << qint64(24) << f << "795.70" << QStringList{"filtro:periodo:795.70"};
    }
    void diferencas() {
        QFETCH(qint64, movimento);
        QFETCH(FiltrosRelatorio, filtros);
        QFETCH(QString, diferenca);
        QFETCH(QStringList, causas);
        usar();
        const bool restringe = reports::prepararObjetosCusto(filtros.objetosCusto);
        const reports::OrigemLancamento o = reports::rastrearMovimento(movimento, filtros, restringe);
        QVERIFY(o.movimento.encontrado);
        QCOMPARE(QString::number(double(o.conferencia.diferenca.scaled) / 10000, 'f', 2), diferenca);
        QStringList obtidas;
        for (const reports::CausaDiferenca &c : o.conferencia.causas)
            obtidas << assinatura(c);
        QCOMPARE(obtidas, causas);
        QCOMPARE(o.conferencia.confere(), diferenca == QLatin1String("0.00"));
    }

    // The reversal's line of a fully reversed payment is the payment's: listed, left out as
    // such; the partial reversal's stands beside the payment's.
    void estornos() {
        usar();
        const reports::OrigemLancamento o = reports::rastrearMovimento(25, aberto(), false);
        QStringList fontes;
        for (const reports::LinhaOrigem &l : o.linhas)
            fontes << QStringLiteral("%1:%2").arg(l.fonte).arg(l.motivo);
        QCOMPARE(fontes, (QStringList{"5:", "2:pagamento"}));
        FiltrosRelatorio f = aberto();
        f.pagar = false;
        const reports::OrigemLancamento semPagar = reports::rastrearMovimento(25, f, false);
        fontes.clear();
        for (const reports::LinhaOrigem &l : semPagar.linhas)
            fontes << QStringLiteral("%1:%2").arg(l.fonte).arg(l.motivo);
        QCOMPARE(fontes, (QStringList{"2:", "5:origem"})); // the reversal describes the movement
        QVERIFY(semPagar.conferencia.confere());
    }

    // The shares of the proration: exact, the cents printed, and which line took a spare cent.
    void rateio_data() {
        QTest::addColumn<qint64>("movimento");
        QTest::addColumn<QStringList>("linhas"); // "cost row: exact share, cents, spare cent"
        // 100.01 over two rows of 100.00 on a title of 200.00: the lower key takes the cent.
        QTest::newRow("half a cent each") << qint64(23) << QStringList{"4: 50,005 50,01 S", "5: 50,005 50,00 N"};
        // 100.01 over three rows of 50.00 on a title of 300.00: the sum 50,005 rounds to 50,01.
        QTest::newRow("shares whose sum rounds up")
            << qint64(304) << QStringList{"63: 16,668333… 16,67 S", "64: 16,668333… 16,67 S", "65: 16,668333… 16,67 S"};
        // Rows of both signs: 60, 60 and -30 on 90, paid 10.00.
        QTest::newRow("shares of both signs")
            << qint64(308) << QStringList{"77: 6,666667… 6,67 S", "78: 6,666667… 6,67 S", "79: -3,333333… (3,34) N"};
    }
    void rateio() {
        QFETCH(qint64, movimento);
        QFETCH(QStringList, linhas);
        usar();
        const reports::OrigemLancamento o = reports::rastrearMovimento(movimento, aberto(), false);
        const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
        QStringList obtidas;
        for (const reports::LinhaOrigem &l : o.linhas)
            if (l.rateada)
                obtidas << QStringLiteral("%1: %2 %3 %4")
                               .arg(l.chave2.toLongLong())
                               .arg(l.cotaExata(pt),
                                    rpt::formatValue(app::currencyVariant(l.valor), QStringLiteral("#,0.00;(#,0.00)"),
                                                     pt),
                                    l.sobra ? QStringLiteral("S") : QStringLiteral("N"));
        std::sort(obtidas.begin(), obtidas.end());
        QCOMPARE(obtidas, linhas);
    }

    // The trace as CSV: a header, the movement, its lines, the check and the causes, fields
    // quoted as the report's CSV quotes them, the same bytes under any locale.
    void csv() {
        usar();
        FiltrosRelatorio f = aberto();
        f.grupo = 3;
        QByteArray c, pt;
        QLocale::setDefault(QLocale::c());
        {
            QBuffer b(&c);
            b.open(QIODevice::WriteOnly);
            reports::escreverCsvOrigem(reports::rastrearMovimento(216, f, false), b);
        }
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        {
            QBuffer b(&pt);
            b.open(QIODevice::WriteOnly);
            reports::escreverCsvOrigem(reports::rastrearMovimento(216, f, false), b);
        }
        QCOMPARE(pt, c);
        const QList<QStringList> rows = lerCsv(c);
        QVERIFY(rows.size() > 4);
        const QStringList cabecalho = rows.first();
        QCOMPARE(cabecalho.first(), QStringLiteral("REGISTRO"));
        auto campo = [&](const QStringList &r, const char *nome) { return r.value(cabecalho.indexOf(nome)); };
        QStringList registros;
        for (const QStringList &r : rows.mid(1)) {
            QCOMPARE(r.size(), cabecalho.size());
            registros << r.first();
        }
        QCOMPARE(registros.first(), QStringLiteral("movimento"));
        QCOMPARE(registros.count(QStringLiteral("linha")), 4);
        QCOMPARE(registros.count(QStringLiteral("conferencia")), 1);
        QCOMPARE(registros.count(QStringLiteral("causa")), 3);
        const QStringList movimento = rows[1];
        QCOMPARE(campo(movimento, "VALOR"), QStringLiteral("253.75"));
        QCOMPARE(campo(movimento, "DATA"), QStringLiteral("2026-10-29 10:00:00"));
        const QStringList conferencia = rows[registros.indexOf(QStringLiteral("conferencia")) + 1];
        QCOMPARE(campo(conferencia, "VALOR"), QStringLiteral("1.25"));
        QCOMPARE(campo(conferencia, "DIFERENCA"), QStringLiteral("252.50"));
        QCOMPARE(campo(conferencia, "SITUACAO"), QStringLiteral("diferença"));
        // A client's name with a quote and a comma, quoted and doubled as the report does.
        QByteArray recebimento;
        QBuffer b(&recebimento);
        b.open(QIODevice::WriteOnly);
        reports::escreverCsvOrigem(reports::rastrearMovimento(221, aberto(), false), b);
        QVERIFY2(recebimento.contains("\"6 - Empório \"\"Bom Gosto\"\", Ltda\""), recebimento.constData());
    }

    // The window in the user's language: the movement, its lines grouped by title row with
    // their shares and spare cent, the check; a movement that is gone is said in a box.
    void janela_data() {
        QTest::addColumn<int>("idioma");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("confere");
        QTest::newRow("português") << 1 << "Origem do lançamento"
                                   << "Confere: os lançamentos impressos somam 100,01, o valor do movimento.";
        QTest::newRow("español") << 2 << "Origen del asiento"
                                 << "Correcto: los asientos impresos suman 100,01, el valor del movimiento.";
        QTest::newRow("english") << 3 << "Origin of the entry"
                                 << "Agrees: the lines printed add up to 100,01, the movement's amount.";
    }
    void janela() {
        QFETCH(int, idioma);
        QFETCH(QString, titulo);
        QFETCH(QString, confere);
        usar();
        app::LangDispatcher idiomas;
        app::setLangDispatcher(&idiomas);
        const auto semIdiomas = qScopeGuard([] { app::setLangDispatcher(nullptr); });
        idiomas.setActiveLanguage(idioma);
        bool visto = false;
        const auto poll = quando(
            this,
            [] {
                auto *w = qobject_cast<TF_OrigemLancamento *>(QApplication::activeModalWidget());
                return w && w->isVisible();
            },
            [&] {
                auto *w = qobject_cast<TF_OrigemLancamento *>(QApplication::activeModalWidget());
                visto = true;
                QCOMPARE(w->windowTitle(), titulo);
                QCOMPARE(w->L_Chave->text(), QStringLiteral("23"));
                QCOMPARE(w->L_Valor->text(), QStringLiteral("100,01"));
                QCOMPARE(w->L_Conta->text(), QStringLiteral("12345 - Banco do Brasil - Movimento"));
                QCOMPARE(w->tvLinhas->topLevelItemCount(), 1);
                QTreeWidgetItem *titulo = w->tvLinhas->topLevelItem(0);
                QCOMPARE(titulo->text(TF_OrigemLancamento::cLancamento), reports::nomeFonte(5, idioma));
                QVERIFY(titulo->text(TF_OrigemLancamento::cBase).contains(QStringLiteral("NF-4004")));
                QCOMPARE(titulo->text(TF_OrigemLancamento::cCota), QStringLiteral("100,01"));
                QCOMPARE(titulo->childCount(), 2);
                QCOMPARE(titulo->child(0)->text(TF_OrigemLancamento::cCota), QStringLiteral("50,005"));
                QCOMPARE(titulo->child(0)->text(TF_OrigemLancamento::cValor), QStringLiteral("50,01"));
                QCOMPARE(titulo->child(0)->text(TF_OrigemLancamento::cSobra), QStringLiteral("0,01"));
                QCOMPARE(titulo->child(1)->text(TF_OrigemLancamento::cSobra), QString());
                QCOMPARE(w->L_Conferencia->text(), confere);
                QVERIFY(w->L_Causas->isHidden());
                w->close();
            });
        TF_OrigemLancamento::Abrir(nullptr, 23, aberto(), false);
        QVERIFY(visto);
        QVERIFY(amb.boxes.isEmpty());

        TF_OrigemLancamento::Abrir(nullptr, 999999, aberto(), false);
        QCOMPARE(amb.boxes.size(), 1);
        QVERIFY2(amb.boxes.first().text.contains(QStringLiteral("999999")), qPrintable(amb.boxes.first().text));
        QVERIFY(amb.errors.isEmpty());
    }

    // A double click on a detail line of the preview opens its movement's trace with the
    // run's filters, and so does Ctrl+O on the line chosen with Ctrl+Down.
    void daVisualizacao() {
        usar();
        Window w = abrirJanela();
        w->DBLookupComboBox1->setKeyValue(0);
        w->AdrockDateTimeEdit1->setDate(QDate(2026, 10, 1));
        w->AdrockDateTimeEdit2->setDate(QDate(2026, 11, 30));
        w->AdrockDateTimeEdit3->setDate(QDate(2026, 12, 31));
        QStringList abertos; // "movement: check"
        // Runs an action that opens the trace window (its modal loop inside the action), and
        // notes what it shows before closing it.
        auto abrindoOrigem = [&](const std::function<void()> &acao) {
            const auto poll = quando(
                w.get(),
                [] {
                    auto *o = qobject_cast<TF_OrigemLancamento *>(QApplication::activeModalWidget());
                    return o && o->isVisible();
                },
                [&] {
                    auto *o = qobject_cast<TF_OrigemLancamento *>(QApplication::activeModalWidget());
                    abertos << o->L_Chave->text() + QStringLiteral(": ") +
                                   o->L_Conferencia->text().section(QLatin1Char(':'), 0, 0);
                    o->close();
                });
            acao();
        };
        bool visto = false;
        qint64 alvo = -1;
        QVERIFY(visualizar(w.get(), [&](rpt::Report &report) {
            visto = true;
            TF_Preview *p = F_Preview;
            rpt::Viewer *v = p->ppViewer1;
            // A detail line of movement 24 on its page, double-clicked where it is shown.
            rpt::RowHit linha;
            for (int page = 0; page < report.pageCount() && !linha.isValid(); ++page)
                for (const rpt::RowHit &h : report.document().rowsOn(page))
                    if (h.kind == rpt::BandKind::Detail && h.keys == QStringList{QStringLiteral("24")}) {
                        linha = h;
                        break;
                    }
            QVERIFY(linha.isValid());
            alvo = 24;
            v->gotoPage(linha.page + 1);
            auto naTela = [v](const QPointF &mm) {
                const QPointF o = v->pageMm(QPointF(0, 0)), u = v->pageMm(QPointF(100, 100)) - o;
                return QPointF((mm.x() - o.x()) * 100 / u.x(), (mm.y() - o.y()) * 100 / u.y());
            };
            v->verticalScrollBar()->setValue(v->verticalScrollBar()->value() + int(naTela(linha.rect.center()).y()) -
                                             v->viewportHeight() / 2);
            abrindoOrigem([&] {
                QTest::mouseDClick(v->pageView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                                   naTela(QPointF(linha.rect.left() + 30, linha.rect.center().y())).toPoint());
            });
            QCOMPARE(abertos.size(), 1);
            // From the keyboard, once the preview is active again: the next line, then its origin.
            p->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(p));
            auto tecla = [p](Qt::Key k) {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : p, k, Qt::ControlModifier);
            };
            tecla(Qt::Key_Down);
            const QString seguinte = v->currentRow().keys.value(0);
            abrindoOrigem([&] { tecla(Qt::Key_O); });
            QCOMPARE(abertos.size(), 2);
            QVERIFY(abertos[1].startsWith(seguinte + QLatin1Char(':')));
        }));
        QVERIFY(visto);
        QCOMPARE(alvo, qint64(24));
        QVERIFY2(!abertos.isEmpty() && abertos.first() == QStringLiteral("24: Confere"),
                 qPrintable(abertos.join(", ")));
        QVERIFY2(amb.errors.isEmpty(), qPrintable(amb.errors.join(" | ")));
    }
};

QTEST_MAIN(TstOrigem)
#include "tst_origem.moc"
