#include "forms/subjects/_epredmcizi_db.h"

#include "foundation/catalog/_FlistTB.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_DirectSql.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_RunQuery.h"

using namespace Qt::StringLiterals;

namespace lumo {

std::optional<int> SubjectExamCount(::TOraQuery& query, const QString& code)
{
    query.SetSession(ProgramSession());
    SetDialectSql(
        query, {u"Select count (*) from "_s + TableName(tbZKOUS), u"where ZPOVINN = :ZPOVINN"_s});
    query.ParamByName(u"ZPOVINN"_s).SetAsString(code.trimmed());
    if (!RunQuery(query))
        return std::nullopt;
    const int count = query.IsEmpty() ? 0 : query.Fields(0).AsInteger();
    query.Close();
    return count;
}

std::optional<int> TForeignSubjectRecordDb::examCount(const QString& code)
{
    ::TOraQuery q(ProgramSession());
    return SubjectExamCount(q, code);
}

int TForeignSubjectRecordDb::nextCodeValue()
{
    return NextSequence(nullptr, QString::fromUtf16(kForeignCodeSequence));
}

std::optional<QList<TSmallGroupItem>> TForeignSubjectRecordDb::smallGroups(const QString& plan,
                                                                           int year)
{
    ::TOraQuery q(ProgramSession());
    SetDialectSql(q, SmallGroupsSql());
    q.ParamByName(u"PLAN"_s).SetAsString(plan);
    q.ParamByName(u"SKR"_s).SetAsInteger(year);
    if (IsDeveloperLogin())
        DumpSql(q, QString::fromUtf16(kSmallGroupsDumpName), u"txt"_s);
    if (!RunQuery(q))
        return std::nullopt;
    QList<TSmallGroupItem> groups;
    for (q.First(); !q.Eof(); q.Next())
        groups.append({q.Fields(0).AsString(), q.Fields(1).AsString()});
    return groups;
}

bool TForeignSubjectRecordDb::placeInSmallGroup(const QString& group, int year, const QString& code,
                                                int credits, QString& error)
{
    // The values are bound: a group's or a subject's code cannot change the block.
    ::TOraQuery q(ProgramSession());
    q.SQL() = SmallGroupPlacementBlock();
    q.ParamByName(u"SKUPINA"_s).SetAsString(group);
    q.ParamByName(u"SKR"_s).SetAsString(QString::number(year));
    q.ParamByName(u"POVINN"_s).SetAsString(code);
    q.ParamByName(u"EBODY"_s).SetAsInteger(credits);
    try {
        q.Execute();
        return true;
    } catch (const std::exception& e) {
        error = ErrorMessageOf(e);
        return false;
    }
}

}  // namespace lumo
