// Check definition lines and check terms: the exact columns of a definition line at their edges,
// how a term is read (points-only, year and semester, the relief's year back), the term of a study
// part and the result of the maximum study length.

#include "engine/checks/CheckDefLine.h"
#include "engine/checks/CheckTerms.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace lumo::engine;

namespace {

// Checks the text format of check definition lines and the rules by which check terms are read.
// The line tests write a CheckDefLine to one fixed-width string and read it back, both as a whole
// and through the CheckDefColumns readers, so the writer and both ways of reading must agree on
// the columns. The term tests run tables of inputs through the parsing functions. The last two
// tests cover the term of a study part and the result of the maximum study length. No state is
// shared, so the order of the tests does not matter.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// ---------------------------------------------------------------------------------------------
// CheckDefLine

TEST(CheckDefLineTest, ColumnsAtTheirEdges)
{
    CheckDefLine d;
    d.typ = QStringLiteral("M");
    d.povinn = QStringLiteral("0123456789");              // fills its ten columns
    d.planKod = QStringLiteral("PLAN-DLOUHY-KOD-NAVIC");  // cut to 15
    d.hodn1 = QStringLiteral("30");
    d.hodn3 = QStringLiteral("-999");
    d.hodn5 = QStringLiteral("123456");  // cut to 5
    d.pozn = Q("Poznámka žluťoučká");
    d.apozn = QString(230, u'x');  // cut to 200

    const QString line = d.toLine();
    // The parts checked below add up to the width: 1 + 3 + 10 + 15 + 25 + 200 + 200 = 454. A wrong
    // length stops the test here, because every later column would be shifted.
    ASSERT_EQ(line.size(), CheckDefLine::Width);
    // The state was not set above, so this is what a default line writes.
    EXPECT_EQ(line.left(1), QStringLiteral("-"));
    EXPECT_EQ(line.mid(1, 3), QStringLiteral("M  "));
    EXPECT_EQ(line.mid(4, 10), QStringLiteral("0123456789"));
    EXPECT_EQ(line.mid(14, 15), QStringLiteral("PLAN-DLOUHY-KOD"));
    // Five values of five columns each: hodn2 and hodn4 are unset and stay blank, so "30" is
    // followed by 8 blanks and "-999" by 6.
    EXPECT_EQ(line.mid(29, 25), QStringLiteral("30        -999      12345"));
    EXPECT_EQ(line.mid(54, 18), Q("Poznámka žluťoučká"));
    // Padding counts characters, not UTF-8 bytes: the accented note takes 18 columns and 182
    // blanks fill the rest of its 200.
    EXPECT_EQ(line.mid(54 + 18, 182), QString(182, u' '));
    EXPECT_EQ(line.mid(254), QString(200, u'x'));

    const CheckDefLine back = CheckDefLine::fromLine(line);
    // The round trip may lose only what was cut to the column width, so the expected record
    // differs from d in exactly the three overlong fields.
    CheckDefLine expected = d;
    expected.planKod = QStringLiteral("PLAN-DLOUHY-KOD");
    expected.hodn5 = QStringLiteral("12345");
    expected.apozn = QString(200, u'x');
    EXPECT_EQ(back, expected);
    EXPECT_EQ(back.kindLetter(), u'M');
    EXPECT_EQ(back.value(3), QStringLiteral("-999"));
    // Values are numbered from 1, so 3 is hodn3; a number past the fifth gives an empty text.
    EXPECT_EQ(back.value(6), QString());
}

TEST(CheckDefLineTest, ReadersTrimAndToleratePartialLines)
{
    CheckDefLine d;
    d.state = CheckDefLine::Expanded;
    d.typ = QStringLiteral(" B");
    d.povinn = QStringLiteral("-7");
    d.planKod = QStringLiteral("PL2");
    const QString line = d.toLine();
    EXPECT_EQ(CheckDefColumns::State(line), u'+');
    EXPECT_EQ(CheckDefColumns::KindLetter(line), u'B');  // the first character of the trimmed TYP
    EXPECT_EQ(CheckDefColumns::Code(line), QStringLiteral("-7"));
    EXPECT_EQ(CheckDefColumns::PlanCode(line), QStringLiteral("PL2"));

    // An empty line and a line cut after the code read as empty fields, not as garbage.
    const CheckDefLine empty = CheckDefLine::fromLine(QString());
    // A blank state differs from the "-" that a default line writes, so an empty line does not
    // read back as a default one.
    EXPECT_EQ(empty.state, u' ');
    EXPECT_EQ(empty.kindLetter(), u' ');
    EXPECT_TRUE(empty.povinn.isEmpty());
    // Twelve characters end inside the code's columns 4 to 13. The short code still reads whole,
    // and the fields that start behind the cut are empty.
    const CheckDefLine cut = CheckDefLine::fromLine(line.left(12));
    EXPECT_EQ(cut.povinn, QStringLiteral("-7"));
    EXPECT_TRUE(cut.planKod.isEmpty());
    EXPECT_TRUE(cut.apozn.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Terms

TEST(CheckTermTest, ParsedTerms)
{
    struct Case {
        const char* term;
        const char* checked;
        bool pointsOnly;
        const char* yearText;
        char16_t semester;  // 0: none
        int year;           // TermYearNumber
        const char* oneYearBack;
    };
    // A "Z" after the year gives semester 1 and a bare year gives semester 2. "BODY" is taken off
    // and sets pointsOnly, so "3ZBODY" is checked as "3Z". Going back a year keeps the "Z" but
    // drops "BODY", and stops at year 1. Terms without a year, "0" among them, come back
    // unchanged.
    const Case cases[] = {
        {"3Z", "3Z", false, "3", u'1', 3, "2Z"},   {"3", "3", false, "3", u'2', 3, "2"},
        {"4BODY", "4", true, "4", u'2', 4, "3"},   {"3ZBODY", "3Z", true, "3", u'1', 3, "2Z"},
        {"ABS", "ABS", false, "", 0, 0, "ABS"},    {"SZA", "SZA", false, "", 0, 0, "SZA"},
        {"1", "1", false, "1", u'2', 1, "1"},      {"1Z", "1Z", false, "1", u'1', 1, "1Z"},
        {"11", "11", false, "11", u'2', 11, "10"}, {"11Z", "11Z", false, "11", u'1', 11, "10Z"},
        {"20", "20", false, "20", u'2', 20, "19"}, {"0", "0", false, "", 0, 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        const CheckTerm t = CheckTerm::Parse(QString::fromUtf8(c.term));
        EXPECT_EQ(t.term, QString::fromUtf8(c.checked));
        EXPECT_EQ(t.pointsOnly, c.pointsOnly);
        EXPECT_EQ(t.yearText, QString::fromUtf8(c.yearText));
        // The table's 0 has to become a null QChar, which is how a term without a semester is
        // reported.
        EXPECT_EQ(t.semester, c.semester ? QChar(c.semester) : QChar());
        EXPECT_EQ(t.year(), c.year);
        EXPECT_EQ(t.oneYearBack(), QString::fromUtf8(c.oneYearBack));
        // TermYearNumber gets the raw term, so it must see the year through a "BODY" ending by
        // itself.
        EXPECT_EQ(TermYearNumber(QString::fromUtf8(c.term)), c.year);
    }
}

TEST(CheckTermTest, YearTerms)
{
    struct Case {
        const char* term;
        int year;  // YearOfTerm, 0: none
        bool yearNumber;
    };
    // Years run from 1 to 20, so "21" and "0" give none. YearOfTerm accepts one character after
    // the number, even in "3X", but not "BODY", unlike TermYearNumber. IsYearNumberTerm wants the
    // bare number.
    const Case cases[] = {
        {"3", 3, true},     {"3Z", 3, false},  {"11", 11, true},    {"11Z", 11, false},
        {"20", 20, true},   {"21", 0, false},  {"0", 0, false},     {"ABS", 0, false},
        {"SZ", 0, false},   {"SZA", 0, false}, {"4BODY", 0, false}, {"", 0, false},
        {"20Z", 20, false}, {"3X", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        EXPECT_EQ(YearOfTerm(QString::fromUtf8(c.term)).value_or(0), c.year);
        EXPECT_EQ(IsYearNumberTerm(QString::fromUtf8(c.term)), c.yearNumber);
    }
}

TEST(YearSemesterLabelTest, TermOfAStudyPart)
{
    struct Case {
        bool previous;
        bool bySemester;
        int year;
        const char* code;
        const char* term;
        const char* label;
    };
    // By semester, the rows count from code 21: 21 is the first semester, "1Z", and 22 the second,
    // "1". Code 25 is the fifth, "3Z", and one semester back gives the fourth, "2". Stepping back
    // from the first year or semester gives no term, yet the label is still filled in.
    const Case cases[] = {
        {false, false, 3, "", "3", "ročník"},     {true, false, 3, "", "2", "ročník - 1"},
        {true, false, 1, "", "", "ročník - 1"},   {false, false, 0, "", "", "ročník"},
        {false, true, 0, "21", "1Z", "semestr"},  {false, true, 0, "22", "1", "semestr"},
        {false, true, 0, "25", "3Z", "semestr"},  {true, true, 0, "25", "2", "semestr - 1"},
        {false, true, 0, "41", "11Z", "semestr"}, {false, true, 0, "42", "11", "semestr"},
        {false, true, 0, "43", "", "semestr"},    {true, true, 0, "21", "", "semestr - 1"},
        {false, true, 0, "20", "", "semestr"},    {false, true, 0, "x", "", "semestr"},
    };
    for (const Case& c : cases) {
        // The previous flag is not in the trace, so the two rows with code 25 look alike in a
        // failure; the label tells them apart.
        SCOPED_TRACE(std::string(c.code) + " year " + std::to_string(c.year));
        const StudyPartTerm t = YearSemesterLabel(c.previous, c.bySemester, c.year, c.code);
        EXPECT_EQ(t.term, QString::fromUtf8(c.term));
        EXPECT_EQ(t.label, QString::fromUtf8(c.label));
    }
}

TEST(MaxLengthResultTest, EndAgainstTheClock)
{
    // The clock is passed in, so the one-second edge below does not depend on when the test runs.
    const QDateTime now(QDate(2024, 9, 30), QTime(12, 0));
    EXPECT_EQ(MaxLengthResult(now.addSecs(1), now).code(), u'S');
    EXPECT_EQ(MaxLengthResult(now, now).code(), u'N');  // ends now: no longer within it
    EXPECT_EQ(MaxLengthResult(now.addDays(-1), now).code(), u'N');
    EXPECT_EQ(MaxLengthResult(QDateTime(QDate(9999, 1, 1), QTime(0, 0)), now).code(), u'S');
}

}  // namespace
