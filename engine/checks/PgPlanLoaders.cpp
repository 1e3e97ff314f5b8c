/*
 * Reads plan data for the check driver and decides which plan belongs to which pass. The database
 * functions build a statement, bind its parameters, run it through RunStatement and copy the rows
 * out, and a failed run gives none or false. LoadSubPlans makes the list whose indexes
 * PassZeroPlan and PlanTakenInPass take, so its order has to stay unchanged between those calls.
 * The two subject loaders append to the caller's list and keep what it already holds.
 */
#include "engine/checks/PlanLoaders.h"
#include "engine/core/CheckResult.h"
#include "engine/core/EngineText.h"
#include "engine/core/PgStudyData.h"

#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"

namespace lumo::engine {

std::optional<QList<PlanEntry>> LoadSubPlans(ora::TOraSession& session, const QString& plan)
{
    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        QStringLiteral("select PLANKOD,OBORSIMS,SZVZDY "),
        QStringLiteral("from PLKONTR,KONTROLY,PLANY"),
        QStringLiteral(" where LKOD = :LKOD and KID = ID and KOD = PLANKOD"),
        QStringLiteral("   and PodPlan is not null"),
        QStringLiteral(" order by PLANKOD"),
    };
    q.ParamByName(QStringLiteral("LKOD")).SetAsString(plan);
    if (!RunStatement(q, true))
        return std::nullopt;
    QList<PlanEntry> plans;
    for (q.First(); !q.Eof(); q.Next())
        plans.append({q.FieldByName(QStringLiteral("PLANKOD")).AsString(),
                      q.FieldByName(QStringLiteral("OBORSIMS")).AsString(),
                      q.FieldByName(QStringLiteral("SZVZDY")).AsString()});
    // The plan itself has an empty szVzdy, so in the state-exam modes it falls into pass 1, after
    // the sub-plans of pass 0. A plan without sub-plans still gives a list of one entry.
    plans.append({plan, {}, {}});
    return plans;
}

QStringList PlanCodes(const QList<PlanEntry>& plans)
{
    QStringList codes;
    codes.reserve(plans.size());
    for (const PlanEntry& p : plans)
        codes.append(p.code);
    return codes;
}

bool PassZeroPlan(const QList<PlanEntry>& plans, qsizetype index)
{
    // An index outside the list gives false instead of an invalid access, and PlanTakenInPass then
    // counts it to pass 1.
    return index >= 0 && index < plans.size() && plans.at(index).szVzdy == u"T";
}

bool PlanTakenInPass(const QList<PlanEntry>& plans, qsizetype index, int pass, bool stateExamModes)
{
    if (!stateExamModes)
        return pass == 1;
    // With the szVzdy values "T", "" and "T", pass 0 takes indexes 0 and 2 and pass 1 takes index
    // 1, so no plan is evaluated in both passes.
    return pass == 0 ? PassZeroPlan(plans, index) : !PassZeroPlan(plans, index);
}

std::optional<bool> PlanAllowsInterchanges(ora::TOraSession& session, const QString& plan)
{
    ora::TOraQuery q(&session);
    q.SetSQLText(QStringLiteral("select BEZZAMENN from plany where KOD = :KOD"));
    q.ParamByName(QStringLiteral("KOD")).SetAsString(plan);
    if (!RunStatement(q, true))
        return std::nullopt;
    q.First();
    // A plan without a row in PLANY counts as allowing interchanges. Eof is tested first so that
    // no field is read when there is no row.
    return q.Eof() || q.FieldByName(QStringLiteral("BEZZAMENN")).AsString().isEmpty();
}

bool LoadPlanBlockSubjects(ora::TOraSession& session, QChar blockType, int year,
                           const QString& plan, QStringList& list, bool withInterchangeable)
{
    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        QStringLiteral("select P_POVINN"),
        QStringLiteral("  from table(pckg_stud_plan.stud_plan(:PLAN, :SKR))"),
        QStringLiteral(" where B_Typ_bloku = :BLOK"),
    };
    // This condition has to be added before the order by line, which must close the statement.
    if (!withInterchangeable)
        q.SQL() << QStringLiteral("   and P_ZAMENNOST is null");
    q.SQL() << QStringLiteral(" order by p_povinn");
    q.ParamByName(QStringLiteral("PLAN")).SetAsString(plan);
    q.ParamByName(QStringLiteral("SKR")).SetAsInteger(year);
    q.ParamByName(QStringLiteral("BLOK")).SetAsString(QString(blockType));
    if (!RunStatement(q, true))
        return false;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString code = q.FieldByName(QStringLiteral("P_POVINN")).AsString().trimmed();
        // The code is compared with the whole list, including entries from before the call, so
        // calls for several block types can fill one list without repeats.
        if (!ContainsOrdinal(list, code))
            list.append(code);
    }
    return true;
}

bool LoadPointsAttributeSubjects(ora::TOraSession& session, QChar kind, int year, QStringList& list,
                                 QStringList* czech, QStringList* english)
{
    // The kind only selects one of three fixed conditions, so no caller text gets into the
    // statement; the year is bound as a parameter.
    QString condition;
    if (kind == u'X')
        condition = QStringLiteral("PAtrPridBody in ('1', '2')");
    else if (kind == u'Y')
        condition = QStringLiteral("PAtrPridBody = '1'");
    else if (kind == u'Z')
        condition = QStringLiteral("PAtrPridBody = '2'");
    else {
        AddReportLine(czech,
                      QStringLiteral("Chybné vyhledání P, PV a V předmětů - obraťte se na Quorel"));
        AddReportLine(english,
                      QStringLiteral("Chybné vyhledání P, PV a V predmetů - obraťte se na Quorel"));
        return false;
    }
    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        QStringLiteral("select distinct POVINN"),
        QStringLiteral("from POVINN"),
        QStringLiteral(" where ") + condition,
        QStringLiteral("   and :SKR between VPLATIOD and VPLATIDO"),
        QStringLiteral(" order by POVINN"),
    };
    q.ParamByName(QStringLiteral("SKR")).SetAsString(QString::number(year));
    if (!RunStatement(q, true))
        return false;
    // The distinct works within this statement only: codes already in the list are not looked up,
    // so a second call can add them again.
    for (q.First(); !q.Eof(); q.Next())
        list.append(q.FieldByName(QStringLiteral("POVINN")).AsString());
    return true;
}

}  // namespace lumo::engine
