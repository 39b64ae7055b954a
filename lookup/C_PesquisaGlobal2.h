#pragma once
// TF_PesquisaGlobal2: the column-choice lookup in its earlier form.
//
// As TF_PesquisaGlobal5, with these differences: no initial order (the query text ends
// with the two marker lines), the ROWID column is shown and offered like any other, the
// comparison list starts with "Contendo", and a search that finds one row does not close
// the window. The word, the case mode and the selections carry over between lookups.
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/LookupForm.h"

#include <QVariant>

class QAction;
class QTableView;
class QToolButton;

class TF_PesquisaGlobal2 : public lookup::TColumnLookupForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);

    // Runs a lookup; the arguments mean what they mean for TF_PesquisaGlobal5::Open, with
    // DefaultOperator counted in this window's list (1 "Contendo", 2 "Iniciado", ...).
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    // Declared for the callers, not used by the window.
    int ResultField = 0;
    bool WordSearch = false;
    QWidget *TableForm = nullptr;

    // --- handlers (OK and Cancel: see lookup::TLookupForm)
    void B_PesquisaClick(); // the search, without the row count
    void Pesquisar1Click();
    void Localizar1Click();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(int column);

    // --- components (the shared ones: see lookup::TColumnLookupForm)
    widgets::ToolBar *ToolBar1 = nullptr;
    widgets::ToolDivider *ToolButton1 = nullptr;
    QToolButton *B_Pesquisa = nullptr;
    QTableView *DBGrid1 = nullptr;

protected:
    void FormShow() override;
};

extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;
