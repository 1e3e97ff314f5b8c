/*
 * Hands a check request to the engine's state-exam writers and turns what they report into the
 * dispatcher's outcome. Both writers get the same copied fields, differing only in the academic
 * year, and both are given the report memos of the dispatch context. The update of the passed exam
 * parts stands apart: it takes the study id and SSKR directly and returns nothing but an error
 * text.
 */
#include "worker/checks/_StateExamConditions.h"

#include "engine/calc/StateExam.h"
#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"

#include <QStringList>

namespace lumo {

namespace {

// The state is the writer's own result in either case; the error text is taken over only when the
// writer raised its error flag.
RoutineOutcome OutcomeOf(const engine::StateExamWriterOutcome& written)
{
    RoutineOutcome out;
    out.state = written.result;
    if (written.flags.error)
        out.error = written.flags.errorText;
    return out;
}

}  // namespace

engine::StateExamWriteRequest StateExamWriteRequestOf(const CheckRequest& r, bool klp)
{
    engine::StateExamWriteRequest w;
    w.studyId = r.PKSIDENT;
    w.faculty = r.SFAK;
    w.studyState = r.SSTAV;
    w.planCode = r.SPLAN;
    w.term = r.PKTERMIN;
    w.creditFlag = r.SKREDITNI;
    w.studyKind = r.SDRUH;
    w.diplomaField = r.SDIPLOBOR;
    w.admissionYear = r.SROKP;
    w.financing = r.SFINANCE;
    w.repeatRestricted = RepeatEnrolmentRestricted;
    w.studyYear = r.SROC;
    w.academicYear = klp ? r.SSKR : r.currentYear;
    w.stateFrom = r.SDSTAV;
    w.stateTo = r.SDOSTAV;
    // Without faculty parameters stateExamMonths keeps the default of the request structure.
    if (r.params)
        w.stateExamMonths = r.params->pmMesiceSZ;
    w.inTransaction = r.inTransaction;
    w.idText = r.idText;
    w.logFile = LogFileName;
    return w;
}

RoutineOutcome WriteKlpDeadlines(ora::TOraSession& session, const CheckRequest& r,
                                 DispatchContext& ctx)
{
    return OutcomeOf(engine::WriteKlpDeadlines(session, StateExamWriteRequestOf(r, true),
                                               {ctx.czechMemo, ctx.englishMemo},
                                               ctx.czechMemoTail));
}

RoutineOutcome WriteStateExamConditions(ora::TOraSession& session, const CheckRequest& r,
                                        DispatchContext& ctx)
{
    // The writer fills this list, but the outcome has no place for it, so it ends with the call.
    QStringList examRecords;
    return OutcomeOf(engine::WriteStateExamConditions(session, StateExamWriteRequestOf(r, false),
                                                      {ctx.czechMemo, ctx.englishMemo},
                                                      ctx.czechMemoTail, examRecords));
}

std::optional<QString> UpdateStateExamParts(ora::TOraSession& session, const CheckRequest& r)
{
    QStringList examRecords;
    const engine::StateExamPartsUpdate update = engine::UpdateStateExamParts(
        session, r.PKSIDENT, r.SSKR, LogFileName, r.idText, examRecords);
    // An empty optional means success; a failure with an empty text still counts as a failure for
    // the caller.
    if (update.failed)
        return update.errorText;
    return std::nullopt;
}

}  // namespace lumo
