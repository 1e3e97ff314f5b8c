// The statements of the points by year and of the re-enrolment query as golden text, the summing of
// the points rows, the memo of subject codes, the large-group member statement and the fee captions.

#include "engine/points/FeeTypeText.h"
#include "engine/points/GroupServices.h"
#include "engine/points/PointsByYear.h"

#include "foundation/params/_params.h"
#include "tests/support/GlobalsScope.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::engine;
using namespace Qt::StringLiterals;
using lumo::test::GlobalsScope;

namespace {

// Compares the generated statements line by line with expected lists, so a changed blank, line
// split or order of conditions fails a test even if the SQL would mean the same. No database is
// used; the parts common to several statements are kept in shared constants and helpers, and each
// test adds the lines its own input brings. Tests that depend on the current faculty or the
// installation code set these globals under a GlobalsScope. The rest covers the summing of rows,
// the cutting of code memos, the large-group statements and the fee captions. The study number 42
// below must stay the same as in Spec.
const QStringList kHead{
    u"Select Zbody, Zdatum, ZSplsem"_s,
    u"  from ZKOUS, povinn"_s,
    u" where Zident = 42"_s,
    u"   AND zpovinn = povinn AND zskr between vplatiod AND vplatido"_s,
};

// Fields not set here keep their defaults; the tests rely on these adding no cut-off, extra
// condition or study faculty to the statement.
PointsStatementSpec Spec(quint16 mode, quint16 period, int selection)
{
    PointsStatementSpec s;
    s.countMode = mode;
    s.period = period;
    s.selection = selection;
    s.sident = 42;
    return s;
}

}  // namespace

TEST(PointsByYear, PeriodLines)
{
    // The size of the number selects its meaning. 5 is one year of study and 55, the digit
    // doubled, all years up to 5. From 112 and 212, take 100 off: the last digit is the semester
    // and the rest the year, giving 1 and 11. 2023 is an academic year, and 20231 adds a semester
    // as its last digit.
    struct Case {
        quint16 period;
        QStringList lines;
    };
    const Case cases[] = {
        {0, {}},
        {5, {u"   and Zroc=5"_s}},
        {55, {u"   and Zroc<=5"_s}},
        {112, {u"   and ZRoc=1"_s, u"   and ZSem=2"_s}},
        {212, {u"   and ZRoc=11"_s, u"   and ZSem=2"_s}},
        {2023, {u"   and ZSkr = 2023"_s}},
        {20231, {u"   and ZSem = 1"_s, u"   and ZSkr = 2023"_s}},
        {30, {u"   and ZSkr = 30"_s}},  // between the year ranges: an academic year
    };
    for (const Case& c : cases)
        EXPECT_EQ((PointsPeriodLines(c.period, {}, {})), c.lines) << c.period;

    // the user's current selection: the role's row condition, then the current filter
    EXPECT_EQ((PointsPeriodLines(99, u"ZSKR > 2000"_s, {u"ZROC = 1"_s})),
              (QStringList{u"   and ZSKR > 2000"_s, u"   and"_s, u"ZROC = 1"_s}));
    // With neither a row condition nor a filter, period 99 gives no line at all, so no "and" is
    // left hanging in the statement.
    EXPECT_EQ((PointsPeriodLines(99, {}, {})), (QStringList{}));
}

TEST(PointsByYear, ModesThatCountNothingGiveNoStatement)
{
    EXPECT_EQ(PointsModeOf(0).mode, 0);
    EXPECT_EQ(PointsModeOf(1000).mode, 0);
    // 1000 is a flag on top of the mode: 1002 is mode 2 with the faculty rule, and a bare 1000
    // leaves mode 0, which counts nothing.
    EXPECT_EQ(PointsModeOf(1002).mode, 2);
    EXPECT_TRUE(PointsModeOf(1002).facultyRule);
    EXPECT_FALSE(PointsModeOf(2).facultyRule);
    // The empty list is the sign that there is nothing to run, whatever the period and selection
    // say.
    EXPECT_TRUE(PointsByYearStatement(Spec(0, 5, 1)).isEmpty());
    EXPECT_TRUE(PointsByYearStatement(Spec(1000, 5, 1)).isEmpty());
}

TEST(PointsByYear, FulfilledPointsWithoutStateExamPartsUpToTheCutOff)
{
    PointsStatementSpec s = Spec(2, 55, 1);
    s.cutOff = QDateTime(QDate(2024, 1, 16), QTime(0, 0));
    s.extraCondition = u"zbody > 0"_s;
    // The cut-off looks at ZDZAPIS when ZDATUM is null, so a record without a date can still be
    // counted. The closing order by zdatum matters for the sum: the date of reaching the required
    // points is taken from the row that gets there first.
    EXPECT_EQ(
        PointsByYearStatement(s),
        (kHead
         + QStringList{
             u"   and Zroc<=5"_s,
             uR"(   and Nvl(ZDATUM, ZDZAPIS) <= TO_DATE("16.01.2024 00:00:00","DD.MM.YYYY HH24:MI:SS"))"_s,
             uR"(   and ((ZSplSem="S"))"_s,
             u"       )"_s,
             uR"(   and not(Ztyp in ("1","D","I","M")))"_s,
             u"   and zbody > 0"_s,
             u"order by zdatum"_s,
         }));
}

TEST(PointsByYear, RegisteredPointsIgnoreTheCutOff)
{
    PointsStatementSpec s = Spec(1, 20231, 2);
    s.cutOff = QDateTime(QDate(2024, 1, 16), QTime(0, 0));
    // A cut-off is set but leaves no line. Registered points take every record whose ZSplSem is
    // not "U", and in mode 1 the types "1", "D", "I" and "M" are not shut out.
    EXPECT_EQ(PointsByYearStatement(s), (kHead
                                         + QStringList{
                                             u"   and ZSem = 1"_s,
                                             u"   and ZSkr = 2023"_s,
                                             uR"(   and ((ZSplSem<>"U"))"_s,
                                             u"       )"_s,
                                             u"order by zdatum"_s,
                                         }));
    // mode 3 counts no registered condition at all
    EXPECT_EQ(
        PointsByYearStatement(Spec(3, 0, 2)),
        (kHead + QStringList{uR"(   and not(Ztyp in ("1","D","I","M")))"_s, u"order by zdatum"_s}));
}

TEST(PointsByYear, TypedSelectionIsTheFulfilledOnePlusTheTypeCharacters)
{
    // Selection 101 is selection 1 with the type characters added. For ZNSem 1 the first character
    // of ZTyp must match, for ZNSem 2 the second, which is why the patterns change from "K%" to
    // "_K". Mode 4 accepts ZSplSem "U" beside "S" and has no line against the state-exam types.
    EXPECT_EQ(
        PointsByYearStatement(Spec(4, 112, 101)),
        (kHead
         + QStringList{
             u"   and ZRoc=1"_s,
             u"   and ZSem=2"_s,
             u"   and ("_s,
             uR"(ZNSem="1" and(ZTyp like "*%" or ZTyp like "#%" or ZTyp like "K%" or ZTyp like "S%" or ZTyp like "F%"))"_s,
             u"or"_s,
             uR"(ZNSem="2" and(ZTyp like "_*" or ZTyp like "_#" or ZTyp like "_K" or ZTyp like "_S" or ZTyp like "_F"))"_s,
             u"       )"_s,
             uR"(   and ((ZSplSem="S")or(ZSplSem="U")))"_s,
             u"order by zdatum"_s,
         }));
}

TEST(PointsByYear, XSubjectsOfTheFaculty11410OnlyUnderTheFacultyRule)
{
    // The condition needs a state that is known and differs from "203": for a null pstat the
    // comparison is not true in SQL, so such an X subject is not let in by it.
    const QString xRule =
        uR"(or (zpovinn like "X%" and (select pstat from povinn where povinn=zpovinn and zskr between vplatiod and vplatido) <> "203"))"_s;
    // One spec is changed step by step, so every check depends on the assignments before it. The
    // rule appears only when the mode carries the 1000 and the study belongs to 11410; either
    // alone is not enough.
    PointsStatementSpec s = Spec(1002, 2023, 1);
    s.studyFaculty = u"11410"_s;
    EXPECT_TRUE(PointsByYearStatement(s).contains(xRule));
    s.countMode = 2;
    EXPECT_FALSE(PointsByYearStatement(s).contains(xRule));
    s.countMode = 1002;
    s.studyFaculty = u"11210"_s;
    EXPECT_FALSE(PointsByYearStatement(s).contains(xRule));

    // counted by the total fulfilment, the semester condition follows it
    s.studyFaculty = u"11410"_s;
    s.byTotalFulfilment = true;
    // The total fulfilment applies to every record, X subjects included. The X rule stands inside
    // the second bracket as an alternative to ZSplSem="S" only.
    EXPECT_EQ(PointsByYearStatement(s), (kHead
                                         + QStringList{
                                             u"   and ZSkr = 2023"_s,
                                             uR"(   and (ZSplCelk="S"))"_s,
                                             uR"(and ((ZSplSem="S"))"_s,
                                             xRule,
                                             u")"_s,
                                             uR"(   and not(Ztyp in ("1","D","I","M")))"_s,
                                             u"order by zdatum"_s,
                                         }));
}

TEST(PointsByYear, TheDateIsThatOfTheRowThatReachedTheRequiredPoints)
{
    const QDateTime d1(QDate(2023, 1, 10), QTime(0, 0));
    const QDateTime d2(QDate(2023, 6, 10), QTime(0, 0));
    // With 11 required, 5 is too little, the empty value changes nothing and 6 makes exactly 11,
    // so d2 is kept. The later 3 raises the sum to 14 but not the date, though its own date d1 is
    // earlier: the order of adding counts, not the dates.
    PointsAccumulator sum(11);
    sum.add(u"5"_s, d1);
    EXPECT_FALSE(sum.sum().reachedDate);
    sum.add(u""_s, d1);  // an empty value adds nothing
    sum.add(u"6"_s, d2);
    sum.add(u"3"_s, d1);
    EXPECT_EQ(sum.sum().points, 14);
    EXPECT_EQ(sum.sum().reachedDate, d2);

    // Requiring 0 is not met in advance. The first record sets the date, even one worth 0 points;
    // without any record there is none.
    PointsAccumulator none(0);
    EXPECT_FALSE(none.sum().reachedDate);  // no record: never reached
    none.add(u"0"_s, d1);
    EXPECT_EQ(none.sum().reachedDate, d1);
}

// --- the re-enrolment query -------------------------------------------------------------------------

namespace {

const QString n9(9, u' ');

// The conditions common to all the re-enrolment statements; version is the SQL text for the
// academic year in which the subject's row must be valid. The literal "2024" is the next year and
// must match nextYear in ReSpec.
QStringList Conditions(const QString& version)
{
    // Only the latest record counts, found by the greatest year and semester for the same study,
    // subject and znsem. Then two blocks of the same build must both hold. Each passes if the
    // function gives less than 1 attempt, if the result is not in the failing list, or if fewer
    // attempts were used than the function gives. The nested Nvl takes the highest-numbered result
    // that is filled; with none it yields "-", which is in the list, so the attempts decide.
    return {
        n9 + u"WHERE s.sident = k.zident"_s,
        n9 + u"  AND k.zpovinn = p.povinn AND "_s + version
            + u" BETWEEN p.vplatiod AND p.vplatido"_s,
        n9 + uR"(  AND k.ZSKR2 <"2024")"_s,
        n9 + uR"(  AND k.ZSplSem = "N" AND k.ZVysl <> "=")"_s,
        n9 + u"  AND (k.zskr || k.zsem = (SELECT Max(x.zskr || x.zsem)"_s,
        n9 + u"FROM zkous x"_s,
        n9 + u"WHERE x.zident = k.zident AND x.zpovinn = k.zpovinn AND x.znsem = k.znsem))"_s,
        n9 + uR"(  AND ( FCE_VRAT_POCTY_ZKPOKUSU(SUBSTR(K.ZTYP, DECODE(K.ZNSEM, "2", 2, 1), 1), S.SDRUH, P.PFAKULTA, P.VpocZapocet) < 1)"_s,
        n9 + u"OR"_s,
        n9 + uR"(Nvl(k.zkvysl5, Nvl(k.zkvysl4, Nvl(k.zkvysl3, Nvl(k.zkvysl2, Nvl(k.zkvysl1, "-"))))) NOT IN ("-", "=", "4", "F", "K", "N"))"_s,
        n9 + u"OR"_s,
        n9 + uR"(Nvl(k.zvt, 0) < fce_vrat_pocty_zkpokusu(SubStr(k.ztyp, Decode(k.znsem, "2", 2, 1), 1), s.sdruh, p.pfakulta, p.VpocZapocet) ))"_s,
        n9 + uR"(  AND ( FCE_VRAT_POCTY_ZAPPOKUSU(SUBSTR(K.ZTYP, DECODE(K.ZNSEM, "2", 2, 1), 1), S.SDRUH, P.PFAKULTA, P.VpocZapocet) < 1)"_s,
        n9 + u"OR"_s,
        n9 + uR"(Nvl(k.zzapvysl, "-") NOT IN ("-", "=", "4", "F", "K", "N"))"_s,
        n9 + u"OR"_s,
        n9 + uR"(Nvl(k.zzapvt, 0) < fce_vrat_pocty_zappokusu(SubStr(k.ztyp, Decode(k.znsem, "2", 2, 1), 1), s.sdruh, p.pfakulta, p.VpocZapocet) ))"_s,
    };
}

// Drops a record when PZAPIS has a version 1 row for the same study and subject in a year after
// the record's ZSKR2.
const QStringList kNoLaterPreEnrolment{
    u"AND (0 = (Select Count(*)"_s,
    u"from PZAPIS y"_s,
    uR"(where y.PZSIDENT = k.ZIDENT and y.PZPOVINN = k.ZPOVINN and y.PZSKR > k.ZSKR2 and pzverse = "1")))"_s,
};
// Leaves one bracket open. The alternatives that follow are joined to it by OR, and the final
// subject rule must end with the closing bracket.
const QStringList kTypesQualify{uR"(AND ( (Ztyp in ("1","D","I","M","B")))"_s, u"OR "_s};

ReEnrolmentSpec ReSpec(const QString& kind, bool hasPlan)
{
    ReEnrolmentSpec s;
    s.columns = u"distinct ZPOVINN"_s;
    s.nextYear = 2024;
    s.kind = kind;
    s.sident = 42;
    s.hasPlan = hasPlan;
    return s;
}

}  // namespace

TEST(ReEnrolmentQuery, RepeatableConditionsTakeTheVersionOfTheCurrentOrTheRecordsYear)
{
    // The old entry has to disappear: despite its name the function replaces the content of the
    // list. The second call shows the same with a list that is already full.
    QStringList list{u"left over"_s};
    // True checks the subject's validity in the current year, written as the literal "2023"; false
    // checks it in the year of each record, k.zskr.
    AddRepeatableSubjectConditions(2023, 2024, true, list);
    EXPECT_EQ(list, Conditions(uR"("2023")"_s));
    AddRepeatableSubjectConditions(2023, 2024, false, list);
    EXPECT_EQ(list, Conditions(u"k.zskr"_s));
}

TEST(ReEnrolmentQuery, SubjectRuleVariants)
{
    GlobalsScope globals;
    globals.keep(CurrentFaculty);
    // A faculty for which no extra lines are expected, so that only the parameters and the spec
    // change the end of the statement.
    CurrentFaculty = u"11110"_s;
    TParamsF p;
    p.pmAktSkr = 2023;
    // The part that stays the same for all four variants; they differ just in the subject rule
    // before the last line.
    const QStringList head =
        QStringList{u"Select distinct ZPOVINN"_s, u"from STUDIUM s, ZKOUS k, POVINN p"_s}
        + Conditions(u"k.zskr"_s) + kNoLaterPreEnrolment + kTypesQualify;
    const QString tail = u"AND k.ZIDENT = 42"_s;

    QStringList lines;
    BuildReEnrolmentQuery(lines, p, ReSpec(u"B"_s, true));
    EXPECT_EQ(lines, (head + QStringList{uR"(p.psmiviclet = "T" ))"_s, tail}));

    // The flags add up from here on and are not reset, so the later variants also show which one
    // wins: the plan rule over this one, and the doctoral plan over both.
    p.pmZkPosunIgnor = true;
    lines.clear();
    BuildReEnrolmentQuery(lines, p, ReSpec(u"M"_s, false));
    EXPECT_EQ(lines,
              (head + QStringList{uR"(s.SFAK = p.PFAKULTA and p.psmiviclet = "T" ))"_s, tail}));

    p.pmZkPosunDlePlanuBc = true;
    lines.clear();
    // The subjects come from blocks of type "A" in the study's plan for 2024, the next year, not
    // for the current 2023.
    BuildReEnrolmentQuery(lines, p, ReSpec(u"B"_s, true));
    EXPECT_EQ(
        lines,
        (head
         + QStringList{
             uR"(k.ZPOVINN in (Select P_POVINN from table(pckg_stud_plan.stud_plan(s.SPLAN, "2024")) where B_TYP_BLOKU in ("A") )    ))"_s,
             tail}));

    p.pmZkPosunDlePHDISP = true;
    lines.clear();
    // Subjects of type "1" in the valid doctoral plan count directly. Those of type "2" count only
    // when PHD_PAR ties them to an exam record of this study through ZMARX. The study does have a
    // plan here, yet its blocks are not asked.
    BuildReEnrolmentQuery(lines, p, ReSpec(u"D"_s, true));
    EXPECT_EQ(lines, (head
                      + QStringList{
                          u"k.zpovinn IN (Select po.POVINN"_s,
                          u"from PHD_PLAN pl, PHD_POV po"_s,
                          uR"(where pl.PLATNY = "T" and pl.PLANID = po.PLANID)"_s,
                          uR"(and po.TYP = "1" and pl.sident = 42)"_s,
                          u"UNION ALL"_s,
                          u"Select po.POVINN"_s,
                          u"from PHD_PLAN pl, PHD_POV po, PHD_PAR pa, ZKOUS z"_s,
                          uR"(where pl.PLATNY = "T" and pl.PLANID = po.PLANID)"_s,
                          u"and po.POVID = pa.POVID"_s,
                          uR"(and po.TYP = "2" and pl.sident = 42)"_s,
                          u"and pl.SIDENT = z.ZIDENT and pa.ZMARX = z.ZMARX)    )"_s,
                          tail,
                      }));
}

TEST(ReEnrolmentQuery, CurrentFacultyRules)
{
    GlobalsScope globals;
    globals.keep(CurrentFaculty);
    TParamsF p;
    // Holds for a study with SKREDITNI "N", or when the type character picked by ZNSEM is one of
    // the six. It begins with AND, so in SQL it binds to the year condition before it and not to
    // the alternatives after the next OR.
    const QString credit =
        uR"( AND (s.SKREDITNI = "N" or SubStr(k.ZTYP, k.ZNSEM, 1) IN ("K","M","*","X","#","S")))"_s;
    struct Case {
        const char16_t* faculty;
        quint16 year;
        QStringList extra;  // between the qualifying types and the subject rule
        bool sameYear;      // "AND k.ZSKR = k.ZSKR2"
    };
    // For 11210 the extra lines are further ways to qualify, beside the types and the psmiviclet
    // rule. In 2023 a record of 2022 needs the credit clause and one of 2023 does not; in 2024
    // both 2023 and 2024 need it; in 2025 only records of 2025 are left. For 11220 the line
    // narrows the choice instead.
    const Case cases[] = {
        {u"11210",
         2023,
         {uR"(k.ZSKR = "2022")"_s + credit, u"OR"_s, uR"(k.ZSKR = "2023")"_s, u"OR"_s},
         false},
        {u"11210", 2024, {uR"(k.ZSKR in ("2023", "2024"))"_s + credit, u"OR"_s}, false},
        {u"11210", 2025, {uR"(k.ZSKR = "2025")"_s + credit, u"OR"_s}, false},
        {u"11220", 2023, {}, true},
    };
    for (const Case& c : cases) {
        CurrentFaculty = QString::fromUtf16(c.faculty);
        p.pmAktSkr = c.year;
        QStringList lines;
        // The next year stays 2024 in all cases while the current year varies. The shared
        // conditions can therefore be reused unchanged, as they use k.zskr and not the current
        // year.
        BuildReEnrolmentQuery(lines, p, ReSpec(u"B"_s, false));
        QStringList expected =
            QStringList{u"Select distinct ZPOVINN"_s, u"from STUDIUM s, ZKOUS k, POVINN p"_s}
            + Conditions(u"k.zskr"_s) + kNoLaterPreEnrolment;
        // Stands before the open bracket, so it binds every record, whichever alternative would
        // let it qualify.
        if (c.sameYear)
            expected << u"AND k.ZSKR = k.ZSKR2"_s;
        expected << kTypesQualify << c.extra << uR"(p.psmiviclet = "T" ))"_s
                 << u"AND k.ZIDENT = 42"_s;
        EXPECT_EQ(lines, expected) << QString::fromUtf16(c.faculty).toStdString() << " " << c.year;
    }
}

// --- groups, memos, captions ------------------------------------------------------------------------

TEST(GroupServices, SplitCodeMemoCutsTenCharacterPieces)
{
    QStringList list{u"kept"_s};
    // The pieces are cut at 10, 20 and 25: the short last one counts too. Each is trimmed and
    // added behind what the list already holds.
    SplitCodeMemo(u"AB1       CD2       EF3  "_s, list);  // 25 characters
    EXPECT_EQ(list, (QStringList{u"kept"_s, u"AB1"_s, u"CD2"_s, u"EF3"_s}));
    QStringList two;
    // A length that divides evenly must not produce an empty third entry.
    SplitCodeMemo(u"AB1       CD2       "_s, two);  // exactly 20
    EXPECT_EQ(two, (QStringList{u"AB1"_s, u"CD2"_s}));
    QStringList blanks;
    // Ten blanks are trimmed to an empty code that keeps its place, so whoever uses the list has
    // to expect empty entries.
    SplitCodeMemo(u"          X"_s, blanks);  // an empty piece is kept
    EXPECT_EQ(blanks, (QStringList{u""_s, u"X"_s}));
    QStringList none;
    SplitCodeMemo({}, none);
    EXPECT_TRUE(none.isEmpty());
}

TEST(GroupServices, LargeGroupStatementsQuoteTheirValues)
{
    // A quote inside a value is doubled, which keeps it part of the literal instead of ending it.
    EXPECT_EQ(LargeGroupAttributeStatement(u"G\"1"_s, 2023).value(1),
              uR"(where POVINN = "G""1")"_s);
    // The leading 2 is the number of demanded attributes: a subject belongs to the group if that
    // many of its patrib rows, valid in 2023, match one of the pairs. No brackets are needed
    // around a pair, since "and" binds tighter than "or". PSKUPINA is null keeps groups themselves
    // out of the members.
    EXPECT_EQ((LargeGroupMembersStatement({{u"11210"_s, u"A1"_s}, {u"11210"_s, u"B2"_s}}, 2023)),
              (QStringList{
                  u"SELECT povinn FROM povinn pa1 where"_s,
                  uR"(VPlatiOd<="2023" and VPlatiDo>="2023")"_s,
                  u"and PSKUPINA is null"_s,
                  u"and 2=(SELECT Count(*) FROM patrib pa2 WHERE"_s,
                  uR"(pa2.PAtrOd<="2023" and pa2.PAtrDo>="2023")"_s,
                  u"and pa1.povinn=pa2.povinn AND ("_s,
                  uR"(pa2.fakulta="11210" and pa2.patrtyp="A1")"_s,
                  uR"(or pa2.fakulta="11210" and pa2.patrtyp="B2")"_s,
                  u"))"_s,
                  u"order by POVINN"_s,
              }));
    EXPECT_EQ(NoGroupAttributesText(u"VG1"_s), u"VG1- skupina nemá žádné atributy!!!"_s);
}

TEST(FeeTypeText, CaptionsByCodeModeAndInstallation)
{
    GlobalsScope globals;
    globals.keep(InstallationCode);
    struct Case {
        const char16_t* installation;
        const char16_t* code;
        const char16_t* second;
        int mode;
        const char16_t* caption;
    };
    const Case cases[] = {
        {u"11000", u"SDE", u"A", 6,
         u"longer study, unsuccessful studies before July 1, 2001 not counted"},
        {u"11000", u"SDE", u"A", 2, u"delší stud. (bez započtení neúsp. stud. před 1.7.2001)"},
        // the second code is looked at before the code is upper-cased
        {u"11000", u"sde", u"A", 2, u"delší stud. (se započtením neúsp. stud. před 1.7.2001)"},
        {u"22000", u"sde", u"A", 6, u"longer study"},
        {u"22000", u"SDE", u"N", 2, u"delší studium"},
        {u"11000", u"SDE", u"N", 6,
         u"longer study, incl. unsuccessful studies before July 1, 2001"},
        {u"11000", u"SDA", u"", 2, u"další studium"},
        {u"11000", u"sda", u"", 6, u"additional study"},
        {u"11000", u"SDE2", u"", 2, u"delší stud. o více než stand. doba + 2 roky"},
        {u"11000", u"SDE2", u"", 6, u"study by more then 2 years longer than the standard time"},
        {u"11000", u"SDEABS", u"", 2, u"delší studium po absol."},
        {u"11000", u"SDEABS", u"", 6, u"longer study after graduation"},
        {u"11000", u"POPL", u"", 2, u"ostatní poplatky"},
        {u"11000", u"", u"", 6, u"other fees"},
        {u"11000", u"SXY", u"", 2, u"???"},
        {u"11000", u"SDA", u"", 3, u"???"},
    };
    for (const Case& c : cases) {
        // Has to be set before each call, because the same code has different captions at the two
        // installations.
        InstallationCode = QString::fromUtf16(c.installation);
        EXPECT_EQ(FeeTypeText(QString::fromUtf16(c.code), QString::fromUtf16(c.second), c.mode),
                  QString::fromUtf16(c.caption))
            << QString::fromUtf16(c.installation).toStdString() << " "
            << QString::fromUtf16(c.code).toStdString() << " " << c.mode;
    }
}
