// The e-mail job queue and the person-merge proposal checks on the real server.

#include "foundation/params/_params.h"
#include "foundation/routines/_PROC_mail.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_SessionGlobals.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

using namespace lumo;
using namespace Qt::StringLiterals;
using namespace lumo::test;

namespace {

// The routines under test work under this login, which gets its rights through lumo_users.
// Revoking a right from that role is how the tests below make a single statement fail.
constexpr const char* kLogin = "pm_user";
constexpr const char* kPassword = "pm-heslo";

// Two sessions are in play: db prepares data and inspects the result, while conn is the one the
// routines use. What a test reads through db is therefore only what the routine has committed.
class ProcMailDb : public DbTest<ProcMailDb> {
public:
    static constexpr DbSuite kSuite{"proc_mail", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        // This function hides the one in the base class, so the base has to be called, and called
        // first, because db is used right after it. The inserted check stays for the whole suite,
        // as SetUp() does not delete it.
        DbTest::SetUpTestSuite();
        // the installation's address check: the domain must end in two letters or more
        db->exec(
            "insert into stdowner.regexp_kontroly (rkod, rexpr, rexprmatch, rpopischyby) values"
            " ('EMAIL', '^[^@\\s]+@[^@\\s]+\\.[a-z]{2,}$', 'i', 'Chybný e-mail.')");
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The global person id of the signed-in user; AddMailRecipient stores it as the
        // originator, which is why the expected rows end in 1001.
        UserOident = u"1001"_s;
        // The queue is emptied before the bodies, because its rows refer to them. The sequence is
        // not reset, so tests must not count on fixed mail ids.
        db->exec("delete from stdowner.job_mail; delete from stdowner.job_mail_text;"
                 "delete from stdowner.job_osoba_sluc; delete from stdowner.osobalogin;"
                 "delete from stdowner.osobauziv");
        connect();
    }

    // A stored body to address.
    QString storedMail()
    {
        // The last three arguments ask for no log entry, a transaction of its own and no error
        // list. A failure then shows only as the id "-1".
        const QString id = SaveMailText(u"Předmět"_s, u"Text"_s, false, false, nullptr);
        EXPECT_NE(id, u"-1"_s);
        return id;
    }
};

// Turns a QString into UTF-8 text for comparison with what db->exec returns, for building SQL and
// for failure messages.
std::string str(const QString& s) { return s.toStdString(); }

}  // namespace

// --- mail bodies ---------------------------------------------------------------------------------

TEST_F(ProcMailDb, SaveMailTextWritesTheBodyUnderTheNextSequenceValue)
{
    // Works out the next value without using it up. While is_called is false, last_value has not
    // been handed out yet and is itself the next one: a new sequence at 1 gives 1, and after the
    // first use it gives 2.
    const std::string next = db->exec(
        "select case when is_called then last_value + 1 else last_value end from stdowner.job_mail_gen");
    QStringList errors;
    const QString id = SaveMailText(u"Vaše žádost"_s, u"Zrušen oident: 5\r\nPonechán oident: 4"_s,
                                    false, false, &errors);
    EXPECT_TRUE(errors.isEmpty()) << str(errors.join(u'\n'));
    EXPECT_EQ(str(id), next);
    EXPECT_EQ(db->exec("select subject || '|' || text from stdowner.job_mail_text where mail = "
                       + str(id)),
              "Vaše žádost|Zrušen oident: 5\r\nPonechán oident: 4");
    // committed: another session sees it
    EXPECT_EQ(db->exec("select count(*) from stdowner.job_mail_text"), "1");
    // The routine must close the transaction it opened, or the next statement on the connection
    // would join it.
    EXPECT_FALSE(conn->DB.InTransaction());

    const QString second = SaveMailText(u"Druhý"_s, u"x"_s, false, false, &errors);
    EXPECT_EQ(second.toInt(), id.toInt() + 1);
}

TEST_F(ProcMailDb, AnEmptyTextIsNoMail)
{
    // A subject alone is not enough. The call returns "-1" as a failure does, but writes no row.
    EXPECT_EQ(SaveMailText(u"Předmět"_s, QString(), true, false, nullptr), u"-1"_s);
    EXPECT_EQ(db->exec("select count(*) from stdowner.job_mail_text"), "0");
}

TEST_F(ProcMailDb, AFailedBodyIsReportedWhereAskedAndLeavesNothing)
{
    // Taking the right away makes the insert fail on the server after the sequence has already
    // given a number.
    db->exec("revoke insert on stdowner.job_mail_text from lumo_users");
    QStringList errors;
    EXPECT_EQ(SaveMailText(u"Předmět"_s, u"Text"_s, false, false, &errors), u"-1"_s);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QString::fromUtf16(kMailTextFailed)))
        << str(errors.first());
    // With the third argument false the message goes to the caller's list and the log stays empty.
    // The second call passes true, and then the log gets the message while the list keeps its
    // single entry.
    EXPECT_TRUE(log().isEmpty());
    EXPECT_FALSE(conn->DB.InTransaction()) << "the own transaction is rolled back";

    EXPECT_EQ(SaveMailText(u"Předmět"_s, u"Text"_s, true, false, &errors), u"-1"_s);
    EXPECT_EQ(errors.size(), 1);
    ASSERT_EQ(log().size(), 1);
    EXPECT_TRUE(log().first().startsWith(QString::fromUtf16(kMailTextFailed)));
    // The database is shared by the suite, so the right is given back for the tests that follow.
    db->exec("grant insert on stdowner.job_mail_text to lumo_users");
    EXPECT_EQ(db->exec("select count(*) from stdowner.job_mail_text"), "0");

    // the sequence fails: its own message
    db->exec("revoke usage, select, update on sequence stdowner.job_mail_gen from lumo_users");
    // Drops the message of the first failure so that the size check below counts only the new one.
    errors.clear();
    EXPECT_EQ(SaveMailText(u"Předmět"_s, u"Text"_s, false, false, &errors), u"-1"_s);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(u"Chyba při získávání kódu z generátoru: "_s))
        << str(errors.first());
    db->exec("grant usage, select, update on sequence stdowner.job_mail_gen to lumo_users");
}

TEST_F(ProcMailDb, InTheCallersTransactionTheBodyStandsOrFallsWithIt)
{
    conn->DB.StartTransaction();
    // The fourth argument says that the caller owns the transaction. The routine then neither
    // commits nor rolls back, so the caller's rollback removes the body although a valid id was
    // returned.
    const QString id = SaveMailText(u"Předmět"_s, u"Text"_s, false, true, nullptr);
    EXPECT_NE(id, u"-1"_s);
    EXPECT_TRUE(conn->DB.InTransaction());
    conn->DB.Rollback();
    EXPECT_EQ(db->exec("select count(*) from stdowner.job_mail_text"), "0");
}

// --- recipients ----------------------------------------------------------------------------------

TEST_F(ProcMailDb, AddMailRecipientWritesTheRowWithTheTimeOfDay)
{
    const QString mail = storedMail();
    TMailRecipient r;
    r.fromAddress = u"spravce@demo.example"_s;
    r.toId = u"2001"_s;
    r.toAddress = u"student@demo.example"_s;  // a person id is given: the address is not stored
    r.mailId = mail;
    r.toChannel = u"0"_s;
    QStringList errors;
    ASSERT_TRUE(AddMailRecipient(r, &errors)) << str(errors.join(u'\n'));
    EXPECT_TRUE(errors.isEmpty());
    // concat_ws leaves out NULL arguments, which would shift the later values, so columns that may
    // be NULL are replaced by '-'. The expected row shows the defaults as well: priority 3 and
    // reply T.
    EXPECT_EQ(
        db->exec("select concat_ws('|', mail, od, coalesce(od_oident::text, '-'), "
                 "coalesce(komu, '-'), komu_oident, priority, coalesce(komu_sident::text, '-'), "
                 "komu_zpusob, reply, coalesce(stornovatelny, '-'), oident_pachatele) "
                 "from stdowner.job_mail"),
        str(mail) + "|spravce@demo.example|-|-|2001|3|-|0|T|-|1001");
    EXPECT_NE(db->exec("select mail_id from stdowner.job_mail"), "0") << "the table gives the key";
    // the server's time of the insert, to the second: not the day alone
    const auto stamp = [&](const std::string& expression) {
        // Evaluates an expression on the server and reads it back to the second. Since it selects
        // from job_mail, the table must hold exactly one row.
        return QDateTime::fromString(
            QString::fromStdString(db->exec("select to_char(" + expression
                                            + ", 'YYYY-MM-DD HH24:MI:SS') from stdowner.job_mail")),
            u"yyyy-MM-dd HH:mm:ss"_s);
    };
    const QDateTime queued = stamp("dtprijato");
    // Now is also the server's time, so a difference between the clocks of the two machines plays
    // no part.
    const QDateTime now = stamp("localtimestamp(0)");
    ASSERT_TRUE(queued.isValid());
    // The difference may have either sign, hence abs. Five seconds allow for a slow run, while a
    // stamp holding only the day would be midnight and usually hours away.
    EXPECT_LE(std::abs(queued.secsTo(now)), 5)
        << str(queued.toString()) << " / " << str(now.toString());
}

TEST_F(ProcMailDb, AddMailRecipientOptions)
{
    const QString mail = storedMail();
    TMailRecipient r;
    r.fromId = u"1001"_s;
    r.toAddress = u"Student.Novak@demo.example"_s;
    r.mailId = mail;
    r.reply = u"N"_s;
    r.cancellable = true;
    // The offset is added to the default priority: 3 + 2 gives the 5 expected below.
    r.priorityOffset = 2;
    ASSERT_TRUE(AddMailRecipient(r, nullptr));
    EXPECT_EQ(db->exec("select concat_ws('|', coalesce(od, '-'), od_oident, komu, "
                       "coalesce(komu_oident::text, '-'), priority, reply, stornovatelny) "
                       "from stdowner.job_mail"),
              "-|1001|Student.Novak@demo.example|-|5|N|T");

    // a study id alone keeps the address away as well, and the sender's text stays a value
    r.fromId.clear();
    // The same record is reused, so the address and options set above still apply. The apostrophe
    // would end an SQL string early if the sender were pasted into the statement.
    r.fromAddress = u"o'brien@demo.example"_s;
    r.toStudyId = u"3001"_s;
    ASSERT_TRUE(AddMailRecipient(r, nullptr));
    // The first row has no study id, so the condition picks out the second one.
    EXPECT_EQ(db->exec("select coalesce(komu, '-') || '|' || od || '|' || komu_sident "
                       "from stdowner.job_mail where komu_sident is not null"),
              "-|o'brien@demo.example|3001");
}

// One refused combination. Empty text means that the value is not given, and the name shows up in
// the failure message.
struct RefusedRecipient {
    const char* name;
    const char16_t* fromAddress;
    const char16_t* fromId;
    const char16_t* toAddress;
    const char16_t* toId;
    const char16_t* toStudyId;
};

// Each case breaks one condition, on the sender's or the recipient's side. The address ending in
// "e1" has an ordinary form, but the pattern stored in SetUpTestSuite() wants at least two letters
// at the end.
TEST_F(ProcMailDb, ARecipientWithoutAValidAddressOrIdIsRefused)
{
    const QString mail = storedMail();
    const RefusedRecipient cases[] = {
        {"no recipient", u"spravce@demo.example", u"", u"", u"", u""},
        {"an invalid recipient address", u"spravce@demo.example", u"", u"student.demo.example", u"",
         u""},
        {"no sender", u"", u"", u"student@demo.example", u"", u""},
        {"an invalid sender address", u"spravce@", u"", u"student@demo.example", u"", u""},
        {"an address the installation's check refuses", u"spravce@demo.example", u"",
         u"student@demo.e1", u"", u""},
        {"a study id is no recipient", u"spravce@demo.example", u"", u"", u"", u"3001"},
        {"an id that is no number", u"spravce@demo.example", u"", u"", u"2001 or 1=1", u""},
    };
    for (const RefusedRecipient& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each case, so nothing valid is carried over from the previous one.
        TMailRecipient r;
        r.fromAddress = QString::fromUtf16(c.fromAddress);
        r.fromId = QString::fromUtf16(c.fromId);
        r.toAddress = QString::fromUtf16(c.toAddress);
        r.toId = QString::fromUtf16(c.toId);
        r.toStudyId = QString::fromUtf16(c.toStudyId);
        r.mailId = mail;
        QStringList errors;
        EXPECT_FALSE(AddMailRecipient(r, &errors));
        // All these cases give the same single message; it does not tell which value was at fault.
        EXPECT_EQ(errors, QStringList{QString::fromUtf16(kMailValueMissing)});
    }
    EXPECT_EQ(db->exec("select count(*) from stdowner.job_mail"), "0");
}

TEST_F(ProcMailDb, AFailedInsertNamesTheRecipient)
{
    TMailRecipient r;
    r.fromAddress = u"spravce@demo.example"_s;
    r.toAddress = u"student@demo.example"_s;
    // The addresses are valid, so the call gets past its own checks and it is the server that
    // refuses the row. The message names the recipient and adds the reason in brackets.
    r.mailId = u"987654"_s;  // no such body
    QStringList errors;
    EXPECT_FALSE(AddMailRecipient(r, &errors));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(
        errors.first().startsWith(u"Nepodařilo se vložit adresáta: student@demo.example ("_s))
        << str(errors.first());
    EXPECT_TRUE(errors.first().endsWith(u')'));
}

// --- person merges -------------------------------------------------------------------------------

struct MergeCase {
    const char* name;
    const char* jobs;  // rows of JOB_OSOBA_SLUC: (jid, kept, removed, state)
    // The job being edited, which is left out of the search so that it does not collide with
    // itself; empty for a new proposal.
    const char* jobId;
    // Passed straight to the call, which does not look it up: person 2 has no login row even in
    // the case where this is true.
    bool removedIsUser;
    const char16_t* refusal;  // nullptr: allowed
};

TEST_F(ProcMailDb, CanMergePersonsRefusesWhatAnOpenJobAlreadyTouches)
{
    // Only person 9 has a login row, so only a job that removes 9 counts as merging another user.
    db->exec("insert into stdowner.osobauziv (oident) values (1), (2), (3), (4), (9);"
             "insert into stdowner.osobalogin (oident, dblogin) values (9, 'T')");
    // the pair to propose: keep 1, remove 2
    const MergeCase cases[] = {
        {"no job", "", "", false, nullptr},
        {"the pair proposed the other way round", "(10, 2, 1, 'N')", "", false,
         kMergeAlreadyProposed},
        {"the pair proposed the same way", "(10, 1, 2, 'S')", "", false, kMergeAlreadyProposed},
        {"the job itself does not count", "(10, 2, 1, 'N')", "10", false, nullptr},
        {"finished jobs do not count", "(10, 2, 1, 'R'), (11, 1, 2, 'E')", "", false, nullptr},
        {"the kept person already keeps another user", "(10, 1, 9, 'S')", "", true,
         kMergeKeptMergesAnotherUser},
        {"... which matters only when the removed one is a user", "(10, 1, 9, 'S')", "", false,
         nullptr},
        {"the kept person is to be removed", "(10, 3, 1, 'N')", "", false, kMergeKeptIsRemoved},
        {"the removed person is removed elsewhere", "(10, 3, 2, 'S')", "", false,
         kMergeRemovedIsRemoved},
        {"the removed person is kept elsewhere", "(10, 2, 4, 'N')", "", false, kMergeRemovedIsKept},
        {"the first check that refuses speaks", "(10, 3, 1, 'N'), (11, 2, 4, 'N')", "", false,
         kMergeKeptIsRemoved},
    };
    // States N and S count as open, R and E as finished. When several checks would refuse, the
    // order decides: in the last case person 1 is to be removed and person 2 is kept elsewhere,
    // and only the first of these is reported.
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        db->exec("delete from stdowner.job_osoba_sluc");
        // Without rows the statement would end after "values" and be a syntax error.
        if (*c.jobs)
            db->exec(
                std::string("insert into stdowner.job_osoba_sluc (jid, joident_nech, joident_zrus, "
                            "jstav) values ")
                + c.jobs);
        // Starts each case with no log, so the lines counted below come from this call alone.
        QFile::remove(LogFileName);
        EXPECT_EQ(CanMergePersons(nullptr, u"1"_s, u"2"_s, QString::fromLatin1(c.jobId),
                                  u"JOB_OSOBA_SLUC"_s, false, c.removedIsUser),
                  c.refusal == nullptr);
        const QStringList lines = log();
        if (c.refusal) {
            // One line exactly: the first refusal ends the checks.
            ASSERT_EQ(lines.size(), 1);
            // the log writes the line ends as blanks
            EXPECT_EQ(lines.first(), QString::fromUtf16(c.refusal).replace(u"\r\n"_s, u"  "_s));
        } else {
            EXPECT_TRUE(lines.isEmpty()) << str(lines.join(u'\n'));
        }
    }
}

TEST_F(ProcMailDb, CanMergePersonsRefusesTwoUsersAndReportsAFailedQuery)
{
    // Both persons being users is refused whatever jobs are open; the tables hold no job at this
    // point.
    EXPECT_FALSE(
        CanMergePersons(nullptr, u"1"_s, u"2"_s, QString(), u"JOB_OSOBA_SLUC"_s, true, true));
    ASSERT_EQ(log().size(), 1);
    EXPECT_TRUE(
        log().first().startsWith(u"Nelze sloučit, obě osoby máte zavedené jako uživatele"_s));

    QFile::remove(LogFileName);
    db->exec("revoke select on stdowner.osobalogin from lumo_users");
    ::TOraQuery q(&conn->DB);
    // The removed person is marked as a user so that the check needs OSOBALOGIN, which can no
    // longer be read. A query that fails must count as a refusal, because nothing is known about
    // the open jobs.
    EXPECT_FALSE(CanMergePersons(&q, u"1"_s, u"2"_s, QString(), u"JOB_OSOBA_SLUC"_s, false, true));
    // Given back before the assertions, since a failing ASSERT leaves the test at once.
    db->exec("grant select on stdowner.osobalogin to lumo_users");
    ASSERT_EQ(log().size(), 1);
    EXPECT_TRUE(
        log().first().startsWith(u"Nepodařil se dotaz na tabulky JOB_OSOBA_SLUC a OSOBALOGIN:  "_s))
        << str(log().first());

    QFile::remove(LogFileName);
    // Without users involved, only the job table is named in the message. The query object is the
    // one that has just failed, so it must still be usable.
    EXPECT_FALSE(CanMergePersons(&q, u"1"_s, u"2"_s, QString(), u"NEMA_TABULKU"_s, false, false));
    ASSERT_EQ(log().size(), 1);
    EXPECT_TRUE(log().first().startsWith(u"Nepodařil se dotaz na tabulku NEMA_TABULKU:  "_s))
        << str(log().first());

    QFile::remove(LogFileName);
    // An id that is no number is refused with one log line. Pasted into a condition, this text
    // would match every row.
    EXPECT_FALSE(
        CanMergePersons(&q, u"1 or 1=1"_s, u"2"_s, QString(), u"JOB_OSOBA_SLUC"_s, false, false));
    EXPECT_EQ(log().size(), 1);
}
