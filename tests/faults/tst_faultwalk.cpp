// A failure at every call the library makes into the database, in turn, while a user works
// its windows: the host process goes on, the user is told once in readable words, the
// window works again afterwards, on PostgreSQL the host's open transaction survives a failed
// statement (its own row survives its COMMIT), and no query or server cursor is left open
// with rows it could not finish reading.
//
// Every user action is a row of the table built by actions(): the report window's run and
// its export join the walk as two more rows.
#include "common/guard.h"
#include "common/messages.h"
#include "common/variant.h"
#include "data/Rotinas.h"
#include "data/U_Datamodule_Library.h"
#include "database/database.h"
#include "database/faults.h"
#include "database/query.h"
#include "engine/report.h"
#include "engine/viewer/viewer.h"
#include "errors/U_Erro.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "forms/U_Preview.h"
#include "forms/U_RelatorioExportar.h"
#include "forms/queryexport.h"
#include "hostdb/connection.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "lookup/NumEdit.h"
#include "lookup/QueryModel.h"
#include "plugin/Library.h"
#include "reports/Controles.h"
#include "reports/RelatorioLote.h"
#include "reports/U_RResumoEmpenhoBancario.h"
#include "tests/support/testdb.h"
#include "tests/support/xlsxread.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <map>

using db::faults::Kind;
using testsupport::TestDb;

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
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(column) + 4, h->height() / 2));
}

// The report window's questions, answered by the walk (they are no messages of an error),
// and its notice of a finished export.
const QString kSobrescrever =
    QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
const QString kVisualizarPlanilha = QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?");
const QString kExportado = QStringLiteral("Relatório exportado com sucesso");

// What an output file holds before each run, and the result of a run that left it so; the
// result of a preview that showed no page.
const QByteArray kAnterior = "arquivo anterior";
const QString kIntocado = QStringLiteral("<arquivo anterior intocado>");
const QString kNada = QStringLiteral("<nenhuma página>");

QString resumo(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(12));
}

// The texts of the prepared pages of a report, as a page count and a digest.
QString textoPaginas(const rpt::Report &r) {
    QStringList out;
    const rpt::Document &doc = r.document();
    for (int i = 0; i < doc.pageCount(); ++i) {
        const rpt::PreparedPage page = doc.page(i);
        for (const rpt::Primitive &p : page.prims)
            if (p.kind == rpt::PrimKind::Text)
                out << doc.textOf(p, i);
        out << QStringLiteral("<página>");
    }
    return QStringLiteral("%1 páginas, textos %2")
        .arg(doc.pageCount())
        .arg(resumo(out.join(QLatin1Char('|')).toUtf8()));
}

// What a written file holds: the earlier contents untouched, or the file's bytes.
QByteArray lerArquivo(const QString &path, bool *existe) {
    QFile f(path);
    *existe = f.open(QIODevice::ReadOnly);
    return *existe ? f.readAll() : QByteArray();
}

// A PDF file as its pages' text (pdftotext), or untouched.
QString conteudoPdf(const QString &path) {
    bool existe = false;
    const QByteArray bytes = lerArquivo(path, &existe);
    if (!existe)
        return QStringLiteral("<sem arquivo>");
    if (bytes == kAnterior)
        return kIntocado;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    // The batch run prints the clock's time of day in its header: times left out.
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    text.replace(QRegularExpression(QStringLiteral("\\b\\d\\d:\\d\\d(:\\d\\d)?\\b")), QStringLiteral("hh:mm"));
    return QStringLiteral("PDF de %1 páginas, texto %2").arg(text.count(QLatin1Char('\f'))).arg(resumo(text.toUtf8()));
}

// A spreadsheet as its sheets and cells, or untouched.
QString conteudoXlsx(const QString &path) {
    bool existe = false;
    const QByteArray bytes = lerArquivo(path, &existe);
    if (!existe)
        return QStringLiteral("<sem arquivo>");
    if (bytes == kAnterior)
        return kIntocado;
    const testsupport::XlsxBook book = testsupport::readXlsx(path);
    if (!book.error.isEmpty())
        return QStringLiteral("<planilha ilegível: %1>").arg(book.error);
    QStringList cells;
    for (auto it = book.sheets.value(0).cells.constBegin(); it != book.sheets.value(0).cells.constEnd(); ++it)
        cells << QStringLiteral("%1,%2=%3").arg(it.key().first).arg(it.key().second).arg(it.value().text);
    return QStringLiteral("planilha %1, %2 linhas, células %3")
        .arg(book.sheetNames.join(QLatin1Char(',')))
        .arg(book.sheets.value(0).rowCount())
        .arg(resumo(cells.join(QLatin1Char('|')).toUtf8()));
}

// The temporary files an export left in a folder.
QStringList sobras(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden);
}

// Runs action; meanwhile, whenever control is in an event loop (a modal window's), step
// runs until it returns true. Step never runs inside itself.
void enquanto(const std::function<bool()> &step, const std::function<void()> &action) {
    QTimer timer;
    timer.setInterval(5);
    bool busy = false;
    bool done = false;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (busy || done)
            return;
        busy = true;
        done = step();
        busy = false;
    });
    timer.start();
    action();
    timer.stop();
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
        std::function<void()> prepare = {};
        int messages = 0;            // messages of a run without faults
        bool quietOnFailure = false; // a failure is no error (the logo)
        // The error's own text, shown as it stands when the database cannot translate it.
        QStringList asRaised = {};
        // Questions the action asks on its way (answered by the walk); not counted.
        QStringList questions = {};
        // What the action gives when it produced nothing (no page on show, the earlier
        // file untouched): the only result allowed once an error was told.
        QString untouched = {};
    };

    std::map<int, std::unique_ptr<TestDb>> m_dbs;
    TestDb *m_db = nullptr;
    QList<app::MessageRecord> m_boxes;
    Seen *m_seen = nullptr;
    forms::FormPtr<TF_RResumoEmpenhoBancario> m_janela; // the report window of the row walked
    QTemporaryDir m_pasta;
    QTimer m_watch;
    int m_hostRow = 0;
    std::function<bool()> m_existeImpressora;
    std::function<QString(QWidget *, const QString &)> m_escolheArquivoPdf;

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
        const QList<QVariantList> rows{{1, "Banco Do Brasil", 1}, {2, "Banco Itaú", 1},   {3, "Caixa Econômica", 0},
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
        for (const auto &[pattern, message] :
             {std::pair{"Falha simulada", kInjected}, std::pair{"ERRO-WALK", kTestError},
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
        } else if (auto *list =
                       qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(QApplication::activeModalWidget())) {
            m_seen->windows << list->objectName();
            list->close();
        }
    }

    // Runs an action and collects what the user saw.
    QString runAction(const Action &a, Seen &seen) {
        if (a.prepare)
            a.prepare();
        m_boxes.clear();
        m_seen = &seen;
        QString result;
        app::guard(nullptr, [&] { result = a.run(seen); });
        // What a grid reports later, once control is back in the event loop, belongs to the run.
        QCoreApplication::sendPostedEvents();
        m_seen = nullptr;
        for (const app::MessageRecord &r : m_boxes)
            seen.messages << r.text;
        return result;
    }

    // The report window of the row being walked, made on its first run (its show reads the
    // company list and the session's company) and kept for the later runs, so that a run
    // after a fault works the window the fault hit. The print date is fixed: runs compare.
    TF_RResumoEmpenhoBancario *janela() {
        if (!m_janela) {
            m_janela = forms::CreateForm<TF_RResumoEmpenhoBancario>();
            for (rpt::Report *r : {m_janela->ppReport2.get(), m_janela->ppRelQuebraCContabil.get()})
                r->setPrintDateTime(QDateTime(QDate(2027, 1, 5), QTime(14, 30)));
            m_janela->show();
            m_janela->activateWindow();
            if (!QTest::qWaitForWindowActive(m_janela.get()))
                qWarning("the report window did not become active");
        }
        return m_janela.get();
    }

    // The demo's two months, every company, the portrait or the landscape layout, for one
    // financial group (validated through the shared lookup routine) or all of them, broken
    // by two cost objects (the list checked against the database and written into the
    // list table) or not.
    static void filtros(TF_RResumoEmpenhoBancario *w, bool paisagem, int grupo, bool objetos) {
        w->DBLookupComboBox1->setKeyValue(0);
        w->AdrockDateTimeEdit1->setDate(QDate(2026, 10, 1));
        w->AdrockDateTimeEdit2->setDate(QDate(2026, 11, 30));
        w->AdrockDateTimeEdit3->setDate(QDate(2026, 12, 31));
        w->NumEdit1->setValue(grupo);
        w->NumEdit2->setValue(0);
        w->NumEdit3->setValue(0);
        w->Seq_Conta_Corrente->setValue(0);
        w->CheckBox3->setChecked(true);
        w->ckbQuebraCContabil->setChecked(!paisagem);
        w->ckbxObjetoCusto->setChecked(objetos);
        w->MemoObjetoCusto->setPlainText(objetos ? QStringLiteral("1\n2") : QString());
    }

    // The preview button: once the preview has generated (or failed to), what it shows, then
    // the preview closed.
    static QString visualizar(TF_RResumoEmpenhoBancario *w) {
        QString result = kNada;
        bool started = false;
        QList<QMetaObject::Connection> cs;
        for (rpt::Report *r : {w->ppReport2.get(), w->ppRelQuebraCContabil.get()})
            cs << QObject::connect(r, &rpt::Report::generationStarted, r, [&started] { started = true; });
        enquanto(
            [&] {
                if (!F_Preview || !F_Preview->isVisible() || (F_Erro && F_Erro->isVisible()))
                    return false;
                rpt::Report *r = F_Preview->ppViewer1->report();
                if (!r || !started || r->isGenerating())
                    return false;
                if (r->isGenerated())
                    result = textoPaginas(*r);
                F_Preview->close();
                return true;
            },
            [&] { w->B_Visualiza->click(); });
        for (const QMetaObject::Connection &c : cs)
            QObject::disconnect(c);
        return result;
    }

    // The export button: in the export dialog, one save in the format (0 Excel, 1 PDF) to
    // the file, then the dialog closed.
    static void exportar(TF_RResumoEmpenhoBancario *w, int formato, const QString &arquivo) {
        enquanto(
            [&] {
                TF_RelatorioExportar *d = F_RelatorioExportar;
                if (!d || !d->isVisible() || QApplication::activeModalWidget() != d)
                    return false;
                d->cxComboFormaExportar->setCurrentIndex(formato);
                d->caminho->setText(arquivo);
                d->B_Localiza->click();
                d->B_Sair->click();
                return true;
            },
            [&] { w->B_Exportar->click(); });
    }

    // An output file of the walk, holding earlier contents before each run.
    QString arquivoAnterior(const QString &name) {
        const QString path = m_pasta.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(kAnterior) != kAnterior.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // A file written only in part and left beside its target is a stale file on show.
    void checkLeftovers(Seen &seen) {
        const QStringList left = sobras(m_pasta.path());
        if (!left.isEmpty())
            seen.stale << QStringLiteral("a half-written file left behind: ") + left.join(QLatin1Char(','));
        for (const QString &f : left)
            QFile::remove(m_pasta.filePath(f));
    }

    QList<Action> actions() {
        QList<Action> list;
        list << Action{QStringLiteral("pesquisa por palavra"), [](Seen &seen) {
                           TF_PesquisaGlobal5 *d = F_PesquisaGlobal5;
                           const QVariant v = driven(
                               d,
                               [&] {
                                   d->RadioMaiuscula->setChecked(true);
                                   d->ComboBox1->setCurrentText(QStringLiteral("nome"));
                                   d->ComboBox2->setCurrentText(QStringLiteral("Contendo"));
                                   d->Word_Search->setText(QStringLiteral("itaú"));
                                   QTest::keyClick(d->Word_Search, Qt::Key_Return);
                                   checkGrid(seen, "F_PesquisaGlobal5", d->Query.get(), d->DataSource1);
                               },
                               [&] { return d->Open(kItems, 1, 2, 3, pgWordSearch); });
                           return text(v);
                       }};
        list << Action{QStringLiteral("pesquisa com rolagem"), [](Seen &seen) {
                           TF_PesquisaGlobal5 *d = F_PesquisaGlobal5;
                           int rows = -1;
                           driven(
                               d,
                               [&] {
                                   // As the grid asks for rows while the user scrolls down.
                                   for (int i = 0; i < 8 && d->DataSource1->canFetchMore(QModelIndex()); ++i)
                                       app::guard(d->DBGrid1, [&] { d->DataSource1->fetchMore(QModelIndex()); });
                                   rows = d->Query->isOpen() ? d->Query->fetchedCount() : 0;
                                   // A query that could not read on is closed, not left showing
                                   // part of its rows as if they were all.
                                   if (d->Query->isOpen() && !d->Query->canFetchMore() && rows < kBigRows)
                                       seen.stale
                                           << QStringLiteral("F_PesquisaGlobal5: %1 rows as if complete").arg(rows);
                               },
                               [&] {
                                   return d->Open(QStringLiteral("SELECT codigo, nome FROM lk_big ORDER BY codigo"), 1,
                                                  1, 1, pgSingle);
                               });
                           return QString::number(rows);
                       }};
        list << Action{QStringLiteral("pesquisa ordenada pelo título"), [](Seen &seen) {
                           TF_PesquisaGlobal5 *d = F_PesquisaGlobal5;
                           const QVariant v = driven(
                               d,
                               [&] {
                                   clickTitle(d->DBGrid1, 1);
                                   checkGrid(seen, "F_PesquisaGlobal5", d->Query.get(), d->DataSource1);
                                   QTest::keyClick(d->DBGrid1, Qt::Key_Down);
                                   QTest::keyClick(d->DBGrid1, Qt::Key_Return);
                               },
                               [&] { return d->Open(kItems, 1, 2, 3, pgWordSearch, QStringLiteral("codigo")); });
                           return text(v);
                       }};
        list << Action{QStringLiteral("pesquisa com parâmetro"), [](Seen &seen) {
                           TF_PesquisaGlobal *d = F_PesquisaGlobal;
                           const db::Dialect &dialect = DataModule_Library->Database1()->dialect();
                           d->Query->setText(QStringLiteral("SELECT codigo, nome FROM lk_item WHERE ") +
                                             dialect.upperFunction() +
                                             QStringLiteral("(nome) LIKE :WordSearch ORDER BY codigo"));
                           d->ResultField = 2;
                           d->WordSearch = true;
                           const QVariant v = driven(
                               d,
                               [&] {
                                   d->Word_Search->setText(QStringLiteral("banco"));
                                   QTest::keyClick(d->Word_Search, Qt::Key_Return);
                                   checkGrid(seen, "F_PesquisaGlobal", d->Query.get(), d->DataSource1);
                                   QTest::keyClick(d->DBGrid1, Qt::Key_Down);
                                   QTest::keyClick(d->DBGrid1, Qt::Key_Return);
                               },
                               [&] { return d->Open(); });
                           return text(v);
                       }};
        list << Action{QStringLiteral("pesquisa por coluna"), [](Seen &seen) {
                           TF_PesquisaGlobal2 *d = F_PesquisaGlobal2;
                           const QVariant v = driven(
                               d,
                               [&] {
                                   d->Word_Search->setText(QStringLiteral("caixa"));
                                   QTest::keyClick(d->Word_Search, Qt::Key_Return);
                                   checkGrid(seen, "F_PesquisaGlobal2", d->Query.get(), d->DataSource1);
                                   QTest::keyClick(d->DBGrid1, Qt::Key_Return);
                               },
                               [&] { return d->Open(kItems, 1, 2, 3, pgWordSearch); });
                           return text(v);
                       }};
        list << Action{QStringLiteral("pesquisa de seleção múltipla"), [](Seen &seen) {
                           TF_PesquisaGlobal5Report *d = F_PesquisaGlobal5Report;
                           d->Word_Search->clear();
                           d->parametrosPesquisa.Sql =
                               QStringLiteral("SELECT 0 AS SEL, codigo, nome, ativo FROM lk_item ORDER BY codigo");
                           d->parametrosPesquisa.utilizaMultiplasSelecao = true;
                           const auto list = driven(
                               d,
                               [&] {
                                   checkGrid(seen, "F_PesquisaGlobal5Report", d->Query.get(), d->DataSource1);
                                   d->b_SelecionarTodos->click();
                                   checkGrid(seen, "F_PesquisaGlobal5Report", d->Query.get(), d->DataSource1);
                                   QTest::keyClick(d->cxGrid1, Qt::Key_Return);
                               },
                               [&] { return d->Open(); });
                           return list ? list->join(QLatin1Char(',')) : QStringLiteral("<nil>");
                       }};
        list << Action{QStringLiteral("janela de erro"),
                       [](Seen &) -> QString { throw app::Error(QStringLiteral("ERRO-WALK 42")); },
                       {},
                       1,
                       false,
                       {QStringLiteral("ERRO-WALK 42")}};
        list << Action{
            QStringLiteral("erro da contabilização"),
            [](Seen &) -> QString { throw app::Error(QStringLiteral("ORA-20001: CTB_ONLINE: lançamento rejeitado")); },
            [this] {
                const QString pending = pg() ? QStringLiteral("korva_fis.inconsistencia_pendente")
                                             : QStringLiteral("temp.inconsistencia_pendente");
                m_db->exec(QStringLiteral("DELETE FROM ") + pending);
                m_db->exec(QStringLiteral("INSERT INTO %1 (codigo_empresa, data, chave, especie, documento, "
                                          "descricao_erro) VALUES (1, '2027-01-05 10:00:00', 7, 'Pagamento', "
                                          "'NF-1', 'Conta sem correspondência')")
                               .arg(pending));
            },
            0,
            false,
            {QStringLiteral("ORA-20001: CTB_ONLINE: lançamento rejeitado")}};
        list << Action{QStringLiteral("rotinas compartilhadas"), [](Seen &) {
                           QStringList out;
                           out << GetNomeEmpresa(1) << app::toText(GetEmpresa()) << GetUsuario()
                               << app::toText(BuscaValor(QStringLiteral("korva_ger.grupo_empenho"),
                                                         QStringLiteral("descricao"),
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
                        return GetLogotipoEmpresa().isNull() ? QStringLiteral("sem logotipo")
                                                             : QStringLiteral("logotipo");
                    }};
        logo.quietOnFailure = true;
        list << logo;
        Action sync{QStringLiteral("DBSync"), [this](Seen &) {
                        m_db->connection().writeSessionParameters({{QStringLiteral("LANGUAGE"), QStringLiteral("3")}});
                        plugin::DBSync(m_db->handle());
                        return QString::number(DataModule_Library->siLangDispatcher_Main()->activeLanguage());
                    }};
        // A failed hand-over says that the connection it was given could not be used, and why:
        // in the session's language (3) once its rows have been read.
        sync.asRaised << QStringLiteral("A conexão com o banco de dados recebida do sistema não pôde ser usada: ") +
                             kInjected
                      << QStringLiteral("The database session handed over by the program could not be used: ") +
                             kInjected;
        list << sync;
        // The bank movement report window: preview in both layouts, print to PDF, export to
        // PDF and to a spreadsheet, a lookup from a code field.
        for (const bool paisagem : {false, true}) {
            Action a{paisagem ? QStringLiteral("relatório: visualização paisagem")
                              : QStringLiteral("relatório: visualização retrato"),
                     [this, paisagem](Seen &) {
                         TF_RResumoEmpenhoBancario *w = janela();
                         filtros(w, paisagem, paisagem ? 2 : 0, !paisagem);
                         return visualizar(w);
                     }};
            a.untouched = kNada;
            list << a;
        }
        Action impressao{QStringLiteral("relatório: impressão em PDF"),
                         [this](Seen &seen) {
                             TF_RResumoEmpenhoBancario *w = janela();
                             filtros(w, false, 2, false);
                             const QString arquivo = m_pasta.filePath(QStringLiteral("impresso.pdf"));
                             TF_RResumoEmpenhoBancario::ExisteImpressora = [] { return false; };
                             TF_RResumoEmpenhoBancario::EscolheArquivoPdf = [arquivo](QWidget *, const QString &) {
                                 return arquivo;
                             };
                             w->B_Imprime->click();
                             checkLeftovers(seen);
                             return conteudoPdf(arquivo);
                         },
                         [this] { arquivoAnterior(QStringLiteral("impresso.pdf")); }};
        impressao.untouched = kIntocado;
        list << impressao;
        Action pdf{QStringLiteral("relatório: exportação PDF"),
                   [this](Seen &seen) {
                       TF_RResumoEmpenhoBancario *w = janela();
                       filtros(w, true, 2, false);
                       const QString arquivo = m_pasta.filePath(QStringLiteral("exportado.pdf"));
                       exportar(w, 1, arquivo);
                       checkLeftovers(seen);
                       return conteudoPdf(arquivo);
                   },
                   [this] { arquivoAnterior(QStringLiteral("exportado.pdf")); }, 1};
        pdf.questions = {kSobrescrever};
        pdf.untouched = kIntocado;
        list << pdf;
        Action xlsx{QStringLiteral("relatório: exportação xlsx"),
                    [this](Seen &seen) {
                        TF_RResumoEmpenhoBancario *w = janela();
                        filtros(w, false, 2, false);
                        const QString arquivo = m_pasta.filePath(QStringLiteral("exportado.xlsx"));
                        exportar(w, 0, arquivo);
                        checkLeftovers(seen);
                        return conteudoXlsx(arquivo);
                    },
                    [this] { arquivoAnterior(QStringLiteral("exportado.xlsx")); }};
        xlsx.questions = {kVisualizarPlanilha};
        xlsx.untouched = kIntocado;
        list << xlsx;
        list << Action{QStringLiteral("relatório: pesquisa do grupo"), [this](Seen &seen) {
                           TF_RResumoEmpenhoBancario *w = janela();
                           filtros(w, false, 0, false);
                           TF_PesquisaGlobal5 *d = F_PesquisaGlobal5;
                           driven(
                               d,
                               [&] {
                                   checkGrid(seen, "F_PesquisaGlobal5", d->Query.get(), d->DataSource1);
                                   app::guard(d, [&] {
                                       if (!d->Query->isOpen())
                                           return;
                                       const int campo = d->Query->fieldIndex(QStringLiteral("Código"));
                                       for (int r = 0; r < d->DataSource1->fetchedRows(); ++r)
                                           if (d->DataSource1->displayText(r, campo) == QLatin1String("3")) {
                                               d->DBGrid1->setCurrentIndex(d->DataSource1->index(r, 0));
                                               d->B_OKClick();
                                               return;
                                           }
                                   });
                               },
                               [&] {
                                   QTest::keyClick(w->NumEdit1, Qt::Key_F3);
                                   return 0;
                               });
                           return QString::number(w->NumEdit1->Value()) + QLatin1Char('|') + w->Label5->text();
                       }};
        // The batch run (scheduled reports): the same statement into a CSV and a spreadsheet,
        // each beside its file and put in place only when both are complete; its one-line
        // message is what the user is told.
        Action lote{QStringLiteral("relatório: execução em lote"),
                    [this](Seen &seen) {
                        const QString csv = m_pasta.filePath(QStringLiteral("lote.csv"));
                        const QString xlsx = m_pasta.filePath(QStringLiteral("lote.xlsx"));
                        const reports::ResultadoLote r = reports::executarLote(
                            QStringLiteral("data_inicial=2026-10-01\ndata_final=2026-11-30\ndata_base=2026-12-31\n"
                                           "grupo=2\ncsv=%1\nxlsx=%2\n")
                                .arg(csv, xlsx));
                        if (r.status != reports::LoteOk)
                            seen.messages << r.mensagem;
                        checkLeftovers(seen);
                        bool existe = false;
                        const QByteArray bytes = lerArquivo(csv, &existe);
                        return QStringLiteral("CSV %1; %2")
                            .arg(bytes == kAnterior ? kIntocado : resumo(bytes), conteudoXlsx(xlsx));
                    },
                    [this] {
                        for (const char *name : {"lote.csv", "lote.xlsx"})
                            arquivoAnterior(QString::fromLatin1(name));
                    }};
        lote.untouched = QStringLiteral("CSV %1; %1").arg(kIntocado);
        list << lote;
        return list;
    }

    // The messages of a run with a fault (the action's questions left out), all readable:
    // after a failed statement exactly one (none where a failure is no error); after a drop
    // at least one, each step that needed the connection saying it is lost. Where the fault
    // hit the close of a cursor whose rows were all read, the run may end as a clean one.
    void checkMessages(const Action &a, const QStringList &told, const QStringList &clean, Kind kind,
                       const QString &where) {
        const QString all = where + QStringLiteral(": ") + told.join(QStringLiteral(" | "));
        if (a.quietOnFailure) {
            QVERIFY2(told.isEmpty(), qPrintable(all));
            return;
        }
        // A cursor whose rows were all delivered failed to close: the user's work is done,
        // nothing to tell. A connection lost there is told by the next step that needs it.
        const bool atClose = db::faults::firedAt() == db::faults::Call::Close;
        if (atClose && kind == Kind::Fail) {
            QVERIFY2(told == clean, qPrintable(all));
            return;
        }
        if (kind == Kind::Fail)
            QVERIFY2(told.size() == 1, qPrintable(all));
        else if (!atClose)
            QVERIFY2(!told.isEmpty(), qPrintable(all));
        QStringList readable =
            QStringList{kTestError, kRejected, db::connectionLostText(), db::noConnectionText()} + a.asRaised;
        if (kind == Kind::Fail)
            readable << kInjected;
        if (atClose)
            readable << clean;
        // A message on one line (the batch run's) reads as the same text.
        for (QString &r : readable)
            r = r.simplified();
        for (const QString &m : told) {
            for (const char *word : kRawWords)
                QVERIFY2(!m.contains(QLatin1String(word)), qPrintable(all));
            QVERIFY2(readable.contains(m.simplified()), qPrintable(all));
        }
    }

private slots:
    void initTestCase() {
        // Every box recorded; a question is answered as the walk's user does: an existing file
        // is replaced, a written spreadsheet is not opened.
        app::setMessageResponder([this](const app::MessageRecord &r) {
            m_boxes << r;
            if (!(r.buttons & app::BtnYes))
                return int(app::BtnOk);
            return int(r.text == kSobrescrever ? app::BtnYes : app::BtnNo);
        });
        forms::setFileOpeners({[](const QString &) { return true; }, [](const QString &) { return true; }});
        m_existeImpressora = TF_RResumoEmpenhoBancario::ExisteImpressora;
        m_escolheArquivoPdf = TF_RResumoEmpenhoBancario::EscolheArquivoPdf;
        plugin::load();
        connect(&m_watch, &QTimer::timeout, this, &TestFaultWalk::watchModals);
        m_watch.start(5);
    }

    void cleanupTestCase() {
        db::faults::disarm();
        m_janela.reset();
        m_watch.stop();
        plugin::LibExit();
        plugin::unload();
        m_dbs.clear();
        forms::clearFileOpeners();
        TF_RResumoEmpenhoBancario::ExisteImpressora = m_existeImpressora;
        TF_RResumoEmpenhoBancario::EscolheArquivoPdf = m_escolheArquivoPdf;
        app::clearMessageResponder();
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
        m_janela.reset();
        const Action a = actions().at(action);
        // The messages of a run without the action's questions.
        const auto told = [&a](const Seen &s) {
            QStringList out;
            for (const QString &m : s.messages)
                if (!a.questions.contains(m))
                    out << m;
            return out;
        };

        // A run without faults: what it produces, and how many calls into the engine it makes.
        Seen clean;
        runAction(a, clean);
        db::faults::countCalls();
        const QString expected = runAction(a, clean = Seen{});
        const int calls = db::faults::calls();
        db::faults::disarm();
        const QStringList cleanTold = told(clean);
        QCOMPARE(cleanTold.size(), a.messages);
        QVERIFY2(a.untouched.isEmpty() || expected != a.untouched, qPrintable(expected));
        QVERIFY2(clean.stale.isEmpty(), qPrintable(clean.stale.join(" | ")));
        QVERIFY(calls > 0);
        qInfo("%d calls, %s", calls, qPrintable(expected.left(120)));
        if (a.name == QLatin1String("DBSync"))
            handOver();

        for (const Kind kind : {Kind::Fail, Kind::Drop}) {
            for (int n = 1; n <= calls; ++n) {
                const QString where = QStringLiteral("%1 at call %2 of %3")
                                          .arg(kind == Kind::Fail ? "failure" : "drop")
                                          .arg(n)
                                          .arg(calls);
                // The host works inside its own transaction (PostgreSQL, failures only).
                const bool hostTransaction = pg() && kind == Kind::Fail;
                const int hostRow = ++m_hostRow;
                if (hostTransaction) {
                    m_db->exec(QStringLiteral("BEGIN"));
                    m_db->connection().exec(QStringLiteral("INSERT INTO walk_host (id) VALUES ($1)"), {hostRow});
                }

                Seen seen;
                const int openBefore = database()->openQueries(); // the company list stays open with its window
                db::faults::arm(kind, n);
                const QString faulted = runAction(a, seen);
                const bool fired = db::faults::fired();
                const bool atClose = db::faults::firedAt() == db::faults::Call::Close;
                QVERIFY2(fired, qPrintable(where + QStringLiteral(": the action made fewer calls")));
                const QStringList seenTold = told(seen);
                checkMessages(a, seenTold, cleanTold, kind, where);
                // Once an error was told, nothing of the run is on show as if complete: no
                // preview page, no file written over the earlier one.
                bool errorTold = false;
                for (const QString &m : seenTold)
                    errorTold = errorTold || !cleanTold.contains(m);
                if (errorTold && !a.untouched.isEmpty())
                    QVERIFY2(faulted == a.untouched,
                             qPrintable(where + QStringLiteral(": after \"") + seenTold.join(" | ") +
                                        QStringLiteral("\" the run gave \"") + faulted + QLatin1Char('"')));
                if (!a.untouched.isEmpty())
                    QVERIFY2(faulted == a.untouched || faulted == expected,
                             qPrintable(where + QStringLiteral(": the run gave \"") + faulted + QLatin1Char('"')));
                db::faults::disarm();
                if (atClose && kind == Kind::Fail)
                    QVERIFY2(faulted == expected, qPrintable(where + QStringLiteral(": a close changed the result")));
                QVERIFY2(seen.stale.isEmpty(), qPrintable(where + QStringLiteral(": ") + seen.stale.join(" | ")));
                QVERIFY2(!QApplication::activeModalWidget(),
                         qPrintable(where + QStringLiteral(": a window stayed open")));
                QVERIFY2(database()->openQueries() <= openBefore,
                         qPrintable(where + QStringLiteral(": a query stayed open")));

                if (hostTransaction) {
                    m_db->exec(QStringLiteral("COMMIT"));
                    QVERIFY2(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM walk_host WHERE id = %1").arg(hostRow))
                                     .toInt() == 1,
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
                QVERIFY2(result == expected,
                         qPrintable(where + QStringLiteral(": then \"") + result + QStringLiteral("\" instead of \"") +
                                    expected + QStringLiteral("\"")));
                QVERIFY2(told(again) == cleanTold,
                         qPrintable(where + QStringLiteral(": then ") + again.messages.join(" | ")));
                if (a.name == QLatin1String("DBSync"))
                    handOver();
                if (pg()) {
                    const QList<QVariantList> cursors = m_db->connection().rows(
                        QStringLiteral("SELECT name, statement FROM pg_cursors WHERE name <> ''"));
                    QVERIFY2(cursors.isEmpty(),
                             qPrintable(where + QStringLiteral(": a cursor stayed open on the server: ") +
                                        cursors.value(0).value(0).toString() + QLatin1Char(' ') +
                                        cursors.value(0).value(1).toString()));
                }
            }
        }
    }
};

QTEST_MAIN(TestFaultWalk)
#include "tst_faultwalk.moc"
