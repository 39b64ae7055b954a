// A shared library of some size that the reload host loads and unloads between its cycles,
// so that the next copy of the plug-in maps at another address.
#define MB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Some initialised data, less than the plug-in takes: the library fits into the place the
// plug-in leaves behind.
char g_ballast[64 * 1024] = {1};
} // namespace

MB_EXPORT char mb_filler_byte(int i) { return g_ballast[i % sizeof g_ballast]; }
