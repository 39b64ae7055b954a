/*
 * Counts the library's calls on the stack and keeps at most one function for the moment that count
 * returns to zero. It also lists the running modal loops, so that a release can end them, and
 * holds the flag that keeps new ones from opening.
 */
#include "common/calls.h"

#include "common/messages.h"

#include <QList>
#include <utility>

namespace app {
namespace {
int g_depth = 0;
bool g_releasing = false;

std::function<void(bool)> &outermostEnd() {
    static std::function<void(bool)> f;
    return f;
}

QList<ModalRun *> &modalRuns() {
    static QList<ModalRun *> runs;
    return runs;
}
} // namespace

LibraryCall::LibraryCall(Kind kind) noexcept : m_kind(kind) { ++g_depth; }

// The outermost call runs what was left for it, once; nothing it raises goes further.
LibraryCall::~LibraryCall() {
    if (--g_depth > 0 || !outermostEnd())
        return;
    // The slot is emptied before f runs: a LibraryCall made inside f brings the count back to zero
    // again and would otherwise find f still waiting.
    std::function<void(bool)> f = std::move(outermostEnd());
    outermostEnd() = nullptr;
    try {
        f(m_kind == Export);
    } catch (...) {
    }
}

int LibraryCall::depth() noexcept { return g_depth; }

void LibraryCall::whenOutermostEnds(std::function<void(bool fromExport)> f) {
    if (g_depth == 0) {
        f(true);
        return;
    }
    outermostEnd() = std::move(f);
}

void LibraryCall::forgetOutermostEnd() noexcept { outermostEnd() = nullptr; }

ModalRun::ModalRun(std::function<void()> end) : m_end(std::move(end)) { modalRuns().append(this); }

ModalRun::~ModalRun() { modalRuns().removeOne(this); }

void ModalRun::endAll() noexcept {
    // Walks a copy, since a ModalRun that ends meanwhile takes itself off the shared list.
    const QList<ModalRun *> runs = modalRuns();
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        try {
            if ((*it)->m_end)
                (*it)->m_end();
        } catch (...) {
        }
    }
}

void setReleasing(bool releasing) noexcept { g_releasing = releasing; }
bool releasing() noexcept { return g_releasing; }

bool modalAllowed() { return !g_releasing && screenAvailable(); }

} // namespace app
