#pragma once
// TF_OrigemLancamento: "Origem do lançamento", where a line of the bank movement report comes
// from. Read-only, opened from the preview (a double click on a detail line, or the keyboard)
// for that line's bank movement:
//   - the movement: key, bank account (number and name), date, kind (debit, credit or
//     demonstrative), amount, document, history and complement, origin;
//   - every line a source of the report gives it, grouped by what it rests on (a payment's or
//     reversal's title row with its cost rows, a receipt, a surcharge, ...): the ledger
//     account and cost object it is printed under, the exact share and the cents printed,
//     the spare cent a line took, and for a line the report leaves out, why;
//   - the check: the printed lines against the movement's amount, "confere" or the
//     difference with its causes.
// The data come from reports/OrigemLancamento, read under the progress window with Cancel.
#include "forms/C_Form5.h"
#include "reports/FiltrosRelatorio.h"
#include "reports/OrigemLancamento.h"

class QGroupBox;
class QLabel;
class QTreeWidget;

namespace forms {
class Translation;
}

class TF_OrigemLancamento : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_OrigemLancamento(QWidget *parent = nullptr);

    // Reads the movement's trace with the report's filters (the progress window shows while a
    // statement stays in the database; its Cancel ends here with the silent abort) and fills
    // the window.
    void Carregar(qint64 movimento, const reports::FiltrosRelatorio &filtros, bool restringeObjetosCusto);
    // Fills the window from a trace read before.
    void Mostrar(const reports::OrigemLancamento &origem);
    const reports::OrigemLancamento &origem() const { return m_origem; }

    // Opens the window over parent for a movement, modal, and releases it when it closes. A
    // movement that no longer exists is said in a message box instead.
    static void Abrir(QWidget *parent, qint64 movimento, const reports::FiltrosRelatorio &filtros,
                      bool restringeObjetosCusto);

    // --- components
    QGroupBox *GroupBox1; // the movement
    QLabel *L_Chave;
    QLabel *L_Conta;
    QLabel *L_Data;
    QLabel *L_Tipo;
    QLabel *L_Valor;
    QLabel *L_Documento;
    QLabel *L_Historico;
    QLabel *L_Origem;
    QGroupBox *GroupBox2; // the lines
    QTreeWidget *tvLinhas;
    QGroupBox *GroupBox3; // the check
    QLabel *L_Conferencia;
    QLabel *L_Causas;
    forms::Translation *siLang_F_OrigemLancamento;

    // Columns of tvLinhas.
    enum Coluna { cLancamento, cBase, cConta, cObjeto, cCota, cValor, cSobra, cSituacao, cColunas };

private:
    // Fills every text from m_origem in the language shown.
    void preencher();
    QString s(const char *id) const;

    reports::OrigemLancamento m_origem;
    bool m_carregado = false;
};
