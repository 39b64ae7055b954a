// The library's C exports. Nothing raised inside them crosses into the host: every failure
// is shown through the library's error handling and the export returns normally.
#include "common/guard.h"
#include "plugin/Library.h"

#define MB_EXPORT extern "C" __attribute__((visibility("default")))

MB_EXPORT void DBSync(void * /*unused*/, void *handle, void * /*unused*/) {
    try {
        plugin::DBSync(handle);
    } catch (...) {
        app::handleCurrentException(nullptr);
    }
}

MB_EXPORT void LibExit() {
    try {
        plugin::LibExit();
    } catch (...) {
        app::handleCurrentException(nullptr);
    }
}

namespace {
__attribute__((constructor)) void libraryLoaded() {
    try {
        plugin::load();
    } catch (...) {
        app::handleCurrentException(nullptr);
    }
}

__attribute__((destructor)) void libraryUnloaded() {
    try {
        plugin::unload();
    } catch (...) {
    }
}
} // namespace
