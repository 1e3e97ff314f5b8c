// The check definitions in the study database: a classic plan with a sub-plan and a plan it points
// to, a new-model plan at its year, whole-study and state-exam terms, golden line lists; a read that
// fails is a failure of the check set, never a pass; plans that point to each other end; the
// driver's plan loaders and the state-exam lists on a small plan.

#include "engine/checks/CheckDefinitions.h"
#include "engine/checks/CheckSet.h"
#include "engine/checks/PlanLoaders.h"
#include "engine/checks/StateExamLists.h"
#include "engine/groups/GroupLimit.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include "foundation/catalog/_Num.h"
#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "platform/db/OraSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace lumo::engine;
using lumo::test::DbSuite;
using lumo::test::DbTest;

namespace {

// Loads check definitions, plan lists and state-exam lists from one seeded set of small plans and
// compares them with exact expected lines. The loaders turn rows into definition lines, the
// expansion replaces a pointer line by the checks of the plan it names, and EvaluateCheckSet runs
// a handler for each line and writes the Czech and English report. Each test connects anew and
// sets the installation globals first, while the rows are shared by the suite. Read failures are
// produced by revoking a table right, which must surface as a failure and not as an empty result.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

constexpr const char* kLogin = "checks_tester";
constexpr const char* kPassword = "checks-tester-pw";

// KLAS: a classic plan with the sub-plan KSUB (its checks depend on the diploma field) and a
// pointer to KDAL. CYK1 and CYK2 point to each other. NOVY and NOVY2: plans of the new model.
// PRAZDNY: a plan without checks. SZPL: a classic plan with state-exam checks.
constexpr const char* kFixture = R"SQL(
SET ROLE stdowner;
INSERT INTO fak (kod, nazev) VALUES ('11310', 'Fakulta');
INSERT INTO params (patag, pakredityzasem) VALUES ('11310', 30);
INSERT INTO fdoparam (fid, fakulta, druh, delka) VALUES ('B1', '11310', 'B', 31);
INSERT INTO studium (sident, soident, sfak, sfid, sdruh) VALUES (500, 1, '11310', 'B1', 'B');

INSERT INTO tabnum (ttabjmeno, ttabnazev, ttypnum, tfrelec) VALUES
  ('SPLNIL', 'Výsledek kontroly', 'I', '0'), ('KTERMIN', 'Termíny kontrol', 'i', '0');
INSERT INTO splnil (kod, nazev, anazev) VALUES ('S', 'SPLNIL', 'FULFILLED'), ('N', 'NESPLNIL', 'NOT FULFILLED');
INSERT INTO ktermin (kod, nazev, anazev) VALUES ('3', '3. ročník', '3rd year');

INSERT INTO plany (kod, nazev, oborsims, szvzdy, tarvo, fakulta, bezzamenn) VALUES
  ('KLAS', 'Klasický', NULL, NULL, NULL, '11310', NULL),
  ('KSUB', 'Podplán', 'OB1', 'T', NULL, '11310', 'T'),
  ('KSUB2', 'Podplán 2', 'OB2', NULL, NULL, '11310', NULL),
  ('KDAL', 'Další', NULL, NULL, NULL, '11310', NULL),
  ('CYK1', 'Cyklus 1', NULL, NULL, NULL, '11310', NULL),
  ('CYK2', 'Cyklus 2', NULL, NULL, NULL, '11310', NULL),
  ('PRAZDNY', 'Bez kontrol', NULL, NULL, NULL, '11310', NULL),
  ('SZPL', 'Státnice', NULL, NULL, NULL, '11310', NULL),
  ('NOVY', 'Nový', NULL, NULL, 'T', '11310', NULL),
  ('NOVY2', 'Nový 2', NULL, NULL, 'T', '11310', NULL);

INSERT INTO kontroly (id, typ, povinn, plankod, podplan, hodn1, hodn2, hodn3, hodn4, hodn5, pozn, apozn) VALUES
  (1, 'B', NULL, NULL, NULL, '60', '45', '30', NULL, NULL, NULL, NULL),
  (2, 'M', 'A', NULL, NULL, NULL, NULL, '-999', NULL, NULL, NULL, NULL),
  (3, 'N', 'B', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (4, 'X', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'Poznámka k ročníku', 'A note'),
  (5, NULL, NULL, 'KSUB', 'T', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (6, NULL, NULL, 'KDAL', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (7, 'M', 'C', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (8, 'M', 'D', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (9, 'B', NULL, NULL, NULL, '30', NULL, NULL, NULL, NULL, NULL, NULL),
  (10, 'L', 'E', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (11, NULL, NULL, 'CYK2', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (12, NULL, NULL, 'CYK1', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (13, 'M', 'F', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (14, NULL, NULL, 'KSUB2', 'T', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (15, 'N', 'SZ1', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (16, NULL, NULL, 'KDAL', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO plkontr (lkod, kid, termin, diplomni) VALUES
  ('KLAS', 1, '3', NULL), ('KLAS', 2, '3', NULL), ('KLAS', 3, '3Z', NULL), ('KLAS', 4, 'VZDY', NULL),
  ('KLAS', 5, '3', NULL), ('KLAS', 6, '3', NULL), ('KLAS', 9, '4', NULL), ('KLAS', 10, 'VZDY', NULL),
  ('KLAS', 13, 'ABS', NULL), ('KLAS', 14, '3', NULL),
  ('KSUB', 2, '3', NULL), ('KSUB', 7, '3', 'D'), ('KSUB', 8, '3', 'N'),
  ('KDAL', 3, '3', NULL), ('KDAL', 15, 'SZB', NULL),
  ('CYK1', 11, '3', NULL), ('CYK1', 2, '3', NULL), ('CYK2', 12, '3', NULL), ('CYK2', 3, '3', NULL),
  ('SZPL', 15, 'SZA', NULL), ('SZPL', 16, '3', NULL), ('SZPL', 2, '3', NULL);
INSERT INTO povinnsz (plan, povinn, termkontr) VALUES
  ('SZPL', 'SZ1', 'SZA'), ('SZPL', 'SZ2', 'SZ'), ('SZPL', 'SZ2', 'SZB'), ('SZPL', 'SKUPSZ', 'SZC'),
  ('SZPL', 'NENI', 'SZA');

INSERT INTO povinn (povinn, vplatiod, vplatido, pnazev, vtyp, pskupina, pfakulta, patrpridbody) VALUES
  ('A', '2000', '9999', 'Předmět A', 'P', NULL, '11310', '1'),
  ('B', '2000', '9999', 'Předmět B', 'P', NULL, '11310', '2'),
  ('E', '2000', '9999', 'Předmět E', 'P', NULL, '11310', '1'),
  ('STARY', '2000', '2010', 'Starý', 'P', NULL, '11310', '1'),
  ('SZ1', '2000', '9999', 'Státnice 1', 'D', NULL, '11310', NULL),
  ('SZ2', '2000', '9999', 'Státnice 2', 'D', NULL, '22000', NULL),
  ('SZ3', '2000', '9999', 'Státnice 3', 'D', NULL, '11310', NULL),
  ('SZ4', '2000', '9999', 'Státnice 4', 'D', NULL, '22000', NULL),
  ('SKUPSZ', '2000', '9999', 'Skupina SZ', 'D', 'M', '11310', NULL),
  ('SZX', '2000', '9999', 'Státnice X', 'D', NULL, '11310', NULL),
  ('SZY', '2000', '9999', 'Státnice Y', 'D', NULL, '11310', NULL);
INSERT INTO pskup (povinn, psmarx, pspovinn, psbody, psod, psdo) VALUES
  ('SKUPSZ', 1, 'SZX', 1, '2000', '9999'), ('SKUPSZ', 2, 'SZY', 1, '2000', '9999');
INSERT INTO preq (povinn, reqpovinn, reqtyp, reqod, reqdo, reqproco, reqplan) VALUES
  ('SZ1', 'RQ1', 'P', '2000', '9999', NULL, '*'),
  ('SZ3', 'RQ2', 'P', '2000', '9999', 'P', 'NOVY'),
  ('SZ1', 'RQ3', 'P', '2000', '9999', NULL, 'JINY'),
  ('SZ1', 'RQ4', 'K', '2000', '9999', NULL, '*'),
  ('SZ1', 'RQ5', 'P', '2000', '2010', NULL, '*'),
  ('SZ1', 'RQ6', 'P', '2000', '9999', 'Z', '*');

INSERT INTO tv_plan (id, nazev, skr_od, skr_do) VALUES (10, 'Nový plán', 2020, NULL), (11, 'Nový plán 2', NULL, NULL);
INSERT INTO tv_plan2plany (tv_plan_id, plany_kod, poradi) VALUES (10, 'NOVY', 1), (11, 'NOVY2', 1);
INSERT INTO tv_skupina (id, plan_id, nazev, typ, typ_bloku, rocnik, cislo, opakovanejednou) VALUES
  (20, 10, 'Povinné', 'P', 'A', '3', 2, 'T'),
  (21, 10, 'Povinně volitelné', 'PV', 'B', '3', 1, NULL),
  (22, 10, 'Volitelné', 'V', 'C', '3', 3, NULL);
INSERT INTO tv_povinn (id, skupina_cislo, povinn, poradi) VALUES
  (1, 20, 'A', 1), (2, 20, 'E', 2), (3, 21, 'B', 1), (4, 20, 'SZ1', 3);
INSERT INTO preq (povinn, reqpovinn, reqtyp, reqod, reqdo) VALUES ('E', 'A', 'Z', '2000', '9999');
INSERT INTO tv_kredity (id, tv_plan_id, plany_kod, rocnik, semestr, kreditynorm, kreditymin, procentovolitelnych, kreditypodm, szz_povinn, jazyk_kod) VALUES
  (1, 10, NULL, 3, 1, 30, 20, 10, 25, NULL, NULL),
  (2, 10, NULL, 3, NULL, 60, 45, 20, 50, NULL, NULL),
  (3, NULL, 'NOVY', NULL, NULL, 120, NULL, NULL, NULL, 'SZ1', NULL),
  (4, 10, NULL, NULL, NULL, 10, NULL, NULL, NULL, NULL, 'ENG');
INSERT INTO tv_szz (id, tv_plan_id, plany_kod, povinn, kont, posledni, tv_skupina_id, fakultni) VALUES
  (1, 10, NULL, 'SZ1', 1, NULL, NULL, NULL),
  (2, 10, NULL, 'SZ2', 2, 'T', 21, 'T'),
  (3, NULL, 'NOVY', 'SZ3', 1, NULL, NULL, NULL),
  (4, 10, NULL, 'SZ4', NULL, NULL, NULL, NULL);
INSERT INTO szskup (id, nazev, min, plan) VALUES (7, 'Skupina 7', 1, 'NOVY2'), (8, 'Skupina 8', 1, 'NOVY2');
INSERT INTO szpskup (id, obalka, povinn, plan, jepovinna) VALUES
  (1, 7, 'G1', 'NOVY2', 1), (2, 7, 'G2', 'NOVY2', 0), (3, 8, 'G3', 'NOVY2', 1);
RESET ROLE
)SQL";

// A definition line as the loaders write it.
QString Line(const char* typ, const char* povinn, const char* planKod = "",
             std::initializer_list<const char*> values = {}, const char* pozn = "",
             const char* apozn = "")
{
    // Builds the expected text through the same toLine() as FakeCheckSource's Def, so tests name
    // fields and need not know column positions.
    CheckDefLine d;
    d.typ = Q(typ);
    d.povinn = Q(povinn);
    d.planKod = Q(planKod);
    // Values go by position, so {"", "", "-999"} fills only hodn3. There are five targets and no
    // bounds check: a list may hold at most five values.
    QString* fields[] = {&d.hodn1, &d.hodn2, &d.hodn3, &d.hodn4, &d.hodn5};
    int i = 0;
    for (const char* v : values)
        *fields[i++] = Q(v);
    d.pozn = Q(pozn);
    d.apozn = Q(apozn);
    return d.toLine();
}

// Database rights taken away for one test and given back at its end.
class RevokedSelect {
public:
    // The right is taken from the group lumo_users, through which the test login reads; the
    // statement runs on db, not on the session under test.
    RevokedSelect(lumo::test::TestDb& db, std::string table) : db_(db), table_(std::move(table))
    {
        db_.exec("REVOKE SELECT ON stdowner." + table_ + " FROM lumo_users");
    }
    // Being in the destructor, the grant also runs when a failed ASSERT leaves the test early;
    // otherwise later tests could not read the table.
    ~RevokedSelect() { db_.exec("GRANT SELECT ON stdowner." + table_ + " TO lumo_users"); }
    // A copy would give the right back when it is destroyed, while the original still counts on it
    // being revoked.
    RevokedSelect(const RevokedSelect&) = delete;
    RevokedSelect& operator=(const RevokedSelect&) = delete;

private:
    // Held by reference, so the database object has to outlive the revocation.
    lumo::test::TestDb& db_;
    std::string table_;
};

// One check set of study 500 in the academic year 2023 against the database.
struct CheckSetRun {
    // Sets the checked plan and the student's own plan to the same code, so a run is always that
    // of the main plan.
    CheckSetRun(const char* plan, const char* term)
    {
        in.studyId = 500;
        in.ownPlan = in.plan = Q(plan);
        in.term = Q(term);
        in.academicYear = 2023;
    }
    // The lists member refers to the string lists of this very object; a copy's lists would still
    // point into the original.
    CheckSetRun(const CheckSetRun&) = delete;
    CheckSetRun& operator=(const CheckSetRun&) = delete;

    CheckSetOutcome evaluate(ora::TOraSession& session, const KindTable& kinds)
    {
        // The source lives only for this call, while the results stay in the members, where the
        // test reads them afterwards.
        PgCheckSetSource source(session);
        return EvaluateCheckSet(source, kinds, nullptr, in, lists);
    }

    // Declared before lists, which binds to them; fill one beforehand to give the run its input,
    // as with fulfilled.
    QStringList fulfilled, work, compulsory, elective, compulsoryOnly;
    QList<StateExamSubject> stateExam;
    QStringList czech, english, czechNotes, englishNotes;
    // Bound by position: the order here has to follow the members of CheckSetLists, and since
    // several share a type, swapping two would still compile.
    CheckSetLists lists{fulfilled, work,  compulsory, elective,   compulsoryOnly,
                        stateExam, czech, english,    czechNotes, englishNotes};
    CheckSetInput in;
};

class CheckDefinitionsDbTest : public DbTest<CheckDefinitionsDbTest> {
public:
    static constexpr DbSuite kSuite{"engine_checks", kLogin, kPassword};

    // Hides the base's static method, so that one is called explicitly; it has to run first
    // because db is used right after it.
    static void SetUpTestSuite()
    {
        DbTest::SetUpTestSuite();
        db->exec(kFixture);
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Process-wide globals, set again before each test so that values left by another suite in
        // the same program cannot change the results.
        lumo::InstallationCode = QStringLiteral("55000");
        lumo::MultiFaculty = false;
        connect();
        // Needs the connection made just above. A fatal failure in SetUp makes googletest skip the
        // test body, so no test runs without the catalogue.
        ASSERT_TRUE(lumo::LoadCodeListCatalogue(QStringLiteral("TFRELEC")));
    }
    void TearDown() override
    {
        // Closes the application's session before the base class tears down its part.
        lumo::CloseSession();
        DbTest::TearDown();
    }

    ora::TOraSession& session() { return conn->DB; }

    // Takes the request by value, so filling in the default year 2023 does not alter the caller's
    // copy.
    DefinitionsLoad load(DefinitionRequest r, QStringList& lines)
    {
        if (r.yearText.isEmpty())
            r.yearText = QStringLiteral("2023");
        return LoadCheckDefinitions(session(), r, lines);
    }
    // Leaves the remaining fields at their defaults; tests switch on the new model, relief or the
    // driver's plan list themselves.
    static DefinitionRequest Request(const char* plan, const char* term)
    {
        DefinitionRequest r;
        r.plan = Q(plan);
        r.term = Q(term);
        return r;
    }
};

// ---------------------------------------------------------------------------------------------
// The classic model

TEST_F(CheckDefinitionsDbTest, ClassicPlanWithASubPlanAndAPointer)
{
    // The same order LoadSubPlans gives for KLAS: sub-plans first, the plan itself last.
    const QStringList planList{QStringLiteral("KSUB"), QStringLiteral("KSUB2"),
                               QStringLiteral("KLAS")};
    DefinitionRequest own = Request("KLAS", "3");
    // Only the address is stored, so the list must live as long as the request is used.
    own.planList = &planList;
    // A line already in the list shows that loading appends and does not replace.
    QStringList lines{QStringLiteral("kept")};
    ASSERT_EQ(load(own, lines), DefinitionsLoad::Found);
    // ordered by TYP, POVINN; the term's checks, those of every term, the pointers; the pointers
    // to the driver's own plans are left to the driver
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("kept"),
                         Line("B", "", "", {"60", "45", "30"}),
                         Line("L", "E"),
                         Line("M", "A", "", {"", "", "-999"}),
                         Line("X", "", "", {}, "Poznámka k ročníku", "A note"),
                         Line("", "", "KDAL"),
                     }));

    // the sub-plan under its field: the checks for the student's diploma field, for the others
    // or for all
    struct Case {
        const char* diplomaField;
        QStringList expected;
    };
    // KSUB belongs to field OB1. A student of OB1 gets check 7, marked D, a student of another
    // field gets check 8, marked N, and one without a field gets neither; check 2 carries no mark
    // and applies to the three of them.
    const Case cases[] = {
        {"OB1", {Line("M", "A", "", {"", "", "-999"}), Line("M", "C")}},
        {"OB2", {Line("M", "A", "", {"", "", "-999"}), Line("M", "D")}},
        {"", {Line("M", "A", "", {"", "", "-999"})}},
    };
    for (const Case& c : cases) {
        DefinitionRequest sub = Request("KSUB", "3");
        sub.oborSims = QStringLiteral("OB1");
        sub.diplomaField = Q(c.diplomaField);
        sub.planList = &planList;
        QStringList subLines;
        ASSERT_EQ(load(sub, subLines), DefinitionsLoad::Found);
        EXPECT_EQ(subLines, c.expected) << c.diplomaField;
    }

    // the pointer expands into the pointed plan's checks of the term
    PgCheckDefinitionSource source(session());
    // Works on the list loaded above, so "kept" and the four KLAS checks stay in front of what is
    // pulled in.
    const ExpansionOutcome out =
        ExpandCheckDefinitions(source, QStringLiteral("KLAS"), QStringLiteral("3"), lines, false);
    EXPECT_TRUE(out.pulledIn);
    // Still six lines: the pointer to KDAL is gone and KDAL's one check of term 3, N for B, has
    // come in. KDAL's other check belongs to SZB and is not taken.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(CheckDefLine::fromLine(lines.last()).povinn, QStringLiteral("B"));
    // The plus sign in the state column marks the line as brought in by the expansion.
    EXPECT_EQ(CheckDefColumns::State(lines.last()), u'+');
}

TEST_F(CheckDefinitionsDbTest, ClassicTermsPointsOnlyReliefAndEveryCheck)
{
    QStringList points;
    // 4BODY takes just the points check of term 4, without the VZDY rows. The pointers come along
    // although they are filed under term 3, and with no planList those to the sub-plans are kept
    // too.
    ASSERT_EQ(load(Request("KLAS", "4BODY"), points), DefinitionsLoad::Found);
    EXPECT_EQ(points, (QStringList{Line("B", "", "", {"30"}), Line("", "", "KSUB"),
                                   Line("", "", "KDAL"), Line("", "", "KSUB2")}));

    QStringList abs;
    ASSERT_EQ(load(Request("KLAS", "ABS"), abs), DefinitionsLoad::Found);
    // Only the first three lines are compared: the ABS check M for F between the two VZDY checks,
    // in order of type.
    EXPECT_EQ(abs.mid(0, 3), (QStringList{Line("L", "E"), Line("M", "F"),
                                          Line("X", "", "", {}, "Poznámka k ročníku", "A note")}));

    DefinitionRequest relief = Request("KLAS", "1");
    relief.relief = true;
    QStringList first;
    ASSERT_EQ(load(relief, first), DefinitionsLoad::Found);
    // With relief, term 1 does not read KLAS's rows: not even its VZDY checks appear, only one
    // made-up points line asking for 1 credit.
    EXPECT_EQ(first, QStringList{Line("B", "", "", {"1"}, "0. ročník")});
    relief.term = QStringLiteral("4Z");  // checked against the checks of "3Z"
    QStringList back;
    ASSERT_EQ(load(relief, back), DefinitionsLoad::Found);
    // L for E is a VZDY check and so comes along here as well; N for B is filed under 3Z and shows
    // which term was really read.
    EXPECT_EQ(back.first(), Line("L", "E"));
    EXPECT_TRUE(back.contains(Line("N", "B")));

    QStringList all;
    ASSERT_EQ(load(Request("KLAS", "@PREDM"), all), DefinitionsLoad::Found);
    // One line for each of the ten plkontr rows of KLAS, whatever their term, pointers included.
    EXPECT_EQ(all.size(), 10);

    QStringList none{QStringLiteral("kept")};
    // A plan without checks answers None, which differs from Failed, and leaves the caller's list
    // as it was.
    EXPECT_EQ(load(Request("PRAZDNY", "3"), none), DefinitionsLoad::None);
    EXPECT_EQ(none, QStringList{QStringLiteral("kept")});
}

// ---------------------------------------------------------------------------------------------
// The new model

TEST_F(CheckDefinitionsDbTest, NewModelPlanAtItsTerms)
{
    struct Case {
        const char* plan;
        const char* term;
        DefinitionsLoad load;
        QStringList expected;
    };
    // At SZA the parts with kont 1 count, SZ1 and SZ3. Of their prerequisites only RQ1 and RQ2
    // remain: RQ3 belongs to another plan, RQ4 has another type, RQ5 ended in 2010 and RQ6 is
    // marked Z. The 120 credits come from the tv_kredity row for SZ1. For NOVY2 at ABS the
    // compulsory G1 and G3 are listed, the optional G2 is not, and the groups follow as their
    // negated ids.
    const Case cases[] = {
        {"NOVY", "3Z", DefinitionsLoad::Found, {Line("B", "", "", {"30", "20", "", "10", "25"})}},
        // a row without a semester counts as the summer semester
        {"NOVY", "3", DefinitionsLoad::Found, {Line("B", "", "", {"60", "45", "", "20", "50"})}},
        // SZ2 is a part bound to the plan's faculty, and its subject is another faculty's
        {"NOVY",
         "ABS",
         DefinitionsLoad::Found,
         {Line("N", "SZ1"), Line("N", "SZ3"), Line("N", "SZ4")}},
        {"NOVY2",
         "ABS",
         DefinitionsLoad::Found,
         {Line("N", "G1"), Line("N", "G3"), Line("N", "-7"), Line("N", "-8")}},
        {"NOVY", "XYZ", DefinitionsLoad::None, {}},
        // the groups of the parts checked at the term, the parts' prerequisites, their credits
        {"NOVY",
         "SZA",
         DefinitionsLoad::Found,
         {Line("N", "21"), Line("P", "20"), Line("N", "RQ1"), Line("N", "RQ2"),
          Line("B", "", "", {"120"})}},
        {"NOVY", "SZB", DefinitionsLoad::Found, {Line("N", "21")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.plan) + " " + c.term);
        DefinitionRequest r = Request(c.plan, c.term);
        // The loader goes by this flag and does not look up the plan's model itself, so it has to
        // be set for a new-model plan.
        r.newModel = true;
        QStringList lines;
        // Not fatal, so the lines are compared as well when the outcome differs; for None they
        // have to be empty.
        EXPECT_EQ(load(r, lines), c.load);
        EXPECT_EQ(lines, c.expected);
    }
}

TEST_F(CheckDefinitionsDbTest, NewModelWholeStateExamOfAStudy)
{
    DefinitionRequest r = Request("NOVY", "SZ");
    r.newModel = true;
    // Study 500 leads to programme B1, whose length fixes the number of semesters; the 30 credits
    // a semester are the faculty's value in params, and 30 times 7 gives 210.
    r.studyIdText = QStringLiteral("500");
    QStringList lines;
    ASSERT_EQ(load(r, lines), DefinitionsLoad::Found);
    // 30 credits a semester over the 7 semesters of a standard length of 3.5 years; the groups of
    // the last part; the credits in a foreign language
    EXPECT_EQ(lines,
              (QStringList{Line("B", "", "", {"210"}), Line("N", "21"),
                           Line("J", "=4", "", {"ENG", "10"}, "Kredity z předmětů v cizím jazyce",
                                "Credits for subjects in a foreign language")}));

    // without a study only what the plan itself says
    r.studyIdText.clear();
    QStringList plain;
    // Found does not promise any lines: the outcome stays Found while the list is empty, so
    // callers have to look at both.
    ASSERT_EQ(load(r, plain), DefinitionsLoad::Found);
    EXPECT_TRUE(plain.isEmpty());
}

TEST_F(CheckDefinitionsDbTest, ModelOfAPlan)
{
    PgCheckDefinitionSource source(session());
    // The result is an optional, and an empty one equals neither true nor false, so a failed read
    // cannot pass these comparisons.
    EXPECT_EQ(source.isNewModelPlan(QStringLiteral("NOVY")), true);
    EXPECT_EQ(source.isNewModelPlan(QStringLiteral("KLAS")), false);
    // NENI has no row in plany; an unknown plan counts as classic and is not reported as a failed
    // read.
    EXPECT_EQ(source.isNewModelPlan(QStringLiteral("NENI")), false);
}

// ---------------------------------------------------------------------------------------------
// Failures and cycles

TEST_F(CheckDefinitionsDbTest, AFailingDefinitionsQueryIsAFailureNotAPass)
{
    RevokedSelect revoked(*db, "plkontr");
    QStringList lines;
    EXPECT_EQ(load(Request("KLAS", "3"), lines), DefinitionsLoad::Failed);
    // A failed load must not leave lines behind that a caller could take for the whole set.
    EXPECT_TRUE(lines.isEmpty());

    KindTable kinds;
    // This handler would report success if it were ever asked, so the outcome below cannot be
    // blamed on a check that was not met.
    kinds.add(u'M', [](KindCall&) { return KindOutcome{CheckResult::Fulfilled, {}, {}}; });
    CheckSetRun run("KLAS", "3");
    const CheckSetOutcome out = run.evaluate(session(), kinds);
    // Fatal, because the failure is dereferenced on the next line.
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.failure->czech, Q("Chyba dotazu na kontroly plánu KLAS"));
    EXPECT_NE(out.result.code(), u'S');
    // No report is started for a set that could not be read, not even its heading.
    EXPECT_TRUE(run.czech.isEmpty());
    EXPECT_FALSE(log().isEmpty());  // the database's message went to the log
}

TEST_F(CheckDefinitionsDbTest, TwoPlansPointingToEachOtherEnd)
{
    QStringList lines;
    // CYK1 gives check A and a pointer to CYK2; CYK2 gives check B and a pointer back.
    ASSERT_EQ(load(Request("CYK1", "3"), lines), DefinitionsLoad::Found);
    PgCheckDefinitionSource source(session());
    const ExpansionOutcome out =
        ExpandCheckDefinitions(source, QStringLiteral("CYK1"), QStringLiteral("3"), lines, false);
    EXPECT_FALSE(out.failure);
    // The pointer back to CYK1 is where the expansion stops. The plan is recorded and its pointer
    // dropped, and this is no failure, so the checks gathered so far still count.
    EXPECT_EQ(out.cyclePlans, QStringList{QStringLiteral("CYK1")});
    QStringList codes;
    for (const QString& l : lines)
        codes.append(CheckDefColumns::Code(l));
    EXPECT_EQ(codes, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST_F(CheckDefinitionsDbTest, OwnPlanWithoutDefinitionsThroughTheDatabase)
{
    CheckSetRun run("PRAZDNY", "3");
    // A subject line starts with the code padded to ten characters, followed by the result.
    run.fulfilled = QStringList{QStringLiteral("A         S")};
    const CheckSetOutcome out = run.evaluate(session(), KindTable());
    EXPECT_FALSE(out.failure);
    // A plan without definitions ends with a result of its own, neither fulfilled nor failed, and
    // needs no handler.
    EXPECT_EQ(out.result.code(), u'-');
    // The rule is as long as the heading: "Kontrola 3. ročník" has 18 characters, and "Check 3rd
    // year" below has 14.
    EXPECT_EQ(run.czech, (QStringList{QString(18, u'='), Q("Kontrola 3. ročník"), QString(18, u'='),
                                      Q("Neexistuje kontrola plnění povinností"), QString()}));
    EXPECT_EQ(run.english, (QStringList{QString(14, u'='), Q("Check 3rd year"), QString(14, u'='),
                                        Q("Check of requirements missing"), QString()}));
    // The work list takes over the fulfilled subjects even though no check ran.
    EXPECT_EQ(run.work, run.fulfilled);
}

TEST_F(CheckDefinitionsDbTest, CheckSetOfAClassicPlanThroughTheDatabase)
{
    KindTable kinds;
    std::vector<QString> calls;
    // One handler serves the five letters and notes letter and subject, so the test sees which
    // lines were run and in what order.
    for (QChar letter : QStringLiteral("BLMNX"))
        kinds.add(letter, [&calls](KindCall& call) {
            calls.push_back(QString(call.letter) + u':' + call.line.povinn);
            return KindOutcome{CheckResult::Fulfilled, {}, {}};
        });
    const QStringList planList{QStringLiteral("KSUB"), QStringLiteral("KSUB2"),
                               QStringLiteral("KLAS")};
    CheckSetRun run("KLAS", "3");
    // With the driver's list set, KSUB and KSUB2 are left out, so their checks must not show up
    // among the calls; KDAL is not in the list and is expanded.
    run.in.planList = &planList;
    const CheckSetOutcome out = run.evaluate(session(), kinds);
    EXPECT_FALSE(out.failure);
    EXPECT_EQ(out.result.code(), u'S');
    // the plan's lines, then those of the plan it points to; the sub-plans are the driver's
    EXPECT_EQ(calls, (std::vector<QString>{"B:", "L:E", "M:A", "X:", "N:B"}));
    const QString rule(18, u'=');
    EXPECT_EQ(run.czech, (QStringList{rule, Q("Kontrola 3. ročník"), rule, QString(49, u'-'),
                                      Q("Výsledek kontroly: SPLNIL"), QString()}));
    // Index 4 is the result line, after the three lines of the heading and the dashed rule.
    EXPECT_EQ(run.english.at(4), Q("Check result: FULFILLED"));
}

// ---------------------------------------------------------------------------------------------
// The driver's plan loaders

TEST_F(CheckDefinitionsDbTest, SubPlansInterchangesBlocksAndPointsAttributes)
{
    const auto plans = LoadSubPlans(session(), QStringLiteral("KLAS"));
    ASSERT_TRUE(plans);
    // The plan itself closes the list after its sub-plans. The third value is szvzdy, which is T
    // only for KSUB.
    EXPECT_EQ(*plans,
              (QList<PlanEntry>{{"KSUB", "OB1", "T"}, {"KSUB2", "OB2", ""}, {"KLAS", "", ""}}));
    // KSUB qualifies for pass zero through its szvzdy of T and KSUB2 has none; index 7 lies beyond
    // the three entries and is answered with false.
    EXPECT_TRUE(PassZeroPlan(*plans, 0));
    EXPECT_FALSE(PassZeroPlan(*plans, 1));
    EXPECT_FALSE(PassZeroPlan(*plans, 7));
    // With the last argument true each plan has one pass: KSUB, index 0, is taken in pass 0 and
    // not in pass 1, and KLAS, index 2, the other way round. With false KSUB is taken in pass 1 as
    // well.
    EXPECT_TRUE(PlanTakenInPass(*plans, 0, 0, true));
    EXPECT_FALSE(PlanTakenInPass(*plans, 2, 0, true));
    EXPECT_TRUE(PlanTakenInPass(*plans, 2, 1, true));
    EXPECT_FALSE(PlanTakenInPass(*plans, 0, 1, true));
    EXPECT_TRUE(PlanTakenInPass(*plans, 0, 1, false));
    // KSUB points to no sub-plan, so its list holds just KSUB itself.
    EXPECT_EQ(LoadSubPlans(session(), QStringLiteral("KSUB"))->size(), 1);

    // The column bezzamenn forbids interchanges: KLAS leaves it empty and allows them, KSUB has T
    // and does not.
    EXPECT_EQ(PlanAllowsInterchanges(session(), QStringLiteral("KLAS")), true);
    EXPECT_EQ(PlanAllowsInterchanges(session(), QStringLiteral("KSUB")), false);

    // E is there from the start. Block A holds A, E and SZ1 in that order, and the result E, A,
    // SZ1 shows that a subject already listed is not added twice.
    QStringList compulsory{QStringLiteral("E")};
    ASSERT_TRUE(
        LoadPlanBlockSubjects(session(), u'A', 2023, QStringLiteral("NOVY"), compulsory, true));
    EXPECT_EQ(compulsory, (QStringList{"E", "A", "SZ1"}));
    QStringList withoutInterchangeable;
    ASSERT_TRUE(LoadPlanBlockSubjects(session(), u'A', 2023, QStringLiteral("NOVY"),
                                      withoutInterchangeable, false));
    EXPECT_EQ(withoutInterchangeable, (QStringList{"A", "SZ1"}));  // E has an interchangeable one

    QStringList points;
    QStringList cz, en;
    ASSERT_TRUE(LoadPointsAttributeSubjects(session(), u'Y', 2023, points, &cz, &en));
    // Y takes subjects whose patrpridbody is 1, while X below takes those with 2 as well, which
    // adds B.
    EXPECT_EQ(points, (QStringList{"A", "E"}));  // STARY is no longer valid
    points.clear();
    ASSERT_TRUE(LoadPointsAttributeSubjects(session(), u'X', 2023, points, &cz, &en));
    EXPECT_EQ(points, (QStringList{"A", "B", "E"}));
    // An unknown letter is refused with a message in each language; the lists hold exactly one
    // entry, so the two good calls above wrote none.
    EXPECT_FALSE(LoadPointsAttributeSubjects(session(), u'Q', 2023, points, &cz, &en));
    EXPECT_EQ(cz, QStringList{Q("Chybné vyhledání P, PV a V předmětů - obraťte se na Quorel")});
    EXPECT_EQ(en, QStringList{Q("Chybné vyhledání P, PV a V predmetů - obraťte se na Quorel")});

    // Placed last because it holds until the end of the test, and the loaders above need to read
    // plany.
    RevokedSelect revoked(*db, "plany");
    // A failed read gives no list at all, unlike KSUB above, whose list is short but valid.
    EXPECT_FALSE(LoadSubPlans(session(), QStringLiteral("KLAS")));
    EXPECT_FALSE(PlanAllowsInterchanges(session(), QStringLiteral("KLAS")));
}

// ---------------------------------------------------------------------------------------------
// The state-exam lists

TEST_F(CheckDefinitionsDbTest, StateExamSubjectsOfAPlan)
{
    // The group engine reads through this source and is what replaces SKUPSZ by its members SZX
    // and SZY.
    PgGroupSource groupSource(session());
    GroupEngine groups(groupSource);
    // A line is the subject code padded to ten characters and the term padded to five.
    auto lines = [](const QList<StateExamSubject>& subjects) {
        QStringList out;
        for (const StateExamSubject& s : subjects)
            out.append(s.toLine());
        return out;
    };

    // This special term asks for the subjects of the whole plan, not those of a single term.
    const auto all = ListStateExamSubjects(session(), groups, 2023, QStringLiteral("S~!@#"),
                                           QStringLiteral("SZPL"));
    ASSERT_TRUE(all);
    // by term and subject; the small group's members in its place; the whole exam last
    EXPECT_EQ(lines(all->subjects), (QStringList{"SZ1       SZA  ", "SZX       SZC  ",
                                                 "SZY       SZC  ", "SZ2       SZ   "}));
    // NENI stands in povinnsz but not among the subjects; it is reported, followed by a space, and
    // does not stop the listing.
    EXPECT_EQ(all->missing, QStringLiteral("NENI "));

    const auto one = ListStateExamSubjects(session(), groups, 2023, QStringLiteral("SZB"),
                                           QStringLiteral("SZPL"));
    ASSERT_TRUE(one);
    // Asked for SZB alone, the same SZ2 is listed under that term.
    EXPECT_EQ(lines(one->subjects), QStringList{"SZ2       SZB  "});

    // the new model's parts come with their terms
    const auto novy = ListStateExamSubjects(session(), groups, 2023, QStringLiteral("SZA"),
                                            QStringLiteral("NOVY"));
    ASSERT_TRUE(novy);
    // The list is not narrowed to the requested SZA: SZ2 of check number 2 comes as SZB. SZ4 has
    // no check number and is missing.
    EXPECT_EQ(lines(novy->subjects),
              (QStringList{"SZ1       SZA  ", "SZ3       SZA  ", "SZ2       SZB  "}));
}

TEST_F(CheckDefinitionsDbTest, StateExamTermsOfAPlan)
{
    // the new model: one term per check number, "SZ" for bachelor and master studies
    EXPECT_EQ(ListStateExamTerms(session(), QStringLiteral("NOVY"), nullptr, u'B', 2023),
              (QStringList{"SZA", "SZB", "SZ"}));
    // Check numbers 1 and 2 become SZA and SZB; study type D gets no closing SZ.
    EXPECT_EQ(ListStateExamTerms(session(), QStringLiteral("NOVY"), nullptr, u'D', 2023),
              (QStringList{"SZA", "SZB"}));
    // before the new plan is taught only the plan's own part is there
    EXPECT_EQ(ListStateExamTerms(session(), QStringLiteral("NOVY"), nullptr, u'B', 2019),
              (QStringList{"SZA", "SZ"}));

    // classic: the plan's own terms, those of the plans it points to, and POVINNSZ's
    EXPECT_EQ(ListStateExamTerms(session(), QStringLiteral("SZPL"), nullptr, u'B', 2023),
              (QStringList{"SZA", "SZB", "SZC", "SZ"}));
    // KLAS has no state-exam term of its own; SZB comes from KDAL, which it points to.
    EXPECT_EQ(ListStateExamTerms(session(), QStringLiteral("KLAS"), nullptr, u'B', 2023),
              (QStringList{"SZB"}));
    // Once KDAL is in the driver's list its terms are the driver's business, so nothing remains
    // for KLAS.
    const QStringList planList{QStringLiteral("KDAL"), QStringLiteral("KLAS")};
    EXPECT_EQ(ListStateExamTerms(session(), QStringLiteral("KLAS"), &planList, u'B', 2023),
              (QStringList{}));
}

TEST_F(CheckDefinitionsDbTest, PlansThatReferToAFailedPlan)
{
    // Failed plans are passed as one string, each code closed by a tilde. Sub-plans count as
    // references just like KDAL in the next check.
    EXPECT_EQ(RefersToFailedPlan(session(), QStringLiteral("KLAS"), QStringLiteral("KSUB~")), true);
    EXPECT_EQ(RefersToFailedPlan(session(), QStringLiteral("KLAS"), QStringLiteral("NIC~KDAL~")),
              true);
    // KSUB points to no plan, so KDAL's failure does not touch it.
    EXPECT_EQ(RefersToFailedPlan(session(), QStringLiteral("KSUB"), QStringLiteral("KDAL~")),
              false);
    EXPECT_EQ(RefersToFailedPlan(session(), QStringLiteral("KLAS"), QString()), false);
    // a code is a value, never part of the statement
    EXPECT_EQ(
        RefersToFailedPlan(session(), QStringLiteral("KLAS"), QStringLiteral("x') or ('1'='1~")),
        false);
}

TEST_F(CheckDefinitionsDbTest, StateExamSubjectsForAYearOfStudy)
{
    QStringList tail;
    // The old entry shows that this list is replaced, unlike the definition loaders, which append.
    QStringList subjects{QStringLiteral("old")};
    ASSERT_TRUE(
        StateExamSubjectsForYear(session(), QStringLiteral("NOVY"), 2023, 3, &tail, subjects));
    // SZ1 is the one state-exam subject in the plan's groups of year 3; A, E and B stand beside it
    // but are not of that type.
    EXPECT_EQ(subjects, QStringList{QStringLiteral("SZ1")});
    EXPECT_TRUE(tail.isEmpty());
    ASSERT_TRUE(
        StateExamSubjectsForYear(session(), QStringLiteral("KLAS"), 2023, 3, &tail, subjects));
    // Finding none still returns true. The list is emptied and the reason goes to the tail as a
    // message, which callers need to tell this apart from a failed read.
    EXPECT_TRUE(subjects.isEmpty());
    EXPECT_EQ(tail, QStringList{Q("V plánu KLAS nebyly nalezeny předměty typu SZ pro rok 2023")});
}

}  // namespace
