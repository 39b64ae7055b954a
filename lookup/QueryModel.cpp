#include "lookup/QueryModel.h"

#include "common/variant.h"
#include "widgets/statementwait.h"

#include <QColor>
#include <QWidget>

#include <limits>

namespace lookup {

namespace {
const int kBatch = 256; // rows read per request of a view

bool isNumeric(db::FieldType t) { return t == db::FieldType::Float || t == db::FieldType::Integer; }
} // namespace

QueryModel::QueryModel(db::Query *query, QObject *parent) : QAbstractTableModel(parent), m_query(query) {}

// Opens (or reopens) the query; a failure to open propagates to the caller's guard. A
// statement that stays in the database meanwhile shows the progress window with its Cancel
// (a cancelled lookup ends as a silent abort).
void QueryModel::open() {
    const widgets::StatementWait wait(qobject_cast<QWidget *>(QObject::parent()));
    beginResetModel();
    m_rows = 0;
    resetFailure();
    try {
        if (m_query->isOpen())
            m_query->close();
        m_query->open();
    } catch (...) {
        endResetModel();
        throw;
    }
    m_rows = m_query->fetchedCount();
    m_seenRestarts = m_query->restarts();
    endResetModel();
}

// Closes the query; the views show no rows.
void QueryModel::close() {
    beginResetModel();
    m_rows = 0;
    resetFailure();
    try {
        m_query->close();
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

// Mirrors a query that was opened, closed or rewritten outside the model.
void QueryModel::reload() {
    beginResetModel();
    resetFailure();
    m_rows = m_query->isOpen() ? m_query->fetchedCount() : 0;
    m_seenRestarts = m_query->restarts();
    endResetModel();
}

void QueryModel::setColumnFields(const QVector<int> &fields) {
    beginResetModel();
    m_fields = fields;
    m_rows = m_query->isOpen() ? m_query->fetchedCount() : 0;
    m_seenRestarts = m_query->restarts();
    endResetModel();
}

void QueryModel::clearColumnFields() { setColumnFields({}); }

int QueryModel::fieldOfColumn(int column) const {
    if (column < 0)
        return -1;
    if (m_fields.isEmpty())
        return column < m_query->fieldCount() ? column : -1;
    const int f = column < m_fields.size() ? m_fields[column] : -1;
    return f < m_query->fieldCount() ? f : -1;
}

void QueryModel::setColumnTitle(int column, const QString &title) {
    if (column < 0)
        return;
    if (m_titles.size() <= column)
        m_titles.resize(column + 1);
    m_titles[column] = title.isNull() ? QStringLiteral("") : title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

// The whole value of a shortened column comes from field.
void QueryModel::setColumnToolTipField(int column, int field) {
    if (column < 0)
        return;
    if (m_toolTipFields.size() <= column)
        m_toolTipFields.resize(column + 1, -1);
    m_toolTipFields[column] = field;
}

void QueryModel::clearColumnTitles() {
    m_titles.clear();
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void QueryModel::setCheckColumn(int column, const QVariant &checked, const QVariant &unchecked) {
    m_checkColumn = column;
    m_checked = checked;
    m_unchecked = unchecked;
    if (m_rows > 0 && column >= 0)
        emit dataChanged(index(0, column), index(m_rows - 1, column));
}

// Tells the views about rows the query read since: new rows are inserted; when the query
// dropped its rows and started again (the result had changed when it read on), the views
// start again as well.
void QueryModel::announce() {
    if (m_query->restarts() != m_seenRestarts) {
        beginResetModel();
        m_seenRestarts = m_query->restarts();
        m_rows = m_query->isOpen() ? m_query->fetchedCount() : 0;
        endResetModel();
        return;
    }
    const int now = m_query->isOpen() ? m_query->fetchedCount() : 0;
    if (now > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, now - 1);
        m_rows = now;
        endInsertRows();
    }
}

// Reads until the query holds at least rows rows (or has no more). Called by the library's
// own code; a failure ends the reading and raises to the caller's guard, which shows it.
void QueryModel::fetchTo(int rows) {
    if (!m_query->isOpen() || m_failed)
        return;
    try {
        while (m_query->fetchedCount() < rows && m_query->canFetchMore()) {
            if (m_query->fetchMore(qBound(kBatch, rows - m_query->fetchedCount(), 4096)) <= 0)
                break;
        }
    } catch (...) {
        m_failed = m_reported = true;
        dropClosedRows();
        throw;
    }
    announce();
}

// After a failed read the database layer has closed the query: the rows read before it go
// from the views too, so that no part of a result stays on show as if it were the whole.
void QueryModel::dropClosedRows() {
    if (m_query->isOpen()) {
        announce();
        return;
    }
    if (m_rows == 0)
        return;
    beginResetModel();
    m_rows = 0;
    endResetModel();
}

// Reads every remaining row (see fetchTo for failures).
void QueryModel::fetchAll() { fetchTo(std::numeric_limits<int>::max()); }

QVariant QueryModel::value(int row, int field) const {
    if (!m_query->isOpen() || row < 0 || row >= m_query->fetchedCount() || field < 0 || field >= m_query->fieldCount())
        return app::nullVariant();
    return m_query->valueAt(row, field);
}

QString QueryModel::displayText(int row, int field) const {
    if (field < 0 || field >= m_query->fieldCount())
        return QString();
    return db::Field(m_query->fieldInfos().at(field), value(row, field)).displayText();
}

void QueryModel::setValue(int row, int field, const QVariant &v) {
    if (!m_query->isOpen() || row < 0 || row >= m_rows || field < 0 || field >= m_query->fieldCount())
        return;
    m_query->setLocalValue(row, field, v);
    for (int c = 0; c < columnCount(); ++c)
        if (fieldOfColumn(c) == field)
            emit dataChanged(index(row, c), index(row, c));
}

int QueryModel::rowCount(const QModelIndex &parent) const {
    int rows = 0;
    guarded([&] { rows = parent.isValid() ? 0 : m_rows; });
    return rows;
}

int QueryModel::columnCount(const QModelIndex &parent) const {
    int count = 0;
    guarded([&] {
        if (!parent.isValid())
            count = m_fields.isEmpty() ? m_query->fieldCount() : m_fields.size();
    });
    return count;
}

// Qt asks for a cell while it paints: an error shows once, the cell stays empty.
QVariant QueryModel::data(const QModelIndex &index, int role) const {
    QVariant result;
    guarded([&] { result = cellData(index, role); });
    return result;
}

QVariant QueryModel::cellData(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows)
        return QVariant();
    const int field = fieldOfColumn(index.column());
    if (index.column() == m_checkColumn) {
        if (role == Qt::CheckStateRole && field >= 0) {
            const QVariant v = value(index.row(), field);
            return app::toText(v) == app::toText(m_checked) ? Qt::Checked : Qt::Unchecked;
        }
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return QVariant();
    }
    switch (role) {
    case Qt::DisplayRole: return field >= 0 ? displayText(index.row(), field) : QString();
    case Qt::ToolTipRole: {
        const int whole = m_toolTipFields.value(index.column(), -1);
        return whole >= 0 ? QVariant(displayText(index.row(), whole)) : QVariant();
    }
    case Qt::TextAlignmentRole:
        if (field >= 0 && isNumeric(m_query->fieldInfos().at(field).type))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        if (rowForeground) {
            const QColor c = rowForeground(index.row());
            if (c.isValid())
                return c;
        }
        return QVariant();
    default: return QVariant();
    }
}

// A click on a check box: the checked or unchecked value into the query's local cache.
bool QueryModel::setData(const QModelIndex &index, const QVariant &v, int role) {
    bool done = false;
    guarded([&] {
        if (!index.isValid() || index.column() != m_checkColumn || role != Qt::CheckStateRole)
            return;
        const int field = fieldOfColumn(index.column());
        if (field < 0)
            return;
        const bool checked = v.toInt() == Qt::Checked;
        setValue(index.row(), field, checked ? m_checked : m_unchecked);
        done = true;
    });
    return done;
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    QVariant result;
    guarded([&] { result = titleData(section, orientation, role); });
    return result;
}

QVariant QueryModel::titleData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    if (section < m_titles.size() && !m_titles[section].isNull())
        return m_titles[section];
    const int field = fieldOfColumn(section);
    return field >= 0 ? m_query->fieldInfos().at(field).name : QString();
}

Qt::ItemFlags QueryModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = Qt::NoItemFlags;
    guarded([&] {
        if (!index.isValid())
            return;
        f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == m_checkColumn && fieldOfColumn(index.column()) >= 0)
            f |= Qt::ItemIsUserCheckable;
    });
    return f;
}

// After a failure there is nothing more to read until the query is opened again.
bool QueryModel::canFetchMore(const QModelIndex &parent) const {
    bool more = false;
    guarded([&] {
        if (parent.isValid() || !m_query->isOpen())
            return;
        more = m_query->fetchedCount() > m_rows || (!m_failed && m_query->canFetchMore());
    });
    return more;
}

// A view asks for the next rows as the user scrolls. A failure is reported once, later
// (a box opened here would run inside the view's scrolling), and ends the reading; the rows
// of the query it closed leave the views once control is back in the event loop (a reset
// here would pull the rows from under the view that is asking).
void QueryModel::fetchMore(const QModelIndex &parent) {
    if (parent.isValid() || m_failed)
        return;
    const bool ok = guarded([&] {
        if (!m_query->isOpen())
            return;
        if (m_query->fetchedCount() <= m_rows && m_query->canFetchMore())
            m_query->fetchMore(kBatch);
    });
    if (!ok) {
        m_failed = true;
        QMetaObject::invokeMethod(
            this, [this] { guarded([&] { dropClosedRows(); }); }, Qt::QueuedConnection);
        return;
    }
    // Rows that started again reach the views back in the event loop, as a failure's do.
    if (m_query->restarts() != m_seenRestarts) {
        QMetaObject::invokeMethod(
            this, [this] { guarded([&] { announce(); }); }, Qt::QueuedConnection);
        return;
    }
    guarded([&] { announce(); });
}

} // namespace lookup
