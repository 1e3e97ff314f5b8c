// The study-history rules over rows in memory: interruption days inside a period, the value of a
// study attribute on a date, facts about a year of study, the first enrolment into the fourth year
// and the KLP deadline.

#include "engine/history/StudyHistory.h"

#include "foundation/session/_SessionGlobals.h"
#include "tests/support/QtPrinters.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace lumo::engine;

namespace {

// Checks the study-history rules without a database. Small builders make study and history rows,
// which go either straight into the pure functions or into a MemoryHistorySource that can be told
// to refuse reads. Most rules are tested by tables of cases, with SCOPED_TRACE naming the case
// that fails. Expected day counts follow from the calendar: an end given as the start of the next
// state is not counted itself, while the last day of a period or a planned interruption may add
// one day.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// Local midnight, so that two dates differ by whole calendar days.
QDateTime D(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// A change of state: the new state, its date, the year of study and the academic year, the kind.
HistRow Change(int hid, const char* state, const QDateTime& at, const char* roc = "",
               const char* skr = "", const char* info = "", const char* htrida = "")
{
    HistRow h;
    h.hid = hid;
    // The kind S marks a row as a change of state, with the new state in hpodtyp.
    h.htyp = QStringLiteral("S");
    h.hpodtyp = Q(state);
    h.hdatum = at;
    h.hroc = Q(roc);
    h.hskr = Q(skr);
    h.hinfo = Q(info);
    // An empty class counts as valid, so callers pass one only to make a row invalid.
    h.htrida = Q(htrida);
    return h;
}

HistRow Row(int hid, const char* htyp, const char* hpodtyp, const QDateTime& at, const char* info)
{
    HistRow h;
    h.hid = hid;
    h.htyp = Q(htyp);
    h.hpodtyp = Q(hpodtyp);
    h.hdatum = at;
    h.hinfo = Q(info);
    return h;
}

// The current state as the study row holds it. Without until the state is open-ended, and the
// fields of the next planned state stay empty unless a test sets them.
StudyRow Study(int sident, const QDateTime& enrolled, const char* state, const QDateTime& since,
               const char* subtype = "", const QDateTime& until = NoDate())
{
    StudyRow s;
    s.sident = sident;
    s.sdstupr = enrolled;
    s.sstav = Q(state);
    s.spstav = Q(subtype);
    s.sdstav = since;
    s.sdostav = until;
    return s;
}

class StudyHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // AppKind and LogFileName are globals, so each test starts from the same values.
        lumo::AppKind = u'K';
        lumo::LogFileName.clear();
    }
    void TearDown() override { lumo::AppKind = u' '; }
};

// --- interruption days ---------------------------------------------------------------------------

struct InterruptionCase {
    const char* name;
    StudyRow study;
    std::vector<HistRow> history;
    // Kinds of interruption that count, each between stars; a single star lets all of them count.
    const char* stateList;
    QDateTime from, to;
    // The expected number of interrupted days between from and to.
    int days;
};

TEST_F(StudyHistoryTest, InterruptionDaysOverTheStoredHistory)
{
    const QDateTime enrolled = D(2023, 10, 1);
    const HistRow start = Change(1, "S", enrolled, "1", "2023");

    // Studying now, with an interruption planned from 1 March to 31 May. Its last day counts too:
    // 91 days between the two dates and one more make 92.
    StudyRow plannedInterruption = Study(1, enrolled, "S", enrolled);
    plannedInterruption.snstav = QStringLiteral("P");
    plannedInterruption.snpstav = QStringLiteral("R");
    plannedInterruption.sdnstav = D(2024, 3, 1);
    plannedInterruption.sdonstav = D(2024, 5, 31);

    // The interruption itself has no end date; the planned return on 15 January closes it. Counted
    // from the period's start on 1 January, that is 14 days.
    StudyRow endsOnPlannedStudy = Study(1, enrolled, "P", D(2023, 12, 1), "R");
    endsOnPlannedStudy.snstav = QStringLiteral("S");
    endsOnPlannedStudy.sdnstav = D(2024, 1, 15);

    // The planned completion on 1 May closes the open interruption: 31 + 29 + 31 + 30 = 121 days
    // from 1 January.
    StudyRow completesLater = Study(1, enrolled, "P", D(2023, 12, 1), "R");
    completesLater.snstav = QStringLiteral("A");
    completesLater.sdnstav = D(2024, 5, 1);

    // Interrupted for 31 + 30 + 31 = 92 days. Three cases share these rows and differ only in the
    // list of kinds.
    const std::vector<HistRow> marchToJune{start, Change(2, "P", D(2024, 3, 1), "1", "2023", "R"),
                                           Change(3, "S", D(2024, 6, 1), "1", "2023")};
    // Each case gives the study row, its history, the kinds that count, the period and the
    // expected days. Some counts depend on the leap year 2024: from 15 February to 1 March is 15
    // days, and the open stretch from 1 January to 1 March is 60. An interruption still running at
    // the period's end gets an extra day only if it began inside the period: 10 to 31 January
    // gives 21 + 1 = 22, while 1 to 31 January gives 30.
    const InterruptionCase cases[] = {
        // 1 March up to 1 June, the current state studying since 1 June
        {"walk over the changes", Study(1, enrolled, "S", D(2024, 6, 1)), marchToJune, "*",
         D(2024, 1, 1), D(2024, 6, 30), 92},
        {"the kind is in the list", Study(1, enrolled, "S", D(2024, 6, 1)), marchToJune, "*Z*R*",
         D(2024, 1, 1), D(2024, 6, 30), 92},
        {"the kind is not in the list", Study(1, enrolled, "S", D(2024, 6, 1)), marchToJune, "*Z*",
         D(2024, 1, 1), D(2024, 6, 30), 0},
        {"an invalid history row does not count",
         Study(1, enrolled, "S", D(2024, 6, 1)),
         {start, Change(2, "P", D(2024, 3, 1), "1", "2023", "R", "7"),
          Change(3, "S", D(2024, 6, 1), "1", "2023")},
         "*",
         D(2024, 1, 1),
         D(2024, 6, 30),
         0},
        // interruptions before the period's start and after it: 15.2.-1.3. and 1.4.-1.5.
        {"interruptions across the start of the period",
         Study(1, enrolled, "S", D(2024, 5, 1)),
         {start, Change(2, "P", D(2024, 2, 1), "1", "2023", "R"),
          Change(3, "S", D(2024, 3, 1), "1", "2023"),
          Change(4, "P", D(2024, 4, 1), "1", "2023", "R"),
          Change(5, "S", D(2024, 5, 1), "1", "2023")},
         "*",
         D(2024, 2, 15),
         D(2024, 6, 30),
         15 + 30},
        // interrupted since before the period: To - From, no extra day
        {"current interruption begun before the period",
         Study(1, enrolled, "P", D(2023, 12, 1), "R"),
         {start, Change(2, "P", D(2023, 12, 1), "1", "2023", "R")},
         "*",
         D(2024, 1, 1),
         D(2024, 1, 31),
         30},
        // begun inside the period: up to To plus one day
        {"current interruption begun inside the period",
         Study(1, enrolled, "P", D(2024, 1, 10), "R"),
         {start, Change(2, "P", D(2024, 1, 10), "1", "2023", "R")},
         "*",
         D(2024, 1, 1),
         D(2024, 1, 31),
         22},
        // an open interruption whose end is planned: up to the planned start of studying
        {"open interruption ending on a planned state",
         endsOnPlannedStudy,
         {start, Change(2, "P", D(2023, 12, 1), "1", "2023", "R")},
         "*",
         D(2024, 1, 1),
         D(2024, 1, 31),
         14},
        {"open interruption up to a planned completion",
         completesLater,
         {start, Change(2, "P", D(2023, 12, 1), "1", "2023", "R")},
         "*",
         D(2024, 1, 1),
         D(2024, 12, 31),
         121},
        {"a planned interruption counts",
         plannedInterruption,
         {start},
         "*",
         D(2024, 1, 1),
         D(2024, 6, 30),
         92},
        // an interruption begun before the period and still open at the last change counts from
        // the period's start only
        {"open stretch begun before the period",
         Study(1, enrolled, "S", D(2024, 3, 1)),
         {start, Change(2, "P", D(2023, 12, 1), "1", "2023", "R")},
         "*",
         D(2024, 1, 1),
         D(2024, 6, 30),
         60},
        {"nothing after the completion",
         Study(1, enrolled, "A", D(2024, 5, 1)),
         {start, Change(2, "P", D(2024, 4, 1), "1", "2023", "R")},
         "*",
         D(2024, 1, 1),
         D(2024, 12, 31),
         30},
        {"an interruption over before the period",
         Study(1, enrolled, "P", D(2023, 10, 15), "R", D(2023, 12, 1)),
         {start, Change(2, "P", D(2023, 10, 15), "1", "2023", "R")},
         "*",
         D(2024, 1, 1),
         D(2024, 1, 31),
         0},
        {"a period that ends before it begins",
         Study(1, enrolled, "P", D(2023, 12, 1), "R"),
         {start},
         "*",
         D(2024, 2, 1),
         D(2024, 1, 1),
         0},
        {"nothing before the enrolment",
         Study(1, enrolled, "P", D(2022, 1, 1), "R"),
         {},
         "*",
         D(2023, 1, 1),
         D(2023, 10, 11),
         10},
    };
    for (const InterruptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new source for each case, since all of them store their rows under study 1.
        MemoryHistorySource source;
        source.addStudy(c.study);
        for (const HistRow& h : c.history)
            source.addHistory(1, h);
        QStringList errors;
        // With nullptr for the row, the study is read from the source by its number.
        const Fallible<int> got = InterruptionDaysOfRow(source, nullptr, Q(c.stateList), 1, {},
                                                        c.from, c.to, ErrorReport{false, &errors});
        EXPECT_FALSE(got.failed);
        EXPECT_EQ(got.value, c.days);
        // A reversed period or one without any interruption is a plain 0, not an error.
        EXPECT_TRUE(errors.isEmpty());
    }
}

TEST_F(StudyHistoryTest, ANewStateOfTheRowCountsFromItsStart)
{
    MemoryHistorySource source;
    // The stored row says studying and knows nothing of the interruption passed in below.
    const StudyRow stored = Study(1, D(2023, 10, 1), "S", D(2023, 10, 1));
    source.addStudy(stored);
    source.addHistory(1, Change(1, "S", D(2023, 10, 1), "1", "2023"));

    // interrupted from 1 April, not stored yet
    const StateSpan previous{QStringLiteral("S"), {}, stored.sdstav, {}};
    // State, kind, start and end; the empty end leaves the interruption open.
    const StateSpan interrupted{QStringLiteral("P"), QStringLiteral("R"), D(2024, 4, 1), {}};
    const Fallible<int> got = InterruptionDays(source, &stored, QStringLiteral("*"), 1, previous,
                                               interrupted, D(2024, 1, 1), D(2024, 6, 30), {});
    // From 1 April to 30 June is 30 + 31 + 29 = 90 days. The open new state gets no extra day
    // here, unlike a stored current interruption that began inside the period.
    EXPECT_EQ(got.value, 90);

    // the same state as stored: the row alone decides
    const Fallible<int> same = InterruptionDays(source, &stored, QStringLiteral("*"), 1, previous,
                                                previous, D(2024, 1, 1), D(2024, 6, 30), {});
    EXPECT_EQ(same.value, 0);
}

TEST_F(StudyHistoryTest, AFailedReadIsReportedAndTheCountGoesOn)
{
    MemoryHistorySource source;
    // The interruption is in the study row itself, so it can be counted even when the history is
    // refused.
    source.addStudy(Study(1, D(2023, 10, 1), "P", D(2024, 1, 10), "R"));
    source.failHistoryRead(true);
    QStringList errors;
    const Fallible<int> got =
        InterruptionDaysOfRow(source, nullptr, QStringLiteral("*"), 1, {}, D(2024, 1, 1),
                              D(2024, 1, 31), ErrorReport{false, &errors});
    // A result can be failed and still carry a usable value, so callers have to look at both.
    EXPECT_TRUE(got.failed);
    // From 10 to 31 January is 21 days, and one is added because the interruption began inside the
    // period.
    EXPECT_EQ(got.value, 22);  // the current interruption is known without the history
    ASSERT_EQ(errors.size(), 1);
    // The text is a fixed beginning followed by the message of the source.
    EXPECT_EQ(errors[0], Q("Nelze zpracovat data v průběhu studia: history read refused"));

    // The history read is still refused at this point, so more than one error may be reported;
    // only the first is compared.
    source.failStudyRead(true);
    errors.clear();
    const Fallible<int> noStudy =
        InterruptionDaysOfRow(source, nullptr, QStringLiteral("*"), 1, {}, D(2024, 1, 1),
                              D(2024, 1, 31), ErrorReport{false, &errors});
    EXPECT_TRUE(noStudy.failed);
    // Without the study row there is nothing to count from, so the value stays 0.
    EXPECT_EQ(noStudy.value, 0);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors[0], Q("Nelze vyhledat data o studiu: study read refused"));
}

TEST_F(StudyHistoryTest, StateListsAndHistoryClasses)
{
    EXPECT_TRUE(InterruptionKindCounts(QStringLiteral("*"), QStringLiteral("X")));
    // The single star accepts even an interruption without a kind.
    EXPECT_TRUE(InterruptionKindCounts(QStringLiteral("*"), {}));
    EXPECT_TRUE(InterruptionKindCounts(QStringLiteral("*A*B*"), QStringLiteral("B")));
    EXPECT_FALSE(InterruptionKindCounts(QStringLiteral("*A*B*"), QStringLiteral("C")));
    // A kind matches only as a whole entry between two stars, so A is not found in AB.
    EXPECT_FALSE(InterruptionKindCounts(QStringLiteral("*AB*"), QStringLiteral("A")));

    // The class follows from the kind of row. Kinds are matched with regard to case: M gives 6,
    // but m falls to 1, as the empty kind does.
    const std::pair<const char*, char16_t> classes[] = {
        {"M", u'6'}, {"X", u'1'}, {"A", u'2'}, {"J", u'2'},  {"Z", u'2'}, {"D", u'6'}, {"S", u'6'},
        {"E", u'5'}, {"R", u'5'}, {"I", u'4'}, {"KX", u'4'}, {"P", u'4'}, {"", u'1'},  {"m", u'1'},
    };
    for (const auto& [htyp, cls] : classes) {
        SCOPED_TRACE(htyp);
        EXPECT_EQ(HistoryClassOf(Q(htyp)), QChar(cls));
    }
    // Rows without a class are valid, which is what the builders above rely on.
    EXPECT_TRUE(IsValidHistClass({}));
    EXPECT_TRUE(IsValidHistClass(QStringLiteral("6")));
    EXPECT_FALSE(IsValidHistClass(QStringLiteral("7")));
    EXPECT_FALSE(IsValidHistClass(QStringLiteral("9")));
}

// --- values on a date ----------------------------------------------------------------------------

TEST_F(StudyHistoryTest, StudyValuesOnADate)
{
    // The current state dates from 1 September 2024 in year 3, and year 4 is planned from 1
    // September 2025. Other attributes have start dates of their own; before such a date the value
    // has to come from the history.
    StudyRow s = Study(10, D(2022, 10, 1), "S", D(2024, 9, 1));
    s.sroc = QStringLiteral("3");
    s.snstav = QStringLiteral("S");
    s.snroc = QStringLiteral("4");
    s.sdnstav = D(2025, 9, 1);
    s.sfst = QStringLiteral("K");
    // This one date governs both sfst and sdruh: in January 2024 the history gives P and M, in
    // March the row gives K and B.
    s.sddruhfst = D(2024, 2, 1);
    s.sdruh = QStringLiteral("B");
    s.sfinance = QStringLiteral("1");
    s.sdfinance = D(2023, 9, 1);
    s.skrok = QStringLiteral("K2");
    s.sdadr = D(2024, 1, 1);
    s.sstaz = QStringLiteral("ERA");
    s.sisp = QStringLiteral("R");
    s.sdisp = D(2024, 5, 1);
    // The kind of row and its hpodtyp together tell which attribute changed. Row 6 is of kind S
    // like the changes of state but has no year, and on 31 August 2023 the year is still 1 from
    // row 1. Row 7 carries the last day of its plan as text in hinfo.
    const std::vector<HistRow> h = {
        Change(1, "S", D(2022, 10, 1), "1", "2022"),
        Row(2, "M", "F", D(2022, 10, 1), "P"),
        Row(3, "M", "N", D(2022, 10, 1), "5"),
        Row(4, "Z", "K", D(2022, 10, 1), "7"),
        Row(5, "N", "D", D(2022, 10, 1), "M"),
        Row(6, "S", "V", D(2023, 2, 1), "STAZ1"),
        Row(7, "I", "Z", D(2023, 1, 1), "30.6.2023"),
        Change(8, "S", D(2023, 9, 1), "2", "2023"),
        Change(9, "P", D(2024, 3, 1), "2", "2023", "R"),
        Change(10, "S", D(2024, 6, 1), "2", "2023"),
    };
    // A change holds from its own day on: the year is 1 on 31 August 2023 and 2 on 1 September.
    // The plan of row 7 still holds on its last day, 30 June 2023, and is gone on 1 July. An
    // unknown letter such as X gives an empty value.
    struct Case {
        char16_t what;
        QDateTime date;
        const char* value;
    } cases[] = {
        {u'S', D(2022, 9, 30), ""},  // before the enrolment
        {u'S', D(2022, 10, 1), "S"},   {u'S', D(2024, 2, 29), "S"},
        {u'S', D(2024, 3, 1), "P"},  // on the day of the change, the new state
        {u'S', D(2024, 4, 15), "P"},   {u'S', D(2024, 6, 1), "S"},
        {u'S', D(2024, 10, 1), "S"},  // the current state
        {u'R', D(2022, 1, 1), ""},     {u'R', D(2023, 8, 31), "1"},
        {u'R', D(2023, 9, 1), "2"},    {u'R', D(2024, 9, 1), "3"},
        {u'R', D(2025, 9, 1), "4"},  // the next state's year
        {u'D', D(2024, 6, 1), "0"},    {u'F', D(2024, 1, 1), "P"},
        {u'F', D(2024, 3, 1), "K"},    {u'M', D(2023, 1, 1), "5"},
        {u'M', D(2024, 1, 1), "1"},    {u'O', D(2023, 6, 1), "7"},
        {u'O', D(2024, 6, 1), "K2"},   {u'T', D(2023, 3, 1), "STAZ1"},
        {u'T', D(2024, 10, 1), "ERA"}, {u'U', D(2024, 1, 1), "M"},
        {u'U', D(2024, 3, 1), "B"},    {u'I', D(2023, 6, 30), "Z"},
        {u'I', D(2023, 7, 1), ""},     {u'I', D(2024, 6, 1), "R"},
        {u'X', D(2024, 6, 1), ""},
    };
    for (const Case& c : cases) {
        // Names the failing case by its letter and date, for example "S 01.03.2024".
        SCOPED_TRACE(QString(QChar(c.what)).toStdString() + " "
                     + c.date.toString(QStringLiteral("dd.MM.yyyy")).toStdString());
        EXPECT_EQ(StudyValueOn(s, h, QChar(c.what), c.date), Q(c.value));
    }
}

TEST_F(StudyHistoryTest, SameYearOfStudyAsTwelveMonthsBefore)
{
    // Since 1 October 2022 the student has been in year 2, with an interruption from 1 January to
    // 1 March 2024.
    StudyRow s = Study(11, D(2021, 10, 1), "S", D(2024, 3, 1));
    s.sroc = QStringLiteral("2");
    const std::vector<HistRow> h = {
        Change(1, "S", D(2021, 10, 1), "1", "2021"),
        Change(2, "S", D(2022, 10, 1), "2", "2022"),
        Change(3, "P", D(2024, 1, 1), "2", "2023", "R"),
    };
    // Twelve months earlier, on 1 December 2022, the year was already 2, and the student is
    // studying on the date asked for.
    EXPECT_EQ(StudyValueOn(s, h, u'D', D(2023, 12, 1)), QStringLiteral("1"));
    // The year is 2 on both dates, yet an interrupted student does not count as staying in it.
    EXPECT_EQ(StudyValueOn(s, h, u'D', D(2024, 1, 15)), QStringLiteral("0"));  // interrupted
    // On 1 June 2022 the year was still 1, as year 2 began that October.
    EXPECT_EQ(StudyValueOn(s, h, u'D', D(2023, 6, 1)), QStringLiteral("0"));   // year 1 then

    // without any year nothing says the student stays in it
    const StudyRow unknown = Study(12, D(2021, 10, 1), "S", D(2021, 10, 1));
    // Both years are empty and therefore equal, which must not be taken for the same year.
    EXPECT_EQ(StudyValueOn(unknown, {}, u'D', D(2023, 12, 1)), QStringLiteral("0"));
}

TEST_F(StudyHistoryTest, StudyValueAtReadsTheSource)
{
    MemoryHistorySource source;
    source.addStudy(Study(1, D(2022, 10, 1), "S", D(2024, 6, 1)));
    source.addHistory(1, Change(2, "P", D(2024, 3, 1), "1", "2023", "R"));
    source.addHistory(1, Change(1, "S", D(2022, 10, 1), "1", "2022"));  // out of order on purpose
    // Taken in the order stored, the rows would put the interruption first; the value has to
    // follow their dates.
    EXPECT_EQ(StudyValueAt(source, 1, u'S', D(2023, 3, 1)).value, QStringLiteral("S"));
    EXPECT_EQ(StudyValueAt(source, 1, u'S', D(2024, 4, 1)).value, QStringLiteral("P"));
    // A study that is not found gives an empty value.
    EXPECT_EQ(StudyValueAt(source, 99, u'S', D(2024, 4, 1)).value, QString());

    source.failHistoryRead(true);
    const Fallible<QString> failed = StudyValueAt(source, 1, u'S', D(2024, 4, 1));
    EXPECT_TRUE(failed.failed);
    // Only the beginning is compared; the message of the source follows it.
    EXPECT_TRUE(failed.error.startsWith(Q("Nelze zpracovat data v průběhu studia: ")));
}

TEST_F(StudyHistoryTest, FactsAboutAYearOfStudy)
{
    // In year 3 since 1 October 2024. The current plan R dates from 1 June 2023, when the student
    // was still in year 2.
    StudyRow s = Study(20, D(2020, 10, 1), "S", D(2024, 10, 1));
    s.sroc = QStringLiteral("3");
    s.sisp = QStringLiteral("R");
    s.sdisp = D(2023, 6, 1);
    // Year 1 runs from 1 October 2020, year 2 from 1 October 2021 and year 3 from 1 October 2023.
    // No later year begins, so year 3 has no end.
    const std::vector<HistRow> h = {
        Change(1, "S", D(2020, 10, 1), "1", "2020"),
        Change(2, "R", D(2021, 2, 1), "1", "2020"),  // year 1 spread
        Row(3, "I", "Z", D(2021, 3, 1), "30.06.2021"),
        Change(4, "S", D(2021, 10, 1), "2", "2021"),
        Change(5, "P", D(2022, 2, 1), "2", "2021", "R"),
        Change(6, "S", D(2022, 10, 1), "2", "2022"),  // year 2 over two academic years
        Change(7, "O", D(2023, 10, 1), "3", "2023"),  // year 3 repeated
        Change(8, "O", D(2024, 10, 1), "3", "2024"),
    };
    // Year 2 spans two academic years and gives D. Year 3 does so as well but is repeated, so it
    // gives nothing for D and the academic year of the later repeat, 2024, for O. For I, a year
    // without a known beginning or end gives an error text, and two such texts are joined by a
    // star. A year of 0 or one that is not a number gives an empty value.
    struct Case {
        char16_t what;
        const char* year;
        const char* value;
    } cases[] = {
        {u'D', "1", ""},
        {u'D', "2", "D"},
        {u'D', "3", ""},
        {u'R', "1", "R"},
        {u'R', "2", ""},
        {u'O', "3", "2024"},
        {u'O', "2", ""},
        {u'I', "1", "Ih"},  // the plan of the history lies in year 1
        {u'I', "2", "Is"},  // the current plan began in year 2
        {u'I', "3", "Chyba: konec useku=0"},
        {u'I', "5", "Chyba: zacatek useku=0*Chyba: konec useku=0"},
        {u'D', "0", ""},
        {u'R', "x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(QChar(c.what)).toStdString() + c.year);
        EXPECT_EQ(YearOfStudyFeatureOf(s, h, QChar(c.what), Q(c.year)), Q(c.value));
    }
}

// --- the KLP deadline ----------------------------------------------------------------------------

TEST_F(StudyHistoryTest, KlpMonthAfter)
{
    // A month later is the same day where the next month has it, otherwise that month's last day:
    // 31 January becomes 28 February, or the 29th in a leap year. Late September goes to the end
    // of October instead: the 24th gives 24 October, but the 25th gives 31 October. The time of
    // day is dropped.
    const std::pair<QDateTime, QDateTime> cases[] = {
        {D(2024, 9, 30), D(2024, 10, 31)},
        {D(2024, 9, 25), D(2024, 10, 31)},
        {D(2024, 9, 24), D(2024, 10, 24)},
        {D(2023, 1, 31), D(2023, 2, 28)},
        {D(2024, 1, 31), D(2024, 2, 29)},
        {D(2024, 12, 15), D(2025, 1, 15)},
        {D(2024, 3, 31), D(2024, 4, 30)},
        {D(2024, 10, 1), D(2024, 11, 1)},
        {QDateTime(QDate(2024, 9, 30), QTime(14, 5)), D(2024, 10, 31)},
    };
    for (const auto& [date, expected] : cases) {
        SCOPED_TRACE(date.toString(QStringLiteral("dd.MM.yyyy hh:mm")).toStdString());
        const Fallible<QDateTime> got = KlpMonthAfter(date);
        EXPECT_FALSE(got.failed);
        EXPECT_EQ(got.value, expected);
    }
    // Without a date there is no deadline, and the result says so by failing.
    EXPECT_TRUE(KlpMonthAfter(NoDate()).failed);
}

TEST_F(StudyHistoryTest, FirstEnrolmentIntoTheFourthYear)
{
    MemoryHistorySource source;
    StudyRow s = Study(1, D(2020, 10, 1), "S", D(2024, 9, 1));
    s.sroc = QStringLiteral("4");
    s.sskr = QStringLiteral("2024");
    source.addStudy(s);
    source.addHistory(1, Change(1, "S", D(2022, 9, 1), "3", "2022"));
    // Added before the earlier row of September 2023, so the answer must come from the dates and
    // not from the order of adding.
    source.addHistory(1, Change(3, "S", D(2024, 2, 1), "4", "2023"));
    source.addHistory(1, Change(2, "S", D(2023, 9, 1), "4", "2023"));
    Fallible<Year4Enrolment> got = FirstYear4Enrolment(source, 1);
    EXPECT_FALSE(got.failed);
    // Year 4 appears in two rows of 2023 and in the current state of 2024; the earliest date
    // decides.
    EXPECT_EQ(got.value.year, 2023);
    EXPECT_EQ(got.value.date, D(2023, 9, 1));

    // only the current state is in the fourth year
    MemoryHistorySource current;
    current.addStudy(s);
    got = FirstYear4Enrolment(current, 1);
    // With no history, the academic year is taken from sskr and the date from sdstav.
    EXPECT_EQ(got.value.year, 2024);
    EXPECT_EQ(got.value.date, D(2024, 9, 1));

    // never in the fourth year
    MemoryHistorySource never;
    s.sroc = QStringLiteral("3");
    never.addStudy(s);
    got = FirstYear4Enrolment(never, 1);
    EXPECT_FALSE(got.failed);
    // Never having been in year 4 is a valid answer, told by year 0 and no date, and differs from
    // a failed read.
    EXPECT_EQ(got.value.year, 0);
    EXPECT_TRUE(IsNoDate(got.value.date));

    never.failHistoryRead(true);
    got = FirstYear4Enrolment(never, 1);
    EXPECT_TRUE(got.failed);
    EXPECT_EQ(got.error,
              Q("Chyba dotazu na rok zápisu do 4. ročníku pro KLP na ZQ: history read refused"));
}

TEST_F(StudyHistoryTest, KlpDeadlineMovedOnByInterruptions)
{
    // An enrolment well before the period that starts on 1 September 2023, so it cuts nothing off.
    const QDateTime enrolled = D(2020, 10, 1);
    const HistRow start = Change(1, "S", enrolled, "1", "2020");

    // no interruption: the deadline stays
    {
        MemoryHistorySource source;
        source.addStudy(Study(1, enrolled, "S", enrolled));
        source.addHistory(1, start);
        // The arguments after the current state are the deadline, the start of the period, the end
        // of the current state and its beginning.
        const auto got = KlpDeadlineExtended(source, 1, QStringLiteral("S"), D(2024, 10, 31),
                                             D(2023, 9, 1), NoDate(), enrolled);
        EXPECT_FALSE(got.failed);
        EXPECT_EQ(got.value, D(2024, 10, 31));
    }
    // an interruption of 30 days inside the period moves it on by 30 days
    {
        MemoryHistorySource source;
        source.addStudy(Study(1, enrolled, "S", D(2024, 1, 31)));
        source.addHistory(1, start);
        source.addHistory(1, Change(2, "P", D(2024, 1, 1), "4", "2023", "R"));
        source.addHistory(1, Change(3, "S", D(2024, 1, 31), "4", "2023"));
        const auto got = KlpDeadlineExtended(source, 1, QStringLiteral("S"), D(2024, 10, 31),
                                             D(2023, 9, 1), NoDate(), D(2024, 1, 31));
        EXPECT_FALSE(got.failed);
        // From 1 to 31 January is 30 days, and 31 October plus 30 days is 30 November.
        EXPECT_EQ(got.value, D(2024, 11, 30));
        // the study is read once however often the deadline moves
        EXPECT_EQ(source.reads(), 2);
    }
    // the deadline inside the current interruption moves past its end and on by the days before
    {
        MemoryHistorySource source;
        source.addStudy(Study(1, enrolled, "P", D(2024, 9, 1), "R", D(2024, 12, 31)));
        source.addHistory(1, start);
        source.addHistory(1, Change(2, "P", D(2024, 9, 1), "4", "2024", "R"));
        const auto got = KlpDeadlineExtended(source, 1, QStringLiteral("P"), D(2024, 10, 31),
                                             D(2023, 9, 1), D(2024, 12, 31), D(2024, 9, 1));
        EXPECT_FALSE(got.failed);
        // 2 March is 61 days after 31 December, as many as there are from 1 September to 31
        // October with both ends counted.
        EXPECT_EQ(got.value, D(2025, 3, 2));
    }
    // an open interruption has no end to move to
    {
        MemoryHistorySource source;
        source.addStudy(Study(1, enrolled, "P", D(2024, 9, 1), "R"));
        source.addHistory(1, start);
        const auto got = KlpDeadlineExtended(source, 1, QStringLiteral("P"), D(2024, 10, 31),
                                             D(2023, 9, 1), NoDate(), D(2024, 9, 1));
        EXPECT_TRUE(got.failed);
        EXPECT_TRUE(got.error.startsWith(Q("Lhůta KLP připadá do přerušení bez data konce")));
        // Even the failed result carries a date, so the failed flag alone tells that it is not
        // final.
        EXPECT_FALSE(IsNoDate(got.value));
    }
    // interruptions that cannot be read
    {
        MemoryHistorySource source;
        source.failStudyRead(true);
        const auto got = KlpDeadlineExtended(source, 1, QStringLiteral("S"), D(2024, 10, 31),
                                             D(2023, 9, 1), NoDate(), enrolled);
        EXPECT_TRUE(got.failed);
    }
}

TEST_F(StudyHistoryTest, DayArithmeticIsFreeOfDaylightSaving)
{
    // the last Sunday of March has 23 hours in Central Europe
    const QTimeZone prague("Europe/Prague");
    // Where the system has no data for this time zone, only the checks in local time run.
    if (prague.isValid()) {
        const QDateTime before(QDate(2024, 3, 30), QTime(0, 0), prague);
        const QDateTime after(QDate(2024, 4, 1), QTime(0, 0), prague);
        // Makes sure that the two midnights really are less than 48 hours apart; otherwise the
        // next check would prove nothing.
        ASSERT_LT(before.secsTo(after), 2 * 86400);
        // Dividing the 47 hours by 24 would give 1; the calendar gives 2.
        EXPECT_EQ(WholeDaysBetween(before, after), 2);
        EXPECT_EQ(WholeDaysBetween(after, before), -2);
    }
    EXPECT_EQ(WholeDaysBetween(D(2024, 3, 30), D(2024, 4, 1)), 2);
    // From 10:00 on 1 January to midnight on 3 January is 38 hours, so only one whole day has
    // passed although the dates are two apart.
    EXPECT_EQ(WholeDaysBetween(QDateTime(QDate(2024, 1, 1), QTime(10, 0)), D(2024, 1, 3)), 1);
    // A day count with no date on one side is 0, and adding days to no date leaves no date.
    EXPECT_EQ(WholeDaysBetween(NoDate(), D(2024, 1, 3)), 0);
    EXPECT_EQ(AddDays(D(2024, 3, 30), 2), D(2024, 4, 1));
    EXPECT_TRUE(IsNoDate(AddDays(NoDate(), 2)));
    ASSERT_TRUE(DateInText(QStringLiteral("1.3.2024")).has_value());
    // Spaces around the date and leading zeros are accepted.
    EXPECT_EQ(*DateInText(QStringLiteral(" 01.03.2024 ")), QDate(2024, 3, 1));
    // A day that the month does not have is refused, not carried over into March.
    EXPECT_FALSE(DateInText(QStringLiteral("31.2.2024")).has_value());
}

}  // namespace
