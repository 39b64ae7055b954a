#include "common/messages.h"

#include "common/calls.h"
#include "common/lang.h"
#include "common/windowfont.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

namespace app {
namespace {
MessageResponder &responderSlot() {
    static MessageResponder responder;
    return responder;
}

std::optional<bool> &screenForTests() {
    static std::optional<bool> available;
    return available;
}

// The answer of a box closed without a click: Cancel, else No, else OK.
int cancellingButton(int buttons) {
    if (buttons & BtnCancel)
        return BtnCancel;
    if (buttons & BtnNo)
        return BtnNo;
    return BtnOk;
}

QString pick(const char *pt, const char *es, const char *en) {
    switch (currentLanguage()) {
    case 2: return QString::fromUtf8(es);
    case 3: return QString::fromUtf8(en);
    default: return QString::fromUtf8(pt);
    }
}
} // namespace

void setMessageResponder(MessageResponder responder) { responderSlot() = std::move(responder); }
void clearMessageResponder() { responderSlot() = nullptr; }

bool screenAvailable() {
    if (screenForTests())
        return *screenForTests();
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    return !QGuiApplication::screens().isEmpty();
}

void setScreenForTests(std::optional<bool> available) { screenForTests() = available; }

void printMessage(const QString &text, const QString &caption) {
    QString line = caption.isEmpty() ? text : caption + QStringLiteral(": ") + text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QByteArray bytes = line.trimmed().toLocal8Bit() + '\n';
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
    const Pair order[] = {{BtnYes, QMessageBox::YesRole},
                          {BtnNo, QMessageBox::NoRole},
                          {BtnOk, QMessageBox::AcceptRole},
                          {BtnCancel, QMessageBox::RejectRole}};
    QList<QPair<QAbstractButton *, MsgButton>> made;
    for (const Pair &p : order) {
        if (buttons & p.ours)
            made.append({box.addButton(buttonText(p.ours), p.role), p.ours});
    }
    if (!made.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton *>(made.first().first));
    const ModalRun run([&box] { box.reject(); });
    box.exec();
    for (const auto &m : made)
        if (box.clickedButton() == m.first)
            return m.second;
    return cancellingButton(buttons); // closed by Esc or the border icon
}

} // namespace app
