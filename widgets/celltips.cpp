#include "widgets/celltips.h"

#include "common/guard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

namespace widgets {

namespace {
// Longer values are shown as a paragraph that wraps at words instead of one wide line.
constexpr int kOneLine = 80;
} // namespace

QString cutCellToolTipText(const QString &value) {
    // A value that looks like markup is escaped, so it shows as the characters it holds.
    if (value.size() <= kOneLine && !value.contains(QLatin1Char('\n')) && !Qt::mightBeRichText(value))
        return value;
    QString html = value.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<p style=\"white-space: pre-wrap\">") + html + QStringLiteral("</p>");
}

QString CutCellToolTips::cutValue(const QAbstractItemView *view, const QModelIndex &index) const {
    if (!view || !index.isValid())
        return QString();
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.font = view->font();
    option.rect = view->visualRect(index);
    return cutValue(view, option, index);
}

// The cell's text as the view draws it in its rectangle: cut when wider than the room the
// style leaves for text, or on more than one line, or shortened by the model.
QString CutCellToolTips::cutValue(const QAbstractItemView *view, const QStyleOptionViewItem &base,
                                  const QModelIndex &index) const {
    QStyleOptionViewItem option = base;
    initStyleOption(&option, index);
    const QString shown = option.text;
    const QVariant whole = index.data(Qt::ToolTipRole);
    const QString value = whole.isValid() ? whole.toString() : shown;
    if (value.isEmpty())
        return QString();
    if (value != shown)
        return value;
    const QStyle *style = view->style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QFontMetrics fm(option.font);
    const bool cut = shown.contains(QLatin1Char('\n')) || shown.contains(QChar::LineSeparator) ||
                     fm.horizontalAdvance(shown) > textRect.width() - 2 * margin;
    return cut ? value : QString();
}

bool CutCellToolTips::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                const QModelIndex &index) {
    bool handled = false;
    app::guard(view, [&] {
        if (event->type() != QEvent::ToolTip) {
            handled = QStyledItemDelegate::helpEvent(event, view, option, index);
            return;
        }
        const QString value = cutValue(view, option, index);
        if (value.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(event->globalPos(), cutCellToolTipText(value), view->viewport(),
                               view->visualRect(index));
        }
        handled = true;
    });
    return handled;
}

CutCellToolTips *showCutCellToolTips(QAbstractItemView *view) {
    auto *tips = new CutCellToolTips(view);
    view->setItemDelegate(tips);
    return tips;
}

} // namespace widgets
