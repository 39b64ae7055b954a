#pragma once
// TF_Preview: the preview window. Shows a generated report page by page in the report
// viewer, with the page buttons, the page field, the zoom list, the status line and the
// print command; the report is generated the first time the page field takes the focus.
//
// Beside them: the find group ("Localizar"; Ctrl+F goes to its field, Enter or F3 finds the
// next match, Shift+Enter or Shift+F3 the one before, across all pages and round the report's
// ends, with a note when it went round or found nothing), and zoom steps with Ctrl+wheel and
// Ctrl+plus/minus, the zoom list showing the percentage reached.
#include "forms/C_Global_Form5.h"

#include <QAction>
#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class TNumEdit;

namespace forms {
class Translation;
}

namespace rpt {
class Report;
class Viewer;
struct RowHit;
enum class FindResult;
} // namespace rpt

class TF_Preview : public forms::Form {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget *parent = nullptr);
    ~TF_Preview() override;

    // Binds Report to the viewer and shows the window modally, maximised; returns when the
    // window closes. The caller releases the window afterwards.
    void Execute(rpt::Report *Report);

    // --- components
    rpt::Viewer *ppViewer1;
    QFrame *Panel1;
    QLabel *Label1;
    QLabel *L_Status;
    QWidget *ToolBar1;
    forms::SpeedButton *B_Imprime;
    forms::ToolDivider *ToolButton7;
    forms::SpeedButton *B_Sair;
    QWidget *Panel4;
    QFrame *Panel2;
    forms::SpeedButton *SpeedButton3;
    forms::SpeedButton *SpeedButton4;
    forms::SpeedButton *SpeedButton5;
    forms::SpeedButton *SpeedButton6;
    TNumEdit *NumEdit1;
    QLabel *Label2;
    QFrame *Panel3;
    QLabel *Label3;
    QMenu *PopupMenu1;
    QAction *Imprime1;
    QAction *N1;
    QAction *Irparapgina1;
    QAction *Zoom1;
    QAction *N3;
    QAction *Sair1;
    QComboBox *AdrockComboBox1;
    QFrame *Panel5;                   // the find group
    QLabel *Label4;                   // "Localizar"
    QLabel *L_Localizar;              // the find's note: went round, not found
    QLineEdit *Edit_Localizar;        // the text to find
    forms::SpeedButton *SpeedButton7; // previous match
    forms::SpeedButton *SpeedButton8; // next match
    QAction *Localizar1;              // Ctrl+F
    QAction *LocalizarProximo1;       // F3
    QAction *LocalizarAnterior1;      // Shift+F3
    QAction *ZoomMais1;               // Ctrl+plus
    QAction *ZoomMenos1;              // Ctrl+minus
    QAction *Origem1;                 // where the line chosen comes from (Ctrl+O), when offered
    QAction *LinhaProxima1;           // the next line of the report (Ctrl+Down)
    QAction *LinhaAnterior1;          // the line before (Ctrl+Up)

    // What the report's window offers for a detail line of its pages ("Origem do lançamento"):
    // run by a double click on the line, or by Origem1 on the line chosen. Set before
    // Execute; without it the window offers nothing of the kind.
    std::function<void(const rpt::RowHit &Linha)> OnOrigemLinha;
    forms::Translation *siLang_F_Preview;

    // --- handlers
    virtual void FormShow(QObject *Sender);
    virtual void SpeedButton3Click(QObject *Sender);
    virtual void SpeedButton4Click(QObject *Sender);
    virtual void SpeedButton5Click(QObject *Sender);
    virtual void SpeedButton6Click(QObject *Sender);
    virtual void NumEdit1Enter(QObject *Sender);
    virtual void NumEdit1Exit(QObject *Sender);
    virtual void NumEdit1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    virtual void ppViewer1PageChange(QObject *Sender);
    virtual void ppViewer1StatusChange(QObject *Sender);
    virtual void AdrockComboBox1Change(QObject *Sender);
    virtual void B_ImprimeClick(QObject *Sender);
    virtual void B_SairClick(QObject *Sender);
    virtual void Imprime1Click(QObject *Sender);
    virtual void Irparapgina1Click(QObject *Sender);
    virtual void Zoom1Click(QObject *Sender);
    virtual void Sair1Click(QObject *Sender);
    virtual void Localizar1Click(QObject *Sender);
    virtual void LocalizarProximo1Click(QObject *Sender);
    virtual void LocalizarAnterior1Click(QObject *Sender);
    virtual void Edit_LocalizarChange(QObject *Sender);
    virtual void ppViewer1FindFinished(QObject *Sender, rpt::FindResult Result);
    virtual void ZoomMais1Click(QObject *Sender);
    virtual void ZoomMenos1Click(QObject *Sender);
    virtual void ppViewer1ZoomChange(QObject *Sender);
    // The line double-clicked, and Ctrl+O on the line chosen (the first line in view when
    // none is): OnOrigemLinha for a detail line. Ctrl+Down and Ctrl+Up choose the next line
    // and the one before, across pages.
    virtual void ppViewer1RowDoubleClick(QObject *Sender);
    virtual void Origem1Click(QObject *Sender);
    virtual void LinhaProxima1Click(QObject *Sender);
    virtual void LinhaAnterior1Click(QObject *Sender);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The report's generation to the viewer, run once per showing (see NumEdit1Enter).
    void generateOnce();
    // Enables the page buttons that lead to another page.
    void pageButtonsFollowPage();
    // Finds the text of the find field forward or backward (an empty field takes the focus).
    void findText(bool backward);
    // The window's own shortcuts (those that come before the editing keys of its fields).
    QList<QAction *> shortcutActions() const;

    bool Executed = false;       // the report has been generated once for this showing
    bool m_findBackward = false; // the direction of the last find
};

// The preview window while one is open (made by TF_Print_Form5::Preview).
extern TF_Preview *F_Preview;
