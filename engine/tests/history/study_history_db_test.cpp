// The study history in the study database: what the reading source gives (valid rows in order,
// the person's leave), the rules over it, the end of the academic year for the KLP deadline and the
// requisite waiver of a pre-registration.

#include "engine/history/PgStudyHistory.h"

#include "foundation/session/_OraQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "platform/db/OraSession.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <memory>

using namespace lumo::engine;
using lumo::test::DbSuite;
using lumo::test::DbTest;

namespace {

// Checks PgHistorySource, the history rules run over it, AcademicYearEndForKlp and
// RequisitesNotWaived against a test database. The rows are loaded once for the suite, and each
// test opens its own session and source on them. A test that needs a refused read revokes a SELECT
// right, makes the call and grants the right back, because the tests that follow share the
// database and its rights.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }
// Local midnight, the form in which the date columns are expected back.
QDateTime D(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

constexpr const char* kLogin = "history_tester";
constexpr const char* kPassword = "history-tester-pw";

// Inserted under the role stdowner, which is then reset. Three of the five rows of study 50 are
// valid state changes: the X row is of class 8 and another has htab O. The hid of 0 is not what
// comes back, as the reading test expects one above 0. The leave table holds one valid row of
// person 500, one with platny N and one of another person, so each condition of that read has a
// row to reject.
constexpr const char* kData = R"SQL(
SET ROLE stdowner;
INSERT INTO studium (sident, soident, sfak, sdstupr, sstav, spstav, sdstav, sdostav, snstav,
                     sdnstav, sroc, snroc, sskr, sisp, sdisp, sfst, sdruh, sfinance, skrok)
VALUES (50, 500, '11210', '2023-10-01', 'S', NULL, '2024-06-01', NULL, 'A', '2026-06-30',
        1, NULL, 2023, 'R', '2024-01-01', 'P', 'B', '1', 'K1'),
       (51, 501, '11210', '2020-10-01', 'S', NULL, '2024-09-01', NULL, NULL, NULL,
        4, NULL, 2024, NULL, NULL, 'P', 'B', '1', NULL);
-- out of order, one invalid, one of the person, one of another study
INSERT INTO hist (hid, hident, htab, hdatum, htyp, hpodtyp, hskr, hroc, hinfo, htrida)
VALUES (0, 50, 'S', '2024-06-01', 'S', 'S', 2023, 1, NULL, NULL),
       (0, 50, 'S', '2024-03-01', 'S', 'P', 2023, 1, 'R', '2'),
       (0, 50, 'S', '2023-10-01', 'S', 'S', 2023, 1, NULL, NULL),
       (0, 50, 'S', '2024-04-01', 'S', 'X', 2023, 1, NULL, '8'),
       (0, 50, 'O', '2024-04-01', 'S', 'P', NULL, NULL, NULL, NULL),
       (0, 51, 'S', '2023-09-01', 'S', 'S', 2023, 4, NULL, NULL),
       (0, 51, 'S', '2022-09-01', 'S', 'S', 2022, 3, NULL, NULL);
INSERT INTO osoba2rodic (id, oident, platny, materod, materdo, rodod, roddo)
VALUES (1, 500, 'A', '2024-02-01', '2024-04-01', '2024-03-01', NULL),
       (2, 500, 'N', '2024-05-01', '2024-07-01', '2024-05-01', NULL),
       (3, 501, 'A', '2024-02-01', '2024-04-01', '2024-03-01', NULL);
INSERT INTO har (harid, enum, skr, sem, fak, ddo)
VALUES (0, 'AKADSEM', 2024, '2', '11210', '2024-09-30 23:59:59'),
       (0, 'AKADSEM', 2024, '1', '11210', '2024-02-15'),
       (0, 'AKADSEM', 2024, '2', '11310', '2024-08-31');
INSERT INTO pzapis (pzsident, pzpovinn, pzskr, pzsemzac, pzverse, pzignorreq)
VALUES (50, 'P1', '2024', '1', 1, NULL),
       (50, 'P2', '2024', '1', 1, 'A'),
       (50, 'P3', '2024', '1', 2, 'A');
RESET ROLE
)SQL";

class StudyHistoryDbTest : public DbTest<StudyHistoryDbTest> {
public:
    static constexpr DbSuite kSuite{"engine_study_history", kLogin, kPassword};

protected:
    static void SetUpTestSuite()
    {
        DbTest::SetUpTestSuite();
        // The base set-up has to run first, since db is used from here on.
        db->exec(kData);
    }

    void SetUp() override
    {
        DbTest::SetUp();
        session = openSession();
        // The source works on this session, so it is made after the session and released before
        // it.
        source = std::make_unique<PgHistorySource>(*session);
    }
    void TearDown() override
    {
        source.reset();
        session.reset();
        DbTest::TearDown();
    }

    std::unique_ptr<ora::TOraSession> session;
    std::unique_ptr<PgHistorySource> source;
};

TEST_F(StudyHistoryDbTest, TheSourceReadsTheStudyItsValidHistoryAndThePersonsLeave)
{
    const auto study = source->study(50);
    ASSERT_TRUE(study.has_value());
    EXPECT_EQ(study->sident, 50);
    EXPECT_EQ(study->sdstupr, D(2023, 10, 1));
    EXPECT_EQ(study->sstav, QStringLiteral("S"));
    EXPECT_EQ(study->sdstav, D(2024, 6, 1));
    // A NULL date column comes back as NoDate().
    EXPECT_TRUE(IsNoDate(study->sdostav));
    EXPECT_EQ(study->snstav, QStringLiteral("A"));
    EXPECT_EQ(study->sdnstav, D(2026, 6, 30));
    EXPECT_EQ(study->sroc, QStringLiteral("1"));
    EXPECT_EQ(study->sskr, QStringLiteral("2023"));
    EXPECT_EQ(study->sisp, QStringLiteral("R"));
    EXPECT_EQ(study->sdisp, D(2024, 1, 1));
    EXPECT_EQ(study->sfak, QStringLiteral("11210"));
    // An unknown study is an empty result, not an error.
    EXPECT_FALSE(source->study(999).has_value());

    const std::vector<HistRow> history = source->history(50);
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].hdatum, D(2023, 10, 1));
    EXPECT_EQ(history[1].hdatum, D(2024, 3, 1));
    EXPECT_EQ(history[1].hpodtyp, QStringLiteral("P"));
    EXPECT_EQ(history[1].hinfo, QStringLiteral("R"));
    EXPECT_EQ(history[1].htrida, QStringLiteral("2"));
    EXPECT_EQ(history[1].hroc, QStringLiteral("1"));
    EXPECT_EQ(history[2].hdatum, D(2024, 6, 1));
    EXPECT_GT(history[0].hid, 0);

    const std::vector<ParentalLeaveRecord> leave = source->parentalLeave(50);
    // Leave belongs to the person, so the row is found through the study's soident, 500.
    ASSERT_EQ(leave.size(), 1u);
    EXPECT_EQ(leave[0].materod, D(2024, 2, 1));
    EXPECT_EQ(leave[0].materdo, D(2024, 4, 1));
    EXPECT_EQ(leave[0].rodod, D(2024, 3, 1));
    EXPECT_TRUE(IsNoDate(leave[0].roddo));
}

TEST_F(StudyHistoryDbTest, TheRulesOverTheDatabase)
{
    // 1 March up to 1 June
    const Fallible<int> days = InterruptionDays(*source, 50, D(2024, 1, 1), D(2024, 6, 30), {});
    EXPECT_FALSE(days.failed);
    // 31 days of March, 30 of April and 31 of May; 1 June already counts as studying.
    EXPECT_EQ(days.value, 92);
    // Both rejected rows of study 50 are dated 1 April. Had the X row counted, the value would be
    // X.
    EXPECT_EQ(StudyValueAt(*source, 50, u'S', D(2024, 4, 1)).value, QStringLiteral("P"));
    EXPECT_EQ(StudyValueAt(*source, 50, u'S', D(2024, 4, 2)).value, QStringLiteral("P"));
    // The study's plan R applies from its sdisp, 1 January 2024.
    EXPECT_EQ(StudyValueAt(*source, 50, u'I', D(2024, 4, 1)).value, QStringLiteral("R"));

    const Fallible<Year4Enrolment> year4 = FirstYear4Enrolment(*source, 51);
    EXPECT_FALSE(year4.failed);
    // Study 51 is in year 4 in its row of 2023 and in its current state of 2024; the earlier one
    // is the first enrolment.
    EXPECT_EQ(year4.value.year, 2023);
    EXPECT_EQ(year4.value.date, D(2023, 9, 1));

    // a read the database refuses: reported, and the count goes on with what it has
    db->exec("REVOKE SELECT ON stdowner.hist FROM lumo_users");
    QStringList errors;
    const Fallible<int> refused =
        InterruptionDays(*source, 50, D(2024, 1, 1), D(2024, 6, 30), ErrorReport{false, &errors});
    // Granted back before the checks, because a failing ASSERT leaves the test at once and later
    // tests need the right.
    db->exec("GRANT SELECT ON stdowner.hist TO lumo_users");
    EXPECT_TRUE(refused.failed);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(Q("Nelze zpracovat data v průběhu studia: ")))
        << errors[0].toStdString();
}

TEST_F(StudyHistoryDbTest, AcademicYearEndForKlp)
{
    // the end of the academic year 2024/25 at the faculty, a whole day, one month on
    Fallible<QDateTime> got = AcademicYearEndForKlp(*session, QStringLiteral("11210"), 2023);
    EXPECT_FALSE(got.failed);
    // Asked for 2023, the function uses the calendar of 2024. It takes semester 2, drops the
    // 23:59:59 from 30 September and arrives at 31 October; the entry of semester 1 would have led
    // to March.
    EXPECT_EQ(got.value, D(2024, 10, 31));
    got = AcademicYearEndForKlp(*session, QStringLiteral("11310"), 2023);
    // A month after 31 August is 30 September, as September has no 31st.
    EXPECT_EQ(got.value, D(2024, 9, 30));
    EXPECT_TRUE(log().isEmpty());

    // no calendar entry: 30 September of the year after, said in the log
    got = AcademicYearEndForKlp(*session, QStringLiteral("11210"), 2030);
    EXPECT_FALSE(got.failed);
    // The substitute 30 September 2032 goes through the same step of one month.
    EXPECT_EQ(got.value, D(2032, 10, 31));
    const QStringList log = this->log();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(
        log[0],
        Q("Neexistuje datum konce akad. roku 2031 pro fakultu 11210. Bude použito 30.9.2032"));

    // a failed statement fails the result with the database's message; the worker does not show it
    db->exec("REVOKE SELECT ON stdowner.har FROM lumo_users");
    got = AcademicYearEndForKlp(*session, QStringLiteral("11210"), 2023);
    db->exec("GRANT SELECT ON stdowner.har TO lumo_users");
    EXPECT_TRUE(got.failed);
    EXPECT_TRUE(got.error.contains(QStringLiteral("permission denied"))) << got.error.toStdString();
    // Still the one entry of the call for 2030: the failure is told in the result alone.
    EXPECT_EQ(this->log().size(), 1);
}

TEST_F(StudyHistoryDbTest, RequisitesNotWaived)
{
    ::TOraQuery query(session.get());
    const auto year = QStringLiteral("2024");
    const auto sem = QStringLiteral("1");
    EXPECT_TRUE(RequisitesNotWaived(query, 50, QStringLiteral("P1"), sem, year));  // waives nothing
    // True means that the requisites still apply. P2 is waived because its row of version 1
    // carries the flag A.
    EXPECT_FALSE(RequisitesNotWaived(query, 50, QStringLiteral("P2"), sem, year));
    EXPECT_TRUE(RequisitesNotWaived(query, 50, QStringLiteral("P3"), sem, year));  // version 2
    EXPECT_TRUE(RequisitesNotWaived(query, 50, QStringLiteral("P9"), sem, year));  // none
    EXPECT_TRUE(RequisitesNotWaived(query, 50, QStringLiteral("P2"), QStringLiteral("2"), year));
    // The quotes are part of the code looked up. No pre-registration has that code, so the answer
    // is the same as for P9.
    EXPECT_TRUE(RequisitesNotWaived(query, 50, Q("P2' or '1'='1"), sem, year));

    // database errors reach the caller
    db->exec("REVOKE SELECT ON stdowner.pzapis FROM lumo_users");
    // Unlike the functions above, this one throws instead of returning a failed result.
    // EXPECT_THROW does not leave the test, so the right is granted back either way.
    EXPECT_THROW(RequisitesNotWaived(query, 50, QStringLiteral("P2"), sem, year), std::exception);
    db->exec("GRANT SELECT ON stdowner.pzapis TO lumo_users");
}

}  // namespace
