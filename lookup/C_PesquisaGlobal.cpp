/*
 * Lets the user pick a row from the result of a statement written by the caller, and sorts that
 * result by rewriting the statement. Open() runs the window modally; showing it calls FormShow(),
 * which sets the word parameter and opens the query, and a later search repeats those two steps in
 * that order. The title-click sort works on the text in Query instead, so a search, which changes
 * only the parameter, keeps the chosen order. When the window is accepted, Open() copies the row
 * into Results before it closes the query.
 */
#include "lookup/C_PesquisaGlobal.h"

#include "common/errors.h"
#include "common/messages.h"
#include "common/variant.h"
#include "common/windowfont.h"
#include "database/query.h"
#include "lookup/QueryModel.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using lookup::QueryModel;

TF_PesquisaGlobal *F_PesquisaGlobal = nullptr;

// Splits the joined text at the first "where" and "order by", in either letter case, and builds it
// again with a new order. For a column NAME, "select * from t where x = 1 order by a" keeps "x =
// 1" and ends in the quoted NAME with ASC; the next click finds that ending and writes DESC.
void SortByColumn(QTableView *grid, int column) {
    lookup::WaitCursor wait;
    auto *model = grid ? qobject_cast<QueryModel *>(grid->model()) : nullptr;
    if (!model)
        return;
    db::Query &query = *model->query();
    const int field = model->fieldOfColumn(column);
    if (field < 0)
        return;
    const QString name = query.fieldInfos().at(field).name;

    const QStringList oldLines = query.sql();
    QString s;
    for (const QString &line : oldLines)
        s += line + QLatin1Char('\n');
    // Copied before the text is replaced and set again after each setSql() below, so the sorted
    // and the restored statement run with the same values.
    const QList<db::Param> kept = query.params();

    // The statement up to its condition, the condition, and the order.
    const int w = s.indexOf(QLatin1String("where"), 0, Qt::CaseInsensitive);
    const int o = s.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive);
    const QString base = w >= 0 ? s.left(w) : (o >= 0 ? s.left(o) : s);
    QString condition;
    if (w >= 0) {
        // Six characters skip "where" and the separator after it, and size() - 1 leaves out the
        // newline added behind the last line. In "select * from t where x = 1" w is 16, from is 22
        // and to is 27, which gives "x = 1".
        const int from = w + 6;
        const int to = (o >= 0 && o > w) ? o : s.size() - 1;
        condition = from < to ? s.mid(from, to - from) : QString();
    }
    QString order;
    if (o >= 0) {
        // Nine characters: the eight of "order by" and one separator. The old order serves only
        // the test for a plain order by this column and is not carried into the new text.
        const int from = o + 9;
        const int to = s.size() - 1;
        order = from < to ? s.mid(from, to - from) : QString();
    }

    QString n = base;
    if (!condition.trimmed().isEmpty())
        n += QStringLiteral(" where ") + condition.trimmed();
    const QString q = db::Dialect::quoteIdentifier(name);
    // The database ignores the trailing comment, but ascendingNow searches for this exact text, so
    // its spacing must match what is appended below.
    const QString asc = QStringLiteral(" ASC /* ORDER ASC */");
    const QString desc = QStringLiteral(" DESC /* ORDER DESC */");
    // The caller's own plain order by this column counts as ascending already.
    const bool ascendingNow = s.contains(QStringLiteral(" order by ") + q + asc) || order.trimmed() == q;
    n += QStringLiteral(" order by ") + q + (ascendingNow ? desc : asc);

    query.setSql(QStringList{n});
    if (!kept.isEmpty())
        query.setParams(kept);
    try {
        model->open();
        if (model->rowCount() > 0)
            grid->setCurrentIndex(model->index(0, 0));
    } catch (const app::SilentAbort &) {
        // Must stand before the general handler, or a silent stop could be reported as a failed
        // filter.
        throw;
    } catch (const std::exception &) {
        app::messageBox(grid->window(), app::MsgIcon::Error, QStringLiteral("Erro no filtro!"), app::BtnOk);
        // The old lines are opened again so that the grid shows the previous result;
        // abortSilently() then ends the command without a second message.
        query.setSql(oldLines);
        if (!kept.isEmpty())
            query.setParams(kept);
        model->open();
        app::abortSilently();
    }
}

// Builds the window hidden: tool strip, search panel, grid and the two context menus.
TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent) : TLookupForm(parent) {
    QVBoxLayout *root = beginWindow(QStringLiteral("F_PesquisaGlobal"), QStringLiteral("ToolBar1"),
                                    QStringLiteral("ToolButton1"), &ToolBar1, &ToolButton1);
    endToolStrip(ToolBar1);

    makeSearchPanel(62);
    auto *g = new QGridLayout(Panel1);
    g->setContentsMargins(6, 4, 6, 4);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);
    auto *modes = new QHBoxLayout;
    modes->setSpacing(12);
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The search modes in italic, a pixel larger, in the window font like every text of
    // the library's windows.
    QFont italic = app::windowFont(false, 12);
    italic.setItalic(true);
    RadioButton1 = new QRadioButton(QStringLiteral("Conteúdo"), Panel1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setToolTip(QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Iniciado por"), Panel1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setToolTip(QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = new QRadioButton(QStringLiteral("Finalizado por"), Panel1);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton3->setToolTip(QStringLiteral("Considera o final do campo para executar a pesquisa"));
    for (QRadioButton *r : {RadioButton1, RadioButton2, RadioButton3})
        r->setFont(italic);
    modes->addWidget(Label1);
    modes->addWidget(RadioButton1);
    modes->addWidget(RadioButton2);
    modes->addWidget(RadioButton3);
    modes->addStretch(1);
    g->addLayout(modes, 0, 0, 1, 2);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setFixedWidth(311);
    B_Pesquisa = makeSearchButton(Panel1);
    g->addWidget(Word_Search, 1, 0);
    g->addWidget(B_Pesquisa, 1, 1, Qt::AlignLeft);
    g->setColumnStretch(1, 1);
    root->addWidget(Panel1);

    DBGrid1 = addGrid(
        root, QStringLiteral("DBGrid1"), [this] { DBGrid1DblClick(); },
        [this](int column) { DBGrid1TitleClick(column); });

    Pesquisar2 = makeMenus(QStringLiteral("&Pesquisar"), QStringLiteral("Pesquisar2"), QStringLiteral("&Localizar"));
    setPopup(DBGrid1, PopupMenu1);
    setPopup(Panel1, PopupMenu2);

    handle(B_Pesquisa, &QToolButton::clicked, [this] { B_PesquisaClick(); });
    handle(Pesquisar1, &QAction::triggered, [this] { Pesquisar1Click(); });
    handle(Pesquisar2, &QAction::triggered, [this] { Pesquisar2Click(); });

    resize(426, 336);
    watchKeys();
}

QVariant TF_PesquisaGlobal::Open() {
    QVariant value = app::nullVariant();
    try {
        if (ShowModal() == QDialog::Accepted) {
            if (!Query->isOpen()) {
                // Accepted while the grid holds no result (its search failed): as an empty grid.
                Results.clear();
            } else {
                const int row = currentRow(DBGrid1);
                QVector<QVariant> values;
                for (int f = 0; f < Query->fieldCount(); ++f)
                    values.append(DataSource1->value(row, f)); // null on an empty grid
                Results = values;
                // Counted from 1: with three fields, 3 reads values[2], while 0 and 4 raise the
                // error. Results already holds the new row by then.
                if (ResultField < 1 || ResultField > values.size())
                    throw app::Error(QStringLiteral("Campo de resultado inexistente: %1").arg(ResultField));
                value = values[ResultField - 1];
            }
        }
    } catch (...) {
        DataSource1->close();
        throw;
    }
    DataSource1->close();
    return value;
}

QVariant TF_PesquisaGlobal::GetResults(int index) const {
    if (index < 1 || index > Results.size())
        return app::nullVariant();
    return Results[index - 1];
}

// Every show starts with an empty word; the query opens once with it (or with whatever
// parameter the caller left when there is no search panel).
void TF_PesquisaGlobal::FormShow() {
    // Without a search panel the menu action is off too, so it cannot set a word parameter that
    // the caller's statement may not have.
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    if (WordSearch) {
        Panel1->show();
        Word_Search->setFocus();
        // Runs after the word is cleared and before reopen(): the empty word gives "%%", or "%" in
        // the other two modes, which under LIKE matches every text that is not null.
        setWordParameter();
    } else {
        Panel1->hide();
        DBGrid1->setFocus();
    }
    reopen();
}

// The parameter "WordSearch": the word upper-cased and trimmed, between the wildcards of
// the chosen match.
void TF_PesquisaGlobal::setWordParameter() {
    // With " ana " typed, the three modes give "%ANA%", "ANA%" and "%ANA". Only the word is
    // upper-cased here, so a case-sensitive database needs the statement to upper-case the column
    // too.
    const QString w = Word_Search->text().toUpper().trimmed();
    QString pattern;
    if (RadioButton2->isChecked())
        pattern = w + QLatin1Char('%');
    else if (RadioButton3->isChecked())
        pattern = QLatin1Char('%') + w;
    else
        pattern = QLatin1Char('%') + w + QLatin1Char('%');
    Query->param(QStringLiteral("WordSearch")).setString(pattern);
}

void TF_PesquisaGlobal::reopen() {
    lookup::WaitCursor wait;
    openQuery();
}

void TF_PesquisaGlobal::B_PesquisaClick() {
    setWordParameter();
    reopen();
}

void TF_PesquisaGlobal::DBGrid1DblClick() { B_OKClick(); }
void TF_PesquisaGlobal::Pesquisar1Click() { B_PesquisaClick(); }

void TF_PesquisaGlobal::Pesquisar2Click() {
    B_PesquisaClick();
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int column) { SortByColumn(DBGrid1, column); }
