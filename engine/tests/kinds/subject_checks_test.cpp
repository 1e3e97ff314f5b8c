// The report lines of the subject, year and group checks: a subject check's verdict by the form of
// its code, the limit headers of a group evaluation as what was obtained (with the Czech plurals),
// the member lines of kind "N"; the year points, a completed year, the large-group verdicts and
// attributes, the notes.

#include "engine/core/StudyLines.h"
#include "engine/kinds/SubjectChecks.h"

#include "engine/tests/kinds/ReportText.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace lumo::engine;
using lumo::engine::test::Lines;
using lumo::engine::test::Q;

namespace {

// Checks the exact report text and the verdict codes without a database: each test makes its input
// by hand, lets the checked function write through a ReportPair and compares the Czech and the
// English lists whole or in part. The name lookup is replaced by a stub that returns a fixed word
// plus the code, so an expected line shows both which lookup was chosen and what code reached it.
// Group reports are passed as plain text lines, with limit headers written by GroupLimitHeader,
// because SubjectItemLines takes its input in that form. The later tests cover the points and the
// completion of a year, the limits and attributes of large groups, and the notes.
class Names : public ItemNames {
public:
    QString stateExamGroup(const QString& id, bool english) override
    {
        return (english ? Q("State exam group ") : Q("Státnicová skupina ")) + id;
    }
    QString planGroup(const QString& id, bool english) override
    {
        return (english ? Q("Group ") : Q("Skupina ")) + id;
    }
    QString subject(const QString& code, bool english) override
    {
        return (english ? Q("Course ") : Q("Předmět ")) + code;
    }
};

// The output of one call in both languages. The report tests take a new Report for each checked
// call, so a comparison sees the lines of that call alone.
struct Report {
    QStringList czech;
    QStringList english;
    // The pair holds pointers to this object's lists, so it may be used only while this Report
    // exists; a copied Report has lists of its own that the old pair does not reach.
    ReportPair pair() { return {&czech, &english}; }
};

// Leave the sum out for the top header: its obtained figure then comes from the ItemVerdict. A
// nested header brings its own, as Header(1, u'P', 2, 1) does, which is reported as 1 obtained of
// 2.
QString Header(int depth, QChar type, int limit, std::optional<int> sum = std::nullopt)
{
    return GroupLimitHeader{depth, type, limit, sum}.toLine();
}

// ---------------------------------------------------------------------------------------------

TEST(SubjectItemLinesTest, FulfilledCodesByTheirForm)
{
    Names names;
    const DaySerial day = DaySerialOf(QDate(2023, 6, 15));
    // The form of the code decides the lookup: "-7" is a state exam group and loses its minus,
    // "12" is a plan group, and both are shown with "#". "-7A" is not a whole number, so it is a
    // subject and keeps its minus. A fulfilled item without a date still gets a date column,
    // filled with question marks.
    struct Case {
        const char* code;
        std::optional<DaySerial> date;
        const char* czech;
        const char* english;
    };
    const Case cases[] = {
        {"C1", day, "Splněno: C1 Předmět C1 15.06.2023", "Fulfilled: C1 Course C1 15.06.2023"},
        {"C1", std::nullopt, "Splněno: C1 Předmět C1 ??.??.????",
         "Fulfilled: C1 Course C1 ??.??.????"},
        {"-7", day, "Splněno: #7 Státnicová skupina 7 15.06.2023",
         "Fulfilled: #7 State exam group 7 15.06.2023"},
        {"12", day, "Splněno: #12 Skupina 12 15.06.2023", "Fulfilled: #12 Group 12 15.06.2023"},
        {"-7A", day, "Splněno: -7A Předmět -7A 15.06.2023", "Fulfilled: -7A Course -7A 15.06.2023"},
    };
    // of the group's report only the "!!!" lines are shown for a fulfilled code
    const QStringList groupReport{Header(0, u'B', 5), Q("    C2"),
                                  Q("!!! C9 Nezadán limit pro splnění !!!")};
    for (const Case& c : cases) {
        Report r;
        // The member flag is true here on purpose: even so, the header and the "    C2" line must
        // vanish for a fulfilled code.
        SubjectItemLines(Q(c.code), ItemVerdict{true, c.date, 0}, groupReport, true, names,
                         r.pair());
        // The "!!!" line goes unchanged into both languages, so the English list holds Czech text
        // there.
        EXPECT_EQ(r.czech, (QStringList{Q(c.czech), Q("!!! C9 Nezadán limit pro splnění !!!")}))
            << c.code;
        EXPECT_EQ(r.english, (QStringList{Q(c.english), Q("!!! C9 Nezadán limit pro splnění !!!")}))
            << c.code;
    }
}

TEST(SubjectItemLinesTest, UnfulfilledGroupShowsItsHeadersAndForKindNItsMembers)
{
    Names names;
    // as the group evaluation reports a small group of points with a new-model sub-group
    const QStringList groupReport{
        Header(0, u'B', 5),
        Q("    C1"),
        Q("    C2 (3/5)"),
        Header(1, u'P', 2, 1),
        Q("        S 5 C3"),
        Q("        N 4 C4"),
        Q("!!! C9 Nezadán limit pro splnění !!!"),
    };
    Report n;
    // The verdict's 3 fills the top header (3 of 5 points), while the nested header shows its own
    // sum, 1 of 2. Member lines move right by one blank and get the subject's name at the end; "C2
    // (3/5)" is looked up as C2 but keeps its bracket in the text.
    SubjectItemLines(QStringLiteral("MG"), ItemVerdict{false, std::nullopt, 3}, groupReport, true,
                     names, n.pair());
    EXPECT_EQ(n.czech, Lines({
                           "NESPLNĚNO: MG Předmět MG",
                           "     získáno: 3 (má mít 5) bodů",
                           "     C1 Předmět C1",
                           "     C2 (3/5) Předmět C2",
                           "         získáno: 1 (má mít 2) předměty",
                           "         S 5 C3 Předmět C3",
                           "         N 4 C4 Předmět C4",
                           "!!! C9 Nezadán limit pro splnění !!!",
                       }));
    // The English headers are not indented by depth: the nested one starts after five blanks like
    // the top one, where the Czech one has nine. Two blanks follow the obtained figure.
    EXPECT_EQ(n.english, Lines({
                             "FAILED: MG Course MG",
                             "     3  obtained (should have 5) points",
                             "     C1 Course C1",
                             "     C2 (3/5) Course C2",
                             "     1  obtained (should have 2) subjects",
                             "         S 5 C3 Course C3",
                             "         N 4 C4 Course C4",
                             "!!! C9 Nezadán limit pro splnění !!!",
                         }));

    // kind "M": the headers and the "!!!" lines only
    Report m;
    // The same input with the member flag off: C1 to C4 drop out, and the numeric code is now
    // named as a plan group.
    SubjectItemLines(QStringLiteral("12"), ItemVerdict{false, std::nullopt, 3}, groupReport, false,
                     names, m.pair());
    EXPECT_EQ(m.czech, Lines({"NESPLNĚNO: #12 Skupina 12", "     získáno: 3 (má mít 5) bodů",
                              "         získáno: 1 (má mít 2) předměty",
                              "!!! C9 Nezadán limit pro splnění !!!"}));
    EXPECT_EQ(m.english.first(), Q("FAILED: #12 Group 12"));
}

TEST(SubjectItemLinesTest, CzechPluralsOfTheLimits)
{
    Names names;
    // The unit agrees with the limit, not with the obtained sum, which is 0 in every case. Czech
    // needs three forms, for 1, for 2 to 4 and for 5 and more; English needs two.
    struct Case {
        QChar type;
        int limit;
        const char* czech;
        const char* english;
    };
    const Case cases[] = {
        {u'B', 1, "bod", "point"},         {u'B', 2, "body", "points"},
        {u'B', 4, "body", "points"},       {u'B', 5, "bodů", "points"},
        {u'K', 1, "kredit", "credit"},     {u'K', 3, "kredity", "credits"},
        {u'K', 30, "kreditů", "credits"},  {u'P', 1, "předmět", "subject"},
        {u'P', 2, "předměty", "subjects"}, {u'P', 12, "předmětů", "subjects"},
    };
    for (const Case& c : cases) {
        Report r;
        SubjectItemLines(QStringLiteral("MG"), ItemVerdict{false, std::nullopt, 0},
                         {Header(0, c.type, c.limit)}, false, names, r.pair());
        // An ASSERT, because at(1) below must not be reached with a shorter list.
        ASSERT_EQ(r.czech.size(), 2);
        EXPECT_EQ(r.czech.at(1),
                  QStringLiteral("     získáno: 0 (má mít %1) ").arg(c.limit) + Q(c.czech));
        EXPECT_EQ(r.english.at(1),
                  QStringLiteral("     0  obtained (should have %1) ").arg(c.limit) + Q(c.english));
    }
    // a type without a unit gets none
    Report r;
    SubjectItemLines(QStringLiteral("MG"), ItemVerdict{false, std::nullopt, 0},
                     {Header(0, u'X', 5)}, false, names, r.pair());
    // Without a unit the line ends right at the bracket, with no trailing blank.
    EXPECT_EQ(r.czech.at(1), Q("     získáno: 0 (má mít 5)"));
}

TEST(SubjectItemLinesTest, MemberCodesOfReportLines)
{
    // A leading word followed by a number is skipped, so "        N 14 AB#1" gives AB#1. Otherwise
    // the first word is the code, so "    C2 (3/5)" gives C2. Text after the code is ignored.
    struct Case {
        const char* line;
        const char* code;
    };
    const Case cases[] = {
        {"    C1", "C1"},         {"    C2 (3/5)", "C2"},
        {"        S 5 C3", "C3"}, {"        N 14 AB#1", "AB#1"},
        {"   ab-c  ", "ab-c"},    {"S1 123 X9 rest of it", "X9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportMemberCode(Q(c.line)), Q(c.code)) << c.line;
}

// ---------------------------------------------------------------------------------------------

TEST(YearChecksTest, PointsOfTheYear)
{
    Report failed;
    // No date on which the points were reached and no cut-off texts: the line is a failure, and
    // the bracket closes right after the limit.
    YearPointsLines(2, 45, 60, std::nullopt, {}, {}, failed.pair());
    EXPECT_EQ(failed.czech, Lines({"NESPLNĚNO: získano za 2. ročník 45 (má mít 60)"}));
    EXPECT_EQ(failed.english, Lines({"FAILED: 45 obtained for the year 2 (should have 60)"}));

    Report met;
    // The cut-off texts begin with a blank because they are put directly behind the limit: "60"
    // and " up to 30.06.2023".
    YearPointsLines(2, 61, 60, DaySerialOf(QDate(2023, 6, 15)), Q(" ke dni 30.06.2023"),
                    Q(" up to 30.06.2023"), met.pair());
    EXPECT_EQ(met.czech,
              Lines({"Splněno 15.06.2023: získano za 2. ročník 61 (má mít 60 ke dni 30.06.2023)"}));
    EXPECT_EQ(met.english, Lines({"Fulfilled 15.06.2023: 61 obtained for the year 2 (should have "
                                  "60 up to 30.06.2023)"}));
}

TEST(YearChecksTest, CompletedYear)
{
    Report inYear;
    // The first number is the year the study is in, the second the year asked about. Being in year
    // 3 does not complete it; only the later year 4 below does.
    EXPECT_EQ(CheckYearCompleted(3, 3, inYear.pair()).code(), u'N');
    EXPECT_EQ(inYear.czech, Lines({"NESPLNĚNO: neabsolvoval 3. ročník"}));
    EXPECT_EQ(inYear.english, Lines({"FAILED: year 3 not completed"}));
    Report after;
    EXPECT_EQ(CheckYearCompleted(4, 3, after.pair()).code(), u'S');
    EXPECT_EQ(after.czech, Lines({"Splněno: absolvoval 3. ročník"}));
    EXPECT_EQ(after.english, Lines({"Fulfilled: year 3 completed"}));
}

// ---------------------------------------------------------------------------------------------

TEST(LargeGroupTest, VerdictAgainstTheMinimumAndTheMaximum)
{
    // A limit of 0 means that it is not set: {5, 0} accepts 30 points and leaves the maximum out
    // of the text. The maximum itself still passes, as 8 does with {5, 8}, while 9 fails.
    struct Case {
        int sum;
        LargeGroupLimits limits;
        char16_t result;
        const char* czech;
        const char* english;
    };
    const Case cases[] = {
        {4,
         {5, 8},
         u'N',
         "NESPLNĚNO: VG Velká|     málo bodů - získáné body: 4 (má mít: minimum = "
         "5 maximum = 8)",
         "FAILED: VG Large|     too few points - obtained points: 4 (should have at minimum = 5 "
         "maximum = 8)"},
        {9,
         {5, 8},
         u'N',
         "NESPLNĚNO: VG Velká|     moc bodů - získáné body: 9 (má mít: minimum = 5 "
         "maximum = 8)",
         "FAILED: VG Large|     too many points - obtained points: 9 (should have at minimum = 5 "
         "maximum = 8)"},
        {8,
         {5, 8},
         u'S',
         "Splněno: VG Velká|     získáné body: 8 (má mít: minimum = 5 maximum = 8)",
         "Fulfilled: VG Large|     obtained points: 8 (should have at minimum = 5 maximum = 8)"},
        {30,
         {5, 0},
         u'S',
         "Splněno: VG Velká|     získáné body: 30 (má mít: minimum = 5)",
         "Fulfilled: VG Large|     obtained points: 30 (should have at minimum = 5)"},
        {0,
         {0, 3},
         u'S',
         "Splněno: VG Velká|     získáné body: 0 (má mít: maximum = 3)",
         "Fulfilled: VG Large|     obtained points: 0 (should have at maximum = 3)"},
    };
    for (const Case& c : cases) {
        Report r;
        EXPECT_EQ(LargeGroupVerdict(QStringLiteral("VG"), Q("Velká"), Q("Large"), c.sum, c.limits,
                                    r.pair())
                      .code(),
                  c.result)
            << c.sum;
        // Joining with "|" lets one string hold both the verdict line and the indented points
        // line, and also proves that there are no further lines.
        EXPECT_EQ(r.czech.join(u'|'), Q(c.czech));
        EXPECT_EQ(r.english.join(u'|'), Q(c.english));
    }

    // With both limits 0 nothing is given, and the separate "!!!" line is used in place of a
    // verdict. The inner brackets keep the macro from splitting its argument at the comma in the
    // braces.
    EXPECT_FALSE((LargeGroupLimits{0, 0}.given()));
    Report none;
    NoLargeGroupLimitsLine(QStringLiteral("VG"), none.pair());
    EXPECT_EQ(none.czech, Lines({"!!! V kontrole \"VG\" nejsou zadány body pro splnění"}));
    EXPECT_EQ(none.english, Lines({"!!! The number of credits/points for the fulfilment of the "
                                   "check for \"VG\" has not been set"}));
}

TEST(LargeGroupTest, SubjectsCarryEveryAttributeOfTheGroup)
{
    // The second argument is what the group demands, the first what the subject has. Extra
    // attributes do no harm, but one missing is enough to fail.
    const QStringList group{Q("11310A1"), Q("11310B2")};
    EXPECT_TRUE(CarriesAttributes({Q("11310A1"), Q("11310B2")}, group));
    EXPECT_TRUE(CarriesAttributes({Q("11210Z9"), Q("11310A1"), Q("11310B2"), Q("11310C3")}, group));
    EXPECT_FALSE(CarriesAttributes({Q("11310A1")}, group));
    // The strings are compared whole: "11210A1" does not stand for "11310A1", although both end in
    // A1.
    EXPECT_FALSE(CarriesAttributes({Q("11210A1"), Q("11310B2")}, group));
    EXPECT_FALSE(CarriesAttributes({}, group));
    // A group that demands nothing is met by any subject, whereas a subject without attributes
    // fails as soon as one is demanded.
    EXPECT_TRUE(CarriesAttributes({Q("11310A1")}, {}));
}

TEST(NotesTest, KindLetterBeforeTheNote)
{
    QStringList czech;
    QStringList english;
    // Mind the argument order: the Czech note comes before the English one, but the English list
    // before the Czech one. Swapped lists would still compile, since both have the same type.
    AddCheckNotes(u'X', Q("Poznámka"), Q("A note"), english, czech);
    // An empty note adds no line, not even the kind letter, so the two lists may differ in length
    // and must not be matched by index.
    AddCheckNotes(u'Y', Q("Jen česky"), {}, english, czech);
    EXPECT_EQ(czech, Lines({"XPoznámka", "YJen česky"}));
    EXPECT_EQ(english, Lines({"XA note"}));
}

}  // namespace
