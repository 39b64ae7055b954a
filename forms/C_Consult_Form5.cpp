/*
 * Implements the consultation window: its toolbar, a printer dialog made on demand, and sorting by
 * a clicked column. Sorting rewrites the query's text through sortedSqlLines and opens it again,
 * so the database does the ordering.
 */
#include "forms/C_Consult_Form5.h"

#include "common/focusexit.h"
#include "common/windowfont.h"
#include "database/query.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>

namespace forms {

// Sorting again replaces the old clause instead of adding a second. The lines SELECT, marker,
// ORDER BY "A" sorted by B keep only SELECT, then get the marker and ORDER BY "B". A lone SELECT
// line grows to four lines, and stays at four on later sorts because the marker is then found at
// index 2. The order is ascending each time.
QStringList sortedSqlLines(const QStringList &lines, const QString &fieldName) {
    const QString marker = QString::fromLatin1(orderByMarker());
    int markerLine = 0; // 0 also means "no marker": a marker on the first line is ignored
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).contains(marker))
            markerLine = i;

    QStringList result = lines;
    if (markerLine > 0)
        result = lines.mid(0, markerLine);
    else
        result.append(QStringLiteral("/* Clausula WHERE */"));
    result.append(marker);
    QString quoted = fieldName;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    result.append(QStringLiteral("ORDER BY \"") + quoted + QLatin1Char('"'));
    return result;
}

} // namespace forms

TF_Consult_Form5::TF_Consult_Form5(QWidget *parent) : TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowTitle(QStringLiteral("F_Consult_Form5"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));

    ToolButton1 = new forms::ToolDivider(QStringLiteral("ToolButton1"), ToolBar1);
    ToolBar1->insert(ToolButton1, 66);
    b_detalhe = forms::makeToolButton(QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                                      QStringLiteral("Exibir detalhes do item selecionado"), ToolBar1, 139);
    b_grafico = forms::makeToolButton(QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                                      QStringLiteral("Exibir o gráfico da consulta"), ToolBar1, 269);
    b_grafico->hide();
    b_imprime = forms::makeToolButton(QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                                      QStringLiteral("Imprimir os dados da consulta"), ToolBar1, 204);
    // Only this button is bound here; details, print and chart are left for descendants to bind.
    // The handler points to a virtual method, so an override of B_LocalizaClick is what runs.
    B_Localiza = forms::makeToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                       QStringLiteral("Localiza um registro"), ToolBar1, 74);
    B_Localiza->OnClick = handler(&TF_Consult_Form5::B_LocalizaClick);
}

TF_Consult_Form5::~TF_Consult_Form5() {
    // The dialog goes first because it uses the printer through a pointer and does not own it.
    // Both are null if PrintDialog1 was never called, and deleting null does nothing.
    delete m_printDialog;
    delete m_printer;
}

QPrintDialog *TF_Consult_Form5::PrintDialog1() {
    if (!m_printDialog) {
        m_printer = new QPrinter();
        m_printDialog = new QPrintDialog(m_printer, this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
        app::useWindowFont(m_printDialog);
    }
    return m_printDialog;
}

void TF_Consult_Form5::B_LocalizaClick(QObject *) { app::takeFocusAway(this); }

void TF_Consult_Form5::CliqueTitulo(const TColumn &Column) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Set up before the check below so that the early return and an exception from open both
    // restore the cursor.
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    if (!Column.DataSet)
        return;
    db::Query &query = *Column.DataSet;
    // Changing the text closes the query; the bound values stay with their names.
    query.setSql(forms::sortedSqlLines(query.sql(), Column.FieldName));
    query.open();
}
