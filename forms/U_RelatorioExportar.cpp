#include "forms/U_RelatorioExportar.h"

#include "common/guard.h"
#include "common/messages.h"
#include "forms/C_Print_Form5.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>

TF_RelatorioExportar *F_RelatorioExportar = nullptr;

namespace {

// The file button: a small magnifying glass instead of a caption, flat like the toolbar's.
class GlassButton : public forms::SpeedButton {
public:
    using forms::SpeedButton::SpeedButton;

protected:
    // The flat frame of the toolbar buttons around a lens and its handle.
    void paintEvent(QPaintEvent *) override {
        app::guard(this, [this] { paintLens(); });
    }

private:
    void paintLens() {
        QPainter p(this);
        const bool down = isDown();
        forms::paintFlatFrame(p, rect().adjusted(0, 0, -1, -1), down, isEnabled() && underMouse());
        p.setRenderHint(QPainter::Antialiasing, true);
        const QPointF c = QPointF(width() / 2.0 - 1.5, height() / 2.0 - 1.5) + (down ? QPointF(1, 1) : QPointF());
        const QColor ink = isEnabled() ? forms::navyColor() : QColor(160, 160, 160);
        p.setPen(QPen(ink, 1.6));
        p.setBrush(QColor(210, 230, 250));
        p.drawEllipse(c, 4.5, 4.5);
        p.setPen(QPen(ink, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(3.4, 3.4), c + QPointF(7, 7));
    }
};

// A label whose right edge is at `right`, as the layout's right-aligned labels sit.
QLabel *rightLabel(const QString &name, const QString &text, QWidget *parent, int right, int top) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->adjustSize();
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->move(right - label->width(), top);
    return label;
}

} // namespace

// The layout: "&Salvar" in the inherited toolbar (details and print hidden), the format
// list, the path with its file button, and their labels.
TF_RelatorioExportar::TF_RelatorioExportar(QWidget *parent) : TF_Consult_Form5(parent) {
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    setClientSize(489, 168);

    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    B_Localiza->OnClick = handler(&TF_RelatorioExportar::B_LocalizaClick);
    b_detalhe->hide();
    b_imprime->hide();

    cxComboFormaExportar = new QComboBox(this);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    cxComboFormaExportar->setGeometry(75, 74, 219, 21);

    SaveDialog1.defaultSuffix = QStringLiteral("xlsx");

    caminho = new QLineEdit(this);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setGeometry(75, 104, 331, 21);

    b_arquivo = new GlassButton(QStringLiteral("b_arquivo"), this);
    b_arquivo->setGeometry(412, 103, 20, 22);
    b_arquivo->setToolTip(QString());
    b_arquivo->OnClick = handler(&TF_RelatorioExportar::b_arquivoClick);

    Label11 = rightLabel(QStringLiteral("Label11"), QStringLiteral("Caminho"), this, 70, 107);
    Label1 = rightLabel(QStringLiteral("Label1"), QStringLiteral("Formato"), this, 70, 77);

    setTabOrder(cxComboFormaExportar, caminho);
}

// A dialog deleted without its destruction handler still takes its print window with it.
TF_RelatorioExportar::~TF_RelatorioExportar() {
    if (m_print) {
        if (F_Print_Form5 == m_print)
            F_Print_Form5 = nullptr;
        delete m_print;
    }
}

// The inherited creation, then the hidden print window the exports run on.
void TF_RelatorioExportar::FormCreate(QObject *Sender) {
    TF_Consult_Form5::FormCreate(Sender);
    m_print = forms::CreateForm<TF_Print_Form5>().release();
    F_Print_Form5 = m_print;
}

// The inherited show, then "Excel".
void TF_RelatorioExportar::FormShow(QObject *Sender) {
    TF_Consult_Form5::FormShow(Sender);
    cxComboFormaExportar->setCurrentIndex(0);
}

// The inherited destruction, then the print window freed.
void TF_RelatorioExportar::FormDestroy(QObject *Sender) {
    TF_Consult_Form5::FormDestroy(Sender);
    if (m_print) {
        TF_Print_Form5 *print = m_print;
        m_print = nullptr;
        if (F_Print_Form5 == print)
            F_Print_Form5 = nullptr;
        print->Free();
    }
}

// The save dialog, proposing the path typed and the chosen format's suffix.
void TF_RelatorioExportar::b_arquivoClick(QObject *) {
    SaveDialog1.defaultSuffix =
        cxComboFormaExportar->currentIndex() == 1 ? QStringLiteral("pdf") : QStringLiteral("xlsx");
    SaveDialog1.fileName = caminho->text();
    const QString chosen = app::askSaveFileName(this, SaveDialog1);
    if (!chosen.isEmpty())
        caminho->setText(chosen);
}

// "&Salvar" (see the header); a click while an export runs is dropped.
void TF_RelatorioExportar::B_LocalizaClick(QObject *Sender) {
    TF_Consult_Form5::B_LocalizaClick(Sender);
    if (m_exportando)
        return;
    if (caminho->text().trimmed().isEmpty()) {
        app::messageBox(this, app::MsgIcon::Information,
                        QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
        caminho->setFocus();
        return;
    }
    if (!m_print) { // a dialog shown without its creation handler
        m_print = forms::CreateForm<TF_Print_Form5>().release();
        F_Print_Form5 = m_print;
    }
    m_exportando = true;
    const auto done = qScopeGuard([this] { m_exportando = false; });
    if (cxComboFormaExportar->currentIndex() == 0)
        m_print->exportar_excel2(Q_Registro, forms::xlsxPath(caminho->text()), Planilha);
    else
        m_print->exportar_pdf(ppRelatorio, forms::pdfPath(caminho->text()));
}
