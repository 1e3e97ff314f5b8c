#pragma once
// Values between the layer's Qt types and libpq's text format. Private to the layer.

#include "platform/db/OraTypes.h"
#include "platform/db/internal/OraPg.h"

#include <QVariant>

#include <optional>
#include <vector>

namespace ora::detail {

// A parameter's value as sent: "" and date 0 are NULL; dates without fractions of a second.
pg::Value encodeValue(const QVariant& v, DataType type);
// A PL/SQL table's items as a PostgreSQL array literal.
pg::Value encodeArray(const std::vector<QVariant>& items, DataType type);
// The type a parameter declares to the server (0: the statement decides).
Oid declaredOid(DataType type, bool table);
// The type given to a parameter that the statement leaves undecided.
Oid fallbackOid(DataType type, bool table);
// The effective type of a parameter: its own, else its value's.
DataType effectiveType(DataType declared, const QVariant& value);

struct ColumnType {
    DataType type = DataType::String;
    int size = 0;
    int precision = 0;
    int scale = 0;
};
ColumnType columnType(Oid oid, int typmod, bool fromTable);

// A result value (text format) as the variant that holds values of `type`.
QVariant decodeValue(const char* text, int length, DataType type);
// A result array (text format) as its elements.
std::vector<QVariant> decodeArray(const char* text, DataType elementType);

// The result handed from the session to a query.
struct QueryResult {
    const PGresult* result;
};

}  // namespace ora::detail
