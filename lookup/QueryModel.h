#pragma once
// A read-only grid model over a db::Query that reads rows on demand.
//
// The model shows the rows the query has fetched so far and asks it for more when a view
// scrolls near the end (canFetchMore/fetchMore), so a grid over a million-row result shows
// its first rows at once. The query stays the owner of its rows; the model only mirrors how
// many of them it has announced to the views.
//
// By default column i shows field i, titled with the field name. A window with fixed grid
// columns binds each column to a field (or to none) with setColumnFields(). One column may
// be a check column: it shows a check box read from the field's value and, when the user
// toggles it, writes the checked or unchecked value into the query's local cache only.
//
// Whenever the query is opened, closed or rewritten outside the model, call reload()
// (or use open()/close(), which do it).
//
// Qt calls the model from its event handling and its painting; nothing thrown there may
// reach Qt. A failure while reading on (bad data in a later row, the connection gone, the
// host's COMMIT ending the cursor) is reported once, when control is back in the event
// loop, and the model then has no more rows to offer until it is opened again.
#include "common/guard.h"
#include "database/query.h"

#include <QAbstractTableModel>
#include <QVector>
#include <functional>

namespace lookup {

class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryModel(db::Query *query, QObject *parent = nullptr);

    db::Query *query() const { return m_query; }

    // Opens (or reopens) the query and resets the views. On failure the views are reset
    // to an empty, closed query and the error propagates.
    void open();
    void close();
    // Resets the views after the query was changed outside the model.
    void reload();

    // Column bindings: column c shows field fields[c] (-1: an empty column).
    void setColumnFields(const QVector<int> &fields);
    void clearColumnFields();
    int fieldOfColumn(int column) const;
    void setColumnTitle(int column, const QString &title); // replaces the field name
    void clearColumnTitles();

    // A column that shows a value shortened (the first characters of a long text) gives the
    // whole value, read from another field, as its tooltip (Qt::ToolTipRole).
    void setColumnToolTipField(int column, int field);

    // The check column and the values that mean checked and unchecked.
    void setCheckColumn(int column, const QVariant &checked = QStringLiteral("1"),
                        const QVariant &unchecked = QStringLiteral("0"));
    int checkColumn() const { return m_checkColumn; }

    // Text colour of a row (an invalid QColor: the view's own).
    std::function<QColor(int row)> rowForeground;

    // Rows announced to the views; fetches as needed. A failure while fetching raises
    // (to the caller's guard) and ends the reading as one from a view does.
    int fetchedRows() const { return m_rows; }
    void fetchAll();
    void fetchTo(int rows);
    // Reading stopped on a failure since the query was last opened.
    bool failed() const { return m_failed; }

    // A field's value of a fetched row (null when out of range) and its display text.
    QVariant value(int row, int field) const;
    QString displayText(int row, int field) const;
    // Writes a value into the query's local cache only.
    void setValue(int row, int field, const QVariant &v);

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    void announce();       // new rows to the views (all of them again after a restart)
    void dropClosedRows(); // tells the views about rows fetched by the query itself
    void resetFailure() { m_failed = m_reported = false; }
    QVariant cellData(const QModelIndex &index, int role) const;
    QVariant titleData(int section, Qt::Orientation orientation, int role) const;
    // Runs one of Qt's calls into the model under the event guard: the first failure since
    // the last reset is reported later, the others are dropped.
    template <class F>
    bool guarded(F &&f) const noexcept {
        return app::guardLater(const_cast<QueryModel *>(this), std::forward<F>(f), &m_reported);
    }

    db::Query *m_query;
    int m_rows = 0;
    QVector<int> m_fields; // empty: column i is field i
    QVector<QString> m_titles;
    QVector<int> m_toolTipFields; // per column: the field of the whole value, -1 none
    int m_checkColumn = -1;
    int m_seenRestarts = 0; // the query's restarts() the views have seen
    QVariant m_checked, m_unchecked;
    mutable bool m_failed = false;   // reading stopped on a failure
    mutable bool m_reported = false; // a failure was handed to the error handling
};

} // namespace lookup
