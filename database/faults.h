#pragma once
// Fault injection for the tests of the database layer and of the windows above it.
//
// Compiled in and inert: the engines ask next() before each call they make into the engine
// (a statement, a batch of rows, the statement savepoint's commands), and while nothing is
// armed that is one test of a flag. A test arms a fault for the n-th call from now:
//
//   Fail  the call fails. A statement of the library's own reaches the server and is refused
//         there (on PostgreSQL the host's transaction sees a real failed statement); the
//         layer's bookkeeping commands (savepoints, cursor closes) fail on the client side,
//         as they could only fail by a broken connection.
//   Drop  the connection breaks just before the call: on PostgreSQL the socket is shut, so
//         libpq itself reports the loss; on SQLite the layer treats the handle as gone.
//
// Counting without a fault (countCalls) tells a test how many calls an action makes, so it
// can walk a failure through every one of them.
#include <QString>

namespace db::faults {

enum class Kind { Fail, Drop };

// Arms a fault for the n-th engine call from now (1 = the next one). Counting restarts.
void arm(Kind kind, int n);
// Counts engine calls from now on without injecting anything.
void countCalls();
// Stops injecting and counting.
void disarm();
// Engine calls seen since arm() or countCalls().
int calls();
// The armed fault has happened.
bool fired();

// The text of an injected failure (the server's message contains it as well).
QString failureText();

// What the engine call was that the fault hit: a statement of the library (or a batch of
// its rows), a savepoint command around one, or the close of a cursor whose rows had all
// been delivered (a fault there may go unnoticed: the user's work was done).
enum class Call { Statement, Savepoint, Close };
Call firedAt();

// --- for the engines
enum class Action { None, Fail, Drop };
extern bool g_active;
Action onCall(Call call);
// What to do at this engine call.
inline Action next(Call call = Call::Statement) { return g_active ? onCall(call) : Action::None; }

} // namespace db::faults
