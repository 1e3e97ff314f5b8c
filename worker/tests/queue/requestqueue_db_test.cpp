// The queue pass on the database: what each check mode selects, the row lock between instances,
// the joined read, the write-back of state, texts and reports, the stop between two requests, and
// the requests whose check fails with an error of its own or loses the connection.

#include "tests/support/foundation/DbTest.h"
#include "worker/tests/PassTestSupport.h"
#include "worker/tests/checks/CheckTestSupport.h"

#include "foundation/session/_InitSession.h"
#include "foundation/session/_RunQuery.h"
#include "platform/db/OraSession.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <numeric>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace lumo;
using namespace lumo::test;

namespace {

// Runs the real queue pass in the test's own process, on a PassRig with a session, a fake window
// and check routines that a test can replace. A test inserts studies and requests through db, sets
// the routines, calls Run and then compares the rows, the log and what the window recorded.
// Because db is a session apart from the rig's, it sees only what the pass has committed, and it
// can also hold rows or end the rig's backend from outside. Mode, last type-W day and faculty
// setting are globals the tests change, so SetUp must set them before it builds the rig.
constexpr const char* kLogin = "rqpass_user";
constexpr const char* kPassword = "rqpass-heslo";

// Gives a test empty study data and a rig of its own, so neither rows nor a broken session carry
// over to the next test.
class RequestQueue : public WorkerDbTest<RequestQueue> {
public:
    static constexpr DbSuite kSuite{"requestqueue", kLogin, kPassword};

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ResetStudyData(*db);
        CheckMode = QStringLiteral("0");
        // Yesterday, so that a test that only switches CheckMode to "1" gets the first type-W pass
        // of the day.
        LastWDay = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0));
        LoginUser = QStringLiteral("LUMO_TEST");
        MultiFaculty = false;
        DeveloperLogin.clear();
        rig = std::make_unique<PassRig>(*db, kLogin, kPassword);
    }
    void TearDown() override
    {
        // The rig was built on db, so it goes before the base class tears down.
        rig.reset();
        DbTest::TearDown();
    }

    // Reads one column of a request through db, as text. NULL comes back as an empty string, so
    // tests that must tell the two apart use coalesce in a query of their own. The column name is
    // pasted into the statement.
    std::string column(int id, const std::string& col)
    {
        return db->exec("SELECT " + col
                        + " FROM stdowner.pzapisk WHERE pkidzadosti = " + std::to_string(id));
    }

    std::unique_ptr<PassRig> rig;
};

// --- selection ------------------------------------------------------------------------------------

TEST_F(RequestQueue, EachCheckModeSelectsWhatItShould)
{
    AddStudy(*db, 1, "55110", "S");
    struct {
        const char* name;
        const char* mode;
        const char* processed;  // request ids written back, in order
    } cases[] = {
        {"mode 0: every type but W", "0", "2,3,5"},
        {"mode 2 as mode 0", "2", "2,3,5"},
        {"mode 1 on the first pass of the day: W only", "1", "1,4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse ids 1 to 7, so the rows of the previous case have to go first.
        db->exec("DELETE FROM stdowner.pzapisk");
        AddRequest(*db, 1, 1, "W");
        AddRequest(*db, 2, 1, "A");
        AddRequest(*db, 3, 1, "a");  // an unknown type
        AddRequest(*db, 4, 1, "W");
        AddRequest(*db, 5, 1, "w");       // the lower-case letter is another type
        AddRequest(*db, 6, 1, "NULL");    // no type: never selected
        AddRequest(*db, 7, 1, "A", "K");  // done already
        CheckMode = QString::fromLatin1(c.mode);
        LastWDay = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0));
        QStringList calls;
        rig->pass->routines = AllRoutines(DoneRoutine(&calls));
        // The job that prepares type-W requests is replaced by nothing, which leaves the rows
        // above as the only input.
        rig->pass->generateWRequests = [] {};
        rig->pass->Run();

        // A request counts as processed once it has left state Z, whatever its new state. Request
        // 7 is left out because it was K before the pass. In mode 0 this gives 2, 3 and 5: the
        // unknown types are written back too.
        QStringList done;
        for (int id = 1; id <= 7; ++id)
            if (StateOf(*db, id) != "Z" && id != 7)
                done << QString::number(id);
        EXPECT_EQ(done.join(u','), QString::fromLatin1(c.processed));
        EXPECT_EQ(StateOf(*db, 6), "Z");
        EXPECT_EQ(StateOf(*db, 7), "K");
        EXPECT_EQ(rig->window.counted, done.size());
        // The window outlives the case, so its counter is put back by hand.
        rig->window.counted = 0;
    }
}

TEST_F(RequestQueue, ModeOneRunsTheTypeWDayOncePerDay)
{
    AddStudy(*db, 1, "55110", "S");
    AddRequest(*db, 1, 1, "W");
    CheckMode = QStringLiteral("1");
    int generated = 0;
    // Stands in for the job and logs a line of its own, which shows below that the job runs
    // between the two groups of lines.
    rig->pass->generateWRequests = [&] {
        ++generated;
        WriteLogLine(LogFileName, QStringLiteral("(job)"));
    };
    rig->pass->routines = AllRoutines(DoneRoutine());
    rig->pass->Run();
    EXPECT_EQ(StateOf(*db, 1), "K");
    EXPECT_EQ(generated, 1);
    // Run moved the global to today's midnight itself; this is what closes the day for the passes
    // that follow.
    EXPECT_EQ(LastWDay, QDateTime(QDate::currentDate(), QTime(0, 0)));
    const QStringList lines = log();
    const QStringList expectedStart{
        "Aktualizace aktuálních studijních stavů dle záznamsů v BUDSSTAV",
        "Konec aktualizace aktuálních studijních stavů dle záznamsů v BUDSSTAV",
        "Aktualizace žádostí o kontrolu zápisů typu W...",
        "(job)",
        "Konec aktualizace žádostí o kontrolu zápisů typu W...",
        "Začátek kontroly zápisů typu W...",
    };
    // One line more than the start, for the closing line checked last.
    ASSERT_GE(lines.size(), expectedStart.size() + 1);
    EXPECT_EQ(lines.mid(0, expectedStart.size()), expectedStart);
    EXPECT_EQ(lines.last(), "Konec kontroly zápisů typu W.");

    // Later passes of the day select nothing, not even a new waiting type-W request.
    AddRequest(*db, 2, 1, "W");
    // The log is not cleared, so the second pass is judged by its length: it must not add even one
    // line.
    const int before = log().size();
    rig->pass->Run();
    EXPECT_EQ(StateOf(*db, 2), "Z");
    EXPECT_EQ(generated, 1);
    EXPECT_EQ(log().size(), before);
}

// --- the lock ---------------------------------------------------------------------------------------

TEST_F(RequestQueue, ARowLockedByAnotherInstanceIsSkippedAndStaysWaiting)
{
    AddStudy(*db, 1, "55110", "S");
    for (int id = 1; id <= 3; ++id)
        AddRequest(*db, id, 1, "A");
    PgConn other(PQconnectdb(db->conninfo().c_str()));
    ASSERT_EQ(PQstatus(other.get()), CONNECTION_OK);
    // The row lock lasts as long as this transaction, so it must stay open across the first Run
    // and ends only with the COMMIT below.
    TestDb::run(other.get(), "BEGIN");
    TestDb::run(other.get(), "SELECT 1 FROM stdowner.pzapisk WHERE pkidzadosti = 2 FOR UPDATE");

    QStringList calls;
    rig->pass->routines = AllRoutines(DoneRoutine(&calls));
    rig->pass->Run();
    EXPECT_EQ(calls, (QStringList{"1", "3"}));
    EXPECT_EQ(StateOf(*db, 2), "Z");
    EXPECT_EQ(rig->window.counted, 2);
    // A held row is an ordinary case and must not reach the window as an error.
    EXPECT_TRUE(rig->window.errors.isEmpty());
    for (const QString& line : log())
        EXPECT_FALSE(line.contains(QStringLiteral("(ID žádosti 2)"))) << line.toStdString();

    // Another instance that finished the request meanwhile: the state test of the lock skips it.
    TestDb::run(other.get(),
                "UPDATE stdowner.pzapisk SET pkstav = 'K', pkmemo = 'jinde' WHERE pkidzadosti = 2");
    TestDb::run(other.get(), "COMMIT");
    // Gives the second pass something to take; without it an empty list of calls would prove
    // little.
    db->exec("UPDATE stdowner.pzapisk SET pkstav = 'Z' WHERE pkidzadosti = 3");
    calls.clear();
    rig->pass->Run();
    EXPECT_EQ(calls, QStringList{"3"});
    // The other session's text is still there, so the pass did not write over a finished request.
    EXPECT_EQ(column(2, "pkmemo"), "jinde");
}

TEST_F(RequestQueue, HeldRowsArePassedOverInTheOrderOfTheSelectionAndTakenByTheNextPass)
{
    AddStudy(*db, 1, "55110", "S");
    // Sixty requests put into the queue out of their id order; 33 and 34 no longer wait.
    std::vector<int> order(60);
    std::iota(order.begin(), order.end(), 1);
    // The fixed seed repeats the same order from run to run. Rows physically out of id order show
    // that the order of the calls comes from the selection and not from the table.
    std::shuffle(order.begin(), order.end(), std::mt19937(27));
    for (int id : order)
        AddRequest(*db, id, 1, "A", id == 33 || id == 34 ? "K" : "Z");
    // Another instance holds a run of rows longer than one lock looks at, and one more further on.
    const int heldTo = 5 + kLockWindow + 3;
    // Says the same as the statement below that takes the locks; the two must be changed together.
    const auto held = [&](int id) { return (id >= 5 && id <= heldTo) || id == 40; };
    OtherSession other(*db);
    other.hold("SELECT 1 FROM stdowner.pzapisk WHERE pkidzadosti BETWEEN 5 AND "
               + std::to_string(heldTo) + " OR pkidzadosti = 40 FOR UPDATE");
    // During the pass a request comes in and 33 waits again: the selection is a snapshot, so both
    // wait for the next pass.
    bool changed = false;
    // Called while the pass is running, which is how rows can change after its selection was made.
    rig->window.onProcessEvents = [&] {
        // Exchange returns the old value, so only the first call goes on; a second one would
        // insert request 61 again.
        if (std::exchange(changed, true))
            return;
        AddRequest(*db, 61, 1, "A");
        db->exec("UPDATE stdowner.pzapisk SET pkstav = 'Z' WHERE pkidzadosti = 33");
    };
    int locks = 0;
    // Sees the statements the rig's session sends; only those that lock with SKIP LOCKED are
    // counted.
    rig->conn->DB.OnStatementSent = [&](const ora::SentStatement& sent) {
        locks += sent.sql.contains("SKIP LOCKED") ? 1 : 0;
    };
    QStringList calls;
    rig->pass->routines = AllRoutines(DoneRoutine(&calls));

    rig->pass->Run();
    QStringList expected;
    // Of ids 1 to 60, this leaves out the held rows and the two that were K when the selection was
    // made.
    for (int id = 1; id <= 60; ++id)
        if (!held(id) && id != 33 && id != 34)
            expected << QString::number(id);
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(rig->window.counted, expected.size());
    // One lock statement per request taken, and one more for the lock that found only held rows:
    // the run costs no round trip per row.
    EXPECT_EQ(locks, expected.size() + 1);
    // 33 and 61 wait although nobody held them, because they became waiting too late for this
    // selection. 34 was K from the start and stays so.
    for (int id = 1; id <= 61; ++id)
        EXPECT_EQ(StateOf(*db, id), held(id) || id == 33 || id == 61 ? "Z" : "K") << id;

    // Once they are let go, the next pass takes every waiting request, in id order.
    other.release();
    calls.clear();
    rig->pass->Run();
    // Exactly what the first pass left: the held rows, 33 and 61.
    expected.clear();
    for (int id = 1; id <= 61; ++id)
        if (held(id) || id == 33 || id == 61)
            expected << QString::number(id);
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.pzapisk WHERE pkstav = 'Z'"), "0");
}

TEST_F(RequestQueue, TheRowsOfTheRequestsWrittenBackCarryNoMultixact)
{
    // Needed for the raw page functions below, which show the header bits of stored rows that no
    // ordinary select returns.
    db->exec("CREATE EXTENSION IF NOT EXISTS pageinspect");
    AddStudy(*db, 1, "55110", "S");
    for (int id = 1; id <= 20; ++id)
        AddRequest(*db, id, 1, "A");
    rig->pass->routines = AllRoutines(DoneRoutine());
    rig->pass->Run();
    // Without this stop a pass that wrote nothing back would also satisfy the count of zero. The
    // query after it walks pages 0 to size / block size - 1; a table of 16384 bytes with 8192-byte
    // blocks gives pages 0 and 1.
    ASSERT_EQ(rig->window.counted, 20);
    // Locked and written back under the transaction's own id: a lock and an update by two
    // subtransactions would leave a multixact on each row, which instances contend for.
    EXPECT_EQ(
        db->exec("SELECT count(*) FROM generate_series(0, pg_relation_size('stdowner.pzapisk')"
                 " / current_setting('block_size')::int - 1) AS b,"
                 " heap_page_items(get_raw_page('stdowner.pzapisk', b::int))"
                 " WHERE (t_infomask & 4096) <> 0"),
        "0");
}

// --- the read and the outcomes without a routine -----------------------------------------------------

TEST_F(RequestQueue, RequestsWithoutAStudyOrOfAnUnknownTypeAreNotPerformed)
{
    AddStudy(*db, 1, "55110", "S");
    AddRequest(*db, 1, 999, "L");  // no such study
    AddRequest(*db, 2, 1, "a");
    AddRequest(*db, 3, 999, "F");  // runs without a study: this build has no fee check
    // No routines are assigned in this test, so the pass works with those the rig came with.
    rig->pass->Run();

    // Two different outcomes: a missing study or an unknown type is final and stored as D with a
    // report, while a known type without a routine leaves its request at Z for an instance that
    // has one.
    EXPECT_EQ(StateOf(*db, 1), "D");
    EXPECT_EQ(column(1, "pkmemo"), "K žádosti neexistuje studium\r\n");
    EXPECT_EQ(column(1, "pkamemo"), "");
    EXPECT_EQ(StateOf(*db, 2), "D");
    EXPECT_EQ(column(2, "pkmemo"), "Neznámá kontrola\r\n");
    EXPECT_EQ(StateOf(*db, 3), "Z");
    const QStringList lines = log();
    EXPECT_TRUE(lines.contains(
        "Kontrola k poslednímu termínu zkoušky pro STUDIUM.SIDENT = 999 (ID žádosti 1)"
        " - Plán:  - Ak. rok: 2024 - Sem.: 1 - Předm.: ---"))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("Výsledek kontroly k poslednímu termínu zkoušky (ID žádosti 1): D"));
    EXPECT_TRUE(lines.contains("Neznámá kontrola a: STUDIUM.SIDENT = 1 (ID žádosti 2)"));
    // Only the two requests stored as D count; request 3 was left alone.
    EXPECT_EQ(rig->window.counted, 2);
    EXPECT_NE(column(1, "pkdtkontrola"), "");
}

TEST_F(RequestQueue, TheReadFillsTheRequestFromItsStudyParametersAndCalendar)
{
    // The blanks around sobor are deliberate: SOBOR must arrive trimmed. sskr 2023 differs from
    // the calendar's year, so the test can tell which of the two currentYear came from.
    AddStudy(
        *db, 1, "55110", "S", "S",
        "sdruh = 'D', sfid = 'P1101', sobor = '  1101V001  ', splan = 'P-BIO-D', skreditni = 'A',"
        " sskr = 2023, sroc = 3, snroc = 4");
    AddStudy(*db, 2, "55210", "S", "NULL", "sdruh = 'B', sskr = 2022");
    // Two semesters of faculty 55110. The first runs from ten days ago to ten days ahead and so
    // holds today; the second starts in twenty days. The year must be 2030, neither 2031 nor the
    // study's own 2023. Faculty 55210 gets no row at all.
    db->exec(
        "INSERT INTO stdowner.har (harid, enum, skr, sem, fak, od, \"do\", ddo) VALUES"
        " (0, 'AKADSEM', 2030, '1', '55110', localtimestamp(0) - 10, NULL, localtimestamp(0) + 10),"
        " (0, 'AKADSEM', 2031, '1', '55110', localtimestamp(0) + 20, NULL, localtimestamp(0) + 30)");
    // Year and semester differ from the 2024 and 1 a request has by default, so they must have
    // come from this row.
    AddRequest(*db, 1, 1, "A", "Z", "2030", "2");
    AddRequest(*db, 2, 2, "A");
    MultiFaculty = true;
    // Copies, because the routine only gets a reference and the requests are examined after the
    // pass.
    std::vector<CheckRequest> seen;
    rig->pass->routines.CheckHonoursAverage = [&](const CheckRequest& r, DispatchContext&) {
        seen.push_back(r);
        RoutineOutcome o;
        o.state = QChar(u'K');
        return o;
    };
    rig->pass->Run();
    // The elements are accessed directly below, so a wrong count has to end the test here.
    ASSERT_EQ(seen.size(), 2u);
    const CheckRequest& a = seen[0];
    EXPECT_EQ(a.requestId, "1");
    EXPECT_EQ(a.idText, " (ID žádosti 1)");
    EXPECT_EQ(a.PKTYP, QChar(u'A'));
    EXPECT_EQ(a.PKSEM, QChar(u'2'));
    EXPECT_EQ(a.PKSKR, "2030");
    EXPECT_EQ(a.PKTERMIN, "---");
    EXPECT_EQ(a.PKTERMINID, "0");
    EXPECT_EQ(a.PKKDO, "STUDIJNI");
    EXPECT_FALSE(a.noStudy);
    EXPECT_EQ(a.SFAK, "55110");
    EXPECT_EQ(a.SFID, "P1101");
    EXPECT_EQ(a.SOBOR, "1101V001");
    EXPECT_TRUE(a.creditStudy);
    EXPECT_EQ(a.SDRUH, QChar(u'D'));
    EXPECT_EQ(a.SSKR, 2023);
    EXPECT_EQ(a.currentYear, 2030);  // the faculty's academic semester valid today
    EXPECT_EQ(a.SROC, 3);
    EXPECT_EQ(a.SNROC, "4");
    EXPECT_EQ(a.universityEmail, "phd@prf");  // doctoral study
    EXPECT_TRUE(a.checkStart.isValid());
    // The transaction is open before the routine is called, so what a check writes belongs to its
    // request.
    EXPECT_TRUE(a.inTransaction);
    const CheckRequest& b = seen[1];
    EXPECT_EQ(b.SFAK, "55210");
    EXPECT_EQ(b.currentYear, 2022);  // no calendar: the study's year
    EXPECT_EQ(b.universityEmail, "studijni@ff");
    EXPECT_EQ(b.SNSTAV, "");
    // The check start read with the row is stored with the result.
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.pzapisk WHERE pkdtkontrolazac IS NOT NULL"
                       " AND pkdtkontrolazac <= pkdtkontrola"),
              "2");
}

TEST_F(RequestQueue, AStudyYearOutsideSixteenBitsIsAFailedReadThatLosesNothing)
{
    // Sixteen signed bits end at 32767. Cut down to sixteen bits, 70000 would turn into 4464 and
    // pass for a year, so the read has to fail instead.
    AddStudy(*db, 1, "55110", "S", "NULL", "sskr = 70000");
    AddStudy(*db, 2, "55110", "S");
    AddRequest(*db, 1, 1, "A");
    AddRequest(*db, 2, 2, "A");
    rig->pass->routines = AllRoutines(DoneRoutine());
    rig->pass->Run();
    EXPECT_EQ(StateOf(*db, 1), "Z");
    EXPECT_EQ(StateOf(*db, 2), "Z");  // the pass ended at the failed read
    const QStringList lines = log();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(
        lines.last().startsWith("Chyba při výběru dat pro kontrolu (ID žádosti 1): SSKR = 70000"))
        << lines.last().toStdString();
    // Unlike a lost connection, a value that cannot be read leaves the session usable, and the
    // window does not show its panel.
    EXPECT_FALSE(rig->window.panel);  // the session is kept
    EXPECT_TRUE(rig->conn->DB.Connected());
    // The transaction has been ended as well; left open, it would go on holding the lock on
    // request 1.
    EXPECT_FALSE(rig->conn->DB.InTransaction());
}

// --- the write-back ---------------------------------------------------------------------------------

TEST_F(RequestQueue, TheWriteBackStoresTextsAndReportsAsTheyAre)
{
    AddStudy(*db, 1, "55110", "S");
    struct {
        const char* name;
        QString resultText;
        QStringList czech, english, czechTail, englishTail;
        // The word NULL here is what coalesce in the queries below returns for a null column.
        // Empty reports and an empty result text are expected as null.
        const char* pkmemo;
        const char* pkamemo;
        const char* pkcvyslsz;  // "NULL" for none
    } cases[] = {
        {"a double quote and what the dialect would act on",
         "Splněno \"A\" 'B' #SYSDATE ZAVINAC @",
         {"Řádek 1", "Řádek 2"},
         {"Line 1"},
         {},
         {},
         "Řádek 1\r\nŘádek 2\r\n",
         "Line 1\r\n",
         "Splněno \"A\" 'B' #SYSDATE ZAVINAC @"},
        {"tails after the separator",
         "",
         {"c"},
         {"e"},
         {"ct1", "ct2"},
         {"et"},
         "c\r\n=================================================\r\nct1\r\nct2\r\n",
         "e\r\n=================================================\r\net\r\n",
         "NULL"},
        {"an empty Czech tail appends nothing",
         "x",
         {"c"},
         {"e"},
         {},
         {"et"},
         "c\r\n",
         "e\r\n",
         "x"},
        {"no report lines at all", "", {}, {}, {}, {}, "NULL", "NULL", "NULL"},
    };
    // A new request for a case; the earlier ones are already S, so each pass finds exactly one
    // waiting.
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        AddRequest(*db, id, 1, "A");
        // Plays back the four lists of the case. Holding c by reference is enough, because Run
        // ends within the same turn of the loop.
        rig->pass->routines.CheckHonoursAverage = [&c](const CheckRequest&, DispatchContext& ctx) {
            *ctx.czechMemo << c.czech;
            *ctx.englishMemo << c.english;
            *ctx.czechMemoTail << c.czechTail;
            *ctx.englishMemoTail << c.englishTail;
            RoutineOutcome o;
            o.state = QChar(u'S');
            o.resultText = c.resultText;
            return o;
        };
        rig->pass->Run();
        EXPECT_EQ(StateOf(*db, id), "S");
        EXPECT_EQ(
            db->exec("SELECT coalesce(pkmemo, 'NULL') FROM stdowner.pzapisk WHERE pkidzadosti = "
                     + std::to_string(id)),
            c.pkmemo);
        EXPECT_EQ(
            db->exec("SELECT coalesce(pkamemo, 'NULL') FROM stdowner.pzapisk WHERE pkidzadosti = "
                     + std::to_string(id)),
            c.pkamemo);
        // The text must come back character for character: quotes, #SYSDATE and ZAVINAC are data
        // here and must not be treated as parts of a statement.
        EXPECT_EQ(
            db->exec("SELECT coalesce(pkcvyslsz, 'NULL') FROM stdowner.pzapisk WHERE pkidzadosti = "
                     + std::to_string(id)),
            c.pkcvyslsz);
    }
}

TEST_F(RequestQueue, TheDeferredLinesAreLoggedAfterTheCommitAndOnlyThen)
{
    AddStudy(*db, 1, "55110", "S");
    AddRequest(*db, 1, 1, "A");
    AddRequest(*db, 2, 1, "B");
    // Lines put into deferredLog are not logged at once; the pass keeps them until the request is
    // committed.
    rig->pass->routines.CheckHonoursAverage = [](const CheckRequest&, DispatchContext& ctx) {
        ctx.deferredLog << QStringLiteral("po potvrzení 1");
        RoutineOutcome o;
        o.state = QChar(u'K');
        return o;
    };
    // A routine that gives no state: rolled back, its deferred line dropped.
    rig->pass->routines.CheckScholarshipAverage = [](const CheckRequest&, DispatchContext& ctx) {
        ctx.deferredLog << QStringLiteral("po potvrzení 2");
        return RoutineOutcome{};
    };
    rig->pass->Run();
    const QStringList lines = log();
    // The average is -1 because the routine sets only a state.
    const int result = lines.indexOf("Výsledek kontroly A (ID žádosti 1): K, průměr -1");
    ASSERT_GE(result, 0) << lines.join('\n').toStdString();
    // Directly after the result line, so the order is commit, result, deferred lines.
    EXPECT_EQ(lines.value(result + 1), "po potvrzení 1");
    EXPECT_FALSE(lines.contains("po potvrzení 2"));
    EXPECT_EQ(StateOf(*db, 2), "Z");
}

TEST_F(RequestQueue, TheWorkOfACheckIsCommittedWithItsRequestOrRolledBackWithIt)
{
    AddStudy(*db, 1, "55110", "S");
    AddStudy(*db, 2, "55110", "S");
    AddRequest(*db, 1, 1, "A");
    AddRequest(*db, 2, 2, "A");
    // The update goes through the rig's own session and so joins the transaction of the request
    // being checked.
    rig->pass->routines.CheckHonoursAverage = [this](const CheckRequest& r, DispatchContext& ctx) {
        ::TOraQuery q(&rig->conn->DB);
        q.SetSQLText(QStringLiteral("update STUDIUM set SKDO = 'LUMO' where SIDENT = ")
                     + QString::number(r.PKSIDENT));
        q.Execute();
        RoutineOutcome o;
        // Study 1 gets a state and is committed; study 2 gets none and also stops the pass, so its
        // update must disappear.
        if (r.PKSIDENT == 1)
            o.state = QChar(u'K');
        else
            ctx.passContinues = false;  // a routine that stops the pass: its request is rolled back
        return o;
    };
    rig->pass->Run();
    // Read through db, which sees the update only if it was really committed.
    EXPECT_EQ(db->exec("SELECT coalesce(skdo, '-') FROM stdowner.studium WHERE sident = 1"),
              "LUMO");
    EXPECT_EQ(db->exec("SELECT coalesce(skdo, '-') FROM stdowner.studium WHERE sident = 2"), "-");
    EXPECT_EQ(StateOf(*db, 2), "Z");
}

// --- stopping ----------------------------------------------------------------------------------------

TEST_F(RequestQueue, StoppingDuringAPassEndsItAfterTheCurrentRequest)
{
    AddStudy(*db, 1, "55110", "S");
    for (int id = 1; id <= 4; ++id)
        AddRequest(*db, id, 1, "A");
    QStringList calls;
    // Wraps the usual routine, so that request 2 still ends with a regular result after the stop.
    rig->pass->routines = AllRoutines([&](const CheckRequest& r, DispatchContext& ctx) {
        calls << r.requestId;
        if (r.requestId == QLatin1String("2"))
            rig->window.isRunning = false;  // the stop button, pressed while request 2 runs
        return DoneRoutine()(r, ctx);
    });
    rig->pass->Run();
    // The stop takes effect between two requests: 2 is completed, 3 is never started.
    EXPECT_EQ(calls, (QStringList{"1", "2"}));
    EXPECT_EQ(StateOf(*db, 2), "K");  // finished and written back
    EXPECT_EQ(StateOf(*db, 3), "Z");
    EXPECT_EQ(StateOf(*db, 4), "Z");
}

// --- failures of a check ----------------------------------------------------------------------------

TEST_F(RequestQueue, ACheckThatFailsWithItsOwnErrorIsWrittenBackAsAnErrorAndThePassGoesOn)
{
    AddStudy(*db, 1, "55110", "S");
    for (int id = 1; id <= 3; ++id)
        AddRequest(*db, id, 1, "A");
    QStringList calls;
    rig->pass->routines = AllRoutines([&](const CheckRequest& r, DispatchContext& ctx) {
        calls << r.requestId;
        // Leaves three traces before it fails: an update, a report line and a deferred line. None
        // of them may survive the error.
        if (r.requestId == QLatin1String("2")) {
            ::TOraQuery q(&rig->conn->DB);
            q.SetSQLText(QStringLiteral("update STUDIUM set SKDO = 'POLOVINA' where SIDENT = 1"));
            q.Execute();
            ctx.czechMemo->append(QStringLiteral("rozpracováno"));
            ctx.deferredLog << QStringLiteral("nikdy");
            throw std::runtime_error("dělení nulou");
        }
        return DoneRoutine()(r, ctx);
    });
    rig->pass->Run();
    EXPECT_EQ(calls, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(StateOf(*db, 1), "K");
    EXPECT_EQ(StateOf(*db, 2), "E");
    EXPECT_EQ(StateOf(*db, 3), "K");
    // The report holds the error text alone, in both languages; the half-written line is gone.
    EXPECT_EQ(column(2, "pkmemo"), "dělení nulou\r\n");
    EXPECT_EQ(column(2, "pkamemo"), "dělení nulou\r\n");
    EXPECT_NE(column(2, "pkdtkontrola"), "");
    // The update was rolled back, yet the state E was stored, so the error is written after the
    // rollback and not together with the check's work.
    EXPECT_EQ(db->exec("SELECT coalesce(skdo, '-') FROM stdowner.studium WHERE sident = 1"), "-");
    const QStringList lines = log();
    EXPECT_EQ(lines.count("Neidentifikovaná chyba: dělení nulou"), 1);
    EXPECT_FALSE(lines.contains("nikdy"));
    // The failed request counts as processed too.
    EXPECT_EQ(rig->window.counted, 3);
    // An error of the check's own does not cost the session; compare the lost connection in the
    // next test.
    EXPECT_TRUE(rig->conn->DB.Connected());
    EXPECT_TRUE(rig->window.disconnects.isEmpty());
    ASSERT_EQ(rig->window.errors.size(), 1);
    EXPECT_EQ(rig->window.errors[0], "dělení nulou");

    // The next pass does not take it again.
    calls.clear();
    // The request is now E and the selection looks for Z, so a check that fails the same way again
    // cannot hold up the queue.
    rig->pass->Run();
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(RequestQueue, ALostConnectionInACheckRollsBackDisconnectsAndLeavesTheRequestWaiting)
{
    AddStudy(*db, 1, "55110", "S");
    for (int id = 1; id <= 3; ++id)
        AddRequest(*db, id, 1, "A");
    struct {
        const char* name;
        bool routineCatches;  // the routine reports the lost statement as "E" itself
        bool reconnects;      // and runs a statement through RunQuery, which may not connect
                              // again inside the lost transaction
    } cases[] = {{"the error escapes the routine", false, false},
                 {"the routine answers E", true, false},
                 {"the routine tries a statement after the loss", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the three requests back to waiting, whatever the previous case left.
        db->exec("UPDATE stdowner.pzapisk SET pkstav = 'Z', pkmemo = NULL");
        db->exec("UPDATE stdowner.studium SET skdo = NULL");
        // Assigned in place: the object stays the same and only its records start afresh.
        rig->window = FakePassWindow();
        if (!rig->conn->DB.Connected())
            rig->conn->DB.Connect();
        // The log lines are searched below, so lines of an earlier case must not be found.
        QFile::remove(LogFileName);
        rig->pass->routines = AllRoutines([&](const CheckRequest& r, DispatchContext& ctx) {
            if (r.requestId != QLatin1String("2"))
                return DoneRoutine()(r, ctx);
            ::TOraQuery q(&rig->conn->DB);
            q.SetSQLText(QStringLiteral("update STUDIUM set SKDO = 'ZTRACENO' where SIDENT = 1"));
            q.Execute();
            // Ended from the other session while the update is still uncommitted. The rig's side
            // learns of it only with its next statement, which is why a select follows.
            db->exec("SELECT pg_terminate_backend("
                     + std::to_string(rig->conn->DB.ServerProcessId()) + ")");
            RoutineOutcome o;
            try {
                q.SetSQLText(QStringLiteral("select 1 from dual"));
                q.Open();
            } catch (const std::exception&) {
                if (!c.routineCatches)
                    throw;
                // The routine answers with a state as if the check had merely failed. It must not
                // be stored, because the transaction behind it is gone.
                o.state = QChar(u'E');
                if (c.reconnects) {
                    ::TOraQuery again(&rig->conn->DB);
                    again.SetSQLText(QStringLiteral("select 1 from dual"));
                    // Its work would be committed on its own on a new connection.
                    EXPECT_FALSE(RunQuery(again, false, false));
                    // RunQuery refused and did not connect again, so the pass can still see that
                    // the connection was lost.
                    EXPECT_FALSE(rig->conn->DB.Connected());
                }
            }
            return o;
        });
        rig->pass->Run();
        // Request 1 was committed before the loss and keeps its result; 2 falls back to waiting
        // and 3 is not reached.
        EXPECT_EQ(StateOf(*db, 1), "K");
        EXPECT_EQ(StateOf(*db, 2), "Z");
        EXPECT_EQ(column(2, "pkmemo"), "");
        EXPECT_EQ(StateOf(*db, 3), "Z");
        EXPECT_EQ(db->exec("SELECT coalesce(skdo, '-') FROM stdowner.studium WHERE sident = 1"),
                  "-");
        EXPECT_FALSE(rig->conn->DB.Connected());
        EXPECT_TRUE(rig->window.panel);
        EXPECT_EQ(rig->window.disconnects, QStringList{"Odpojeno od databáze!"});
        EXPECT_EQ(rig->window.counted, 1);
        const QStringList lines = log();
        // The log differs by who met the error: when it escapes, the pass reports it as
        // unidentified; when the routine answers E, a line with P1 names the request.
        const QString expected = c.routineCatches ? QStringLiteral(" P1 (ID žádosti 2)")
                                                  : QStringLiteral("Neidentifikovaná chyba: ");
        bool found = false;
        for (const QString& l : lines)
            found = found || l.contains(expected);
        EXPECT_TRUE(found) << lines.join('\n').toStdString();

        // Connected again, the next pass takes both.
        rig->conn->DB.Connect();
        rig->pass->routines = AllRoutines(DoneRoutine());
        rig->pass->Run();
        EXPECT_EQ(StateOf(*db, 2), "K");
        EXPECT_EQ(StateOf(*db, 3), "K");
    }
}

TEST_F(RequestQueue, ARequestWithoutAStudyCarriesNothingOfThePreviousStudy)
{
    // The plan and the year are values that could be carried over by mistake: both must be missing
    // from the requests that follow.
    AddStudy(*db, 1, "55110", "S", "NULL", "splan = 'B-CHEM-1', sskr = 2023");
    AddRequest(*db, 1, 1, "A");
    AddRequest(*db, 2, 99, "L");  // study 99 does not exist
    AddRequest(*db, 3, 99, "F");  // the fee check runs without a study
    std::vector<CheckRequest> fees;
    rig->pass->routines = AllRoutines(DoneRoutine());
    // Set after AllRoutines, whose result replaces the whole set and would overwrite it.
    rig->pass->routines.CheckStudyFees = [&](const CheckRequest& r, DispatchContext&) {
        fees.push_back(r);
        RoutineOutcome o;
        o.state = QChar(u'E');
        return o;
    };
    rig->pass->Run();
    const QStringList lines = log();
    // The plan is empty between its label and the dash, while the request's own year and semester
    // are still there.
    EXPECT_TRUE(lines.contains("Kontrola k poslednímu termínu zkoušky pro STUDIUM.SIDENT = 99"
                               " (ID žádosti 2) - Plán:  - Ak. rok: 2024 - Sem.: 1 - Předm.: ---"))
        << lines.join('\n').toStdString();
    for (const QString& l : lines)
        EXPECT_FALSE(l.contains("B-CHEM-1")) << l.toStdString();
    EXPECT_EQ(StateOf(*db, 2), "D");
    // The fee check did run although study 99 does not exist; the other type, L, ends as D without
    // its routine.
    ASSERT_EQ(fees.size(), 1u);
    const CheckRequest& f = fees[0];
    EXPECT_TRUE(f.noStudy);
    EXPECT_EQ(f.SPLAN, "");
    EXPECT_EQ(f.SFAK, "");
    // Zero and not 2023, the year of the study read just before.
    EXPECT_EQ(f.SSKR, 0);
    EXPECT_EQ(f.currentYear, 0);
    EXPECT_EQ(f.universityEmail, "");
    // With no study there is no faculty to go by, so the parameters are those of the installation.
    EXPECT_EQ(f.params, FacultyParams(InstallationCode));
}

TEST_F(RequestQueue, AResultIsLoggedOnlyOnceItIsStored)
{
    AddStudy(*db, 1, "55110", "S");
    for (int id = 1; id <= 3; ++id)
        AddRequest(*db, id, 1, "A");
    // The exact line of a stored result, used to show both that it is there and that it is not.
    const auto resultLine = [](int id) {
        return QStringLiteral("Výsledek kontroly A (ID žádosti %1): K, průměr -1").arg(id);
    };
    const auto notStored = [](int id) {
        return QStringLiteral("Výsledek žádosti nebyl uložen (ID žádosti %1), žádost zůstává"
                              " čekající")
            .arg(id);
    };
    // Request 2 loses the connection after its check, so that its write-back finds it gone.
    rig->pass->routines = AllRoutines([&](const CheckRequest& r, DispatchContext& ctx) {
        if (r.requestId == QLatin1String("2"))
            db->exec("SELECT pg_terminate_backend("
                     + std::to_string(rig->conn->DB.ServerProcessId()) + ")");
        return DoneRoutine()(r, ctx);
    });
    rig->pass->Run();
    EXPECT_EQ(StateOf(*db, 1), "K");
    EXPECT_EQ(StateOf(*db, 2), "Z");
    QStringList lines = log();
    EXPECT_TRUE(lines.contains(resultLine(1))) << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.contains(resultLine(2))) << lines.join('\n').toStdString();
    const int failed = static_cast<int>(lines.indexOf(notStored(2)));
    // At least 1 and not 0, because the line before it is read next.
    ASSERT_GE(failed, 1) << lines.join('\n').toStdString();
    // The cause comes first, then the line saying that the request still waits.
    EXPECT_TRUE(lines[failed - 1].contains(" P2 (ID žádosti 2)"))
        << lines[failed - 1].toStdString();

    // Taken again on a new connection: its one result line is the stored one.
    rig->conn->DB.Connect();
    rig->pass->routines = AllRoutines(DoneRoutine());
    rig->pass->Run();
    EXPECT_EQ(StateOf(*db, 2), "K");
    lines = log();
    // Counted over the log of both passes, so a result line written too early by the first would
    // make it 2.
    EXPECT_EQ(lines.count(resultLine(2)), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.count(resultLine(1)), 1);
}

TEST_F(RequestQueue, ACommitThatFailsLeavesTheRequestWaitingAndSaysItsResultWasNotStored)
{
    // The database refuses request 2's result only when its transaction commits.
    db->exec(
        "SET ROLE stdowner;"
        " CREATE FUNCTION stdowner.rq_refuse() RETURNS trigger LANGUAGE plpgsql AS"
        "  $$BEGIN RAISE EXCEPTION 'ORA-20002: výsledek nelze potvrdit'; END$$;"
        " CREATE CONSTRAINT TRIGGER rq_at_commit AFTER UPDATE ON stdowner.pzapisk"
        "  DEFERRABLE INITIALLY DEFERRED FOR EACH ROW"
        "  WHEN (NEW.pkidzadosti = 2 AND NEW.pkstav <> 'Z') EXECUTE FUNCTION stdowner.rq_refuse();"
        " RESET ROLE");
    // Removes the trigger when the test function is left, also when an ASSERT returns early. Left
    // in place, it would refuse request 2 in the tests that follow.
    struct DropTrigger {
        TestDb& db;
        ~DropTrigger()
        {
            // The trigger uses the function, so it has to be dropped first.
            db.exec("DROP TRIGGER rq_at_commit ON stdowner.pzapisk;"
                    " DROP FUNCTION stdowner.rq_refuse()");
        }
    } drop{*db};
    AddStudy(*db, 1, "55110", "S");
    for (int id = 1; id <= 3; ++id)
        AddRequest(*db, id, 1, "A");
    rig->pass->routines = AllRoutines(DoneRoutine());
    rig->pass->Run();
    // The trigger's condition lets request 1 through. For request 2 the update itself succeeds,
    // since a deferred constraint trigger fires only at the commit.
    EXPECT_EQ(StateOf(*db, 1), "K");
    EXPECT_EQ(StateOf(*db, 2), "Z");
    EXPECT_EQ(StateOf(*db, 3), "Z");  // the pass ended
    // A request counts once its result is stored; 2 was checked but not committed.
    EXPECT_EQ(rig->window.counted, 1);
    const QStringList lines = log();
    EXPECT_FALSE(lines.contains("Výsledek kontroly A (ID žádosti 2): K, průměr -1"))
        << lines.join('\n').toStdString();
    const int failed = static_cast<int>(
        lines.indexOf("Výsledek žádosti nebyl uložen (ID žádosti 2), žádost zůstává čekající"));
    ASSERT_GE(failed, 1) << lines.join('\n').toStdString();
    // The database's own message comes right before the line about the unsaved result.
    EXPECT_TRUE(lines[failed - 1].startsWith("Neidentifikovaná chyba: ORA-20002"))
        << lines[failed - 1].toStdString();
    EXPECT_TRUE(rig->window.panel);
}

TEST_F(RequestQueue, TypesWithoutARoutineStayWaitingWithOneLineEach)
{
    AddStudy(*db, 1, "55110", "S");
    AddRequest(*db, 1, 1, "B");
    // Never selected here, because SetUp left the mode at "0".
    AddRequest(*db, 2, 1, "W", "Z");
    rig->pass->routines = BuiltCheckRoutines();
    // Takes out one routine of the built set; the pass must cope with an empty entry and not call
    // it.
    rig->pass->routines.CheckScholarshipAverage = nullptr;  // a build without type B
    rig->pass->Run();
    // The second pass finds request 1 waiting again, but the line must appear once in all;
    // otherwise it would be repeated with each pass.
    rig->pass->Run();
    EXPECT_EQ(StateOf(*db, 1), "Z");
    EXPECT_EQ(rig->window.counted, 0);
    const QStringList lines = log();
    EXPECT_EQ(
        lines.count(
            "Kontrola typu B pro STUDIUM.SIDENT = 1 (ID žádosti 1) není v této verzi k dispozici,"
            " žádost zůstává čekající"),
        1)
        << lines.join('\n').toStdString();
}

}  // namespace
