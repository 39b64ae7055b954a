#include "engine/viewer/viewer.h"

#include "common/guard.h"
#include "common/textfold.h"
#include "common/windowfont.h"
#include "engine/report.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCache>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <limits>
#include <utility>

namespace rpt {

namespace {
constexpr int kThumbWidth = 96;

// The size of a page in pixels at a scale.
QSizeF pagePixels(const Report *report, double pxPerMm) {
    const QSizeF mm = report ? report->pageSizeMm() : QSizeF(210, 297);
    return QSizeF(mm.width() * pxPerMm, mm.height() * pxPerMm);
}

// Paints page (1-based) of report into a painter whose origin is the page's top-left,
// at pxPerMm pixels per millimetre of a device of the painter's resolution.
void paintScaled(const Report &report, int page, QPainter &p, double pxPerMm) {
    const double deviceUnitsPerMm = p.device()->logicalDpiX() / 25.4;
    p.scale(pxPerMm / deviceUnitsPerMm, pxPerMm / deviceUnitsPerMm);
    report.paintPage(page - 1, p);
}
} // namespace

// Thumbnails of the pages, rendered when the list first shows them.
class PageModel : public QAbstractListModel {
public:
    explicit PageModel(QObject *parent) : QAbstractListModel(parent) { m_cache.setMaxCost(300); }
    void setReport(Report *report) {
        beginResetModel();
        m_report = report;
        m_reported = false;
        m_cache.clear();
        endResetModel();
    }
    void reset() { setReport(m_report); }
    // No rows while a generation runs: its pages come and go without notice.
    int rowCount(const QModelIndex &parent) const override {
        int rows = 0;
        guarded([&] { rows = parent.isValid() || !m_report || m_report->isGenerating() ? 0 : m_report->pageCount(); });
        return rows;
    }
    // The page number and, drawn when the list first shows it, the thumbnail. Qt asks while
    // it paints the list: a failure shows once, later, and the thumbnail stays empty.
    QVariant data(const QModelIndex &index, int role) const override {
        QVariant result;
        guarded([&] { result = thumbnail(index, role); });
        return result;
    }

private:
    template <class F>
    void guarded(F &&f) const {
        app::guardLater(const_cast<PageModel *>(this), std::forward<F>(f), &m_reported);
    }

    QVariant thumbnail(const QModelIndex &index, int role) const {
        if (!m_report || m_report->isGenerating() || !index.isValid() || index.row() >= m_report->pageCount())
            return QVariant();
        if (role == Qt::DisplayRole)
            return QString::number(index.row() + 1);
        if (role == Qt::DecorationRole) {
            if (QPixmap *cached = m_cache.object(index.row()))
                return *cached;
            const double pxPerMm = kThumbWidth / m_report->pageSizeMm().width();
            const QSize size = pagePixels(m_report, pxPerMm).toSize();
            QImage img(size, QImage::Format_RGB32);
            img.fill(Qt::white);
            {
                QPainter p(&img);
                paintScaled(*m_report, index.row() + 1, p, pxPerMm);
                p.resetTransform();
                p.setPen(QColor(128, 128, 128));
                p.drawRect(img.rect().adjusted(0, 0, -1, -1));
            }
            auto *pm = new QPixmap(QPixmap::fromImage(img));
            const QPixmap copy = *pm;
            m_cache.insert(index.row(), pm);
            return copy;
        }
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignHCenter | Qt::AlignBottom);
        return QVariant();
    }

    QPointer<Report> m_report;
    mutable QCache<int, QPixmap> m_cache;
    mutable bool m_reported = false; // a failure was handed to the error handling
};

// ---------------------------------------------------------------------------------------
// PageView

PageView::PageView(Viewer *viewer) : QAbstractScrollArea(viewer), m_viewer(viewer) {
    setFrameShape(QFrame::NoFrame); // no bevel
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    // The field around the page, in the colour of a button shadow, so that the page's white
    // edges show. A scroll area's viewport fills with its Base colour (white).
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, QColor(160, 160, 160));
    pal.setColor(QPalette::Base, QColor(160, 160, 160));
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(16);
    horizontalScrollBar()->setSingleStep(16);
}

// Scroll ranges from the page size at the current zoom plus the dead space.
void PageView::updateScrollBars() {
    const QSizeF page = pagePixels(m_viewer->report(), m_viewer->pixelsPerMm());
    const int d = m_viewer->deadSpace();
    const int w = qCeil(page.width()) + 2 * d, h = qCeil(page.height()) + 2 * d;
    horizontalScrollBar()->setRange(0, qMax(0, w - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, qMax(0, h - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    viewport()->update();
}

// A new size changes the fitted zooms and the ranges.
void PageView::resizeEvent(QResizeEvent *event) {
    app::guardLater(this, [&] {
        QAbstractScrollArea::resizeEvent(event);
        updateScrollBars();
    });
}

// Scrolling repaints the page at its new place.
void PageView::scrollContentsBy(int, int) {
    app::guardLater(this, [this] { viewport()->update(); });
}

// Paints the grey background and the current page with its shadow.
void PageView::paintEvent(QPaintEvent *) {
    app::guardLater(
        this,
        [this] {
            QPainter p(viewport());
            Report *report = m_viewer->report();
            if (!report || m_viewer->absolutePageNo() < 1)
                return;
            const double pxPerMm = m_viewer->pixelsPerMm();
            const QSizeF page = pagePixels(report, pxPerMm);
            const QRectF sheet(m_viewer->pageOrigin(), page);
            p.fillRect(sheet.translated(4, 4), QColor(90, 90, 90));
            p.fillRect(sheet, Qt::white); // the colour of a window
            p.setClipRect(sheet);
            p.translate(sheet.topLeft());
            p.save();
            paintScaled(*report, m_viewer->absolutePageNo(), p, pxPerMm);
            p.restore();
            // The match found, marked as with a highlighter: the text stays black on yellow.
            const QRectF &mm = m_viewer->m_matchRect;
            QRectF matchBox;
            if (m_viewer->m_match.page + 1 == m_viewer->absolutePageNo() && !mm.isEmpty()) {
                matchBox =
                    QRectF(mm.x() * pxPerMm - 1, mm.y() * pxPerMm, mm.width() * pxPerMm + 2, mm.height() * pxPerMm);
                p.setCompositionMode(QPainter::CompositionMode_Multiply);
                p.fillRect(matchBox, QColor(255, 214, 0));
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
            // The line chosen, tinted as a selected line of a list (around the match, which
            // keeps its yellow).
            const RowHit &row = m_viewer->m_row;
            if (row.isValid() && row.page + 1 == m_viewer->absolutePageNo()) {
                const QRectF box(row.rect.x() * pxPerMm, row.rect.y() * pxPerMm, row.rect.width() * pxPerMm,
                                 row.rect.height() * pxPerMm);
                p.save();
                if (!matchBox.isEmpty())
                    p.setClipRegion(QRegion(box.toAlignedRect()) - QRegion(matchBox.toAlignedRect()),
                                    Qt::IntersectClip);
                p.setCompositionMode(QPainter::CompositionMode_Multiply);
                p.fillRect(box, QColor(204, 226, 255));
                p.restore();
            }
        },
        &m_paintReported);
}

// Ctrl with the wheel zooms a step for each notch (a fine wheel's turns add up), keeping the
// point under the mouse in place.
void PageView::wheelEvent(QWheelEvent *event) {
    app::guardLater(this, [&] {
        if (!(event->modifiers() & Qt::ControlModifier)) {
            m_wheel = 0;
            QAbstractScrollArea::wheelEvent(event);
            return;
        }
        event->accept();
        m_wheel += event->angleDelta().y();
        while (qAbs(m_wheel) >= 120) {
            const bool in = m_wheel > 0;
            m_wheel -= in ? 120 : -120;
            m_viewer->zoomStep(in, event->position());
        }
    });
}

// A click chooses the line under the mouse (or none).
void PageView::mousePressEvent(QMouseEvent *event) {
    app::guardLater(this, [&] {
        QAbstractScrollArea::mousePressEvent(event);
        if (event->button() == Qt::LeftButton)
            m_viewer->setCurrentRow(m_viewer->rowAt(event->position()));
    });
}

// A double click on a line chooses it and tells the listeners.
void PageView::mouseDoubleClickEvent(QMouseEvent *event) {
    app::guardLater(this, [&] {
        if (event->button() != Qt::LeftButton) {
            QAbstractScrollArea::mouseDoubleClickEvent(event);
            return;
        }
        event->accept();
        const RowHit row = m_viewer->rowAt(event->position());
        m_viewer->setCurrentRow(row);
        if (row.isValid())
            emit m_viewer->rowDoubleClicked();
    });
}

// ---------------------------------------------------------------------------------------
// Viewer

Viewer::Viewer(QWidget *parent) : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_thumbs = new QListView(this);
    m_thumbs->setObjectName(QStringLiteral("thumbnails"));
    m_model = new PageModel(this);
    m_thumbs->setModel(m_model);
    m_thumbs->setViewMode(QListView::IconMode);
    m_thumbs->setFlow(QListView::TopToBottom);
    m_thumbs->setWrapping(false);
    m_thumbs->setMovement(QListView::Static);
    m_thumbs->setResizeMode(QListView::Adjust);
    m_thumbs->setUniformItemSizes(true);
    m_thumbs->setIconSize(QSize(kThumbWidth, kThumbWidth * 297 / 210));
    m_thumbs->setSpacing(6);
    m_thumbs->setFixedWidth(kThumbWidth + 40);
    m_thumbs->setFocusPolicy(Qt::NoFocus);
    m_thumbs->setSelectionMode(QAbstractItemView::SingleSelection);
    m_thumbs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette tp = m_thumbs->palette();
    tp.setColor(QPalette::Base, QColor(160, 160, 160));
    m_thumbs->setPalette(tp);
    connect(m_thumbs, &QListView::clicked, this,
            app::guarded(this, [this] { gotoPage(m_thumbs->currentIndex().row() + 1); }));
    m_view = new PageView(this);
    layout->addWidget(m_thumbs);
    layout->addWidget(m_view, 1);
}

Viewer::~Viewer() = default;

// Binds a report and follows its generation from then on; a find of the report before is
// forgotten.
void Viewer::setReport(Report *report) {
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_find = FindState();
    m_match = TextMatch();
    m_matchRect = QRectF();
    m_row = RowHit();
    m_report = report;
    m_page = 0;
    m_model->setReport(report);
    if (report) {
        m_connections << connect(report, &Report::pagesChanged, this, app::guarded(this, [this] { pagesReplaced(); }));
        m_connections << connect(report, &Report::generationStarted, this,
                                 app::guarded(this, [this] { generationStarted(); }));
        m_connections << connect(report, &Report::progressed, this, [this](int pages, qint64 records) {
            app::guard(this, [&] { progressed(pages, records); });
        });
    }
    pagesReplaced();
}

// While the report is being generated, the pages finished so far (not the one being filled).
int Viewer::pageCount() const {
    if (!m_report)
        return 0;
    return m_report->isGenerating() ? int(m_report->document().pages.size()) : m_report->pageCount();
}

// The pages are all there (or gone): the page shown stays, the page the user went to while
// they were being made or a match found meanwhile; else the first one. A find still waiting
// for pages ends.
void Viewer::pagesReplaced() {
    if (m_report && m_report->isGenerating())
        return; // pages are dropped at the start of a generation; wait for its end
    m_model->reset();
    if (m_row.isValid() && m_row.page >= pageCount())
        m_row = RowHit();
    if (m_match.isValid() && m_match.page >= pageCount()) {
        m_match = TextMatch();
        m_matchRect = QRectF();
    }
    if (m_page > pageCount())
        m_page = 0;
    setPage(m_page > 0 ? m_page : m_match.isValid() ? m_match.page + 1 : pageCount() > 0 ? 1 : 0);
    m_view->updateScrollBars();
    scrollToMatch();
    updateStatus();
    continueFind(true);
}

// A generation begins: nothing to show until its first page is finished, no match of the
// pages it replaces.
void Viewer::generationStarted() {
    m_page = 0;
    m_find.pending = false;
    m_match = TextMatch();
    m_matchRect = QRectF();
    m_row = RowHit();
    m_model->setReport(nullptr);
    m_model->setReport(m_report);
    m_view->viewport()->update();
    setStatus(QStringLiteral("Gerando o relatório..."));
}

// While generating: the first page shows as soon as it is finished, the status says how
// far the count has come, and a find waiting for pages looks at the new ones.
void Viewer::progressed(int, qint64) {
    if (m_page == 0 && pageCount() > 0)
        setPage(1);
    updateStatus();
    continueFind(false);
}

// "Página 3 de 21"; while the report is being generated, the count so far and that it grows
// ("Página 3 de 4 ou mais (gerando...)"), or the page being made before any is finished.
void Viewer::updateStatus() {
    const bool generating = m_report && m_report->isGenerating();
    if (m_page > 0)
        setStatus(generating ? QStringLiteral("Página %1 de %2 ou mais (gerando...)").arg(m_page).arg(pageCount())
                             : QStringLiteral("Página %1 de %2").arg(m_page).arg(pageCount()));
    else if (generating)
        setStatus(QStringLiteral("Gerando página %1...").arg(m_report->pageCount()));
    else
        setStatus(QString());
}

// Sets the status text, telling listeners when it changes.
void Viewer::setStatus(const QString &text) {
    if (text == m_status)
        return;
    m_status = text;
    emit statusChanged(text);
}

// Shows a page and tells listeners; another page shows from its top.
void Viewer::setPage(int page) {
    const bool changed = page != m_page;
    m_page = page;
    if (changed && m_page > 0)
        m_view->verticalScrollBar()->setValue(0);
    m_view->viewport()->update();
    if (m_page > 0)
        m_thumbs->setCurrentIndex(m_model->index(m_page - 1));
    if (changed) {
        if (m_page > 0)
            updateStatus();
        emit pageChanged(m_page);
    }
}

// Shows page n when it exists.
void Viewer::gotoPage(int page) {
    if (page < 1 || page > pageCount())
        return;
    setPage(page);
}

void Viewer::firstPage() { gotoPage(1); }
void Viewer::priorPage() { gotoPage(m_page - 1); }
void Viewer::nextPage() { gotoPage(m_page + 1); }
void Viewer::lastPage() { gotoPage(pageCount()); }

// The scale of the page on screen under the zoom setting.
double Viewer::pixelsPerMm() const {
    const double base = logicalDpiX() / 25.4; // real size on this screen
    const QSizeF mm = m_report ? m_report->pageSizeMm() : QSizeF(210, 297);
    const double w = m_view->viewport()->width() - 2.0 * m_deadSpace;
    const double h = m_view->viewport()->height() - 2.0 * m_deadSpace;
    double ppm = base * m_percent / 100.0;
    if (m_zoomSetting == ZoomSetting::PageWidth)
        ppm = w / mm.width();
    else if (m_zoomSetting == ZoomSetting::WholePage)
        ppm = qMin(w / mm.width(), h / mm.height());
    return qMax(ppm, base * 0.02);
}

int Viewer::zoomPercentage() const { return qRound(pixelsPerMm() / (logicalDpiX() / 25.4) * 100.0); }

// Fits the page (whole, width) or returns to the fixed percentage.
void Viewer::setZoomSetting(ZoomSetting setting) {
    m_zoomSetting = setting;
    m_view->updateScrollBars();
    scrollToMatch();
    emit zoomChanged();
}

// A fixed zoom, in percent of the real size.
void Viewer::setZoomPercentage(int percent) {
    m_percent = qBound(1, percent, 1000);
    m_zoomSetting = ZoomSetting::Percentage;
    m_view->updateScrollBars();
    scrollToMatch();
    emit zoomChanged();
}

const QList<int> &Viewer::zoomSteps() {
    static const QList<int> steps{10, 25, 33, 50, 67, 75, 100, 125, 150, 200, 300, 400};
    return steps;
}

// A step about the middle of the page area.
void Viewer::zoomIn() { zoomStep(true, QPointF(viewportWidth() / 2.0, viewportHeight() / 2.0)); }
void Viewer::zoomOut() { zoomStep(false, QPointF(viewportWidth() / 2.0, viewportHeight() / 2.0)); }

// The nearest step above (or below) the zoom in effect; none past the ladder's ends.
void Viewer::zoomStep(bool in, const QPointF &anchor) {
    const int now = zoomPercentage();
    const QList<int> &steps = zoomSteps();
    if (in) {
        const auto next = std::upper_bound(steps.cbegin(), steps.cend(), now);
        if (next != steps.cend())
            zoomKeeping(*next, anchor);
    } else {
        const auto next = std::lower_bound(steps.cbegin(), steps.cend(), now);
        if (next != steps.cbegin())
            zoomKeeping(*(next - 1), anchor);
    }
}

// The point of the page at anchor (viewport pixels) before the zoom is put back under it after.
void Viewer::zoomKeeping(int percent, const QPointF &anchor) {
    const double d = m_deadSpace;
    auto pageLeft = [this, d](double ppm) {
        const double width = (m_report ? m_report->pageSizeMm().width() : 210) * ppm;
        return width + 2 * d < viewportWidth() ? (viewportWidth() - width) / 2 : d - horizontalScrollBar()->value();
    };
    const double before = pixelsPerMm();
    const double mmX = (anchor.x() - pageLeft(before)) / before;
    const double mmY = (anchor.y() - (d - verticalScrollBar()->value())) / before;
    m_percent = qBound(1, percent, 1000);
    m_zoomSetting = ZoomSetting::Percentage;
    m_view->updateScrollBars();
    const double after = pixelsPerMm();
    verticalScrollBar()->setValue(qRound(d + mmY * after - anchor.y()));
    horizontalScrollBar()->setValue(qRound(d + mmX * after - anchor.x()));
    emit zoomChanged();
}

// ---------------------------------------------------------------------------------------
// Find

// Starts a find from the match shown or the page shown (see the header).
void Viewer::find(const QString &text, bool backward) {
    const QByteArray needle = app::foldText(QStringView(text).trimmed());
    if (!m_report || needle.trimmed().isEmpty()) {
        clearFind();
        return;
    }
    const bool sameText = needle == m_find.needle;
    m_find = FindState();
    m_find.needle = needle;
    m_find.backward = backward;
    const int current = m_page > 0 ? m_page - 1 : 0;
    const bool onMatch = m_match.isValid() && m_match.page == current;
    m_find.startPage = size_t(current);
    if (!backward)
        m_find.startOffset = onMatch ? m_match.offset + (sameText ? 1 : 0) : 0;
    else
        m_find.startOffset = onMatch ? m_match.offset + (sameText ? 0 : 1) : std::numeric_limits<qint64>::max();

    const PageStore &store = m_report->document().pages;
    constexpr size_t kEnd = std::numeric_limits<size_t>::max();
    TextHit hit;
    const bool found = backward ? store.findTextBackward(needle, m_find.startPage, m_find.startOffset, 0, hit)
                                : store.findText(needle, m_find.startPage, m_find.startOffset, kEnd, hit);
    if (found) {
        showMatch(matchOf(hit), FindResult::Found);
        return;
    }
    m_find.pending = true;
    m_find.nextPage = store.size();
    if (m_report->isGenerating())
        emit findFinished(FindResult::Searching);
    else
        continueFind(true);
}

// Round the report's ends: forward on the pages made since the find began, then from the
// first page to where it began; backward, once every page is there, from the last page back
// to where it began.
void Viewer::continueFind(bool generationEnded) {
    if (!m_report || !m_find.pending)
        return;
    const PageStore &store = m_report->document().pages;
    constexpr size_t kEnd = std::numeric_limits<size_t>::max();
    TextHit hit;
    if (!m_find.backward) {
        if (m_find.nextPage < store.size() && store.findText(m_find.needle, m_find.nextPage, 0, kEnd, hit)) {
            m_find.pending = false;
            showMatch(matchOf(hit), FindResult::Found);
            return;
        }
        m_find.nextPage = store.size();
    }
    if (!generationEnded)
        return;
    m_find.pending = false;
    const bool found = m_find.backward ? store.findTextBackward(m_find.needle, kEnd, std::numeric_limits<qint64>::max(),
                                                                m_find.startPage, hit)
                                       : store.findText(m_find.needle, 0, 0, m_find.startPage, hit);
    if (found) {
        showMatch(matchOf(hit), FindResult::Wrapped);
        return;
    }
    m_match = TextMatch();
    m_matchRect = QRectF();
    m_view->viewport()->update();
    emit findFinished(FindResult::NotFound);
}

// The match of a place found by the store, as long as the text searched.
TextMatch Viewer::matchOf(const TextHit &hit) const {
    TextMatch m;
    m.page = int(hit.page);
    m.offset = hit.offset;
    m.length = m_find.needle.size();
    return m;
}

// Goes to the match's page, scrolls it into view and highlights it.
void Viewer::showMatch(const TextMatch &match, FindResult result) {
    m_match = match;
    m_matchRect = m_report ? m_report->document().matchRect(match) : QRectF();
    // The line that holds the match is the line chosen.
    if (m_report && !m_matchRect.isEmpty()) {
        const RowHit row = m_report->document().rowAt(match.page, m_matchRect.center());
        if (row.isValid())
            m_row = row;
    }
    if (m_page != match.page + 1)
        setPage(match.page + 1);
    scrollToMatch();
    m_view->viewport()->update();
    emit findFinished(result);
}

// Brings the match shown into the page area, a third of the way down (and across) when it
// is outside.
void Viewer::scrollToMatch() {
    if (!m_match.isValid() || m_matchRect.isEmpty() || m_page != m_match.page + 1)
        return;
    const double ppm = pixelsPerMm();
    const double d = m_deadSpace;
    QScrollBar *v = verticalScrollBar();
    const double top = d + m_matchRect.top() * ppm, bottom = d + m_matchRect.bottom() * ppm;
    if (top < v->value() || bottom > v->value() + viewportHeight())
        v->setValue(qRound(top - viewportHeight() / 3.0));
    QScrollBar *h = horizontalScrollBar();
    const double left = d + m_matchRect.left() * ppm, right = d + m_matchRect.right() * ppm;
    if (h->maximum() > 0 && (left < h->value() || right > h->value() + viewportWidth()))
        h->setValue(qRound(left - viewportWidth() / 3.0));
}

void Viewer::clearFind() {
    m_find = FindState();
    m_match = TextMatch();
    m_matchRect = QRectF();
    m_view->viewport()->update();
}

// ---------------------------------------------------------------------------------------
// Rows

// The page's top-left corner in the page area: after the dead space, less what is scrolled;
// a page narrower than the area stands in its middle.
QPointF Viewer::pageOrigin() const {
    const QSizeF page = pagePixels(m_report, pixelsPerMm());
    double x = m_deadSpace - horizontalScrollBar()->value();
    if (page.width() + 2 * m_deadSpace < viewportWidth())
        x = (viewportWidth() - page.width()) / 2;
    return QPointF(x, m_deadSpace - verticalScrollBar()->value());
}

QPointF Viewer::pageMm(const QPointF &viewportPos) const { return (viewportPos - pageOrigin()) / pixelsPerMm(); }

// The page shown, at the point: decoded again from the report's pages, wherever they are kept.
RowHit Viewer::rowAt(const QPointF &viewportPos) const {
    if (!m_report || m_report->isGenerating() || m_page < 1 || m_page > pageCount())
        return RowHit();
    return m_report->document().rowAt(m_page - 1, pageMm(viewportPos));
}

void Viewer::setCurrentRow(const RowHit &row) {
    m_row = row;
    m_view->viewport()->update();
}

// From the line chosen (or the lines in view) to the next detail line that way, page after
// page; the page of the line found is shown, scrolled to it.
bool Viewer::stepRow(int direction) {
    if (!m_report || m_report->isGenerating() || m_page < 1 || direction == 0)
        return false;
    const Document &doc = m_report->document();
    const bool forward = direction > 0;
    auto isDetail = [](const RowHit &h) { return h.kind == BandKind::Detail; };
    int page = m_page - 1;
    std::vector<RowHit> rows = doc.rowsOn(page);
    qptrdiff from = -1; // index of the line to step from; the lines in view when none
    if (m_row.isValid() && m_row.page == page) {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].record == m_row.record && rows[i].band == m_row.band && rows[i].rect == m_row.rect)
                from = qptrdiff(i);
    }
    qptrdiff i;
    if (from >= 0) {
        i = from + (forward ? 1 : -1);
    } else {
        // The first line whose top is in view going down, the last whose bottom is going up.
        const double top = pageMm(QPointF(0, 0)).y(), bottom = pageMm(QPointF(0, viewportHeight())).y();
        i = forward ? 0 : qptrdiff(rows.size()) - 1;
        while (i >= 0 && i < qptrdiff(rows.size()) &&
               (forward ? rows[size_t(i)].rect.top() < top : rows[size_t(i)].rect.bottom() > bottom))
            i += forward ? 1 : -1;
    }
    for (;;) {
        for (; i >= 0 && i < qptrdiff(rows.size()); i += forward ? 1 : -1)
            if (isDetail(rows[size_t(i)])) {
                const RowHit found = rows[size_t(i)];
                if (page + 1 != m_page)
                    setPage(page + 1);
                m_row = found;
                scrollToBox(found.rect);
                m_view->viewport()->update();
                return true;
            }
        page += forward ? 1 : -1;
        if (page < 0 || page >= pageCount())
            return false;
        rows = doc.rowsOn(page);
        i = forward ? 0 : qptrdiff(rows.size()) - 1;
    }
}

// Scrolls just enough that the box is in view (its top when it is taller than the area).
void Viewer::scrollToBox(const QRectF &mm) {
    const double ppm = pixelsPerMm();
    QScrollBar *v = verticalScrollBar();
    const double top = m_deadSpace + mm.top() * ppm, bottom = m_deadSpace + mm.bottom() * ppm;
    if (bottom > v->value() + viewportHeight())
        v->setValue(qCeil(bottom - viewportHeight()));
    if (top < v->value())
        v->setValue(qFloor(top));
}

QScrollBar *Viewer::verticalScrollBar() const { return m_view->verticalScrollBar(); }
QScrollBar *Viewer::horizontalScrollBar() const { return m_view->horizontalScrollBar(); }
int Viewer::viewportHeight() const { return m_view->viewport()->height(); }
int Viewer::viewportWidth() const { return m_view->viewport()->width(); }
int Viewer::verticalRange() const { return verticalScrollBar()->maximum() + viewportHeight(); }
int Viewer::horizontalRange() const { return horizontalScrollBar()->maximum() + viewportWidth(); }

// The margin of background around the page, pixels.
void Viewer::setDeadSpace(int pixels) {
    m_deadSpace = qMax(0, pixels);
    m_view->updateScrollBars();
}

void Viewer::setThumbnailsVisible(bool on) { m_thumbs->setVisible(on); }
bool Viewer::thumbnailsVisible() const { return !m_thumbs->isHidden(); }

// Prints the report's pages (generating them first when there are none).
void Viewer::print() {
    if (!m_report)
        return;
    if (!m_report->isGenerated() || m_report->pageCount() == 0)
        if (!generateWithProgress(*m_report, window()))
            return;
    m_report->printPreparedPages(window());
}

namespace {
int progressDelayMs = 500;
}

int setProgressDelay(int ms) { return std::exchange(progressDelayMs, ms); }

// Generation under a progress dialog that appears after the progress delay and whose Cancel
// button stops the generation; window-modal unless the parent's window stays usable.
bool generateWithProgress(Report &report, QWidget *parent, WhileGenerating parentWindow) {
    const bool usable = parentWindow == WhileGenerating::StayUsable && parent;
    const QPointer<QWidget> window = parent ? parent->window() : nullptr;
    // The progress window takes the keyboard while it shows; the control that had it gets
    // it back, with its window activated again, once the window is gone, however the
    // generation ends.
    struct GiveFocusBack {
        QPointer<QWidget> control;
        bool taken = false;
        ~GiveFocusBack() {
            if (!taken || !control || !control->window()->isVisible())
                return;
            control->window()->activateWindow();
            control->setFocus(Qt::ActiveWindowFocusReason);
        }
    } focus;
    // The control that has the keyboard in the parent's window (or will have it once the
    // window is active).
    focus.control = parent ? parent->window()->focusWidget() : QApplication::focusWidget();
    QProgressDialog dialog(parent);
    app::useWindowFont(&dialog);
    dialog.setWindowTitle(report.documentName());
    dialog.setLabelText(QStringLiteral("Gerando o relatório..."));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    dialog.setWindowModality(usable ? Qt::NonModal : Qt::WindowModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    dialog.setRange(0, 0);
    dialog.hide();
    // A user who went on working in a window that stays usable keeps the keyboard where it is.
    const auto userWorksThere = qScopeGuard([&] {
        if (usable && window && QApplication::activeWindow() == window)
            focus.taken = false;
    });
    QElapsedTimer clock;
    clock.start();
    return report.generate([&](const Progress &p) {
        if (usable && (!window || !window->isVisible()))
            return false; // the window closed: nobody waits for the pages any more
        if (clock.elapsed() < progressDelayMs)
            return true;
        focus.taken = true; // the dialog shows from here on (setValue shows it too)
        if (p.totalRecords > 0 && p.totalRecords < INT_MAX) {
            dialog.setMaximum(int(p.totalRecords));
            dialog.setValue(int(qMin(p.records, p.totalRecords)));
        }
        dialog.setLabelText(QStringLiteral("Gerando página %1...").arg(p.pages));
        if (!dialog.isVisible())
            dialog.show();
        QCoreApplication::processEvents();
        return !dialog.wasCanceled();
    });
}

} // namespace rpt
