/*
 * Merges duplicate person records and duplicate codes that wait as rows in two job tables. A pass
 * reads its waiting rows into a vector, loads the lists of referring columns into the form, and
 * then runs the jobs one after another. For each job, runJob opens a transaction, locks the job
 * row and hands over to personJob or codeJob, which check both values, replace the removed one,
 * count what is left and delete. The result is stored by SetMergeJobState or, after a rollback,
 * through markFailed. The jobs share one form, the QZ_ query and the probed lists, so loadList has
 * to come before the first job and restoreProbedCounts at the start of each.
 */
#include "worker/merge/_MergeJobs.h"

#include "foundation/catalog/_Num.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/routines/_PROC_mail.h"
#include "foundation/routines/_Validate.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_DirectSql.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_RequestTransaction.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/sql/_SqlBuildDb.h"
#include "worker/merge/_eKodKod_form.h"
#include "worker/queue/_QueuePass.h"

#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"
#include "platform/db/OraStoredProc.h"

#include <QApplication>
#include <QHash>
#include <QRegularExpression>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

// The note width assumed while the real column size is not known.
constexpr int kDefaultNoteSize = 4000;

// Parses the whole trimmed text as a decimal number: " 42 " gives 42, while "", "12a" and a value
// beyond 64 bits give no value. Callers treat no value as a refusal, so bad text never turns into
// id 0.
std::optional<qint64> wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// The error took the connection with it, or the connection is gone anyway: the job stays waiting
// and the run ends.
bool connectionLost(const std::exception& e)
{
    if (IsLostConnection(e)) {
        ConnectionLost = true;
        return true;
    }
    const ora::TOraSession* session = ProgramSession();
    return !session || !session->Connected();
}

// A job's work must not go on, nor its state be written, on a connection made silently after the
// old one was lost: the job stays waiting and the run ends.
void requireConnection() { RequireConnected(ProgramSession()); }

// The routines without a window: nothing is shown, pending window messages still run.
class THiddenReplaceForm : public TReplaceForm, private TKodKodView {
public:
    // Passing this to routines_ works because the TKodKodView base is built before the members.
    explicit THiddenReplaceForm(TMergeJobsWindow& window) : window_(window), routines_(this) {}
    TKodKod& routines() override { return routines_; }
    void clearCodeEdits() override {}

private:
    void ShowProgress(int) override {}
    void ShowTableLabel(const QString&) override {}
    void ProcessEvents() override { window_.processEvents(); }
    bool SuppressQuestions() override { return true; }
    // With nobody there to answer, a question counts as declined.
    bool Ask(const QString&) override { return false; }

    TMergeJobsWindow& window_;
    TKodKod routines_;
};

}  // namespace

// Both ids are plain strings, so swapped arguments would compile and the mail would name the wrong
// record as deleted.
QString MergeMailText(const QString& removedId, const QString& keptId)
{
    return u"Zrušen oident: "_s + removedId + u"\r\n"_s + u"Ponechán oident: "_s + keptId;
}

// Size counts UTF-16 units, as QString does. If the cut would fall between the halves of a
// surrogate pair, one unit less is kept: "ab" followed by an emoji is 4 units, and size 3 gives
// "ab". A negative size means no limit, and size 0 gives an empty note.
QString NoteForColumn(const QString& note, int size)
{
    if (size < 0 || note.size() <= size)
        return note;
    int cut = size;
    if (cut > 0 && note.at(cut - 1).isHighSurrogate())
        --cut;
    return note.left(cut);
}

bool IsCodeJobListName(const QString& list)
{
    // \A and \z bind the match to the entire text; "$" would also accept a trailing line break.
    // Lower case fails, so callers convert to upper case first, and an empty name fails because of
    // the "+".
    static const QRegularExpression re(u"\\A[A-Z0-9_]+\\z"_s);
    return re.match(list).hasMatch();
}

// Returns a reference to the one static factory, so assigning to the result changes the maker for
// every later run in the process.
ReplaceFormFactory& MergeReplaceFormFactory()
{
    // The code-replacement window, never shown; without a window system (a tool without one) its
    // routines alone.
    static ReplaceFormFactory factory =
        [](TMergeJobsWindow& window) -> std::unique_ptr<TReplaceForm> {
        // The cast gives null both without an application object and with a plain
        // QCoreApplication, so either case takes the windowless form.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            return std::make_unique<TFKodKod>(&window);
        return std::make_unique<THiddenReplaceForm>(window);
    };
    return factory;
}

// --- the run ---------------------------------------------------------------------------------------

struct TMergeJobs::Job {
    qint64 jid = 0;
    // Both values are trimmed for a person job but kept exactly as stored for a code job, where
    // blanks count in comparisons.
    QString kept;
    QString removed;
    QString requester;  // JOKDO of a person job
    QString list;       // JTABULKA of a code job, as stored
};

TMergeJobs::TMergeJobs(ora::TOraQuery& QK, ora::TOraQuery& QZ, ora::TOraQuery& Q,
                       TMergeJobsWindow& window)
    : QK_(QK), QZ_(QZ), Q_(Q), window_(window)
{}

TMergeJobs::~TMergeJobs() = default;

// Looks up the width of JPOZNAMKA, ignoring letter case, and keeps it for the run. When the column
// sizes cannot be read, the default is returned without being stored, so the next call tries
// again.
int TMergeJobs::noteSize(const QString& table)
{
    if (const auto it = noteSizes_.constFind(table); it != noteSizes_.constEnd())
        return *it;
    int size = kDefaultNoteSize;
    if (const auto columns = StringColumnSizes(table)) {
        for (const auto& [name, columnSize] : *columns)
            if (name.compare(u"JPOZNAMKA"_s, Qt::CaseInsensitive) == 0)
                size = columnSize;
        noteSizes_.insert(table, size);
    }
    return size;
}

QString TMergeJobs::log(const QString& text, const QString& suffix)
{
    WriteLogLine(LogFileName, text, suffix);
    return text;
}

void TMergeJobs::RunMergeJobs()
{
    // A state write that failed in an earlier run must not stop this one, and the note widths are
    // read afresh.
    runOk_ = true;
    noteSizes_.clear();
    // The form and its lists live for one run, whatever ends it.
    struct Release {
        TMergeJobs& jobs;
        ~Release() { jobs.ResetReplaceForm(true); }
    } release{*this};
    if (PersonMergeMode == u'A')
        personJobs();
    codeJobs();
}

void TMergeJobs::PrepareReplaceForm()
{
    if (!form_)
        form_ = MergeReplaceFormFactory()(window_);
    form_->clearCodeEdits();
    TKodKod& k = form_->routines();
    aWork_.clear();
    bWork_.clear();
    k.ReplaceKeyColumns.clear();
    k.ReplaceMessages.clear();
    k.ReplaceQuietMode = true;
    k.ReplaceCondition.clear();
    k.ReplaceFaculty.clear();
    k.CreateReplaceProc();
    // Set last: if creating the procedure throws, formReady_ stays false and the next loadList
    // prepares the form again instead of using a half-prepared one.
    formReady_ = true;
}

// Works at two levels. With release false only the lists, messages and conditions are emptied, and
// the form and its procedure stay for the next code list. With release true those go too, and
// currentList_ is cleared so that it no longer claims a loaded list. Without a ready form the call
// does nothing.
void TMergeJobs::ResetReplaceForm(bool release)
{
    if (!formReady_)
        return;
    TKodKod& k = form_->routines();
    form_->clearCodeEdits();
    k.LBAno.clear();
    k.LBNe.clear();
    aWork_.clear();
    bWork_.clear();
    probedA_.clear();
    probedB_.clear();
    k.ReplaceMessages.clear();
    k.ReplaceKeyColumns.clear();
    k.ClearLoadFailures();
    k.ReplaceQuietMode = true;
    k.ReplaceCondition.clear();
    k.ReplaceFaculty.clear();
    if (release) {
        // The procedure goes before the form: k refers into form_ and must not be touched after
        // form_.reset().
        k.ReplaceProc.reset();
        form_.reset();
        formReady_ = false;
        currentList_.clear();
    }
}

// False covers three cases: no such row, text that is not a whole number, and a check that failed.
// A merge is therefore refused whenever the record is not confirmed. Only a lost connection is
// thrown on, because it must end the run rather than fail the job.
bool TMergeJobs::PersonRecordExists(const QString& oident)
{
    const std::optional<qint64> id = wholeNumber(oident);
    if (!id)
        return false;
    SetDialectSql(QZ_, {u"select * from osobauziv where oident = :OIDENT"_s});
    QZ_.ParamByName(u"OIDENT"_s).SetAsInteger(*id);
    try {
        RunDirect(QZ_, false);
    } catch (const std::exception& e) {
        const QString message = ErrorMessageOf(e);
        if (connectionLost(e))
            throw;
        log(QString::fromUtf16(kLogPersonCheckFailed) + message, QZ_.SQLText());
        window_.showError(message);
        QZ_.Close();
        return false;
    }
    const bool exists = !QZ_.IsEmpty();
    QZ_.Close();
    return exists;
}

bool TMergeJobs::SetMergeJobState(const QString& table, const QString& state, const QString& jid,
                                  const QString& note)
{
    // Each refusal goes through here, so runOk_ turns false whatever the cause and codeJobs stops
    // after the current job.
    const auto failed = [&](const QString& message) {
        runOk_ = false;
        window_.showError(message);
        log(QString::fromUtf16(kLogStateWriteFailed) + table + u' ' + message, QZ_.SQLText());
        return false;
    };
    const std::optional<qint64> id = wholeNumber(jid);
    // The table name is pasted into the statement text, where no parameter can stand, so only the
    // two known job tables are let through.
    if (table != QString::fromUtf16(kPersonJobTable) && table != QString::fromUtf16(kCodeJobTable))
        return failed(QString::fromUtf16(kBadIdentifier) + table);
    if (!id)
        return failed(u"neplatné číslo: "_s + jid);

    SetDialectSql(QZ_, {u"update "_s + table + u" set JSTAV = :JSTAV, JPOZNAMKA = :JPOZNAMKA"_s,
                        u" where JID = :JID and JSTAV = \"S\""_s});
    QZ_.ParamByName(u"JSTAV"_s).SetAsString(state);
    // The note is cut to the column width first, since an overlong value would make the update
    // fail and the state would be lost with it.
    QZ_.ParamByName(u"JPOZNAMKA"_s).SetAsString(NoteForColumn(note, noteSize(table)));
    QZ_.ParamByName(u"JID"_s).SetAsInteger(*id);
    try {
        RunDirect(QZ_, true);
    } catch (const std::exception& e) {
        const QString message = ErrorMessageOf(e);
        if (connectionLost(e))
            throw;
        return failed(message);
    }
    // JID alone would also match a finished job; with the state condition such a job updates 0
    // rows and is reported here instead of being overwritten.
    if (QZ_.RowsAffected() != 1)
        return failed(QString::fromUtf16(kJobNotWaiting) + QString::number(*id));
    return true;
}

// --- references ------------------------------------------------------------------------------------

void TMergeJobs::restoreProbedCounts()
{
    // Counting leaves its results and failure marks in the display lists. Going back to the copies
    // taken by loadList keeps one job's counts from reaching the next, without reading the
    // catalogue again.
    TKodKod& k = form_->routines();
    k.LBAno = probedA_;
    k.LBNe = probedB_;
}

// Joins the tables whose count failed in either list with the references that could not be listed;
// a table already named is not added again. An empty result means every reference could be
// checked.
QString TMergeJobs::unreadableNote() const
{
    const TKodKod& k = form_->routines();
    QStringList tables = FailedCountTables(k.LBAno);
    for (const QString& t : FailedCountTables(k.LBNe) + k.UnlistedReferences)
        if (!tables.contains(t))
            tables << t;
    return tables.isEmpty() ? QString()
                            : QString::fromUtf16(kNoteUnreadable) + tables.join(u", "_s);
}

// Returns the number of uses left, which is not the same as no value: 0 allows the delete, 3 means
// the removed value is still held, and no value means the count cannot be relied on. A caller must
// not read the last case as 0, or it would delete a row that may still be referred to.
std::optional<qint64> TMergeJobs::replaceEverywhere(const QString& removed, const QString& kept,
                                                    QString& note)
{
    // The results of the replacements count for nothing by themselves: what decides is whether any
    // row still holds the removed value afterwards.
    TKodKod& k = form_->routines();
    k.Nahrad(removed, kept, k.LBAno, aWork_);
    k.Nahrad(removed, kept, k.LBNe, bWork_);
    // Counted only after both lists were replaced, and in the same transaction, so the count sees
    // the changes just made.
    const qint64 used = k.Spocti(removed, k.LBNe, bWork_) + k.Spocti(removed, k.LBAno, aWork_);
    const QString unreadable = unreadableNote();
    if (!unreadable.isEmpty()) {
        note += unreadable;
        return std::nullopt;
    }
    return used;
}

// Called for successful jobs as well, so a job in state "R" can carry a note too.
void TMergeJobs::appendMessages(QString& note) const
{
    for (const QString& line : form_->routines().ReplaceMessages)
        note += line + u"\r\n"_s;
}

// Needs to run before any job of the given lists. It makes the form on first use and otherwise
// only empties it, then fills both reference lists and probes them. With no lists given, the form
// is ready but refers to nothing.
void TMergeJobs::loadList(const QStringList& lists, const QString& keyColumn)
{
    if (formReady_)
        ResetReplaceForm(false);
    else
        PrepareReplaceForm();
    TKodKod& k = form_->routines();
    for (const QString& list : lists)
        k.PlneniLB(Q_, list, keyColumn, {}, aWork_, k.LBAno, bWork_, k.LBNe);
    // Unreadable references are marked once, so that no job runs a statement that fails on them.
    k.Spocti(QString(), k.LBAno, aWork_);
    k.Spocti(QString(), k.LBNe, bWork_);
    // Copied after the probe, so the marks of unreadable references are part of what each job
    // starts from.
    probedA_ = k.LBAno;
    probedB_ = k.LBNe;
}

// Reads all waiting jobs into memory and closes the query before the first one runs, so no cursor
// stays open across the commits and rollbacks of the jobs. The rows are not locked here, and a job
// may be taken or finished by another worker meanwhile; lockJob settles that later. On false, jobs
// may be partly filled and the callers drop it.
bool TMergeJobs::selectJobs(const QStringList& sql, const QString& failText, bool persons,
                            std::vector<Job>& jobs)
{
    SetDialectSql(QK_, sql);
    try {
        RunDirect(QK_, false);
        for (QK_.First(); !QK_.Eof(); QK_.Next()) {
            const auto field = [&](const char* name) {
                return QK_.FieldByName(QLatin1String(name)).AsString();
            };
            Job job;
            job.jid = QK_.FieldByName(u"JID"_s).AsLargeInt();
            if (persons) {
                job.kept = field("JOIDENT_NECH").trimmed();
                job.removed = field("JOIDENT_ZRUS").trimmed();
                job.requester = field("JOKDO").trimmed();
            } else {
                job.list = field("JTABULKA");
                job.kept = field("JKOD_NECH");
                job.removed = field("JKOD_ZRUS");
            }
            jobs.push_back(job);
        }
        QK_.Close();
        return true;
    } catch (const std::exception& e) {
        const QString message = ErrorMessageOf(e);
        if (connectionLost(e))
            throw;
        log(failText + message, QK_.SQLText());
        window_.showError(message);
        QK_.Close();
        return false;
    }
}

// --- one job ---------------------------------------------------------------------------------------

bool TMergeJobs::lockJob(const QString& table, qint64 jid)
{
    // Has to be called inside an open transaction: the row lock outlives the closed query and ends
    // with the commit or rollback. An empty result does not tell a row locked elsewhere from a job
    // no longer in state "S"; both mean hands off.
    SetDialectSql(QZ_, {u"select JID from "_s + table
                        + u" where JID = :JID and JSTAV = \"S\" for update skip locked"_s});
    QZ_.ParamByName(u"JID"_s).SetAsInteger(jid);
    RunDirect(QZ_, false);
    const bool locked = !QZ_.IsEmpty();
    QZ_.Close();
    return locked;
}

// Locks the rows of both values and returns in found the keys that exist. If only one of the two
// exists, found has one entry and the result is still true; false means that no statement was run.
bool TMergeJobs::lockRows(const QString& table, const QString& keyColumn, const QString& a,
                          const QString& b, bool numeric, QStringList& found)
{
    found.clear();
    // Table and column names become part of the statement text, so they must be plain identifiers;
    // the two values travel as parameters.
    if (!IsPlainIdentifier(table) || !IsPlainIdentifier(keyColumn))
        return false;
    // In key order, so that two workers locking overlapping pairs wait instead of deadlocking.
    SetDialectSql(QZ_, {u"select "_s + keyColumn + u" from "_s + table,
                        u" where "_s + keyColumn + u" in (:A, :B) order by "_s + keyColumn
                            + u" for update"_s});
    if (numeric) {
        const std::optional<qint64> na = wholeNumber(a);
        const std::optional<qint64> nb = wholeNumber(b);
        if (!na || !nb)
            return false;
        QZ_.ParamByName(u"A"_s).SetAsInteger(*na);
        QZ_.ParamByName(u"B"_s).SetAsInteger(*nb);
    } else {
        QZ_.ParamByName(u"A"_s).SetAsString(a);
        QZ_.ParamByName(u"B"_s).SetAsString(b);
    }
    RunDirect(QZ_, false);
    for (QZ_.First(); !QZ_.Eof(); QZ_.Next())
        found << QZ_.Fields(0).AsString();
    QZ_.Close();
    return true;
}

// Takes one job from lock to final state. Skipped leaves the job row untouched. A failed job is
// rolled back first and only then marked, as markFailed needs a transaction of its own that the
// rollback cannot undo. A lost connection leaves by exception, without any state write.
TMergeJobs::Outcome TMergeJobs::runJob(const QString& table, const Job& job)
{
    QString note;
    QStringList reloadAfter;
    bool ok = false;
    requireConnection();
    {
        // Whatever ends this scope but the commit rolls the job's work back: a job that lost its
        // connection, failed or was taken by another worker leaves nothing of its work behind.
        TRequestTransaction transaction;
        try {
            if (!lockJob(table, job.jid))
                return Outcome::Skipped;  // taken by another worker, or no longer waiting
            const bool personTable = table == QString::fromUtf16(kPersonJobTable);
            ok = personTable ? personJob(job, note, reloadAfter) : codeJob(job, note, reloadAfter);
            requireConnection();  // a statement that lost it reported a failure, not the loss
            if (ok) {
                // The state is written in the same transaction as the merge, so "R" can never be
                // stored for work that was not kept.
                if (!SetMergeJobState(table, u"R"_s, QString::number(job.jid), note)) {
                    transaction.RollbackQuietly();  // the job stays waiting, nothing of it done
                    if (!note.isEmpty())
                        log(u"     "_s + note);
                    return Outcome::Failed;
                }
                transaction.Commit();
                // Reloaded only after the commit, when the deletion is final; a rolled back job
                // must not change the loaded lists.
                for (const QString& list : reloadAfter)
                    ReloadCodeList(list);
            }
        } catch (const std::exception& e) {
            const QString message = ErrorMessageOf(e);
            transaction.RollbackQuietly();
            if (connectionLost(e))
                throw;
            log(QString::fromUtf16(kLogUnexpected) + message);
            // Appended, not assigned: the note may already hold what the job reported before the
            // exception.
            note += message;
            ok = false;
        }
    }
    if (!ok)
        markFailed(table, job, note);  // the job's work is rolled back by now
    if (!note.isEmpty())
        log(u"     "_s + note);
    return ok ? Outcome::Done : Outcome::Failed;
}

// The rollback in runJob also released the job row, so it is locked again here. If another worker
// has taken it in between, lockJob returns false and no state is written over that worker's.
void TMergeJobs::markFailed(const QString& table, const Job& job, const QString& note)
{
    requireConnection();
    TRequestTransaction transaction;
    try {
        if (lockJob(table, job.jid)
            && SetMergeJobState(table, u"E"_s, QString::number(job.jid), note))
            transaction.Commit();
    } catch (const std::exception& e) {
        const QString message = ErrorMessageOf(e);
        transaction.RollbackQuietly();
        if (connectionLost(e))
            throw;
        log(QString::fromUtf16(kLogStateWriteFailed) + table + u' ' + message);
        window_.showError(message);
        runOk_ = false;
    }
    // Still open when the job could not be locked or the state write was refused without an
    // exception.
    if (transaction.open())
        transaction.RollbackQuietly();  // the state was not written
    log(note);
    window_.showError(note);
}

// Each step runs only while ok holds, so the first failure decides the note and nothing after it
// touches data. The order matters: lock, confirm both persons, replace, count, and delete last.
bool TMergeJobs::personJob(const Job& job, QString& note, QStringList& reloadAfter)
{
    TKodKod& k = form_->routines();
    k.ReplaceMessages.clear();
    restoreProbedCounts();
    const QString& kept = job.kept;
    const QString& removed = job.removed;
    log(u"=>nech_oident="_s + kept + u", zrus_oident="_s + removed);

    bool ok = true;
    // Without this check the delete at the end would remove the very record to be kept.
    if (kept == removed) {
        ok = false;
        note += QString::fromUtf16(kNoteSameValues);
    }
    QStringList locked;
    // The result is not needed: text that is no number locks nothing here and is then refused by
    // PersonRecordExists.
    if (ok)
        lockRows(u"OSOBAUZIV"_s, u"OIDENT"_s, kept, removed, true, locked);
    // Checked after the lock, so a person found here cannot be deleted by another session before
    // this job ends.
    if (ok && !PersonRecordExists(kept)) {
        ok = false;
        note += QString::fromUtf16(kNoteNoKeptPerson);
    }
    if (ok && !PersonRecordExists(removed)) {
        ok = false;
        note += QString::fromUtf16(kNoteNoRemovedPerson);
    }
    // Comes before the general replacement; if it returns false, replaceEverywhere and the delete
    // are left out.
    if (ok)
        ok = k.VyberOId_OLogin(removed, kept);
    if (ok) {
        const std::optional<qint64> used = replaceEverywhere(removed, kept, note);
        if (!used) {
            ok = false;
        } else if (*used < 1) {
            SetDialectSql(QZ_, {u"Delete from osobauziv where OIDENT = :OIDENT"_s});
            // The dereference relies on PersonRecordExists(removed) having returned true, which
            // requires that the text parsed as a number.
            QZ_.ParamByName(u"OIDENT"_s).SetAsInteger(*wholeNumber(removed));
            try {
                RunDirect(QZ_, true);
                log(QString::fromUtf16(kLogPersonRemoved) + removed);
                // Noted only once the delete went through; runJob reloads these lists after its
                // commit.
                reloadAfter << u"ZAM"_s << u"UCIT"_s;
            } catch (const std::exception& e) {
                const QString message = ErrorMessageOf(e);
                if (connectionLost(e))
                    throw;
                ok = false;
                note += QString::fromUtf16(kNotePersonDeleteFailed) + message;
            }
        } else {
            ok = false;
            note += QString::fromUtf16(kNotePersonStillUsed);
        }
    }
    appendMessages(note);
    // Mail is queued only for a merge that succeeded and names a requester, and only if the sender
    // address passes the check.
    if (ok && !job.requester.isEmpty() && CheckEmailField(AdminEmail, false, true))
        queueCompletionMail(job);
    return ok;
}

void TMergeJobs::queueCompletionMail(const Job& job)
{
    // In the job's transaction: the mail goes with the merge, or neither. A failure changes
    // nothing of the job.
    const QString mailId = SaveMailText(QString::fromUtf16(kMergeMailSubject),
                                        MergeMailText(job.removed, job.kept), false, true, nullptr);
    // "-1" stands for a text that was not saved; a recipient row would then have no mail to belong
    // to.
    if (mailId == u"-1"_s)
        return;
    TMailRecipient r;
    r.fromAddress = AdminEmail;
    r.toId = job.requester;
    r.mailId = mailId;
    r.toChannel = u"0"_s;
    AddMailRecipient(r, nullptr);
}

// Follows the same order as personJob, but the table comes from the job itself. The list name is
// therefore checked before it is used in any statement.
bool TMergeJobs::codeJob(const Job& job, QString& note, QStringList& reloadAfter)
{
    TKodKod& k = form_->routines();
    k.ReplaceMessages.clear();
    restoreProbedCounts();
    const QString list = job.list.toUpper();
    const QString& kept = job.kept;
    const QString& removed = job.removed;
    log(u"=>nech_kod="_s + kept + u", zrus_kod="_s + removed);

    bool ok = true;
    if (!IsCodeJobListName(list) || !IsKnownCodeList(list)) {
        ok = false;
        note += QString::fromUtf16(kNoteUnknownList) + job.list;
    } else if (kept == removed) {
        ok = false;
        note += QString::fromUtf16(kNoteSameValues);
    }
    QStringList locked;
    if (ok)
        lockRows(list, CodeListColumns(list).key.toUpper(), kept, removed, false, locked);
    // Both conditions are required. The code must be known to CodeExists and also be among the
    // keys just locked, compared exactly, so a key the database returns in another spelling does
    // not count.
    if (ok && !(CodeExists(list, kept, {}, {}, {}, true, false, true) && locked.contains(kept))) {
        ok = false;
        note += QString::fromUtf16(kNoteNoKeptCode);
    }
    if (ok
        && !(CodeExists(list, removed, {}, {}, {}, true, false, true)
             && locked.contains(removed))) {
        ok = false;
        note += QString::fromUtf16(kNoteNoRemovedCode);
    }
    if (ok) {
        const std::optional<qint64> used = replaceEverywhere(removed, kept, note);
        if (!used) {
            // The order of the conditions matters: the row is deleted only when no use is left.
            // Remaining uses and a failed delete end in the same branch with the same note.
            ok = false;
        } else if (*used < 1 && k.OdstranZaznam(list, u"KOD"_s, removed, u" "_s)) {
            reloadAfter << list;
        } else {
            ok = false;
            note += QString::fromUtf16(kNoteCodeNotRemoved);
        }
    }
    appendMessages(note);
    return ok;
}

// --- the two passes --------------------------------------------------------------------------------

void TMergeJobs::personJobs()
{
    // With no waiting person jobs the method returns before loadList, so no form is made and the
    // reference lists are not read.
    std::vector<Job> jobs;
    if (!selectJobs({u"select * from JOB_OSOBA_SLUC where JSTAV = \"S\" order by JID"_s},
                    QString::fromUtf16(kLogPersonSelectFailed), true, jobs)
        || jobs.empty())
        return;

    loadList({u"OSOBAUZIV"_s, u"OSOBAWEB"_s}, u"OIDENT"_s);
    currentList_.clear();  // the lists hold the person references now
    log(QString::fromUtf16(kLogPersonsStart));
    for (const Job& job : jobs)
        runJob(QString::fromUtf16(kPersonJobTable), job);  // a failed job does not stop the others
    log(QString::fromUtf16(kLogPersonsEnd));
}

// Sorting by list name puts the jobs of one list side by side, so its references are loaded once:
// jobs for lists A, A and B cause two loads. Unlike in the person pass, a failed job ends the
// loop.
void TMergeJobs::codeJobs()
{
    std::vector<Job> jobs;
    if (!selectJobs({u"select * from JOB_TABNUM_SLUC where JSTAV = \"S\""_s,
                     u"   and upper(JTABULKA) not in (\"UCIT\", \"ZAM\")"_s,
                     u" order by upper(JTABULKA), JID"_s},
                    QString::fromUtf16(kLogCodeSelectFailed), false, jobs)
        || jobs.empty())
        return;

    log(QString::fromUtf16(kLogCodesStart));
    for (const Job& job : jobs) {
        const QString list = job.list.toUpper();
        // The name is compared in upper case, as the query sorts it, so "abc" and "ABC" share one
        // load.
        if (list != currentList_ || !formReady_) {
            currentList_ = list;
            // A name that is no code list of the catalogue reaches no statement; its job fails.
            const bool known = IsCodeJobListName(list) && IsKnownCodeList(list);
            // An unknown name still goes through loadList, with nothing to load, so that the
            // references of the previous list are cleared and cannot be used for this job.
            loadList(known ? QStringList{list} : QStringList{}, u"KOD"_s);
        }
        // A skipped job does not end the pass, since another worker has it or it is no longer
        // waiting.
        if (runJob(QString::fromUtf16(kCodeJobTable), job) == Outcome::Failed || !runOk_)
            break;  // the later jobs wait for the next run
    }
    log(QString::fromUtf16(kLogCodesEnd));
}

}  // namespace lumo
