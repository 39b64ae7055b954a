#include "engine/generation/generator.h"

#include "engine/format/displayformat.h"

#include <QDebug>
#include <QScopeGuard>
#include <cmath>
#include <utility>

namespace rpt {

namespace {
constexpr double kEps = 1e-6;

// Whether two break values are equal (null equals null only).
bool sameValue(const QVariant &a, const QVariant &b) {
    const bool na = app::isNull(a), nb = app::isNull(b);
    if (na || nb)
        return na == nb;
    return a == b;
}

// Whether a field checks a check box: S, Y, T, SIM, TRUE, true or a non-zero number.
bool truthy(const QVariant &v) {
    if (app::isNull(v))
        return false;
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    if (isNumber(v))
        return toCurrency(v).scaled != 0;
    const QString s = v.toString().trimmed().toUpper();
    return s == QLatin1String("S") || s == QLatin1String("Y") || s == QLatin1String("T") || s == QLatin1String("SIM") ||
           s == QLatin1String("TRUE");
}

bool isZeroNumber(const QVariant &v) { return isNumber(v) && toCurrency(v).scaled == 0; }

// Whether a value prints as a figure: a number (numeric text included) or a date.
bool isFigureValue(const QVariant &v) {
    if (app::isNull(v))
        return false;
    switch (v.metaType().id()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime: return true;
    default: return isNumber(v);
    }
}

// Whether a text reads as a figure: digits with their signs and separators only
// ("(1.234,56)", "-12", "15%", "12/11/2026 10:30").
bool looksLikeFigure(const QString &text) {
    bool digit = false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            digit = true;
        else if (!(u == ' ' || u == 0xA0 || u == 0x202F || u == '.' || u == ',' || u == '(' || u == ')' || u == '+' ||
                   u == '-' || u == '/' || u == ':' || u == '%'))
            return false;
    }
    return digit;
}
} // namespace

Generator::Generator(Report &report, ReportPrivate &d, const ProgressFn &progress)
    : m_r(report), m_d(d), m_doc(d.doc), m_progress(progress), m_tm(d.metrics()) {}

// The generation: one forward pass over the pipeline (see engine/README.md).
bool Generator::run() {
    m_doc.clear();
    m_doc.setup = m_d.page;
    for (const auto &b : m_d.bands) {
        switch (b->kind()) {
        case BandKind::Title: m_title = b.get(); break;
        case BandKind::Header: m_header = b.get(); break;
        case BandKind::Detail: m_detail = b.get(); break;
        case BandKind::Summary: m_summary = b.get(); break;
        case BandKind::Footer: m_footer = b.get(); break;
        default: break;
        }
        for (const auto &i : b->items())
            if (i->kind() == ItemKind::DBCalc) {
                i->resetCalc();
                m_calcs.push_back(i.get());
            }
    }
    for (const auto &g : m_d.groups)
        m_groups.push_back(g.get());

    try {
        DataPipeline *pipe = m_d.pipeline;
        if (pipe) {
            pipe->open();
            const QStringList names = pipe->fieldNames();
            for (int i = 0; i < names.size(); ++i)
                m_fieldIndex.insert(names.at(i).toLower(), i);
            m_total = pipe->recordCountHint();
        }
        const int columns = pipe ? int(pipe->fieldNames().size()) : 0;
        m_amountRow.assign(size_t(columns), -1);
        m_amount.assign(size_t(columns), app::Currency{});
        auto snapshot = [&] {
            m_current.resize(columns);
            for (int i = 0; i < m_current.size(); ++i)
                m_current[i] = pipe->value(i);
        };
        bool have = pipe && !pipe->eof();
        if (have)
            snapshot();
        m_record = have ? &m_current : nullptr;

        startPage();
        bool hasPrevious = false;
        m_inData = true;
        while (have) {
            const int level = hasPrevious ? breakLevel() : 0;
            if (hasPrevious && level < int(m_groups.size())) {
                m_record = &m_previous;
                closeGroups(level);
            }
            m_record = &m_current;
            openGroups(level);
            accumulate();
            printBand(m_detail);
            ++m_records;
            tick(false);
            m_previous.swap(m_current);
            hasPrevious = true;
            pipe->next();
            have = !pipe->eof();
            if (have)
                snapshot();
        }
        m_record = hasPrevious ? &m_previous : nullptr;
        if (hasPrevious)
            closeGroups(0);
        m_inData = false;
        printBand(m_summary);
        finishPage();
        if (pipe)
            pipe->close();
        tick(true);
    } catch (const Cancelled &) {
        if (m_d.pipeline)
            m_d.pipeline->close();
        m_doc.clear();
        return false;
    } catch (...) {
        if (m_d.pipeline)
            m_d.pipeline->close();
        m_doc.clear();
        throw;
    }
    return true;
}

// Reports progress every so many rows (and always when forced); a false answer cancels.
void Generator::tick(bool force) {
    if (!force && m_records % 100 != 0)
        return;
    emit m_r.progressed(m_doc.pageCount(), m_records);
    if (m_progress) {
        Progress p;
        p.records = m_records;
        p.totalRecords = m_total;
        p.pages = m_doc.pageCount();
        if (!m_progress(p))
            throw Cancelled();
    }
}

// The outermost group whose break field differs between the previous and the
// current row; the number of groups when none does.
int Generator::breakLevel() const {
    for (size_t g = 0; g < m_groups.size(); ++g) {
        const int idx = column(m_groups[g]->field);
        if (idx < 0)
            throw Error(QStringLiteral("O campo de quebra \"%1\" do grupo %2 não existe nos dados do relatório.")
                            .arg(m_groups[g]->field, m_groups[g]->name()));
        if (!sameValue(m_previous.at(idx), m_current.at(idx)))
            return int(g);
    }
    return int(m_groups.size());
}

// Prints the group headers from level from inwards.
void Generator::openGroups(int from) {
    for (int g = from; g < int(m_groups.size()); ++g) {
        m_openCount = g;
        printBand(m_groups[size_t(g)]->header);
        m_openCount = g + 1;
    }
}

// Prints the group footers from the innermost out to level downTo and restarts
// the calculations that reset at each of those breaks.
void Generator::closeGroups(int downTo) {
    for (int g = int(m_groups.size()) - 1; g >= downTo; --g) {
        Group *group = m_groups[size_t(g)];
        printBand(group->footer);
        for (Item *c : m_calcs)
            if (c->resetGroup.compare(group->name(), Qt::CaseInsensitive) == 0)
                c->resetCalc();
        m_openCount = g;
    }
}

// Adds the current row to every calculation, exactly; overflow is an error. A field summed
// by several calculations is read as an amount once per row.
void Generator::accumulate() {
    for (Item *c : m_calcs) {
        const QVariant v = c->field.isEmpty() ? QVariant() : fieldValue(*c, c->field);
        if (c->calc == CalcFunction::Count) {
            if (c->field.isEmpty() || !app::isNull(v))
                ++c->count;
            continue;
        }
        if (app::isNull(v))
            continue;
        const int col = column(c->field);
        app::Currency a;
        if (col >= 0 && m_amountRow[size_t(col)] == m_records) {
            a = m_amount[size_t(col)];
        } else {
            a = toCurrency(v);
            if (col >= 0) {
                m_amountRow[size_t(col)] = m_records;
                m_amount[size_t(col)] = a;
            }
        }
        qint64 sum;
        if (__builtin_add_overflow(c->sum.scaled, a.scaled, &sum))
            throw Error(QStringLiteral("Total grande demais em %1.").arg(c->name()));
        c->sum.scaled = sum;
    }
}

// The pipeline column of a field name (any case), -1 when it has none. Items, groups and
// calculations ask with the names they hold, every row: a name whose text is the very text
// asked about before (shared, and kept alive here, so never another name's) is found by
// that text's place, without hashing or comparing it; others are looked up as written, so
// that each is lowered once per generation. Names made anew at every call (a handler's) are
// texts of their own each time: the texts remembered are forgotten past a few hundred, so
// that they never grow with the rows.
int Generator::column(const QString &field) const {
    constexpr qsizetype kRememberedTexts = 256;
    const auto known = m_columnByText.constFind(field.constData());
    if (known != m_columnByText.constEnd())
        return known->column;
    const auto it = m_columnByName.constFind(field);
    int c;
    if (it != m_columnByName.constEnd()) {
        c = *it;
    } else {
        c = m_fieldIndex.value(field.toLower(), -1);
        m_columnByName.insert(field, c);
    }
    if (m_columnByText.size() >= kRememberedTexts)
        m_columnByText.clear();
    m_columnByText.insert(field.constData(), NamedColumn{field, c});
    return c;
}

// A field of the row bands print from now.
QVariant Generator::currentValue(const QString &field) const {
    const int c = column(field);
    if (c < 0)
        throw Error(QStringLiteral("O campo \"%1\" não existe nos dados do relatório.").arg(field));
    return m_record ? m_record->value(c) : app::nullVariant();
}

// A field of the row bands print from now; a field the pipeline lacks is an error.
QVariant Generator::fieldValue(const Item &item, const QString &field) {
    const int c = column(field);
    if (c < 0) {
        if (!m_d.pipeline)
            return app::nullVariant();
        throw Error(
            QStringLiteral("O campo \"%1\" do item %2 não existe nos dados do relatório.").arg(field, item.name()));
    }
    if (!m_record)
        return app::nullVariant();
    return m_record->value(c);
}

// The text an item prints; page numbers come back as a late-bound template. *figure tells
// whether the text is a figure: a number or a date, which is never cut (see addText).
QString Generator::itemText(const Item &item, LateText *late, bool *figure) {
    *late = LateText::None;
    *figure = false;
    switch (item.kind()) {
    case ItemKind::Label: return item.text();
    case ItemKind::Memo: return item.field.isEmpty() ? item.text() : app::toText(fieldValue(item, item.field));
    case ItemKind::DBText: {
        const QVariant v = fieldValue(item, item.field);
        *figure = isFigureValue(v);
        if (item.blankWhenZero && isZeroNumber(v))
            return QString();
        return m_formatter.format(v, item.format);
    }
    case ItemKind::DBCalc: {
        const QVariant v = item.value();
        *figure = true;
        if (item.blankWhenZero && isZeroNumber(v))
            return QString();
        return m_formatter.format(v, item.format);
    }
    case ItemKind::Variable: {
        QVariant v = item.value();
        if (app::isNull(v))
            return QString();
        *figure = item.varType != VariableType::Text || isFigureValue(v);
        if (item.varType == VariableType::Currency)
            v = currencyVariant(toCurrency(v));
        if (item.varType != VariableType::Text && item.blankWhenZero && isZeroNumber(v))
            return QString();
        if (item.varType == VariableType::Text)
            return v.toString();
        return m_formatter.format(v, item.format);
    }
    case ItemKind::SystemVariable:
        *figure = true; // dates and page numbers
        switch (item.sysVar) {
        case SystemVar::PrintDateTime:
            return m_d.printTime.toString(item.format.isEmpty() ? QStringLiteral("dd/MM/yyyy hh:mm:ss") : item.format);
        case SystemVar::PrintDate:
            return m_d.printTime.toString(item.format.isEmpty() ? QStringLiteral("dd/MM/yyyy") : item.format);
        case SystemVar::PageNumber: *late = LateText::PageNumber; return QString();
        case SystemVar::PageCount: *late = LateText::PageCount; return QString();
        case SystemVar::PageNofM: *late = LateText::PageNofM; return item.pageText;
        }
        break;
    default: break;
    }
    return QString();
}

// The item's font at the largest size, in tenths of a point, at which text fits widthMm.
// Widths grow with the size, so the first guess is the size in proportion, then a tenth
// less until it fits; the tenths keep the document's font table short.
FontSpec Generator::fontToFit(const FontSpec &font, const QString &text, double widthMm) {
    FontSpec smaller = font;
    const double width = m_tm.width(font, text);
    int tenths = qMax(1, int(std::floor(font.size * 10 * widthMm / width)));
    for (;; --tenths) {
        smaller.size = tenths / 10.0;
        if (tenths == 1 || m_tm.fits(smaller, text, widthMm))
            return smaller;
    }
}

// Lays out a text item: wrapped lines for memos and wrapping texts (growing the band
// when they stretch), one line otherwise. A line wider than its item is cut to the width,
// except a figure (a number, a date, any right-aligned text that reads as a number): a cut
// figure is a wrong figure, and one that grew out of its box printed over its neighbours,
// so it prints whole in a smaller font that fits the box (see fontToFit).
void Generator::addText(BandImage &img, const Item &item, const QString &text, LateText late, bool figure) {
    const double lh = m_tm.lineHeight(item.font);
    Primitive p;
    p.kind = PrimKind::Text;
    p.align = quint8(item.align);
    p.font = quint16(m_doc.fontIndex(item.font));
    p.color = item.color.rgba();
    p.late = late;
    const bool wraps = item.kind() == ItemKind::Memo || item.wordWrap;
    if (wraps) {
        const double w = item.width > 0 ? item.width : 1e6;
        QStringList lines = m_tm.wrap(item.font, text, w);
        if (!item.stretch) { // a fixed block shows what fits its height (one line at least)
            const int fits = qMax(1, int((item.height + kEps) / lh));
            while (lines.size() > fits)
                lines.removeLast();
        }
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i).isEmpty())
                continue;
            p.text = lines.at(i);
            p.rect = QRectF(item.left, item.top + i * lh, w, lh);
            img.prims.push_back({p, item.stretch, false});
        }
        if (item.stretch) { // the band grows by what the memo grew, keeping the space below it
            const double grown = lines.size() * lh - item.height;
            if (grown > 0)
                img.height = qMax(img.height, m_bandHeight + grown);
        }
        return;
    }
    if (text.isEmpty() && late == LateText::None)
        return;
    double w = item.width;
    if (late == LateText::None) {
        if (w > 0) {
            const bool whole = figure || (item.align == HAlign::Right && looksLikeFigure(text));
            p.text = whole ? text : m_tm.fit(item.font, text, w);
            if (whole && !m_tm.fits(item.font, text, w))
                p.font = quint16(m_doc.fontIndex(fontToFit(item.font, text, w)));
        } else {
            p.text = text;
            w = m_tm.width(item.font, text);
        }
    } else {
        p.text = text;
        if (w <= 0) {
            p.align = quint8(HAlign::Left);
            w = m_tm.width(item.font, QStringLiteral("Página 9999 de 9999"));
        }
    }
    p.rect = QRectF(item.left, item.top, w, qMax(item.height, lh));
    img.prims.push_back({p, false, false});
}

// Lays out the visible items of a band at the band's own origin; the band grows
// with its stretching memos and its stretching shapes grow with it.
Generator::BandImage Generator::layOut(Band &band) {
    BandImage img;
    img.height = band.height;
    m_bandHeight = band.height;
    for (const auto &ptr : band.items()) {
        const Item &item = *ptr;
        if (!item.isVisible())
            continue;
        Primitive p;
        switch (item.kind()) {
        case ItemKind::Label:
        case ItemKind::Memo:
        case ItemKind::DBText:
        case ItemKind::DBCalc:
        case ItemKind::Variable:
        case ItemKind::SystemVariable: {
            LateText late;
            bool figure;
            const QString text = itemText(item, &late, &figure);
            addText(img, item, text, late, figure);
            break;
        }
        case ItemKind::Image: {
            QImage image = item.image();
            if (!item.field.isEmpty()) {
                const QVariant v = fieldValue(item, item.field);
                const QByteArray bytes = app::isNull(v) ? QByteArray() : v.toByteArray();
                // The same picture row after row (a logo) is decoded and stored once.
                FieldImage &cached = m_fieldImages[&item];
                if (bytes != cached.bytes || cached.image.isNull()) {
                    cached.bytes = bytes;
                    cached.image = QImage();
                    if (!bytes.isEmpty())
                        cached.image.loadFromData(bytes);
                }
                image = cached.image;
            }
            if (image.isNull())
                break;
            p.kind = PrimKind::Image;
            p.align = quint8(item.imageMode);
            p.flag = item.center;
            p.image = m_doc.imageIndex(image);
            p.rect = QRectF(item.left, item.top, item.width, item.height);
            img.prims.push_back({p, false, false});
            break;
        }
        case ItemKind::Line: {
            p.kind = PrimKind::Line;
            p.color = item.color.rgba();
            p.penWidth = float(item.penWidth);
            const double l = item.left, t = item.top, r = item.left + item.width, b = item.top + item.height;
            bool vertical = false;
            switch (item.linePos) {
            case LinePosition::Top: p.rect = QRectF(QPointF(l, t), QPointF(r, t)); break;
            case LinePosition::Bottom: p.rect = QRectF(QPointF(l, b), QPointF(r, b)); break;
            case LinePosition::Left:
                p.rect = QRectF(QPointF(l, t), QPointF(l, b));
                vertical = true;
                break;
            case LinePosition::Right:
                p.rect = QRectF(QPointF(r, t), QPointF(r, b));
                vertical = true;
                break;
            }
            img.prims.push_back({p, false, vertical && item.stretchWithBand});
            break;
        }
        case ItemKind::Shape:
            p.kind = PrimKind::Shape;
            p.align = quint8(item.shape);
            p.color = item.pen.isValid() ? item.pen.rgba() : 0;
            p.fill = item.fill.isValid() ? item.fill.rgba() : 0;
            p.penWidth = float(item.penWidth);
            p.rect = QRectF(item.left, item.top, item.width, item.height);
            img.prims.push_back({p, false, item.stretchWithBand});
            break;
        case ItemKind::CheckBox:
            p.kind = PrimKind::Check;
            p.color = item.color.rgba();
            p.flag = item.field.isEmpty() ? item.isChecked() : truthy(fieldValue(item, item.field));
            p.rect = QRectF(item.left, item.top, item.width, item.height);
            img.prims.push_back({p, false, false});
            break;
        }
    }
    // Shapes and rules that follow the band grow by what the band grew.
    const double grown = img.height - band.height;
    if (grown > kEps)
        for (Placed &pl : img.prims)
            if (pl.stretches)
                pl.prim.rect.setBottom(pl.prim.rect.bottom() + grown);
    return img;
}

// Prints a band unless hidden, after its before-print handler (which may hide it). A band
// that prints from a row of the data (detail, group header or footer) leaves on each page it
// takes a span naming that row, for the hit test of the pages.
void Generator::printBand(Band *band, bool body) {
    if (!band || !band->isVisible())
        return;
    if (auto handler = m_d.bandHandler(*band))
        handler();
    if (!band->isVisible())
        return;
    const BandKind kind = band->kind();
    const bool fromRow = m_inData && m_record &&
                         (kind == BandKind::Detail || kind == BandKind::GroupHeader || kind == BandKind::GroupFooter);
    RowSpan span;
    if (fromRow) {
        span.band = quint16(m_doc.rowBandIndex(band->name(), kind));
        span.record = m_record == &m_current ? m_records : m_records - 1;
        for (const QString &key : m_d.rowKeys)
            span.keys << app::toText(currentValue(key));
    }
    // A band placed on a new page brings the page's header and repeated group headers,
    // printed with their own spans (or none) in between.
    const RowSpan *outer = std::exchange(m_span, fromRow ? &span : nullptr);
    const auto restore = qScopeGuard([this, outer] { m_span = outer; });
    place(layOut(*band), body);
}

// Copies a laid-out band onto the current page at height y, with the span of its row.
void Generator::put(const BandImage &img, double y) {
    PreparedPage &page = m_doc.openPage();
    std::vector<Primitive> &prims = page.prims;
    const double x = m_doc.setup.left;
    for (const Placed &pl : img.prims) {
        Primitive p = pl.prim;
        p.rect.translate(x, y);
        prims.push_back(std::move(p));
    }
    if (m_span) {
        RowSpan r = *m_span;
        r.top = y;
        r.bottom = y + img.height;
        page.rows.push_back(std::move(r));
    }
}

// Puts a laid-out band at the current position: on this page when it fits, else on the
// next; a band taller than a whole page is cut between the lines of its memos.
void Generator::place(BandImage img, bool body) {
    for (;;) {
        const double avail = m_bodyBottom - m_y;
        if (img.height <= avail + kEps) {
            put(img, m_y);
            m_y += img.height;
            m_pageHasBody = m_pageHasBody || body;
            return;
        }
        if (m_pageHasBody) {
            newPage();
            continue;
        }
        // Alone on a page and still too tall: cut before the first memo line that does not fit.
        double cut = -1;
        for (const Placed &pl : img.prims)
            if (pl.splittable && pl.prim.rect.bottom() > avail + kEps)
                cut = cut < 0 ? pl.prim.rect.top() : qMin(cut, pl.prim.rect.top());
        if (cut < 0)
            cut = avail;
        if (cut <= kEps) { // nothing can move on: print it whole
            put(img, m_y);
            m_y += img.height;
            m_pageHasBody = true;
            return;
        }
        BandImage first, rest;
        first.height = cut;
        rest.height = img.height - cut;
        for (const Placed &pl : img.prims) {
            const QRectF &r = pl.prim.rect;
            if (r.top() >= cut - kEps) {
                Placed moved = pl;
                moved.prim.rect.translate(0, -cut);
                rest.prims.push_back(moved);
            } else if (pl.stretches && r.bottom() > cut + kEps) {
                Placed head = pl, tail = pl;
                head.prim.rect.setBottom(cut);
                tail.prim.rect.setTop(0);
                tail.prim.rect.setBottom(r.bottom() - cut);
                first.prims.push_back(head);
                rest.prims.push_back(tail);
            } else {
                first.prims.push_back(pl);
            }
        }
        put(first, m_y);
        m_y += cut;
        m_pageHasBody = true;
        newPage();
        img = std::move(rest);
    }
}

// Ends the current page and begins the next one.
void Generator::newPage() {
    finishPage();
    startPage();
}

// Begins a page: page header, the title on the first page, and the headers of
// open groups that repeat on continuation pages.
void Generator::startPage() {
    m_doc.openPage();
    m_pageOpen = true;
    m_pageHasBody = false;
    m_y = m_doc.setup.top;
    m_bodyBottom = m_doc.setup.height - m_doc.setup.bottom;
    if (m_footer && m_footer->isVisible())
        m_bodyBottom -= m_footer->height;
    const RowSpan *outer = std::exchange(m_span, nullptr); // the page's own bands print no row
    const auto restore = qScopeGuard([this, outer] { m_span = outer; });
    if (m_header && m_header->isVisible()) {
        if (auto handler = m_d.bandHandler(*m_header))
            handler();
        if (m_header->isVisible()) {
            const BandImage img = layOut(*m_header);
            put(img, m_y);
            m_y += img.height;
        }
    }
    if (m_doc.pageCount() == 1)
        printBand(m_title, false);
    tick(true);
    // A page that continues a group repeats the headers that ask for it.
    if (m_inData && !m_reprinting && m_openCount > 0) {
        m_reprinting = true;
        const QVector<QVariant> *saved = m_record;
        for (int g = 0; g < m_openCount; ++g)
            if (m_groups[size_t(g)]->reprintHeader)
                printBand(m_groups[size_t(g)]->header, false);
        m_record = saved;
        m_reprinting = false;
    }
}

// Ends a page with its footer at the bottom margin and keeps it.
void Generator::finishPage() {
    if (!m_pageOpen)
        return;
    m_pageOpen = false;
    const RowSpan *outer = std::exchange(m_span, nullptr); // the page's own bands print no row
    const auto restore = qScopeGuard([this, outer] { m_span = outer; });
    if (m_footer && m_footer->isVisible()) {
        if (auto handler = m_d.bandHandler(*m_footer))
            handler();
        if (m_footer->isVisible()) {
            const BandImage img = layOut(*m_footer);
            put(img, m_doc.setup.height - m_doc.setup.bottom - img.height);
        }
    }
    m_doc.closePage();
}

} // namespace rpt
