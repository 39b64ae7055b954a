#include "common/version.h"

namespace app {

// MB_VERSION comes from the build (common/CMakeLists.txt).
const char *versionText() { return MB_VERSION; }

} // namespace app
