#include "reports/U_RResumoEmpenhoBancario.h"

#include "common/errors.h"
#include "common/firstuse.h"
#include "common/focusexit.h"
#include "common/guard.h"
#include "common/messages.h"
#include "common/variant.h"
#include "data/Rotinas.h"
#include "data/Statements.h"
#include "database/database.h"
#include "database/query.h"
#include "engine/report.h"
#include "engine/viewer/viewer.h"
#include "forms/Translation.h"
#include "forms/U_Preview.h"
#include "forms/querypipeline.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/NumEdit.h"
#include "reports/ConsultaRelatorio.h"
#include "reports/ConsultasFiltro.h"
#include "reports/Controles.h"
#include "reports/FiltrosRelatorio.h"
#include "reports/U_OrigemLancamento.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>

TF_RResumoEmpenhoBancario *F_RResumoEmpenhoBancario = nullptr;

namespace {

const QString kTitulo = QStringLiteral("Movimento Bancário por Conta Contábil");
constexpr int kF3 = Qt::Key_F3;
constexpr int kAlturaObjetoCusto = 40; // what the cost-object list adds to the window

// The library's shared lookup dialog, made with the first lookup; none after LibExit, when no
// window of the library should be in use any more: refused with a message rather than a crash.
TF_PesquisaGlobal5 &pesquisa() {
    return app::madeOnFirstUse(F_PesquisaGlobal5,
                               QStringLiteral("A pesquisa não está disponível: a biblioteca já foi encerrada."));
}

// Increments a counter while it lives.
struct Contador {
    explicit Contador(int &n) : n(n) { ++n; }
    ~Contador() { --n; }
    int &n;
};

} // namespace

// The finished window: its own controls, the finished captions, the queries, the two
// layouts and the bindings of every event.
TF_RResumoEmpenhoBancario::TF_RResumoEmpenhoBancario(QWidget *parent) : TCF_RResumoEmpenhoBancario(parent) {
    setObjectName(QStringLiteral("F_RResumoEmpenhoBancario"));
    setWindowTitle(kTitulo);
    siLang_F_Print_Form5->add(QString(), "windowTitle", kTitulo, kTitulo, kTitulo);

    Label3->setText(QStringLiteral("Grupo Financeiro"));
    Label3->adjustSize();
    Label4->setText(QStringLiteral("Conta Contábil"));
    Label4->adjustSize();
    CheckBox3->setText(QStringLiteral("Exibir Contas Contábeis"));
    CheckBox3->adjustSize();
    GroupBox1->setTitle(QStringLiteral(" Opções de Impressão "));
    for (TNumEdit *code : {NumEdit3, NumEdit1, NumEdit2})
        code->setDecimals(0);

    CbEstorno = caixa(QStringLiteral("CbEstorno"), QStringLiteral("Estornos"), 455, 220, true);
    cbContasAtivas = caixa(QStringLiteral("cbContasAtivas"), QStringLiteral("Filtrar somente contas correntes Ativas"),
                           104, 125, false);
    Seq_Conta_Corrente = campoCodigo(QStringLiteral("Seq_Conta_Corrente"), 30, 122, 65);
    Seq_Conta_Corrente->setDecimals(0);
    Seq_Conta_Corrente->setToolTip(QStringLiteral("Usado somente em tempo de projeto (debug)"));
    Seq_Conta_Corrente->setFocusPolicy(Qt::NoFocus);
    Seq_Conta_Corrente->hide();
    ckbQuebraCContabil = caixa(QStringLiteral("ckbQuebraCContabil"), QStringLiteral("Quebrar por Conta Contábil"), 42,
                               49, true, GroupBox1);
    CheckBox1 = caixa(QStringLiteral("CheckBox1"), QStringLiteral("Exibir Lançamentos Demonstrativos"), 25, 98, false,
                      GroupBox1);
    ckbxObjetoCusto = caixa(QStringLiteral("ckbxObjetoCusto"), QStringLiteral("Quebrar por Objeto de Custo"), 25, 124,
                            false, GroupBox1);
    MemoObjetoCusto = new QPlainTextEdit(GroupBox1);
    MemoObjetoCusto->setObjectName(QStringLiteral("MemoObjetoCusto"));
    MemoObjetoCusto->setGeometry(185, 121, 73, 55);
    MemoObjetoCusto->setFont(forms::windowFont());
    MemoObjetoCusto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoObjetoCusto->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoObjetoCusto->hide();
    btnObjetoCusto = new reports::TLookupButton(QStringLiteral("btnObjetoCusto"), GroupBox1);
    btnObjetoCusto->move(261, 121);
    btnObjetoCusto->hide();

    // Tab order of the filters; the toolbar's buttons take no focus.
    const QList<QWidget *> order{
        DBLookupComboBox1,  AdrockDateTimeEdit1, AdrockDateTimeEdit2, NumEdit3,        cbContasAtivas,  NumEdit1,
        NumEdit2,           AdrockDateTimeEdit3, CbBancario,          CbTransferencia, CbPagar,         CbReceber,
        CbEstorno,          CheckBox3,           CheckBox4,           CheckBox1,       ckbxObjetoCusto, MemoObjetoCusto,
        ckbQuebraCContabil, Seq_Conta_Corrente};
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);

    // Queries and layouts.
    Q_Empresa = std::make_unique<db::Query>(QStringLiteral("Data_Base"));
    Q_Relatorio = std::make_unique<db::Query>(QStringLiteral("Data_Base"));
    Q_Relatorio->beforeOpen = [this](db::Query &q) { Q_RelatorioBeforeOpen(&q); };
    ppRelatorio = std::make_unique<forms::QueryPipeline>(*Q_Relatorio);
    ppReport2 = std::make_unique<rpt::Report>();
    ppReport2->loadLayout(reports::recursoLayout(reports::Layout::Retrato));
    ppReport2->setPipeline(ppRelatorio.get());
    ppRelQuebraCContabil = std::make_unique<rpt::Report>();
    ppRelQuebraCContabil->loadLayout(reports::recursoLayout(reports::Layout::Paisagem));
    // The report is printed, and proposed as a PDF file, under the window's title.
    ppReport2->setDocumentName(kTitulo);
    ppRelQuebraCContabil->setDocumentName(kTitulo);
    ppRelQuebraCContabil->setPipeline(ppRelatorio.get());
    // The pages keep the bank movement of each line, for "Origem do lançamento".
    for (rpt::Report *r : {ppReport2.get(), ppRelQuebraCContabil.get()})
        r->setRowKeys({QStringLiteral("SEQUENCIAL_MOVIMENTO_BANCARIO")});
    OnOrigemLinha = [this](const rpt::RowHit &linha) { origemDaLinha(linha); };

    // Events.
    NumEdit3->OnExit = [this](TNumEdit &s) { NumEdit3Exit(&s); };
    NumEdit3->OnKeyDown = [this](TNumEdit &s, int &key, Qt::KeyboardModifiers m) { NumEdit3KeyDown(&s, key, m); };
    NumEdit3->OnChange = [this](TNumEdit &s) { NumEdit3Change(&s); };
    SpeedButton2->OnClick = handler(&TF_RResumoEmpenhoBancario::SpeedButton2Click);
    NumEdit1->OnExit = [this](TNumEdit &s) { NumEdit1Exit(&s); };
    NumEdit1->OnKeyDown = [this](TNumEdit &s, int &key, Qt::KeyboardModifiers m) { NumEdit1KeyDown(&s, key, m); };
    SpeedButton8->OnClick = handler(&TF_RResumoEmpenhoBancario::SpeedButton8Click);
    NumEdit2->OnExit = [this](TNumEdit &s) { NumEdit2Exit(&s); };
    NumEdit2->OnKeyDown = [this](TNumEdit &s, int &key, Qt::KeyboardModifiers m) { NumEdit2KeyDown(&s, key, m); };
    SpeedButton1->OnClick = handler(&TF_RResumoEmpenhoBancario::SpeedButton1Click);
    connect(ckbxObjetoCusto, &QCheckBox::toggled, this,
            app::guarded(this, [this] { ckbxObjetoCustoClick(ckbxObjetoCusto); }));
    btnObjetoCusto->OnClick = handler(&TF_RResumoEmpenhoBancario::btnObjetoCustoClick);
    new reports::KeyDownFilter(
        MemoObjetoCusto, [this](QObject *s, int &key, Qt::KeyboardModifiers m) { MemoObjetoCustoKeyDown(s, key, m); });
    B_Visualiza->OnClick = handler(&TF_RResumoEmpenhoBancario::B_VisualizaClick);
    B_Imprime->OnClick = handler(&TF_RResumoEmpenhoBancario::B_VisualizaClick);
    B_Exportar->OnClick = handler(&TF_RResumoEmpenhoBancario::B_ExportarClick);
    B_Exportar->show();

    ppReport2->onBeforePrint([this] { ppReport2BeforePrint(ppReport2.get()); });
    ppRelQuebraCContabil->onBeforePrint([this] { ppRelQuebraCContabilBeforePrint(ppRelQuebraCContabil.get()); });
    auto bind = [](rpt::Report &r, const char *band, std::function<void()> fn) {
        r.onBandBeforePrint(QString::fromLatin1(band), std::move(fn));
    };
    bind(*ppReport2, "ppGroupFooterBand1", [this] { ppGroupFooterBand1BeforePrint(ppReport2.get()); });
    bind(*ppReport2, "ppGroupFooterBand2", [this] { ppGroupFooterBand2BeforePrint(ppReport2.get()); });
    bind(*ppReport2, "ppGroupFooterBand3", [this] { ppGroupFooterBand3BeforePrint(ppReport2.get()); });
    bind(*ppReport2, "ppSummaryBand1", [this] { ppSummaryBand1BeforePrint(ppReport2.get()); });
    bind(*ppRelQuebraCContabil, "ppGroupFooterBand4",
         [this] { ppGroupFooterBand4BeforePrint(ppRelQuebraCContabil.get()); });
    bind(*ppRelQuebraCContabil, "ppGroupFooterBand5",
         [this] { ppGroupFooterBand5BeforePrint(ppRelQuebraCContabil.get()); });
    bind(*ppRelQuebraCContabil, "ppGroupFooterBand6",
         [this] { ppGroupFooterBand6BeforePrint(ppRelQuebraCContabil.get()); });
    bind(*ppRelQuebraCContabil, "ppSummaryBand2", [this] { ppSummaryBand2BeforePrint(ppRelQuebraCContabil.get()); });

    // A window closed by the user goes away; closing it never ends the host's event loop.
    setAttribute(Qt::WA_QuitOnClose, false);
}

// The global names the latest window only while that window lives. The report query is
// closed before its pipeline and the layouts go.
TF_RResumoEmpenhoBancario::~TF_RResumoEmpenhoBancario() {
    if (F_RResumoEmpenhoBancario == this)
        F_RResumoEmpenhoBancario = nullptr;
    if (Q_Relatorio)
        Q_Relatorio->close();
    if (Q_Empresa)
        Q_Empresa->close();
}

// ---------------------------------------------------------------------------------------
// Filter screen

// Each showing: the company list, the session's company chosen in it, today as base date.
void TF_RResumoEmpenhoBancario::FormShow(QObject *Sender) {
    TCF_RResumoEmpenhoBancario::FormShow(Sender);
    Q_Empresa->close();
    reports::prepararConsultaEmpresas(*Q_Empresa);
    Q_Empresa->open();
    DBLookupComboBox1->KeyField = QStringLiteral("CODIGO_EMPRESA");
    DBLookupComboBox1->ListField = QStringLiteral("RAZAO_SOCIAL");
    DBLookupComboBox1->carregar(*Q_Empresa);
    DBLookupComboBox1->setKeyValue(GetEmpresa());
    AdrockDateTimeEdit3->setDate(QDate::currentDate());
}

// Leaving the bank account field: by the key of an account chosen in the lookup, or by the
// number typed (in the chosen company, among the active accounts when asked).
void TF_RResumoEmpenhoBancario::NumEdit3Exit(QObject *) {
    const Contador emSaida(m_emSaida);
    const bool ativas = cbContasAtivas->isChecked();
    if (Seq_Conta_Corrente->Value() > 0) {
        const std::optional<reports::ContaCorrente> conta = reports::contaPorChave(Seq_Conta_Corrente->Value(), ativas);
        Label8->setText(conta ? conta->nome : QString());
        if (!conta) {
            // The account chosen no longer qualifies (made inactive, or only active ones
            // asked for since): a report filtered by it would silently be empty.
            app::messageBox(this, app::MsgIcon::Warning, reports::msgContaIndisponivel());
            voltarFoco(NumEdit3);
            app::abortSilently();
        }
        return;
    }
    if (NumEdit3->Value() <= 0) {
        Seq_Conta_Corrente->setValue(0);
        Label8->setText(QStringLiteral("<Todas>"));
        return;
    }
    const QList<reports::ContaCorrente> contas =
        reports::contasPorNumero(NumEdit3->Value(), DBLookupComboBox1->KeyValue().toDouble(), ativas);
    if (contas.isEmpty()) {
        app::messageBox(this, app::MsgIcon::Error, reports::msgContaNaoLocalizada());
        Label8->setText(QString());
        Seq_Conta_Corrente->setValue(-1);
        voltarFoco(NumEdit3);
        app::abortSilently();
    }
    if (contas.size() == 1) {
        // Writing the number clears the key (NumEdit3Change): the key comes last.
        NumEdit3->setValue(contas.first().numero);
        Label8->setText(contas.first().nome);
        Seq_Conta_Corrente->setValue(contas.first().sequencial);
        return;
    }
    app::messageBox(this, app::MsgIcon::Warning, reports::msgContaDuplicada());
    SpeedButton2Click(NumEdit3);
}

// F3 opens the field's lookup; the key goes on to the field.
void TF_RResumoEmpenhoBancario::NumEdit3KeyDown(QObject *, int &Key, Qt::KeyboardModifiers) {
    if (Key == kF3)
        SpeedButton2->Click();
}

// A number typed by hand is validated by number, not by the key of an earlier choice.
void TF_RResumoEmpenhoBancario::NumEdit3Change(QObject *) { Seq_Conta_Corrente->setValue(0); }

// The bank-account lookup, restricted to the number typed when the validation found it
// twice (sender NumEdit3), to the chosen company and to active accounts when asked.
// Cancelling returns the filter to all accounts.
void TF_RResumoEmpenhoBancario::SpeedButton2Click(QObject *Sender) {
    if (!SpeedButton2->isEnabled())
        return;
    focar(NumEdit3);
    QStringList sql = Q_Empresa->database()
                          .dialect()
                          .statement(QStringLiteral("RResumoEmpenhoBancario.SpeedButton2"))
                          .split(QLatin1Char('\n'));
    if (Sender == NumEdit3)
        sql << QStringLiteral("    AND CC.NUMERO_CONTA = ") + reports::digitosCodigo(NumEdit3->Value());
    const double empresa = DBLookupComboBox1->KeyValue().toDouble();
    if (empresa > 0)
        sql << QStringLiteral("    AND CC.CODIGO_EMPRESA = ") + reports::digitosCodigo(empresa);
    if (cbContasAtivas->isChecked())
        sql << QStringLiteral("   AND CC.ATIVA = 'S' ");
    const QVariant rowId = pesquisa().Open(sql.join(QLatin1Char('\n')), 1, 2, 3, pgWordSearch);
    if (!app::isNull(rowId)) {
        const QString tabela = QStringLiteral("KORVA_FIN.CONTA_CORRENTE");
        NumEdit3->setValue(
            BuscaValor(tabela, QStringLiteral("NUMERO_CONTA"), QStringLiteral("ROWID"), QString(), rowId).toDouble());
        Seq_Conta_Corrente->setValue(
            BuscaValor(tabela, QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"), QStringLiteral("ROWID"), QString(), rowId)
                .toDouble());
    } else {
        Seq_Conta_Corrente->setValue(0);
        NumEdit3->setValue(0);
    }
    NumEdit3Exit(Sender);
}

// Leaving the group field: its description, or an error for a group that does not exist.
void TF_RResumoEmpenhoBancario::NumEdit1Exit(QObject *) {
    const Contador emSaida(m_emSaida);
    if (NumEdit1->Value() != 0) {
        Label5->setText(reports::descricaoGrupo(NumEdit1->Value()));
        if (Label5->text().isEmpty()) {
            voltarFoco(NumEdit1);
            throw app::Error(reports::msgGrupoInvalido());
        }
    } else {
        Label5->setText(QStringLiteral("< Todos >"));
    }
}

// F3 opens the group lookup; the key goes on to the field.
void TF_RResumoEmpenhoBancario::NumEdit1KeyDown(QObject *, int &Key, Qt::KeyboardModifiers) {
    if (Key == kF3)
        SpeedButton8->Click();
}

// The financial-group lookup.
void TF_RResumoEmpenhoBancario::SpeedButton8Click(QObject *Sender) {
    focar(NumEdit1);
    const QString sql =
        Q_Empresa->database().dialect().statement(QStringLiteral("RResumoEmpenhoBancario.SpeedButton8"));
    const QVariant codigo = pesquisa().Open(sql, 2, 1, 1, pgSingle, QStringLiteral("Descrição"));
    if (!app::isNull(codigo)) {
        NumEdit1->setValue(codigo.toDouble());
        NumEdit1Exit(Sender);
    }
}

// Leaving the ledger-account field: the account must exist, be active, be enabled for the
// financial module and belong to the group chosen.
void TF_RResumoEmpenhoBancario::NumEdit2Exit(QObject *) {
    const Contador emSaida(m_emSaida);
    if (NumEdit2->Value() == 0) {
        Label6->setText(QStringLiteral("< Todos >"));
        return;
    }
    const reports::ContaContabil conta = reports::lerContaContabil(NumEdit2->Value());
    Label6->setText(conta.descricao);
    const QString recusa = reports::recusaContaContabil(conta, NumEdit1->Value());
    if (!recusa.isEmpty()) {
        app::messageBox(this, app::MsgIcon::Warning, recusa);
        voltarFoco(NumEdit2);
        app::abortSilently();
    }
}

// F3 opens the ledger-account lookup; the key goes on to the field.
void TF_RResumoEmpenhoBancario::NumEdit2KeyDown(QObject *, int &Key, Qt::KeyboardModifiers) {
    if (Key == kF3)
        SpeedButton1->Click();
}

// The ledger-account lookup: active financial accounts, of the chosen group only.
void TF_RResumoEmpenhoBancario::SpeedButton1Click(QObject *Sender) {
    if (NumEdit1->text().trimmed().isEmpty())
        NumEdit1->setText(QStringLiteral("0"));
    focar(NumEdit2);
    QString sql = Q_Empresa->database().dialect().statement(QStringLiteral("RResumoEmpenhoBancario.SpeedButton1"));
    if (NumEdit1->Value() != 0)
        sql += QStringLiteral(" and codigo_grupo_empenho = ") + reports::digitosCodigo(NumEdit1->Value());
    const QVariant codigo = pesquisa().Open(sql, 2, 1, 1, pgWordSearch, QStringLiteral("Descrição"));
    if (!app::isNull(codigo)) {
        NumEdit2->setValue(codigo.toDouble());
        NumEdit2Exit(Sender);
    }
}

// "Exibir Contas Contábeis": the layer's interlock, then "Quebrar por Conta Contábil"
// follows it (checked and enabled with it, cleared and disabled without it).
void TF_RResumoEmpenhoBancario::CheckBox3Click(QObject *Sender) {
    TCF_RResumoEmpenhoBancario::CheckBox3Click(Sender);
    ckbQuebraCContabil->setChecked(CheckBox3->isChecked());
    ckbQuebraCContabil->setEnabled(CheckBox3->isChecked());
}

// The cost-object list shows (emptied) with its box checked, and the window grows for it.
void TF_RResumoEmpenhoBancario::ckbxObjetoCustoClick(QObject *) {
    const bool marcado = ckbxObjetoCusto->isChecked();
    if (marcado)
        MemoObjetoCusto->clear();
    MemoObjetoCusto->setVisible(marcado);
    btnObjetoCusto->setVisible(marcado);
    const int delta = marcado ? kAlturaObjetoCusto : -kAlturaObjetoCusto;
    GroupBox1->resize(GroupBox1->width(), GroupBox1->height() + delta);
    setClientHeight(height() + delta);
}

// The cost-object lookup: the code chosen is added as a new line of the list.
void TF_RResumoEmpenhoBancario::btnObjetoCustoClick(QObject *) {
    focar(MemoObjetoCusto);
    const QString sql =
        Q_Empresa->database().dialect().statement(QStringLiteral("RResumoEmpenhoBancario.btnObjetoCusto"));
    const QVariant codigo = pesquisa().Open(sql, 2, 1, 1, pgWordSearch, QStringLiteral("Descrição"));
    if (!app::isNull(codigo))
        MemoObjetoCusto->appendPlainText(reports::digitosCodigo(codigo.toDouble()));
}

// F3 opens the cost-object lookup; the key goes on to the list.
void TF_RResumoEmpenhoBancario::MemoObjetoCustoKeyDown(QObject *, int &Key, Qt::KeyboardModifiers) {
    if (Key == kF3)
        btnObjetoCusto->Click();
}

// The focus goes to a control that can take it; see the header.
void TF_RResumoEmpenhoBancario::focar(QWidget *control) {
    QWidget *atual = focusWidget();
    const bool podeReceber = control->isVisible() && control->isEnabled();
    if (!podeReceber)
        return;
    // Inside an exit handler the focus is already on its way; from a click, the field being
    // left validates first, and a failure stops the lookup.
    if (m_emSaida == 0 && atual && atual != control && isActiveWindow()) {
        if (auto *campo = dynamic_cast<app::FocusExitControl *>(atual)) {
            campo->performExit();
            campo->skipNextExit();
        }
    }
    control->setFocus(Qt::OtherFocusReason);
}

// After a refused value the field takes the focus back, when it can (it may be hidden).
void TF_RResumoEmpenhoBancario::voltarFoco(QWidget *control) {
    if (control->isVisible() && control->isEnabled())
        control->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------------------
// The run

// The preview, print and export buttons: one run (executarRelatorio), then the preview,
// the export dialog or the printer with the chosen layout.
void TF_RResumoEmpenhoBancario::B_VisualizaClick(QObject *Sender) {
    TCF_RResumoEmpenhoBancario::B_VisualizaClick(Sender);
    executarRelatorio(Sender, [this, Sender](rpt::Report &layout) {
        if (Sender == B_Visualiza) {
            layout.setDeviceType(rpt::DeviceType::Screen);
            Preview(Sender, &layout);
        } else if (Sender == B_Exportar) {
            exportar_relatorio(Q_Relatorio.get(), &layout, reports::kColunasConsultaRelatorio,
                               reports::planilhaRelatorio());
        } else {
            layout.setDeviceType(rpt::DeviceType::Printer);
            imprimir(layout);
        }
    });
}

// The export button goes through the print button's handler, which after FormCreate is the
// base's guarded run (focused field validated, one run at a time); that run hands the sender
// on to B_VisualizaClick, which tells the export button apart.
void TF_RResumoEmpenhoBancario::B_ExportarClick(QObject *Sender) {
    if (B_Imprime->OnClick)
        B_Imprime->OnClick(Sender);
}

// The cost-object list checked into the list table, the report query opened (its
// parameters bound from the filters), the layout chosen, then the caller's output. The
// query is closed afterwards in every case, so that a later run never shows the rows of
// this one.
void TF_RResumoEmpenhoBancario::executarRelatorio(QObject *Sender, const std::function<void(rpt::Report &)> &saida) {
    // The three code fields are checked before anything runs (the print preparation checks
    // them again): a refused code stops here, not inside an opened preview.
    NumEdit1Exit(Sender);
    NumEdit2Exit(Sender);
    NumEdit3Exit(Sender);
    for (reports::TDateTimeEdit *data : {AdrockDateTimeEdit1, AdrockDateTimeEdit2, AdrockDateTimeEdit3}) {
        if (!data->Valido()) {
            app::messageBox(this, app::MsgIcon::Warning, QStringLiteral("Data inválida: %1").arg(data->text()));
            voltarFoco(data);
            app::abortSilently();
        }
    }
    if (AdrockDateTimeEdit3->Vazio()) {
        app::messageBox(this, app::MsgIcon::Warning, QStringLiteral("Informe a Data Base."));
        voltarFoco(AdrockDateTimeEdit3);
        app::abortSilently();
    }

    const reports::FiltrosRelatorio f = filtros();
    m_filtrosExecucao = std::make_unique<reports::FiltrosRelatorio>(f);
    try {
        m_restringeObjetosCusto = reports::prepararObjetosCusto(f.objetosCusto);
    } catch (const reports::ObjetoCustoNaoCadastrado &e) {
        app::messageBox(this, app::MsgIcon::Error,
                        QStringLiteral("Ojeto de Custo (") + e.linha + QStringLiteral(") não cadastrado!"));
        voltarFoco(MemoObjetoCusto);
        app::abortSilently();
    }

    // Afterwards, however the run ends: the query closed, the pages of the run dropped (a
    // large report's pages would otherwise stay in memory while the window is open).
    const auto fecha = qScopeGuard([this] {
        Q_Relatorio->close();
        ppReport2->clearPages();
        ppRelQuebraCContabil->clearPages();
    });
    reports::verificarMovimentos(f); // a movement the statement would pass over refuses the run
    Q_Relatorio->close();
    if (Q_Relatorio->sql().isEmpty())
        data::useStatement(*Q_Relatorio, reports::nomeConsultaRelatorio());
    Q_Relatorio->setUnidirectional(true);
    Q_Relatorio->open();

    saida(*layoutEscolhido());
}

// The line's bank movement, traced with the filters and cost-object list of the run whose
// pages the preview shows, over the preview.
void TF_RResumoEmpenhoBancario::origemDaLinha(const rpt::RowHit &linha) {
    bool ok = false;
    const qint64 movimento = linha.keys.value(0).toLongLong(&ok);
    if (!ok || !m_filtrosExecucao)
        return;
    QWidget *sobre = F_Preview && F_Preview->isVisible() ? static_cast<QWidget *>(F_Preview) : this;
    TF_OrigemLancamento::Abrir(sobre, movimento, *m_filtrosExecucao, m_restringeObjetosCusto);
}

// Binds the report's parameters from the filters, each time the report query opens.
void TF_RResumoEmpenhoBancario::Q_RelatorioBeforeOpen(db::Query *DataSet) {
    if (!isVisible())
        return;
    reports::vincularParametros(*DataSet, filtros(), m_restringeObjetosCusto);
}

// The filters of the report query from the controls; an empty date edit gives an invalid
// instant (open-ended), the account filter is the chosen account's key.
reports::FiltrosRelatorio TF_RResumoEmpenhoBancario::filtros() const {
    reports::FiltrosRelatorio f;
    f.empresa = DBLookupComboBox1->KeyValue().toDouble();
    f.grupo = NumEdit1->Value();
    f.empenho = NumEdit2->Value();
    auto instante = [](const reports::TDateTimeEdit *e) {
        const QDate d = e->Date();
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    };
    f.dataInicial = instante(AdrockDateTimeEdit1);
    f.dataFinal = instante(AdrockDateTimeEdit2);
    f.dataBase = instante(AdrockDateTimeEdit3);
    f.bancario = CbBancario->isChecked();
    f.transferencia = CbTransferencia->isChecked();
    f.pagar = CbPagar->isChecked();
    f.receber = CbReceber->isChecked();
    f.estorno = CbEstorno->isChecked();
    f.conta = NumEdit3->Value() != 0 ? Seq_Conta_Corrente->Value() : 0;
    f.demonstrativo = CheckBox1->isChecked();
    f.somenteAtiva = cbContasAtivas->isChecked();
    f.quebrarObjetoCusto = ckbxObjetoCusto->isChecked();
    // A list nobody sees does not filter: unchecking the box lifts the restriction.
    if (ckbxObjetoCusto->isChecked() && !MemoObjetoCusto->toPlainText().isEmpty())
        f.objetosCusto = MemoObjetoCusto->toPlainText().split(QLatin1Char('\n'));
    return f;
}

// Landscape with ledger accounts shown but not broken by; portrait in every other case.
rpt::Report *TF_RResumoEmpenhoBancario::layoutEscolhido() const {
    return reports::escolherLayout(CheckBox3->isChecked(), ckbQuebraCContabil->isChecked()) == reports::Layout::Paisagem
               ? ppRelQuebraCContabil.get()
               : ppReport2.get();
}

// The printer, after its dialog; with no printer installed, a PDF file the user names (the
// print base's command, shared with the preview).
void TF_RResumoEmpenhoBancario::imprimir(rpt::Report &report) {
    report.setShowPrintDialog(true);
    Imprime(report, this);
}

// ---------------------------------------------------------------------------------------
// Layouts

// The header texts as the controls show them now (the labels as the last validation left
// them; the user is added by the print preparation).
reports::CabecalhoRelatorio TF_RResumoEmpenhoBancario::cabecalho() const {
    reports::CabecalhoRelatorio c;
    c.empresa = DBLookupComboBox1->Text();
    c.dataInicial = AdrockDateTimeEdit1->Date();
    c.dataFinal = AdrockDateTimeEdit2->Date();
    c.dataBase = AdrockDateTimeEdit3->Date();
    c.bancario = CbBancario->isChecked();
    c.transferencia = CbTransferencia->isChecked();
    c.pagar = CbPagar->isChecked();
    c.receber = CbReceber->isChecked();
    c.estorno = CbEstorno->isChecked();
    c.grupo = Label5->text();
    c.contaContabil = Label6->text();
    c.contaCorrente =
        reports::linhaContaCorrente(cbContasAtivas->isChecked(), NumEdit3->Value(), NumEdit3->text(), Label8->text());
    return c;
}

// The print options as the check boxes hold them.
reports::OpcoesImpressao TF_RResumoEmpenhoBancario::opcoesImpressao() const {
    reports::OpcoesImpressao o;
    o.exibirContas = CheckBox3->isChecked();
    o.exibirLancamentos = CheckBox4->isChecked();
    o.quebrarObjetoCusto = ckbxObjetoCusto->isChecked();
    return o;
}

// The three field validations refresh the description labels (a failure stops the
// print), then the layout is prepared from the controls.
void TF_RResumoEmpenhoBancario::prepararImpressao(rpt::Report &report, reports::Layout layout) {
    NumEdit1Exit(&report);
    NumEdit2Exit(&report);
    NumEdit3Exit(&report);
    reports::CabecalhoRelatorio c = cabecalho();
    c.usuario = GetUsuario();
    reports::prepararLayout(report, layout, c, opcoesImpressao(), [] { return GetLogotipoEmpresa(); });
}

// Print preparation of the portrait layout.
void TF_RResumoEmpenhoBancario::ppReport2BeforePrint(QObject *) {
    prepararImpressao(*ppReport2, reports::Layout::Retrato);
}

// Print preparation of the landscape layout.
void TF_RResumoEmpenhoBancario::ppRelQuebraCContabilBeforePrint(QObject *) {
    prepararImpressao(*ppRelQuebraCContabil, reports::Layout::Paisagem);
}

// The balance of one total band of a layout (credits minus debits).
void TF_RResumoEmpenhoBancario::saldo(rpt::Report &report, reports::Layout layout, const QString &band) {
    for (const reports::BandaTotal &b : reports::bandasTotais(layout))
        if (b.banda == band)
            reports::calcularSaldo(report, b);
}

// The balances of the total bands: groups, ledger accounts, cost objects and the summary
// of each layout.
void TF_RResumoEmpenhoBancario::ppGroupFooterBand1BeforePrint(QObject *) {
    saldo(*ppReport2, reports::Layout::Retrato, QStringLiteral("ppGroupFooterBand1"));
}
void TF_RResumoEmpenhoBancario::ppGroupFooterBand2BeforePrint(QObject *) {
    saldo(*ppReport2, reports::Layout::Retrato, QStringLiteral("ppGroupFooterBand2"));
}
void TF_RResumoEmpenhoBancario::ppGroupFooterBand3BeforePrint(QObject *) {
    saldo(*ppReport2, reports::Layout::Retrato, QStringLiteral("ppGroupFooterBand3"));
}
void TF_RResumoEmpenhoBancario::ppSummaryBand1BeforePrint(QObject *) {
    saldo(*ppReport2, reports::Layout::Retrato, QStringLiteral("ppSummaryBand1"));
}
void TF_RResumoEmpenhoBancario::ppGroupFooterBand4BeforePrint(QObject *) {
    saldo(*ppRelQuebraCContabil, reports::Layout::Paisagem, QStringLiteral("ppGroupFooterBand4"));
}
void TF_RResumoEmpenhoBancario::ppGroupFooterBand5BeforePrint(QObject *) {
    saldo(*ppRelQuebraCContabil, reports::Layout::Paisagem, QStringLiteral("ppGroupFooterBand5"));
}
void TF_RResumoEmpenhoBancario::ppGroupFooterBand6BeforePrint(QObject *) {
    saldo(*ppRelQuebraCContabil, reports::Layout::Paisagem, QStringLiteral("ppGroupFooterBand6"));
}
void TF_RResumoEmpenhoBancario::ppSummaryBand2BeforePrint(QObject *) {
    saldo(*ppRelQuebraCContabil, reports::Layout::Paisagem, QStringLiteral("ppSummaryBand2"));
}
