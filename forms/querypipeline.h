#pragma once
// A report pipeline over a database query, streaming its rows: the one place where the
// database layer and the report engine meet for a report's rows.
//
// The query is read unidirectionally, so only its current row is held: a query that is
// closed is made unidirectional and opened; one already open in the other mode, or moved
// past its first row, is closed and opened again (its statement and parameters are kept).
#include "engine/data/pipeline.h"

namespace db {
class Query;
}

namespace forms {

class QueryPipeline : public rpt::DataPipeline {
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

} // namespace forms
