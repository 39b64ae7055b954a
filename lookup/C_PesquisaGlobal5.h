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
#include <memory>

class QComboBox;
class QFrame;
class QLineEdit;
class QRadioButton;
class QTableView;
class QToolBar;
class QToolButton;
class QMenu;
class QAction;

namespace db {
class Query;
}
namespace lookup {
class QueryModel;
}

// What a lookup shows: the grid only, or the grid and the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

class TF_PesquisaGlobal5 : public lookup::TLookupForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    // Runs a lookup. ResultField and DefaultField are 1-based positions in the statement's
    // select list (a ROWID column counts although it is not offered); DefaultOperator is
    // the 1-based entry of the comparison list; OrderField the result name that orders the
    // first display (empty: the statement's own order). Returns the value of ResultField in
    // the accepted row, or the null variant (cancelled, closed, or an empty grid).
    // A statement that fails to open raises its database error.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString &OrderField = QString());

    // The comparison part of a search condition (see lookup::Predicado).
    static QString Predicado(const QString &operador, const QString &valor) {
        return lookup::Predicado(operador, valor);
    }

    // --- handlers
    void B_OKClick();
    void B_CancelaClick();
    void B_LocalizaClick();         // the search; stops silently when it finds several rows
    void DBGrid1TitleClick(int column);
    void DBGrid1DblClick();
    void OK1Click();
    void Cancela1Click();
    void Pesquisar1Click();
    void Localizar1Click();
    void Word_SearchChange();
    void QueryAfterOpen();

    // --- components
    QFrame *Panel_ToolBar = nullptr;
    QFrame *Panel_TopToolBar = nullptr;
    QToolBar *ToolBar2 = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QAction *ToolButton2 = nullptr;
    QFrame *Panel2 = nullptr;
    QToolButton *B_Localiza = nullptr;
    QToolButton *B_Tabela = nullptr;
    QFrame *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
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

// The library's instance, created hidden by the load sequence and freed by LibExit.
extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
