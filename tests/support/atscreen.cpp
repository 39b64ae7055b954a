// Every test program runs offscreen and stands for the user at a screen: its helpers answer
// the library's modal windows (tests/support/modal.h, messages.h, errordialog.h). The library
// in it therefore decides as a process with a screen; a test of the behaviour without one
// says so itself (testsupport::NoScreen).
#include "common/messages.h"

namespace {
const bool atScreen = [] {
    app::setScreenForTests(true);
    return true;
}();
} // namespace
