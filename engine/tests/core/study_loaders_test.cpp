// Rows of the study data loaders turned into lines: joining the two semesters of a record, the date
// shown, the catalogue lines of a request, and the walk over rows read at once.

#include "engine/core/StudyLoaders.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace lumo::engine;

namespace {

// Decodes UTF-8 so that an accented letter is one QChar. The tests pick columns by index, and
// "ŽLUTÝ" taken byte by byte would fill seven places instead of five.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// The hour is the same for every date because the lines show the day alone.
QDateTime At(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(10, 30)); }

// The parameters are the fields that the cases vary; the rest get one fixed value. Left out,
// enrolled is an invalid QDateTime, that is, no enrolment date.
ExamRow Row(const QString& subject, const QString& marx, const QString& type, const QString& year,
            const QString& secondYear, QDateTime date, QDateTime enrolled = {})
{
    ExamRow r;
    r.zpovinn = subject;
    r.zmarx = marx;
    r.ztyp = type;
    r.zskr = year;
    r.zskr2 = secondYear;
    r.zsplcelk = QStringLiteral("S");
    r.zsplsem = QStringLiteral("S");
    r.zsem = QStringLiteral("1");
    r.zroc = QStringLiteral("1");
    r.zbodycelk = 5;
    r.zdatum = date;
    r.zdzapis = enrolled;
    return r;
}

TEST(ExamRecordLinesTest, PairsAndDates)
{
    struct Case {
        const char* name;
        std::vector<ExamRow> rows;
        // per line: subject code, record number, second-year columns, date columns
        std::vector<std::tuple<QString, QString, QString, QString>> lines;
    };
    // The length of the type decides whether two rows may join: "ZK" and "--" pair up, "Z" does
    // not even with the same subject and record number. The second-year columns stay blank when
    // both years are equal, so 2023 with 2023 gives four blanks and 2023 with 2024 gives "2024".
    const Case cases[] = {
        {"two semesters of one record give one line with the later date and the larger second year",
         {Row("DVOU", "5", "ZK", "2023", "2023", At(2024, 1, 10)),
          Row("DVOU", "5", "ZK", "2023", "2024", At(2024, 6, 15))},
         {{"DVOU", "5", "2024", "15.06.2024"}}},
        {"the earlier second semester keeps the first date",
         {Row("DVOU", "5", "ZK", "2023", "2024", At(2024, 6, 15)),
          Row("DVOU", "5", "ZK", "2023", "2023", At(2024, 1, 10))},
         {{"DVOU", "5", "2024", "15.06.2024"}}},
        {"a two-letter record followed by another subject stays alone",
         {Row("DVOU", "5", "ZK", "2023", "2023", At(2024, 1, 10)),
          Row("JINY", "6", "Z", "2023", "2023", At(2024, 2, 1))},
         {{"DVOU", "5", "    ", "10.01.2024"}, {"JINY", "6", "    ", "01.02.2024"}}},
        {"another enrolment of the subject is not its second semester",
         {Row("OPAK", "7", "ZK", "2022", "2022", At(2023, 1, 10)),
          Row("OPAK", "8", "ZK", "2023", "2023", At(2024, 1, 10)),
          Row("OPAK", "8", "ZK", "2023", "2024", At(2024, 6, 10))},
         {{"OPAK", "7", "    ", "10.01.2023"}, {"OPAK", "8", "2024", "10.06.2024"}}},
        {"a one-letter record is never joined",
         {Row("JEDEN", "9", "Z", "2023", "2023", At(2024, 1, 10)),
          Row("JEDEN", "9", "Z", "2023", "2023", At(2024, 6, 10))},
         {{"JEDEN", "9", "    ", "10.01.2024"}, {"JEDEN", "9", "    ", "10.06.2024"}}},
        {"an enrolment without examination shows its enrolment date",
         {Row("ZAPIS", "10", "-", "2023", "2023", At(2024, 1, 20), At(2023, 10, 1)),
          Row("ZAPIS2", "11", "--", "2023", "2023", At(2024, 6, 1), At(2023, 10, 2)),
          Row("ZAPIS2", "11", "--", "2023", "2024", At(2024, 6, 2), At(2024, 2, 20))},
         {{"ZAPIS", "10", "    ", "01.10.2023"}, {"ZAPIS2", "11", "2024", "20.02.2024"}}},
        {"a record without a date shows day 0, a missing second year 0",
         {Row("BEZ", "12", "Z", "2023", "", QDateTime())},
         {{"BEZ", "12", "0   ", "30.12.1899"}}},
    };
    for (const Case& c : cases) {
        const QStringList lines = BuildExamRecordLines(c.rows);
        // Must stop the test on a mismatch, since the loop below indexes the lines by the expected
        // count.
        ASSERT_EQ(lines.size(), c.lines.size()) << c.name;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const auto& [code, marx, second, date] = c.lines[i];
            const QString& line = lines.at(static_cast<qsizetype>(i));
            // A fixed width is what makes the column positions below valid for a line of any
            // subject.
            EXPECT_EQ(line.size(), ExamRecordLine::Width) << c.name;
            EXPECT_EQ(line.left(10).trimmed(), code) << c.name;
            EXPECT_EQ(line.mid(27, 5).trimmed(), marx) << c.name;
            // Compared without trimming, unlike the code and the record number, so the padding is
            // checked too: a missing second year has to come out as "0" and three blanks.
            EXPECT_EQ(line.mid(21, 4), second) << c.name;
            EXPECT_EQ(line.mid(33, 10), date) << c.name;
        }
    }
}

// ---------------------------------------------------------------------------------------------

SubjectRow Subject(const QString& code, const QString& semZac, const QString& semSmi = {})
{
    // A subject row with the semester fields open and the rest fixed. The group "C" and the
    // attribute "R" differ on purpose: column 35 shows one or the other, and the letter tells
    // which field was used.
    SubjectRow r;
    r.povinn = code;
    r.vtyp = QStringLiteral("P");
    r.vsemzac = semZac;
    r.vsemsmi = semSmi;
    r.pskupina = QStringLiteral("C");
    r.patrres5 = QStringLiteral("R");
    r.pocReq = 0;
    return r;
}

// One request against one subject row. The two lists run in parallel, one entry for each line
// expected, so they must have the same length.
struct CatalogueCase {
    const char* name;
    QString request;
    SubjectRow row;
    bool semesterMode;
    QString semesterText;
    QStringList semesters;      // column 32 of each line
    QStringList otherSemester;  // column 74 of each line
};

TEST(CatalogueBuilderTest, SemestersOfARequest)
{
    // The requested semester is the character at index 15 of the request, after the code padded
    // with blanks. It matters only outside semester mode and for a subject with start semester
    // "3": digit 3 gives two lines, 2 gives one. For a subject starting in "2" a request for 1
    // still gives "2".
    const CatalogueCase cases[] = {
        {"either semester, both requested",
         Q("OBA            3"),
         Subject("OBA", "3"),
         false,
         {},
         {"1", "2"},
         {"0", "1"}},
        {"either semester, the second requested",
         Q("OBA            2"),
         Subject("OBA", "3"),
         false,
         {},
         {"2"},
         {"0"}},
        {"either semester, none requested", Q("OBA"), Subject("OBA", "3"), false, {}, {"0"}, {"0"}},
        {"semester mode takes VSemSmi",
         Q("OBA            1"),
         Subject("OBA", "3", "2"),
         true,
         {},
         {"2"},
         {"0"}},
        {"semester mode with a semester text",
         Q("OBA"),
         Subject("OBA", "3", "2"),
         true,
         "1",
         {"1"},
         {"0"}},
        {"semester mode ignores xxx",
         Q("OBA"),
         Subject("OBA", "3", "2"),
         true,
         "xxx",
         {"2"},
         {"0"}},
        {"semester mode without VSemSmi gives both",
         Q("OBA"),
         Subject("OBA", "3"),
         true,
         {},
         {"1", "2"},
         {"0", "1"}},
        {"one-semester subject",
         Q("JEDEN          1"),
         Subject("JEDEN", "2"),
         false,
         {},
         {"2"},
         {"0"}},
        {"no start semester counts as the first",
         Q("JEDEN"),
         Subject("JEDEN", ""),
         false,
         {},
         {"1"},
         {"0"}},
    };
    for (const CatalogueCase& c : cases) {
        // A new builder for each case, because a builder remembers the subjects it has handled: a
        // second request for the same subject would change column 74.
        CatalogueBuilder b(c.semesterMode, false, QStringLiteral("11210"), c.semesterText);
        QStringList lines;
        b.add(c.request, c.row, lines);
        ASSERT_EQ(lines.size(), c.semesters.size()) << c.name;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Column 32 counted from one is index 31 here, and column 74 is index 73.
            EXPECT_EQ(lines[i].mid(31, 1), c.semesters[i]) << c.name;
            EXPECT_EQ(lines[i].mid(73, 1), c.otherSemester[i]) << c.name;
        }
    }
}

TEST(CatalogueBuilderTest, SecondRequestOfATwoSemesterSubjectIsMarked)
{
    // Both requests go through one builder. Asked alone, the second semester shows "0" in column
    // 74, as in the cases above; after a request for the first it shows "1".
    CatalogueBuilder b(false, false, QStringLiteral("11210"), {});
    QStringList lines;
    b.add(Q("OBA            1"), Subject("OBA", "3"), lines);
    b.add(Q("OBA            2"), Subject("OBA", "3"), lines);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].mid(73, 1), QStringLiteral("0"));
    EXPECT_EQ(lines[1].mid(73, 1), QStringLiteral("1"));
}

TEST(CatalogueBuilderTest, MarkRequisitesFacultyAndRest)
{
    // Two requisites show up only as "1" in column 75, so the column is a flag and no count. With
    // counting switched off it is "1" even for a row that has none.
    SubjectRow withReq = Subject("ABC", "1");
    withReq.pocReq = 2;
    struct Case {
        const char* name;
        QString request;
        SubjectRow row;
        bool countRequisites;
        QString faculty;
        QString col35, col75, col76, rest;
    };
    // In the last case the rest is put together in a new order: the text from index 17, "ŽLUTÝ",
    // padded to ten places, then the five characters from index 10, "XY" and three blanks, then
    // the "2" from index 16. The semester digit at index 15 and the final @ are left out.
    const Case cases[] = {
        {"a final @ is reported", Q("ABC            1@"), Subject("ABC", "1"), false, "11210", "C",
         "1", "Y", ""},
        {"no @", Q("ABC            1"), Subject("ABC", "1"), false, "11210", "C", "1", "N", ""},
        {"requisites counted, none", Q("ABC"), Subject("ABC", "1"), true, "11210", "C", "0", "N",
         ""},
        {"requisites counted, two", Q("ABC"), withReq, true, "11210", "C", "1", "N", ""},
        {"faculty 11140 shows PAtrRes5", Q("ABC"), Subject("ABC", "1"), false, "11140", "R", "1",
         "N", ""},
        {"the rest of the request", Q("ABC       XY   12ŽLUTÝ@"), Subject("ABC", "1"), false,
         "11210", "C", "1", "Y", Q("ŽLUTÝ     XY   2")},
    };
    for (const Case& c : cases) {
        CatalogueBuilder b(false, c.countRequisites, c.faculty, {});
        QStringList lines;
        b.add(c.request, c.row, lines);
        ASSERT_EQ(lines.size(), 1) << c.name;
        EXPECT_EQ(lines[0].mid(34, 1), c.col35) << c.name;
        EXPECT_EQ(lines[0].mid(74, 1), c.col75) << c.name;
        EXPECT_EQ(lines[0].mid(75, 1), c.col76) << c.name;
        // Read to the end of the line, so the rest must also carry no padding after its last
        // character.
        EXPECT_EQ(lines[0].mid(77), c.rest) << c.name;
    }
}

TEST(CatalogueBuilderTest, RequestCode)
{
    // The code is cut at ten characters, which is the width of the code field in a request; a mark
    // is taken off first when the request is shorter.
    EXPECT_EQ(CatalogueBuilder::RequestCode(Q("ABC@")), QStringLiteral("ABC"));
    EXPECT_EQ(CatalogueBuilder::RequestCode(Q("ABCDEFGHIJKLM")), QStringLiteral("ABCDEFGHIJ"));
    // Starts as false so that the check below proves the call has set it.
    bool mark = false;
    EXPECT_EQ(CatalogueBuilder::RequestWithoutMark(Q("Č@"), &mark), Q("Č"));
    EXPECT_TRUE(mark);
}

TEST(FindSubjectRowTest, WalksOnFromTheLastRowFound)
{
    std::vector<SubjectRow> rows{Subject("A", "1"), Subject("B", "1"), Subject("B", "2"),
                                 Subject("C", "1")};
    // The position is passed by reference and moves to the row found, so each call below depends
    // on the one before.
    size_t current = 0;
    EXPECT_EQ(FindSubjectRow(rows, "C", current), 3u);
    // from C the walk wraps round to the first B
    EXPECT_EQ(FindSubjectRow(rows, "B", current), 1u);
    // and the next B found from there is the same row
    EXPECT_EQ(FindSubjectRow(rows, "B", current), 1u);
    // A walk that finds nothing ends after one round and leaves the position where it was.
    EXPECT_EQ(FindSubjectRow(rows, "X", current), std::nullopt);
    EXPECT_EQ(current, 1u);
    // The position is still 1 here, past the end of the empty list, so the empty case has to be
    // settled before a row is read.
    EXPECT_EQ(FindSubjectRow({}, "A", current), std::nullopt);
}

}  // namespace
