#include "plugin/Library.h"

#include "common/guard.h"
#include "common/messages.h"
#include "common/variant.h"
#include "data/Statements.h"
#include "data/U_Datamodule_Library.h"
#include "database/query.h"
#include "errors/U_Erro.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace plugin {
namespace {

State g_state = State::Unloaded;
QPointer<QWidget> g_owner;
QApplication *g_ownApp = nullptr;

// Destroys a global object: the global is set to none first, the object destroyed next.
template <class T>
void release(T *&global) {
    T *object = global;
    global = nullptr;
    delete object;
}

// The library's application object: the host's when it has one, else our own. Returns
// false when the host's cannot carry windows.
bool ensureApplication() {
    if (QCoreApplication *existing = QCoreApplication::instance())
        return qobject_cast<QApplication *>(existing) != nullptr;
    static int argc = 1;
    static char arg0[] = "movbancario";
    static char *argv[] = {arg0, nullptr};
    g_ownApp = new QApplication(argc, argv);
    return true;
}

// The process's application object can carry widgets.
bool widgetsAvailable() { return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr; }

} // namespace

State state() { return g_state; }

QString noWindowsMessage() {
    return QStringLiteral("Movimento Bancário por Conta Contábil: o programa que carregou a biblioteca não "
                          "oferece janelas (sua aplicação não é uma QApplication). A biblioteca não será usada "
                          "neste programa.");
}

QWidget *ownerWindow() {
    if (!widgetsAvailable())
        throw app::Error(noWindowsMessage());
    if (!g_owner) {
        g_owner = new QWidget(nullptr, Qt::Window);
        g_owner->setObjectName(QStringLiteral("MovBancarioApplication"));
        g_owner->setAttribute(Qt::WA_QuitOnClose, false);
        g_owner->setAttribute(Qt::WA_DontShowOnScreen, true);
    }
    return g_owner;
}

void load() {
    if (!ensureApplication()) {
        // Nothing is built: Qt would abort the host at the first widget.
        g_state = State::Refused;
        app::messageBox(nullptr, app::MsgIcon::Error, noWindowsMessage());
        return;
    }
    ownerWindow();
    // The global windows, hidden, then the data module, its connection not yet open.
    F_PesquisaGlobal = new TF_PesquisaGlobal(ownerWindow());
    F_PesquisaGlobal2 = new TF_PesquisaGlobal2(ownerWindow());
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5(ownerWindow());
    F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report(ownerWindow());
    F_Erro = new TF_Erro(ownerWindow());
    DataModule_Library = new TDataModule_Library(ownerWindow());
    // Dates become text as "dd/mm/yyyy" everywhere in the library (app::shortDateFormat).
    g_state = State::Loaded;
}

void unload() {
    // Whatever the owner still holds (windows not freed by LibExit) goes with it. Without a
    // living application object nothing can be destroyed safely any more.
    if (QCoreApplication::instance() && g_owner) {
        delete g_owner.data();
        // Whatever LibExit left was owned by the application window and is gone with it.
        F_PesquisaGlobal = nullptr;
        F_PesquisaGlobal2 = nullptr;
        F_PesquisaGlobal5 = nullptr;
        F_PesquisaGlobal5Report = nullptr;
        F_Erro = nullptr;
        DataModule_Library = nullptr;
    }
    app::clearExceptionHandler();
    if (g_ownApp) {
        delete g_ownApp;
        g_ownApp = nullptr;
    }
    g_state = State::Unloaded;
}

QString parameterText(const QList<QPair<QString, QString>> &rows) {
    QString text;
    for (const auto &[rowName, value] : rows) {
        QString name = rowName;
        name.remove(QStringLiteral("*BDE*"));
        text += name + QLatin1Char('=') + value + QStringLiteral("\r\n");
    }
    return text;
}

QStringList parameterLines(const QString &text) {
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

int languageOf(const QString &value) {
    bool ok = false;
    const int language = value.trimmed().toInt(&ok);
    return ok ? language : 1;
}

QString LeParametrosSessao() {
    db::Query query(QStringLiteral("data_base"));
    data::useStatement(query, QStringLiteral("LeParametrosSessao.select"));
    query.open();
    QList<QPair<QString, QString>> rows;
    while (!query.eof()) {
        rows.append({query.fieldByName(QStringLiteral("name")).asString(),
                     app::toText(query.fieldByName(QStringLiteral("c_value")).value())});
        query.next();
    }
    query.close();
    data::useStatement(query, QStringLiteral("LeParametrosSessao.delete"));
    query.execSql();
    return parameterText(rows);
}

// Any failure of the hand-over leaves Database1 without a connection (it never connects by
// itself) and raises the one readable error of a missing connection; every later statement
// of the library says the same until a DBSync succeeds.
void DBSync(void *handle) {
    if (g_state == State::Refused)
        throw app::Error(noWindowsMessage());
    if (g_state == State::Unloaded || g_state == State::Released || !DataModule_Library)
        throw app::Error(QStringLiteral("A biblioteca não está carregada."));
    ownerWindow();
    // From now on every error of the library's windows ends in the error dialog.
    if (F_Erro)
        app::setExceptionHandler([](QObject *sender, const QString &message) {
            if (!F_Erro)
                throw app::Error(message); // released meanwhile: the plain error box shows it
            F_Erro->Translate(sender, message);
        });

    g_state = State::Loaded; // until the hand-over has succeeded
    db::Database *database = DataModule_Library->Database1();
    try {
        database->closeDatasets();
        database->detach();
        database->adoptHandle(handle);
        const QStringList lines = parameterLines(LeParametrosSessao());
        database->detach();
        database->setParams(lines);
        database->adoptHandle(handle);
    } catch (...) {
        database->detach(); // no connection rather than a half-set one
        throw db::Error::noConnection();
    }

    DataModule_Library->siLangDispatcher_Main()->setActiveLanguage(
        languageOf(database->paramValue(QStringLiteral("LANGUAGE"))));
    g_state = State::Synchronised;
}

void LibExit() {
    if (g_state == State::Unloaded || g_state == State::Released || g_state == State::Refused)
        return;
    release(F_PesquisaGlobal);
    release(F_PesquisaGlobal2);
    release(F_PesquisaGlobal5);
    // The error dialog goes away: errors shown from now on use the plain error box.
    app::clearExceptionHandler();
    release(F_Erro);
    release(DataModule_Library); // closes its datasets, gives the host's handle back
    g_state = State::Released;
}

} // namespace plugin
