#pragma once
// A request's transaction as a scope. A request's writes and mails commit whole or not at all: the
// guard starts the transaction, and every way out of its scope other than a successful Commit
// (an early return, an error, an exception) rolls it back. The queue pass runs each request in
// one; a merge job or a request type that needs a transaction of its own takes one the same way.

namespace ora {
class TOraSession;
}

namespace lumo {

class TRequestTransaction {
public:
    // Starts a transaction on the program's session (ProgramSession). Errors reach the caller:
    // no session, a transaction already open, a connect that fails.
    TRequestTransaction();
    // The same on the session given.
    explicit TRequestTransaction(ora::TOraSession& session);
    // Rolls back unless the transaction was committed or ended; an error of that rollback is
    // swallowed (the error that left the scope is the one to report).
    ~TRequestTransaction();
    TRequestTransaction(const TRequestTransaction&) = delete;
    TRequestTransaction& operator=(const TRequestTransaction&) = delete;

    // Commits. Errors reach the caller; the transaction is then rolled back at the end of the
    // scope, which also ends a transaction that was lost with its connection.
    void Commit();
    // Rolls back now. Errors reach the caller.
    void Rollback();
    // Rolls back now and swallows its error: for a failure whose own error is the one to report.
    // It runs on a lost connection too, where it ends the transaction the connection took with
    // it, so that the session may connect again.
    void RollbackQuietly() noexcept;

    // Neither committed nor rolled back yet.
    bool open() const { return open_; }
    ora::TOraSession& session() const { return session_; }

private:
    ora::TOraSession& session_;
    bool open_ = false;
};

}  // namespace lumo
