/*
 * Builds the filter controls of the report screen at fixed pixel positions and keeps one option
 * box dependent on another. The constructor works row by row: four helpers create, name and style
 * the labels, check boxes and code fields, and the pointers they return go into the public
 * members. Widgets made by the helpers belong to their Qt parent, so nothing is deleted here. The
 * one signal connected is the toggle of CheckBox3, wired last, when both option boxes exist.
 */
#include "reports/C_RResumoEmpenhoBancario.h"

#include "common/guard.h"
#include "lookup/NumEdit.h"
#include "reports/Controles.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

// The layout of the filter screen: positions in pixels of the client area (the toolbar
// strip takes its top 37). The captions of the filters stand at the left margin.
TCF_RResumoEmpenhoBancario::TCF_RResumoEmpenhoBancario(QWidget *parent) : TF_Print_Form5(parent) {
    setObjectName(QStringLiteral("CF_RResumoEmpenhoBancario"));
    setClientSize(545, 445);

    Label1 = rotulo(QStringLiteral("Label1"), QStringLiteral("Empresa"), 16, 55);
    // Qt's default Tab order follows the order in which the widgets are created, so moving a
    // creation to another row also changes how the keyboard walks through the filters.
    DBLookupComboBox1 = new reports::TDBLookupComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setGeometry(104, 52, 356, 21);

    Label21 = rotulo(QStringLiteral("Label21"), QStringLiteral("Período"), 16, 79);
    AdrockDateTimeEdit1 = new reports::TDateTimeEdit(this);
    AdrockDateTimeEdit1->setObjectName(QStringLiteral("AdrockDateTimeEdit1"));
    AdrockDateTimeEdit1->setGeometry(104, 76, 140, 21);
    AdrockDateTimeEdit2 = new reports::TDateTimeEdit(this);
    AdrockDateTimeEdit2->setObjectName(QStringLiteral("AdrockDateTimeEdit2"));
    AdrockDateTimeEdit2->setGeometry(247, 77, 140, 21);

    Label2 = rotulo(QStringLiteral("Label2"), QStringLiteral("Conta Corrente"), 16, 103);
    // The field ends at x 195 (104 + 91), the button starts at 199 and the description at 224, so
    // widening the field means moving the other two.
    NumEdit3 = campoCodigo(QStringLiteral("NumEdit3"), 104, 100, 91);
    SpeedButton2 = new reports::TLookupButton(QStringLiteral("SpeedButton2"), this);
    SpeedButton2->move(199, 101);
    Label8 = descricao(QStringLiteral("Label8"), 224, 104);

    Label3 = rotulo(QStringLiteral("Label3"), QStringLiteral("Grupo Empenho"), 16, 152);
    NumEdit1 = campoCodigo(QStringLiteral("NumEdit1"), 104, 149, 45);
    SpeedButton8 = new reports::TLookupButton(QStringLiteral("SpeedButton8"), this);
    SpeedButton8->move(151, 150);
    Label5 = descricao(QStringLiteral("Label5"), 177, 153);

    Label4 = rotulo(QStringLiteral("Label4"), QStringLiteral("Empenho"), 16, 176);
    NumEdit2 = campoCodigo(QStringLiteral("NumEdit2"), 104, 173, 65);
    SpeedButton1 = new reports::TLookupButton(QStringLiteral("SpeedButton1"), this);
    SpeedButton1->move(172, 174);
    Label6 = descricao(QStringLiteral("Label6"), 196, 176);

    Label9 = rotulo(QStringLiteral("Label9"), QStringLiteral("Data Base"), 16, 199);
    AdrockDateTimeEdit3 = new reports::TDateTimeEdit(this);
    AdrockDateTimeEdit3->setObjectName(QStringLiteral("AdrockDateTimeEdit3"));
    AdrockDateTimeEdit3->setGeometry(104, 196, 140, 21);

    Label7 = rotulo(QStringLiteral("Label7"), QStringLiteral("Origem"), 16, 221);
    // Each box is as wide as its caption while the x positions are fixed, so a longer caption or a
    // larger font can run into the next box.
    CbBancario = caixa(QStringLiteral("CbBancario"), QStringLiteral("Bancário"), 104, 220, true);
    CbTransferencia = caixa(QStringLiteral("CbTransferencia"), QStringLiteral("Transferência"), 169, 220, true);
    CbPagar = caixa(QStringLiteral("CbPagar"), QStringLiteral("Contas Pagar"), 262, 220, true);
    CbReceber = caixa(QStringLiteral("CbReceber"), QStringLiteral("Contas Receber"), 352, 220, true);

    GroupBox1 = new reports::TGroupBox(QStringLiteral("Opções de Impressão"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(23, 254, 496, 183);
    GroupBox1->setFont(forms::windowFont(true)); // the caption is bold, the options are not
    // With GroupBox1 as parent the position counts from the group's corner: 25, 28 inside a group
    // at 23, 254 is 48, 282 in the window.
    CheckBox3 = caixa(QStringLiteral("CheckBox3"), QStringLiteral("Exibir Empenhos"), 25, 28, true, GroupBox1);
    CheckBox4 = caixa(QStringLiteral("CheckBox4"), QStringLiteral("Exibir Lançamentos"), 25, 72, true, GroupBox1);

    // Connected after caixa has set the initial ticks, so construction does not run the handler.
    // The signal is toggled, so a change made by code runs it as well as a click, and the virtual
    // call reaches an override in a derived window.
    connect(CheckBox3, &QCheckBox::toggled, this, app::guarded(this, [this] { CheckBox3Click(CheckBox3); }));
}

// "Exibir Lançamentos" makes sense only while ledger accounts are shown.
void TCF_RResumoEmpenhoBancario::CheckBox3Click(QObject *) {
    if (CheckBox3->isChecked()) {
        CheckBox4->setEnabled(true);
    } else {
        // The tick is lost, not remembered: with both boxes ticked, clearing CheckBox3 and ticking
        // it again leaves CheckBox4 enabled but unticked.
        CheckBox4->setChecked(false);
        CheckBox4->setEnabled(false);
    }
}

// A caption in the window font at its place, as wide as its text.
QLabel *TCF_RResumoEmpenhoBancario::rotulo(const QString &name, const QString &text, int left, int top,
                                           QWidget *parent) {
    auto *label = new QLabel(text, parent ? parent : this);
    label->setObjectName(name);
    label->setFont(forms::windowFont());
    label->move(left, top);
    // Measured after the font is set, since the size depends on it. The label does not grow by
    // itself: a text changed later needs another adjustSize.
    label->adjustSize();
    return label;
}

// A check box in the window font at its place.
QCheckBox *TCF_RResumoEmpenhoBancario::caixa(const QString &name, const QString &text, int left, int top, bool checked,
                                             QWidget *parent) {
    auto *box = new QCheckBox(text, parent ? parent : this);
    box->setObjectName(name);
    // Set on the box itself because a Qt child otherwise inherits its parent's font, which in
    // GroupBox1 is bold.
    box->setFont(forms::windowFont());
    box->setChecked(checked);
    box->move(left, top);
    box->adjustSize();
    return box;
}

// A code field of the layer (two decimals until the finished window says none).
TNumEdit *TCF_RResumoEmpenhoBancario::campoCodigo(const QString &name, int left, int top, int width) {
    auto *edit = new TNumEdit(this);
    edit->setObjectName(name);
    edit->setDecimals(2);
    edit->setAlignment(TNumEdit::taRightJustify);
    edit->setShowSeparator(true);
    edit->setGeometry(left, top, width, 21);
    return edit;
}

// A description label: navy, bold, "." until its field is first validated.
QLabel *TCF_RResumoEmpenhoBancario::descricao(const QString &name, int left, int top) {
    auto *label = new QLabel(QStringLiteral("."), this);
    label->setObjectName(name);
    label->setFont(forms::windowFont(true));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, forms::navyColor());
    label->setPalette(pal);
    // The width is fixed by the position, not the text: a left of 224 gives 311 pixels, and a
    // longer description is cut off there.
    label->setGeometry(left, top, 535 - left, 15); // to the window's right edge
    return label;
}
