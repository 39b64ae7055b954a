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
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolBar;
class QToolButton;

namespace db {
class Query;
}
namespace lookup {
class QueryModel;
}

// Sorts the grid's query by the clicked column (ascending, or descending when the column
// was the ascending order already), keeping the statement's condition and parameters. A
// statement that no longer opens shows "Erro no filtro!", gets its previous text back and
// stops the command silently. Does nothing when the grid does not show a query.
void SortByColumn(QTableView *grid, int column);

class TF_PesquisaGlobal : public lookup::TLookupForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal() override;

    // Shows the lookup modally. OK: the value of field ResultField (1-based) of the
    // current row, all of whose values GetResults() then returns; Cancel: the null variant
    // (Results unchanged). The query is closed in both cases.
    QVariant Open();
    // A column (1-based, in field order) of the row accepted last; the null variant when
    // the index is outside that row.
    QVariant GetResults(int index) const;

    // --- set by the caller
    int ResultField = 1;
    bool WordSearch = false;
    QWidget *TableForm = nullptr; // not used

    // --- handlers
    void B_OKClick();
    void B_CancelaClick();
    void B_PesquisaClick();
    void Pesquisar1Click();
    void Pesquisar2Click();
    void OK1Click();
    void Cancela1Click();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(int column);

    // --- components
    QFrame *Panel_ToolBar = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QAction *ToolButton1 = nullptr;
    QToolButton *B_Tabela = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *Label1 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QToolButton *B_Pesquisa = nullptr;
    QTableView *DBGrid1 = nullptr;
    lookup::QueryModel *DataSource1 = nullptr;
    std::unique_ptr<db::Query> Query;
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *N1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Pesquisar2 = nullptr;

protected:
    void FormShow() override;

private:
    void setWordParameter();
    void reopen();
    QVector<QVariant> Results;
};

extern TF_PesquisaGlobal *F_PesquisaGlobal;
