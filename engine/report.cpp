#include "engine/report.h"

#include "engine/report_p.h"

#include "engine/devices/devices.h"
#include "engine/generation/generator.h"
#include "engine/generation/textmetrics.h"
#include "engine/layout/loader.h"

#include <QFile>
#include <QPrinter>

namespace rpt {

ReportPrivate::ReportPrivate() = default;

ReportPrivate::~ReportPrivate() = default;

// The handler bound to a band, if any.
std::function<void()> ReportPrivate::bandHandler(const Band &band) const {
    return bandHandlers.value(band.name().toLower());
}

// Made on first use.
TextMetrics &ReportPrivate::metrics() {
    if (!textMetrics)
        textMetrics = std::make_unique<TextMetrics>();
    return *textMetrics;
}

Report::Report(QObject *parent) : QObject(parent), d(std::make_unique<ReportPrivate>()) {}

Report::~Report() = default;

QString Report::layoutName() const { return d->layoutName; }
QString Report::documentName() const { return d->documentName; }
void Report::setDocumentName(const QString &name) { d->documentName = name; }
const PageSetup &Report::pageSetup() const { return d->page; }
void Report::setPipeline(DataPipeline *pipeline) { d->pipeline = pipeline; }
DataPipeline *Report::pipeline() const { return d->pipeline; }
void Report::onBeforePrint(std::function<void()> handler) { d->beforePrint = std::move(handler); }
DeviceType Report::deviceType() const { return d->device; }
void Report::setDeviceType(DeviceType device) { d->device = device; }
QString Report::fileName() const { return d->fileName; }
void Report::setFileName(const QString &fileName) { d->fileName = fileName; }
bool Report::showPrintDialog() const { return d->showPrintDialog; }
void Report::setShowPrintDialog(bool on) { d->showPrintDialog = on; }
void Report::setPrintDateTime(const QDateTime &when) { d->fixedPrintTime = when; }
void Report::setRowKeys(const QStringList &fields) { d->rowKeys = fields; }
QStringList Report::rowKeys() const { return d->rowKeys; }
QDateTime Report::printDateTime() const { return d->printTime; }
bool Report::isGenerating() const { return d->generating; }
bool Report::isGenerated() const { return d->generated; }
void Report::setPageMemoryLimit(qint64 bytes) { d->doc.pages.setMemoryLimit(bytes); }
int Report::pageCount() const { return d->doc.pageCount(); }
QSizeF Report::pageSizeMm() const { return QSizeF(d->doc.setup.width, d->doc.setup.height); }
void Report::paintPage(int index, QPainter &painter) const { d->doc.paintPage(index, painter); }
const Document &Report::document() const { return d->doc; }

// Reads a layout from a resource or file and loads it.
void Report::loadLayout(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível ler o layout de relatório %1: %2").arg(path, f.errorString()));
    loadLayoutData(f.readAll(), path);
}

// Replaces the layout with the one in json; prepared pages are dropped.
void Report::loadLayoutData(const QByteArray &json, const QString &origin) {
    if (d->generating)
        throw Error(QStringLiteral("O relatório está sendo gerado."));
    LayoutLoader::load(*d, json, origin);
    clearPages();
}

// The band of that name (any case), or null.
Band *Report::findBand(const QString &name) const {
    for (const auto &b : d->bands)
        if (b->name().compare(name, Qt::CaseInsensitive) == 0)
            return b.get();
    return nullptr;
}

// The item of that name (any case) in any band, or null.
Item *Report::findItem(const QString &name) const {
    for (const auto &b : d->bands)
        if (Item *i = b->findItem(name))
            return i;
    return nullptr;
}

// The band of that name; a name the layout lacks is an error.
Band *Report::band(const QString &name) const {
    if (Band *b = findBand(name))
        return b;
    throw Error(QStringLiteral("O relatório %1 não tem a banda %2.").arg(d->layoutName, name));
}

// The item of that name; a name the layout lacks is an error.
Item *Report::item(const QString &name) const {
    if (Item *i = findItem(name))
        return i;
    throw Error(QStringLiteral("O relatório %1 não tem o item %2.").arg(d->layoutName, name));
}

// The group of that name; a name the layout lacks is an error.
Group *Report::group(const QString &name) const {
    for (const auto &g : d->groups)
        if (g->name().compare(name, Qt::CaseInsensitive) == 0)
            return g.get();
    throw Error(QStringLiteral("O relatório %1 não tem o grupo %2.").arg(d->layoutName, name));
}

// Every band, in layout order.
QList<Band *> Report::bands() const {
    QList<Band *> out;
    for (const auto &b : d->bands)
        out << b.get();
    return out;
}

// Every group, outermost first.
QList<Group *> Report::groups() const {
    QList<Group *> out;
    for (const auto &g : d->groups)
        out << g.get();
    return out;
}

// A field of the row being printed, for handlers; only during generation.
QVariant Report::fieldValue(const QString &field) const {
    if (!d->active)
        throw Error(QStringLiteral("O campo %1 só pode ser lido durante a geração do relatório.").arg(field));
    return d->active->currentValue(field);
}

// Binds (or with a null handler unbinds) the before-print handler of a band.
void Report::onBandBeforePrint(const QString &band, std::function<void()> handler) {
    d->bandHandlers.insert(band.toLower(), std::move(handler));
}

// The printer of the Printer device, made on first use.
QPrinter *Report::printer() {
    if (!d->printer)
        d->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return d->printer.get();
}

// Drops the prepared pages.
void Report::clearPages() {
    d->doc.clear();
    d->doc.setup = d->page;
    d->generated = false;
    emit pagesChanged();
}

// Runs the print preparation and the generation into prepared pages.
// Errors drop the pages and propagate; a cancelled generation keeps none.
bool Report::generate(const ProgressFn &progress) {
    if (d->generating)
        throw Error(QStringLiteral("O relatório já está sendo gerado."));
    for (auto it = d->bandHandlers.constBegin(); it != d->bandHandlers.constEnd(); ++it)
        if (it.value() && !findBand(it.key()))
            throw Error(QStringLiteral("O relatório %1 não tem a banda %2.").arg(d->layoutName, it.key()));
    struct Flag {
        bool &f;
        explicit Flag(bool &x) : f(x) { f = true; }
        ~Flag() { f = false; }
    } running(d->generating);
    d->generated = false;
    d->printTime = d->fixedPrintTime.isValid() ? d->fixedPrintTime : QDateTime::currentDateTime();
    emit generationStarted();
    bool done = false;
    try {
        if (d->beforePrint)
            d->beforePrint();
        Generator gen(*this, *d, progress);
        d->active = &gen;
        done = gen.run();
        d->active = nullptr;
    } catch (...) {
        d->active = nullptr;
        d->generating = false;
        d->doc.clear();
        d->doc.setup = d->page;
        emit pagesChanged();
        throw;
    }
    d->generated = done;
    d->generating = false; // the viewers that hear pagesChanged see a finished report
    emit pagesChanged();
    return done;
}

// Sends the report to its device (see report.h).
bool Report::print(const ProgressFn &progress) {
    switch (d->device) {
    case DeviceType::Screen: return generate(progress);
    case DeviceType::PdfFile:
        if (d->fileName.isEmpty())
            throw Error(QStringLiteral("Informe o nome do arquivo PDF."));
        if (!generate(progress))
            return false;
        exportPreparedPagesToPdf(d->fileName);
        return true;
    case DeviceType::Printer:
        if (d->showPrintDialog && !askPrinter(*this, *printer(), nullptr))
            return false;
        if (!generate(progress))
            return false;
        paintToPrinter(*this, *printer());
        return true;
    }
    return false;
}

// Prints the pages already prepared, after the print dialog when asked for.
bool Report::printPreparedPages(QWidget *dialogParent) {
    if (d->showPrintDialog && !askPrinter(*this, *printer(), dialogParent))
        return false;
    paintToPrinter(*this, *printer());
    return true;
}

void Report::exportPreparedPagesToPdf(const QString &fileName) { paintToPdf(*this, fileName); }

} // namespace rpt
