#pragma once
// TF_Preview: the preview window. Shows a generated report page by page in the report
// viewer, with the page buttons, the page field, the zoom list, the status line and the
// print command; the report is generated the first time the page field takes the focus.
#include "forms/C_Global_Form5.h"

#include <QAction>

class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class TNumEdit;

namespace rpt {
class Report;
class Viewer;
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The report's generation to the viewer, run once per showing (see NumEdit1Enter).
    void generateOnce();
    // Enables the page buttons that lead to another page.
    void pageButtonsFollowPage();

    bool Executed = false; // the report has been generated once for this showing
};

// The preview window while one is open (made by TF_Print_Form5::Preview).
extern TF_Preview *F_Preview;
