// The merge jobs on the real server: code merges and person merges from their queues, the job
// states and notes, the log lines, the completion mail, and what a failing job leaves behind.

#include "foundation/catalog/_Num.h"
#include "foundation/params/_params.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "worker/merge/_MergeJobs.h"

#include "tests/support/QtPrinters.h"
#include "worker/tests/merge/MergeTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include <functional>
#include <memory>

using namespace lumo;
using namespace lumo::test;
using namespace Qt::StringLiterals;

namespace {

// Each test writes rows into the job queues through db, calls RunMergeJobs on the worker's own
// session conn, and reads the outcome back through db. As db is another session, it sees only what
// the worker committed, so unchanged tables after a refused job prove a rollback. Messages for the
// user are collected by the fake window, and the log is read through log(). The job states met
// here are S for waiting, R for done and E for refused with a note; a row left in S can be taken
// up by a later run.
constexpr const char* kLogin = "merge_user";
constexpr const char* kPassword = "merge-heslo";

// Takes the place of the worker's window: messages are kept in a list for the checks, and the
// event pump becomes a hook through which a test can step in while a merge is running.
class FakeMergeWindow : public TMergeJobsWindow {
public:
    QStringList errors;
    std::function<void()> onProcessEvents;
    void showError(const QString& message) override { errors << message; }
    void processEvents() override
    {
        // Few tests set the hook, and calling an empty std::function throws.
        if (onProcessEvents)
            onProcessEvents();
    }
};

class MergeJobsDb : public MergeDbTest<MergeJobsDb> {
public:
    static constexpr DbSuite kSuite{"mergejobs", kLogin, kPassword};

protected:
    void SetUp() override
    {
        MergeDbTest::SetUp();
        connectWorker();
        // A fatal assertion inside a helper ends only that helper, so SetUp has to stop by itself
        // before it uses conn.
        if (HasFatalFailure())
            return;
        QK = std::make_unique<::TOraQuery>(&conn->DB);
        QZ = std::make_unique<::TOraQuery>(&conn->DB);
        Q = std::make_unique<::TOraQuery>(&conn->DB);
        jobs = std::make_unique<TMergeJobs>(*QK, *QZ, *Q, window);
        // These are globals that some tests change, so they are set again for each test.
        PersonMergeMode = u'A';
        AdminEmail = u"spravce@demo.example"_s;
        UserOident = u"1003"_s;
    }
    void TearDown() override
    {
        // Reverse order of creation: jobs works with the three queries, and the queries were
        // opened on conn->DB, which belongs to the base fixture.
        jobs.reset();
        Q.reset();
        QZ.reset();
        QK.reset();
        MergeDbTest::TearDown();
    }

    // The kept code comes before the removed one: ("MJ_KRAJ", "B", "A") removes A and puts B in
    // its place. The values go in as quoted literals, so a list name may hold any text.
    void codeJob(int jid, const std::string& list, const std::string& kept,
                 const std::string& removed, const std::string& state = "S")
    {
        db->exec("INSERT INTO stdowner.job_tabnum_sluc (jid, jtabulka, jkod_nech, jkod_zrus, jstav)"
                 " VALUES ("
                 + std::to_string(jid) + ", " + Quoted(list) + ", " + Quoted(kept) + ", "
                 + Quoted(removed) + ", " + Quoted(state) + ")");
    }
    // The requester is put into the statement without quotes, so that "NULL" gives a real SQL null
    // and "1003" a number.
    void personJob(int jid, int kept, int removed, const std::string& requester = "1003",
                   const std::string& state = "S")
    {
        db->exec(
            "INSERT INTO stdowner.job_osoba_sluc (jid, joident_nech, joident_zrus, jstav, jokdo)"
            " VALUES ("
            + std::to_string(jid) + ", " + std::to_string(kept) + ", " + std::to_string(removed)
            + ", " + Quoted(state) + ", " + requester + ")");
    }
    // "state|note" of a job ("-" for no note).
    std::string code(int jid)
    {
        // In SQL a null joined by || makes the whole result null, so without coalesce a job with
        // no note would lose its state too.
        return db->exec(
            "SELECT jstav || '|' || coalesce(jpoznamka, '-') FROM stdowner.job_tabnum_sluc"
            " WHERE jid = "
            + std::to_string(jid));
    }
    std::string person(int jid)
    {
        return db->exec(
            "SELECT jstav || '|' || coalesce(jpoznamka, '-') FROM stdowner.job_osoba_sluc"
            " WHERE jid = "
            + std::to_string(jid));
    }
    // Columns are joined by '|' and rows by ';', so a whole table compares as one string; the
    // order argument keeps that string stable.
    std::string rows(const std::string& columns, const std::string& table, const std::string& order)
    {
        return Rows(*db, columns, table, order);
    }

    std::unique_ptr<::TOraQuery> QK, QZ, Q;
    FakeMergeWindow window;
    std::unique_ptr<TMergeJobs> jobs;
};

// The third column may be null and is then shown as '-'.
const std::string kAdresa = "id, kraj, coalesce(kraj_puvodni, '-')";
// The table before a job touches it. Code A stands in both columns: in kraj of rows 1 and 2, and
// in kraj_puvodni of rows 1 and 4. A replacement left half done would therefore show.
const std::string kAdresaStart = "1|A|A;2|A|B;3|B|-;4|C|A";

}  // namespace

// --- code merges -------------------------------------------------------------------------------------

TEST_F(MergeJobsDb, ACodeMergeReplacesEverywhereAndRemovesTheOldCode)
{
    // The list name is in lower case on purpose; the log below has it as MJ_KRAJ.
    codeJob(1, "mj_kraj", "B", "A");
    jobs->RunMergeJobs();

    EXPECT_EQ(code(1), "R|-") << "a job without messages has no note";
    EXPECT_EQ(rows("kod", "mj_kraj", "kod"), "B;C");
    // Both columns are replaced: row 2 goes from A|B to B|B and row 4 from C|A to C|B, while row 3
    // never held A.
    EXPECT_EQ(rows(kAdresa, "mj_adresa", "id"), "1|B|B;2|B|B;3|B|-;4|C|B");
    EXPECT_EQ(rows("oident, kraj, poznamka", "mj_clen", "oident, kraj"), "1|B|zustava;2|B|presun");
    // The table starts as 10|A|2020, 11|B|2020, 12|A|2021. With A turned into B, row 10 would
    // repeat row 11 for the year 2020, so it is deleted; row 12 has no such twin and is changed.
    EXPECT_EQ(rows("id, kraj, rok", "mj_pomocna", "id"), "11|B|2020;12|B|2021");
    // Row 2 still holds A after the merge, so the replacement does not reach every A in this
    // column.
    EXPECT_EQ(rows("caid, chodnota1", "czv_atrib", "caid"), "1|B;2|A;3|C");
    EXPECT_EQ(log(),
              (QStringList{u"Deduplikace kódů číselníků start..."_s, u"=>nech_kod=B, zrus_kod=A"_s,
                           u"     z tabulky MJ_KRAJ smazan zaznam kde KOD=A"_s,
                           u"Deduplikace kódů číselníků konec"_s}));
    EXPECT_TRUE(window.errors.isEmpty());
    // The run must not leave a transaction open on the session, which the worker goes on using.
    EXPECT_FALSE(conn->DB.InTransaction());
    EXPECT_EQ(jobs->form(), nullptr) << "the form lives for one run";
}

TEST_F(MergeJobsDb, TheStuprRuleAppliesAndTheCachedListIsReloaded)
{
    codeJob(1, "STUPR", "X2", "X1");
    // This lookup has to come first: it shows that the list offered X1 before the merge, so the
    // same lookup at the end proves that the cached copy was renewed.
    ASSERT_TRUE(CodeExists(u"STUPR"_s, u"X1"_s));
    jobs->RunMergeJobs();
    EXPECT_EQ(code(1), "R|-");
    // The kept code is X2, yet these columns end up with 2, so a plain swap of the whole code
    // would not give this result.
    EXPECT_EQ(rows("kod, stupr, stupr2", "obor", "kod"), "O1|2|2;O2|2|2");
    EXPECT_EQ(rows("kod", "stupr", "kod"), "X2");
    EXPECT_FALSE(CodeExists(u"STUPR"_s, u"X1"_s)) << "the cached list no longer offers it";
}

TEST_F(MergeJobsDb, AJobThatWouldMergeAValueWithItselfIsRefusedBeforeAnyChange)
{
    codeJob(1, "MJ_KRAJ", "A", "A");
    // The person job is judged as well, although the code job before it fails: a failed code job
    // ends the pass over codes, not the run.
    personJob(2, 1001, 1001);
    db->exec("INSERT INTO stdowner.mj_osoba_ref VALUES (1, 1001)");
    jobs->RunMergeJobs();
    EXPECT_EQ(code(1), "E|ponechávaná a rušená hodnota jsou stejné");
    EXPECT_EQ(person(2), "E|ponechávaná a rušená hodnota jsou stejné");
    EXPECT_EQ(rows("kod", "mj_kraj", "kod"), "A;B;C");
    EXPECT_EQ(rows(kAdresa, "mj_adresa", "id"), kAdresaStart);
    // Merging a person with himself would end by deleting the only row, so its presence is what
    // matters here.
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.osobauziv WHERE oident = 1001"), "1");
    EXPECT_TRUE(window.errors.contains(u"ponechávaná a rušená hodnota jsou stejné"_s));
}

TEST_F(MergeJobsDb, AReferenceThatCannotBeReadBlocksTheDeleteAndTheJobRollsBackWhole)
{
    // The table is listed in tabulky as a holder of MJ_KRAJ.KOD, but the worker's login may not
    // select from it. The merge then cannot tell whether A is still used there and has to refuse
    // the delete.
    db->exec("SET ROLE stdowner; CREATE TABLE stdowner.mj_tajna (kraj varchar(10)); RESET ROLE;"
             " REVOKE SELECT ON stdowner.mj_tajna FROM lumo_users;"
             " INSERT INTO stdowner.tabulky (tabulka, sloupec, odkaz, kontrola) VALUES"
             "  ('MJ_TAJNA', 'KRAJ', 'MJ_KRAJ.KOD', 'N')");
    codeJob(1, "MJ_KRAJ", "B", "A");
    jobs->RunMergeJobs();
    // An unreadable reference left in tabulky would block other merges of this list as well.
    db->exec(
        "DELETE FROM stdowner.tabulky WHERE tabulka = 'MJ_TAJNA'; DROP TABLE stdowner.mj_tajna");

    const std::string note =
        "Původní kód nelze zrušit, nelze ověřit jeho použití v tabulkách: MJ_TAJNA.KRAJ";
    EXPECT_EQ(code(1), "E|" + note);
    EXPECT_EQ(rows("kod", "mj_kraj", "kod"), "A;B;C");
    EXPECT_EQ(rows(kAdresa, "mj_adresa", "id"), kAdresaStart) << "nothing of the job stays";
    // Row 10, which a successful merge deletes as a duplicate, is back along with the replaced
    // values.
    EXPECT_EQ(rows("id, kraj, rok", "mj_pomocna", "id"), "10|A|2020;11|B|2020;12|A|2021");
    EXPECT_EQ(window.errors, QStringList{QString::fromStdString(note)});
}

TEST_F(MergeJobsDb, AReferenceThatCannotBeCountedBlocksTheDeleteToo)
{
    // Here the table can be read, but its column is numeric, so it is the comparison with the text
    // code that fails.
    db->exec("SET ROLE stdowner; CREATE TABLE stdowner.mj_cislo (kraj numeric); RESET ROLE;"
             " INSERT INTO stdowner.mj_cislo VALUES (7);"
             " INSERT INTO stdowner.tabulky (tabulka, sloupec, odkaz, kontrola) VALUES"
             "  ('MJ_CISLO', 'KRAJ', 'MJ_KRAJ.KOD', 'N')");
    codeJob(1, "MJ_KRAJ", "B", "A");
    jobs->RunMergeJobs();
    db->exec(
        "DELETE FROM stdowner.tabulky WHERE tabulka = 'MJ_CISLO'; DROP TABLE stdowner.mj_cislo");

    // The code "A" is no number: the count fails, which is no proof that nothing holds it.
    const std::string state = code(1);
    // rfind with position 0 tests for a prefix. The note goes on with the server's own error text,
    // so it is not compared whole.
    EXPECT_EQ(state.rfind("E|Původní kód nelze zrušit, nelze ověřit jeho použití v tabulkách: "
                          "MJ_CISLO",
                          0),
              0u)
        << state;
    EXPECT_NE(state.find("Chyba pri nahrazovani (MJ_CISLO.KRAJ): "), std::string::npos) << state;
    EXPECT_NE(state.find("\r\n"), std::string::npos) << "the collected lines end in CR LF";
    EXPECT_EQ(rows("kod", "mj_kraj", "kod"), "A;B;C");
    EXPECT_EQ(rows(kAdresa, "mj_adresa", "id"), kAdresaStart);

    // The note with its line breaks does not bring the job back.
    QFile::remove(LogFileName);
    // The log of the first run was removed just before, so an empty log now means that this run
    // found nothing to do.
    jobs->RunMergeJobs();
    EXPECT_EQ(code(1), state);
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(MergeJobsDb, AFailedCodeJobStopsThePassAndTheLaterJobsWait)
{
    codeJob(1, "MJ_KRAJ", "Z", "A");  // no such kept code
    codeJob(2, "MJ_KRAJ", "C", "B");
    codeJob(3, "STUPR", "X2", "X1");
    // The code pass stops at the first failure, so even job 3, which concerns another list, keeps
    // its state S and gets no note.
    jobs->RunMergeJobs();
    EXPECT_EQ(code(1), "E|neexistuje ponechávaný kód");
    EXPECT_EQ(code(2), "S|-");
    EXPECT_EQ(code(3), "S|-");
    EXPECT_EQ(rows("kod", "mj_kraj", "kod"), "A;B;C");

    // The next run takes them.
    jobs->RunMergeJobs();
    // Job 1 is now in state E and no longer stands in the way, so both remaining jobs run; job 2
    // merges B into C, which leaves A;C.
    EXPECT_EQ(code(2), "R|-");
    EXPECT_EQ(code(3), "R|-");
    EXPECT_EQ(rows("kod", "mj_kraj", "kod"), "A;C");

    codeJob(4, "MJ_KRAJ", "C", "B");  // the removed code is gone now
    jobs->RunMergeJobs();
    EXPECT_EQ(code(4), "E|neexistuje rušený kód");
}

TEST_F(MergeJobsDb, OnlyWaitingJobsOfCatalogedListsRunAndNamesNeverReachSql)
{
    // These two list names are passed over in either letter case: the rows stay in S without a
    // note, and unlike a failed job they do not end the pass.
    codeJob(1, "ucit", "B", "A");
    codeJob(2, "Zam", "B", "A");
    codeJob(3, "MJ_KRAJ", "B", "A", "N");
    codeJob(4, "MJ_KRAJ", "B", "A", "R");
    codeJob(5, "MJ_ADRESA", "2", "1");  // a table, but no code list
    // The name is looked up among the known lists first, and a name not found there ends the job
    // with a note. The full mj_adresa table below shows that the delete inside it was not carried
    // out.
    codeJob(6, "mj_kraj; delete from mj_adresa", "B", "A");
    jobs->RunMergeJobs();
    EXPECT_EQ(code(1), "S|-");
    EXPECT_EQ(code(2), "S|-");
    EXPECT_EQ(code(3), "N|-");
    EXPECT_EQ(code(4), "R|-");
    EXPECT_EQ(code(5), "E|neznámý číselník: MJ_ADRESA");
    EXPECT_EQ(code(6), "S|-") << "behind the failed job";
    // Job 5 failed and ended the first pass, so job 6 gets its turn only in a second run.
    jobs->RunMergeJobs();
    EXPECT_EQ(code(6), "E|neznámý číselník: mj_kraj; delete from mj_adresa");
    EXPECT_EQ(rows(kAdresa, "mj_adresa", "id"), kAdresaStart);
    EXPECT_EQ(rows("kod", "mj_kraj", "kod"), "A;B;C");
}

TEST_F(MergeJobsDb, WithNoWaitingRowsTheRunWritesNothing)
{
    personJob(1, 1002, 1001, "1003", "N");
    codeJob(2, "MJ_KRAJ", "B", "A", "E");
    // Neither queue has a row in state S, so not even the start lines are logged.
    jobs->RunMergeJobs();
    EXPECT_TRUE(log().isEmpty());
    EXPECT_TRUE(window.errors.isEmpty());
    EXPECT_EQ(person(1), "N|-");
}

TEST_F(MergeJobsDb, PersonJobsRunOnlyWhenTheInstallationAllowsThem)
{
    // With this mode the person job is not refused but left in S, to be done once the mode allows
    // it; code merges do not depend on the mode.
    PersonMergeMode = u'N';
    personJob(1, 1002, 1001);
    codeJob(2, "MJ_KRAJ", "B", "A");
    jobs->RunMergeJobs();
    EXPECT_EQ(person(1), "S|-");
    EXPECT_EQ(code(2), "R|-");
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.osobauziv"), "4");
}

// --- person merges -----------------------------------------------------------------------------------

TEST_F(MergeJobsDb, APersonMergeMovesTheLoginsAndReferencesAndQueuesTheMail)
{
    // Person 1001 is to be removed and 1002 kept. Both have a memo and role 1, which makes
    // conflicts; role 2, the login and the personal number belong to 1001 alone and have to move.
    db->exec("UPDATE stdowner.osobauziv SET ologin = 'NOVAKOVA', oidos = '111' WHERE oident = 1001;"
             " INSERT INTO stdowner.osobalogin VALUES (1001, 'N');"
             " INSERT INTO stdowner.uzmemo VALUES (1001, 'rušený'), (1002, 'ponechaný');"
             " INSERT INTO stdowner.xx (idxx, xrole, xoident, xfakulta) VALUES"
             "  (1, 1, 1001, '55110'), (2, 1, 1002, '55110'), (3, 2, 1001, '55110');"
             " INSERT INTO stdowner.mj_osoba_ref VALUES (1, 1001), (2, 1003)");
    personJob(7, 1002, 1001);
    jobs->RunMergeJobs();

    EXPECT_EQ(person(7), "R|-");
    EXPECT_EQ(rows("oident, coalesce(ologin, '-'), coalesce(oidos, '-')", "osobauziv", "oident"),
              "1002|NOVAKOVA|111;1003|-|-;1004|-|-");
    EXPECT_EQ(rows("oident, dblogin", "osobalogin", "oident"), "1002|N");
    // Both had a memo, so the kept person's stays and the other is deleted rather than joined to
    // it.
    EXPECT_EQ(rows("uoident, umemo", "uzmemo", "uoident"), "1002|ponechaný");
    // Moving row 1 to 1002 would repeat row 2 (role 1, same faculty value), so row 1 is deleted;
    // row 3 has no counterpart and is moved.
    EXPECT_EQ(rows("idxx, xrole, xoident", "xx", "idxx"), "2|1|1002;3|2|1002")
        << "the removed person's duplicate role went, the other role moved";
    EXPECT_EQ(rows("id, oident", "mj_osoba_ref", "id"), "1|1002;2|1003");
    // The order of the lines matters: the kept person's place in OSOBALOGIN is cleared before the
    // removed person's row moves in, and OSOBAUZIV is deleted from last, after the rows that refer
    // to it.
    EXPECT_EQ(
        log(),
        (QStringList{u"Deduplikace osob - start..."_s, u"=>nech_oident=1002, zrus_oident=1001"_s,
                     u"     z tabulky OSOBALOGIN smazan zaznam kde OIDENT=1002"_s,
                     u"     presun zaznamu v OSOBALOGIN"_s,
                     u"     z tabulky UZMEMO smazan zaznam kde UOIDENT=1001"_s,
                     u"     z OSOBAUZIV smazán OIDENT = 1001"_s, u"Deduplikace osob - konec"_s}));

    EXPECT_EQ(rows("subject, text", "job_mail_text", "mail"),
              "Vaše žádost o sjednocení uživatelů byla vyřízena|Zrušen oident: 1001\r\n"
              "Ponechán oident: 1002");
    // The mail carries no address in komu; the recipient is given by komu_oident, the requester of
    // the job.
    EXPECT_EQ(rows("od, coalesce(komu, '-'), komu_oident, priority, komu_zpusob, reply,"
                   " coalesce(stornovatelny, '-'), oident_pachatele",
                   "job_mail", "mail_id"),
              "spravce@demo.example|-|1003|3|0|T|-|1003");
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.job_mail m JOIN stdowner.job_mail_text t"
                       " USING (mail)"),
              "1");
}

TEST_F(MergeJobsDb, NoMailWithoutARequesterOrAValidAdministratorAddress)
{
    const struct {
        const char* name;
        const char* requester;
        QString adminEmail;
    } cases[] = {
        {"no requester", "NULL", u"spravce@demo.example"_s},
        {"an address the installation's check refuses", "1003", u"spravce@demo"_s},
        {"no address", "1003", QString()},
    };
    int jid = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The merge of the previous case removed person 1001, so the starting data are needed
        // again for each case.
        ResetMergeData(*db);
        AdminEmail = c.adminEmail;
        personJob(jid, 1002, 1001, c.requester);
        jobs->RunMergeJobs();
        // A mail that cannot be sent is no failure of the job: the merge is still done and marked
        // R.
        EXPECT_EQ(person(jid), "R|-");
        EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.job_mail_text"), "0");
        EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.job_mail"), "0");
        ++jid;
    }
}

TEST_F(MergeJobsDb, AFailedPersonJobDoesNotStopTheNextOne)
{
    personJob(1, 1009, 1001);  // no such kept person
    personJob(2, 1002, 1009);  // no such removed person
    personJob(3, 1004, 1003);
    // Unlike the code pass, the person pass goes on after a failure: jobs 1 and 2 end in E and job
    // 3 still removes 1003.
    jobs->RunMergeJobs();
    EXPECT_EQ(person(1), "E|neexistuje ponechávaný oident");
    EXPECT_EQ(person(2), "E|neexistuje rušený oident");
    EXPECT_EQ(person(3), "R|-");
    EXPECT_EQ(rows("oident", "osobauziv", "oident"), "1001;1002;1004");
}

TEST_F(MergeJobsDb, APersonJobRefusedHalfWayLeavesNobodyHalfMerged)
{
    // The replacement moves the login and the references before it finds an unreadable one.
    db->exec("UPDATE stdowner.osobauziv SET ologin = 'NOVAKOVA' WHERE oident = 1001;"
             " INSERT INTO stdowner.osobalogin VALUES (1001, 'N');"
             " INSERT INTO stdowner.uzmemo VALUES (1001, 'rušený');"
             " INSERT INTO stdowner.mj_osoba_ref VALUES (1, 1001);"
             " SET ROLE stdowner; CREATE TABLE stdowner.mj_tajna_os (oident integer); RESET ROLE;"
             " REVOKE SELECT ON stdowner.mj_tajna_os FROM lumo_users;"
             " INSERT INTO stdowner.tabulky (tabulka, sloupec, odkaz, kontrola) VALUES"
             "  ('MJ_TAJNA_OS', 'OIDENT', 'OSOBAUZIV.OIDENT', 'T')");
    personJob(1, 1002, 1001);
    jobs->RunMergeJobs();
    db->exec("DELETE FROM stdowner.tabulky WHERE tabulka = 'MJ_TAJNA_OS';"
             " DROP TABLE stdowner.mj_tajna_os");

    EXPECT_EQ(
        person(1),
        "E|Původní kód nelze zrušit, nelze ověřit jeho použití v tabulkách: MJ_TAJNA_OS.OIDENT");
    // The login is with 1001 again and 1002 has none, so the moves made before the refusal were
    // undone together.
    EXPECT_EQ(rows("oident, coalesce(ologin, '-')", "osobauziv", "oident"),
              "1001|NOVAKOVA;1002|-;1003|-;1004|-");
    EXPECT_EQ(rows("oident, dblogin", "osobalogin", "oident"), "1001|N");
    EXPECT_EQ(rows("uoident", "uzmemo", "uoident"), "1001");
    EXPECT_EQ(rows("id, oident", "mj_osoba_ref", "id"), "1|1001");
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.job_mail_text"), "0");
}

TEST_F(MergeJobsDb, APersonJobKeepsDatabaseAccountsAndDifferentPeopleApart)
{
    // Two different grounds for refusal: 1001 has a T in OSOBALOGIN, where the successful merge
    // above had an N, and persons 1003 and 1004 have different personal numbers, 111 and 222.
    db->exec("UPDATE stdowner.osobauziv SET ologin = 'NOVAKOVA' WHERE oident = 1001;"
             " INSERT INTO stdowner.osobalogin VALUES (1001, 'T');"
             " UPDATE stdowner.osobauziv SET oidos = '111' WHERE oident = 1003;"
             " UPDATE stdowner.osobauziv SET oidos = '222' WHERE oident = 1004");
    personJob(1, 1002, 1001);
    personJob(2, 1004, 1003);
    jobs->RunMergeJobs();
    // Messages collected during the replacement each end in CR LF, which stays in the note.
    EXPECT_EQ(person(1), "E|" + QString::fromUtf16(kDbLoginNeedsApproval).toStdString() + "\r\n");
    EXPECT_EQ(person(2), "E|rozdílná osobní čísla\r\n");
    EXPECT_EQ(rows("oident", "osobauziv", "oident"), "1001;1002;1003;1004");
    EXPECT_EQ(rows("oident, dblogin", "osobalogin", "oident"), "1001|T");
}

// --- notes and failures --------------------------------------------------------------------------------

TEST_F(MergeJobsDb, ANoteIsCutToItsColumn)
{
    // The width is read from the column, not fixed: with 20 characters "neexistuje ponechávaný
    // kód" is cut after "ponecháva" (10 + 1 + 9). Characters count, not bytes, as á takes two
    // bytes in UTF-8.
    db->exec("ALTER TABLE stdowner.job_tabnum_sluc ALTER COLUMN jpoznamka TYPE varchar(20)");
    codeJob(1, "MJ_KRAJ", "Z", "A");
    jobs->RunMergeJobs();
    // The column belongs to the shared test database, so its width has to be put back for the
    // other tests.
    db->exec("ALTER TABLE stdowner.job_tabnum_sluc ALTER COLUMN jpoznamka TYPE varchar(4000)");
    EXPECT_EQ(code(1), "E|neexistuje ponecháva");
}

TEST_F(MergeJobsDb, AFailedStateWriteLeavesTheJobWaitingWithNothingDone)
{
    // The trigger refuses only the write of state R, which comes after the replacement. As both
    // belong to one transaction, the refusal must also undo the merge.
    db->exec("SET ROLE stdowner;"
             " CREATE FUNCTION stdowner.t_refuse_r() RETURNS trigger LANGUAGE plpgsql AS"
             " $$ BEGIN IF NEW.jstav = 'R' THEN RAISE EXCEPTION 'stav R odmítnut'; END IF;"
             " RETURN NEW; END $$;"
             " CREATE TRIGGER t_refuse_r BEFORE UPDATE ON stdowner.job_tabnum_sluc"
             " FOR EACH ROW EXECUTE FUNCTION stdowner.t_refuse_r(); RESET ROLE");
    codeJob(1, "MJ_KRAJ", "B", "A");
    codeJob(2, "MJ_KRAJ", "C", "B");
    jobs->RunMergeJobs();
    db->exec("DROP TRIGGER t_refuse_r ON stdowner.job_tabnum_sluc;"
             " DROP FUNCTION stdowner.t_refuse_r()");
    EXPECT_EQ(code(1), "S|-");
    EXPECT_EQ(code(2), "S|-") << "the pass ends after a failed state write";
    EXPECT_EQ(rows("kod", "mj_kraj", "kod"), "A;B;C");
    EXPECT_EQ(rows(kAdresa, "mj_adresa", "id"), kAdresaStart);
    bool logged = false;
    for (const QString& line : log())
        logged = logged || line.startsWith(u"Chyba při updatu JOB_TABNUM_SLUC "_s);
    EXPECT_TRUE(logged) << log().join(u'\n').toStdString();
    ASSERT_FALSE(window.errors.isEmpty());
    EXPECT_TRUE(window.errors.first().contains(u"stav R odmítnut"_s));
}

TEST_F(MergeJobsDb, ALostConnectionLeavesTheJobWaitingAndEndsTheRun)
{
    codeJob(1, "MJ_KRAJ", "B", "A");
    bool killed = false;
    int calls = 0;
    // The && chain stops early, so calls is raised only inside a transaction; the third such call
    // ends the worker's backend, and killed keeps this from happening twice.
    window.onProcessEvents = [&] {
        // The third line of the replacement: some columns are replaced by then.
        if (!killed && conn->DB.InTransaction() && ++calls == 3) {
            killed = true;
            db->exec("SELECT pg_terminate_backend(" + std::to_string(conn->DB.ServerProcessId())
                     + ")");
        }
    };
    // A job's own failure ends up in its state and note, but a lost session reaches the caller as
    // an exception, since no state can be written any more.
    EXPECT_ANY_THROW(jobs->RunMergeJobs());
    // Without the kill the checks below would say nothing about a lost connection.
    ASSERT_TRUE(killed);
    // The server rolls back the open transaction when its backend ends, so the row still waits and
    // the columns already replaced have their old values.
    EXPECT_EQ(code(1), "S|-");
    EXPECT_EQ(rows(kAdresa, "mj_adresa", "id"), kAdresaStart);
    EXPECT_EQ(rows("kod", "mj_kraj", "kod"), "A;B;C");
    EXPECT_EQ(jobs->form(), nullptr) << "released all the same";

    // The next tick connects again and finishes it.
    window.onProcessEvents = nullptr;
    conn->DB.Connect();
    jobs->RunMergeJobs();
    EXPECT_EQ(code(1), "R|-");
    EXPECT_EQ(rows(kAdresa, "mj_adresa", "id"), "1|B|B;2|B|B;3|B|-;4|C|B");
}
