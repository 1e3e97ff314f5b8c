// The study check's parts that need no database: the faculty-11210 relief, the dates of the header,
// the block of a plan with its notes, and the state-exam subjects as the writers read them.

#include "engine/driver/StudyCheck.h"

#include "engine/tests/kinds/ReportText.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace lumo::engine;
using lumo::engine::test::Lines;
using lumo::engine::test::Q;

namespace {

TEST(StudyCheck, ReliefOfFaculty11210)
{
    struct Case {
        char state;
        const char* faculty;
        const char* admitted;
        const char* financing;
        char kind;
        bool relief;
    };
    const Case cases[] = {
        {'S', "11210", "2023", "10", 'B', true},
        {'P', "11210", "2019", "", 'M', true},
        {'S', "11210", "2023", "10", 'N', true},
        {'S', "11210", "", "10", 'B', true},  // an unknown year compares below "2024" as text
        {'A', "11210", "2023", "10", 'B', false},
        {'Z', "11210", "2023", "10", 'B', false},
        {'S', "11220", "2023", "10", 'B', false},
        {'S', "11210", "2024", "10", 'B', false},
        {'S', "11210", "2023", "11", 'B', false},
        {'S', "11210", "2023", "10", 'D', false},
    };
    for (const Case& c : cases) {
        StudyCheckRequest r;
        r.studyState = QChar(c.state);
        r.faculty = Q(c.faculty);
        r.admissionYear = Q(c.admitted);
        r.financing = Q(c.financing);
        r.studyKind = QChar(c.kind);
        EXPECT_EQ(StudyCheckRelief(r), c.relief) << c.state << ' ' << c.faculty << ' ' << c.admitted
                                                 << ' ' << c.financing << ' ' << c.kind;
    }
}

TEST(StudyCheck, DatesOfTheHeader)
{
    EXPECT_EQ(ReportDateTime(QDateTime(QDate(2026, 9, 30), QTime(0, 0))), Q("30.09.2026"));
    EXPECT_EQ(ReportDateTime(QDateTime(QDate(2024, 1, 5), QTime(7, 5, 9))),
              Q("05.01.2024 07:05:09"));

    const QDateTime none;
    const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    const QDateTime last(QDate(9999, 1, 1), QTime(0, 0));
    const QDateTime beyond(QDate(9999, 1, 2), QTime(0, 0));
    for (const QDateTime& d : {none, zero, beyond}) {
        EXPECT_EQ(MaxLengthText(d, false), Q("neuveden"));
        EXPECT_EQ(MaxLengthText(d, true), Q("not yet available"));
    }
    EXPECT_EQ(MaxLengthText(last, false), Q("01.01.9999"));
    EXPECT_EQ(MaxLengthText(QDateTime(QDate(2026, 9, 30), QTime(0, 0)), true), Q("30.09.2026"));
}

TEST(StudyCheck, PlanBlockWithItsNotes)
{
    const QString header = Q("2023/2024 Plán: KL Klasický plán");
    const QStringList results =
        Lines({"====", "Kontrola", "====", "Výsledek kontroly: Splnil", ""});
    // the leading "X" notes under the header, the "Y" notes that follow after the results; the
    // note's text is cut to 200 characters and trimmed
    const QStringList notes{Q("XPrvní   "), u'X' + QString(210, u'a'), Q("Y Dovětek"),
                            Q("XPozdní X"), Q("YDalší")};
    QStringList expected =
        Lines({"================================", "2023/2024 Plán: KL Klasický plán",
               "================================", "První"});
    expected << QString(200, u'a');
    expected << results << QString() << Q("Dovětek") << QString();
    EXPECT_EQ(PlanBlockLines(header, notes, results), expected);

    // without notes: the header and the results
    EXPECT_EQ(PlanBlockLines(Q("H"), {}, results), QStringList({Q("="), Q("H")}) + results);
    // a "Y" note without "X" notes
    EXPECT_EQ(PlanBlockLines(Q("H"), Lines({"YKonec"}), Lines({"R"})),
              Lines({"=", "H", "R", "", "Konec", ""}));
}

TEST(StudyCheck, StateExamSubjectsAsTheWritersReadThem)
{
    StudyCheckOutcome out;
    out.stateExamSubjects = {{Q("S1"), Q("SZA"), DaySerialOf(QDate(2024, 1, 10))},
                             {Q("S2"), Q("SZB"), std::nullopt}};
    EXPECT_EQ(out.stateExamCodes(), Lines({"S1", "S2"}));
    EXPECT_EQ(out.stateExamDates(), QStringList({Q("10.01.2024"), QString()}));
}

}  // namespace
