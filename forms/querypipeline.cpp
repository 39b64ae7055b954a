#include "forms/querypipeline.h"

#include "database/query.h"

namespace forms {

// Positions the query on its first row, read unidirectionally (see the header).
void QueryPipeline::open() { m_query.openForReading(); }

bool QueryPipeline::eof() const { return !m_query.isOpen() || m_query.eof(); }

void QueryPipeline::next() { m_query.next(); }

QStringList QueryPipeline::fieldNames() const { return m_query.fieldNames(); }

QVariant QueryPipeline::value(int field) const { return m_query.field(field).value(); }

} // namespace forms
