#pragma once
// TF_PesquisaGlobal5: the single-result lookup every code field of the library opens.
//
// Open() wraps the caller's select statement as a derived table, shows its rows in a grid
// (read as the user scrolls), lets the user narrow them by a search on one column and
// re-sort them by clicking a column title, and returns the chosen row's value of one
// column, or the null variant when the user cancels. The query text is a list of lines:
//
//   SELECT * FROM (
//   <the caller's statement>
//   )                         (with the alias the engine needs)
//   /* Clausula WHERE */      (followed by the condition line of the last search)
//   /* Clausula ORDER BY */
//   ORDER BY "<OrderField>"   (only when an order field was given, or after a title click)
//
// One instance serves the whole library; the word, the case mode and the window size carry
// over from one lookup to the next.
#include "lookup/LookupForm.h"

#include <QVariant>

class QAction;
class QFrame;
class QToolButton;

// What a lookup shows: the grid only, or the grid and the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

class TF_PesquisaGlobal5 : public lookup::TColumnLookupForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);

    // Runs a lookup. ResultField and DefaultField are 1-based positions in the statement's
    // select list (a ROWID column counts although it is not offered); DefaultOperator is
    // the 1-based entry of the comparison list; OrderField the result name that orders the
    // first display (empty: the statement's own order). Returns the value of ResultField in
    // the accepted row, or the null variant (cancelled, closed, or an empty grid).
    // A statement that fails to open raises its database error.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString &OrderField = QString());

    // The comparison part of a search condition and its value (see lookup::Predicado).
    static lookup::Comparison Predicado(const QString &operador, const QString &valor) {
        return lookup::Predicado(operador, valor);
    }

    // --- handlers (OK and Cancel: see lookup::TLookupForm)
    void B_LocalizaClick(); // the search; stops silently when it finds several rows
    void DBGrid1TitleClick(int column);
    void DBGrid1DblClick();
    void Pesquisar1Click();
    void Localizar1Click();
    void Word_SearchChange();
    void QueryAfterOpen();

    // --- components (the shared ones: see lookup::TColumnLookupForm)
    QWidget *Panel_TopToolBar = nullptr;
    widgets::ToolBar *ToolBar2 = nullptr;
    widgets::Bevel *Bevel_Panel = nullptr;
    widgets::ToolDivider *ToolButton2 = nullptr;
    QWidget *Panel2 = nullptr;
    widgets::SpeedButton *B_Localiza = nullptr;
    QTableView *DBGrid1 = nullptr;

protected:
    void FormShow() override;
    void openQuery() override;
};

// The library's instance, created hidden by the load sequence and freed by LibExit.
extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
