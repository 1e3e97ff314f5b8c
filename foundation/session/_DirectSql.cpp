/*
 * Runs one statement for callers that word the failure themselves. Both entry points share one
 * routine, which refuses half-prepared text, writes the error dump and passes the exception on.
 */
#include "foundation/session/_DirectSql.h"

#include "foundation/session/_RunQuery.h"
#include "foundation/sql/_SqlDialect.h"

#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"

namespace lumo {

namespace {

void run(ora::TOraQuery& query, bool exec, bool asItStands)
{
    try {
        if (HasUnpreparedLines(query.SQL()))
            throw ora::EDatabaseError(QString::fromUtf16(kUnpreparedStatement));
        // Checked inside the try, so that a missing or closed session is dumped like any other
        // failure. It must precede Open and Execute, which may connect anew.
        if (asItStands)
            RequireConnected(query.Session());
        if (exec)
            query.Execute();
        else
            query.Open();
    } catch (const std::exception&) {
        SaveScriptFile(ErrorDumpPath(), StatementScript(query));
        // The bare throw keeps the exception's own type, which ErrorMessageOf tests for.
        throw;
    }
}

}  // namespace

QString ErrorMessageOf(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const ora::EDatabaseError*>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

void RequireConnected(const ora::TOraSession* session)
{
    if (!session || !session->Connected())
        throw ora::EDatabaseError::LostConnection(QString::fromUtf16(ora::kLostConnectionText)
                                                  + QStringLiteral(" (not connected)"));
}

void RunRaising(ora::TOraQuery& query, bool exec) { run(query, exec, false); }

void RunDirect(ora::TOraQuery& query, bool exec) { run(query, exec, true); }

}  // namespace lumo
