#pragma once
// Tooltips of cut cells: where a grid cuts a value (a text wider than its column, or a value
// the grid shows shortened), resting the mouse on the cell shows the whole value.
//
// A model that shows a value shortened (the first 250 characters of a description) gives
// the whole value under Qt::ToolTipRole; otherwise the cell's own text is the whole value.
// A cell that shows its whole value has no tooltip.
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace widgets {

class CutCellToolTips : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CutCellToolTips(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}

    // The whole value of a cell the view cuts, or an empty text when it shows it whole.
    QString cutValue(const QAbstractItemView *view, const QModelIndex &index) const;

protected:
    // Tooltip requests of the view: the whole value of a cut cell, nothing otherwise.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    QString cutValue(const QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index) const;
};

// Gives a grid the tooltips of cut cells (its delegate becomes a CutCellToolTips).
CutCellToolTips *showCutCellToolTips(QAbstractItemView *view);

// The text a cut cell's tooltip shows for a value: plain, wrapped at words when long.
QString cutCellToolTipText(const QString &value);

} // namespace widgets
