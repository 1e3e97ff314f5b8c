#include "engine/enrolment/AtomicWork.h"

#include "platform/db/OraSession.h"
#include "platform/db/OraTypes.h"

namespace lumo::engine {

AtomicWork::AtomicWork(ora::TOraSession& session, const QString& savepoint)
    : session_(session), savepoint_(savepoint)
{
    if (session_.InTransaction()) {
        session_.Savepoint(savepoint_);
    } else {
        session_.StartTransaction();
        ownTransaction_ = true;
    }
}

AtomicWork::~AtomicWork()
{
    if (done_)
        return;
    try {
        undo();
    } catch (const std::exception&) {
        // the error that ended the work is the one the caller sees
    }
}

void AtomicWork::keep()
{
    done_ = true;
    if (ownTransaction_)
        session_.Commit();
}

void AtomicWork::undo()
{
    done_ = true;
    if (ownTransaction_)
        session_.Rollback();
    else if (session_.InTransaction())
        session_.RollbackToSavepoint(savepoint_);
}

}  // namespace lumo::engine
