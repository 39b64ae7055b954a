// The layout loader over any text: a layout loads or is refused with rpt::Error, and a
// loaded one can be walked and loaded again to the same shape.
#include "engine/error.h"
#include "engine/model/model.h"
#include "engine/report.h"
#include "fuzz/fuzz.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray json(reinterpret_cast<const char *>(data), qsizetype(size));
    rpt::Report report;
    try {
        report.loadLayoutData(json, QStringLiteral("fuzz"));
    } catch (const rpt::Error &) {
        return 0;
    }
    const int bands = int(report.bands().size());
    const int groups = int(report.groups().size());
    // Every band and named item is found by its name (names are unique).
    for (rpt::Band *band : report.bands()) {
        FUZZ_CHECK(report.findBand(band->name()) == band, "band %s", fuzz::show(band->name()));
        for (const auto &item : band->items())
            if (!item->name().isEmpty())
                FUZZ_CHECK(report.findItem(item->name()) == item.get(), "item %s", fuzz::show(item->name()));
    }
    report.loadLayoutData(json, QStringLiteral("fuzz"));
    FUZZ_CHECK(int(report.bands().size()) == bands && int(report.groups().size()) == groups, "reload");
    return 0;
}
