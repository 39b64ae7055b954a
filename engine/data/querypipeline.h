#pragma once
// A pipeline over a database query, streaming its rows.
//
// The query is read unidirectionally, so only its current row is held: a query that is
// closed is made unidirectional and opened; one already open in the other mode, or moved
// past its first row, is closed and opened again (its statement and parameters are kept).
#include "engine/data/pipeline.h"

namespace db {
class Query;
}

namespace rpt {

class QueryPipeline : public DataPipeline {
public:
    explicit QueryPipeline(db::Query &query) : m_query(query) {}

    db::Query &query() const { return m_query; }

    void open() override;
    void close() override {} // the query stays open: its owner closes it
    bool eof() const override;
    void next() override;
    QStringList fieldNames() const override;
    QVariant value(int field) const override;

private:
    db::Query &m_query;
};

} // namespace rpt
