/*
 * Gives fuzz targets one lazily built QApplication, never deleted.
 */
#include "fuzz/fuzz.h"

#include <QApplication>

namespace fuzz {

void ensureApplication() {
    static QApplication *app = nullptr;
    if (app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QApplication keeps referring to argc and argv throughout its lifetime.
    static int argc = 1;
    static char arg0[] = "fuzz";
    static char *argv[] = {arg0, nullptr};
    app = new QApplication(argc, argv);
}

} // namespace fuzz
