#include "widgets/pictures.h"

#include <QFile>

namespace widgets {

QString picturePath(const QString &name) { return QStringLiteral(":/mb/pictures/") + name + QStringLiteral(".png"); }

// QIcon finds the @2x copy beside each file by itself.
QIcon picture(const QString &name) {
    QIcon icon(picturePath(name));
    const QString disabled = picturePath(name + QStringLiteral("-desabilitada"));
    if (QFile::exists(disabled))
        icon.addFile(disabled, QSize(), QIcon::Disabled);
    return icon;
}

} // namespace widgets
