#pragma once
// What the lookup dialogs share: the modal run, context menus whose shortcuts work like a
// menu's (the focused control's menu first, then its parents', then the window's), the
// white toolbar strip, the wait cursor, and the assembly of a search condition.
#include "database/dialect.h"

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QStringList>

class QAction;
class QEventLoop;
class QFrame;
class QMenu;
class QTableView;
class QToolBar;
class QToolButton;

namespace lookup {

class QueryModel;

// How the typed word and the column are compared.
enum class CaseMode { Upper, Lower, Exact };

// The two marker lines through which searches and sorts find their place in a query text.
inline const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString kOrderMarker = QStringLiteral("/* Clausula ORDER BY */");

// The comparison part of a search condition: the word trimmed and written as a string
// literal (quotes doubled), after LIKE with the wildcards of "Contendo", "Iniciado" and
// "Finalizado", or after any other operator as given.
QString Predicado(const QString &operador, const QString &valor);

// The condition line "WHERE <column expression> <comparison>" of a search on a column of
// the wrapped statement (its result name, quoted). Upper and lower modes convert the word
// with full Unicode case mapping and the column with the dialect's case function, so
// accented letters match on every engine. A LIKE comparison in the exact mode stays case
// sensitive on every engine.
QString searchLine(const db::Dialect &dialect, const QString &column, const QString &operador,
                   const QString &word, CaseMode mode);

// Replaces the condition of a query text (lines): removes the WHERE marker and the lines
// up to the ORDER BY marker, then inserts the WHERE marker and the condition line there.
void replaceCondition(QStringList &lines, const QString &condition);

// Replaces the order of a query text: every line from the last ORDER BY marker on goes,
// then the marker and "ORDER BY <column>" (quoted) are added.
void replaceOrder(QStringList &lines, const QString &column);

// The index of the last line that contains text, 0 when none does.
int lastLineWith(const QStringList &lines, const QString &text);

// Shows the SQL-wait cursor while it lives.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Base of the lookup windows.
class TLookupForm : public QDialog {
    Q_OBJECT
public:
    explicit TLookupForm(QWidget *parent = nullptr);
    ~TLookupForm() override;

    // Shows the window modally: FormShow runs once it is visible, then the window's own
    // loop runs until it closes (unless FormShow closed it already). Returns Accepted
    // (OK) or Rejected.
    int ShowModal();
    bool isRunning() const { return m_running; }

    void done(int r) override;

    // The window's Tag (1: the search panel is in use).
    int Tag = 0;

signals:
    // The window is shown and its FormShow has run (tests drive the dialog from here).
    void shownModal();

protected:
    virtual void FormShow() {}

    // Attaches a context menu to a widget (the window itself included). Its actions'
    // shortcuts work while the focus is inside that widget.
    void setPopup(QWidget *widget, QMenu *menu);
    // Makes every descendant pass its keys through the menu shortcuts first.
    void watchKeys();
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The white strip at the top: a 5-pixel top panel, the tool bar, a bottom line.
    QFrame *makeToolStrip(const QString &toolBarName, QToolBar **toolBar, QFrame **topPanel,
                          QFrame **bevel);
    QToolButton *addToolButton(QToolBar *bar, const QString &name, const QString &caption,
                               const QIcon &icon, const QString &hint = QString());
    // A grid as the lookups show one: read-only, whole-row selection, clickable titles.
    QTableView *makeGrid(const QString &name, QueryModel *model);
    // The grid's current row (-1 when none) and going to a row.
    static int currentRow(QTableView *grid);
    static void goToRow(QTableView *grid, int row);
    // Sizes the visible columns to their titles and first rows, within limits.
    static void fitColumns(QTableView *grid);
    // Shows or hides a button of a tool bar.
    static void setToolVisible(QToolButton *button, bool visible);

    // Icons of the tool buttons, drawn by the program.
    enum class Glyph { Ok, Cancel, Find, Table, CheckAll, UncheckAll, Invert };
    static QIcon glyph(Glyph g);

private:
    bool menuKey(QWidget *from, int key);

    QHash<QWidget *, QMenu *> m_popups;
    QEventLoop *m_loop = nullptr;
    bool m_running = false;
};

} // namespace lookup
