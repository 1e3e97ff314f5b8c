// Group limits evaluated against an in-memory plan: what counts toward a limit, the report lines,
// the fulfilment date, interchangeable subjects, remembered results, and the member and partner
// lists.

#include "engine/groups/GroupLimit.h"
#include "engine/tests/FakeGroupSource.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace lumo::engine;
using lumo::engine::test::FakeGroupSource;

namespace {

// Czech text in the expected lines needs UTF-8 decoding.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

DaySerial Day(int y, int m, int d) { return DaySerialOf(QDate(y, m, d)); }

// Builds the text line the engine reads from the list of records. The state, "S" for passed and
// "N" for not, goes into both the overall result and the semester result. The default year equals
// the one Eval passes, so tests that don't concern years need not give it.
QString Exam(const QString& code, const char* state, int points, DaySerial date,
             const QString& year = "2023", const QString& secondYear = {})
{
    ExamRecordLine r;
    r.subject = code;
    r.overall = QString::fromLatin1(state);
    r.points = points;
    r.year = year;
    r.semester = QStringLiteral("1");
    r.type = QStringLiteral("Z");
    r.secondYear = secondYear;
    r.studyYear = QStringLiteral("1");
    r.recordNumber = QStringLiteral("1");
    r.semesterFulfilment = QString::fromLatin1(state);
    r.date = date;
    return r.toLine();
}

// The two numbers differ in meaning: points is what the member is worth, limitPoints is what the
// student must reach in it before it counts.
GroupMemberLine Member(const QString& code, int points, int limitPoints)
{
    return GroupMemberLine{code, points, limitPoints};
}

// Gathers the output parameters of one evaluation. The meaning of points depends on the result:
// for an unfulfilled group it is the sum or number of subjects reached, for a fulfilled group 0,
// and for a passed subject its points.
struct Outcome {
    bool fulfilled = false;
    int count = 0;
    int points = 0;
    QStringList dates;
    QStringList report;
};

// Runs the real engine over a plan held in memory. The engine writes remembered results into the
// list of records it is given, so a test that repeats an evaluation with the same list meets the
// stored result, and a test that wants a new evaluation has to pass a fresh list.
class GroupLimitTest : public ::testing::Test {
protected:
    // The list is taken by reference, so that what the engine writes into it stays visible to the
    // test. Depth 0 is an outermost call, which writes the report; a higher depth is a call from
    // within.
    Outcome Eval(const QString& code, QStringList& records, GroupFlags flags = {}, int depth = 0,
                 const QString& year = QStringLiteral("2023"))
    {
        Outcome o;
        o.fulfilled = engine.EvaluateGroupLimit(code, year, records, 42, &o.dates, o.count,
                                                o.points, depth, nullptr, &o.report, flags);
        return o;
    }

    FakeGroupSource plan;
    QStringList messages;
    // The engine is built from plan and its callback writes to messages, so both are declared
    // above it: members are initialised in the order of declaration.
    GroupEngine engine{plan, [this](const QString& m) { messages.append(m); }};
};

// ---------------------------------------------------------------------------------------------
// What counts toward a limit

TEST_F(GroupLimitTest, TwicePassedSubjectCountsTwiceForPointsOnceForSubjects)
{
    // A positive limit counts points, a negative one counts subjects. Two passes of A give 5 + 5 =
    // 10 points and meet the first group, while in the second they are one subject of the two
    // needed.
    plan.addGroup("BODY", 10, u'B', {Member("A", 5, 5), Member("B", 5, 5)});
    plan.addGroup("POCET", -2, u'B', {Member("A", 5, 5), Member("B", 5, 5)});
    const QStringList passedTwice{Exam("A", "S", 5, Day(2024, 1, 10)),
                                  Exam("A", "S", 5, Day(2024, 6, 10))};

    struct Case {
        const char* group;
        bool fulfilled;
        int points;
    };
    for (const Case c : {Case{"BODY", true, 0}, Case{"POCET", false, 1}}) {
        // Each group gets its own copy, because the evaluation adds its result to the list.
        QStringList records = passedTwice;
        const Outcome o = Eval(QString::fromLatin1(c.group), records);
        EXPECT_EQ(o.fulfilled, c.fulfilled) << c.group;
        EXPECT_EQ(o.points, c.points) << c.group;  // the sum reached when the limit is not met
    }
}

TEST_F(GroupLimitTest, MemberBelowItsLimitPointsAddsNothingAndIsListed)
{
    // a new-model member whose credits exceed its points
    const GroupMemberLine credits6 = NewModelMember("ABC", std::nullopt, 6, 4);
    // The credits become the limit points and the lower number stays as the points, so a single
    // pass of ABC gives 4 of the 6 it needs.
    ASSERT_EQ(credits6.points, 4);
    ASSERT_EQ(credits6.limitPoints, 6);
    plan.addGroup("300", 4, u'B', {credits6, Member("DEF", 4, 4)});

    QStringList records{Exam("ABC", "S", 4, Day(2024, 1, 10))};
    const Outcome o = Eval("300", records);
    EXPECT_FALSE(o.fulfilled);
    // The 4 points of ABC are not counted in part; below its own limit the member adds zero.
    EXPECT_EQ(o.points, 0);
    // The header holds the limit type and the limit. ABC is shown with what was reached and what
    // is needed, DEF by its code alone since nothing was passed.
    EXPECT_EQ(o.report, (QStringList{"!@# B4", "    ABC (4/6)", "    DEF"}));

    QStringList both{Exam("ABC", "S", 4, Day(2024, 1, 10)), Exam("ABC", "S", 4, Day(2024, 2, 10)),
                     Exam("DEF", "S", 4, Day(2024, 3, 10))};
    // passed twice, 8 points reach its 6 limit points and count
    EXPECT_TRUE(Eval("300", both).fulfilled);
}

TEST_F(GroupLimitTest, NewModelGroupOfTypePWithAStudentsOwnMember)
{
    // typ "P": every visible member is needed; the student's own subject adds its skbody subjects
    const CodeRow row = NewModelGroupRow("P", 30, std::nullopt, std::nullopt, 2);
    // The limit is the last argument with its sign turned, so 2 becomes -2, a number of subjects;
    // the 30 has no part in it.
    ASSERT_EQ(row.limit, -2);
    ASSERT_EQ(row.limitType, QChar(u'P'));
    const GroupMemberLine own = StudentOwnMember("VLASTNI", 1);
    // A negative number of limit points marks a member that counts as that many subjects, here
    // one.
    ASSERT_EQ(own.limitPoints, -1);
    plan.addGroup("500", row.limit, row.limitType, {Member("A", 5, 5), Member("B", 5, 5), own});
    plan.addGroup("501", row.limit, row.limitType,
                  {Member("A", 5, 5), Member("B", 5, 5), StudentOwnMember("VLASTNI", 2)});

    struct Case {
        const char* group;
        QStringList records;
        bool fulfilled;
        int points;
    };
    // With a limit of two subjects: A and B reach it, A alone gives 1, and A with the own subject
    // gives 1 + 1. In group 501 the own subject is worth two and fulfils the group by itself,
    // while in group 500 it gives 1.
    const Case cases[] = {
        {"500", {Exam("A", "S", 5, 45000), Exam("B", "S", 5, 45001)}, true, 0},
        {"500", {Exam("A", "S", 5, 45000)}, false, 1},
        {"500", {Exam("A", "S", 5, 45000), Exam("VLASTNI", "S", 3, 45002)}, true, 0},
        {"501", {Exam("VLASTNI", "S", 3, 45002)}, true, 0},
        {"500", {Exam("VLASTNI", "S", 3, 45002)}, false, 1},
    };
    for (const Case& c : cases) {
        QStringList records = c.records;
        const Outcome o = Eval(QString::fromLatin1(c.group), records);
        EXPECT_EQ(o.fulfilled, c.fulfilled) << c.group << " " << c.records.join('|').toStdString();
        EXPECT_EQ(o.points, c.points);
    }
}

TEST_F(GroupLimitTest, NestedGroupsAndLimitRows)
{
    // a state-exam group needs "min" subjects, a POVINN group with a negative limit counts subjects
    plan.addGroup("-7", StateExamGroupRow(1).limit, u'P',
                  {Member("SZ1", 0, 0), Member("SZ2", 0, 0)});
    // The state-exam group counts as one subject of the outer group when it is fulfilled.
    plan.addGroup("OBAL", -2, u'B', {Member("-7", 0, 0), Member("C", 3, 3), Member("D", 3, 3)});
    // SZ2 meets the minimum of one even though it carries no points, and with D that makes two
    // subjects.
    QStringList records{Exam("SZ2", "S", 0, 45000), Exam("D", "S", 3, 45100)};
    EXPECT_TRUE(Eval("OBAL", records).fulfilled);

    // Without the state exam the inner group fails, and D alone is one of two.
    QStringList none{Exam("D", "S", 3, 45100)};
    EXPECT_FALSE(Eval("OBAL", none).fulfilled);
}

// ---------------------------------------------------------------------------------------------
// Report lines

TEST_F(GroupLimitTest, DetailBlockFollowsOnlyTheUnfulfilledSubGroup)
{
    // Group 201 is fulfilled through E and gives one subject; 200 stops at 5 of 10 points and C is
    // not passed. One of the two needed is reached, so the report has to explain what is missing.
    plan.addGroup("100", -2, u'P', {Member("200", 0, 0), Member("C", 0, 0), Member("201", 0, 0)});
    plan.addGroup("200", 10, u'B', {Member("A", 5, 5), Member("B", 5, 5)});
    plan.addGroup("201", 5, u'B', {Member("E", 5, 5)});
    QStringList records{Exam("A", "S", 5, 45000), Exam("E", "S", 5, 45001)};

    const Outcome o = Eval("100", records);
    EXPECT_FALSE(o.fulfilled);
    EXPECT_EQ(o.points, 1);
    // The inner header adds the points reached after the limit, 5 of 10, and lists all members of
    // the sub-group with their state and points. Group 201 is not mentioned, because it is
    // fulfilled.
    EXPECT_EQ(o.report, (QStringList{
                            "!@# P2",
                            "    200",
                            "    !@# B10 5",
                            "        S 5 A",
                            "        N 5 B",
                            "    C",
                        }));
}

// A similar nesting with letters for group codes: the unfulfilled sub-group is listed by its code,
// with no inner block beneath it.
TEST_F(GroupLimitTest, OldModelGroupHasNoDetailBlock)
{
    plan.addGroup("STARA", -2, u'B', {Member("POD", 0, 0), Member("C", 0, 0)});
    plan.addGroup("POD", 10, u'B', {Member("A", 5, 5), Member("B", 5, 5)});
    QStringList records{Exam("A", "S", 5, 45000)};
    EXPECT_EQ(Eval("STARA", records).report, (QStringList{"!@# B2", "    POD", "    C"}));
}

// The last argument is the depth. From 1 upwards the call counts as an inner one, so the report
// stays empty even though a list for it is passed and the group is not fulfilled.
TEST_F(GroupLimitTest, SilentCallWritesNoHeader)
{
    plan.addGroup("G", 10, u'B', {Member("A", 5, 5)});
    QStringList records;
    const Outcome o = Eval("G", records, {}, 1);
    EXPECT_FALSE(o.fulfilled);
    EXPECT_TRUE(o.report.isEmpty());
}

TEST_F(GroupLimitTest, LimitZeroIsWarnedAndFulfilled)
{
    // A limit of zero asks for nothing, so the group is fulfilled without a record and gives the
    // outer group the one subject it needs.
    plan.addGroup("NULA", 0, u'B', {Member("A", 5, 5)});
    plan.addGroup("VNEJSI", -1, u'B', {Member("NULA", 0, 0)});
    QStringList records;
    const Outcome o = Eval("VNEJSI", records);
    EXPECT_TRUE(o.fulfilled);
    // The warning appears although the outer group is fulfilled, so a report that is not empty
    // does not by itself mean failure.
    EXPECT_EQ(o.report, (QStringList{"!@# B1", Q("!!! NULA Nezadán limit pro splnění !!!")}));
}

TEST_F(GroupLimitTest, UnreadableCodesAreNotFulfilledAndReported)
{
    // Four ways a code can be unusable: its reading fails, it exists more than once, it is a large
    // group, or the plan does not know it. The limit of -4 would need all four.
    plan.failing.insert("CHYBA");
    plan.ambiguous.insert("DVAKRAT");
    plan.addGroup("VELKA", 5, u'B', {}, "V");
    plan.addGroup("G", -4, u'B',
                  {Member("CHYBA", 0, 0), Member("DVAKRAT", 0, 0), Member("VELKA", 0, 0),
                   Member("NIKDE", 0, 0)});
    QStringList records;
    // None of these stops the evaluation; the codes count as not fulfilled and the next member is
    // tried.
    EXPECT_FALSE(Eval("G", records).fulfilled);
    // The messages follow the order of the members. A code that cannot be read gives the same text
    // as one that does not exist.
    EXPECT_EQ(messages,
              (QStringList{Q("nenalezena CHYBA"), Q("více než jedna DVAKRAT"),
                           Q("Velké skupiny se nevyhodnocují VELKA"), Q("nenalezena NIKDE")}));
}

TEST_F(GroupLimitTest, FailedMemberStatementRaisesAndLeavesNoMark)
{
    plan.addSubject("A");
    // A is not passed, so its link of kind Z makes the engine try group G, whose members cannot be
    // read.
    plan.addLink("A", u'Z', "G");
    plan.addGroup("G", 5, u'B', {});
    plan.failingMembers.insert("G");
    QStringList records;
    GroupFlags flags;
    flags.useInterchangeable = true;
    // Unlike a code row that cannot be read, a failing read of members is passed on to the caller
    // as an exception.
    EXPECT_THROW(Eval("A", records, flags), std::runtime_error);
    EXPECT_TRUE(records.isEmpty());  // the "?" mark of A is gone again
}

// ---------------------------------------------------------------------------------------------
// The fulfilment date

TEST_F(GroupLimitTest, DateOfAPointsGroupIsWhereTheRunningTotalReachesTheLimit)
{
    // Sorted by date, the points add up as C on 1 January (5) and A on 1 February (10). The limit
    // is reached there, and B in March no longer matters.
    plan.addGroup("BODY", 10, u'B', {Member("A", 5, 5), Member("B", 5, 5), Member("C", 5, 5)});
    // The records are not in date order, so a running total in list order would end on 1 March
    // instead.
    QStringList records{Exam("A", "S", 5, Day(2024, 2, 1)), Exam("B", "S", 5, Day(2024, 3, 1)),
                        Exam("C", "S", 5, Day(2024, 1, 1))};
    const Outcome o = Eval("BODY", records);
    ASSERT_TRUE(o.fulfilled);
    EXPECT_EQ(o.dates, QStringList{DateListEntry(Day(2024, 2, 1))});
}

TEST_F(GroupLimitTest, DateOfASubjectGroupCountsEachSubjectOnce)
{
    // A passed twice before B: the second subject arrives only with B
    plan.addGroup("POCET", -2, u'B', {Member("A", 1, 1), Member("B", 1, 1)});
    // Counting passes instead of subjects would reach two on 1 February.
    QStringList records{Exam("A", "S", 1, Day(2024, 1, 1)), Exam("A", "S", 1, Day(2024, 2, 1)),
                        Exam("B", "S", 1, Day(2024, 3, 1))};
    const Outcome o = Eval("POCET", records);
    ASSERT_TRUE(o.fulfilled);
    EXPECT_EQ(o.dates, QStringList{DateListEntry(Day(2024, 3, 1))});
}

TEST_F(GroupLimitTest, DateOfASubjectGroupWithAStudentsOwnMember)
{
    // an own subject worth two subjects carries its one date twice
    plan.addGroup("600", -3, u'P', {Member("A", 1, 1), StudentOwnMember("VL", 2)});
    QStringList records{Exam("VL", "S", 9, Day(2024, 5, 1)), Exam("A", "S", 1, Day(2024, 4, 1))};
    const Outcome o = Eval("600", records);
    ASSERT_TRUE(o.fulfilled);
    // In order of date the subjects are A on 1 April, then VL twice on 1 May; the third entry is 1
    // May. The 9 points of VL have no effect on a limit that counts subjects.
    EXPECT_EQ(o.dates, QStringList{DateListEntry(Day(2024, 5, 1))});
}

TEST_F(GroupLimitTest, PassedSubjectGivesAllItsDatesSorted)
{
    // A is not in the plan at all: a passed exam record is enough, and no code row is needed.
    QStringList records{Exam("A", "S", 5, Day(2024, 6, 1)), Exam("A", "N", 0, Day(2024, 1, 1)),
                        Exam("A", "S", 4, Day(2023, 6, 1))};
    const Outcome o = Eval("A", records);
    EXPECT_TRUE(o.fulfilled);
    // Two passed lines count, and the line with "N" adds neither to the count nor to the dates.
    EXPECT_EQ(o.count, 2);
    EXPECT_EQ(o.points, 5);  // the first line with the best state
    // The dates come out sorted although the later pass is first in the list.
    EXPECT_EQ(o.dates,
              (QStringList{DateListEntry(Day(2023, 6, 1)), DateListEntry(Day(2024, 6, 1))}));
}

// ---------------------------------------------------------------------------------------------
// Interchangeable subjects

TEST_F(GroupLimitTest, MutuallyInterchangeableUnpassedSubjectsEndAfterOneTryEach)
{
    // A and B point at each other and neither is passed. Evaluating A marks it and tries B, B
    // tries A, finds it marked and stops, so both end as not fulfilled.
    plan.addSubject("A");
    plan.addSubject("B");
    plan.addLink("A", u'Z', "B");
    plan.addLink("B", u'Z', "A");
    GroupFlags flags;
    flags.useInterchangeable = true;
    QStringList records;
    const Outcome o = Eval("A", records, flags);
    EXPECT_FALSE(o.fulfilled);
    // One read each shows that the mark stopped the circle at its first return to A. The result of
    // B is stored ahead of that of A, because the inner evaluation ends first.
    EXPECT_EQ(plan.codeRowReads.value("A"), 1);
    EXPECT_EQ(plan.codeRowReads.value("B"), 1);
    EXPECT_EQ(plan.partnerReads.value("A"), 1);
    EXPECT_EQ(plan.partnerReads.value("B"), 1);
    // both are remembered as not fulfilled, no "?" mark is left
    EXPECT_EQ(records, (QStringList{GroupResultRecord{"B", u'N', 0, std::nullopt}.toLine(),
                                    GroupResultRecord{"A", u'N', 0, std::nullopt}.toLine()}));
}

TEST_F(GroupLimitTest, InterchangeableSubjectFulfilsWithItsEarliestDate)
{
    plan.addSubject("A");
    // Links are tried in the order they are added, B before C.
    plan.addLink("A", u'Z', "B");
    plan.addLink("A", u'Z', "C");
    GroupFlags flags;
    flags.useInterchangeable = true;
    QStringList records{Exam("A", "N", 0, Day(2023, 1, 1)), Exam("B", "S", 6, Day(2024, 3, 1)),
                        Exam("C", "S", 7, Day(2024, 2, 1))};
    const Outcome o = Eval("A", records, flags);
    EXPECT_TRUE(o.fulfilled);
    EXPECT_EQ(o.count, 1);
    // The points come from B, the first link, while the date is the earliest among the partners,
    // here that of C. The two values need not belong to the same subject.
    EXPECT_EQ(o.points, 6);
    EXPECT_EQ(o.dates, QStringList{DateListEntry(Day(2024, 2, 1))});

    // With the flag off the link is not followed, so the failed record of A decides although B is
    // passed.
    GroupFlags off;
    QStringList again{Exam("A", "N", 0, Day(2023, 1, 1)), Exam("B", "S", 6, Day(2024, 3, 1))};
    EXPECT_FALSE(Eval("A", again, off).fulfilled);
}

TEST_F(GroupLimitTest, InterchangeableGroupIsEvaluated)
{
    plan.addSubject("A");
    // The partner may be a group. It is then evaluated by its own limit, and A takes its result
    // and its date.
    plan.addLink("A", u'Z', "G");
    plan.addGroup("G", 5, u'B', {Member("X", 5, 5)});
    GroupFlags flags;
    flags.useInterchangeable = true;
    QStringList records{Exam("X", "S", 5, Day(2024, 4, 4))};
    const Outcome o = Eval("A", records, flags);
    EXPECT_TRUE(o.fulfilled);
    EXPECT_EQ(o.dates, QStringList{DateListEntry(Day(2024, 4, 4))});
}

// ---------------------------------------------------------------------------------------------
// Remembered results

TEST_F(GroupLimitTest, RememberedResultIsReusedWithoutReading)
{
    // One group ends unfulfilled with 5 of 10 points, the other fulfilled, so both kinds of stored
    // result are read back.
    plan.addGroup("NESPL", 10, u'B', {Member("A", 5, 5), Member("B", 5, 5)});
    plan.addGroup("SPL", 5, u'B', {Member("A", 5, 5)});
    QStringList records{Exam("A", "S", 5, Day(2024, 1, 15))};

    const Outcome first = Eval("NESPL", records);
    EXPECT_FALSE(first.fulfilled);
    EXPECT_EQ(first.points, 5);
    const Outcome firstOk = Eval("SPL", records);
    EXPECT_TRUE(firstOk.fulfilled);
    // The reads are counted after the first round; the check at the end compares the same sum, so
    // a single further read would fail it.
    const int reads = plan.codeRowReads.value("NESPL") + plan.memberReads.value("NESPL")
                      + plan.codeRowReads.value("SPL") + plan.memberReads.value("SPL");

    const Outcome second = Eval("NESPL", records);
    EXPECT_FALSE(second.fulfilled);
    EXPECT_EQ(second.points, 5);  // "N" with the sum
    // The stored result holds state, points and date but no member lines, so a repeated call has
    // nothing to report.
    EXPECT_TRUE(second.report.isEmpty());
    const Outcome secondOk = Eval("SPL", records);
    EXPECT_TRUE(secondOk.fulfilled);
    EXPECT_EQ(secondOk.points, 0);  // "S" with points 0
    EXPECT_EQ(secondOk.count, 1);
    // The date comes from the stored result, since the members are not read again.
    EXPECT_EQ(secondOk.dates, QStringList{DateListEntry(Day(2024, 1, 15))});
    EXPECT_EQ(plan.codeRowReads.value("NESPL") + plan.memberReads.value("NESPL")
                  + plan.codeRowReads.value("SPL") + plan.memberReads.value("SPL"),
              reads);
    // Reusing the result must not add a second line for it.
    EXPECT_EQ(records.count(GroupResultRecord{"NESPL", u'N', 5, std::nullopt}.toLine()), 1);
}

TEST_F(GroupLimitTest, RememberedResultKeepsItsDateForALaterCallThatAsks)
{
    plan.addGroup("SPL", 5, u'B', {Member("A", 5, 5)});
    QStringList records{Exam("A", "S", 5, Day(2024, 1, 15))};
    int n = 0;
    int p = 0;
    // This call passes no list for dates. The date must still be worked out and stored, or the
    // later call, which asks for it, would get none from the remembered result.
    ASSERT_TRUE(engine.EvaluateGroupLimit("SPL", "2023", records, 42, nullptr, n, p, 1, nullptr,
                                          nullptr, {}));
    const Outcome later = Eval("SPL", records);
    EXPECT_EQ(later.dates, QStringList{DateListEntry(Day(2024, 1, 15))});
}

TEST_F(GroupLimitTest, EnrolmentsCountOnlyFromExamRecords)
{
    // A has to be in the plan here: with no passed record the engine goes on to read its code row.
    plan.addSubject("A");
    struct Case {
        const char* name;
        QStringList records;
        GroupFlags flags;
        QString year;
        bool fulfilled;
    };
    // The flags build on one another: the wider year rules are set on top of countEnrolled,
    // without which an enrolment does not count.
    GroupFlags enrolled;
    enrolled.countEnrolled = true;
    GroupFlags previous = enrolled;
    previous.countPreviousYear = true;
    GroupFlags anyYear = enrolled;
    anyYear.countAnyYear = true;
    // A remembered result lies in the same list as the exam records. It says "not fulfilled" and
    // must not be mistaken for an enrolment in the cases where the year rules nothing out.
    const QString memoN = GroupResultRecord{"A", u'N', 0, std::nullopt}.toLine();
    // An enrolment counts when the asked year equals its first or second year, so 2022 with 2023
    // as second year fits. The previous-year flag also lets 2022 count for 2023, and an empty year
    // accepts any record.
    const Case cases[] = {
        {"enrolled this year", {Exam("A", "N", 0, 0, "2023")}, enrolled, "2023", true},
        {"second year matches", {Exam("A", "N", 0, 0, "2022", "2023")}, enrolled, "2023", true},
        {"other year", {Exam("A", "N", 0, 0, "2021")}, enrolled, "2023", false},
        {"previous year", {Exam("A", "N", 0, 0, "2022")}, previous, "2023", true},
        {"any year", {Exam("A", "N", 0, 0, "2019")}, anyYear, "2023", true},
        {"no year given", {Exam("A", "N", 0, 0, "2019")}, enrolled, "", true},
        {"not counted", {Exam("A", "N", 0, 0, "2023")}, GroupFlags{}, "2023", false},
        {"remembered result, no year", {memoN}, enrolled, "", false},
        {"remembered result, any year", {memoN}, anyYear, "2023", false},
    };
    for (const Case& c : cases) {
        // The evaluation may add to the list, so the case keeps its own copy unchanged.
        QStringList records = c.records;
        EXPECT_EQ(Eval("A", records, c.flags, 0, c.year).fulfilled, c.fulfilled) << c.name;
    }
}

TEST_F(GroupLimitTest, GroupInsideItselfEnds)
{
    // The two groups contain each other, with a limit of one subject that no subject in the plan
    // can meet.
    plan.addGroup("KRUH", -1, u'B', {Member("VNITR", 0, 0)});
    plan.addGroup("VNITR", -1, u'B', {Member("KRUH", 0, 0)});
    QStringList records;
    EXPECT_FALSE(Eval("KRUH", records).fulfilled);
    // Reaching KRUH a second time finds it under evaluation, so its members are read once and the
    // recursion ends.
    EXPECT_EQ(plan.memberReads.value("KRUH"), 1);
}

// ---------------------------------------------------------------------------------------------
// Members and partners

TEST_F(GroupLimitTest, ListLinkedSubjectsByModeAndKind)
{
    // The last arguments of a link steer the listing: P2 to P5 each carry a mark, while P1 is
    // linked twice without one. The blank partner must not appear in any list.
    plan.addLink("S1", u'N', "P1");
    plan.addLink("S1", u'N', "P2", "Z");
    plan.addLink("S1", u'N', "P3", "N");
    plan.addLink("S1", u'N', "P4", "", "M");
    plan.addLink("S1", u'N', "P5", "P");
    plan.addLink("S1", u'N', "P1");
    plan.addLink("S1", u'N', " ");
    plan.addLink("S1", u'Z', "Z1");
    plan.addLink("S1", u'Z', "Z2", "P");

    // The line of 40 letters parts the unmarked and "Z" partners from those marked "N".
    const QString sep(40, u'x');
    struct Case {
        char16_t mode, kind;
        bool groups;
        QStringList expected;
    };
    // For mode N: kind Z gives P1, P2 and P4, then P3 behind the separator, and leaves out P5.
    // Kind A lists all with no separator, X those marked "P", and P adds the unmarked ones to
    // these. Without groups P4 drops out. Modes K and Q find nothing here.
    const Case cases[] = {
        {u'N', u'Z', true, {"P1", "P2", "P4", sep, "P3"}},
        {u'N', u'Z', false, {"P1", "P2", sep, "P3"}},
        {u'N', u'A', true, {"P1", "P2", "P3", "P4", "P5"}},
        {u'N', u'X', true, {"P5"}},
        {u'N', u'P', true, {"P1", "P4", "P5"}},
        {u'Z', u'Z', true, {"Z1"}},
        {u'K', u'Z', true, {}},
        {u'Q', u'Z', true, {}},
    };
    for (const Case& c : cases) {
        QStringList list;
        engine.ListLinkedSubjects(c.mode, c.kind, "S1", "2023", list, c.groups, 42);
        EXPECT_EQ(list, c.expected) << char(c.mode) << char(c.kind) << c.groups;
    }

    // a partner already listed is not listed again, also behind the separator
    QStringList list{"P3"};
    engine.ListLinkedSubjects(u'N', u'Z', "S1", "2023", list, true, 42);
    // Existing entries stay in front. The separator is written even though P3, the one partner
    // that belongs behind it, is already listed.
    EXPECT_EQ(list, (QStringList{"P3", "P1", "P2", "P4", sep}));
}

TEST_F(GroupLimitTest, ListLinkedSubjectsMembers)
{
    plan.addGroup("G", 5, u'B', {Member("A", 5, 5), StudentOwnMember("VL", 2)});
    // The entry already present shows that members are appended and the list is not cleared.
    QStringList list{"x"};
    engine.ListLinkedSubjects(u'M', u'Z', "G", "2023", list, true, 42);
    // A line holds the points, the code padded to a column and the limit points. The own subject
    // worth two shows 2 in front and -1 as its limit points.
    EXPECT_EQ(list, (QStringList{"x", " 5> A               5", " 2> VL             -1"}));
}

TEST_F(GroupLimitTest, ExpandAndCheckSubjects)
{
    plan.addSubject("A");
    plan.addSubject("A2");
    plan.addSubject("B");
    plan.addSubject("C");
    plan.addSubject(Q("ČŠ"));
    // G1 holds a subject and a further group, so expanding it must go down two levels to give A2
    // and B.
    plan.addGroup("G1", -1, u'B', {Member("A2", 0, 0), Member("G2", 0, 0)});
    plan.addGroup("G2", -1, u'B', {Member("B", 0, 0)});
    // K1 and K2 contain each other; C is the one plain subject to be found inside them.
    plan.addGroup("K1", -1, u'B', {Member("K2", 0, 0)});
    plan.addGroup("K2", -1, u'B', {Member("K1", 0, 0), Member("C", 0, 0)});

    struct Case {
        QStringList subjects;
        bool expand;
        QStringList kept;
        QString missing;
    };
    // A trailing "@" marks an entry as a group. Expanding puts the members in the place of the
    // entry, and C@ stays as written because C is a subject. Empty entries vanish, unknown codes
    // leave the list and are named without their "@". Without expanding, G1@ is only checked and
    // kept.
    const Case cases[] = {
        {{"G1@", "A", "NIC", "", "C@", Q("ČŠ")}, true, {"A2", "B", "A", "C@", Q("ČŠ")}, "NIC "},
        {{"G1@", "A", "NIC", "", "C@"}, false, {"G1@", "A", "C@"}, "NIC "},
        // a group inside itself is expanded once; what remains of it is not a plain subject
        {{"K1"}, true, {"C"}, "K1 "},
        {{"NIC1", "NIC2@"}, false, {}, "NIC1 NIC2 "},
    };
    for (const Case& c : cases) {
        QStringList subjects = c.subjects;
        // The old text must be replaced, not extended, even when the new list of missing codes is
        // short.
        QString missing = "old";
        engine.ExpandAndCheckSubjects(subjects, "2023", c.expand, missing, 42);
        EXPECT_EQ(subjects, c.kept) << c.subjects.join('|').toStdString();
        EXPECT_EQ(missing, c.missing);
    }
}

// ---------------------------------------------------------------------------------------------
// The small-group listing and its choice

class RecordingWindow : public SmallGroupWindow {
public:
    // Answers with the line a test has set and notes what was offered. If offered stays empty, the
    // choice was skipped.
    QString choose(const QStringList& lines, int width, int height, const QString& caption) override
    {
        offered = lines;
        chooseCaption = caption;
        chooseSize = {width, height};
        return answer;
    }
    void show(const QStringList& lines, int width, int height, const QString& caption,
              bool print) override
    {
        shown = lines;
        showCaption = caption;
        showSize = {width, height};
        offerPrint = print;
    }
    // Set before the call, since it is what choose returns; left empty it stands for no choice.
    QString answer;
    QStringList offered, shown;
    QString chooseCaption, showCaption;
    std::pair<int, int> chooseSize{}, showSize{};
    bool offerPrint = false;
};

TEST_F(GroupLimitTest, SmallGroupListing)
{
    // SUB is nested in G, and ZRUSEN is a member the plan knows neither as subject nor as group.
    plan.addSubject("A");
    plan.addSubject("B");
    plan.addGroup("G", 8, u'B', {Member("A", 5, 5), Member("SUB", 3, 3), Member("ZRUSEN", 2, 2)});
    plan.addGroup("SUB", -1, u'B', {Member("B", 0, 0)});
    const QStringList fulfilled{Exam("A", "S", 5, 45000)};

    const QStringList listing = engine.ListSmallGroup("G", "2023", "PLAN1", 42, &fulfilled);
    // The first column is the state, then M for a group or a dash for a subject. The number before
    // the code grows by 3 with each level: G at 0, A and SUB at 3, B at 6. The unknown member
    // moves to a line of its own near the end, and the sum of 5 comes from A alone.
    EXPECT_EQ(listing, (QStringList{
                           Q("ID studia: 42   Plán: PLAN1"),
                           QString(),
                           Q("N M 0G            Limit = 8   Skupina G"),
                           Q("S - 3A           5 Předmět A"),
                           Q("N M 3SUB        3 Limit = 1   Skupina SUB"),
                           Q("N - 6B           0 Předmět B"),
                           Q("Neexistují předměty: ZRUSEN"),
                           QString(),
                           Q("Součet interních bodů ze splněných předmětů skupiny: 5"),
                       }));

    // Without records and with -1 as study, the heading, the state column and the sum are left
    // out; the levels start again from 0 at SUB.
    const QStringList plain = engine.ListSmallGroup("SUB", "2023", "PLAN1", -1, nullptr);
    EXPECT_EQ(plain, (QStringList{Q("M 0SUB          Limit = 1   Skupina SUB"),
                                  Q("- 3B           0 Předmět B")}));
}

TEST_F(GroupLimitTest, ChooseSmallGroup)
{
    plan.addSubject("A");
    plan.addGroup("G", -1, u'B', {Member("A", 0, 0)});
    plan.addGroup("H", -1, u'B', {Member("A", 0, 0)});
    int loads = 0;
    // Counts how often the records are asked for; the returned list is empty because only the
    // count and the captions matter here.
    auto load = [&](int) {
        ++loads;
        return QStringList{};
    };

    // The group named in the report line wins over the list, which offers H, and the window for
    // choosing is not opened.
    RecordingWindow fromReport;
    engine.ChooseSmallGroup({"H"}, "2023", Q("NESPLNĚNO: G (skupina)"), "P", 42, fromReport, load,
                            u'K');
    EXPECT_EQ(fromReport.showCaption, Q("Malá skupina G"));
    EXPECT_EQ(fromReport.showSize, std::make_pair(600, 500));
    EXPECT_TRUE(fromReport.offerPrint);
    EXPECT_TRUE(fromReport.offered.isEmpty());
    // The records are loaded once for the real study 42.
    EXPECT_EQ(loads, 1);

    RecordingWindow only;
    // A single entry is shown without asking. The code is the part before the padding, so "H
    // x" leads to group H.
    engine.ChooseSmallGroup({"H         x"}, "2023", std::nullopt, "P", -1, only, load, u'K');
    EXPECT_EQ(only.showCaption, Q("Malá skupina H"));
    // With -1 as study there is nothing to load, so the count does not move.
    EXPECT_EQ(loads, 1);

    RecordingWindow pick;
    // With two entries the choice decides, and the code is cut from the chosen line in the same
    // way.
    pick.answer = "G         y";
    engine.ChooseSmallGroup({"H", "G         y"}, "2023", std::nullopt, "P", -1, pick, load, u'K');
    EXPECT_EQ(pick.offered, (QStringList{"H", "G         y"}));
    EXPECT_EQ(pick.chooseCaption, Q("Výběr malé skupiny"));
    EXPECT_EQ(pick.chooseSize, std::make_pair(600, 300));
    EXPECT_EQ(pick.showCaption, Q("Malá skupina G"));

    RecordingWindow nothing;
    engine.ChooseSmallGroup({}, "2023", std::nullopt, "P", -1, nothing, load, u'K');
    // An empty list under mode K ends without a word; the same call with S tells the user that
    // there is nothing to show.
    EXPECT_TRUE(messages.isEmpty());
    engine.ChooseSmallGroup({}, "2023", std::nullopt, "P", -1, nothing, load, u'S');
    EXPECT_EQ(messages, QStringList{Q("Není co zobrazit")});
    // In neither mode is a window with a listing opened.
    EXPECT_TRUE(nothing.shown.isEmpty());
}

}  // namespace
