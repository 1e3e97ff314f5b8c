/*
 * Works through the waiting requests: a pass reads their ids once, then for each one locks the
 * next free row, reads it with its study, runs the check and stores state and reports, all in one
 * transaction. Rows held by other instances are skipped, so several can share the queue. Results
 * are logged only after the commit. A check that throws is rolled back and recorded as an error in
 * a second transaction; a failed lock, read, write-back or commit ends the pass. The steps share
 * the report lists, the prepared statement texts and the outcome, which Run sets up first.
 */
#include "worker/queue/_RequestQueue.h"

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_DirectSql.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_RequestTransaction.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/sql/_SqlDialect.h"
#include "worker/app/_LumoStart.h"
#include "worker/queue/_WRequestsDb.h"

#include "platform/db/OraParam.h"
#include "platform/db/OraSession.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

namespace lumo {

namespace {

// Keeps CheckRequest's in-transaction flag while the request's transaction is open.
class InTransactionFlag {
public:
    explicit InTransactionFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~InTransactionFlag() { clear(); }
    InTransactionFlag(const InTransactionFlag&) = delete;
    InTransactionFlag& operator=(const InTransactionFlag&) = delete;
    void clear() { flag_ = false; }

private:
    bool& flag_;
};

// PrepareSql works on a list of lines, so the dialect text is split first. Run does this once a
// pass, and setLines then compares against the stored result.
QStringList prepared(const QString& dialect)
{
    QStringList lines = dialect.split(u'\n');
    PrepareSql(lines);
    return lines;
}

// The pass's own statements (the lock, the read and the write-back) run without the savepoint
// that would let the transaction go on after one of them failed: a failure of any of them rolls
// the request back. Under the transaction's own id the row that the lock took and the write-back
// updates needs no multixact of two subtransactions, which every instance would contend for.
class WithoutSavepoint {
public:
    explicit WithoutSavepoint(ora::TOraQuery& q) : q_(q), was_(q.StatementSavepoint())
    {
        q_.SetStatementSavepoint(false);
    }
    // The earlier setting comes back on an exception too, so the query leaves the scope as it
    // entered it.
    ~WithoutSavepoint() { q_.SetStatementSavepoint(was_); }
    WithoutSavepoint(const WithoutSavepoint&) = delete;
    WithoutSavepoint& operator=(const WithoutSavepoint&) = delete;

private:
    ora::TOraQuery& q_;
    bool was_;
};

// The same text again keeps the query's prepared statement.
void setLines(ora::TOraQuery& q, const QStringList& lines)
{
    if (q.SQL() != lines)
        q.SQL() = lines;
}

// The check's error took the connection with it, or the connection is gone anyway.
bool lostConnection(bool errorLost)
{
    // The global flag is set only when the error itself reported the loss; a session merely found
    // disconnected gives true without setting it.
    if (errorLost)
        ConnectionLost = true;
    const ora::TOraSession* session = ProgramSession();
    return errorLost || !session || !session->Connected();
}

// The range is tested before the cast, which would otherwise turn 65536 into 0 and -1 into 65535
// and let them pass for years. The exception is handled as a failed read and ends the pass.
quint16 academicYear(qint64 value, const char* column)
{
    if (value < 0 || value > std::numeric_limits<quint16>::max())
        throw ora::EDatabaseError(QStringLiteral("%1 = %2 is not an academic year (0 to 65535)")
                                      .arg(QLatin1String(column))
                                      .arg(value));
    return static_cast<quint16>(value);
}

QString text(const ora::TOraQuery& q, const char* column)
{
    return q.FieldByName(QLatin1String(column)).AsString();
}

}  // namespace

// --- statements -----------------------------------------------------------------------------------

QString RequestLockSql()
{
    // The state is tested again together with the lock, so a request finished in the meantime
    // gives no row. A row locked elsewhere gives none either, instead of making this instance
    // wait.
    return QStringLiteral(
        "select PKIDZADOSTI from PZAPISK where PKIDZADOSTI = :ID and PKSTAV = \"Z\" for update skip locked");
}

// One statement offers a whole window of ids and locks at most one of them, so a long run of
// requests held elsewhere costs one round trip a window rather than one a request.
QString RequestLockNextSql()
{
    QStringList binds;
    for (int k = 1; k <= kLockWindow; ++k)
        binds << QStringLiteral(":ID%1").arg(k);
    // Nvl keeps the state test off the queue index, whose statistics may lag behind a queue
    // that has just filled up: the ids pick the rows by the key.
    return QStringLiteral("select PKIDZADOSTI from PZAPISK where PKIDZADOSTI in (")
           + binds.join(", ")
           + QStringLiteral(") and Nvl(PKSTAV, \" \") = \"Z\"\n"
                            " order by PKIDZADOSTI fetch first 1 rows only for update skip locked");
}

// The outer join keeps a request whose study is missing; its STUDIUM columns then come back null,
// which FillCheckRequest relies on. Without multiFaculty PARAMS has no join condition, so an empty
// PARAMS would give no row at all.
QString RequestReadSql(bool multiFaculty)
{
    QString sql = QStringLiteral(
        "select PZAPISK.PKSTAV, PZAPISK.PKDTKONTROLA, SYSDATE ZACATEK,\n"
        "       PZAPISK.PKSIDENT, PZAPISK.PKTYP, PZAPISK.PKSEM, PZAPISK.PKTERMIN, PZAPISK.PKTERMINID,\n"
        "       PZAPISK.PKSKR, PZAPISK.PKPOVINN, PZAPISK.PKMAIL, PZAPISK.PKZNACKA, PZAPISK.PKKDO,\n"
        "       PZAPISK.PKDT,\n"
        "       STUDIUM.SFID, STUDIUM.SFAK, STUDIUM.SDRUH, STUDIUM.SFST, STUDIUM.SOBOR,\n"
        "       STUDIUM.SOBORSPEC, STUDIUM.SSPEC, STUDIUM.SSPECPUL1, STUDIUM.SPLAN, STUDIUM.SKREDITNI,\n"
        "       STUDIUM.SSKR, STUDIUM.SROC, STUDIUM.SNROC, STUDIUM.SSTAV, STUDIUM.SNSTAV,\n"
        "       STUDIUM.SCVYSLSZ, STUDIUM.SKRUH, STUDIUM.SDSTAV, STUDIUM.SDOSTAV, STUDIUM.SOIDENT,\n"
        "       STUDIUM.SSTUPR, STUDIUM.SETAPA, STUDIUM.SDIPLOBOR, STUDIUM.SROKP, STUDIUM.SFINANCE,\n"
        "       PARAMS.PAUNIEMAIL, PARAMS.PAUNIEMAILPHD, Nvl(HAR.SKR, STUDIUM.SSKR) SKR\n"
        "  from PZAPISK, STUDIUM, PARAMS, HAR\n"
        " where PZAPISK.PKIDZADOSTI = :ID\n"
        "   and PZAPISK.PKSIDENT = STUDIUM.SIDENT(+)");
    if (multiFaculty)
        sql += QStringLiteral("\n   and STUDIUM.SFAK = PARAMS.PATAG(+)");
    // Each HAR condition carries the outer join mark. A single one without it would drop the
    // request when no AKADSEM row is valid now, instead of letting SKR fall back to STUDIUM.SSKR.
    sql += QStringLiteral("\n   and HAR.ENUM(+) = \"AKADSEM\" and HAR.FAK(+) = STUDIUM.SFAK"
                          "\n   and HAR.OD(+) <= sysdate and HAR.DDO(+) >= sysdate");
    return sql;
}

// State and result text go in as literals, the two reports, the start time and the id as binds.
// The condition tests the id alone, because the caller already holds the row lock, taken while the
// state was still Z.
QStringList RequestWriteBackSql(QChar state, const QString& resultText)
{
    return {
        QStringLiteral("update PZAPISK set PKSTAV = ") + SqlValue(QString(state))
            + QStringLiteral(", PKCVYSLSZ = ") + SqlValue(resultText)
            + QStringLiteral(", PKDTKONTROLA = #SYSDATE,"),
        QStringLiteral("PKMEMO = :memo,"),
        QStringLiteral("PKAMEMO = :Amemo,"),
        QStringLiteral("PKDTKONTROLAZAC = :Zacatek"),
        QStringLiteral("where PKIDZADOSTI = :ID"),
    };
}

// Empty text gives the null QChar, which equals no letter, so a request without a type or semester
// matches none by accident.
QChar FirstChar(const QString& text) { return text.isEmpty() ? QChar() : text.at(0); }

// False means there was no row or the state is no longer Z, and r is then left untouched. One
// CheckRequest serves the whole pass, so a field added here must be set on both the path with a
// study and the one without.
bool FillCheckRequest(CheckRequest& r, const ora::TOraQuery& q)
{
    if (q.Eof() || text(q, "PKSTAV") != QLatin1String("Z"))
        return false;
    r.checkStart = q.FieldByName(QStringLiteral("ZACATEK")).AsDateTime();
    r.PKSIDENT = q.FieldByName(QStringLiteral("PKSIDENT")).AsInteger();
    r.PKTYP = FirstChar(text(q, "PKTYP"));
    r.PKSEM = FirstChar(text(q, "PKSEM"));
    r.PKTERMIN = text(q, "PKTERMIN");
    r.PKTERMINID = text(q, "PKTERMINID");
    r.PKSKR = text(q, "PKSKR");
    r.PKPOVINN = text(q, "PKPOVINN");
    r.PKMAIL = text(q, "PKMAIL");
    r.PKZNACKA = text(q, "PKZNACKA");
    r.PKKDO = text(q, "PKKDO");
    r.PKDT = q.FieldByName(QStringLiteral("PKDT")).AsDateTime();

    // A null SOIDENT stands for the missing study row, so a study row that exists but has no
    // SOIDENT is treated the same way.
    r.noStudy = q.FieldByName(QStringLiteral("SOIDENT")).IsNull();
    if (r.noStudy) {
        // Nothing of the study read before may reach this request's lines.
        static_cast<CheckRequestStudy&>(r) = CheckRequestStudy{};
        // Without a study there is no faculty to look up, so the installation's own parameters
        // apply.
        r.params = FacultyParams(InstallationCode);
        return true;
    }

    r.SOIDENT = text(q, "SOIDENT");
    r.SFAK = text(q, "SFAK");
    r.SFID = text(q, "SFID");
    r.SPLAN = text(q, "SPLAN");
    r.SSTAV = text(q, "SSTAV");
    r.SNSTAV = text(q, "SNSTAV");
    r.SCVYSLSZ = text(q, "SCVYSLSZ");
    r.SKRUH = text(q, "SKRUH");
    r.SSTUPR = text(q, "SSTUPR");
    r.SETAPA = text(q, "SETAPA");
    r.SDIPLOBOR = text(q, "SDIPLOBOR");
    r.SROKP = text(q, "SROKP");
    r.SFINANCE = text(q, "SFINANCE");
    r.SNROC = text(q, "SNROC");
    r.SKREDITNI = text(q, "SKREDITNI");
    r.SOBOR = text(q, "SOBOR").trimmed();
    r.SOBORSPEC = text(q, "SOBORSPEC").trimmed();
    r.SSPEC = text(q, "SSPEC").trimmed();
    r.SSPECPUL1 = text(q, "SSPECPUL1").trimmed();
    r.creditStudy = r.SKREDITNI == QLatin1String("A");
    r.SDRUH = FirstChar(text(q, "SDRUH"));

    // SSKR has to be set before the current year, which falls back to it. A null year becomes 0.
    const ora::TOraField& sskr = q.FieldByName(QStringLiteral("SSKR"));
    r.SSKR = sskr.IsNull() ? 0 : academicYear(sskr.AsLargeInt(), "SSKR");
    bool ok = false;
    // SKR is read as text and parsed: "2024" gives 2024, an empty or non-numeric text gives SSKR,
    // and "70000" parses but is refused by academicYear.
    const qint64 skr = text(q, "SKR").toLongLong(&ok);
    r.currentYear = ok ? academicYear(skr, "SKR") : r.SSKR;
    const int sroc = text(q, "SROC").toInt(&ok);
    r.SROC = ok ? sroc : 0;
    r.SDSTAV = q.FieldByName(QStringLiteral("SDSTAV")).AsDateTime();
    r.SDOSTAV = q.FieldByName(QStringLiteral("SDOSTAV")).AsDateTime();
    // Depends on SDRUH having been filled above; the type D takes the PhD address, everything else
    // the general one.
    r.universityEmail = r.SDRUH == u'D' ? text(q, "PAUNIEMAILPHD") : text(q, "PAUNIEMAIL");
    r.params = FacultyParams(r.SFAK);
    return true;
}

QString FailedCheckReportLine(const QString& message) { return message; }

// --- the pass -------------------------------------------------------------------------------------

TRequestQueuePass::TRequestQueuePass(ora::TOraQuery& QK, ora::TOraQuery& QZamek, ora::TOraQuery& Q,
                                     TQueuePassWindow& window)
    : QK_(QK), QZamek_(QZamek), Q_(Q), window_(window)
{
    // Both hooks are defaults that can be replaced. Run tests generateWRequests before calling it
    // but calls today without a test, so today must hold a function.
    generateWRequests = [] { GenerateWRequests(); };
    today = [] { return QDate::currentDate(); };
}

void TRequestQueuePass::log(const QString& text, const QString& suffix)
{
    WriteLogLine(LogFileName, text, suffix);
}

// Records the failure together with the statement but does not stop the pass; a caller that wants
// to stop it clears passContinues itself.
void TRequestQueuePass::failStatement(const QString& logText, const QString& message,
                                      ora::TOraQuery& q, DispatchContext& ctx)
{
    log(logText + message, q.SQLText());
    window_.showError(message);
    ctx.errorFlag = true;
}

// Besides stopping the pass, this sets unexpectedError, which keeps LastWDay where it was, so the
// type-W day is run again. The panel shown here together with errorFlag makes Run disconnect at
// its end.
void TRequestQueuePass::unexpected(const QString& message, DispatchContext& ctx)
{
    outcome_.unexpectedError = true;
    ctx.errorFlag = true;
    ctx.passContinues = false;
    log(QString::fromUtf16(kLogUnexpected) + message);
    window_.showError(message);
    window_.showErrorPanel();
}

void TRequestQueuePass::Run()
{
    outcome_ = {};
    // The day is read once for the whole pass. A pass begun at 23:58 on 5 May and finished after
    // midnight marks 5 May, so the type-W day of 6 May still takes place.
    const QDate day = today();
    const QueueSelection selection = SelectQueue(CheckMode, LastWDay, day);
    if (!selection.runs)
        return;

    DispatchContext ctx;
    ctx.czechMemo = czechMemo;
    ctx.englishMemo = englishMemo;
    ctx.czechMemoTail = czechMemoTail;
    ctx.englishMemoTail = englishMemoTail;
    ctx.notBuiltReported = notBuiltReported;
    ctx.log = [](const QString& line) { WriteLogLine(LogFileName, line); };
    // The result line waits for the commit: a result that is rolled back is never logged as one.
    ctx.logResult = [this](const QString& line) { resultLine_ = line; };
    ctx.showError = [this](const QString& text) { window_.showError(text); };
    ctx.today = day;
    ctx.featureSwitches = FeatureSwitches;

    try {
        for (const QString& line : selection.logBefore)
            log(line);
        // The type-W requests are generated before the selection, because ids added after it would
        // not be in this pass's snapshot.
        if (selection.wDay) {
            if (generateWRequests)
                generateWRequests();
            for (const QString& line : selection.logAfter)
                log(line);
        }

        // The selection: a snapshot; rows added meanwhile wait for the next pass.
        QK_.Close();
        QK_.SetFetchAll(false);
        SetDialectSql(QK_, QueueSelectionSql(selection).split(u'\n'));
        bool selected = true;
        try {
            RunDirect(QK_, false);
        } catch (const std::exception& e) {
            failStatement(QString::fromUtf16(kLogSelectFailed), ErrorMessageOf(e), QK_, ctx);
            selected = false;
        }

        if (selected) {
            // Prepared once a pass and then left alone: as long as the lines stay equal, setLines
            // keeps the prepared statement for all requests.
            lockSql_ = prepared(RequestLockSql());
            lockNextSql_ = prepared(RequestLockNextSql());
            readSql_ = prepared(RequestReadSql(MultiFaculty));
            std::vector<qint64> ids;
            ids.reserve(static_cast<size_t>(QK_.RecordCount()));
            for (QK_.First(); !QK_.Eof(); QK_.Next())
                ids.push_back(QK_.Fields(0).AsLargeInt());
            outcome_.selected = static_cast<int>(ids.size());
            CheckRequest r;
            r.params = FacultyParams(InstallationCode);
            // The step has no increment because processRequest moves next itself. If ids 0 and 1
            // are held elsewhere, it takes index 2 and sets next to 3; the two passed over are not
            // tried again in this pass.
            for (size_t next = 0; next < ids.size() && ctx.passContinues;) {
                const Step step = processRequest(ids, next, r, ctx);
                // Lines deferred by a request that was not committed are dropped here, so they
                // cannot appear under the next request.
                ctx.deferredLog.clear();
                if (step == Step::EndPass)
                    break;
                // Handling window events can stop the pass, so both conditions are read again
                // afterwards.
                window_.processEvents();
                if (!ctx.passContinues || !window_.running())
                    break;
            }
        }
    } catch (const std::exception& e) {
        unexpected(ErrorMessageOf(e), ctx);
    } catch (...) {
        unexpected(QStringLiteral("unknown exception"), ctx);
    }

    // Wrap-up.
    if (!outcome_.unexpectedError) {
        if (WDayDone(selection, false)) {
            LastWDay = WDayMark(day);
            log(QString::fromUtf16(kLogWDayEnd));
        }
        if (IsDeveloperLogin())
            log(RestLine(window_.intervalText()));
    }
    // A failing close must not keep the wrap-up from passing on the error flag and disconnecting.
    try {
        QK_.Close();
    } catch (...) {}
    outcome_.errorFlag = ctx.errorFlag;
    // Both conditions are needed: failStatement sets the flag without showing the panel, so a
    // failed lock or read alone does not disconnect here.
    if (window_.errorPanelVisible() && ctx.errorFlag) {
        try {
            window_.disconnectWithLog(QStringLiteral("Odpojeno od databáze!"));
        } catch (...) {}
    }
}

// EndPass stops the loop in Run; Continue covers a stored result as well as a request that was
// skipped or rolled back. In the last two cases the request keeps its state and a later pass can
// take it.
TRequestQueuePass::Step TRequestQueuePass::processRequest(const std::vector<qint64>& ids,
                                                          size_t& next, CheckRequest& r,
                                                          DispatchContext& ctx)
{
    // Cleared before anything can fail, so that an early exit leaves no type, id, result line or
    // report of the previous request behind.
    r.PKTYP = QChar();
    r.noStudy = false;
    r.requestId.clear();
    r.idText.clear();
    resultLine_.clear();
    clearReports();

    // A session lost between two requests is connected again by the next tick, with its session
    // record; a transaction here would connect it silently.
    if (const ora::TOraSession* session = ProgramSession(); !session || !session->Connected()) {
        ctx.passContinues = false;
        return Step::EndPass;
    }

    // Every way out of this request but the commit rolls its work back (a skipped request
    // releases nothing but its lock).
    TRequestTransaction transaction;
    // Declared after the transaction and therefore destroyed before it: on an early return the
    // flag is already down when the rollback runs.
    InTransactionFlag inTransaction(r.inTransaction);

    std::optional<size_t> taken;
    try {
        taken = lockNextRequest(ids, next);
    } catch (const std::exception& e) {
        failStatement(QString::fromUtf16(kLogLockFailed), ErrorMessageOf(e), QZamek_, ctx);
        ctx.passContinues = false;
        return Step::EndPass;
    }
    if (!taken) {
        // Every request left is gone, finished or held by another instance.
        next = ids.size();
        inTransaction.clear();
        transaction.Rollback();
        return Step::Continue;
    }
    // Moved on before the read, so a request that turns out to be skipped or whose check fails is
    // not taken twice in one pass.
    next = *taken + 1;
    const QString id = QString::number(ids[*taken]);
    r.requestId = id;
    r.idText = RequestIdText(id);

    bool skip = false;
    try {
        Q_.Close();
        setLines(Q_, readSql_);
        Q_.ParamByName(QStringLiteral("ID")).SetAsInteger(id.toLongLong());
        const WithoutSavepoint direct(Q_);
        RunDirect(Q_, false);
        // The lock has tested the state, yet the joined read may still give no row. The null
        // result then leads to the rollback below, and the request goes on waiting.
        skip = !FillCheckRequest(r, Q_);
        if (!skip && !r.noStudy)
            LoadRepeatLimits(r.SFID);
    } catch (const std::exception& e) {
        failStatement(ReadFailedLine(id), ErrorMessageOf(e), Q_, ctx);
        Q_.Close();
        ctx.passContinues = false;
        return Step::EndPass;
    }
    Q_.Close();

    DispatchResult result;
    if (ctx.passContinues && !skip) {
        // The failure is kept as text and dealt with after the handlers. Whether the connection
        // was lost has to be asked inside the handler, while the exception still exists.
        std::optional<QString> failure;
        bool failureLost = false;
        try {
            result = DispatchCheckRequest(r, routines, ctx);
        } catch (const std::exception& e) {
            failure = ErrorMessageOf(e);
            failureLost = IsLostConnection(e);
        } catch (...) {
            failure = QStringLiteral("unknown exception");
        }
        if (failure) {
            // This transaction must end before writeBackFailedCheck opens its own and locks the
            // same row again; it also discards whatever the failed check had written.
            inTransaction.clear();
            transaction.RollbackQuietly();
            if (lostConnection(failureLost)) {
                // Rolled back with the connection; the next tick connects again and the request
                // is taken again.
                unexpected(*failure, ctx);
                return Step::EndPass;
            }
            return writeBackFailedCheck(id, r, *failure, ctx);
        }
    }

    // Appended before the tails are joined, so the line belongs to the report itself and stands
    // above the separator.
    if (r.noStudy && czechMemo)
        czechMemo->append(QString::fromUtf16(kNoStudyReportLine));

    // A null state means there is no result to store: nothing is written and the rollback below
    // releases the row.
    if (!result.state.isNull()) {
        if (czechMemo && englishMemo && czechMemoTail && englishMemoTail)
            AppendReportTails(*czechMemo, *englishMemo, *czechMemoTail, *englishMemoTail);
        if (const auto failed = writeBack(result.state, result.resultText, id, r.checkStart))
            return writeBackFailed(*failed + r.idText, r, ctx);
    }

    inTransaction.clear();
    // When the check has stopped the pass, even a write-back that succeeded is rolled back. The
    // log then says the result was not stored, and the request stays waiting.
    if (!ctx.passContinues || result.state.isNull()) {
        if (!result.state.isNull())
            log(ResultNotStoredLine(r));  // a routine stopped the pass
        transaction.Rollback();
        return Step::Continue;
    }
    if (!commit(transaction, r, ctx))
        return Step::EndPass;
    if (!resultLine_.isEmpty())
        log(resultLine_);
    // Like the result line, these wait for the commit, and they follow it in the log.
    for (const QString& line : ctx.deferredLog)
        log(line);
    return Step::Continue;
}

// Each list may be unset, so each is tested on its own.
void TRequestQueuePass::clearReports()
{
    for (QStringList* list : {czechMemo, englishMemo, czechMemoTail, englishMemoTail})
        if (list)
            list->clear();
}

// Gives the index in ids of the request now locked, or nothing when no window holds a free one.
// The lock lives in the transaction the caller has opened, so that must exist first.
std::optional<size_t> TRequestQueuePass::lockNextRequest(const std::vector<qint64>& ids,
                                                         size_t next)
{
    static const QStringList binds = [] {
        QStringList names;
        for (int k = 1; k <= kLockWindow; ++k)
            names << QStringLiteral("ID%1").arg(k);
        return names;
    }();
    // Each window that holds nothing free moves on to the next, inside the same transaction.
    for (size_t from = next; from < ids.size(); from += kLockWindow) {
        // Every bind needs a value even in a short window. Were the window 4 and six ids left, the
        // first round would bind 0 to 3 and the second 4, 5, 5, 5; the repeated id does no harm in
        // an "in" list.
        const size_t end = std::min(ids.size(), from + kLockWindow);
        QZamek_.Close();
        setLines(QZamek_, lockNextSql_);
        // A window past the end of the selection repeats its last id.
        for (int k = 0; k < kLockWindow; ++k)
            QZamek_.ParamByName(binds[k]).SetAsInteger(
                ids[std::min(from + static_cast<size_t>(k), end - 1)]);
        {
            const WithoutSavepoint direct(QZamek_);
            RunDirect(QZamek_, false);
        }
        const bool found = !QZamek_.Eof();
        const qint64 locked = found ? QZamek_.Fields(0).AsLargeInt() : 0;
        QZamek_.Close();
        if (!found)
            continue;
        // The row only tells the id, so its index is looked up within the window just asked for.
        // An id found nowhere in it is an error, which the caller treats as a failed lock.
        for (size_t i = from; i < end; ++i)
            if (ids[i] == locked)
                return i;
        throw ora::EDatabaseError(
            QStringLiteral("the lock returned request %1, which is not one of those asked for")
                .arg(locked));
    }
    return std::nullopt;
}

// Locks one known request again after its check failed. False is an ordinary answer, not an error,
// and the caller then leaves the request alone.
bool TRequestQueuePass::lockRequest(const QString& id)
{
    QZamek_.Close();
    setLines(QZamek_, lockSql_);
    QZamek_.ParamByName(QStringLiteral("ID")).SetAsInteger(id.toLongLong());
    {
        const WithoutSavepoint direct(QZamek_);
        RunDirect(QZamek_, false);
    }
    // No row: gone, no longer waiting, or locked by another instance.
    const bool ours = !QZamek_.Eof() && QString::number(QZamek_.Fields(0).AsLargeInt()) == id;
    QZamek_.Close();
    return ours;
}

// A failure comes back as text ending in the stage, for example "message P2", and success as no
// value. It must run inside the request's transaction and neither commits nor rolls back.
std::optional<QString> TRequestQueuePass::writeBack(QChar state, const QString& resultText,
                                                    const QString& id, const QDateTime& checkStart)
{
    // "P1" before the binds are set, "P2" from the execution on.
    QString stage = QStringLiteral("P1");
    QStringList sql = RequestWriteBackSql(state, resultText);
    // Kept in its dialect form first, so that a failure before the preparation still has a
    // statement to log; the prepared text replaces it below.
    lastWriteBack_ = sql.join(u'\n');
    try {
        // The request's work lives in its transaction; with the connection lost it is gone, and the
        // state must not be written on a new connection outside it.
        ora::TOraSession& session = RequireProgramSession();
        if (!session.Connected() || !session.InTransaction())
            throw ora::EDatabaseError::LostConnection(QString::fromUtf16(ora::kLostConnectionText));
        ::TOraQuery q(&session);
        // The query is local to this call, so there is no earlier savepoint setting to restore.
        q.SetStatementSavepoint(false);
        SetDialectSql(q, sql);
        lastWriteBack_ = q.SQL().join(u'\n');
        ora::TOraParam& memo = q.ParamByName(QStringLiteral("memo"));
        // Reports have no fixed length, so both are bound as Clob, the type being set before the
        // value. An unset list is stored as empty text.
        memo.SetDataType(ora::DataType::Clob);
        memo.SetAsString(ReportText(czechMemo ? *czechMemo : QStringList()));
        ora::TOraParam& amemo = q.ParamByName(QStringLiteral("Amemo"));
        amemo.SetDataType(ora::DataType::Clob);
        amemo.SetAsString(ReportText(englishMemo ? *englishMemo : QStringList()));
        q.ParamByName(QStringLiteral("Zacatek")).SetAsDateTime(checkStart);
        q.ParamByName(QStringLiteral("ID")).SetAsInteger(id.toLongLong());
        stage = QStringLiteral("P2");
        RunDirect(q, true);
    } catch (const std::exception& e) {
        return ErrorMessageOf(e) + u' ' + stage;
    }
    return std::nullopt;
}

// Ends the pass without setting unexpectedError, so a type-W day still counts as done. The panel
// and errorFlag together make Run disconnect.
TRequestQueuePass::Step
TRequestQueuePass::writeBackFailed(const QString& text, const CheckRequest& r, DispatchContext& ctx)
{
    log(text, lastWriteBack_);
    log(ResultNotStoredLine(r));
    window_.showError(text);
    window_.showErrorPanel();
    ctx.errorFlag = true;
    ctx.passContinues = false;
    return Step::EndPass;
}

// Stores the error state and the message as the whole of both reports, in a transaction of its
// own. Once that is committed the pass goes on with the next request, and errorFlag is not set for
// the failed check alone.
TRequestQueuePass::Step TRequestQueuePass::writeBackFailedCheck(const QString& id,
                                                                const CheckRequest& r,
                                                                const QString& message,
                                                                DispatchContext& ctx)
{
    log(QString::fromUtf16(kLogUnexpected) + message);
    window_.showError(message);
    try {
        TRequestTransaction transaction;
        if (!lockRequest(id)) {
            // Another instance holds it or finished it meanwhile.
            transaction.Rollback();
            return Step::Continue;
        }
        // The failed check may have left half a report behind; only the message is to be stored.
        clearReports();
        if (czechMemo)
            czechMemo->append(FailedCheckReportLine(message));
        if (englishMemo)
            englishMemo->append(FailedCheckReportLine(message));
        if (const auto failed = writeBack(QChar(RequestState::Error), QString(), id, r.checkStart))
            return writeBackFailed(*failed + r.idText, r, ctx);
        if (!commit(transaction, r, ctx))
            return Step::EndPass;
    } catch (const std::exception& e) {
        // The lock query may have thrown before reaching its own close.
        QZamek_.Close();
        unexpected(ErrorMessageOf(e), ctx);
        return Step::EndPass;
    }
    return Step::Continue;
}

// Used for results and for recorded check failures alike, so both are counted, and only once the
// commit has succeeded. False means the pass is already marked as ended.
bool TRequestQueuePass::commit(TRequestTransaction& transaction, const CheckRequest& r,
                               DispatchContext& ctx)
{
    try {
        transaction.Commit();
    } catch (const std::exception& e) {
        // Rolled back: the request stays waiting, and the pass ends as after any unexpected error.
        unexpected(ErrorMessageOf(e), ctx);
        log(ResultNotStoredLine(r));
        return false;
    }
    ++outcome_.writtenBack;
    window_.countRequest();
    return true;
}

}  // namespace lumo
