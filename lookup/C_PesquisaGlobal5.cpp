#include "lookup/C_PesquisaGlobal5.h"

#include "common/variant.h"
#include "database/query.h"
#include "lookup/QueryModel.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

// Builds the window hidden: tool strip, search panel, grid and the two context menus.
TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent) : TColumnLookupForm(parent) {
    QVBoxLayout *root =
        beginWindow(QStringLiteral("F_PesquisaGlobal5"), QStringLiteral("ToolBar2"), QStringLiteral("ToolButton2"),
                    &ToolBar2, &ToolButton2, &Panel_TopToolBar, &Bevel_Panel);
    B_Localiza = addFindTool(ToolBar2, &Panel2);
    endToolStrip(ToolBar2);

    makeSearchPanel(54)->setFrameShape(QFrame::NoFrame);
    auto *grid = new QGridLayout(Panel1);
    grid->setContentsMargins(6, 5, 6, 3);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    makeSearchFields(Panel1, false, 150, 96);
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    grid->addWidget(ComboBox1, 0, 0);
    grid->addWidget(ComboBox2, 0, 1);
    grid->addWidget(Word_Search, 0, 2);
    auto *radios = new QHBoxLayout;
    radios->setSpacing(14);
    makeCaseModes(Panel1, radios);
    radios->addStretch(1);
    grid->addLayout(radios, 1, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    root->addWidget(Panel1);

    DBGrid1 = addGrid(
        root, QStringLiteral("DBGrid1"), [this] { DBGrid1DblClick(); },
        [this](int column) { DBGrid1TitleClick(column); });

    Localizar1 = makeMenus(QStringLiteral("&Localizar"), QStringLiteral("Localizar1"), QStringLiteral("Localizar"));
    setPopup(this, PopupMenu1);
    setPopup(DBGrid1, PopupMenu1);
    setPopup(Word_Search, PopupMenu2);

    handle(B_Localiza, &QToolButton::clicked, [this] { B_LocalizaClick(); });
    handle(Pesquisar1, &QAction::triggered, [this] { Pesquisar1Click(); });
    handle(Localizar1, &QAction::triggered, [this] { Localizar1Click(); });
    handle(Word_Search, &QLineEdit::textChanged, [this] { Word_SearchChange(); });

    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, DBGrid1);
    resize(540, 438);
    watchKeys();
}

// Opens the query into the grid with the row identifier hidden; the grid stands on the
// first row.
void TF_PesquisaGlobal5::openQuery() {
    DataSource1->open();
    try {
        QueryAfterOpen();
        fitColumns(DBGrid1);
    } catch (...) {
        DataSource1->close(); // no rows of a result that could not be read
        throw;
    }
    goToRow(DBGrid1, 0);
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField) {
    wrapStatement(SQL, OrderField);
    openQuery();

    const bool search = Style == pgWordSearch;
    B_Localiza->setVisible(search);
    Panel1->setVisible(search);
    Pesquisar1->setEnabled(search);
    Tag = search ? 1 : 0;
    if (search) {
        ComboBox1->clear();
        const QStringList names = Query->fieldNames();
        int rowIdPos = -1;
        for (int i = 0; i < names.size(); ++i) {
            ComboBox1->addItem(names[i]);
            if (names[i].toUpper() == QLatin1String("ROWID"))
                rowIdPos = i;
        }
        ComboBox1->setCurrentIndex(DefaultField - 1);
        if (rowIdPos >= 0)
            ComboBox1->removeItem(rowIdPos); // the selection stays on its column
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }
    return runForField(ResultField);
}

// The focus goes to the word (selected, ready to be overwritten) or to the grid.
void TF_PesquisaGlobal5::FormShow() { focusWordOrGrid(); }

void TF_PesquisaGlobal5::DBGrid1DblClick() { B_OKClick(); }
void TF_PesquisaGlobal5::Pesquisar1Click() { B_LocalizaClick(); }

// Enter in the word: the search, then the grid takes the focus (unless the search stopped).
void TF_PesquisaGlobal5::Localizar1Click() {
    B_LocalizaClick();
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::Word_SearchChange() { B_Localiza->setEnabled(!Word_Search->text().isEmpty()); }

// The search: one condition line after the WHERE marker replaces the previous one. A single
// row is accepted at once; several rows leave the grid on the first and stop silently.
void TF_PesquisaGlobal5::B_LocalizaClick() {
    runSearch();
    acceptSingleRow();
}

// A title click sorts ascending by that column; the search's condition stays.
void TF_PesquisaGlobal5::DBGrid1TitleClick(int column) { sortByTitle(column); }

// The row identifier is never shown.
void TF_PesquisaGlobal5::QueryAfterOpen() {
    for (int c = 0; c < DataSource1->columnCount(); ++c) {
        const int field = DataSource1->fieldOfColumn(c);
        const bool rowId = field >= 0 && Query->fieldInfos().at(field).name.toUpper() == QLatin1String("ROWID");
        DBGrid1->setColumnHidden(c, rowId);
    }
}
