#pragma once
// The library's pictures: the toolbar and page buttons, the lookups' tools, the code
// fields' lookup button and the error dialog's background. They are PNG files of
// widgets/pictures (each with a twice-as-large @2x copy for high-density screens),
// compiled into the library as resources under ":/mb/pictures" and removed from Qt's
// resource registry again when the library is unloaded.
#include <QIcon>
#include <QString>

namespace widgets {

// The picture of that name ("sair", "ok", "consulta", ...). Its greyed form for a
// disabled button is the file "<name>-desabilitada" when there is one, else Qt's own
// greying of the picture.
QIcon picture(const QString &name);

// The path of a picture's resource (":/mb/pictures/<name>.png").
QString picturePath(const QString &name);

} // namespace widgets
