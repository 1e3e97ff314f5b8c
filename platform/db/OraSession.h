#pragma once
// The database session: one connection to the study database, with Oracle's transaction model on
// top of PostgreSQL.
//
// - AutoCommit (on by default): a statement run while no transaction is open is committed at once.
//   StartTransaction opens a transaction; nothing is committed before Commit.
// - Inside a transaction every statement is atomic on its own: a failing statement undoes only its
//   own work and the transaction stays usable (a savepoint around each statement, sent in the same
//   round trip as the statement), unless its query runs it without (SetStatementSavepoint).
// - A broken connection makes the failing call raise EDatabaseError with connectionLost() set
//   and "ORA-03135" in its text, fires OnConnectionLost once, and leaves the session
//   disconnected. A later statement connects again on its own, as opening a dataset on a closed
//   session does.
// - Disconnect rolls an open transaction back.

#include "platform/db/OraTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ora {

namespace detail {
class SessionImpl;
}

// One statement as the session sent it to the server.
struct SentStatement {
    QByteArray sql;               // the server's text, with $1..$n for the values
    std::vector<unsigned> types;  // each value's type oid; 0 lets the server decide
    // The values of each execution (an array execution has several); nullopt is NULL.
    std::vector<std::vector<std::optional<QByteArray>>> rows;
};

// What the session was doing when it found the connection lost.
enum class ConnLostCause { Unknown, Execute, Open, TransStart, Commit, Rollback };

// The answer of an OnConnectionLost handler.
enum class RetryMode {
    Raise,             // the failing call raises; the session stays disconnected
    Reconnect,         // connect again, then the failing call raises
    ReconnectExecute,  // connect again and repeat the call once (outside a transaction only;
                       // inside one it acts as Reconnect)
};

// Session options. They are kept as set; the connection always talks UTF-8 (Unicode) and reads
// integers as 64-bit values whatever they say.
struct SessionOptions {
    bool UseUnicode = false;
    bool UnicodeEnvironment = false;
    bool EnableIntegers = true;
    bool EnableLargeint = false;
    bool LocalFailover = false;
};

// What a session has sent to its server since it was created, for measurements: the program's
// statements (one per row of an array execution, each try of a statement that is sent again
// counted), the waits for the server's answer (a statement with its savepoints is one; a commit,
// a rollback or a command is one of its own), and the selects answered from the kept reads.
struct SessionTraffic {
    qint64 statements = 0;
    qint64 roundTrips = 0;
    qint64 keptReads = 0;
};

class TOraSession {
public:
    TOraSession();
    ~TOraSession();
    TOraSession(const TOraSession&) = delete;
    TOraSession& operator=(const TOraSession&) = delete;

    // User name as the program gives it (the PostgreSQL role is its lower case), password, and the
    // server alias (a PostgreSQL service name).
    const QString& Username() const;
    void SetUsername(const QString& u);
    const QString& Password() const;
    void SetPassword(const QString& p);
    const QString& Server() const;
    void SetServer(const QString& s);
    // The signed-in user as Oracle reports it: upper case. Empty while disconnected.
    QString ConnectedUser() const;
    // The server's process serving this session (0 while disconnected).
    int ServerProcessId() const;

    SessionOptions& Options();
    const SessionOptions& Options() const;
    bool Debug() const;
    void SetDebug(bool d);
    bool LoginPrompt() const;
    void SetLoginPrompt(bool p);
    // The default Unicode environment of sessions created later (kept as set).
    static bool DefaultUnicodeEnvironment();
    static void SetDefaultUnicodeEnvironment(bool u);

    // BeforeConnect runs first (an exception from it fails the connect), then the connection is
    // made, then AfterConnect (an exception from it disconnects again and fails the connect).
    void Connect();
    // Rolls back an open transaction, closes the connection and fires AfterDisconnect.
    void Disconnect();
    bool Connected() const;
    void SetConnected(bool c);

    bool AutoCommit() const;
    void SetAutoCommit(bool a);
    // Throws EDatabaseError when a transaction is already open.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;
    // Savepoints inside the program's transaction (the statements "savepoint X" and "rollback to
    // [savepoint] X" come here as well). RollbackToSavepoint takes back the work done since the
    // savepoint was set and keeps the transaction and the savepoint; a later savepoint of the same
    // name hides the earlier one until the transaction ends. A name is a letter followed by at most
    // 29 letters, digits or "_", and not one of the layer's own ("ora_..."). Outside a transaction,
    // for a bad name, or for a savepoint that was never set, EDatabaseError is raised and the
    // transaction stays as it was.
    void Savepoint(const QString& name);
    void RollbackToSavepoint(const QString& name);

    std::function<void(TOraSession&)> BeforeConnect;
    std::function<void(TOraSession&)> AfterConnect;
    std::function<void(TOraSession&)> AfterDisconnect;
    // Every database failure of the session's statements, before it is raised.
    std::function<void(TOraSession&, const EDatabaseError&)> OnError;
    // A lost connection, once per loss; without a handler the answer is Raise.
    std::function<RetryMode(TOraSession&, ConnLostCause)> OnConnectionLost;
    // Each statement the server ran, in order, and "BEGIN", "COMMIT" and "ROLLBACK" when they were
    // sent; the savepoint the session puts around each statement of a transaction is left out. For
    // diagnostics and for measuring the layer against the same statements sent without it; it adds
    // no round trip.
    std::function<void(const SentStatement&)> OnStatementSent;

    // Every statement before it is sent: the text the server gets and the values of one row (a
    // null value as a null QString). For measurements and diagnostics; it must not use the session.
    std::function<void(const QString& sql, const QStringList& values)> OnStatement;

    const SessionTraffic& Traffic() const;

    // Reads kept for one piece of work (a study check): while a scope is open, a select that is
    // opened again with the same text and the same values gets the rows it got before, without a
    // round trip. Any other statement, block or stored procedure, a commit, a rollback or a
    // savepoint forgets every kept read (the work may have changed what was read); a select that
    // locks rows (FOR UPDATE) or draws from a sequence is always sent and forgets them too. Scopes
    // nest; the reads are forgotten when the outermost one ends.
    void BeginKeptReads();
    void EndKeptReads();

private:
    friend class TOraQuery;
    friend class TOraStoredProc;
    friend class TOraScript;
    friend class detail::SessionImpl;
    std::shared_ptr<detail::SessionImpl> impl_;
};

// A scope of kept reads on a session (see TOraSession::BeginKeptReads).
class KeptReadsScope {
public:
    explicit KeptReadsScope(TOraSession& session) : session_(session) { session_.BeginKeptReads(); }
    ~KeptReadsScope() { session_.EndKeptReads(); }
    KeptReadsScope(const KeptReadsScope&) = delete;
    KeptReadsScope& operator=(const KeptReadsScope&) = delete;

private:
    TOraSession& session_;
};

}  // namespace ora
