// The points by year over the study database.

#include "engine/points/PointsByYear.h"

#include "engine/history/PgStudyHistory.h"

#include "foundation/catalog/_FlistTB.h"
#include "foundation/params/_params.h"
#include "foundation/signin/_Prava.h"
#include "platform/db/OraQuery.h"

namespace lumo::engine {

using namespace Qt::StringLiterals;

// The outcome comes in two steps: PointsByYearStatement writes the text from the filled spec, and
// PointsAccumulator adds the rows that the text returns.
PointsSum SumPointsByYear(quint16 countMode, quint16 period, int selection, int sident,
                          ora::TOraQuery& query, const QString& extraCondition, int requiredPoints,
                          const QDateTime& cutOff)
{
    const PointsMode mode = PointsModeOf(countMode);
    if (mode.mode == 0)
        return {};

    PointsStatementSpec spec;
    spec.countMode = countMode;
    spec.period = period;
    spec.selection = selection;
    spec.sident = sident;
    spec.extraCondition = extraCondition;
    spec.cutOff = cutOff;
    spec.byTotalFulfilment = PointsByTotalFulfilment;
    // Period 99 is the one period whose lines read these two fields, so the shared rights and
    // filter state is consulted for it alone.
    if (period == 99) {
        spec.userRowCondition = UserRights.UFiltr.at(tbZKOUS);
        spec.currentFilter = FilterState.at(tbZKOUS).AktualniSQLFiltr;
    }
    // The caller's query serves this lookup first and must be closed before the main statement
    // takes it over. A study without a row gives an empty faculty, which leaves the "X" rule off.
    if (mode.facultyRule) {
        query.Close();
        query.SQL() = QStringList{u"select sfak from studium where sident = :SIDENT"_s};
        query.ParamByName(u"SIDENT"_s).SetAsInteger(sident);
        RunOrThrow(query, false);
        spec.studyFaculty = query.IsEmpty() ? QString() : query.FieldByName(u"SFAK"_s).AsString();
        query.Close();
    }

    OpenPreparedOrThrow(query, PointsByYearStatement(spec));
    // The rows arrive ordered by ZDATUM, which makes the recorded date the earliest one to reach
    // requiredPoints.
    PointsAccumulator sum(requiredPoints);
    for (query.First(); !query.Eof(); query.Next())
        sum.add(query.FieldByName(u"ZBODY"_s).AsString(),
                query.FieldByName(u"ZDATUM"_s).AsDateTime());
    query.Close();
    return sum.sum();
}

}  // namespace lumo::engine
