#pragma once
// TF_Single_Form5: the plain window of the library. A close button in the toolbar, Esc to
// close (through the context menu's shortcut, so Esc runs whatever B_Sair is bound to),
// Enter to move to the next field, and the form handlers descendants call as inherited.
#include "forms/C_Global_Form5.h"

class QAction;
class QMenu;

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);

    forms::SpeedButton *B_Sair;
    QMenu *PopupMenu3;
    QAction *Sair1;

    // Closes the window.
    virtual void B_SairClick(QObject *Sender);
    // Performs a click on B_Sair (Esc).
    virtual void Sair1Click(QObject *Sender);
    // Lets the application process its pending events once.
    virtual void FormCreate(QObject *Sender);
    // Hooks for descendants; nothing of their own.
    virtual void FormShow(QObject *Sender);
    virtual void FormDestroy(QObject *Sender);
    // Enter: next control; in a data grid the next column; a memo or a grid site keeps it.
    virtual void FormKeyPress(QObject *Sender, QChar &Key);
};
