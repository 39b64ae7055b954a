#include "data/U_Datamodule_Library.h"

#include "common/guard.h"
#include "data/Statements.h"
#include "database/query.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

TDataModule_Library *DataModule_Library = nullptr;

namespace {
// The company a direct connect starts with: "DEFAULT COMPANY" of the parameter list, a number
// as the host writes it (the same whatever the locale); 1 when missing or no number.
double defaultCompany(const db::Database &database) {
    const QString text = database.paramValue(QStringLiteral("DEFAULT COMPANY")).trimmed();
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    return ok ? value : 1.0;
}
} // namespace

TDataModule_Library::TDataModule_Library(QObject *parent)
    : QObject(parent), m_database(std::make_unique<db::Database>(QStringLiteral("Data_Base"))) {
    setObjectName(QStringLiteral("DataModule_Library"));
    m_dispatcher = new app::LangDispatcher(this);
    m_dispatcher->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    app::setLangDispatcher(m_dispatcher);
    // Qt's own texts (edit menus, print and file dialogs) follow the dispatcher's language.
    m_localizer.setToolkitLanguage(m_dispatcher->effectiveLanguage());
    connect(m_dispatcher, &app::LangDispatcher::languageChanged, this,
            app::guarded(this, [this] { m_localizer.setToolkitLanguage(m_dispatcher->effectiveLanguage()); }));

    // The stored parameter list: used only when the connection opens by itself. The engine's
    // own settings (server, user, passwords) are deployment settings, never stored here.
    m_database->setParams({QStringLiteral("DEFAULT COMPANY=1")});
    m_database->afterConnect = [this](db::Database &database) { Database1AfterConnect(database); };

    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() {
    if (app::langDispatcher() == m_dispatcher)
        app::setLangDispatcher(nullptr);
    m_localizer.setActive(false);
    if (m_database) {
        m_database->closeDatasets();
        m_database->detach();
    }
}

QString TDataModule_Library::localizerFileName() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("traducaodevexpress.ini"));
}

void TDataModule_Library::DataModuleCreate() {
    const QString fileName = localizerFileName();
    if (!QFileInfo::exists(fileName))
        return; // the toolkit keeps its built-in texts
    try {
        m_localizer.loadFromFile(fileName);
        m_localizer.setActive(true);
    } catch (...) {
        // Reported through the application's error handling; loading goes on.
        app::handleCurrentException(this);
    }
}

void TDataModule_Library::Database1AfterConnect(db::Database &database) {
    db::Query query(database.databaseName());
    data::useStatement(query, QStringLiteral("Database1AfterConnect.role"));
    if (query.hasParam(QStringLiteral("senha")))
        query.param(QStringLiteral("senha")).setString(database.settings().rolePassword);
    query.execSql();

    data::useStatement(query, QStringLiteral("Database1AfterConnect.nls"));
    if (query.hasParam(QStringLiteral("usuario")))
        query.param(QStringLiteral("usuario")).setString(database.settings().user);
    query.execSql();

    data::useStatement(query, QStringLiteral("SetEmpresa"));
    query.param(QStringLiteral("empresa")).setFloat(defaultCompany(database));
    query.execSql();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
    db::Query query(QStringLiteral("Data_Base"));
    data::useStatement(query, QStringLiteral("SetEmpresa"));
    query.param(QStringLiteral("empresa")).setFloat(codigo_empresa);
    query.execSql();
}
