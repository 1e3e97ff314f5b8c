// The shared text routines: filling and cutting, word access, Czech specifics, numbers and dates.

#include "foundation/util/_StrUtil.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// Restores the decimal separator a test changed.
class DecimalSeparatorGuard {
public:
    // The separator is shared by the whole process. Saving it here and restoring it in the
    // destructor keeps a changed value from leaking into other tests, even when a test returns
    // early.
    DecimalSeparatorGuard() : saved_(DecimalSeparator()) {}
    ~DecimalSeparatorGuard() { SetDecimalSeparator(saved_); }

private:
    QChar saved_;
};

}  // namespace

TEST(StrUtilWordChars, ExactlyTheNinetyNineCharacters)
{
    // The list is a zero-terminated UTF-16 array; fromUtf16 stops at the terminator, so the 99
    // does not include it.
    const QString chars = QString::fromUtf16(kWordChars);
    EXPECT_EQ(chars.size(), 99);
    for (QChar c : chars)
        EXPECT_TRUE(IsWordChar(c)) << QString(c).toStdString();
    // The lower-case ů is a word character, its capital is not; neither are blanks, punctuation,
    // other accented letters or the character of code 0.
    EXPECT_TRUE(IsWordChar(u'ů'));
    // Code 0 is tried because a search running over the terminator of the list could take it for a
    // member.
    for (QChar c : {QChar(u'Ů'), QChar(u' '), QChar(u'-'), QChar(u'.'), QChar(u'ł'), QChar(u'ß'),
                    QChar(u'"'), QChar(0)})
        EXPECT_FALSE(IsWordChar(c)) << int(c.unicode());
}

// Positions count from 1. CharAt answers a position outside the text with the character of code 0,
// so callers need no length check. CopyTail gives the whole text for position 0 and empty text
// past the end.
TEST(StrUtilAccess, CharAtAndCopyTail)
{
    const QString t = u"Žák"_s;
    EXPECT_EQ(CharAt(t, 1), QChar(u'Ž'));
    EXPECT_EQ(CharAt(t, 3), QChar(u'k'));
    EXPECT_EQ(CharAt(t, 0), QChar(0));
    EXPECT_EQ(CharAt(t, 4), QChar(0));
    EXPECT_EQ(CharAt(QString(), 1), QChar(0));
    EXPECT_EQ(CopyTail(t, 2), u"ák"_s);
    EXPECT_EQ(CopyTail(t, 0), t);
    EXPECT_EQ(CopyTail(t, 4), QString());
}

// PadRight gives exactly the width asked for, cutting if it must, while PadRightWith and PadLeft
// only ever lengthen. The number given to RepeatText is the length of the result, not a count of
// copies: "ab" to 5 is "ababa". FitToWidth replaces a text that is too long by stars, so a cut
// number cannot be mistaken for a real one; its flag decides whether a short text is padded on the
// left.
TEST(StrUtilFill, PaddingAndCutting)
{
    struct Case {
        QString got, want;
    } cases[] = {
        {PadRight(u"abc"_s, 2), u"ab"_s},    // cut
        {PadRight(u"ab"_s, 5), u"ab   "_s},  // padded
        {PadRight(u"čřž"_s, 3), u"čřž"_s},   // Czech letters count one each
        {PadRight(u"čřž"_s, 0), QString()},
        {PadRightWith(u"abc"_s, 2, u'.'), u"abc"_s},  // never cut
        {PadRightWith(u"ab"_s, 4, u'.'), u"ab.."_s},
        {PadLeft(u"7"_s, 3, u'0'), u"007"_s},
        {PadLeft(u"12345"_s, 3, u'0'), u"12345"_s},
        {RepeatText(u"-"_s, 4), u"----"_s},
        {RepeatText(u"ab"_s, 5), u"ababa"_s},
        {RepeatText(QString(), 5), QString()},
        {FitToWidth(u"12345"_s, 3, true), u"***"_s},
        {FitToWidth(u"12345"_s, 3, false), u"***"_s},
        {FitToWidth(u"12"_s, 4, true), u"  12"_s},
        {FitToWidth(u"12"_s, 4, false), u"12"_s},
        {FitToWidth(u"1234"_s, 4, true), u"1234"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

// Positions count from 1: x is 1, the dot 2, R 3, the underscore 6, the blank after "#2" 13 and
// the capital Ů 16. From 3 the identifier runs up to the blank, while the variant without
// underscores stops before 6. A position outside the text, or on a character that is no word
// character, gives empty text.
TEST(StrUtilAccess, IdentifierRuns)
{
    const QString t = u"x.Rok_ůčet#2 ; Ů"_s;
    EXPECT_EQ(IdentifierAt(3, t), u"Rok_ůčet#2"_s);
    EXPECT_EQ(WordAtNoUnderscore(3, t), u"Rok"_s);
    EXPECT_EQ(IdentifierAt(2, t), QString());   // "." is not a word character
    EXPECT_EQ(IdentifierAt(16, t), QString());  // capital Ů is not one either
    EXPECT_EQ(IdentifierAt(0, t), QString());
    EXPECT_EQ(IdentifierAt(99, t), QString());
    EXPECT_EQ(IdentifierAt(1, t), u"x"_s);
}

TEST(StrUtilAccess, IndentedLinesAndSmallHelpers)
{
    QStringList list;
    EXPECT_TRUE(AddIndentedLine(&list, 0, u"a"_s));
    EXPECT_TRUE(AddIndentedLine(&list, 2, u"b"_s));
    // A level is worth four blanks, so level 2 gives 8, but the indent is limited: level 40 would
    // need 160 and gets 59.
    EXPECT_TRUE(AddIndentedLine(&list, 40, u"c"_s));
    // Without a list the call still reports success and adds nothing, so the list below has three
    // lines.
    EXPECT_TRUE(AddIndentedLine(nullptr, 1, u"d"_s));
    // A wrong size ends the test here, before the indexing below could run past the end.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0], u"a"_s);
    EXPECT_EQ(list[1], u"        b"_s);
    EXPECT_EQ(list[2], QString(59, u' ') + u"c"_s);

    EXPECT_EQ(IfText(true, u"a"_s, u"b"_s), u"a"_s);
    EXPECT_EQ(IfText(false, u"a"_s, u"b"_s), u"b"_s);
    // "-" and "=1" both count as no grade, while empty text does not.
    EXPECT_TRUE(IsNoGrade(u"-"_s));
    EXPECT_TRUE(IsNoGrade(u"=1"_s));
    EXPECT_FALSE(IsNoGrade(u"1"_s));
    EXPECT_FALSE(IsNoGrade(QString()));
}

// The form follows the absolute value: 1 takes the first, 2 to 4 the second, and other numbers, 0
// included, the third. The last digit plays no part, so 21 takes the third form and not the first.
TEST(StrUtilCzech, PluralForms)
{
    const QString f1 = u"%d bod"_s, f2 = u"%d body"_s, f5 = u"%d bodů"_s;
    struct Case {
        int n;
        QString want;
    } cases[] = {
        {1, u"1 bod"_s},  {-1, u"-1 bod"_s},  {2, u"2 body"_s},
        {4, u"4 body"_s}, {-3, u"-3 body"_s}, {0, u"0 bodů"_s},
        {5, u"5 bodů"_s}, {12, u"12 bodů"_s}, {21, u"21 bodů"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CzechPlural(c.n, f1, f2, f5), c.want) << c.n;
    // Both %d receive the same number, and %% turns into a single percent sign.
    EXPECT_EQ(CzechPlural(3, u"x"_s, u"%d %% z %d"_s, u"y"_s), u"3 % z 3"_s);
}

// A match counts only when the characters next to it are not word characters, or the text begins
// or ends there. A rejected match does not end the search: in the first case the tail of X_WHERE
// is passed over and the later WHERE is found.
TEST(StrUtilSearch, FindWholeWord)
{
    struct Case {
        const char16_t* word;
        const char16_t* text;
        bool want;
    } cases[] = {
        {u"WHERE", u"SELECT X_WHERE FROM T WHERE A=1", true},  // tail of an identifier, then a word
        {u"WHERE", u"SELECT * FROM WHEREVER", false},          // only as the start of a longer word
        {u"WHERE", u"SELECT X_WHERE FROM T", false},
        {u"WHERE", u"WHERE", true},
        {u"WHERE", u"(WHERE)", true},
        {u"WHERE", u"ŮWHERE", true},   // Ů is not a word character
        {u"WHERE", u"řWHERE", false},  // ř is
        {u"WHERE", u"#WHERE", false},  // "#" is a word character
        {u"WHERE", u"where", false},   // case-sensitive
        {u"", u"anything", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindWholeWord(QString::fromUtf16(c.word), QString::fromUtf16(c.text)), c.want)
            << QString::fromUtf16(c.text).toStdString();

    // Long texts: the search goes on past many touching occurrences.
    QString longText;
    for (int i = 0; i < 5000; ++i)
        longText += u"XWHERE "_s;
    // All 5000 matches have an X right before them and are rejected, so the search has to reach
    // the end to answer false.
    EXPECT_FALSE(FindWholeWord(u"WHERE"_s, longText));
    // The one valid match stands after all the rejected ones.
    EXPECT_TRUE(FindWholeWord(u"WHERE"_s, longText + u" WHERE"_s));
}

// The word goes together with the blanks before it, in either case, and the result is trimmed.
// Only whole words count, so DESCR and DESC_X stay, and two in a row both go: "A DESC DESC"
// becomes "A".
TEST(StrUtilSearch, RemoveWordAndSortKeywords)
{
    EXPECT_EQ(RemoveWord(u"PNAZEV DESC, POVINN desc"_s, u"DESC"_s), u"PNAZEV, POVINN"_s);
    EXPECT_EQ(RemoveWord(u"  DESC A DESC  "_s, u"DESC"_s), u"DESC A"_s);  // the start stays
    EXPECT_EQ(RemoveWord(u"A DESCR, B DESC_X"_s, u"DESC"_s), u"A DESCR, B DESC_X"_s);
    EXPECT_EQ(RemoveWord(u"A DESC DESC"_s, u"desc"_s), u"A"_s);
    // Both sort keywords go, DESC as well as NULLS LAST, and the comma between the columns
    // remains.
    EXPECT_EQ(StripSortKeywords(u"SKR DESC NULLS LAST, SEM nulls last"_s), u"SKR, SEM"_s);

    QString longList;
    // Three thousand removals in one text check that the result stays right over a long column
    // list.
    for (int i = 0; i < 3000; ++i)
        longList += u"C"_s + QString::number(i) + u" DESC,"_s;
    const QString stripped = RemoveWord(longList, u"DESC"_s);
    EXPECT_FALSE(stripped.contains(u"DESC"_s));
    EXPECT_TRUE(stripped.startsWith(u"C0,C1,C2,"_s));
}

// The position of the hit comes back through the global FoundItemIndex, counted from 0, so it must
// be read before the next search overwrites it. Two items start with "22000" and the first, index
// 1, wins; a failed search sets -1.
TEST(StrUtilSearch, FindItemByPrefix)
{
    const QStringList list{u"11210 Fakulta"_s, u"22000 Jiná"_s, u"22000 Druhá"_s};
    EXPECT_TRUE(FindItemByPrefix(list, u"22000"_s));
    EXPECT_EQ(FoundItemIndex, 1);
    EXPECT_FALSE(FindItemByPrefix(list, u"9"_s));
    EXPECT_EQ(FoundItemIndex, -1);
    // A leftover value is planted to show that searching an empty list resets the index too.
    FoundItemIndex = 5;
    EXPECT_FALSE(FindItemByPrefix({}, u"1"_s));
    EXPECT_EQ(FoundItemIndex, -1);
}

// The first two digits are the year, the next two the month, which may be raised by 50, and then
// the day. In 0555150007 that is 05, 55 and 15, so 15 May; the length of the number and the
// current year then decide between 1905 and 2005.
TEST(StrUtilCzech, BirthNumbers)
{
    // The current date is passed in, so the expected centuries do not change with the day the test
    // runs.
    const QDate in2024(2024, 6, 1);
    struct Case {
        const char16_t* number;
        QDate today;
        QDate want;
    } cases[] = {
        {u"0555150007", in2024, QDate(2005, 5, 15)},  // month 55 is May; 10 digits, 05 <= 24
        {u"0555150007", QDate(2004, 6, 1), QDate(1905, 5, 15)},  // before 2005: the 1900s
        {u"551231123", in2024, QDate(1955, 12, 31)},             // 9 digits: always the 1900s
        {u"240101/1234", in2024, QDate(1924, 1, 1)},  // 11 characters with "/": the 1900s
        {u"2401011234", in2024, QDate(2024, 1, 1)},   // same two digits as the current year
        {u"2501011234", in2024, QDate(1925, 1, 1)},   // greater than the current year
        {u"12345", in2024, QDate()},                  // 5 characters or fewer
        {u"991340123", in2024, QDate()},              // month 13 does not convert
        {u"99023012", in2024, QDate()},               // 30 February does not convert
        {u"ab0101123", in2024, QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BirthNumberToDate(QString::fromUtf16(c.number), c.today), c.want)
            << QString::fromUtf16(c.number).toStdString();
    // This variant takes no current date; a nine-digit number belongs to the 1900s whatever the
    // day, so the result is stable.
    EXPECT_EQ(BirthNumberToDateText(u"551231123"_s), u"31.12.1955"_s);
    EXPECT_EQ(BirthNumberToDateText(u"1234"_s), QString());
}

// One character replaces one character, so a position found in the plain text also fits the
// original.
TEST(StrUtilCzech, RemoveDiacriticsKeepsLength)
{
    EXPECT_EQ(RemoveDiacritics(u"Příliš žluťoučký kůň úpěl ďábelské ódy ŮÝŇ"_s),
              u"Prilis zlutoucky kun upel dabelske ody UYN"_s);
    EXPECT_EQ(RemoveDiacritics(u"äöüÄÖÜ łŁøß"_s), u"aouAOU łŁøß"_s);  // no single mark: unchanged
    EXPECT_EQ(RemoveDiacritics(u"abc 123 -_"_s), u"abc 123 -_"_s);
    EXPECT_EQ(RemoveDiacritics(QString()), QString());
}

// The cases follow one rule. Empty text comes before any letter, and equal first letters in upper
// case give false. Otherwise both lose their marks and are compared with <, or with <= when the
// letter itself had a mark. So "Cop" comes before Č, since C <= C, but "Čáp" does not come before
// C, since C < C is false.
TEST(StrUtilCzech, LetterBefore)
{
    struct Case {
        const char16_t* text;
        char16_t letter;
        bool want;
    } cases[] = {
        {u"", u'A', true},     {u"abc", u'B', true},  // a < B in upper case
        {u"bcd", u'B', false},                        // equal
        {u"cde", u'B', false}, {u"Čáp", u'D', true},  // Č folds to C, C < D
        {u"Čáp", u'C', false},                        // C < C is false
        {u"Čáp", u'Č', false},                        // equal before folding
        {u"Cop", u'Č', true},                         // letter folds to C, and C <= C
        {u"Dům", u'Č', false}, {u"Šíp", u'Š', false}, {u"Řeka", u'Š', true},  // R <= S
    };
    for (const auto& c : cases)
        EXPECT_EQ(LetterBefore(QString::fromUtf16(c.text), QChar(c.letter)), c.want)
            << QString::fromUtf16(c.text).toStdString() << " / "
            << QString(QChar(c.letter)).toStdString();
}

TEST(StrUtilNumbers, TextToFloatUnderBothSeparators)
{
    DecimalSeparatorGuard guard;
    SetDecimalSeparator(u'.');
    // Only the first foreign separator is replaced. "1,5,6" becomes "1.5,6", which is still no
    // number, and so TextToFloat gives 0 for it below.
    EXPECT_EQ(NormalizeDecimalSeparator(u"1,5,6"_s), u"1.5,6"_s);
    EXPECT_DOUBLE_EQ(TextToFloat(u"2,75"_s), 2.75);
    EXPECT_DOUBLE_EQ(TextToFloat(u"2.75"_s), 2.75);
    EXPECT_DOUBLE_EQ(TextToFloat(QString()), 0);
    // Unreadable text gives 0 just as empty text does, so a caller cannot tell it from a real
    // zero.
    EXPECT_DOUBLE_EQ(TextToFloat(u"abc"_s), 0);
    EXPECT_DOUBLE_EQ(TextToFloat(u"1,5,6"_s), 0);  // not a group separator
    EXPECT_DOUBLE_EQ(TextToFloat(u"-3"_s), -3);

    // The same checks with the roles swapped: the comma is now the separator, and a dot in the
    // input must still be understood.
    SetDecimalSeparator(u',');
    EXPECT_EQ(NormalizeDecimalSeparator(u"1.5.6"_s), u"1,5.6"_s);
    EXPECT_DOUBLE_EQ(TextToFloat(u"2.75"_s), 2.75);
    EXPECT_DOUBLE_EQ(TextToFloat(u"2,75"_s), 2.75);
    EXPECT_DOUBLE_EQ(TextToFloat(u"1.5.6"_s), 0);
}

// Empty text gives the zero date, and text that cannot be read an invalid one. The time may stop
// after the hour or the minutes, the rest being 0. Unreadable seconds also count as 0, but a wrong
// hour, such as "ab" or 25, spoils the whole value.
TEST(StrUtilDates, ParseDateTime)
{
    struct Case {
        const char16_t* text;
        QDateTime want;
    } cases[] = {
        {u"", ZeroDateTime()},
        {u"1.2.2024", QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
        {u"01.02.2024 13", QDateTime(QDate(2024, 2, 1), QTime(13, 0))},
        {u"1.2.2024 13:45", QDateTime(QDate(2024, 2, 1), QTime(13, 45, 0))},
        {u"1.2.2024 13:45:30", QDateTime(QDate(2024, 2, 1), QTime(13, 45, 30))},
        {u"1.2.2024 13:45:xx", QDateTime(QDate(2024, 2, 1), QTime(13, 45, 0))},  // second 0
        {u"1.2024", QDateTime()},                                                // one dot
        {u"x.2.2024", QDateTime()},
        {u"30.2.2024", QDateTime()},
        {u"1.2.2024 ab:10", QDateTime()},
        {u"1.2.2024 25:00", QDateTime()},
    };
    for (const auto& c : cases) {
        const QDateTime got = ParseDateTime(QString::fromUtf16(c.text));
        EXPECT_EQ(got.isValid(), c.want.isValid()) << QString::fromUtf16(c.text).toStdString();
        // For an invalid expectation the validity check above is the whole test; values are
        // compared only where there is one.
        if (c.want.isValid()) {
            EXPECT_EQ(got, c.want) << QString::fromUtf16(c.text).toStdString();
        }
    }
    // The zero date and a null QDateTime are different things: the first means nothing was
    // entered, the second that the text could not be read.
    EXPECT_TRUE(IsZeroDateTime(ParseDateTime(QString())));
    EXPECT_FALSE(IsZeroDateTime(QDateTime()));
}

// The login is trimmed and put in upper case, and the part after "/" is looked up as a domain
// whose prefix then goes in front: "novak/fakulta" finds FAKULTA with "F_" and gives F_NOVAK. Keys
// of the table are therefore in upper case.
TEST(StrUtilLogin, LoginToDbUser)
{
    LoginDomainTable().insert(u"FAKULTA"_s, u"F_"_s);
    EXPECT_EQ(LoginToDbUser(u" novak "_s), u"NOVAK"_s);
    EXPECT_EQ(LoginToDbUser(u"novak/fakulta"_s), u"F_NOVAK"_s);
    EXPECT_EQ(LoginToDbUser(u"novak/jinde"_s), u"NOVAK/JINDE"_s);  // unknown domain keeps "/"
    // The table is shared by the process, so it is emptied for later tests; the same login now has
    // an unknown domain and keeps its "/".
    LoginDomainTable().clear();
    EXPECT_EQ(LoginToDbUser(u"novak/fakulta"_s), u"NOVAK/FAKULTA"_s);
}

// The arguments are the screen width, the minimum and the width of the columns. The columns plus
// 75 are limited to 90 % of the screen, and the minimum applies when that is less: 2000 + 75 is
// cut to 900, and 400 + 75 is raised to 600.
TEST(StrUtilForms, FittedFormWidth)
{
    EXPECT_EQ(FittedFormWidth(1000, 300, 400), 475);   // 75 + columns
    EXPECT_EQ(FittedFormWidth(1000, 600, 400), 600);   // the minimum
    EXPECT_EQ(FittedFormWidth(1000, 300, 2000), 900);  // 90 % of the screen
    EXPECT_EQ(FittedFormWidth(1001, 300, 2000), 901);  // 900.9 counts as 901
}
