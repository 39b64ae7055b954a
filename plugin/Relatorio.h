#pragma once
// The launch of the report window: a fresh window for every call of the export, shown
// modally (after the clock check) or beside the host's own windows.
class TF_RResumoEmpenhoBancario;
class QDateTime;

namespace plugin {

// Creates a new report window (the global F_RResumoEmpenhoBancario names it before its
// creation handler runs) and shows it through MostraRelatorio. Throws what the creation
// or the clock read raises; nothing is left half-made. A modal window in a process that
// cannot show one (app::screenAvailable) is refused with an app::Error before anything is
// made.
void Ex_F_RResumoEmpenhoBancario(bool modal);

// Shows a freshly created window. Modal: reads the server's clock and the workstation's;
// when they differ by more than three hours (strictly) a warning replaces the window;
// either way the window is destroyed before this returns. Modeless: shows the window and
// returns; the window is released when the user closes it. A failed clock read destroys
// the window and raises.
void MostraRelatorio(TF_RResumoEmpenhoBancario *window, bool modal);

// Whether a server clock and a workstation clock may be used together: at most three
// hours apart either way (exactly three hours passes).
bool relogiosCompativeis(const QDateTime &servidor, const QDateTime &local);

} // namespace plugin
