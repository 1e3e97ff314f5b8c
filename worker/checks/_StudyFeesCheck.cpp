/*
 * Computes the fee of one study through the engine and returns either its dates with state Done
 * or, with state Error, the reasons in both report languages.
 */
#include "worker/checks/_StudyFeesCheck.h"

#include "engine/core/CheckResult.h"
#include "engine/fees/_PoplatkyProc.h"

#include <QStringList>

namespace lumo {

RoutineOutcome CheckStudyFees(ora::TOraSession& session, const CheckRequest& r,
                              DispatchContext& ctx)
{
    engine::FeeSite site = engine::FeeSite::Current();
    // An unset day leaves the one that FeeSite::Current() supplied.
    if (ctx.today.isValid())
        site.today = ctx.today;
    const engine::StudyFeeResult fee = engine::ComputeStudyFee(session, r.PKSIDENT, site);

    RoutineOutcome out;
    // Both codes are set before the branch, so a computation that gave no date still hands them
    // over.
    out.fee.feeType = fee.study.typ;
    out.fee.secondCode = fee.study.typ306;
    if (fee.computed) {
        out.fee.feeDate = fee.study.vznik;
        out.fee.laterDate = fee.study.vznik_delsi;
        out.state = QChar(RequestState::Done);
        return out;
    }
    // No date: the reports carry the reason instead of a fee sentence.
    QStringList czech, english;
    engine::ReportFeeFailure(fee, engine::ReportPair{&czech, &english});
    // The Czech list sets the number of lines; value(i) gives an empty English text where that
    // list is shorter, while at(i) would read out of range.
    for (int i = 0; i < czech.size(); ++i)
        engine::ReportPair{ctx.czechMemo, ctx.englishMemo}.add(czech.at(i), english.value(i));
    out.fee.failure = czech.join(u' ');
    out.state = QChar(RequestState::Error);
    return out;
}

}  // namespace lumo
