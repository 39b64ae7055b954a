#include "plugin/Library.h"

#include "common/lang.h"

#include "common/guard.h"
#include "common/messages.h"
#include "common/variant.h"
#include "data/Statements.h"
#include "data/U_Datamodule_Library.h"
#include "database/query.h"
#include "errors/U_Erro.h"
#include "forms/C_Global_Form5.h"
#include "forms/U_Preview.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "reports/U_RResumoEmpenhoBancario.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace plugin {
namespace {

State g_state = State::Unloaded;
QPointer<QWidget> g_owner;
QApplication *g_ownApp = nullptr;
SyncStatus g_sync;
// The engine the host stated for its handles (DBSyncEngine): none, or its name as given.
QString g_hostEngine;

// Destroys a global object: the global is set to none first, the object destroyed next.
template <class T>
void release(T *&global) {
    T *object = global;
    global = nullptr;
    delete object;
}

// The platform our own application object asks for, or none for Qt's default. Qt's default
// ends the process when it finds no display to connect to; a host without one (a scheduled
// job, a service) gets the library without a screen instead: offscreen when no display is
// named, and offscreen after X when the one named cannot be reached. A platform the host's
// environment names is left to Qt.
const char *ownPlatform() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return nullptr;
    return qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb;offscreen";
}

// The library's application object: the host's when it has one, else our own. Returns
// false when the host's cannot carry windows.
bool ensureApplication() {
    if (QCoreApplication *existing = QCoreApplication::instance())
        return qobject_cast<QApplication *>(existing) != nullptr;
    static int argc;
    static char arg0[] = "movbancario";
    static char arg1[] = "-platform";
    static char platform[32];
    static char *argv[4];
    argc = 0;
    argv[argc++] = arg0;
    if (const char *name = ownPlatform()) {
        qstrncpy(platform, name, sizeof platform);
        argv[argc++] = arg1;
        argv[argc++] = platform;
    }
    argv[argc] = nullptr;
    g_ownApp = new QApplication(argc, argv);
    return true;
}

void finishRelease();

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
    app::setReleasing(false);
    g_sync = {1, db::noConnectionText()};
    g_hostEngine.clear();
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
    // Until the host hands its connection over, the first statement connects by itself from
    // the deployment settings and runs the session set-up.
    DataModule_Library->Database1()->setDirectConnectAllowed(true);
    // Dates become text as "dd/mm/yyyy" everywhere in the library (app::shortDateFormat).
    g_state = State::Loaded;
}

void unload() {
    // A release still waiting for the library's calls to return completes first.
    app::LibraryCall::forgetOutermostEnd();
    if (g_state == State::Releasing && QCoreApplication::instance())
        finishRelease();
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
    app::setReleasing(false);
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
    const QString text = parameterText(rows);
    // The session's language from here on, so that a failure of the delete below is told in it.
    for (const QString &line : parameterLines(text))
        if (line.section(QLatin1Char('='), 0, 0).compare(QLatin1String("LANGUAGE"), Qt::CaseInsensitive) == 0 &&
            DataModule_Library)
            DataModule_Library->siLangDispatcher_Main()->setActiveLanguage(
                languageOf(line.section(QLatin1Char('='), 1)));
    data::useStatement(query, QStringLiteral("LeParametrosSessao.delete"));
    query.execSql();
    return text;
}

bool setHostEngine(const QString &name) {
    g_hostEngine = name.trimmed().toLower();
    return g_hostEngine.isEmpty() || g_hostEngine == db::engineName(db::Engine::SQLite) ||
           g_hostEngine == db::engineName(db::Engine::PostgreSQL);
}

SyncStatus lastSync() { return g_sync; }

namespace {
QString engineTitle(db::Engine engine) {
    return engine == db::Engine::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

// The handle may be used as the engine of the deployment setting: refuses (app::Error)
// what the host stated otherwise. Without a statement nothing can be checked (see
// setHostEngine).
void checkHostEngine(const db::DeploymentSettings &settings) {
    if (g_hostEngine.isEmpty() || !settings.error.isEmpty())
        return;
    for (const db::Engine engine : {db::Engine::SQLite, db::Engine::PostgreSQL}) {
        if (g_hostEngine != db::engineName(engine))
            continue;
        if (engine != settings.engine)
            throw app::Error(QStringLiteral("A conexão recebida do sistema é de um banco de dados %1, mas a "
                                            "configuração da instalação (engine) indica %2.")
                                 .arg(engineTitle(engine), engineTitle(settings.engine)));
        return;
    }
    throw app::Error(
        QStringLiteral("O sistema informou um tipo de banco de dados desconhecido: \"%1\".").arg(g_hostEngine));
}
} // namespace

// The cause the user can act on; the text of any other refusal as the error dialog would
// show it (asked of the database while the handle is still adopted), else as it stands.
QString handOverFailure(const std::exception &e, bool handleGiven) {
    const auto *error = dynamic_cast<const db::Error *>(&e);
    if (!error)
        return app::messageOf(e);
    if (error->kind() == db::ErrorKind::OtherEngine)
        return error->message();
    if (error->kind() == db::ErrorKind::NoConnection)
        return handleGiven ? db::connectionLostText() : db::noConnectionText();
    if (error->kind() == db::ErrorKind::ConnectionLost)
        return db::connectionLostText();
    switch (db::refusalOf(*error)) {
    case db::Refusal::Locked:
        return app::inLanguage("O banco de dados está em uso por outro processo.\n"
                               "Aguarde alguns instantes e tente novamente.",
                               "La base de datos está en uso por otro proceso.\n"
                               "Espere unos instantes e intente de nuevo.",
                               "The database is in use by another process.\n"
                               "Wait a few moments and try again.");
    case db::Refusal::ReadOnly:
        return app::inLanguage("A conexão com o banco de dados recebida do sistema permite somente leitura.",
                               "La conexión con la base de datos recibida del sistema es de solo lectura.",
                               "The database session handed over by the program is read-only.");
    case db::Refusal::Other: break;
    }
    QString readable = error->message();
    try {
        const QString text = TF_Erro::MensagemLegivel(error->message());
        if (!text.trimmed().isEmpty())
            readable = text;
    } catch (...) {
    }
    return app::inLanguage("A conexão com o banco de dados recebida do sistema não pôde ser usada: %1",
                           "La conexión con la base de datos recibida del sistema no pudo usarse: %1",
                           "The database session handed over by the program could not be used: %1")
        .arg(readable);
}

// Any failure of the hand-over leaves Database1 without a connection (it never connects by
// itself) and raises a readable error of the missing connection that says why; every later
// statement of the library says that the connection was not received until a DBSync succeeds.
void DBSync(void *handle) {
    try {
        if (g_state == State::Refused)
            throw app::Error(noWindowsMessage());
        if (g_state != State::Loaded && g_state != State::Synchronised)
            throw app::Error(QStringLiteral("A biblioteca não está carregada."));
        if (!DataModule_Library)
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
        g_sync = {1, db::noConnectionText()};
        db::Database *database = DataModule_Library->Database1();
        // The host means its own session from now on: a connection of the library's own
        // (opened before any hand-over) goes, and none is opened any more.
        database->setDirectConnectAllowed(false);
        try {
            database->closeDatasets();
            database->detach();
            checkHostEngine(database->settings());
            database->adoptHandle(handle);
            const QStringList lines = parameterLines(LeParametrosSessao());
            database->detach();
            database->setParams(lines);
            database->adoptHandle(handle);
        } catch (const std::exception &e) {
            const QString reason = handOverFailure(e, handle != nullptr);
            database->detach(); // no connection rather than a half-set one
            throw db::Error(reason, QString(), db::ErrorKind::NoConnection);
        } catch (...) {
            database->detach();
            throw db::Error::noConnection();
        }

        DataModule_Library->siLangDispatcher_Main()->setActiveLanguage(
            languageOf(database->paramValue(QStringLiteral("LANGUAGE"))));
        g_state = State::Synchronised;
        g_sync = {0, QString()};
    } catch (const std::exception &e) {
        g_sync = {1, app::messageOf(e)};
        throw;
    }
}

namespace {
// The release itself: the global objects in the stated order, then the windows.
void finishRelease() {
    app::setReleasing(true);
    const QPointer<QWidget> report(F_RResumoEmpenhoBancario);
    const QPointer<QWidget> preview(F_Preview);
    forms::releaseWindows();
    if (!report)
        F_RResumoEmpenhoBancario = nullptr;
    if (!preview)
        F_Preview = nullptr;
    release(F_PesquisaGlobal);
    release(F_PesquisaGlobal2);
    release(F_PesquisaGlobal5);
    // The error dialog goes away: errors shown from now on use the plain error box.
    app::clearExceptionHandler();
    release(F_Erro);
    release(DataModule_Library); // closes its datasets, gives the host's handle back
    g_sync = {1, db::noConnectionText()};
    g_state = State::Released;
}
} // namespace

void LibExit() {
    if (g_state != State::Loaded && g_state != State::Synchronised)
        return;
    if (app::LibraryCall::depth() == 0) {
        finishRelease();
        return;
    }
    // Inside a call of the library: its windows and the code running them are on the stack.
    // They are closed and their loops ended now; they go once that code has returned.
    g_state = State::Releasing;
    app::setReleasing(true);
    app::ModalRun::endAll();
    app::LibraryCall::whenOutermostEnds([](bool fromExport) {
        if (fromExport || !g_owner) {
            finishRelease();
            return;
        }
        // Qt's own frames above the handler still use its window: from the event loop.
        QMetaObject::invokeMethod(
            g_owner.data(),
            [] {
                if (g_state == State::Releasing)
                    finishRelease();
            },
            Qt::QueuedConnection);
    });
}

} // namespace plugin
