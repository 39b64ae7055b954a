#pragma once
// What the lookup dialogs share: the modal run, context menus whose shortcuts work like a
// menu's (the focused control's menu first, then its parents', then the window's), the
// white toolbar strip of every window of the library (widgets/toolstrip.h), the wait cursor, the assembly of a search condition, the parts
// every lookup window has (tool strip, grid over its query, the two context menus) and,
// for the column-choice lookups, the search panel and its search.
#include "common/guard.h"
#include "database/dialect.h"
#include "lookup/SearchText.h"
#include "widgets/toolstrip.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>

class QAction;
class QBoxLayout;
class QComboBox;
class QEventLoop;
class QFrame;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolButton;
class QVBoxLayout;

namespace db {
class Query;
}

namespace lookup {

class QueryModel;

// Shows the SQL-wait cursor while it lives.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Base of the lookup windows. It owns the window's query ("Data_Base") and its grid
// model; the window builds its components with the helpers below, in its own order.
class TLookupForm : public QDialog {
    Q_OBJECT
public:
    explicit TLookupForm(QWidget *parent = nullptr);
    // Detaches the grid from its model and closes the query.
    ~TLookupForm() override;

    // Shows the window modally: FormShow runs once it is visible, then the window's own
    // loop runs until it closes (unless FormShow closed it already). Returns Accepted
    // (OK) or Rejected.
    int ShowModal();
    bool isRunning() const { return m_running; }

    void done(int r) override;

    // The window's Tag (1: the search panel is in use).
    int Tag = 0;

    // --- handlers every lookup has (the tool bar's and the grid menu's OK and Cancel)
    void B_OKClick();
    void B_CancelaClick();
    void OK1Click();
    void Cancela1Click();

    // --- components every lookup has
    QWidget *Panel_ToolBar = nullptr;
    widgets::SpeedButton *B_OK = nullptr;
    widgets::SpeedButton *B_Cancela = nullptr;
    widgets::SpeedButton *B_Tabela = nullptr;
    QFrame *Panel1 = nullptr; // the search panel
    QLineEdit *Word_Search = nullptr;
    QueryModel *DataSource1 = nullptr;
    std::unique_ptr<db::Query> Query;
    QMenu *PopupMenu1 = nullptr; // the grid's: search (F3), OK (Enter), Cancel (Esc)
    QAction *Pesquisar1 = nullptr;
    QAction *N1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr; // the search panel's: its one command (Enter)

signals:
    // The window is shown and its FormShow has run (tests drive the dialog from here).
    void shownModal();

protected:
    virtual void FormShow() {}

    // Opens the query into the grid, sizes its columns and stands on the first row. A
    // failure after the query opened closes it again.
    virtual void openQuery();
    // Reads rows into the grid up to rows (every row when negative). A failure closes the
    // grid's query, so that no rows of a result it could not finish reading stay on show.
    void fetchRows(int rows);

    // Connects a signal to a handler of this window; the handler runs through the guard.
    template <class Sender, class Signal, class Handler>
    void handle(Sender *sender, Signal signal, Handler handler) {
        connect(sender, signal, this, app::guarded(this, std::move(handler)));
    }

    // Names the window, titles it "Pesquisa " and lays it out top to bottom without
    // margins, then starts the tool strip (its row of buttons named toolBarName) with OK,
    // Cancel and a divider named separatorName. The window adds its own tools and closes
    // the strip with endToolStrip(). Returns the window's layout.
    QVBoxLayout *beginWindow(const QString &name, const QString &toolBarName, const QString &separatorName,
                             widgets::ToolBar **toolBar, widgets::ToolDivider **separator, QWidget **topPanel = nullptr,
                             widgets::Bevel **bevel = nullptr);
    // Adds the hidden Table button at the end of the strip.
    void endToolStrip(widgets::ToolBar *bar);
    // The find button of the auto-accepting lookups, after a one-pixel panel; disabled
    // until a word is typed.
    widgets::SpeedButton *addFindTool(widgets::ToolBar *bar, QWidget **panel);
    // The search panel (Panel1), a frame of the given height.
    QFrame *makeSearchPanel(int height);
    // The panel's own search button (B_Pesquisa) of the caller-written and the early
    // column-choice lookups; it never takes the focus.
    QToolButton *makeSearchButton(QWidget *parent);
    // The grid over DataSource1, added below the rest: a double click runs dblClick, a
    // title click titleClick (when given).
    QTableView *addGrid(QVBoxLayout *root, const QString &name, std::function<void()> dblClick,
                        std::function<void(int)> titleClick);
    // The grid's menu (the search command captioned searchCaption on F3, a separator, OK
    // on Enter, Cancel on Esc, the last two connected) and the search panel's menu with its
    // one command on Enter, which it returns.
    QAction *makeMenus(const QString &searchCaption, const QString &panelCommandName,
                       const QString &panelCommandCaption);
    // The focus on show: the word, selected, when the search panel is in use (Tag 1);
    // the grid otherwise.
    void focusWordOrGrid();
    // The window's grid (the last one made by makeGrid).
    QTableView *grid() const { return m_grid; }

    // Attaches a context menu to a widget (the window itself included). Its actions'
    // shortcuts work while the focus is inside that widget.
    void setPopup(QWidget *widget, QMenu *menu);
    // Makes every descendant pass its keys through the menu shortcuts first.
    void watchKeys();
    bool eventFilter(QObject *watched, QEvent *event) override;

    // A button of the strip: a picture of the library (widgets/pictures.h) beside its
    // caption, as wide as they need (65 at least), after the buttons before it.
    widgets::SpeedButton *addToolButton(widgets::ToolBar *bar, const QString &name, const QString &caption,
                                        const QString &picture, const QString &hint = QString());
    // A grid as the lookups show one: read-only, whole-row selection, clickable titles.
    QTableView *makeGrid(const QString &name, QueryModel *model);
    // The grid's current row (-1 when none) and going to a row.
    static int currentRow(QTableView *grid);
    static void goToRow(QTableView *grid, int row);
    // Sizes the visible columns to their titles and first rows, within limits.
    static void fitColumns(QTableView *grid);

private:
    bool menuKey(QWidget *from, int key);

    QHash<QWidget *, QMenu *> m_popups;
    QEventLoop *m_loop = nullptr;
    QTableView *m_grid = nullptr;
    bool m_running = false;
};

// Base of the column-choice lookups: the user picks the column (ComboBox1), the comparison
// (ComboBox2) and the case mode, types the word, and the search rewrites the condition line
// of a query text built with the two markers.
class TColumnLookupForm : public TLookupForm {
    Q_OBJECT
public:
    explicit TColumnLookupForm(QWidget *parent = nullptr);

    // --- components of the search panel
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    QAction *Localizar1 = nullptr; // the search panel's menu command

protected:
    // The column list (at least columnWidth wide), the comparison list (containingFirst:
    // "Contendo" before "Iniciado" and "Finalizado") and the word, all on parent.
    void makeSearchFields(QWidget *parent, bool containingFirst, int columnWidth, int comparisonWidth);
    // The three case-mode buttons on parent, "Maiúsculas" checked, added to layout in order.
    void makeCaseModes(QWidget *parent, QBoxLayout *layout);
    CaseMode caseMode() const;

    // Replaces the query's text with the caller's statement wrapped as a derived table,
    // the two markers and, when orderField is given, its ORDER BY line. Refuses while the
    // window is open.
    void wrapStatement(const QString &SQL, const QString &orderField);
    // The query's lines with the condition line of the panel's column, comparison, word
    // and case mode, and the value the condition's parameter takes.
    struct SearchText {
        QStringList lines;
        QString value;
    };
    SearchText searchText() const;
    // Puts a search's lines into the query and binds the searched value.
    void applySearch(const SearchText &search);
    // Searches with the panel's values and reopens the grid.
    void runSearch();
    // Counts the rows a search found: one accepts at once; several leave the grid on the
    // first and stop the command silently.
    void acceptSingleRow();
    // The title-click sort: ascending by the column, keeping the condition.
    void sortByTitle(int column);
    // Shows the lookup modally; on OK the value of ResultField (1-based) of the current
    // row, the null variant otherwise or on an empty grid. The query is closed after.
    QVariant runForField(int ResultField);
};

} // namespace lookup
