/*
 * Runs a query on its own session only while that session is connected, and turns exceptions into
 * the text callers log.
 */
#include "worker/queue/_DirectSql.h"

#include "foundation/session/_RunQuery.h"
#include "foundation/sql/_SqlDialect.h"

#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"

namespace lumo {

QString ErrorMessageOf(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const ora::EDatabaseError*>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

void RunDirect(ora::TOraQuery& query, bool exec)
{
    try {
        if (HasUnpreparedLines(query.SQL()))
            throw ora::EDatabaseError(QString::fromUtf16(kUnpreparedStatement));
        ora::TOraSession* session = query.Session();
        if (!session || !session->Connected())
            throw ora::EDatabaseError::LostConnection(QString::fromUtf16(ora::kLostConnectionText)
                                                      + QStringLiteral(" (not connected)"));
        if (exec)
            query.Execute();
        else
            query.Open();
    } catch (const std::exception&) {
        // The script is written while the query still holds the failed statement; the same
        // exception then goes on, so the rollback stays with the caller.
        SaveScriptFile(ErrorDumpPath(), StatementScript(query));
        throw;
    }
}

}  // namespace lumo
