#pragma once
// TCF_RResumoEmpenhoBancario: the filter-screen layer of the bank movement report. Its
// labels, the three code fields, the company list, the date fields, the first four origin
// boxes and the first two print options, with their design captions; the finished window
// (TF_RResumoEmpenhoBancario) overrides some captions and adds the rest.
#include "forms/C_Print_Form5.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class TNumEdit;

namespace reports {
class TDBLookupComboBox;
class TDateTimeEdit;
class TLookupButton;
} // namespace reports

class TCF_RResumoEmpenhoBancario : public TF_Print_Form5 {
    Q_OBJECT
public:
    explicit TCF_RResumoEmpenhoBancario(QWidget *parent = nullptr);

    QLabel *Label1;  // "Empresa"
    QLabel *Label21; // "Período"
    QLabel *Label2;  // "Conta Corrente"
    QLabel *Label3;  // "Grupo Empenho"
    QLabel *Label4;  // "Empenho"
    QLabel *Label9;  // "Data Base"
    QLabel *Label7;  // "Origem"
    QLabel *Label8;  // bank account name
    QLabel *Label5;  // group description
    QLabel *Label6;  // ledger account description
    reports::TDBLookupComboBox *DBLookupComboBox1;
    reports::TDateTimeEdit *AdrockDateTimeEdit1;
    reports::TDateTimeEdit *AdrockDateTimeEdit2;
    reports::TDateTimeEdit *AdrockDateTimeEdit3;
    TNumEdit *NumEdit3;
    reports::TLookupButton *SpeedButton2;
    TNumEdit *NumEdit1;
    reports::TLookupButton *SpeedButton8;
    TNumEdit *NumEdit2;
    reports::TLookupButton *SpeedButton1;
    QCheckBox *CbBancario;
    QCheckBox *CbTransferencia;
    QCheckBox *CbPagar;
    QCheckBox *CbReceber;
    QGroupBox *GroupBox1;
    QCheckBox *CheckBox3; // show ledger accounts
    QCheckBox *CheckBox4; // show movements

    // "Exibir Empenhos" clicked: "Exibir Lançamentos" is enabled with it, and cleared and
    // disabled without it.
    virtual void CheckBox3Click(QObject *Sender);

protected:
    // A label of the filter screen at its design place.
    QLabel *rotulo(const QString &name, const QString &text, int left, int top, QWidget *parent = nullptr);
    // A check box at its design place.
    QCheckBox *caixa(const QString &name, const QString &text, int left, int top, bool checked,
                     QWidget *parent = nullptr);
    // A code field: no decimals, right-aligned, grouped digits.
    TNumEdit *campoCodigo(const QString &name, int left, int top, int width);
    // A navy bold description label showing "." until it is first set.
    QLabel *descricao(const QString &name, int left, int top);
};
