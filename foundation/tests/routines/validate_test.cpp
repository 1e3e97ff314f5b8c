// The parts of the database checks that need no database: the option letters of the named patterns,
// matching with them, and the forms of the group codes.

#include "foundation/routines/_Validate.h"

#include <gtest/gtest.h>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

using RO = QRegularExpression;

TEST(RegexpOptions, EachLetterMapsToItsOption)
{
    const struct {
        QString letters;
        QRegularExpression::PatternOptions options;
    } cases[] = {
        {u""_s, RO::NoPatternOption},
        {u"i"_s, RO::CaseInsensitiveOption},
        {u"c"_s, RO::NoPatternOption},
        {u"ic"_s, RO::NoPatternOption},  // "c" wins over "i", in either order
        {u"ci"_s, RO::NoPatternOption},
        {u"m"_s, RO::MultilineOption},
        {u"n"_s, RO::DotMatchesEverythingOption},
        {u"imn"_s,
         RO::CaseInsensitiveOption | RO::MultilineOption | RO::DotMatchesEverythingOption},
        {u"cmn"_s, RO::MultilineOption | RO::DotMatchesEverythingOption},
        {u"x"_s, RO::NoPatternOption},  // letters without a meaning here are ignored
        {u"I"_s, RO::NoPatternOption},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RegexpOptions(c.letters), c.options) << c.letters.toStdString();
}

TEST(RegexpMatches, OptionsChangeWhatMatches)
{
    const struct {
        const char* pattern;
        const char* letters;
        QString value;
        bool match;
    } cases[] = {
        {"^abc$", "", u"ABC"_s, false},
        {"^abc$", "i", u"ABC"_s, true},
        {"^abc$", "ic", u"ABC"_s, false},
        {"^b$", "", u"a\nb\nc"_s, false},
        {"^b$", "m", u"a\nb\nc"_s, true},
        {"a.c", "", u"a\nc"_s, false},
        {"a.c", "n", u"a\nc"_s, true},
        // Not anchored beyond the pattern's own anchors.
        {"[0-9]{3}", "", u"PSČ 60200"_s, true},
        {"^[0-9]{3}$", "", u"60200"_s, false},
    };
    for (const auto& c : cases) {
        const std::optional<bool> m =
            RegexpMatches(QString::fromUtf8(c.pattern), QString::fromUtf8(c.letters), c.value);
        ASSERT_TRUE(m.has_value()) << c.pattern;
        EXPECT_EQ(*m, c.match) << c.pattern << " /" << c.letters << " " << c.value.toStdString();
    }
}

TEST(RegexpMatches, ClassEscapesAreAsciiUnlessThePatternAsksForUnicode)
{
    // Arabic-Indic three, full-width five, a no-break space, Czech letters.
    const struct {
        const char* pattern;
        QString value;
        bool match;
    } cases[] = {
        {"^\\d+$", u"123"_s, true},
        {"^\\d+$", u"1\u06632"_s, false},
        {"^\\d+$", u"\uFF15"_s, false},
        {"^\\w+$", u"abc_9"_s, true},
        {"^\\w+$", u"žluťoučký"_s, false},
        {"^a\\sb$", u"a b"_s, true},
        {"^a\\sb$", u"a\u00A0b"_s, false},
        {"^\\p{L}+$", u"žluťoučký"_s, true},  // Unicode properties when the pattern names them
        {"(*UCP)^\\d+$", u"1\u06632"_s, true},
        {"^.$", u"ř"_s, true},  // one character, not one code unit or byte
        {"^.$", u"\U0001F600"_s, true},
    };
    for (const auto& c : cases) {
        const std::optional<bool> m =
            RegexpMatches(QString::fromUtf8(c.pattern), QString(), c.value);
        ASSERT_TRUE(m.has_value()) << c.pattern;
        EXPECT_EQ(*m, c.match) << c.pattern << " " << c.value.toStdString();
    }
}

TEST(RegexpMatches, APatternThatDoesNotCompileGivesNoAnswerAndItsReason)
{
    QString error;
    EXPECT_EQ(RegexpMatches(u"^(abc$"_s, QString(), u"abc"_s, &error), std::nullopt);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(RegexpMatches(u"[z-a]"_s, QString(), u"a"_s), std::nullopt);
}

TEST(GroupCodeNumber, OnlyThePrefixAndAsciiDigitsMakeAGroupCode)
{
    const struct {
        QString code;
        QString prefix;
        std::optional<qint64> number;
    } cases[] = {
        {u"15"_s, u""_s, 15},
        {u"007"_s, u""_s, 7},
        {u"-15"_s, u"-"_s, 15},
        {u"=15"_s, u"="_s, 15},
        {u"2147483647"_s, u""_s, 2147483647},
        {u"2147483648"_s, u""_s, std::nullopt},  // no id is that large
        {u"99999999999999999999999"_s, u""_s, std::nullopt},
        {u""_s, u""_s, std::nullopt},
        {u"-"_s, u"-"_s, std::nullopt},
        {u"="_s, u"="_s, std::nullopt},
        {u"-15"_s, u""_s, std::nullopt},  // a state-exam code is no plan group
        {u"15"_s, u"-"_s, std::nullopt},
        {u"=15"_s, u"-"_s, std::nullopt},
        {u"--15"_s, u"-"_s, std::nullopt},
        {u"15 "_s, u""_s, std::nullopt},
        {u" 15"_s, u""_s, std::nullopt},
        {u"15\n"_s, u""_s, std::nullopt},      // a line end is not a digit
        {u"1\u06635"_s, u""_s, std::nullopt},  // nor is a digit of another script
        {u"+15"_s, u""_s, std::nullopt},
        {u"15 or 1=1"_s, u""_s, std::nullopt},
        {u"BI001"_s, u""_s, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupCodeNumber(c.code, c.prefix), c.number)
            << '"' << c.code.toStdString() << '"';
}

}  // namespace
