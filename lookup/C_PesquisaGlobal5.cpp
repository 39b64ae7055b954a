#include "lookup/C_PesquisaGlobal5.h"

#include "common/errors.h"
#include "common/guard.h"
#include "common/variant.h"
#include "database/database.h"
#include "database/query.h"
#include "lookup/QueryModel.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using lookup::CaseMode;
using lookup::QueryModel;

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

// Builds the window hidden: tool strip, search panel, grid and the two context menus.
TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : TLookupForm(parent), Query(std::make_unique<db::Query>(QStringLiteral("Data_Base"))) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setWindowTitle(QStringLiteral("Pesquisa "));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Panel_ToolBar = makeToolStrip(QStringLiteral("ToolBar2"), &ToolBar2, &Panel_TopToolBar, &Bevel_Panel);
    B_OK = addToolButton(ToolBar2, QStringLiteral("B_OK"), QStringLiteral("&OK"), glyph(Glyph::Ok));
    B_Cancela = addToolButton(ToolBar2, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"),
                              glyph(Glyph::Cancel));
    ToolButton2 = ToolBar2->addSeparator();
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    Panel2 = new QFrame(ToolBar2);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedWidth(1);
    ToolBar2->addWidget(Panel2);
    B_Localiza = addToolButton(ToolBar2, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                               glyph(Glyph::Find), QStringLiteral("Localiza um registro"));
    B_Localiza->setEnabled(false);
    B_Tabela = addToolButton(ToolBar2, QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"),
                             glyph(Glyph::Table));
    setToolVisible(B_Tabela, false);
    root->addWidget(Panel_ToolBar);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setFixedHeight(54);
    auto *grid = new QGridLayout(Panel1);
    grid->setContentsMargins(6, 5, 6, 3);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(150);
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems({QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                         QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                         QStringLiteral(">="), QStringLiteral("<>")});
    ComboBox2->setFixedWidth(96);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    grid->addWidget(ComboBox1, 0, 0);
    grid->addWidget(ComboBox2, 0, 1);
    grid->addWidget(Word_Search, 0, 2);
    auto *radios = new QHBoxLayout;
    radios->setSpacing(14);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    radios->addWidget(RadioMaiuscula);
    radios->addWidget(RadioMinuscula);
    radios->addWidget(RadioIdentico);
    radios->addStretch(1);
    grid->addLayout(radios, 1, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    root->addWidget(Panel1);

    DataSource1 = new QueryModel(Query.get(), this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1 = makeGrid(QStringLiteral("DBGrid1"), DataSource1);
    root->addWidget(DBGrid1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->addAction(QStringLiteral("&Localizar"));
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
    Localizar1 = PopupMenu2->addAction(QStringLiteral("Localizar"));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_Return));
    setPopup(this, PopupMenu1);
    setPopup(DBGrid1, PopupMenu1);
    setPopup(Word_Search, PopupMenu2);

    connect(B_OK, &QToolButton::clicked, this, app::guarded(this, [this] { B_OKClick(); }));
    connect(B_Cancela, &QToolButton::clicked, this, app::guarded(this, [this] { B_CancelaClick(); }));
    connect(B_Localiza, &QToolButton::clicked, this, app::guarded(this, [this] { B_LocalizaClick(); }));
    connect(DBGrid1, &QTableView::doubleClicked, this, app::guarded(this, [this] { DBGrid1DblClick(); }));
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        app::guard(this, [&] { DBGrid1TitleClick(column); });
    });
    connect(Pesquisar1, &QAction::triggered, this, app::guarded(this, [this] { Pesquisar1Click(); }));
    connect(OK1, &QAction::triggered, this, app::guarded(this, [this] { OK1Click(); }));
    connect(Cancela1, &QAction::triggered, this, app::guarded(this, [this] { Cancela1Click(); }));
    connect(Localizar1, &QAction::triggered, this, app::guarded(this, [this] { Localizar1Click(); }));
    connect(Word_Search, &QLineEdit::textChanged, this, app::guarded(this, [this] { Word_SearchChange(); }));

    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, DBGrid1);
    resize(540, 438);
    watchKeys();
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() {
    DBGrid1->setModel(nullptr);
    try {
        Query->close();
    } catch (...) {
    }
}

CaseMode TF_PesquisaGlobal5::caseMode() const {
    if (RadioMaiuscula->isChecked())
        return CaseMode::Upper;
    if (RadioMinuscula->isChecked())
        return CaseMode::Lower;
    return CaseMode::Exact;
}

// Opens the query into the grid; the grid stands on the first row.
void TF_PesquisaGlobal5::openQuery() {
    DataSource1->open();
    QueryAfterOpen();
    fitColumns(DBGrid1);
    goToRow(DBGrid1, 0);
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString &OrderField) {
    if (isRunning())
        throw app::Error(QStringLiteral("A pesquisa já está aberta."));
    DataSource1->close();
    Query->clearSql();
    const QString alias = Query->database().dialect().derivedTableAlias();
    QStringList lines{QStringLiteral("SELECT * FROM ("), SQL,
                      alias.isEmpty() ? QStringLiteral(")") : QStringLiteral(") ") + alias,
                      lookup::kWhereMarker, lookup::kOrderMarker};
    if (!OrderField.trimmed().isEmpty())
        lines << QStringLiteral("ORDER BY ") + db::Dialect::quoteIdentifier(OrderField.trimmed());
    Query->setSql(lines);
    openQuery();

    if (Style == pgWordSearch) {
        setToolVisible(B_Localiza, true);
        Panel1->show();
        Pesquisar1->setEnabled(true);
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
        Tag = 1;
    } else {
        setToolVisible(B_Localiza, false);
        Panel1->hide();
        Pesquisar1->setEnabled(false);
        Tag = 0;
    }

    QVariant result = app::nullVariant();
    try {
        if (ShowModal() == QDialog::Accepted) {
            const int row = currentRow(DBGrid1);
            if (row >= 0 && Query->isOpen()) {
                if (ResultField < 1 || ResultField > Query->fieldCount())
                    throw app::Error(QStringLiteral("Campo de resultado inexistente: %1").arg(ResultField));
                result = DataSource1->value(row, ResultField - 1);
            }
        }
    } catch (...) {
        DataSource1->close();
        throw;
    }
    DataSource1->close();
    return result;
}

// The focus goes to the word (selected, ready to be overwritten) or to the grid.
void TF_PesquisaGlobal5::FormShow() {
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::B_OKClick() { done(QDialog::Accepted); }
void TF_PesquisaGlobal5::B_CancelaClick() { done(QDialog::Rejected); }
void TF_PesquisaGlobal5::DBGrid1DblClick() { B_OKClick(); }
void TF_PesquisaGlobal5::OK1Click() { B_OKClick(); }
void TF_PesquisaGlobal5::Cancela1Click() { B_CancelaClick(); }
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
    {
        lookup::WaitCursor wait;
        QStringList lines = Query->sql();
        lookup::replaceCondition(lines, lookup::searchLine(Query->database().dialect(),
                                                           ComboBox1->currentText(),
                                                           ComboBox2->currentText(),
                                                           Word_Search->text(), caseMode()));
        Query->setSql(lines);
        openQuery();
    }
    DataSource1->fetchTo(2);
    const int rows = DataSource1->fetchedRows();
    if (rows >= 2) {
        goToRow(DBGrid1, 0);
        app::abortSilently();
    }
    if (rows == 1)
        B_OKClick();
}

// A title click sorts ascending by that column; the search's condition stays.
void TF_PesquisaGlobal5::DBGrid1TitleClick(int column) {
    const int field = DataSource1->fieldOfColumn(column);
    if (field < 0)
        return;
    lookup::WaitCursor wait;
    QStringList lines = Query->sql();
    lookup::replaceOrder(lines, Query->fieldInfos().at(field).name);
    Query->setSql(lines);
    openQuery();
}

// The row identifier is never shown.
void TF_PesquisaGlobal5::QueryAfterOpen() {
    for (int c = 0; c < DataSource1->columnCount(); ++c) {
        const int field = DataSource1->fieldOfColumn(c);
        const bool rowId = field >= 0 && Query->fieldInfos().at(field).name.toUpper() == QLatin1String("ROWID");
        DBGrid1->setColumnHidden(c, rowId);
    }
}
