// The scholarship rules that need no database: the rule texts, the average kinds, the history
// counts and dates of a year of study, and the notes of the decisive and the previous year.

#include "engine/scholarship/ScholarshipAverage.h"

#include "foundation/params/_params.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::engine;
using namespace Qt::StringLiterals;

namespace {

// Checks the scholarship helpers with values built in memory. Day() and Change() make history
// rows, which go as a vector to the counting and date functions, or through a MemoryHistorySource
// to ScholarshipYearNotes(), where a read can be made to fail. The expected counts depend on the
// pair of year of study and academic year in a row.
QDateTime Day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// The year of study comes before the academic year. Both are plain integers, so swapped arguments
// would still compile.
HistRow Change(int hid, const QDateTime& date, int year, int academicYear,
               const QString& subtype = u"S"_s)
{
    HistRow h;
    h.hid = hid;
    h.htyp = u"S"_s;
    h.hpodtyp = subtype;
    h.hdatum = date;
    h.hroc = QString::number(year);
    h.hskr = QString::number(academicYear);
    return h;
}

}  // namespace

TEST(ScholarshipRule, TheRuleTextsAndTheKindsOfTheAverage)
{
    EXPECT_EQ(ScholarshipRule(u"11320"_s), u"V010060143100010000"_s);
    EXPECT_EQ(ScholarshipRule(u"11410"_s), u"N000060000R00001001"_s);
    // An unknown faculty gives an empty rule and no error, so emptiness is the sign to test for.
    EXPECT_EQ(ScholarshipRule(u"99999"_s), QString());

    struct Case {
        const char16_t* faculty;
        int recognised, fourths;
        bool creditExams;
        int sumKind, averageKind;
    };
    // The last row shows that an unknown faculty still gets a pair of kinds, so these numbers do
    // not tell whether it has a rule.
    const Case cases[] = {
        {u"11220", 1, 0, false, 1002, 2003},  // weighted (rule "V"), the faculty's own + 2
        {u"11410", 3, 2, true, 1003, 2210},   // unweighted (rule "N")
        {u"11230", 2, 0, true, 1003, 3000},   // recognised exams left out of the average
        {u"99999", 0, 0, false, 1002, 3001},
    };
    for (const Case& c : cases) {
        const ScholarshipKinds k = ScholarshipAverageKinds(QString::fromUtf16(c.faculty),
                                                           c.recognised, c.fourths, c.creditExams);
        // The faculty is printed with a mismatch because the loop gives nothing else to tell the
        // rows apart.
        EXPECT_EQ(k.sumKind, c.sumKind) << QString::fromUtf16(c.faculty).toStdString();
        EXPECT_EQ(k.averageKind, c.averageKind) << QString::fromUtf16(c.faculty).toStdString();
    }
}

TEST(ScholarshipYear, HistoryGroupsAndTheDatesOfAYear)
{
    const std::vector<HistRow> history{
        Change(1, Day(2021, 9, 20), 1, 2021),
        Change(2, Day(2022, 2, 1), 1, 2021, u"R"_s),   // same year and academic year
        Change(3, Day(2022, 9, 20), 1, 2022, u"R"_s),  // the first year spread into a second
        Change(4, Day(2023, 9, 20), 2, 2023),
    };
    // Changes 1 and 2 share year 1 and 2021 and form one group; change 3, in 2022, forms the
    // second.
    EXPECT_EQ(CountHistYearGroups(history, 1, std::nullopt), 2);
    EXPECT_EQ(CountHistYearGroups(history, 1, 2022), 1);
    // Changes 2 and 3 have the subtype R and lie in different academic years, hence 2 again.
    EXPECT_EQ(CountHistYearGroups(history, 1, std::nullopt, u"R"_s), 2);
    EXPECT_EQ(CountHistYearGroups(history, 3, std::nullopt), 0);

    // Fallbacks for a missing start or end. They lie long before the history, so they cannot be
    // mistaken for a date taken from it.
    const QDateTime a = Day(2000, 1, 1), b = Day(2000, 12, 31);
    const YearDates first = YearOfStudyDates(history, 1, a, b);
    EXPECT_EQ(first.start, Day(2021, 9, 20));
    // The day before year 2 begins on 20.9.2023. Change 3 does not end the year, because it still
    // belongs to year 1.
    EXPECT_EQ(first.end, Day(2023, 9, 19));
    const YearDates second = YearOfStudyDates(history, 2, a, b);
    EXPECT_EQ(second.start, Day(2023, 9, 20));
    EXPECT_EQ(second.end, b);  // no third year yet
    const YearDates none = YearOfStudyDates(history, 5, a, b);
    EXPECT_EQ(none.start, a);
}

TEST(ScholarshipYear, NotesOfARepeatedDecisiveYear)
{
    MemoryHistorySource source;
    StudyRow s;
    s.sident = 5;
    s.sdstupr = Day(2021, 9, 20);
    s.sstav = u"O"_s;  // repeats the year
    s.sdstav = Day(2023, 9, 20);
    s.sroc = u"2"_s;
    s.sskr = u"2023"_s;
    source.addStudy(s);
    // The history stops at year 2 in 2022; the repeat stands only in the study row, with state "O"
    // since 20.9.2023.
    source.addHistory(5, Change(1, Day(2021, 9, 20), 1, 2021));
    source.addHistory(5, Change(2, Day(2022, 9, 20), 2, 2022));

    TParamsF p;
    // With 2 the repeated year yields a note and sets individual. With 0, tried below, both are
    // gone, yet stateText still says "O".
    p.pmPSRDopak = 2;
    const Fallible<YearNotes> notes = ScholarshipYearNotes(source, 5, 2, p, Day(2023, 10, 31));
    ASSERT_TRUE(notes.ok());
    EXPECT_EQ(notes.value.notes, u"RD: opakuje - resit individualne#"_s);
    EXPECT_TRUE(notes.value.individual);
    EXPECT_EQ(notes.value.stateText, u"O"_s);

    p.pmPSRDopak = 0;
    const Fallible<YearNotes> quiet = ScholarshipYearNotes(source, 5, 2, p, Day(2023, 10, 31));
    EXPECT_TRUE(quiet.value.notes.isEmpty());
    EXPECT_FALSE(quiet.value.individual);
    EXPECT_EQ(quiet.value.stateText, u"O"_s);

    // A failed read is reported through ok(), so value is to be used only after that check.
    source.failHistoryRead(true);
    EXPECT_FALSE(ScholarshipYearNotes(source, 5, 2, p, Day(2023, 10, 31)).ok());
}
