#include "common/windowfont.h"

#include "common/guard.h"

#include <QChildEvent>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace app {

QFont windowFont(bool bold) { return windowFont(bold, 11); }

// The family list is built from copies, never from the library's constant data: Qt's
// process-wide font cache keeps family names after the library is unloaded.
QFont windowFont(bool bold, int pixelSize) {
    QFont font;
    font.setFamilies(
        {QString::fromLatin1("MS Sans Serif"), QString::fromLatin1("Liberation Sans"), QString::fromLatin1("Arial")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QString windowFontFamily() { return QFontInfo(windowFont()).family(); }

void useWindowFont(QWidget *window) {
    if (window)
        window->setFont(windowFont());
}

namespace {
// Watches text controls: Qt polishes the edit menu it makes for one as a child of the
// control, just before showing it; the menu takes the window font there.
class EditMenuFont : public QObject {
public:
    explicit EditMenuFont(QWidget *window) : QObject(window) { setObjectName(QStringLiteral("mbEditMenuFont")); }

protected:
    // Never swallows the event: the control sees it as before.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::ChildPolished) {
            app::guard(watched, [&] {
                if (auto *menu = qobject_cast<QMenu *>(static_cast<QChildEvent *>(event)->child()))
                    useWindowFont(menu);
            });
        }
        return false;
    }
};
} // namespace

void useWindowFontInEditMenus(QWidget *window) {
    if (!window)
        return;
    QObject *watcher = window->findChild<QObject *>(QStringLiteral("mbEditMenuFont"), Qt::FindDirectChildrenOnly);
    if (!watcher)
        watcher = new EditMenuFont(window);
    const QList<QWidget *> controls = window->findChildren<QWidget *>();
    // Installing again keeps one entry. A memo makes its menu a child of its viewport.
    for (QWidget *control : controls) {
        if (qobject_cast<QLineEdit *>(control))
            control->installEventFilter(watcher);
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
            memo->viewport()->installEventFilter(watcher);
        else if (auto *text = qobject_cast<QTextEdit *>(control))
            text->viewport()->installEventFilter(watcher);
    }
}

} // namespace app
