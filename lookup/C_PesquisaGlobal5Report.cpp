/*
 * Searches a statement described in parametrosPesquisa and returns the accepted choice as a list
 * of texts: the fields of one row, or one field of the ticked rows. Open() reads the parameters,
 * binds the statement's fields to a fixed set of grid columns and runs the window, whose first
 * show already searches. Each search rebuilds the statement through BuildQuery(), adds its
 * conditions and reopens it, and openQuery() lays out the columns again from m_columns. The
 * parameters serve one lookup: the caller fills them before Open(), and they return to their
 * defaults when it ends.
 */
#include "lookup/C_PesquisaGlobal5Report.h"

#include "common/errors.h"
#include "common/guard.h"
#include "common/messages.h"
#include "common/variant.h"
#include "database/database.h"
#include "database/query.h"
#include "lookup/QueryModel.h"
#include "widgets/pictures.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using lookup::QueryModel;

TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report = nullptr;

namespace {
// Compared as text, so a SEL value counts whether it is held as a number or as the text "1".
bool isOne(const QVariant &v) { return app::toText(v) == QLatin1String("1"); }
} // namespace

// Builds the window hidden (FormCreate: the parameters at their defaults).
TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent) : TColumnLookupForm(parent) {
    QVBoxLayout *root = beginWindow(QStringLiteral("F_PesquisaGlobal5Report"), QStringLiteral("ToolBar2"),
                                    QStringLiteral("ToolButton2"), &ToolBar2, &ToolButton2);
    B_Localiza = addFindTool(ToolBar2, &Panel2);
    endToolStrip(ToolBar2);

    // The search panel: column, comparison and word above the state boxes; case modes right.
    makeSearchPanel(57);
    auto *h1 = new QHBoxLayout(Panel1);
    h1->setContentsMargins(6, 3, 2, 2);
    h1->setSpacing(6);
    Panel4 = new QFrame(Panel1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto *v4 = new QVBoxLayout(Panel4);
    v4->setContentsMargins(0, 0, 0, 0);
    v4->setSpacing(2);
    Panel5 = new QFrame(Panel4);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto *h5 = new QHBoxLayout(Panel5);
    h5->setContentsMargins(0, 0, 0, 0);
    h5->setSpacing(6);
    makeSearchFields(Panel5, false, 130, 92);
    h5->addWidget(ComboBox1);
    h5->addWidget(ComboBox2);
    h5->addWidget(Word_Search, 1);
    pnlAtivo = new QFrame(Panel4);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    auto *ha = new QHBoxLayout(pnlAtivo);
    ha->setContentsMargins(0, 0, 0, 0);
    ha->setSpacing(14);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    ha->addWidget(chkAtivos);
    ha->addWidget(chkInativos);
    ha->addStretch(1);
    v4->addWidget(Panel5);
    v4->addWidget(pnlAtivo);
    v4->addStretch(1);
    Panel3 = new QFrame(Panel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedWidth(87);
    auto *v3 = new QVBoxLayout(Panel3);
    v3->setContentsMargins(0, 0, 0, 0);
    v3->setSpacing(0);
    makeCaseModes(Panel3, v3);
    h1->addWidget(Panel4, 1);
    h1->addWidget(Panel3);
    root->addWidget(Panel1);

    DataSource1->setColumnFields(QVector<int>(kGridColumns, -1));
    DataSource1->setCheckColumn(grdColunSelecionado, 1, 0);
    DataSource1->rowForeground = [this](int row) { return rowColour(row); };
    cxGrid1 = addGrid(
        root, QStringLiteral("cxGrid1"), [this] { cxGrid1DBTableView1DblClick(); }, nullptr);
    QPalette gp = cxGrid1->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        gp.setColor(g, QPalette::Highlight, QColor(10, 36, 106));
        gp.setColor(g, QPalette::HighlightedText, Qt::white);
    }
    cxGrid1->setPalette(gp);
    // No title handler was given to addGrid(), so the titles do not react to clicks: this window
    // has no sort by column.
    cxGrid1->horizontalHeader()->setSectionsClickable(false);

    pnlMultiplasSelecao = new QFrame(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    pnlMultiplasSelecao->setFixedHeight(25);
    auto *hm = new QHBoxLayout(pnlMultiplasSelecao);
    hm->setContentsMargins(4, 1, 4, 1);
    hm->setSpacing(2);
    auto iconButton = [this](const QString &name, const QString &hint, const QString &picture) {
        auto *b = new QToolButton(pnlMultiplasSelecao);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setIcon(widgets::picture(picture));
        b->setAutoRaise(true);
        b->setFixedSize(23, 23);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    b_SelecionarTodos = iconButton(QStringLiteral("b_SelecionarTodos"), QStringLiteral("Selecionar Todos"),
                                   QStringLiteral("selecionar-todos"));
    b_DesmarcarTodos = iconButton(QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar Todos"),
                                  QStringLiteral("desmarcar-todos"));
    b_InverterSelecao = iconButton(QStringLiteral("b_InverterSelecao"), QStringLiteral("Inverter Seleção"),
                                   QStringLiteral("inverter-selecao"));
    hm->addWidget(b_SelecionarTodos);
    hm->addWidget(b_DesmarcarTodos);
    hm->addWidget(b_InverterSelecao);
    hm->addStretch(1);
    root->addWidget(pnlMultiplasSelecao);

    Localizar1 = makeMenus(QStringLiteral("&Localizar"), QStringLiteral("Localizar1"), QStringLiteral("Localizar"));
    setPopup(this, PopupMenu1);
    setPopup(Word_Search, PopupMenu2);

    handle(B_Localiza, &QToolButton::clicked, [this] { B_LocalizaClick(); });
    handle(Pesquisar1, &QAction::triggered, [this] { Pesquisar1Click(); });
    handle(Localizar1, &QAction::triggered, [this] { Localizar1Click(); });
    handle(Word_Search, &QLineEdit::textChanged, [this] { Word_SearchChange(); });
    // The clicked signal comes from the user and not from setChecked(), so setting the boxes in
    // FormShow() does not start searches of its own.
    handle(chkAtivos, &QCheckBox::clicked, [this] { chkAtivosClick(); });
    handle(chkInativos, &QCheckBox::clicked, [this] { chkInativosClick(); });
    handle(b_SelecionarTodos, &QToolButton::clicked, [this] { b_SelecionarTodosClick(); });
    handle(b_DesmarcarTodos, &QToolButton::clicked, [this] { b_DesmarcarTodosClick(); });
    handle(b_InverterSelecao, &QToolButton::clicked, [this] { b_InverterSelecaoClick(); });

    resize(526, 380);
    watchKeys();
    ResetParameters();
}

// Clears what one caller set, so the next has to state only what differs from these values. Sql is
// emptied and so must be set before each Open().
void TF_PesquisaGlobal5Report::ResetParameters() {
    parametrosPesquisa.Sql.clear();
    parametrosPesquisa.ResultField = 1;
    parametrosPesquisa.DefaultField = 2;
    parametrosPesquisa.DefaultOperator = 3;
    parametrosPesquisa.nomeCampoAtivo.clear();
    parametrosPesquisa.Style = pgWordSearch;
    parametrosPesquisa.utilizaMultiplasSelecao = false;
    parametrosPesquisa.EscondeCheckAtivoInativo = false;
}

void TF_PesquisaGlobal5Report::BuildQuery(bool open) {
    // Writing all the lines again removes what the last search added after the markers. With open
    // false the caller can still add conditions before the query is opened.
    DataSource1->close();
    Query->setSql({QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T "),
                   lookup::kWhereMarker, lookup::kOrderMarker});
    if (open)
        openQuery();
}

// Opens the query into the grid, re-applies the column layout and stands on the first row.
void TF_PesquisaGlobal5Report::openQuery() {
    DataSource1->open();
    try {
        layOutColumns();
    } catch (...) {
        DataSource1->close(); // no rows of a result that could not be read
        throw;
    }
    goToRow(cxGrid1, 0);
}

void TF_PesquisaGlobal5Report::layOutColumns() {
    const Columns &cols = m_columns;
    QHeaderView *header = cxGrid1->horizontalHeader();
    for (int c = 0; c < kGridColumns; ++c)
        cxGrid1->setColumnHidden(c, !cols.visible[c]);
    // Back to Interactive first: a section left in Stretch by an earlier lookup would ignore the
    // widths set by fitColumns().
    header->setSectionResizeMode(QHeaderView::Interactive);
    if (cols.fit) {
        header->setStretchLastSection(false);
        fitColumns(cxGrid1);
    } else {
        header->setStretchLastSection(false);
        for (int c = 1; c < kGridColumns; ++c)
            header->setSectionResizeMode(c, QHeaderView::Stretch);
    }
    // Comes after both branches so that neither of them decides the width of the tick column.
    header->setSectionResizeMode(grdColunSelecionado, QHeaderView::Fixed);
    cxGrid1->setColumnWidth(grdColunSelecionado, 41);
    if (cols.visible[1] && cxGrid1->columnWidth(1) < 50)
        cxGrid1->setColumnWidth(1, 50);
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open() {
    std::optional<QStringList> result;
    try {
        if (isRunning())
            throw app::Error(QStringLiteral("A pesquisa já está aberta."));
        TParametrosPesquisa &p = parametrosPesquisa;
        const bool multi = p.utilizaMultiplasSelecao;
        Columns cols;
        cols.visible[grdColunSelecionado] = multi;
        pnlMultiplasSelecao->setVisible(multi);

        // A mention of the word anywhere in the statement, in either letter case, turns the state
        // filter on under the name ATIVO; a name set by the caller is kept.
        if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
            p.nomeCampoAtivo = QStringLiteral("ATIVO");
        const bool ativo = !p.nomeCampoAtivo.isEmpty();
        pnlAtivo->setVisible(ativo);
        if (ativo) {
            // Hiding the boxes does not remove the filter: pnlAtivo stays shown and FormShow()
            // ticks only chkAtivos, so the search still limits the rows to active ones.
            chkAtivos->setVisible(!p.EscondeCheckAtivoInativo);
            chkInativos->setVisible(!p.EscondeCheckAtivoInativo);
        }

        m_columns = cols;
        DataSource1->setColumnFields(QVector<int>(kGridColumns, -1));
        // A first opening with no column bound, needed because the field names are read from the
        // query; openQuery() further down opens it again with the binding.
        BuildQuery();

        B_Localiza->setVisible(true);
        Panel1->show();
        Pesquisar1->setEnabled(true);

        // Bind the grid's fixed columns to the statement's fields.
        const QStringList names = Query->fieldNames();
        QVector<int> binding(kGridColumns, -1);
        // Only the statement's names are upper-cased, so nomeCampoAtivo must be in capitals to
        // match. The field goes to a hidden column that rowColour() reads.
        if (ativo)
            for (int i = 0; i < names.size(); ++i)
                if (names[i].toUpper() == p.nomeCampoAtivo)
                    binding[grdAtivo] = i;
        int activePos = -1, selPos = -1;
        ComboBox1->clear();
        for (int i = 0; i < names.size(); ++i) {
            ComboBox1->addItem(names[i]);
            if (ativo && names[i].toUpper() == p.nomeCampoAtivo)
                activePos = i;
            if (multi && names[i].toUpper() == QLatin1String("SEL"))
                selPos = i;
            // Fields A, B, C go to columns 1, 2, 3, or to 0, 1, 2 with multiple selection, where
            // SEL therefore has to be the first field to land under the tick boxes.
            const int column = multi ? i : i + 1;
            if (column >= kGridColumns)
                throw app::Error(QStringLiteral("A pesquisa tem colunas demais."));
            binding[column] = i;
        }
        m_selField = selPos;
        // m_selField stays a field position, while selEntry follows the list: with the state field
        // at 1 and SEL at 3, removing the state entry would move SEL to 2.
        int selEntry = selPos;
        if (activePos >= 0) {
            ComboBox1->removeItem(activePos);
            if (selEntry > activePos)
                --selEntry;
        }
        const int n = ComboBox1->count();
        // SEL is still counted in n but the state field is not. For SEL, CODE, NAME, ATIVO n is 3
        // and columns 1 and 2 are shown; without SEL and multiple selection n is 2, with the same
        // columns shown. This relies on the state field being the last one.
        const int lastVisible = multi ? n - 1 : n;
        for (int c = 1; c < grdAtivo; ++c)
            cols.visible[c] = c <= lastVisible;
        cols.visible[grdAtivo] = false;
        cols.fit = n > 3;
        m_columns = cols;
        DataSource1->clearColumnTitles();
        DataSource1->setColumnFields(binding);
        if (multi)
            DataSource1->setColumnTitle(grdColunSelecionado, QStringLiteral(""));
        openQuery();
        // SEL leaves the list only now, after n has counted it. DefaultField therefore counts the
        // entries that remain: for SEL, CODE, NAME, ATIVO the default 2 selects NAME.
        if (selEntry >= 0)
            ComboBox1->removeItem(selEntry);
        ComboBox1->setCurrentIndex(p.DefaultField.toInt() - 1);
        ComboBox2->setCurrentIndex(p.DefaultOperator.toInt() - 1);
        Tag = 1;

        if (ShowModal() == QDialog::Accepted) {
            // If several rows are listed and none is ticked, the caller gets an empty list,
            // whereas a cancelled lookup gives no list at all.
            result = QStringList();
            const int fields = Query->fieldCount();
            if (!multi) {
                const int row = currentRow(cxGrid1);
                for (int f = 0; f < fields; ++f)
                    result->append(app::toText(DataSource1->value(row, f)));
            } else {
                // Rows the user has not scrolled to may carry SEL = 1 from the statement itself,
                // so all are read first. A single row is returned with all its fields, ticked or
                // not.
                fetchRows(-1);
                if (DataSource1->fetchedRows() == 1) {
                    for (int f = 0; f < fields; ++f)
                        result->append(app::toText(DataSource1->value(0, f)));
                } else {
                    // Used as a field position counted from 0, so the default 1 reads the second
                    // field, the one after a leading SEL.
                    const int rf = p.ResultField.toInt();
                    for (int r = 0; r < DataSource1->fetchedRows(); ++r)
                        if (isOne(DataSource1->value(r, m_selField)))
                            result->append(app::toText(DataSource1->value(r, rf)));
                }
            }
            ResetParameters();
        }
        DataSource1->close();
    } catch (...) {
        // A failing lookup reads as a cancelled one; the user is told why, once.
        ResetParameters();
        // An error while closing is swallowed so that the first one is still the current exception
        // for handleCurrentException().
        try {
            DataSource1->close();
        } catch (...) {
        }
        app::handleCurrentException(this);
    }
    return result;
}

// The word gets the focus; the state boxes start at "Ativos"; the first search runs.
void TF_PesquisaGlobal5Report::FormShow() {
    focusWordOrGrid();
    chkAtivos->setChecked(true);
    chkInativos->setChecked(false);
    // Comes last because acceptSingleRow() can accept the window at once or leave by a silent
    // stop.
    B_LocalizaClick();
}

void TF_PesquisaGlobal5Report::done(int r) {
    // After acceptance Open() still reads ResultField, so it does the reset itself.
    if (r != QDialog::Accepted)
        app::guard(this, [this] { ResetParameters(); });
    TLookupForm::done(r);
}

// The search starts again from the caller's statement (dropping earlier selections), adds
// the condition and the state line, and counts the rows as the single-result lookup does.
void TF_PesquisaGlobal5Report::B_LocalizaClick() {
    const bool ativo = pnlAtivo->isVisibleTo(this);
    // With both boxes off there is no state to look for; returning before BuildQuery() keeps the
    // rows on show.
    if (ativo && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        app::messageBox(this, app::MsgIcon::Information,
                        QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"), app::BtnOk);
        return;
    }
    BuildQuery(false);
    {
        // The block ends the wait cursor before acceptSingleRow(), which may close the window.
        lookup::WaitCursor wait;
        SearchText search = searchText();
        if (ativo) {
            const QString &name = parametrosPesquisa.nomeCampoAtivo;
            // The line starts with AND because it continues the condition made by searchText().
            // With only Ativos ticked and the name ATIVO it is " AND ATIVO = 1 "; with both boxes
            // ticked it is empty and both states are listed.
            if (chkAtivos->isChecked() && !chkInativos->isChecked())
                search.lines << QStringLiteral(" AND ") + name + QStringLiteral(" = 1 ");
            else if (chkInativos->isChecked() && !chkAtivos->isChecked())
                search.lines << QStringLiteral(" AND ") + name + QStringLiteral(" = 0 ");
            else
                search.lines << QString();
        }
        applySearch(search);
        openQuery();
    }
    acceptSingleRow();
}

void TF_PesquisaGlobal5Report::Pesquisar1Click() { B_LocalizaClick(); }
void TF_PesquisaGlobal5Report::chkAtivosClick() { B_LocalizaClick(); }
void TF_PesquisaGlobal5Report::chkInativosClick() { B_LocalizaClick(); }

void TF_PesquisaGlobal5Report::Localizar1Click() {
    B_LocalizaClick();
    cxGrid1->setFocus();
}

void TF_PesquisaGlobal5Report::Word_SearchChange() { B_Localiza->setEnabled(!Word_Search->text().isEmpty()); }

// A double click selects the row (multiple selection) and accepts.
void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick() {
    if (DataSource1->fetchedRows() == 0)
        return;
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        const int row = currentRow(cxGrid1);
        // Ticks the row because Open() collects ticked rows, not the current one; rows ticked
        // before are returned with it.
        if (row >= 0)
            DataSource1->setValue(row, m_selField, 1);
    }
    B_OKClick();
}

// Sets SEL of every row (1 all, 0 none, -1 the opposite), keeping the current row.
void TF_PesquisaGlobal5Report::setAllSelections(int mode) {
    if (DataSource1->fetchedRows() == 0 || m_selField < 0)
        return;
    const int current = currentRow(cxGrid1);
    // Reads the rest of the result so that rows below the part already scrolled are changed too;
    // goToRow() afterwards returns to where the user was.
    fetchRows(-1);
    for (int r = 0; r < DataSource1->fetchedRows(); ++r) {
        int v = mode;
        if (mode < 0)
            v = isOne(DataSource1->value(r, m_selField)) ? 0 : 1;
        DataSource1->setValue(r, m_selField, v);
    }
    goToRow(cxGrid1, current);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick() { setAllSelections(1); }
void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick() { setAllSelections(0); }
void TF_PesquisaGlobal5Report::b_InverterSelecaoClick() { setAllSelections(-1); }

// Inactive rows are red while the state filter is shown; the grid's own selected row is
// white on dark blue (its palette).
QColor TF_PesquisaGlobal5Report::rowColour(int row) const {
    // Any text other than "1" counts as inactive. The colour then depends on pnlAtivo, so a lookup
    // without a state field stays black throughout.
    const QString flag = DataSource1->displayText(row, DataSource1->fieldOfColumn(grdAtivo));
    if (flag == QLatin1String("1"))
        return QColor(Qt::black);
    return pnlAtivo->isVisibleTo(this) ? QColor(Qt::red) : QColor(Qt::black);
}
