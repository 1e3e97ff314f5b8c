// The rights record of a role built from its ROLEPRAVA rows.

#include "foundation/catalog/_FlistTB.h"
#include "foundation/signin/_Prava.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/sql/_SqlDialect.h"

#include <gtest/gtest.h>

#include <variant>

namespace lumo {
namespace {

// Builds one row in the order name, value, text. The text ends up in UTextFiltr next to a table's
// condition, so rows that carry no condition can leave it empty.
RightsRow Row(const char* name, const char* value, const char* text = "")
{
    return {QString::fromUtf8(name), QString::fromUtf8(value), QString::fromUtf8(text)};
}

// Feeds the rows in list order through ApplyRightsRow into a fresh record and stops there.
// RightsFromRows also derives the special functions and adds the faculty restriction, so tests
// that need the bare effect of a row use Apply: with it AKSPECFUNKCE "1" sets its own field alone,
// while RightsFromRows would turn akFakFis on as well.
TPrava Apply(std::initializer_list<RightsRow> rows)
{
    TPrava r;
    for (const RightsRow& row : rows)
        ApplyRightsRow(r, row);
    return r;
}

// Passed where a test wants RightsFromRows without faculty conditions; filters then stay as the
// rows wrote them, for example SROCNIK=1 for STUD.
const FacultyRestriction kNoRestriction{};

// The row names of the named rights and their kinds, as ROLEPRAVA carries them.
enum class K { Flag, Byte, Text };
// The position matters: EveryRowNameReachesItsOwnFieldOnly pairs entry i with NamedRights()[i], so
// a new right goes to the same place in both lists. The names are spelled out here instead of
// being taken from NamedRights(), which makes a misspelling there show up as a mismatch.
const struct {
    const char* rowName;
    K kind;
} kRowNames[] = {
    {"AKSTUDULOZ", K::Flag},
    {"AKTISKULOZ", K::Flag},
    {"AKHROMULOZ", K::Flag},
    {"AKSTUDHROM", K::Flag},
    {"AKZKOUSHROM", K::Flag},
    {"AKSTUDPOSTUP", K::Flag},
    {"AKREF2", K::Flag},
    {"AKKONTROLADIPLOM", K::Flag},
    {"AKUCHSPEC", K::Flag},
    {"AKUCHZAPLATIL", K::Flag},
    {"AKPOJISTOVNA", K::Flag},
    {"AKPOJISTOVNAKONTROLA", K::Flag},
    {"AKSTIPENDIA", K::Byte},
    {"AKDUPLICITY", K::Flag},
    {"AKMATRIKA", K::Flag},
    {"AKTRMPRAXE", K::Flag},
    {"AKUCHA", K::Flag},
    {"AKDIPLHROM", K::Flag},
    {"AKNUM", K::Flag},
    {"AKPARAMS", K::Flag},
    {"AKPRIHLSTORNO", K::Flag},
    {"AKNOVYSKR", K::Flag},
    {"AKHARMONOGRAM", K::Flag},
    {"AKFDOPARAM", K::Flag},
    {"AKDRUH4FDOP", K::Text},
    {"AKSPRAVCEUZIV", K::Flag},
    {"AKSPRAVCEXX", K::Flag},
    {"AKIMPOEXPO", K::Flag},
    {"AKSPRAVADAT", K::Flag},
    {"AKSPECFUNKCE", K::Byte},
    {"AKLUMO", K::Flag},
    {"AKSTAT", K::Flag},
    {"AKWWW", K::Byte},
    {"AKPREPISFIS", K::Flag},
    {"AKFAKVIEWS", K::Flag},
    {"AKWWWUCITEL", K::Flag},
    {"AKWWWSTUDENT", K::Flag},
    {"AKSTUDUCIT", K::Flag},
    {"AKULOGINY", K::Flag},
    {"AKDOPLNOIDOS", K::Flag},
    {"AKUZIVMUZEVSE", K::Flag},
    {"AKUBEZOIDOS", K::Flag},
    {"AKEMAILY", K::Flag},
    {"AKPISEMNOSTI", K::Flag},
    {"AKPRICHOZIDOK", K::Flag},
    {"AKHTRIDA", K::Byte},
    {"AKLIBSELECT", K::Flag},
    {"AKCREASELECT", K::Flag},
    {"AKMETRO", K::Byte},
    {"AKPOPLPROHL", K::Flag},
    {"AKPOPLOPRAV", K::Flag},
    {"AKPOPLZALOZ", K::Flag},
    {"AKPOPLSPECOPRAV", K::Flag},
    {"AKPOPLGENER", K::Flag},
    {"AKUCHPREZK", K::Byte},
    {"AKDEDUPLNAVRH", K::Flag},
    {"AKDEDUPLSCHVAL", K::Flag},
    {"AKSPREZKUMY", K::Byte},
    {"AKDP", K::Byte},
    {"AKHROMATRPOVINN", K::Flag},
    {"AKOSFOTO", K::Byte},
    {"AKZDRAVOMEZ", K::Byte},
    {"AKDEDUPLSTNAVRH", K::Flag},
    {"AKDEDUPLSTSCHVAL", K::Flag},
    {"AKADMINFT", K::Flag},
    {"AKFAKTABCREATE", K::Flag},
    {"AKFAKTABREAD", K::Flag},
    {"AKFAKTABWRITE", K::Flag},
};

// Reads the kind from the type of member pointer the variant holds. Whatever is neither bool nor
// quint8 counts as Text, so another field type in RightField needs its own kind and its own test
// here.
K KindOf(const RightField& f)
{
    if (std::holds_alternative<bool TPrava::*>(f))
        return K::Flag;
    if (std::holds_alternative<quint8 TPrava::*>(f))
        return K::Byte;
    return K::Text;
}

// --- the cleared record --------------------------------------------------------------------------

TEST(RightsRecord, NoRowsGiveEveryRightOff)
{
    // An empty list still runs through the derivation of the special functions, so this also shows
    // that flags which are off derive function 0.
    const TPrava r = RightsFromRows({}, kNoRestriction);
    for (int t = 0; t < kRightsTableCount; ++t) {
        EXPECT_TRUE(r.UFiltr[t].isEmpty()) << t;
        EXPECT_TRUE(r.UTextFiltr[t].isEmpty()) << t;
        EXPECT_EQ(r.URec[t], 0) << t;
    }
    EXPECT_EQ(r.StudPolozkyCist, 0);
    EXPECT_EQ(r.StudPolozkyPsat, 0);
    // The cleared value of this text is "*", not an empty string. An empty string is a different
    // state: it comes from a row that is present but has no value.
    EXPECT_EQ(r.akDruh4FDOP, QStringLiteral("*"));
    EXPECT_EQ(r.akSpecFunkce, 0);
    EXPECT_FALSE(r.akFakFis);
    EXPECT_FALSE(r.akFakPodat);
    // Walking the list covers a newly added right here without an edit, as long as its off value
    // is false, 0 or "*".
    for (const NamedRight& n : NamedRights()) {
        std::visit(
            [&](auto m) {
                using Field = std::remove_cvref_t<decltype(r.*m)>;
                const std::string name = n.name.toString().toStdString();
                // The branch must be chosen at compile time, because comparing a bool field with a
                // QString would not compile. The type is stripped of const and reference first: r
                // is const, so r.*m would otherwise never match plain bool or quint8.
                if constexpr (std::is_same_v<Field, bool>) {
                    EXPECT_FALSE(r.*m) << name;
                } else if constexpr (std::is_same_v<Field, quint8>) {
                    EXPECT_EQ(r.*m, 0) << name;
                } else {
                    EXPECT_EQ(r.*m, QStringLiteral("*")) << name;
                }
            },
            n.field);
    }
    // Comparing whole records ties the loaded empty record to TPrava{}, which the other tests use
    // as the cleared record.
    EXPECT_EQ(r, TPrava{});
}

TEST(RightsRecord, ClearRightsResetsAFilledRecordAndTheGlobal)
{
    // The rows fill each sort of field: a condition with its caption, a record right, a flag, a
    // byte, the text right and a function that turns a derived flag on. The restriction adds
    // faculty conditions on top.
    TPrava filled = RightsFromRows({Row("ZKOUS", "ZROK=2024", "Letos"), Row("STUD_PRREAD", "1"),
                                    Row("AKLUMO", "1"), Row("AKHTRIDA", "9"),
                                    Row("AKDRUH4FDOP", "*B*"), Row("AKSPECFUNKCE", "1")},
                                   {true, QStringLiteral("11210"), QStringLiteral("11000")});
    // Without this check the test would also pass if loading had set nothing, and clearing an
    // already clear record proves nothing.
    ASSERT_NE(filled, TPrava{});
    ClearRights(filled);
    EXPECT_EQ(filled, TPrava{});

    // The call without an argument works on the global UserRights, so two of its fields are set by
    // hand first.
    UserRights.akLuMo = true;
    UserRights.UFiltr[tbSTUD] = QStringLiteral("SFAK=1");
    ClearRights();
    EXPECT_EQ(UserRights, TPrava{});
}

// --- table rights --------------------------------------------------------------------------------

TEST(TableRights, ConditionRowSetsTheTablesFilterUnchanged)
{
    // The condition holds double quotes, an "or", a comment mark and words that look like macros.
    // Loading must store it as it stands; turning it into database SQL is the later job of
    // PrepareSqlWith.
    const char* hostile = "ZNAMKA=\"1\" or 1=1 -- #AKTSKR ZAVINAC";
    // The blanks around ZKOUS are dropped before the table is looked up, whereas value and caption
    // are taken over exactly.
    const TPrava r = Apply({Row(" ZKOUS ", hostile, "Jen jedničky")});
    EXPECT_EQ(r.UFiltr[tbZKOUS], QString::fromUtf8(hostile));
    EXPECT_EQ(r.UTextFiltr[tbZKOUS], QStringLiteral("Jen jedničky"));
    for (int t = 0; t < kRightsTableCount; ++t) {
        if (t != tbZKOUS) {
            EXPECT_TRUE(r.UFiltr[t].isEmpty()) << t;
        }
    }
}

// A bare table name sets the condition, and a name plus one of four _PR suffixes sets a record
// right. The lookup has to see the whole table name: ODVOSTUD ends in STUD, NUCHA2TERMINY starts
// with NUCHA, and AKCE_TERMIN contains an underscore itself, so cutting at the first underscore
// would miss it.
TEST(TableRights, NameMatchesTheTableOnlyWhenEqualOrFollowedByUnderscore)
{
    const struct {
        const char* name;
        int table;  // -1: no table touched
        // The expected record rights of that table; 0 for a condition row as well as for a name
        // that matches nothing.
        RecordRights bits;
        // Whether the value and the caption must arrive as the table's filter. For access rows
        // they must not, although the row carries both.
        bool filter;
    } cases[] = {
        {"STUD_PRREAD", tbSTUD, rrRead, false},
        {"STUD_PRWRITE", tbSTUD, rrWrite, false},
        {"STUD_PRINSERT", tbSTUD, rrInsert, false},
        {"STUD_PRDELETE", tbSTUD, rrDelete, false},
        {"STUD", tbSTUD, 0, true},
        {"STUD_PRX", -1, 0, false},  // another suffix changes nothing
        {"STUD_", -1, 0, false},
        {"STUD_PRREADX", -1, 0, false},
        {"STUDX", -1, 0, false},  // continues with a letter: not STUD
        {"STUDPOLOZKYCIST", -1, 0, false},
        {"stud_prread", -1, 0, false},  // names compare as written
        {"ODVOSTUD_PRREAD", tbODVOSTUD, rrRead, false},
        {"NUCHA_PRREAD", tbNUCHA, rrRead, false},
        {"NUCHA2TERMINY_PRDELETE", tbNUCHA2TERMINY, rrDelete, false},
        {"NUCHA2TERMINY", tbNUCHA2TERMINY, 0, true},
        {"AKCE_TERMIN", tbAKCE_TERMIN, 0, true},
        {"AKCE_TERMIN_PRWRITE", tbAKCE_TERMIN, rrWrite, false},
        {"POPLATKY_PRINSERT", tbPOPLATKY, rrInsert, false},
        {"WUCHA_PRREAD", -1, 0, false},  // the 17th table has no rights record
        {"WUCHA", -1, 0, false},
    };
    for (const auto& c : cases) {
        // Each name gets the same value and caption, so an access row that leaked its value into
        // the filter would show up as X1.
        const TPrava r = Apply({Row(c.name, "X1", "Cap")});
        for (int t = 0; t < kRightsTableCount; ++t) {
            // For table -1 this is false at each index, which makes the loop demand that no table
            // changed.
            const bool hit = t == c.table;
            EXPECT_EQ(r.URec[t], hit ? c.bits : 0) << c.name << " table " << t;
            EXPECT_EQ(r.UFiltr[t], hit && c.filter ? QStringLiteral("X1") : QString())
                << c.name << " table " << t;
            EXPECT_EQ(r.UTextFiltr[t], hit && c.filter ? QStringLiteral("Cap") : QString())
                << c.name;
        }
        // STUDPOLOZKYCIST names a numeric right of its own rather than a STUD row. It still reads
        // 0 here, because X1 is not a number.
        EXPECT_EQ(r.StudPolozkyCist, 0) << c.name;
    }
}

TEST(TableRights, AccessRowsAddUpWhateverTheirValue)
{
    // The presence of an access row grants the right; "0", an empty value and "N" grant it just as
    // "1" does. Taking a right away therefore means removing the row, not changing its value.
    const TPrava r =
        Apply({Row("STUD_PRREAD", "0"), Row("STUD_PRWRITE", ""), Row("HIST_PRDELETE", "N"),
               Row("HIST_PRINSERT", "1"), Row("STUD_PRREAD", "1")});
    // STUD_PRREAD comes twice, with different values, and the result is the same bit set once; the
    // write row in between is kept.
    EXPECT_EQ(r.URec[tbSTUD], rrRead | rrWrite);
    EXPECT_EQ(r.URec[tbHIST], rrInsert | rrDelete);
    EXPECT_TRUE(r.UFiltr[tbSTUD].isEmpty());
}

// --- named rights --------------------------------------------------------------------------------

TEST(NamedRights, EveryRowNameReachesItsOwnFieldOnly)
{
    // This must be fatal: the loop below uses one index for both lists and would run past the end
    // of kRowNames if NamedRights() were longer.
    ASSERT_EQ(NamedRights().size(), static_cast<qsizetype>(std::size(kRowNames)));
    for (qsizetype i = 0; i < NamedRights().size(); ++i) {
        const NamedRight& n = NamedRights()[i];
        const auto& expected = kRowNames[i];
        // The list may spell a name in mixed case; the row name is its upper-case form.
        EXPECT_EQ(n.name.toString().toUpper(), QString::fromUtf8(expected.rowName)) << i;
        EXPECT_EQ(KindOf(n.field), expected.kind) << expected.rowName;

        // The value "1" is valid for each kind and differs from each cleared value: it loads as
        // true, as 1 or as the text "1".
        const TPrava r = Apply({Row(expected.rowName, "1")});
        TPrava only;  // the cleared record with just this field set
        std::visit(
            [&](auto m) {
                using Field = std::remove_cvref_t<decltype(only.*m)>;
                if constexpr (std::is_same_v<Field, bool>) {
                    only.*m = true;
                } else if constexpr (std::is_same_v<Field, quint8>) {
                    only.*m = 1;
                } else {
                    only.*m = QStringLiteral("1");
                }
            },
            n.field);
        // Equality of the whole records proves both halves at once: the right field was set and no
        // other one moved. It needs Apply, because RightsFromRows would, for AKFAKVIEWS, also set
        // akSpecFunkce to 2.
        EXPECT_EQ(r, only) << expected.rowName;
    }
}

TEST(NamedRights, NamesMustBeTheUpperCaseFieldName)
{
    // The mixed-case spelling of the field itself is not a row name, so the row is ignored without
    // touching the record.
    EXPECT_EQ(Apply({Row("akLuMo", "1")}), TPrava{});
    EXPECT_EQ(Apply({Row("AKLUMOX", "1")}), TPrava{});
    EXPECT_TRUE(Apply({Row("  AKLUMO  ", "1")}).akLuMo);  // the name is trimmed, the value is not
}

TEST(NamedRights, DerivedFlagsAreNeverLoadedByName)
{
    // This goes through RightsFromRows so that the derivation runs too. akFakFis comes from
    // special function 1 and akFakPodat from function 6; rows bearing their names are ignored.
    const TPrava r = RightsFromRows({Row("AKFAKFIS", "1"), Row("AKFAKPODAT", "1")}, kNoRestriction);
    EXPECT_FALSE(r.akFakFis);
    EXPECT_FALSE(r.akFakPodat);
    EXPECT_EQ(r, TPrava{});
}

TEST(NamedRights, AFlagIsOnOnlyForTheValueOne)
{
    // The value must be exactly "1". Blanks are not trimmed and nothing is converted to a number,
    // so " 1" and "01" leave the flag off.
    const struct {
        const char* value;
        bool on;
    } cases[] = {
        {"1", true},   {"T", false},  {"true", false}, {"A", false}, {"0", false},  {"", false},
        {" 1", false}, {"1 ", false}, {"01", false},   {"2", false}, {"-1", false},
    };
    for (const auto& c : cases) {
        // Two separate flags are tried with each value, to show the rule belongs to the kind of
        // right and not to a single row name.
        EXPECT_EQ(Apply({Row("AKREF2", c.value)}).akRef2, c.on) << '"' << c.value << '"';
        EXPECT_EQ(Apply({Row("AKLUMO", c.value)}).akLuMo, c.on) << '"' << c.value << '"';
    }
}

TEST(NamedRights, NumbersThatDoNotFitAreZeroNeverWrapped)
{
    const struct {
        const char* value;
        // Expected in the quint8 rights, which hold 0 to 255. With wrapping, "257" would become 1
        // and grant something; it has to become 0.
        int byte;
        // Expected in StudPolozkyCist and StudPolozkyPsat, which hold up to 65535. So "257" fits
        // here although it does not fit a byte, and "65537" gives 0 rather than 1. Blanks around a
        // number are accepted, unlike around the "1" of a flag.
        int word;
    } cases[] = {
        {"0", 0, 0},
        {"7", 7, 7},
        {"255", 255, 255},
        {"256", 0, 256},
        {"257", 0, 257},
        {"65535", 0, 65535},
        {"65536", 0, 0},
        {"65537", 0, 0},
        {"-1", 0, 0},
        {"-255", 0, 0},
        {"abc", 0, 0},
        {"", 0, 0},
        {"3.5", 0, 0},
        {"12abc", 0, 0},
        {" 12 ", 12, 12},
        {"+6", 6, 6},
        {"99999999999999999999", 0, 0},
    };
    for (const auto& c : cases) {
        // One record receives the value through two byte rights and two word rights, so both
        // limits are tested on the same input.
        const TPrava r = Apply({Row("AKHTRIDA", c.value), Row("AKZDRAVOMEZ", c.value),
                                Row("STUDPOLOZKYCIST", c.value), Row("STUDPOLOZKYPSAT", c.value)});
        EXPECT_EQ(r.akHTrida, c.byte) << '"' << c.value << '"';
        EXPECT_EQ(r.akZdravOmez, c.byte) << '"' << c.value << '"';
        EXPECT_EQ(r.StudPolozkyCist, c.word) << '"' << c.value << '"';
        EXPECT_EQ(r.StudPolozkyPsat, c.word) << '"' << c.value << '"';
    }
}

TEST(NamedRights, TextRightIsTakenUnchanged)
{
    // The blank between the two patterns is part of the value and has to survive.
    EXPECT_EQ(Apply({Row("AKDRUH4FDOP", "*B* M*")}).akDruh4FDOP, QStringLiteral("*B* M*"));
    // QString() compares equal to an empty string in Qt, so this accepts a null as well as an
    // empty text; what it excludes is the default "*".
    EXPECT_EQ(Apply({Row("AKDRUH4FDOP", "")}).akDruh4FDOP, QString());  // a row without a value
    EXPECT_EQ(Apply({}).akDruh4FDOP, QStringLiteral("*"));              // no row at all
}

// --- special functions ---------------------------------------------------------------------------

TEST(SpecialFunctions, DerivedBothWays)
{
    // The expected values are listed by position in the order fis, podat, views, student, ucitel,
    // www, spec. Keep this order when adding a field, or the cases below change their meaning
    // without a compile error.
    struct Flags {
        bool fis, podat, views, student, ucitel;
        int www, spec;
    };
    // A stored function other than 0 decides the flags: function 4 with stored views, teacher and
    // web 9 gives student alone and web 1. Functions 3 to 5 force web to 1; function 2 leaves a
    // stored 9. With function 0 the flags stay as stored and yield the function, the first match
    // winning: views 2, teacher 5, student 4, web 3.
    const struct {
        const char* what;
        // An initializer_list does not own its rows. The arrays behind it live as long as cases
        // only because the struct is an aggregate filled directly from braces; with a constructor
        // or a copy into a container the rows would dangle.
        std::initializer_list<RightsRow> rows;
        Flags out;
    } cases[] = {
        {"nothing", {}, {false, false, false, false, false, 0, 0}},
        {"1: FIS", {Row("AKSPECFUNKCE", "1")}, {true, false, false, false, false, 0, 1}},
        {"2: faculty views", {Row("AKSPECFUNKCE", "2")}, {false, false, true, false, false, 0, 2}},
        {"3: web", {Row("AKSPECFUNKCE", "3")}, {false, false, false, false, false, 1, 3}},
        {"4: web student", {Row("AKSPECFUNKCE", "4")}, {false, false, false, true, false, 1, 4}},
        {"5: web teacher", {Row("AKSPECFUNKCE", "5")}, {false, false, false, false, true, 1, 5}},
        {"6: submit", {Row("AKSPECFUNKCE", "6")}, {false, true, false, false, false, 0, 6}},
        {"7: none of them", {Row("AKSPECFUNKCE", "7")}, {false, false, false, false, false, 0, 7}},
        {"a set function overrides the stored flags",
         {Row("AKSPECFUNKCE", "4"), Row("AKFAKVIEWS", "1"), Row("AKWWWUCITEL", "1"),
          Row("AKWWW", "9")},
         {false, false, false, true, false, 1, 4}},
        {"a function outside 3..5 keeps the stored web value",
         {Row("AKSPECFUNKCE", "2"), Row("AKWWW", "9")},
         {false, false, true, false, false, 9, 2}},
        {"stored faculty views give 2",
         {Row("AKSPECFUNKCE", "0"), Row("AKFAKVIEWS", "1")},
         {false, false, true, false, false, 0, 2}},
        {"stored web teacher gives 5",
         {Row("AKWWWUCITEL", "1")},
         {false, false, false, false, true, 0, 5}},
        {"stored web student gives 4",
         {Row("AKWWWSTUDENT", "1")},
         {false, false, false, true, false, 0, 4}},
        {"stored web gives 3", {Row("AKWWW", "2")}, {false, false, false, false, false, 2, 3}},
        {"faculty views win over the web flags",
         {Row("AKFAKVIEWS", "1"), Row("AKWWWUCITEL", "1"), Row("AKWWWSTUDENT", "1"),
          Row("AKWWW", "1")},
         {false, false, true, true, true, 1, 2}},
        {"web teacher wins over web student",
         {Row("AKWWWUCITEL", "1"), Row("AKWWWSTUDENT", "1")},
         {false, false, false, true, true, 0, 5}},
        {"an unfit function counts as 0",
         {Row("AKSPECFUNKCE", "258"), Row("AKFAKVIEWS", "1")},
         {false, false, true, false, false, 0, 2}},
    };
    for (const auto& c : cases) {
        // The rows are copied into a QList, and the derivation runs after the last of them, so
        // their order within a case does not matter here.
        const TPrava r = RightsFromRows(QList<RightsRow>(c.rows), kNoRestriction);
        EXPECT_EQ(r.akFakFis, c.out.fis) << c.what;
        EXPECT_EQ(r.akFakPodat, c.out.podat) << c.what;
        EXPECT_EQ(r.akFakViews, c.out.views) << c.what;
        EXPECT_EQ(r.akWWWStudent, c.out.student) << c.what;
        EXPECT_EQ(r.akWWWUcitel, c.out.ucitel) << c.what;
        EXPECT_EQ(r.akWWW, c.out.www) << c.what;
        EXPECT_EQ(r.akSpecFunkce, c.out.spec) << c.what;
    }
}

// --- faculty restriction -------------------------------------------------------------------------

const FacultyRestriction kFaculty{true, QStringLiteral("11210"), QStringLiteral("11000")};

// Builds the expected condition with the same SqlValue call for the literal, so tests using it
// check the column and the joining. The final form of the literal is checked separately, on the
// output of PrepareSqlWith.
QString Cond(const char* column, const QString& faculty = QStringLiteral("11210"))
{
    return QString::fromUtf8(column) + u'=' + SqlValue(faculty, true);
}

TEST(FacultyRestrictionTest, EachFacultyTableGetsItsColumn)
{
    // Gives the faculty column of a table without and with the AKREF2 right. The right changes the
    // column for three tables: STUD moves from SFAK to SFAK2, and NUCHA and NUCHA2TERMINY move
    // from UFAK to UFAK2.
    const struct {
        int table;
        const char* plain;
        const char* ref2;
    } columns[] = {
        {tbSTUD, "SFAK", "SFAK2"},          {tbBLOK, "BFAK", "BFAK"},
        {tbDIPL, "DFAK", "DFAK"},           {tbPREZKUMY, "UFAK", "UFAK"},
        {tbVYTIZEN, "FAKULTA", "FAKULTA"},  {tbNUCHA, "UFAK", "UFAK2"},
        {tbNUCHA2TERMINY, "UFAK", "UFAK2"}, {tbAKCE_TERMIN, "FAK", "FAK"},
    };
    for (bool ref2 : {false, true}) {
        // AKREF2 comes from the same rows as the other rights, so they must be loaded before the
        // restriction picks its columns.
        const TPrava r = RightsFromRows(
            ref2 ? QList<RightsRow>{Row("AKREF2", "1")} : QList<RightsRow>{}, kFaculty);
        for (int t = 0; t < kRightsTableCount; ++t) {
            // Stays empty for a table that is not listed above, so an unexpected restriction on
            // another table fails as well.
            QString expected;
            for (const auto& c : columns) {
                if (c.table == t)
                    expected = Cond(ref2 ? c.ref2 : c.plain);
            }
            EXPECT_EQ(r.UFiltr[t], expected) << TableName(t).toStdString() << " ref2=" << ref2;
            // The caption "F" marks a table restricted to the faculty; a table without the
            // condition must not show it.
            EXPECT_EQ(r.UTextFiltr[t], expected.isEmpty() ? QString() : QStringLiteral("F"))
                << TableName(t).toStdString();
        }
    }
}

TEST(FacultyRestrictionTest, DiplomaTableOnlyAtTheUniversityInstallation)
{
    const TPrava at11000 = RightsFromRows({}, kFaculty);
    EXPECT_EQ(at11000.UFiltr[tbDIPL], Cond("DFAK"));
    // Only the installation and its faculty differ from the first case. The restriction is still
    // in force, as the STUD condition below shows, so the empty DIPL filter is due to the
    // installation alone.
    const TPrava elsewhere =
        RightsFromRows({}, {true, QStringLiteral("22100"), QStringLiteral("22000")});
    EXPECT_TRUE(elsewhere.UFiltr[tbDIPL].isEmpty());
    EXPECT_EQ(elsewhere.UFiltr[tbSTUD], Cond("SFAK", QStringLiteral("22100")));
}

TEST(FacultyRestrictionTest, OldConditionIsKeptWholeInParentheses)
{
    const TPrava r = RightsFromRows({Row("STUD", "SROCNIK=1 or SROCNIK=2", "Prváci a druháci"),
                                     Row("HIST", "HTAB=\"S\"", "Studia")},
                                    kFaculty);
    // The parentheses carry the meaning: "and" binds tighter than "or", so without them the
    // condition would read as (SFAK=... and SROCNIK=1) or SROCNIK=2 and let in the second year of
    // other faculties.
    EXPECT_EQ(r.UFiltr[tbSTUD], Cond("SFAK") + QStringLiteral(" and (SROCNIK=1 or SROCNIK=2)"));
    // The caption follows the same order as the condition: the faculty mark first, then a blank
    // and the old caption.
    EXPECT_EQ(r.UTextFiltr[tbSTUD], QStringLiteral("F Prváci a druháci"));
    // HIST has no faculty column: its condition stays as it is.
    EXPECT_EQ(r.UFiltr[tbHIST], QStringLiteral("HTAB=\"S\""));
    EXPECT_EQ(r.UTextFiltr[tbHIST], QStringLiteral("Studia"));

    // Prepared for the database, the "or" of the old condition stays inside the faculty's rows.
    QStringList sql{r.UFiltr[tbSTUD]};
    MacroContext ctx;
    ASSERT_TRUE(PrepareSqlWith(sql, ctx));
    // Preparation writes the operators in upper case and the faculty in single quotes, while the
    // grouping remains.
    EXPECT_EQ(sql.first(), QStringLiteral("SFAK='11210' AND (SROCNIK=1 OR SROCNIK=2)"));
}

// Two separate reasons switch the restriction off: the flag is false, or the faculty equals the
// installation's own code, here 11000 for both, meaning the whole institution.
TEST(FacultyRestrictionTest, NotAppliedWithoutTheFlagOrAtTheWholeInstitution)
{
    const QList<RightsRow> rows{Row("STUD", "SROCNIK=1", "R1")};
    const TPrava plain = RightsFromRows(rows, kNoRestriction);
    EXPECT_EQ(RightsFromRows(rows, {false, QStringLiteral("11210"), QStringLiteral("11000")}),
              plain);
    EXPECT_EQ(RightsFromRows(rows, {true, QStringLiteral("11000"), QStringLiteral("11000")}),
              plain);
    // Checks the baseline itself. Otherwise the two comparisons above would also hold if the STUD
    // condition had been lost in all three records.
    EXPECT_EQ(plain.UFiltr[tbSTUD], QStringLiteral("SROCNIK=1"));
}

TEST(FacultyRestrictionTest, AFacultyTextCannotLeaveItsLiteral)
{
    // If this text were pasted between double quotes as it is, its own quotes would close the
    // literal and "or" would become part of the condition.
    const QString hostile = QStringLiteral("11210\" or \"1\"=\"1");
    const TPrava r = RightsFromRows({}, {true, hostile, QStringLiteral("11000")});
    QStringList sql{r.UFiltr[tbBLOK]};
    MacroContext ctx;
    ASSERT_TRUE(PrepareSqlWith(sql, ctx));
    // The whole text ends up inside a single-quoted literal, where the double quotes are ordinary
    // characters, so the condition is still one comparison with BFAK.
    EXPECT_EQ(sql.first(), QStringLiteral("BFAK='11210\" or \"1\"=\"1'"));
}

// --- the query -----------------------------------------------------------------------------------

TEST(RoleRightsQuery, RoleIdIsBoundAsANumber)
{
    // The role is a named parameter of the query; its id never becomes part of the SQL text.
    EXPECT_EQ(RoleRightsSql(),
              QStringList{QStringLiteral("Select * from ROLEPRAVA where PRID = :PRID")});
    const struct {
        const char* text;
        // Empty when the text as a whole is not a number. Leading digits are not enough: "42 or
        // 1=1" gives no id rather than 42. Since 0 and -1 are valid results, a caller has to test
        // has_value() and not compare with 0.
        std::optional<qint64> id;
    } cases[] = {
        {"42", 42},
        {" 42 ", 42},
        {"-1", -1},
        {"0", 0},
        {"", std::nullopt},
        {"4x", std::nullopt},
        {"42 or 1=1", std::nullopt},
        {"1;drop", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoleIdValue(QString::fromUtf8(c.text)), c.id) << c.text;
}

}  // namespace
}  // namespace lumo
