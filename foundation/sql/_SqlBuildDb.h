#pragma once
// The schema probes of the SQL builders: whether a table of the study schema (or one of its columns)
// exists, and the sizes of a data set's string fields taken from the table's columns.

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace lumo {

// True when the table of the owner STDOWNER exists and, when Column is given, has that column
// (compared in upper case). The table name is compared unchanged, so callers pass it in upper case.
// False when there is no such row and when the query fails.
bool TableHasColumn(const QString& table, const QString& column = {});

// The fields whose sizes NastavSize sets: a data set's field definitions, made before it opens.
class TSizableFields {
public:
    virtual ~TSizableFields() = default;
    // Sets the size of the field of exactly this name; false when there is no such field.
    virtual bool SetFieldSize(const QString& fieldName, int size) = 0;
};

// The string columns of "Select * from " + Table with their declared sizes, in column order, from
// the statement's description (no rows are read). A column without a declared size is left out.
// Nullopt when the description fails; Error then holds the message and the SQL text.
std::optional<std::vector<std::pair<QString, int>>> StringColumnSizes(const QString& table,
                                                                      QString* error = nullptr);

// Gives every string field of the data set whose name equals a string column of the table that
// column's size. A failure changes nothing and is reported only in DebugMode, as
// "LADĚNÍ (NastavSize): " + the message + CR LF + "(" + the SQL text + ")".
void NastavSize(TSizableFields& dataSet, const QString& table);

}  // namespace lumo
