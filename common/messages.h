#pragma once
// The one seam through which the library shows message boxes.
//
// Windows never build a QMessageBox themselves: they call app::messageBox(). Tests install
// a responder that records each box and answers it, so validations run without real modal
// loops.
#include <QString>
#include <functional>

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
// standard caption of the icon in the active language. In a process without a
// QApplication (no widget can exist there) the message goes to the standard error output
// and the answer is the box's cancelling one (Cancel, else No, else OK).
int messageBox(QWidget *parent, MsgIcon icon, const QString &text, int buttons = BtnOk,
               const QString &caption = QString());

// Tests: every box goes to the responder instead of the screen; its result is the button.
using MessageResponder = std::function<int(const MessageRecord &)>;
void setMessageResponder(MessageResponder responder);
void clearMessageResponder();

// The standard caption of an icon and the text of a button in the active language.
QString standardCaption(MsgIcon icon);
QString buttonText(MsgButton button);

} // namespace app
