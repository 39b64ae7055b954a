#pragma once
// The list of accounting inconsistencies: the entries that a failed online-accounting step
// had the database record, in a grid with a row count, printable as a report headed by the
// current company and the period.
#include "forms/C_Form5.h"

#include <memory>

class QLabel;
class QTableView;

namespace db {
class Query;
}
namespace lookup {
class QueryModel;
}
namespace rpt {
class Report;
class MemoryPipeline;
} // namespace rpt

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    virtual void B_ImprimeClick(QObject *Sender);
    virtual void RelatorioBeforePrint();

    // Closes and reopens the list, rebinding the grid and its footer.
    void reopenQuery();
    bool hasRows() const;
    // Fills the report's pipeline with the grid's rows (the same rows, in the same order).
    void prepareReport();

    forms::ToolDivider *ToolButton1 = nullptr;
    forms::SpeedButton *B_Imprime = nullptr;
    QTableView *cxGrid1 = nullptr;
    QLabel *cxGrid1Footer = nullptr; // the footer summary under the grid
    std::unique_ptr<db::Query> Q_Inconsistencia;
    lookup::QueryModel *DS_Inconsistencia = nullptr;
    std::unique_ptr<rpt::Report> Relatorio;
    std::unique_ptr<rpt::MemoryPipeline> Q_Relatorio;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    // The footer's text: "Total:" and the count of company codes, thousands grouped.
    QString footerText() const;

private:
    void refreshFooter();
};

// The list of the accounting error being shown; null otherwise.
extern TF_ProcessarContabilizacaoInconsistencia *F_ProcessarContabilizacaoInconsistencia;
