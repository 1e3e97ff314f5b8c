// The state-exam services against the study database: the dates on which the state-exam subjects
// were passed (only the condition rows change), the final failure, the committee's result and the
// overall result written to the study.

#include "engine/calc/StateExam.h"

#include "foundation/params/_params.h"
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

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

constexpr const char* kLogin = "state_exam_tester";
constexpr const char* kPassword = "state-exam-tester-pw";

// Runs as one script, once for the whole suite, so the tests share its rows and each test keeps to
// its own study numbers: 10 to 13 for the condition rows, 20 to 27 for the final failure, 30 to 33
// for the committee, 40 to 44 for the overall result. A row added to an existing study can change
// what another assertion expects. The trigger at the end refuses updates of rows with the subject
// BAD; it fires before UPDATE, so inserting such a row still works.
constexpr const char* kData = R"SQL(
SET ROLE stdowner;
INSERT INTO povinn (povinn, vplatiod, vplatido, pnazev, vtyp, pskupina, vsminlimit, vpoczapocet)
VALUES ('SZ1', '2000', '9999', 'Obhajoba', 'D', NULL, NULL, NULL),
       ('SZ2', '2000', '9999', 'Zkouška 2', '1', NULL, NULL, NULL),
       ('SZ3', '2000', '9999', 'Zkouška 3', '1', NULL, NULL, NULL),
       ('SZG', '2000', '9999', 'Skupina SZ', '1', 'M', -1, NULL),
       ('BAD', '2000', '9999', 'Chybný', '1', NULL, NULL, NULL),
       ('L1', '2000', '9999', 'Předmět L', 'L', NULL, NULL, NULL),
       ('F2', '2000', '9999', 'Dva pokusy', '1', NULL, NULL, 2);
INSERT INTO pskup (povinn, psmarx, pspovinn, psbody, psod, psdo)
VALUES ('SZG', 1, 'SZ1', 0, '2000', '9999');

INSERT INTO studium (sident, soident, sfak, sdruh, sstav, sdstav)
SELECT s, s + 1000, f, 'B', st, '2020-10-01'
  FROM (VALUES (10, '11210', 'S'), (11, '11210', 'S'), (12, '11210', 'S'), (13, '11210', 'S'),
               (20, '11210', 'S'), (21, '11230', 'S'), (22, '11210', 'S'), (23, '11210', 'S'),
               (24, '11210', 'A'), (25, '11210', 'S'), (26, '11210', 'S'), (27, '11210', 'S'),
               (40, '11510', 'S'), (41, '11130', 'S'), (42, '11510', 'S'), (43, '11320', 'S'),
               (44, '11130', 'S')) AS v (s, f, st);
UPDATE studium SET scvyslsz = 'X' WHERE sident = 44;

-- (study, record, subject, type, semester result, overall, result, attempt, term, date)
INSERT INTO zkous (zident, zmarx, znsem, zpovinn, zskr, zsem, zroc, ztyp, zsplsem, zsplcelk,
                   zbodycelk, zvysl, zpokus, zvt, zdatum)
SELECT z, m, '1', p, '2024', '2', '3', t, ss, sc, 0, v, k, vt, d::timestamp
  FROM (VALUES
    (10, 1, 'SZ1', 'D', 'S', 'S', '1', '1', '1', '2024-06-10'),
    (10, 2, 'SZ3', '1', 'S', 'S', '2', '1', '1', '2024-06-12'),
    (10, 3, 'SZ2', '1', 'N', 'N', '4', '1', '1', '2024-06-14'),
    (11, 1, 'SZ1', 'D', 'S', 'S', '1', '1', '1', '2024-06-10'),
    (12, 1, 'SZ1', 'D', 'S', 'S', '1', '1', '1', '2024-06-10'),
    (12, 2, 'BAD', '1', 'S', 'S', '1', '1', '1', '2024-06-11'),
    (20, 1, 'SZ2', '1', 'N', 'N', '4', '3', '3', NULL),
    (21, 1, 'SZ2', '1', 'N', 'N', 'F', '3', '3', NULL),
    (22, 1, 'SZ2', '1', 'N', 'N', '-', '3', '3', NULL),
    (23, 1, 'SZ2', '1', 'N', 'N', '4', '2', '2', NULL),
    (24, 1, 'SZ2', '1', 'N', 'N', '4', '3', '3', NULL),
    (25, 1, 'F2', '1', 'N', 'N', '4', '2', '2', NULL),
    (26, 1, 'SZ2', '1', 'S', 'S', '2', '3', '3', NULL),
    (40, 1, 'SZ1', 'D', 'S', 'S', '1', '1', '1', '2024-06-10'),
    (40, 2, 'SZ3', '1', 'S', 'S', '2', '1', '1', '2024-06-12'),
    (41, 1, 'SZ1', 'D', 'S', 'S', '1', '1', '1', '2024-06-10'),
    (41, 2, 'SZ3', '1', 'S', 'S', '1', '1', '1', '2024-06-12'),
    (42, 1, 'SZ3', '1', 'N', 'N', '4', '3', '3', '2024-06-12'),
    (43, 1, 'SZ3', '1', 'S', 'S', '1', '1', '1', '2024-06-12'),
    (44, 1, 'SZ3', '1', 'S', 'S', '1', '1', '1', '2024-06-12')
  ) AS v (z, m, p, t, ss, sc, v, k, vt, d);

INSERT INTO szzkous (sid, povinn, typ, vznik, terminod, termindo, termindopuv, splnil, kdo, dt)
VALUES (10, 'SZ1', NULL, '2023-09-01', NULL, NULL, NULL, NULL, 'OLD', '2023-09-01'),
       (10, 'SZ2', NULL, '2023-09-01', '2023-10-01', '2024-09-30', '2024-09-30', '2024-01-01', 'OLD', '2023-09-01'),
       (10, 'SZ3', NULL, '2023-09-01', NULL, NULL, NULL, '2024-06-12', 'OLD', '2023-09-01'),
       (10, 'SZG', NULL, '2023-09-01', NULL, NULL, NULL, NULL, 'OLD', '2023-09-01'),
       (10, 'SZ2', 'RUC', '2023-09-01', NULL, NULL, NULL, '2024-03-03', 'OLD', '2023-09-01'),
       (10, 'L1', 'KLP', '2023-09-01', '2023-09-01', '2025-01-31', '2025-01-31', '2024-02-02', 'OLD', '2023-09-01'),
       (11, 'SZ2', NULL, '2023-09-01', '2023-10-01', '2024-09-30', NULL, '2024-01-01', 'OLD', '2023-09-01'),
       (12, 'BAD', NULL, NULL, NULL, NULL, NULL, NULL, 'OLD', NULL),
       (12, 'SZ1', NULL, NULL, NULL, NULL, NULL, NULL, 'OLD', NULL),
       (13, 'SZ1', NULL, NULL, NULL, NULL, NULL, NULL, 'OLD', NULL);

INSERT INTO term_stud (id, sident, cvyslsz, koncept)
VALUES (1, 30, NULL, 0), (2, 31, '2', 1), (3, 32, '2', 0), (4, 32, '1', 0), (5, 41, '2', 0),
       (6, 44, '1', 0);

CREATE FUNCTION stdowner.szzkous_refuse_bad() RETURNS trigger LANGUAGE plpgsql AS
$$ BEGIN RAISE EXCEPTION 'row BAD refused'; END $$;
CREATE TRIGGER szzkous_refuse_bad BEFORE UPDATE ON stdowner.szzkous
  FOR EACH ROW WHEN (NEW.povinn = 'BAD') EXECUTE FUNCTION stdowner.szzkous_refuse_bad();
RESET ROLE
)SQL";

// The services get the session or the query of the current test, while the fixture data, the
// changes of rights and the checks go through db. An assertion therefore reads the stored row
// itself and not what a service reports about it.
class StateExamDbTest : public DbTest<StateExamDbTest> {
public:
    static constexpr DbSuite kSuite{"engine_state_exam", kLogin, kPassword};

protected:
    static void SetUpTestSuite()
    {
        // The base set-up comes first, because the script on the next line already needs db.
        DbTest::SetUpTestSuite();
        db->exec(kData);
    }

    void SetUp() override
    {
        DbTest::SetUp();
        // UpdateStateExamParts writes this name into kdo. The seeded rows carry OLD there, so kdo
        // tells a rewritten row from an untouched one even when the dates are equal.
        lumo::LoginUser = QStringLiteral("TESTER");
        // Set again before each test, so the 55000 chosen by one test does not carry over into the
        // next.
        lumo::InstallationCode = QStringLiteral("11000");
        session = openSession();
        // The query keeps a plain pointer to the session, so the session has to be opened first
        // and has to outlive it.
        query = std::make_unique<::TOraQuery>(session.get());
    }
    void TearDown() override
    {
        // Released in the reverse order of SetUp: the query goes before the session it points to.
        query.reset();
        session.reset();
        DbTest::TearDown();
    }

    static std::string Exec(const std::string& sql) { return db->exec(sql); }
    // A condition row's columns as "splnil|terminod|termindo|termindopuv|kdo".
    static std::string Row(int sid, const char* povinn, const char* typ = nullptr)
    {
        // Null dates become "-", because in PostgreSQL one null operand would turn the whole
        // concatenation into null. kdo is not covered by this, so a row needs a value there. A
        // null typ is looked up with IS NULL, since a comparison with = matches no null. Study 10
        // has two rows for SZ2, one without typ and one with RUC, so subject and study alone do
        // not identify a row.
        return Exec("SELECT coalesce(to_char(splnil, 'DD.MM.YYYY'), '-') || '|' ||"
                    " coalesce(to_char(terminod, 'DD.MM.YYYY'), '-') || '|' ||"
                    " coalesce(to_char(termindo, 'DD.MM.YYYY'), '-') || '|' ||"
                    " coalesce(to_char(termindopuv, 'DD.MM.YYYY'), '-') || '|' || kdo"
                    " FROM stdowner.szzkous WHERE sid = "
                    + std::to_string(sid) + " AND povinn = '" + povinn + "' AND "
                    + (typ ? "typ = '" + std::string(typ) + "'" : std::string("typ IS NULL")));
    }
    static std::string Result(int sident)
    {
        // "-" stands for a study without a stored result, which is how the studies start, except
        // 44 with its seeded X.
        return Exec("SELECT coalesce(scvyslsz, '-') FROM stdowner.studium WHERE sident = "
                    + std::to_string(sident));
    }

    std::unique_ptr<ora::TOraSession> session;
    // Declared after the session, so that the implicit destruction, which runs in reverse order,
    // also removes the query first.
    std::unique_ptr<::TOraQuery> query;
};

TEST_F(StateExamDbTest, UpdateStateExamPartsChangesOnlyTheConditionRows)
{
    QStringList records;
    // Study 10 has three exam records: SZ1 and SZ3 are passed, SZ2 is failed. Its six condition
    // rows cover a date to fill in, a date to take away, a date already right, a group and two
    // rows with a typ.
    const StateExamPartsUpdate got = UpdateStateExamParts(*session, 10, 2024, lumo::LogFileName,
                                                          QStringLiteral(" (ID 1)"), records);
    EXPECT_FALSE(got.failed) << got.errorText.toStdString();
    // passed: the date of the exam; a group: the date its limit was reached
    EXPECT_EQ(Row(10, "SZ1"), "10.06.2024|-|-|-|TESTER");
    // The group's one member is SZ1, passed on 10 June, so the group takes over that date.
    EXPECT_EQ(Row(10, "SZG"), "10.06.2024|-|-|-|TESTER");
    // no longer passed: no date, and at 11000 no period
    EXPECT_EQ(Row(10, "SZ2"), "-|-|-|-|TESTER");
    // the same date: not written again
    EXPECT_EQ(Row(10, "SZ3"), "12.06.2024|-|-|-|OLD");
    // the KLP deadline and the row entered by hand keep everything
    EXPECT_EQ(Row(10, "L1", "KLP"), "02.02.2024|01.09.2023|31.01.2025|31.01.2025|OLD");
    // This row has the same study and subject as the SZ2 row cleared above; typ alone keeps it
    // from being cleared too.
    EXPECT_EQ(Row(10, "SZ2", "RUC"), "03.03.2024|-|-|-|OLD");
    // the fulfilled records were loaded for the caller
    ASSERT_GE(records.size(), 2);
    // SZ1 is exam record 1 of the study and comes first. The size check before it is fatal, so the
    // index is valid here.
    EXPECT_TRUE(records[0].startsWith(QStringLiteral("SZ1")));
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(StateExamDbTest, ElsewhereAnUnfulfilledSubjectKeepsItsPeriod)
{
    // The same kind of row as SZ2 of study 10, but at another installation: there the period is
    // cleared together with the date, here it has to stay.
    lumo::InstallationCode = QStringLiteral("55000");
    QStringList records;
    const StateExamPartsUpdate got =
        UpdateStateExamParts(*session, 11, 2024, lumo::LogFileName, {}, records);
    EXPECT_FALSE(got.failed);
    // Study 11 has no exam in SZ2, so the stale date 1 January 2024 goes. The last date was null
    // from the start and was not cleared by the update.
    EXPECT_EQ(Row(11, "SZ2"), "-|01.10.2023|30.09.2024|-|TESTER");
}

TEST_F(StateExamDbTest, AFailedUpdateIsLoggedAndTheNextRowFollows)
{
    QStringList records;
    // Both rows of study 12 belong to passed exams, so both are due for an update, and the trigger
    // refuses the one for BAD.
    const StateExamPartsUpdate got = UpdateStateExamParts(*session, 12, 2024, lumo::LogFileName,
                                                          QStringLiteral(" (ID 7)"), records);
    // One refused row is enough to mark the whole call as failed, although the other row was
    // written. A caller cannot take failed to mean that nothing changed.
    EXPECT_TRUE(got.failed);
    EXPECT_TRUE(got.errorText.contains(QStringLiteral("   ")));
    EXPECT_TRUE(got.errorText.contains(QStringLiteral("row BAD refused")));
    EXPECT_EQ(Row(12, "BAD"), "-|-|-|-|OLD");
    // An error in PostgreSQL aborts the open transaction, so this row can be written only if the
    // refused update is kept apart from the one that follows.
    EXPECT_EQ(Row(12, "SZ1"), "10.06.2024|-|-|-|TESTER");
    // The this-> is required: the new variable is already in scope in its own initializer and
    // hides the method of the same name.
    const QStringList log = this->log();
    ASSERT_EQ(log.size(), 1);
    // The caller's suffix " (ID 7)" stands directly after the study number. Only the beginning is
    // compared, as the rest is the database's own message.
    EXPECT_TRUE(log[0].startsWith(
        QStringLiteral("Chyba updatu SZZKOUS 1, sident 12 (ID 7), predmet BAD; ")))
        << log[0].toStdString();
}

TEST_F(StateExamDbTest, AFailedReadOfTheRowsWritesNothing)
{
    // Taking away the right to read makes the service's first look at the condition rows fail,
    // with the data unchanged.
    Exec("REVOKE SELECT ON stdowner.szzkous FROM lumo_users");
    QStringList records;
    const StateExamPartsUpdate got = UpdateStateExamParts(*session, 13, 2024, lumo::LogFileName,
                                                          QStringLiteral(" (ID 8)"), records);
    // Given back before the assertions, because a fatal one leaves the test at once and the other
    // tests need this right.
    Exec("GRANT SELECT ON stdowner.szzkous TO lumo_users");
    EXPECT_TRUE(got.failed);
    EXPECT_EQ(Row(13, "SZ1"), "-|-|-|-|OLD");
    const QStringList log = this->log();
    ASSERT_EQ(log.size(), 1);
    // No subject is named here, unlike in the update message, since the read fails before there is
    // a row to name.
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("Chyba selectu do SZZKOUS, sident 13 (ID 8); ")))
        << log[0].toStdString();
}

TEST_F(StateExamDbTest, FinalFailure)
{
    // "~" marks a study for which no code may come back. Studies 20 and 23 differ in the attempt:
    // the third is the last one for SZ2, which sets no number of its own, while after the second
    // one is left. F2 sets two attempts, so the second attempt of study 25 is already final.
    const std::pair<int, const char*> cases[] = {
        {20, "4"},  // failed and no attempt left
        {21, "F"},  // the same at 11230
        {22, "="},  // attempts used up without a failing result
        {23, "~"},  // an attempt left
        {24, "~"},  // a completed study
        {25, "4"},  // the subject allows two attempts
        {26, "~"},  // fulfilled
        {27, "~"},  // no part at all
    };
    for (const auto& [study, code] : cases) {
        SCOPED_TRACE(study);
        const auto got = CheckStateExamFinalFailure(*query, study);
        // Fatal, so a failed read ends the test here instead of being taken for "no final failure"
        // in the comparison below.
        ASSERT_FALSE(got.failed);
        // A missing value and an empty code are different answers, so the absence is checked on
        // the optional itself.
        if (std::string(code) == "~")
            EXPECT_FALSE(got.value.has_value());
        else
            EXPECT_EQ(got.value, Q(code));
    }
}

TEST_F(StateExamDbTest, CommitteeResult)
{
    // Study 32 has two final results, "2" under id 3 and "1" under id 4, and the lower id wins.
    // None of these studies has a row in studium, so the lookup must manage with term_stud alone.
    const std::pair<int, const char*> cases[] = {
        {30, ""},   // no result yet
        {31, ""},   // a draft
        {32, "2"},  // the first final one
        {33, ""},   // no committee
    };
    for (const auto& [study, code] : cases) {
        SCOPED_TRACE(study);
        const Fallible<QString> got = CommitteeStateExamResult(*query, study);
        EXPECT_FALSE(got.failed);
        // All cases without a result give an empty text and no failure, so a caller can tell them
        // from a failed read by failed.
        EXPECT_EQ(got.value, Q(code));
    }
}

TEST_F(StateExamDbTest, StateExamResultWrittenToTheStudy)
{
    QStringList parts;
    // classified from the parts at 11510: (2 + 1) / 2 = 1.5, code "1"
    auto got = StateExamResult(*query, QStringLiteral("11510"), 40, &parts, true, false, {});
    ASSERT_FALSE(got.failed) << got.error.toStdString();
    EXPECT_EQ(got.value.code, QStringLiteral("1"));
    EXPECT_EQ(got.value.status, QStringLiteral("0000"));
    // The defence is SZ1, the part with type D; SZ3 with type 1 is the other part.
    EXPECT_EQ(got.value.defenceCount, 1);
    EXPECT_EQ(parts.size(), 10);
    // The list has ten places whatever the number of parts. Defences are not listed, so SZ3 takes
    // place 0 and the filling starts at 1.
    EXPECT_EQ(parts[1], QStringLiteral(", Null, Null, Null, Null"));
    EXPECT_EQ(Result(40), "1");

    // the committee's result, not the parts'
    got = StateExamResult(*query, QStringLiteral("11130"), 41, nullptr, true, false, {});
    // Both parts of study 41 have the result 1, so a "2" can come only from the committee's row.
    EXPECT_EQ(got.value.code, QStringLiteral("2"));
    EXPECT_TRUE(got.value.committeeFound);
    EXPECT_EQ(Result(41), "2");

    // finally failed
    got = StateExamResult(*query, QStringLiteral("11510"), 42, nullptr, true, false, {});
    // SZ3 was failed at the third attempt and none is left, so the code comes from the final
    // failure and not from a classification.
    EXPECT_EQ(got.value.code, QStringLiteral("4"));
    EXPECT_EQ(Result(42), "4");

    // a faculty without classification keeps the caller's code: nothing to write
    got = StateExamResult(*query, QStringLiteral("11320"), 43, nullptr, true, false,
                          QStringLiteral("K"));
    // The part is passed, so there is no final failure either, and the K handed in comes back
    // unchanged.
    EXPECT_EQ(got.value.code, QStringLiteral("K"));
    EXPECT_EQ(Result(43), "-");

    // without Write nothing is stored
    Exec("UPDATE stdowner.studium SET scvyslsz = NULL WHERE sident = 40");
    // The first call stored "1" for this study, hence the reset before this one: a leftover value
    // would look like a write.
    got = StateExamResult(*query, QStringLiteral("11510"), 40, nullptr, false, false, {});
    EXPECT_EQ(got.value.code, QStringLiteral("1"));
    EXPECT_EQ(Result(40), "-");
}

TEST_F(StateExamDbTest, AFailedReadOfTheCommitteeWritesNoResult)
{
    // Study 44 has a passed part and a committee result, so a code could be found if the failed
    // read were taken for "no committee".
    Exec("REVOKE SELECT ON stdowner.term_stud FROM lumo_users");
    const auto got = StateExamResult(*query, QStringLiteral("11130"), 44, nullptr, true, false,
                                     QStringLiteral("X"));
    Exec("GRANT SELECT ON stdowner.term_stud TO lumo_users");
    EXPECT_TRUE(got.failed);
    // X is the value seeded in the study, so it shows that the stored result was not overwritten.
    EXPECT_EQ(Result(44), "X");
}

}  // namespace
