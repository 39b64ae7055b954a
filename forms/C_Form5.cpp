/*
 * Sets up the library's plain window on top of the global form: the close button, the context menu
 * with its Esc shortcut, and the default handlers. The base form calls OnCreate, OnShow, OnDestroy
 * and OnKeyPress; bound here to virtual methods, they reach a descendant's overrides.
 */
#include "forms/C_Form5.h"

#include "common/guard.h"
#include "common/windowfont.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

TF_Single_Form5::TF_Single_Form5(QWidget *parent) : TF_Global_Form5(parent) {
    setObjectName(QStringLiteral("F_Single_Form5"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    // The base constructor chose a fixed-size border; this replaces it before the first show, when
    // the border is applied.
    setBorderStyle(forms::BorderStyle::Sizeable);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    B_Sair = forms::makeToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"),
                                   ToolBar1, 1);
    B_Sair->OnClick = handler(&TF_Single_Form5::B_SairClick);

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    app::useWindowFont(PopupMenu3);
    Sair1 = new QAction(QStringLiteral("&Sair"), this);
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    PopupMenu3->addAction(Sair1);
    addAction(Sair1); // the shortcut works while the menu is closed
    connect(Sair1, &QAction::triggered, this, app::guarded(this, [this] { Sair1Click(Sair1); }));
    PopupMenu = PopupMenu3;

    KeyPreview = true;
    OnCreate = handler(&TF_Single_Form5::FormCreate);
    OnDestroy = handler(&TF_Single_Form5::FormDestroy);
    OnShow = handler(&TF_Single_Form5::FormShow);
    // The key goes by reference: FormKeyPress sets it to null after moving the focus on Enter, and
    // the base's event filter then swallows the key press.
    OnKeyPress = [this](QObject *sender, QChar &key) { FormKeyPress(sender, key); };
}

void TF_Single_Form5::B_SairClick(QObject *) { close(); }

void TF_Single_Form5::Sair1Click(QObject *) { B_Sair->Click(); }

// Pending events run inside this call, so other handlers may run before a descendant's own
// FormCreate continues.
void TF_Single_Form5::FormCreate(QObject *) { QCoreApplication::processEvents(); }

void TF_Single_Form5::FormShow(QObject *) {}

void TF_Single_Form5::FormDestroy(QObject *) {}

void TF_Single_Form5::FormKeyPress(QObject *, QChar &Key) { enterMovesToNextControl(Key, true); }
