#pragma once
// The screen device: a widget that shows a report's prepared pages one at a time, with
// page navigation, zoom, a status text and a strip of page thumbnails beside the page.
//
// The viewer shows what the report has prepared; it generates nothing by itself except
// before printing a report that has no pages yet. Page numbers are absolute and 1-based.
#include "engine/generation/document.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QWidget>

class QListView;
class QScrollBar;

namespace rpt {

class Report;
class PageModel;

enum class ZoomSetting { WholePage, PageWidth, Percentage };

// How a find ended: the text found after (or before) the last one, found only by going round
// from the end to the start (or back from the start to the end), not found at all; or not yet
// found while the report is still being generated (the find goes on with the pages to come).
enum class FindResult { Found, Wrapped, NotFound, Searching };

class PageView;

class Viewer : public QWidget {
    Q_OBJECT
public:
    explicit Viewer(QWidget *parent = nullptr);
    ~Viewer() override;

    // Binds a report (not owned); the viewer follows its generation.
    void setReport(Report *report);
    Report *report() const { return m_report; }

    // --- pages
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // Shows page n (1-based); a page that does not exist is ignored.
    void gotoPage(int page);
    int absolutePageNo() const { return m_page; } // 0 while there are no pages
    // The pages there are; while the report is being generated, those finished so far.
    int pageCount() const;

    // --- zoom: fit the whole page, fit the page's width, or a percentage of its real size
    ZoomSetting zoomSetting() const { return m_zoomSetting; }
    void setZoomSetting(ZoomSetting setting);
    // The zoom now in effect, in percent of the page's real size (any setting).
    int zoomPercentage() const;
    // Sets a fixed percentage (and the Percentage setting).
    void setZoomPercentage(int percent);
    // The next step of the zoom ladder above (or below) the zoom in effect, as a percentage.
    void zoomIn();
    void zoomOut();
    // The percentages the zoom steps through.
    static const QList<int> &zoomSteps();

    // --- find: the report's prepared pages are searched for a text, case and accents ignored
    // (app::foldText), never the data behind them. Forward from just after the match shown
    // (a new text: from where the match shown begins), or from the top of the page shown;
    // backward from just before it, or from the bottom of the page shown; round the report's
    // ends. The match found is shown: its page, scrolled to it, highlighted. While the report
    // is being generated the pages made so far are searched and then each page as it comes.
    // Tells the result through findFinished.
    void find(const QString &text, bool backward = false);
    // Forgets the match shown (and a find still going on).
    void clearFind();
    TextMatch currentMatch() const { return m_match; }
    // The box of the match shown, in mm on its page (empty without one).
    QRectF currentMatchRect() const { return m_matchRect; }

    // --- rows: which row of the report's data printed what stands at a point (the pages keep
    // it, see Report::setRowKeys), and the line chosen on the pages.
    // The band at a point of the page area (viewport pixels) and the row that printed it, at
    // the zoom and scroll in effect; invalid where no band printed from a row stands.
    RowHit rowAt(const QPointF &viewportPos) const;
    // The point of the page shown under a point of the page area, in mm from the paper's
    // top-left corner (outside the paper when the point is on the field around it).
    QPointF pageMm(const QPointF &viewportPos) const;
    // The line chosen: by a click on it, by a double click, by the find (the line of the match
    // found), or by stepping; marked on its page. Invalid when none.
    RowHit currentRow() const { return m_row; }
    void setCurrentRow(const RowHit &row);
    // Chooses the next (direction > 0) or previous detail line, across pages, and shows it;
    // from no line chosen, the first (or last) detail line in view on the page shown. False
    // when there is none that way.
    bool stepRow(int direction);

    // --- status ("Página 2 de 7"; while generating "Página 2 de 4 ou mais (gerando...)",
    // before the first page is finished "Gerando página 1...")
    QString statusText() const { return m_status; }

    // --- the scroll area of the page
    QScrollBar *verticalScrollBar() const;
    QScrollBar *horizontalScrollBar() const;
    int viewportHeight() const;
    int viewportWidth() const;
    // Height and width of the scrolled content (page plus dead space), pixels.
    int verticalRange() const;
    int horizontalRange() const;

    // --- look
    void setDeadSpace(int pixels);
    int deadSpace() const { return m_deadSpace; }
    void setThumbnailsVisible(bool on);
    bool thumbnailsVisible() const;
    QListView *thumbnails() const { return m_thumbs; }
    PageView *pageView() const { return m_view; }

    // Prints the report's pages on its printer (generating them first, with progress, when
    // there are none); the print dialog shows when the report asks for it.
    void print();

signals:
    void pageChanged(int page);
    void statusChanged(const QString &text);
    // The zoom in effect changed (setting, percentage, or a step).
    void zoomChanged();
    void findFinished(rpt::FindResult result);
    // A line of the pages was double-clicked; it is the current row now.
    void rowDoubleClicked();

private:
    friend class PageView;
    void pagesReplaced();
    void generationStarted();
    void progressed(int pages, qint64 records);
    void setStatus(const QString &text);
    void updateStatus();
    void setPage(int page);
    double pixelsPerMm() const;
    // A step of the zoom ladder, keeping the point at viewport position anchor where it is.
    void zoomStep(bool in, const QPointF &anchor);
    // Zooms to percent keeping the point at viewport position anchor where it is.
    void zoomKeeping(int percent, const QPointF &anchor);
    // Shows a match found and tells how the find ended.
    void showMatch(const TextMatch &match, FindResult result);
    void scrollToMatch();
    // Scrolls the page area so that a box of the page shown (mm) is in view.
    void scrollToBox(const QRectF &mm);
    // The page's top-left corner in the page area, viewport pixels.
    QPointF pageOrigin() const;
    // A find waiting for pages: searches those made since, and at the end of the generation
    // the rest of the report round its ends.
    void continueFind(bool generationEnded);
    TextMatch matchOf(const TextHit &hit) const;

    // The find: the folded text, its direction, where it started, and while pages are still
    // to come, the first page not yet searched.
    struct FindState {
        QByteArray needle;
        bool backward = false;
        size_t startPage = 0;
        qint64 startOffset = 0;
        bool pending = false;
        size_t nextPage = 0;
    };
    FindState m_find;
    TextMatch m_match;
    QRectF m_matchRect;
    RowHit m_row;

    QPointer<Report> m_report;
    PageView *m_view = nullptr;
    QListView *m_thumbs = nullptr;
    PageModel *m_model = nullptr;
    int m_page = 0;
    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_percent = 100;
    int m_deadSpace = 30;
    QString m_status;
    QList<QMetaObject::Connection> m_connections;
};

// The page area of the viewer.
class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PageView(Viewer *viewer);
    // Sets the scroll ranges from the page size and zoom.
    void updateScrollBars();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    // Ctrl+wheel steps the zoom; the wheel alone scrolls.
    void wheelEvent(QWheelEvent *event) override;
    // A click chooses the line under it; a double click chooses it and tells the viewer's
    // listeners (rowDoubleClicked).
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    Viewer *m_viewer;
    bool m_paintReported = false; // a page that fails to paint is reported once
    int m_wheel = 0;              // wheel turns with Ctrl not yet made a zoom step
};

// What the parent's window does while its report is generated: it waits behind the progress
// dialog (the print commands), or it stays usable meanwhile (the preview: the user finds,
// zooms and reads the pages found while the rest are made) and closing it stops the
// generation.
enum class WhileGenerating { Wait, StayUsable };

// Generates a report under a cancellable progress dialog (shown once generation takes more
// than the progress delay, half a second unless changed). Returns false when the user
// cancelled.
bool generateWithProgress(Report &report, QWidget *parent, WhileGenerating parentWindow = WhileGenerating::Wait);

// Sets how long a generation runs before its progress dialog shows and returns the delay
// it replaces. Tests shorten it so that the dialog shows however fast the machine is.
int setProgressDelay(int ms);

} // namespace rpt
