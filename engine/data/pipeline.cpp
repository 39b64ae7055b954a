#include "engine/data/pipeline.h"

namespace rpt {

// Index of a field by name, any case; -1 when absent.
int DataPipeline::fieldIndex(const QString &name) const {
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace rpt
