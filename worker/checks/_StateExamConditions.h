#pragma once
// Request types K and S: the KLP deadline rows (K) or the state-exam condition rows (S) of the
// request's study written by the engine's writers, then the dates on which its state-exam subjects
// were passed brought in line with its exam records (UpdateStateExamParts, which the dispatcher
// runs after either). A writer's database failure is shown in the window (its error text) and ends
// the request "E"; what it wrote before stays in the request's transaction.

#include "worker/dispatch/_CheckRequest.h"
#include "worker/dispatch/_Dispatch.h"

#include "engine/stateexam/StateExamWriters.h"

#include <QString>

#include <optional>

namespace ora {
class TOraSession;
}

namespace lumo {

// What the writers are told of a request: for K the year is SSKR, for S the current academic year.
engine::StateExamWriteRequest StateExamWriteRequestOf(const CheckRequest& r, bool klp);

// WriteKlpDeadlines for the request's study; its result is the state.
RoutineOutcome WriteKlpDeadlines(ora::TOraSession& session, const CheckRequest& r,
                                 DispatchContext& ctx);
// WriteStateExamConditions for the request's study; its result is the state.
RoutineOutcome WriteStateExamConditions(ora::TOraSession& session, const CheckRequest& r,
                                        DispatchContext& ctx);
// UpdateStateExamParts for the study and SSKR: the error text when it failed.
std::optional<QString> UpdateStateExamParts(ora::TOraSession& session, const CheckRequest& r);

}  // namespace lumo
