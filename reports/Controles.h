#pragma once
// Controls of the report's filter screen that the toolkit lacks as such: a list of keys
// shown by a text (the company list), a date field that may stay empty, the flat lookup
// button with its magnifier, and a group box with its caption on the frame.
#include "forms/C_Global_Form5.h"

#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLineEdit>
#include <QVariant>
#include <functional>

namespace db {
class Query;
}

namespace reports {

// A drop-down list of the rows of a query: shows one column (ListField), stands for the
// value of another (KeyField). A key that no row holds is kept and shows no text.
class TDBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget *parent = nullptr);

    QString KeyField;
    QString ListField;

    // Reads every row of the (open) query into the list; the key stays.
    void carregar(db::Query &query);
    QVariant KeyValue() const { return m_key; }
    void setKeyValue(const QVariant &key);
    // The text the list shows for the key (empty when no row holds it).
    QString Text() const { return currentIndex() >= 0 ? currentText() : QString(); }

private:
    QVariant m_key;
};

// A date field with the mask "dd/mm/yyyy" that may be left empty.
class TDateTimeEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDateTimeEdit(QWidget *parent = nullptr);
    // The date typed; null when the field is empty or does not hold a date.
    QDate Date() const;
    // Writes a date (a null date empties the field).
    void setDate(const QDate &date);
    // Nothing typed (only the mask's blanks).
    bool Vazio() const;
    // Empty or a real date.
    bool Valido() const { return Vazio() || Date().isValid(); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void caretToStartWhenEmpty();
};

// The flat lookup button of a code field: a magnifier, no caption, hint "Consulta ...".
class TLookupButton : public forms::SpeedButton {
    Q_OBJECT
public:
    explicit TLookupButton(const QString &name, QWidget *parent = nullptr);
};

// Calls a key handler for every key pressed in a control (after the window's preview,
// before the control); a handler that sets the key to 0 swallows it. The handler runs
// through the guard.
class KeyDownFilter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(QObject *sender, int &key, Qt::KeyboardModifiers shift)>;
    KeyDownFilter(QWidget *control, Handler handler);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Handler m_handler;
};

// A group box drawn as the options group of the filter screen was designed: an etched frame
// whose top line runs through the middle of the caption, the caption standing on it over the
// window's colour, whatever the style would draw. The controls inside keep their positions.
class TGroupBox : public QGroupBox {
    Q_OBJECT
public:
    TGroupBox(const QString &title, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace reports
