#pragma once
// A statement of a check routine whose failure must not leave a half-done request behind: the
// failure is logged (the routine's text, the database's message as suffix), handed to the window
// through the outcome's error and stops the pass, so that the request is rolled back and stays
// waiting. A lost connection is no failure of the statement: it reaches the pass as it is.

#include "worker/dispatch/_Dispatch.h"

#include <QString>

#include <functional>

namespace lumo {

// Runs Step; true when it went through.
bool PassStoppingStep(const QString& logText, RoutineOutcome& out, DispatchContext& ctx,
                      const std::function<void()>& step);

}  // namespace lumo
