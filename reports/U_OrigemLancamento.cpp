/*
 * Builds a modal window that explains one bank movement: its data, the lines traced to it and
 * whether the printed ones add up to its amount. Abrir creates the window, Carregar obtains the
 * trace, Mostrar stores it in m_origem, and preencher turns that copy into labels, tree rows and
 * the verdict. Since preencher runs again on creation, on a language change and with a new trace,
 * it clears its output first and reads nothing but m_origem and the current language. Captions and
 * code-made texts share one Translation object, which must exist before preencher or s() is
 * called.
 */
#include "reports/U_OrigemLancamento.h"

#include "common/guard.h"
#include "common/lang.h"
#include "common/messages.h"
#include "common/variant.h"
#include "common/windowfont.h"
#include "engine/format/displayformat.h"
#include "forms/Translation.h"
#include "widgets/statementwait.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMap>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Grey marks tree rows of lines that are not printed; red and green colour the verdict of the
// check.
const QColor kCinza(110, 110, 110);
const QColor kVermelho(170, 0, 0);
const QColor kVerde(0, 110, 0);

// The captions of the window's controls: (control, property, Portuguese, Spanish, English).
struct Legenda {
    // In kLegendas, item is the object name of a control, with an empty string for the window
    // itself. In kTextos it is the id passed to s(). The texts are UTF-8 and are converted with
    // fromUtf8 when registered.
    const char *item, *pt, *es, *en;
};
// clang-format off
const Legenda kLegendas[] = {
    {"", "Origem do lançamento", "Origen del asiento", "Origin of the entry"},
    {"GroupBox1", " Movimento Bancário ", " Movimiento Bancario ", " Bank Movement "},
    {"GroupBox2", " Lançamentos e Fontes ", " Asientos y Fuentes ", " Lines and Sources "},
    {"GroupBox3", " Conferência ", " Verificación ", " Check "},
    {"Label1", "Chave:", "Clave:", "Key:"},
    {"Label2", "Conta Corrente:", "Cuenta Corriente:", "Bank Account:"},
    {"Label3", "Data:", "Fecha:", "Date:"},
    {"Label4", "Tipo:", "Tipo:", "Kind:"},
    {"Label5", "Valor:", "Valor:", "Amount:"},
    {"Label6", "Documento:", "Documento:", "Document:"},
    {"Label7", "Histórico:", "Histórico:", "History:"},
    {"Label8", "Origem:", "Origen:", "Origin:"},
};

// Texts the window makes in code.
const Legenda kTextos[] = {
    {"colLancamento", "Lançamento", "Asiento", "Line"},
    {"colBase", "Origem", "Origen", "Rests on"},
    {"colConta", "Conta Contábil", "Cuenta Contable", "Ledger Account"},
    {"colObjeto", "Objeto de Custo", "Objeto de Costo", "Cost Object"},
    {"colCota", "Cota exata", "Cuota exacta", "Exact share"},
    {"colValor", "Valor impresso", "Valor impreso", "Amount printed"},
    {"colSobra", "Centavo", "Centavo", "Cent"},
    {"colSituacao", "Situação", "Situación", "Status"},
    {"impresso", "impresso", "impreso", "printed"},
    {"debito", "Débito", "Débito", "Debit"},
    {"credito", "Crédito", "Crédito", "Credit"},
    {"demonstrativo", "Demonstrativo", "Demostrativo", "Demonstrative"},
    {"custo", "custo %1", "costo %1", "cost row %1"},
    {"semCusto", "sem custo", "sin costo", "no cost row"},
    {"titulo", "título %1", "título %1", "title %1"},
    {"valorTitulo", "valor %1", "valor %1", "value %1"},
    {"brutoPago", "bruto pago %1", "bruto pagado %1", "gross paid %1"},
    {"brutoEstornado", "bruto estornado %1", "bruto revertido %1", "gross reversed %1"},
    {"brutoRecebido", "bruto recebido %1", "bruto cobrado %1", "gross received %1"},
    {"estorno", "estorno %1", "reversión %1", "reversal %1"},
    {"valorCusto", "custo de %1", "costo de %1", "cost row of %1"},
    {"custoSemValor", "custo sem valor", "costo sin valor", "cost row without value"},
    {"parte", "parte %1 de %2", "parte %1 de %2", "part %1 of %2"},
    {"inteiro", "o valor inteiro", "el valor entero", "the whole value"},
    {"somaExata", "soma exata", "suma exacta", "exact sum"},
    {"contaContabil", "conta contábil %1", "cuenta contable %1", "accounting account %1"},
    {"semConta", "sem conta contábil", "sin cuenta contable", "no accounting account"},
    {"cliente", "cliente %1", "cliente %1", "client %1"},
    {"cheque", "cheque %1", "cheque %1", "cheque %1"},
    {"liquidado", "liquidado %1", "liquidado %1", "settled %1"},
    {"semCadastro", "%1 (sem cadastro)", "%1 (sin registro)", "%1 (no such row)"},
    {"contrapartida", "contrapartida %1", "contrapartida %1", "counterpart %1"},
    {"inativa", "inativa", "inactiva", "inactive"},
    {"confere", "Confere: os lançamentos impressos somam %1, o valor do movimento.",
     "Correcto: los asientos impresos suman %1, el valor del movimiento.",
     "Agrees: the lines printed add up to %1, the movement's amount."},
    {"naoConfere", "Não confere: os lançamentos impressos somam %1 e o movimento, %2; diferença de %3.",
     "No coincide: los asientos impresos suman %1 y el movimiento, %2; diferencia de %3.",
     "Does not agree: the lines printed add up to %1 and the movement to %2; a difference of %3."},
    {"semLinhas", "Nenhuma fonte do relatório lista este movimento.",
     "Ninguna fuente del informe lista este movimiento.", "No source of the report lists this movement."},
    {"naoEncontrado", "Movimento bancário %1 não encontrado.", "Movimiento bancario %1 no encontrado.",
     "Bank movement %1 not found."},
    {"origemB", "B - bancário", "B - bancario", "B - bank entry"},
    {"origemC", "C - conciliação bancária", "C - conciliación bancaria", "C - bank reconciliation"},
    {"origemA", "A - automático", "A - automático", "A - automatic entry"},
    {"origemP", "P - pagamento de título", "P - pago de título", "P - payment of a title"},
    {"origemR", "R - recebimento de título", "R - cobro de título", "R - receipt of a title"},
    {"origemE", "E - estorno de pagamento", "E - reversión de pago", "E - payment reversal"},
    {"origemI", "I - crédito não identificado", "I - crédito no identificado", "I - unidentified credit"},
    {"origemQ", "Q - cheque pré-datado", "Q - cheque diferido", "Q - post-dated cheque"},
    {"semOrigem", "sem origem", "sin origen", "no origin"},
    {"B_Sair", "&Sair", "&Salir", "E&xit"},
    {"B_SairHint", "Fechar a janela", "Cierre la ventana", "Close the window"},
};
// clang-format on

QString amount(app::Currency c) {
    // The second section of the format applies to negative values, which appear in parentheses
    // instead of with a minus sign. The separators come from the default QLocale.
    return rpt::formatValue(app::currencyVariant(c), QStringLiteral("#,0.00;(#,0.00)"), QLocale());
}
// A null value gives an empty text, so an absent amount stays distinguishable from a real 0.00.
QString amount(const QVariant &v) { return app::isNull(v) ? QString() : amount(app::currencyOf(v)); }

// "code - description", the description alone, or the code alone.
QString codigoDescricao(const QVariant &codigo, const QString &descricao) {
    // With no code the description is returned as it is, which may be an empty string; callers
    // that join parts must allow for that.
    if (app::isNull(codigo))
        return descricao;
    // Codes arrive as variants and are shown as whole numbers, so 12 with description "Banco"
    // gives "12 - Banco", and 12 without one gives "12".
    const QString c = QString::number(codigo.toLongLong());
    return descricao.isEmpty() ? c : c + QStringLiteral(" - ") + descricao;
}

QLabel *valueLabel(const QString &name, QWidget *parent) {
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setFont(forms::windowFont(true));
    // Mouse selection lets the user copy a value, such as the movement's key, out of the window.
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setWordWrap(true);
    return l;
}

} // namespace

TF_OrigemLancamento::TF_OrigemLancamento(QWidget *parent) : TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_OrigemLancamento"));
    setWindowTitle(QStringLiteral("Origem do lançamento"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setClientSize(1100, 620);
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));

    // This container carries the three group boxes and is handed to the base form through
    // addClientControl once its layout is complete.
    auto *client = new QWidget(this);
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(6);

    // The movement: captions and values in two columns.
    GroupBox1 = new QGroupBox(QStringLiteral(" Movimento Bancário "), client);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(GroupBox1);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);
    // Captions are created without text. The translation finds them by object name, so each name
    // passed here must match an item of kLegendas or the label stays blank.
    auto caption = [&](const char *name, int row, int column) {
        auto *l = new QLabel(GroupBox1);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(l, row, column);
    };
    L_Chave = valueLabel(QStringLiteral("L_Chave"), GroupBox1);
    L_Conta = valueLabel(QStringLiteral("L_Conta"), GroupBox1);
    L_Data = valueLabel(QStringLiteral("L_Data"), GroupBox1);
    L_Tipo = valueLabel(QStringLiteral("L_Tipo"), GroupBox1);
    L_Valor = valueLabel(QStringLiteral("L_Valor"), GroupBox1);
    L_Documento = valueLabel(QStringLiteral("L_Documento"), GroupBox1);
    L_Historico = valueLabel(QStringLiteral("L_Historico"), GroupBox1);
    L_Origem = valueLabel(QStringLiteral("L_Origem"), GroupBox1);
    caption("Label1", 0, 0);
    grid->addWidget(L_Chave, 0, 1);
    caption("Label2", 0, 2);
    grid->addWidget(L_Conta, 0, 3);
    caption("Label3", 1, 0);
    grid->addWidget(L_Data, 1, 1);
    caption("Label4", 1, 2);
    grid->addWidget(L_Tipo, 1, 3);
    caption("Label5", 2, 0);
    grid->addWidget(L_Valor, 2, 1);
    caption("Label6", 2, 2);
    grid->addWidget(L_Documento, 2, 3);
    caption("Label7", 3, 0);
    // History and origin can be long, so their values span the three columns to the right of the
    // caption.
    grid->addWidget(L_Historico, 3, 1, 1, 3);
    caption("Label8", 4, 0);
    grid->addWidget(L_Origem, 4, 1, 1, 3);
    // Spare width goes to the two value columns in the proportion 1 to 2; the caption columns have
    // no stretch and keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);
    layout->addWidget(GroupBox1);

    // The lines, grouped by what they rest on.
    GroupBox2 = new QGroupBox(QStringLiteral(" Lançamentos e Fontes "), client);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto *box2 = new QVBoxLayout(GroupBox2);
    box2->setContentsMargins(4, 4, 4, 4);
    tvLinhas = new QTreeWidget(GroupBox2);
    tvLinhas->setObjectName(QStringLiteral("tvLinhas"));
    // cColunas is the last enumerator of Coluna and therefore equals the number of real columns
    // before it. A new column must be inserted ahead of it.
    tvLinhas->setColumnCount(cColunas);
    tvLinhas->setRootIsDecorated(true);
    tvLinhas->setAlternatingRowColors(true);
    // Uniform heights spare the view from measuring every row, but require rows of equal height: a
    // cell with several lines of text would be cut off.
    tvLinhas->setUniformRowHeights(true);
    tvLinhas->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvLinhas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvLinhas->header()->setStretchLastSection(true);
    tvLinhas->header()->setDefaultAlignment(Qt::AlignCenter);
    tvLinhas->setStyleSheet(
        QStringLiteral("QTreeView { alternate-background-color: #f3f6fc; }"
                       "QHeaderView::section { background: #dfe6f3; border: 0; border-right: 1px solid #b8c2d8;"
                       " border-bottom: 1px solid #b8c2d8; padding: 3px; }"));
    // Widths follow the order of Coluna. A new column without an entry here would get width 0,
    // because missing array initializers are zero. The last width gives way to the stretched last
    // section.
    const int widths[cColunas] = {160, 260, 150, 120, 85, 90, 55, 130};
    for (int c = 0; c < cColunas; ++c)
        tvLinhas->setColumnWidth(c, widths[c]);
    forms::markGridSite(tvLinhas);
    box2->addWidget(tvLinhas);
    // The stretch factor gives the tree the extra height when the window is enlarged; the other
    // two boxes take what their contents need.
    layout->addWidget(GroupBox2, 1);

    // The check.
    GroupBox3 = new QGroupBox(QStringLiteral(" Conferência "), client);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    auto *box3 = new QVBoxLayout(GroupBox3);
    box3->setContentsMargins(8, 4, 8, 6);
    box3->setSpacing(3);
    L_Conferencia = valueLabel(QStringLiteral("L_Conferencia"), GroupBox3);
    L_Causas = new QLabel(GroupBox3);
    L_Causas->setObjectName(QStringLiteral("L_Causas"));
    L_Causas->setWordWrap(true);
    L_Causas->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box3->addWidget(L_Conferencia);
    box3->addWidget(L_Causas);
    layout->addWidget(GroupBox3);
    addClientControl(client);

    // The window is the parent and so owns the object. It is assigned before anything below calls
    // s(), which dereferences it without a check.
    siLang_F_OrigemLancamento = new forms::Translation(QStringLiteral("siLang_F_OrigemLancamento"), this);
    for (const Legenda &l : kLegendas) {
        // The property follows from the item: an empty name sets windowTitle, "GroupBox2" sets
        // title, and "Label5" sets text. A control whose caption lives in another property needs
        // its own add call.
        QByteArray property("windowTitle");
        if (*l.item)
            property = QByteArray(l.item).startsWith("GroupBox") ? QByteArray("title") : QByteArray("text");
        siLang_F_OrigemLancamento->add(QString::fromLatin1(l.item), property, QString::fromUtf8(l.pt),
                                       QString::fromUtf8(l.es), QString::fromUtf8(l.en));
    }
    // The button needs two properties translated, text and toolTip, while an entry of kLegendas
    // yields one, so both are registered by hand.
    siLang_F_OrigemLancamento->add(QStringLiteral("B_Sair"), "text", QStringLiteral("&Sair"), QStringLiteral("&Salir"),
                                   QStringLiteral("E&xit"));
    siLang_F_OrigemLancamento->add(QStringLiteral("B_Sair"), "toolTip", QStringLiteral("Fechar a janela"),
                                   QStringLiteral("Cierre la ventana"), QStringLiteral("Close the window"));
    // These texts belong to no control property. They are stored under their ids and fetched by
    // s() whenever preencher builds a row or a label.
    for (const Legenda &t : kTextos)
        siLang_F_OrigemLancamento->addString(QString::fromLatin1(t.item), QString::fromUtf8(t.pt),
                                             QString::fromUtf8(t.es), QString::fromUtf8(t.en));
    siLang_F_OrigemLancamento->apply(1); // the captions in the design language until created
    // The texts made from the data follow the language as the captions do.
    if (app::LangDispatcher *d = app::langDispatcher())
        connect(d, &app::LangDispatcher::languageChanged, this, app::guarded(this, [this] {
                    // Before a trace arrives, only the column headers would differ in the new
                    // language, and Mostrar rewrites those through preencher anyway.
                    if (m_carregado)
                        preencher();
                }));
    // The fill is repeated when the form reports itself created, so the texts match the language
    // in force then. The direct call below already sets the headers during construction.
    connect(this, &forms::Form::created, this, app::guarded(this, [this] { preencher(); }));
    preencher();
}

// The language is read at each call and nothing is cached, which is why calling preencher again is
// enough to switch the texts.
QString TF_OrigemLancamento::s(const char *id) const {
    return siLang_F_OrigemLancamento->string(QString::fromLatin1(id), app::currentLanguage());
}

// The statements run with the progress window over this window (or the one in front).
void TF_OrigemLancamento::Carregar(qint64 movimento, const reports::FiltrosRelatorio &filtros, bool restringe) {
    // The wait object lives until the end of the method, so it covers both the trace and the fill.
    // If the trace ends in an exception, Mostrar is never entered and the window keeps its former
    // contents.
    const widgets::StatementWait wait(this);
    Mostrar(reports::rastrearMovimento(movimento, filtros, restringe));
}

void TF_OrigemLancamento::Mostrar(const reports::OrigemLancamento &origem) {
    // The trace is copied because preencher needs it again later, for instance after a language
    // change, when the caller's object may be gone.
    m_origem = origem;
    // Must be set before preencher, which otherwise stops after clearing the window.
    m_carregado = true;
    preencher();
}

void TF_OrigemLancamento::Abrir(QWidget *parent, qint64 movimento, const reports::FiltrosRelatorio &filtros,
                                bool restringe) {
    // The trace is read before the window is shown, so a movement that was not found produces just
    // the message. That message is parented to the caller's widget, as this window is not on
    // screen, but its text still comes from the window's translation.
    auto janela = forms::CreateForm<TF_OrigemLancamento>(parent);
    janela->Carregar(movimento, filtros, restringe);
    if (!janela->origem().movimento.encontrado) {
        app::messageBox(parent, app::MsgIcon::Warning, janela->s("naoEncontrado").arg(movimento));
        return;
    }
    janela->ShowModal();
}

// Every text of the window from the trace, in the language shown.
void TF_OrigemLancamento::preencher() {
    // The helpers of the reports namespace take the language as an argument, whereas s() looks it
    // up itself; both must refer to the same language within one fill.
    const int idioma = app::currentLanguage();
    // The labels must stay in the order of Coluna, since the cells are written by those indexes.
    tvLinhas->setHeaderLabels({s("colLancamento"), s("colBase"), s("colConta"), s("colObjeto"), s("colCota"),
                               s("colValor"), s("colSobra"), s("colSituacao")});
    // Clearing deletes the old items but keeps the headers just set. Without it a second fill
    // would append the rows again.
    tvLinhas->clear();
    // The labels are emptied before the early return below, so a missing trace or movement leaves
    // a blank window and not the values of the previous one.
    for (QLabel *l : {L_Chave, L_Conta, L_Data, L_Tipo, L_Valor, L_Documento, L_Historico, L_Origem, L_Conferencia})
        l->clear();
    L_Causas->clear();
    if (!m_carregado || !m_origem.movimento.encontrado)
        return;
    const reports::MovimentoOrigem &m = m_origem.movimento;
    const QLocale locale;

    // The movement.
    L_Chave->setText(QString::number(m.chave));
    QString conta = codigoDescricao(m.numeroConta, m.nomeConta);
    if (!m.contaAtiva)
        conta += QStringLiteral(" (") + s("inativa") + QLatin1Char(')');
    L_Conta->setText(conta);
    L_Data->setText(app::toText(m.data));
    // Any kind other than "D" or "C", including an empty one, is shown as demonstrative.
    const QString tipo = m.tipo == QLatin1String("D")   ? s("debito")
                         : m.tipo == QLatin1String("C") ? s("credito")
                                                        : s("demonstrativo");
    L_Tipo->setText(tipo + QStringLiteral(" (") + codigoDescricao(m.especie, m.descricaoEspecie) + QLatin1Char(')'));
    L_Valor->setText(amount(m.valor));
    L_Documento->setText(m.documento);
    QString historico = codigoDescricao(m.historico, m.descricaoHistorico);
    if (!m.complemento.isEmpty())
        historico += QStringLiteral(" - ") + m.complemento;
    if (!app::isNull(m.contrapartida))
        historico += QStringLiteral("  (") + s("contrapartida").arg(m.contrapartida.toLongLong()) + QLatin1Char(')');
    L_Historico->setText(historico);
    // The text id is built from the origin letter: "P" becomes "origemP", which in English yields
    // "P - payment of a title". A new letter needs a matching entry in kTextos.
    const QByteArray origemId = "origem" + m.origem.toLatin1();
    const QString origem = siLang_F_OrigemLancamento->string(QString::fromLatin1(origemId), idioma);
    // A result equal to the id is taken to mean that no text exists, and the raw letter is shown.
    // The empty origin is tested first because its id would be the bare "origem", leading to a
    // blank label.
    L_Origem->setText(m.origem.isEmpty()                        ? s("semOrigem")
                      : origem == QString::fromLatin1(origemId) ? m.origem
                                                                : origem);

    // The lines: a prorated title row under one entry with its cost rows, every other line
    // on its own.
    auto situacao = [&](const reports::LinhaOrigem &l) {
        return l.impressa() ? s("impresso") : reports::textoMotivo(l.motivo, idioma);
    };
    // Joins what is known about a title and skips the missing parts, for example "title 10 · 5 -
    // Name · value 100.00 · gross paid 60.00". The argument bruto is the text id for the gross
    // amount; nullptr leaves that part out.
    auto titulo = [&](const reports::LinhaOrigem &l, const char *bruto) {
        QStringList partes{s("titulo").arg(l.numeroTitulo)};
        if (!l.nomeParticipante.isEmpty() || !app::isNull(l.participante))
            partes << codigoDescricao(l.participante, l.nomeParticipante);
        if (!app::isNull(l.valorTitulo))
            partes << s("valorTitulo").arg(amount(l.valorTitulo));
        if (bruto && !app::isNull(l.valorBruto))
            partes << s(bruto).arg(amount(l.valorBruto));
        return partes.join(QStringLiteral(" · "));
    };
    // When the source names an account but none was resolved, the source's number is shown as
    // having no row, followed by the group. When neither is present, the group description stands
    // alone.
    auto conta_ = [&](const reports::LinhaOrigem &l) {
        if (app::isNull(l.empenho) && !app::isNull(l.empenhoFonte))
            return s("semCadastro").arg(l.empenhoFonte.toLongLong()) + QStringLiteral(" · ") + l.descricaoGrupo;
        return app::isNull(l.empenho) ? l.descricaoGrupo : codigoDescricao(l.empenho, l.descricaoEmpenho);
    };
    // Fills the columns that standalone lines and cost rows have in common. The first two columns,
    // and the exact share of a cost row, are left to the caller.
    auto pintar = [&](QTreeWidgetItem *item, const reports::LinhaOrigem &l) {
        item->setText(cConta, conta_(l));
        item->setText(cObjeto, codigoDescricao(l.objetoCusto, l.descricaoObjetoCusto));
        item->setText(cValor, amount(l.valor));
        item->setTextAlignment(cValor, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(cCota, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(cSobra, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(cSituacao, situacao(l));
        // Amounts are held in ten-thousandths, so 100 is one cent. The cent takes the sign of the
        // line: a line of -33.34 that took the spare cent shows (0.01).
        if (l.rateada && l.sobra)
            item->setText(cSobra, amount(app::Currency{l.valor.scaled < 0 ? -100 : 100}));
        // A line that is not printed turns grey in every column, and a duplicate also italic. The
        // duplicate test sits inside this branch, so a printed line keeps its normal font.
        if (!l.impressa())
            for (int c = 0; c < cColunas; ++c) {
                item->setForeground(c, kCinza);
                if (l.duplicada()) {
                    QFont f = item->font(c);
                    f.setItalic(true);
                    item->setFont(c, f);
                }
            }
    };
    // Both maps use the same key and last for this call only. The items belong to the tree; the
    // line copies are kept to total each title row after the loop.
    QMap<QString, QTreeWidgetItem *> grupos;
    QMap<QString, QList<reports::LinhaOrigem>> linhasDoGrupo;
    for (const reports::LinhaOrigem &l : m_origem.linhas) {
        // Lines that are not prorated become top-level rows and skip the grouping below. Top-level
        // rows keep the order of the trace, a group standing where its first line occurs.
        if (!l.rateada) {
            auto *item = new QTreeWidgetItem(tvLinhas);
            item->setText(cLancamento, reports::nomeFonte(l.fonte, idioma));
            QString base;
            switch (l.fonte) {
            case reports::FonteBancario:
            case reports::FonteTransferencia: base = l.descricao; break;
            case reports::FonteRecebimento: base = titulo(l, "brutoRecebido"); break;
            case reports::FonteCreditoIdentificado:
                // Without a client the cell stays empty, avoiding a caption with nothing after it.
                base = app::isNull(l.participante)
                           ? QString()
                           : s("cliente").arg(codigoDescricao(l.participante, l.nomeParticipante));
                break;
            case reports::FonteCheque: {
                // For a cheque, numeroTitulo carries the cheque number and valorBruto the amount
                // settled.
                QStringList p{s("cheque").arg(l.numeroTitulo), codigoDescricao(l.participante, l.nomeParticipante)};
                if (!app::isNull(l.valorTitulo))
                    p << s("valorTitulo").arg(amount(l.valorTitulo));
                p << s("liquidado").arg(amount(l.valorBruto));
                base = p.join(QStringLiteral(" · "));
                break;
            }
            // Any non-prorated source without a case above also lands here and is described as a
            // title with its accounting account.
            default: // surcharges and discounts
                base = titulo(l, nullptr) + QStringLiteral(" · ") +
                       (app::isNull(l.contaContabil)
                            ? s("semConta")
                            : s("contaContabil").arg(codigoDescricao(l.contaContabil, l.descricaoContaContabil)));
            }
            item->setText(cBase, base);
            item->setToolTip(cBase, base);
            pintar(item, l);
            continue;
        }
        // Source, title row and reversal together identify a group, so a payment and a reversal of
        // the same title stay apart. With source 3, chave1 500 and a null reversal the key is
        // "3/500/0"; a null reversal and a reversal 0 therefore share a key.
        const QString chave =
            QStringLiteral("%1/%2/%3").arg(l.fonte).arg(l.chave1.toLongLong()).arg(l.estorno.toLongLong());
        QTreeWidgetItem *grupo = grupos.value(chave);
        if (!grupo) {
            grupo = new QTreeWidgetItem(tvLinhas);
            grupos.insert(chave, grupo);
            grupo->setText(cLancamento, reports::nomeFonte(l.fonte, idioma));
            // The title row is described from the first line of its group alone. Every prorated
            // source other than FontePagamento gets the wording for a reversal.
            QString base = titulo(l, l.fonte == reports::FontePagamento ? "brutoPago" : "brutoEstornado");
            if (!app::isNull(l.estorno))
                base += QStringLiteral(" · ") + s("estorno").arg(l.estorno.toLongLong());
            grupo->setText(cBase, base);
            grupo->setToolTip(cBase, base);
            grupo->setExpanded(true);
        }
        linhasDoGrupo[chave] << l;
        auto *item = new QTreeWidgetItem(grupo);
        item->setText(cLancamento, app::isNull(l.chave2) ? s("semCusto") : s("custo").arg(l.chave2.toLongLong()));
        // Three cases: no cost row leaves this part empty, a cost row with a null value says so,
        // and otherwise its amount is shown.
        QString base = app::isNull(l.chave2)       ? QString()
                       : app::isNull(l.valorCusto) ? s("custoSemValor")
                                                   : s("valorCusto").arg(amount(l.valorCusto));
        // A whole of magnitude 1 or less means there is nothing to divide. Otherwise both figures
        // are in cents and are multiplied by 100 to reach the scale of Currency: 3334 of 10000
        // becomes 333400 of 1000000, shown as "part 33.34 of 100.00".
        const QString parte = std::fabs(l.todo) <= 1 ? s("inteiro")
                                                     : s("parte").arg(amount(app::Currency{qint64(l.parte) * 100}),
                                                                      amount(app::Currency{qint64(l.todo) * 100}));
        base = base.isEmpty() ? parte : base + QStringLiteral(" · ") + parte;
        item->setText(cBase, base);
        item->setText(cCota, l.cotaExata(locale));
        pintar(item, l);
    }
    // A title row shows the exact sum of its shares and the cents its lines add up to.
    for (auto it = grupos.cbegin(); it != grupos.cend(); ++it) {
        // The list has at least one element, because the loop above appends a line in the same
        // pass that creates its group; first() depends on that.
        const QList<reports::LinhaOrigem> &ls = linhasDoGrupo[it.key()];
        // A copy of the first line serves as the accumulator, so whatever cotaExata reads besides
        // parte comes from that line. Its own parte is reset because the loop adds the first line
        // again.
        reports::LinhaOrigem soma = ls.first();
        soma.parte = 0;
        app::Currency centavos;
        for (const reports::LinhaOrigem &l : ls) {
            soma.parte += l.parte;
            // Adding the scaled integers avoids rounding: 333400 + 333300 + 333300 gives 1000000,
            // or 100.00. Lines left out of the print count too, so these totals need not match the
            // printed sum in the check.
            centavos.scaled += l.valor.scaled;
        }
        QTreeWidgetItem *g = it.value();
        g->setText(cCota, soma.cotaExata(locale));
        g->setToolTip(cCota, s("somaExata"));
        g->setText(cValor, amount(centavos));
        // Title rows do not pass through pintar, so their numeric cells are aligned here.
        for (int c : {cCota, cValor})
            g->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        QFont f = g->font(cLancamento);
        f.setBold(true);
        g->setFont(cLancamento, f);
    }
    if (m_origem.linhas.isEmpty()) {
        auto *item = new QTreeWidgetItem(tvLinhas);
        item->setText(cLancamento, s("semLinhas"));
        // Spanning takes effect only for an item already in a tree, which the constructor above
        // ensures. It lets the message run across all columns.
        item->setFirstColumnSpanned(true);
    }

    // The check.
    const reports::ConferenciaOrigem &c = m_origem.conferencia;
    // Starts from the label's current palette and changes just the text colour. Both branches set
    // it, so a verdict from an earlier trace cannot leave its colour behind.
    QPalette pal = L_Conferencia->palette();
    if (c.confere()) {
        L_Conferencia->setText(s("confere").arg(amount(c.impresso)));
        pal.setColor(QPalette::WindowText, kVerde);
    } else {
        // The three amounts go into a single arg call, which replaces the markers in one pass;
        // chained calls would rescan text already inserted.
        L_Conferencia->setText(s("naoConfere").arg(amount(c.impresso), amount(c.valorMovimento), amount(c.diferenca)));
        pal.setColor(QPalette::WindowText, kVermelho);
    }
    L_Conferencia->setPalette(pal);
    QStringList causas;
    for (const reports::CausaDiferenca &causa : c.causas)
        causas << QStringLiteral("• ") + reports::textoCausa(causa, locale, idioma);
    L_Causas->setText(causas.join(QLatin1Char('\n')));
    // An empty list hides the label so that it takes no space under the verdict; a later trace
    // with causes shows it again.
    L_Causas->setVisible(!causas.isEmpty());
}
