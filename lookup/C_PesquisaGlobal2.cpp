#include "lookup/C_PesquisaGlobal2.h"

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

TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;

// Builds the window hidden: tool strip, search panel (fields above, case modes in a row
// under them), grid and the two context menus.
TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent)
    : TLookupForm(parent), Query(std::make_unique<db::Query>(QStringLiteral("Data_Base"))) {
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    setWindowTitle(QStringLiteral("Pesquisa "));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    Panel_ToolBar = makeToolStrip(QStringLiteral("ToolBar1"), &ToolBar1, nullptr, nullptr);
    B_OK = addToolButton(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"), glyph(Glyph::Ok));
    B_Cancela = addToolButton(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"),
                              glyph(Glyph::Cancel));
    ToolButton1 = ToolBar1->addSeparator();
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    B_Tabela = addToolButton(ToolBar1, QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"),
                             glyph(Glyph::Table));
    setToolVisible(B_Tabela, false);
    root->addWidget(Panel_ToolBar);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(51);
    auto *g = new QGridLayout(Panel1);
    g->setContentsMargins(6, 4, 6, 2);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(1);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(170);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems({QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                         QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                         QStringLiteral(">="), QStringLiteral("<>")});
    ComboBox2->setFixedWidth(96);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisa = new QToolButton(Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setText(QStringLiteral("&Pesquisar"));
    B_Pesquisa->setIcon(glyph(Glyph::Find));
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    B_Pesquisa->setFocusPolicy(Qt::NoFocus);
    g->addWidget(ComboBox1, 0, 0);
    g->addWidget(ComboBox2, 0, 1);
    g->addWidget(Word_Search, 0, 2);
    g->addWidget(B_Pesquisa, 0, 3);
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
    g->addLayout(radios, 1, 0, 1, 4);
    g->setColumnStretch(2, 1);
    root->addWidget(Panel1);

    DataSource1 = new QueryModel(Query.get(), this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1 = makeGrid(QStringLiteral("DBGrid1"), DataSource1);
    root->addWidget(DBGrid1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->addAction(QStringLiteral("&Pesquisar"));
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
    N1 = PopupMenu1->addSeparator();
    OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
    OK1->setObjectName(QStringLiteral("OK1"));
    OK1->setShortcut(QKeySequence(Qt::Key_Return));
    Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->addAction(QStringLiteral("&Localizar"));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_Return));
    setPopup(this, PopupMenu1);
    setPopup(DBGrid1, PopupMenu1);
    setPopup(Panel1, PopupMenu2);

    connect(B_OK, &QToolButton::clicked, this, app::guarded(this, [this] { B_OKClick(); }));
    connect(B_Cancela, &QToolButton::clicked, this, app::guarded(this, [this] { B_CancelaClick(); }));
    connect(B_Pesquisa, &QToolButton::clicked, this, app::guarded(this, [this] { B_PesquisaClick(); }));
    connect(DBGrid1, &QTableView::doubleClicked, this, app::guarded(this, [this] { DBGrid1DblClick(); }));
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        app::guard(this, [&] { DBGrid1TitleClick(column); });
    });
    connect(Pesquisar1, &QAction::triggered, this, app::guarded(this, [this] { Pesquisar1Click(); }));
    connect(Localizar1, &QAction::triggered, this, app::guarded(this, [this] { Localizar1Click(); }));
    connect(OK1, &QAction::triggered, this, app::guarded(this, [this] { OK1Click(); }));
    connect(Cancela1, &QAction::triggered, this, app::guarded(this, [this] { Cancela1Click(); }));

    resize(705, 440);
    watchKeys();
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() {
    DBGrid1->setModel(nullptr);
    try {
        Query->close();
    } catch (...) {
    }
}

CaseMode TF_PesquisaGlobal2::caseMode() const {
    if (RadioMaiuscula->isChecked())
        return CaseMode::Upper;
    if (RadioMinuscula->isChecked())
        return CaseMode::Lower;
    return CaseMode::Exact;
}

void TF_PesquisaGlobal2::openQuery() {
    DataSource1->open();
    fitColumns(DBGrid1);
    goToRow(DBGrid1, 0);
}

QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style) {
    if (isRunning())
        throw app::Error(QStringLiteral("A pesquisa já está aberta."));
    DataSource1->close();
    Query->clearSql();
    const QString alias = Query->database().dialect().derivedTableAlias();
    Query->setSql({QStringLiteral("SELECT * FROM ("), SQL,
                   alias.isEmpty() ? QStringLiteral(")") : QStringLiteral(") ") + alias,
                   lookup::kWhereMarker, lookup::kOrderMarker});
    openQuery();

    if (Style == pgWordSearch) {
        B_Pesquisa->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        ComboBox1->addItems(Query->fieldNames());
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    } else {
        B_Pesquisa->hide();
        Panel1->hide();
        Pesquisar1->setEnabled(false);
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

void TF_PesquisaGlobal2::FormShow() {
    if (Panel1->isVisible() && Word_Search->isEnabled())
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

// The search of the column-choice lookup: the grid shows what it finds, whatever the count.
void TF_PesquisaGlobal2::B_PesquisaClick() {
    lookup::WaitCursor wait;
    QStringList lines = Query->sql();
    lookup::replaceCondition(lines, lookup::searchLine(Query->database().dialect(), ComboBox1->currentText(),
                                                       ComboBox2->currentText(), Word_Search->text(),
                                                       caseMode()));
    Query->setSql(lines);
    openQuery();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(int column) {
    const int field = DataSource1->fieldOfColumn(column);
    if (field < 0)
        return;
    lookup::WaitCursor wait;
    QStringList lines = Query->sql();
    lookup::replaceOrder(lines, Query->fieldInfos().at(field).name);
    Query->setSql(lines);
    openQuery();
}

void TF_PesquisaGlobal2::B_OKClick() { done(QDialog::Accepted); }
void TF_PesquisaGlobal2::B_CancelaClick() { done(QDialog::Rejected); }
void TF_PesquisaGlobal2::OK1Click() { B_OKClick(); }
void TF_PesquisaGlobal2::Cancela1Click() { B_CancelaClick(); }
void TF_PesquisaGlobal2::DBGrid1DblClick() { B_OKClick(); }
void TF_PesquisaGlobal2::Pesquisar1Click() { B_PesquisaClick(); }

void TF_PesquisaGlobal2::Localizar1Click() {
    B_PesquisaClick();
    DBGrid1->setFocus();
}
