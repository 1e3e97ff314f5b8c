// Request type C on the database through the queue pass: the fulfilled flags of the study's exam
// records recomputed and committed with the request, the bounded wait for records another session
// holds, and a recompute that fails half way keeping none of its writes.

#include "worker/checks/_LockWait.h"
#include "worker/checks/_RecomputeFulfilled.h"
#include "worker/tests/checks/CheckTestSupport.h"

#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"
#include "platform/db/OraTypes.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace lumo;
using namespace lumo::test;

namespace {

// Seeds studies, exam records and type-C requests, runs the queue pass and reads back the
// request's state, its memo texts, the record flags and the log. The subjects are inserted once
// for the suite, while tests add their own studies and requests. Locks are produced by a second
// session, OtherSession, that holds rows while the pass runs; a test may swap the pass's routine
// for one with a shorter wait. The last test leaves the queue aside and calls WithBoundedLockWait
// on the program's session directly.
constexpr const char* kLogin = "check_c_user";
constexpr const char* kPassword = "check-c-heslo";

// RA needs RB passed first.
constexpr const char* kSubjects = R"SQL(
INSERT INTO stdowner.povinn (povinn, vplatiod, vplatido, pnazev, panazev, vtyp, vsemzac, vebody)
VALUES ('A', '2000', '9999', 'Předmět A', 'Course A', 'P', '1', 5),
       ('B', '2000', '9999', 'Předmět B', 'Course B', 'P', '1', 5),
       ('OBA', '2000', '9999', 'Oba semestry', 'Both', 'P', '3', 6),
       ('RA', '2000', '9999', 'Řetěz A', 'Chain A', 'P', '1', 5),
       ('RB', '2000', '9999', 'Řetěz B', 'Chain B', 'P', '1', 5);
INSERT INTO stdowner.preq (povinn, reqpovinn, reqtyp, reqod, reqdo, reqproco)
VALUES ('RA', 'RB', 'P', '2000', '9999', NULL);
)SQL";

// The fixture passes itself as the template argument, so the base can use the kSuite declared
// here.
class RecomputeRequest : public CheckRequestDbTest<RecomputeRequest> {
public:
    static constexpr DbSuite kSuite{"check_c", kLogin, kPassword};

    // Hides the base's function of the same name, which GoogleTest would otherwise call, so the
    // base version has to be called explicitly, and before db is used.
    static void SetUpTestSuite()
    {
        CheckRequestDbTest::SetUpTestSuite();
        db->exec(kSubjects);
    }

protected:
    // Type C as the build carries it, with a wait short enough for a test.
    void shortWait(int ms)
    {
        // The wait is captured by value because the lambda is stored in the pass and runs after
        // shortWait has returned.
        rig->pass->routines.CheckRecomputeFulfilled = [ms](const CheckRequest& r,
                                                           DispatchContext& ctx) {
            return CheckRecomputeFulfilled(RequireProgramSession(), r, ctx, ms);
        };
    }
    // Looks a record up by study and marx alone, so it suits subjects with one row; the two halves
    // of OBA share both numbers.
    std::string overall(int study, int marx) { return examColumn(study, marx, "zsplcelk"); }
};

const QString kCzechHeld = QString::fromUtf16(kExamRecordsHeldCzech);
const QString kEnglishHeld = QString::fromUtf16(kExamRecordsHeldEnglish);

TEST_F(RecomputeRequest, TheFlagsFollowTheResultsAndTheRequisitesAndAreCommittedWithTheRequest)
{
    // A seeded row with the two flags expected after the run; "-" stands for a NULL column.
    struct Record {
        ExamRow row;
        const char* overallAfter;
        const char* allSemestersAfter;
    };
    struct Case {
        const char* name;
        int study;
        std::vector<Record> records;
    };
    // In the first study A is passed with flag N and must become S, while B is failed with flag S
    // and must become N. In the third, RA is passed and its all-semesters flag is S, yet its
    // overall flag ends as N, because RB, which it requires, is not passed.
    const std::vector<Case> cases = {
        {"passed but not counted, and failed but still counted",
         1,
         {{{1, 1, "A", "2020", "1", "Z", "S", "N"}, "S", "S"},
          {{1, 2, "B", "2020", "1", "Z", "N", "S"}, "N", "N"},
          {{1, 3, "A", "2021", "1", "Z", "S", "S"}, "S", "-"}}},
        {"both halves of a two-semester subject",
         2,
         {{{2, 1, "OBA", "2020", "1", "ZK", "S", "N", "1"}, "S", "S"},
          {{2, 1, "OBA", "2020", "2", "ZK", "S", "NULL", "2"}, "S", "S"}}},
        {"a passed subject whose prerequisite is not fulfilled is taken back",
         3,
         {{{3, 1, "RA", "2020", "1", "Z", "S", "N"}, "N", "S"},
          {{3, 2, "RB", "2020", "1", "Z", "N", "N"}, "N", "N"}}},
        {"a study without exam records", 4, {}},
    };
    // Request numbers are given in the order of the cases; the checking loop restarts at 0 and
    // must walk the same order to pair them again.
    int id = 0;
    for (const Case& c : cases) {
        AddStudy(*db, c.study, "55110", "S");
        for (const Record& r : c.records)
            AddExamRow(*db, r.row);
        AddRequest(*db, ++id, c.study, "C");
    }
    // One run takes all the queued requests, so the checks below also show that one study's
    // recompute does not disturb another's.
    rig->pass->Run();

    const QStringList lines = log();
    id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        EXPECT_EQ(StateOf(*db, id), "K");
        EXPECT_EQ(requestColumn(id, "pkmemo"), "");
        EXPECT_EQ(requestColumn(id, "pkamemo"), "");
        const QString idText = RequestIdText(QString::number(id));
        EXPECT_EQ(lines.count("Přepočet splněno celkem pro STUDIUM.SIDENT = "
                              + QString::number(c.study) + idText),
                  1);
        EXPECT_EQ(lines.count("Splněno celkem" + idText + ": přepočteno"), 1);
        for (const Record& r : c.records) {
            SCOPED_TRACE(r.row.marx);
            // The half belongs to the key: both OBA rows are study 2, marx 1, and differ only in
            // znsem.
            const std::string where = " WHERE zident = " + std::to_string(r.row.study)
                                      + " AND zmarx = " + std::to_string(r.row.marx)
                                      + " AND znsem = '" + r.row.half + "'";
            EXPECT_EQ(db->exec("SELECT coalesce(zsplcelk, '-') FROM stdowner.zkous" + where),
                      r.overallAfter);
            EXPECT_EQ(db->exec("SELECT coalesce(zsplvsesem, '-') FROM stdowner.zkous" + where),
                      r.allSemestersAfter);
        }
    }
    // The study without exam records is counted as well and ends in "K" like the others.
    EXPECT_EQ(rig->window.counted, static_cast<int>(cases.size()));
}

TEST_F(RecomputeRequest, RecordsAnotherSessionHoldsEndTheRequestInErrorAfterTheBoundedWait)
{
    AddStudy(*db, 1, "55110", "S");
    AddStudy(*db, 2, "55110", "S");
    AddExamRow(*db, {1, 1, "A", "2020", "1", "Z", "S", "N"});
    AddExamRow(*db, {1, 2, "B", "2020", "1", "Z", "S", "N"});
    AddExamRow(*db, {2, 1, "A", "2020", "1", "Z", "S", "N"});
    AddRequest(*db, 1, 1, "C");
    AddRequest(*db, 2, 2, "C");  // the queue goes on past the held study
    OtherSession office(*db);
    // Locks one of the study's two rows. The other stays free, which lets the test tell a
    // recompute that writes nothing from one that writes what it can reach.
    office.hold("SELECT 1 FROM stdowner.zkous WHERE zident = 1 AND zmarx = 2 FOR UPDATE");

    constexpr int kWaitMs = 300;
    shortWait(kWaitMs);
    QElapsedTimer clock;
    clock.start();
    rig->pass->Run();
    // Proves that the pass really waited for the lock. No upper limit is checked, since the time
    // also covers the second request and depends on the machine.
    EXPECT_GE(clock.elapsed(), kWaitMs);
    office.release();

    EXPECT_EQ(StateOf(*db, 1), "E");
    EXPECT_EQ(requestColumn(1, "pkmemo"), (kCzechHeld + "\r\n").toStdString());
    EXPECT_EQ(requestColumn(1, "pkamemo"), (kEnglishHeld + "\r\n").toStdString());
    EXPECT_EQ(overall(1, 1), "N");  // nothing written, not even the rows that were free
    EXPECT_EQ(overall(1, 2), "N");
    EXPECT_EQ(StateOf(*db, 2), "K");
    EXPECT_EQ(overall(2, 1), "S");

    const QStringList lines = log();
    // The line quotes the wait in milliseconds, so this text has to change together with kWaitMs.
    EXPECT_EQ(lines.count("Záznamy ZKOUS pro STUDIUM.SIDENT = 1 drží jiná relace déle než 300 ms"
                          " (ID žádosti 1)"),
              1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.count("Splněno celkem (ID žádosti 1): nepřepočteno"), 1);
    EXPECT_EQ(lines.count("Splněno celkem (ID žádosti 2): přepočteno"), 1);
    // A lock that times out fails the request but must leave the program's session usable for the
    // rest of the queue.
    EXPECT_TRUE(rig->conn->DB.Connected());
}

TEST_F(RecomputeRequest, RecordsReleasedWithinTheWaitAreRecomputed)
{
    AddStudy(*db, 1, "55110", "S");
    AddExamRow(*db, {1, 1, "A", "2020", "1", "Z", "S", "N"});
    AddRequest(*db, 1, 1, "C");
    OtherSession office(*db);
    office.hold("UPDATE stdowner.zkous SET zvysl = '1' WHERE zident = 1 AND zmarx = 1");
    // The release needs its own thread, because Run blocks this one while it waits for the row.
    std::thread later([&office] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        office.release();
    });
    // No shortWait here: the test passes only while the built-in wait is longer than the 200 ms
    // for which the row is held.
    rig->pass->Run();  // the program's own wait
    // Joined before anything is checked: the thread refers to the local office, and destroying a
    // joinable std::thread ends the program.
    later.join();
    EXPECT_EQ(StateOf(*db, 1), "K");
    EXPECT_EQ(overall(1, 1), "S");
}

TEST_F(RecomputeRequest, ARecomputeThatFailsHalfWayKeepsNoneOfItsWrites)
{
    AddStudy(*db, 1, "55110", "S");
    AddExamRow(*db, {1, 1, "A", "2020", "1", "Z", "S", "N"});
    AddExamRow(*db, {1, 2, "B", "2020", "1", "Z", "N", "S"});
    AddRequest(*db, 1, 1, "C");
    // The requisites cannot be read: the recompute fails after it brought the flags in line.
    db->exec("ALTER TABLE stdowner.preq RENAME TO preq_away");
    // Renames the table back in its destructor, so this happens however the test is left. The
    // suite shares the database, and the other recomputes need preq.
    struct PutBack {
        TestDb& db;
        ~PutBack() { db.exec("ALTER TABLE stdowner.preq_away RENAME TO preq"); }
    } putBack{*db};
    rig->pass->Run();

    const QString failed = QString::fromUtf16(kRecomputeFailed);
    EXPECT_EQ(StateOf(*db, 1), "E");
    EXPECT_EQ(requestColumn(1, "pkmemo"), (failed + "\r\n").toStdString());
    // These are the seeded values. Flags brought in line with the results would read S for A and N
    // for B, so N and S show that the first writes were rolled back.
    EXPECT_EQ(overall(1, 1), "N");
    EXPECT_EQ(overall(1, 2), "S");
    const QStringList lines = log();
    // The same text goes to the student's memo and to the log, where it has a prefix.
    EXPECT_EQ(lines.count("Neidentifikovaná chyba: " + failed), 1)
        << lines.join('\n').toStdString();
    EXPECT_TRUE(rig->conn->DB.Connected());
}

TEST_F(RecomputeRequest, TheBoundedWaitPutsTheSessionsOwnBoundBack)
{
    ora::TOraSession& session = rig->conn->DB;
    // Asks the server with a new query at each call, so it returns the bound in force at that
    // moment.
    const auto bound = [&session] {
        ora::TOraQuery q(&session);
        q.SetSQLText(QStringLiteral("select current_setting('lock_timeout') from dual"));
        q.Open();
        return q.Fields(0).AsString();
    };
    ora::TOraQuery set(&session);
    // With false as third argument the setting belongs to the session and outlives a transaction.
    // 7s differs from the 250 ms used below, so a bound that was reset to a default instead of
    // restored would show.
    set.SetSQLText(QStringLiteral("select set_config('lock_timeout', '7s', false) from dual"));
    set.Open();

    session.StartTransaction();
    QString inside;
    // The bound is read inside the callback, the one place where the short wait applies;
    // PostgreSQL returns it with its unit, as "250ms".
    WithBoundedLockWait(session, 250, [&] { inside = bound(); });
    EXPECT_EQ(inside, "250ms");
    EXPECT_EQ(bound(), "7s");
    // An exception from the callback must pass through to the caller, and the old bound must be
    // back by then.
    EXPECT_THROW(WithBoundedLockWait(session, 250, [] { throw std::runtime_error("x"); }),
                 std::runtime_error);
    EXPECT_EQ(bound(), "7s");
    session.Rollback();
    // Rolling back undoes settings made inside the transaction, so the bound is read once more to
    // show that 7s also holds after its end.
    EXPECT_EQ(bound(), "7s");
}

}  // namespace
