#pragma once
// Reads a layout (JSON, see engine/README.md) into a report's bands, groups and items.
#include <QByteArray>
#include <QString>

namespace rpt {

class Report;

class LayoutLoader {
public:
    // Replaces the report's layout. Throws rpt::Error naming origin and the fault.
    static void load(Report &report, const QByteArray &json, const QString &origin);
};

} // namespace rpt
