/*
 * Turns a request for a message box into an answer by the first route that applies: an installed
 * responder, the cancelling button while the library is being released, a line on standard error
 * where no window can be shown, or a real QMessageBox. The responder comes first, so under test
 * neither the release nor the screen matters. Captions and button texts are looked up on each call
 * and so follow a change of language.
 */
#include "common/messages.h"

#include "common/calls.h"
#include "common/lang.h"
#include "common/windowfont.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include <cstdio>

namespace app {
namespace {
MessageResponder &responderSlot() {
    static MessageResponder responder;
    return responder;
}

// Unset lets the platform decide; a held value is itself the answer.
std::optional<bool> &screenForTests() {
    static std::optional<bool> available;
    return available;
}

// The answer of a box closed without a click: Cancel, else No, else OK.
int cancellingButton(int buttons) {
    // The mask 0xE (Yes, No, Cancel) gives Cancel and 0xC (Yes, No) gives No. A mask with neither
    // Cancel nor No, even 0, gives OK.
    if (buttons & BtnCancel)
        return BtnCancel;
    if (buttons & BtnNo)
        return BtnNo;
    return BtnOk;
}

QString pick(const char *pt, const char *es, const char *en) { return inLanguage(pt, es, en); }
} // namespace

void setMessageResponder(MessageResponder responder) { responderSlot() = std::move(responder); }
void clearMessageResponder() { responderSlot() = nullptr; }

bool screenAvailable() {
    if (screenForTests())
        return *screenForTests();
    // The cast fails with no application and also with a plain QCoreApplication or
    // QGuiApplication, neither of which can carry widgets.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    // Tested by name because the offscreen platform reports a screen of its own, so the screen
    // list alone would let a modal box open there.
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    return !QGuiApplication::screens().isEmpty();
}

void setScreenForTests(std::optional<bool> available) { screenForTests() = available; }

// The lines of a message as one. The context a PostgreSQL error ends with (from "CONTEXT:"
// on: where in a function it was raised) is for the technical details, not for this line.
QString oneLine(const QString &text) {
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList kept;
    for (const QString &line : text.split(breaks)) {
        // Ends the loop instead of skipping one line, since what follows belongs to the context
        // too: "a\r\n\r\n b \nCONTEXT: f\nc" gives "a b".
        if (line.trimmed().startsWith(QLatin1String("CONTEXT:")))
            break;
        if (!line.trimmed().isEmpty())
            kept << line.trimmed();
    }
    return kept.join(QLatin1Char(' '));
}

void printMessage(const QString &text, const QString &caption) {
    const QString line = oneLine(caption.isEmpty() ? text : caption + QStringLiteral(": ") + text);
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

QString standardCaption(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Warning: return pick("Warning", "Advertencia", "Warning");
    case MsgIcon::Error: return pick("Error", "Error", "Error");
    case MsgIcon::Information: return pick("Information", "Información", "Information");
    case MsgIcon::Question: return pick("Confirm", "Confirmar", "Confirm");
    case MsgIcon::None: break;
    }
    return QString();
}

QString buttonText(MsgButton button) {
    switch (button) {
    case BtnOk: return pick("OK", "OK", "OK");
    case BtnCancel: return pick("Cancel", "Cancelar", "Cancel");
    case BtnYes: return pick("&Yes", "&Sí", "&Yes");
    case BtnNo: return pick("&No", "&No", "&No");
    }
    return QString();
}

int messageBox(QWidget *parent, MsgIcon icon, const QString &text, int buttons, const QString &caption) {
    // The caption is settled before a route is chosen, so the responder and the standard error
    // line get the one the box would show.
    MessageRecord record{icon, caption.isEmpty() ? standardCaption(icon) : caption, text, buttons};
    if (responderSlot())
        return responderSlot()(record);
    if (releasing())
        return cancellingButton(buttons);
    if (!screenAvailable()) {
        printMessage(text, record.caption);
        return cancellingButton(buttons);
    }

    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setFont(windowFont()); // a window of the library, whatever window it opens over
    box.setWindowTitle(record.caption);
    box.setText(text);
    switch (icon) {
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::None: break;
    }
    struct Pair {
        MsgButton ours;
        QMessageBox::ButtonRole role;
    };
    // The order of this table, not of the bits, decides which button is made first and so becomes
    // the default: for 0xC that is Yes.
    const Pair order[] = {{BtnYes, QMessageBox::YesRole},
                          {BtnNo, QMessageBox::NoRole},
                          {BtnOk, QMessageBox::AcceptRole},
                          {BtnCancel, QMessageBox::RejectRole}};
    QList<QPair<QAbstractButton *, MsgButton>> made;
    for (const Pair &p : order) {
        if (buttons & p.ours)
            made.append({box.addButton(buttonText(p.ours), p.role), p.ours});
    }
    // A mask naming no button adds none here. QMessageBox then supplies its own OK, which matches
    // nothing in the list, and the last return answers BtnOk.
    if (!made.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton *>(made.first().first));
    // Declared after the box so that it is destroyed before it, as the lambda holds a reference to
    // the box. A rejection ends exec() without a click, which leads to the cancelling answer.
    const ModalRun run([&box] { box.reject(); });
    box.exec();
    for (const auto &m : made)
        if (box.clickedButton() == m.first)
            return m.second;
    return cancellingButton(buttons); // closed by Esc or the border icon
}

} // namespace app
