/*
 * Holds one process-wide fault plan: arming or counting raises the flag that lets engine calls
 * through to the counter, which picks the call to hit.
 */
#include "database/faults.h"

namespace db::faults {

bool g_active = false;

namespace {
struct State {
    bool armed = false;
    Kind kind = Kind::Fail;
    int at = 0;
    int calls = 0;
    bool fired = false;
    Call firedAt = Call::Statement;
};

State &state() {
    static State s;
    return s;
}
} // namespace

void arm(Kind kind, int n) {
    state() = State{true, kind, n, 0, false, Call::Statement};
    g_active = true;
}

void countCalls() {
    state() = State{};
    g_active = true;
}

void disarm() {
    // Clears the results too, so calls() and fired() must be read before disarming.
    state() = State{};
    g_active = false;
}

int calls() { return state().calls; }

bool fired() { return state().fired; }

// Means something only once fired() is true; until then it reads Statement.
Call firedAt() { return state().firedAt; }

QString failureText() { return QStringLiteral("Falha simulada no comando"); }

// Counts the call; the armed one gets its fault, once.
Action onCall(Call call) {
    State &s = state();
    ++s.calls;
    // The count is already raised here, so at = 3 lets calls 1 and 2 pass and hits the third; zero
    // or less never matches.
    if (!s.armed || s.fired || s.calls != s.at)
        return Action::None;
    s.fired = true;
    s.firedAt = call;
    return s.kind == Kind::Fail ? Action::Fail : Action::Drop;
}

} // namespace db::faults
