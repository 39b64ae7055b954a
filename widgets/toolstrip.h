#pragma once
// The white toolbar strip at the top of the library's windows, and its pieces: the flat
// speed buttons, the row that places them, the divider, the bottom line. The base windows,
// the print window, the preview and the lookup dialogs all build their toolbars from here,
// so every window of the library shows the same strip.
//
//   Panel_ToolBar         white, 37 high, across the top of the window
//     Panel_TopToolBar    white, the 5 pixels above the buttons
//     ToolBar1            the row of buttons (26 high), in the order of their design lefts
//     Bevel_Panel         a lowered line along the bottom
#include "common/windowfont.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPair>
#include <QToolButton>
#include <QWidget>
#include <functional>

class QPainter;

namespace widgets {

using app::windowFont;

using NotifyEvent = std::function<void(QObject *Sender)>;

// Colours of the toolbar buttons and windows.
QColor navyColor();
QColor buttonFaceColor();

// The flat button look: a raised frame while the mouse is over it, a sunken one while down.
void paintFlatFrame(QPainter &p, const QRect &r, bool down, bool hot);
// A caption centred in r with its mnemonic underlined; embossed grey when disabled.
void paintButtonCaption(QPainter &p, const QRect &r, const QString &text, bool enabled, const QColor &colour);

// A flat toolbar button (bold navy caption) that never takes the focus. It shows its
// caption alone, or a picture (setIcon) beside the caption, above it
// (Qt::ToolButtonTextUnderIcon) or alone (no caption); the picture greys when disabled.
// Its OnClick runs through the guard when the user clicks; Click() performs a click from
// code, in the caller's stack.
class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit SpeedButton(const QString &name, QWidget *parent = nullptr);

    NotifyEvent OnClick;

    // Runs OnClick with this button as the sender (nothing when no handler is bound).
    // Like a click from code, it does not look at Enabled or Visible; exceptions reach
    // the caller.
    void Click();

    // A picture beside the caption (or alone, when there is no caption).
    void setPicture(const QIcon &picture, QSize size = QSize(16, 16));
    // Widens the button to its caption and picture, never below minimum.
    void fitWidth(int minimum = 65);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintButton();
};

// A row of toolbar items in the order of their design positions (left). Hidden items take
// no room, so the items after them close up.
class ToolBar : public QWidget {
    Q_OBJECT
public:
    explicit ToolBar(const QString &name, QWidget *parent = nullptr);
    // Adds an item at the place its design left gives it among the others.
    void insert(QWidget *item, int left);
    // Adds an item after all the others.
    void append(QWidget *item);

private:
    QList<QPair<int, QWidget *>> m_items;
};

// The divider of a toolbar: an etched vertical line in an 8-pixel gap.
class ToolDivider : public QWidget {
    Q_OBJECT
public:
    explicit ToolDivider(const QString &name, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A bevel of the bottom-line shape: a lowered line along its bottom edge.
class Bevel : public QWidget {
    Q_OBJECT
public:
    explicit Bevel(const QString &name, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A plain panel of one colour.
QWidget *makePanel(const QString &name, const QColor &colour, QWidget *parent);

// The strip's parts, named as in the windows' layouts.
struct ToolBarStrip {
    QWidget *Panel_ToolBar = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    ToolBar *ToolBar1 = nullptr;
    Bevel *Bevel_Panel = nullptr;
};
// Builds the strip at the top of a window whose layout is a box laid out top to bottom;
// the row of buttons takes toolBarName ("ToolBar1", the lookups' "ToolBar2").
ToolBarStrip buildToolBarStrip(QWidget *window, const QString &toolBarName = QStringLiteral("ToolBar1"));

// A toolbar button of the standard look (65 x 26, caption only, hint shown), placed at its
// design left.
SpeedButton *makeToolButton(const QString &name, const QString &caption, const QString &hint, ToolBar *toolBar,
                            int left);

} // namespace widgets
