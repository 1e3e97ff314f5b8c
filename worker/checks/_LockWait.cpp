/*
 * Brackets a callback between two changes of the transaction's lock_timeout: the current value is
 * read, the bound set, and the old value put back on either way out.
 */
#include "worker/checks/_LockWait.h"

#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"
#include "platform/db/OraTypes.h"

#include <algorithm>

namespace lumo {

namespace {

QString LockTimeout(ora::TOraSession& session)
{
    ora::TOraQuery q(&session);
    q.SetSQLText(QStringLiteral("select current_setting('lock_timeout') LOCK_TIMEOUT from dual"));
    q.Open();
    return q.Fields(0).AsString();
}

// For the rest of the transaction only.
void SetLockTimeout(ora::TOraSession& session, const QString& value)
{
    ora::TOraQuery q(&session);
    q.SetSQLText(QStringLiteral("select set_config('lock_timeout', :WAIT, true) from dual"));
    q.ParamByName(QStringLiteral("WAIT")).SetAsString(value);
    q.Open();
}

}  // namespace

void WithBoundedLockWait(ora::TOraSession& session, int lockWaitMs,
                         const std::function<void()>& statements)
{
    const QString before = LockTimeout(session);
    // PostgreSQL takes 0 as waiting without limit, so 0 and negative values become 1; a number
    // without a unit counts as milliseconds.
    SetLockTimeout(session, QString::number(std::max(1, lockWaitMs)));
    try {
        statements();
    } catch (...) {
        try {
            SetLockTimeout(session, before);
        } catch (...) {}  // the statements' error is the one to report
        throw;
    }
    SetLockTimeout(session, before);
}

bool IsLockWaitTimeout(const ora::EDatabaseError& error)
{
    // PostgreSQL's lock_not_available, which a NOWAIT request raises too.
    return error.sqlState() == QLatin1String("55P03");
}

}  // namespace lumo
