#include "common/windowfont.h"

#include <QFontInfo>
#include <QWidget>

namespace app {

QFont windowFont(bool bold) { return windowFont(bold, 11); }

// The family list is built from copies, never from the library's constant data: Qt's
// process-wide font cache keeps family names after the library is unloaded.
QFont windowFont(bool bold, int pixelSize) {
    QFont font;
    font.setFamilies({QString::fromLatin1("MS Sans Serif"), QString::fromLatin1("Liberation Sans"),
                      QString::fromLatin1("Arial")});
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

} // namespace app
