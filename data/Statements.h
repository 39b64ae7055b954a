#pragma once
// Loads a named statement of the connection's dialect into a query, one line per line.
#include "database/database.h"
#include "database/query.h"

#include <QString>

namespace data {

inline void useStatement(db::Query &query, const QString &name) {
    query.setSql(query.database().dialect().statement(name).split(QLatin1Char('\n')));
}

} // namespace data
