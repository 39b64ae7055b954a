#include "database/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace db {

namespace {

// Folder of the running executable (the host's): the application object's when there is
// one, else the process image's.
QString executableDir() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    const QString target = exe.symLinkTarget();
    return target.isEmpty() ? QDir::currentPath() : QFileInfo(target).absolutePath();
}

// Path of the settings file: $MB_SETTINGS, else movbancario.ini beside the executable.
QString settingsFile() {
    const QString fromEnv = qEnvironmentVariable("MB_SETTINGS");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QDir(executableDir()).filePath(QStringLiteral("movbancario.ini"));
}

// A value of the INI file as written (QSettings splits texts at commas into lists).
QString iniValue(const QSettings &ini, const QString &key) {
    const QVariant v = ini.value(key);
    if (v.metaType().id() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

// Takes the value of an environment variable when it is set (even to an empty text).
void override(QString &target, const char *variable) {
    if (qEnvironmentVariableIsSet(variable))
        target = qEnvironmentVariable(variable);
}

} // namespace

// Reads the settings file (group [database]) and the environment, the environment winning.
// An unknown engine name is kept in error (naming the engine only, never another setting).
DeploymentSettings DeploymentSettings::load() {
    DeploymentSettings s;
    QString engine;
    const QString path = settingsFile();
    if (QFileInfo::exists(path)) {
        QSettings ini(path, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("database"));
        engine = iniValue(ini, QStringLiteral("engine"));
        s.file = iniValue(ini, QStringLiteral("file"));
        s.conninfo = iniValue(ini, QStringLiteral("conninfo"));
        s.user = iniValue(ini, QStringLiteral("user"));
        s.password = iniValue(ini, QStringLiteral("password"));
        s.rolePassword = iniValue(ini, QStringLiteral("role_password"));
        ini.endGroup();
    }
    override(engine, "MB_DB_ENGINE");
    override(s.file, "MB_DB_FILE");
    override(s.conninfo, "MB_DB_CONNINFO");
    override(s.user, "MB_DB_USER");
    override(s.password, "MB_DB_PASSWORD");
    override(s.rolePassword, "MB_DB_ROLE_PASSWORD");

    engine = engine.trimmed().toLower();
    if (engine.isEmpty() || engine == QLatin1String("sqlite") || engine == QLatin1String("sqlite3"))
        s.engine = Engine::SQLite;
    else if (engine == QLatin1String("postgresql") || engine == QLatin1String("postgres") ||
             engine == QLatin1String("pg"))
        s.engine = Engine::PostgreSQL;
    else
        s.error = QStringLiteral("Motor de banco de dados desconhecido nas configurações: %1").arg(engine);
    return s;
}

} // namespace db
