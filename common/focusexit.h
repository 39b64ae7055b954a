#pragma once
// Exit validation that runs in the caller's stack.
//
// A code field validates its value when the user leaves it. Where an action takes the focus
// away precisely so that this validation runs and can stop the action (the run buttons of a
// report, the locate button of a consultation window), the validation must run in the
// action's own stack, so that its exception stops the action; an exception thrown out of a
// focus-out event would instead cross Qt's event dispatch. takeFocusAway() calls the
// focused control's exit handling itself, then moves the focus without running it again.
class QWidget;

namespace app {

class FocusExitControl {
public:
    virtual ~FocusExitControl() = default;
    // Runs the control's exit handling now; throws what the handler throws.
    virtual void performExit() = 0;
    // The next focus-out must not run the exit handling (it has just run).
    virtual void skipNextExit() = 0;
};

// Runs the exit handling of the window's focused control (if it is a FocusExitControl),
// then clears the focus. An exception of the exit handling propagates and the focus stays.
void takeFocusAway(QWidget *window);

} // namespace app
