#pragma once
// The text items of a report as its pages paint them, for the drawing floor of the report
// benchmarks: every text a page hands to the paint engine, with the font and the position
// the painter computed, in the units of a 1200 dpi device (those of the PDF device).
//
// File format (QDataStream, Qt 6.4): magic 0x4D425458, version 1, page width and height in
// millimetres (double), the fonts (QStringList of QFont::toString()), then per page: the
// number of items (quint32, 0xFFFFFFFF ends the file) and per item the font index (quint16),
// x and y of the baseline's start (double) and the text (QString).
#include <QDataStream>
#include <QFile>
#include <QFont>
#include <QHash>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace rpt {
class Report;
}

namespace bench {

struct TextItem {
    quint16 font = 0;
    QPointF at; // start of the baseline, 1200 dpi device units
    QString text;
};

// Paints every prepared page of the report into a recording device and writes its text
// items to fileName. Returns the number of items written; throws std::runtime_error.
qint64 writeTextItems(const rpt::Report &report, const QString &fileName);

// Reads a file written by writeTextItems page by page.
class TextItemReader {
public:
    explicit TextItemReader(const QString &fileName); // throws std::runtime_error
    QSizeF pageSizeMm() const { return m_pageMm; }
    const std::vector<QFont> &fonts() const { return m_fonts; }
    // The next page's items; false after the last page.
    bool nextPage(std::vector<TextItem> &items);

private:
    QFile m_file;
    QDataStream m_in;
    QSizeF m_pageMm;
    std::vector<QFont> m_fonts;
};

} // namespace bench
