/*
 * Checks the star-list and field routines, the trimming and small choice helpers, and TText, which
 * edits fields inside a text and loads lines from a file. Most tests feed literal input to a
 * function and compare the result; the larger ones loop over a table of cases and print the input
 * that failed. The routines differ in how they number fields and treat a number out of range, and
 * the cases fix those differences. Only the last test touches the disk, in a temporary folder that
 * is removed with its object.
 */
#include "foundation/util/_PROC_text.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace lumo {
namespace {

// The results match a search for the item with a star on both sides: "*1114*" does not occur in
// "*11140*11150*", while an empty item means "**", which does occur in "*a**b*".
TEST(StarList, Membership)
{
    const struct {
        QString item, list;
        bool in;
    } cases[] = {
        {u"11140"_s, u"*11140*11150*"_s, true},
        {u"11150"_s, u"*11140*11150*"_s, true},
        {u"1114"_s, u"*11140*11150*"_s, false},  // a prefix of an item is no item
        {u"140"_s, u"*11140*11150*"_s, false},   // nor its tail
        {u"11160"_s, u"*11140*11150*"_s, false},
        {u"11140"_s, u"11140*11150"_s, false},  // a list without its outer stars
        {u""_s, u"*a**b*"_s, true},             // an empty item between two stars
        {u"a"_s, u""_s, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InStarList(c.item, c.list), c.in)
            << c.item.toStdString() << " in " << c.list.toStdString();
        // The twin has to agree with InStarList on the same cases.
        EXPECT_EQ(InStarListTwin(c.item, c.list), c.in);
    }
}

// Normalizing lowers the case, puts one star at both ends and cuts an item at two backslashes in a
// row. The literals double their backslashes, so four in the source are two in the text: the item
// made of abc, two backslashes and "x y" becomes "abc". Empty text and a lone star both give "**".
TEST(StarList, Normalize)
{
    const struct {
        QString text, expected;
    } cases[] = {
        {u"*ABC*Def*"_s, u"*abc*def*"_s},
        {u"ABC*DEF"_s, u"*abc*def*"_s},                     // the outer stars are added
        {u"*abc\\\\x y*DEF*gh\\\\*"_s, u"*abc*def*gh*"_s},  // cut before the two backslashes
        {u"*a\\b*"_s, u"*a\\b*"_s},                         // one backslash is kept
        {u""_s, u"**"_s},
        {u"*"_s, u"**"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeStarList(c.text), c.expected) << c.text.toStdString();
}

// Fields are counted from 1 and a number out of range is moved to the nearest field: 0 gives "a"
// and 4 gives "ccc" in "a~bb~ccc". An empty field between two separators still counts, so field 2
// of "a~~c" is empty.
TEST(Fields, SplitField)
{
    const struct {
        QString text;
        int n;
        QString expected;
    } cases[] = {
        {u"a~bb~ccc"_s, 1, u"a"_s},    {u"a~bb~ccc"_s, 2, u"bb"_s}, {u"a~bb~ccc"_s, 3, u"ccc"_s},
        {u"a~bb~ccc"_s, 4, u"ccc"_s},   // beyond the last field: the last one
        {u"a~bb~ccc~"_s, 9, u"ccc"_s},  // a closing separator adds no empty field
        {u"a~bb~ccc"_s, 0, u"a"_s},     // below 1: the first
        {u"a~~c"_s, 2, u""_s},         {u"abc"_s, 2, u"abc"_s},     {u""_s, 1, u""_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitField(c.text, c.n, u'~'), c.expected) << c.text.toStdString() << " " << c.n;
}

// Parts are counted from 0 here, and a number past the end gives empty text, where SplitField
// would give the last field.
TEST(Fields, NthAtPart)
{
    const QString text = u"jan@novak@example"_s;
    EXPECT_EQ(NthAtPart(text, 0), u"jan"_s);
    EXPECT_EQ(NthAtPart(text, 1), u"novak"_s);
    EXPECT_EQ(NthAtPart(text, 2), u"example"_s);
    EXPECT_EQ(NthAtPart(text, 3), u""_s);
    EXPECT_EQ(NthAtPart(u"none"_s, 0), u"none"_s);
    // The part after a closing "@" is empty, so the result looks the same as for a part that does
    // not exist.
    EXPECT_EQ(NthAtPart(u"a@"_s, 1), u""_s);
}

TEST(Fields, NthPartWithALongerSeparator)
{
    EXPECT_EQ(NthPart(u"a::b::c"_s, u"::"_s, 1), u"b"_s);
    EXPECT_EQ(NthPart(u"a::b::c"_s, u"::"_s, 2), u"c"_s);
    EXPECT_EQ(NthPart(u"a::b::c"_s, u"::"_s, 3), u""_s);
    // An empty separator yields empty text even for part 0, not the whole text.
    EXPECT_EQ(NthPart(u"a::b"_s, u""_s, 0), u""_s);
}

// The result is the number of fields: the separators, plus one when the text does not end with
// one. "a,b,c" has two commas and gives 3, "a,b,c," has three and also gives 3; empty text has no
// fields.
TEST(Fields, CountChar)
{
    EXPECT_EQ(CountChar(u"a,b,c"_s, u','), 3);  // the missing closing "," is counted
    EXPECT_EQ(CountChar(u"a,b,c,"_s, u','), 3);
    EXPECT_EQ(CountChar(u"abc"_s, u','), 1);
    EXPECT_EQ(CountChar(u","_s, u','), 1);
    EXPECT_EQ(CountChar(u""_s, u','), 0);
}

TEST(Trimming, Dashes)
{
    // Only the runs at the two ends go; the double dash inside stays.
    EXPECT_EQ(TrimDashes(u"--a-b--c---"_s), u"a-b--c"_s);
    EXPECT_EQ(TrimDashes(u"a-b"_s), u"a-b"_s);
    EXPECT_EQ(TrimDashes(u"-----"_s), u""_s);
    EXPECT_EQ(TrimDashes(u""_s), u""_s);
    EXPECT_EQ(TrimDashes(u" -a- "_s), u" -a- "_s);  // only dashes at the very ends
}

TEST(Trimming, Blanks)
{
    EXPECT_EQ(RemoveBlanks(u" a b  c "_s), u"abc"_s);
    EXPECT_EQ(RemoveBlanks(u"a\tb"_s), u"a\tb"_s);  // a blank is the space character
}

TEST(SmallChoices, IfIntMaxIntMin)
{
    EXPECT_EQ(IfTextTwin(true, u"a"_s, u"b"_s), u"a"_s);
    EXPECT_EQ(IfTextTwin(false, u"a"_s, u"b"_s), u"b"_s);
    EXPECT_EQ(IntMax(-3, 2), 2);
    EXPECT_EQ(IntMin(-3, 2), -3);
}

// Year, month and day come as separate texts, with or without leading zeros. 29 February passes
// for 2024, a leap year, and fails for 2025; signs, letters and empty parts are refused.
TEST(SmallChoices, TryYmdDate)
{
    EXPECT_TRUE(TryYmdDate(u"2024"_s, u"2"_s, u"29"_s));
    EXPECT_TRUE(TryYmdDate(u"2025"_s, u"03"_s, u"09"_s));
    EXPECT_FALSE(TryYmdDate(u"2025"_s, u"2"_s, u"29"_s));
    EXPECT_FALSE(TryYmdDate(u"2025"_s, u"13"_s, u"1"_s));
    EXPECT_FALSE(TryYmdDate(u"2025"_s, u"0"_s, u"1"_s));
    EXPECT_FALSE(TryYmdDate(u"0"_s, u"1"_s, u"1"_s));
    EXPECT_FALSE(TryYmdDate(u"20x5"_s, u"1"_s, u"1"_s));
    EXPECT_FALSE(TryYmdDate(u"2025"_s, u"-1"_s, u"1"_s));
    EXPECT_FALSE(TryYmdDate(u""_s, u"1"_s, u"1"_s));
}

TEST(SmallChoices, MarkedSection)
{
    // Starting from -1 shows that the call really writes its results, since 0 is what it reports
    // for "not found".
    int start = -1, end = -1;
    // Positions count from 1: a is 1, b is 2, the first "$" is 3, "red" takes 4 to 6 and the
    // second "$" is 7.
    MarkedSection(u"$"_s, u"ab$red$ rest"_s, start, end);
    EXPECT_EQ(start, 4);  // right after the first "$" (1-based)
    EXPECT_EQ(end, 7);    // the second "$"
    // With no closing marker the start is still reported and only the end is 0, so a caller has to
    // check both.
    MarkedSection(u"$"_s, u"ab$red only"_s, start, end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 0);
    MarkedSection(u"$"_s, u"a$b$c"_s, start, end);  // the marker is not at the third position
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    start = end = -1;
    MarkedSection(u""_s, u"ab$c$"_s, start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    MarkedSection(u"$"_s, u""_s, start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
}

// Letters are matched case-sensitively, and 0 stands for a character without an icon: "A" gives 8
// but "a" gives 0.
TEST(SmallChoices, IconImageIndex)
{
    EXPECT_EQ(IconImageIndex(u'1'), 7);
    EXPECT_EQ(IconImageIndex(u'A'), 8);
    EXPECT_EQ(IconImageIndex(u'I'), 5);
    EXPECT_EQ(IconImageIndex(u'D'), 6);
    EXPECT_EQ(IconImageIndex(u'a'), 0);
    EXPECT_EQ(IconImageIndex(u'X'), 0);
}

// Fields are counted from 1. Unlike reading, replacing does not fall back to the nearest field:
// for a number out of range the text comes back unchanged.
TEST(TextTable, SetTextReplacesOneField)
{
    const TText text(nullptr, QString());
    EXPECT_EQ(text.SetText(u"a*b*c"_s, u"X"_s, 2, u"*"_s), u"a*X*c"_s);
    EXPECT_EQ(text.SetText(u"a*b*c*"_s, u"X"_s, 3, u"*"_s), u"a*b*X*"_s);  // ending kept
    EXPECT_EQ(text.SetText(u"a*b"_s, u"X"_s, 1, u"*"_s), u"X*b"_s);
    EXPECT_EQ(text.SetText(u"a*b"_s, u"X"_s, 3, u"*"_s), u"a*b"_s);  // no third field
    // The closing separator does not open a third field, so there is nothing to replace.
    EXPECT_EQ(text.SetText(u"a*b*"_s, u"X"_s, 3, u"*"_s), u"a*b*"_s);
    EXPECT_EQ(text.SetText(u""_s, u"X"_s, 1, u"*"_s), u""_s);
    EXPECT_EQ(text.SetText(u"a*b"_s, u"X"_s, 0, u"*"_s), u"a*b"_s);
    EXPECT_EQ(text.SetText(u"a~~b~~c"_s, u"X"_s, 2, u"~~"_s), u"a~~X~~c"_s);
}

TEST(TextTable, GetTextWithALongerSeparator)
{
    const TText text(nullptr, QString());
    EXPECT_EQ(text.GetText(u"a~~b~~c"_s, 2, u"~~"_s), u"b"_s);
    // Reading past the end gives the last field, and the closing "~~" adds no empty one, so field
    // 5 of three is "c".
    EXPECT_EQ(text.GetText(u"a~~b~~c~~"_s, 5, u"~~"_s), u"c"_s);
}

TEST(TextTable, LoadsAFileAndReportsAMissingOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"lines.txt"_s);
    {
        // The file object lives in its own block, so it is closed and its buffer written out
        // before TText reads the path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(u"první\r\ndruhý\r\n"_s.toUtf8());
    }
    TText text(nullptr, path);
    EXPECT_FALSE(text.IsEmpty());
    // The lines come back without their CR LF, the accents survive the UTF-8 round trip, and the
    // final line end adds no empty third line.
    EXPECT_EQ(text.Lines(), (QStringList{u"první"_s, u"druhý"_s}));

    EXPECT_FALSE(text.LoadText(dir.filePath(u"missing.txt"_s)));
    EXPECT_EQ(text.Lines().size(), 2);  // a file that is not there leaves the lines
    const TText missing(nullptr, dir.filePath(u"missing.txt"_s));
    EXPECT_TRUE(missing.IsEmpty());
    EXPECT_TRUE(missing.Lines().isEmpty());
}

}  // namespace
}  // namespace lumo
