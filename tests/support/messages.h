#pragma once
// Answers every message box of the library and keeps what each one showed, for as long as
// the recorder lives.
#include "common/messages.h"

#include <QList>

namespace testsupport {

class MessageRecorder {
public:
    explicit MessageRecorder(int answer = app::BtnOk) : m_answer(answer) {
        app::setMessageResponder([this](const app::MessageRecord &r) {
            boxes << r;
            return m_answer;
        });
    }
    ~MessageRecorder() { app::clearMessageResponder(); }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    QList<app::MessageRecord> boxes;

private:
    int m_answer;
};

// While it lives, the library decides as in a process without a screen (a scheduled batch
// run): it opens no modal window and writes its messages on the standard error output.
class NoScreen {
public:
    NoScreen() { app::setScreenForTests(false); }
    ~NoScreen() { app::setScreenForTests(true); }
    NoScreen(const NoScreen &) = delete;
    NoScreen &operator=(const NoScreen &) = delete;
};

} // namespace testsupport
