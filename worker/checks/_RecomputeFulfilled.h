#pragma once
// Request type C: the overall fulfilment flags of the study's exam records recomputed and written
// inside the request's transaction.
//
// The recompute locks the study's exam records. Another session (a study office editing results)
// may hold them for as long as it likes, so the request waits for them a bounded time only: one
// held study must not stop the queue. When the wait runs out the request ends "E" with nothing
// written and says why in its reports.
//
// A recompute that fails once it has begun writing must leave none of its writes behind, or the
// flags would be half recomputed under a request that says "not recomputed". Its failure goes to
// the queue pass, which rolls the request's work back and writes the request back "E" with the
// failure's text.

#include "worker/checks/_LockWait.h"
#include "worker/dispatch/_CheckRequest.h"
#include "worker/dispatch/_Dispatch.h"

#include <QString>

namespace ora {
class TOraSession;
}

namespace lumo {

// The report lines of a request whose exam records another session held beyond the wait.
inline constexpr char16_t kExamRecordsHeldCzech[] =
    u"Záznamy o zkouškách studia má uzamčeny jiná relace, splněno celkem nebylo přepočteno.";
inline constexpr char16_t kExamRecordsHeldEnglish[] =
    u"The exam records of the study are locked by another session, the overall fulfilment was not"
    u" recomputed.";
// The text of a recompute that failed after it began: the queue pass logs it and stores it in both
// reports when it rolls the request back.
inline constexpr char16_t kRecomputeFailed[] =
    u"Přepočet splněno celkem selhal, nic z něj nebylo uloženo (příčina je v logu).";

// Locks the study's exam records for the rest of the transaction, waiting at most LockWaitMs for
// rows another session holds (WithBoundedLockWait). False when the wait ran out; any other failure
// raises.
bool LockExamRecords(ora::TOraSession& session, int studyId, int lockWaitMs);

// CheckRecomputeFulfilled: "K" when the recompute wrote the study's flags, "E" when the exam records
// stayed held beyond LockWaitMs. The report stays empty on success. A recompute that fails raises
// (kRecomputeFailed), and so does every database error other than the wait running out.
RoutineOutcome CheckRecomputeFulfilled(ora::TOraSession& session, const CheckRequest& r,
                                       DispatchContext& ctx, int lockWaitMs = kCheckLockWaitMs);

}  // namespace lumo
