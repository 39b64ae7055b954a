#include "common/focusexit.h"

#include <QApplication>
#include <QWidget>

namespace app {

void takeFocusAway(QWidget *window) {
    if (!window)
        return;
    QWidget *focused = window->focusWidget();
    if (!focused)
        return;
    if (auto *control = dynamic_cast<FocusExitControl *>(focused)) {
        control->performExit(); // may throw: the caller's action stops, the focus stays
        control->skipNextExit();
    }
    // The exit handling may have moved the focus on purpose (back into a field).
    if (window->focusWidget() == focused)
        focused->clearFocus();
}

} // namespace app
