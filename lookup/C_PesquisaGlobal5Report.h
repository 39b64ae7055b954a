#pragma once
// TF_PesquisaGlobal5Report: the lookup of report filters, with an optional multiple
// selection and an optional active/inactive filter.
//
// The caller fills parametrosPesquisa (at least Sql) and calls Open(). In multiple-
// selection mode the statement's first column is the selection flag SEL (0 or 1); an
// active-flag column, if any, is its last column (1 active, 0 inactive). The grid has
// eleven fixed columns: 0 the SEL check box, 1 to 9 the statement's data columns, 10 the
// hidden active flag used to paint inactive rows red. Selections live only in the query's
// local cache; nothing is written to the database.
//
// The parameters go back to their defaults after every lookup (ResetParameters), so a
// caller sets what it needs before every Open().
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/LookupForm.h"

#include <QStringList>
#include <QVariant>
#include <optional>

class QAction;
class QCheckBox;
class QFrame;
class QTableView;
class QToolButton;

// How a caller configures the dialog.
struct TParametrosPesquisa {
    QString Sql;                  // the caller's select statement
    QVariant ResultField;         // multiple selection: 0-based field collected per row
    QVariant DefaultField;        // 1-based entry of the search column list
    QVariant DefaultOperator;     // 1-based entry of the comparison list
    QString nomeCampoAtivo;       // active-flag column (upper case); empty: detect it
    pgStyle Style = pgWordSearch; // not consulted
    bool utilizaMultiplasSelecao = false;
    bool EscondeCheckAtivoInativo = false; // hide the state boxes (their filter stays)
};

class TF_PesquisaGlobal5Report : public lookup::TColumnLookupForm {
    Q_OBJECT
public:
    // Fixed grid positions.
    enum { grdColunSelecionado = 0, grdAtivo = 10, kGridColumns = 11 };

    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);

    TParametrosPesquisa parametrosPesquisa;
    void ResetParameters();

    // Runs a lookup with parametrosPesquisa. No list (std::nullopt) when cancelled or on
    // any failure (which goes to the library's error handling, so the user is told once;
    // the parameters are reset). On OK: single mode, every
    // column of the current row; multiple selection with exactly one row, that whole row
    // (SEL included); otherwise the ResultField value of every row whose SEL is 1, in row
    // order. Values as text, null as "".
    std::optional<QStringList> Open();

    // Sets the query's lines to the wrapped statement and the two markers; opens it.
    void BuildQuery(bool open = true);

    // --- handlers (OK and Cancel: see lookup::TLookupForm)
    void B_LocalizaClick();
    void Pesquisar1Click();
    void Localizar1Click();
    void Word_SearchChange();
    void chkAtivosClick();
    void chkInativosClick();
    void cxGrid1DBTableView1DblClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

    void done(int r) override; // closing other than by OK resets the parameters

    // --- components (the shared ones: see lookup::TColumnLookupForm)
    widgets::ToolBar *ToolBar2 = nullptr;
    widgets::ToolDivider *ToolButton2 = nullptr;
    QWidget *Panel2 = nullptr;
    widgets::SpeedButton *B_Localiza = nullptr;
    QFrame *Panel3 = nullptr;
    QFrame *Panel4 = nullptr;
    QFrame *Panel5 = nullptr;
    QFrame *pnlAtivo = nullptr;
    QCheckBox *chkAtivos = nullptr;
    QCheckBox *chkInativos = nullptr;
    QTableView *cxGrid1 = nullptr;
    QFrame *pnlMultiplasSelecao = nullptr;
    QToolButton *b_SelecionarTodos = nullptr;
    QToolButton *b_DesmarcarTodos = nullptr;
    QToolButton *b_InverterSelecao = nullptr;

protected:
    void FormShow() override;
    void openQuery() override;

private:
    void layOutColumns();            // the column layout of m_columns, columns fitted to the rows
    void setAllSelections(int mode); // 1 all, 0 none, -1 invert
    QColor rowColour(int row) const;
    int m_selField = -1; // field index of SEL (multiple selection)
    // Column layout decided by Open, re-applied after every opening of the query (a reset
    // grid forgets hidden columns and widths).
    struct Columns {
        bool visible[kGridColumns] = {};
        bool fit = false;
    } m_columns;
};

extern TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report;
