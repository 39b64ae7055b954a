#pragma once
// The error dialog and the library-wide exception handler.
//
// Translate never shows a raw message: it asks the database for the readable text and shows
// that, keeping the raw message as technical information for the clipboard. Errors raised
// during online accounting carry the marker "CTB_ONLINE"; for those the database records the
// failed entries and the user gets the inconsistency list instead.
#include <QDialog>
#include <QStringList>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *parent = nullptr);

    // The library-wide exception handler: sender is the object in whose event the error
    // arose, message the error's text. Shows exactly one message: when the readable text
    // cannot be had (no connection, a lost one, a failing query) the message as it stands;
    // when the accounting entries cannot be recorded, the original error; when listing them
    // fails after they were recorded, that failure. While one error is handled, a text is
    // shown once, whatever else fails on the way. In a process that cannot show a window
    // (app::modalAllowed) the text goes to the standard error output on one line instead;
    // while the library is being released nothing is shown.
    void Translate(QObject *Sender, const QString &E);

    // The readable text the database gives for a raw error message, as it gives it (the text
    // the dialog shows). Raises the database's error when it cannot be asked.
    static QString MensagemErro(const QString &E);
    // The same, followed by the name of the object the raw message says is missing, if any:
    // for one-line messages that have no technical text beside them.
    static QString MensagemLegivel(const QString &E);

    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

    // The text the clipboard receives from the copy command: five items, each followed by
    // CR LF (what support people and their scripts read).
    QString technicalInformation() const;
    QStringList memoLines() const { return m_memoLines; }

    QString sMensagemTecnica;

    QLabel *Image1 = nullptr;
    QPushButton *SpeedButton1 = nullptr;
    QLabel *Image2 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Copiarinformaestcnicas1 = nullptr;
    QAction *Fechar1 = nullptr;

private:
    void setMemoText(const QString &text);
    void showMessage(const QString &E);
    void accountingBranch(const QString &E);

    QStringList m_memoLines;
    bool m_recordingFailed = false; // the accounting branch stopped at its recording step
    int m_depth = 0;                // Translate calls running (one within another)
    QStringList m_shown;            // texts shown while the outermost one runs
};

// The dialog of the running library; null before load and after release.
extern TF_Erro *F_Erro;
