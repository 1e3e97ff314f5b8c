// The picker's and the combos' rules without a window or a database: the statement of each filter
// case, the bound search patterns, the choice of a row, the type-ahead, the cell colours, the copy
// boxes, the new-row button, the new code's prefix, the remembered filter, the combo items over a
// cache held in memory and the decisions of the bound controls.

#include "foundation/catalog/_Num.h"
#include "foundation/codelist/_NumBind.h"
#include "foundation/codelist/_NumCombo.h"
#include "foundation/codelist/_NumPicker.h"
#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/signin/_Prava.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/tests/codelist/PickerStatementCases.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// --- the statements ------------------------------------------------------------------------------

TEST(PickerStatement, EveryFilterCaseWritesItsTextAndBindsItsValues)
{
    for (const test::PickerStatementCase& c : test::PickerStatementCases()) {
        // The trace puts the case's name into a failure message, since every case runs through the
        // same two checks.
        SCOPED_TRACE(c.name);
        const TPickerStatement st = BuildPickerStatement(c.input);
        // The lines are joined so that a mismatch prints the whole statement at once, with its
        // line breaks. The bound values are compared separately because they are not part of the
        // text.
        EXPECT_EQ(st.sql.join(u'\n'), c.sql.join(u'\n'));
        EXPECT_EQ(st.binds, c.binds);
    }
}

// Puts quotes, comment marks and a second statement into the user's inputs, then searches the
// finished text for them. A value that reached the text instead of the binds would let the user
// change the statement.
TEST(PickerStatement, NoValueOfTheUserEverStandsInTheText)
{
    TPickerFilterInput f;
    f.list = u"PTEST"_s;
    f.codePrefix = u"X' or 1=1 --"_s;
    f.nameWords = u"\"); drop table ptest; --"_s;
    // The field's name is a column and has to stand in the text, so it is not among the values
    // searched for below.
    f.furtherField = u"POZNAMKA"_s;
    f.furtherWords = u"#MUJOIDENT ZAVINAC"_s;
    f.facultyCondition = u"1' or '1"_s;
    TPickerStatementInput in;
    in.table = u"PTEST"_s;
    in.filter = BuildPickerFilter(f);
    const QString text = BuildPickerStatement(in).sql.join(u'\n');
    // The search ignores case because a pattern may be upper-cased on its way into a statement.
    // The fragments MUJOIDENT and drop also catch a value that was split into words before it was
    // written.
    for (const QString& v :
         {f.codePrefix, f.nameWords, f.furtherWords, f.facultyCondition, u"MUJOIDENT"_s, u"drop"_s})
        EXPECT_FALSE(text.contains(v, Qt::CaseInsensitive)) << v.toStdString();
    // Four binds in total also show that the name text is not bound word by word, as it alone has
    // five pieces between its spaces.
    EXPECT_EQ(in.filter.binds.size(), 4);
}

// SQL cannot bind a column name as a value, so the name goes into the text itself and has to look
// like a plain name first.
TEST(PickerStatement, AFurtherFieldOrSortColumnThatIsNoNameIsLeftOut)
{
    TPickerFilterInput f;
    f.furtherField = u"POZNAMKA) or (1=1"_s;
    f.furtherWords = u"x"_s;
    // The whole condition goes, not just the field, and the words typed for it leave no trace in
    // the filter.
    EXPECT_TRUE(BuildPickerFilter(f).conditions.isEmpty());

    TPickerStatementInput in;
    in.table = u"PTEST"_s;
    in.orderColumns = {u"NAZEV; delete from ptest"_s};
    // With its one sort column refused, the statement still ends in an order, by KOD alone, so the
    // rows do not come in an arbitrary sequence.
    EXPECT_EQ(BuildPickerStatement(in).sql.constLast(), test::kOrderByClass + u"KOD"_s);
}

// Sets the list, the OBOR switch and a restriction together. The where line must hold just the
// restriction in its brackets, with nothing added for the switch.
TEST(PickerStatement, ARestrictionWithoutAStarIsTheWholeRestrictionAlsoForObor)
{
    TPickerStatementInput in;
    in.table = u"OBOR"_s;
    in.oborRestriction = true;
    in.restriction = u"FAKULTA = \"11110\""_s;
    const QStringList sql = BuildPickerStatement(in).sql;
    EXPECT_EQ(sql.at(1), u" where (FAKULTA = \"11110\")"_s);
}

// Both the list and the column are matched without regard to case, and the column comes back in
// upper case. ZKRATKA in the two VYSKOLA lists gets NAZEV as a second sort key; sorting by NAZEV
// itself adds nothing, so no column appears twice.
TEST(PickerStatement, TitleSortColumns)
{
    EXPECT_EQ(TitleSortColumns(u"STAV"_s, u"zkratka"_s), QStringList{u"ZKRATKA"_s});
    EXPECT_EQ(TitleSortColumns(u"vyskola"_s, u"ZKRATKA"_s),
              (QStringList{u"ZKRATKA"_s, u"NAZEV"_s}));
    EXPECT_EQ(TitleSortColumns(u"VYSKOLA_EXE"_s, u"ZKRATKA"_s),
              (QStringList{u"ZKRATKA"_s, u"NAZEV"_s}));
    EXPECT_EQ(TitleSortColumns(u"VYSKOLA"_s, u"NAZEV"_s), QStringList{u"NAZEV"_s});
}

// An unescaped percent sign or underscore would match other text than the user typed, and the
// backslash has to be doubled because it is the escape character itself. So 50% searched anywhere
// becomes %50\%%, where just the outer two signs are wildcards.
TEST(LikePattern, WildcardsAndTheEscapeCharacterAreEscaped)
{
    // Kind 1 matches from the start of the value and kind 2 anywhere in it. Surrounding spaces are
    // trimmed. Without exact matching the value is upper-cased and loses its accents, so žluť
    // becomes ZLUT.
    struct Case {
        QString value;
        QChar kind;
        bool exact;
        QString pattern;
    } cases[] = {
        {u"ab"_s, u'1', true, u"ab%"_s},          {u" ab "_s, u'2', true, u"%ab%"_s},
        {u"50%"_s, u'2', true, u"%50\\%%"_s},     {u"a_b"_s, u'1', true, u"a\\_b%"_s},
        {u"c:\\d"_s, u'2', true, u"%c:\\\\d%"_s}, {u"žluť"_s, u'2', false, u"%ZLUT%"_s},
        {u"žluť"_s, u'2', true, u"%žluť%"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LikePattern(c.value, c.kind, c.exact), c.pattern) << c.value.toStdString();
}

// --- choosing a row -----------------------------------------------------------------------------

TEST(PickerChoice, InvalidRowsAreRefusedExceptTheOpeningCodeAndExpiredOnesAsked)
{
    // Invalid is judged before expired: a row that is both is refused, not asked about. Having
    // been the opening code lifts the refusal of an invalid row, but an expired row is asked about
    // even then.
    struct Case {
        const char* code;
        const char* opening;
        bool invalid, expired;
        PickerChoice choice;
    } cases[] = {
        {"A", "", false, false, PickerChoice::Accept},
        {"A", "B", true, false, PickerChoice::RefuseInvalid},
        {"A", "A", true, false, PickerChoice::Accept},
        {"A", "", false, true, PickerChoice::AskExpired},
        {"A", "A", false, true, PickerChoice::AskExpired},
        {"A", "B", true, true, PickerChoice::RefuseInvalid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChoiceOnRow(QString::fromLatin1(c.code), QString::fromLatin1(c.opening),
                              c.invalid, c.expired),
                  c.choice)
            << c.code << " " << c.opening << " " << c.invalid << c.expired;
}

// The comparison goes by the day and ignores the time. On 10 March a row valid to 10 March 00:00
// still holds, while one valid to 9 March 23:59:59 has expired. A row with no date does not
// expire.
TEST(PickerChoice, ARowIsExpiredFromTheDayAfterItsValidToDate)
{
    const QDate today(2026, 3, 10);
    EXPECT_FALSE(RowExpired(QDateTime(), today));
    EXPECT_FALSE(RowExpired(QDateTime(QDate(2026, 3, 10), QTime(0, 0)), today));
    EXPECT_FALSE(RowExpired(QDateTime(QDate(2026, 3, 10), QTime(23, 59)), today));
    EXPECT_TRUE(RowExpired(QDateTime(QDate(2026, 3, 9), QTime(23, 59, 59)), today));
}

TEST(PickerTypeAhead, MovesToTheFirstRowOfTheTypedLetter)
{
    // In the grid's order: an empty name sorts first.
    const QStringList names{QString(),  u"Alfa"_s, u"Beta"_s, u"Čert"_s,
                            u"Delta"_s, u"Dub"_s,  u"Omega"_s};
    // The search starts from the top whatever the current row: from Dub in row 5, D goes back to
    // Delta in row 4 and does not step on. Case and accents are ignored, so c finds Čert. No name
    // begins with Z, and the choice then lands on the last row.
    struct Case {
        int current;
        QChar typed;
        int row;
    } cases[] = {
        {0, u'D', 4}, {6, u'D', 4}, {5, u'D', 4}, {0, u'C', 3}, {0, u'c', 3},
        {0, u'Č', 3}, {4, u'A', 1}, {0, u'Z', 6}, {3, u'B', 2}, {6, u'O', 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypeAheadRow(names, c.current, c.typed), c.row)
            << c.current << " " << QString(c.typed).toStdString();
    // An empty grid has no row to go to, which the caller sees as -1.
    EXPECT_EQ(TypeAheadRow({}, 0, u'A'), -1);
}

// The flags are switched one after another on the same cell, so each expectation also depends on
// those set before it.
TEST(PickerCells, TheCodeCellMarksValidityAndOtherCellsTheChoice)
{
    TPickerCell key;
    key.keyColumn = true;
    key.invalid = true;
    EXPECT_EQ(PickerCellBackground(key), kInvalidRed);
    // Cleared before expired is set, so that the grey is the work of the expired flag alone.
    key.invalid = false;
    key.expired = true;
    EXPECT_EQ(PickerCellBackground(key), kExpiredGrey);

    TPickerCell other;
    other.invalid = true;  // only the code's cell shows it
    EXPECT_FALSE(PickerCellBackground(other).isValid());
    other.choiceCode = true;
    EXPECT_EQ(PickerCellBackground(other), QColor(Qt::cyan));
    // With several rows selectable, the single choice's cyan gives way although choiceCode is
    // still set.
    other.multiSelection = true;
    EXPECT_FALSE(PickerCellBackground(other).isValid());
    // Here choiceCode, multiSelection and invalid are all still set, and the yellow of a chosen
    // row is what shows.
    other.chosen = true;
    EXPECT_EQ(PickerCellBackground(other), QColor(Qt::yellow));
}

// --- new rows -----------------------------------------------------------------------------------

TEST(PickerNewRows, TheNewRowButtonNeedsEditModeChoiceModeAndTheRight)
{
    TPrava r;
    // Starts from no rights at all, so that each result below follows from the one right given
    // next.
    ClearRights(r);
    r.akNum = true;
    EXPECT_TRUE(NewRowButtonVisible(true, true, r, u"STAV"_s));
    EXPECT_FALSE(NewRowButtonVisible(false, true, r, u"STAV"_s));
    EXPECT_FALSE(NewRowButtonVisible(true, false, r, u"STAV"_s));
    // Both modes are on here, so the missing right by itself hides the button.
    r.akNum = false;
    EXPECT_FALSE(NewRowButtonVisible(true, true, r, u"STAV"_s));
    // The right is given back because the cases below are to be decided by the kinds alone.
    r.akNum = true;
    // For obor the general right is not enough and the kinds count too. A lone star, a B or a D
    // shows the button. In *X*D* it is the D that tips it, since *X* alone hides it, as does an
    // empty text.
    struct Case {
        const char* kinds;
        bool visible;
    } kinds[] = {{"*", true}, {"*B*", true}, {"*X*D*", true}, {"*X*", false}, {"", false}};
    for (const Case& c : kinds) {
        r.akDruh4FDOP = QString::fromLatin1(c.kinds);
        EXPECT_EQ(NewRowButtonVisible(true, true, r, u"obor"_s), c.visible) << c.kinds;
    }
}

// The new kind of code is told by length: six characters for the first, ten for the second, and
// ten or none at all for the third. The refused examples are each one character short in one
// place.
TEST(PickerNewRows, NewAccreditationCodesAndTheCopyBoxesOfObor)
{
    EXPECT_TRUE(IsNewAccreditationCodes(u"B0123A"_s, u"0123456789"_s, QString()));
    EXPECT_TRUE(IsNewAccreditationCodes(u"B0123A"_s, u"0123456789"_s, u"9876543210"_s));
    EXPECT_FALSE(IsNewAccreditationCodes(u"B0123"_s, u"0123456789"_s, QString()));
    EXPECT_FALSE(IsNewAccreditationCodes(u"B0123A"_s, u"012345678"_s, QString()));
    EXPECT_FALSE(IsNewAccreditationCodes(u"B0123A"_s, u"0123456789"_s, u"987654321"_s));

    // The first row has no codes and offers dopln alone, while a filled matka takes away all four
    // boxes. New codes offer all four, but staz goes when proStaz is filled or ownStay is off.
    // Short old codes lose just standard.
    struct Case {
        const char *matka, *stupr, *nobor1, *nobor2, *proStaz;
        bool ownStay;
        bool standard, beh, staz, dopln;
    } cases[] = {
        {"", "", "", "", "", true, false, false, false, true},
        {"M", "B0123A", "0123456789", "", "", true, false, false, false, false},
        {"", "B0123A", "0123456789", "", "", true, true, true, true, true},
        {"", "B0123A", "0123456789", "", "A", true, true, true, false, true},
        {"", "B0123A", "0123456789", "", "", false, true, true, false, true},
        {"", "B01", "0123", "", "", true, false, true, true, true},
    };
    for (const Case& c : cases) {
        const TCopyBoxes b =
            OborCopyBoxes(QString::fromLatin1(c.matka), QString::fromLatin1(c.stupr),
                          QString::fromLatin1(c.nobor1), QString::fromLatin1(c.nobor2),
                          QString::fromLatin1(c.proStaz), c.ownStay);
        SCOPED_TRACE(std::string(c.matka) + "/" + c.stupr + "/" + c.proStaz);
        EXPECT_EQ(b.standard, c.standard);
        EXPECT_EQ(b.beh, c.beh);
        EXPECT_EQ(b.staz, c.staz);
        EXPECT_EQ(b.dopln, c.dopln);
    }
}

// At installation 11000 a list gets the faculty's letter, except USTAV, which gets digits and a
// dash. At 22000 the letter goes to SREZ2 and urez5, while STAV and USTAV stay without one. An
// unused faculty column or a null letter gives no prefix.
TEST(PickerNewCode, ThePrefixOfTheFaculty)
{
    struct Case {
        const char *list, *faculty;
        bool used;
        const char* installation;
        QChar letter;
        const char* prefix;
    } cases[] = {
        {"STAV", "11110", true, "11000", u'P', "P"},
        {"USTAV", "11110", true, "11000", u'P', "11-"},
        {"STAV", "11110", false, "11000", u'P', ""},
        {"STAV", "22110", true, "22000", u'P', ""},
        {"SREZ2", "22110", true, "22000", u'P', "P"},
        {"urez5", "22110", true, "22000", u'F', "F"},
        {"USTAV", "22110", true, "22000", u'P', ""},
        {"STAV", "11110", true, "11000", QChar(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewCodePrefix(QString::fromLatin1(c.list), QString::fromLatin1(c.faculty), c.used,
                                QString::fromLatin1(c.installation), c.letter),
                  QString::fromLatin1(c.prefix))
            << c.list << " " << c.installation;
}

// Changes one parameter at a time on a shared check, so the order of the steps matters. The key
// holds four characters and the prefix is P.
TEST(PickerNewCode, EmptyMissingParametersPrefixedAndTooLong)
{
    TNewCodeCheck check;
    check.list = u"SREZ1"_s;
    check.keySize = 4;
    check.facultyColumnUsed = true;
    check.multiFaculty = true;
    check.prefix = u"P"_s;

    // An empty code is refused before any prefix is put on, otherwise the P alone would pass as a
    // code.
    TNewCodeVerdict v = NewCodeVerdict(QString(), check);
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.message, u"Vyplňte kod"_s);
    // The prefix is added and the result still fits: AB becomes PAB, three characters of four.
    v = NewCodeVerdict(u"AB"_s, check);
    EXPECT_TRUE(v.ok);
    EXPECT_EQ(v.code, u"PAB"_s);
    // A code that begins with the prefix is left as it is, so checking a code twice does not give
    // PPAB.
    v = NewCodeVerdict(u"PAB"_s, check);  // already prefixed
    EXPECT_EQ(v.code, u"PAB"_s);
    // ABCD fits the key by itself but PABCD needs five characters. The code is refused and not
    // cut, and the message names both the limit and the letter.
    v = NewCodeVerdict(u"ABCD"_s, check);
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.message, u"Při pokusu o automatické oprefixování kódu písmenem fakulty byla "
                         u"přesažena max. délka položky (4 znaků). Zkraťte kód nebo ho rovnou "
                         u"zadejte s písmenem fakulty (P) na začátku."_s);
    check.facultyInKey = true;  // the faculty is part of the key: no prefix
    v = NewCodeVerdict(u"ABCD"_s, check);
    EXPECT_TRUE(v.ok);
    EXPECT_EQ(v.code, u"ABCD"_s);
    // The faculty is taken out of the key again, so that the missing prefix can come just from
    // multiFaculty being off.
    check.multiFaculty = false;
    check.facultyInKey = false;
    EXPECT_EQ(NewCodeVerdict(u"AB"_s, check).code, u"AB"_s);
    // A key size of zero means the parameters are not known, and the code is refused even though
    // it is not empty and needs no prefix.
    check.keySize = 0;
    v = NewCodeVerdict(u"AB"_s, check);
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.message, u"Nelze zkontrolovat jedinečnost kódu - chybí potřebné parametry"_s);
}

// --- selections and filters --------------------------------------------------------------------------

TEST(PickerSelection, TheExtendedValuesOfTheProgrammeLists)
{
    const auto field = [](const QString& f) { return f.toLower(); };
    EXPECT_EQ(ExtendedSelectionValue(u"AFDOP_S_O"_s, field),
              u"fakulta*druh*fst*kod_obor*delka*afid"_s);
    EXPECT_EQ(ExtendedSelectionValue(u"afdop_bez_o"_s, field),
              u"tupr*tupr2*obor1*obor2*jazyk*afid"_s);
    // A list without extended values gives an empty text.
    EXPECT_EQ(ExtendedSelectionValue(u"STAV"_s, field), QString());
}

// The id is carried over in both cases, even -1. With remembering off, the texts and switches are
// blanked, so what the picker shows at that moment is not saved.
TEST(PickerRememberedFilter, WhatIsWrittenWithAndWithoutRemembering)
{
    TRememberedFilter shown;
    shown.kod = u"A"_s;
    shown.nazev = u"b"_s;
    shown.polozka3 = u"c"_s;
    shown.presnaShoda = true;
    shown.vsechny = true;
    const TRememberedFilter on = RememberedFilterToSave(7, true, shown);
    EXPECT_EQ(on.id, 7);
    EXPECT_TRUE(on.active);
    EXPECT_EQ(on.kod, u"A"_s);
    EXPECT_EQ(on.polozka3, u"c"_s);
    EXPECT_TRUE(on.presnaShoda);
    EXPECT_TRUE(on.vsechny);
    const TRememberedFilter off = RememberedFilterToSave(-1, false, shown);
    EXPECT_EQ(off.id, -1);
    EXPECT_FALSE(off.active);
    EXPECT_TRUE(off.kod.isEmpty() && off.nazev.isEmpty() && off.polozka3.isEmpty());
    EXPECT_FALSE(off.presnaShoda || off.vsechny || off.neplatneZaznamy || off.nejpouzivanejsi);
}

// The width needed is the columns plus 75: 500 needs 575 and the 640 already there stays, while
// 1600 gives 1675.
TEST(PickerWidth, WidenedToTheColumnsAndKeptOnTheScreen)
{
    const TPickerWidth w = PickerWidthForColumns(500, 640, 1920, 100);
    EXPECT_EQ(w.width, 640);
    EXPECT_EQ(w.left, 100);
    const TPickerWidth wide = PickerWidthForColumns(1600, 640, 1920, 800);
    EXPECT_EQ(wide.width, 1675);
    // Left at 800 the window would end at 2475, beyond the screen's 1920, so it is moved until its
    // right edge meets the screen's.
    EXPECT_EQ(wide.left, 1920 - 1675);
    EXPECT_EQ(PickerWidthForColumns(3000, 640, 1920, 0).width, 1728);  // 90 % of the screen
}

// --- the combos over a cache in memory -------------------------------------------------------------

class Combos : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppKind = u'K';
        LogFileName = dir.filePath(u"lumo.log"_s);
        InstallationCode = u"11000"_s;
        // The cached lists are globals that add() appends to, so the session is closed before they
        // are filled and again in TearDown.
        CloseSession();
        // No list is cached yet, and -1 says so; add() then moves the index to the list it has
        // just put in.
        LastCachedCodeList = -1;
        LastOnDemandCodeList = -1;
        // Each row is a code, its validity and its name. Validity 1 is expired and 2 invalid, and
        // STAV has one row of each kind so the combos meet them all.
        add(u"FAK"_s, {{u"11110"_s, u"0"_s, u"Fakulta A"_s}, {u"11220"_s, u"1"_s, u"Fakulta B"_s}});
        add(u"STAV"_s, {{u"S"_s, u"0"_s, u"studuje"_s},
                        {u"V"_s, u"1"_s, u"vyloučen"_s},
                        {u"X"_s, u"2"_s, u"zrušen"_s}});
    }
    void TearDown() override
    {
        CloseSession();
        // The log's path is dropped here because the temporary directory goes away with the
        // fixture, after TearDown.
        LogFileName.clear();
        AppKind = u' ';
        InstallationCode.clear();
    }
    // Names, captions and lists run in parallel and are matched by index, so each call has to
    // append to all three.
    static void add(const QString& name, const QList<QStringList>& rows)
    {
        CachedCodeList rec;
        for (const QStringList& r : rows)
            rec.AddRow(r.at(0), r.at(1), r.at(2), QString());
        CachedCodeListNames << name;
        CachedCodeListCaptions << name;
        CachedCodeLists.push_back(std::move(rec));
        // Taken after the list is appended, so that it points at the new last entry.
        LastCachedCodeList = static_cast<int>(CachedCodeLists.size()) - 1;
    }
    QTemporaryDir dir;
};

// The last argument tells whether a code is required. If not, an empty item follows the rows, and
// it is the one selected for an empty code. Expired and invalid rows are listed like the others.
TEST_F(Combos, TheItemsOfACodeThatIsThereMissingOrEmpty)
{
    TCodeComboItems i = CodeComboItems(u"STAV"_s, u"V"_s, true);
    EXPECT_EQ(i.items, (QStringList{u"studuje"_s, u"vyloučen"_s, u"zrušen"_s}));
    EXPECT_EQ(i.selected, 1);
    i = CodeComboItems(u"stav"_s, u"V"_s, false);
    EXPECT_EQ(i.items.size(), 4);
    EXPECT_EQ(i.items.constLast(), QString());
    EXPECT_EQ(i.selected, 1);
    i = CodeComboItems(u"STAV"_s, QString(), false);
    EXPECT_EQ(i.selected, 3);  // the empty item
    i = CodeComboItems(u"STAV"_s, u"Q"_s, false);
    EXPECT_EQ(i.items,
              (QStringList{u"studuje"_s, u"vyloučen"_s, u"zrušen"_s, QString(), u"??? Q"_s}));
    EXPECT_EQ(i.selected, 4);
    // FAK has no row 11000, but it is the installation's own code, so the extra item carries the
    // institution's name and no question marks.
    i = CodeComboItems(u"FAK"_s, u"11000"_s, true);
    EXPECT_EQ(i.items.constLast(), u"Celá VŠ"_s);
    EXPECT_EQ(i.selected, 2);
    // An unknown list is reported by the flag, with no items and no selection, not even an extra
    // item for the code.
    i = CodeComboItems(u"NENI"_s, u"A"_s, false);
    EXPECT_FALSE(i.listKnown);
    EXPECT_TRUE(i.items.isEmpty());
    EXPECT_EQ(i.selected, -1);
}

// Turns codes into positions and back. The two rows stand at 0 and 1 and the empty item at 2, so
// the institution comes after them and cannot be read from a row of the list.
TEST_F(Combos, TheInstitutionReadsBothWays)
{
    const QStringList items = CodeComboItems(u"FAK"_s, u"11000"_s, false).items;
    const int whole = ComboIndexOfCode(u"FAK"_s, u"11000"_s, items);
    EXPECT_EQ(items.at(whole), u"Celá VŠ"_s);
    EXPECT_EQ(CodeOfComboText(u"FAK"_s, whole, items.at(whole)), u"11000"_s);
    EXPECT_EQ(ComboIndexOfCode(u"FAK"_s, u"11220"_s, items), 1);
    EXPECT_EQ(CodeOfComboText(u"FAK"_s, 1, items.at(1)), u"11220"_s);
    EXPECT_EQ(ComboIndexOfCode(u"FAK"_s, QString(), items), 2);
    EXPECT_EQ(CodeOfComboText(u"FAK"_s, 2, QString()), QString());
}

// Position 3 lies past the three rows, so Q is read back from the item's text.
TEST_F(Combos, AMissingCodeIsFoundOnlyInItsOwnExtraItem)
{
    const QStringList items = CodeComboItems(u"STAV"_s, u"Q"_s, true).items;
    EXPECT_EQ(ComboIndexOfCode(u"STAV"_s, u"Q"_s, items), 3);
    EXPECT_EQ(CodeOfComboText(u"STAV"_s, 3, items.at(3)), u"Q"_s);
    // The extra item belongs to Q, so another missing code does not settle on it. An empty code
    // finds nothing either, as a required combo has no empty item.
    EXPECT_EQ(ComboIndexOfCode(u"STAV"_s, u"R"_s, items), -1);
    EXPECT_EQ(ComboIndexOfCode(u"STAV"_s, QString(), items), -1);
    EXPECT_EQ(ComboIndexOfCode(u"STAV"_s, u"X"_s, items), 2);
    EXPECT_EQ(ComboIndexOfCode(u"NENI"_s, u"X"_s, items), -1);
    EXPECT_EQ(CodeOfComboText(u"STAV"_s, -1, QString()), QString());
    // A position past the rows whose text is not an extra item gives an empty code, not the text
    // itself.
    EXPECT_EQ(CodeOfComboText(u"STAV"_s, 5, u"jiné"_s), QString());
}

TEST(ComboDropDown, RowsAndWidth)
{
    // The first case stays at 20 rows however tall the screen. Otherwise the height counts, but is
    // not used up: 60 rows of 18 would fill 1080, and 56 are given. A low screen of 400 still gets
    // 20.
    EXPECT_EQ(DropDownRows(true, 1080, 18), 20);
    EXPECT_EQ(DropDownRows(false, 1080, 18), 56);
    EXPECT_EQ(DropDownRows(false, 400, 18), 20);
    // Zero means the combo's own width is enough. The text needs 8 more, so 100 fits into 120,
    // while 150 gives 158.
    EXPECT_EQ(DropDownWidth(100, 120, 5, 20, 16), 0);
    EXPECT_EQ(DropDownWidth(150, 120, 5, 20, 16), 158);
    // With 25 items in 20 rows a scroll bar of 16 is needed: 150 + 8 + 16 = 174.
    EXPECT_EQ(DropDownWidth(150, 120, 25, 20, 16), 174);
    // The scroll bar counts before the comparison: 108 would fit into 110, but 124 does not.
    EXPECT_EQ(DropDownWidth(100, 110, 25, 20, 16), 124);
}

// Selection wins over validity, so the selected invalid item is navy and not red. Validity 0 and
// the unknown 9 leave the colour unset.
TEST(ComboPainter, SelectedNavyOtherwiseByValidity)
{
    EXPECT_EQ(CodeItemBackground(true, u"2"_s), kNavy);
    EXPECT_EQ(CodeItemBackground(false, u"1"_s), kExpiredGrey);
    EXPECT_EQ(CodeItemBackground(false, u"2"_s), kInvalidRed);
    EXPECT_FALSE(CodeItemBackground(false, u"0"_s).isValid());
    EXPECT_FALSE(CodeItemBackground(false, u"9"_s).isValid());
}

// --- the bound controls' decisions ---------------------------------------------------------------

TEST(BoundCodes, LeavingTheCodeEdit)
{
    // An unchanged code is kept even when invalid, so passing through an old record raises no
    // question.
    EXPECT_EQ(CodeExitDecision(u"A"_s, u"A"_s, u"2"_s), CodeExitAction::Keep);
    EXPECT_EQ(CodeExitDecision(u"A"_s, u"B"_s, u"0"_s), CodeExitAction::Keep);
    // An unknown validity neither refuses nor asks.
    EXPECT_EQ(CodeExitDecision(u"A"_s, u"B"_s, u"9"_s), CodeExitAction::Keep);
    EXPECT_EQ(CodeExitDecision(u"A"_s, u"B"_s, u"1"_s), CodeExitAction::AskExpired);
    // An empty code is no exception and is judged by the validity given with it.
    EXPECT_EQ(CodeExitDecision(u"A"_s, QString(), u"2"_s), CodeExitAction::RefuseInvalid);
}

TEST(BoundCodes, LeavingTheCombo)
{
    // Equal codes end the matter before validity is looked at, as the first row shows with an
    // invalid code. While browsing, a differing choice is put back. The last row is refused by
    // hand although its code is valid.
    struct Case {
        const char *combo, *edit;
        bool browsing;
        const char* validity;
        bool byHand;
        ComboExitAction action;
    } cases[] = {
        {"S", "S", false, "2", false, ComboExitAction::Nothing},
        {"S", "P", true, "0", false, ComboExitAction::Revert},
        {"S", "P", false, "0", false, ComboExitAction::Accept},
        {"S", "P", false, "1", false, ComboExitAction::AskExpired},
        {"S", "P", false, "2", false, ComboExitAction::RefuseInvalid},
        {"V", "P", false, "0", true, ComboExitAction::RefuseByHand},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComboExitDecision(QString::fromLatin1(c.combo), QString::fromLatin1(c.edit),
                                    c.browsing, QString::fromLatin1(c.validity), c.byHand),
                  c.action)
            << c.combo << c.edit << c.validity;
}

}  // namespace
