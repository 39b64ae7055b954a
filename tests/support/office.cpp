/*
 * Converts a workbook by running soffice headless and hands the result back as bytes, so tests can
 * compare what an office program reads. Both exported conversions go through one helper, differing
 * only in filter and suffix. On failure they return empty bytes and write the reason through the
 * error pointer, which must not be null.
 */
#include "tests/support/office.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace testsupport {

// Empty when soffice is not on the PATH.
QString findSoffice() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

// Only the exact value "1" counts; unset or "true" gives false.
bool sofficeRequired() { return qEnvironmentVariable("MB_TEST_REQUIRE_SOFFICE") == QLatin1String("1"); }

namespace {
// The workbook converted by soffice with the filter given, read back from the file of that
// suffix it writes.
QByteArray convert(const QString &soffice, const QString &xlsx, const QString &filter, const QString &suffix,
                   QString *error) {
    // Declared before the process, so it is removed after it.
    QTemporaryDir dir;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("HOME"), dir.path());
    p.setProcessEnvironment(env);
    p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("perfil")),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"),
                      dir.path(), xlsx});
    if (!p.waitForFinished(300000)) {
        p.kill();
        // Waits for the killed process to end before its folder is deleted.
        p.waitForFinished();
        *error = QStringLiteral("soffice did not finish");
        return {};
    }
    // Only the last suffix is replaced: "a.b.xlsx" gives "a.b.csv".
    QFile out(dir.filePath(QFileInfo(xlsx).completeBaseName() + suffix));
    if (!out.open(QIODevice::ReadOnly)) {
        *error = QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    return out.readAll();
}
} // namespace

QByteArray officeCsv(const QString &soffice, const QString &xlsx, QString *error) {
    return convert(soffice, xlsx, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"),
                   QStringLiteral(".csv"), error);
}

QByteArray officeFlatXml(const QString &soffice, const QString &xlsx, QString *error) {
    return convert(soffice, xlsx, QStringLiteral("fods"), QStringLiteral(".fods"), error);
}

} // namespace testsupport
