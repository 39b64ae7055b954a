#pragma once
// The one seam through which the library asks the user for a file name.
//
// Windows never build a QFileDialog themselves: they call app::askSaveFileName(). Tests
// install a responder that records each request and answers it, so no real modal dialog
// runs.
#include <QString>
#include <functional>

class QWidget;

namespace app {

// What a save dialog shows and proposes.
struct SaveFileRequest {
    QString caption;       // the dialog's title (empty: the platform's)
    QString fileName;      // the name (and folder) proposed
    QString defaultSuffix; // added to a typed name without a suffix ("xlsx")
    QString filter;        // the file types offered (empty: all files)
};

// Shows the platform's save dialog (it asks before replacing an existing file). Returns
// the chosen path, or an empty text when the user cancelled.
QString askSaveFileName(QWidget *parent, const SaveFileRequest &request);

// Tests: every request goes to the responder instead of the screen; its result is the path.
using SaveFileResponder = std::function<QString(const SaveFileRequest &)>;
void setSaveFileResponder(SaveFileResponder responder);
void clearSaveFileResponder();

} // namespace app
