#pragma once
// The library's calls that are on the stack, and the modal loops it runs.
//
// A host may call LibExit from inside one of the library's modal windows (a session timeout
// on a timer of the host fires while the preview is open): the windows whose code is on the
// stack cannot be destroyed then. The library counts its calls (every C export and every
// guarded handler, see common/guard.h), so that a release made from inside one of them ends
// the modal loops at once and completes when the outermost call has returned.
#include <functional>

namespace app {

// One call into the library while it runs: a C export, or a handler that Qt calls (through
// the guard). Nested calls count; the outermost one ending runs what was left for it.
class LibraryCall {
public:
    enum Kind { Export, Event };
    explicit LibraryCall(Kind kind = Event) noexcept;
    ~LibraryCall();
    LibraryCall(const LibraryCall &) = delete;
    LibraryCall &operator=(const LibraryCall &) = delete;

    // The calls of the library on the stack now.
    static int depth() noexcept;
    // Runs f once, as the outermost call ends (at once when none runs): with fromExport true
    // when that call was an export (nothing of the library is on the stack any more), false
    // when it was a handler (Qt's own frames above it still use the library's objects).
    // Replaces what was left before.
    static void whenOutermostEnds(std::function<void(bool fromExport)> f);
    // Forgets what whenOutermostEnds left.
    static void forgetOutermostEnd() noexcept;

private:
    Kind m_kind;
};

// A modal loop of the library while it runs, with the way to end it (reject its dialog).
// A release of the library made inside the loop ends every loop that runs.
class ModalRun {
public:
    explicit ModalRun(std::function<void()> end);
    ~ModalRun();
    ModalRun(const ModalRun &) = delete;
    ModalRun &operator=(const ModalRun &) = delete;

    // Ends every modal loop that runs, the innermost first (each returns once control is
    // back in it).
    static void endAll() noexcept;

private:
    std::function<void()> m_end;
};

// The library is being released: no modal window opens any more (a box answers with its
// cancelling button, a dialog as cancelled) until setReleasing(false).
void setReleasing(bool releasing) noexcept;
bool releasing() noexcept;

// A modal window may open now: the process can show one (app::screenAvailable) and the
// library is not being released.
bool modalAllowed();

} // namespace app
