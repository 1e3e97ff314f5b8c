/*
 * Turns a database error of one callback into a false result, a log line, out.error and a cleared
 * ctx.passContinues.
 */
#include "worker/checks/_PassStep.h"

#include "foundation/messages/_Message.h"
#include "foundation/session/_SessionGlobals.h"

#include "platform/db/OraTypes.h"

namespace lumo {

bool PassStoppingStep(const QString& logText, RoutineOutcome& out, DispatchContext& ctx,
                      const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const ora::EDatabaseError& e) {
        // Rethrown before anything is recorded, so out and ctx stay untouched here.
        if (e.connectionLost())
            throw;
        WriteLogLine(LogFileName, logText, e.message());
        out.error = e.message();
        ctx.passContinues = false;
        return false;
    }
}

}  // namespace lumo
