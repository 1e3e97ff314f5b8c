/*
 * Writes outgoing mail into two queue tables and decides whether two person records may be merged.
 * A caller stores the body with SaveMailText first and then passes the returned id as mailId to
 * AddMailRecipient, once per recipient; nothing is sent here. CanMergePersons is independent of
 * the mail and only reads: it runs a list of counting queries and stops at the first conflict or
 * failure. Database errors caught on the way become a message or an entry in the caller's list,
 * and the return value says that the step failed.
 */
#include "foundation/routines/_PROC_mail.h"

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/routines/_Validate.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_DirectSql.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_RequestTransaction.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/sql/_SqlDialect.h"

#include "platform/db/OraSession.h"

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

// An optional keeps a valid 0 apart from text that is no number. Empty text, fractions and values
// beyond 64 bits give nullopt.
std::optional<qint64> wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Empty, or a whole number.
bool isIdOrEmpty(const QString& text)
{
    return text.trimmed().isEmpty() || wholeNumber(text).has_value();
}

// The text goes to one place only, and the message box wins over the list. Without either it is
// dropped.
void reportTo(QStringList* errors, bool toMessageBox, const QString& text)
{
    if (toMessageBox)
        ShowMessageBox(text);
    else if (errors)
        errors->append(text);
}

}  // namespace

// --- the mail queue ------------------------------------------------------------------------------

QString SaveMailText(const QString& subject, const QString& text, bool reportErrors,
                     bool inTransaction, QStringList* errors)
{
    const QString none = u"-1"_s;
    if (text.isEmpty())
        return none;
    // The number is drawn before the routine's own transaction begins, so a later failure leaves a
    // gap in the ids.
    const int id = NextSequence(nullptr, u"JOB_MAIL_GEN"_s, errors, reportErrors);
    // NextSequence was handed the list and the report flag, so its failure is not reported a
    // second time.
    if (id == -1)
        return none;

    ::TOraQuery q(ProgramSession());
    // Without the caller's transaction the text gets one of its own, rolled back on every way out
    // before its commit.
    std::optional<TRequestTransaction> own;
    try {
        // The opened row set serves only as the target of the insert. -1 is this routine's failure
        // value and is not an id it stores.
        SetDialectSql(q, {u"select * from JOB_MAIL_TEXT where MAIL=-1"_s});
        q.Open();
        // own is declared after q and therefore destroyed before it, so a rollback runs while the
        // query still exists.
        if (!inTransaction)
            own.emplace(*q.Session());
        q.Insert();
        q.FieldByName(u"MAIL"_s).SetAsInteger(id);
        q.FieldByName(u"TEXT"_s).SetAsString(text);
        q.FieldByName(u"SUBJECT"_s).SetAsString(subject);
        q.Post();
        if (own)
            own->Commit();
        q.Close();
        return QString::number(id);
    } catch (const std::exception& e) {
        // Inside a caller's transaction nothing is rolled back here; the caller learns of the
        // failure from "-1" and has to end the transaction itself.
        reportTo(errors, reportErrors, QString::fromUtf16(kMailTextFailed) + ErrorMessageOf(e));
        try {
            // Drops the half-filled row, so the query does not stay in insert state when the
            // failure came before or during Post.
            if (q.State() == ora::DataSetState::Insert)
                q.Cancel();
        } catch (const std::exception&) {
            // the failure is reported already; a lost session rolls back by itself
        }
        return none;
    }
}

bool AddMailRecipient(const TMailRecipient& r, QStringList* errors)
{
    // Any one of the four ids names the recipient, and the address is then left out of the row.
    const bool toSomebody =
        !r.toId.isEmpty() || !r.toStudyId.isEmpty() || !r.toWebId.isEmpty() || !r.toUId.isEmpty();
    const QString toAddress = toSomebody ? QString() : r.toAddress;
    const auto valid = [](const QString& address) { return CheckEmailField(address, false, true); };
    // A sender id makes the address check unnecessary, but fromAddress is written to the row in
    // either case.
    const bool sender = !r.fromId.isEmpty() || valid(r.fromAddress);
    // Only toId replaces the address in this test. A recipient given by toStudyId alone still
    // needs a valid toAddress, although that address is then not stored.
    const bool recipient = !r.toId.isEmpty() || valid(r.toAddress);
    // Any whole number passes, including the "-1" of a failed SaveMailText, so the caller has to
    // stop on that value before coming here.
    const bool ids = wholeNumber(r.mailId).has_value() && isIdOrEmpty(r.fromId)
                     && isIdOrEmpty(r.toId) && isIdOrEmpty(r.toStudyId) && isIdOrEmpty(r.toWebId)
                     && isIdOrEmpty(r.toUId) && isIdOrEmpty(UserOident);
    if (!sender || !recipient || !ids) {
        if (errors)
            errors->append(QString::fromUtf16(kMailValueMissing));
        return false;
    }

    ::TOraQuery q(ProgramSession());
    try {
        // The checks accepted the ids with blanks around them, so the literals are built from the
        // trimmed text.
        const auto id = [](const QString& v) { return SqlValue(v.trimmed()); };
        const QString priority = QString::number(r.priorityOffset + 3);
        // The values follow the column list by position, 15 of each; a column added to one must be
        // added at the same place in the other. The recipient's address comes from the local
        // toAddress, which is empty when an id was given, not from r.toAddress.
        const QStringList sql{
            u"insert into JOB_MAIL (MAIL_ID, MAIL, OD, OD_OIDENT, KOMU, KOMU_OIDENT, DTPRIJATO,"_s,
            u"  PRIORITY, KOMU_SIDENT, KOMU_UWEBID, KOMU_UIDENT, KOMU_ZPUSOB, REPLY,"_s,
            u"  STORNOVATELNY, OIDENT_PACHATELE)"_s,
            u"values (0, "_s + id(r.mailId) + u", "_s + SqlValue(r.fromAddress) + u", "_s
                + id(r.fromId) + u", "_s + SqlValue(toAddress) + u", "_s + id(r.toId) + u", "_s
                + SqlDateTime(ServerNow()) + u","_s,
            u"  "_s + priority + u", "_s + id(r.toStudyId) + u", "_s + id(r.toWebId) + u", "_s
                + id(r.toUId) + u", "_s + SqlValue(r.toChannel) + u", "_s
                + SqlValue(r.reply.isEmpty() ? u"T"_s : r.reply) + u", "_s
                + SqlValue(r.cancellable ? u"T"_s : QString()) + u","_s,
            u"  "_s + id(UserOident) + u')',
        };
        SetDialectSql(q, sql);
        if (IsDeveloperLogin())
            DumpSql(q, QString::fromUtf16(kMailDumpName), u"txt"_s);
        // Thrown rather than returned, so that this case reaches the error list by the same path
        // as a failed insert.
        if (HasUnpreparedLines(q.SQL()))
            throw ora::EDatabaseError(QString::fromUtf16(kUnpreparedStatement));
        q.Execute();
        return true;
    } catch (const std::exception& e) {
        if (errors)
            errors->append(QString::fromUtf16(kMailRecipientFailed) + r.toAddress + u" ("_s
                           + ErrorMessageOf(e) + u')');
        return false;
    }
}

// --- person merges -------------------------------------------------------------------------------

namespace {

// One kind of conflict: the condition that finds the conflicting jobs and the message shown when
// there are any. joinsLogins marks a condition that also reads OSOBALOGIN; it is run only when the
// removed person is a user.
struct MergeCheck {
    const char16_t* condition;
    const char16_t* refusal;
    bool joinsLogins = false;
};

}  // namespace

bool CanMergePersons(ora::TOraQuery* query, const QString& keptId, const QString& removedId,
                     const QString& jobId, const QString& table, bool keptIsUser,
                     bool removedIsUser)
{
    if (keptIsUser && removedIsUser) {
        ShowMessageBox(QString::fromUtf16(kMergeBothUsers));
        return false;
    }
    const std::optional<qint64> kept = wholeNumber(keptId);
    const std::optional<qint64> removed = wholeNumber(removedId);
    const std::optional<qint64> job = wholeNumber(jobId);
    const bool withJob = !jobId.trimmed().isEmpty();
    // The message names the first bad id in the order kept, removed, job. An empty jobId is not an
    // error and only drops the exclusion by JID.
    if (!kept || !removed || (withJob && !job)) {
        const QString& bad = !kept ? keptId : (!removed ? removedId : jobId);
        ShowMessageBox(QString::fromUtf16(kMergeQueryFailed) + table + u":\r\n"_s
                       + u"neplatné číslo: "_s + bad);
        return false;
    }

    std::unique_ptr<::TOraQuery> own;
    // own holds the temporary query until the routine returns; from here on query is never null.
    if (!query) {
        own = std::make_unique<::TOraQuery>(ProgramSession());
        query = own.get();
    }
    // The order decides which message appears, as the first hit ends the loop. For kept 5 and
    // removed 9, an open job that keeps 9 and removes 5 matches the first condition but also the
    // third and the fifth; only the first names it as the same merge proposed already.
    static const MergeCheck checks[] = {
        {u"(JOIDENT_NECH = :KEPT and JOIDENT_ZRUS = :REMOVED) or "
         u"(JOIDENT_NECH = :REMOVED and JOIDENT_ZRUS = :KEPT)",
         kMergeAlreadyProposed},
        {u"JOIDENT_NECH = :KEPT and JOIDENT_ZRUS <> :REMOVED and "
         u"JOIDENT_ZRUS in (select OIDENT from OSOBALOGIN)",
         kMergeKeptMergesAnotherUser, true},
        {u"JOIDENT_ZRUS = :KEPT", kMergeKeptIsRemoved},
        {u"JOIDENT_ZRUS = :REMOVED and JOIDENT_NECH <> :KEPT", kMergeRemovedIsRemoved},
        {u"JOIDENT_NECH = :REMOVED", kMergeRemovedIsKept},
    };
    for (const MergeCheck& check : checks) {
        if (check.joinsLogins && !removedIsUser)
            continue;
        QString where = u"select count(*) from "_s + table + u" where JSTAV in (\"N\",\"S\")"_s;
        // A job that is being changed must not conflict with itself. The parentheses added next
        // keep the "or" of the first condition from bypassing the limits on JSTAV and JID.
        if (withJob)
            where += u" and JID <> :JID"_s;
        where += u" and ("_s + QString::fromUtf16(check.condition) + u')';
        SetDialectSql(*query, {where});
        const auto bind = [&](const QString& name, qint64 value) {
            // Some conditions mention only one of the persons, such as the third with :KEPT alone,
            // so a parameter that is not found is skipped.
            if (ora::TOraParam* p = query->FindParam(name)) {
                p->SetDataType(ora::DataType::Integer);
                p->SetAsInteger(value);
            }
        };
        bind(u"KEPT"_s, *kept);
        bind(u"REMOVED"_s, *removed);
        if (withJob)
            bind(u"JID"_s, *job);

        // The error text is kept until after Close, so the query is closed on both paths before a
        // message box appears.
        QString failure;
        qint64 count = 0;
        try {
            query->Open();
            count = query->IsEmpty() ? 0 : query->Fields(0).AsLargeInt();
        } catch (const std::exception& e) {
            failure = ErrorMessageOf(e);
        }
        query->Close();
        // A query that failed cannot rule out a conflict, so the merge is refused and the
        // remaining checks are not run.
        if (!failure.isEmpty()) {
            const QString what =
                check.joinsLogins
                    ? QString::fromUtf16(kMergeLoginQueryFailed) + table + u" a OSOBALOGIN:"_s
                    : QString::fromUtf16(kMergeQueryFailed) + table + u':';
            ShowMessageBox(what + u"\r\n"_s + failure);
            return false;
        }
        if (count > 0) {
            ShowMessageBox(QString::fromUtf16(check.refusal));
            return false;
        }
    }
    return true;
}

}  // namespace lumo
