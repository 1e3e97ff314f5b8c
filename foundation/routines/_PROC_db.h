#pragma once
// The program-wide database routines: one value or a list of values of a table, deleting rows, a
// date of the academic calendar, the database-user test of a person, and the helpers for the
// fields of an edited record.
//
// Table, column and condition arguments are SQL of the program (dialect text) written by the
// callers from their own constants and the literal builders; values from data reach the statements
// only through the builders or bound parameters.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace ora {
class TOraQuery;
}

namespace lumo {

inline constexpr char16_t kDeleteFailed[] = u"Nepodařilo se smazat záznam v tabulce ";
// The ending of the delete failure when no condition was given.
inline constexpr char16_t kDeleteWithoutCondition[] = u": chybí podmínka, nic nebylo smazáno";

// "Select " + Column + " from " + Table (+ " where " + Condition) on a temporary query of the
// program's session: Result is the first column of the first row as text, empty when there is
// none or the query fails (reported by RunQuery). For the developer login the statement is first
// written by DumpSql under DumpName with the extension "txt". True when the query ran.
bool SelectValue(const QString& table, const QString& column, const QString& condition,
                 QString& result, const QString& dumpName = {});

// The options of SelectList.
struct SelectListOptions {
    bool allRows = false;   // all rows joined, else the first row only
    bool distinct = false;  // a text already in the result is not added again
    QString suffix;         // written right after the element of the last row's text
    // When given, each row's text is its first N columns each followed by "~" (N of 2 or more),
    // N being CountChar(ColumnList + Separator, the separator's first character).
    QString columnList;
    QString separator;  // written with a blank before each further text
    QString dumpName;   // for DumpSql (developer login)
};

// The number of columns that make a row's text; 0 when ColumnList is empty (the first column).
int SelectListColumnCount(const QString& columnList, const QString& separator);
// A row's text from its column texts (the first ColumnCount, or the first alone for 0).
QString SelectListRowText(const QStringList& columns, int columnCount);
// The result of SelectList from the texts of the rows, in order.
QString JoinSelectListRows(const QStringList& rowTexts, const SelectListOptions& options);

// "Select NVL(" + Column + ", \"\") from " + Table, or "Select " + Column + " from " + Table when
// ColumnList holds "," or Column holds "NVL" (any case); plus " where " + Condition when given. Run
// by RunQuery with its report; the result is built by JoinSelectListRows, empty when the query
// fails. True when the query ran.
bool SelectList(const QString& table, const QString& column, const QString& condition,
                const SelectListOptions& options, QString& result);

// "Delete from " + Table + " where " + Condition, run by RunQuery with the title "Nepodařilo se
// smazat záznam v tabulce " + Table (reported only with ReportErrors). An empty condition would
// empty the table: it is refused (reported with ReportErrors as that title and ": chybí podmínka,
// nic nebylo smazáno") and nothing runs. True when the statement ran.
bool DeleteRows(const QString& table, const QString& condition, bool reportErrors = true);

// The results of HarDate that are no date of a row.
QDateTime HarDateNone();    // no such row: day 0
QDateTime HarDateFailed();  // the query failed: day -1
// The date in Column of the first calendar row of kind Enum and academic year Year (and faculty
// Faculty when MultiFaculty), with the extra condition Extra when given; the values as dialect
// literals. HarDateNone() when there is no row (or its date is NULL), HarDateFailed() when the
// query fails (reported by RunQuery).
QDateTime HarDate(const QString& column, const QString& enumCode, const QString& year,
                  const QString& faculty, const QString& extra = {});

// True when the person (a whole number) has an OSOBALOGIN row with DBLogin "T", read on Query
// (its text replaced). False for an empty id or an id that is no whole number. A failure of the
// statement reaches the caller as ora::EDatabaseError.
bool HasDbLogin(ora::TOraQuery& query, const QString& personId);

// In edit or insert state only: every text field that is not null and not read-only gets its text
// trimmed (a text that becomes empty makes the field null); the other kinds of fields hold no
// blanks to trim. An error is reported with its message.
void TrimFields(ora::TOraQuery& dataSet);

// The display width of a field: for a floating-point field its precision (+1 for a decimal point
// when the scale is not 0), with Precision and Scale of the column; otherwise the field's size,
// with Precision and Scale 0.
int FieldDisplayWidth(ora::TOraQuery& query, const QString& fieldName, int& precision, int& scale);

}  // namespace lumo
