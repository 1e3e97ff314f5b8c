#pragma once
// Bounded waits for rows that another session holds.
//
// The worker runs unattended and takes its requests one at a time: a statement of a check that
// waits for a row another session holds (a study office editing a student's exam records) would
// stop the whole queue for as long as that session keeps it. The checks that lock or update rows
// the offices edit wait a bounded time instead, and the request ends "E".

#include <QString>

#include <functional>

namespace ora {
class EDatabaseError;
class TOraSession;
}  // namespace ora

namespace lumo {

// How long a check waits for rows that another session holds.
inline constexpr int kCheckLockWaitMs = 10000;

// Runs Statements with every lock wait of the session bounded to LockWaitMs (at least 1 ms); the
// session's own bound is in force again afterwards, also when Statements raise. The bound lives in
// the open transaction, so it ends with it in any case.
void WithBoundedLockWait(ora::TOraSession& session, int lockWaitMs,
                         const std::function<void()>& statements);

// True for the error of a lock that was not granted within the bound.
bool IsLockWaitTimeout(const ora::EDatabaseError& error);

}  // namespace lumo
