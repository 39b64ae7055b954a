#pragma once
// TNumEdit: a single-line edit for numbers.
//
// While it has the focus the text holds a plain, editable form of the number (the fixed
// form); while it has not, the control paints the formatted form (fixed decimals, grouped
// when ShowSeparator is on, aligned as configured). Only digits, one decimal separator and a
// leading minus sign can be typed, and the decimal part is kept within Decimals places.
// The value is never stored: Value() reads the text every time, picking out the digits and
// the first decimal separator, so pasted or hand-set text never fails to read.
//
// Separators are those of the process locale (QLocale()): a Brazilian locale gives a comma
// for decimals and a full stop for thousands.
//
// Events are plain callables. Each runs inside app::guard when it is raised from a Qt event
// (a key press, a focus change, a text change). The exit handling (the range check, then
// OnExit) can also run in a caller's stack through app::takeFocusAway(), and then whatever
// it throws stops the caller's action.
#include "common/focusexit.h"

#include <QLineEdit>
#include <functional>

class QKeyEvent;

class TNumEdit : public QLineEdit, public app::FocusExitControl {
    Q_OBJECT
public:
    // Horizontal placement of the text, in the window and in the unfocused painting.
    enum TAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

    explicit TNumEdit(QWidget *parent = nullptr);
    ~TNumEdit() override;

    // --- properties
    double Value() const;    // read from the text (TextToValue)
    void setValue(double x); // the text becomes the fixed form of x
    int Decimals() const { return FDecimals; }
    void setDecimals(int decimals); // 0..255; rewrites the text from the value
    double MaxValue() const { return FMaxValue; }
    void setMaxValue(double v) { FMaxValue = v; }
    double MinValue() const { return FMinValue; }
    void setMinValue(double v) { FMinValue = v; }
    bool ShowSeparator() const { return FShowSeparator; }
    void setShowSeparator(bool on);
    TAlignment Alignment() const { return FAlignment; }
    void setAlignment(TAlignment a);

    // --- the two text forms of a value under the process locale
    QString fixedText(double x) const;   // "-1234,50": no grouping, Decimals places
    QString groupedText(double x) const; // "-1.234,50"
    // The text painted while the control has no focus.
    QString displayText() const;

    // Reads a number from any text: the digits and the first decimal separator, negated
    // when the text begins with "-" (and holds any digit).
    static double TextToValue(const QString &text);

    // --- events (sender first). A handler may throw.
    std::function<void(TNumEdit &)> OnEnter;
    std::function<void(TNumEdit &)> OnExit;
    std::function<void(TNumEdit &)> OnChange;
    std::function<void(TNumEdit &)> OnOutOfRange;
    // Every key press, before the character handling. key is the Qt key code; setting it
    // to 0 swallows the key entirely.
    std::function<void(TNumEdit &, int &key, Qt::KeyboardModifiers shift)> OnKeyDown;
    // Every character key, before the control's own steps; may change the character or
    // swallow it by setting it to QChar(0).
    std::function<void(TNumEdit &, QChar &key)> OnKeyPress;

    // The range check run when the focus leaves: passes when both bounds are 0 or the
    // value lies between them; otherwise raises OnOutOfRange (or beeps), selects the text
    // and takes the focus back.
    bool CheckRange();

    // app::FocusExitControl: the exit handling in the caller's stack. A failed range check
    // throws the silent abort (the user has been told by OnOutOfRange or the beep).
    void performExit() override;
    void skipNextExit() override { m_skipExit = true; }

    // Tests: replaces the platform beep (null restores it).
    static void setBeepHandler(std::function<void()> handler);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The character-key steps, in their order; key becomes 0 when swallowed.
    void KeyPress(QChar &key);
    void FilterKey(QChar &key);
    void ToggleSign(QChar &key);
    void HandleDecimalSeparator(QChar &key);
    void LimitDecimals(QChar &key);
    void runExit();                      // range check, then OnExit; throws as performExit
    void paintValue(QPaintEvent *event); // the painting, under the paint guard
    bool allSelected() const;
    static QChar decimalSeparator();
    static void beep();

    TAlignment FAlignment = taRightJustify;
    int FDecimals = 2;
    double FMaxValue = 0;
    double FMinValue = 0;
    bool FShowSeparator = true;

    bool m_skipExit = false;      // the exit handling has just run in a caller's stack
    bool m_inExit = false;        // the exit handling is running (no nested exit)
    bool m_selectOnClick = false; // the focus came with a click: select all after it
    bool m_paintReported = false; // a failure to paint is reported once
};
