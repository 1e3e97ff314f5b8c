#pragma once
// Request type F: the fee that a study longer than the allowed time incurs, its type and the day
// the obligation arises. It runs also for a request without a study: the computation then fails
// and says so.
//
// A fee with a date ends "K"; the dispatcher writes the sentence of the fee into the reports. A
// computation that gave no date (no study, no standard length of the programme, a read that
// failed) ends "E" and the reports say why, in both languages; the failures are also stored in
// POPCHYBY within the request's transaction.

#include "worker/dispatch/_CheckRequest.h"
#include "worker/dispatch/_Dispatch.h"

namespace ora {
class TOraSession;
}

namespace lumo {

// CheckStudyFees: the fee of the request's study computed on the day of the pass (ctx.today, the
// program's day when not set) by the installation's variant.
RoutineOutcome CheckStudyFees(ora::TOraSession& session, const CheckRequest& r,
                              DispatchContext& ctx);

}  // namespace lumo
