#pragma once
// Acting inside the modal loops a test starts (a dialog's exec, a preview, a progress dialog).
// Each helper polls on a timer it owns and stops when it is destroyed: declared in the test
// that starts the loop, it ends with that test, even when a check fails and returns early,
// and never acts in a later test's window nor through the test's dead locals.
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

namespace testsupport {

// Polls every intervalMs until ready() holds, then runs act once; after timeoutMs it runs act
// anyway (act then finds what is there and closes it, so a test does not hang in a loop that
// never became ready). With a context, it stops for good when the context is destroyed.
class WhenReady {
public:
    WhenReady(std::function<bool()> ready, std::function<void()> act, int timeoutMs = 60000, QObject *context = nullptr,
              int intervalMs = 20)
        : m_context(context), m_hasContext(context != nullptr) {
        m_elapsed.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this, ready = std::move(ready), act = std::move(act), timeoutMs] {
            if (m_hasContext && !m_context) {
                m_timer.stop();
                return;
            }
            if (!ready() && m_elapsed.elapsed() < timeoutMs)
                return;
            m_timer.stop();
            m_acted = true;
            act();
        });
        m_timer.start(intervalMs);
    }
    WhenReady(const WhenReady &) = delete;
    WhenReady &operator=(const WhenReady &) = delete;

    // No more polling (act has run, or may no longer run).
    void stop() { m_timer.stop(); }
    bool acted() const { return m_acted; }

private:
    QTimer m_timer; // its connection goes with it
    QElapsedTimer m_elapsed;
    QPointer<QObject> m_context;
    bool m_hasContext = false;
    bool m_acted = false;
};

// Runs act on the next modal window once it shows (the application's active modal widget);
// act is expected to close it. Waits as long as it lives.
class WhenModal {
public:
    explicit WhenModal(std::function<void(QWidget *)> act, int intervalMs = 20) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, act = std::move(act)] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w)
                return;
            m_timer.stop();
            m_acted = true;
            act(w);
        });
        m_timer.start(intervalMs);
    }
    WhenModal(const WhenModal &) = delete;
    WhenModal &operator=(const WhenModal &) = delete;

    bool acted() const { return m_acted; }

private:
    QTimer m_timer;
    bool m_acted = false;
};

// Closes every modal window that shows while it lives and records their object names.
class ModalCloser {
public:
    explicit ModalCloser(int intervalMs = 50) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                closed << w->objectName();
                w->close();
            }
        });
        m_timer.start(intervalMs);
    }
    ModalCloser(const ModalCloser &) = delete;
    ModalCloser &operator=(const ModalCloser &) = delete;

    QStringList closed;

private:
    QTimer m_timer;
};

} // namespace testsupport
