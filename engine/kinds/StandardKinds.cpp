/*
 * Builds the table that leads from the letter of a check line to the routine that grades it. Each
 * routine unpacks the shared KindCall into the arguments of one check, turns text values of the
 * line into numbers where needed, and returns a KindOutcome. Kinds "A" and "B" look up the
 * faculty's parameters first and end in a failure without them. The routines hold the session and
 * the group engine by reference, so both must outlive the table. Reports, notes and the work list
 * belong to the set of the call and are shared with whatever else uses that set.
 */
#include "engine/kinds/StandardKinds.h"

#include "engine/core/EngineText.h"
#include "engine/kinds/CreditChecks.h"
#include "engine/kinds/KindSupport.h"
#include "engine/kinds/SubjectChecks.h"

#include "foundation/params/_params.h"

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

// A value that gives no number becomes 0, so the checks cannot tell an empty value from a written
// 0.
int Value(const QString& text) { return NumberOr(text, 0); }

// The marker is compared as text after trimming. It has this meaning only for the subject and
// large-group kinds; in "A" and "B" the same field is read as a number.
bool FailAsRepeat(const CheckDefLine& line) { return line.hodn3.trimmed() == u"-999"; }

KindOutcome Failure(CheckFailure failure)
{
    KindOutcome out;
    out.result = CheckResult::NotFulfilled;
    out.failure = std::move(failure);
    return out;
}

// Kind "B": the credits of the fulfilled records graded against the check's values, then the
// compulsory subjects of earlier years when the own plan asks for them at the term.
KindOutcome CreditKind(ora::TOraSession& session, KindCall& call, const TParamsF& params)
{
    const CheckSetInput& in = call.set.input;
    const CheckDefLine& line = call.line;
    // Outside the state-exam mode nobody asks when the credits were reached.
    const std::optional<SubjectPoints> points =
        SumSubjectPoints(session, params.pmBody, kAchievedSubjectPoints, in.studyId, in.cutOff,
                         Value(line.hodn1), call.set.stateExamMode);
    if (!points)
        return Failure(PointsSumFailure());

    CreditCheckInput credit;
    credit.kind = u'P';
    credit.ownPlanEvaluated = in.isOwnPlan();
    credit.term = in.term;
    credit.failedPlans = in.failedPlans;
    credit.sum = points->sum;
    credit.norm = Value(line.hodn1);
    credit.minimum = Value(line.hodn2);
    credit.repeat = Value(line.hodn3);
    // hodn4 is missing from this list because it is a percentage: it goes to CheckCredits as a
    // separate argument, where an absent value can still be told from 0.
    credit.maxForMinimum = Value(line.hodn5);
    credit.creditStudy = in.creditStudy;
    credit.planSubjects = call.set.lists.compulsory + call.set.lists.elective;
    credit.subjectPoints = points->lines;
    credit.pointsDate = points->date;
    KindOutcome out = CheckCredits(session, credit, in.studyId, in.plan, PercentOfText(line.hodn4),
                                   params.pmProcKred, params.pmBody, in.cutOff, call.set.result());
    if (out.failure)
        return out;
    out.date = points->date;

    // The credits above were graded for in.plan, while this question is put to in.ownPlan.
    const std::optional<bool> earlier = PlanChecksEarlierCompulsory(session, in.ownPlan, in.term);
    if (!earlier)
        return Failure(EarlierCompulsoryLookupFailure());
    if (*earlier) {
        const KindOutcome compulsory =
            CheckEarlierCompulsory(session, in.academicYear, in.ownPlan, call.set.result(),
                                   in.studyId, in.term, SplnilText);
        // A failure here replaces the credit outcome already graded, although its lines are in the
        // report by now.
        if (compulsory.failure)
            return compulsory;
        // Only the results are combined; the date remains that of the credits.
        out.result = CombineResult(out.result, compulsory.result);
    }
    return out;
}

// Kinds "L", "M", "N", "P".
KindOutcome SubjectKind(ora::TOraSession& session, GroupEngine& groups, KindCall& call)
{
    const CheckSetInput& in = call.set.input;
    SubjectItemsCall item;
    item.code = call.line.povinn;
    item.year = in.academicYear;
    item.studyId = in.studyId;
    item.failAsRepeat = FailAsRepeat(call.line);
    // "L" is "M" without interchangeable subjects; "P" is "N" over the first record of each subject.
    item.useInterchangeable = call.letter != u'L' && in.allowsInterchanges;
    item.listMembers = call.letter == u'N' || call.letter == u'P';
    PgItemNames names(session, in.academicYear);
    if (call.letter == u'P') {
        // "P" evaluates a local list, so changes made to it end with this call. The other letters
        // pass the set's own work list, where changes stay visible to later checks.
        QStringList firstRecords = FirstRecordPerSubject(call.set.lists.fulfilled);
        return CheckSubjectItems(groups, names, item, firstRecords, call.set.result());
    }
    return CheckSubjectItems(groups, names, item, call.set.lists.work, call.set.result());
}

LargeGroupCall LargeGroupOf(const KindCall& call)
{
    const CheckSetInput& in = call.set.input;
    LargeGroupCall group;
    group.code = call.line.povinn;
    // Values that give no number arrive as 0; whether the limits count as given is decided in the
    // check by limits.given().
    group.limits = {Value(call.line.hodn1), Value(call.line.hodn2)};
    group.failAsRepeat = FailAsRepeat(call.line);
    group.stateExamMode = call.set.stateExamMode;
    group.year = in.academicYear;
    group.studyId = in.studyId;
    group.cutOff = in.cutOff;
    return group;
}

}  // namespace

KindTable StandardKinds(ora::TOraSession& session, GroupEngine& groups)
{
    // The kinds that count points follow the faculty's counting rule.
    const auto withParams = [](KindCall& call,
                               const std::function<KindOutcome(const TParamsF&)>& routine) {
        // Looked up on each call, because the faculty belongs to the check set and is not known
        // when the table is built.
        const TParamsF* params = FacultyParams(call.set.input.faculty);
        if (!params)
            return Failure(FacultyParamsFailure(call.set.input.faculty));
        return routine(*params);
    };

    KindTable kinds;
    // `withParams` is copied into the routine, as it is a local that is gone once the table is
    // returned. The inner lambda may capture by reference because it runs within the call.
    kinds.add(u'A', [&session, withParams](KindCall& call) {
        return withParams(call, [&](const TParamsF& params) {
            const CheckSetInput& in = call.set.input;
            return CheckYearPoints(session, Value(call.line.hodn1), Value(call.line.hodn3),
                                   in.czechSuffix, in.englishSuffix, params.pmBody, in.studyId,
                                   in.cutOff, call.set.result());
        });
    });
    kinds.add(u'B', [&session, withParams](KindCall& call) {
        return withParams(
            call, [&](const TParamsF& params) { return CreditKind(session, call, params); });
    });
    kinds.add(u'J', [&session](KindCall& call) {
        const CheckSetInput& in = call.set.input;
        // hodn1 stays text here, being the language code; the required credits are in hodn2.
        return CheckForeignLanguageCredits(session, in.academicYear, in.ownPlan, in.cutOff,
                                           call.set.result(), Value(call.line.hodn2), in.studyId,
                                           call.line.hodn1, SplnilText);
    });
    // The four letters share one routine, and SubjectKind tells them apart by call.letter.
    for (QChar letter : {u'L', u'M', u'N', u'P'})
        kinds.add(letter, [&session, &groups](KindCall& call) {
            return SubjectKind(session, groups, call);
        });
    kinds.add(u'R', [](KindCall& call) {
        KindOutcome out;
        out.result =
            CheckYearCompleted(call.set.input.studyYear, Value(call.line.hodn1), call.set.result());
        return out;
    });
    kinds.add(u'V', [&session](KindCall& call) {
        return CheckLargeGroupPoints(session, LargeGroupOf(call), call.set.lists.fulfilled,
                                     call.set.result());
    });
    // A state-exam part that asks for a large group is fulfilled only on the day its members are.
    KindEntry members = StandardKindRules(u'W');
    // Starts from the standard rules of the letter and replaces just the date rule and the
    // routine.
    members.date = KindDateRule::WhileFulfilled;
    members.routine = [&session, &groups](KindCall& call) {
        return CheckLargeGroupMembers(session, groups, LargeGroupOf(call), call.set.lists.work,
                                      call.set.result());
    };
    kinds.add(u'W', std::move(members));
    for (QChar letter : {u'X', u'Y'})
        kinds.add(letter, [](KindCall& call) {
            // These letters grade nothing: they only pass on their notes, and the outcome returned
            // is the default one.
            AddCheckNotes(call.letter, call.line.pozn, call.line.apozn, call.set.lists.englishNotes,
                          call.set.lists.czechNotes);
            return KindOutcome{};
        });
    return kinds;
}

}  // namespace lumo::engine
