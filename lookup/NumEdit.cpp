#include "lookup/NumEdit.h"

#include "common/errors.h"
#include "common/guard.h"
#include "common/windowfont.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {
std::function<void()> &beepSlot() {
    static std::function<void()> handler;
    return handler;
}

Qt::Alignment qtAlignment(TNumEdit::TAlignment a) {
    switch (a) {
    case TNumEdit::taLeftJustify: return Qt::AlignLeft | Qt::AlignVCenter;
    case TNumEdit::taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    case TNumEdit::taRightJustify: break;
    }
    return Qt::AlignRight | Qt::AlignVCenter;
}

// Runs a callable when the scope ends, also when an exception leaves it.
template <class F>
struct ScopeExit {
    F f;
    ~ScopeExit() { f(); }
};
template <class F>
ScopeExit(F) -> ScopeExit<F>;
} // namespace

// Builds the control: right-aligned, two decimals, grouped painting, no range.
TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent) {
    QLineEdit::setAlignment(qtAlignment(FAlignment));
    connect(this, &QLineEdit::textChanged, this, [this](const QString &) {
        app::guard(this, [this] {
            if (OnChange)
                OnChange(*this);
        });
    });
}

TNumEdit::~TNumEdit() = default;

void TNumEdit::setBeepHandler(std::function<void()> handler) { beepSlot() = std::move(handler); }

// The refusal of a key or of a value: the platform's beep.
void TNumEdit::beep() {
    if (beepSlot())
        beepSlot()();
    else
        QApplication::beep();
}

QChar TNumEdit::decimalSeparator() {
    const QString s = QLocale().decimalPoint();
    return s.isEmpty() ? QLatin1Char('.') : s.at(0);
}

// Reads a number from any text. Only ASCII digits and the first locale decimal separator
// count; a leading "-" negates a result that holds any digit.
double TNumEdit::TextToValue(const QString &text) {
    const QChar sep = decimalSeparator();
    QString r = QStringLiteral("0");
    bool hasSep = false;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            r.append(c);
        } else if (c == sep && !hasSep) {
            r.append(QLatin1Char('.'));
            hasSep = true;
        }
    }
    double v = r.toDouble();
    if (r != QLatin1String("0") && text.startsWith(QLatin1Char('-')))
        v = -v;
    return v == 0 ? 0.0 : v; // no negative zero
}

double TNumEdit::Value() const {
    if (!objectName().isEmpty() && text() == objectName())
        return 0;
    return TextToValue(text());
}

// The fixed form: minus sign, ungrouped integer digits, the locale's separator and exactly
// Decimals digits (none when Decimals is 0). A value that rounds to zero has no sign.
QString TNumEdit::fixedText(double x) const {
    QString s = QString::number(x, 'f', FDecimals);
    if (s.startsWith(QLatin1Char('-'))) {
        bool allZero = true;
        for (QChar c : s)
            if (c.isDigit() && c != QLatin1Char('0'))
                allZero = false;
        if (allZero)
            s.remove(0, 1);
    }
    s.replace(QLatin1Char('.'), decimalSeparator());
    return s;
}

// The grouped form: the fixed form with the locale's thousands separator between each
// group of three integer digits.
QString TNumEdit::groupedText(double x) const {
    QString s = fixedText(x);
    const QString group = QLocale().groupSeparator();
    int start = s.startsWith(QLatin1Char('-')) ? 1 : 0;
    int end = s.indexOf(decimalSeparator());
    if (end < 0)
        end = s.size();
    for (int i = end - 3; i > start; i -= 3)
        s.insert(i, group);
    return s;
}

QString TNumEdit::displayText() const { return FShowSeparator ? groupedText(Value()) : fixedText(Value()); }

void TNumEdit::setValue(double x) {
    setText(fixedText(x));
    if (hasFocus())
        selectAll();
    update();
}

// Lowering the decimals rounds the number held in the text.
void TNumEdit::setDecimals(int decimals) {
    FDecimals = qBound(0, decimals, 255);
    setText(fixedText(Value()));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setShowSeparator(bool on) {
    if (on == FShowSeparator)
        return;
    FShowSeparator = on;
    update();
}

void TNumEdit::setAlignment(TAlignment a) {
    if (a == FAlignment)
        return;
    FAlignment = a;
    QLineEdit::setAlignment(qtAlignment(a));
    if (hasFocus())
        selectAll();
    update();
}

bool TNumEdit::allSelected() const { return selectedText().size() == text().size(); }

// --- key handling -------------------------------------------------------------------------

// Start of the selection, or the caret when nothing is selected.
static int selStart(const QLineEdit *e) { return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition(); }

// Every key goes to OnKeyDown first. Character keys (printable characters, Backspace and
// the clipboard commands, Ctrl+letter as its control code) then run the character steps;
// other keys (arrows, Delete, Home, Enter, Esc, Tab) are the edit's own.
void TNumEdit::keyPressEvent(QKeyEvent *event) {
    app::guard(this, [&] {
        if (OnKeyDown) {
            int key = event->key();
            OnKeyDown(*this, key, event->modifiers());
            if (key == 0) {
                event->accept();
                return;
            }
        }
        const Qt::KeyboardModifiers mods = event->modifiers();
        const bool ctrl = mods & (Qt::ControlModifier | Qt::MetaModifier);
        const bool alt = mods & Qt::AltModifier;
        QChar ch;
        if (event->matches(QKeySequence::Copy))
            ch = QChar(3);
        else if (event->matches(QKeySequence::Paste))
            ch = QChar(22);
        else if (event->matches(QKeySequence::Cut))
            ch = QChar(24);
        else if (event->key() == Qt::Key_Backspace)
            ch = ctrl ? QChar(127) : QChar(8);
        else if (ctrl && !alt && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
            ch = QChar(event->key() - Qt::Key_A + 1);
        else if (!ctrl && !alt && !event->text().isEmpty() && event->text().at(0) >= QLatin1Char(' ') &&
                 event->text().at(0) != QChar(127))
            ch = event->text().at(0);
        if (ch.isNull()) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        const QChar original = ch;
        KeyPress(ch);
        event->accept();
        if (ch.isNull())
            return;
        if (ch == original && ch.unicode() < 32) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        switch (ch.unicode()) {
        case 3: copy(); break;
        case 8: backspace(); break;
        case 22: paste(); break;
        case 24: cut(); break;
        default:
            if (ch.unicode() >= 32)
                insert(QString(ch));
        }
    });
}

// The character steps in their order; key ends as 0 when swallowed.
void TNumEdit::KeyPress(QChar &key) {
    if (OnKeyPress)
        OnKeyPress(*this, key);
    if (!key.isNull())
        FilterKey(key);
    if (key == QLatin1Char('-'))
        ToggleSign(key);
    if (!key.isNull() && key == decimalSeparator())
        HandleDecimalSeparator(key);
    if (!key.isNull())
        LimitDecimals(key);
}

// Lets through only the clipboard commands, Backspace, the separators (both typing the
// locale's one), the minus sign and digits. Nothing goes in front of a minus sign, and no
// separator is typed when there are no decimals.
void TNumEdit::FilterKey(QChar &key) {
    const QChar sep = decimalSeparator();
    if (key == QLatin1Char(',') || key == QLatin1Char('.'))
        key = sep;
    const ushort u = key.unicode();
    const bool inSet = key == sep || (u < 64 && (u == 3 || u == 8 || u == 22 || u == 24 || u == ',' || u == '-' ||
                                                 u == '.' || (u >= '0' && u <= '9')));
    const bool beforeMinus = Value() < 0 && cursorPosition() == 0 && !hasSelectedText() && key != QLatin1Char('-');
    const bool noDecimals = key == sep && FDecimals == 0;
    if (!inSet || beforeMinus || noDecimals) {
        beep();
        key = QChar();
    }
}

// "-" toggles the sign of the number, the caret staying beside the same digit. With the
// whole text selected (or an empty text) the minus sign is typed instead.
void TNumEdit::ToggleSign(QChar &key) {
    if (allSelected())
        return;
    const int s0 = selStart(this);
    const int l0 = text().size();
    const double v = Value();
    QString t = text();
    if (v > 0)
        t.prepend(QLatin1Char('-'));
    else if (v < 0)
        t.remove(0, 1);
    if (t != text())
        setText(t);
    setCursorPosition(qMax(0, s0 + int(t.size()) - l0));
    key = QChar();
}

// A separator that exists already is not typed again: the caret jumps behind it. A new one
// keeps at most Decimals digits behind it, the text being cut after them.
void TNumEdit::HandleDecimalSeparator(QChar &key) {
    const int p = text().indexOf(decimalSeparator()) + 1;
    const int len = text().size();
    const bool all = allSelected();
    if (p > 0 && !all) {
        setCursorPosition(p);
        key = QChar();
    } else if (!all && selStart(this) + FDecimals < len) {
        const int s = selStart(this);
        setText(text().left(s + FDecimals));
        setCursorPosition(s);
    }
}

// With the decimal part full and the caret inside it, a key pushes the last digit out; at
// the end of the text it is refused. Backspace always passes.
void TNumEdit::LimitDecimals(QChar &key) {
    const int p = text().indexOf(decimalSeparator()) + 1;
    const int len = text().size();
    if (p == 0 || selStart(this) < p || len - p < FDecimals || hasSelectedText())
        return;
    if (key == QChar(8))
        return;
    const int s = cursorPosition();
    if (s < len) {
        QString t = text();
        t.chop(1);
        setText(t);
        setCursorPosition(s);
    } else {
        beep();
        key = QChar();
    }
}

// --- focus and mouse ------------------------------------------------------------------------

// The focus arrives: the text is normalised to the fixed form and selected. Returning to
// the window (or from a context menu) is no entry.
void TNumEdit::focusInEvent(QFocusEvent *event) {
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        QLineEdit::focusInEvent(event);
        return;
    }
    m_skipExit = false;
    app::guard(this, [&] {
        const QString normal = fixedText(Value());
        if (normal != text())
            setText(normal);
    });
    QLineEdit::focusInEvent(event);
    app::guard(this, [&] {
        if (OnEnter)
            OnEnter(*this);
    });
    selectAll();
    m_selectOnClick = reason == Qt::MouseFocusReason;
}

// The focus leaves: the range check, then OnExit, unless the exit handling has just run in
// a caller's stack. Leaving the window or opening a context menu is no exit.
void TNumEdit::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    m_selectOnClick = false;
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    update();
    if (m_skipExit || m_inExit) {
        m_skipExit = false;
        return;
    }
    app::guard(this, [this] { runExit(); });
}

void TNumEdit::performExit() { runExit(); }

// The exit handling: a failed range check throws the silent abort (the focus has been
// taken back); otherwise OnExit runs and may throw.
void TNumEdit::runExit() {
    m_inExit = true;
    ScopeExit done{[this] { m_inExit = false; }};
    if (!CheckRange())
        app::abortSilently();
    update();
    if (OnExit)
        OnExit(*this);
}

bool TNumEdit::CheckRange() {
    if (FMaxValue == 0 && FMinValue == 0)
        return true;
    const double v = Value();
    if (FMinValue <= v && v <= FMaxValue)
        return true;
    // Out of range: the field keeps the focus with its text selected, whatever the
    // handler does.
    ScopeExit keep{[this] {
        selectAll();
        if (isVisible() && isEnabled())
            setFocus();
        selectAll();
    }};
    if (OnOutOfRange)
        OnOutOfRange(*this);
    else
        beep();
    return false;
}

// A click that brings the focus selects the whole text; a click into a focused control
// places the caret.
void TNumEdit::mousePressEvent(QMouseEvent *event) {
    app::guard(this, [&] {
        const bool select = m_selectOnClick;
        m_selectOnClick = false;
        QLineEdit::mousePressEvent(event);
        if (select)
            selectAll();
    });
}

// The edit menu of the field (Qt's, in the user's language), in the window font like every
// window of the library: a menu is a window of its own and never inherits its parent's font.
void TNumEdit::contextMenuEvent(QContextMenuEvent *event) {
    app::guard(this, [&] {
        QMenu *menu = createStandardContextMenu();
        if (!menu)
            return;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        app::useWindowFont(menu);
        menu->popup(event->globalPos());
    });
}

// --- painting -------------------------------------------------------------------------------

// Focused: the edit paints its plain text. Otherwise the formatted form is painted in the
// edit's frame, aligned like the text, grey when disabled.
void TNumEdit::paintEvent(QPaintEvent *event) {
    app::guardLater(
        this, [&] { paintValue(event); }, &m_paintReported);
}

void TNumEdit::paintValue(QPaintEvent *event) {
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    r = r.marginsRemoved(textMargins());
    r.adjust(2, 1, -2, -1); // the edit's own text margins
    p.setFont(font());
    p.setPen(isEnabled() ? palette().color(QPalette::Active, QPalette::Text)
                         : palette().color(QPalette::Disabled, QPalette::Text));
    p.setClipRect(r);
    p.drawText(r, int(qtAlignment(FAlignment)), displayText());
}
