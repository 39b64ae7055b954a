#include "engine/report.h"

#include "engine/devices/devices.h"
#include "engine/generation/generator.h"
#include "engine/generation/textmetrics.h"
#include "engine/layout/loader.h"

#include <QFile>
#include <QPrinter>

namespace rpt {

Report::Report(QObject *parent) : QObject(parent) {}

Report::~Report() = default;

// Reads a layout from a resource or file and loads it.
void Report::loadLayout(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível ler o layout de relatório %1: %2").arg(path, f.errorString()));
    loadLayoutData(f.readAll(), path);
}

// Replaces the layout with the one in json; prepared pages are dropped.
void Report::loadLayoutData(const QByteArray &json, const QString &origin) {
    if (m_generating)
        throw Error(QStringLiteral("O relatório está sendo gerado."));
    LayoutLoader::load(*this, json, origin);
    clearPages();
}

// The band of that name (any case), or null.
Band *Report::findBand(const QString &name) const {
    for (const auto &b : m_bands)
        if (b->name().compare(name, Qt::CaseInsensitive) == 0)
            return b.get();
    return nullptr;
}

// The item of that name (any case) in any band, or null.
Item *Report::findItem(const QString &name) const {
    for (const auto &b : m_bands)
        if (Item *i = b->findItem(name))
            return i;
    return nullptr;
}

// The band of that name; a name the layout lacks is an error.
Band *Report::band(const QString &name) const {
    if (Band *b = findBand(name))
        return b;
    throw Error(QStringLiteral("O relatório %1 não tem a banda %2.").arg(m_layoutName, name));
}

// The item of that name; a name the layout lacks is an error.
Item *Report::item(const QString &name) const {
    if (Item *i = findItem(name))
        return i;
    throw Error(QStringLiteral("O relatório %1 não tem o item %2.").arg(m_layoutName, name));
}

// The group of that name; a name the layout lacks is an error.
Group *Report::group(const QString &name) const {
    for (const auto &g : m_groups)
        if (g->name().compare(name, Qt::CaseInsensitive) == 0)
            return g.get();
    throw Error(QStringLiteral("O relatório %1 não tem o grupo %2.").arg(m_layoutName, name));
}

// Every band, in layout order.
QList<Band *> Report::bands() const {
    QList<Band *> out;
    for (const auto &b : m_bands)
        out << b.get();
    return out;
}

// Every group, outermost first.
QList<Group *> Report::groups() const {
    QList<Group *> out;
    for (const auto &g : m_groups)
        out << g.get();
    return out;
}

// A field of the row being printed, for handlers; only during generation.
QVariant Report::fieldValue(const QString &field) const {
    if (!m_active)
        throw Error(QStringLiteral("O campo %1 só pode ser lido durante a geração do relatório.").arg(field));
    return m_active->currentValue(field);
}

// Binds (or with a null handler unbinds) the before-print handler of a band.
void Report::onBandBeforePrint(const QString &band, std::function<void()> handler) {
    m_bandHandlers.insert(band.toLower(), std::move(handler));
}

// The handler bound to a band, if any.
std::function<void()> Report::bandHandler(const Band &band) const {
    return m_bandHandlers.value(band.name().toLower());
}

// Made on first use.
TextMetrics &Report::metrics() {
    if (!m_metrics)
        m_metrics = std::make_unique<TextMetrics>();
    return *m_metrics;
}

// The printer of the Printer device, made on first use.
QPrinter *Report::printer() {
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return m_printer.get();
}

// Drops the prepared pages.
void Report::clearPages() {
    m_doc.clear();
    m_doc.setup = m_page;
    m_generated = false;
    emit pagesChanged();
}

// Runs the print preparation and the generation into prepared pages.
// Errors drop the pages and propagate; a cancelled generation keeps none.
bool Report::generate(const ProgressFn &progress) {
    if (m_generating)
        throw Error(QStringLiteral("O relatório já está sendo gerado."));
    for (auto it = m_bandHandlers.constBegin(); it != m_bandHandlers.constEnd(); ++it)
        if (it.value() && !findBand(it.key()))
            throw Error(QStringLiteral("O relatório %1 não tem a banda %2.").arg(m_layoutName, it.key()));
    struct Flag {
        bool &f;
        explicit Flag(bool &x) : f(x) { f = true; }
        ~Flag() { f = false; }
    } running(m_generating);
    m_generated = false;
    m_printTime = m_fixedPrintTime.isValid() ? m_fixedPrintTime : QDateTime::currentDateTime();
    emit generationStarted();
    bool done = false;
    try {
        if (m_beforePrint)
            m_beforePrint();
        Generator gen(*this, m_doc, progress);
        m_active = &gen;
        done = gen.run();
        m_active = nullptr;
    } catch (...) {
        m_active = nullptr;
        m_generating = false;
        m_doc.clear();
        m_doc.setup = m_page;
        emit pagesChanged();
        throw;
    }
    m_generated = done;
    m_generating = false; // the viewers that hear pagesChanged see a finished report
    emit pagesChanged();
    return done;
}

// Sends the report to its device (see report.h).
bool Report::print(const ProgressFn &progress) {
    switch (m_device) {
    case DeviceType::Screen:
        return generate(progress);
    case DeviceType::PdfFile:
        if (m_fileName.isEmpty())
            throw Error(QStringLiteral("Informe o nome do arquivo PDF."));
        if (!generate(progress))
            return false;
        exportPreparedPagesToPdf(m_fileName);
        return true;
    case DeviceType::Printer:
        if (m_showPrintDialog && !askPrinter(*this, *printer(), nullptr))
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
    if (m_showPrintDialog && !askPrinter(*this, *printer(), dialogParent))
        return false;
    paintToPrinter(*this, *printer());
    return true;
}

void Report::exportPreparedPagesToPdf(const QString &fileName) { paintToPdf(*this, fileName); }

} // namespace rpt
