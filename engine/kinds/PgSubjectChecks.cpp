// The subject, year and group checks over the study database.

#include "engine/core/EngineText.h"
#include "engine/core/PgStudyData.h"
#include "engine/core/StudyLines.h"
#include "engine/groups/GroupLimit.h"
#include "engine/kinds/CreditChecks.h"
#include "engine/kinds/KindSupport.h"
#include "engine/kinds/SubjectChecks.h"
#include "engine/points/GroupServices.h"
#include "engine/points/PointsByYear.h"

#include "foundation/params/_params_load.h"
#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"

#include <QHash>

#include <exception>

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

// The outcome carries NotFulfilled beside the failure, so a caller has to look at `failure` before
// it trusts the result.
KindOutcome Failed(CheckFailure failure)
{
    KindOutcome out;
    out.result = CheckResult::NotFulfilled;
    out.failure = std::move(failure);
    return out;
}

CheckFailure AttributesFailure(const QString& code)
{
    return {u"Chyba dotazu na atributy předmětu "_s + code,
            u"The attributes of the subject "_s + code + u" could not be read"_s};
}

CheckFailure DatesFailure(const QString& code)
{
    return {u"Chyba dotazu na data splnění předmětů skupiny "_s + code,
            u"The fulfilment dates of the subjects of the group "_s + code
                + u" could not be read"_s};
}

// The attributes of a subject or a large group valid in the year, each the faculty padded to 5 and
// the type, ordered; none when the statement failed.
std::optional<QStringList> Attributes(ora::TOraSession& session, const QString& code, int year)
{
    // The validity range includes both ends, and the year is bound as text. :ROK appears twice in
    // the statement but is set once by name.
    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        u"Select FAKULTA, PATRTYP"_s,
        u"from PATRIB"_s,
        u"where POVINN = :POVINN and PATROD <= :ROK and PATRDO >= :ROK"_s,
        u"order by FAKULTA, PATRTYP"_s,
    };
    q.ParamByName(u"POVINN"_s).SetAsString(code);
    q.ParamByName(u"ROK"_s).SetAsString(QString::number(year));
    if (!RunStatement(q, true))
        return std::nullopt;
    QStringList attributes;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString type = FieldText(q, "PATRTYP");
        // A row without a type adds nothing. The padding puts the type at a fixed place: faculty
        // "AB" with type "X" gives "AB", three spaces and "X".
        if (!type.isEmpty())
            attributes << PadRight(FieldText(q, "FAKULTA"), 5) + type;
    }
    return attributes;
}

// The attributes of each of the subjects valid in the year, as Attributes gives them, in one
// statement; none when it failed.
std::optional<QHash<QString, QStringList>>
AttributesOfSubjects(ora::TOraSession& session, const QStringList& subjects, int year)
{
    QHash<QString, QStringList> out;
    // An empty list would produce "in ()", which is not valid SQL, so the empty answer is given
    // without a statement.
    if (subjects.isEmpty())
        return out;
    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        u"Select POVINN, FAKULTA, PATRTYP"_s,
        u"from PATRIB"_s,
        u"where POVINN in ("_s + BindNames(u"P"_s, subjects.size()) + u")"_s,
        u"  and PATROD <= :ROK and PATRDO >= :ROK"_s,
        u"order by POVINN, FAKULTA, PATRTYP"_s,
    };
    // The prefix and the list must be the same as in BindNames above, or names and values no
    // longer pair up.
    BindTexts(q, u"P"_s, subjects);
    q.ParamByName(u"ROK"_s).SetAsString(QString::number(year));
    if (!RunStatement(q, true))
        return std::nullopt;
    // Each subject asked for gets an entry, so one without attributes is found with an empty list.
    for (const QString& s : subjects)
        out.insert(s, {});
    for (q.First(); !q.Eof(); q.Next()) {
        const QString type = FieldText(q, "PATRTYP");
        // The code is trimmed to meet the keys, which come from trimmed codes; otherwise a padded
        // code would open an entry of its own.
        if (!type.isEmpty())
            out[FieldText(q, "POVINN").trimmed()] << PadRight(FieldText(q, "FAKULTA"), 5) + type;
    }
    return out;
}

// The day on which the fulfilled records of the subjects, added up in date order, first reach the
// minimum; only records up to the cut-off count, as in the sum the check was passed on. Outer none
// when the statement failed.
std::optional<std::optional<DaySerial>> ReachedDay(ora::TOraSession& session, int studyId,
                                                   const QStringList& subjects, int minimum,
                                                   const QDateTime& cutOff)
{
    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        u"select zbody, zdatum from zkous"_s,
        u" where zident = :SIDENT"_s,
        u"   and zsplcelk = 'S'"_s,
    };
    if (HasCutOff(cutOff))
        q.SQL() << u"   and Nvl(ZDATUM, ZDZAPIS) <= :CUTOFF"_s;
    // Needs at least one subject, since "in ()" is not valid SQL; LargeGroupOutcome tests for that
    // before it calls. The ordering by zdatum is what lets the running sum below find the first
    // day.
    q.SQL() << u"   and zpovinn in ("_s + BindNames(u"P"_s, subjects.size()) + u')'
            << u" order by zdatum"_s;
    q.ParamByName(u"SIDENT"_s).SetAsInteger(studyId);
    if (HasCutOff(cutOff))
        q.ParamByName(u"CUTOFF"_s).SetAsDateTime(cutOff);
    BindTexts(q, u"P"_s, subjects);
    if (!RunStatement(q, true))
        return std::nullopt;
    // With a minimum of 10 and records of 4, 3 and 5 points, the sum runs 4, 7, 12, so the day is
    // that of the third record.
    PointsAccumulator running(minimum);
    for (q.First(); !q.Eof(); q.Next())
        running.add(FieldText(q, "ZBODY"), q.FieldByName(u"ZDATUM"_s).AsDateTime());
    // Becomes the inner value: a day that is none still comes back inside a set outer optional,
    // which the caller takes as a successful read.
    return DayOfDateTime(running.sum().reachedDate);
}

// The verdict of a large group, its date in the state-exam mode, and the repetition level.
KindOutcome LargeGroupOutcome(ora::TOraSession& session, const LargeGroupCall& call, int sum,
                              const QStringList& remembered, const ReportPair& report)
{
    // Last step of both large-group checks, which differ only in how they arrive at `sum` and
    // `remembered`. The verdict lines are written to the report before the date is read.
    KindOutcome out;
    out.result = LargeGroupVerdict(call.code, SubjectNameOf(session, call.code, call.year, false),
                                   SubjectNameOf(session, call.code, call.year, true), sum,
                                   call.limits, report);
    // The date costs another statement, so it is read only in the state-exam mode and for a
    // fulfilled group. The test for remembered subjects also keeps an empty list away from
    // ReachedDay.
    if (call.stateExamMode && out.result == CheckResult::Fulfilled && !remembered.isEmpty()) {
        const auto day =
            ReachedDay(session, call.studyId, remembered, call.limits.minimum, call.cutOff);
        if (!day)
            return Failed(DatesFailure(call.code));
        out.date = *day;
    }
    // Only a plain NotFulfilled is turned into the repetition level; other verdicts of the group
    // stay as they are.
    if (out.result == CheckResult::NotFulfilled && call.failAsRepeat)
        out.result = CheckResult::ThirdLevel;
    return out;
}

}  // namespace

// --- kind "A" ---------------------------------------------------------------------------------------

KindOutcome CheckYearPoints(ora::TOraSession& session, int year, int required,
                            const QString& czechSuffix, const QString& englishSuffix,
                            quint16 pointsMode, int studyId, const QDateTime& cutOff,
                            const ReportPair& report)
{
    KindOutcome out;
    out.result = CheckResult::NotFulfilled;
    // The kind table turns values that give no number into 0, so an empty year or an empty number
    // of points ends in these two branches: not fulfilled, with a line in the report, but no
    // failure. If both are missing, only the year is named.
    if (year <= 0) {
        const QString text = u"!!! V kontrole bodů za ročník není vyplněn ročník"_s;
        report.add(text, text);
        return out;
    }
    if (required <= 0) {
        const QString text = u"!!! V kontrole bodů za ročník nejsou zadány body"_s;
        report.add(text, text);
        return out;
    }
    ora::TOraQuery q(&session);
    PointsSum sum;
    // The period is the year itself, already known to be above 0. SumPointsByYear reports database
    // errors by throwing, and they are turned into a failure here so that none leaves the check.
    try {
        sum = SumPointsByYear(pointsMode, static_cast<quint16>(year), kFulfilledPoints, studyId, q,
                              {}, required, cutOff);
    } catch (const std::exception&) {
        return Failed(PointsSumFailure());
    }
    out.date = DayOfDateTime(sum.reachedDate);
    YearPointsLines(year, sum.points, required, out.date, czechSuffix, englishSuffix, report);
    // Exactly the required number is enough: with 60 required, 59 points fail and 60 pass.
    out.result = sum.points < required ? CheckResult::NotFulfilled : CheckResult::Fulfilled;
    return out;
}

// --- kinds "L", "M", "N", "P" -----------------------------------------------------------------------

QString PgItemNames::stateExamGroup(const QString& id, bool english)
{
    ora::TOraQuery q(&session_);
    return StateExamGroupName(&q, id, english ? u"ENG"_s : u"CZE"_s);
}

QString PgItemNames::planGroup(const QString& id, bool english)
{
    ora::TOraQuery q(&session_);
    return PlanGroupName(&q, id, english ? u"ENG"_s : u"CZE"_s);
}

QString PgItemNames::subject(const QString& code, bool english)
{
    // Unlike the two group names, the name of a subject is asked for a particular year.
    return SubjectNameOf(session_, code, year_, english);
}

// The group engine evaluates the item against `records`, SubjectItemLines writes the verdict, and
// the outcome is built from the same verdict. `records` is passed on as a changeable list, so the
// caller decides by its choice of list whether changes reach the rest of the check set.
KindOutcome CheckSubjectItems(GroupEngine& groups, ItemNames& names, const SubjectItemsCall& call,
                              QStringList& records, const ReportPair& report)
{
    QStringList groupReport;
    QStringList dates;
    int count = 0;
    int points = 0;
    GroupFlags flags;
    flags.useInterchangeable = call.useInterchangeable;
    bool fulfilled = false;
    try {
        fulfilled =
            groups.EvaluateGroupLimit(call.code, QString::number(call.year), records, call.studyId,
                                      &dates, count, points, 0, nullptr, &groupReport, flags);
    } catch (const std::exception&) {
        // Leaves before SubjectItemLines, so an item that could not be evaluated writes no verdict
        // to the report.
        return Failed(GroupEvaluationFailure(call.code));
    }
    ItemVerdict verdict;
    verdict.fulfilled = fulfilled;
    verdict.pointsReached = points;
    // Only the first entry of the list gives the date; a fulfilled item with no entry keeps an
    // unset date.
    if (fulfilled && !dates.isEmpty())
        verdict.date = ParseDateListEntry(dates.first());
    SubjectItemLines(call.code, verdict, groupReport, call.listMembers, names, report);

    KindOutcome out;
    out.date = verdict.date;
    if (fulfilled)
        out.result = CheckResult::Fulfilled;
    else
        out.result = call.failAsRepeat ? CheckResult::ThirdLevel : CheckResult::NotFulfilled;
    return out;
}

// --- kinds "V" and "W" ------------------------------------------------------------------------------

KindOutcome CheckLargeGroupPoints(ora::TOraSession& session, const LargeGroupCall& call,
                                  const QStringList& fulfilled, const ReportPair& report)
{
    // Starts as fulfilled because the two early exits below, a group without limits and a group
    // without attributes, return it unchanged after writing their line.
    KindOutcome out;
    out.result = CheckResult::Fulfilled;
    if (!call.limits.given()) {
        NoLargeGroupLimitsLine(call.code, report);
        return out;
    }
    const std::optional<QStringList> groupAttributes = Attributes(session, call.code, call.year);
    if (!groupAttributes)
        return Failed(AttributesFailure(call.code));
    if (groupAttributes->isEmpty()) {
        const QString czech = u"!!! Velká skupina \""_s + call.code + u"\" nemá žádné atributy"_s;
        report.add(czech, czech);
        return out;
    }

    // The attributes of every subject of the records at once, however many records there are.
    QStringList subjects;
    // First of two passes: it only collects the distinct subject codes for one common statement.
    // Lines of group results are skipped in both passes, as they stand for no subject.
    for (const QString& line : fulfilled) {
        const QString subject = ExamColumns::Code(line).trimmed();
        if (!GroupResultRecord::isGroupResult(line) && !ContainsOrdinal(subjects, subject))
            subjects << subject;
    }
    const std::optional<QHash<QString, QStringList>> subjectAttributes =
        AttributesOfSubjects(session, subjects, call.year);
    if (!subjectAttributes)
        return Failed(AttributesFailure(call.code));
    QStringList remembered;
    int sum = 0;
    for (const QString& line : fulfilled) {
        if (GroupResultRecord::isGroupResult(line))
            continue;
        // Trimmed as in the first pass; the lookup by code depends on it.
        const QString subject = ExamColumns::Code(line).trimmed();
        if (!CarriesAttributes(subjectAttributes->value(subject), *groupAttributes))
            continue;
        // Points are added per record but a subject is remembered once: two records of one subject
        // with 3 and 4 points give 7 and a single entry.
        sum += ExamColumns::Points(line);
        if (!remembered.contains(subject))
            remembered << subject;
    }
    return LargeGroupOutcome(session, call, sum, remembered, report);
}

// Works from the members instead of the records: each member of the large group is evaluated as a
// group of its own, and the points of the fulfilled ones are added up. With A fulfilled for 4
// points, B not fulfilled and C fulfilled for 5, the sum is 9 and A and C are remembered. All
// evaluations share `work`, so a change made for one member is seen by the next.
KindOutcome CheckLargeGroupMembers(ora::TOraSession& session, GroupEngine& groups,
                                   const LargeGroupCall& call, QStringList& work,
                                   const ReportPair& report)
{
    KindOutcome out;
    out.result = CheckResult::Fulfilled;
    if (!call.limits.given()) {
        NoLargeGroupLimitsLine(call.code, report);
        return out;
    }

    QStringList members;
    {
        // The codes are copied out and the query goes out of scope before the loop below, in which
        // the engine does its own work for each member.
        ora::TOraQuery q(&session);
        LargeGroupOpening opening = LargeGroupOpening::Failed;
        try {
            opening = OpenLargeGroupMembers(q, call.code, call.year, &report);
        } catch (const std::exception&) {
            return Failed(AttributesFailure(call.code));
        }
        if (opening == LargeGroupOpening::Failed)
            return Failed(
                {u"Nepodařilo se otevřít dotaz na předměty velké skupiny "_s + call.code,
                 u"The subjects of the large group "_s + call.code + u" could not be read"_s});
        // An opening that is neither Failed nor Members leaves the list empty, and the check goes
        // on to a verdict over 0 points.
        if (opening == LargeGroupOpening::Members)
            for (q.First(); !q.Eof(); q.Next())
                members << FieldText(q, "POVINN").trimmed();
    }

    GroupFlags flags;
    flags.useInterchangeable = true;
    QStringList remembered;
    int sum = 0;
    for (const QString& member : members) {
        int count = 0;
        int points = 0;
        bool fulfilled = false;
        try {
            // Neither dates nor report lines of the single members are asked for; the date of the
            // whole group comes later from ReachedDay.
            fulfilled =
                groups.EvaluateGroupLimit(member, QString::number(call.year), work, call.studyId,
                                          nullptr, count, points, 1, nullptr, nullptr, flags);
        } catch (const std::exception&) {
            // One failing member ends the whole check and drops the points added so far, since a
            // partial sum could give a wrong verdict. The failure names the member, not the large
            // group.
            return Failed(GroupEvaluationFailure(member));
        }
        if (!fulfilled)
            continue;
        sum += points;
        remembered << member;
    }
    return LargeGroupOutcome(session, call, sum, remembered, report);
}

}  // namespace lumo::engine
