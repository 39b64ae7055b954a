#pragma once
// The shared data module: the library's one database connection (Database1), the language
// dispatcher and the localizer of the toolkit's built-in texts. Created once at load.
#include "common/lang.h"
#include "data/Localizer.h"
#include "database/database.h"

#include <QObject>
#include <memory>

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject *parent = nullptr); // runs DataModuleCreate
    ~TDataModule_Library() override;                         // closes every dataset, gives an adopted handle back

    db::Database *Database1() const { return m_database.get(); }
    app::LangDispatcher *siLangDispatcher_Main() const { return m_dispatcher; }
    Localizer &cxLocalizer() { return m_localizer; }

    // Makes codigo_empresa the current company of the database session.
    void SetEmpresa(double codigo_empresa);

    // Creation handler: loads the optional translation file of the toolkit's texts.
    void DataModuleCreate();
    // Session set-up after Database1 connected by itself (never after an adoption).
    void Database1AfterConnect(db::Database &database);

    // The translation file looked for beside the host's executable.
    static QString localizerFileName();

private:
    std::unique_ptr<db::Database> m_database;
    app::LangDispatcher *m_dispatcher = nullptr;
    Localizer m_localizer;
};

// The module of the running library; null before load and after release.
extern TDataModule_Library *DataModule_Library;
