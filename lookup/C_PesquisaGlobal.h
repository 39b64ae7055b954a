#pragma once
// TF_PesquisaGlobal: a lookup over a statement the caller writes whole.
//
// The caller puts its select statement into Query (with a parameter named "WordSearch"
// when the search panel is offered), sets ResultField and WordSearch and calls Open(). The
// user chooses only how the typed word matches (anywhere, at the start, at the end); the
// word reaches the statement as that parameter, upper-cased, between wildcards. Open()
// returns one column of the accepted row and keeps every column of it for GetResults().
//
// SortByColumn is the title-click sort: it rewrites the statement's text as a whole and
// toggles between ascending and descending when the same column is clicked again.
#include "lookup/LookupForm.h"

#include <QVariant>
#include <QVector>

class QAction;
class QLabel;
class QRadioButton;
class QTableView;
class QToolButton;

// Sorts the grid's query by the clicked column (ascending, or descending when the column
// was the ascending order already), keeping the statement's condition and parameters. A
// statement that no longer opens shows "Erro no filtro!", gets its previous text back and
// stops the command silently. Does nothing when the grid does not show a query.
void SortByColumn(QTableView *grid, int column);

class TF_PesquisaGlobal : public lookup::TLookupForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);

    // Shows the lookup modally. OK: the value of field ResultField (1-based) of the
    // current row, all of whose values GetResults() then returns; OK while the grid holds no
    // result (its search failed): the null variant and no results; Cancel: the null variant
    // (Results unchanged). The query is closed in every case.
    QVariant Open();
    // A column (1-based, in field order) of the row accepted last; the null variant when
    // the index is outside that row.
    QVariant GetResults(int index) const;

    // --- set by the caller
    int ResultField = 1;
    bool WordSearch = false;
    QWidget *TableForm = nullptr; // not used

    // --- handlers (OK and Cancel: see lookup::TLookupForm)
    void B_PesquisaClick();
    void Pesquisar1Click();
    void Pesquisar2Click();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(int column);

    // --- components (the shared ones: see lookup::TLookupForm)
    widgets::ToolBar *ToolBar1 = nullptr;
    widgets::ToolDivider *ToolButton1 = nullptr;
    QLabel *Label1 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QToolButton *B_Pesquisa = nullptr;
    QTableView *DBGrid1 = nullptr;
    QAction *Pesquisar2 = nullptr;

protected:
    void FormShow() override;

private:
    void setWordParameter();
    void reopen();
    QVector<QVariant> Results;
};

extern TF_PesquisaGlobal *F_PesquisaGlobal;
