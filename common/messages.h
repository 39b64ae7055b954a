#pragma once
// The one seam through which the library shows message boxes.
//
// Windows never build a QMessageBox themselves: they call app::messageBox(). Tests install
// a responder that records each box and answers it, so validations run without real modal
// loops.
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace app {

enum class MsgIcon { None, Information, Warning, Error, Question };

enum MsgButton : int {
    BtnOk = 0x1,
    BtnCancel = 0x2,
    BtnYes = 0x4,
    BtnNo = 0x8,
};

struct MessageRecord {
    MsgIcon icon = MsgIcon::None;
    QString caption; // as shown (the translated default when the caller gave none)
    QString text;
    int buttons = BtnOk;
};

// Shows a modal message box and returns the button pressed. An empty caption takes the
// standard caption of the icon in the active language. In a process that cannot show a
// window (screenAvailable) the message goes to the standard error output instead and the
// answer is the box's cancelling one (Cancel, else No, else OK); while the library is being
// released (app::releasing) nothing is shown and that is the answer too.
int messageBox(QWidget *parent, MsgIcon icon, const QString &text, int buttons = BtnOk,
               const QString &caption = QString());

// Whether the process can show a window to a user: it has a QApplication, on a platform that
// draws on a display (not "offscreen" nor "minimal") with at least one screen. Where it
// cannot (a scheduled batch run, a service), the library opens no modal window: nobody could
// close it and the host would wait for ever. Decided here only.
bool screenAvailable();
// Tests (which run offscreen): decide as a process with a screen (true) or without one
// (false); std::nullopt goes back to deciding by the platform.
void setScreenForTests(std::optional<bool> available);

// Writes a message on the standard error output as one line ("caption: text", the line
// breaks of the text as blanks), for a process without a screen.
void printMessage(const QString &text, const QString &caption = QString());

// A message as one line: its lines joined by blanks, PostgreSQL's "CONTEXT:" lines left out.
QString oneLine(const QString &text);

// Tests: every box goes to the responder instead of the screen; its result is the button.
using MessageResponder = std::function<int(const MessageRecord &)>;
void setMessageResponder(MessageResponder responder);
void clearMessageResponder();

// The standard caption of an icon and the text of a button in the active language.
QString standardCaption(MsgIcon icon);
QString buttonText(MsgButton button);

} // namespace app
