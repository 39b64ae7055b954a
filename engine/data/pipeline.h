#pragma once
// The rows a report prints: a forward-only stream of records with named fields.
//
// The engine opens the pipeline, reads the current row's values, moves to the next row
// until eof() and never goes back; a pipeline need hold no more than its current row.
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace rpt {

class DataPipeline {
public:
    virtual ~DataPipeline() = default;
    // Positions on the first row (running the data's statement when needed).
    virtual void open() = 0;
    // Called when the report has read what it needs.
    virtual void close() {}
    virtual bool eof() const = 0;
    virtual void next() = 0;
    virtual QStringList fieldNames() const = 0;
    // A field of the current row (app::nullVariant() for NULL).
    virtual QVariant value(int field) const = 0;
    // How many rows there are, when known without reading them (for progress); -1 otherwise.
    virtual qint64 recordCountHint() const { return -1; }

    // Index of a field by name, without regard to case; -1 when absent.
    int fieldIndex(const QString &name) const;
};

// Rows held in memory (tests, small lists built by code).
class MemoryPipeline : public DataPipeline {
public:
    MemoryPipeline() = default;
    explicit MemoryPipeline(const QStringList &fields) : m_fields(fields) {}
    void setFields(const QStringList &fields) { m_fields = fields; }
    void addRow(const QVector<QVariant> &row) { m_rows.push_back(row); }
    void clearRows() { m_rows.clear(); }
    int rowCount() const { return int(m_rows.size()); }

    void open() override {
        m_pos = 0;
        m_open = true;
        ++m_openCount;
    }
    void close() override { m_open = false; }
    bool eof() const override { return !m_open || m_pos >= m_rows.size(); }
    void next() override { ++m_pos; }
    QStringList fieldNames() const override { return m_fields; }
    QVariant value(int field) const override { return m_rows.at(m_pos).value(field); }
    qint64 recordCountHint() const override { return m_rows.size(); }
    int openCount() const { return m_openCount; }

private:
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
    qsizetype m_pos = 0;
    bool m_open = false;
    int m_openCount = 0;
};

} // namespace rpt
