#include "forms/queryexport.h"

#include "common/windowfont.h"
#include "database/query.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QUrl>

namespace forms {

// ------------------------------------------------------------------ rows of a query

// Keeps the labels and types by upper-case field name, so that any case matches.
QueryRowSource::QueryRowSource(db::Query &query, const XlsxExport &how) : m_query(query) {
    for (auto it = how.labels.constBegin(); it != how.labels.constEnd(); ++it)
        m_labels.insert(it.key().toUpper(), it.value());
    for (auto it = how.types.constBegin(); it != how.types.constEnd(); ++it)
        m_types.insert(it.key().toUpper(), it.value());
}

// Runs the query forward only from its first row; a query the caller has just opened that
// way is read as it is (see the header).
void QueryRowSource::open() { m_query.openForReading(); }

// Past the last row, or not open at all.
bool QueryRowSource::atEnd() const { return !m_query.isOpen() || m_query.eof(); }

void QueryRowSource::next() { m_query.next(); }

int QueryRowSource::columnCount() const { return m_query.fieldCount(); }

// The label given for the field, else its name as the query returns it.
QString QueryRowSource::columnName(int column) const {
    const QString name = m_query.fieldInfos().at(column).name;
    return m_labels.value(name.toUpper(), name);
}

// The type the caller gave the field, else the field's own: reals are numbers, integers
// whole numbers, date-times dates, and everything else (texts, blobs) text.
rpt::ColumnType QueryRowSource::columnType(int column) const {
    const db::FieldInfo &info = m_query.fieldInfos().at(column);
    const auto given = m_types.constFind(info.name.toUpper());
    if (given != m_types.constEnd())
        return given.value();
    switch (info.type) {
    case db::FieldType::Float: return rpt::ColumnType::Number;
    case db::FieldType::Integer: return rpt::ColumnType::Integer;
    case db::FieldType::DateTime: return rpt::ColumnType::DateTime;
    default: return rpt::ColumnType::Text;
    }
}

// The current row's field, and its text as a grid shows it.
QVariant QueryRowSource::value(int column) const { return m_query.field(column).value(); }

QString QueryRowSource::text(int column) const { return m_query.field(column).displayText(); }

// ------------------------------------------------------------------ exports

// The query as a row source into the xlsx exporter, through a temporary file (see the header).
bool exportQueryToXlsx(db::Query &query, const QString &path, const XlsxExport &how,
                       const rpt::ExportProgressFn &progress) {
    rpt::XlsxExporter::Options options;
    options.sheetName = how.sheetName;
    options.typing = how.typing;
    options.columns = how.columns;
    options.locale = QLocale();
    rpt::XlsxExporter exporter(options);
    QueryRowSource rows(query, how);
    return rpt::exportRows(exporter, rows, path, progress);
}

// ".pdf" unless the path ends in it, in any case.
QString pdfPath(const QString &path) {
    if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return path;
    return path + QStringLiteral(".pdf");
}

// ".xlsx" unless the path ends in it, in any case.
QString xlsxPath(const QString &path) {
    if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return path;
    return path + QStringLiteral(".xlsx");
}

// ------------------------------------------------------------------ progress

struct ExportProgressDialog::State {
    QPointer<QWidget> parent;
    QString title;
    std::unique_ptr<QProgressDialog> dialog; // made when first shown
    QElapsedTimer clock;
};

// Starts the clock; the dialog itself is made only if the export takes long.
ExportProgressDialog::ExportProgressDialog(QWidget *parent, const QString &title) : d(std::make_shared<State>()) {
    d->parent = parent;
    d->title = title;
    d->clock.start();
}

// Closes the dialog; a callback still held somewhere would open a new one.
ExportProgressDialog::~ExportProgressDialog() { d->dialog.reset(); }

// Quiet for the first half second; then the dialog shows the rows (or pages) done and lets
// events through, so that its Cancel button works.
rpt::ExportProgressFn ExportProgressDialog::callback() {
    std::shared_ptr<State> s = d;
    return [s](const rpt::ExportProgress &p) {
        if (s->clock.elapsed() < 500)
            return true;
        if (!s->dialog) {
            s->dialog = std::make_unique<QProgressDialog>(s->parent);
            app::useWindowFont(s->dialog.get());
            s->dialog->setWindowTitle(s->title);
            s->dialog->setCancelButtonText(QStringLiteral("Cancelar"));
            s->dialog->setWindowModality(Qt::ApplicationModal);
            s->dialog->setAutoClose(false);
            s->dialog->setAutoReset(false);
            s->dialog->setMinimumDuration(0);
            s->dialog->setRange(0, 0);
            s->dialog->show();
        }
        if (p.total > 0 && p.total < INT_MAX) {
            s->dialog->setMaximum(int(p.total));
            s->dialog->setValue(int(qMin(p.done, p.total)));
            s->dialog->setLabelText(
                QStringLiteral("Exportando %1 de %2...").arg(QLocale().toString(p.done), QLocale().toString(p.total)));
        } else {
            s->dialog->setLabelText(QStringLiteral("Exportando %1...").arg(QLocale().toString(p.done)));
        }
        QCoreApplication::processEvents();
        return !s->dialog->wasCanceled();
    };
}

// ------------------------------------------------------------------ opening a file

namespace {

// The openers tests installed (empty members: the platform's).
FileOpeners &openersSlot() {
    static FileOpeners openers;
    return openers;
}

// The desktop's program for the file's type: asked of the desktop's MIME database where it
// can be (xdg-mime), since the desktop's opener starts even when no program will take the
// file; then the file is handed to the desktop.
bool platformDesktopOpen(const QString &path) {
    const QString file = QFileInfo(path).absoluteFilePath();
    if (!QFileInfo::exists(file))
        return false;
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (!xdgMime.isEmpty()) {
        QProcess query;
        query.start(xdgMime,
                    {QStringLiteral("query"), QStringLiteral("default"), QMimeDatabase().mimeTypeForFile(file).name()});
        if (!query.waitForFinished(3000)) {
            query.kill();
            query.waitForFinished(1000);
            return false;
        }
        if (query.exitCode() != 0 || query.readAllStandardOutput().trimmed().isEmpty())
            return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

// LibreOffice started on the file, without a shell, the file named by its absolute path
// (a name beginning with "-" is never read as an option).
bool platformOfficeOpen(const QString &path) {
    const QString file = QFileInfo(path).absoluteFilePath();
    if (!QFileInfo::exists(file))
        return false;
    QString program = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, {QStringLiteral("--nologo"), file});
}

} // namespace

// Tests: replace the openers, and put the platform's back.
void setFileOpeners(FileOpeners openers) { openersSlot() = std::move(openers); }
void clearFileOpeners() { openersSlot() = FileOpeners(); }

// The test's opener when one is installed, else the platform's.
bool openWithDesktop(const QString &path) {
    const FileOpeners &o = openersSlot();
    return o.desktop ? o.desktop(path) : platformDesktopOpen(path);
}

// The test's opener when one is installed, else the platform's.
bool openWithOffice(const QString &path) {
    const FileOpeners &o = openersSlot();
    return o.office ? o.office(path) : platformOfficeOpen(path);
}

} // namespace forms
