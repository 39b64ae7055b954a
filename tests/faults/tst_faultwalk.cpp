// A failure at every call the library makes into the database, in turn, while a user works
// its windows: the host process goes on, the user is told once in readable words, the
// window works again afterwards, on PostgreSQL the host's open transaction survives a failed
// statement (its own row survives its COMMIT), and no query or server cursor is left open
// with rows it could not finish reading.
//
// Every user action is a row of the table built by actions(): the report window's run and
// its export join the walk as two more rows.
#include "common/guard.h"
#include "common/variant.h"
#include "data/Rotinas.h"
#include "data/U_Datamodule_Library.h"
#include "database/database.h"
#include "database/faults.h"
#include "database/query.h"
#include "errors/U_Erro.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "hostdb/connection.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "lookup/QueryModel.h"
#include "plugin/Library.h"
#include "tests/support/messages.h"
#include "tests/support/testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <map>

using testsupport::TestDb;
using db::faults::Kind;

namespace {

const QString kItems = QStringLiteral("SELECT codigo, nome, ativo FROM lk_item");
const int kBigRows = 5000;

// The readable texts the host's database gives for the raw messages of the walk.
const QString kInjected = QStringLiteral("Falha simulada no banco de dados.");
const QString kTestError = QStringLiteral("Erro de teste.");
const QString kRejected = QStringLiteral("Lançamento contábil rejeitado.");

// Words of an engine's own messages, which the user must never see.
const char *const kRawWords[] = {"ERROR", "FATAL", "CONTEXT", "server", "connection", "SQLSTATE", "sqlite"};

// What the user saw during an action.
struct Seen {
    QStringList messages; // error dialog and message boxes, in order
    QStringList windows;  // other modal windows shown (the inconsistency list)
    QStringList stale;    // a grid that showed rows of a query it could not read
};

// Runs open() with the lookup's modal loop driven by drive() once it is shown; a window that
// drive() leaves open is cancelled. The driver goes when open() returns or throws.
template <class Open>
auto driven(lookup::TLookupForm *dialog, std::function<void()> drive, Open open) {
    struct Driver {
        QMetaObject::Connection c;
        ~Driver() { QObject::disconnect(c); }
    } driver{QObject::connect(dialog, &lookup::TLookupForm::shownModal, dialog, [&] {
        if (drive)
            drive();
        if (dialog->isVisible())
            dialog->reject();
    })};
    return open();
}

QString text(const QVariant &v) { return app::isNull(v) ? QStringLiteral("<null>") : app::toText(v); }

// A grid shows nothing of a query that could not be read: once closed, no value of it.
void checkGrid(Seen &seen, const char *window, db::Query *query, lookup::QueryModel *model) {
    if (query->isOpen())
        return;
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            if (!model->index(r, c).data().toString().isEmpty())
                seen.stale << QStringLiteral("%1: a value of a closed query on show").arg(QLatin1String(window));
}

void clickTitle(QTableView *grid, int column) {
    QHeaderView *h = grid->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 4, h->height() / 2));
}

} // namespace

class TestFaultWalk : public QObject {
    Q_OBJECT

    struct Action {
        QString name;
        // The user's action, run as an event handler runs (inside app::guard); returns what
        // it produced (compared with a run without faults).
        std::function<QString(Seen &)> run;
        // Prepares the host's data before each run (optional).
        std::function<void()> prepare;
        int messages = 0;          // messages of a run without faults
        bool quietOnFailure = false; // a failure is no error (the logo)
        // The error's own text, shown as it stands when the database cannot translate it.
        QStringList asRaised = {};
    };

    std::map<int, std::unique_ptr<TestDb>> m_dbs;
    TestDb *m_db = nullptr;
    std::optional<testsupport::MessageRecorder> m_boxes;
    Seen *m_seen = nullptr;
    QTimer m_watch;
    int m_hostRow = 0;

    bool pg() const { return m_db->engine() == db::Engine::PostgreSQL; }
    db::Database *database() const { return DataModule_Library->Database1(); }

    // The host's connection handed over again, as after the host reconnected.
    void handOver() {
        m_db->connection().writeSessionParameters({{QStringLiteral("LANGUAGE"), QStringLiteral("1")}});
        database()->settings() = m_db->settings();
        plugin::DBSync(m_db->handle());
        QCOMPARE(plugin::state(), plugin::State::Synchronised);
    }

    void prepareHost(TestDb &t) {
        t.exec(QStringLiteral("CREATE TABLE lk_item (codigo INTEGER, nome VARCHAR(60), ativo INTEGER)"));
        const QList<QVariantList> rows{{1, "Banco Do Brasil", 1}, {2, "Banco Itaú", 1}, {3, "Caixa Econômica", 0},
                                       {4, "Ação Social", 1},     {5, "O'Brien Ltda", 1}, {6, "Banco Inativo", 0}};
        for (const QVariantList &r : rows)
            t.connection().exec(QStringLiteral("INSERT INTO lk_item VALUES ($1, $2, $3)"), r);
        t.exec(t.engine() == db::Engine::SQLite
                   ? QStringLiteral("CREATE TABLE lk_big AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                    "FROM c WHERE x < %1) SELECT x AS codigo, 'Item ' || x AS nome FROM c")
                         .arg(kBigRows)
                   : QStringLiteral("CREATE TABLE lk_big AS SELECT x AS codigo, 'Item ' || x AS nome "
                                    "FROM generate_series(1, %1) x")
                         .arg(kBigRows));
        t.exec(QStringLiteral("CREATE TABLE walk_host (id INTEGER)"));
        for (const auto &[pattern, message] : {std::pair{"Falha simulada", kInjected}, std::pair{"ERRO-WALK", kTestError},
                                               std::pair{"lançamento rejeitado", kRejected}})
            t.connection().exec(QStringLiteral("INSERT INTO korva.erro_mensagem (padrao, mensagem) VALUES ($1, $2)"),
                                {QString::fromUtf8(pattern), message});
        t.setServerClock(QDateTime(QDate(2027, 1, 5), QTime(14, 30)));
    }

    // Records and closes the error dialog and the inconsistency list when they show.
    void watchModals() {
        if (!m_seen)
            return;
        if (F_Erro && F_Erro->isVisible()) {
            m_seen->messages << F_Erro->memoLines().join(QLatin1Char('\n'));
            F_Erro->SpeedButton1Click();
        } else if (auto *list = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(QApplication::activeModalWidget())) {
            m_seen->windows << list->objectName();
            list->close();
        }
    }

    // Runs an action and collects what the user saw.
    QString runAction(const Action &a, Seen &seen) {
        if (a.prepare)
            a.prepare();
        m_boxes->boxes.clear();
        m_seen = &seen;
        QString result;
        app::guard(nullptr, [&] { result = a.run(seen); });
        // What a grid reports later, once control is back in the event loop, belongs to the run.
        QCoreApplication::sendPostedEvents();
        m_seen = nullptr;
        for (const app::MessageRecord &r : m_boxes->boxes)
            seen.messages << r.text;
        return result;
    }

    QList<Action> actions() {
        QList<Action> list;
        list << Action{QStringLiteral("pesquisa por palavra"), [](Seen &seen) {
                           TF_PesquisaGlobal5 *d = F_PesquisaGlobal5;
                           const QVariant v = driven(d, [&] {
                               d->RadioMaiuscula->setChecked(true);
                               d->ComboBox1->setCurrentText(QStringLiteral("nome"));
                               d->ComboBox2->setCurrentText(QStringLiteral("Contendo"));
                               d->Word_Search->setText(QStringLiteral("itaú"));
                               QTest::keyClick(d->Word_Search, Qt::Key_Return);
                               checkGrid(seen, "F_PesquisaGlobal5", d->Query.get(), d->DataSource1);
                           }, [&] { return d->Open(kItems, 1, 2, 3, pgWordSearch); });
                           return text(v);
                       }};
        list << Action{QStringLiteral("pesquisa com rolagem"), [](Seen &seen) {
                           TF_PesquisaGlobal5 *d = F_PesquisaGlobal5;
                           int rows = -1;
                           driven(d, [&] {
                               // As the grid asks for rows while the user scrolls down.
                               for (int i = 0; i < 8 && d->DataSource1->canFetchMore(QModelIndex()); ++i)
                                   app::guard(d->DBGrid1, [&] { d->DataSource1->fetchMore(QModelIndex()); });
                               rows = d->Query->isOpen() ? d->Query->fetchedCount() : 0;
                               // A query that could not read on is closed, not left showing
                               // part of its rows as if they were all.
                               if (d->Query->isOpen() && !d->Query->canFetchMore() && rows < kBigRows)
                                   seen.stale << QStringLiteral("F_PesquisaGlobal5: %1 rows as if complete").arg(rows);
                           }, [&] { return d->Open(QStringLiteral("SELECT codigo, nome FROM lk_big ORDER BY codigo"), 1, 1, 1, pgSingle); });
                           return QString::number(rows);
                       }};
        list << Action{QStringLiteral("pesquisa ordenada pelo título"), [](Seen &seen) {
                           TF_PesquisaGlobal5 *d = F_PesquisaGlobal5;
                           const QVariant v = driven(d, [&] {
                               clickTitle(d->DBGrid1, 1);
                               checkGrid(seen, "F_PesquisaGlobal5", d->Query.get(), d->DataSource1);
                               QTest::keyClick(d->DBGrid1, Qt::Key_Down);
                               QTest::keyClick(d->DBGrid1, Qt::Key_Return);
                           }, [&] { return d->Open(kItems, 1, 2, 3, pgWordSearch, QStringLiteral("codigo")); });
                           return text(v);
                       }};
        list << Action{QStringLiteral("pesquisa com parâmetro"), [](Seen &seen) {
                           TF_PesquisaGlobal *d = F_PesquisaGlobal;
                           const db::Dialect &dialect = DataModule_Library->Database1()->dialect();
                           d->Query->setText(QStringLiteral("SELECT codigo, nome FROM lk_item WHERE ") + dialect.upperFunction()
                                             + QStringLiteral("(nome) LIKE :WordSearch ORDER BY codigo"));
                           d->ResultField = 2;
                           d->WordSearch = true;
                           const QVariant v = driven(d, [&] {
                               d->Word_Search->setText(QStringLiteral("banco"));
                               QTest::keyClick(d->Word_Search, Qt::Key_Return);
                               checkGrid(seen, "F_PesquisaGlobal", d->Query.get(), d->DataSource1);
                               QTest::keyClick(d->DBGrid1, Qt::Key_Down);
                               QTest::keyClick(d->DBGrid1, Qt::Key_Return);
                           }, [&] { return d->Open(); });
                           return text(v);
                       }};
        list << Action{QStringLiteral("pesquisa por coluna"), [](Seen &seen) {
                           TF_PesquisaGlobal2 *d = F_PesquisaGlobal2;
                           const QVariant v = driven(d, [&] {
                               d->Word_Search->setText(QStringLiteral("caixa"));
                               QTest::keyClick(d->Word_Search, Qt::Key_Return);
                               checkGrid(seen, "F_PesquisaGlobal2", d->Query.get(), d->DataSource1);
                               QTest::keyClick(d->DBGrid1, Qt::Key_Return);
                           }, [&] { return d->Open(kItems, 1, 2, 3, pgWordSearch); });
                           return text(v);
                       }};
        list << Action{QStringLiteral("pesquisa de seleção múltipla"), [](Seen &seen) {
                           TF_PesquisaGlobal5Report *d = F_PesquisaGlobal5Report;
                           d->Word_Search->clear();
                           d->parametrosPesquisa.Sql = QStringLiteral("SELECT 0 AS SEL, codigo, nome, ativo FROM lk_item ORDER BY codigo");
                           d->parametrosPesquisa.utilizaMultiplasSelecao = true;
                           const auto list = driven(d, [&] {
                               checkGrid(seen, "F_PesquisaGlobal5Report", d->Query.get(), d->DataSource1);
                               d->b_SelecionarTodos->click();
                               checkGrid(seen, "F_PesquisaGlobal5Report", d->Query.get(), d->DataSource1);
                               QTest::keyClick(d->cxGrid1, Qt::Key_Return);
                           }, [&] { return d->Open(); });
                           return list ? list->join(QLatin1Char(',')) : QStringLiteral("<nil>");
                       }};
        list << Action{QStringLiteral("janela de erro"), [](Seen &) -> QString {
                           throw app::Error(QStringLiteral("ERRO-WALK 42"));
                       }, {}, 1, false, {QStringLiteral("ERRO-WALK 42")}};
        list << Action{QStringLiteral("erro da contabilização"), [](Seen &) -> QString {
                           throw app::Error(QStringLiteral("ORA-20001: CTB_ONLINE: lançamento rejeitado"));
                       }, [this] {
                           const QString pending = pg() ? QStringLiteral("korva_fis.inconsistencia_pendente")
                                                        : QStringLiteral("temp.inconsistencia_pendente");
                           m_db->exec(QStringLiteral("DELETE FROM ") + pending);
                           m_db->exec(QStringLiteral("INSERT INTO %1 (codigo_empresa, data, chave, especie, documento, "
                                                     "descricao_erro) VALUES (1, '2027-01-05 10:00:00', 7, 'Pagamento', "
                                                     "'NF-1', 'Conta sem correspondência')")
                                          .arg(pending));
                       }, 0, false, {QStringLiteral("ORA-20001: CTB_ONLINE: lançamento rejeitado")}};
        list << Action{QStringLiteral("rotinas compartilhadas"), [](Seen &) {
                           QStringList out;
                           out << GetNomeEmpresa(1) << app::toText(GetEmpresa()) << GetUsuario()
                               << app::toText(BuscaValor(QStringLiteral("korva_ger.grupo_empenho"), QStringLiteral("descricao"),
                                                         QStringLiteral("codigo_grupo_empenho"), QString(), 3))
                               << GetDataHoraServidor().toString(Qt::ISODate);
                           LimpaClausulaIn(1);
                           GravaClausulaIn(1, 15.0);
                           GravaClausulaIn(1, QStringLiteral("texto"));
                           GravaClausulaIn(1, QDateTime(QDate(2027, 1, 5), QTime(0, 0)));
                           LimpaClausulaIn(1);
                           return out.join(QLatin1Char('|'));
                       }};
        Action logo{QStringLiteral("logotipo"), [](Seen &) {
                        return GetLogotipoEmpresa().isNull() ? QStringLiteral("sem logotipo") : QStringLiteral("logotipo");
                    }};
        logo.quietOnFailure = true;
        list << logo;
        list << Action{QStringLiteral("DBSync"), [this](Seen &) {
                           m_db->connection().writeSessionParameters({{QStringLiteral("LANGUAGE"), QStringLiteral("3")}});
                           plugin::DBSync(m_db->handle());
                           return QString::number(DataModule_Library->siLangDispatcher_Main()->activeLanguage());
                       }};
        return list;
    }

    // The messages of a run with a fault, all readable: after a failed statement exactly
    // one (none where a failure is no error); after a drop at least one, each step that
    // needed the connection saying it is lost.
    void checkMessages(const Action &a, const Seen &seen, Kind kind, const QString &where) {
        const QString all = where + QStringLiteral(": ") + seen.messages.join(QStringLiteral(" | "));
        if (a.quietOnFailure) {
            QVERIFY2(seen.messages.isEmpty(), qPrintable(all));
            return;
        }
        // A cursor whose rows were all delivered failed to close: the user's work is done,
        // nothing to tell. A connection lost there is told by the next step that needs it.
        const bool atClose = db::faults::firedAt() == db::faults::Call::Close;
        if (atClose && kind == Kind::Fail) {
            QVERIFY2(seen.messages.size() == a.messages, qPrintable(all));
            return;
        }
        if (kind == Kind::Fail)
            QVERIFY2(seen.messages.size() == 1, qPrintable(all));
        else if (!atClose)
            QVERIFY2(!seen.messages.isEmpty(), qPrintable(all));
        QStringList readable = QStringList{kTestError, kRejected, db::connectionLostText(), db::noConnectionText()} + a.asRaised;
        if (kind == Kind::Fail)
            readable << kInjected;
        for (const QString &m : seen.messages) {
            for (const char *word : kRawWords)
                QVERIFY2(!m.contains(QLatin1String(word)), qPrintable(all));
            QVERIFY2(readable.contains(m), qPrintable(all));
        }
    }

private slots:
    void initTestCase() {
        m_boxes.emplace();
        plugin::load();
        connect(&m_watch, &QTimer::timeout, this, &TestFaultWalk::watchModals);
        m_watch.start(5);
    }

    void cleanupTestCase() {
        db::faults::disarm();
        m_watch.stop();
        plugin::LibExit();
        plugin::unload();
        m_dbs.clear();
        m_boxes.reset();
    }

    void cleanup() { db::faults::disarm(); }

    void walk_data() {
        QTest::addColumn<db::Engine>("engine");
        QTest::addColumn<int>("action");
        const QList<Action> all = actions();
        for (const auto &e : testsupport::engineRows())
            for (int i = 0; i < all.size(); ++i)
                QTest::newRow((e.tag + ": " + all[i].name.toUtf8()).constData()) << e.engine << i;
    }

    void walk() {
        QFETCH(db::Engine, engine);
        QFETCH(int, action);
        auto &t = m_dbs[int(engine)];
        if (!t) {
            t = TestDb::create(engine, true);
            prepareHost(*t);
        }
        m_db = t.get();
        try {
            m_db->scalar(QStringLiteral("SELECT 1"));
        } catch (const std::exception &) {
            m_db->reconnect(); // an earlier row stopped before the host connected again
            m_db->setServerClock(QDateTime(QDate(2027, 1, 5), QTime(14, 30)));
        }
        handOver();
        const Action a = actions().at(action);

        // A run without faults: what it produces, and how many calls into the engine it makes.
        Seen clean;
        runAction(a, clean);
        db::faults::countCalls();
        const QString expected = runAction(a, clean = Seen{});
        const int calls = db::faults::calls();
        db::faults::disarm();
        QCOMPARE(clean.messages.size(), a.messages);
        QVERIFY2(clean.stale.isEmpty(), qPrintable(clean.stale.join(" | ")));
        QVERIFY(calls > 0);
        if (a.name == QLatin1String("DBSync"))
            handOver();

        for (const Kind kind : {Kind::Fail, Kind::Drop}) {
            for (int n = 1; n <= calls; ++n) {
                const QString where = QStringLiteral("%1 at call %2 of %3").arg(kind == Kind::Fail ? "failure" : "drop").arg(n).arg(calls);
                // The host works inside its own transaction (PostgreSQL, failures only).
                const bool hostTransaction = pg() && kind == Kind::Fail;
                const int hostRow = ++m_hostRow;
                if (hostTransaction) {
                    m_db->exec(QStringLiteral("BEGIN"));
                    m_db->connection().exec(QStringLiteral("INSERT INTO walk_host (id) VALUES ($1)"), {hostRow});
                }

                Seen seen;
                db::faults::arm(kind, n);
                const QString faulted = runAction(a, seen);
                const bool fired = db::faults::fired();
                const bool atClose = db::faults::firedAt() == db::faults::Call::Close;
                QVERIFY2(fired, qPrintable(where + QStringLiteral(": the action made fewer calls")));
                checkMessages(a, seen, kind, where);
                db::faults::disarm();
                if (atClose && kind == Kind::Fail)
                    QVERIFY2(faulted == expected, qPrintable(where + QStringLiteral(": a close changed the result")));
                QVERIFY2(seen.stale.isEmpty(), qPrintable(where + QStringLiteral(": ") + seen.stale.join(" | ")));
                QVERIFY2(!QApplication::activeModalWidget(), qPrintable(where + QStringLiteral(": a window stayed open")));
                QVERIFY2(database()->openQueries() == 0, qPrintable(where + QStringLiteral(": a query stayed open")));

                if (hostTransaction) {
                    m_db->exec(QStringLiteral("COMMIT"));
                    QVERIFY2(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM walk_host WHERE id = %1").arg(hostRow)).toInt() == 1,
                             qPrintable(where + QStringLiteral(": the host's transaction was lost")));
                }
                // After a drop the host connects again and hands the connection over; a failed
                // hand-over is repeated by the host.
                if (kind == Kind::Drop && pg()) {
                    m_db->reconnect();
                    m_db->setServerClock(QDateTime(QDate(2027, 1, 5), QTime(14, 30)));
                }
                if (kind == Kind::Drop || !database()->adopted() || plugin::state() != plugin::State::Synchronised)
                    handOver();

                // The window works again: the same action gives what it gave without faults.
                Seen again;
                const QString result = runAction(a, again);
                QVERIFY2(result == expected, qPrintable(where + QStringLiteral(": then \"") + result
                                                        + QStringLiteral("\" instead of \"") + expected + QStringLiteral("\"")));
                QVERIFY2(again.messages.size() == a.messages, qPrintable(where + QStringLiteral(": then ") + again.messages.join(" | ")));
                if (a.name == QLatin1String("DBSync"))
                    handOver();
                if (pg()) {
                    const QList<QVariantList> cursors = m_db->connection().rows(QStringLiteral("SELECT name, statement FROM pg_cursors WHERE name <> ''"));
                    QVERIFY2(cursors.isEmpty(), qPrintable(where + QStringLiteral(": a cursor stayed open on the server: ")
                                                           + cursors.value(0).value(0).toString() + QLatin1Char(' ')
                                                           + cursors.value(0).value(1).toString()));
                }
            }
        }
    }
};

QTEST_MAIN(TestFaultWalk)
#include "tst_faultwalk.moc"
