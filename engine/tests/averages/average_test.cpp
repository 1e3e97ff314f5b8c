// Grade averages without the database: periods, kinds, the statement text, the summing of the rows,
// the rounding and the decimal text of the reports.

#include "engine/averages/Averages.h"
#include "engine/tests/averages/GradeTable.h"
#include "tests/support/QtPrinters.h"

#include "foundation/params/_params.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/sql/_SqlBuild.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumo::engine;
using namespace Qt::StringLiterals;
using lumo::TParamsF;
using lumo::test::GradeTable;

namespace {

// Fixes the faculty year at 2024 and today at 15 March 2024, so results don't depend on the clock.
// Tests that need another year overwrite the field afterwards.
AverageSite Site(const QString& installation, const QString& currentFaculty = u"11000"_s)
{
    AverageSite s;
    s.installationCode = installation;
    s.currentFaculty = currentFaculty;
    s.currentFacultyYear = 2024;
    s.today = QDate(2024, 3, 15);
    return s;
}

// Defaults describe a plain exam: first attempt, 5 credits, type "K" with half "1", fulfilled in
// its semester. The type and half belong together, because the half picks the character of the
// type that is looked at. A test therefore passes only the values its rule depends on, up to the
// last one it changes.
AverageRow Row(const QString& result, const QString& attempt = u"1"_s,
               const QString& credits = u"5"_s, const QString& subject = u"P1"_s,
               const QString& type = u"K"_s, const QString& half = u"1"_s,
               const QString& semesterResult = u"S"_s)
{
    AverageRow r;
    r.zvysl = result;
    r.zpokus = attempt;
    r.zbody = credits;
    r.zpovinn = subject;
    r.ztyp = type;
    r.znsem = half;
    r.zsplsem = semesterResult;
    return r;
}

}  // namespace

// --- periods and kinds ----------------------------------------------------------------------------------

TEST(AveragePeriod, EveryRangeOfTheCodeIsDecoded)
{
    using K = AveragePeriod::Kind;
    // Expected periods are compared as whole values, so a semester that is absent (nullopt)
    // differs from a semester 0.
    struct Case {
        quint16 code;
        AveragePeriod expected;
    };
    // The cases sit on the edges of the ranges. 1 to 20 is a year of study and 21 to 110 an
    // academic year. From 111 to 212 the code less 100 holds the year and, as its last digit, the
    // semester: 212 gives 112, so year 11, semester 2. From 213 the code is an academic year
    // again. With five digits the last one is the semester, so 20231 is 2023 and 1, and 20240
    // keeps a semester of 0.
    const Case cases[] = {
        {0, {K::WholeStudy, 0, std::nullopt}},       {1, {K::YearOfStudy, 1, std::nullopt}},
        {20, {K::YearOfStudy, 20, std::nullopt}},    {21, {K::AcademicYear, 21, std::nullopt}},
        {110, {K::AcademicYear, 110, std::nullopt}}, {111, {K::YearAndSemester, 1, 1}},
        {112, {K::YearAndSemester, 1, 2}},           {212, {K::YearAndSemester, 11, 2}},
        {213, {K::AcademicYear, 213, std::nullopt}}, {2023, {K::AcademicYear, 2023, std::nullopt}},
        {20231, {K::AcademicYear, 2023, 1}},         {20240, {K::AcademicYear, 2024, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(AveragePeriodOf(c.code), c.expected);
    }
}

// The first digit decides on recognised exams: 2 takes them in, 3 and 4 leave them out. The other
// three digits are handed on as characters.
TEST(AverageForm, ComposedKindsTakeTheirRulesFromTheDigits)
{
    struct Case {
        quint16 kind;
        bool includeRecognised;
        char16_t d2, d3, d4;
        quint16 working;
    };
    // The working kind follows from the last two digits. A third digit other than 0 gives the
    // unweighted 42, whatever the fourth is, as 2999 shows. With a third digit of 0, a fourth
    // digit of 2 gives 144, while 0 and 1 give 143.
    const Case cases[] = {
        {2000, true, u'0', u'0', u'0', 143},  {2002, true, u'0', u'0', u'2', 144},
        {2910, true, u'9', u'1', u'0', 42},   {2999, true, u'9', u'9', u'9', 42},
        {3001, false, u'0', u'0', u'1', 143}, {3202, false, u'2', u'0', u'2', 144},
        {4410, false, u'4', u'1', u'0', 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const AverageForm f = AverageFormOf(c.kind, Site(u"11000"_s));
        EXPECT_TRUE(f.allowed);
        EXPECT_TRUE(f.composed);
        EXPECT_EQ(f.includeRecognised, c.includeRecognised);
        EXPECT_EQ(f.d2, QChar(c.d2));
        EXPECT_EQ(f.d3, QChar(c.d3));
        EXPECT_EQ(f.d4, QChar(c.d4));
        EXPECT_EQ(f.workingKind, c.working);
    }
}

TEST(AverageForm, FixedKindsOnlyWhereTheInstallationStillUsesThem)
{
    // The faculty year has its own column because at 11130 the answer changes with it: kind 7 is
    // accepted for 2018 and refused for 2019.
    struct Case {
        const char16_t* installation;
        const char16_t* currentFaculty;
        int facultyYear;
        quint16 kind;
        bool allowed;
    };
    // Accepted and refused kinds stand side by side for an installation: 94000 takes 142 and 41
    // but not 143, while 22000 takes 13 and 143. At 11000 both the faculty and the year must fit,
    // so 11210 is refused kind 7 even for 2018.
    const Case cases[] = {
        {u"94000", u"94310", 2024, 142, true},  {u"94000", u"94310", 2024, 41, true},
        {u"94000", u"94310", 2024, 143, false}, {u"22000", u"22310", 2024, 13, true},
        {u"22000", u"22310", 2024, 143, true},  {u"11000", u"11130", 2018, 7, true},
        {u"11000", u"11130", 2019, 7, false},   {u"11000", u"11210", 2018, 7, false},
        {u"75900", u"75910", 2024, 142, false},
    };
    for (const Case& c : cases) {
        AverageSite site =
            Site(QString::fromUtf16(c.installation), QString::fromUtf16(c.currentFaculty));
        site.currentFacultyYear = c.facultyYear;
        SCOPED_TRACE(site.installationCode.toStdString() + " " + std::to_string(c.kind));
        // A refused kind still gets a filled form, with the working kind equal to the kind asked
        // for. Callers have to look at the allowed flag, as nothing else in the form tells a
        // refusal.
        const AverageForm f = AverageFormOf(c.kind, site);
        EXPECT_EQ(f.allowed, c.allowed);
        EXPECT_FALSE(f.composed);
        EXPECT_TRUE(f.includeRecognised);
        EXPECT_EQ(f.workingKind, c.kind);
        // A fixed kind carries null characters here, not "0", so it can't be mistaken for a
        // composed kind whose digit is 0.
        EXPECT_EQ(f.d3, QChar());
        EXPECT_EQ(f.d4, QChar());
    }
    // Only whole-record fulfilment counts at 94000.
    EXPECT_EQ(AverageFormOf(142, Site(u"94000"_s)).d2, QChar(u'c'));
    // Kind 13 has no rule in the second digit, unlike 142, which carries the letter "c" there
    // although it is a fixed kind.
    EXPECT_EQ(AverageFormOf(13, Site(u"22000"_s)).d2, QChar());
}

// --- the statement --------------------------------------------------------------------------------------

TEST(AverageStatement, FixedHonoursKindAt94000)
{
    const AverageSite site = Site(u"94000"_s, u"94310"_s);
    // No extra condition and no cut-off are set, so the period lines must follow the ZIDENT line
    // directly. Period 111 becomes year 1 and semester 1, written as two separate lines.
    AverageQuery q;
    q.period = 111;
    q.sident = 77;
    q.faculty = u"94310"_s;
    // The whole list is compared, so the order and the split into lines count as well as the text.
    // The "c" of kind 142 shows up as the ZSplCelk line, and the accepted results stop at "3",
    // without "4" and "F".
    const QStringList sql = AverageStatement(q, AverageFormOf(142, site), GradeTable(), site);
    EXPECT_EQ(
        sql,
        (QStringList{
            u"Select Zvysl,ZTyp,ZPokus,ZBody,ZNSem,ZPovinn,Zvyslb,ZSplSem from"_s,
            u"ZKOUS"_s,
            u"where "_s,
            u"ZIDENT = 77"_s,
            u"and ZRoc=1"_s,
            u"and ZSem=1"_s,
            uR"(and (ZSplCelk="S"))"_s,
            uR"(and (Zvysl in ("1","2","3","A","B","C","D","E") or(ZTyp like "L%" and ZVYSL="P" and ZNSem="1") or(ZTyp like "_L" and ZVYSL="P" and ZNSem="2")))"_s,
            uR"(and not(Ztyp in ("1","D","I","M")))"_s,
            uR"(and not(Ztyp="H"))"_s,
        }));
}

TEST(AverageStatement, ComposedKindLeavingRecognisedExamsOutWithEveryOption)
{
    const AverageSite site = Site(u"11000"_s, u"11410"_s);
    // With every optional part set, the order is fixed: student, extra condition, cut-off, period,
    // recognised exams, fulfilment, results, kind conditions.
    AverageQuery q;
    q.period = 20231;
    q.sident = 5;
    q.faculty = u"11410"_s;
    // The caller's text is wrapped in parentheses of its own in the statement. Without them an
    // "or" inside it would loosen the conditions around it.
    q.extraCondition = uR"(ZSign<>"R")"_s;
    // The expected line calls SqlDateTime too, so this test pins where the cut-off stands and how
    // it is compared, not how the date is written.
    q.cutOff = QDateTime(QDate(2024, 2, 1), QTime(12, 30, 0));
    // Kind 3001 starts with 3, so exams with a ZSplSem of "U" are left out, apart from subjects
    // whose code starts with "X" and whose pstat, valid in the exam's academic year, is not 203.
    // This exception takes three list entries, the last being the closing parenthesis.
    const QStringList sql = AverageStatement(q, AverageFormOf(3001, site), GradeTable(), site);
    EXPECT_EQ(
        sql,
        (QStringList{
            u"Select Zvysl,ZTyp,ZPokus,ZBody,ZNSem,ZPovinn,Zvyslb,ZSplSem from"_s,
            u"ZKOUS"_s,
            u"where "_s,
            u"ZIDENT = 5"_s,
            uR"(and (ZSign<>"R"))"_s,
            u"and zdatum <= "_s + lumo::SqlDateTime(q.cutOff),
            u"and ZSkr=2023"_s,
            u"and ZSem=1"_s,
            uR"(and (zsplsem <> "U")"_s,
            uR"(or (zpovinn like "X%" and (select pstat from povinn where povinn=zpovinn and zskr between vplatiod and vplatido) <> "203"))"_s,
            u")"_s,
            uR"(and ((ZSplSem="S")or(ZSplSem="U")))"_s,
            uR"(and (ZTyp<>"F"))"_s,
            uR"(and (Zvysl in ("1","2","3","4","A","B","C","D","E","F") and (substr(ZTyp, ZNSem, 1) IN ("K","S","B","*","X","#","F"))))"_s,
            uR"(and not(Ztyp in ("1","D","I","M")))"_s,
            uR"(and not(Ztyp="H"))"_s,
        }));
}

TEST(AverageStatement, SingleAttemptRowsComeFromASubSelect)
{
    const AverageSite site = Site(u"11000"_s, u"11240"_s);
    AverageQuery q;
    q.period = 2023;
    q.sident = 9;
    q.faculty = u"11240"_s;
    // Replaces the plain table name by a sub-select that joins the attempts to their exam. The
    // join is an outer one, so an exam without attempts still gives a row, and its missing result
    // is turned into "-". The sub-select is named zkous again, which lets the conditions after it
    // stay as they are.
    q.attemptRows = true;
    const QStringList sql = AverageStatement(q, AverageFormOf(2210, site), GradeTable(), site);
    // The expected part covers the first 11 entries, up to the condition on the results. A shorter
    // statement stops the test here with its size as the message.
    ASSERT_GE(sql.size(), 11);
    EXPECT_EQ(
        sql.mid(0, 11),
        (QStringList{
            u"Select Zvysl,ZTyp,ZPokus,ZBody,ZNSem,ZPovinn,Zvyslb,ZSplSem from"_s,
            u"("_s,
            uR"(SELECT z.ZIDENT, z.ZSPLSEM, z.ZDATUM, Decode(zp.xVysl, null, "-", zp.xvysl) zvysl,)"_s,
            u"z.ZTyp, z.ZPokus, z.ZBody, z.ZNSem, z.ZPovinn, z.ZVyslB,"_s,
            u"z.ZSIGN, z.ZSIGNR, z.ZROC, z.ZSKR, z.ZSEM, z.ZSPLCELK, z.ZDZAPIS, z.ZVT, z.ZZAPSPLSEM"_s,
            u"FROM zpokusy zp, zkous z WHERE z.zident = 9"_s,
            u"AND z.zident=zp.zident(+) AND z.zpovinn = zp.zpovinn(+) AND Z.ZSKR = ZP.ZSKR(+) AND z.zsem = zp.zsem(+)"_s,
            u") zkous"_s,
            u"where "_s,
            u"ZIDENT = 9"_s,
            // 11240 under a composed kind: no academic year
            uR"(and (Zvysl in ("1","2","3","4","A","B","C","D","E","F") or (Zvysl in ("-", "Z", "N", "K") and (substr(ZTyp, ZNSem, 1) IN ("K","S","B","*","X","#","F"))) ))"_s,
        }));
}

TEST(AverageStatement, FacultyRulesOfThePeriodAndTheSecondDigit)
{
    // Each case checks one line, either its presence or its absence. An empty string switches that
    // half of the check off.
    struct Case {
        const char16_t* faculty;
        quint16 kind;
        quint16 period;
        QString present;  // a line the statement must hold; empty: see absent
        QString absent;   // a line it must not hold
    };
    // An absence proves something only if the line is spelled as the builder would write it. The
    // texts used as absent therefore also occur as expected lines, here or in the statements
    // compared in full above.
    const Case cases[] = {
        // the academic year is dropped only for a composed kind at 11240
        {u"11240", 2000, 20231, {}, u"and ZSkr=2023"_s},
        {u"11240", 2000, 20231, {}, u"and ZSem=1"_s},
        {u"11240", 2000, 5, u"and Zroc=5"_s, {}},
        {u"11210", 2000, 20231, u"and ZSkr=2023"_s, {}},
        // the attempt rule of D2 = 3 adds its line only at 11320
        {u"11320",
         2310,
         0,
         uR"(AND (substr(ZTyp, ZNSem, 1) NOT IN ("*","X") OR zzapsplsem = "S"))"_s,
         {}},
        {u"11210",
         2310,
         0,
         {},
         uR"(AND (substr(ZTyp, ZNSem, 1) NOT IN ("*","X") OR zzapsplsem = "S"))"_s},
        // recognised exams stay in below 3000
        {u"11210", 2000, 0, {}, uR"(and (zsplsem <> "U")"_s},
        // a fixed kind at a faculty of the wide scale
        {u"11150",
         13,
         0,
         uR"(and (Zvysl in ("1","2","3","4","A","B","C","D","E","F") or(ZTyp like "L%" and ZVYSL="P" and ZNSem="1") or(ZTyp like "_L" and ZVYSL="P" and ZNSem="2")))"_s,
         {}},
    };
    for (const Case& c : cases) {
        const QString faculty = QString::fromUtf16(c.faculty);
        SCOPED_TRACE(faculty.toStdString() + " " + std::to_string(c.kind) + " "
                     + std::to_string(c.period));
        // The current faculty is the same in all the cases and none of the tested ones, so the
        // differences in the statement must come from the faculty of the query. Installation 22000
        // is also one that accepts the fixed kind 13.
        const AverageSite site = Site(u"22000"_s, u"22000"_s);
        AverageQuery q;
        q.period = c.period;
        q.sident = 1;
        q.faculty = faculty;
        const QStringList sql =
            AverageStatement(q, AverageFormOf(c.kind, site), GradeTable(), site);
        // contains() on a string list compares whole entries, not parts of them, so a line with an
        // extra blank would not be found. The joined statement is printed on failure to show what
        // was built instead.
        if (!c.present.isEmpty()) {
            EXPECT_TRUE(sql.contains(c.present)) << sql.join(u'\n').toStdString();
        }
        if (!c.absent.isEmpty()) {
            EXPECT_FALSE(sql.contains(c.absent)) << sql.join(u'\n').toStdString();
        }
    }
}

TEST(AverageStatement, KindConditions)
{
    TParamsF p = GradeTable();
    // Sets the number of months that kind 102 goes back, so the expected date below doesn't hang
    // on the value in the shared table.
    p.pmMesiceSZ = 24;
    const QString noParts = uR"(and not(Ztyp in ("1","D","I","M")))"_s;
    const QString partsOnly = uR"(and (Ztyp in ("1","D","I","M")))"_s;
    const QString noH = uR"(and not(Ztyp="H"))"_s;
    struct Case {
        quint16 kind;
        QStringList lines;
    };
    // In all the cases the "H" condition comes last, and for 41 and the unknown 999 it is the only
    // one. Kinds 101 to 104 turn the condition on the partial types around: they keep "1", "D",
    // "I" and "M", where the others that mention them leave them out. In 103 the characters "3"
    // and "E" are those worth 3 in the table.
    const Case cases[] = {
        {2, {noParts, noH}},
        {42, {noParts, noH}},
        {145, {noParts, noH}},
        {7, {uR"(and not(Ztyp="F"))"_s, noH}},
        {13, {noParts, uR"(and ((ZsignR<>"2") or (ZsignR is NULL)))"_s, noH}},
        {101, {partsOnly, noH}},
        // 24 months before 15.3.2024, from the first of that month
        {102, {partsOnly, u"and ZDZAPIS < "_s + lumo::SqlDate(QDate(2022, 3, 1)), noH}},
        {103, {partsOnly, uR"(and ((ZVysl in ("3","E")) or (ZVT > "1")))"_s, noH}},
        {104, {partsOnly, uR"(and (ZSplSem="U"))"_s, noH}},
        {41, {noH}},
        {999, {noH}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The conditions are appended to the caller's list, so it has to start empty for the
        // comparison to hold.
        QStringList sql;
        AddAverageKindConditions(p, c.kind, sql, QDate(2024, 3, 15));
        EXPECT_EQ(sql, c.lines);
    }
}

TEST(AverageStatement, GradeValueConditionCollectsTheCharactersOfAValue)
{
    // This looks the table up backwards, from a value to the characters that carry it. "3" and "E"
    // are both worth 3, so both are listed, and 2.5 belongs to "D" alone. A value that no
    // character has gives an empty text instead of an empty "in ()" list, which would not be valid
    // SQL.
    const TParamsF p = GradeTable();
    EXPECT_EQ(GradeValueCondition(3, p), uR"((ZVysl in ("3","E")))"_s);
    EXPECT_EQ(GradeValueCondition(1, p), uR"((ZVysl in ("1","A")))"_s);
    EXPECT_EQ(GradeValueCondition(2.5, p), uR"((ZVysl in ("D")))"_s);
    EXPECT_EQ(GradeValueCondition(7, p), QString());
}

TEST(DatabaseAverage, TheConditionHandedToTheDatabase)
{
    const QDateTime none;
    const QDateTime cut(QDate(2024, 6, 30), QTime(0, 0));
    // A period is passed on in one of two ways: a year of study travels as a number of its own,
    // anything narrower or calendar-based goes into the condition. The two columns are thus never
    // both filled by the period.
    struct Case {
        quint16 period;
        QString extra;
        QDateTime cutOff;
        QString condition;
        int year;
    };
    // Blanks are compared too. The extra condition has one on both sides and the period or cut-off
    // starts with one, so joining them with " and " gives the double blanks in the expected texts.
    // A cut-off at midnight is written as a bare date, while any other time is written out to the
    // second.
    const Case cases[] = {
        {0, {}, none, {}, 0},
        {3, {}, none, {}, 3},
        {20, u"ZSign is null"_s, none, u" (ZSign is null) "_s, 20},
        {111, {}, none, u" (ZRoc=1 and ZSem=1)"_s, 0},
        {212, u"X=1"_s, none, u" (X=1)  and  (ZRoc=11 and ZSem=2)"_s, 0},
        {2023, {}, none, u" ZSkr=2023"_s, 0},
        {20232, {}, cut, u" ZSkr=2023 and ZSem=2 and  zdatum <= '30.06.2024'"_s, 0},
        {0,
         {},
         QDateTime(QDate(2024, 6, 30), QTime(8, 5, 9)),
         u" zdatum <= '30.06.2024 08:05:09'"_s,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        EXPECT_EQ(DatabaseAverageCondition(c.period, c.extra, c.cutOff), c.condition);
        // Only codes 1 to 20 give a year here. Period 111 also names a year of study, but it is
        // already in the condition together with the semester, so the number stays 0.
        EXPECT_EQ(DatabaseAverageYearOfStudy(c.period), c.year);
    }
}

TEST(DatabaseAverage, NoCutOffAtOrBeforeDayZero)
{
    // An invalid date and time means that no cut-off was given.
    EXPECT_FALSE(HasAverageCutOff(QDateTime()));
    EXPECT_FALSE(HasAverageCutOff(QDateTime(QDate(1899, 12, 30), QTime(0, 0))));
    EXPECT_FALSE(HasAverageCutOff(QDateTime(QDate(1899, 12, 29), QTime(0, 0))));
    // The comparison is strict: midnight of 30 December 1899 is still no cut-off, one second later
    // is.
    EXPECT_TRUE(HasAverageCutOff(QDateTime(QDate(1899, 12, 30), QTime(0, 0, 1))));
}

// --- one exam -------------------------------------------------------------------------------------------

TEST(AverageGrade, GradeValueOfAResultCharacter)
{
    // Values are returned in hundredths as whole numbers, so 1.5 for "B" becomes 150. Multiplying
    // 2.3 by 100 gives slightly less than 230 in binary, and cutting it off would yield 229, hence
    // the need to round. A negative table value such as -1 is read as no value and gives 0.
    TParamsF p = GradeTable();
    p.pmZkPrepocetStip[u'5'] = 2.3;  // not exact in binary
    p.pmZkPrepocetStip[u'6'] = -1;
    EXPECT_EQ(GradeValue(u'1', p), 100);
    EXPECT_EQ(GradeValue(u'B', p), 150);
    EXPECT_EQ(GradeValue(u'F', p), 400);
    EXPECT_EQ(GradeValue(u'5', p), 230);
    EXPECT_EQ(GradeValue(u'6', p), 0);
    EXPECT_EQ(GradeValue(u'9', p), 0);  // no table value
    EXPECT_EQ(GradeValue(u'0', p), 0);  // outside "1" to "F"
    EXPECT_EQ(GradeValue(u'G', p), 0);
    // An empty result field yields a null character, which has to be as harmless as an unknown
    // one.
    EXPECT_EQ(GradeValue(QChar(), p), 0);
}

TEST(AverageGrade, WhatEachKindAddsForOneExam)
{
    const TParamsF p = GradeTable();
    // The sum is in hundredths of a grade times the weight, and the total is the weight that it is
    // divided by later. Both are checked, as a wrong pair could still give the right quotient.
    struct Case {
        quint16 kind;
        char16_t result;
        char16_t attempt;
        qint64 weight;
        bool attemptRows;
        qint64 sum;
        qint64 total;
    };
    // Under 143 a third attempt brings two failures of 400, each with the weight of the exam: 1000
    // + 4000 over a total of 15. Kind 144 first averages the attempts, (200 + 800) / 3, cut to
    // 333, and then weighs that once with 5. Kinds 14 and 142 ignore the attempts. A result
    // without a grade value adds nothing, not even the failures before it.
    const Case cases[] = {
        // third attempt, grade 200, 5 credits
        {143, u'2', u'3', 5, false, 200 * 5 + 2 * 5 * 400, 15},
        {144, u'2', u'3', 5, false, 333 * 5, 5},
        {14, u'2', u'3', 5, false, 200 * 5, 5},
        // single-attempt rows bring their failures themselves
        {143, u'2', u'3', 5, true, 200 * 5, 5},
        // unweighted
        {42, u'2', u'3', 5, false, 200 + 2 * 400, 3},
        {41, u'C', u'2', 5, false, 200 + 400, 2},
        {42, u'2', u'3', 5, true, 200, 1},
        {142, u'2', u'3', 5, false, 200, 1},
        // first attempt, or an attempt that is no digit
        {143, u'1', u'1', 4, false, 400, 4},
        {42, u'1', u'x', 4, false, 100, 1},
        {143, u'1', u'0', 4, false, 400, 4},
        // no grade value: nothing
        {143, u'X', u'3', 5, false, 0, 0},
        {42, u'P', u'1', 5, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + char(c.result) + char(c.attempt));
        // The method adds to both numbers and doesn't reset them, so they start at 0 for each
        // case.
        qint64 sum = 0;
        qint64 total = 0;
        AddGradeToAverage(c.kind, QChar(c.result), QChar(c.attempt), c.weight, p, sum, total,
                          c.attemptRows);
        EXPECT_EQ(sum, c.sum);
        EXPECT_EQ(total, c.total);
    }
}

TEST(AverageGrade, WhichResultsCount)
{
    // A range-based loop over a string literal also visits its closing null character. The break
    // keeps that from being tested as a result.
    for (const char16_t c : u"1234ABCDEF") {
        if (!c)
            break;
        EXPECT_TRUE(GradeCountsInAverage(QChar(c), u"11210"_s, true)) << char(c);
        // At 11410 the failing grades "4" and "F" count even with the last argument false. The
        // next loop shows that 11210 needs it to be true for them.
        EXPECT_TRUE(GradeCountsInAverage(QChar(c), u"11410"_s, false)) << char(c);
    }
    for (const char16_t c : u"4F") {
        if (!c)
            break;
        EXPECT_FALSE(GradeCountsInAverage(QChar(c), u"11210"_s, false)) << char(c);
    }
    // These are tried at the faculty and with the flag that accept the most, so a refusal here
    // can't be put down to either.
    for (const char16_t c : u"-ZNKP50G") {
        if (!c)
            break;
        EXPECT_FALSE(GradeCountsInAverage(QChar(c), u"11410"_s, true)) << char(c);
    }
}

TEST(AverageRounding, HalvesAwayAndToEven)
{
    struct Case {
        double value;
        int away;
        int even;
    };
    // Halves such as 152.5 are exact in binary, so they really reach the tie rule. 152.5 tells the
    // two methods apart, 153.5 doesn't, since 154 is both the even neighbour and the one further
    // from zero. Negative halves move away from zero to -1 and -2, not upwards.
    const Case cases[] = {
        {152.5, 153, 152}, {153.5, 154, 154}, {152.49, 152, 152}, {152.51, 153, 153},
        {0.5, 1, 0},       {-0.5, -1, 0},     {-1.5, -2, -2},     {187.0, 187, 187},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RoundHalfAway(c.value), c.away);
        EXPECT_EQ(RoundHalfEven(c.value), c.even);
    }
}

// --- the rows of one average ----------------------------------------------------------------------------

class AverageSumTest : public ::testing::Test {
protected:
    // Feeds the rows straight to the summing, which takes the place of reading them with the
    // statement. The site and the faculty are separate arguments because some rules look at the
    // site's current faculty and others at the faculty of the average.
    int Average(quint16 kind, const std::vector<AverageRow>& rows, const AverageSite& site,
                const QString& faculty = u"11210"_s, AverageOptions options = {})
    {
        AverageSum sum(AverageFormOf(kind, site), faculty, params, site, options);
        for (const AverageRow& r : rows)
            sum.add(r);
        return sum.result();
    }

    // Google Test builds a new fixture for each test, so a test may change table values without
    // affecting the next one.
    TParamsF params = GradeTable();
};

TEST_F(AverageSumTest, HalfIsRoundedByInstallationUnlessTruncated)
{
    // Table values that give halves under the unweighted composed kind 2910 (1.47 is not exact in
    // binary either).
    params.pmZkPrepocetStip[u'2'] = 1.6;
    params.pmZkPrepocetStip[u'3'] = 1.55;
    params.pmZkPrepocetStip[u'4'] = 1.47;
    const std::vector<AverageRow> a{Row(u"B"_s), Row(u"3"_s)};  // (150 + 155) / 2 = 152.5
    const std::vector<AverageRow> b{Row(u"4"_s), Row(u"2"_s)};  // (147 + 160) / 2 = 153.5
    // The tie at 152.5 shows the rule: 11000 rounds away from zero to 153, 94000 to the even 152.
    // The average of 153.5 becomes 154 at both.
    EXPECT_EQ(Average(2910, a, Site(u"11000"_s)), 153);
    EXPECT_EQ(Average(2910, a, Site(u"94000"_s)), 152);
    EXPECT_EQ(Average(2910, b, Site(u"94000"_s)), 154);
    EXPECT_EQ(Average(2910, b, Site(u"11000"_s)), 154);
    // Truncating takes precedence over the rule of the installation, so 152.5 and 153.5 both lose
    // their half.
    AverageOptions truncate;
    truncate.truncate = true;
    EXPECT_EQ(Average(2910, a, Site(u"11000"_s), u"11210"_s, truncate), 152);
    EXPECT_EQ(Average(2910, b, Site(u"94000"_s), u"11210"_s, truncate), 153);
}

TEST_F(AverageSumTest, NothingCountedIsZero)
{
    // Without rows the total stays 0, and the result must be 0 without dividing by it.
    EXPECT_EQ(Average(2000, {}, Site(u"11000"_s)), 0);
    EXPECT_EQ(Average(2000, {Row(u"P"_s), Row(u"-"_s)}, Site(u"11000"_s)), 0);
    // credits 0 under a weighted kind: no total
    EXPECT_EQ(
        Average(2000, {Row(u"1"_s, u"1"_s, u"0"_s), Row(u"2"_s, u"1"_s, u"x"_s)}, Site(u"11000"_s)),
        0);
}

TEST_F(AverageSumTest, UnfinishedExamsCountAsFailedUnderTheSecondDigitTwo)
{
    // 2210: D2 = 2, unweighted. "-" and "N" become a failed first attempt; "K" passes the statement
    // but is not a grade.
    const std::vector<AverageRow> rows{Row(u"1"_s), Row(u"-"_s, u"3"_s), Row(u"N"_s), Row(u"K"_s)};
    // The "-" row says attempt 3 but has to count as one failure. Counting its earlier attempts as
    // well would give 1700 / 5 = 340.
    EXPECT_EQ(Average(2210, rows, Site(u"94000"_s)), 300);  // (100 + 400 + 400) / 3
    // without the rule the same rows give only the grade
    EXPECT_EQ(Average(2910, rows, Site(u"94000"_s)), 100);
}

TEST_F(AverageSumTest, AttemptsAreNotCountedUnderTheSecondDigitThree)
{
    // One exam passed at the third attempt is enough to see the rule: the two failures of 400
    // either join the grade of 200 or they don't.
    const std::vector<AverageRow> rows{Row(u"2"_s, u"3"_s)};
    EXPECT_EQ(Average(2310, rows, Site(u"94000"_s)), 200);
    EXPECT_EQ(Average(2910, rows, Site(u"94000"_s)), 333);  // (200 + 2 × 400) / 3
}

TEST_F(AverageSumTest, FailedAttemptsOfSemesterFulfilledSubjectsDropUnderTheSecondDigitFour)
{
    // With single-attempt rows a failure is a row of its own and has to be skipped as a row. With
    // whole exam rows it hides in the attempt number, which is then reset.
    AverageOptions attempts;
    attempts.attemptRows = true;
    // single attempts of one exam fulfilled in its semester: the failed one is skipped
    const std::vector<AverageRow> rows{
        Row(u"4"_s, u"2"_s), Row(u"2"_s, u"2"_s),
        Row(u"F"_s, u"1"_s, u"5"_s, u"P2"_s, u"K"_s, u"1"_s, u"N"_s)};
    // The "4" of P1 goes because its semester result is "S". The "F" of P2 has "N" there and
    // stays. Keeping all three rows would give 1000 / 3, so 333.
    EXPECT_EQ(Average(2410, rows, Site(u"94000"_s), u"11210"_s, attempts), 300);  // (200 + 400) / 2
    // whole exam rows: the attempt is read as the first
    EXPECT_EQ(Average(2410, {Row(u"2"_s, u"3"_s)}, Site(u"94000"_s)), 200);
    // The same exam without semester fulfilment keeps its two failures: (200 + 2 × 400) / 3.
    EXPECT_EQ(Average(2410, {Row(u"2"_s, u"3"_s, u"5"_s, u"P1"_s, u"K"_s, u"1"_s, u"N"_s)},
                      Site(u"94000"_s)),
              333);
}

TEST_F(AverageSumTest, At11270BAndDAreNoGradesOfAComposedKind)
{
    // The rule follows the current faculty of the site. The faculty of the average stays at its
    // default 11210 in all three calls, and yet "B" is dropped in the first two.
    const AverageSite site = Site(u"11000"_s, u"11270"_s);
    EXPECT_EQ(Average(2910, {Row(u"B"_s)}, site), 0);
    EXPECT_EQ(Average(2910, {Row(u"B"_s), Row(u"D"_s), Row(u"C"_s)}, site), 200);
    EXPECT_EQ(Average(2910, {Row(u"B"_s), Row(u"C"_s)}, Site(u"11000"_s, u"11210"_s)), 175);
}

TEST_F(AverageSumTest, At11260AComposedAverageIsTenfold)
{
    // The factor of ten also depends on the site's current faculty, so whoever reads the result
    // there must expect 1500 where others get 150 for the same rows.
    EXPECT_EQ(Average(2910, {Row(u"1"_s), Row(u"2"_s)}, Site(u"11000"_s, u"11260"_s)), 1500);
    EXPECT_EQ(Average(2910, {Row(u"1"_s), Row(u"2"_s)}, Site(u"11000"_s, u"11210"_s)), 150);
}

TEST_F(AverageSumTest, DropOneTwoRemovesTheLargestGoodFirstAttempt)
{
    AverageOptions drop;
    drop.dropOneTwo = true;
    // 143 weighted: 1 × 4 credits, C (2.0) at the first attempt × 6 and × 2 credits.
    // (400 + 1200 + 400) / 12 = 166: below 200, so 200 × 6 and 6 credits go: 800 / 6 = 133.3
    const std::vector<AverageRow> rows{Row(u"1"_s, u"1"_s, u"4"_s),
                                       Row(u"C"_s, u"1"_s, u"6"_s, u"P2"_s),
                                       Row(u"C"_s, u"1"_s, u"2"_s, u"P3"_s)};
    // Removing the "C" with 2 credits instead would leave 1600 / 10 = 160, so 133 proves that the
    // one with the most credits was taken.
    EXPECT_EQ(Average(2000, rows, Site(u"94000"_s), u"11210"_s, drop), 133);
    // Without the option the same rows keep the full 2000 / 12 = 166.67, rounded up.
    EXPECT_EQ(Average(2000, rows, Site(u"94000"_s)), 167);
    // a "C" at a later attempt is not remembered (single-attempt rows: no failures added)
    AverageOptions dropRows = drop;
    // Dropping the exam regardless of its attempt would leave only the "1" and an average of 100.
    dropRows.attemptRows = true;
    const std::vector<AverageRow> later{Row(u"1"_s, u"1"_s, u"4"_s),
                                        Row(u"C"_s, u"2"_s, u"6"_s, u"P2"_s)};
    EXPECT_EQ(Average(2000, later, Site(u"94000"_s), u"11210"_s, dropRows), 160);  // 1600 / 10
    // an average of 200 or worse keeps everything
    const std::vector<AverageRow> poor{Row(u"3"_s, u"1"_s, u"4"_s),
                                       Row(u"C"_s, u"1"_s, u"6"_s, u"P2"_s)};
    // Dropping the "C" here would make the average worse, 1200 / 4 = 300.
    EXPECT_EQ(Average(2000, poor, Site(u"94000"_s), u"11210"_s, drop), 240);  // (1200 + 1200) / 10
    // The limit itself is excluded: an average of exactly 200 is not below 200, so the only exam
    // stays and the total doesn't fall to 0.
    EXPECT_EQ(Average(2000, {Row(u"C"_s, u"1"_s, u"6"_s)}, Site(u"94000"_s), u"11210"_s, drop),
              200);
    // Where the weight lists weigh less than the credits, dropping can take more than the total:
    // (100 × 5 + 200 × 5) / 10 = 150, then 12 credits go from a total of 10. Nothing is left: 0.
    const QStringList listA{u"HA"_s, u"HC"_s};
    // The options hold the address of the list, not a copy, so the list has to live as long as
    // they are in use.
    AverageOptions dropListed = drop;
    dropListed.listA = &listA;
    const std::vector<AverageRow> listed{Row(u"A"_s, u"1"_s, u"0"_s, u"HA"_s, u"F"_s),
                                         Row(u"C"_s, u"1"_s, u"12"_s, u"HC"_s, u"F"_s)};
    // Both exams weigh 5 through type "F", but the remembered exam is taken off with its 12
    // credits. That pushes the total below zero, and the result must then be 0 rather than a
    // quotient of negative numbers.
    EXPECT_EQ(Average(2000, listed, Site(u"94000"_s, u"11220"_s), u"11220"_s, dropListed), 0);
    EXPECT_EQ(Average(2000, listed, Site(u"94000"_s, u"11220"_s), u"11220"_s,
                      AverageOptions{.listA = &listA}),
              150);
}

TEST_F(AverageSumTest, WeightListsOf11220)
{
    const QStringList listA{u"HA"_s, u"HF"_s};
    const QStringList listB{u"HB1"_s, u"HB2"_s, u"XB3"_s};
    // Languages belong to the subjects of list B by position: HB1 is "CZE", HB2 is "ENG", and XB3
    // has none. The two lists must keep the same order and length.
    const QStringList languages{u"CZE"_s, u"ENG"_s, u""_s};
    AverageOptions lists;
    lists.listA = &listA;
    lists.listB = &listB;
    lists.languagesB = &languages;
    // The current faculty stays 11220 throughout, also in the last call, where the average is for
    // 11210 and credits weigh again: (100 × 3 + 400 × 1) / 4 = 175. The lists thus follow the
    // faculty of the average.
    const AverageSite site = Site(u"11000"_s, u"11220"_s);
    // Each case: the exam under test has grade 1; a companion HA exam of type "S" (weight 6) with
    // grade 4 makes the weight visible: (100 w + 400 × 6) / (w + 6).
    const auto averageWith = [&](const AverageRow& r) {
        // The companion has 9 credits but weighs 6 through its type, which would also show if
        // credits were used by mistake.
        return Average(2000, {r, Row(u"4"_s, u"1"_s, u"9"_s, u"HA"_s, u"S"_s)}, site, u"11220"_s,
                       lists);
    };
    // The weights in the table give results that can't be confused: 2 gives 325, 3 gives 300, 4
    // gives 280, 5 gives 264, 6 gives 250 and 9 gives 220. Rounding goes away from zero as the
    // site is 11000.
    const auto expected = [](int w) { return RoundHalfAway((100.0 * w + 2400.0) / (w + 6)); };
    struct WeightCase {
        AverageRow row;
        int weight;
    };
    const WeightCase cases[] = {
        {Row(u"1"_s, u"1"_s, u"9"_s, u"HF"_s, u"F"_s), 5},           // in A, type F
        {Row(u"1"_s, u"1"_s, u"9"_s, u"HF"_s, u"ZK"_s, u"2"_s), 6},  // in A, K at position 2
        {Row(u"1"_s, u"1"_s, u"9"_s, u"HF"_s, u"Z"_s), 9},           // in A, another type: credits
        {Row(u"1"_s, u"1"_s, u"9"_s, u"HB1"_s), 3},                  // in B, Czech
        {Row(u"1"_s, u"1"_s, u"9"_s, u"HB2"_s), 4},                  // in B, English
        {Row(u"1"_s, u"1"_s, u"9"_s, u"HC"_s), 2},                   // in neither list
        {Row(u"1"_s, u"1"_s, u"9"_s, u"XB3"_s), 2},                  // in B, but not an "H" code
    };
    for (const WeightCase& c : cases) {
        SCOPED_TRACE(c.row.zpovinn.toStdString() + " " + c.row.ztyp.toStdString());
        EXPECT_EQ(averageWith(c.row), expected(c.weight));
    }
    // without lists B only the subjects of list A count
    AverageOptions onlyA;
    // List B and its languages stay null, which switches off the weight 2 for unlisted subjects.
    // HC is then ignored, and the 400 of HA remains where 325 would come out otherwise.
    onlyA.listA = &listA;
    EXPECT_EQ(Average(2000,
                      {Row(u"1"_s, u"1"_s, u"9"_s, u"HC"_s),
                       Row(u"4"_s, u"1"_s, u"9"_s, u"HA"_s, u"S"_s)},
                      site, u"11220"_s, onlyA),
              400);
    // elsewhere the lists mean nothing: credits weigh
    EXPECT_EQ(Average(2000,
                      {Row(u"1"_s, u"1"_s, u"3"_s, u"HC"_s),
                       Row(u"4"_s, u"1"_s, u"1"_s, u"HA"_s, u"S"_s)},
                      site, u"11210"_s, lists),
              175);
}

// --- the entry points that need no reading ---------------------------------------------------------------

class AverageEntryTest : public ::testing::Test {
protected:
    // The entry points read the installation, the faculty and the log file name from process-wide
    // variables. The first two are saved here so that the tests can overwrite them freely.
    void SetUp() override
    {
        ASSERT_TRUE(logDir.isValid());
        lumo::AppKind = u'K';
        lumo::LogFileName = logDir.filePath(u"avg.log"_s);
        savedInstallation = lumo::InstallationCode;
        savedFaculty = lumo::CurrentFaculty;
    }
    // Puts the installation and faculty back, as tests that run later in the same process would
    // otherwise see the values set here.
    void TearDown() override
    {
        lumo::InstallationCode = savedInstallation;
        lumo::CurrentFaculty = savedFaculty;
    }
    // A log file that can't be opened reads as an empty text, so a test may ask for the log before
    // anything has been written.
    QString Log() const
    {
        QFile f(lumo::LogFileName);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // A new directory for each test, removed together with the fixture, so messages of one test
    // can't be found by another.
    QTemporaryDir logDir;
    QString savedInstallation;
    QString savedFaculty;
};

TEST_F(AverageEntryTest, KindZeroAndARefusedFixedKindNeverTouchTheDatabase)
{
    ::TOraQuery noSession;  // any statement on it would throw
    lumo::InstallationCode = u"11000"_s;
    lumo::CurrentFaculty = u"11210"_s;
    // Kind kAverageNone is a regular request for no average: it returns 0 and leaves the log
    // empty.
    EXPECT_EQ(ComputeAverage(0, kAverageNone, 1, noSession, u"11210"_s, {}, {}, {}), 0);
    EXPECT_EQ(Log(), QString());
    // Kind 142 is not allowed at 11000. The caller gets the same 0 as for no average, so only the
    // logged message tells the two apart.
    EXPECT_EQ(ComputeAverage(0, 142, 1, noSession, u"11210"_s, {}, {}, {}), 0);
    EXPECT_TRUE(Log().contains(
        u"Chyba výpočtu průměru, zadejte prosím požadavek do KETOLa! (s informací, jaký průměr a kde jste počítali)"_s));
}

TEST_F(AverageEntryTest, HonoursKindAndConditionByInstallation)
{
    struct Case {
        const char16_t* installation;
        quint16 kind;
        QString condition;
    };
    // Only 75900 adds a condition, which leaves out records signed "C". Nvl gives an empty ZSign
    // the value 'A', because comparing NULL with <> is never true in SQL and unsigned records
    // would drop out as well.
    const Case cases[] = {
        {u"94000", 142, {}},
        {u"75900", 5, u"Nvl(ZSign, 'A') <> 'C'"_s},
        {u"11000", 5, {}},
        {u"22000", 5, {}},
    };
    for (const Case& c : cases) {
        // The installation is the only input of both functions, and TearDown restores it after the
        // loop.
        lumo::InstallationCode = QString::fromUtf16(c.installation);
        SCOPED_TRACE(lumo::InstallationCode.toStdString());
        EXPECT_EQ(HonoursAverageKind(), c.kind);
        EXPECT_EQ(HonoursExtraCondition(), c.condition);
    }
}

TEST(AverageText, CzechDecimalCommaWhateverTheLocale)
{
    struct Case {
        int hundredths;
        const char* text;
    };
    // Zeros at the end go, so 150 is "1,5" and 200 is "2" without a comma, but a zero inside
    // stays, as in "1,09" and "0,05". For -1 the whole part is 0 and can't carry the sign, so it
    // has to be written separately.
    const Case cases[] = {
        {153, "1,53"}, {150, "1,5"},    {200, "2"},     {0, "0"},   {5, "0,05"},
        {-1, "-0,01"}, {1234, "12,34"}, {-250, "-2,5"}, {100, "1"}, {109, "1,09"},
    };
    // A default-constructed QLocale takes the current default, which is how the old setting is
    // kept for the end of the test.
    const QLocale saved;
    // The United States locale would write a decimal point and the Czech one a comma. Getting the
    // same text under both shows that the default isn't used.
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Czech)}) {
        QLocale::setDefault(locale);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.hundredths);
            EXPECT_EQ(AverageDecimalText(c.hundredths), QString::fromUtf8(c.text));
        }
    }
    QLocale::setDefault(saved);
}
