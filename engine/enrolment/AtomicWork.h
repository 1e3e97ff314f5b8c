#pragma once
// Database work that is kept whole or not at all: inside the caller's transaction it runs after a
// savepoint and is taken back to it; without one it runs in a transaction of its own.

#include "foundation/session/_RequestTransaction.h"

#include <QString>

#include <optional>

namespace ora {
class TOraSession;
}

namespace lumo::engine {

class AtomicWork {
public:
    // `savepoint` names the savepoint inside the caller's transaction.
    AtomicWork(ora::TOraSession& session, const QString& savepoint);
    // Takes the work back unless it was kept; never raises.
    ~AtomicWork();
    AtomicWork(const AtomicWork&) = delete;
    AtomicWork& operator=(const AtomicWork&) = delete;

    // Keeps the work: commits a transaction of its own, inside the caller's leaves it to the caller.
    void keep();
    // Takes the work back to where it began.
    void undo();

private:
    ora::TOraSession& session_;
    QString savepoint_;
    std::optional<TRequestTransaction> own_;
    bool done_ = false;
};

}  // namespace lumo::engine
