/*
 * Takes the row locks of a study's exam records first, under a bounded wait, and only then lets
 * the engine recompute the flags in the same transaction. A wait that runs out is an ordinary
 * error outcome with report lines; a failed recompute leaves as an exception instead.
 */
#include "worker/checks/_RecomputeFulfilled.h"

#include "engine/core/CheckResult.h"
#include "engine/core/PgStudyData.h"
#include "foundation/messages/_Message.h"
#include "foundation/session/_SessionGlobals.h"

#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"
#include "platform/db/OraTypes.h"
#include "platform/db/OraValue.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace lumo {

bool LockExamRecords(ora::TOraSession& session, int studyId, int lockWaitMs)
{
    // The callback returns nothing, so the answer leaves through this flag. A study without ZKOUS
    // rows locks nothing and still counts as locked.
    bool locked = true;
    WithBoundedLockWait(session, lockWaitMs, [&] {
        ora::TOraQuery lock(&session);
        lock.SetSQLText(
            QStringLiteral("select ZMARX from ZKOUS where ZIDENT = :ZIDENT for update"));
        lock.ParamByName(QStringLiteral("ZIDENT")).SetAsInteger(studyId);
        try {
            lock.Open();
        } catch (const ora::EDatabaseError& e) {
            if (!IsLockWaitTimeout(e))
                throw;
            locked = false;
        }
    });
    return locked;
}

RoutineOutcome CheckRecomputeFulfilled(ora::TOraSession& session, const CheckRequest& r,
                                       DispatchContext& ctx, int lockWaitMs)
{
    RoutineOutcome out;
    // The recompute locks the same rows again: held already, they are granted at once.
    if (!LockExamRecords(session, r.PKSIDENT, lockWaitMs)) {
        // The maximum repeats the clamp of WithBoundedLockWait, so that the log names the bound
        // really applied: 0 is logged as 1 ms.
        WriteLogLine(LogFileName, QStringLiteral("Záznamy ZKOUS pro STUDIUM.SIDENT = ")
                                      + QString::number(r.PKSIDENT)
                                      + QStringLiteral(" drží jiná relace déle než ")
                                      + QString::number(std::max(1, lockWaitMs))
                                      + QStringLiteral(" ms") + r.idText);
        engine::ReportPair{ctx.czechMemo, ctx.englishMemo}.add(
            QString::fromUtf16(kExamRecordsHeldCzech), QString::fromUtf16(kExamRecordsHeldEnglish));
        out.state = QChar(RequestState::Error);
        return out;
    }
    QStringList fulfilled;  // the recompute's result list, which this request does not report
    // The outcome is lost with the throw, so the failure text travels in the exception, encoded as
    // UTF-8.
    if (!engine::RecomputeFulfilled(session, QString::number(r.PKSIDENT), true, true, &fulfilled,
                                    nullptr, nullptr, ora::ZeroDateTime()))
        throw std::runtime_error(QString::fromUtf16(kRecomputeFailed).toStdString());
    out.state = QChar(RequestState::Done);
    return out;
}

}  // namespace lumo
