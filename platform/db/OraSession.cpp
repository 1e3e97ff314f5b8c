/*
 * Runs the session's statements on a PostgreSQL connection through libpq while giving the program
 * Oracle-like transactions. TOraSession's methods work on a shared SessionImpl, whose execute
 * loops over executeOnce; that sends one statement through a StatementPipeline and gets back an
 * Attempt: done, failed or lost. The flags inTxn, implicitTxn, beginPending and txnLost carry the
 * transaction's state between calls. BEGIN is held back until a statement or savepoint needs it.
 * Losing the connection under a program's own transaction sets txnLost, which refuses further
 * statements until Commit, Rollback or Disconnect clears it.
 */
#include "platform/db/OraSession.h"

#include "platform/db/internal/OraPg.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace ora {

namespace {

// Copied into a session's options by the TOraSession constructor, so a change reaches only
// sessions created afterwards.
bool gDefaultUnicodeEnvironment = false;

// Every connection talks to the study schema through the Oracle compatibility objects first, and
// reads and writes dates day first.
constexpr const char* kSessionOptions =
    "-c search_path=compat,oracle,pg_catalog,stdowner,public -c DateStyle=ISO,DMY";

constexpr const char* kTxnLostDetail =
    "the open transaction was lost with its connection; roll it back before the next statement";

// Statements kept prepared per connection; the least recently used one is dropped beyond this.
constexpr int kPreparedLimit = 256;
// Rows of an array execution sent before the results are read back, so that neither side's socket
// buffer fills up while the other waits.
constexpr size_t kPipelineChunk = 256;

QString resultField(const PGresult* r, int field)
{
    const char* v = r ? PQresultErrorField(r, field) : nullptr;
    return v ? QString::fromUtf8(v) : QString();
}

// A null connection counts as broken, so callers can pass conn.get() without testing it first.
bool connectionBroken(PGconn* c) { return !c || PQstatus(c) == CONNECTION_BAD; }

// Tells the session's observer what went to the server (nothing is copied without one).
void reportSent(TOraSession& owner, const QByteArray& sql, const std::vector<Oid>& types = {},
                const std::vector<pg::Row>& rows = {})
{
    if (!owner.OnStatementSent)
        return;
    SentStatement sent;
    sent.sql = sql;
    sent.types.assign(types.begin(), types.end());
    sent.rows = rows;
    owner.OnStatementSent(sent);
}

}  // namespace

namespace detail {

const TableMeta::Column* TableMeta::column(int attnum) const
{
    for (const auto& c : columns)
        if (c.attnum == attnum)
            return &c;
    return nullptr;
}

// Ignores case, since programs may write Oracle names in either case. Among columns that differ
// only in case, the first in the list wins. The pointer leads into this object's columns and is
// good only as long as they are.
const TableMeta::Column* TableMeta::column(const QString& n) const
{
    for (const auto& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Takes the server's primary message first, then the result's whole text, then the connection's
// last message, so a null result still gives a readable error. The SQLSTATE is kept apart from the
// text because execute chooses its retries by it.
EDatabaseError SessionImpl::errorOf(const PGresult* r) const
{
    QString msg = resultField(r, PG_DIAG_MESSAGE_PRIMARY);
    const QString detail = resultField(r, PG_DIAG_MESSAGE_DETAIL);
    if (msg.isEmpty()) {
        msg = r ? QString::fromUtf8(PQresultErrorMessage(r)).trimmed() : QString();
        if (msg.isEmpty() && conn)
            msg = QString::fromUtf8(PQerrorMessage(conn.get())).trimmed();
        if (msg.isEmpty())
            msg = QStringLiteral("unknown database error");
    }
    if (!detail.isEmpty())
        msg += QLatin1Char('\n') + detail;
    return EDatabaseError(msg, resultField(r, PG_DIAG_SQLSTATE));
}

EDatabaseError SessionImpl::lostError(const QString& detail) const
{
    QString msg = QString::fromUtf16(kLostConnectionText);
    if (!detail.isEmpty())
        msg += QLatin1Char('\n') + detail;
    return EDatabaseError::LostConnection(msg);
}

// Does not return: the handler is told first, then the error is thrown. Callers rely on this and
// go on to use values that are valid only when no error was raised, such as the identifier in
// Savepoint.
void SessionImpl::raise(const EDatabaseError& e)
{
    if (owner.OnError)
        owner.OnError(owner, e);
    throw e;
}

// The lost transaction is tested before connecting. Otherwise a new connection would take the rest
// of a transaction whose first half is gone, and a later commit would save only that half.
void SessionImpl::ensureConnected()
{
    if (txnLost)
        raise(lostError(QString::fromLatin1(kTxnLostDetail)));
    if (!conn)
        owner.Connect();
}

// With auto-commit off, the first statement opens a transaction by itself, as in Oracle. Only
// flags change here; executeOnce sends the BEGIN together with the statement.
void SessionImpl::beginImplicit()
{
    if (!autoCommit && !inTxn) {
        inTxn = true;
        implicitTxn = true;
        beginPending = true;
    }
}

// Clears what belongs to one server connection: its transaction flags and its prepared statement
// names, which a new connection would not know. txnLost stays as it is, because it has to outlive
// the connection.
void SessionImpl::dropConnection()
{
    forgetReads();
    conn.reset();
    inTxn = false;
    implicitTxn = false;
    beginPending = false;
    prepared.clear();
    toDeallocate.clear();
}

// Cleans up after a broken connection, asks the program what to do and reconnects unless the
// answer is Raise. The returned mode is the program's answer and not proof of success: a failed
// reconnect leaves conn null, so a caller must test conn as well.
RetryMode SessionImpl::connectionLost(ConnLostCause cause)
{
    // Read before dropConnection, which clears both flags. An implicit transaction does not count
    // as the program's own.
    const bool programTxnLost = inTxn && !implicitTxn;
    dropConnection();
    RetryMode mode = RetryMode::Raise;
    if (options.LocalFailover && owner.OnConnectionLost)
        mode = owner.OnConnectionLost(owner, cause);
    if (owner.AfterDisconnect)
        owner.AfterDisconnect(owner);
    if (mode != RetryMode::Raise) {
        try {
            owner.Connect();
        } catch (const EDatabaseError&) {
            // the caller raises the lost connection itself
        }
    }
    // Set only after the reconnect, because Connect refuses to run while txnLost is set.
    if (programTxnLost)
        txnLost = true;
    return mode;
}

// The declared types are part of the key because the same text prepared with other parameter types
// is another server statement. For the text "SELECT $1" with types 25 and 0 the key is that text,
// the separator character, then "25,0,".
QString statementKey(const Statement& st)
{
    QString key = st.sql;
    key.reserve(st.sql.size() + 1 + static_cast<qsizetype>(st.types.size()) * 5);
    key += QChar(0x1f);
    for (Oid t : st.types) {
        key += QString::number(t);
        key += QLatin1Char(',');
    }
    return key;
}

// Sends the queued DEALLOCATEs in one round trip. The list is emptied first, so a name is tried
// once. The caller must be outside a transaction, where a failing DEALLOCATE would abort the
// program's work.
void SessionImpl::flushDeallocations()
{
    QByteArray sql;
    for (const auto& n : toDeallocate)
        sql += "DEALLOCATE " + n + ";";
    toDeallocate.clear();
    ++traffic.roundTrips;
    pg::Result r(PQexec(conn.get(), sql.constData()));
    // A failure here costs nothing but a statement left on the server; a broken connection shows
    // itself in the statement that follows.
}

// The three factories keep the outcomes apart: done carries results, failed an error from a
// connection that still works, and lost only a text, since the connection and its transaction are
// gone.
Attempt Attempt::done(Outcome o)
{
    Attempt a;
    a.outcome = std::move(o);
    return a;
}

Attempt Attempt::failed(EDatabaseError e)
{
    Attempt a;
    a.kind = Kind::Failed;
    a.error = std::move(e);
    return a;
}

Attempt Attempt::lost(QString detail)
{
    Attempt a;
    a.kind = Kind::Lost;
    a.lostDetail = std::move(detail);
    return a;
}

namespace {

// One statement's round trip in libpq's pipeline mode: the commands around it, its preparation
// and one execution per row are sent without waiting, and their results are read back in order.
// The first error the server reports is kept; a broken connection ends the trip.
class StatementPipeline {
public:
    // The kind of each command sent. Results come back in sending order without naming their
    // command, so this record tells consume what it is reading.
    enum class Item { Begin, Savepoint, Prepare, Exec, Release };

    // The waits counter is the session's round-trip count, raised whenever the pipeline stops to
    // read results. Session, connection and counter must outlive the pipeline.
    StatementPipeline(const SessionImpl& session, PGconn* c, qint64& waits)
        : session_(session), c_(c), waits_(waits)
    {}

    // False when the connection cannot take a pipeline (lost, or failed with libpq's message).
    bool enter()
    {
        if (PQenterPipelineMode(c_))
            return true;
        if (connectionBroken(c_))
            noteLost();
        else
            error_ = EDatabaseError(QString::fromUtf8(PQerrorMessage(c_)).trimmed());
        return false;
    }

    // Each send is skipped once a send has failed; true while every send went out.
    bool command(const char* sql, Item item)
    {
        if (sendOk_ && PQsendQueryParams(c_, sql, 0, nullptr, nullptr, nullptr, nullptr, 0))
            items_.push_back(item);
        else
            sendOk_ = false;
        return sendOk_;
    }

    bool prepare(const QByteArray& name, const QByteArray& sql, const std::vector<Oid>& types)
    {
        const int n = static_cast<int>(types.size());
        if (sendOk_
            && PQsendPrepare(c_, name.constData(), sql.constData(), n, n ? types.data() : nullptr))
            items_.push_back(Item::Prepare);
        else
            sendOk_ = false;
        return sendOk_;
    }

    // One execution per row, the prepared statement Name or the text Sql. Every kPipelineChunk
    // rows the results so far are read back, so that neither side's buffer fills up while the
    // other waits. False when the connection broke.
    bool executions(const QByteArray& name, const QByteArray& sql, const std::vector<Oid>& types,
                    const std::vector<pg::Row>& rows)
    {
        const int n = static_cast<int>(types.size());
        // Holds pointers into the row's own byte arrays and is refilled for each row. That is
        // enough because libpq copies the values into its output buffer during the send call.
        std::vector<const char*> values(static_cast<size_t>(n));
        for (size_t i = 0; i < rows.size() && sendOk_ && !error_; ++i) {
            const pg::Row& row = rows[i];
            // A value the row does not have is sent as NULL, just like a null value, so a row
            // shorter than the type list is accepted.
            for (size_t k = 0; k < values.size(); ++k)
                values[k] = k < row.size() && row[k] ? row[k]->constData() : nullptr;
            const char* const* v = n ? values.data() : nullptr;
            const int sent =
                !name.isEmpty()
                    ? PQsendQueryPrepared(c_, name.constData(), n, v, nullptr, nullptr, 0)
                    : PQsendQueryParams(c_, sql.constData(), n, n ? types.data() : nullptr, v,
                                        nullptr, nullptr, 0);
            if (!sent) {
                sendOk_ = false;
                break;
            }
            items_.push_back(Item::Exec);
            // With 600 rows the results are read after rows 256 and 512, and finish reads the last
            // 88. With exactly 256 rows there is no stop here, because finish would read the same
            // results at once. An error found at such a stop ends the loop before more rows are
            // sent.
            if ((i + 1) % kPipelineChunk == 0 && i + 1 < rows.size()) {
                ++waits_;
                if (!PQsendFlushRequest(c_) || PQflush(c_) != 0 || !consume()) {
                    if (!lost_ && connectionBroken(c_))
                        noteLost();
                    if (lost_)
                        return false;
                    // The connection is alive but the send went wrong. Clearing the flag skips the
                    // remaining sends and makes finish report the trip as lost.
                    sendOk_ = false;
                }
            }
        }
        return true;
    }

    // Sends the sync, reads every result and leaves pipeline mode. False when the connection
    // broke; a send that failed on a live connection leaves it out of step, which counts as
    // broken too.
    bool finish()
    {
        // A single sync closes the trip. Outside a transaction block the server treats everything
        // up to the sync as one implicit transaction, so an array execution that fails at one row
        // keeps none of the rows before it.
        if (!sendOk_ || !PQpipelineSync(c_)) {
            noteLost();
            return false;
        }
        ++waits_;
        if (!consume())
            return false;
        // The sync has a result of its own, without the null that ends a command's results. It
        // must be read before libpq agrees to leave pipeline mode.
        pg::Result sync(PQgetResult(c_));
        if ((!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC) && connectionBroken(c_)) {
            noteLost();
            return false;
        }
        PQexitPipelineMode(c_);
        return true;
    }

    // What the trip came to (after finish, or after a step that returned false).
    Attempt result()
    {
        // A lost connection outranks a server error: with the transaction gone, the caller must
        // not try to roll back to a savepoint.
        if (lost_)
            return Attempt::lost(*lost_);
        if (error_)
            return Attempt::failed(*error_);
        return Attempt::done(std::move(outcome_));
    }

    // These three tell which of the surrounding commands took effect even when the statement
    // itself failed. executeOnce uses them to set beginPending, to decide on the savepoint
    // rollback and to record the prepared name.
    bool beginOk() const { return beginOk_; }
    bool savepointOk() const { return savepointOk_; }
    bool prepareOk() const { return prepareOk_; }

private:
    void noteLost() { lost_ = QString::fromUtf8(PQerrorMessage(c_)).trimmed(); }

    // Reads the results of the items sent so far. False when the connection broke.
    bool consume()
    {
        // readPos_ lives on between calls, so a call continues after the last item read at the
        // previous chunk and stops at the last one sent.
        while (readPos_ < items_.size()) {
            const Item item = items_[readPos_];
            pg::Result r(PQgetResult(c_));
            if (!r) {
                if (connectionBroken(c_)) {
                    noteLost();
                    return false;
                }
                // no result for a command: the connection is out of step
                if (!error_)
                    error_ = EDatabaseError(QStringLiteral("unexpected end of results"));
                ++readPos_;
                continue;
            }
            const ExecStatusType status = PQresultStatus(r.get());
            // After an error the server skips the commands up to the sync, and libpq reports them
            // as aborted. Such a status is neither ok nor a fatal error, so those items leave
            // their flags false and the first error stays in place.
            const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
            if (status == PGRES_FATAL_ERROR && connectionBroken(c_)) {
                lost_ = session_.errorOf(r.get()).message();
                return false;
            }
            if (status == PGRES_FATAL_ERROR && !error_) {
                // These codes count as a lost connection even while the socket still looks open,
                // so the caller goes the reconnect way instead of reporting an ordinary statement
                // error.
                const QString state = resultField(r.get(), PG_DIAG_SQLSTATE);
                // the server ended the session on purpose (terminated, shutting down)
                if (state.startsWith(QLatin1String("57P"))
                    || state.startsWith(QLatin1String("08"))) {
                    lost_ = session_.errorOf(r.get()).message();
                    return false;
                }
                error_ = session_.errorOf(r.get());
            }
            switch (item) {
            case Item::Begin:
                beginOk_ = ok;
                break;
            case Item::Savepoint:
                savepointOk_ = ok;
                break;
            case Item::Prepare:
                prepareOk_ = ok;
                break;
            case Item::Exec:
                if (ok) {
                    // Counts add up over the rows of an array execution: three rows changing 2, 0
                    // and 1 records give 3. Commands without a count return an empty string and
                    // add nothing.
                    const char* n = PQcmdTuples(r.get());
                    if (n && *n)
                        outcome_.rowsAffected += QByteArray(n).toLongLong();
                    outcome_.results.push_back(std::move(r));
                }
                break;
            case Item::Release:
                break;
            }
            // each command's results end with a null
            pg::Result tail(PQgetResult(c_));
            while (tail)
                tail.reset(PQgetResult(c_));
            ++readPos_;
        }
        return true;
    }

    const SessionImpl& session_;
    PGconn* c_;
    qint64& waits_;
    // One entry per command sent, in sending order. Entries before readPos_ have had their results
    // read.
    std::vector<Item> items_;
    size_t readPos_ = 0;
    bool sendOk_ = true;
    bool beginOk_ = false;
    bool savepointOk_ = false;
    bool prepareOk_ = false;
    Outcome outcome_;
    std::optional<EDatabaseError> error_;
    std::optional<QString> lost_;
};

}  // namespace

// Gives the server-side name to run under and whether it must be prepared first. An empty name
// means the statement is sent as plain text. The counter only rises, so a name that failed to
// prepare or awaits deallocation is not used again.
SessionImpl::PreparedName SessionImpl::preparedName(const Statement& st, const QString& key)
{
    if (!st.prepare)
        return {};
    const auto it = prepared.constFind(key);
    if (it != prepared.constEnd())
        return {it->name, false};
    return {"ora_" + QByteArray::number(++nameCounter), true};
}

// Records a name only when the server confirmed the preparation. This holds even if the execution
// then failed, because PostgreSQL keeps prepared statements through a rollback.
void SessionImpl::notePrepared(const QString& key, const PreparedName& name,
                               const std::vector<Oid>& types, bool prepareOk)
{
    if (name.name.isEmpty())
        return;
    if (!name.needPrepare) {
        auto it = prepared.find(key);
        if (it != prepared.end())
            it->lastUse = ++useClock;
        return;
    }
    if (!prepareOk)
        return;
    prepared.insert(key, Prepared{name.name, types, ++useClock});
    // Inserting entry 257 pushes out the one with the smallest lastUse. The new entry has just
    // taken the highest clock value, so it cannot be the one removed. The name is only queued
    // here, and executeOnce deallocates it once no transaction is open.
    if (prepared.size() > kPreparedLimit) {
        auto oldest = prepared.begin();
        for (auto it = prepared.begin(); it != prepared.end(); ++it)
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        toDeallocate.push_back(oldest->name);
        prepared.erase(oldest);
    }
}

// Rolls back to the savepoint so that earlier work in the transaction survives the failed
// statement. ROLLBACK TO leaves the savepoint itself in place, so it is released too; otherwise
// one would pile up with every failure. If the connection breaks here, the failure turns into a
// loss.
Attempt SessionImpl::undoFailedStatement(Attempt failed)
{
    ++traffic.roundTrips;
    pg::Result r(PQexec(conn.get(), "ROLLBACK TO SAVEPOINT ora_stmt; RELEASE SAVEPOINT ora_stmt"));
    if (connectionBroken(conn.get()))
        return Attempt::lost(QString::fromUtf8(PQerrorMessage(conn.get())).trimmed());
    return failed;
}

// One try, without retries or raising: send, read, then bring the session's flags and the prepared
// list in line with what the server did. A repeat by execute passes through here again, so the
// traffic counts and the OnStatement event include each try.
Attempt SessionImpl::executeOnce(const Statement& st, const QString& key,
                                 const std::vector<Oid>& types, const std::vector<pg::Row>& rows)
{
    if (!inTxn && !toDeallocate.empty())
        flushDeallocations();
    PGconn* c = conn.get();
    if (connectionBroken(c))
        return Attempt::lost({});

    const PreparedName name = preparedName(st, key);
    // The text is needed only to prepare the statement or to send it unprepared. For a name the
    // server already knows it stays empty and the conversion is saved.
    const QByteArray sql = name.needPrepare || !st.prepare ? st.sql.toUtf8() : QByteArray();
    // Inside a transaction a failing statement must undo only itself, unless its caller ends the
    // transaction when it fails.
    const bool savepoint = inTxn && st.savepoint;

    traffic.statements += static_cast<qint64>(rows.size());
    if (owner.OnStatement) {
        for (const pg::Row& row : rows) {
            QStringList values;
            for (const auto& v : row)
                values.append(v ? QString::fromUtf8(*v) : QString());
            owner.OnStatement(st.sql, values);
        }
    }
    StatementPipeline pipe(*this, c, traffic.roundTrips);
    if (!pipe.enter())
        return pipe.result();
    // The held-back BEGIN travels in the same pipeline as the statement and so costs no round
    // trip. It must come before the savepoint, which the server accepts only inside a transaction
    // block.
    if (inTxn && beginPending)
        pipe.command("BEGIN", StatementPipeline::Item::Begin);
    if (savepoint)
        pipe.command("SAVEPOINT ora_stmt", StatementPipeline::Item::Savepoint);
    if (name.needPrepare)
        pipe.prepare(name.name, sql, types);
    if (!pipe.executions(name.name, sql, types, rows))
        return pipe.result();
    if (savepoint)
        pipe.command("RELEASE SAVEPOINT ora_stmt", StatementPipeline::Item::Release);
    const bool finished = pipe.finish();
    // Tested whether or not the statement succeeded: once the server has accepted BEGIN, a second
    // one must not be sent with the next statement.
    if (pipe.beginOk()) {
        beginPending = false;
        reportSent(owner, "BEGIN");
    }
    Attempt attempt = pipe.result();
    if (!finished)
        return attempt;
    if (attempt.kind == Attempt::Kind::Done && owner.OnStatementSent)
        reportSent(owner, st.sql.toUtf8(), types, rows);

    notePrepared(key, name, types, pipe.prepareOk());
    if (attempt.kind == Attempt::Kind::Failed) {
        // If the savepoint was never set there is nothing to return to, and the rollback would
        // itself fail. The kind is tested again afterwards because the undo may have found the
        // connection lost.
        if (savepoint && pipe.savepointOk())
            attempt = undoFailedStatement(std::move(attempt));
        if (attempt.kind == Attempt::Kind::Failed)
            attempt.outcome = Outcome{};
    }
    return attempt;
}

// Repeats executeOnce until it succeeds or the error has no remedy. It repeats for three reasons:
// a reconnect the program asked for, a parameter without a type, and a stale cached plan. The
// first and last are allowed once per call, and each repeat for a type fills one that was 0, so
// the loop ends.
Outcome SessionImpl::execute(const Statement& st, const std::vector<pg::Row>& rowsIn,
                             const ExecOptions& opt)
{
    // One row without values, so a call that passes no rows still runs the statement once.
    static const std::vector<pg::Row> kOneRow(1);
    const auto& rows = rowsIn.empty() ? kOneRow : rowsIn;
    std::vector<Oid> types = st.types;
    bool reexecuted = false;
    bool replanned = false;
    static const QRegularExpression undetermined(
        QStringLiteral("could not determine data type of parameter \\$(\\d+)"));
    const QString key = !st.prepare ? QString() : st.key.isEmpty() ? statementKey(st) : st.key;
    if (!opt.keptRead)
        forgetReads();

    for (;;) {
        ensureConnected();
        beginImplicit();
        // Taken before the attempt, because connectionLost clears inTxn. beginImplicit has already
        // run, so with auto-commit off this is true for the first statement as well.
        const bool wasInTxn = inTxn;
        Attempt attempt = executeOnce(st, key, types, rows);
        if (attempt.kind == Attempt::Kind::Done)
            return std::move(attempt.outcome);
        if (attempt.kind == Attempt::Kind::Lost) {
            const RetryMode mode = connectionLost(opt.cause);
            // Repeated only when the statement stood alone. Inside a transaction the earlier
            // statements vanished with the connection, and running just this one again would save
            // part of the work.
            if (mode == RetryMode::ReconnectExecute && !wasInTxn && !reexecuted && conn) {
                reexecuted = true;
                continue;
            }
            raise(lostError(attempt.lostDetail));
        }
        const std::optional<EDatabaseError>& error = attempt.error;
        // Without its savepoint the failure left the transaction aborted: nothing can be tried
        // again in it.
        if (wasInTxn && !st.savepoint)
            raise(*error);
        // A bind whose type nothing in the statement decides (":X is null", a bare select list
        // item): give it the type of its value and prepare again.
        if (error->sqlState() == QLatin1String("42P18")) {
            // If the server names parameter $2 and the types are 23 and 0, k is 2 and index 1
            // holds 0, so it takes the fallback type or, without one, text. A parameter that
            // already has a type is not changed, and the error is raised.
            const auto m = undetermined.match(error->message());
            const int k = m.hasMatch() ? m.captured(1).toInt() : 0;
            if (k >= 1 && k <= static_cast<int>(types.size())
                && types[static_cast<size_t>(k - 1)] == 0) {
                const auto idx = static_cast<size_t>(k - 1);
                const Oid fb = idx < st.fallback.size() ? st.fallback[idx] : 0;
                // Prepared again under the same key: the key keeps the declared types.
                types[idx] = fb ? fb : pg::kText;
                continue;
            }
        }
        // A table changed under a prepared statement: prepare it anew, once.
        if (error->sqlState() == QLatin1String("0A000") && !replanned
            && error->message().contains(
                QLatin1String("cached plan must not change result type"))) {
            replanned = true;
            // Erasing the entry makes preparedName hand out a fresh name on the next pass. The old
            // name waits in toDeallocate, since the session may be inside a transaction now.
            auto it = prepared.find(key);
            if (it != prepared.end()) {
                toDeallocate.push_back(it->name);
                prepared.erase(it);
            }
            continue;
        }
        raise(*error);
    }
}

// An empty key means the result must not be kept: either no BeginKeptReads is in force or the
// statement does more than read.
QString SessionImpl::keptReadKey(const Statement& st, const pg::Row& values) const
{
    if (keptReadsDepth <= 0)
        return {};
    // Locking rows and drawing numbers are work, not reads.
    static const QRegularExpression work(
        QStringLiteral("\\bfor\\s+update\\b|nextval|currval|setval"),
        QRegularExpression::CaseInsensitiveOption);
    if (st.sql.contains(work))
        return {};
    QString key = st.key.isEmpty() ? statementKey(st) : st.key;
    // The separator marks each value and "=" marks one that is not null, which keeps null and the
    // empty string apart. The values 7, null and empty add separator, "=7", separator, separator,
    // "=".
    for (const auto& v : values) {
        key += QChar(0x1e);
        if (v)
            key += QChar(u'=') + QString::fromUtf8(*v);
    }
    return key;
}

// For the session's own commands, sent as plain text that may hold several statements. It sets no
// savepoint around them, so a failure inside a transaction leaves that transaction aborted and the
// caller has to deal with it. On return the command has succeeded; otherwise an error was raised.
void SessionImpl::command(const QByteArray& sql, ConnLostCause cause)
{
    forgetReads();
    ensureConnected();
    ++traffic.roundTrips;
    pg::Result r(PQexec(conn.get(), sql.constData()));
    const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
        reportSent(owner, sql);
        return;
    }
    if (connectionBroken(conn.get())) {
        const QString detail = r ? errorOf(r.get()).message()
                                 : QString::fromUtf8(PQerrorMessage(conn.get())).trimmed();
        connectionLost(cause);
        raise(lostError(detail));
    }
    raise(errorOf(r.get()));
}

// Commits the work so far but keeps inTxn set, so the program still sees an open transaction. If
// BEGIN is still pending, nothing reached the server and nothing is sent.
void SessionImpl::commitInner()
{
    forgetReads();
    if (!inTxn)
        return;
    if (!beginPending) {
        ensureConnected();
        ++traffic.roundTrips;
        pg::Result r(PQexec(conn.get(), "COMMIT"));
        reportSent(owner, "COMMIT");
        const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (st != PGRES_COMMAND_OK) {
            if (connectionBroken(conn.get())) {
                const QString detail = r ? errorOf(r.get()).message() : QString();
                connectionLost(ConnLostCause::Commit);
                raise(lostError(detail));
            }
            // The server answered, so a failed COMMIT has ended the transaction there. The flags
            // must say so before the error is raised.
            inTxn = implicitTxn = beginPending = false;
            raise(errorOf(r.get()));
        }
    }
    // The transaction goes on: the next statement opens its successor.
    beginPending = true;
}

// Reads a table's columns and primary key from the catalog once and then answers from the cache.
// The reference leads into that cache, so do not hold it across reloadTable or a new Connect. An
// oid without a catalog row gives an entry with no columns.
const TableMeta& SessionImpl::tableByOid(Oid oid)
{
    auto it = tables.find(oid);
    if (it != tables.end())
        return it.value();
    Statement st;
    st.sql = QStringLiteral(
        "SELECT n.nspname, c.relname, a.attnum, a.attname, a.atttypid,"
        " COALESCE(a.attnum = ANY (i.indkey), false)"
        " FROM pg_catalog.pg_class c"
        " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
        " JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped"
        " LEFT JOIN pg_catalog.pg_index i ON i.indrelid = c.oid AND i.indisprimary"
        " WHERE c.oid = $1 ORDER BY a.attnum");
    st.types = {pg::kOid};
    Outcome o = execute(st, {pg::Row{QByteArray::number(oid)}}, ExecOptions{});
    TableMeta meta;
    meta.oid = oid;
    PGresult* r = o.results.at(0).get();
    for (int i = 0; i < PQntuples(r); ++i) {
        meta.schema = QString::fromUtf8(PQgetvalue(r, i, 0));
        meta.name = QString::fromUtf8(PQgetvalue(r, i, 1));
        const int attnum = QByteArray(PQgetvalue(r, i, 2)).toInt();
        meta.columns.push_back({attnum, QString::fromUtf8(PQgetvalue(r, i, 3)),
                                static_cast<Oid>(QByteArray(PQgetvalue(r, i, 4)).toUInt())});
        // Results arrive as text, where a true boolean is "t". Rows come in attnum order, so
        // primaryKey lists the key columns in table order, which can differ from their order in
        // the index.
        if (PQgetvalue(r, i, 5)[0] == 't')
            meta.primaryKey.push_back(attnum);
    }
    return tables.insert(oid, std::move(meta)).value();
}

// The entry has to go first, or tableByOid would return the old description. References to it end
// here.
const TableMeta& SessionImpl::reloadTable(Oid oid)
{
    tables.remove(oid);
    return tableByOid(oid);
}

// Gives null for a name the server cannot resolve. Such misses are not remembered, so a table
// created later is found on the next call.
const TableMeta* SessionImpl::tableByName(const QString& name)
{
    // Oracle names are case-insensitive unless quoted; PostgreSQL keeps unquoted names in lower case.
    const QString pgName = name.contains(QLatin1Char('"')) ? name : name.toLower();
    auto it = tableNames.find(pgName);
    Oid oid = 0;
    if (it != tableNames.end()) {
        oid = it.value();
    } else {
        Statement st;
        st.sql = QStringLiteral("SELECT pg_catalog.to_regclass($1)::oid");
        st.types = {pg::kText};
        Outcome o = execute(st, {pg::Row{pgName.toUtf8()}}, ExecOptions{});
        PGresult* r = o.results.at(0).get();
        if (PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
            oid = static_cast<Oid>(QByteArray(PQgetvalue(r, 0, 0)).toUInt());
        if (oid)
            tableNames.insert(pgName, oid);
    }
    return oid ? &tableByOid(oid) : nullptr;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------

TOraSession::TOraSession() : impl_(std::make_shared<detail::SessionImpl>(*this))
{
    impl_->options.UnicodeEnvironment = gDefaultUnicodeEnvironment;
}

TOraSession::~TOraSession()
{
    // Closing the connection rolls back whatever is open; no events from a dying session.
    impl_->dropConnection();
}

const QString& TOraSession::Username() const { return impl_->username; }
void TOraSession::SetUsername(const QString& u) { impl_->username = u; }
const QString& TOraSession::Password() const { return impl_->password; }
void TOraSession::SetPassword(const QString& p) { impl_->password = p; }
const QString& TOraSession::Server() const { return impl_->server; }
void TOraSession::SetServer(const QString& s) { impl_->server = s; }

// Taken from the live connection rather than from Username. Connect logs in with the lower-case
// name, and upper case here gives back the Oracle form.
QString TOraSession::ConnectedUser() const
{
    if (!impl_->conn)
        return {};
    return QString::fromUtf8(PQuser(impl_->conn.get())).toUpper();
}

int TOraSession::ServerProcessId() const
{
    return impl_->conn ? PQbackendPID(impl_->conn.get()) : 0;
}

SessionOptions& TOraSession::Options() { return impl_->options; }
const SessionOptions& TOraSession::Options() const { return impl_->options; }
bool TOraSession::Debug() const { return impl_->debug; }
void TOraSession::SetDebug(bool d) { impl_->debug = d; }
bool TOraSession::LoginPrompt() const { return impl_->loginPrompt; }
void TOraSession::SetLoginPrompt(bool p) { impl_->loginPrompt = p; }
bool TOraSession::DefaultUnicodeEnvironment() { return gDefaultUnicodeEnvironment; }
void TOraSession::SetDefaultUnicodeEnvironment(bool u) { gDefaultUnicodeEnvironment = u; }

// Does nothing when already connected. The new connection is built completely before it replaces
// any state, so a failed login leaves the session as it was.
void TOraSession::Connect()
{
    auto& d = *impl_;
    if (d.conn)
        return;
    if (d.txnLost)
        d.raise(d.lostError(QString::fromLatin1(kTxnLostDetail)));
    if (BeforeConnect)
        BeforeConnect(*this);

    const QByteArray service = d.server.toUtf8();
    // PostgreSQL folds unquoted role names to lower case, so an Oracle-style user name is lowered
    // to match.
    const QByteArray user = d.username.toLower().toUtf8();
    const QByteArray password = d.password.toUtf8();
    // Keywords and values pair up by position and both end with a null; a new entry must go into
    // both at the same place. The client encoding has to stay UTF8, because results and messages
    // are decoded as such.
    const char* keywords[] = {"service",          "user", "password", "options", "client_encoding",
                              "application_name", nullptr};
    const char* values[] = {service.constData(),
                            user.constData(),
                            password.constData(),
                            kSessionOptions,
                            "UTF8",
                            "lumo",
                            nullptr};
    pg::Conn c(PQconnectdbParams(keywords, values, 0));
    if (!c || PQstatus(c.get()) != CONNECTION_OK) {
        QString msg = c ? QString::fromUtf8(PQerrorMessage(c.get())).trimmed()
                        : QStringLiteral("out of memory");
        d.raise(EDatabaseError(msg, QStringLiteral("08001")));
    }
    // libpq prints server notices to stderr by default; this empty handler drops them.
    PQsetNoticeProcessor(
        c.get(), [](void*, const char*) {}, nullptr);
    d.dropConnection();
    // Oids belong to one database, and the new connection may lead to another.
    d.tables.clear();
    d.tableNames.clear();
    d.conn = std::move(c);
    // The connection is already in place, so the handler can run statements on this session. If it
    // throws, the connection is dropped, so a session is not left connected with its setup half
    // done.
    if (AfterConnect) {
        try {
            AfterConnect(*this);
        } catch (...) {
            d.dropConnection();
            throw;
        }
    }
}

// Sends no COMMIT: the server rolls back an open transaction when the connection closes. txnLost
// is cleared even without a connection, so a program can disconnect and start afresh after a loss.
void TOraSession::Disconnect()
{
    auto& d = *impl_;
    d.txnLost = false;
    if (!d.conn)
        return;
    d.dropConnection();
    if (AfterDisconnect)
        AfterDisconnect(*this);
}

bool TOraSession::Connected() const { return impl_->conn != nullptr; }

void TOraSession::SetConnected(bool c)
{
    if (c)
        Connect();
    else
        Disconnect();
}

bool TOraSession::AutoCommit() const { return impl_->autoCommit; }
void TOraSession::SetAutoCommit(bool a) { impl_->autoCommit = a; }

// Inside an implicit transaction this sends nothing and only makes it the program's own. From then
// on a lost connection sets txnLost, and a second call is an error.
void TOraSession::StartTransaction()
{
    auto& d = *impl_;
    d.ensureConnected();
    if (d.inTxn) {
        if (d.implicitTxn) {
            d.implicitTxn =
                false;  // the work since the last commit joins the program's transaction
            return;
        }
        d.raise(EDatabaseError(QStringLiteral("Transaction is already active")));
    }
    d.inTxn = true;
    d.beginPending = true;  // sent with the first statement: no round trip of its own
}

// After a lost transaction this raises an error rather than let the program believe its work was
// saved. The flag is cleared before that, so the session can be used again.
void TOraSession::Commit()
{
    auto& d = *impl_;
    d.forgetReads();
    if (d.txnLost) {
        d.txnLost = false;
        d.raise(d.lostError(QString::fromLatin1(kTxnLostDetail)));
    }
    if (!d.inTxn)
        return;
    // No statement has followed the start or the last inner commit, so the server has no
    // transaction to end and only the flags are reset.
    if (d.beginPending) {
        d.inTxn = d.implicitTxn = d.beginPending = false;
        return;
    }
    ++d.traffic.roundTrips;
    pg::Result r(PQexec(d.conn.get(), "COMMIT"));
    reportSent(*this, "COMMIT");
    const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK) {
        // If the connection breaks here, the client cannot know whether the COMMIT took effect.
        // The flags are still set at this point, so connectionLost can see whether the transaction
        // was the program's own.
        if (connectionBroken(d.conn.get())) {
            const QString detail = r ? d.errorOf(r.get()).message() : QString();
            d.connectionLost(ConnLostCause::Commit);
            d.raise(d.lostError(detail));
        }
        d.inTxn = d.implicitTxn = d.beginPending = false;
        d.raise(d.errorOf(r.get()));
    }
    d.inTxn = d.implicitTxn = d.beginPending = false;
    // COMMIT of a transaction that an error left aborted rolls it back instead: report it.
    if (qstrcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0)
        d.raise(EDatabaseError(QStringLiteral("ORA-02091: transaction rolled back"),
                               QStringLiteral("40000")));
}

// Also the normal way out after a lost transaction: it clears txnLost without an error, since the
// server has already undone that work.
void TOraSession::Rollback()
{
    auto& d = *impl_;
    d.forgetReads();
    d.txnLost = false;
    if (!d.inTxn)
        return;
    if (d.beginPending) {
        d.inTxn = d.implicitTxn = d.beginPending = false;
        return;
    }
    ++d.traffic.roundTrips;
    pg::Result r(PQexec(d.conn.get(), "ROLLBACK"));
    reportSent(*this, "ROLLBACK");
    const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    // Cleared before the connection is examined. connectionLost then sees no open transaction and
    // does not set txnLost: losing the connection has the effect the rollback asked for.
    d.inTxn = d.implicitTxn = d.beginPending = false;
    if (st != PGRES_COMMAND_OK) {
        if (connectionBroken(d.conn.get())) {
            const QString detail = r ? d.errorOf(r.get()).message() : QString();
            d.connectionLost(ConnLostCause::Rollback);
            d.raise(d.lostError(detail));
        }
        d.raise(d.errorOf(r.get()));
    }
}

bool TOraSession::InTransaction() const { return impl_->inTxn; }

const SessionTraffic& TOraSession::Traffic() const { return impl_->traffic; }

void TOraSession::BeginKeptReads() { ++impl_->keptReadsDepth; }

// Calls nest, and what was kept is dropped when the outermost one ends. A call without a matching
// begin has no effect, because the depth does not go below zero.
void TOraSession::EndKeptReads()
{
    auto& d = *impl_;
    if (d.keptReadsDepth > 0 && --d.keptReadsDepth == 0)
        d.forgetReads();
}

namespace {

// The name as the server is given it, or nothing when it is not a savepoint name of the program.
std::optional<QByteArray> savepointIdent(const QString& name)
{
    // The name becomes part of the SQL text, so only a letter followed by up to 29 letters, digits
    // or underscores is accepted. The prefix "ora_" is refused in either case, because the layer's
    // own savepoint ora_stmt would clash with it: "Step1" becomes "step1", while "ORA_x" is turned
    // down.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,29}$"));
    if (!re.match(name).hasMatch() || name.startsWith(QLatin1String("ora_"), Qt::CaseInsensitive))
        return std::nullopt;
    return name.toLower().toLatin1();
}

}  // namespace

void TOraSession::Savepoint(const QString& name)
{
    auto& d = *impl_;
    const auto ident = savepointIdent(name);
    if (!ident)
        d.raise(EDatabaseError(QStringLiteral("ORA-00911: invalid savepoint name %1").arg(name)));
    if (!d.inTxn)
        d.raise(EDatabaseError(
            QStringLiteral("A savepoint needs an open transaction (savepoint %1)").arg(name)));
    // A pending BEGIN goes out in the same round trip. The flag is cleared only after command
    // returns, so if it raises, BEGIN still counts as not sent.
    d.command((d.beginPending ? "BEGIN; SAVEPOINT " : "SAVEPOINT ") + *ident,
              ConnLostCause::Execute);
    d.beginPending = false;
}

// The program's savepoint survives a successful call and can be returned to again. With BEGIN
// still pending the server holds no savepoint at all, so the call is refused without asking it.
void TOraSession::RollbackToSavepoint(const QString& name)
{
    auto& d = *impl_;
    const auto ident = savepointIdent(name);
    if (!ident)
        d.raise(EDatabaseError(QStringLiteral("ORA-00911: invalid savepoint name %1").arg(name)));
    if (!d.inTxn || d.beginPending)
        d.raise(EDatabaseError(
            QStringLiteral(
                "ORA-01086: savepoint %1 never established in this session or is invalid")
                .arg(name)));
    // A savepoint the server does not know would leave the transaction aborted: the attempt runs
    // inside a savepoint of the layer's own, which a successful return discards with the rest.
    d.command("SAVEPOINT ora_stmt", ConnLostCause::Rollback);
    try {
        d.command("ROLLBACK TO SAVEPOINT " + *ident, ConnLostCause::Rollback);
    } catch (const EDatabaseError&) {
        // The failure may have been a lost connection, in which case there may be nothing left to
        // repair. Otherwise returning to ora_stmt lifts the aborted state, and the program's
        // earlier work stays usable.
        if (d.conn) {
            try {
                d.command("ROLLBACK TO SAVEPOINT ora_stmt; RELEASE SAVEPOINT ora_stmt",
                          ConnLostCause::Rollback);
            } catch (const EDatabaseError&) {
                // the first error is the one to report
            }
        }
        throw;
    }
}

}  // namespace ora
