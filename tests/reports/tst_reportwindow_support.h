#pragma once
// What the report window's tests share: a host database per engine adopted as "Data_Base",
// the shared lookup dialog, every message box answered and recorded, every error recorded,
// and helpers that drive the window as a user does (typing, Tab, clicks) and answer its
// modal windows (lookups, preview) while they run.
#include "common/guard.h"
#include "common/messages.h"
#include "common/variant.h"
#include "database/database.h"
#include "database/query.h"
#include "engine/report.h"
#include "engine/viewer/viewer.h"
#include "forms/U_Preview.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/NumEdit.h"
#include "lookup/QueryModel.h"
#include "reports/Controles.h"
#include "reports/U_RResumoEmpenhoBancario.h"
#include "tests/support/modal.h"
#include "tests/support/testdb.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>

namespace wintest {

using testsupport::TestDb;
using Window = forms::FormPtr<TF_RResumoEmpenhoBancario>;

// The library's shared state a window needs, for one test program.
class Ambiente {
public:
    QList<app::MessageRecord> boxes;
    QStringList errors;
    int resposta = int(app::BtnOk); // the button every box is answered with

    void iniciar() {
        app::setMessageResponder([this](const app::MessageRecord &r) {
            boxes << r;
            return resposta;
        });
        app::setExceptionHandler([this](QObject *, const QString &m) { errors << m; });
        if (!F_PesquisaGlobal5)
            F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    }
    void encerrar() {
        delete F_PesquisaGlobal5;
        F_PesquisaGlobal5 = nullptr;
        database.reset();
        dbs.clear();
        app::clearExceptionHandler();
        app::clearMessageResponder();
    }

    // The host database of an engine (created once, demo data or a fixture), adopted as
    // "Data_Base".
    TestDb &usar(db::Engine engine, const std::function<void(TestDb &)> &fixture = {}) {
        auto &t = dbs[int(engine)];
        if (!t) {
            t = TestDb::create(engine, !fixture);
            if (fixture)
                fixture(*t);
        }
        if (current != int(engine)) {
            database.reset();
            current = int(engine);
            database = t->adoptInto();
        }
        boxes.clear();
        errors.clear();
        resposta = int(app::BtnOk);
        return *t;
    }

    // Adopts another host database as "Data_Base" until soltar(); the next usar() adopts
    // the engine's own again.
    void adotar(TestDb &t) {
        database.reset();
        current = -1;
        database = t.adoptInto();
        boxes.clear();
        errors.clear();
    }
    void soltar() {
        database.reset();
        current = -1;
    }

    QStringList textos() const {
        QStringList out;
        for (const auto &b : boxes)
            out << b.text;
        return out;
    }

private:
    std::map<int, std::unique_ptr<TestDb>> dbs;
    std::unique_ptr<db::Database> database;
    int current = -1;
};

// A new report window, shown and active.
inline Window abrirJanela() {
    Window w = forms::CreateForm<TF_RResumoEmpenhoBancario>();
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("the report window did not become active");
    return w;
}

// Types a value into a field that has the focus, replacing its text.
inline void digitar(QWidget *field, const QString &text) {
    // A closed modal window (a lookup) gives the activation back, as a window manager does
    // (the offscreen platform may deliver a late activation of the closed window first).
    QCoreApplication::processEvents();
    if (!field->window()->isActiveWindow()) {
        field->window()->activateWindow();
        if (!QTest::qWaitForWindowActive(field->window()))
            qWarning("digitar: the window did not become active; typing into it anyway");
    }
    field->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    if (auto *line = qobject_cast<QLineEdit *>(field))
        line->selectAll();
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

// Types a value into a code field and leaves it with Tab, as a user does.
inline void sair(TNumEdit *field, const QString &text) {
    digitar(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
    QCoreApplication::processEvents();
}

// Runs action; whenever the shared lookup shows meanwhile, drive answers it (a lookup drive
// leaves open is cancelled). Returns how many lookups showed.
inline int comPesquisa(const std::function<void(TF_PesquisaGlobal5 *)> &drive, const std::function<void()> &action) {
    TF_PesquisaGlobal5 *d = F_PesquisaGlobal5;
    int shown = 0;
    auto c = QObject::connect(d, &lookup::TLookupForm::shownModal, d, [&] {
        ++shown;
        if (drive)
            drive(d);
        if (d->isVisible())
            d->reject();
    });
    action();
    QObject::disconnect(c);
    return shown;
}

// The rows the lookup offers: the values of one column.
inline QStringList valoresPesquisa(TF_PesquisaGlobal5 *d, const QString &column) {
    d->DataSource1->fetchAll();
    const int field = d->Query->fieldIndex(column);
    QStringList out;
    for (int r = 0; r < d->DataSource1->fetchedRows(); ++r)
        out << d->DataSource1->displayText(r, field);
    return out;
}

// Accepts the lookup's row whose column holds value.
inline bool escolher(TF_PesquisaGlobal5 *d, const QString &column, const QString &value) {
    const QStringList values = valoresPesquisa(d, column);
    const int row = values.indexOf(value);
    if (row < 0)
        return false;
    d->DBGrid1->setCurrentIndex(d->DataSource1->index(row, 0));
    d->B_OKClick();
    return true;
}

// Polls until ready() holds inside whatever modal loop runs, then runs act once (or after
// timeoutMs, see testsupport::WhenReady). Polling stops when the returned object is
// destroyed, when context is, or on parar().
[[nodiscard]] inline std::unique_ptr<testsupport::WhenReady> quando(QObject *context, std::function<bool()> ready,
                                                                    std::function<void()> act, int timeoutMs = 60000) {
    return std::make_unique<testsupport::WhenReady>(std::move(ready), std::move(act), timeoutMs, context);
}

inline void parar(const std::unique_ptr<testsupport::WhenReady> &poll) { poll->stop(); }

// Clicks the preview button and, once the preview has generated its pages, runs inspect on
// its report and closes the preview. Returns false when no preview showed.
inline bool visualizar(TF_RResumoEmpenhoBancario *w, const std::function<void(rpt::Report &)> &inspect = {}) {
    bool seen = false;
    const auto timer = quando(
        w,
        [] {
            return F_Preview && F_Preview->isVisible() && F_Preview->ppViewer1->report() &&
                   F_Preview->ppViewer1->report()->isGenerated();
        },
        [&] {
            if (!F_Preview)
                return;
            seen = true;
            if (inspect)
                inspect(*F_Preview->ppViewer1->report());
            F_Preview->close();
        },
        60000);
    w->B_Visualiza->click();
    parar(timer);
    QCoreApplication::processEvents();
    return seen;
}

// Clicks the print button with no printer installed: the PDF goes to file (empty: the
// user cancels the file dialog).
inline void imprimirPdf(TF_RResumoEmpenhoBancario *w, const QString &file) {
    TF_RResumoEmpenhoBancario::ExisteImpressora = [] { return false; };
    TF_RResumoEmpenhoBancario::EscolheArquivoPdf = [file](QWidget *, const QString &) { return file; };
    w->B_Imprime->click();
    QCoreApplication::processEvents();
}

// The text of pdftotext for a file (layout kept), or of pdftotext -bbox. It is waited for
// as long as it takes (a busy machine is slow, not wrong); one that fails gives no text.
inline QString textoPdf(const QString &pdf, bool bbox = false) {
    QProcess p;
    QStringList args;
    if (bbox)
        args << QStringLiteral("-bbox");
    else
        args << QStringLiteral("-layout");
    args << pdf << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The value of a field as the CSV writes it: NULL empty, amounts with two
// decimals, dates as YYYY-MM-DD HH:MM:SS, whole numbers without decimals.
inline QString comoCsv(const QVariant &v, const QString &column) {
    if (app::isNull(v))
        return QString();
    if (column.startsWith(QLatin1String("VALOR"))) {
        const QString amount = QString::number(v.toDouble(), 'f', 2);
        return amount == QLatin1String("-0.00") ? QStringLiteral("0.00") : amount;
    }
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.metaType().id() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d == std::floor(d) && std::abs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

// The rows of a CSV file (RFC 4180: quotes doubled, fields with commas or line breaks
// quoted).
inline QList<QStringList> lerCsv(const QByteArray &bytes) {
    const QString s = QString::fromUtf8(bytes);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < s.size() && s[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\r') {
        } else if (c == u'\n') {
            row << field;
            rows << row;
            row.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

#if defined(MBHOST_PATH) && defined(MOVBANCARIO_PATH)
// What the reference host did: its exit status and its two outputs.
struct Execucao {
    int status = -1;
    QString out;
    QString err;
};

// How the reference host is run besides its arguments.
struct Rodada {
    // A folder that is a small file system of its own (12 kB) holding only the file
    // "cheio.<sufixoCheio>" with the text "anterior": the host's writes there soon find the
    // disk full. After the run the host's standard output ends with the lines
    // "conteudo: <that file's text>" and "arquivos: <the folder's files>".
    QString pastaCheia;
    QString sufixoCheio;
    // The system's temporary folder (TMPDIR) full: a tiny file system of its own, filled.
    bool temporariaCheia = false;
    // A limit to the size of every file the host writes (ulimit -f, in KiB; the signal of
    // a write past it ignored, so that the write fails instead); 0: none.
    int limiteKb = 0;
    // The host's locale (LANG and LC_ALL); empty: the test's own.
    QString locale;
};

// Runs the reference host with the real library on a test database, as the Rodada says;
// status 99 when the file systems it asks for cannot be made here (unshare, mount).
inline Execucao mbhost(TestDb &t, const QStringList &extra, const Rodada &como) {
    QStringList args{QStringLiteral("--lib"), QStringLiteral(MOVBANCARIO_PATH)};
    if (t.engine() == db::Engine::SQLite)
        args << QStringLiteral("--engine") << QStringLiteral("sqlite") << QStringLiteral("--db") << t.settings().file;
    else
        args << QStringLiteral("--engine") << QStringLiteral("postgresql") << QStringLiteral("--db")
             << t.settings().conninfo;
    args << extra;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MB_SETTINGS"), QStringLiteral("/nonexistent/movbancario.ini"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the batch run goes headless by itself
    env.remove(QStringLiteral("XDG_RUNTIME_DIR")); // as under cron: nothing of Qt's is said
    if (!como.locale.isEmpty()) {
        env.insert(QStringLiteral("LANG"), como.locale);
        env.insert(QStringLiteral("LC_ALL"), como.locale);
    }
    QTemporaryDir temporaria; // where the full temporary folder is mounted
    QString script;
    if (como.temporariaCheia) {
        env.insert(QStringLiteral("TMPDIR"), temporaria.path());
        script += QStringLiteral("mount -t tmpfs -o size=8k tmpfs \"$TMPDIR\" || exit 99\n"
                                 "cat /dev/zero > \"$TMPDIR/.cheio\" 2>/dev/null\n");
    }
    if (!como.pastaCheia.isEmpty())
        script += QStringLiteral("mount -t tmpfs -o size=12k tmpfs \"$MB_PASTA\" || exit 99\n"
                                 "printf anterior > \"$MB_PASTA/cheio.%1\"\n")
                      .arg(como.sufixoCheio);
    if (como.limiteKb > 0)
        script += QStringLiteral("trap '' XFSZ\nulimit -f %1\n").arg(como.limiteKb);
    script += QStringLiteral("\"$@\"; rc=$?\n");
    if (!como.pastaCheia.isEmpty())
        script += QStringLiteral("echo \"conteudo: $(cat \"$MB_PASTA/cheio.%1\")\"\n"
                                 "echo \"arquivos: $(ls -A \"$MB_PASTA\" | tr '\\n' ' ')\"\n")
                      .arg(como.sufixoCheio);
    script += QStringLiteral("exit $rc\n");
    env.insert(QStringLiteral("MB_PASTA"), como.pastaCheia);
    p.setProcessEnvironment(env);
    const QStringList shell{QStringLiteral("bash"), QStringLiteral("-c"), script, QStringLiteral("mbhost"),
                            QStringLiteral(MBHOST_PATH)};
    if (como.temporariaCheia || !como.pastaCheia.isEmpty()) // a mount namespace of its own
        p.start(QStringLiteral("unshare"),
                QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private")} +
                    shell + args);
    else
        p.start(shell.first(), shell.mid(1) + args);
    p.waitForFinished(120000);
    Execucao e;
    e.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    e.out = QString::fromUtf8(p.readAllStandardOutput());
    e.err = QString::fromUtf8(p.readAllStandardError());
    return e;
}

// The reference host run plainly, or where fullDisk is a full folder (see Rodada).
inline Execucao mbhost(TestDb &t, const QStringList &extra, const QString &fullDisk = QString(),
                       const QString &fullDiskSuffix = QString()) {
    Rodada como;
    como.pastaCheia = fullDisk;
    como.sufixoCheio = fullDiskSuffix;
    return mbhost(t, extra, como);
}
#endif

// The nineteen result columns of the report query, in order.
inline const QStringList &colunasRelatorio() {
    // clang-format off
    static const QStringList c{"CODIGO_GRUPO_EMPENHO", "DESCRICAO_GRUPO", "CODIGO_EMPENHO", "DESCRICAO_EMPENHO",
                               "ORIGEM", "SEQUENCIAL_MOVIMENTO_BANCARIO", "CODIGO_EMPRESA", "DOCUMENTO",
                               "CODIGO_ESPECIE_MOVIMENTO", "NUMERO_CONTA", "NOME_CONTA", "DESCRICAO", "DATA", "TIPO",
                               "VALOR_DEBITO", "VALOR_CREDITO", "VALOR", "CODIGO_OBJETO_CUSTO",
                               "DESCRICAO_OBJETO_CUSTO"};
    // clang-format on
    return c;
}

// Exact cents of an amount as the CSV writes it ("-1234.50").
inline qint64 centavosCsv(const QString &s) {
    const QStringList parts = s.split(QLatin1Char('.'));
    const bool negative = s.startsWith(QLatin1Char('-'));
    const qint64 whole = parts.value(0).toLongLong();
    const qint64 cents = parts.value(1).toLongLong();
    return whole * 100 + (negative ? -cents : cents);
}

} // namespace wintest
