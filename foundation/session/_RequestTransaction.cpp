/*
 * Ties a transaction to a scope through one flag, which tells the destructor whether a rollback is
 * still due.
 */
#include "foundation/session/_RequestTransaction.h"

#include "foundation/session/_Conn.h"

#include "platform/db/OraSession.h"

namespace lumo {

TRequestTransaction::TRequestTransaction() : TRequestTransaction(RequireProgramSession()) {}

TRequestTransaction::TRequestTransaction(ora::TOraSession& session) : session_(session)
{
    session_.StartTransaction();
    // When the start throws, the destructor does not run, so a transaction already open is left
    // alone.
    open_ = true;
}

TRequestTransaction::~TRequestTransaction()
{
    if (open_)
        RollbackQuietly();
}

void TRequestTransaction::Commit()
{
    session_.Commit();
    open_ = false;
}

void TRequestTransaction::Rollback()
{
    // Cleared first, so the destructor does not repeat a failed rollback.
    open_ = false;
    session_.Rollback();
}

void TRequestTransaction::RollbackQuietly() noexcept
{
    open_ = false;
    try {
        session_.Rollback();
    } catch (...) {
        // The failure that led here is the one to report.
    }
}

}  // namespace lumo
