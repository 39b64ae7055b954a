#include "engine/data/pipeline.h"

namespace rpt {

int DataPipeline::fieldIndex(const QString &name) const {
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace rpt
