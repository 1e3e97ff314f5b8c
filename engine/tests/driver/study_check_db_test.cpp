// The study check end to end on small studies of one study database, each report in both languages
// as golden text: a classic plan with a sub-plan; a new-model plan with a cut-off and the next
// year's enrolment; the state-exam mode (all parts met, a part failed, no state-exam checks); the
// doctoral yearly assessment; the follow-up checks that lower a result (and never lift "-"); and a
// failing statement at each stage ending the check with a failure instead of a result.

#include "engine/driver/StudyCheck.h"

#include "engine/tests/kinds/ReportText.h"
#include "foundation/catalog/_Num.h"
#include "foundation/params/_params.h"
#include "platform/db/OraSession.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <QHash>

using namespace lumo::engine;
using lumo::engine::test::Lines;
using lumo::engine::test::Q;
using lumo::test::DbSuite;
using lumo::test::DbTest;

namespace {

// The check runs under this login, while the fixture is loaded and rights are changed through the
// other connection. The last test takes rights from the role lumo_users and expects the login's
// statements to fail, so the login must not hold rights on the tables in another way.
constexpr const char* kLogin = "driver_tester";
constexpr const char* kPassword = "driver-tester-pw";

// Faculty 11310 (credits) and 11240 (one enrolment of a compulsory subject), programme F1 whose
// maximum length ends on 30.9.2026 for a study enrolled on 1.10.2021.
// Subjects C1-C3 compulsory, E1 elective, O1 with the attribute of additional points "1", S1 and S2
// state-exam parts, MG a small group of C2 and C3 (10 points).
//
// Plans: KL classic with the sub-plan KS (term 3); NP new model (blocks A: C1-C3, B: E1; 15 credits
// for year 2, at least 10); SP classic with the state-exam parts SZA (S1), SZB (S2) and SZ (C1); SN
// without state-exam checks; KQ classic without checks, with the blocks of NP.
constexpr const char* kFixture = R"SQL(
SET ROLE stdowner;
INSERT INTO fak (kod, nazev) VALUES ('11310', 'Fakulta'), ('11240', 'Fakulta 2');
INSERT INTO fdoparam (fid, fakulta, druh, delka, maxdelka) VALUES ('F1', '11310', 'B', 30, 50);

INSERT INTO tabnum (ttabjmeno, ttabnazev, ttypnum, tfrelec) VALUES
  ('SPLNIL', 'Výsledek kontroly', 'I', '0'), ('KTERMIN', 'Termíny kontrol', 'i', '0'),
  ('ZSEM', 'Semestr', 'I', '0'), ('PLANY', 'Plány', 'E', '0');
INSERT INTO splnil (kod, nazev, anazev) VALUES
  ('S', 'Splnil', 'Fulfilled'), ('D', 'Splnil podmíněně', 'Fulfilled conditionally'),
  ('O', 'Splnil pro opakování', 'Fulfilled for repetition'), ('N', 'Nesplnil', 'Not fulfilled');
INSERT INTO ktermin (kod, nazev, anazev) VALUES
  ('2', '2. ročník', '2nd year'), ('3', '3. ročník', '3rd year'),
  ('SZA', 'SZ část A', 'FE part A'), ('SZB', 'SZ část B', 'FE part B'), ('SZ', 'SZ celá', 'Whole FE');
INSERT INTO zsem (kod, nazev, anazev) VALUES ('1', 'zimní', 'winter'), ('2', 'letní', 'summer');

INSERT INTO plany (kod, nazev, anazev, tarvo) VALUES
  ('KL', 'Klasický plán', 'Classic plan', NULL), ('KS', 'Podplán', 'Sub-plan', NULL),
  ('NP', 'Nový plán', 'New plan', 'A'), ('KQ', 'Bez kontrol', 'Without checks', NULL),
  ('SP', 'Státnicový plán', 'State exam plan', NULL), ('SN', 'Bez SZ', 'Without FE', NULL);

INSERT INTO povinn (povinn, vplatiod, vplatido, pnazev, panazev, pfakulta, pskupina, vsminlimit,
                    vebody, vsemzac, vsempoc, pvyucovan, patrpridbody, vtyp) VALUES
  ('C1', '2000', '9999', 'Matematika', 'Mathematics', '11310', NULL, NULL, 6, '1', '1', 'V', NULL, 'Z'),
  ('C2', '2000', '9999', 'Fyzika', 'Physics', '11310', NULL, NULL, 5, '2', '1', 'V', NULL, 'Z'),
  ('C3', '2000', '9999', 'Chemie', 'Chemistry', '11310', NULL, NULL, 5, '1', '1', 'V', NULL, 'Z'),
  ('E1', '2000', '9999', 'Angličtina', 'English', '11310', NULL, NULL, 4, '2', '1', 'V', NULL, 'V'),
  ('O1', '2000', '9999', 'Seminář', 'Seminar', '11310', NULL, NULL, 3, '2', '1', 'V', '1', 'V'),
  ('S1', '2000', '9999', 'Obhajoba', 'Defence', '11310', NULL, NULL, 0, '2', '1', 'V', NULL, 'D'),
  ('S2', '2000', '9999', 'Zkouška', 'Examination', '11310', NULL, NULL, 0, '2', '1', 'V', NULL, '1'),
  ('MG', '2000', '9999', 'Skupina', 'Group', '11310', 'M', 10, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO pskup (povinn, psmarx, pspovinn, psbody, psod, psdo) VALUES
  ('MG', 1, 'C2', 5, '2000', '9999'), ('MG', 2, 'C3', 5, '2000', '9999');

INSERT INTO tv_plan (id, nazev) VALUES (2, 'Nový plán');
INSERT INTO tv_plan2plany (tv_plan_id, plany_kod) VALUES (2, 'NP'), (2, 'KQ');
INSERT INTO tv_skupina (id, plan_id, nazev, typ, typ_bloku, rocnik) VALUES
  (20, 2, 'Povinné', 'P', 'A', '0'), (21, 2, 'Povinně volitelné', 'V', 'B', '0');
INSERT INTO tv_povinn (id, skupina_cislo, povinn, poradi) VALUES
  (1, 20, 'C1', 1), (2, 20, 'C2', 2), (3, 20, 'C3', 3), (4, 21, 'E1', 1);
INSERT INTO tv_kredity (id, tv_plan_id, rocnik, semestr, kreditynorm, kreditymin) VALUES
  (1, 2, 2, NULL, 15, 10);

INSERT INTO kontroly (id, typ, povinn, plankod, podplan, hodn1, hodn2, hodn3, pozn, apozn) VALUES
  (101, 'B', NULL, NULL, NULL, '20', '15', '10', NULL, NULL),
  (102, 'L', 'C1', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (103, 'X', NULL, NULL, NULL, NULL, NULL, NULL, 'Poznámka plánu', 'A note of the plan'),
  (104, 'B', NULL, 'KS', 'A', NULL, NULL, NULL, NULL, NULL),
  (105, 'M', 'MG', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (201, 'L', 'S1', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (202, 'L', 'S2', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (203, 'L', 'C1', NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO plkontr (lkod, kid, termin) VALUES
  ('KL', 101, '3'), ('KL', 102, '3'), ('KL', 103, '3'), ('KL', 104, '3'), ('KS', 105, '3'),
  ('SP', 201, 'SZA'), ('SP', 202, 'SZB'), ('SP', 203, 'SZ'), ('SN', 102, '3');
INSERT INTO povinnsz (plan, povinn, termkontr) VALUES ('SP', 'S1', 'SZA'), ('SP', 'S2', 'SZB');

INSERT INTO studium (sident, soident, sfak, sfid, sdruh, skreditni, splan, srokp, sdstupr, sstav, sroc, sskr) VALUES
  (1001, 1, '11310', 'F1', 'B', 'A', 'KL', 2021, '2021-10-01', 'S', 3, 2023),
  (1002, 2, '11310', 'F1', 'B', 'A', 'NP', 2021, '2021-10-01', 'S', 2, 2023),
  (1003, 3, '11310', 'F1', 'B', 'A', 'SP', 2021, '2021-10-01', 'S', 3, 2023),
  (1004, 4, '11310', 'F1', 'B', 'A', 'SP', 2021, '2021-10-01', 'S', 3, 2023),
  (1005, 5, '11310', 'F1', 'B', 'A', 'SN', 2021, '2021-10-01', 'S', 3, 2023),
  (1006, 6, '11310', NULL, 'D', 'N', NULL, 2021, '2021-10-01', 'S', 3, 2023),
  (1007, 7, '11310', NULL, 'D', 'N', NULL, 2021, '2021-10-01', 'S', 3, 2023),
  (1008, 8, '11310', NULL, 'D', 'N', NULL, 2021, '2021-10-01', 'S', 3, 2023),
  (1010, 10, '11240', 'F1', 'N', 'A', 'KQ', 2021, '2021-10-01', 'S', 3, 2023),
  (1011, 11, '11240', 'F1', 'N', 'A', 'KQ', 2021, '2021-10-01', 'S', 3, 2023),
  (1012, 12, '11310', 'F1', 'B', 'A', 'KL', 2021, '2021-10-01', 'S', 3, 2023),
  (1020, 20, '11310', 'F1', 'B', 'A', 'KL', 2021, '2021-10-01', 'S', 3, 2023);

INSERT INTO zkous
  (zident, zmarx, znsem, zpovinn, zskr, zskr2, zsem, zroc, ztyp, zsplsem, zsplcelk, zbody, zbodycelk, zdatum, zvysl, zvt)
VALUES
  (1001, 1, '1', 'C1', '2021', '2021', '1', '1', 'Z', 'S', 'S', 6, 6, '2022-01-20', '1', '1'),
  (1001, 2, '1', 'C2', '2021', '2021', '2', '1', 'Z', 'S', 'S', 5, 5, '2022-06-10', '2', '1'),
  (1001, 3, '1', 'C3', '2022', '2022', '1', '2', 'Z', 'S', 'S', 5, 5, '2023-01-15', '1', '1'),
  (1001, 4, '1', 'E1', '2022', '2022', '2', '2', 'Z', 'S', 'S', 4, 4, '2023-06-20', '1', '1'),
  (1001, 5, '1', 'O1', '2022', '2022', '2', '2', 'Z', 'N', 'N', 3, 3, '2023-06-25', '4', '3'),
  (1001, 6, '1', 'O1', '2023', '2023', '2', '3', 'Z', 'S', 'S', 3, 3, '2024-06-10', '1', '1'),

  (1002, 1, '1', 'C1', '2021', '2021', '1', '1', 'Z', 'S', 'S', 6, 6, '2022-01-20', '1', '1'),
  (1002, 2, '1', 'C2', '2021', '2021', '2', '1', 'Z', 'N', 'N', 5, 5, '2022-06-10', '4', '3'),
  (1002, 3, '1', 'C2', '2022', '2022', '2', '2', 'Z', 'N', 'N', 5, 5, '2023-06-10', '4', '3'),
  (1002, 4, '1', 'C3', '2022', '2022', '1', '2', 'Z', 'S', 'S', 5, 5, '2023-01-15', '1', '1'),
  (1002, 5, '1', 'E1', '2022', '2022', '2', '2', 'Z', 'S', 'S', 4, 4, '2023-09-01', '1', '1'),

  (1003, 1, '1', 'C1', '2021', '2021', '1', '1', 'Z', 'S', 'S', 6, 6, '2022-01-20', '1', '1'),
  (1003, 2, '1', 'S1', '2023', '2023', '2', '3', 'D', 'S', 'S', 0, 0, '2024-01-10', '1', '1'),
  (1003, 3, '1', 'S2', '2023', '2023', '2', '3', '1', 'S', 'S', 0, 0, '2024-02-10', '1', '1'),
  (1004, 1, '1', 'C1', '2021', '2021', '1', '1', 'Z', 'S', 'S', 6, 6, '2022-01-20', '1', '1'),
  (1004, 2, '1', 'S1', '2023', '2023', '2', '3', 'D', 'S', 'S', 0, 0, '2024-01-10', '1', '1'),
  (1004, 3, '1', 'S2', '2023', '2023', '2', '3', '1', 'N', 'N', 0, 0, '2024-02-10', '4', '1'),
  (1005, 1, '1', 'C1', '2021', '2021', '1', '1', 'Z', 'S', 'S', 6, 6, '2022-01-20', '1', '1'),

  (1006, 1, '1', 'DZ', '2023', '2023', '2', '3', 'H', 'S', 'S', 0, 0, '2024-06-20', 'A', '1'),
  (1007, 1, '1', 'DZ', '2023', '2023', '2', '3', 'H', 'S', 'S', 0, 0, '2024-06-20', 'C', '1'),
  (1008, 1, '1', 'DZ', '2022', '2022', '2', '2', 'H', 'S', 'S', 0, 0, '2023-06-20', 'A', '1'),

  (1010, 1, '1', 'C1', '2021', '2021', '1', '1', 'Z', 'S', 'S', 6, 6, '2022-01-20', '1', '1'),
  (1010, 2, '1', 'C2', '2021', '2021', '2', '1', 'Z', 'N', 'N', 5, 5, '2022-06-10', '4', '1'),
  (1010, 3, '1', 'C3', '2023', '2023', '1', '3', 'Z', 'N', 'N', 5, 5, '2024-01-15', '4', '3'),
  (1010, 4, '1', 'S2', '2023', '2023', '2', '3', '1', 'N', 'N', 0, 0, '2024-02-10', '4', '3'),
  (1010, 5, '1', 'S1', '2023', '2023', '2', '3', 'D', 'N', 'N', 0, 0, '2024-02-12', '4', '1'),
  (1011, 1, '1', 'C1', '2021', '2021', '1', '1', 'Z', 'S', 'S', 6, 6, '2022-01-20', '1', '1'),
  (1011, 2, '1', 'C2', '2021', '2021', '2', '1', 'Z', 'S', 'S', 5, 5, '2022-06-10', '1', '1'),
  (1011, 3, '1', 'C3', '2022', '2022', '1', '2', 'Z', 'S', 'S', 5, 5, '2023-01-15', '1', '1'),
  (1011, 4, '1', 'S1', '2023', '2023', '2', '3', 'D', 'N', 'N', 0, 0, '2024-02-12', '4', '2'),
  (1012, 1, '1', 'C1', '2021', '2021', '1', '1', 'Z', 'S', 'S', 6, 6, '2022-01-20', '1', '1'),
  (1012, 2, '1', 'C2', '2021', '2021', '2', '1', 'Z', 'S', 'S', 5, 5, '2022-06-10', '1', '1'),
  (1012, 3, '1', 'C3', '2022', '2022', '1', '2', 'Z', 'S', 'S', 5, 5, '2023-01-15', '1', '1'),
  (1012, 4, '1', 'E1', '2022', '2022', '2', '2', 'Z', 'S', 'S', 4, 4, '2023-06-20', '1', '1'),
  (1012, 5, '1', 'S2', '2022', '2022', '2', '2', '1', 'N', 'N', 0, 0, '2023-06-25', '4', '2'),
  (1012, 6, '1', 'S2', '2023', '2023', '2', '3', '1', 'N', 'N', 0, 0, '2024-06-25', '4', '1');

-- plan SQ checks S1 at SZA after its two sub-plans whose state-exam checks are always evaluated:
-- SV1 asks for S2, which study 1031 failed; SV2 has only a note
INSERT INTO plany (kod, nazev, anazev, szvzdy) VALUES
  ('SQ', 'Plán se SZ', 'Plan with FE', NULL), ('SV1', 'Vždy 1', 'Always 1', 'T'),
  ('SV2', 'Vždy 2', 'Always 2', 'T');
INSERT INTO kontroly (id, typ, povinn, plankod, podplan) VALUES
  (301, 'B', NULL, 'SV1', 'A'), (302, 'B', NULL, 'SV2', 'A');
INSERT INTO plkontr (lkod, kid, termin) VALUES
  ('SQ', 301, 'SZA'), ('SQ', 302, 'SZA'), ('SQ', 201, 'SZA'), ('SV1', 202, 'SZA'), ('SV2', 103, 'SZA');
INSERT INTO studium (sident, soident, sfak, sfid, sdruh, skreditni, splan, srokp, sdstupr, sstav, sroc, sskr) VALUES
  (1030, 30, '11310', 'F1', 'B', 'A', 'KL', 2021, '2021-10-01', 'S', 3, 2023),
  (1031, 31, '11310', 'F1', 'B', 'A', 'SQ', 2021, '2021-10-01', 'S', 3, 2023);
INSERT INTO zkous (zident, zmarx, znsem, zpovinn, zskr, zskr2, zsem, zroc, ztyp, zsplsem, zsplcelk, zbody, zbodycelk, zdatum, zvysl, zvt)
  SELECT 1031, zmarx, znsem, zpovinn, zskr, zskr2, zsem, zroc, ztyp, zsplsem, zsplcelk, zbody, zbodycelk, zdatum, zvysl, zvt
    FROM zkous WHERE zident = 1004;

-- study 1020: the records of 1001 and forty of other subjects, each requiring C1, a third of them
-- awaiting the requisite check
INSERT INTO povinn (povinn, vplatiod, vplatido, pnazev, panazev, pfakulta, vebody, vsemzac, vsempoc, pvyucovan, vtyp)
  SELECT 'X' || lpad(i::text, 2, '0'), '2000', '9999', 'Jiný ' || i, 'Other ' || i, '11310', 1, '1', '1', 'V', 'Z'
    FROM generate_series(1, 40) i;
INSERT INTO preq (povinn, reqpovinn, reqtyp, reqod, reqdo)
  SELECT 'X' || lpad(i::text, 2, '0'), 'C1', 'P', '2000', '9999' FROM generate_series(1, 40) i;
INSERT INTO zkous (zident, zmarx, znsem, zpovinn, zskr, zskr2, zsem, zroc, ztyp, zsplsem, zsplcelk, zbody, zbodycelk, zdatum, zvysl, zvt)
  SELECT 1020, zmarx, znsem, zpovinn, zskr, zskr2, zsem, zroc, ztyp, zsplsem, zsplcelk, zbody, zbodycelk, zdatum, zvysl, zvt
    FROM zkous WHERE zident = 1001;
INSERT INTO zkous (zident, zmarx, znsem, zpovinn, zskr, zskr2, zsem, zroc, ztyp, zsplsem, zsplcelk, zbody, zbodycelk, zdatum, zvysl, zvt)
  SELECT 1020, 100 + i, '1', 'X' || lpad(i::text, 2, '0'), '2022', '2022', '1', '2', 'Z', 'S',
         CASE WHEN i % 3 = 0 THEN NULL ELSE 'S' END, 1, 1, timestamp '2023-01-10' + i * interval '1 day', '1', '1'
    FROM generate_series(1, 40) i;
RESET ROLE
)SQL";

// The study data are loaded once for the suite and shared by its tests, so a test that changes
// anything in the database has to put it back. Two connections are in use: db prepares data and
// rights, conn carries the check itself. Global settings such as the installation code, the
// faculty parameters and the feature switches are set up anew for each test.
class StudyCheckDbTest : public DbTest<StudyCheckDbTest> {
public:
    // Read by the base template through the derived class, so it must stay public and static.
    static constexpr DbSuite kSuite{"engine_driver", kLogin, kPassword};

    // Hides the function of the base class. googletest calls only the one found in the test class,
    // so the base version has to be called from here.
    static void SetUpTestSuite()
    {
        // Comes first because it provides the db connection that loads the fixture.
        DbTest::SetUpTestSuite();
        db->exec(kFixture);
    }

protected:
    // When an ASSERT fails here, googletest skips the test body but still runs TearDown, so the
    // clean-up there must cope with a set-up that stopped half-way.
    void SetUp() override
    {
        DbTest::SetUp();
        // Two tests switch to 11000 and do not switch back. Setting the code at the start of each
        // test is what keeps them from affecting the others.
        lumo::InstallationCode = QStringLiteral("55000");
        connect();
        // Terms, semesters and results are named in the reports from code lists, for example "3"
        // as "3. ročník", so no golden text could match without them.
        ASSERT_TRUE(lumo::LoadCodeListCatalogue(QStringLiteral("TFRELEC")));
        lumo::TParamsF params;
        // The two parameter sets differ only in how often a compulsory subject may be enrolled:
        // twice in this one, once in the copy made below. The year matches the academic year of
        // the requests.
        params.pmBody = 1;
        params.pmProcKred = 0;
        params.pmAktSkr = 2023;
        params.pmZkMaxZapisP = 2;
        params.pmZkMaxZapisPBc = 2;
        // Copied after the common values are filled in, so that only the two limits need setting.
        lumo::TParamsF single = params;
        single.pmZkMaxZapisP = 1;
        single.pmZkMaxZapisPBc = 1;
        lumo::TFacultyParamsList list;
        // Faculty 11210 has parameters but no study of its own in the fixture. The test of its
        // relief passes the code in the request for a study of 11310.
        list.Add(QStringLiteral("11310"), params);
        list.Add(QStringLiteral("11210"), params);
        list.Add(QStringLiteral("11240"), single);
        lumo::InstallFacultyParams(list);
    }
    // The globals are reset and the session closed before the base class tears down its part. A
    // switch left in the list would turn on the third-attempt check in later tests and change
    // their results.
    void TearDown() override
    {
        lumo::ResetFacultyParams();
        lumo::FeatureSwitches.clear();
        lumo::CloseSession();
        DbTest::TearDown();
    }

    // The request of a study of the fixture for the term, judged on 1 September 2024.
    static StudyCheckRequest Request(int study, const char* plan, const char* term,
                                     const char* faculty = "11310", char kind = 'B')
    {
        // Builds the request by hand instead of reading the study row, so a test can ask for a
        // faculty, a state or a moment that differs from the database. Fields not set here, such
        // as the cut-off and the financing, keep their defaults and are filled in by the tests
        // that need them.
        StudyCheckRequest r;
        r.studyId = study;
        r.planCode = Q(plan);
        r.term = Q(term);
        r.faculty = Q(faculty);
        r.admissionYear = QStringLiteral("2021");
        r.creditStudy = true;
        r.studyKind = QChar(kind);
        // The state of a study in progress. The test of the maximum length changes it to "A", for
        // which an exceeded length no longer counts.
        r.studyState = u'S';
        r.repeatRestricted = u'N';
        r.studyYear = 3;
        r.academicYear = 2023;
        // A fixed moment in place of the clock. The maximum length of the fixture's studies ends
        // on 30.9.2026, and with the real time the golden reports would change once that day has
        // passed.
        r.now = QDateTime(QDate(2024, 9, 1), QTime(12, 0));
        return r;
    }

    // Runs one check and leaves its two reports in the members, while the outcome returned carries
    // the result, the failure, the messages and the state-exam subjects. Both lists are emptied
    // first, so after a second call in the same test they hold the second report alone.
    StudyCheckOutcome check(const StudyCheckRequest& r)
    {
        czech.clear();
        english.clear();
        return RunStudyCheck(conn->DB, r, {&czech, &english});
    }
    // The reports of the latest check, one entry for each line. They are also filled, in part,
    // when the check ends with a failure.
    QStringList czech, english;
};

// The sub-plan is checked first and has its own block; the plan's "X" note stands under its header;
// the subject with the attribute of additional points registered twice is listed after the result.
TEST_F(StudyCheckDbTest, ClassicPlanWithSubPlan)
{
    // The credits add up to 23: C1 6, C2 5, C3 5, E1 4 and O1 3. O1 has two records of 3 credits,
    // but the one of 2022 is not fulfilled and adds nothing. Since 23 reaches the first limit of
    // 20, the credit check is fulfilled, and with C1 and the sub-plan met the result is "S".
    const StudyCheckOutcome out = check(Request(1001, "KL", "3"));
    // The failure is looked at before the result, because a check that broke off has no result to
    // compare. The text after the macro is evaluated only when the assertion fails, so the failure
    // is dereferenced only when there is one.
    ASSERT_FALSE(out.failure) << out.failure->czech.toStdString();
    EXPECT_EQ(out.result.code(), u'S');
    // The sub-plan KS comes in through check 104 of KL, which names it. Its group MG asks for 10
    // points, 5 from C2 and 5 from C3. C2 was passed on 10.6.2022 and C3 on 15.1.2023, so the
    // group is complete, and dated, on the later day.
    EXPECT_EQ(czech, Lines({
                         "",
                         "ID studia: 1001",
                         "Datum konce maximální doby studia: 30.09.2026",
                         "",
                         "==========================",
                         "2023/2024 Plán: KS Podplán",
                         "==================",
                         "Kontrola 3. ročník",
                         "==================",
                         "Splněno: MG Skupina 15.01.2023",
                         "-------------------------------------------------",
                         "Výsledek kontroly: Splnil",
                         "",
                         "================================",
                         "2023/2024 Plán: KL Klasický plán",
                         "================================",
                         "Poznámka plánu",
                         "==================",
                         "Kontrola 3. ročník",
                         "==================",
                         "Není zadané procento započítatelných bodů za volitelné předměty",
                         "Celkový počet získaných kreditů: 23",
                         "Požadovaný počet pro \"Splnil/a\": 20",
                         "Požadovaný počet pro \"SPLNIL s alespoň minimálním počtem kreditů\": 15",
                         "Požadovaný počet pro \"Splnil/a pro opakování\": 10",
                         "=================================================",
                         "Výsledek: \"SPLNIL\"",
                         "",
                         "Splněno: C1 Matematika 20.01.2022",
                         "-------------------------------------------------",
                         "Výsledek kontroly: Splnil",
                         "",
                         "",
                         "Povinné předměty, které má student víckrát zapsané",
                         "O1 Seminář - zapsáno 2x",
                         "",
                         "===============================================",
                         "Celkový výsledek kontrol: Splnil",
                     }));
    // The line structure is the same as in Czech, but the rules around a header are as long as its
    // text. "Kontrola 3. ročník" has 18 characters and "Check 3rd year" has 14, so a changed name
    // in a code list also changes the rules next to it.
    EXPECT_EQ(
        english,
        Lines({
            "",
            "ID of study: 1001",
            "End date of maximum length of time of study: 30.09.2026",
            "",
            "===========================",
            "2023/2024 Plan: KS Sub-plan",
            "==============",
            "Check 3rd year",
            "==============",
            "Fulfilled: MG Group 15.01.2023",
            "-------------------------------------------------",
            "Check result: Fulfilled",
            "",
            "===============================",
            "2023/2024 Plan: KL Classic plan",
            "===============================",
            "A note of the plan",
            "==============",
            "Check 3rd year",
            "==============",
            "The percentage of acknowledgeable credits/points for optional subjects is missing",
            "Total number of achieved credits: 23",
            "Required number for the result \"Fulfilled\": 20",
            "Required number for the result \"FULFILLED at least with the minimum number of credits\": 15",
            "Required number for the result \"Fulfilled for the repetition\": 10",
            "=================================================",
            "Result: \"FULFILLED\"",
            "",
            "Fulfilled: C1 Mathematics 20.01.2022",
            "-------------------------------------------------",
            "Check result: Fulfilled",
            "",
            "",
            "Mandatory subjects registered multiple times",
            "O1 Seminar - registered 2 times",
            "",
            "===============================================",
            "Total check result: Fulfilled",
        }));
    // State-exam subjects are gathered only in the state-exam mode, and this request asks for an
    // ordinary term.
    EXPECT_TRUE(out.stateExamSubjects.isEmpty());
}

// Only the exams fulfilled by the cut-off count (E1 is named as not counted); the credits give "D";
// C2, failed twice and not to be enrolled again freely, would exceed the allowed number of
// enrolments next year, which makes the check set "N".
TEST_F(StudyCheckDbTest, NewModelPlanWithCutOffAndNextYearEnrolment)
{
    // C2 has two records here, of 2021 and 2022, both failed, which is exactly the number of
    // enrolments that the parameters of 11310 allow.
    StudyCheckRequest r = Request(1002, "NP", "2");
    // E1 was passed on 1.9.2023 and falls after this day; C3, passed on 15.1.2023, still counts.
    // Left without a cut-off, the study would have 15 credits and reach the full limit.
    r.cutOff = QDateTime(QDate(2023, 6, 30), QTime(0, 0));
    const StudyCheckOutcome out = check(r);
    ASSERT_FALSE(out.failure) << out.failure->czech.toStdString();
    // Two steps lead here. C1 with 6 and C3 with 5 credits give 11, at least the minimum of 10 but
    // short of 15, so the credits alone give "D". The check of next year's enrolment then lowers
    // it, and the total takes over the lower result.
    EXPECT_EQ(out.result.code(), u'N');
    // A new-model plan takes its limits from tv_kredity, which has a norm and a minimum. So two
    // required numbers are listed, and not three as for the classic plan. The heading of the check
    // carries the cut-off date, and its rules grow with it.
    EXPECT_EQ(czech, Lines({
                         "",
                         "ID studia: 1002",
                         "Datum konce maximální doby studia: 30.09.2026",
                         "Jen z předmětů splněných do 30.06.2023.",
                         "Nezapočítávají se jako splněné tyto předměty:",
                         "",
                         "E1 Angličtina",
                         "",
                         "============================",
                         "2023/2024 Plán: NP Nový plán",
                         "====================================",
                         "Kontrola 2. ročník ke dni 30.06.2023",
                         "====================================",
                         "Není zadané procento započítatelných bodů za volitelné předměty",
                         "Celkový počet získaných kreditů: 11",
                         "Požadovaný počet pro \"Splnil/a\": 15",
                         "Požadovaný počet pro \"SPLNIL s alespoň minimálním počtem kreditů\": 10",
                         "=================================================",
                         "Výsledek: \"SPLNIL s alespoň minimálním počtem kreditů\"",
                         "",
                         "",
                         "Kontrola, zda lze v příštím roce zapsat nesplněné povinné předměty:",
                         "C2 Fyzika              ...povinný už byl zapsán 2x",
                         "",
                         "-------------------------------------------------",
                         "Výsledek kontroly: Nesplnil",
                         "",
                         "",
                         "Povinné předměty, které má student víckrát zapsané",
                         "C2 Fyzika - zapsáno 2x",
                         "",
                         "===============================================",
                         "Celkový výsledek kontrol: Nesplnil",
                     }));
    // The subject name in the enrolment check is padded, so the reason starts in the same column
    // in both languages although "Fyzika" and "Physics" differ in length. Dates keep the
    // day.month.year form in English too.
    EXPECT_EQ(
        english,
        Lines({
            "",
            "ID of study: 1002",
            "End date of maximum length of time of study: 30.09.2026",
            "Only from courses that are fulfilled by 30.06.2023 included.",
            "Courses that are not considered fulfilled:",
            "",
            "E1 English",
            "",
            "===========================",
            "2023/2024 Plan: NP New plan",
            "===============================",
            "Check 2nd year up to 30.06.2023",
            "===============================",
            "The percentage of acknowledgeable credits/points for optional subjects is missing",
            "Total number of achieved credits: 11",
            "Required number for the result \"Fulfilled\": 15",
            "Required number for the result \"FULFILLED at least with the minimum number of credits\": 10",
            "=================================================",
            "Result: \"FULFILLED at least with the minimum number of credits\"",
            "",
            "",
            "Check whether enrolment in uncompleted compulsory courses is possible in the next year:",
            "C2 Physics             ...mandatory has already been registered 2 times",
            "",
            "-------------------------------------------------",
            "Check result: Not fulfilled",
            "",
            "",
            "Mandatory subjects registered multiple times",
            "C2 Physics - registered 2 times",
            "",
            "===============================================",
            "Total check result: Not fulfilled",
        }));
}

TEST_F(StudyCheckDbTest, StateExamModeWithAllPartsMet)
{
    // This term is no code of the list of terms. It asks for the state-exam mode, in which the
    // plan's state-exam terms SZA, SZB and SZ are checked one after another in a single run.
    const StudyCheckOutcome out = check(Request(1003, "SP", "S~!@#"));
    ASSERT_FALSE(out.failure) << out.failure->czech.toStdString();
    // This mode answers "+" or "-" for the whole set, while the blocks inside the report are still
    // named from the code list of results. The report has no total line at its end.
    EXPECT_EQ(out.result.code(), u'+');
    // The line naming a state-exam subject depends on povinnsz, which ties S1 to SZA and S2 to
    // SZB. The term SZ has no row there, so its block goes straight to the check of C1.
    EXPECT_EQ(czech, Lines({
                         "",
                         "ID studia: 1003",
                         "Datum konce maximální doby studia: 30.09.2026",
                         "",
                         "==================================",
                         "2023/2024 Plán: SP Státnicový plán",
                         "==================",
                         "Kontrola SZ část A",
                         "==================",
                         "Státnicový předmět: S1 - Obhajoba",
                         "-----------------------------------------------",
                         "Splněno: S1 Obhajoba 10.01.2024",
                         "-------------------------------------------------",
                         "Výsledek kontroly: Splnil",
                         "",
                         "==================",
                         "Kontrola SZ část B",
                         "==================",
                         "Státnicový předmět: S2 - Zkouška",
                         "-----------------------------------------------",
                         "Splněno: S2 Zkouška 10.02.2024",
                         "-------------------------------------------------",
                         "Výsledek kontroly: Splnil",
                         "",
                         "================",
                         "Kontrola SZ celá",
                         "================",
                         "Splněno: C1 Matematika 20.01.2022",
                         "-------------------------------------------------",
                         "Výsledek kontroly: Splnil",
                         "",
                     }));
    EXPECT_EQ(english, Lines({
                           "",
                           "ID of study: 1003",
                           "End date of maximum length of time of study: 30.09.2026",
                           "",
                           "==================================",
                           "2023/2024 Plan: SP State exam plan",
                           "===============",
                           "Check FE part A",
                           "===============",
                           "State exam subject: S1 - Defence",
                           "-----------------------------------------------",
                           "Fulfilled: S1 Defence 10.01.2024",
                           "-------------------------------------------------",
                           "Check result: Fulfilled",
                           "",
                           "===============",
                           "Check FE part B",
                           "===============",
                           "State exam subject: S2 - Examination",
                           "-----------------------------------------------",
                           "Fulfilled: S2 Examination 10.02.2024",
                           "-------------------------------------------------",
                           "Check result: Fulfilled",
                           "",
                           "==============",
                           "Check Whole FE",
                           "==============",
                           "Fulfilled: C1 Mathematics 20.01.2022",
                           "-------------------------------------------------",
                           "Check result: Fulfilled",
                           "",
                       }));
    // Codes and dates are parallel lists in the order of the parts; the first date belongs to S1
    // and the second to S2.
    EXPECT_EQ(out.stateExamCodes(), Lines({"S1", "S2"}));
    EXPECT_EQ(out.stateExamDates(), Lines({"10.01.2024", "10.02.2024"}));
    // With the parts met there is nothing to explain, so no message goes to the caller.
    EXPECT_TRUE(out.messages.isEmpty());
}

// Part B fails: its subject leaves the list and the summary says why not all parts may be taken.
TEST_F(StudyCheckDbTest, StateExamModeWithAFailedPart)
{
    // Study 1004 has the same records as 1003 except that S2 is not fulfilled, so any difference
    // between the two reports comes from that one record.
    const StudyCheckOutcome out = check(Request(1004, "SP", "S~!@#"));
    ASSERT_FALSE(out.failure) << out.failure->czech.toStdString();
    // One failed part is enough for "-", even though part A and the term SZ are both fulfilled.
    EXPECT_EQ(out.result.code(), u'-');
    // The block of the term SZ is still evaluated and written after part B has failed. A failed
    // part does not cut the report short; the reason for the overall result comes as one extra
    // line at the end.
    EXPECT_EQ(czech, Lines({
                         "",
                         "ID studia: 1004",
                         "Datum konce maximální doby studia: 30.09.2026",
                         "",
                         "==================================",
                         "2023/2024 Plán: SP Státnicový plán",
                         "==================",
                         "Kontrola SZ část A",
                         "==================",
                         "Státnicový předmět: S1 - Obhajoba",
                         "-----------------------------------------------",
                         "Splněno: S1 Obhajoba 10.01.2024",
                         "-------------------------------------------------",
                         "Výsledek kontroly: Splnil",
                         "",
                         "==================",
                         "Kontrola SZ část B",
                         "==================",
                         "Státnicový předmět: S2 - Zkouška",
                         "-----------------------------------------------",
                         "NESPLNĚNO: S2 Zkouška",
                         "-------------------------------------------------",
                         "Výsledek kontroly: Nesplnil",
                         "",
                         "================",
                         "Kontrola SZ celá",
                         "================",
                         "Splněno: C1 Matematika 20.01.2022",
                         "-------------------------------------------------",
                         "Výsledek kontroly: Splnil",
                         "",
                         "Není splněna kontrola pro složení všech částí SZ.",
                     }));
    EXPECT_EQ(
        english,
        Lines({
            "",
            "ID of study: 1004",
            "End date of maximum length of time of study: 30.09.2026",
            "",
            "==================================",
            "2023/2024 Plan: SP State exam plan",
            "===============",
            "Check FE part A",
            "===============",
            "State exam subject: S1 - Defence",
            "-----------------------------------------------",
            "Fulfilled: S1 Defence 10.01.2024",
            "-------------------------------------------------",
            "Check result: Fulfilled",
            "",
            "===============",
            "Check FE part B",
            "===============",
            "State exam subject: S2 - Examination",
            "-----------------------------------------------",
            "FAILED: S2 Examination",
            "-------------------------------------------------",
            "Check result: Not fulfilled",
            "",
            "==============",
            "Check Whole FE",
            "==============",
            "Fulfilled: C1 Mathematics 20.01.2022",
            "-------------------------------------------------",
            "Check result: Fulfilled",
            "",
            "The conditions of the check necessary for admission to all parts of FE have not been met.",
        }));
    // S1 stays in the list with its date, because its own part is met. The two lists have to
    // shrink together, or a date would slip to another subject.
    EXPECT_EQ(out.stateExamCodes(), Lines({"S1"}));
    EXPECT_EQ(out.stateExamDates(), Lines({"10.01.2024"}));
    // The message repeats the last line of the Czech report, so a caller can show the reason
    // without searching the report.
    EXPECT_EQ(out.messages, Lines({"Není splněna kontrola pro složení všech částí SZ."}));
}

TEST_F(StudyCheckDbTest, StateExamModeWithoutStateExamChecks)
{
    // The plan SN has a single check, of C1 in term 3. None of its checks belongs to a state-exam
    // term, so there is nothing to evaluate in this mode.
    const StudyCheckOutcome out = check(Request(1005, "SN", "S~!@#"));
    ASSERT_FALSE(out.failure) << out.failure->czech.toStdString();
    // A plan with nothing to check must not count as met, hence "-" and not "+".
    EXPECT_EQ(out.result.code(), u'-');
    // The header is followed directly by the explanation, without the closing rule and without a
    // block for a term.
    EXPECT_EQ(czech, Lines({
                         "",
                         "ID studia: 1005",
                         "Datum konce maximální doby studia: 30.09.2026",
                         "",
                         "=========================",
                         "2023/2024 Plán: SN Bez SZ",
                         "Nejsou definovány kontroly pro složení částí SZ.",
                     }));
    EXPECT_EQ(english, Lines({
                           "",
                           "ID of study: 1005",
                           "End date of maximum length of time of study: 30.09.2026",
                           "",
                           "=============================",
                           "2023/2024 Plan: SN Without FE",
                           "Nejsou definovány kontroly pro složení částí SZ.",
                       }));
    EXPECT_TRUE(out.stateExamSubjects.isEmpty());
    // As with a failed part, the explanation is handed over as a message as well as written to the
    // report.
    EXPECT_EQ(out.messages, Lines({"Nejsou definovány kontroly pro složení částí SZ."}));
}

// A doctoral study at a faculty "11...": the assessment of the year (a grade, "C", none) comes
// before the missing plan, which is not named at installation 11000.
TEST_F(StudyCheckDbTest, YearlyAssessmentOfADoctoralStudy)
{
    // Study 1006 has neither a plan nor a row of fdoparam to take a maximum length from. Its one
    // record is of type "H" in the year 2023 with the grade "A".
    const StudyCheckOutcome out = check(Request(1006, "", "3", "11310", 'D'));
    ASSERT_FALSE(out.failure) << out.failure->czech.toStdString();
    // A good assessment does not give a result by itself: without a plan nothing is evaluated and
    // the answer stays "-".
    EXPECT_EQ(out.result.code(), u'-');
    // The end date is reported as not given, and the lack of it does not count as an exceeded
    // length.
    EXPECT_EQ(czech, Lines({
                         "",
                         "ID studia: 1006",
                         "Datum konce maximální doby studia: neuveden",
                         "splněno - hodnocení za rok 2023 je \"A\"",
                         "",
                         "Není určen studijní plán, podle něhož se má kontrolovat",
                     }));
    EXPECT_EQ(english,
              Lines({
                  "",
                  "ID of study: 1006",
                  "End date of maximum length of time of study: not yet available",
                  "fulfilled - assessment in the year 2023 is \"A\"",
                  "",
                  "The study plan of the student is not set – the check cannot be proceeded",
              }));

    // A default-constructed cut-off is an invalid QDateTime and means that no limit applies.
    struct Case {
        int study;
        QDateTime cutOff;
        const char* czech;
        const char* english;
    };
    const QDateTime june(QDate(2024, 6, 1), QTime(0, 0));
    // Study 1008 does have an assessment, but of 2022, so it is treated as having none for 2023.
    // The last case takes the study with the grade "A" and hides the grade by the date alone,
    // which shows that the cut-off applies to assessments as well as to exams.
    const Case cases[] = {
        {1007,
         {},
         "Student je za rok 2023 hodnocen klasifikací \"C\"",
         "The student has been assessed in the year 2023 with marking \"C\""},
        {1008,
         {},
         "Student nemá vyplněné hodnocení za rok 2023",
         "The student has no assessment provided for the year 2023"},
        // the assessment of 20 June 2024 lies after the cut-off
        {1006, june, "Student nemá vyplněné hodnocení za rok 2023 ke dni 01.06.2024",
         "The student has no assessment provided for the year 2023 up to 01.06.2024"},
    };
    for (const Case& c : cases) {
        // Adds the study number to a failure message. It does not tell the cut-off case of 1006
        // from the check of the same study made before the loop.
        SCOPED_TRACE(c.study);
        StudyCheckRequest r = Request(c.study, "", "3", "11310", 'D');
        r.cutOff = c.cutOff;
        ASSERT_FALSE(check(r).failure);
        const qsizetype at = czech.indexOf(Q(c.czech));
        // The blank line, the study number and the end date come first, so the assessment cannot
        // stand before index 3. A missing line gives -1 and stops here too, before the index is
        // used to cut out the lines after it.
        ASSERT_GE(at, 3);
        EXPECT_EQ(czech.mid(at + 1, 2),
                  Lines({"", "Není určen studijní plán, podle něhož se má kontrolovat"}));
        // The index found in the Czech report is used for the English one. This works because both
        // reports are written line by line in step.
        EXPECT_EQ(english.mid(at, 2), QStringList({Q(c.english), QString()}));
    }

    // Changed in the middle of the test, after the checks that need the code set in SetUp.
    lumo::InstallationCode = QStringLiteral("11000");
    check(Request(1006, "", "3", "11310", 'D'));
    // Five lines are the six of the first report in this test without the last one. The blank line
    // after the assessment is kept.
    EXPECT_EQ(czech.size(), 5);
    EXPECT_FALSE(czech.contains(Q("Není určen studijní plán, podle něhož se má kontrolovat")));
}

// At faculty 11240, where a compulsory subject may be enrolled once, the plan without checks for
// the year ("-") becomes "N" by the compulsory subjects failed earlier and at the third attempt and
// by the state-exam subject failed at the third attempt.
TEST_F(StudyCheckDbTest, FollowUpChecksLowerAResultWithoutChecks)
{
    // Turns on the check of state-exam subjects at the third attempt. It has to be in the list
    // before the check runs.
    lumo::FeatureSwitches << QStringLiteral("18030-0=A");
    // No check is tied to KQ, so the plan alone would give "-". Its compulsory subjects still come
    // from block A of the new-model plan that KQ is linked to.
    const StudyCheckOutcome out = check(Request(1010, "KQ", "3", "11240", 'N'));
    ASSERT_FALSE(out.failure) << out.failure->czech.toStdString();
    // The follow-up checks can turn a missing evaluation into a failure. Once the result is "N",
    // the block gets its result line and the report its total, both of which are absent for "-".
    EXPECT_EQ(out.result.code(), u'N');
    // C2 was failed in 2021, an earlier year, and goes to the first list. C3 was failed in 2023 at
    // attempt 3 and goes to the second, and S2, also at attempt 3, to the state-exam list. S1 is
    // failed too, but at attempt 1, so it is not named.
    EXPECT_EQ(czech,
              Lines({
                  "",
                  "ID studia: 1010",
                  "Datum konce maximální doby studia: 30.09.2026",
                  "",
                  "==============================",
                  "2023/2024 Plán: KQ Bez kontrol",
                  "==================",
                  "Kontrola 3. ročník",
                  "==================",
                  "Neexistuje kontrola plnění povinností",
                  "",
                  "Student má v předchozích úsecích zapsané povinné předměty, které NESPLNIL:",
                  "(kód předmětu, jméno předmětu, ročník, semestr, akad.rok/akad.rok 2)",
                  "C2, Fyzika, 1. ročník, letní, 2021/2021",
                  "",
                  "Student má zapsané povinné předměty, které NESPLNIL na třetí termín:",
                  "(kód předmětu, jméno předmětu, ročník, semestr, akad.rok/akad.rok 2)",
                  "C3, Chemie, 3. ročník, zimní, 2023/2023",
                  "Student má nesplněný státnicový předmět na třetí pokus:",
                  "S2 Zkouška, 2023-2",
                  "-------------------------------------------------",
                  "Výsledek kontroly: Nesplnil",
                  "",
                  "",
                  "===============================================",
                  "Celkový výsledek kontrol: Nesplnil",
              }));
    // Subject names, the plan and the result change with the language, while codes, years and the
    // order of the three lists are the same as in Czech.
    EXPECT_EQ(english,
              Lines({
                  "",
                  "ID of study: 1010",
                  "End date of maximum length of time of study: 30.09.2026",
                  "",
                  "=================================",
                  "2023/2024 Plan: KQ Without checks",
                  "==============",
                  "Check 3rd year",
                  "==============",
                  "Check of requirements missing",
                  "",
                  "The student has unfulfilled compulsory courses in previous semesters:",
                  "(subject code, subject name, year, term, acad.year/acad.year 2)",
                  "C2, Physics, 1. year, 2, 2021/2021",
                  "",
                  "The student has unfulfilled compulsory courses, které NESPLNIL na třetí termín:",
                  "(subject code, subject name, year, term, acad.year/acad.year 2)",
                  "C3, Chemistry, 3. year, 1, 2023/2023",
                  "Student má nesplněný státnicový předmět na třetí pokus:",
                  "S2 Examination, 2023-2",
                  "-------------------------------------------------",
                  "Check result: Not fulfilled",
                  "",
                  "",
                  "===============================================",
                  "Total check result: Not fulfilled",
              }));
}

// A fulfilled check set becomes "N" by the state-exam subject failed at the third attempt (two
// attempts, then one more); without the feature switch it stays fulfilled.
TEST_F(StudyCheckDbTest, StateExamThirdAttemptLowersAFulfilledCheckSet)
{
    // The study has exactly 20 credits, from C1 6, C2 5, C3 5 and E1 4, so reaching the limit of
    // 20 is enough for "S". The same request is checked first without the switch to show that the
    // plan itself is fulfilled.
    ASSERT_EQ(check(Request(1012, "KL", "3")).result.code(), u'S');
    EXPECT_FALSE(czech.contains(Q("Student má nesplněný státnicový předmět na třetí pokus:")));

    lumo::FeatureSwitches << QStringLiteral("18030-0=A");
    const StudyCheckOutcome out = check(Request(1012, "KL", "3"));
    ASSERT_FALSE(out.failure);
    // S2 has a record of 2022 with attempt 2 and one of 2023 with attempt 1. Neither reaches three
    // alone, so the attempts have to be added up over the enrolments: 2 and 1 make 3.
    EXPECT_EQ(out.result.code(), u'N');
    // Only the end is compared, since the part before it is not touched by the switch. The lines
    // about S2 come after the last check of the plan and before the result, as they still belong
    // to that block. sliced requires a report of at least ten lines.
    EXPECT_EQ(czech.sliced(czech.size() - 10),
              Lines({
                  "",
                  "Splněno: C1 Matematika 20.01.2022",
                  "Student má nesplněný státnicový předmět na třetí pokus:",
                  "S2 Zkouška, 2023-2",
                  "-------------------------------------------------",
                  "Výsledek kontroly: Nesplnil",
                  "",
                  "",
                  "===============================================",
                  "Celkový výsledek kontrol: Nesplnil",
              }));
    // The English report is cut from its own end, by its own length, and not at a position taken
    // from the Czech one.
    EXPECT_EQ(english.sliced(english.size() - 10),
              Lines({
                  "",
                  "Fulfilled: C1 Mathematics 20.01.2022",
                  "Student má nesplněný státnicový předmět na třetí pokus:",
                  "S2 Examination, 2023-2",
                  "-------------------------------------------------",
                  "Check result: Not fulfilled",
                  "",
                  "",
                  "===============================================",
                  "Total check result: Not fulfilled",
              }));
}

// The follow-up checks find nothing: a plan without checks for the year stays "-", with no total.
TEST_F(StudyCheckDbTest, FollowUpChecksNeverLiftNotEvaluated)
{
    // The switch is on so that the state-exam check really takes part. S1 is failed at attempt 2,
    // one short of the third.
    lumo::FeatureSwitches << QStringLiteral("18030-0=A");
    const StudyCheckOutcome out = check(Request(1011, "KQ", "3", "11240", 'N'));
    ASSERT_FALSE(out.failure) << out.failure->czech.toStdString();
    // Finding no fault is not the same as fulfilling a plan. If the follow-up checks raised the
    // result here, a plan without checks would pass as "S".
    EXPECT_EQ(out.result.code(), u'-');
    // For "-" the block ends after the sentence about the missing check: no dashed rule, no result
    // line and no total. C1, C2 and C3 are fulfilled, so no list of failed subjects appears.
    EXPECT_EQ(czech, Lines({
                         "",
                         "ID studia: 1011",
                         "Datum konce maximální doby studia: 30.09.2026",
                         "",
                         "==============================",
                         "2023/2024 Plán: KQ Bez kontrol",
                         "==================",
                         "Kontrola 3. ročník",
                         "==================",
                         "Neexistuje kontrola plnění povinností",
                         "",
                     }));
    EXPECT_EQ(english, Lines({
                           "",
                           "ID of study: 1011",
                           "End date of maximum length of time of study: 30.09.2026",
                           "",
                           "=================================",
                           "2023/2024 Plan: KQ Without checks",
                           "==============",
                           "Check 3rd year",
                           "==============",
                           "Check of requirements missing",
                           "",
                       }));
}

// A term for which the sub-plan has no checks writes no block for it; the plan itself always gets
// its block, and without checks the result stays "-".
TEST_F(StudyCheckDbTest, SubPlanWithoutChecksForTheTermWritesNoBlock)
{
    // The checks of both KL and KS are set for term 3 only, so term 2 finds none in either plan.
    const StudyCheckOutcome out = check(Request(1001, "KL", "2"));
    ASSERT_FALSE(out.failure);
    EXPECT_EQ(out.result.code(), u'-');
    EXPECT_FALSE(czech.contains(Q("2023/2024 Plán: KS Podplán")));
    // The first four lines, up to the blank one under the end date, are skipped. The note of the
    // plan is missing because it is itself a check of term 3. The list of subjects registered more
    // than once does not depend on the term and is still written.
    EXPECT_EQ(czech.mid(4), Lines({
                                "================================",
                                "2023/2024 Plán: KL Klasický plán",
                                "==================",
                                "Kontrola 2. ročník",
                                "==================",
                                "Neexistuje kontrola plnění povinností",
                                "",
                                "",
                                "Povinné předměty, které má student víckrát zapsané",
                                "O1 Seminář - zapsáno 2x",
                            }));
}

TEST_F(StudyCheckDbTest, StudyWithoutFulfilledExamsFailsWithoutEvaluatingAPlan)
{
    // Study 1030 has a plan with checks but not a single exam record.
    const StudyCheckOutcome out = check(Request(1030, "KL", "3"));
    ASSERT_FALSE(out.failure);
    // The result is "N" and not "-": having no fulfilled exams is a failure in itself, decided
    // before a plan is opened.
    EXPECT_EQ(out.result.code(), u'N');
    // The total follows the header directly. A plan header here would mean that the plan had been
    // evaluated after all.
    EXPECT_EQ(czech, Lines({
                         "",
                         "ID studia: 1030",
                         "Datum konce maximální doby studia: 30.09.2026",
                         "Student nemá žádné splněné zkoušky",
                         "",
                         "===============================================",
                         "Celkový výsledek kontrol: Nesplnil",
                     }));
    EXPECT_EQ(english.at(3), Q("The student has not passed any examinations"));
}

// The relief of faculty 11210 is announced under the header in both reports.
TEST_F(StudyCheckDbTest, ReliefOfFaculty11210IsAnnounced)
{
    // The faculty of the request decides, not that of the study row, which says 11310.
    StudyCheckRequest r = Request(1001, "KL", "3", "11210");
    // Only this test sets the financing; the other requests leave it empty.
    r.financing = QStringLiteral("10");
    ASSERT_FALSE(check(r).failure);
    // Five lines from index 3: a blank line, the framed text and another blank line. The frame is
    // as long as its text, so the two languages have frames of different length.
    EXPECT_EQ(czech.mid(3, 5),
              Lines({"", "******************************************************",
                     "* Uplatněna úlevy dle opatření děkanky OD č. 2/2024. *",
                     "******************************************************", ""}));
    EXPECT_EQ(english.mid(3, 5),
              Lines({"", "*****************", "* OD č. 2/2024. *", "*****************", ""}));
}

// A sub-plan whose state-exam checks are always evaluated and that fails makes the checks that
// refer to it fail and says so in its header; the other such sub-plan, evaluated after it and
// fulfilled, is not named as failed.
TEST_F(StudyCheckDbTest, FailedAlwaysEvaluatedSubPlanAffectsTheOtherChecks)
{
    // Study 1031 has the records of 1004: C1 and S1 fulfilled, S2 failed. SV1 asks for S2 and
    // therefore fails, SV2 has only a note, and SQ itself asks for S1. The three are evaluated in
    // this order, so the failure of SV1 is known before the other two are judged.
    const StudyCheckOutcome out = check(Request(1031, "SQ", "S~!@#"));
    ASSERT_FALSE(out.failure) << out.failure->czech.toStdString();
    EXPECT_EQ(out.result.code(), u'-');
    // The addition is part of the header line, and contains on a list compares whole lines, so the
    // full text has to match.
    EXPECT_TRUE(
        czech.contains(Q("Kontrola SZ část A - Tato kontrola ovlivňuje všechny další kontroly")));
    EXPECT_TRUE(english.contains(Q("Check FE part A - This control affects all other checks")));
    // Exactly one header may carry the addition, that of SV1. A flag kept from one sub-plan to the
    // next would also mark SV2 and give 2.
    EXPECT_EQ(czech.count(Q("Kontrola SZ část A - Tato kontrola ovlivňuje všechny další kontroly")),
              1);
    // SQ's own check of S1 is met, but fails for the failed sub-plan
    const qsizetype sv2 = czech.indexOf(Q("2023/2024 Plán: SV2 Vždy 2"));
    // The blocks are found by their headers and cut apart by position, because the same result
    // line can occur in more than one of them.
    const qsizetype sq = czech.indexOf(Q("2023/2024 Plán: SQ Plán se SZ"));
    // A missing header gives -1, which would make the cuts below start at a wrong place. The
    // second check also fixes the order of the blocks.
    ASSERT_GT(sv2, 0);
    ASSERT_GT(sq, sv2);
    // Under the header of SV2 stand its closing rule and the note, so the heading of the check
    // begins three lines further on. It must be the plain text without the addition.
    EXPECT_EQ(czech.mid(sv2 + 3, 3),
              Lines({"==================", "Kontrola SZ část A", "=================="}));
    // The block of SV2 ends where that of SQ begins. A whole line is compared, so "Nesplnil"
    // cannot pass for "Splnil".
    EXPECT_TRUE(czech.mid(sv2, sq - sv2).contains(Q("Výsledek kontroly: Splnil")));
    EXPECT_TRUE(czech.mid(sq).contains(Q("Výsledek kontroly: Nesplnil")));
    // The failure of a sub-plan ends in the same message as the failure of a part of the plan
    // itself.
    EXPECT_EQ(out.messages, Lines({"Není splněna kontrola pro složení všech částí SZ."}));
}

// A study whose maximum length has ended fails whatever its plan says, unless it is completed.
TEST_F(StudyCheckDbTest, MaximumLengthExceeded)
{
    StudyCheckRequest r = Request(1001, "KL", "3");
    // The first day after the end of the maximum length, 30.9.2026. The length is measured against
    // the moment in the request, so no change in the database is needed.
    r.now = QDateTime(QDate(2026, 10, 1), QTime(8, 0));
    StudyCheckOutcome out = check(r);
    ASSERT_FALSE(out.failure);
    // Without the later date the same request gives "S", as in the first test, so the "N" comes
    // from the length alone.
    EXPECT_EQ(out.result.code(), u'N');
    // The sentence follows the end date directly, at index 3, where the other reports of this
    // study have a blank line.
    EXPECT_EQ(czech.mid(3, 1), Lines({"Nesplněno: prekročil max.dobu studia"}));
    EXPECT_EQ(english.mid(3, 1), Lines({"Failed: The student failed to complete his study during "
                                        "the maximum length of time of study."}));
    EXPECT_EQ(czech.last(), Q("Celkový výsledek kontrol: Nesplnil"));

    // The same request with the same date, and only the state changed. The study is then judged by
    // its plan again and gets back its "S".
    r.studyState = u'A';
    out = check(r);
    EXPECT_EQ(out.result.code(), u'S');
    EXPECT_FALSE(czech.contains(Q("Nesplněno: prekročil max.dobu studia")));
}

// "D" of a credit study at installation 11000 is named by its fixed text in the check set and in
// the total; elsewhere by the code list.
TEST_F(StudyCheckDbTest, MinimumCreditsTextAtInstallation11000)
{
    StudyCheckRequest r = Request(1001, "KL", "3");
    // By this day C1, C2 and C3 are passed, which gives 16 credits: at least 15 but below 20,
    // hence "D". E1 of June 2023 and O1 of June 2024 come too late. The group of the sub-plan is
    // complete since 15.1.2023 and does not lower the result.
    r.cutOff = QDateTime(QDate(2023, 1, 31), QTime(0, 0));
    StudyCheckOutcome out = check(r);
    EXPECT_EQ(out.result.code(), u'D');
    // Outside installation 11000 the name of "D" comes from the list of results.
    EXPECT_EQ(czech.last(), Q("Celkový výsledek kontrol: Splnil podmíněně"));
    EXPECT_EQ(english.last(), Q("Total check result: Fulfilled conditionally"));

    // The same request is checked again, so the installation code is the only difference between
    // the two reports.
    lumo::InstallationCode = QStringLiteral("11000");
    out = check(r);
    EXPECT_EQ(out.result.code(), u'D');
    // The text has to change in two places, in the result of the check set and in the total. The
    // result code stays "D" in both runs.
    EXPECT_TRUE(czech.contains(Q("Výsledek kontroly: SPLNIL s alespoň minimálním počtem kreditů")));
    EXPECT_EQ(czech.last(),
              Q("Celkový výsledek kontrol: SPLNIL s alespoň minimálním počtem kreditů"));
    EXPECT_EQ(english.last(),
              Q("Total check result: FULFILLED at least with the minimum number of credits"));
}

// Every read of one check is sent once: what several parts of it read again (subject names, groups,
// plans, the points of the study) is kept for the check. Forty more exam records, some of them
// awaiting the requisite check, add no statement.
TEST_F(StudyCheckDbTest, EachReadIsSentOnceAndTheRecordsAddNoStatement)
{
    // Counts how often each statement was sent. The key joins the text with its values, since the
    // same text with another subject is another read.
    QHash<QString, int> sent;
    // Called for the statements of the session and holds a reference to the local counter. The
    // control character between the parts keeps values such as "1", "23" and "12", "3" from
    // forming the same key.
    conn->DB.OnStatement = [&](const QString& sql, const QStringList& values) {
        ++sent[sql + u'\x1f' + values.join(u'\x1f')];
    };
    // Runs one check and returns how many statements it sent. Traffic counts on over the whole
    // session, so the number is a difference. Within the check no key may come up twice, or
    // something was read again that should have been kept.
    const auto statementsOf = [&](int study) {
        sent.clear();
        const qint64 before = conn->DB.Traffic().statements;
        const StudyCheckOutcome out = check(Request(study, "KL", "3"));
        // An ASSERT cannot be used here, because it returns without a value and the lambda returns
        // a number.
        EXPECT_FALSE(out.failure);
        for (auto it = sent.cbegin(); it != sent.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << it.key().toStdString();
        return conn->DB.Traffic().statements - before;
    };
    statementsOf(1001);  // the first check also reads how the maximum length is asked for
    // Measured at the second check, when what is read once for the session is already known. Taken
    // from the first check, the number would be too high to compare with.
    const qint64 plain = statementsOf(1001);
    // Shows that reads were really asked for again and answered from what was kept. Without it,
    // the counts above could also hold because nothing was repeated.
    EXPECT_GT(conn->DB.Traffic().keptReads, 0);
    // Study 1020 adds forty records, and every third of them, 13 in all, waits for the requisite
    // check. One statement for the whole group is allowed; one for each candidate would add 13.
    EXPECT_EQ(statementsOf(1020), plain + 1);  // the one read of the candidates' requisites
    // The same number again: what was kept for one check is not carried over to the next, which
    // would make the second run cheaper.
    EXPECT_EQ(statementsOf(1020), plain + 1);
    // The session outlives this function, while the counter does not. Left in place, the callback
    // would write to a variable that no longer exists as soon as another statement was sent.
    conn->DB.OnStatement = nullptr;
}

// A statement that fails at any stage ends the check with its failure, never with a result.
TEST_F(StudyCheckDbTest, FailingStatementEndsTheCheckWithAFailure)
{
    // The table is the one made unreadable for the case; the study, plan and term are chosen so
    // that the check gets as far as the statement on it. Only the Czech text of the failure is
    // compared word for word.
    struct Case {
        const char* table;
        int study;
        const char* plan;
        const char* term;
        bool cutOff;
        const char* failure;
    };
    // The cases follow the stages of a check: the maximum length, the exams after the cut-off, the
    // recalculation of the exams, the sub-plans, the checks of a new-model plan, next year's
    // enrolment and the state-exam subjects. Each failure text names its stage, so it also shows
    // where the check stopped.
    const Case cases[] = {
        {"fdoparam", 1001, "KL", "3", false,
         "Nepodařilo se zavolat funkci pro výpočet max. doby studia."},
        {"zkous", 1002, "NP", "2", true, "Chyba dotazu na předměty splněné po 30.06.2023"},
        {"preq", 1001, "KL", "3", false, "Nepodařilo se přepočítat splnění zkoušek studenta"},
        {"plkontr", 1001, "KL", "3", false, "Chyba dotazu na podplány plánu KL"},
        {"tv_kredity", 1002, "NP", "2", true, "Chyba dotazu na kontroly plánu NP"},
        {"pzapis", 1002, "NP", "2", true,
         "Chyba dotazu na předměty, které lze v příštím roce znovu zapsat"},
        {"povinnsz", 1003, "SP", "S~!@#", false, "Chyba dotazu na státnicové předměty plánu SP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        StudyCheckRequest r = Request(c.study, c.plan, c.term);
        // The case of zkous depends on it: the exams after the cut-off are asked for only when
        // there is one, and the failure text contains its date.
        if (c.cutOff)
            r.cutOff = QDateTime(QDate(2023, 6, 30), QTime(0, 0));
        // The right is taken from the role and not from the login. Rights are checked when a
        // statement runs, so the session that is already open meets the change without connecting
        // again.
        db->exec(std::string("REVOKE SELECT ON stdowner.") + c.table + " FROM lumo_users");
        const StudyCheckOutcome out = check(r);
        // The right is given back before the first assertion. A failed ASSERT leaves the function
        // at once, and a table left unreadable would break the later cases and the other tests,
        // which share the database.
        db->exec(std::string("GRANT SELECT ON stdowner.") + c.table + " TO lumo_users");
        ASSERT_TRUE(out.failure);
        // The first statement that fails decides the text. A later stage must not replace it with
        // its own.
        EXPECT_EQ(out.failure->czech, Q(c.failure));
        EXPECT_FALSE(out.failure->english.isEmpty());
        // The report may already hold the lines written before the failure, so it is not expected
        // to be empty. What must not be there is a total, which a reader would take for a result.
        for (const QString& line : czech)
            EXPECT_FALSE(line.startsWith(Q("Celkový výsledek kontrol")));
        // Also covers the case of povinnsz, where the failing statement is the very one that reads
        // these subjects: no partial list may remain.
        EXPECT_TRUE(out.stateExamSubjects.isEmpty());
    }

    // the doctoral yearly assessment
    db->exec("REVOKE SELECT ON stdowner.zkous FROM lumo_users");
    // The same table as in the second case, but read by another statement. A doctoral study
    // without a plan asks for the assessment of the year, and the failure has its own text.
    const StudyCheckOutcome out = check(Request(1006, "", "3", "11310", 'D'));
    // Given back before the assertions for the same reason as in the loop.
    db->exec("GRANT SELECT ON stdowner.zkous TO lumo_users");
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.failure->czech, Q("Chyba dotazu na hodnocení za rok 2023"));
    // An unreadable assessment must not be reported as a missing one. The two look alike if an
    // empty answer and a failed statement are not kept apart.
    EXPECT_FALSE(czech.contains(Q("Student nemá vyplněné hodnocení za rok 2023")));
}

}  // namespace
