#pragma once
// The session a check routine works on: the program's one session, on which the queue pass holds
// the request's transaction.

#include "foundation/session/_Conn.h"

#include "platform/db/OraSession.h"
#include "platform/db/OraTypes.h"

namespace lumo {

// DbSession; a missing session is a database error, which the queue pass handles like a lost one.
inline ora::TOraSession& CheckSession()
{
    if (!DbSession)
        throw ora::EDatabaseError(QStringLiteral("No database session"));
    return *DbSession;
}

}  // namespace lumo
