#pragma once
// Reads a layout (JSON, see engine/README.md) into a report's bands, groups and items.
#include <QByteArray>
#include <QString>

namespace rpt {

struct ReportPrivate;

class LayoutLoader {
public:
    // Replaces the layout held in a report's data (name, page, bands, groups); on a fault
    // it is left as it was. Throws rpt::Error naming origin and the fault.
    static void load(ReportPrivate &layout, const QByteArray &json, const QString &origin);
};

} // namespace rpt
