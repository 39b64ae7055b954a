#include "errors/U_Erro.h"

#include "common/guard.h"
#include "common/messages.h"
#include "common/windowfont.h"
#include "data/Statements.h"
#include "database/query.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "widgets/pictures.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

TF_Erro *F_Erro = nullptr;

namespace {
const QString kMarker = QStringLiteral("CTB_ONLINE");

// The dialog's background: white, a framed border, a blue band on the left with the words
// "Mensagem do sistema".
QPixmap backgroundPicture(QWidget *w, QSize size) {
    return widgets::picture(QStringLiteral("fundo-erro")).pixmap(size, w->devicePixelRatioF());
}

// The dialog's icon: the platform's error sign.
QPixmap iconPicture(QWidget *w) {
    return w->style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(QSize(48, 48));
}
} // namespace

TF_Erro::TF_Erro(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setFixedSize(479, 208);
    app::useWindowFont(this);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(backgroundPicture(this, QSize(479, 208)));

    SpeedButton1 = new QPushButton(QStringLiteral("&OK"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setFlat(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setStyleSheet(
        QStringLiteral("QPushButton { color: navy; font-weight: bold; border: 1px solid #9aa8c8; background: #f4f6fb; }"
                       "QPushButton:hover { background: #e2e8f6; }"));
    connect(SpeedButton1, &QPushButton::clicked, this, app::guarded(this, [this] { SpeedButton1Click(); }));

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setPixmap(iconPicture(this));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette memoPal = Memo1->palette();
    memoPal.setColor(QPalette::Text, QColor(Qt::darkBlue));
    memoPal.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(memoPal);
    setMemoText(QString());

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    app::useWindowFont(PopupMenu1);
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    connect(Copiarinformaestcnicas1, &QAction::triggered, this,
            app::guarded(this, [this] { Copiarinformaestcnicas1Click(); }));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WidgetShortcut);
    Memo1->addAction(Fechar1); // Enter closes while the read-only memo has the focus
    connect(Fechar1, &QAction::triggered, this, app::guarded(this, [this] { SpeedButton1Click(); }));
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(Memo1->mapToGlobal(pos)); });
    Memo1->setFocus();
}

void TF_Erro::setMemoText(const QString &text) {
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_memoLines = normalised.isEmpty() ? QStringList() : normalised.split(QLatin1Char('\n'));
    if (!normalised.isEmpty() && normalised.endsWith(QLatin1Char('\n')))
        m_memoLines.removeLast();
    Memo1->setPlainText(m_memoLines.join(QLatin1Char('\n')));
}

// The readable text comes from the database. A connection that is missing or broken is not
// asked (the message is then the layer's own readable text of that state), and when asking
// fails the message is shown as it stands: the user gets one message either way.
void TF_Erro::Translate(QObject * /*Sender*/, const QString &E) {
    // Errors raised while this one is handled (a window of the accounting branch failing
    // like the branch itself, on a lost connection) show a text already shown only once.
    if (m_depth == 0)
        m_shown.clear();
    ++m_depth;
    struct Leave {
        int &depth;
        ~Leave() { --depth; }
    } leave{m_depth};
    if (E.contains(kMarker)) { // exact, case-sensitive
        try {
            accountingBranch(E);
            return;
        } catch (const app::SilentAbort &) {
            throw;
        } catch (const std::exception &e) {
            // The list failed after the entries were recorded: that failure is the message.
            // The entries could not be recorded: the original error is.
            showMessage(m_recordingFailed ? E : app::messageOf(e));
            return;
        }
    }
    showMessage(E);
}

// The ordinary branch: the readable text of E in the dialog, shown modally.
void TF_Erro::showMessage(const QString &E) {
    sMensagemTecnica = E;
    QString readable = E;
    const db::Database *database = db::Database::find(QStringLiteral("Data_Base"));
    if (database && database->usable()) {
        try {
            readable = MensagemErro(E);
        } catch (const db::Error &e) {
            readable = E;
            sMensagemTecnica = E + QStringLiteral("\r\n") + e.message();
        }
    }
    if (m_shown.contains(readable))
        return;
    m_shown << readable;
    setMemoText(readable);
    if (!app::modalAllowed()) {
        // Nobody could close the dialog: a process without a screen gets the text on its
        // error output; a library being released shows nothing more.
        if (!app::releasing())
            app::printMessage(readable);
        return;
    }
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Memo1->setFocus();
    const app::ModalRun run([this] { done(QDialog::Rejected); });
    exec();
}

// Records the failed accounting entries, shows them when there are any (in a process that
// cannot show a window, E goes to the error output instead), and always clears them
// afterwards; an error while listing goes on after the clean-up.
void TF_Erro::accountingBranch(const QString &E) {
    m_recordingFailed = true;
    {
        db::Query query(QStringLiteral("Data_Base"));
        data::useStatement(query, QStringLiteral("F_Erro.grava_inconsistencia"));
        query.execSql();
    }
    m_recordingFailed = false;
    std::exception_ptr failure;
    TF_ProcessarContabilizacaoInconsistencia *list = nullptr;
    try {
        list = forms::CreateForm<TF_ProcessarContabilizacaoInconsistencia>(parentWidget()).release();
        F_ProcessarContabilizacaoInconsistencia = list;
        list->reopenQuery();
        if (list->hasRows() && app::modalAllowed())
            list->ShowModal();
        else if (list->hasRows() && !app::releasing())
            app::printMessage(E); // no screen: the error that recorded the entries
    } catch (...) {
        failure = std::current_exception();
    }
    if (list) {
        if (F_ProcessarContabilizacaoInconsistencia == list)
            F_ProcessarContabilizacaoInconsistencia = nullptr;
        list->Q_Inconsistencia->close();
        list->Release(); // destroyed once the current event has been handled
    }
    {
        db::Query query(QStringLiteral("Data_Base"));
        data::useStatement(query, QStringLiteral("F_Erro.zera_inconsistencia"));
        query.execSql();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QString TF_Erro::MensagemErro(const QString &E) {
    db::Query query(QStringLiteral("Data_Base"));
    data::useStatement(query, QStringLiteral("F_Erro.mensagem_erro"));
    query.param(QStringLiteral("1")).setString(E);
    query.open();
    if (query.eof())
        return QString();
    return query.fieldByName(QStringLiteral("mensagem")).asString();
}

// A missing table, view, column or function is named after the readable text, which says
// only what kind of object is missing.
QString TF_Erro::MensagemLegivel(const QString &E) {
    QString text = MensagemErro(E);
    const QString missing = db::missingObjectName(E);
    if (!missing.isEmpty() && !text.isEmpty() && !text.contains(missing))
        text += QStringLiteral(" (%1)").arg(missing);
    return text;
}

void TF_Erro::SpeedButton1Click() { done(QDialog::Accepted); }

QString TF_Erro::technicalInformation() const {
    QString memo;
    for (const QString &line : m_memoLines)
        memo += line + QStringLiteral("\r\n");
    const QStringList items{QStringLiteral("****** Mensagem Exibida ******"), memo, QString(),
                            QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QString text;
    for (const QString &item : items)
        text += item + QStringLiteral("\r\n");
    return text;
}

void TF_Erro::Copiarinformaestcnicas1Click() { QGuiApplication::clipboard()->setText(technicalInformation()); }
