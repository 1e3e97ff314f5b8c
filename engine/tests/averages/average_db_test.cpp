// Grade averages over exam records in the study database: the client-side statement under the fixed,
// composed and single-attempt forms, the database's own function FCE_PRUMERY, the periods and the
// cut-off on both sides, and database errors reaching the caller.

#include "engine/averages/Averages.h"
#include "engine/tests/averages/GradeTable.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include "foundation/params/_params.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "platform/db/OraSession.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace lumo::engine;
using namespace Qt::StringLiterals;
using lumo::test::DbSuite;
using lumo::test::DbTest;

namespace {

constexpr const char* kLogin = "average_tester";
constexpr const char* kPassword = "average-tester-pw";

// Exam records, one study per test:
// (zident, zmarx, znsem, zpovinn, zskr, zsem, zroc, ztyp, zsplsem, zsplcelk, zbody, zvysl, zpokus, zdatum, zsign)
constexpr const char* kExams = R"SQL(
INSERT INTO stdowner.zkous
  (zident, zmarx, znsem, zpovinn, zskr, zsem, zroc, ztyp, zsplsem, zsplcelk, zbody, zvysl, zpokus, zdatum, zsign)
VALUES
  -- 1001: the fixed honours kind at 94000
  (1001, 1, '1', 'P1', '2022', '1', '1', 'Z', 'S', 'S', 5, '1', '1', NULL, NULL),
  (1001, 2, '1', 'P2', '2022', '1', '1', 'Z', 'S', 'S', 5, '2', '1', NULL, NULL),
  (1001, 3, '1', 'P3', '2022', '1', '1', 'Z', 'S', 'S', 5, 'B', '1', NULL, NULL),
  (1001, 4, '1', 'P4', '2022', '2', '1', 'Z', 'S', 'S', 5, '3', '2', NULL, NULL),
  (1001, 5, '1', 'P5', '2022', '2', '1', 'Z', 'S', 'S', 5, '4', '1', NULL, NULL),  -- outside the scale
  (1001, 6, '1', 'P6', '2022', '2', '1', 'Z', 'S', 'N', 5, '2', '1', NULL, NULL),  -- not fulfilled
  (1001, 7, '1', 'P7', '2022', '2', '1', 'D', 'S', 'S', 5, '1', '1', NULL, NULL),  -- state-exam part
  (1001, 8, '1', 'P8', '2022', '2', '1', 'H', 'S', 'S', 5, '1', '1', NULL, NULL),
  (1001, 9, '1', 'P9', '2022', '2', '1', 'L', 'S', 'S', 5, 'P', '1', NULL, NULL),  -- passed, no grade
  (1002, 1, '1', 'P1', '2022', '1', '1', 'Z', 'S', 'S', 5, '4', '1', NULL, NULL),  -- another study

  -- 2001: the database's function with the extra condition of 75900
  (2001, 1, '1', 'P1', '2022', '1', '1', 'Z', 'S', 'S', 5, '1', '1', NULL, NULL),
  (2001, 2, '1', 'P2', '2022', '1', '1', 'Z', 'S', 'S', 5, '3', '1', NULL, 'R'),
  (2001, 3, '1', 'P3', '2022', '1', '1', 'Z', 'S', 'S', 5, '2', '1', NULL, 'C'),
  (2001, 4, '1', 'P4', '2022', '1', '1', 'Z', 'S', 'S', 5, '4', '1', NULL, NULL),

  -- 3001: a composed kind with and without single attempts
  (3001, 1, '1', 'PX', '2022', '1', '1', 'K', 'S', 'S', 5, '2', '2', NULL, NULL),
  (3001, 2, '1', 'PZ', '2022', '1', '1', 'K', 'S', 'S', 2, '1', '1', NULL, NULL),
  (3001, 3, '1', 'PY', '2022', '1', '1', 'K', 'S', 'S', 3, '1', '1', NULL, NULL),  -- no attempt rows
  (3001, 4, '1', 'PN', '2022', '1', '1', 'K', 'N', 'N', 3, '1', '1', NULL, NULL),  -- not passed

  -- 4001: the periods
  (4001, 1, '1', 'Q1', '2021', '1', '1', 'K', 'S', 'S', 5, '1', '1', '2022-01-20', NULL),
  (4001, 2, '1', 'Q2', '2021', '2', '1', 'K', 'S', 'S', 5, '2', '1', '2022-06-20', NULL),
  (4001, 3, '1', 'Q3', '2022', '1', '2', 'K', 'S', 'S', 5, '3', '1', '2023-01-20', NULL),
  (4001, 4, '1', 'Q4', '2022', '2', '2', 'K', 'S', 'S', 5, '4', '1', '2023-06-20 10:00:00', NULL),

  -- 5001: the database's honours average, weighted by credits
  (5001, 1, '1', 'V1', '2022', '1', '1', 'Z', 'S', 'S', 6, '1', '1', NULL, NULL),
  (5001, 2, '1', 'V2', '2022', '1', '2', 'Z', 'S', 'S', 4, '2', '1', NULL, NULL),
  (5001, 3, '1', 'V3', '2022', '1', '2', 'Z', 'S', 'S', 2, 'D', '1', NULL, NULL),
  (5001, 4, '1', 'V4', '2022', '1', '2', 'M', 'S', 'S', 9, '4', '1', NULL, NULL);  -- state-exam part

INSERT INTO stdowner.zpokusy (zident, zpovinn, zskr, zsem, xpokus, xvysl)
VALUES (3001, 'PX', '2022', '1', 1, '4'), (3001, 'PX', '2022', '1', 2, '2'),
       (3001, 'PZ', '2022', '1', 1, '1'),
       (3001, 'PX', '2021', '1', 1, '1');  -- another year of the subject: no row of its own
)SQL";

class AverageDbTest : public DbTest<AverageDbTest> {
public:
    static constexpr DbSuite kSuite{"engine_averages", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        DbTest::SetUpTestSuite();
        db->exec(kExams);
        lumo::test::InstallGradeTables({"11210", "94310", "75910", "11000"});
    }
    static void TearDownTestSuite()
    {
        lumo::ResetFacultyParams();
        DbTest::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        lumo::InstallationCode = u"11000"_s;
        lumo::CurrentFaculty = u"11210"_s;
        session = openSession();
        query = std::make_unique<::TOraQuery>(session.get());
    }
    void TearDown() override
    {
        query.reset();
        session.reset();
        DbTest::TearDown();
    }

    int Average(quint16 period, quint16 kind, int study, const QString& faculty,
                const QString& extra = {}, const QDateTime& cutOff = {},
                const AverageOptions& options = {})
    {
        return ComputeAverage(period, kind, study, *query, faculty, extra, cutOff, options);
    }

    std::unique_ptr<ora::TOraSession> session;
    std::unique_ptr<::TOraQuery> query;
};

}  // namespace

TEST_F(AverageDbTest, FixedHonoursKindOf94000OverFulfilledGradedRecords)
{
    lumo::InstallationCode = u"94000"_s;
    lumo::CurrentFaculty = u"94310"_s;
    // 1, 2, B and 3: (100 + 200 + 150 + 300) / 4 = 187.5, the half to the even 188; the attempt
    // of the fourth record adds nothing under 142
    EXPECT_EQ(Average(0, HonoursAverageKind(), 1001, u"94310"_s), 188);
    // the query is the caller's and is left closed
    EXPECT_FALSE(query->Active());
    // another study's grades are its own
    EXPECT_EQ(Average(0, 142, 1002, u"94310"_s), 0);  // a "4" is outside the narrow scale
}

TEST_F(AverageDbTest, KindFiveAsksTheDatabaseWithTheExtraCondition)
{
    lumo::InstallationCode = u"75900"_s;
    lumo::CurrentFaculty = u"75910"_s;
    ASSERT_EQ(HonoursAverageKind(), kAverageOfDatabase);
    // the "C" record is left out: (100 + 300 + 400) / 3 = 266.7
    EXPECT_EQ(Average(0, HonoursAverageKind(), 2001, u"75910"_s, HonoursExtraCondition()), 267);
    EXPECT_EQ(Average(0, kAverageOfDatabase, 2001, u"75910"_s), 250);
    const DbAverageResult r =
        DbAverage(*session, u"75910"_s, u"STUD"_s,
                  DatabaseAverageCondition(0, HonoursExtraCondition(), {}), 2001, 0);
    EXPECT_EQ(r.result, 267);
    EXPECT_EQ(r.sum, 800);
    EXPECT_EQ(r.count, 3);
}

TEST_F(AverageDbTest, HonoursAverageOfTheDatabaseAt11000)
{
    // VYZN weighs by credits: (100 × 6 + 200 × 4 + 250 × 2) / 12 = 158.3; the state-exam part is out
    const DbAverageResult r = DbAverage(*session, u"11000"_s, u"VYZN"_s, {}, 5001, 0);
    EXPECT_EQ(r.result, 158);
    EXPECT_EQ(r.sum, 1900);
    EXPECT_EQ(r.count, 12);
    EXPECT_EQ(DbAverageValue(*session, u"11000"_s, u"VYZN"_s, {}, 5001, 0), 158);
    // the year of study goes as its own argument: year 2 only, (800 + 500) / 6
    EXPECT_EQ(DbAverageValue(*session, u"11000"_s, u"VYZN"_s, {}, 5001, 2), 217);
    // a type the database does not know cannot be computed
    EXPECT_EQ(DbAverageValue(*session, u"11000"_s, u"XYZ"_s, {}, 5001, 0), -1);
    // nothing counted
    EXPECT_EQ(DbAverageValue(*session, u"11000"_s, u"VYZN"_s, {}, 999999, 0), 0);
}

TEST_F(AverageDbTest, ComposedKindWithAndWithoutSingleAttempts)
{
    // 2000: weighted by credits (143), only records passed in their semester.
    // Whole records: PX 200 × 5 + one failed attempt 400 × 5, PZ 100 × 2, PY 100 × 3: 3500 / 15
    EXPECT_EQ(Average(0, 2000, 3001, u"11210"_s), 233);
    // Single attempts: PX 400 × 5 and 200 × 5, PZ 100 × 2; PY has none ("-"): 3200 / 12
    AverageOptions attempts;
    attempts.attemptRows = true;
    EXPECT_EQ(Average(0, 2000, 3001, u"11210"_s, {}, {}, attempts), 267);
}

TEST_F(AverageDbTest, PeriodsOnTheClientSideAndInTheDatabase)
{
    // year 1: "1" (2021/1), "2" (2021/2); year 2: "3" (2022/1), "4" (2022/2)
    struct Case {
        quint16 period;
        int average;
    };
    const Case cases[] = {
        {0, 250},    {1, 150},    {2, 350},     {111, 100},   {112, 200}, {212, 0},
        {2021, 150}, {2022, 350}, {20221, 300}, {20212, 200}, {2030, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        EXPECT_EQ(Average(c.period, 2910, 4001, u"11210"_s), c.average);  // unweighted
        EXPECT_EQ(Average(c.period, kAverageOfDatabase, 4001, u"11210"_s), c.average);
    }
}

TEST_F(AverageDbTest, CutOffLeavesLaterResultsOut)
{
    const QDateTime endOf2022(QDate(2022, 12, 31), QTime(0, 0));
    const QDateTime lastMorning(QDate(2023, 6, 20), QTime(9, 59, 59));
    const QDateTime lastResult(QDate(2023, 6, 20), QTime(10, 0, 0));
    for (const quint16 kind : {quint16(2910), kAverageOfDatabase}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(Average(0, kind, 4001, u"11210"_s, {}, endOf2022), 150);
        EXPECT_EQ(Average(0, kind, 4001, u"11210"_s, {}, lastMorning), 200);
        EXPECT_EQ(Average(0, kind, 4001, u"11210"_s, {}, lastResult), 250);
        // a cut-off on day 0 or before is none
        EXPECT_EQ(
            Average(0, kind, 4001, u"11210"_s, {}, QDateTime(QDate(1899, 12, 30), QTime(0, 0))),
            250);
    }
}

TEST_F(AverageDbTest, ADatabaseErrorReachesTheCaller)
{
    EXPECT_THROW(Average(0, 2910, 4001, u"11210"_s, u"no_such_column = 1"_s), ora::EDatabaseError);
    EXPECT_THROW(Average(0, kAverageOfDatabase, 4001, u"11210"_s, u"no_such_column = 1"_s),
                 ora::EDatabaseError);
    // the session still works for the next statement
    EXPECT_EQ(Average(0, 2910, 4001, u"11210"_s), 250);
}
