// The grading of a credit check: the three levels, the cap on optional credits with its lines, the
// limit on the credits registered at the second level, the installation "22000" and its explicit
// 0 %, the incomplete check, the failed plans; the terms that count as credit terms; the statements
// of the subject points.

#include "engine/kinds/CreditChecks.h"

#include "engine/tests/kinds/ReportText.h"
#include "foundation/util/_StrUtil.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace lumo::engine;
using lumo::engine::test::Lines;
using lumo::engine::test::Q;

namespace {

const QString kRule(49, u'=');

// The code list as a test writes it: "Splnil", "Splnil podmíněně", ... with the code.
QString Texts(CheckResult result, bool english)
{
    // S, D and O have their own words and everything else falls to the default, so N reads
    // "nesplnil" and a code added later would read the same until it gets a case here.
    switch (result.code()) {
    case u'S':
        return english ? Q("fulfilled") : Q("splnil");
    case u'D':
        return english ? Q("fulfilled conditionally") : Q("splnil podmíněně");
    case u'O':
        return english ? Q("fulfilled for repetition") : Q("splnil pro opakování");
    default:
        return english ? Q("not fulfilled") : Q("nesplnil");
    }
}

// A credit study's check of the own plan at the term "3" against 60 / 45 / 30.
CreditCheckInput Credits(int sum)
{
    // Fields not set here keep the defaults of CreditCheckInput. Tests that leave kind,
    // maxForMinimum, planSubjects or pointsDate alone depend on those defaults, so changing one
    // there shifts the expected lines here.
    CreditCheckInput in;
    in.term = QStringLiteral("3");
    in.sum = sum;
    in.norm = 60;
    in.minimum = 45;
    in.repeat = 30;
    in.creditStudy = true;
    return in;
}

CreditGrading Grade(const CreditCheckInput& in, bool at22000 = false, OptionalPercent percent = {},
                    int registered = 0)
{
    // Texts is handed in as the source of the result words. It returns them in lower case, while
    // the expected result lines carry them in capitals, as in "NESPLNIL".
    return CheckCreditsCore(in, at22000, percent, registered, Texts);
}

// ---------------------------------------------------------------------------------------------

TEST(CheckCreditsCoreTest, LevelsOfTheNormTheMinimumAndTheRepetition)
{
    struct Case {
        int sum;
        int minimum;
        char16_t expected;
    };
    // Each threshold belongs to the level it opens: 60 gives S, 45 gives D and 30 gives O, while
    // 44 and 29 drop one level. In the last row a minimum of 0 must not act as a threshold that 50
    // meets; 50 goes on to the repetition limit 30 and gets O.
    const Case cases[] = {
        {60, 45, u'S'}, {61, 45, u'S'}, {50, 45, u'D'}, {45, 45, u'D'}, {44, 45, u'O'},
        {30, 45, u'O'}, {29, 45, u'N'}, {0, 45, u'N'},  {50, 0, u'O'},  // without a minimum the level is skipped
    };
    for (const Case& c : cases) {
        CreditCheckInput in = Credits(c.sum);
        in.minimum = c.minimum;
        EXPECT_EQ(Grade(in).result.code(), c.expected) << c.sum << " / " << c.minimum;
    }
    // With both lower limits at 0 there is no level left below the norm, so 29 gets N. Read as
    // real thresholds, the zeros would let any sum pass as D or O.
    CreditCheckInput noRepeat = Credits(29);
    noRepeat.repeat = 0;
    noRepeat.minimum = 0;
    EXPECT_EQ(Grade(noRepeat).result.code(), u'N');
}

TEST(CheckCreditsCoreTest, ReportOfACreditStudyAtTheMinimum)
{
    const CreditGrading g = Grade(Credits(50));
    EXPECT_EQ(g.result.code(), u'D');
    // The whole list is compared, so the order of the thresholds, the ruler and the empty last
    // line are all part of the expected format.
    EXPECT_EQ(g.czech,
              Lines({"Celkový počet získaných kreditů: 50", "Požadovaný počet pro \"Splnil/a\": 60",
                     "Požadovaný počet pro \"SPLNIL s alespoň minimálním počtem kreditů\": 45",
                     "Požadovaný počet pro \"Splnil/a pro opakování\": 30",
                     "=================================================",
                     "Výsledek: \"SPLNIL s alespoň minimálním počtem kreditů\"", ""}));
    // The literal split in two is one report line: C++ joins neighbouring literals when no comma
    // stands between them. A comma lost between two entries would merge two lines the same way.
    EXPECT_EQ(g.english,
              Lines({"Total number of achieved credits: 50",
                     "Required number for the result \"Fulfilled\": 60",
                     "Required number for the result \"FULFILLED at least with the minimum number "
                     "of credits\": 45",
                     "Required number for the result \"Fulfilled for the repetition\": 30",
                     "=================================================",
                     "Result: \"FULFILLED at least with the minimum number of credits\"", ""}));
}

TEST(CheckCreditsCoreTest, ReportOfAPointsStudyNamesTheConditionalEnrolment)
{
    CreditCheckInput in = Credits(50);
    in.creditStudy = false;
    // A repetition limit of 0 also removes its line from the report, which is why the ruler
    // follows straight after the minimum here.
    in.repeat = 0;
    const CreditGrading g = Grade(in);
    EXPECT_EQ(g.result.code(), u'D');
    // A points study says "bodů" for "kreditů" and names the second level by the text from Texts,
    // in capitals. A credit study at the same 50 has its own fixed wording for that level.
    EXPECT_EQ(g.czech,
              Lines({"Celkový počet získaných bodů: 50", "Požadovaný počet pro \"Splnil/a\": 60",
                     "Požadovaný počet pro \"Splnil/a pro podmíněný zápis\": 45",
                     "=================================================",
                     "Výsledek: \"SPLNIL PODMÍNĚNĚ\"", ""}));
    EXPECT_EQ(g.english, Lines({"Total number of achieved points: 50",
                                "Required number for the result \"Fulfilled\": 60",
                                "Required number for the result \"Fulfilled for the conditional "
                                "enrolment\": 45",
                                "=================================================",
                                "Result: \"FULFILLED CONDITIONALLY\"", ""}));
}

TEST(CheckCreditsCoreTest, OptionalCreditsCappedAtTheirShareOfTheNorm)
{
    // 61 credits, 12 of them from optional subjects; 10 % of the norm 60 lets 6 of them count
    CreditCheckInput in = Credits(61);
    // The plan's subjects decide the split: P1 and P2 are listed and give 30 + 19 = 49, V1 and V2
    // are not and give 7 + 5 = 12. Both parts together make the 61 in sum, so the two inputs have
    // to be kept in step.
    in.planSubjects = QStringList{QStringLiteral("P1"), QStringLiteral("P2")};
    in.subjectPoints = {
        SubjectPointsLine(QStringLiteral("P1"), 30), SubjectPointsLine(QStringLiteral("P2"), 19),
        SubjectPointsLine(QStringLiteral("V1"), 7), SubjectPointsLine(QStringLiteral("V2"), 5)};
    const CreditGrading g = Grade(in, false, OptionalPercent{10, false});
    EXPECT_EQ(g.result.code(), u'D');  // 55 effective: the level falls from "S"
    EXPECT_EQ(g.czech.mid(0, 4), Lines({"Celkový počet získaných kreditů: 61 (P+PV: 49 V: 12)",
                                        "Maximální povolený podíl V: 10% (= 6)",
                                        "Efektivní počet zapsaných kreditů: 55 (= 49 + 6)",
                                        "Požadovaný počet pro \"Splnil/a\": 60"}));
    EXPECT_EQ(g.english.mid(0, 3),
              Lines({"Total number of achieved credits: 61 (M+E: 49 O: 12)",
                     "Maximum allowed percentage of optional subjects: 10% (= 6)",
                     "Effective number of registered credits: 55 (= 49 + 6)"}));

    // within the share nothing changes but the explanation; a half rounds away from zero
    in.subjectPoints = {SubjectPointsLine(QStringLiteral("P1"), 58),
                        SubjectPointsLine(QStringLiteral("V1"), 3)};
    in.sum = 61;
    // A norm of 45 puts the share at 3, exactly the credits of V1. Nothing is cut off, so the line
    // with the effective number is absent and the norm follows directly.
    in.norm = 45;
    in.minimum = 0;
    // The decimal separator is state outside this test, and the "7,5%" below depends on it. It is
    // set only around the grading that builds the text, then put back so that other tests see the
    // value they started with.
    const QChar separator = lumo::DecimalSeparator();
    lumo::SetDecimalSeparator(u',');
    const CreditGrading within = Grade(in, false, OptionalPercent{7.5, false});
    lumo::SetDecimalSeparator(separator);
    EXPECT_EQ(within.result.code(), u'S');
    EXPECT_EQ(within.czech.mid(0, 3),
              Lines({"Celkový počet získaných kreditů: 61 (P+PV: 58 V: 3)",
                     "Maximální povolený podíl V: 7,5% (= 3)",  // 45 * 7.5 % = 3.375
                     "Požadovaný počet pro \"Splnil/a\": 45"}));

    // below the norm because of the cap: the student is told so
    in = Credits(62);
    // Without the two lower levels the capped sum has nowhere to land but N: 50 + 6 = 56 is under
    // 60, although the uncapped 62 would have been S.
    in.minimum = 0;
    in.repeat = 0;
    in.planSubjects = QStringList{QStringLiteral("P1")};
    in.subjectPoints = {SubjectPointsLine(QStringLiteral("P1"), 50),
                        SubjectPointsLine(QStringLiteral("V1"), 12)};
    const CreditGrading over = Grade(in, false, OptionalPercent{10, false});
    EXPECT_EQ(over.result.code(), u'N');
    // Index 3 follows the total, the maximum share and the effective number. In the first case
    // above the cap also pulls the sum under the norm, but the result is still D and the norm's
    // line stands in this place.
    EXPECT_EQ(over.czech.at(3), Q("Student překročil povolené procento kreditů za absolvování "
                                  "volitelných předmětů pro aktuální průběžnou kontrolu studia"));
    EXPECT_EQ(over.english.at(3), Q("The percentage of optional courses exceeded the limit "
                                    "allowed for the current assessment"));
}

TEST(CheckCreditsCoreTest, WhenTheCapApplies)
{
    struct Case {
        const char* term;
        bool creditStudy;
        bool at22000;
        bool ownPlan;
        bool planSubjects;
        bool applies;
    };
    // The first four rows that apply show a term from 3 to 20, with or without "Z". The rows after
    // them break one condition each: the term, then the study, the own plan or the plan's
    // subjects. A points study is capped only at "22000".
    const Case cases[] = {
        {"3", true, false, true, true, true},   {"3Z", true, false, true, true, true},
        {"20", true, false, true, true, true},  {"21", true, false, true, true, false},
        {"0", true, false, true, true, false},  {"ABS", true, false, true, true, false},
        {"3Y", true, false, true, true, false}, {"3", false, true, true, true, true},
        {"3", false, false, true, true, false}, {"3", true, false, false, true, false},
        {"3", true, false, true, false, false},
    };
    for (const Case& c : cases) {
        CreditCheckInput in = Credits(61);
        in.term = Q(c.term);
        in.creditStudy = c.creditStudy;
        in.ownPlanEvaluated = c.ownPlan;
        if (c.planSubjects)
            in.planSubjects = QStringList{QStringLiteral("P1")};
        EXPECT_EQ(OptionalCapApplies(in, c.at22000), c.applies) << c.term;
    }
}

TEST(CheckCreditsCoreTest, ExplicitZeroPercentAt22000CountsNoOptionalCredit)
{
    struct Case {
        std::optional<double> percent;
        bool at22000;
        bool counts;
    };
    // A positive percentage counts at either kind of installation, while 0 counts only at "22000".
    // A missing or negative one does not count even there.
    const Case cases[] = {
        {10.0, false, true}, {10.0, true, true},          {0.0, true, true},
        {0.0, false, false}, {std::nullopt, true, false}, {-1.0, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PercentCounts(c.percent, c.at22000), c.counts)
            << c.percent.value_or(-99) << " at 22000: " << c.at22000;
    // Blanks around the number are dropped and the comma is read as the decimal sign. "0" has to
    // stay distinct from no value at all, because PercentCounts treats the two differently at
    // "22000".
    EXPECT_EQ(PercentOfText(QStringLiteral(" 12,5 ")), 12.5);
    EXPECT_EQ(PercentOfText(QStringLiteral("0")), 0.0);
    EXPECT_EQ(PercentOfText(QString()), std::nullopt);
    EXPECT_EQ(PercentOfText(QStringLiteral("x")), std::nullopt);

    // 0 % at "22000": a points study too, and no optional credit counts
    CreditCheckInput in = Credits(60);
    in.creditStudy = false;
    // With the minimum skipped, the effective 55 is measured against the repetition limit 30 and
    // gives O. Uncapped, the 60 would meet the norm.
    in.minimum = 0;
    in.planSubjects = QStringList{QStringLiteral("P1")};
    in.subjectPoints = {SubjectPointsLine(QStringLiteral("P1"), 55),
                        SubjectPointsLine(QStringLiteral("V1"), 5)};
    // The flag for "22000" matters twice here: it lets the cap reach a points study, and it makes
    // 0 % a real limit.
    const CreditGrading g = Grade(in, true, OptionalPercent{0, false});
    EXPECT_EQ(g.result.code(), u'O');
    EXPECT_EQ(g.czech.mid(0, 3), Lines({"Celkový počet získaných bodů: 60 (P+PV: 55 V: 5)",
                                        "Maximální povolený podíl V: 0% (= 0)",
                                        "Efektivní počet zapsaných bodů: 55 (= 55 + 0)"}));
}

TEST(CheckCreditsCoreTest, NoPercentGivenWarnsAndCountsEverything)
{
    CreditCheckInput in = Credits(61);
    in.planSubjects = QStringList{QStringLiteral("P1")};
    in.subjectPoints = {SubjectPointsLine(QStringLiteral("P1"), 40),
                        SubjectPointsLine(QStringLiteral("V1"), 21)};
    // The true flag marks the percentage as not given. The warning then comes first, the total
    // loses its split into P+PV and V, and all 21 optional credits count: 61 reaches the norm.
    const CreditGrading g = Grade(in, false, OptionalPercent{100, true});
    EXPECT_EQ(g.result.code(), u'S');
    EXPECT_EQ(
        g.czech.mid(0, 3),
        Lines({"Není zadané procento započítatelných bodů za volitelné předměty",
               "Celkový počet získaných kreditů: 61", "Požadovaný počet pro \"Splnil/a\": 60"}));
    EXPECT_EQ(g.english.first(), Q("The percentage of acknowledgeable credits/points for "
                                   "optional subjects is missing"));
}

TEST(CheckCreditsCoreTest, TooManyCreditsRegisteredAtTheMinimum)
{
    CreditCheckInput in = Credits(50);
    in.term = QStringLiteral("3Z");
    // The 50 credits alone would earn D. The 75 registered ones exceed 70, which closes the second
    // level and leaves N, even though 50 is above the repetition limit 30.
    in.maxForMinimum = 70;
    // An assertion that stops the test, since the expectations below make sense only if the limit
    // is in force.
    ASSERT_TRUE(RegisteredLimitApplies(in));
    const CreditGrading g = Grade(in, false, {}, 75);
    EXPECT_EQ(g.result.code(), u'N');
    EXPECT_EQ(g.czech.mid(2, 2),
              Lines({"Požadovaný počet pro \"SPLNIL s alespoň minimálním počtem kreditů\": 45",
                     "     zapsáno 75, pro \"SPLNIL s alespoň minimálním počtem kreditů\" lze "
                     "zapsat max. 70"}));
    EXPECT_EQ(g.english.at(3), Q("     registered 75, for \"FULFILLED at least with the minimum "
                                 "number of credits\" max. 70"));
    // The result is the last but one entry because the report ends with an empty line.
    EXPECT_EQ(g.czech.at(g.czech.size() - 2), Q("Výsledek: \"NESPLNIL\""));

    // at "S" the limit is only said; within it nothing is said
    const CreditGrading full = Grade(Credits(60), false, {}, 75);
    // The report before this one has no maxForMinimum, so its 75 registered credits add no line
    // and its length serves as the baseline. Exactly 70 registered is still within the limit and
    // must give that same length.
    CreditCheckInput s = Credits(60);
    s.maxForMinimum = 70;
    const CreditGrading said = Grade(s, false, {}, 75);
    EXPECT_EQ(said.result.code(), u'S');
    EXPECT_EQ(said.czech.at(3), Q("     pro \"SPLNIL s alespoň minimálním počtem kreditů\" lze "
                                  "zapsat max. 70"));
    EXPECT_EQ(Grade(s, false, {}, 70).czech.size(), full.czech.size());

    // only a credit term of a check set limits
    in.kind = u'Z';
    EXPECT_FALSE(RegisteredLimitApplies(in));
    // The kind is set back before the term changes, so that "ABS" alone is what makes the limit
    // not apply.
    in.kind = u'P';
    in.term = QStringLiteral("ABS");
    EXPECT_FALSE(RegisteredLimitApplies(in));
}

TEST(CheckCreditsCoreTest, IncompleteChecksFailedPlansAndTheDate)
{
    CreditCheckInput in = Credits(50);
    in.norm = 0;
    const CreditGrading incomplete = Grade(in);
    EXPECT_EQ(incomplete.result.code(), u'N');
    // An incomplete check reports this single line, with no totals, ruler or result. The 50
    // credits are not graded against the minimum 45 at all.
    EXPECT_EQ(incomplete.czech, Lines({"!!! V kontrole bodů nejsou zadány body pro splnění"}));
    EXPECT_EQ(incomplete.english, Lines({"!!! The number of credits/points for the fulfilment of "
                                         "the check for credits/points has not been set"}));
    in.kind = u'Z';  // the enrolment's check without a norm passes and says nothing
    const CreditGrading enrolment = Grade(in);
    EXPECT_EQ(enrolment.result.code(), u'S');
    EXPECT_TRUE(enrolment.czech.isEmpty() && enrolment.english.isEmpty());

    // The 60 credits meet the norm, so the N can come only from the failed plans.
    CreditCheckInput failed = Credits(60);
    failed.failedPlans = QStringLiteral("PL2~");
    EXPECT_EQ(Grade(failed).result.code(), u'N');
    // With no failed plans the given result passes through unchanged; a non-empty text turns even
    // a better level into N.
    EXPECT_EQ(FailedPlansResult(CheckResult::Fulfilled, {}).code(), u'S');
    EXPECT_EQ(FailedPlansResult(CheckResult::SecondLevel, QStringLiteral("X~")).code(), u'N');

    CreditCheckInput dated = Credits(60);
    // Kind Z changes the wording from achieved to registered credits, and the date is appended to
    // the total in the form dd.MM.yyyy.
    dated.kind = u'Z';
    dated.pointsDate = DaySerialOf(QDate(2023, 6, 15));
    const CreditGrading g = Grade(dated);
    EXPECT_EQ(g.czech.first(), Q("Celkový počet zapsaných kreditů: 60 15.06.2023"));
    EXPECT_EQ(g.english.first(), Q("Total number of registered credits: 60 15.06.2023"));
    EXPECT_EQ(g.czech.at(g.czech.size() - 2), Q("Výsledek: \"SPLNIL\""));
}

TEST(CreditTermTest, CreditTermYears)
{
    struct Case {
        const char* term;
        std::optional<int> year;
    };
    // A credit term is a number from 1 to 20 with at most one "Z" after it. A leading zero is
    // accepted, so "03" is year 3, but "3ZZ" and "3BODY" fail on what follows the digit, and "Z"
    // has no number.
    const Case cases[] = {{"1", 1},  {"3Z", 3},   {"20", 20},  {"20Z", 20}, {"21", {}},
                          {"0", {}}, {"ABS", {}}, {"SZ", {}},  {"Z", {}},   {"3BODY", {}},
                          {"", {}},  {"03", 3},   {"3ZZ", {}}, {"100", {}}};
    for (const Case& c : cases)
        EXPECT_EQ(CreditTermYear(Q(c.term)), c.year) << c.term;
}

// ---------------------------------------------------------------------------------------------

TEST(SubjectPointsStatementTest, ConditionsByTypeModeAndInstallation)
{
    SubjectPointsSpec spec;
    spec.pointsMode = 1;
    spec.cutOff = true;
    // The cut-off adds a condition with its own :CUTOFF parameter, to be bound only when that line
    // is present. Nvl falls back to ZDZAPIS where ZDATUM is null.
    EXPECT_EQ(SubjectPointsStatement(spec, false),
              Lines({"Select ZPovinn, sum(Zbody) Body", "  from ZKOUS", " where Zident = :SIDENT",
                     "   and ZBody <> 0", "   and ZSplSem = 'S'",
                     "   and Nvl(ZDATUM, ZDZAPIS) <= :CUTOFF", "group by ZPOVINN"}));
    // The true flag keeps the same conditions but returns single rows with their dates instead of
    // sums per subject, with undated rows first.
    EXPECT_EQ(SubjectPointsStatement(spec, true),
              Lines({"Select Zbody, zdatum", "  from ZKOUS", " where Zident = :SIDENT",
                     "   and ZBody <> 0", "   and ZSplSem = 'S'",
                     "   and Nvl(ZDATUM, ZDZAPIS) <= :CUTOFF", "order by zdatum nulls first"}));

    // The same spec is changed step by step from here on, so each expectation also depends on the
    // fields set earlier.
    spec.byTotalFulfilment = true;
    spec.pointsMode = 2;
    spec.cutOff = false;
    EXPECT_EQ(SubjectPointsStatement(spec, false),
              Lines({"Select ZPovinn, sum(Zbody) Body", "  from ZKOUS", " where Zident = :SIDENT",
                     "   and ZBody <> 0", "   and ZSplCelk = 'S'", "   and ZSplSem = 'S'",
                     "   and not(Ztyp in ('1','D','I','M'))", "group by ZPOVINN"}));
    spec.pointsMode = 3;
    // The first four lines, up to the condition on ZBody, are the same for every variant with
    // sums, so mid(4) compares only what follows. Mode 3 differs from mode 2 by dropping the
    // ZSplSem condition.
    EXPECT_EQ(SubjectPointsStatement(spec, false).mid(4),
              Lines({"   and ZSplCelk = 'S'", "   and not(Ztyp in ('1','D','I','M'))",
                     "group by ZPOVINN"}));
    spec.byTotalFulfilment = false;
    spec.pointsMode = 4;
    // The parentheses are needed because AND binds tighter than OR in SQL. Without them, rows with
    // 'U' would be taken whatever their Zident.
    EXPECT_EQ(SubjectPointsStatement(spec, false).mid(4),
              Lines({"   and (ZSplSem = 'S' or ZSplSem = 'U')", "group by ZPOVINN"}));

    spec.type = kRegisteredSubjectPoints;
    spec.pointsMode = 1;
    // Registered points need no fulfilment: mode 1 only leaves out 'U'. A row with a null ZSplSem
    // is left out too, since a comparison with null is not true.
    EXPECT_EQ(SubjectPointsStatement(spec, false).mid(4),
              Lines({"   and ZSplSem <> 'U'", "group by ZPOVINN"}));
    spec.pointsMode = 3;
    EXPECT_EQ(SubjectPointsStatement(spec, false).mid(4),
              Lines({"   and not(Ztyp in ('1','D','I','M'))", "group by ZPOVINN"}));

    // A year as the type splits the rows: those with zskr below :YEAR must be fulfilled and within
    // the cut-off, those equal to :YEAR count without either condition. The year itself stays a
    // parameter and is not written into the text.
    spec.type = 2023;
    spec.pointsMode = 1;
    spec.cutOff = true;
    EXPECT_EQ(SubjectPointsStatement(spec, false).mid(4),
              Lines({"   and ((zskr < :YEAR", "         and ZSplSem = 'S'",
                     "         and Nvl(ZDATUM, ZDZAPIS) <= :CUTOFF", "        )",
                     "        or zskr = :YEAR)", "group by ZPOVINN"}));

    // Mode 0 yields no statement even with a type and a cut-off set, so a caller has to check for
    // an empty list before running it.
    spec.pointsMode = 0;
    EXPECT_TRUE(SubjectPointsStatement(spec, false).isEmpty());
}

TEST(SubjectPointsStatementTest, SubjectPointsLines)
{
    const QString line = SubjectPointsLine(QStringLiteral("ABC"), 12);
    // The code is padded with blanks to ten characters and the number follows, so "ABC" takes
    // seven blanks before 12. SubjectPointsCode has to strip that padding again.
    EXPECT_EQ(line, QStringLiteral("ABC       12"));
    EXPECT_EQ(SubjectPointsCode(line), QStringLiteral("ABC"));
    EXPECT_EQ(SubjectPointsValue(line), 12);
    // A code of ten digits fills its column completely, which shows that the value is found by
    // position and that neither the digits before it nor the minus sign disturb it.
    EXPECT_EQ(SubjectPointsValue(SubjectPointsLine(QStringLiteral("0123456789"), -3)), -3);
}

}  // namespace
