/*
 * Builds the window that lists the recorded accounting inconsistencies and prints the same rows as
 * a report. One query feeds one model, and the grid, the footer count, hasRows and the report's
 * in-memory pipeline take their rows through that model, so they agree on what was fetched. The
 * constructor wires these pieces and opens the list at once, so hasRows can be asked before the
 * window is shown. The company and period texts come later, from FormCreate, and reach the report
 * only when printing starts.
 */
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"

#include "common/variant.h"
#include "data/Rotinas.h"
#include "data/Statements.h"
#include "database/query.h"
#include "engine/data/pipeline.h"
#include "engine/report.h"
#include "forms/C_Print_Form5.h"
#include "lookup/QueryModel.h"
#include "widgets/celltips.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QVBoxLayout>

TF_ProcessarContabilizacaoInconsistencia *F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {
struct GridColumn {
    const char *title;
    const char *field;
    int width;
};
// A row's position here is its column number in the grid. Width 0 means no fixed width: the
// description, kept last, takes the space left over through setStretchLastSection.
const GridColumn kColumns[] = {
    {"Empresa", "CODIGO_EMPRESA", 76},
    {"Data", "DATA", 74},
    {"Chave", "CHAVE", 69},
    {"Espécie", "ESPECIE", 126},
    {"Documento", "DOCUMENTO", 146},
    {"Descrição", "DESCRICAO", 0},
};
} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setClientSize(885, 560);

    ToolButton1 = new forms::ToolDivider(QStringLiteral("ToolButton1"), this);
    ToolBar1->insert(ToolButton1, 66);
    B_Imprime = forms::makeToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                      QStringLiteral("Imprimir o relatório"), ToolBar1, 74);
    B_Imprime->OnClick = handler(&TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick);

    Q_Inconsistencia = std::make_unique<db::Query>(QStringLiteral("Data_Base"));
    data::useStatement(*Q_Inconsistencia, QStringLiteral("Q_Inconsistencia"));
    // The model works on the query through a plain pointer; the window keeps the ownership.
    DS_Inconsistencia = new lookup::QueryModel(Q_Inconsistencia.get(), this);

    auto *client = new QWidget(this);
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    cxGrid1 = new QTableView(client);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(DS_Inconsistencia);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setAlternatingRowColors(true);
    cxGrid1->verticalHeader()->setVisible(false);
    cxGrid1->verticalHeader()->setDefaultSectionSize(20);
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->setStyleSheet(
        QStringLiteral("QTableView { gridline-color: #c8d0e0; alternate-background-color: #f3f6fc; }"
                       "QHeaderView::section { background: #dfe6f3; border: 0; border-right: 1px solid #b8c2d8;"
                       " border-bottom: 1px solid #b8c2d8; padding: 3px; }"));
    // The mark makes Enter stay with the grid: FormKeyPress leaves the key alone for a marked
    // grid. Unmarked, this QTableView would have its current cell moved one column on at each
    // Enter, and from the last column back to the first.
    forms::markGridSite(cxGrid1);
    widgets::showCutCellToolTips(cxGrid1); // a cut date or description shows whole under the mouse
    cxGrid1Footer = new QLabel(client);
    cxGrid1Footer->setObjectName(QStringLiteral("cxGrid1Footer"));
    cxGrid1Footer->setMinimumHeight(22);
    cxGrid1Footer->setIndent(6);
    cxGrid1Footer->setStyleSheet(QStringLiteral("background: #dfe6f3; border-top: 1px solid #b8c2d8;"));
    layout->addWidget(cxGrid1, 1);
    layout->addWidget(cxGrid1Footer);
    addClientControl(client);

    Relatorio = std::make_unique<rpt::Report>();
    Relatorio->loadLayout(QStringLiteral(":/layouts/inconsistencia.json"));
    Q_Relatorio = std::make_unique<rpt::MemoryPipeline>();
    // The report only borrows the pipeline. It stays empty until prepareReport fills it.
    Relatorio->setPipeline(Q_Relatorio.get());
    Relatorio->onBeforePrint([this] { RelatorioBeforePrint(); });

    // Must come after the model, grid and footer are made, since reopenQuery uses all three.
    reopenQuery(); // the list is open from the window's creation
}

// Clears the global only when it points to this window, so destroying one instance does not blank
// the pointer to another.
TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
    if (F_ProcessarContabilizacaoInconsistencia == this)
        F_ProcessarContabilizacaoInconsistencia = nullptr;
}

void TF_ProcessarContabilizacaoInconsistencia::reopenQuery() {
    DS_Inconsistencia->close();
    DS_Inconsistencia->open();
    QVector<int> fields;
    // Field numbers are looked up again after each open, in kColumns order, so that grid column i
    // shows field fields[i]. Titles, widths and the tooltip below use that same column number.
    for (const GridColumn &c : kColumns)
        fields << Q_Inconsistencia->fieldIndex(QString::fromLatin1(c.field));
    DS_Inconsistencia->setColumnFields(fields);
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        DS_Inconsistencia->setColumnTitle(i, QString::fromUtf8(kColumns[i].title));
        if (kColumns[i].width > 0)
            cxGrid1->setColumnWidth(i, kColumns[i].width);
    }
    // The grid shows the first 250 characters of a description; its tooltip the whole text.
    DS_Inconsistencia->setColumnToolTipField(int(std::size(kColumns)) - 1,
                                             Q_Inconsistencia->fieldIndex(QStringLiteral("DESCRICAO_ERRO")));
    // The footer and hasRows look only at rows already fetched, so the whole result is read before
    // the text is made; a partial fetch would give too low a total.
    DS_Inconsistencia->fetchAll();
    cxGrid1Footer->setText(footerText());
}

bool TF_ProcessarContabilizacaoInconsistencia::hasRows() const { return DS_Inconsistencia->fetchedRows() > 0; }

// Counts rows whose company code is not null, so three rows with one null code give "Total:2". The
// default number options keep the group separator: 1234 reads "1.234" in a Brazilian locale.
QString TF_ProcessarContabilizacaoInconsistencia::footerText() const {
    const int field = Q_Inconsistencia->fieldIndex(QStringLiteral("CODIGO_EMPRESA"));
    qint64 count = 0;
    for (int row = 0; row < DS_Inconsistencia->fetchedRows(); ++row)
        if (!app::isNull(DS_Inconsistencia->value(row, field)))
            ++count;
    QLocale locale;
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return QStringLiteral("Total:") + locale.toString(count);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject *Sender) {
    TF_Single_Form5::FormCreate(Sender);
    // RelatorioBeforePrint prints what is stored here, so the texts stay as they were when the
    // window was created, even if the list is reopened later.
    sEmpresaContabil = GetNomeEmpresa(GetEmpresa().toInt());
    const QString format = QString::fromLatin1(app::shortDateFormat());
    const QString first = GetDataHoraServidor().date().toString(format);
    const QString last = GetDataHoraServidor().date().toString(format);
    sPeriodoContabil = first + QStringLiteral(" a ") + last;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject *Sender) { TF_Single_Form5::FormShow(Sender); }

void TF_ProcessarContabilizacaoInconsistencia::prepareReport() {
    DS_Inconsistencia->fetchAll();
    // Without this a second print would add the rows to those of the first.
    Q_Relatorio->clearRows();
    Q_Relatorio->setFields(Q_Inconsistencia->fieldNames());
    for (int row = 0; row < DS_Inconsistencia->fetchedRows(); ++row) {
        QVector<QVariant> values;
        // Takes all the query's fields, not just the six grid columns, in the order of the names
        // given to setFields; values and names are matched by position.
        for (int f = 0; f < Q_Inconsistencia->fieldCount(); ++f)
            values << DS_Inconsistencia->value(row, f);
        Q_Relatorio->addRow(values);
    }
}

// The list's rows, printed as the print windows print: the printer after its dialog, or,
// where no printer is installed, a PDF file the user names.
void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject *) {
    prepareReport();
    Relatorio->clearPages();
    Relatorio->setDeviceType(rpt::DeviceType::Printer);
    Relatorio->setShowPrintDialog(true);
    TF_Print_Form5::Imprime(*Relatorio, this);
}

// Runs from the report's before-print callback and finds the two labels by their names in the
// layout, so renaming one there means changing it here too.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    Relatorio->item(QStringLiteral("pplbEmpresa"))->setText(sEmpresaContabil);
    Relatorio->item(QStringLiteral("pplbPeriodo"))->setText(sPeriodoContabil);
}
