#pragma once
// libpq behind the data-access layer. Private: only the layer's .cpp files (and its white-box tests)
// include this header.

#include "platform/db/OraSession.h"
#include "platform/db/OraTypes.h"

#include <libpq-fe.h>

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ora::pg {

struct ConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using Conn = std::unique_ptr<PGconn, ConnDeleter>;

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Built-in type OIDs the layer maps.
inline constexpr Oid kBool = 16, kBytea = 17, kChar = 18, kName = 19, kInt8 = 20, kInt2 = 21,
                     kInt4 = 23, kText = 25, kOid = 26, kFloat4 = 700, kFloat8 = 701,
                     kUnknown = 705, kBpchar = 1042, kVarchar = 1043, kDate = 1082,
                     kTimestamp = 1114, kTimestamptz = 1184, kNumeric = 1700;

// A value in libpq's text format; nullopt is NULL.
using Value = std::optional<QByteArray>;
using Row = std::vector<Value>;

}  // namespace ora::pg

namespace ora::detail {

// One statement as the session sends it.
struct Statement {
    QString sql;                // PostgreSQL text with $1..$n
    std::vector<Oid> types;     // declared type of each $k; 0 lets the server decide
    std::vector<Oid> fallback;  // the type to use when the server cannot decide one (0: text)
    bool prepare = true;  // keep it prepared in the session (off for one-off utility statements)
    QString key;          // the session's cache key; computed when empty
    // Inside a transaction, under a savepoint of its own (TOraQuery::SetStatementSavepoint).
    bool savepoint = true;
};

struct ExecOptions {
    ConnLostCause cause = ConnLostCause::Execute;
    bool keptRead = false;  // a select that may be kept: it does not forget the kept reads
};

struct Outcome {
    std::vector<pg::Result> results;  // one per row executed
    qint64 rowsAffected = 0;
};

// What one try of a statement came to.
struct Attempt {
    enum class Kind {
        Done,    // every row ran: the outcome
        Failed,  // the server refused it and the connection is in step: the error
        Lost,    // the connection broke: what libpq or the server said of it
    };
    Kind kind = Kind::Done;
    Outcome outcome;
    std::optional<EDatabaseError> error;
    QString lostDetail;

    static Attempt done(Outcome o);
    static Attempt failed(EDatabaseError e);
    static Attempt lost(QString detail);
};

// Catalogue facts about a table that the query's write-back needs.
struct TableMeta {
    Oid oid = 0;
    QString schema;
    QString name;
    struct Column {
        int attnum;
        QString name;
        Oid type;
    };
    std::vector<Column> columns;
    std::vector<int> primaryKey;  // attnums
    const Column* column(int attnum) const;
    const Column* column(const QString& name) const;  // case-insensitive
};

class SessionImpl {
public:
    explicit SessionImpl(TOraSession& owner) : owner(owner) {}

    // Runs the statement once per row (once with no parameters when rows is empty) as one atomic
    // unit, in one round trip when the rows are few. Throws EDatabaseError.
    Outcome execute(const Statement& st, const std::vector<pg::Row>& rows, const ExecOptions& opt);
    // Runs plain commands (no parameters), checking the result. Throws EDatabaseError.
    void command(const QByteArray& sql, ConnLostCause cause);
    // The inner COMMIT of a block: commits the work so far; an open transaction stays open.
    void commitInner();

    const TableMeta& tableByOid(Oid oid);
    // Reads the table's catalogue facts again (after DDL changed it).
    const TableMeta& reloadTable(Oid oid);
    const TableMeta* tableByName(const QString& name);  // nullptr when there is none

    void ensureConnected();
    // With AutoCommit off, work outside the program's transaction joins an implicit one.
    void beginImplicit();
    [[noreturn]] void raise(const EDatabaseError& e);
    // Error of a failed result (or of the connection when r is null).
    EDatabaseError errorOf(const PGresult* r) const;

    TOraSession& owner;
    pg::Conn conn;
    QString username, password, server;
    SessionOptions options;
    bool debug = false;
    bool loginPrompt = false;
    bool autoCommit = true;

    bool inTxn = false;         // the program's transaction (or the implicit one of AutoCommit off)
    bool implicitTxn = false;   // opened because AutoCommit is off
    bool beginPending = false;  // BEGIN is sent with the next statement
    // The program's transaction died with its connection. Until the program ends it (Rollback,
    // Commit or Disconnect) every statement raises the lost connection again: work that follows
    // on a new connection would otherwise be committed piecemeal outside the transaction.
    bool txnLost = false;

    // Server-side prepared statements by text and declared types.
    struct Prepared {
        QByteArray name;
        std::vector<Oid> types;  // the types it was prepared with
        quint64 lastUse = 0;
    };
    QHash<QString, Prepared> prepared;
    std::vector<QByteArray> toDeallocate;
    quint64 useClock = 0;
    quint64 nameCounter = 0;

    QHash<Oid, TableMeta> tables;
    QHash<QString, Oid> tableNames;

    SessionTraffic traffic;

    // The kept reads of the open scopes, by statement key and values.
    int keptReadsDepth = 0;
    std::unordered_map<QString, pg::Result> keptReads;
    void forgetReads() { keptReads.clear(); }
    // The key of a select with one row of values, or empty when the select is not to be kept.
    QString keptReadKey(const Statement& st, const pg::Row& values) const;

    // Forgets the connection and everything tied to it (no events).
    void dropConnection();
    // A broken connection: drops it, fires OnConnectionLost (when LocalFailover is on) and
    // AfterDisconnect, reconnects when the handler asks for it; returns the handler's answer.
    RetryMode connectionLost(ConnLostCause cause);
    EDatabaseError lostError(const QString& detail) const;

private:
    // The server-side name a statement runs under: the one it is kept prepared under, or a new
    // one to prepare it under now (empty for a statement that is not kept prepared).
    struct PreparedName {
        QByteArray name;
        bool needPrepare = false;
    };

    // One try: the statement sent in one pipeline and its results read.
    Attempt executeOnce(const Statement& st, const QString& key, const std::vector<Oid>& types,
                        const std::vector<pg::Row>& rows);
    // The prepared-statement cache: the name to run under, and once the server has answered,
    // the statement kept (dropping the least recently used beyond the limit) or its use noted.
    PreparedName preparedName(const Statement& st, const QString& key);
    void notePrepared(const QString& key, const PreparedName& name, const std::vector<Oid>& types,
                      bool prepareOk);
    // A statement that failed inside the transaction takes back its own work, and only that.
    Attempt undoFailedStatement(Attempt failed);
    void flushDeallocations();
};

// The key under which a session keeps a statement prepared: its text and declared types.
QString statementKey(const Statement& st);

}  // namespace ora::detail
