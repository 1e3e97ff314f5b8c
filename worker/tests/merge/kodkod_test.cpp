// The rules of the code replacement and the merge jobs that need no database: the reference lines
// and their columns, the code-list rules of OBOR/STUPR, the progress bar, the names that may reach
// a statement, and the job note.

#include "worker/merge/_MergeJobs.h"
#include "worker/merge/_eKodKod.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace lumo;
using namespace Qt::StringLiterals;

// Pins the two fixed-width layouts that other helpers cut apart by position. The display line is 6
// characters for a count, 40 for the table and 40 for the column; the work line is 50 for the
// table, 50 for the column and then the key flag.
TEST(ReferenceLines, TheColumnsOfTheDisplayAndTheWorkLine)
{
    const QString display = ReferenceDisplayLine(u"MJ_ADRESA"_s, u"KRAJ"_s);
    // 6 + 40 + 40 = 86: the column is padded to its full width as well.
    ASSERT_EQ(display.size(), 86);
    EXPECT_EQ(display.left(6), u"      "_s);
    EXPECT_EQ(display.mid(6, 40), u"MJ_ADRESA"_s.leftJustified(40));
    EXPECT_EQ(display.mid(46, 40), u"KRAJ"_s.leftJustified(40));
    EXPECT_EQ(DisplayLineTable(display), u"MJ_ADRESA"_s);

    const QString work = ReferenceWorkLine(u"MJ_ADRESA"_s, u"KRAJ"_s, u"t"_s);
    // 50 + 50 + 1: the key flag sits at index 100, directly behind the padded column.
    ASSERT_EQ(work.size(), 101);
    EXPECT_EQ(work.mid(0, 50), u"MJ_ADRESA"_s.leftJustified(50));
    EXPECT_EQ(work.mid(50, 50), u"KRAJ"_s.leftJustified(50));
    EXPECT_EQ(WorkLineTable(work), u"MJ_ADRESA"_s);
    EXPECT_EQ(WorkLineColumn(work), u"KRAJ"_s);
    EXPECT_EQ(WorkLineKeyFlag(work), u"t"_s);
    // A line without a key flag ends after the column.
    const QString plain = ReferenceWorkLine(u"CZV_ATRIB/MJ_KRAJ.KOD"_s, u"KRAJ_SIDLA"_s, {});
    EXPECT_EQ(plain.size(), 100);
    EXPECT_EQ(WorkLineKeyFlag(plain), QString());
    EXPECT_EQ(WorkLineTable(plain), u"CZV_ATRIB/MJ_KRAJ.KOD"_s);
}

TEST(ReferenceLines, CountsAreWrittenRightAlignedAndFailuresMarked)
{
    const QString line = ReferenceDisplayLine(u"MJ_ADRESA"_s, u"KRAJ"_s);
    // The count is right-aligned in five characters and followed by one blank, so 12345 fills the
    // field. Zero is shown as blanks, and a failure overrides the number, whether it is 0 or 3.
    const struct {
        qint64 count;
        bool failed;
        const char* columns;
    } cases[] = {
        {0, false, "      "}, {7, false, "    7 "}, {12345, false, "12345 "},
        {3, true, "????? "},  {0, true, "????? "},
    };
    for (const auto& c : cases) {
        const QString counted = WithCount(line, c.count, c.failed);
        EXPECT_EQ(counted.left(6), QString::fromLatin1(c.columns)) << c.count << " " << c.failed;
        EXPECT_EQ(counted.mid(6), line.mid(6)) << "the rest of the line stays";
        EXPECT_EQ(IsCountFailed(counted), c.failed);
    }
    // A failed line counted again later loses its mark.
    EXPECT_FALSE(IsCountFailed(WithCount(WithCount(line, 0, true), 2, false)));

    // Two of the three MJ_ADRESA lines failed and one was counted with 4, yet the table is named
    // once, in the order of its first failed line.
    const QStringList lines{WithCount(line, 0, true), WithCount(line, 4, false),
                            WithCount(ReferenceDisplayLine(u"MJ_CLEN"_s, u"KRAJ"_s), 0, true),
                            WithCount(ReferenceDisplayLine(u"MJ_ADRESA"_s, u"KRAJ2"_s), 0, true)};
    EXPECT_EQ(FailedCountTables(lines), (QStringList{u"MJ_ADRESA"_s, u"MJ_CLEN"_s}));
}

// A catalogue flag T wins over the second argument. Otherwise a true second argument yields a
// lower-case t, and with false the catalogue value comes back unchanged, even when it is empty.
TEST(ReferenceLines, KeyFlagOfACatalogueRow)
{
    EXPECT_EQ(KeyFlagOf(u"T"_s, false), u"T"_s);
    EXPECT_EQ(KeyFlagOf(u"T"_s, true), u"T"_s);
    EXPECT_EQ(KeyFlagOf(u"N"_s, true), u"t"_s);
    EXPECT_EQ(KeyFlagOf(QString(), true), u"t"_s);
    EXPECT_EQ(KeyFlagOf(u"N"_s, false), u"N"_s);
    EXPECT_EQ(KeyFlagOf(QString(), false), QString());
}

// The first character is dropped when the table is exactly OBOR and the column begins with STUPR.
// OBORY and SSTUPR come close and keep the whole code, while a code of one character becomes
// empty.
TEST(CodeListRules, StuprColumnsOfOborHoldTheCodeWithoutItsFirstCharacter)
{
    EXPECT_EQ(CodeForColumn(u"OBOR"_s, u"STUPR"_s, u"B12"_s), u"12"_s);
    EXPECT_EQ(CodeForColumn(u"OBOR"_s, u"STUPR2"_s, u"B12"_s), u"12"_s);
    EXPECT_EQ(CodeForColumn(u"OBOR"_s, u"KOD"_s, u"B12"_s), u"B12"_s);
    EXPECT_EQ(CodeForColumn(u"OBORY"_s, u"STUPR"_s, u"B12"_s), u"B12"_s);
    EXPECT_EQ(CodeForColumn(u"STUDIUM"_s, u"SSTUPR"_s, u"B12"_s), u"B12"_s);
    EXPECT_EQ(CodeForColumn(u"OBOR"_s, u"STUPR"_s, u"B"_s), QString());
}

TEST(CodeListRules, TheStuprReferencesTakeTheirSortedPlace)
{
    // Flattens a row to Table.Column:kontrola, so that one list comparison checks order,
    // duplicates and flag together.
    const auto names = [](const std::vector<ReferenceRow>& rows) {
        QStringList out;
        for (const ReferenceRow& r : rows)
            out << r.table + u'.' + r.column + u':' + r.kontrola;
        return out;
    };
    // Two rows are added even to an empty list. They are sorted by table and then by column: after
    // OBOR.KOD, before OBOR.ZZZ, and at the end when no later table follows.
    const struct {
        std::vector<ReferenceRow> rows;
        QStringList expected;
    } cases[] = {
        {{}, {u"OBOR.STUPR:T"_s, u"OBOR.STUPR2:T"_s}},
        {{{u"AAA"_s, u"X"_s, u"N"_s, {}}, {u"STUDIUM"_s, u"SSTUPR"_s, u"T"_s, {}}},
         {u"AAA.X:N"_s, u"OBOR.STUPR:T"_s, u"OBOR.STUPR2:T"_s, u"STUDIUM.SSTUPR:T"_s}},
        {{{u"OBOR"_s, u"KOD"_s, u"T"_s, {}}, {u"OBOR"_s, u"ZZZ"_s, u"T"_s, {}}},
         {u"OBOR.KOD:T"_s, u"OBOR.STUPR:T"_s, u"OBOR.STUPR2:T"_s, u"OBOR.ZZZ:T"_s}},
        {{{u"AAA"_s, u"X"_s, u"N"_s, {}}}, {u"AAA.X:N"_s, u"OBOR.STUPR:T"_s, u"OBOR.STUPR2:T"_s}},
        // The catalogue names one of them already (as auxiliary): not twice, and important.
        {{{u"OBOR"_s, u"STUPR"_s, u"N"_s, {}}, {u"PLANY"_s, u"X"_s, u"T"_s, {}}},
         {u"OBOR.STUPR:T"_s, u"OBOR.STUPR2:T"_s, u"PLANY.X:T"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(WithStuprReferences(c.rows)), c.expected);
}

// The list's own name comes first, in upper case, followed by the other names the same codes are
// referred to by. UCIT and ZAM name each other, so a reference to either list is found from both.
TEST(CodeListRules, TheNamesThatReferToAList)
{
    EXPECT_EQ(ReferenceTargets(u"mj_kraj"_s, u"kod"_s), QStringList{u"MJ_KRAJ.KOD"_s});
    EXPECT_EQ(ReferenceTargets(u"UCIT"_s, u"KOD"_s),
              (QStringList{u"UCIT.KOD"_s, u"ZAM.KOD"_s, u"UCITNUM.UKOD"_s}));
    EXPECT_EQ(ReferenceTargets(u"ZAM"_s, u"KOD"_s),
              (QStringList{u"ZAM.KOD"_s, u"UCIT.KOD"_s, u"UCITNUM.UKOD"_s}));
    EXPECT_EQ(ReferenceTargets(u"RN_MISTNOST"_s, u"KOD"_s),
              (QStringList{u"RN_MISTNOST.KOD"_s, u"MISTN.KOD"_s}));
    EXPECT_EQ(ReferenceTargets(u"OSOBAUZIV"_s, u"OIDENT"_s), QStringList{u"OSOBAUZIV.OIDENT"_s});
}

// With multi 0 the percentage is i of n. Values 1 to 3 each cover about a third of the bar, so 1
// of 2 in the third part gives 83. A finished second part stands at 66, although 2 of 3 in a
// single action rounds to 67. An n of 0 gives 0 instead of a division by zero.
TEST(ReplaceProgress, SingleAndCombinedActions)
{
    const struct {
        int multi, i, n, percent;
    } cases[] = {
        {0, 0, 4, 0},   {0, 1, 4, 25}, {0, 4, 4, 100},
        {0, 1, 3, 33},  {0, 2, 3, 67}, {0, 1, 8, 12},  // 12.5 rounds half to even
        {0, 3, 8, 38},                                 // 37.5 as well
        {1, 3, 3, 33},  {2, 0, 3, 33}, {2, 3, 3, 66},
        {3, 3, 3, 100}, {3, 1, 2, 83}, {0, 1, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceProgressPercent(c.multi, c.i, c.n), c.percent)
            << c.multi << " " << c.i << "/" << c.n;
}

// A plain identifier starts with A to Z and goes on with upper-case letters, digits or
// underscores. The trailing newline is a case of its own because a regular expression ending in $
// would accept it.
TEST(Names, OnlyPlainIdentifiersReachAStatement)
{
    for (const QString& good : {u"MJ_KRAJ"_s, u"X"_s, u"TAB2"_s})
        EXPECT_TRUE(IsPlainIdentifier(good)) << good.toStdString();
    for (const QString& bad : {QString(), u"mj_kraj"_s, u"2TAB"_s, u"_X"_s, u"A B"_s, u"A;DROP"_s,
                               u"A.B"_s, u"A\"B"_s, u"A\n"_s, u"ČÍSLO"_s})
        EXPECT_FALSE(IsPlainIdentifier(bad)) << bad.toStdString();

    // List names are looser in one point: they may start with a digit, as 2025_X does. Lower case,
    // blanks, semicolons, dots and a trailing newline are still refused.
    EXPECT_TRUE(IsCodeJobListName(u"MJ_KRAJ"_s));
    EXPECT_TRUE(IsCodeJobListName(u"2025_X"_s));
    for (const QString& bad :
         {QString(), u"mj_kraj"_s, u"MJ KRAJ"_s, u"MJ_KRAJ;"_s, u"MJ_KRAJ\n"_s, u"STUDIUM.X"_s})
        EXPECT_FALSE(IsCodeJobListName(bad)) << bad.toStdString();
}

// The limit is counted in UTF-16 units, and a text that fits exactly, such as the four units with
// the line break inside, stays whole.
TEST(MergeNotes, CutToTheColumnWithoutHalfACharacter)
{
    EXPECT_EQ(NoteForColumn(u"krátká"_s, 4000), u"krátká"_s);
    EXPECT_EQ(NoteForColumn(u"abcdef"_s, 4), u"abcd"_s);
    EXPECT_EQ(NoteForColumn(u"a\r\nb"_s, 4), u"a\r\nb"_s);
    const QString emoji = u"ab"_s + QString::fromUtf8("\xF0\x9F\x98\x80") + u"cd"_s;  // 6 units
    // The emoji takes units 3 and 4, so a limit of 3 would split it; the cut moves back to 2
    // units.
    EXPECT_EQ(NoteForColumn(emoji, 3), u"ab"_s) << "never half a surrogate pair";
    EXPECT_EQ(NoteForColumn(emoji, 4), emoji.left(4));
    EXPECT_EQ(NoteForColumn(QString(), 10), QString());
}

// The first argument is the person removed and the second the one kept; swapping them would report
// the merge the wrong way round.
TEST(MergeNotes, TheCompletionMail)
{
    EXPECT_EQ(MergeMailText(u"5"_s, u"4"_s), u"Zrušen oident: 5\r\nPonechán oident: 4"_s);
    EXPECT_EQ(QString::fromUtf16(kMergeMailSubject),
              u"Vaše žádost o sjednocení uživatelů byla vyřízena"_s);
}
