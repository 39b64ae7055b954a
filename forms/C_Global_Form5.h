#pragma once
// The plain form every window of the library is made of, and TF_Global_Form5, the white
// toolbar strip (widgets/toolstrip.h) at the top of the plain and consultation windows.
//
// How windows are written here:
//   - A window is a class. Its constructor is its layout: it creates the components (public
//     members named as in the layout, each with that objectName) and binds their events to
//     handler methods. Handlers are virtual methods named after component and event
//     (B_SairClick, FormShow); a descendant replaces one by overriding it and calls the base
//     handler explicitly where it wants the base behaviour.
//   - Events are properties holding a callable (OnClick, OnCreate, ...). A descendant that
//     wants another handler on an inherited component rebinds the event in its constructor:
//         B_Imprime->OnClick = handler(&TF_Mine::B_VisualizaClick);
//   - Windows are made by forms::CreateForm<T>(...), which runs OnCreate once the most derived
//     constructor is done (a virtual call from a constructor would not reach the
//     descendant), and released by the FormPtr it returns (Free) or by Release(), which run
//     OnDestroy while the whole object still exists.
//   - Every event runs through app::guard: no exception leaves a Qt event.
#include "widgets/toolstrip.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <utility>

class QMenu;
class QVBoxLayout;

namespace forms {

using widgets::NotifyEvent;
using KeyPressEvent = std::function<void(QObject *Sender, QChar &Key)>;

// The toolbar pieces every window shares (widgets/toolstrip.h), under the names the
// windows have always used.
using app::windowFont;
using widgets::Bevel;
using widgets::buttonFaceColor;
using widgets::makePanel;
using widgets::makeToolButton;
using widgets::navyColor;
using widgets::paintButtonCaption;
using widgets::paintFlatFrame;
using widgets::SpeedButton;
using widgets::ToolBar;
using widgets::ToolBarStrip;
using widgets::ToolDivider;

enum class BorderStyle { Single, Sizeable };

// The plain form: a top-level window with the form events, the key preview and the
// deferred release of the platform's forms.
class Form : public QDialog {
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr);
    ~Form() override;

    // Form events, bound by the layout (the constructors).
    NotifyEvent OnCreate;     // once, after construction (CreateForm)
    NotifyEvent OnShow;       // each time the window is shown
    NotifyEvent OnDestroy;    // once, before destruction (Free, Release, FormPtr)
    KeyPressEvent OnKeyPress; // with KeyPreview: every character key before the control
    bool KeyPreview = false;

    // Runs OnCreate if it has not run yet; then the window's translation is applied.
    void DoCreate();
    // Runs OnDestroy if it has not run yet.
    void DoDestroy();
    // OnDestroy, then deletion now.
    void Free();
    // Deletion deferred to the event loop (OnDestroy runs then).
    void Release();
    // Release() ran: the window waits for the event loop to delete it.
    bool released() const { return m_released; }
    // Shows the window modally; returns the dialog result.
    int ShowModal();

    void setBorderStyle(BorderStyle style);
    BorderStyle borderStyle() const { return m_border; }
    // Sets the client area (a window of single border stays fixed at that size).
    void setClientSize(int width, int height);
    void setClientHeight(int height) { setClientSize(width(), height); }

    // The context menu shown by a right click on the window or a control without its own.
    QMenu *PopupMenu = nullptr;

    // Adds a control that fills the space under the toolbar strip.
    void addClientControl(QWidget *control);

signals:
    // End of DoCreate (the translation component applies the active language here).
    void created();

protected:
    // A handler of this window as an event value: binds by name on the most derived class.
    template <class T>
    NotifyEvent handler(void (T::*method)(QObject *)) {
        T *self = static_cast<T *>(this);
        return [self, method](QObject *sender) { (self->*method)(sender); };
    }

    // The Enter rule of the base windows: Enter in an ordinary control moves to the next
    // control and is swallowed; in a data grid it steps the selected column (last column
    // back to the first) and reaches the grid; a memo keeps it. With gridSitesKeepEnter,
    // a grid marked as a grid site (markGridSite) keeps it too.
    void enterMovesToNextControl(QChar &Key, bool gridSitesKeepEnter);

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

    QVBoxLayout *m_layout = nullptr;

private:
    bool m_createdDone = false;
    bool m_destroyedDone = false;
    bool m_fixedApplied = false;
    bool m_released = false;
    BorderStyle m_border = BorderStyle::Sizeable;
};

// The release of the library's windows (LibExit): every window of the library is closed;
// the ones that nothing would destroy before the library is unloaded go now (those without
// a parent, and those waiting for the event loop to delete them: released, or closed with
// Qt::WA_DeleteOnClose); every one left (owned by the library's hidden application window,
// which goes at unload) stops watching the application's events. Afterwards no window of
// the library is an event filter of the application.
void releaseWindows();
// The windows of the library alive now.
int liveWindows();

// Marks a grid that handles Enter itself, as the cells of the richer grids do: the
// single-form windows leave Enter to it, the print window moves on as for any control.
void markGridSite(QWidget *grid);
bool isGridSite(const QWidget *widget);

struct FormDeleter {
    void operator()(Form *form) const noexcept {
        if (form)
            form->Free();
    }
};
template <class T>
using FormPtr = std::unique_ptr<T, FormDeleter>;

// Makes a window: constructs it, then runs its OnCreate.
template <class T, class... Args>
FormPtr<T> CreateForm(Args &&...args) {
    FormPtr<T> form(new T(std::forward<Args>(args)...));
    form->DoCreate();
    return form;
}

// Sets a window up as the toolbar-strip windows are (name, caption, single border, client
// size, text colour) and builds its strip.
ToolBarStrip setUpStripWindow(Form *form, const QString &name, const QString &caption, QSize client,
                              const QColor &text);

} // namespace forms

// The white toolbar strip across the top of the window. No code of its own.
class TF_Global_Form5 : public forms::Form {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);

    QWidget *Panel_ToolBar;
    QWidget *Panel_TopToolBar;
    forms::ToolBar *ToolBar1;
    forms::Bevel *Bevel_Panel;
    QWidget *Panel_Separator_1;
};
