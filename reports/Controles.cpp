#include "reports/Controles.h"

#include "common/guard.h"
#include "common/variant.h"
#include "database/query.h"
#include "widgets/pictures.h"

#include <QKeyEvent>
#include <QPainter>

namespace reports {

// ---------------------------------------------------------------------------------------
// TDBLookupComboBox

// A list the user picks from (no typing); a pick makes its row's key the value.
TDBLookupComboBox::TDBLookupComboBox(QWidget *parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::activated, this, app::guarded(this, [this] {
                if (currentIndex() >= 0)
                    m_key = itemData(currentIndex());
            }));
}

// The list is small (the companies a user may see): it is read whole.
void TDBLookupComboBox::carregar(db::Query &query) {
    const QSignalBlocker block(this);
    clear();
    const int key = query.fieldIndex(KeyField);
    const int list = query.fieldIndex(ListField);
    for (; !query.eof(); query.next())
        addItem(query.field(list).asString(), query.field(key).value());
    setKeyValue(m_key);
}

// Shows the row of the key, or no text when no row holds it; the key is kept either way.
void TDBLookupComboBox::setKeyValue(const QVariant &key) {
    m_key = key;
    int found = -1;
    if (!app::isNull(key)) {
        for (int i = 0; i < count() && found < 0; ++i) {
            const QVariant v = itemData(i);
            if (!app::isNull(v) && v.toDouble() == key.toDouble())
                found = i;
        }
    }
    const QSignalBlocker block(this);
    setCurrentIndex(found);
}

// ---------------------------------------------------------------------------------------
// TDateTimeEdit

// The mask lets only digits in, in the places of "dd/mm/yyyy".
TDateTimeEdit::TDateTimeEdit(QWidget *parent) : QLineEdit(parent) { setInputMask(QStringLiteral("99/99/9999;_")); }

// No digit typed: the mask's blanks only.
bool TDateTimeEdit::Vazio() const {
    for (QChar c : text())
        if (c.isDigit())
            return false;
    return true;
}

// The date typed, read strictly as dd/mm/yyyy (31/02 is no date).
QDate TDateTimeEdit::Date() const {
    if (Vazio())
        return QDate();
    return QDate::fromString(text(), QStringLiteral("dd/MM/yyyy"));
}

// The date in the mask's form; a null date empties the field.
void TDateTimeEdit::setDate(const QDate &date) {
    setText(date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

// A click leaves the caret where the mouse was; in an empty field typing starts at the
// first place of the mask all the same (the mask would otherwise take the digits from where
// the click fell, and a date typed there would be cut or shifted).
void TDateTimeEdit::mousePressEvent(QMouseEvent *event) {
    app::guard(this, [&] {
        QLineEdit::mousePressEvent(event);
        caretToStartWhenEmpty();
    });
}

void TDateTimeEdit::mouseReleaseEvent(QMouseEvent *event) {
    app::guard(this, [&] {
        QLineEdit::mouseReleaseEvent(event);
        caretToStartWhenEmpty();
    });
}

void TDateTimeEdit::mouseDoubleClickEvent(QMouseEvent *event) {
    app::guard(this, [&] {
        QLineEdit::mouseDoubleClickEvent(event);
        caretToStartWhenEmpty();
    });
}

void TDateTimeEdit::caretToStartWhenEmpty() {
    if (Vazio())
        setCursorPosition(0);
}

// ---------------------------------------------------------------------------------------
// TLookupButton

// A speed button of the lookup size, with the lookup's hint and the magnifier picture (its
// own greyed picture when disabled).
TLookupButton::TLookupButton(const QString &name, QWidget *parent) : forms::SpeedButton(name, parent) {
    setToolTip(QStringLiteral("Consulta ..."));
    setFixedSize(23, 22);
    setPicture(widgets::picture(QStringLiteral("consulta")), QSize(22, 22));
}

// ---------------------------------------------------------------------------------------
// KeyDownFilter

// Watches the control's keys for as long as the control lives.
KeyDownFilter::KeyDownFilter(QWidget *control, Handler handler) : QObject(control), m_handler(std::move(handler)) {
    control->installEventFilter(this);
}

// Hands each key press to the handler (guarded); a key set to 0 goes no further.
bool KeyDownFilter::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress && m_handler) {
        auto *e = static_cast<QKeyEvent *>(event);
        int key = e->key();
        app::guard(watched, [&] { m_handler(watched, key, e->modifiers()); });
        if (key == 0)
            return true;
    }
    return QObject::eventFilter(watched, event);
}

TGroupBox::TGroupBox(const QString &title, QWidget *parent) : QGroupBox(title, parent) {}

// The frame from half the caption's height down, a dark line with a light one inside it;
// the caption 8 pixels in, on a patch of the window's colour that breaks the top line.
void TGroupBox::paintEvent(QPaintEvent *) {
    app::guardLater(this, [this] {
        QPainter p(this);
        const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
        const QFontMetrics fm(font());
        const QRect frame = rect().adjusted(0, fm.height() / 2, -1, -1);
        p.setPen(palette().color(group, QPalette::Mid));
        p.drawRect(frame.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(group, QPalette::Light));
        p.drawRect(frame.adjusted(1, 1, 0, 0));
        const QString caption = title();
        if (caption.isEmpty())
            return;
        const QRect text(8, 0, fm.horizontalAdvance(caption) + 2, fm.height());
        p.fillRect(text, palette().color(group, QPalette::Window));
        p.setPen(palette().color(group, QPalette::WindowText));
        p.drawText(text, Qt::AlignCenter | Qt::TextShowMnemonic, caption);
    });
}

} // namespace reports
