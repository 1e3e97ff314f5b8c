/*
 * Lists the state-exam subjects and terms of a plan from the pckg_stud_plan functions and the
 * classic tables. ListStateExamSubjects sends each row through group expansion and then
 * AddStateExamSubject. ListStateExamTerms uses the new-model rows if there are any; otherwise it
 * lets CollectStateExamTerms walk the classic plans, adds the terms of POVINNSZ and sorts the
 * result. A failed statement gives none, which callers must keep apart from an empty list or
 * false.
 */
#include "engine/checks/StateExamLists.h"
#include "engine/core/EngineText.h"
#include "engine/core/PgStudyData.h"
#include "engine/groups/GroupLimit.h"

#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"

namespace lumo::engine {

std::optional<StateExamSubjects> ListStateExamSubjects(ora::TOraSession& session,
                                                       GroupEngine& groups, int year,
                                                       const QString& term, const QString& plan)
{
    const bool allTerms = term == u"S~!@#";
    ora::TOraQuery q(&session);
    // The union drops rows that both halves give alike. Sorting by term first puts "SZ" before
    // "SZA", so subjects of the whole exam reach AddStateExamSubject before those of the parts;
    // its test for subjects already listed depends on that order.
    q.SQL() = QStringList{
        QStringLiteral("select p.POVINN, Min(p.TERMKONTR) TermK"),
        QStringLiteral("  from POVINNSZ p"),
        QStringLiteral(" where p.PLAN = :PLAN"),
        allTerms ? QStringLiteral("   and p.TERMKONTR like 'SZ%'")
                 : QStringLiteral("   and p.TERMKONTR = :TERM"),
        QStringLiteral(" group by p.POVINN"),
        QStringLiteral("union"),
        QStringLiteral("select k.povinn, k.termin"),
        QStringLiteral("  from table(pckg_stud_plan.tv_kontrolysz_pov(:PLAN, :SKR)) k"),
        QStringLiteral(" order by 2, 1"),
    };
    q.ParamByName(QStringLiteral("PLAN")).SetAsString(plan);
    q.ParamByName(QStringLiteral("SKR")).SetAsInteger(year);
    // The statement contains :TERM only when a single term is asked for, so it is bound under the
    // same condition.
    if (!allTerms)
        q.ParamByName(QStringLiteral("TERM")).SetAsString(term);
    if (!RunStatement(q, true))
        return std::nullopt;

    StateExamSubjects out;
    QList<StateExamSubject> whole;
    const QString yearText = QString::number(year);
    try {
        for (q.First(); !q.Eof(); q.Next()) {
            const QString rowTerm = FieldText(q, "TERMK");
            // The list starts with the row's own subject and may come back from the expansion with
            // several codes; each of them gets the term of this row.
            QStringList codes{FieldText(q, "POVINN")};
            QString missing;
            groups.ExpandAndCheckSubjects(codes, yearText, true, missing, 0);
            out.missing += missing;
            for (const QString& code : codes)
                AddStateExamSubject(code, rowTerm, out.subjects, whole);
        }
    } catch (const ora::EDatabaseError&) {
        return std::nullopt;  // a member or subject read failed and was reported
    }
    // Subjects of the whole exam go behind the parts although they were read first: rows X/SZ and
    // Y/SZA come out as Y, X.
    out.subjects.append(whole);
    return out;
}

std::optional<QStringList> ListStateExamTerms(ora::TOraSession& session, const QString& plan,
                                              const QStringList* planList, QChar studyKind,
                                              int year)
{
    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        QStringLiteral("select distinct kont"),
        QStringLiteral("  from table(pckg_stud_plan.tv_kontrolysz(:PLAN, :SKR))"),
        QStringLiteral(" where kont is not null"),
        QStringLiteral(" order by kont"),
    };
    q.ParamByName(QStringLiteral("PLAN")).SetAsString(plan);
    q.ParamByName(QStringLiteral("SKR")).SetAsInteger(year);
    if (!RunStatement(q, true))
        return std::nullopt;
    if (!q.IsEmpty()) {
        QStringList terms;
        int row = 0;
        // Only the number of rows matters here, not the kont values. The first row gives 64 + 1 =
        // 65, the character "A", so three rows become "SZA", "SZB" and "SZC".
        for (q.First(); !q.Eof(); q.Next())
            terms.append(QStringLiteral("SZ") + QChar(64 + ++row));
        if (studyKind == u'B' || studyKind == u'M' || studyKind == u'N')
            terms.append(QStringLiteral("SZ"));
        return terms;
    }

    // Each call has a query of its own, so reading one plan does not disturb another. A row
    // without a term is let through if it names a plan, because the walk needs it to go on; a row
    // without a plan has a term beginning with "SZ".
    const StateExamTermRows rowsOf =
        [&session](const QString& p) -> std::optional<QList<StateExamTermRow>> {
        ora::TOraQuery c(&session);
        c.SQL() = QStringList{
            QStringLiteral("Select TERMIN, PLANKOD"),
            QStringLiteral("  from PLKONTR, KONTROLY"),
            QStringLiteral(" where LKOD = :LKOD and KID = ID"),
            QStringLiteral("   and (TERMIN like 'SZ%' or PLANKOD is not null)"),
            QStringLiteral(" group by TERMIN, PlanKod"),
            QStringLiteral(" order by TERMIN, PlanKod"),
        };
        c.ParamByName(QStringLiteral("LKOD")).SetAsString(p);
        if (!RunStatement(c, true))
            return std::nullopt;
        QList<StateExamTermRow> rows;
        for (c.First(); !c.Eof(); c.Next())
            rows.append({FieldText(c, "TERMIN"), FieldText(c, "PLANKOD")});
        return rows;
    };
    std::optional<QStringList> terms = CollectStateExamTerms(plan, planList, rowsOf);
    if (!terms)
        return std::nullopt;

    ora::TOraQuery own(&session);
    own.SQL() = QStringList{
        QStringLiteral("select distinct p.TermKontr TERMIN"),
        QStringLiteral("  from POVINNSZ p"),
        QStringLiteral(" where p.PLAN = :PLAN"),
        QStringLiteral(" order by 1"),
    };
    own.ParamByName(QStringLiteral("PLAN")).SetAsString(plan);
    if (!RunStatement(own, true))
        return std::nullopt;
    for (own.First(); !own.Eof(); own.Next()) {
        const QString t = FieldText(own, "TERMIN");
        if (!t.isEmpty() && !ContainsOrdinal(*terms, t))
            terms->append(t);
    }
    return SortStateExamTerms(*terms);
}

std::optional<bool> RefersToFailedPlan(ora::TOraSession& session, const QString& plan,
                                       const QString& failedPlans)
{
    const QStringList failed = failedPlans.split(u'~', Qt::SkipEmptyParts);
    // An empty list has to end here, because the in condition below needs at least one bind name.
    if (failed.isEmpty())
        return false;
    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        QStringLiteral("select LKOD from PLKONTR"),
        QStringLiteral(" where LKOD = :LKOD"),
        QStringLiteral("   and KID in (select id from kontroly where PLANKOD in (")
            + BindNames(QStringLiteral("F"), failed.size()) + QStringLiteral("))"),
    };
    q.ParamByName(QStringLiteral("LKOD")).SetAsString(plan);
    // The prefix and the list must match those given to BindNames: "A~B~" splits into two codes,
    // so two names stand in the statement and two texts are bound.
    BindTexts(q, QStringLiteral("F"), failed);
    if (!RunStatement(q, true))
        return std::nullopt;
    return !q.IsEmpty();
}

}  // namespace lumo::engine
