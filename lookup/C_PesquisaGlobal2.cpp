/*
 * Shows a statement's result in a grid and lets the user search one chosen column and sort by
 * title, relying on the shared column-lookup base. Open() wraps and opens the statement first,
 * sets up the search panel from its fields and then runs the window through runForField(). The
 * search and the sort go through runSearch() and sortByTitle() of that base; the button, the menus
 * and the double click lead to the same few handlers.
 */
#include "lookup/C_PesquisaGlobal2.h"

#include "database/query.h"
#include "lookup/QueryModel.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;

// Builds the window hidden: tool strip, search panel (fields above, case modes in a row
// under them), grid and the two context menus.
TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent) : TColumnLookupForm(parent) {
    QVBoxLayout *root = beginWindow(QStringLiteral("F_PesquisaGlobal2"), QStringLiteral("ToolBar1"),
                                    QStringLiteral("ToolButton1"), &ToolBar1, &ToolButton1);
    endToolStrip(ToolBar1);

    makeSearchPanel(51);
    auto *g = new QGridLayout(Panel1);
    g->setContentsMargins(6, 4, 6, 2);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(1);
    // Has to run before the addWidget() calls, which place the controls it creates.
    makeSearchFields(Panel1, true, 170, 96);
    B_Pesquisa = makeSearchButton(Panel1);
    g->addWidget(ComboBox1, 0, 0);
    g->addWidget(ComboBox2, 0, 1);
    g->addWidget(Word_Search, 0, 2);
    g->addWidget(B_Pesquisa, 0, 3);
    auto *radios = new QHBoxLayout;
    radios->setSpacing(14);
    makeCaseModes(Panel1, radios);
    radios->addStretch(1);
    g->addLayout(radios, 1, 0, 1, 4);
    g->setColumnStretch(2, 1);
    root->addWidget(Panel1);

    DBGrid1 = addGrid(
        root, QStringLiteral("DBGrid1"), [this] { DBGrid1DblClick(); },
        [this](int column) { DBGrid1TitleClick(column); });

    Localizar1 = makeMenus(QStringLiteral("&Pesquisar"), QStringLiteral("Localizar1"), QStringLiteral("&Localizar"));
    setPopup(this, PopupMenu1);
    setPopup(DBGrid1, PopupMenu1);
    setPopup(Panel1, PopupMenu2);

    handle(B_Pesquisa, &QToolButton::clicked, [this] { B_PesquisaClick(); });
    handle(Pesquisar1, &QAction::triggered, [this] { Pesquisar1Click(); });
    handle(Localizar1, &QAction::triggered, [this] { Localizar1Click(); });

    resize(705, 440);
    watchKeys();
}

QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style) {
    // The query must be open before the list of columns is filled, because the names come from it.
    // An error in either step leaves before the panel changes.
    wrapStatement(SQL, QString());
    openQuery();

    const bool search = Style == pgWordSearch;
    B_Pesquisa->setVisible(search);
    Panel1->setVisible(search);
    Pesquisar1->setEnabled(search);
    if (search) {
        // Emptied first, since the same window can serve several lookups and addItems() appends.
        ComboBox1->clear();
        ComboBox1->addItems(Query->fieldNames());
        // Both defaults count from 1 and the boxes from 0: DefaultField 2 selects entry 1, and 0
        // becomes -1, which Qt takes as no selection.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }
    return runForField(ResultField);
}

void TF_PesquisaGlobal2::FormShow() {
    if (Panel1->isVisible() && Word_Search->isEnabled())
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

// The search of the column-choice lookup: the grid shows what it finds, whatever the count.
void TF_PesquisaGlobal2::B_PesquisaClick() { runSearch(); }

void TF_PesquisaGlobal2::DBGrid1TitleClick(int column) { sortByTitle(column); }

void TF_PesquisaGlobal2::DBGrid1DblClick() { B_OKClick(); }
void TF_PesquisaGlobal2::Pesquisar1Click() { B_PesquisaClick(); }

void TF_PesquisaGlobal2::Localizar1Click() {
    // If the search throws, the focus is not moved to the grid.
    B_PesquisaClick();
    DBGrid1->setFocus();
}
