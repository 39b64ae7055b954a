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

} // namespace testsupport
