#pragma once
// Answers the library's error dialog (F_Erro) while the recorder lives: every time the
// dialog is shown it records the lines it shows and closes it, as a user pressing OK.
#include "errors/U_Erro.h"

#include <QStringList>
#include <QTimer>

namespace testsupport {

class ErrorDialogRecorder {
public:
    ErrorDialogRecorder() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (F_Erro && F_Erro->isVisible()) {
                shown << F_Erro->memoLines().join(QLatin1Char('\n'));
                F_Erro->SpeedButton1Click();
            }
        });
        m_timer.start();
    }
    ErrorDialogRecorder(const ErrorDialogRecorder &) = delete;
    ErrorDialogRecorder &operator=(const ErrorDialogRecorder &) = delete;

    QStringList shown; // the text of each showing, its lines joined by "\n"

private:
    QTimer m_timer;
};

} // namespace testsupport
