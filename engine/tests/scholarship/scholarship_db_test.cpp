// The scholarship average over the study database at three faculties with their own rules: 11410
// (credits above 60 improve, credits not gained worsen the average), 11260 (divided by the points
// plus 60) and 11240 (single attempts, the differential exams left out, the year bounded by dates);
// the error results.

#include "engine/scholarship/ScholarshipAverage.h"

#include "engine/tests/averages/GradeTable.h"

#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "platform/db/OraSession.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <memory>

using namespace lumo;
using namespace lumo::engine;
using namespace Qt::StringLiterals;
using lumo::test::DbSuite;
using lumo::test::DbTest;

namespace {

// Runs ScholarshipAverage against rows in a test database and compares the results with averages
// worked out by hand. The suite loads kData once and installs the grade tables; before a test the
// fixture sets the session globals and opens a session. A test takes Params(), builds an Input()
// for one study and hands the same parameters to the calculation, because the kinds of average in
// the input are derived from them. Grades enter times one hundred, so a result of 260 is a grade
// of 2.6.
constexpr const char* kLogin = "scholarship_tester";
constexpr const char* kPassword = "scholarship-tester-pw";

// Three studies in their second year since 20.9.2023; the first year began on 20.9.2022.
constexpr const char* kData = R"SQL(
INSERT INTO stdowner.studium
  (sident, soident, sfak, sdruh, skreditni, splan, sstupr, sstav, sdstav, sdstupr, sroc, sskr)
VALUES
  (9410, 941, '11410', 'B', 'A', 'PL', 'B1', 'S', '2023-09-20', '2022-09-20', 2, 2023),
  (9260, 926, '11260', 'B', 'A', 'PL', 'B1', 'S', '2023-09-20', '2022-09-20', 2, 2023),
  (9240, 924, '11240', 'B', 'A', 'PL', 'B1', 'S', '2023-09-20', '2022-09-20', 2, 2023),
  (9999, 999, '11410', 'B', 'A', 'PL', 'B1', 'S', '2023-09-20', '2022-09-20', NULL, 2023);

INSERT INTO stdowner.hist (hid, hident, htab, htyp, hpodtyp, hdatum, hskr, hroc) VALUES
  (1, 9410, 'S', 'S', 'S', '2022-09-20', 2022, 1), (2, 9410, 'S', 'S', 'S', '2023-09-20', 2023, 2),
  (3, 9260, 'S', 'S', 'S', '2022-09-20', 2022, 1), (4, 9260, 'S', 'S', 'S', '2023-09-20', 2023, 2),
  (5, 9240, 'S', 'S', 'S', '2022-09-20', 2022, 1), (6, 9240, 'S', 'S', 'S', '2023-09-20', 2023, 2);

INSERT INTO stdowner.povinn (povinn, vplatiod, vplatido, pfakulta)
SELECT 'S' || n, '2000', '9999', '11410' FROM generate_series(1, 20) n;

-- 11410: fifteen exams of the first year, eight of them "2": 153.3, truncated 153; 70 credits
-- gained, 6 not
INSERT INTO stdowner.zkous
  (zident, zmarx, znsem, zpovinn, zskr, zsem, zroc, ztyp, zsplsem, zsplcelk, zbody, zvysl, zpokus, zdatum, zdzapis)
SELECT 9410, n, '1', 'S' || n, '2022', '1', '1', 'K', 'S', 'S', CASE WHEN n = 15 THEN 0 ELSE 5 END,
       CASE WHEN n <= 8 THEN '2' ELSE '1' END, '1', '2023-01-20', '2022-10-01'
  FROM generate_series(1, 15) n;
INSERT INTO stdowner.zkous
  (zident, zmarx, znsem, zpovinn, zskr, zsem, zroc, ztyp, zsplsem, zsplcelk, zbody, zvysl, zpokus, zdatum, zdzapis)
VALUES
  (9410, 16, '1', 'S16', '2022', '2', '1', 'K', 'N', 'N', 6, '4', '1', '2023-06-20', '2023-02-01'),
  -- the second year: outside the decisive period
  (9410, 17, '1', 'S17', '2023', '1', '2', 'K', 'S', 'S', 5, '4', '1', '2024-01-20', '2023-10-01');

-- 11260: 1 and 2 of 30 credits each: 150; 60 points
INSERT INTO stdowner.zkous
  (zident, zmarx, znsem, zpovinn, zskr, zsem, zroc, ztyp, zsplsem, zsplcelk, zbody, zvysl, zpokus, zdatum, zdzapis)
VALUES
  (9260, 1, '1', 'S1', '2022', '1', '1', 'K', 'S', 'S', 30, '1', '1', '2023-01-20', '2022-10-01'),
  (9260, 2, '1', 'S2', '2022', '2', '1', 'K', 'S', 'S', 30, '2', '1', '2023-06-20', '2023-02-01'),
  (9260, 3, '1', 'S3', '2022', '2', '1', 'K', 'S', 'S', 30, '4', '1', '2023-12-20', '2023-02-01');

-- 11240: single attempts "4" then "2" of a 4-credit exam and a "1" of a 2-credit exam count; a
-- differential exam, a combined one and one of the next year do not
INSERT INTO stdowner.zkous
  (zident, zmarx, znsem, zpovinn, zskr, zsem, zroc, ztyp, zsplsem, zsplcelk, zbody, zvysl, zpokus, zdatum, zdzapis, zsign)
VALUES
  (9240, 1, '1', 'S1', '2022', '1', '1', 'K', 'S', 'S', 4, '2', '2', '2023-01-20', '2022-10-01', NULL),
  (9240, 2, '1', 'S2', '2022', '2', '1', 'K', 'S', 'S', 2, '1', '1', '2023-06-20', '2023-02-01', NULL),
  (9240, 3, '1', 'S3', '2022', '2', '1', 'K', 'S', 'S', 5, '3', '1', '2023-06-21', '2023-02-01', 'R'),
  (9240, 4, '1', 'S4', '2022', '2', '1', 'B', 'S', 'S', 5, '3', '1', '2023-06-22', '2023-02-01', NULL),
  (9240, 5, '1', 'S5', '2023', '1', '2', 'K', 'S', 'S', 5, '4', '1', '2024-01-20', '2023-10-01', NULL);
INSERT INTO stdowner.zpokusy (zident, zpovinn, zskr, zsem, xpokus, xvysl) VALUES
  (9240, 'S1', '2022', '1', 1, '4'), (9240, 'S1', '2022', '1', 2, '2'),
  (9240, 'S2', '2022', '2', 1, '1'), (9240, 'S3', '2022', '2', 1, '3'),
  (9240, 'S4', '2022', '2', 1, '3'), (9240, 'S5', '2023', '1', 1, '4');
)SQL";

// The three studies with a computed average have the same two-year history, so their results
// differ by their exams and by the rules of the faculty. The rows serve the whole suite: an exam
// added to one study moves the figure expected of it.
class ScholarshipDbTest : public DbTest<ScholarshipDbTest> {
public:
    static constexpr DbSuite kSuite{"engine_scholarship", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        // The base class goes first, as it provides the db that the rows are loaded into.
        DbTest::SetUpTestSuite();
        db->exec(kData);
        // 11130 has no study in kData, but ErrorResults asks for a calculation under that code.
        lumo::test::InstallGradeTables({"11410", "11260", "11240", "11130"});
    }
    static void TearDownTestSuite()
    {
        ResetFacultyParams();
        DbTest::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Both globals are set anew before a test and name none of the faculties under test; the
        // faculty travels in ScholarshipInput instead.
        InstallationCode = u"11000"_s;
        CurrentFaculty = u"11000"_s;
        session = openSession();
    }
    void TearDown() override
    {
        // Closed here and not left to the fixture's destructor, which runs only after the base
        // class has finished its TearDown().
        session.reset();
        DbTest::TearDown();
    }

    // Lays the settings shared by the tests over the grade table. pmPSctyrky is not set here, so
    // Input() passes on whatever GradeTable() holds.
    static TParamsF Params()
    {
        TParamsF p = lumo::test::GradeTable();
        // Agrees with sskr of the studies and with academicYear in Input().
        p.pmAktSkr = 2023;
        p.pmPSuznane = 1;
        p.pmPSkz = true;
        // Study 9240 has one differential and one combined exam, each with 5 credits and a grade
        // of 3. Either of them would raise its expected 260.
        p.pmPSrozdilove = false;  // differential exams are left out
        p.pmPSsouborne = false;   // so are combined ones
        return p;
    }

    // Describes a study without reading its row, so the values fixed here have to agree with
    // kData. Study 9999 departs from this: its row has no year of study, while the input says 2.
    static ScholarshipInput Input(int sident, const QString& faculty, const TParamsF& p)
    {
        ScholarshipInput in;
        in.sident = sident;
        in.faculty = faculty;
        in.credit = u"A"_s;
        in.kind = u"B"_s;
        in.plan = u"PL"_s;
        in.programme = u"B1"_s;
        // Follows the numbering in kData: 9410 / 10 gives 941, and the integer division cuts 9999
        // / 10 to 999.
        in.personId = QString::number(sident / 10);
        in.academicYear = u"2023"_s;
        in.yearOfStudy = u"2"_s;
        // A faculty without a rule gets an empty text here, which the calculation answers with
        // kMissingInput.
        in.rule = ScholarshipRule(faculty);
        const ScholarshipKinds kinds =
            ScholarshipAverageKinds(faculty, p.pmPSuznane, p.pmPSctyrky, p.pmPSkz);
        in.sumKind = kinds.sumKind;
        in.averageKind = kinds.averageKind;
        // The period is the academic year before the one in academicYear: the average for 2023
        // rests on the exams of 2022.
        in.yearStart = QDateTime(QDate(2022, 9, 1), QTime(0, 0));
        in.yearEnd = QDateTime(QDate(2023, 8, 31), QTime(0, 0));
        // Lies after the end of the year but before 20.12.2023, the date of the "4" in study 9260,
        // which therefore stays out.
        in.decision = QDateTime(QDate(2023, 10, 31), QTime(0, 0));
        return in;
    }

    std::unique_ptr<ora::TOraSession> session;
};

}  // namespace

TEST_F(ScholarshipDbTest, Faculty11410CountsTheCreditsAboveSixtyAndThoseNotGained)
{
    const TParamsF p = Params();
    // The average is unweighted: (8 × 200 + 7 × 100) / 15 = 153.3, cut to 153. The fifteenth exam
    // has no credits, yet its grade counts; the other fourteen give the 70. S16 was not passed:
    // its 6 credits worsen the result, but its "4" stays out of the average, which would otherwise
    // be 2700 / 16, about 169.
    const ScholarshipOutcome o = ScholarshipAverage(*session, Input(9410, u"11410"_s, p), p);
    ASSERT_FALSE(o.failed) << o.failure.toStdString();
    EXPECT_TRUE(o.computed);
    EXPECT_EQ(o.error, 0);
    // 153 - (70 - 60) + 6
    EXPECT_EQ(o.result, 149);
}

TEST_F(ScholarshipDbTest, Faculty11260DividesByThePointsPlusSixty)
{
    const TParamsF p = Params();
    // Here credits are the weights: (100 × 30 + 200 × 30) / 60 = 150. With the third exam the
    // average would be 233 over 90 points and the result about 155.
    const ScholarshipOutcome o = ScholarshipAverage(*session, Input(9260, u"11260"_s, p), p);
    ASSERT_FALSE(o.failed) << o.failure.toStdString();
    // 150 × 100 / (60 + 60); the "4" after the decisive day counts neither in the average nor in
    // the points
    EXPECT_EQ(o.result, 125);
}

TEST_F(ScholarshipDbTest, Faculty11240AveragesTheSingleAttemptsOfTheYear)
{
    const TParamsF p = Params();
    // The grades come from the attempts in zpokusy and the weights from the credits in zkous, so
    // the failed first attempt at S1 weighs 4 credits, just like the second. The final grades
    // alone would give (200 × 4 + 100 × 2) / 6, about 167.
    const ScholarshipOutcome o = ScholarshipAverage(*session, Input(9240, u"11240"_s, p), p);
    ASSERT_FALSE(o.failed) << o.failure.toStdString();
    ASSERT_TRUE(o.computed);
    // weighted by credits: (400 × 4 + 200 × 4 + 100 × 2) / 10
    EXPECT_EQ(o.result, 260);
    // The log is checked beside the flag, since an error line there would show trouble that the
    // result does not.
    EXPECT_FALSE(logText().contains(u"Chyba"_s)) << logText().toStdString();
}

TEST_F(ScholarshipDbTest, ErrorResults)
{
    const TParamsF p = Params();
    // a study without credits at 11130: the error bit, no average
    ScholarshipInput noCredits = Input(9410, u"11130"_s, p);
    // The row of 9410 still says "A", so it is the value in the input that decides. Error codes
    // come back negated, which keeps them apart from an average.
    noCredits.credit = u"N"_s;
    const ScholarshipOutcome a = ScholarshipAverage(*session, noCredits, p);
    EXPECT_EQ(a.result, -kNoCreditStudy);
    EXPECT_FALSE(a.computed);

    // missing input
    ScholarshipInput noRule = Input(9410, u"11410"_s, p);
    // One empty field is enough; the rest of the input stays complete.
    noRule.rule.clear();
    EXPECT_EQ(ScholarshipAverage(*session, noRule, p).result, -kMissingInput);

    // an unknown year of study is a failure the caller reports
    const ScholarshipOutcome unknown = ScholarshipAverage(*session, Input(9999, u"11410"_s, p), p);
    EXPECT_TRUE(unknown.failed);
    EXPECT_EQ(unknown.result, -1);
    EXPECT_EQ(unknown.failure, u"Chyba: neznámý ročník!"_s);
    EXPECT_TRUE(logText().contains(u"Chyba: neznámý ročník!"_s));
}
