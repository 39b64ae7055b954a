#include "common/filedialogs.h"

#include "common/calls.h"
#include "common/windowfont.h"

#include <QApplication>
#include <QFileDialog>

namespace app {
namespace {
SaveFileResponder &responderSlot() {
    static SaveFileResponder responder;
    return responder;
}
} // namespace

void setSaveFileResponder(SaveFileResponder responder) { responderSlot() = std::move(responder); }
void clearSaveFileResponder() { responderSlot() = nullptr; }

// A QFileDialog in save mode: the platform's native dialog where there is one.
QString askSaveFileName(QWidget *parent, const SaveFileRequest &request) {
    if (responderSlot())
        return responderSlot()(request);
    QFileDialog dialog(parent ? parent : QApplication::activeWindow(), request.caption);
    dialog.setFont(windowFont()); // a window of the library, whatever window it opens over
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.filter.isEmpty())
        dialog.setNameFilter(request.filter);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (releasing())
        return QString();
    const ModalRun run([&dialog] { dialog.reject(); });
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

} // namespace app
