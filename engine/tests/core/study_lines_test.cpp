// The fixed-column lines of the engine: exact columns, cutting and padding, Czech letters counted as
// one character, reading back.

#include "engine/core/CheckResult.h"
#include "engine/core/DaySerial.h"
#include "engine/core/StudyLines.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

using namespace lumo::engine;

namespace {

// Decodes the literal as UTF-8, so a Czech letter such as Ř, two bytes in the source, becomes one
// QChar. The column and size checks below count in QChars and depend on this.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// ---------------------------------------------------------------------------------------------

TEST(CombineResultTest, EarlierCodeOfNODSWins)
{
    // The operands are ordered: first is the result so far, second the one being added. The table
    // therefore holds pairs both ways round, such as S with N and N with S.
    struct Case {
        char16_t first, second, expected;
    };
    // Among N, O, D and S the order of the operands does not matter, and '-' gives way to the
    // other code. '+' does depend on its side: as the first code it is kept, even against N, while
    // as the second it counts as N, so S then '+' gives N.
    const Case cases[] = {
        {u'S', u'N', u'N'}, {u'N', u'S', u'N'}, {u'D', u'O', u'O'}, {u'-', u'S', u'S'},
        {u'S', u'-', u'S'}, {u'-', u'-', u'-'}, {u'+', u'N', u'+'}, {u'S', u'+', u'N'},
        {u'N', u'+', u'N'}, {u'O', u'D', u'O'}, {u'S', u'D', u'D'}, {u'+', u'-', u'+'},
    };
    // The codes in the table are all ASCII, so the cast to char prints the letter in a failure
    // message instead of a number.
    for (const Case& c : cases)
        EXPECT_EQ(CombineResult(c.first, c.second).code(), c.expected)
            << "first " << char(c.first) << " second " << char(c.second);
}

TEST(CombineResultTest, ChainFromNotEvaluated)
{
    // Folds a row of codes the way a running result is built: each outcome becomes the first
    // operand of the next call. D replaces the S before it and must then survive both the '-' and
    // the later S.
    CheckResult r = CheckResult::NotEvaluated;
    for (char16_t c : {u'S', u'D', u'-', u'S'})
        r = CombineResult(r, c);
    EXPECT_EQ(r.code(), u'D');
}

TEST(AddReportLineTest, AppendsOnlyToAPresentList)
{
    QStringList cz;
    // A null list pointer means that the report is not wanted and the call does nothing. An empty
    // text is still appended, so it stays in the list as a blank line.
    AddReportLine(&cz, Q("Předmět"));
    AddReportLine(&cz, QString());
    AddReportLine(nullptr, Q("nikam"));
    EXPECT_EQ(cz, (QStringList{Q("Předmět"), QString()}));

    QStringList en;
    // The pair holds pointers to both lists, so one add() appends the first text to the Czech list
    // and the second to the English one. The Czech list already has two entries here, which is why
    // its last one is checked.
    ReportPair pair{&cz, &en};
    pair.add(Q("česky"), QStringLiteral("English"));
    EXPECT_EQ(cz.last(), Q("česky"));
    EXPECT_EQ(en, QStringList{QStringLiteral("English")});
}

// ---------------------------------------------------------------------------------------------

TEST(DaySerialTest, CalendarOfTheLines)
{
    // Day 0 is 30.12.1899, so 31.12.1899 is 1 and 1.1.1900 is 2. Moving this origin would shift
    // the serials expected throughout these tests.
    EXPECT_EQ(DateText(0), QStringLiteral("30.12.1899"));
    EXPECT_EQ(DaySerialOf(QDate(2024, 6, 15)), 45458);
    EXPECT_EQ(DaySerialOf(QDate(1900, 1, 1)), 2);
    EXPECT_EQ(DateText(45458), QStringLiteral("15.06.2024"));
    EXPECT_EQ(ParseDateText(QStringLiteral("15.06.2024")), 45458);
    // Ten blanks are a date column left empty and read as no date. A well-formed text that names
    // no calendar day, such as 31 February, also gives no date instead of rolling over into March.
    EXPECT_EQ(ParseDateText(QStringLiteral("          ")), std::nullopt);
    EXPECT_EQ(ParseDateText(QStringLiteral("31.02.2024")), std::nullopt);
}

TEST(DaySerialTest, DateListEntries)
{
    struct Case {
        std::optional<DaySerial> serial;
        const char* entry;
    };
    // An entry is six characters, right-aligned with blanks. Negative serials are written as 0, a
    // serial of seven digits becomes six stars, and a missing date gives an empty text, which
    // keeps it distinct from day 0.
    const Case cases[] = {
        {45458, " 45458"},  {7, "     7"},       {0, "     0"},      {-3, "     0"},
        {999999, "999999"}, {1000000, "******"}, {std::nullopt, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateListEntry(c.serial), QString::fromLatin1(c.entry));
    EXPECT_EQ(ParseDateListEntry(QStringLiteral(" 45458")), 45458);
    EXPECT_EQ(ParseDateListEntry(QString()), std::nullopt);
    // Right-aligned serials sort as text in date order.
    EXPECT_LT(DateListEntry(999), DateListEntry(45000));
}

// ---------------------------------------------------------------------------------------------

// Each case's record is written and read back; what comes back is what the line keeps of it, and a
// line of the layout's width (and the open end's characters) is written.
template <class Line>
struct RoundTrip {
    // The record handed to toLine(); its values may be too long, padded or out of range.
    Line written;
    // The record expected from fromLine() after cutting, trimming and limiting. It equals the
    // written one when everything fits.
    Line kept;
};

// Line has to be named at the call, because it cannot be deduced from a nested braced list or from
// a lambda. Once it is named, a lambda without captures converts to the plain function pointer
// taken here.
template <class Line>
void ExpectRoundTrips(std::initializer_list<RoundTrip<Line>> cases,
                      qsizetype (*width)(const Line& kept))
{
    for (const RoundTrip<Line>& c : cases) {
        const QString line = c.written.toLine();
        // Compares whole records through their operator==, so a field that operator covers is
        // checked without being listed here. The line itself is printed on failure, since it shows
        // which column went wrong.
        EXPECT_TRUE(Line::fromLine(line) == c.kept) << line.toStdString();
        // The width is computed from the kept record, not the written one, because some layouts
        // grow with their values and what was cut off must not count.
        EXPECT_EQ(line.size(), width(c.kept)) << line.toStdString();
    }
}

// Fills a record from arguments given in column order. Most of them are neighbouring QStrings, so
// two swapped arguments would still compile and show up just as a wrong column.
ExamRecordLine Record(const QString& subject, const QString& overall, int points,
                      const QString& year, const QString& semester, const QString& type,
                      const QString& secondYear, const QString& studyYear, const QString& marx,
                      const QString& semFulfil, DaySerial date, const QString& accepted,
                      const QString& result)
{
    ExamRecordLine r;
    r.subject = subject;
    r.overall = overall;
    r.points = points;
    r.year = year;
    r.semester = semester;
    r.type = type;
    r.secondYear = secondYear;
    r.studyYear = studyYear;
    r.recordNumber = marx;
    r.semesterFulfilment = semFulfil;
    r.date = date;
    r.acceptedWithoutRequisites = accepted;
    r.result = result;
    return r;
}

// The widths are 10, 1, 3, 4, 1, 2, 4, 2, 5, 1, 10, 1 and 1, which makes 45 characters. Texts are
// left-aligned and points right-aligned. In the last case the 19 blanks are the seven empty
// columns from year to semester fulfilment: 4+1+2+4+2+5+1.
TEST(ExamRecordLineTest, ExactColumns)
{
    struct Case {
        ExamRecordLine record;
        QString line;
    };
    // Each expected line is written field by field: code, state, points, year, semester, type,
    // second year, year of study, record number, semester fulfilment, date, ZUZNANEREQ, ZVYSL.
    const Case cases[] = {
        {Record("ABC123", "S", 5, "2023", "1", "ZK", "", "1", "17", "S", 45458, "", "1"),
         Q("ABC123    ") + Q("S") + Q("  5") + Q("2023") + Q("1") + Q("ZK") + Q("    ") + Q("1 ")
             + Q("17   ") + Q("S") + Q("15.06.2024") + Q(" ") + Q("1")},
        // Czech letters are one character each; no date shows the text of day 0.
        {Record(Q("ČŘŽÁŠ"), "N", 120, "2022", "2", "Z", "2023", "12", "99999", "N", 0, "A", Q("Č")),
         Q("ČŘŽÁŠ     ") + Q("N") + Q("120") + Q("2022") + Q("2") + Q("Z ") + Q("2023") + Q("12")
             + Q("99999") + Q("N") + Q("30.12.1899") + Q("A") + Q("Č")},
        // Too long texts are cut to their columns; points are held to three columns.
        {Record("ABCDEFGHIJKL", "SX", 1234, "20234", "12", "ZKX", "20245", "123", "123456", "SS",
                45322, "AB", "12"),
         Q("ABCDEFGHIJ") + Q("S") + Q("999") + Q("2023") + Q("1") + Q("ZK") + Q("2024") + Q("12")
             + Q("12345") + Q("S") + Q("31.01.2024") + Q("A") + Q("1")},
        {Record("X", "", -5, "", "", "", "", "", "", "", 2, "", ""),
         Q("X         ") + Q(" ") + Q(" -5") + QString(19, u' ') + Q("01.01.1900") + Q("  ")},
    };
    for (const Case& c : cases) {
        const QString line = c.record.toLine();
        EXPECT_EQ(line, c.line);
        // Ties the Width constant to the lines spelled out above, so a column cannot be widened
        // without changing both.
        EXPECT_EQ(line.size(), ExamRecordLine::Width) << line.toStdString();
    }
}

TEST(ExamRecordLineTest, ReadsItsColumnsBack)
{
    // The state is written in lower case on purpose: fromLine() hands it back as it stands, while
    // ExamColumns::State() below turns it into upper case.
    const QString line =
        Record(Q("ŘÍZENÍ1"), "s", 30, "2023", "2", "ZZ", "2024", "3", "4711", "U", 45170, "A", "2")
            .toLine();
    const ExamRecordLine r = ExamRecordLine::fromLine(line);
    EXPECT_EQ(r.subject, Q("ŘÍZENÍ1"));
    EXPECT_EQ(r.overall, QStringLiteral("s"));
    EXPECT_EQ(r.points, 30);
    EXPECT_EQ(r.year, QStringLiteral("2023"));
    EXPECT_EQ(r.type, QStringLiteral("ZZ"));
    EXPECT_EQ(r.secondYear, QStringLiteral("2024"));
    EXPECT_EQ(r.recordNumber, QStringLiteral("4711"));
    EXPECT_EQ(r.date, 45170);
    EXPECT_EQ(r.acceptedWithoutRequisites, QStringLiteral("A"));
    EXPECT_EQ(r.result, QStringLiteral("2"));

    // Code() returns the whole ten-character column with its padding, unlike the subject of the
    // parsed record, which is trimmed. Code that compares the two must allow for the blanks.
    EXPECT_EQ(ExamColumns::Code(line), Q("ŘÍZENÍ1   "));
    EXPECT_EQ(ExamColumns::State(line), QChar(u'S'));  // lower case counts as upper
    EXPECT_EQ(ExamColumns::Points(line), 30);
    EXPECT_EQ(ExamColumns::Year(line), QStringLiteral("2023"));
    EXPECT_EQ(ExamColumns::SecondYear(line), QStringLiteral("2024"));
    EXPECT_EQ(ExamColumns::RecordNumber(line), QStringLiteral("4711"));
    // DateField() gives the text of the column, not a serial; 01.09.2023 is the same day as the
    // 45170 read above.
    EXPECT_EQ(ExamColumns::DateField(line), QStringLiteral("01.09.2023"));
}

TEST(ExamRecordLineTest, RoundTripAtTheEdges)
{
    // The latest day whose year still has four digits, so its text fills the ten date columns
    // exactly.
    const DaySerial last = DaySerialOf(QDate(9999, 12, 31));
    // Points are limited to -99 through 999, the range that fits three characters: -100 comes back
    // as -99 and 1000 as 999. Blanks around a text are lost on reading but those inside stay, so "
    // A B " returns as "A B". The serial -1 survives here, although a date list entry would show
    // it as 0.
    ExpectRoundTrips<ExamRecordLine>(
        {
            // nothing at all: every column blank, day 0
            {ExamRecordLine{}, ExamRecordLine{}},
            // every column full
            {Record(Q("ŘÍZENÍ0123"), "S", 999, "2023", "2", "ZK", "2024", "12", "99999", "S", last,
                    "A", Q("Č")),
             Record(Q("ŘÍZENÍ0123"), "S", 999, "2023", "2", "ZK", "2024", "12", "99999", "S", last,
                    "A", Q("Č"))},
            // one character too many everywhere, points past both ends of three columns
            {Record("ABCDEFGHIJK", "SN", 1000, "20234", "12", "ZKX", "20245", "123", "123456", "SS",
                    -1, "AB", "12"),
             Record("ABCDEFGHIJ", "S", 999, "2023", "1", "ZK", "2024", "12", "12345", "S", -1, "A",
                    "1")},
            {Record(" A B ", " ", -100, " 23 ", " ", " Z", "  ", " 1", " 7 ", " ", 1, " ", " "),
             Record("A B", "", -99, "23", "", "Z", "", "1", "7", "", 1, "", "")},
            {Record("X", "N", -99, "", "", "", "", "", "", "", 0, "", ""),
             Record("X", "N", -99, "", "", "", "", "", "", "", 0, "", "")},
        },
        [](const ExamRecordLine&) -> qsizetype { return ExamRecordLine::Width; });
}

// ---------------------------------------------------------------------------------------------

TEST(GroupResultRecordTest, ExactColumns)
{
    struct Case {
        GroupResultRecord record;
        QString line;
    };
    // The fields are code 10, state 1, points 3, then 19 blanks, date 10 and one closing blank, 44
    // characters in all. The 19 blanks put the date at offset 33, where the exam record has it. A
    // missing date leaves its column blank, whereas the exam record writes the text of day 0.
    const Case cases[] = {
        {{QStringLiteral("SKUP1"), u'N', 12, std::nullopt},
         Q("SKUP1     N 12") + QString(19, u' ') + QString(10, u' ') + u' '},
        {{Q("ŽŽ"), u'S', 0, 45458}, Q("ŽŽ        S  0") + QString(19, u' ') + Q("15.06.2024 ")},
        {{QStringLiteral("X"), u'?', 5000, std::nullopt},
         Q("X         ?999") + QString(19, u' ') + QString(10, u' ') + u' '},
    };
    for (const Case& c : cases) {
        const QString line = c.record.toLine();
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(line.size(), GroupResultRecord::Width);
        EXPECT_TRUE(GroupResultRecord::isGroupResult(line));
        // It shares the code, state, points and date columns with the exam records.
        EXPECT_EQ(ExamColumns::Points(line), std::min(c.record.points, 999));
        // A blank date column must come back as no date, not as day 0.
        EXPECT_EQ(GroupResultRecord::fromLine(line).date, c.record.date);
    }
    // An exam record without values also has blanks between its points and its date, so it looks
    // much like a group result. It must still be told apart; the two lines differ in length, 45
    // characters against 44.
    EXPECT_FALSE(GroupResultRecord::isGroupResult(ExamRecordLine{}.toLine()));
}

TEST(GroupResultRecordTest, RoundTripAtTheEdges)
{
    const DaySerial last = DaySerialOf(QDate(9999, 12, 31));
    // Covers both a missing date and the serials 0 and -1, which are real dates and must not be
    // read as missing. A code that is all blank reads back as empty, with the points beside it
    // unharmed.
    ExpectRoundTrips<GroupResultRecord>(
        {
            {GroupResultRecord{}, GroupResultRecord{}},
            {{Q("ŘÍZENÍ0123"), u'?', 999, last}, {Q("ŘÍZENÍ0123"), u'?', 999, last}},
            {{QStringLiteral("ABCDEFGHIJK"), u'S', 1000, 0},
             {QStringLiteral("ABCDEFGHIJ"), u'S', 999, 0}},
            {{QStringLiteral(" 1 "), u' ', -100, std::nullopt},
             {QStringLiteral("1"), u' ', -99, std::nullopt}},
            {{QString(), u'N', -99, -1}, {QString(), u'N', -99, -1}},
        },
        [](const GroupResultRecord&) -> qsizetype { return GroupResultRecord::Width; });
}

TEST(GroupMemberLineTest, ExactColumnsAndAccessors)
{
    struct Case {
        GroupMemberLine member;
        QString line;
    };
    // Points take at least two characters, then come "> ", the code padded to 15 and the limit
    // points in at least two. The first line is thus 2+2+15+2 = 21 characters. With 100 points the
    // code starts at offset 5 instead of 4, so the accessors have to find it in the shifted line
    // too.
    const Case cases[] = {
        {{QStringLiteral("ABC"), 5, 5}, Q(" 5> ABC             5")},
        {{Q("PŘEDMĚT1"), 12, -1}, Q("12> PŘEDMĚT1       -1")},
        {{QStringLiteral("K#0001"), 0, 3}, Q(" 0> K#0001          3")},
        // a wider value moves the later columns instead of being cut
        {{QStringLiteral("BIG"), 100, 100}, Q("100> BIG            100")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.member.toLine(), c.line);
        EXPECT_EQ(MemberCode(c.line), c.member.code);
        EXPECT_EQ(MemberPoints(c.line), c.member.points);
        EXPECT_EQ(MemberLimitPoints(c.line), c.member.limitPoints);
    }
    // Points that are not a number read as 0 rather than failing.
    EXPECT_EQ(MemberPoints(Q(" x> ABC             5")), 0);
    // LineCode() takes the first ten characters of a line that begins with its code, which does
    // not suit a member line, where the points come first.
    EXPECT_EQ(LineCode(Q("ABCDEFGHIJKLM")), QStringLiteral("ABCDEFGHIJ"));
}

TEST(GroupMemberLineTest, RoundTripAtTheEdges)
{
    // The code is cut at ten characters although its column is 15 wide, so at least five blanks
    // follow it.
    ExpectRoundTrips<GroupMemberLine>(
        {
            {GroupMemberLine{}, GroupMemberLine{}},
            {{Q("ŘÍZENÍ0123"), 99, 99}, {Q("ŘÍZENÍ0123"), 99, 99}},
            {{QStringLiteral("X"), -9, -1}, {QStringLiteral("X"), -9, -1}},
            // wider values are kept whole and move the later columns
            {{QStringLiteral("ABC"), 100, -10}, {QStringLiteral("ABC"), 100, -10}},
            {{QStringLiteral("ABC"), -10, 12345}, {QStringLiteral("ABC"), -10, 12345}},
            // a code is at most ten characters
            {{QStringLiteral("ABCDEFGHIJK"), 1, 1}, {QStringLiteral("ABCDEFGHIJ"), 1, 1}},
            {{QStringLiteral(" A "), 0, 0}, {QStringLiteral("A"), 0, 0}},
        },
        [](const GroupMemberLine& m) -> qsizetype {
            // Gives the width of a number as written: its sign counts and two characters are the
            // minimum. For -10 and 12345 the line has 3+2+15+5 = 25 characters.
            const auto digits = [](int n) {
                // The type is named because size() returns qsizetype and the literal 2 is an int,
                // which std::max could not reconcile by itself.
                return std::max<qsizetype>(QString::number(n).size(), 2);
            };
            return digits(m.points) + 2 + 15 + digits(m.limitPoints);
        });
}

TEST(GroupLimitHeaderTest, WritesAndParses)
{
    struct Case {
        GroupLimitHeader header;
        const char* line;
    };
    // Each level of depth indents by four blanks, so depth 2 gives eight. The limit is written
    // without its sign, -3 as "P3". A sum of 0 is written out, while an absent sum leaves off the
    // last number together with its blank.
    const Case cases[] = {
        {{0, u'B', 30, std::nullopt}, "!@# B30"},
        {{1, u'P', -3, 1}, "    !@# P3 1"},
        {{2, u'K', 12, 0}, "        !@# K12 0"},
        {{0, u'P', 0, std::nullopt}, "!@# P0"},
        {{0, u'B', 99999, 0}, "!@# B99999 0"},
        {{14, u'B', 7, 123456},
         "                                                        !@# B7 123456"},
    };
    for (const Case& c : cases) {
        const QString line = c.header.toLine();
        EXPECT_EQ(line, QString::fromLatin1(c.line));
        const auto parsed = GroupLimitHeader::parse(line);
        // Stops the test when parsing fails, since the checks below dereference the optional.
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->depth, c.header.depth);
        EXPECT_EQ(parsed->type, c.header.type);
        // The sign is lost when the line is written, so the parsed limit is compared with the
        // absolute value.
        EXPECT_EQ(parsed->limit, std::abs(c.header.limit));
        EXPECT_EQ(parsed->sum, c.header.sum);
    }
    // Parsing is strict: a lower-case type, a trailing blank, a missing blank before the type,
    // text before the marker, a missing limit and an indented line without the marker are all
    // refused.
    for (const char* notAHeader : {"!@# b30", "!@# B30 ", "!@#B30", "x!@# B30", "!@# B", "    ABC"})
        EXPECT_FALSE(GroupLimitHeader::parse(QString::fromLatin1(notAHeader))) << notAHeader;
}

// ---------------------------------------------------------------------------------------------

TEST(SubjectCatalogueLineTest, ExactColumns)
{
    // Neighbouring columns mostly get different values, so that two fields written in the wrong
    // order would change the line.
    SubjectCatalogueLine s;
    s.code = Q("ČJ001");
    s.vTyp = QStringLiteral("P");
    s.v1Body = QStringLiteral("5");
    s.v2Body = QStringLiteral("6");
    s.vBody = QStringLiteral("11");
    s.v1EBody = QStringLiteral("1");
    s.v2EBody = QStringLiteral("2");
    s.vEBody = QStringLiteral("3");
    s.semester = u'2';
    s.vSemZac = QStringLiteral("3");
    s.vSemPoc = QStringLiteral("2");
    s.groupOrReserve = QStringLiteral("M");
    s.lzeOpakovat = QStringLiteral("A");
    s.papir = QStringLiteral("N");
    s.kindClass = u'R';
    s.bzp = Q("ŘÍJEN");
    s.bzpDny = QStringLiteral("30");
    s.cisPr = QStringLiteral("1234567");
    s.vyucovan = QStringLiteral("A");
    s.zapProOpak = QStringLiteral("T");
    s.fakulta = QStringLiteral("11210");
    s.pocMax = QStringLiteral("120");
    s.atrPridBody = QStringLiteral("1");
    s.skupina = QStringLiteral("M");
    s.enrolmentOrdinal = 1;
    // The two flags are written differently: false here becomes '0', while the true of
    // requestedWithMark becomes 'Y'.
    s.hasRequisites = false;
    s.requestedWithMark = true;
    s.atrBezBodu = QStringLiteral("T");
    s.requestRest = QStringLiteral("REST");

    const QString line = s.toLine();
    // The lone blank after the code is a column of its own that no field fills, so vTyp starts at
    // offset 11. The columns up to atrBezBodu make 77 characters, and requestRest follows at its
    // own length.
    const QString expected = Q("ČJ001     ") + u' ' + Q("P ") + Q("5  6  11 ") + Q("1  2  3  ")
                             + Q("2") + Q("3") + Q("2") + Q("M") + Q("A") + Q("N") + Q("R")
                             + Q("ŘÍJEN     ") + Q("30  ") + Q("1234567") + Q("A") + Q("T")
                             + Q("11210") + Q("120  ") + Q("1") + Q("M") + Q("1") + Q("0") + Q("Y")
                             + Q("T") + Q("REST");
    EXPECT_EQ(line, expected);
    EXPECT_EQ(line.size(), 77 + 4);
    // mid() counts from 0, so column 32 is offset 31.
    EXPECT_EQ(line.mid(31, 1), QStringLiteral("2"));      // column 32: the semester
    EXPECT_EQ(line.mid(61, 5), QStringLiteral("11210"));  // columns 62-66
    EXPECT_EQ(line.mid(75, 1), QStringLiteral("Y"));      // column 76

    const SubjectCatalogueLine back = SubjectCatalogueLine::fromLine(line);
    EXPECT_EQ(back.code, s.code);
    EXPECT_EQ(back.bzp, s.bzp);
    EXPECT_EQ(back.fakulta, s.fakulta);
    EXPECT_EQ(back.pocMax, s.pocMax);
    EXPECT_EQ(back.enrolmentOrdinal, 1);
    EXPECT_FALSE(back.hasRequisites);
    EXPECT_TRUE(back.requestedWithMark);
    EXPECT_EQ(back.requestRest, s.requestRest);
}

TEST(SubjectCatalogueLineTest, LongValuesAreCutToTheirColumns)
{
    SubjectCatalogueLine s;
    s.code = QStringLiteral("ABCDEFGHIJKLMN");
    s.bzp = QStringLiteral("0123456789ABC");
    s.cisPr = QStringLiteral("123456789");
    const QString line = s.toLine();
    // Unset fields still take up their columns and the open end is empty, which leaves exactly 77
    // characters.
    EXPECT_EQ(line.size(), 77);
    EXPECT_EQ(line.left(10), QStringLiteral("ABCDEFGHIJ"));
    // The excess of the code must not push later columns along: bzp still starts at offset 38, and
    // cisPr at 38+10+4 = 52, after the four characters of bzpDny.
    EXPECT_EQ(line.mid(38, 10), QStringLiteral("0123456789"));
    EXPECT_EQ(line.mid(52, 7), QStringLiteral("1234567"));
}

TEST(SubjectCatalogueLineTest, RoundTripAtTheEdges)
{
    // Every column full; the open end keeps its blanks: they are columns of the request line.
    const QString fullLine = Q("ŘÍZENÍ0123") + u' ' + Q("PR") + Q("999-99100") + Q("300300600")
                             + Q("232MTTD") + Q("BOZP000001") + Q("9999") + Q("1234567") + Q("VT")
                             + Q("11140") + Q("99999") + Q("TV") + Q("11Y") + Q("T")
                             + Q("  ŽLUŤ     1     2  ");
    const SubjectCatalogueLine full = SubjectCatalogueLine::fromLine(fullLine);
    // Shows that the line survives reading and writing before the record read from it serves as
    // the expected value in the table below.
    EXPECT_EQ(full.toLine(), fullLine);
    EXPECT_EQ(full.requestRest, Q("  ŽLUŤ     1     2  "));
    // Adds one character to eight fields that are already full. The X must be cut from each of
    // them, so the line comes back as the full record. The open end is left alone, as it has no
    // width to be cut to.
    SubjectCatalogueLine tooLong = full;
    tooLong.code += u'X';
    tooLong.vTyp += u'X';
    tooLong.v1Body += u'X';
    tooLong.vSemZac += u'X';
    tooLong.bzp += u'X';
    tooLong.cisPr += u'X';
    tooLong.pocMax += u'X';
    tooLong.atrBezBodu += u'X';
    SubjectCatalogueLine padded;
    padded.code = QStringLiteral(" A ");
    padded.bzp = QStringLiteral("  B");
    padded.semester = u' ';
    SubjectCatalogueLine trimmed;
    trimmed.code = QStringLiteral("A");
    trimmed.bzp = QStringLiteral("B");
    trimmed.semester = u' ';
    // The expected width takes in the open end with its leading and trailing blanks. Trimming it
    // would move the positions inside the request rest as well as shorten the line.
    ExpectRoundTrips<SubjectCatalogueLine>(
        {{SubjectCatalogueLine{}, SubjectCatalogueLine{}},
         {full, full},
         {tooLong, full},
         {padded, trimmed}},
        [](const SubjectCatalogueLine& s) -> qsizetype { return 77 + s.requestRest.size(); });
}

TEST(SubjectCatalogueLineTest, KindClass)
{
    struct Case {
        const char* vTyp;
        bool doctoral, lifelong;
        char16_t expected;
    };
    // The letter decides by itself in most rows, and R keeps its class even with the lifelong
    // flag. Z depends on the flags: doctoral gives D, lifelong gives C, and neither gives a blank,
    // as an empty type does.
    const Case cases[] = {
        {"I", false, false, u'D'}, {"M", false, false, u'D'}, {"Z", true, false, u'D'},
        {"P", false, false, u'R'}, {"R", false, true, u'R'},  {"D", false, false, u'P'},
        {"1", false, false, u'M'}, {"Z", false, true, u'C'},  {"Z", false, false, u' '},
        {"", false, false, u' '},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            SubjectCatalogueLine::KindClass(QString::fromLatin1(c.vTyp), c.doctoral, c.lifelong),
            QChar(c.expected))
            << c.vTyp;
}

TEST(SubjectCatalogueLineTest, RestOfTheRequestLine)
{
    struct Case {
        QString request;
        QString rest;
    };
    // The three pieces are joined at fixed widths of 10, 5 and 1, and blanks at the end are then
    // dropped. Leading and inner blanks stay, since they hold the pieces in place: "AB" from
    // column 11 comes after ten blanks. Column 16 is left out, so the '3' of the first request is
    // missing from its rest, as is the "tail" beyond column 27.
    const Case cases[] = {
        // columns 18-27, then 11-15, then 17
        {Q("ABC       xxxxx3q0123456789tail"), Q("0123456789xxxxxq")},
        {Q("ABC"), QString()},
        {Q("ABC       AB"), Q("          AB")},
        {Q("ABC            1 Ž"), Q("Ž")},
        {Q("ABC            12ŽLUŤ"), Q("ŽLUŤ      ") + Q("     ") + Q("2")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubjectCatalogueLine::RequestRest(c.request), c.rest) << c.request.toStdString();
}

}  // namespace
