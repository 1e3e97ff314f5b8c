/*
 * Asks the database about the shape of a table, through the catalogue view or through the
 * description of a query that yields no rows. Both statements are written in the dialect, go
 * through SetDialectSql and run on the program session. NastavSize hands the sizes that
 * StringColumnSizes finds to the fields of a data set.
 */
#include "foundation/sql/_SqlBuildDb.h"

#include "foundation/messages/_Message.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/sql/_SqlDialect.h"

using namespace Qt::StringLiterals;

namespace lumo {

bool TableHasColumn(const QString& table, const QString& column)
{
    QStringList sql{
        u"SELECT table_name"_s,
        u"  FROM sys.all_tab_cols"_s,
        u" WHERE table_name = "_s + DialectLiteral(table),
        u"   and owner = "_s + DialectLiteral(u"STDOWNER"_s),
    };
    if (!column.isEmpty())
        sql << u"   and Upper(column_name) = "_s + DialectLiteral(column.toUpper());
    ::TOraQuery q(ProgramSession());
    SetDialectSql(q, sql);
    // The view holds one row per column, so without a column name any row proves the table.
    // IsEmpty is asked only after the query has succeeded.
    return RunQuery(q, false, false) && !q.IsEmpty();
}

std::optional<std::vector<std::pair<QString, int>>> StringColumnSizes(const QString& table,
                                                                      QString* error)
{
    // The description is all that is wanted: a condition no row meets keeps the rows away.
    ::TOraQuery q(ProgramSession());
    const bool prepared = SetDialectSql(q, {u"Select * from "_s + table, u"where 1=0"_s});
    // Taken after SetDialectSql, so an error shows the statement as the query holds it.
    const QString text = q.SQL().join(u"\r\n"_s);
    auto failed = [&](const QString& message) {
        if (error)
            *error = message + u"\r\n("_s + text + u')';
        return std::nullopt;
    };
    // A statement with a line that failed preparation has to stop here, before Open sends it to
    // the database.
    if (!prepared || HasUnpreparedLines(q.SQL()))
        return failed(QString::fromUtf16(kUnpreparedStatement));
    try {
        q.Open();
    } catch (const ora::EDatabaseError& e) {
        return failed(e.message());
    } catch (const std::exception& e) {
        return failed(QString::fromUtf8(e.what()));
    }
    std::vector<std::pair<QString, int>> sizes;
    for (int i = 0; i < q.FieldCount(); ++i) {
        const ora::TOraField& f = q.Fields(i);
        if (f.GetDataType() == ora::DataType::String && f.Size() > 0)
            sizes.emplace_back(f.FieldName(), f.Size());
    }
    return sizes;
}

void NastavSize(TSizableFields& dataSet, const QString& table)
{
    QString error;
    const auto sizes = StringColumnSizes(table, &error);
    if (!sizes) {
        if (DebugMode)
            ShowMessageBox(u"LADĚNÍ (NastavSize): "_s + error);
        return;
    }
    // A column without a field of exactly this name is passed over, as the false from SetFieldSize
    // is not looked at.
    for (const auto& [name, size] : *sizes)
        dataSet.SetFieldSize(name, size);
}

}  // namespace lumo
