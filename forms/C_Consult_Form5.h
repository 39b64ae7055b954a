#pragma once
// TF_Consult_Form5: the consultation window. The consultation toolbar (locate, details,
// print, chart), a printer dialog, and the title-click sort of a grid's query.
#include "forms/C_Form5.h"

#include <QStringList>

class QPrintDialog;
class QPrinter;

namespace db {
class Query;
}

namespace forms {

// The marker line after which a sortable query keeps its sort clause.
inline const char *orderByMarker() { return "/* Clausula ORDER BY */"; }

// The statement lines re-sorted by fieldName: the last line holding the marker and every
// line after it are replaced (a marker on the first line counts as absent, and then
// "/* Clausula WHERE */" is appended), then the marker and ORDER BY "<field>" follow, with
// any double quote inside the name doubled.
QStringList sortedSqlLines(const QStringList &lines, const QString &fieldName);

} // namespace forms

// A grid column as the title-click handler sees it: the grid's query and the column's field.
struct TColumn {
    db::Query *DataSet = nullptr;
    QString FieldName;
};

class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget *parent = nullptr);
    ~TF_Consult_Form5() override;

    forms::ToolDivider *ToolButton1;
    forms::SpeedButton *b_detalhe;
    forms::SpeedButton *b_grafico;
    forms::SpeedButton *b_imprime;
    forms::SpeedButton *B_Localiza;

    // The printer dialog (default options), made on first use.
    QPrintDialog *PrintDialog1();

    // Takes the focus away from the focused control so that its exit validation runs now,
    // in this stack: an exception of the validation stops the descendant's search, which
    // calls this first.
    virtual void B_LocalizaClick(QObject *Sender);

    // Re-sorts the column's query by the column's field and reopens it (see
    // forms::sortedSqlLines). Not bound here: a descendant binds it to its grid's
    // title click (and refreshes its grid model after it, if the model needs telling).
    // The hourglass shows while it runs; an error of the reopen propagates.
    virtual void CliqueTitulo(const TColumn &Column);

private:
    QPrinter *m_printer = nullptr;
    QPrintDialog *m_printDialog = nullptr;
};
