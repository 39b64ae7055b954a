#pragma once
// The library's version, "MAJOR.MINOR.PATCH": the project's version in the build (CMake's
// project() is its one source), for the host (LibVersion) and the error dialog.
namespace app {

const char *versionText();

} // namespace app
