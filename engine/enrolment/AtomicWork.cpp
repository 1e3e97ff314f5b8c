#include "engine/enrolment/AtomicWork.h"

#include "platform/db/OraSession.h"

#include <exception>

namespace lumo::engine {

AtomicWork::AtomicWork(ora::TOraSession& session, const QString& savepoint)
    : session_(session), savepoint_(savepoint)
{
    if (session_.InTransaction())
        session_.Savepoint(savepoint_);
    else
        own_.emplace(session_);
}

AtomicWork::~AtomicWork()
{
    if (done_ || own_)  // a transaction of its own rolls itself back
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
    if (own_)
        own_->Commit();
}

void AtomicWork::undo()
{
    done_ = true;
    if (own_)
        own_->Rollback();
    else if (session_.InTransaction())
        session_.RollbackToSavepoint(savepoint_);
}

}  // namespace lumo::engine
