#pragma once
// Request type L: the block type that the study's plan gives a subject (compulsory, elective, ...)
// stored on the student's exam record of the request's year and semester (ZKOUS.ZPPVV), marked as
// written by this program.
//
// A study without a plan, and a plan that gives the subject no block type, store "D". A request
// whose exam record is not there ends "E" and says so in its reports: nothing was stored, and a
// "K" would tell the office that it was.

#include "worker/checks/_LockWait.h"
#include "worker/dispatch/_CheckRequest.h"
#include "worker/dispatch/_Dispatch.h"

#include <QString>

#include <optional>

namespace ora {
class TOraSession;
}

namespace lumo {

// The block type stored when the plan gives none.
inline constexpr char16_t kDefaultBlockType = u'D';

// The subject's block type in the plan for the academic year: the first character of the first
// block type that the plan's rows of the subject carry, in block-type order; kDefaultBlockType for
// an empty plan or a subject without one. Nothing when the plan could not be read (logged as
// "Chyba při dotazu na plán dle SOBORSPEC: " and the message).
std::optional<QChar> PlanBlockType(ora::TOraSession& session, const QString& plan,
                                   const QString& year, const QString& subject);

// The report lines of a request without its exam record.
QString MissingExamRecordCzech(const CheckRequest& r, QChar blockType);
QString MissingExamRecordEnglish(const CheckRequest& r, QChar blockType);

// CheckLastExamTerm: "K" when the block type was written to the exam record of the subject whose
// year of end is PKSKR and semester PKSEM; "E" when the plan could not be read, when no such record
// exists (with the report lines), and when the update failed (its message in `error`), also when
// another session held the record beyond LockWaitMs.
RoutineOutcome CheckLastExamTerm(ora::TOraSession& session, const CheckRequest& r,
                                 DispatchContext& ctx, int lockWaitMs = kCheckLockWaitMs);

}  // namespace lumo
