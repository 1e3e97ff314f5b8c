// The state-exam period over rows in memory: a start moved out of an interruption, a deadline
// extended by interruptions and parental leave and moved onto a working day, the month rules and
// the periods from a date and for a year.

#include "engine/calc/StateExamDeadlines.h"

#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace lumo::engine;

namespace {

// The expected error messages contain Czech letters, which have to be decoded as UTF-8.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// Midnight throughout, because the results are compared as whole date-times and a differing time
// of day would fail the comparison.
QDateTime D(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// A change of state: the date is the first day of the new state, so an interruption lasts from its
// own entry up to the day before the next one.
HistRow Change(int hid, const char* state, const QDateTime& at, const char* info = "")
{
    HistRow h;
    h.hid = hid;
    h.htyp = QStringLiteral("S");
    h.hpodtyp = Q(state);
    h.hdatum = at;
    h.hinfo = Q(info);
    return h;
}

// A study plan in the history. Its start is the date of the entry, its end is a text such as
// "31.12.2024" in hinfo.
HistRow Plan(int hid, const char* kind, const QDateTime& at, const char* end)
{
    HistRow h;
    h.hid = hid;
    h.htyp = QStringLiteral("I");
    h.hpodtyp = Q(kind);
    h.hdatum = at;
    h.hinfo = Q(end);
    return h;
}

// The current state, which is held in the study and not in the history. until is the last day of
// an interruption, inclusive; NoDate() means that no end is known.
StudyRow Study(const char* state, const QDateTime& since, const QDateTime& until = NoDate(),
               const char* subtype = "")
{
    StudyRow s;
    // The number under which With and the tests add history and leave; a different one would
    // separate the study from them.
    s.sident = 1;
    s.sdstupr = D(2020, 10, 1);
    s.sstav = Q(state);
    s.spstav = Q(subtype);
    s.sdstav = since;
    s.sdostav = until;
    return s;
}

// The third date links a leave to a plan. The length is counted from the first date up to but not
// including the second: 1 February to 1 April 2024 is 29 + 31 = 60 days.
ParentalLeaveRecord Leave(const QDateTime& from, const QDateTime& to, const QDateTime& parental)
{
    return {from, to, parental, NoDate()};
}

class StateExamDeadlinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lumo::AppKind = u'K';
        lumo::LogFileName.clear();
    }
    void TearDown() override
    {
        lumo::AppKind = u' ';
        // One test sets 11000, which changes the rule for undated rows, so the code is cleared
        // again for the tests after it.
        lumo::InstallationCode.clear();
    }

    MemoryHistorySource With(const StudyRow& study, std::initializer_list<HistRow> history = {})
    {
        MemoryHistorySource source;
        source.addStudy(study);
        // Every study starts with an entry for its enrolment. Its number 100 stays clear of the
        // numbers 1 and 2 used by the cases.
        source.addHistory(1, Change(100, "S", study.sdstupr));
        for (const HistRow& h : history)
            source.addHistory(1, h);
        return source;
    }
};

TEST_F(StateExamDeadlinesTest, AStartMovesOutOfAnInterruption)
{
    // The two ways of storing an end give different arithmetic. A current interruption until 31
    // December moves the start to 1 January, the day after; one in the history ends on the date of
    // the next state, so a change on 1 April gives 1 April itself. Without a known end the date
    // stays as it was. If the interruption from 1 February runs on into the current one until 30
    // September, the start skips both and becomes 1 October.
    struct Case {
        const char* name;
        StudyRow study;
        std::vector<HistRow> history;
        QDateTime date, expected;
    } cases[] = {
        {"no interruption", Study("S", D(2020, 10, 1)), {}, D(2024, 3, 1), D(2024, 3, 1)},
        {"inside the current interruption",
         Study("P", D(2024, 9, 1), D(2024, 12, 31)),
         {},
         D(2024, 10, 1),
         D(2025, 1, 1)},
        {"inside an interruption without an end",
         Study("P", D(2024, 9, 1)),
         {},
         D(2024, 10, 1),
         D(2024, 10, 1)},
        {"after the current interruption",
         Study("P", D(2024, 9, 1), D(2024, 12, 31)),
         {},
         D(2025, 1, 15),
         D(2025, 1, 15)},
        {"inside an earlier interruption",
         Study("S", D(2024, 9, 1)),
         {Change(1, "P", D(2024, 2, 1)), Change(2, "S", D(2024, 4, 1))},
         D(2024, 3, 1),
         D(2024, 4, 1)},
        {"after an earlier interruption",
         Study("S", D(2024, 9, 1)),
         {Change(1, "P", D(2024, 2, 1)), Change(2, "S", D(2024, 4, 1))},
         D(2024, 5, 1),
         D(2024, 5, 1)},
        {"an interruption ended by the current state",
         Study("S", D(2024, 4, 1)),
         {Change(1, "P", D(2024, 2, 1))},
         D(2024, 3, 1),
         D(2024, 4, 1)},
        {"an interruption going on in the current one",
         Study("P", D(2024, 6, 1), D(2024, 9, 30)),
         {Change(1, "P", D(2024, 2, 1))},
         D(2024, 3, 1),
         D(2024, 10, 1)},
        {"going on in a current one without an end",
         Study("P", D(2024, 6, 1)),
         {Change(1, "P", D(2024, 2, 1))},
         D(2024, 3, 1),
         D(2024, 3, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new source for each case, as added history would otherwise pile up from one case to
        // the next.
        MemoryHistorySource source = With(c.study);
        for (const HistRow& h : c.history)
            source.addHistory(1, h);
        // The kind Z moves a start, K in the tests below extends a deadline. A start has no period
        // yet, so the same date is passed twice.
        const Fallible<QDateTime> got = StateExamDates(source, 1, u'Z', c.date, c.date);
        EXPECT_FALSE(got.failed);
        EXPECT_EQ(got.value, c.expected);
    }
}

TEST_F(StateExamDeadlinesTest, ParentalLeaveDays)
{
    // The current plan is of the kind R from 1 January 2024, which is what makes leave count in
    // the cases built on this study.
    StudyRow isp = Study("S", D(2020, 10, 1));
    isp.sisp = QStringLiteral("R");
    isp.sdisp = D(2024, 1, 1);
    const ParentalLeaveRecord current = Leave(D(2024, 2, 1), D(2024, 4, 1), D(2024, 3, 1));
    // All its dates lie before the start of the current plan, so it must add nothing to the 60
    // days of the later leave.
    const ParentalLeaveRecord older = Leave(D(2019, 1, 1), D(2019, 6, 1), D(2019, 2, 1));
    struct Case {
        const char* name;
        StudyRow study;
        std::vector<HistRow> history;
        std::vector<ParentalLeaveRecord> leave;
        QDateTime from, to;
        int days;
    } cases[] = {
        {"the latest leave of the current plan",
         isp,
         {},
         {older, current},
         D(2024, 1, 1),
         D(2024, 12, 31),
         60},
        {"cut to the period", isp, {}, {current}, D(2024, 3, 1), D(2024, 12, 31), 31},
        {"less the interruption inside it",
         [&] {
             StudyRow s = isp;
             // Kept equal to the last change in the history, so that the study and its history
             // agree on when the interruption ended. It takes 14 days, 1 to 14 March, out of the
             // 60.
             s.sdstav = D(2024, 3, 15);
             return s;
         }(),
         {Change(1, "P", D(2024, 3, 1)), Change(2, "S", D(2024, 3, 15))},
         {current},
         D(2024, 1, 1),
         D(2024, 12, 31),
         60 - 14},
        {"not after the completion",
         [&] {
             StudyRow s = isp;
             s.sstav = QStringLiteral("A");
             // The completion cuts the leave short: 1 February up to 1 March 2024 is 29 days in a
             // leap year.
             s.sdstav = D(2024, 3, 1);
             return s;
         }(),
         {},
         {current},
         D(2024, 1, 1),
         D(2024, 12, 31),
         29},
        {"no plan of the kind R",
         Study("S", D(2020, 10, 1)),
         {Plan(1, "Z", D(2024, 1, 1), "31.12.2024")},
         {current},
         D(2024, 1, 1),
         D(2024, 12, 31),
         0},
        {"counted from 1 April 2013",
         [&] {
             StudyRow s = Study("S", D(2010, 10, 1));
             // Study() sets the enrolment to 2020, which would lie after the plan of 2013. From 1
             // April up to 1 June 2013 there are 30 + 31 = 61 days.
             s.sdstupr = D(2010, 10, 1);
             return s;
         }(),
         {Plan(1, "R", D(2013, 1, 1), "31.12.2013")},
         {Leave(D(2013, 1, 1), D(2013, 6, 1), D(2013, 1, 1))},
         D(2013, 1, 1),
         D(2013, 12, 31),
         61},
        // the history's plan takes the earlier leave, the current plan the later: counted once
        {"overlapping leave of two plans",
         [&] {
             // The two leaves have 122 and 91 days, 213 together. September belongs to both, so
             // its 30 days are taken off once: 183, the same as 1 June up to 1 December.
             StudyRow s = Study("S", D(2020, 10, 1));
             s.sisp = QStringLiteral("R");
             s.sdisp = D(2024, 1, 1);
             return s;
         }(),
         {Plan(1, "R", D(2023, 1, 1), "31.12.2023")},
         {Leave(D(2023, 6, 1), D(2023, 10, 1), D(2023, 6, 1)),
          Leave(D(2023, 9, 1), D(2023, 12, 1), D(2024, 1, 1))},
         D(2023, 1, 1),
         D(2023, 12, 31),
         183},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryHistorySource source = With(c.study);
        for (const HistRow& h : c.history)
            source.addHistory(1, h);
        for (const ParentalLeaveRecord& r : c.leave)
            source.addParentalLeave(1, r);
        const Fallible<int> got = ParentalLeaveDays(source, c.study, c.from, c.to, {});
        EXPECT_FALSE(got.failed);
        EXPECT_EQ(got.value, c.days);
    }

    MemoryHistorySource failing = With(isp);
    failing.failParentalLeaveRead(true);
    QStringList errors;
    // With a list in the report the message is collected there, so the test can compare its text.
    const Fallible<int> got = ParentalLeaveDays(failing, isp, D(2024, 1, 1), D(2024, 12, 31),
                                                ErrorReport{false, &errors});
    EXPECT_TRUE(got.failed);
    // A failed read also gives 0, the same number as no leave at all, so a caller has to look at
    // failed first.
    EXPECT_EQ(got.value, 0);
    EXPECT_EQ(errors,
              QStringList{Q("Nelze zpracovat data o ISP a mateřské dovolené: parental leave read "
                            "refused")});
}

TEST_F(StateExamDeadlinesTest, ADeadlineExtendedByInterruptionsAndLeave)
{
    // 1 March 2025 is a Saturday
    MemoryHistorySource plain = With(Study("S", D(2020, 10, 1)));
    Fallible<QDateTime> got = StateExamDates(plain, 1, u'K', D(2024, 11, 1), D(2025, 3, 1));
    EXPECT_FALSE(got.failed);
    // No day is added here; the deadline only moves from the Saturday to the Monday.
    EXPECT_EQ(got.value, D(2025, 3, 3));

    // thirty days of interruption inside the period, then a Monday
    MemoryHistorySource interrupted =
        With(Study("S", D(2024, 12, 31)),
             {Change(1, "P", D(2024, 12, 1)), Change(2, "S", D(2024, 12, 31))});
    // The deadline handed in is a working day, so the shift is due to the interruption alone: 3
    // March + 30 days is Wednesday 2 April.
    got = StateExamDates(interrupted, 1, u'K', D(2024, 11, 1), D(2025, 3, 3));
    EXPECT_EQ(got.value, D(2025, 4, 2));

    // leave and interruption together: 2 March + 29 days of leave, one of them interrupted
    StudyRow isp = Study("S", D(2025, 3, 16));
    isp.sisp = QStringLiteral("R");
    isp.sdisp = D(2024, 1, 1);
    MemoryHistorySource both =
        With(isp, {Change(1, "P", D(2025, 3, 15)), Change(2, "S", D(2025, 3, 16))});
    both.addParentalLeave(1, Leave(D(2025, 3, 1), D(2025, 3, 30), D(2024, 6, 1)));
    // At first the period ends on 3 March and holds just the beginning of the leave. Each
    // extension takes in more of the leave and then the interrupted day, so the calculation has to
    // be repeated until the deadline stops moving.
    got = StateExamDates(both, 1, u'K', D(2024, 11, 1), D(2025, 3, 3));
    EXPECT_FALSE(got.failed);
    EXPECT_EQ(got.value, D(2025, 4, 1));  // 3 March + 1 + 28 days

    // an interruption without an end never lets the deadline settle
    MemoryHistorySource open = With(Study("P", D(2024, 10, 1), NoDate(), "R"));
    got = StateExamDates(open, 1, u'K', D(2024, 11, 1), D(2025, 3, 1));
    EXPECT_TRUE(got.failed);
    EXPECT_TRUE(got.error.startsWith(
        Q("Prodloužení lhůty SZ o přerušení a mateřskou neskončilo ani po 1000 krocích")));
    // After a failure the value is the deadline as handed in, not even moved off the Saturday.
    // Only failed shows that it was not worked out.
    EXPECT_EQ(got.value, D(2025, 3, 1));

    MemoryHistorySource failing = With(Study("S", D(2020, 10, 1)));
    failing.failStudyRead(true);
    got = StateExamDates(failing, 1, u'K', D(2024, 11, 1), D(2025, 3, 1));
    EXPECT_TRUE(got.failed);
    EXPECT_EQ(got.value, D(2025, 3, 1));
}

TEST_F(StateExamDeadlinesTest, MonthRules)
{
    // The two rules differ when the target month lacks the day. One month after 31 January 2025 is
    // 28 February by this rule and 1 March by AddMonthsOrNextFirst; otherwise both keep the day of
    // the month.
    EXPECT_EQ(AddMonthsOrLastDay(QDate(2025, 1, 31), 1), QDate(2025, 2, 28));
    EXPECT_EQ(AddMonthsOrLastDay(QDate(2024, 1, 31), 1), QDate(2024, 2, 29));
    EXPECT_EQ(AddMonthsOrLastDay(QDate(2024, 10, 31), 1), QDate(2024, 11, 30));
    EXPECT_EQ(AddMonthsOrLastDay(QDate(2024, 11, 1), 4), QDate(2025, 3, 1));
    EXPECT_EQ(AddMonthsOrNextFirst(QDate(2025, 1, 31), 1), QDate(2025, 3, 1));
    EXPECT_EQ(AddMonthsOrNextFirst(QDate(2024, 12, 31), 2), QDate(2025, 3, 1));
    EXPECT_EQ(AddMonthsOrNextFirst(QDate(2024, 8, 31), 1), QDate(2024, 10, 1));
    EXPECT_EQ(AddMonthsOrNextFirst(QDate(2024, 7, 1), 12), QDate(2025, 7, 1));
    EXPECT_EQ(OnWorkingDay(D(2025, 12, 24)), D(2025, 12, 29));  // holidays and a weekend
    EXPECT_EQ(OnWorkingDay(D(2025, 3, 3)), D(2025, 3, 3));
}

TEST_F(StateExamDeadlinesTest, PeriodFromTheDateTheConditionsWereMet)
{
    // from 31 October with 4 months: 1 November to 1 March, a Saturday, so 3 March
    MemoryHistorySource plain = With(Study("S", D(2020, 10, 1)));
    // The period starts on the day after the conditions were met, and the months are counted from
    // that start, not from the date handed in.
    Fallible<StateExamPeriod> got = StateExamDeadlineFromDate(
        plain, 1, QStringLiteral("SZ"), 4, D(2024, 10, 31), NoDate(), false, QDate(2025, 1, 1));
    EXPECT_FALSE(got.failed);
    EXPECT_EQ(got.value.from, D(2024, 11, 1));
    EXPECT_EQ(got.value.deadline, D(2025, 3, 3));

    // the start moves out of an interruption to 31 January; a month on is 28 February
    MemoryHistorySource interrupted = With(Study("P", D(2024, 9, 1), D(2025, 1, 30), "R"));
    // The day after, 16 September, lies inside the interruption, so the start moves first and the
    // month is added to the moved start. Since the interruption is over by then, it does not
    // extend the deadline as well.
    got = StateExamDeadlineFromDate(interrupted, 1, QStringLiteral("SZ"), 1, D(2024, 9, 15),
                                    NoDate(), false, QDate(2025, 1, 1));
    EXPECT_EQ(got.value.from, D(2025, 1, 31));
    EXPECT_EQ(got.value.deadline, D(2025, 2, 28));

    // another kind: From as given, Date extended
    got = StateExamDeadlineFromDate(plain, 1, QStringLiteral("X"), 4, D(2024, 6, 1), D(2024, 5, 5),
                                    false, QDate(2025, 1, 1));
    EXPECT_EQ(got.value.from, D(2024, 5, 5));
    // The four months play no part for this kind: 1 June 2024 is a Saturday and becomes Monday 3
    // June.
    EXPECT_EQ(got.value.deadline, D(2024, 6, 3));

    // at 11000 an undated row's period is no longer computed after the cut-off
    lumo::InstallationCode = QStringLiteral("11000");
    // The flag marks the undated row and the last date is the day of the calculation. The three
    // calls show that both count: flag and 2025 give no period, flag and 30 September 2017 still
    // do, and 2025 without the flag does too.
    got = StateExamDeadlineFromDate(plain, 1, QStringLiteral("SZ"), 4, D(2024, 10, 31), NoDate(),
                                    true, QDate(2025, 1, 1));
    EXPECT_FALSE(got.failed);
    // An empty period without failed is a regular answer here, so callers must expect both dates
    // to be missing.
    EXPECT_TRUE(IsNoDate(got.value.from));
    EXPECT_TRUE(IsNoDate(got.value.deadline));
    got = StateExamDeadlineFromDate(plain, 1, QStringLiteral("SZ"), 4, D(2017, 6, 30), NoDate(),
                                    true, QDate(2017, 9, 30));
    EXPECT_EQ(got.value.from, D(2017, 7, 1));
    got = StateExamDeadlineFromDate(plain, 1, QStringLiteral("SZ"), 4, D(2024, 10, 31), NoDate(),
                                    false, QDate(2025, 1, 1));
    EXPECT_EQ(got.value.deadline, D(2025, 3, 3));
}

TEST_F(StateExamDeadlinesTest, PeriodForTheYear)
{
    MemoryHistorySource plain = With(Study("S", D(2020, 10, 1)));
    // Without autumn the start is the next 1 July: March 2024 gives 2024, September gives 2025.
    // With autumn the number of months matters too: three months start on 1 October, and mid-July
    // already counts towards the following year, while one month starts on 1 February or 1 July.
    // The deadline is the start plus the months, moved to a working day, so 1 February 2025 plus
    // one month is Saturday 1 March and becomes 3 March.
    struct Case {
        QDateTime date;
        int months;
        bool autumn;
        QDateTime from, deadline;
    } cases[] = {
        {D(2024, 3, 15), 12, false, D(2024, 7, 1), D(2025, 7, 1)},
        {D(2024, 9, 15), 12, false, D(2025, 7, 1), D(2026, 7, 1)},
        {D(2024, 7, 15), 3, true, D(2025, 10, 1), D(2026, 1, 2)},  // 1 January is a holiday
        {D(2024, 6, 15), 3, true, D(2024, 10, 1), D(2025, 1, 2)},
        {D(2024, 10, 15), 1, true, D(2025, 2, 1), D(2025, 3, 3)},
        {D(2024, 3, 15), 1, true, D(2024, 7, 1), D(2024, 8, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(QStringLiteral("dd.MM.yyyy")).toStdString()
                     + (c.autumn ? " autumn" : ""));
        const Fallible<StateExamPeriod> got =
            StateExamDeadlineForYear(plain, 1, c.date, c.months, c.autumn);
        EXPECT_FALSE(got.failed);
        EXPECT_EQ(got.value.from, c.from);
        EXPECT_EQ(got.value.deadline, c.deadline);
    }

    // the start moved out of an interruption to 31 August: a day the next month lacks
    MemoryHistorySource interrupted = With(Study("P", D(2024, 6, 1), D(2024, 8, 30), "R"));
    const auto got = StateExamDeadlineForYear(interrupted, 1, D(2024, 3, 15), 1, false);
    EXPECT_EQ(got.value.from, D(2024, 8, 31));
    // September has no 31st, so this period runs on to the first of the next month.
    // StateExamDeadlineFromDate takes the last day of the month in the same situation; the two
    // rules must not be swapped.
    EXPECT_EQ(got.value.deadline, D(2024, 10, 1));
}

}  // namespace
