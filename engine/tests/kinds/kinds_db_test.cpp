// Every check kind through the check set on one study of a small study database, its report lines
// as golden text; the fulfilment dates of the state-exam mode (a failed attempt never makes them
// earlier); the credits registered up to the year of a winter term; the subject points, the
// percentage of optional credits and the compulsory subjects of earlier parts on the same study;
// the credits in a foreign language with a cut-off; reads that fail end the check set with a
// failure, never with a result.

#include "engine/checks/CheckSet.h"
#include "engine/checks/PlanLoaders.h"
#include "engine/core/PgStudyData.h"
#include "engine/groups/GroupLimit.h"
#include "engine/kinds/CreditChecks.h"
#include "engine/kinds/StandardKinds.h"

#include "engine/tests/kinds/ReportText.h"
#include "foundation/catalog/_Num.h"
#include "foundation/params/_params.h"
#include "platform/db/OraSession.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <memory>

using namespace lumo::engine;
using lumo::engine::test::Lines;
using lumo::engine::test::Q;
using lumo::test::DbSuite;
using lumo::test::DbTest;

namespace {

constexpr const char* kLogin = "kinds_tester";
constexpr const char* kPassword = "kinds-tester-pw";

// Study 900 of the faculty 11310, a credit study in its third year, on the classic plan KP whose
// subjects come from the new-model plan 1: block A C1, C2, C3, block B E1; O1 and O2 are optional.
// MG and MN are small groups of C2 and C3, C2 and O2 (10 points each), VG a large group of the subjects with the attribute
// A1 (C1, O1, O2). C2 was failed in years 1 and 3; O1 was failed once before it was passed.
constexpr const char* kFixture = R"SQL(
SET ROLE stdowner;
INSERT INTO fak (kod, nazev) VALUES ('11310', 'Fakulta');
INSERT INTO studium (sident, soident, sfak, sdruh, skreditni, splan) VALUES (900, 1, '11310', 'B', 'A', 'KP');

INSERT INTO tabnum (ttabjmeno, ttabnazev, ttypnum, tfrelec) VALUES
  ('SPLNIL', 'Výsledek kontroly', 'I', '0'), ('KTERMIN', 'Termíny kontrol', 'i', '0'),
  ('JAZYK', 'Jazyky', 'I', '0');
INSERT INTO splnil (kod, nazev, anazev) VALUES
  ('S', 'Splnil', 'Fulfilled'), ('D', 'Splnil podmíněně', 'Fulfilled conditionally'),
  ('O', 'Splnil pro opakování', 'Fulfilled for repetition'), ('N', 'Nesplnil', 'Not fulfilled');
INSERT INTO ktermin (kod, nazev, anazev) VALUES ('3', '3. ročník', '3rd year'), ('SZA', 'SZ část A', 'FE part A');
INSERT INTO jazyk (kod, nazev, anazev) VALUES ('ENG', 'angličtina', 'English');

INSERT INTO plany (kod, nazev, anazev, prockredvp) VALUES
  ('KP', 'Plán', 'Plan', NULL), ('KP0', 'Plán 0', 'Plan 0', 0), ('KP15', 'Plán 15', 'Plan 15', 15);

INSERT INTO povinn (povinn, vplatiod, vplatido, pnazev, panazev, pfakulta, pskupina, vsminlimit, pvyjazyk) VALUES
  ('C1', '2000', '9999', 'Matematika', 'Mathematics', '11310', NULL, NULL, 'ENG'),
  ('C2', '2000', '9999', 'Fyzika', 'Physics', '11310', NULL, NULL, NULL),
  ('C3', '2000', '9999', 'Chemie', 'Chemistry', '11310', NULL, NULL, NULL),
  ('E1', '2000', '9999', 'Angličtina', 'English', '11310', NULL, NULL, 'ENG'),
  ('O1', '2000', '9999', 'Volitelný 1', 'Optional 1', '11310', NULL, NULL, NULL),
  ('O2', '2000', '9999', 'Volitelný 2', 'Optional 2', '11310', NULL, NULL, NULL),
  ('MG', '2000', '9999', 'Skupina M', 'Group M', '11310', 'M', 10, NULL),
  ('MN', '2000', '9999', 'Skupina N', 'Group N', '11310', 'M', 10, NULL),
  ('VG', '2000', '9999', 'Velká skupina', 'Large group', '11310', 'V', NULL, NULL),
  ('VN', '2000', '9999', 'Bez atributů', 'No attributes', '11310', 'V', NULL, NULL);
INSERT INTO pskup (povinn, psmarx, pspovinn, psbody, psod, psdo) VALUES
  ('MG', 1, 'C2', 5, '2000', '9999'), ('MG', 2, 'C3', 5, '2000', '9999'),
  ('MN', 1, 'C2', 5, '2000', '9999'), ('MN', 2, 'O2', 4, '2000', '9999');
INSERT INTO patrib (povinn, fakulta, patrtyp, patrod, patrdo) VALUES
  ('VG', '11310', 'A1', '2000', '9999'), ('C1', '11310', 'A1', '2000', '9999'),
  ('O1', '11310', 'A1', '2000', '9999'), ('O2', '11310', 'A1', '2000', '9999'),
  ('O2', '11310', 'B7', '2000', '9999');

INSERT INTO tv_plan (id, nazev, skr_od, skr_do) VALUES (1, 'Nový plán', NULL, NULL);
INSERT INTO tv_plan2plany (tv_plan_id, plany_kod) VALUES (1, 'KP');
INSERT INTO tv_skupina (id, plan_id, nazev, typ, typ_bloku, rocnik) VALUES
  (10, 1, 'Povinné', 'P', 'A', '0'), (11, 1, 'Povinně volitelné', 'V', 'B', '0');
INSERT INTO tv_povinn (id, skupina_cislo, povinn, poradi) VALUES
  (1, 10, 'C1', 1), (2, 10, 'C2', 2), (3, 10, 'C3', 3), (4, 11, 'E1', 1);
-- the credits in English (the check code "=5"), and the compulsory subjects of earlier parts asked
-- for in year 3, in its winter semester too
INSERT INTO tv_kredity (id, tv_plan_id, plany_kod, rocnik, semestr, kreditynorm, jazyk_kod, fpovnaslusek) VALUES
  (5, 1, NULL, NULL, NULL, 10, 'ENG', NULL),
  (6, 1, NULL, 3, NULL, 60, NULL, 'T'),
  (7, 1, NULL, 3, 1, 30, NULL, 'T');

INSERT INTO zkous
  (zident, zmarx, znsem, zpovinn, zskr, zskr2, zsem, zroc, ztyp, zsplsem, zsplcelk, zbody, zbodycelk, zdatum)
VALUES
  (900, 1, '1', 'O1', '2020', '2020', '2', '1', 'Z', 'N', 'N', 5, 5, '2021-06-10'),
  (900, 2, '1', 'C1', '2021', '2021', '1', '1', 'Z', 'S', 'S', 6, 6, '2022-01-20'),
  (900, 3, '1', 'C2', '2021', '2021', '2', '1', 'Z', 'N', 'N', 5, 5, '2022-06-10'),
  (900, 4, '1', 'O1', '2021', '2021', '2', '1', 'Z', 'S', 'S', 5, 5, '2022-06-15'),
  (900, 5, '1', 'E1', '2022', '2022', '1', '2', 'Z', 'S', 'S', 4, 4, '2023-01-15'),
  (900, 6, '1', 'C3', '2022', '2022', '2', '2', 'Z', 'S', 'S', 5, 5, '2023-06-20'),
  (900, 7, '1', 'O2', '2022', '2022', '2', '2', 'Z', 'S', 'S', 4, 4, '2023-06-25'),
  (900, 8, '1', 'C2', '2023', '2023', '1', '3', 'Z', 'N', 'N', 5, 5, '2024-01-20');

INSERT INTO kontroly (id, typ, povinn, hodn1, hodn2, hodn3, hodn4, hodn5, pozn, apozn) VALUES
  (1, 'A', NULL, '2', NULL, '10', NULL, NULL, NULL, NULL),
  (2, 'B', NULL, '20', '15', '10', '10', '40', NULL, NULL),
  (3, 'J', '=5', 'ENG', '10', NULL, NULL, NULL, 'Kredity z předmětů v cizím jazyce', 'Credits for subjects in a foreign language'),
  (4, 'L', 'C1', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (5, 'M', 'MG', NULL, NULL, '-999', NULL, NULL, NULL, NULL),
  (6, 'N', 'MN', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (7, 'P', 'O1', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (8, 'R', NULL, '2', NULL, NULL, NULL, NULL, NULL, NULL),
  (9, 'V', 'VG', '5', '20', NULL, NULL, NULL, NULL, NULL),
  (10, 'W', 'VG', '5', '12', NULL, NULL, NULL, NULL, NULL),
  (11, 'X', NULL, NULL, NULL, NULL, NULL, NULL, 'Poznámka ke kontrole', 'A note to the check'),
  (12, 'Y', NULL, NULL, NULL, NULL, NULL, NULL, 'Dovětek', NULL),
  (20, 'V', 'VG', '10', NULL, NULL, NULL, NULL, NULL, NULL),
  (21, 'W', 'VG', '10', NULL, NULL, NULL, NULL, NULL, NULL),
  (22, 'B', NULL, '20', NULL, NULL, NULL, NULL, NULL, NULL),
  (23, 'V', 'VN', '10', NULL, NULL, NULL, NULL, NULL, NULL),
  (24, 'W', 'VN', '10', NULL, '-999', NULL, NULL, NULL, NULL),
  (25, 'V', 'VG', NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO plkontr (lkod, kid, termin) VALUES
  ('KP', 1, '3'), ('KP', 2, '3'), ('KP', 3, '3'), ('KP', 4, '3'), ('KP', 5, '3'), ('KP', 6, '3'),
  ('KP', 7, '3'), ('KP', 8, '3'), ('KP', 9, '3'), ('KP', 10, '3'), ('KP', 11, '3'), ('KP', 12, '3'),
  ('KP', 20, 'SZA'), ('KP', 21, 'SZB'), ('KP', 22, 'SZC'),
  ('KP', 23, '4'), ('KP', 24, '4'), ('KP', 25, '4'), ('KP', 22, '5');
RESET ROLE
)SQL";

// SetUpTestSuite() inserts the fixture rows once, and all tests read that same data, so changing a
// record there shifts the expected sums in several tests. The session, faculty parameters and
// group engine are built afresh for each test. Tests of the whole check set go through evaluate(),
// or through prepare() and run(); the others call a kind's function directly with session().
class KindsDbTest : public DbTest<KindsDbTest> {
public:
    static constexpr DbSuite kSuite{"engine_kinds", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        // The base class has to run first because the next line already uses db. The fixture then
        // switches to the owner role for its inserts and resets the role at the end, so later
        // statements on db do not run as the owner.
        DbTest::SetUpTestSuite();
        db->exec(kFixture);
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The installation code is a global that PercentageOfOptionalCreditsFromItsSources
        // changes. Setting it here for each test keeps that change from reaching the tests that
        // run afterwards.
        lumo::InstallationCode = QStringLiteral("55000");
        connect();
        // A fatal failure here leaves SetUp() at once. GoogleTest then skips the test body but
        // still calls TearDown(), where resetting pointers that were never filled does nothing.
        ASSERT_TRUE(lumo::LoadCodeListCatalogue(QStringLiteral("TFRELEC")));
        lumo::TParamsF params;
        params.pmBody = 1;
        // The faculty percentage of optional credits is 0 here, so a check and a plan without a
        // percentage of their own end at the 100 % default. That is the position of check 22 on
        // plan KP, whose percentage is NULL: it counts all 24 credits, while check 2 brings its
        // own 10 %.
        params.pmProcKred = 0;
        lumo::TFacultyParamsList list;
        list.Add(QStringLiteral("11310"), params);
        lumo::InstallFacultyParams(list);

        // The three steps depend on each other: the source works on the open session, the engine
        // on the source, and the table of kinds on the engine. None of them can be built before
        // connect() has made the session available.
        groupSource = std::make_unique<PgGroupSource>(session());
        groups = std::make_unique<GroupEngine>(*groupSource);
        kinds = StandardKinds(session(), *groups);

        in.studyId = 900;
        in.studyKind = u'B';
        // The study's own plan and the evaluated plan are the same here. All rows of plkontr
        // belong to KP, so the term alone decides which checks a test runs.
        in.ownPlan = in.plan = QStringLiteral("KP");
        in.faculty = QStringLiteral("11310");
        in.studyYear = 3;
        in.academicYear = 2023;
        in.creditStudy = true;
        // Only the address is handed over, so planList has to stay alive and in place for as long
        // as the input is used. As a member of the same fixture object it does.
        in.planList = &planList;
    }
    void TearDown() override
    {
        lumo::ResetFacultyParams();
        // This takes SetUp() apart in reverse: the engine refers to the source and the source to
        // the session, so each user goes before the thing it uses, and the session is closed last.
        groups.reset();
        groupSource.reset();
        lumo::CloseSession();
        DbTest::TearDown();
    }

    ora::TOraSession& session() { return conn->DB; }

    // The check set of the term with the driver's lists of the plan: the fulfilled records up to
    // the cut-off and the plan's block subjects.
    CheckSetOutcome evaluate(const char* term)
    {
        prepare(term);
        return run();
    }
    void prepare(const char* term)
    {
        // The term is the only input that changes between evaluations. in.cutOff keeps its default
        // in all tests here, so the cut-off cases call the functions of the kinds directly
        // instead.
        in.term = Q(term);
        // The four subject lists are emptied so that nothing remains from a term prepared earlier
        // in the same test. The report and note lists are not touched; a test that evaluates
        // several terms has to clear them itself.
        compulsory.clear();
        compulsoryOnly.clear();
        elective.clear();
        fulfilled.clear();
        // Only records with the result S are asked for: C1, O1, E1, C3 and O2. C2 was failed both
        // times and is missing from the list. The reads use EXPECT, so a failed one is reported
        // but the evaluation still goes on.
        EXPECT_TRUE(
            LoadExamRecords(session(), in.studyId, fulfilled, QStringLiteral("S"), in.cutOff));
        EXPECT_TRUE(
            LoadPlanBlockSubjects(session(), u'A', in.academicYear, in.plan, compulsory, true));
        // The same block A is read a second time, with the last argument false, into a list of its
        // own. The check set receives both lists, so neither may stand in for the other.
        EXPECT_TRUE(LoadPlanBlockSubjects(session(), u'A', in.academicYear, in.plan, compulsoryOnly,
                                          false));
        EXPECT_TRUE(
            LoadPlanBlockSubjects(session(), u'B', in.academicYear, in.plan, elective, true));
    }
    // Kept apart from prepare() so that a test can change the database between reading the
    // driver's lists and evaluating the checks. FailedReadsEndTheCheckSetWithAFailure needs this
    // gap to take away a table only for the checks.
    CheckSetOutcome run()
    {
        PgCheckSetSource source(session());
        return EvaluateCheckSet(source, kinds, nullptr, in, lists);
    }

    // Declared before groups on purpose: members are destroyed in reverse order, so even without
    // the explicit resets the engine would go before the source it was built on.
    std::unique_ptr<PgGroupSource> groupSource;
    std::unique_ptr<GroupEngine> groups;
    KindTable kinds;
    QStringList planList{QStringLiteral("KP")};
    CheckSetInput in;
    // The check set works on these members through lists. prepare() therefore empties and refills
    // the same objects; work is left empty, as no test here puts anything into it.
    QStringList fulfilled, work, compulsory, elective, compulsoryOnly;
    QList<StateExamSubject> stateExam;
    QStringList czech, english, czechNotes, englishNotes;
    // This ties the check set to the lists above, which is how tests can read czech and english
    // after a run although only lists is passed. Members are initialised in the order of their
    // declaration, so this one has to stay below the lists it names. The braces are positional:
    // swapping two entries of the same type would compile and mix up the lists.
    CheckSetLists lists{fulfilled, work,  compulsory, elective,   compulsoryOnly,
                        stateExam, czech, english,    czechNotes, englishNotes};
};

// ---------------------------------------------------------------------------------------------

TEST_F(KindsDbTest, EveryKindOnOneStudy)
{
    // Term 3 holds checks 1 to 12, one for each kind. On a failure the Czech text is printed,
    // because it names the read that went wrong.
    const CheckSetOutcome out = evaluate("3");
    ASSERT_FALSE(out.failure) << out.failure->czech.toStdString();
    // One unfulfilled check is enough for N. Here the earlier compulsory subjects, the group MN
    // and the upper limit of VG all end unfulfilled, although the credit count on its own reached
    // the conditional result with 17 effective credits, between 15 and 20.
    EXPECT_EQ(out.result.code(), u'N');
    // The whole report is compared, so the order of the checks, blank lines and the length of the
    // rules count too. Year 2 adds up as 4 + 5 = 9 and then 13, which puts its date at the third
    // record. MG gets 5 from C3 and MN 4 from O2, since C2 was never passed. VG sums C1 6, O1 5
    // and O2 4 to 15, which fits the range 5 to 20 but exceeds 12 in the next check.
    EXPECT_EQ(czech, Lines({
                         "==================",
                         "Kontrola 3. ročník",
                         "==================",
                         // A: year 2, 10 points; reached with the third record of the year
                         "Splněno 25.06.2023: získano za 2. ročník 13 (má mít 10)",
                         // B: 24 credits, 9 of them optional and 10 % of 20 counting: 17
                         "Celkový počet získaných kreditů: 24 (P+PV: 15 V: 9)",
                         "Maximální povolený podíl V: 10% (= 2)",
                         "Efektivní počet zapsaných kreditů: 17 (= 15 + 2)",
                         "Požadovaný počet pro \"Splnil/a\": 20",
                         "Požadovaný počet pro \"SPLNIL s alespoň minimálním počtem kreditů\": 15",
                         "Požadovaný počet pro \"Splnil/a pro opakování\": 10",
                         "=================================================",
                         "Výsledek: \"SPLNIL s alespoň minimálním počtem kreditů\"",
                         "",
                         // ... and C2, failed in year 1 and in the winter of year 3
                         "Povinné předměty nesplněné v předchozích úsecích studia",
                         "-------------------------------------------------------",
                         "NESPLNĚNO: C2 Fyzika",
                         "NESPLNĚNO: C2 Fyzika",
                         "=================================================",
                         "Výsledek: \"NESPLNIL\"",
                         "",
                         // J
                         "Kredity z P+PV předmětů v cizím jazyce (angličtina)",
                         "---------------------------------------------------",
                         "   6 C1 Matematika",
                         "   4 E1 Angličtina",
                         "Celkový počet získaných kreditů: 10",
                         "Požadovaný počet pro \"Splnil/a\": 10",
                         "=================================================",
                         "Výsledek: \"SPLNIL\"",
                         "",
                         // L, M (a failure counting as the repetition), N with the members, P
                         "Splněno: C1 Matematika 20.01.2022",
                         "NESPLNĚNO: MG Skupina M",
                         "     získáno: 5 (má mít 10) bodů",
                         "NESPLNĚNO: MN Skupina N",
                         "     získáno: 4 (má mít 10) bodů",
                         "     C2 Fyzika",
                         "Splněno: O1 Volitelný 1 15.06.2022",
                         // R, V over the fulfilled records, W over the members
                         "Splněno: absolvoval 2. ročník",
                         "Splněno: VG Velká skupina",
                         "     získáné body: 15 (má mít: minimum = 5 maximum = 20)",
                         "NESPLNĚNO: VG Velká skupina",
                         "     moc bodů - získáné body: 15 (má mít: minimum = 5 maximum = 12)",
                         "-------------------------------------------------",
                         "Výsledek kontroly: Nesplnil",
                         "",
                     }));
    // The English report is built in the same run and must carry the same numbers and dates. Its
    // rules differ in length where they underline a translated title, so they cannot be copied
    // from the Czech text.
    EXPECT_EQ(english, Lines({
                           "==============",
                           "Check 3rd year",
                           "==============",
                           "Fulfilled 25.06.2023: 13 obtained for the year 2 (should have 10)",
                           "Total number of achieved credits: 24 (M+E: 15 O: 9)",
                           "Maximum allowed percentage of optional subjects: 10% (= 2)",
                           "Effective number of registered credits: 17 (= 15 + 2)",
                           "Required number for the result \"Fulfilled\": 20",
                           "Required number for the result \"FULFILLED at least with the minimum "
                           "number of credits\": 15",
                           "Required number for the result \"Fulfilled for the repetition\": 10",
                           "=================================================",
                           "Result: \"FULFILLED at least with the minimum number of credits\"",
                           "",
                           "Compulsory courses not completed before this year/semester",
                           "----------------------------------------------------------",
                           "FAILED: C2 Physics",
                           "FAILED: C2 Physics",
                           "=================================================",
                           "Result: \"NOT FULFILLED\"",
                           "",
                           "Credids for M+E subjects in foreign language (English)",
                           "------------------------------------------------------",
                           "   6 C1 Mathematics",
                           "   4 E1 English",
                           "Total number of credits: 10",
                           "Required number for the result \"Fulfilled\": 10",
                           "=================================================",
                           "Result: \"FULFILLED\"",
                           "",
                           "Fulfilled: C1 Mathematics 20.01.2022",
                           "FAILED: MG Group M",
                           "     5  obtained (should have 10) points",
                           "FAILED: MN Group N",
                           "     4  obtained (should have 10) points",
                           "     C2 Physics",
                           "Fulfilled: O1 Optional 1 15.06.2022",
                           "Fulfilled: year 2 completed",
                           "Fulfilled: VG Large group",
                           "     obtained points: 15 (should have at minimum = 5 maximum = 20)",
                           "FAILED: VG Large group",
                           "     too many points - obtained points: 15 (should have at minimum = "
                           "5 maximum = 12)",
                           "-------------------------------------------------",
                           "Check result: Not fulfilled",
                           "",
                       }));
    // Each note starts with the letter of its check kind. Check 12 has no English text, so the
    // English list holds one entry only. The texts stored with the J check appear neither here nor
    // in the report, which prints a title of its own.
    EXPECT_EQ(czechNotes, Lines({"XPoznámka ke kontrole", "YDovětek"}));
    EXPECT_EQ(englishNotes, Lines({"XA note to the check"}));
}

TEST_F(KindsDbTest, StateExamDatesCountOnlyFulfilledRecords)
{
    // V and W with a minimum of 10: C1 (6, 20.01.2022) and O1 (5, 15.06.2022) reach it; the failed
    // attempt at O1 of 10.06.2021 must not make the date earlier
    struct Case {
        const char* term;
        DaySerial date;
    };
    // Each of these terms holds a single check (20, 21 and 22), so the date of the set is the date
    // of that check. If the failed attempt at O1 were summed, 5 + 6 = 11 would be reached on
    // 20.01.2022 already; without it the sum is 6 and then 11 on 15.06.2022. For SZC the sums by
    // date are 6, 11, 15 and 20.
    const Case cases[] = {
        {"SZA", DaySerialOf(QDate(2022, 6, 15))},
        {"SZB", DaySerialOf(QDate(2022, 6, 15))},
        // B: 20 credits of fulfilled semesters are reached with C3 on 20.06.2023
        {"SZC", DaySerialOf(QDate(2023, 6, 20))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        // prepare() leaves the reports alone, so the loop empties them itself. After the last
        // round czech then holds only the report of SZC, which the check below the loop reads.
        czech.clear();
        english.clear();
        const CheckSetOutcome out = evaluate(c.term);
        ASSERT_FALSE(out.failure);
        EXPECT_EQ(out.result.code(), u'S');
        EXPECT_EQ(out.date, c.date);
    }
    // the report says the date the credits were reached
    EXPECT_TRUE(czech.contains(Q("Celkový počet získaných kreditů: 24 20.06.2023")))
        << czech.join(u'\n').toStdString();
}

TEST_F(KindsDbTest, LargeGroupsWithoutAttributesOrLimits)
{
    // Term 4 holds checks 23, 24 and 25. VN has no row in patrib, while VG has attributes but its
    // check gives no points at all, so the two warnings have different causes.
    const CheckSetOutcome out = evaluate("4");
    ASSERT_FALSE(out.failure);
    // "V" passes without attributes; "W" finds no members and fails, counted as the repetition
    EXPECT_EQ(out.result.code(), u'O');
    // The first three lines are the heading between its two rules and are left out. W gets 0
    // points for a minimum of 10 and fails, but the -999 stored with check 24 lowers this to the
    // result for repetition, which then becomes the result of the set.
    EXPECT_EQ(czech.mid(3), Lines({
                                "!!! V kontrole \"VG\" nejsou zadány body pro splnění",
                                "!!! Velká skupina \"VN\" nemá žádné atributy",
                                "VN- skupina nemá žádné atributy!!!",
                                "NESPLNĚNO: VN Bez atributů",
                                "     málo bodů - získáné body: 0 (má mít: minimum = 10)",
                                "-------------------------------------------------",
                                "Výsledek kontroly: Splnil pro opakování",
                                "",
                            }));
}

// ---------------------------------------------------------------------------------------------

TEST_F(KindsDbTest, CreditsRegisteredUpToTheYearOfAWinterTerm)
{
    // at "3Z" the credits registered in years 1 to 3 (39) count, not those of year 1 (21)
    CreditCheckInput credit;
    // The given sum of 50 misses the norm of 60 but reaches the minimum of 45, so the limit of 30
    // registered credits decides. Years 1 to 3 give 21 + 13 + 5 = 39, which is too many. With the
    // 21 of year 1 alone the limit would be kept and the result would not be N, which is what
    // makes these numbers tell the two counts apart.
    credit.term = QStringLiteral("3Z");
    credit.sum = 50;
    credit.norm = 60;
    credit.minimum = 45;
    credit.maxForMinimum = 30;
    credit.creditStudy = true;
    QStringList cz;
    QStringList en;
    const KindOutcome out = CheckCredits(session(), credit, 900, QStringLiteral("KP"), std::nullopt,
                                         0, 1, {}, ReportPair{&cz, &en});
    ASSERT_FALSE(out.failure);
    EXPECT_EQ(out.result.code(), u'N');
    EXPECT_TRUE(cz.contains(Q("     zapsáno 39, pro \"SPLNIL s alespoň minimálním počtem kreditů\" "
                              "lze zapsat max. 30")))
        << cz.join(u'\n').toStdString();

    // a sum below 0 is counted over the whole study, with the date the norm was reached
    credit.term = QStringLiteral("ABS");
    // The negative sum asks for the count to be made from the records: 24 in total, with the norm
    // of 20 reached by C3 as 6 + 5 + 4 + 5. The text lists are emptied before the second call
    // because the test reads the first line of the new report.
    credit.sum = -1;
    credit.norm = 20;
    cz.clear();
    en.clear();
    const KindOutcome counted = CheckCredits(session(), credit, 900, QStringLiteral("KP"),
                                             std::nullopt, 0, 1, {}, ReportPair{&cz, &en});
    EXPECT_EQ(counted.result.code(), u'S');
    EXPECT_EQ(cz.first(), Q("Celkový počet získaných kreditů: 24 20.06.2023"));
}

TEST_F(KindsDbTest, SubjectPointsOfTheStudy)
{
    struct Case {
        // Holds either one of the two constants for achieved and registered points or an academic
        // year such as 2022. Both meanings share one int parameter of SumSubjectPoints().
        int type;
        QDateTime cutOff;
        int sum;
        QStringList lines;
    };
    // Midnight at the start of 31.12.2022 lies after C1 and O1 were passed and before E1 on
    // 15.01.2023, so the achieved points stop at 6 + 5 = 11.
    const QDateTime cutOff(QDate(2022, 12, 31), QTime(0, 0));
    // Registered points add up every attempt, so C2 and O1 each show 10 for two records of 5. For
    // 2022 the 11 points passed earlier and the 13 of that year give 24. For 2023 the failed C2 of
    // that year adds 5 to the 24 passed before it, while its failed attempt of 2021 does not
    // count, hence 29.
    const Case cases[] = {
        {kAchievedSubjectPoints,
         {},
         24,
         QStringList{
             SubjectPointsLine(QStringLiteral("C1"), 6), SubjectPointsLine(QStringLiteral("C3"), 5),
             SubjectPointsLine(QStringLiteral("E1"), 4), SubjectPointsLine(QStringLiteral("O1"), 5),
             SubjectPointsLine(QStringLiteral("O2"), 4)}},
        {kAchievedSubjectPoints, cutOff, 11,
         QStringList{SubjectPointsLine(QStringLiteral("C1"), 6),
                     SubjectPointsLine(QStringLiteral("O1"), 5)}},
        // registered: every record, whatever the cut-off
        {kRegisteredSubjectPoints, cutOff, 39,
         QStringList{SubjectPointsLine(QStringLiteral("C1"), 6),
                     SubjectPointsLine(QStringLiteral("C2"), 10),
                     SubjectPointsLine(QStringLiteral("C3"), 5),
                     SubjectPointsLine(QStringLiteral("E1"), 4),
                     SubjectPointsLine(QStringLiteral("O1"), 10),
                     SubjectPointsLine(QStringLiteral("O2"), 4)}},
        // the year 2022: what was passed before it, everything of 2022 itself
        {2022,
         {},
         24,
         QStringList{
             SubjectPointsLine(QStringLiteral("C1"), 6), SubjectPointsLine(QStringLiteral("C3"), 5),
             SubjectPointsLine(QStringLiteral("E1"), 4), SubjectPointsLine(QStringLiteral("O1"), 5),
             SubjectPointsLine(QStringLiteral("O2"), 4)}},
        {2023,
         {},
         29,
         QStringList{
             SubjectPointsLine(QStringLiteral("C1"), 6), SubjectPointsLine(QStringLiteral("C2"), 5),
             SubjectPointsLine(QStringLiteral("C3"), 5), SubjectPointsLine(QStringLiteral("E1"), 4),
             SubjectPointsLine(QStringLiteral("O1"), 5),
             SubjectPointsLine(QStringLiteral("O2"), 4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const auto got = SumSubjectPoints(session(), 1, c.type, 900, c.cutOff, 0, false);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->sum, c.sum);
        // The order in which the lines arrive is not part of what is tested, so a sorted copy is
        // compared and the expected lists are written in the order of the subject codes.
        QStringList sorted = got->lines;
        sorted.sort();
        EXPECT_EQ(sorted, c.lines);
        // The last argument of the call above is false, so no date is worked out and the optional
        // has to stay empty.
        EXPECT_FALSE(got->date);
    }
    // With the last argument true, the sum before it is the one whose date is wanted. 11 is met
    // exactly by C1 and O1, which shows that reaching the limit is enough and it need not be
    // exceeded.
    const auto dated = SumSubjectPoints(session(), 1, kAchievedSubjectPoints, 900, {}, 11, true);
    ASSERT_TRUE(dated);
    EXPECT_EQ(dated->date, DaySerialOf(QDate(2022, 6, 15)));
    // The study achieved 24 points, so 99 is out of reach. The date stays empty instead of falling
    // back to the last record.
    const auto never = SumSubjectPoints(session(), 1, kAchievedSubjectPoints, 900, {}, 99, true);
    EXPECT_FALSE(never->date);
    // With 0 as the second argument nothing is summed, although the study has records. The result
    // is present with a sum of 0 and no lines, which differs from a failed read.
    const auto nothing = SumSubjectPoints(session(), 0, kAchievedSubjectPoints, 900, {}, 0, true);
    EXPECT_EQ(nothing->sum, 0);
    EXPECT_TRUE(nothing->lines.isEmpty());
}

TEST_F(KindsDbTest, PercentageOfOptionalCreditsFromItsSources)
{
    struct Case {
        const char* installation;
        std::optional<double> check;
        const char* plan;
        double faculty;
        double value;
        bool missing;
    };
    // The sources are asked in order: the check, the plan, the faculty. With 55000 a 0 is passed
    // over like an empty value, so KP0 gives the faculty's 25. With 22000 the 0 of the check or of
    // KP0 is final. If no source has a value, the answer is 100 with missing set. The plan NENI
    // does not exist in the fixture and counts as one without a percentage.
    const Case cases[] = {
        {"55000", 12.0, "KP15", 25, 12, false},
        {"55000", std::nullopt, "KP15", 25, 15, false},
        {"55000", 0.0, "KP", 25, 25, false},  // 0 is no percentage here
        {"55000", std::nullopt, "KP0", 25, 25, false},
        {"55000", std::nullopt, "KP", 0, 100, true},
        {"22000", 0.0, "KP15", 25, 0, false},  // only there an explicit 0 % means 0
        {"22000", std::nullopt, "KP0", 25, 0, false},
        // an empty percentage is no 0: the next source is asked
        {"22000", std::nullopt, "KP", 25, 25, false},
        {"22000", std::nullopt, "NENI", 30, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.installation) + " " + c.plan);
        // This overwrites the global that the fixture set. Each row sets its own value, so the
        // rows do not depend on their order.
        lumo::InstallationCode = Q(c.installation);
        const auto got = OptionalCreditsPercent(session(), c.check, Q(c.plan), c.faculty);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->value, c.value);
        EXPECT_EQ(got->missing, c.missing);
    }
}

TEST_F(KindsDbTest, CompulsorySubjectsOfEarlierParts)
{
    struct Case {
        const char* term;
        // An empty optional is not equal to one holding false, so the comparison below also fails
        // when no answer could be read, even in the rows that expect false.
        std::optional<bool> asks;
        // The number of lines expected for C2, or -1 for a term where the report has to stay
        // empty. -1 is kept apart from 0, which would still allow other lines in the report.
        int failedLines;
    };
    // C2 was failed in the summer of year 1 and in the winter of year 3, and each failed record
    // gives a line of its own. Term 3 covers both, 3Z ends before the winter of year 3 and sees
    // one, and so does term 2. The plan has rows for year 3 only, hence the false for 2 and ABS.
    const Case cases[] = {
        {"3", true, 2},   // up to the winter of year 3, which the plan asks for too
        {"3Z", true, 1},  // up to the end of year 2
        {"2", false, 1},  // the plan does not ask, the subjects are still listed when asked
        {"ABS", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        EXPECT_EQ(PlanChecksEarlierCompulsory(session(), QStringLiteral("KP"), Q(c.term)), c.asks);
        QStringList cz;
        QStringList en;
        const KindOutcome out =
            CheckEarlierCompulsory(session(), 2023, QStringLiteral("KP"), ReportPair{&cz, &en}, 900,
                                   Q(c.term), SplnilText);
        ASSERT_FALSE(out.failure);
        // This stands before the branch on purpose: the term ABS also has to end with N, although
        // it writes no line to the report.
        EXPECT_EQ(out.result.code(), u'N');
        if (c.failedLines < 0) {
            EXPECT_TRUE(cz.isEmpty());
            continue;
        }
        EXPECT_EQ(cz.count(Q("NESPLNĚNO: C2 Fyzika")), c.failedLines);
    }
}

TEST_F(KindsDbTest, ForeignLanguageCreditsUpToTheCutOff)
{
    QStringList cz;
    QStringList en;
    // C1 with 6 credits was passed on 20.01.2022, E1 with 4 only on 15.01.2023. The cut-off leaves
    // E1 out, so the sum is 6 of the 10 required, while the same check without a cut-off just
    // reaches 10 in EveryKindOnOneStudy.
    const KindOutcome out = CheckForeignLanguageCredits(
        session(), 2023, QStringLiteral("KP"), QDateTime(QDate(2022, 12, 31), QTime(0, 0)),
        ReportPair{&cz, &en}, 10, 900, QStringLiteral("ENG"), SplnilText);
    ASSERT_FALSE(out.failure);
    EXPECT_EQ(out.result.code(), u'N');
    // The first two lines are the title and its rule. The next three show that C1 is the only
    // subject listed and that the sum follows it directly, with no line for E1.
    EXPECT_EQ(cz.mid(2, 3), Lines({"   6 C1 Matematika", "Celkový počet získaných kreditů: 6",
                                   "Požadovaný počet pro \"Splnil/a\": 10"}));
}

// ---------------------------------------------------------------------------------------------

TEST_F(KindsDbTest, FailedReadsEndTheCheckSetWithAFailure)
{
    struct Case {
        const char* table;
        const char* term;
        const char* failure;
    };
    // Each term is chosen so that its checks really read the table taken away. SZA and SZB reach
    // patrib through V and W. Terms 5 and SZC hold the same check 22, yet fail at different reads:
    // the question about earlier compulsory subjects and the sum of the points. In term 3 the
    // first check on a small group is the one on MG, so the message names it.
    const Case cases[] = {
        {"patrib", "SZA", "Chyba dotazu na atributy předmětu VG"},
        {"patrib", "SZB", "Chyba dotazu na atributy předmětu VG"},
        {"tv_kredity", "5", "Chyba při hledání kontroly povinných předmětů."},
        {"zkous", "SZC", "Body (kredity) studia se nepodařilo sečíst"},
        {"pskup", "3", "Chyba při vyhodnocení skupiny MG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // the fulfilled records are read first, as the driver has them
        prepare(c.term);
        czech.clear();
        db->exec(std::string("REVOKE SELECT ON stdowner.") + c.table + " FROM lumo_users");
        const CheckSetOutcome out = run();
        // The right is given back before any assertion, because a failing ASSERT leaves the test
        // at once. The table would then stay unreadable, and later evaluations would fail for a
        // reason of their own.
        db->exec(std::string("GRANT SELECT ON stdowner.") + c.table + " TO lumo_users");
        ASSERT_TRUE(out.failure);
        // The exact text is compared, as it shows which read ended the set; a failure from another
        // read would pass a mere test for its presence.
        EXPECT_EQ(out.failure->czech, Q(c.failure));
        EXPECT_FALSE(czech.contains(Q("Výsledek kontroly: Splnil")));
    }
}

TEST_F(KindsDbTest, FacultyWithoutParametersIsAFailure)
{
    // This undoes the parameters that SetUp() installed, before the evaluation begins. Term SZC is
    // enough, because its only check counts credits and the faculty of the study has no parameters
    // left to count them by.
    lumo::ResetFacultyParams();
    const CheckSetOutcome out = evaluate("SZC");
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.failure->czech, Q("Nejsou načteny parametry fakulty 11310"));
}

}  // namespace
