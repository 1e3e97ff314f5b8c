/*
 * Builds short SQL statements from the caller's table, column and condition text and turns the
 * rows into strings, dates or booleans. The value, list, delete and calendar routines each use a
 * temporary query on the program's session, set its text with SetDialectSql and leave the
 * reporting of failures to RunQuery; the login test and the field helpers work on the caller's
 * query instead. A list passes through three steps that need no database: how many columns make a
 * row's text, the text of one row, and the joining of the rows.
 */
#include "foundation/routines/_PROC_db.h"

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_DirectSql.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/sql/_SqlDialect.h"
#include "foundation/util/_PROC_text.h"
#include "foundation/util/_StrUtil.h"

#include "platform/db/OraValue.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

void dumpForDeveloper(ora::TOraQuery& q, const QString& dumpName)
{
    if (!dumpName.isEmpty() && IsDeveloperLogin())
        DumpSql(q, dumpName, u"txt"_s);
}

// Without a condition the statement covers the whole table.
QString withCondition(const QString& statement, const QString& condition)
{
    return condition.isEmpty() ? statement : statement + u" where "_s + condition;
}

// Base 10 with blanks around it allowed; fractions, other text and numbers beyond 64 bits give
// false.
bool isWholeNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toLongLong(&ok, 10);
    return ok;
}

}  // namespace

// --- one value, a list ---------------------------------------------------------------------------

bool SelectValue(const QString& table, const QString& column, const QString& condition,
                 QString& result, const QString& dumpName)
{
    // Cleared before the query runs, so that a failure does not leave the caller's earlier value
    // in place.
    result.clear();
    ::TOraQuery q(ProgramSession());
    SetDialectSql(q, {withCondition(u"Select "_s + column + u" from "_s + table, condition)});
    dumpForDeveloper(q, dumpName);
    if (!RunQuery(q))
        return false;
    if (!q.IsEmpty() && q.FieldCount() > 0)
        result = q.Fields(0).AsString();
    return true;
}

// Appending the separator closes the last name, so counting marks counts names: "A,B" with the
// separator ", " becomes "A,B, ", which holds two commas and gives 2. Only the separator's first
// character is counted.
int SelectListColumnCount(const QString& columnList, const QString& separator)
{
    if (columnList.isEmpty())
        return 0;
    const QChar mark = separator.isEmpty() ? QChar() : separator.at(0);
    return CountChar(columnList + separator, mark);
}

// With two or more columns the mark follows the last one too: "a" and "b" give "a~b~", while a
// count of 1 gives plain "a". A column missing from the list counts as empty, so the same two
// texts with a count of 3 give "a~b~~".
QString SelectListRowText(const QStringList& columns, int columnCount)
{
    if (columnCount < 1)
        return columns.value(0);
    QString text;
    for (int i = 0; i < columnCount; ++i) {
        text += columns.value(i);
        if (columnCount >= 2)
            text += u'~';
    }
    return text;
}

// Rows "a", "b", "a" with the separator "," and the suffix "." give "a, b." when distinct is set
// and "a, b, a." when it is not. Duplicates are compared by whole row text, case included. No rows
// give an empty result without the suffix.
QString JoinSelectListRows(const QStringList& rowTexts, const SelectListOptions& options)
{
    if (rowTexts.isEmpty())
        return {};
    QString result = rowTexts.first();
    if (options.allRows) {
        QSet<QString> added{result};
        for (qsizetype i = 1; i < rowTexts.size(); ++i) {
            const QString& text = rowTexts.at(i);
            if (options.distinct && added.contains(text))
                continue;
            added.insert(text);
            result += options.separator + u' ' + text;
        }
    }
    // The last row's text is the last element, or an equal element added before it: the suffix
    // follows the result rather than the first place the text happens to occur in it.
    return result + options.suffix;
}

bool SelectList(const QString& table, const QString& column, const QString& condition,
                const SelectListOptions& options, QString& result)
{
    result.clear();
    // A comma in columnList means that column names several columns; one NVL around them would
    // take them all as its own arguments. A column that already holds an NVL is used as written.
    const bool plainColumn =
        options.columnList.contains(u',') || column.contains(u"NVL"_s, Qt::CaseInsensitive);
    const QString select = plainColumn ? u"Select "_s + column + u" from "_s + table
                                       : u"Select NVL("_s + column + u", \"\") from "_s + table;
    ::TOraQuery q(ProgramSession());
    SetDialectSql(q, {withCondition(select, condition)});
    dumpForDeveloper(q, options.dumpName);
    if (!RunQuery(q))
        return false;
    const int columnCount = SelectListColumnCount(options.columnList, options.separator);
    // At least the first column is read, but never more than the query returned; SelectListRowText
    // fills up the rest with empty texts.
    const int read = qMin(qMax(columnCount, 1), q.FieldCount());
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList columns;
        for (int i = 0; i < read; ++i)
            columns << q.Fields(i).AsString();
        rows << SelectListRowText(columns, columnCount);
        if (!options.allRows)
            break;
    }
    result = JoinSelectListRows(rows, options);
    return true;
}

// --- deleting ------------------------------------------------------------------------------------

bool DeleteRows(const QString& table, const QString& condition, bool reportErrors)
{
    const QString title = QString::fromUtf16(kDeleteFailed) + table;
    // Blanks alone count as no condition. The result is the same false as for a failed statement,
    // so with reportErrors off the caller cannot tell the two apart.
    if (condition.trimmed().isEmpty()) {
        if (reportErrors)
            ShowMessageBox(title + QString::fromUtf16(kDeleteWithoutCondition));
        return false;
    }
    ::TOraQuery q(ProgramSession());
    SetDialectSql(q, {u"Delete from "_s + table + u" where "_s + condition});
    return RunQuery(q, true, reportErrors, title);
}

// --- the calendar --------------------------------------------------------------------------------

QDateTime HarDateNone() { return ZeroDateTime(); }

// One day before HarDateNone, so the two can be told apart. Both are valid-looking dates, and a
// caller has to compare with them before using the result.
QDateTime HarDateFailed() { return ZeroDateTime().addDays(-1); }

QDateTime HarDate(const QString& column, const QString& enumCode, const QString& year,
                  const QString& faculty, const QString& extra)
{
    QStringList sql{u"select "_s + column + u" from har where enum="_s + SqlValue(enumCode),
                    u"and skr="_s + SqlValue(year)};
    if (MultiFaculty)
        sql << u"and fak="_s + SqlValue(faculty);
    // Joined without parentheses, so an extra condition that contains "or" must bring its own.
    if (!extra.isEmpty())
        sql << u"and "_s + extra;
    ::TOraQuery q(ProgramSession());
    SetDialectSql(q, sql);
    if (!RunQuery(q))
        return HarDateFailed();
    // Nothing orders the rows; if several match, the first one delivered decides.
    if (q.IsEmpty() || q.Fields(0).IsNull())
        return HarDateNone();
    // Reading the value as a date can still throw after the query succeeded. RunQuery has returned
    // by then, so the error is reported here.
    try {
        return q.Fields(0).AsDateTime();
    } catch (const std::exception& e) {
        ShowMessageBox(ErrorMessageOf(e));
        return HarDateFailed();
    }
}

// --- persons -------------------------------------------------------------------------------------

bool HasDbLogin(ora::TOraQuery& query, const QString& personId)
{
    // The id is joined into the statement as bare text without a literal builder, so this test is
    // what limits it to a number.
    if (personId.trimmed().isEmpty() || !isWholeNumber(personId))
        return false;
    // The caller's query loses its previous text and rows and is closed again after the answer is
    // read.
    SetDialectSql(query, {u"Select DBLogin from OSOBALOGIN where OIdent ="_s + personId.trimmed()});
    query.Open();
    const bool user = !query.IsEmpty() && query.Fields(0).AsString() == u"T"_s;
    query.Close();
    return user;
}

// --- fields --------------------------------------------------------------------------------------

void TrimFields(ora::TOraQuery& dataSet)
{
    const ora::DataSetState state = dataSet.State();
    if (state != ora::DataSetState::Edit && state != ora::DataSetState::Insert)
        return;
    // The try surrounds the whole loop: the first error ends the trimming, and fields trimmed
    // before it keep their new text.
    try {
        for (int i = 0; i < dataSet.FieldCount(); ++i) {
            ora::TOraField& f = dataSet.Fields(i);
            if (f.GetDataType() != ora::DataType::String || f.Calculated() || f.ReadOnly()
                || f.IsNull())
                continue;
            const QString text = f.AsString();
            const QString trimmed = text.trimmed();
            // A field without outer blanks is not written again.
            if (trimmed == text)
                continue;
            if (trimmed.isEmpty())
                f.Clear();
            else
                f.SetAsString(trimmed);
        }
    } catch (const std::exception& e) {
        ShowMessageBox(ErrorMessageOf(e));
    }
}

int FieldDisplayWidth(ora::TOraQuery& query, const QString& fieldName, int& precision, int& scale)
{
    const ora::TOraField& f = query.FieldByName(fieldName);
    // Precision 10 with scale 2 gives 11, with scale 0 it gives 10. No place is added for a minus
    // sign.
    if (f.GetDataType() == ora::DataType::Float) {
        precision = f.Precision();
        scale = f.Scale();
        return precision + (scale != 0 ? 1 : 0);
    }
    precision = 0;
    scale = 0;
    return f.Size();
}

}  // namespace lumo
