/*
 * Runs one SQL text against a session and keeps the rows of a select in memory as a navigable,
 * editable dataset. Open and both Execute forms meet in run, which hands transaction statements to
 * the session, blocks to runBlock and other statements to the session's execute, with values taken
 * from the parameters. A select's result passes through opened and loadResult, which copy it into
 * rows_ and set up the fields. Navigation moves cur_ over rows_ after settling a pending edit;
 * Post and Delete write the current row to its table through writeBack. Database work needs the
 * session to be alive.
 */
#include "platform/db/OraQuery.h"

#include "platform/db/OraSession.h"
#include "platform/db/OraValue.h"
#include "platform/db/internal/OraCodec.h"
#include "platform/db/internal/OraPg.h"
#include "platform/db/internal/OraSqlText.h"

#include <QRegularExpression>

#include <algorithm>

namespace ora {

namespace {

[[noreturn]] void fail(const QString& msg) { throw EDatabaseError(msg); }

// A whole statement that is only COMMIT or ROLLBACK, or only sets or returns to a savepoint, goes to
// the session, so that its view of the transaction stays true (and a savepoint is not taken back
// with the savepoint the session puts around each statement).
enum class TxnWord { None, Commit, Rollback, Savepoint, RollbackToSavepoint };

struct TxnStatement {
    TxnWord word = TxnWord::None;
    QString savepoint;
};

// The patterns must match the whole text, so a statement with anything more gives None and takes
// the normal path. The savepoint name is matched lazily, which leaves a closing semicolon out:
// "savepoint sp1;" yields sp1.
TxnStatement transactionWord(const QString& text)
{
    static const QRegularExpression end(
        QStringLiteral("^\\s*(commit|rollback)(\\s+work)?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression savepoint(
        QStringLiteral("^\\s*savepoint\\s+(\\S+?)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression back(
        QStringLiteral("^\\s*rollback(\\s+work)?\\s+to(\\s+savepoint)?\\s+(\\S+?)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    if (const auto m = end.match(text); m.hasMatch())
        return {m.captured(1).compare(QLatin1String("commit"), Qt::CaseInsensitive) == 0
                    ? TxnWord::Commit
                    : TxnWord::Rollback,
                {}};
    if (const auto m = savepoint.match(text); m.hasMatch())
        return {TxnWord::Savepoint, m.captured(1)};
    if (const auto m = back.match(text); m.hasMatch())
        return {TxnWord::RollbackToSavepoint, m.captured(3)};
    return {};
}

// Inner quotes are doubled, so the name stays one identifier whatever characters it holds.
QString quoteIdent(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// The field name Oracle would report: PostgreSQL folds unquoted names to lower case, Oracle to upper
// case; a quoted mixed-case alias keeps its case.
QString oracleFieldName(const QString& pgName)
{
    // One upper case letter shows that the name was quoted, since unquoted names arrive in lower
    // case: emp_id becomes EMP_ID, while Total stays Total.
    for (QChar c : pgName)
        if (c.isUpper())
            return pgName;
    return pgName.toUpper();
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    // Two nulls count as equal and a null differs from any value, so writeBack sees setting or
    // clearing a field as a change.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

// Statement parameters from the query's parameters, by bind name.
struct Binds {
    detail::Statement statement;
    // Borrowed from the query's parameter list; a pointer must not be used after its parameter is
    // removed.
    std::vector<const TOraParam*> params;
};

// The types and fallback lists are filled in step with params, and rowValues later walks params in
// the same order, so position i means the same bind in all of them. A bind without a parameter
// throws before anything is sent.
Binds bindParams(TOraParams& params, const QString& sql, const QStringList& names, bool prepare)
{
    Binds b;
    b.statement.sql = sql;
    b.statement.prepare = prepare;
    for (const QString& n : names) {
        const TOraParam* p = params.FindParam(n);
        if (!p)
            fail(QStringLiteral("ORA-01008: not all variables bound (%1)").arg(n));
        const DataType t = detail::effectiveType(p->GetDataType(), p->Value());
        b.statement.types.push_back(detail::declaredOid(t, p->IsTable()));
        b.statement.fallback.push_back(detail::fallbackOid(t, p->IsTable()));
        b.params.push_back(p);
    }
    return b;
}

// The values of one row (row < 0: the scalar values).
pg::Row rowValues(const std::vector<const TOraParam*>& params, int row)
{
    pg::Row r;
    r.reserve(params.size());
    for (const TOraParam* p : params) {
        // A PL/SQL table goes as one array whatever the row is. Otherwise a parameter with items
        // gives the item of this row, and one without items repeats its scalar for each row.
        if (p->IsTable()) {
            r.push_back(detail::encodeArray(p->Items(), p->GetDataType()));
        } else if (row >= 0 && p->Length() > 0) {
            // ItemValue gives null past the end, so a parameter with fewer items than rows binds
            // NULL in the remaining ones.
            const QVariant v = p->ItemValue(row);
            r.push_back(detail::encodeValue(v, detail::effectiveType(p->GetDataType(), v)));
        } else {
            r.push_back(detail::encodeValue(p->Value(), p->GetDataType()));
        }
    }
    return r;
}

// Puts a result column into a parameter (an item of it for array rows).
void assignOut(TOraParam& p, const PGresult* r, int rowIndex, int col, int item)
{
    const bool null = PQgetisnull(r, rowIndex, col);
    const char* text = PQgetvalue(r, rowIndex, col);
    const int len = PQgetlength(r, rowIndex, col);
    DataType t = p.GetDataType();
    // An undeclared parameter is decoded by the type of the result column.
    if (t == DataType::Unknown)
        t = detail::columnType(PQftype(r, col), PQfmod(r, col), false).type;
    // A table takes the whole array at once, so item plays no part; a NULL array leaves it without
    // items.
    if (p.IsTable()) {
        p.SetItems(null ? std::vector<QVariant>{} : detail::decodeArray(text, t));
        return;
    }
    QVariant v;
    // Zero-length text stays null, the same rule that loadResult and writeBack apply.
    if (!null && !((t == DataType::String || t == DataType::Clob) && len == 0))
        v = detail::decodeValue(text, len, t);
    if (item >= 0)
        p.SetItemValue(item, v);
    else
        p.SetValue(v);
}

}  // namespace

// What the last run of a text found out, so that running it again costs no rewrite lookup and no
// new statement key.
struct TOraQuery::RunCache {
    // Text versions start at 1 when the text is first joined, so 0 matches none of them.
    quint64 version = 0;
    TxnStatement word;
    RewrittenSql rw;
    detail::Statement statement;  // the last one sent, with its key
};

TOraQuery::TOraQuery(TOraSession* session) { SetSession(session); }

TOraQuery::~TOraQuery() = default;

void TOraQuery::SetSession(TOraSession* session)
{
    session_ = session;
    // The query does not own the session. The raw pointer cannot tell whether the session still
    // exists; the weak pointer to its implementation can, and sessionImpl checks it before handing
    // the implementation out.
    alive_ = session ? session->impl_ : std::weak_ptr<detail::SessionImpl>();
}

detail::SessionImpl& TOraQuery::sessionImpl() const
{
    auto impl = alive_.lock();
    if (!session_ || !impl)
        fail(QStringLiteral("The query has no session"));
    return *impl;
}

void TOraQuery::SetSQLText(const QString& text)
{
    sql_ = text.split(QLatin1Char('\n'));
    // Drops the carriage return of CRLF texts, so the lines are the same whichever line ends the
    // text had.
    for (QString& l : sql_)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
}

TOraParams& TOraQuery::Params()
{
    // Brings the list up to date first, so the parameters of a newly assigned text can be set
    // before anything runs.
    syncParams();
    return params_;
}

const QString& TOraQuery::text() const
{
    // The shared buffer is compared first, which is cheap while the list is untouched, and the
    // contents only when that fails. Version 0 means that no text was built yet, so even an empty
    // list gets its first version.
    const bool same =
        textVersion_ != 0
        && ((sql_.constData() == textLines_.constData() && sql_.size() == textLines_.size())
            || sql_ == textLines_);
    if (!same) {
        text_ = sql_.join(QLatin1Char('\n'));
        ++textVersion_;
    }
    textLines_ = sql_;  // shares the lines: an unchanged list is then recognised at once
    return text_;
}

void TOraQuery::syncParams()
{
    // With the check off the list is left as the program built it, and a bind it lacks fails in
    // bindParams.
    if (!paramCheck_)
        return;
    const QString& t = text();
    if (paramsVersion_ == textVersion_)
        return;
    params_.SyncNames(detail::bindNames(t));
    paramsVersion_ = textVersion_;
}

void TOraQuery::Prepare()
{
    syncParams();
    const QString& t = text();
    // Transaction statements bypass the rewriter here, as they do in run.
    if (transactionWord(t).word == TxnWord::None)
        detail::rewritten(t);
    prepared_ = true;
}

void TOraQuery::Open()
{
    // Opening an open query does nothing: no event fires and no rows are read.
    if (Active())
        return;
    run(true, 0, 0);
}

void TOraQuery::Execute() { run(false, 0, 0); }

void TOraQuery::Execute(int iters, int offset)
{
    if (iters < 1)
        fail(QStringLiteral("Array execution needs at least one row"));
    run(false, iters, offset);
}

// Common path of Open and both Execute forms. With iters 0 the statement runs once with the scalar
// values; otherwise the rows are items offset to offset + iters - 1, so Execute(3, 2) binds items
// 2, 3 and 4. Each successful way out sets rowsAffected_, directly or through opened or runBlock.
void TOraQuery::run(bool open, int iters, int offset)
{
    // Before the text is read: the handler may still change it.
    if (open && BeforeOpen)
        BeforeOpen(*this);
    syncParams();
    detail::SessionImpl& d = sessionImpl();
    const QString& t = text();
    // Rebuilt only when the text version has moved on. The new cache is stored once complete, so
    // if the rewriter throws the old one stays, and its version still does not match on the next
    // run.
    if (!runCache_ || runCache_->version != textVersion_) {
        auto c = std::make_unique<RunCache>();
        c->word = transactionWord(t);
        if (c->word.word == TxnWord::None)
            c->rw = detail::rewritten(t);
        c->version = textVersion_;
        runCache_ = std::move(c);
    }
    RunCache& cache = *runCache_;

    switch (cache.word.word) {
    case TxnWord::Commit:
        if (open)
            fail(QStringLiteral("SQL statement doesn't return rows"));
        session_->Commit();
        rowsAffected_ = 0;
        return;
    case TxnWord::Rollback:
        if (open)
            fail(QStringLiteral("SQL statement doesn't return rows"));
        session_->Rollback();
        rowsAffected_ = 0;
        return;
    case TxnWord::Savepoint:
        if (open)
            fail(QStringLiteral("SQL statement doesn't return rows"));
        session_->Savepoint(cache.word.savepoint);
        rowsAffected_ = 0;
        return;
    case TxnWord::RollbackToSavepoint:
        if (open)
            fail(QStringLiteral("SQL statement doesn't return rows"));
        session_->RollbackToSavepoint(cache.word.savepoint);
        rowsAffected_ = 0;
        return;
    case TxnWord::None:
        break;
    }

    const RewrittenSql& rw = cache.rw;
    // Checked before the statement is sent, so calling Open on an insert or update changes no
    // data.
    if (open && rw.kind != RewrittenSql::Kind::Query)
        fail(QStringLiteral("SQL statement doesn't return rows"));
    if (rw.kind == RewrittenSql::Kind::Block) {
        if (iters > 0)
            fail(QStringLiteral("A PL/SQL block cannot be executed as an array"));
        // The block gets the text as written, not rw.sql, because blockPlan makes its own steps
        // from it.
        runBlock(t);
        return;
    }
    const bool select = rw.kind == RewrittenSql::Kind::Query;
    if (select && iters > 0)
        fail(QStringLiteral("A select cannot be executed as an array"));
    // Unlike Open, which returns at once on an open query, this path closes it and reads again.
    if (select && !open) {
        // Execute of a select opens it
        Close();
        if (BeforeOpen)
            BeforeOpen(*this);
    }

    Binds b = bindParams(params_, rw.sql, rw.binds, rw.kind != RewrittenSql::Kind::Other);
    b.statement.savepoint = statementSavepoint_;
    if (b.statement.prepare) {
        // the same text with the same types keeps its key
        if (cache.statement.key.isEmpty() || cache.statement.types != b.statement.types) {
            // The key is worked out anew only when a parameter's type has changed since the last
            // run; a changed text brings a new cache with an empty key.
            cache.statement = b.statement;
            cache.statement.key = detail::statementKey(b.statement);
        }
        b.statement.key = cache.statement.key;
    }
    std::vector<pg::Row> rows;
    if (iters > 0) {
        rows.reserve(static_cast<size_t>(iters));
        for (int i = 0; i < iters; ++i)
            rows.push_back(rowValues(b.params, offset + i));
    } else {
        // Row -1 selects the scalar values, even where a parameter also has items.
        rows.push_back(rowValues(b.params, -1));
    }
    detail::ExecOptions opt;
    opt.cause = select ? ConnLostCause::Open : ConnLostCause::Execute;
    // Inside a scope of kept reads a select that ran before is answered with its rows.
    const QString keptKey = select ? d.keptReadKey(b.statement, rows.front()) : QString();
    // An empty key, as every statement other than a select has, skips both the lookup here and the
    // storing at the end.
    if (!keptKey.isEmpty()) {
        const auto kept = d.keptReads.find(keptKey);
        if (kept != d.keptReads.end()) {
            ++d.traffic.keptReads;
            // The kept result stays in the session's map. Its rows are copied, so each query has
            // its own to move over and edit.
            opened(detail::QueryResult{kept->second.get()});
            return;
        }
        opt.keptRead = true;
    }
    detail::Outcome out = d.execute(b.statement, rows, opt);
    rowsAffected_ = out.rowsAffected;

    if (!rw.returningInto.isEmpty()) {
        for (size_t i = 0; i < out.results.size(); ++i) {
            const PGresult* r = out.results[i].get();
            // Result i belongs to row i of the execution and so to item offset + i: with offset 2
            // the first result fills item 2.
            const int item = iters > 0 ? offset + static_cast<int>(i) : -1;
            for (int c = 0; c < rw.returningInto.size(); ++c) {
                TOraParam* p = params_.FindParam(rw.returningInto[c]);
                if (!p)
                    fail(QStringLiteral("ORA-01008: not all variables bound (%1)")
                             .arg(rw.returningInto[c]));
                // A run that returned no row sets its targets to null, so a value from an earlier
                // run cannot pass for a new one.
                if (PQntuples(r) > 0 && c < PQnfields(r))
                    assignOut(*p, r, 0, c, item);
                else if (item >= 0)
                    p->SetItemValue(item, QVariant());
                else
                    p->SetValue(QVariant());
            }
        }
    }

    if (select) {
        // Loading comes before the handover: opened reads through a bare pointer, and the map
        // takes the result over afterwards.
        opened(detail::QueryResult{out.results.at(0).get()});
        if (!keptKey.isEmpty())
            d.keptReads[keptKey] = std::move(out.results.at(0));
    }
}

void TOraQuery::opened(const detail::QueryResult& result)
{
    loadResult(result);
    rowsAffected_ = static_cast<qint64>(rows_.size());
    // The handler finds the cursor on the first row, if there is one. The rows are tested after it
    // has run, since it may have closed the query.
    if (AfterOpen)
        AfterOpen(*this);
    if (!rows_.empty())
        scrolled();
}

// Runs a PL/SQL block as the list of steps that blockPlan makes for it. The steps run in order
// under one transaction or savepoint, and values they return go back into the query's parameters.
void TOraQuery::runBlock(const QString& text)
{
    detail::SessionImpl& d = sessionImpl();
    std::vector<BindDecl> decls;
    for (int i = 0; i < params_.Count(); ++i) {
        const TOraParam& p = params_[i];
        // A table keeps its values in its items, so its first item serves as the sample for an
        // undeclared type.
        const QVariant sample = p.IsTable() && p.Length() > 0 ? p.ItemValue(0) : p.Value();
        decls.push_back(BindDecl{p.Name().toUpper(), detail::effectiveType(p.GetDataType(), sample),
                                 p.ParamType(), p.IsTable()});
    }
    const auto plan = detail::blockPlan(text, decls);

    d.ensureConnected();
    d.beginImplicit();
    bool hasCommit = false;
    for (const auto& s : plan->steps)
        hasCommit = hasCommit || s.kind == BlockPlan::Step::Kind::Commit;
    // Oracle runs a block as one call: outside a transaction its steps share one of their own, inside
    // the program's transaction a savepoint takes back the block's work when it fails.
    const bool ownTxn = !d.inTxn && (plan->steps.size() > 1 || hasCommit);
    // Read before inTxn is set below: the savepoint is meant for a transaction that was already
    // open, so ownTxn and blockSavepoint are never both true.
    const bool blockSavepoint = d.inTxn;
    if (ownTxn) {
        d.inTxn = true;
        // No BEGIN is sent here; the flag records that it is still owed.
        d.beginPending = true;
    }
    bool savepointOpen = false;
    try {
        for (const auto& step : plan->steps) {
            if (step.kind == BlockPlan::Step::Kind::Commit) {
                d.commitInner();
                // A commit ends the transaction and its savepoints with it, so the next step must
                // set a new one. Work done before the commit can no longer be taken back.
                savepointOpen = false;
                continue;
            }
            // The savepoint is set just before the first step that needs it, and again after a
            // commit inside the block. A BEGIN still owed travels in the same command, because
            // PostgreSQL refuses SAVEPOINT outside a transaction.
            if (blockSavepoint && !savepointOpen) {
                d.command(d.beginPending ? "BEGIN; SAVEPOINT ora_block" : "SAVEPOINT ora_block",
                          ConnLostCause::Execute);
                d.beginPending = false;
                savepointOpen = true;
            }
            // A step that creates the block's code differs with every block text: not worth keeping
            // prepared.
            const bool keep = !step.sql.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive);
            // Parameters are read afresh for each step, so a step binds what earlier ones
            // returned.
            Binds b = bindParams(params_, step.sql, step.inBinds, keep);
            detail::Outcome out =
                d.execute(b.statement, {rowValues(b.params, -1)}, detail::ExecOptions{});
            if (!step.outBinds.isEmpty() && !out.results.empty()) {
                const PGresult* r = out.results[0].get();
                if (PQntuples(r) > 0) {
                    for (int c = 0; c < step.outBinds.size() && c < PQnfields(r); ++c) {
                        // Columns match outBinds by position. A name without a parameter is passed
                        // over here, whereas run throws for a missing RETURNING target.
                        if (TOraParam* p = params_.FindParam(step.outBinds[c]))
                            assignOut(*p, r, 0, c, -1);
                    }
                }
            }
        }
        if (savepointOpen)
            d.command("RELEASE SAVEPOINT ora_block", ConnLostCause::Execute);
        if (ownTxn) {
            // While BEGIN is still pending no transaction is open on the server, so there is
            // nothing to commit.
            if (!d.beginPending)
                d.command("COMMIT", ConnLostCause::Commit);
            d.inTxn = d.beginPending = false;
        }
    } catch (const EDatabaseError&) {
        // Without a connection there is nothing to roll back. The savepoint case undoes the
        // block's work since the savepoint and leaves the program's transaction open; ROLLBACK TO
        // keeps the savepoint itself, hence the release.
        if (d.conn) {
            try {
                if (savepointOpen)
                    d.command("ROLLBACK TO SAVEPOINT ora_block; RELEASE SAVEPOINT ora_block",
                              ConnLostCause::Rollback);
                if (ownTxn && d.inTxn && !d.beginPending)
                    d.command("ROLLBACK", ConnLostCause::Rollback);
            } catch (const EDatabaseError&) {
                // the block's own error is the one to report
            }
            if (ownTxn)
                d.inTxn = d.beginPending = false;
        }
        throw;
    }
    rowsAffected_ = 0;
}

// Replaces rows and fields by copies taken from the result, so the result need not be kept once
// this returns.
void TOraQuery::loadResult(const detail::QueryResult& qr)
{
    const PGresult* r = qr.result;
    rows_.clear();
    const int nCols = PQnfields(r);
    const int nRows = PQntuples(r);
    std::vector<QString> names;
    std::vector<DataType> types;
    names.reserve(static_cast<size_t>(nCols));
    types.reserve(static_cast<size_t>(nCols));
    auto taken = [&](const QString& n) {
        return std::any_of(names.begin(), names.end(), [&](const QString& x) {
            return x.compare(n, Qt::CaseInsensitive) == 0;
        });
    };
    std::vector<detail::ColumnType> cts;
    for (int c = 0; c < nCols; ++c) {
        QString name = oracleFieldName(QString::fromUtf8(PQfname(r, c)));
        if (taken(name)) {
            // A repeated name gets the first free suffix, so that each field can be found by name:
            // three columns named id become ID, ID_1 and ID_2.
            int k = 1;
            while (taken(name + QLatin1Char('_') + QString::number(k)))
                ++k;
            name += QLatin1Char('_') + QString::number(k);
        }
        detail::ColumnType ct =
            detail::columnType(PQftype(r, c), PQfmod(r, c), PQftable(r, c) != InvalidOid);
        if (ct.type == DataType::String && ct.size == 0) {
            // an expression: as wide as its widest value
            for (int i = 0; i < nRows; ++i)
                if (!PQgetisnull(r, i, c))
                    ct.size = std::max(
                        ct.size,
                        static_cast<int>(
                            QString::fromUtf8(PQgetvalue(r, i, c), PQgetlength(r, i, c)).size()));
            // Covers a column without rows or with nothing but null or empty values, which would
            // otherwise report a width of 0.
            ct.size = std::max(ct.size, 1);
        }
        names.push_back(name);
        types.push_back(ct.type);
        cts.push_back(ct);
    }
    // The same columns as before keep their field objects (fresh, as new fields would be), so that
    // references the program holds survive reopening the statement.
    bool same = static_cast<size_t>(nCols) == dataFields_.size();
    // Names and types must agree in order; a different size or precision alone still keeps the
    // objects.
    for (size_t i = 0; same && i < names.size(); ++i)
        same = names[i] == dataFields_[i]->FieldName() && types[i] == dataFields_[i]->GetDataType();
    if (!same) {
        // References to the old data fields end here; calculated fields are not touched.
        dataFields_.clear();
        for (int c = 0; c < nCols; ++c)
            dataFields_.push_back(std::unique_ptr<TOraField>(
                new TOraField(this, c, false, QString(), DataType::Unknown, 0, 0, 0)));
    }
    for (int c = 0; c < nCols; ++c) {
        const auto i = static_cast<size_t>(c);
        const detail::ColumnType& ct = cts[i];
        TOraField& f = *dataFields_[i];
        // Overwrites the object in place: its address stays, while the label, visibility,
        // read-only flag and tag return to their defaults.
        f = TOraField(this, c, false, names[i], ct.type, ct.size, ct.precision, ct.scale);
        f.tableOid_ = PQftable(r, c);
        f.tableColumn_ = PQftablecol(r, c);
        f.typeOid_ = PQftype(r, c);
    }
    // Data fields come first again and calculated ones after them, so an order made with moveField
    // lasts only until the next load.
    fields_.clear();
    for (const auto& f : dataFields_)
        fields_.push_back(f.get());
    for (const auto& f : calcFields_)
        fields_.push_back(f.get());

    rows_.reserve(static_cast<size_t>(nRows));
    for (int i = 0; i < nRows; ++i) {
        // nextId_ runs on from one load to the next, so a bookmark on earlier rows matches none of
        // the new ones.
        Record rec{nextId_++, {}, std::vector<QVariant>(calcFields_.size()), false};
        rec.values.reserve(static_cast<size_t>(nCols));
        for (int c = 0; c < nCols; ++c) {
            const DataType t = types[static_cast<size_t>(c)];
            const int len = PQgetlength(r, i, c);
            // Oracle has no empty strings: an empty text reads as NULL
            if (PQgetisnull(r, i, c)
                || ((t == DataType::String || t == DataType::Clob) && len == 0))
                rec.values.emplace_back();
            else
                rec.values.push_back(detail::decodeValue(PQgetvalue(r, i, c), len, t));
        }
        rows_.push_back(std::move(rec));
    }
    state_ = DataSetState::Browse;
    cur_ = rows_.empty() ? -1 : 0;
    // bof_ is set as no move has been made yet; eof_ is set only without rows, so a loop that runs
    // until the end stops at once.
    bof_ = true;
    eof_ = rows_.empty();
    modified_ = false;
}

// A pending edit is dropped, not posted; Refresh settles it first through checkBrowseMode. The
// field objects stay, and their values read as null until the next open.
void TOraQuery::Close()
{
    if (!Active())
        return;
    if (BeforeClose)
        BeforeClose(*this);
    rows_.clear();
    state_ = DataSetState::Inactive;
    cur_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
}

void TOraQuery::Refresh()
{
    checkActive();
    checkBrowseMode();
    const int recNo = RecNo();
    Close();
    Open();
    // The position is kept by record number, not by key: from record 5, with 3 rows left after
    // reopening, the cursor lands on record 3. For record 1 the scroll event from opened is
    // enough.
    if (recNo > 1 && !rows_.empty()) {
        cur_ = std::min(recNo, static_cast<int>(rows_.size())) - 1;
        bof_ = eof_ = false;
        scrolled();
    }
}

TOraField& TOraQuery::Fields(int i)
{
    if (i < 0 || i >= FieldCount())
        fail(QStringLiteral("Field index out of range"));
    return *fields_[static_cast<size_t>(i)];
}

// Searches in field order. Calculated fields can be found before the first open, data fields only
// once a result has been loaded.
TOraField* TOraQuery::FindField(const QString& name) const
{
    for (TOraField* f : fields_)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

TOraField& TOraQuery::FieldByName(const QString& name) const
{
    if (TOraField* f = FindField(name))
        return *f;
    fail(QStringLiteral("Field '%1' not found").arg(name));
}

TOraField& TOraQuery::AddCalculatedField(const QString& name, DataType type, int size)
{
    // Records get their calculated slots when they are created, so a field added to an open query
    // would have no slot in the existing rows.
    if (Active())
        fail(QStringLiteral("Cannot add a field to an open dataset"));
    calcFields_.push_back(std::unique_ptr<TOraField>(
        new TOraField(this, static_cast<int>(calcFields_.size()), true, name, type, size, 0, 0)));
    fields_.push_back(calcFields_.back().get());
    return *calcFields_.back();
}

int TOraQuery::fieldPosition(const TOraField* f) const
{
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i] == f)
            return static_cast<int>(i);
    return -1;
}

void TOraQuery::moveField(TOraField* f, int position)
{
    const int from = fieldPosition(f);
    if (from < 0)
        return;
    // The field was found, so there is at least one and the clamp range is valid. The position is
    // the final index: moving A in A, B, C to 2 removes it first and gives B, C, A.
    position = std::clamp(position, 0, FieldCount() - 1);
    fields_.erase(fields_.begin() + from);
    fields_.insert(fields_.begin() + position, f);
}

// ---- navigation --------------------------------------------------------------------------------

void TOraQuery::checkActive() const
{
    if (!Active())
        fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TOraQuery::checkBrowseMode()
{
    checkActive();
    // Leaving a record saves it when something was assigned and drops the edit otherwise. If Post
    // throws, the move that called this does not take place.
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        if (modified_)
            Post();
        else
            Cancel();
    }
}

void TOraQuery::scrolled()
{
    if (AfterScroll)
        AfterScroll(*this);
}

TOraQuery::Record* TOraQuery::current()
{
    // Null stands for a closed or empty query, where cur_ is -1. The pointer must not be held
    // across inserting, deleting or reloading rows.
    if (!Active() || cur_ < 0 || cur_ >= static_cast<int>(rows_.size()))
        return nullptr;
    return &rows_[static_cast<size_t>(cur_)];
}

const TOraQuery::Record* TOraQuery::current() const
{
    return const_cast<TOraQuery*>(this)->current();
}

void TOraQuery::First()
{
    checkBrowseMode();
    cur_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    scrolled();
}

void TOraQuery::Last()
{
    checkBrowseMode();
    // Without rows this gives -1, the mark for no current record.
    cur_ = static_cast<int>(rows_.size()) - 1;
    eof_ = true;
    bof_ = rows_.empty();
    scrolled();
}

void TOraQuery::Next() { MoveBy(1); }
void TOraQuery::Prior() { MoveBy(-1); }

int TOraQuery::MoveBy(int distance)
{
    checkBrowseMode();
    const int n = static_cast<int>(rows_.size());
    int moved = 0;
    if (n == 0) {
        bof_ = eof_ = true;
    } else if (distance > 0) {
        bof_ = false;
        // Stops at the last row; eof_ is set only when the full distance was not possible. From
        // record 4 of 5, Next reaches 5 with eof_ false, and one more Next stays there and sets
        // it.
        const int target = std::min(cur_ + distance, n - 1);
        moved = target - cur_;
        cur_ = target;
        eof_ = moved < distance;
    } else if (distance < 0) {
        eof_ = false;
        // Mirrors the forward case: from record 2 a distance of -3 moves by -1, and since -1 is
        // greater than -3, bof_ is set.
        const int target = std::max(cur_ + distance, 0);
        moved = target - cur_;
        cur_ = target;
        bof_ = moved > distance;
    }
    scrolled();
    return moved;
}

int TOraQuery::RecNo() const
{
    if (!Active() || cur_ < 0)
        return 0;
    return cur_ + 1;
}

void TOraQuery::SetRecNo(int recNo)
{
    checkBrowseMode();
    if (rows_.empty())
        return;
    // Numbers out of range go to the nearest end: 0 gives the first record, and 99 of 5 gives the
    // fifth.
    cur_ = std::clamp(recNo, 1, static_cast<int>(rows_.size())) - 1;
    bof_ = eof_ = false;
    scrolled();
}

int TOraQuery::RecordCount() const
{
    if (!Active())
        return 0;
    const int n = static_cast<int>(rows_.size());
    // The row being inserted is already in rows_ but is not counted until it is posted.
    return state_ == DataSetState::Insert ? n - 1 : n;
}

// Scans from the first row, whatever the current position, and stops at the first match. Without a
// match the cursor stays and AfterScroll does not fire for the search, though a pending edit has
// been settled by then.
bool TOraQuery::Locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options)
{
    checkBrowseMode();
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    std::vector<const TOraField*> keys;
    for (const QString& n : names)
        keys.push_back(&FieldByName(n.trimmed()));
    QVariantList values;
    // A single key may be given as a plain value; several keys need a list with one value each, in
    // the order of the names.
    if (keys.size() == 1 && keyValues.typeId() != QMetaType::QVariantList)
        values << keyValues;
    else
        values = keyValues.toList();
    if (keys.empty() || static_cast<size_t>(values.size()) != keys.size())
        fail(QStringLiteral("Locate needs one value per key field"));

    const Qt::CaseSensitivity cs =
        options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    auto matches = [&](const Record& rec) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const TOraField* f = keys[k];
            const QVariant& have = f->Calculated() ? rec.calc[static_cast<size_t>(f->slot_)]
                                                   : rec.values[static_cast<size_t>(f->slot_)];
            const QVariant want = CoerceVariant(values[static_cast<int>(k)], DataType::Unknown);
            // Null matches null alone, which is settled before the typed comparison.
            if (want.isNull() || have.isNull()) {
                if (want.isNull() != have.isNull())
                    return false;
                continue;
            }
            try {
                // The field's type picks the comparison. The partial key and case options take
                // effect only in the default branch, where values are compared as text.
                switch (f->GetDataType()) {
                case DataType::Integer:
                case DataType::Float:
                    if (VariantToFloat(have) != VariantToFloat(want))
                        return false;
                    break;
                case DataType::Date:
                    if (VariantToDateTime(have) != VariantToDateTime(want))
                        return false;
                    break;
                case DataType::Boolean:
                    if (VariantToBoolean(have) != VariantToBoolean(want))
                        return false;
                    break;
                default: {
                    const QString a = VariantToString(have, f->GetDataType());
                    const QString b = VariantToString(want, DataType::Unknown);
                    if (options.partialKey ? !a.startsWith(b, cs) : a.compare(b, cs) != 0)
                        return false;
                }
                }
            } catch (const EDatabaseError&) {
                return false;  // a value of another kind matches nothing
            }
        }
        return true;
    };
    const bool calculatedKey =
        std::any_of(keys.begin(), keys.end(), [](const TOraField* f) { return f->Calculated(); });
    for (size_t i = 0; i < rows_.size(); ++i) {
        Record& rec = rows_[i];
        if (calculatedKey) {
            // ensureCalc fills the current record, so the cursor is lent to the row under test; no
            // AfterScroll is fired for these steps.
            const int saved = cur_;
            cur_ = static_cast<int>(i);
            ensureCalc();
            cur_ = saved;
        }
        if (matches(rec)) {
            cur_ = static_cast<int>(i);
            bof_ = eof_ = false;
            scrolled();
            return true;
        }
    }
    return false;
}

TBookmark TOraQuery::GetBookmark() const
{
    const Record* rec = current();
    // A bookmark holds the record's id, not its index, so it still fits after other rows were
    // inserted or deleted.
    return rec ? TBookmark{rec->id} : TBookmark{};
}

bool TOraQuery::BookmarkValid(const TBookmark& b) const
{
    return Active() && b.IsValid() && std::any_of(rows_.begin(), rows_.end(), [&](const Record& r) {
               return r.id == b.id;
           });
}

void TOraQuery::GotoBookmark(const TBookmark& b)
{
    // An untouched insert is cancelled here and its row removed, so a bookmark on that row is then
    // not found.
    checkBrowseMode();
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].id == b.id) {
            cur_ = static_cast<int>(i);
            bof_ = eof_ = false;
            scrolled();
            return;
        }
    }
    fail(QStringLiteral("Record not found"));
}

// ---- field values ------------------------------------------------------------------------------

void TOraQuery::ensureCalc() const
{
    auto* self = const_cast<TOraQuery*>(this);
    Record* rec = self->current();
    // The handler runs once per record until setFieldValue, Post or Cancel clears calcDone.
    if (!rec || rec->calcDone || calcFields_.empty())
        return;
    // Marked before the handler runs, so a nested call for the same record returns at once.
    rec->calcDone = true;
    // Earlier results are cleared, so a field that the handler does not set reads as null.
    std::fill(rec->calc.begin(), rec->calc.end(), QVariant());
    if (!OnCalcFields)
        return;
    const DataSetState saved = state_;
    // This state makes setFieldValue accept calculated fields and refuse data fields. The former
    // state comes back even when the handler throws.
    self->state_ = DataSetState::CalcFields;
    self->inCalc_ = true;
    try {
        OnCalcFields(*self);
    } catch (...) {
        self->state_ = saved;
        self->inCalc_ = false;
        throw;
    }
    self->state_ = saved;
    self->inCalc_ = false;
}

QVariant TOraQuery::fieldValue(const TOraField& f) const
{
    const Record* rec = current();
    if (!rec)
        return {};
    if (f.calculated_) {
        // Inside the handler the calculated values are read as far as they have been filled.
        if (!inCalc_)
            ensureCalc();
        const auto slot = static_cast<size_t>(f.slot_);
        return slot < rec->calc.size() ? rec->calc[slot] : QVariant();
    }
    const auto slot = static_cast<size_t>(f.slot_);
    return slot < rec->values.size() ? rec->values[slot] : QVariant();
}

QVariant TOraQuery::oldFieldValue(const TOraField& f) const
{
    // Only an edit has separate old values. In insert state the answer is null; otherwise it is
    // the current value.
    if (f.calculated_ || state_ != DataSetState::Edit)
        return state_ == DataSetState::Insert ? QVariant() : fieldValue(f);
    const auto slot = static_cast<size_t>(f.slot_);
    return slot < backup_.values.size() ? backup_.values[slot] : QVariant();
}

void TOraQuery::setFieldValue(TOraField& f, const QVariant& v)
{
    Record* rec = current();
    if (f.calculated_) {
        if (state_ != DataSetState::CalcFields || !rec)
            fail(QStringLiteral("Field '%1' cannot be modified").arg(f.FieldName()));
        rec->calc[static_cast<size_t>(f.slot_)] = CoerceVariant(v, f.GetDataType());
        return;
    }
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        fail(QStringLiteral("Dataset not in edit or insert mode"));
    if (f.ReadOnly())
        fail(QStringLiteral("Field '%1' cannot be modified").arg(f.FieldName()));
    const auto slot = static_cast<size_t>(f.slot_);
    // If the conversion throws, neither the value nor the modified flag has changed.
    rec->values[slot] = CoerceVariant(v, f.GetDataType());
    // Marks the field as set by the program, even when it was set to null; an INSERT then names
    // its column.
    if (slot < assigned_.size())
        assigned_[slot] = true;
    modified_ = true;
    rec->calcDone = false;
}

// ---- editing -----------------------------------------------------------------------------------

void TOraQuery::Edit()
{
    checkActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return;
    if (readOnly_)
        fail(QStringLiteral("Cannot modify a read-only dataset"));
    // Without a row to edit the call turns into an insert, so the query ends up in insert state.
    if (rows_.empty()) {
        Insert();
        return;
    }
    // The copy serves three uses: Cancel puts it back, oldFieldValue reads it and writeBack finds
    // the stored row by it.
    backup_ = rows_[static_cast<size_t>(cur_)];
    assigned_.assign(rows_[static_cast<size_t>(cur_)].values.size(), false);
    state_ = DataSetState::Edit;
    modified_ = false;
}

void TOraQuery::Insert()
{
    checkBrowseMode();
    if (readOnly_)
        fail(QStringLiteral("Cannot modify a read-only dataset"));
    const size_t nData = dataFields_.size();
    Record rec{nextId_++, std::vector<QVariant>(nData), std::vector<QVariant>(calcFields_.size()),
               false};
    // The new row takes the current position and pushes the current record down; in an empty set
    // it becomes row 0.
    const int pos = cur_ < 0 ? 0 : cur_;
    rows_.insert(rows_.begin() + pos, std::move(rec));
    cur_ = pos;
    assigned_.assign(nData, false);
    state_ = DataSetState::Insert;
    modified_ = false;
    bof_ = eof_ = false;
}

void TOraQuery::Append()
{
    checkBrowseMode();
    if (readOnly_)
        fail(QStringLiteral("Cannot modify a read-only dataset"));
    const size_t nData = dataFields_.size();
    rows_.push_back(Record{nextId_++, std::vector<QVariant>(nData),
                           std::vector<QVariant>(calcFields_.size()), false});
    cur_ = static_cast<int>(rows_.size()) - 1;
    assigned_.assign(nData, false);
    state_ = DataSetState::Insert;
    modified_ = false;
    bof_ = eof_ = false;
}

void TOraQuery::Cancel()
{
    if (state_ == DataSetState::Edit) {
        rows_[static_cast<size_t>(cur_)] = backup_;
        rows_[static_cast<size_t>(cur_)].calcDone = false;
    } else if (state_ == DataSetState::Insert) {
        rows_.erase(rows_.begin() + cur_);
        // After the erase cur_ points at the row that followed the new one. If there was none, it
        // steps back to the last row, or to -1 when nothing is left.
        if (cur_ >= static_cast<int>(rows_.size()))
            cur_ = static_cast<int>(rows_.size()) - 1;
        bof_ = eof_ = rows_.empty();
    } else {
        return;
    }
    state_ = DataSetState::Browse;
    modified_ = false;
}

void TOraQuery::Post()
{
    checkActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        fail(QStringLiteral("Dataset not in edit or insert mode"));
    // The handler still runs in edit or insert state, so it can fill or correct fields before they
    // are written.
    if (BeforePost)
        BeforePost(*this);
    // If the write throws, the state and the entered values stay, so the program can correct the
    // record and post again, or cancel.
    writeBack(false);
    state_ = DataSetState::Browse;
    modified_ = false;
    rows_[static_cast<size_t>(cur_)].calcDone = false;
}

void TOraQuery::Delete()
{
    checkActive();
    if (state_ == DataSetState::Insert) {
        Cancel();
        return;
    }
    // Puts the stored values back first, because the WHERE clause is built from them.
    if (state_ == DataSetState::Edit)
        Cancel();
    if (rows_.empty())
        fail(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (readOnly_)
        fail(QStringLiteral("Cannot modify a read-only dataset"));
    // The row leaves memory only after the database has carried out the delete.
    writeBack(true);
    rows_.erase(rows_.begin() + cur_);
    if (cur_ >= static_cast<int>(rows_.size()))
        cur_ = static_cast<int>(rows_.size()) - 1;
    bof_ = eof_ = rows_.empty();
    scrolled();
}

// Builds and sends the INSERT, UPDATE or DELETE for the current record. It covers one table and
// the fields that come from it, and after an insert or update takes over the row as the server
// returns it.
void TOraQuery::writeBack(bool deleting)
{
    detail::SessionImpl& d = sessionImpl();
    const detail::TableMeta* meta = nullptr;
    if (!updatingTable_.isEmpty()) {
        meta = d.tableByName(updatingTable_);
        if (!meta)
            fail(QStringLiteral("Table '%1' for the update not found").arg(updatingTable_));
    } else {
        // Without a named table the first field that comes from one decides, so a join writes to
        // that table and leaves the columns of the others alone.
        for (const auto& f : dataFields_) {
            if (f->tableOid_ != InvalidOid) {
                meta = &d.tableByOid(f->tableOid_);
                break;
            }
        }
        if (!meta)
            fail(QStringLiteral("The query has no table to update"));
    }

    // the fields that are columns of the table, with their columns
    struct Col {
        const TOraField* field;
        QString column;
    };
    std::vector<Col> cols;
    for (const auto& f : dataFields_) {
        if (f->tableOid_ != meta->oid)
            continue;
        const auto* c = meta->column(f->tableColumn_);
        if (!c) {
            // a column newer than what the session knows of the table
            meta = &d.reloadTable(meta->oid);
            c = meta->column(f->tableColumn_);
        }
        // A column that is unknown even after the reload is left out of the statement.
        if (c)
            cols.push_back({f.get(), c->name});
    }
    if (cols.empty())
        fail(QStringLiteral("The query has no field of table '%1'").arg(meta->name));

    Record& rec = rows_[static_cast<size_t>(cur_)];
    // During an edit the stored values are in backup_; for a delete the record itself still holds
    // them.
    const Record& old = state_ == DataSetState::Edit ? backup_ : rec;
    const QString table = quoteIdent(meta->schema) + QLatin1Char('.') + quoteIdent(meta->name);

    detail::Statement st;
    pg::Row values;
    // Adds a value and returns its placeholder, numbered by the count so far: the first call gives
    // $1, the next $2. The clauses must therefore be built in the order in which their values are
    // to be numbered.
    auto bind = [&](const TOraField* f, const QVariant& v) {
        st.types.push_back(f->typeOid_);
        st.fallback.push_back(f->typeOid_);
        values.push_back(detail::encodeValue(v, f->GetDataType()));
        return QLatin1Char('$') + QString::number(values.size());
    };
    QString returning;
    // Follows the order of cols, so the returned columns can be assigned by position at the end.
    for (const Col& c : cols)
        returning +=
            (returning.isEmpty() ? QString() : QStringLiteral(", ")) + quoteIdent(c.column);

    // which row: by key fields, by the primary key, or by all old values (one row at most)
    auto whereClause = [&]() -> QString {
        std::vector<const Col*> keys;
        if (!keyFields_.isEmpty()) {
            for (const QString& n : keyFields_.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                auto it = std::find_if(cols.begin(), cols.end(), [&](const Col& c) {
                    return c.field->FieldName().compare(n.trimmed(), Qt::CaseInsensitive) == 0
                           || c.column.compare(n.trimmed(), Qt::CaseInsensitive) == 0;
                });
                if (it == cols.end())
                    fail(QStringLiteral("Key field '%1' is not a column of table '%2'")
                             .arg(n.trimmed(), meta->name));
                keys.push_back(&*it);
            }
        } else if (!meta->primaryKey.empty()) {
            for (int attnum : meta->primaryKey) {
                auto it = std::find_if(cols.begin(), cols.end(), [&](const Col& c) {
                    return c.field->tableColumn_ == attnum;
                });
                // A primary key that the query did not select in full cannot identify the row, so
                // the keys are dropped and all old values are compared instead.
                if (it == cols.end()) {
                    keys.clear();
                    break;
                }
                keys.push_back(&*it);
            }
        }
        QString w;
        if (!keys.empty()) {
            for (const Col* k : keys) {
                // The old key value is used, so a changed key still finds its row: changing 7 to 8
                // sets 8 where the key is 7.
                const QVariant& v = old.values[static_cast<size_t>(k->field->slot_)];
                w += (w.isEmpty() ? QString() : QStringLiteral(" AND ")) + quoteIdent(k->column)
                     + (v.isNull() ? QStringLiteral(" IS NULL")
                                   : QStringLiteral(" = ") + bind(k->field, v));
            }
            return w;
        }
        for (const Col& c : cols) {
            const QVariant& v = old.values[static_cast<size_t>(c.field->slot_)];
            w += (w.isEmpty() ? QString() : QStringLiteral(" AND ")) + quoteIdent(c.column)
                 + (v.isNull() ? QStringLiteral(" IS NULL")
                               : QStringLiteral(" IS NOT DISTINCT FROM ") + bind(c.field, v));
        }
        // ctid is PostgreSQL's physical row address. Choosing one with LIMIT 1 confines the change
        // to a single row even when several are identical in these columns.
        return QStringLiteral("ctid = (SELECT ctid FROM %1 WHERE %2 LIMIT 1)").arg(table, w);
    };

    bool inserting = false;
    if (deleting) {
        st.sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, whereClause());
    } else if (state_ == DataSetState::Insert) {
        inserting = true;
        QString names, params;
        for (const Col& c : cols) {
            // Leaving out unassigned columns lets the database apply their defaults, which an
            // explicit NULL would override.
            if (!assigned_[static_cast<size_t>(c.field->slot_)])
                continue;
            names += (names.isEmpty() ? QString() : QStringLiteral(", ")) + quoteIdent(c.column);
            params += (params.isEmpty() ? QString() : QStringLiteral(", "))
                      + bind(c.field, rec.values[static_cast<size_t>(c.field->slot_)]);
        }
        // SQL allows no empty column list, so a row with nothing assigned is created with DEFAULT
        // VALUES.
        st.sql =
            names.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(table, returning)
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                      .arg(table, names, params, returning);
    } else {
        QString set;
        for (const Col& c : cols) {
            const auto slot = static_cast<size_t>(c.field->slot_);
            // Compares values rather than the assigned marks, so a field set back to its old value
            // is not written.
            if (sameValue(rec.values[slot], old.values[slot]))
                continue;
            set += (set.isEmpty() ? QString() : QStringLiteral(", ")) + quoteIdent(c.column)
                   + QStringLiteral(" = ") + bind(c.field, rec.values[slot]);
        }
        // No statement is sent and rowsAffected_ keeps its earlier value; Post still ends the
        // edit.
        if (set.isEmpty())
            return;  // nothing changed
        // Built after the SET list, so its placeholders follow on: with two changed columns and
        // one non-null key, SET uses $1 and $2 and WHERE uses $3.
        const QString where = whereClause();
        st.sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING %4")
                     .arg(table, set, where, returning);
    }

    detail::Outcome out = d.execute(st, {values}, detail::ExecOptions{});
    rowsAffected_ = out.rowsAffected;
    // The WHERE clause matched nothing: the row is gone, or a value it was compared by has changed
    // in the table. After this error from Post the edit is still open.
    if (!inserting && out.rowsAffected == 0)
        fail(QStringLiteral("Record/Key deleted."));
    if (deleting)
        return;
    // the row as stored: the new key, column defaults, values that triggers set
    const PGresult* r = out.results.at(0).get();
    if (PQntuples(r) > 0) {
        for (int c = 0; c < static_cast<int>(cols.size()) && c < PQnfields(r); ++c) {
            const TOraField* f = cols[static_cast<size_t>(c)].field;
            const DataType t = f->GetDataType();
            const int len = PQgetlength(r, 0, c);
            QVariant v;
            if (!PQgetisnull(r, 0, c)
                && !((t == DataType::String || t == DataType::Clob) && len == 0))
                v = detail::decodeValue(PQgetvalue(r, 0, c), len, t);
            // Fields that are not columns of this table keep the values they have in memory.
            rec.values[static_cast<size_t>(f->slot_)] = v;
        }
    }
}

}  // namespace ora
