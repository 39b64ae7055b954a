#pragma once
// The font of every window of the library.
//
// The windows were drawn for "MS Sans Serif" 8 points (height -11: 11 pixels at 96 dpi).
// Where that face is missing, as on every Linux desktop, Liberation Sans (the free face with
// Arial's metrics) takes its place at the same pixel height, then Arial itself.
//
// Each top-level window of the library sets this font on itself, and its controls inherit
// it. Nothing is substituted process-wide: a substitution would reach the host's windows
// and outlive the library.
#include <QFont>
#include <QString>

class QWidget;

namespace app {

// The window font, plain or bold, 11 pixels high.
QFont windowFont(bool bold = false);
// The window font at another pixel height (a larger caption, a page field).
QFont windowFont(bool bold, int pixelSize);
// The family the window font resolves to on this machine ("Liberation Sans" here).
QString windowFontFamily();
// Gives a top-level window the window font (its controls inherit it).
void useWindowFont(QWidget *window);
// Gives the edit menus Qt builds for the window's text controls (the Undo, Cut, Copy, Paste
// menu of a line edit or a memo) the window font: a menu is a window of its own and never
// inherits its parent's font. Covers the controls the window holds at the call; calling
// again covers those added since (each control is watched once).
void useWindowFontInEditMenus(QWidget *window);

} // namespace app
