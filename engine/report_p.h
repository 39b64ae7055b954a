#pragma once
// The data a Report holds, for the parts of the engine that build and read it: the layout
// loader fills the layout (name, page, bands, groups), the generator reads the layout, the
// pipeline, the band handlers and the print time and writes the prepared pages. Code outside
// the engine goes through Report's public interface and never includes this header.
#include "engine/report.h"

#include <QDateTime>
#include <QHash>
#include <QPrinter>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace rpt {

class Generator;
class TextMetrics;

struct ReportPrivate {
    ReportPrivate();
    ~ReportPrivate();

    // The handler bound to a band (by its name, any case), or none.
    std::function<void()> bandHandler(const Band &band) const;
    // The measuring of texts, made on first use and kept from one generation to the next
    // (its tables fill once).
    TextMetrics &metrics();

    // --- the layout (LayoutLoader)
    QString layoutName;
    QString documentName;
    PageSetup page;
    std::vector<std::unique_ptr<Band>> bands;
    std::vector<std::unique_ptr<Group>> groups; // outermost first

    // --- bound by the caller
    std::function<void()> beforePrint;
    QHash<QString, std::function<void()>> bandHandlers; // by lower-case band name
    DataPipeline *pipeline = nullptr;                   // not owned
    DeviceType device = DeviceType::Screen;
    QString fileName;
    bool showPrintDialog = false;
    std::unique_ptr<QPrinter> printer;
    QDateTime fixedPrintTime;
    QStringList rowKeys; // fields whose values the pages keep with each row (Report::setRowKeys)

    // --- generation
    QDateTime printTime; // of the generation running or last run
    Document doc;
    std::unique_ptr<TextMetrics> textMetrics;
    Generator *active = nullptr; // while generating
    bool generating = false;
    bool generated = false;
};

} // namespace rpt
