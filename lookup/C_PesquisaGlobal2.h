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
#include <memory>

class QAction;
class QComboBox;
class QFrame;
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

class TF_PesquisaGlobal2 : public lookup::TLookupForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal2() override;

    // Runs a lookup; the arguments mean what they mean for TF_PesquisaGlobal5::Open, with
    // DefaultOperator counted in this window's list (1 "Contendo", 2 "Iniciado", ...).
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style);

    // Declared for the callers, not used by the window.
    int ResultField = 0;
    bool WordSearch = false;
    QWidget *TableForm = nullptr;

    // --- handlers
    void B_OKClick();
    void B_CancelaClick();
    void B_PesquisaClick(); // the search, without the row count
    void Pesquisar1Click();
    void Localizar1Click();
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
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QToolButton *B_Pesquisa = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    QTableView *DBGrid1 = nullptr;
    lookup::QueryModel *DataSource1 = nullptr;
    std::unique_ptr<db::Query> Query;
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *N1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Localizar1 = nullptr;

protected:
    void FormShow() override;

private:
    void openQuery();
    lookup::CaseMode caseMode() const;
};

extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;
