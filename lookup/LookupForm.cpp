/*
 * Runs modal lookup windows in which a query's rows fill a grid and the user picks one. The base
 * form owns the query, the model over it and the modal loop, and its builder methods assemble the
 * strip, grid and menus. The column-choice form adds a search that works by rewriting the query's
 * lines: wrapStatement lays down the statement with its markers, searchText and sortByTitle change
 * the lines, and openQuery reopens the result. The builders have to run before the handlers, which
 * use the controls and the grid pointer they leave in shared fields. OK, cancel and forced closing
 * all end in done, whose result ShowModal returns.
 */
#include "lookup/LookupForm.h"

#include "common/errors.h"
#include "common/guard.h"
#include "common/variant.h"
#include "common/windowfont.h"
#include "database/database.h"
#include "database/query.h"
#include "lookup/QueryModel.h"
#include "widgets/celltips.h"
#include "widgets/pictures.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace lookup {

namespace {
// The grid's row indicator: a small triangle beside the current row.
class IndicatorHeader : public QHeaderView {
public:
    explicit IndicatorHeader(QTableView *grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid) {}

protected:
    // The section as the style draws it, and the triangle beside the current row.
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override {
        // Painting runs inside Qt's event delivery, which exceptions must not pass through, so the
        // drawing goes through the library's guard. The cast is there because paintSection is
        // const.
        app::guardLater(const_cast<IndicatorHeader *>(this), [&] { paintIndicator(painter, rect, logicalIndex); });
    }

private:
    void paintIndicator(QPainter *painter, const QRect &rect, int logicalIndex) const {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        // Without a current index, row() is -1 and matches no section, so no triangle is drawn.
        if (m_grid->currentIndex().row() != logicalIndex)
            return;
        // The painter belongs to the header and serves its other sections too, so the clip, pen
        // and brush set here must be undone by restore.
        painter->save();
        painter->setClipRect(rect); // the style leaves an empty clip behind
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::black);
        const QPointF c = QRectF(rect).center();
        // A triangle 5 wide and 9 high pointing right. In a section 14 by 20 at the origin the
        // centre is (7, 10), giving the points (4.5, 5.5), (9.5, 10) and (4.5, 14.5).
        const QPointF arrow[3] = {{c.x() - 2.5, c.y() - 4.5}, {c.x() + 2.5, c.y()}, {c.x() - 2.5, c.y() + 4.5}};
        painter->drawPolygon(arrow, 3);
        painter->restore();
    }

    QTableView *m_grid;
};
} // namespace

// Qt keeps override cursors on a stack, so nested instances work. The destructor pops this one's
// entry even when an exception ends the scope.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

// --- the window -----------------------------------------------------------------------------

TLookupForm::TLookupForm(QWidget *parent)
    : QDialog(parent), Query(std::make_unique<db::Query>(QStringLiteral("Data_Base"))) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    // The window font of the library, set before any control exists (the grid's rows are
    // sized from it).
    app::useWindowFont(this);
    // The model works on the form's own query through a plain pointer, while the form owns the
    // model as a child object.
    DataSource1 = new QueryModel(Query.get(), this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
}

TLookupForm::~TLookupForm() {
    if (m_loop)
        m_loop->exit();
    // Child objects are deleted after the members, so the grid and the model outlive Query.
    // Detaching the model first keeps the grid from asking for rows of a query that is gone.
    if (m_grid)
        m_grid->setModel(nullptr);
    // An exception leaving a destructor would terminate the program, so a failing close is
    // dropped.
    try {
        Query->close();
    } catch (...) {
    }
}

// Shows the window and blocks in a nested event loop until done ends it, then returns the dialog
// code. One run at a time: a second call during a run throws, since m_loop can hold one loop.
int TLookupForm::ShowModal() {
    if (m_running)
        throw app::Error(QStringLiteral("A pesquisa já está aberta."));
    m_running = true;
    // Clears m_running on every way out, exceptions included; otherwise the form would refuse to
    // open again.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_running};
    // Preset, so that a way out which doesn't pass through done reports a cancel instead of the
    // code of an earlier run.
    setResult(QDialog::Rejected);
    if (app::releasing()) // the library is going away: cancelled without being shown
        return result();
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    app::guard(this, [this] { FormShow(); });
    // FormShow may already have closed the window, for instance by accepting a row through
    // B_OKClick. Then the signal and the loop are skipped and the result set by done is returned.
    if (isVisible())
        emit shownModal();
    // Asked again because a receiver of shownModal can close the window as well; entering the loop
    // then would wait for a done that has already happened.
    if (isVisible()) {
        // The loop lives on this stack only: it is forgotten on every way out, an exception
        // that escaped it from code outside the library's guard included (the window is
        // then closed as cancelled and the exception goes on to the caller).
        QEventLoop loop;
        struct Forget {
            QEventLoop *&slot;
            ~Forget() { slot = nullptr; }
        } forget{m_loop};
        m_loop = &loop;
        // Carries a callback that closes the window as cancelled. Being declared last, it is
        // destroyed before the loop and its pointer go.
        const app::ModalRun run([this] { done(QDialog::Rejected); });
        try {
            loop.exec(QEventLoop::DialogExec);
        } catch (...) {
            // Cleared before done, which would otherwise call exit on a loop that has already been
            // left.
            m_loop = nullptr;
            done(QDialog::Rejected);
            throw;
        }
    }
    return result();
}

// Closes the window and ends its modal loop, if one runs.
void TLookupForm::done(int r) {
    // QDialog::done stores the code and hides the window before the loop is released, so ShowModal
    // reads the final result. m_loop is null when the window closes during FormShow, as the loop
    // doesn't exist yet.
    app::guard(this, [&] {
        QDialog::done(r);
        if (m_loop)
            m_loop->exit();
    });
}

// Reads up to the given number of rows, or all of them when the number is negative. On failure the
// model is closed before the exception goes on, so no partly read result stays in the grid.
void TLookupForm::fetchRows(int rows) {
    try {
        if (rows < 0)
            DataSource1->fetchAll();
        else
            DataSource1->fetchTo(rows);
    } catch (...) {
        DataSource1->close();
        throw;
    }
}

void TLookupForm::B_OKClick() { done(QDialog::Accepted); }
void TLookupForm::B_CancelaClick() { done(QDialog::Rejected); }
void TLookupForm::OK1Click() { B_OKClick(); }
void TLookupForm::Cancela1Click() { B_CancelaClick(); }

// A failure after the query opened (reading the first screen of rows) closes it again, so
// that the grid shows no rows of a result it could not read.
void TLookupForm::openQuery() {
    DataSource1->open();
    try {
        // Measuring the columns reads the first rows, so this is where a fetch can fail after a
        // successful open.
        fitColumns(m_grid);
    } catch (...) {
        DataSource1->close();
        throw;
    }
    // Does nothing on an empty result, which leaves the grid without a current row.
    goToRow(m_grid, 0);
}

// Starts the window: the root layout, the strip with OK and Cancela, and the divider after them.
// topPanel and bevel may be null, but toolBar and separator are written unconditionally. The
// caller adds the remaining parts to the returned layout, and later strip tools follow in the
// order they are appended.
QVBoxLayout *TLookupForm::beginWindow(const QString &name, const QString &toolBarName, const QString &separatorName,
                                      widgets::ToolBar **toolBar, widgets::ToolDivider **separator, QWidget **topPanel,
                                      widgets::Bevel **bevel) {
    setObjectName(name);
    setWindowTitle(QStringLiteral("Pesquisa "));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    const widgets::ToolBarStrip strip = widgets::buildToolBarStrip(this, toolBarName);
    Panel_ToolBar = strip.Panel_ToolBar;
    if (topPanel)
        *topPanel = strip.Panel_TopToolBar;
    if (bevel)
        *bevel = strip.Bevel_Panel;
    widgets::ToolBar *bar = strip.ToolBar1;
    B_OK = addToolButton(bar, QStringLiteral("B_OK"), QStringLiteral("&OK"), QStringLiteral("ok"));
    B_Cancela = addToolButton(bar, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QStringLiteral("cancela"));
    auto *divider = new widgets::ToolDivider(separatorName, bar);
    bar->append(divider);
    handle(B_OK, &QToolButton::clicked, [this] { B_OKClick(); });
    handle(B_Cancela, &QToolButton::clicked, [this] { B_CancelaClick(); });
    *toolBar = bar;
    *separator = divider;
    return root;
}

// The hidden Table button closes the strip.
void TLookupForm::endToolStrip(widgets::ToolBar *bar) {
    B_Tabela = addToolButton(bar, QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), QStringLiteral("tabela"));
    B_Tabela->hide();
}

// A one-pixel white panel, then the find button, disabled until a word is typed.
widgets::SpeedButton *TLookupForm::addFindTool(widgets::ToolBar *bar, QWidget **panel) {
    QWidget *spacer = widgets::makePanel(QStringLiteral("Panel2"), Qt::white, bar);
    spacer->setFixedSize(1, 26);
    bar->append(spacer);
    *panel = spacer;
    widgets::SpeedButton *find = addToolButton(bar, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                               QStringLiteral("localiza"), QStringLiteral("Localiza um registro"));
    find->setEnabled(false);
    return find;
}

QFrame *TLookupForm::makeSearchPanel(int height) {
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(height);
    return Panel1;
}

QToolButton *TLookupForm::makeSearchButton(QWidget *parent) {
    auto *b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("B_Pesquisa"));
    b->setText(QStringLiteral("&Pesquisar"));
    b->setIcon(widgets::picture(QStringLiteral("localiza")));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A click leaves the keyboard focus where it was, in the search word or the grid.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Adds the grid with stretch 1, so it takes the height the other parts leave. An empty titleClick
// leaves the column titles without an action.
QTableView *TLookupForm::addGrid(QVBoxLayout *root, const QString &name, std::function<void()> dblClick,
                                 std::function<void(int)> titleClick) {
    QTableView *g = makeGrid(name, DataSource1);
    root->addWidget(g, 1);
    handle(g, &QTableView::doubleClicked, std::move(dblClick));
    if (titleClick) {
        connect(
            g->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, titleClick = std::move(titleClick)](int column) { app::guard(this, [&] { titleClick(column); }); });
    }
    return g;
}

// Builds both shortcut menus and returns the panel's command unconnected, for the caller to wire;
// Pesquisar1 is not connected here either. Return stands in both menus, and menuKey decides
// between them by where the focus is: the nearest menu going up from the control wins.
QAction *TLookupForm::makeMenus(const QString &searchCaption, const QString &panelCommandName,
                                const QString &panelCommandCaption) {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    app::useWindowFont(PopupMenu1);
    Pesquisar1 = PopupMenu1->addAction(searchCaption);
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
    OK1->setObjectName(QStringLiteral("OK1"));
    OK1->setShortcut(QKeySequence(Qt::Key_Return));
    Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    app::useWindowFont(PopupMenu2);
    QAction *command = PopupMenu2->addAction(panelCommandCaption);
    command->setObjectName(panelCommandName);
    command->setShortcut(QKeySequence(Qt::Key_Return));
    handle(OK1, &QAction::triggered, [this] { OK1Click(); });
    handle(Cancela1, &QAction::triggered, [this] { Cancela1Click(); });
    return command;
}

void TLookupForm::focusWordOrGrid() {
    // Tag 1 puts the focus in the search word with its text selected, so typing replaces it; other
    // values go to the grid.
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        m_grid->setFocus();
    }
}

// Registers the menu for two uses: the right click handled here and the shortcut search in
// menuKey, which reads m_popups.
void TLookupForm::setPopup(QWidget *widget, QMenu *menu) {
    m_popups.insert(widget, menu);
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, this, [widget, menu](const QPoint &pos) {
        // A scroll area reports the position relative to its viewport. Mapping it from the widget
        // itself would shift the menu by the size of the headers.
        QWidget *origin = widget;
        if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
            origin = area->viewport();
        menu->popup(origin->mapToGlobal(pos));
    });
}

// Call it once the window is complete: controls created later don't get the filter, and their keys
// would bypass the menus.
void TLookupForm::watchKeys() {
    installEventFilter(this);
    const auto children = findChildren<QWidget *>();
    for (QWidget *w : children)
        w->installEventFilter(this);
}

// A key the focused control's menu (or a parent's, or the window's) has as a shortcut runs
// that command instead of reaching the control.
bool TLookupForm::menuKey(QWidget *from, int key) {
    for (QWidget *w = from; w; w = w->parentWidget()) {
        if (QMenu *menu = m_popups.value(w)) {
            const auto actions = menu->actions();
            for (QAction *a : actions) {
                // A disabled command doesn't consume its key; the search goes on and the key may
                // still reach the control.
                if (!a->isEnabled() || a->isSeparator())
                    continue;
                for (const QKeySequence &s : a->shortcuts()) {
                    // Key and modifiers are compared as one number, so F3 matches a plain F3 but
                    // not Shift+F3. Shortcuts of several strokes are passed over.
                    if (s.count() == 1 && s[0].toCombined() == key) {
                        a->trigger();
                        return true;
                    }
                }
            }
        }
        // Stops at this window; its parent widget may belong to another window, whose menus have
        // no say here.
        if (w == this)
            break;
    }
    return false;
}

bool TLookupForm::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        bool handled = false;
        app::guard(this, [&] {
            auto *w = qobject_cast<QWidget *>(watched);
            // The menus are child widgets and carry the filter too, but each is a window of its
            // own, so keys pressed in an open menu are left to it.
            if (w && w->window() == this) {
                auto *ke = static_cast<QKeyEvent *>(event);
                // Keypad Enter arrives as Key_Enter with the keypad modifier. It is turned into
                // Key_Return and the mask below drops that modifier, so it matches the same
                // shortcuts as the main key.
                int k = ke->key() == Qt::Key_Enter ? int(Qt::Key_Return) : ke->key();
                k |= int(ke->modifiers() &
                         (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
                handled = menuKey(w, k);
            }
        });
        // Returning true consumes the event, so the focused control doesn't act on the same key.
        if (handled)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// A strip button: picture and caption, 26 high, as wide as they need.
widgets::SpeedButton *TLookupForm::addToolButton(widgets::ToolBar *bar, const QString &name, const QString &caption,
                                                 const QString &picture, const QString &hint) {
    auto *b = new widgets::SpeedButton(name, bar);
    b->setText(caption);
    b->setPicture(widgets::picture(picture));
    b->setFixedHeight(26);
    // Measured after caption and picture are set, since both count towards the width.
    b->fitWidth();
    if (!hint.isEmpty())
        b->setToolTip(hint);
    bar->append(b);
    return b;
}

QTableView *TLookupForm::makeGrid(const QString &name, QueryModel *model) {
    auto *grid = new QTableView(this);
    grid->setObjectName(name);
    // Replaced before anything else is set on the vertical header, so that the settings below
    // apply to this one.
    grid->setVerticalHeader(new IndicatorHeader(grid));
    grid->setModel(model);
    widgets::showCutCellToolTips(grid); // a value wider than its column shows whole under the mouse
    // Connected after setModel, which gives the view a new selection model. The whole header is
    // repainted because the triangle must vanish from the old row as well as appear on the new
    // one.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
            [grid] { grid->verticalHeader()->viewport()->update(); });
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next control instead of from cell to cell.
    grid->setTabKeyNavigation(false);
    grid->setWordWrap(false);
    grid->setCornerButtonEnabled(false);
    // Row heights follow the font: a font height of 16 gives rows of 22 with a minimum of 20. The
    // window font must therefore be in place before the grid is made.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->verticalHeader()->setMinimumSectionSize(grid->fontMetrics().height() + 4);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setFixedWidth(14); // the row indicator
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->horizontalHeader()->setMinimumSectionSize(30);
    // The base methods openQuery and focusWordOrGrid, and the destructor, work on this grid; a
    // second call would redirect them to the newer one.
    m_grid = grid;
    return grid;
}

int TLookupForm::currentRow(QTableView *grid) {
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Makes the row current, selects it whole and scrolls to it. A row outside the model is ignored,
// which covers an empty result.
void TLookupForm::goToRow(QTableView *grid, int row) {
    QAbstractItemModel *m = grid->model();
    if (!m || row < 0 || row >= m->rowCount())
        return;
    int col = 0;
    // Looks for the first visible column, because the view doesn't scroll to a hidden cell. If all
    // are hidden, the last one is taken.
    while (col < m->columnCount() - 1 && grid->isColumnHidden(col))
        ++col;
    const QModelIndex i = m->index(row, col);
    grid->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid->scrollTo(i);
}

// Sizes each visible column to the wider of its title plus 24 and its widest value plus 14, within
// 40 to 320. A title of 50 and a widest value of 100 give 74 against 114, so 114; a value of 500
// gives 514, cut to 320.
void TLookupForm::fitColumns(QTableView *grid) {
    QAbstractItemModel *m = grid->model();
    if (!m)
        return;
    if (auto *qm = qobject_cast<QueryModel *>(m))
        qm->fetchTo(60); // the first screen, no more
    const QFontMetrics fm = grid->fontMetrics();
    // The model may already hold more rows than the first screen; the limit keeps the measuring
    // short.
    const int rows = qMin(m->rowCount(), 60);
    for (int c = 0; c < m->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        int w = fm.horizontalAdvance(m->headerData(c, Qt::Horizontal).toString()) + 24;
        for (int r = 0; r < rows; ++r)
            w = qMax(w, fm.horizontalAdvance(m->index(r, c).data().toString()) + 14);
        grid->setColumnWidth(c, qBound(40, w, 320));
    }
}

// --- the column-choice lookups -------------------------------------------------------------

TColumnLookupForm::TColumnLookupForm(QWidget *parent) : TLookupForm(parent) {}

// Creates the three search controls; ComboBox1 stays empty for the caller to fill. containingFirst
// changes the order of the first three comparisons and so the initial one: entry 1 is Contendo or
// Iniciado, while entry 4 is = either way. searchText passes on the entry's text, not its
// position, so the captions are part of the search logic.
void TColumnLookupForm::makeSearchFields(QWidget *parent, bool containingFirst, int columnWidth, int comparisonWidth) {
    ComboBox1 = new QComboBox(parent);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(columnWidth);
    ComboBox2 = new QComboBox(parent);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    const QStringList like =
        containingFirst
            ? QStringList{QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado")}
            : QStringList{QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo")};
    ComboBox2->addItems(like + QStringList{QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
                                           QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")});
    ComboBox2->setFixedWidth(comparisonWidth);
    Word_Search = new QLineEdit(parent);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
}

// Qt makes radio buttons with the same parent exclusive, so the parent shouldn't hold another
// group of them. Exactly one mode is on from the start, which caseMode relies on.
void TColumnLookupForm::makeCaseModes(QWidget *parent, QBoxLayout *layout) {
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), parent);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), parent);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), parent);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    layout->addWidget(RadioMaiuscula);
    layout->addWidget(RadioMinuscula);
    layout->addWidget(RadioIdentico);
}

CaseMode TColumnLookupForm::caseMode() const {
    if (RadioMaiuscula->isChecked())
        return CaseMode::Upper;
    if (RadioMinuscula->isChecked())
        return CaseMode::Lower;
    return CaseMode::Exact;
}

// Puts the caller's statement into a derived table, so that a condition and an order can be added
// outside it whatever it contains. The lines become the opening select, the statement, the closing
// bracket, the two markers and, if orderField isn't blank, an ORDER BY. The query is left closed.
void TColumnLookupForm::wrapStatement(const QString &SQL, const QString &orderField) {
    // Checked before anything is touched, so a refused call leaves the open lookup's query as it
    // was.
    if (isRunning())
        throw app::Error(QStringLiteral("A pesquisa já está aberta."));
    DataSource1->close();
    Query->clearSql();
    // Empty when the dialect wants no name after the closing bracket.
    const QString alias = Query->database().dialect().derivedTableAlias();
    QStringList lines{QStringLiteral("SELECT * FROM ("), SQL,
                      alias.isEmpty() ? QStringLiteral(")") : QStringLiteral(") ") + alias, kWhereMarker, kOrderMarker};
    if (!orderField.trimmed().isEmpty())
        lines << QStringLiteral("ORDER BY ") + db::Dialect::quoteIdentifier(orderField.trimmed());
    Query->setSql(lines);
}

// Works out the new lines and the search value without touching the query, so a failure here
// leaves the current statement in place. The value travels beside the text and is bound as a
// parameter in applySearch.
TColumnLookupForm::SearchText TColumnLookupForm::searchText() const {
    const SearchCondition condition = searchLine(Query->database().dialect(), ComboBox1->currentText(),
                                                 ComboBox2->currentText(), Word_Search->text(), caseMode());
    SearchText search{Query->sql(), condition.value};
    replaceCondition(search.lines, condition.line);
    return search;
}

void TColumnLookupForm::applySearch(const SearchText &search) {
    Query->setSql(search.lines);
    // Set after the text, because the parameter belongs to the statement that names it.
    Query->param(kSearchParam).setString(search.value);
}

void TColumnLookupForm::runSearch() {
    WaitCursor wait;
    applySearch(searchText());
    // A virtual call: a derived form's version runs, for instance to lay out its columns again.
    openQuery();
}

// Accepts the window by itself when the result has exactly one row. Two rows are enough to tell
// one from several, so the rest isn't read. With none, nothing happens; with more, the first
// becomes current and the choice stays with the user.
void TColumnLookupForm::acceptSingleRow() {
    fetchRows(2);
    const int rows = DataSource1->fetchedRows();
    if (rows >= 2) {
        goToRow(grid(), 0);
        app::abortSilently();
    }
    if (rows == 1)
        B_OKClick();
}

// Sorts by the field behind the clicked title. Columns without a field, such as a drawn one, give
// a negative number and are ignored.
void TColumnLookupForm::sortByTitle(int column) {
    const int field = DataSource1->fieldOfColumn(column);
    if (field < 0)
        return;
    WaitCursor wait;
    // Starts from the lines in force, so a search condition already in them remains in the
    // statement.
    QStringList lines = Query->sql();
    replaceOrder(lines, Query->fieldInfos().at(field).name);
    Query->setSql(lines);
    openQuery();
}

// Runs the window and returns one field of the chosen row. ResultField counts from 1, so 1 reads
// field 0. The result is null on cancel, without a current row or with the query closed; a number
// outside the fields throws, but not before a row was accepted.
QVariant TColumnLookupForm::runForField(int ResultField) {
    QVariant result = app::nullVariant();
    try {
        if (ShowModal() == QDialog::Accepted) {
            const int row = currentRow(grid());
            if (row >= 0 && Query->isOpen()) {
                if (ResultField < 1 || ResultField > Query->fieldCount())
                    throw app::Error(QStringLiteral("Campo de resultado inexistente: %1").arg(ResultField));
                result = DataSource1->value(row, ResultField - 1);
            }
        }
    } catch (...) {
        // Both ways out close the model, so the query doesn't stay open between lookups; the value
        // has been read by then.
        DataSource1->close();
        throw;
    }
    DataSource1->close();
    return result;
}

} // namespace lookup
