// The table catalogue: the generated keys, names and captions, the name lookup and the filter
// state of the main tables.

#include "foundation/catalog/_FlistTB.h"
#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/signin/_Prava.h"
#include "foundation/sql/_SqlDialect.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QSet>

#include <stdexcept>

using namespace lumo;
using namespace Qt::StringLiterals;

// Keys run from 0 to 1197 and tbNic sits one past the last, so it equals the table count and can
// stand for "no table". The main tables take keys 0 to 88, and captions exist just for keys 0 to
// 218. A regenerated catalogue that grows or shrinks has to change these numbers as well.
TEST(TableCatalogue, SizesOfTheGeneratedLists)
{
    EXPECT_EQ(kTableCount, 1198);
    EXPECT_EQ(int(tbNic), 1198);
    EXPECT_EQ(kMainTableCount, 89);
    EXPECT_EQ(kTableCaptionCount, 219);
    EXPECT_EQ(std::size(TableNames), size_t(1198));
    EXPECT_EQ(std::size(TableCaptions), size_t(219));
    QSet<QString> seen;
    for (const QStringView n : TableNames) {
        EXPECT_FALSE(n.isEmpty());
        // Comparing a name with its own upper-cased form proves that it holds no lower-case
        // letter. The lookup by name accepts any case, so the stored form has to be uniform.
        EXPECT_EQ(n.toString(), n.toString().toUpper());
        // A repeated name would leave the name lookup with two possible keys, so each name is
        // checked against those already seen. The streamed text shows which one is the duplicate.
        EXPECT_FALSE(seen.contains(n.toString())) << n.toString().toStdString();
        seen.insert(n.toString());
    }
    for (const QStringView c : TableCaptions)
        EXPECT_FALSE(c.isEmpty());
}

// Each case ties a literal number to an enumerator, a name and, where given, a caption. Inserting
// a table in the middle of the generated list shifts all later keys, and the literals make that
// visible. The enumerator need not match the name: tbSTUDHIST is "SH" and tbANOTAZ2 is "AN_OTAZ".
TEST(TableCatalogue, KeysNamesAndCaptionsTheCodeReliesOn)
{
    struct Case {
        int key;
        int member;
        const char16_t* name;
        const char16_t* caption;  // nullptr: not checked
    } cases[] = {
        {0, tbSTUD, u"STUD", u"Studenti"},
        {1, tbHIST, u"HIST", u"Průběh studia"},
        {2, tbZKOUS, u"ZKOUS", u"Zkoušky"},
        {3, tbPOVINN, u"POVINN", u"Předměty"},
        {15, tbPOPLATKY, u"POPLATKY", u"Poplatky"},
        {28, tbOSVED, u"OSVED", u"Osvědčení o SZ"},
        {29, tbMATRIKA, u"MATRIKA", u"Matrika"},
        {32, tbZZPRAVY, u"ZZPRAVY", u"Zkušební zprávy"},
        {46, tbSELECTY, u"SELECTY", u"Uložené SQL dotazy"},
        {50, tbSZZKOUS, u"SZZKOUS", u"Plnění podmínek SZ"},
        {88, tbZDRAVOMEZ, u"ZDRAVOMEZ", u"Evidence specifických potřeb"},
        {89, tbHISTVS, u"HISTVS", nullptr},
        {93, tbDRUH, u"DRUH", u"Druh studia"},
        {95, tbFAK, u"FAK", u"Fakulta"},
        {105, tbUSTAV, u"USTAV", u"Ústav"},
        {127, tbRN_MISTNOST, u"RN_MISTNOST", u"Rozvrh-učebny"},
        {133, tbKTERMIN, u"KTERMIN", u"Termíny kontrol"},
        {134, tbPREDM, u"PREDM", u"Předměty - Ovrel"},
        {147, tbPOTYPX, u"POTYPX", u"Typy poplatků"},
        {183, tbSTUDHIST, u"SH", u"Studenti/Průběh studia"},
        {208, tbMATRCH, u"MC", u"Matrika/Chyby v matrice"},
        {218, tbPOVIPREQ, u"PP", u"Předměty/Rekvizity"},
        {219, tbOSOBA, u"OSOBA", nullptr},
        {233, tbSTUDIUM, u"STUDIUM", nullptr},
        {301, tbPZAPISK, u"PZAPISK", nullptr},
        {500, tbWCONFIG, u"WCONFIG", nullptr},
        {394, tbANOTAZGROUP, u"AN_OTAZ_GROUP", nullptr},
        {399, tbANOTAZ2, u"AN_OTAZ", nullptr},
        {592, tbPROM_TERMIN_GEN, u"PROMOCE_TERM_GEN", nullptr},
        {626, tbFM_BACKUP, u"FILEMAN_BACKUP", nullptr},
        {631, tbFM_POVINNRL, u"FILEMAN_POVINNRL", nullptr},
        {697, tbFUNKCEDEKANI, u"FUNKCE_DEKANI", nullptr},
        {739, tbAKRVCV_GRANT, u"AKRCV_GRANT", nullptr},
        {1197, tbALT_PERS_SESSION, u"ALT_PERS_SESSION", nullptr},
    };
    for (const auto& c : cases) {
        // Adds the key to the failure message, as all cases share the same expectations below.
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.member, c.key);
        EXPECT_EQ(TableName(c.key), QString::fromUtf16(c.name));
        if (c.caption) {
            EXPECT_EQ(TableCaption(c.key), QString::fromUtf16(c.caption));
        }
    }
    EXPECT_EQ(TableName(tbPOPSIMS), u"POPSIMS"_s);
    // Keys outside the catalogue, both tbNic and -1, give an empty string and do not fail. Key 219
    // is a real table, OSOBA, but lies one past the last caption, so its caption is empty too. Qt
    // treats null and empty strings as equal, so this does not tell them apart.
    EXPECT_EQ(TableName(tbNic), QString());
    EXPECT_EQ(TableName(-1), QString());
    EXPECT_EQ(TableCaption(219), QString());
}

// The lookup ignores case and answers 1198, the value of tbNic, for a name it does not find. With
// mainOnly set, a name whose key is above 88 counts as not found: HISTVS is key 89 and so gives
// 1198. An empty name gives 0, which is also the key of tbSTUD, in both modes.
TEST(TableCatalogue, TableIndexByName)
{
    struct Case {
        const char16_t* name;
        bool mainOnly;
        int want;
    } cases[] = {
        {u"povinn", false, 3},
        {u"POVINN", true, 3},
        {u"PZAPISK", false, tbPZAPISK},
        {u"PZAPISK", true, 1198},  // not a main table
        {u"ZDRAVOMEZ", true, 88},  // the last main table
        {u"HISTVS", true, 1198},   // the first one that is not
        {u"neznama_tabulka", false, 1198},
        {u"", false, 0},
        {u"", true, 0},
        {u"sh", false, 183},  // relation keys are names too
        {u"an_otaz", false, 399},
        {u"alt_pers_session", false, 1197},
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(TableIndexByName(QString::fromUtf16(c.name), c.mainOnly)), c.want)
            << QString::fromUtf16(c.name).toStdString() << " mainOnly=" << c.mainOnly;
}

namespace {

// Every test starts and ends with empty filter states.
class FilterStateTest : public ::testing::Test {
protected:
    // FilterState is shared by the whole process, so anything an earlier test left there would
    // otherwise add conditions to the statements built here.
    void SetUp() override { ClearFilterState(); }
    void TearDown() override
    {
        ClearFilterState();
        // The caption test also writes into UserRights, which ClearFilterState is not relied on to
        // reset.
        ClearRights();
    }
};

}  // namespace

// ApplyTableFilter edits the list in place. It upper-cases the statement and the filter, turns
// double quotes into single ones and appends the filter lines after a connecting line of their
// own. So zskr = "2024" becomes ZSKR = '2024'. Only the connecting word is chosen by the function;
// the second filter line brings its own AND.
TEST_F(FilterStateTest, ApplyTableFilterAddsWhereOrAnd)
{
    FilterState[tbZKOUS].AktualniSQLFiltr = {u"zskr = \"2024\""_s, u"and zsem = 1"_s};

    QStringList noWhere{u"select * from zkous"_s};
    EXPECT_TRUE(ApplyTableFilter(noWhere, tbZKOUS));
    EXPECT_EQ(noWhere, (QStringList{u"SELECT * FROM ZKOUS"_s, u"WHERE"_s, u"ZSKR = '2024'"_s,
                                    u"AND ZSEM = 1"_s}));

    // A WHERE that is only the tail of an identifier does not count; one in any line does.
    QStringList tailOnly{u"select x_where from zkous"_s};
    ApplyTableFilter(tailOnly, tbZKOUS);
    // The statement was one line, so index 1 is the connecting line. Taking x_where for a real
    // WHERE would put AND there and make the statement invalid.
    EXPECT_EQ(tailOnly[1], u"WHERE"_s);
    QStringList withWhere{u"select *"_s, u"from zkous z where z.zident = 5"_s};
    ApplyTableFilter(withWhere, tbZKOUS);
    // The WHERE stands in the middle of the second line, so all lines have to be searched before
    // the connecting word is chosen. Index 2 follows the two original lines.
    EXPECT_EQ(withWhere[2], u"AND"_s);
}

// With a sort order but no filter, neither WHERE nor AND is added. ORDER BY gets a line of its
// own, with a trailing blank that the comparison includes, and the sort columns follow on the next
// line.
TEST_F(FilterStateTest, ApplyTableFilterAddsTheSortOrder)
{
    FilterState[tbPOVINN].AktualniSQLTrideni = u"povinn desc"_s;
    QStringList sql{u"select * from povinn where pfakulta = \"11210\""_s};
    EXPECT_TRUE(ApplyTableFilter(sql, tbPOVINN));
    EXPECT_EQ(sql, (QStringList{u"SELECT * FROM POVINN WHERE PFAKULTA = '11210'"_s, u"ORDER BY "_s,
                                u"POVINN DESC"_s}));
}

// Even with nothing to add, the statement is rewritten and the call returns true. Text inside the
// quotes keeps its case: "Jan" becomes 'Jan' and not 'JAN'.
TEST_F(FilterStateTest, ApplyTableFilterWithAnEmptyStateOnlyPrepares)
{
    QStringList sql{u"select * from stud where sident = 1 and sjmeno = \"Jan\""_s};
    EXPECT_TRUE(ApplyTableFilter(sql, tbSTUD));
    EXPECT_EQ(sql, QStringList{u"SELECT * FROM STUD WHERE SIDENT = 1 AND SJMENO = 'Jan'"_s});
}

// Filter states exist for keys 0 to 88, so 89 is the first key refused.
TEST_F(FilterStateTest, ApplyTableFilterRefusesKeysBeyondTheMainTables)
{
    QStringList sql{u"select 1"_s};
    EXPECT_THROW(ApplyTableFilter(sql, 89), std::out_of_range);
    EXPECT_THROW(ApplyTableFilter(sql, -1), std::out_of_range);
    // The statement is still in lower case, which shows that the key is checked before any
    // rewriting starts. A caller that catches the exception keeps its list unchanged.
    EXPECT_EQ(sql, QStringList{u"select 1"_s});
}

// The filter caption joins the rights text and the current filter text with " || ". For a main
// table without a rights part the separator stays, so the caption starts with it. Unlike
// ApplyTableFilter, the caption functions answer a key above 88 with an empty string and do not
// throw.
TEST_F(FilterStateTest, Captions)
{
    UserRights.UTextFiltr[tbSTUD] = u"Jen moje fakulta"_s;
    FilterState[tbSTUD].AktualniTextFiltr = u"Ročník 1"_s;
    FilterState[tbWUCHA].AktualniTextFiltr = u"Přihlášky 2024"_s;
    FilterState[tbWUCHA].AktualniTextTrideni = u"Podle jména"_s;
    EXPECT_EQ(FilterCaptionOfTable(tbSTUD), u"Jen moje fakulta || Ročník 1"_s);
    EXPECT_EQ(FilterCaptionOfTable(tbWUCHA), u" || Přihlášky 2024"_s);  // 16..88: no rights part
    EXPECT_EQ(FilterCaptionOfTable(tbHISTVS), QString());               // above 88
    EXPECT_EQ(FilterCaptionOfTable(tbNic), QString());
    EXPECT_EQ(SortCaptionOfTable(tbWUCHA), u"Podle jména"_s);
    EXPECT_EQ(SortCaptionOfTable(tbHISTVS), QString());
}

// Every field is first given a non-default value, so a field that the clearing skips shows up in
// the second loop. A field added to FilTrid needs a line in both loops to be covered.
TEST_F(FilterStateTest, ClearFilterStateEmptiesEveryMainTable)
{
    for (FilTrid& st : FilterState) {
        st.Zmeneno = true;
        st.AktualniFiltr = {u"a"_s};
        st.AktualniSQLFiltr = {u"b"_s};
        st.AktualniTextFiltr = u"c"_s;
        st.AktualniSQLTrideni = u"d"_s;
        st.AktualniTextTrideni = u"e"_s;
        st.AktualniPocetPoliVTrideni = 3;
        st.AktualniPolozkyTrideni = {u"f"_s};
        st.JednotlivaPoleTrideni = u"g"_s;
    }
    ClearFilterState();
    for (const FilTrid& st : FilterState) {
        EXPECT_FALSE(st.Zmeneno);
        EXPECT_TRUE(st.AktualniFiltr.isEmpty());
        EXPECT_TRUE(st.AktualniSQLFiltr.isEmpty());
        EXPECT_TRUE(st.AktualniTextFiltr.isEmpty());
        EXPECT_TRUE(st.AktualniSQLTrideni.isEmpty());
        EXPECT_TRUE(st.AktualniTextTrideni.isEmpty());
        EXPECT_EQ(st.AktualniPocetPoliVTrideni, 0);
        EXPECT_TRUE(st.AktualniPolozkyTrideni.isEmpty());
        EXPECT_TRUE(st.JednotlivaPoleTrideni.isEmpty());
    }
}

namespace {

// Hooks standing in for the filter objects of the forms; every test puts the empty hooks back.
class FilterObjectHooksTest : public FilterStateTest {
protected:
    // The hooks are emptied before the base class clears the states. Tests install lambdas that
    // capture their local variables by reference, and those are gone once the test body ends, so
    // no hook may survive into the next test.
    void TearDown() override
    {
        FilterObjectHooks() = TFilterObjectHooks{};
        SavedFilterState = {};
        AppKind = u' ';
        FilterDialogTable = tbNic;
        FilterStateTest::TearDown();
    }
    // Returns the same texts for any key, but marks only tbPOVINN as changed, so a test can see
    // that the flag is copied per table. The values are deliberately awkward: mixed line ends,
    // trailing line breaks and a count above 255.
    static TableFilterTexts textsOf(int key)
    {
        TableFilterTexts t;
        t.changed = key == tbPOVINN;
        t.sqlWhere = u"((PFAKULTA = \"11210\")\r\n AND PSKUPINA is null\n)"_s;
        t.filterCaption = u"Fakulta"_s;
        t.sqlOrderBy = u"POVINN DESC\n"_s;
        t.sortCaption = u"Kód"_s;
        t.sortItemCount = 300;
        t.actualItems = u"Kód line 1\nKód line 2"_s;
        t.singleItems = u"POVINN"_s;
        return t;
    }
};

}  // namespace

// A copy replaces the old state even when there is nothing to copy. Both ways of having nothing
// are covered: no Texts hook at all, and a hook that returns no value. Each time a text is planted
// first, so an untouched state would fail.
TEST_F(FilterObjectHooksTest, WithoutFilterObjectsEveryStateIsEmpty)
{
    FilterState[tbSTUD].AktualniSQLFiltr = {u"x"_s};
    CopyFilterStateToTables();
    EXPECT_TRUE(FilterState[tbSTUD].AktualniSQLFiltr.isEmpty());

    FilterObjectHooks().Texts = [](int) { return std::optional<TableFilterTexts>(); };
    FilterState[tbSTUD].AktualniTextFiltr = u"x"_s;
    CopyFilterStateToTables();
    EXPECT_TRUE(FilterState[tbSTUD].AktualniTextFiltr.isEmpty());
}

TEST_F(FilterObjectHooksTest, CopyFilterStateToTablesTakesEveryTextOfEveryTable)
{
    QList<int> asked;
    // The hook records each key it is asked for. 89 calls ending with key 88 show that the copy
    // goes over the main tables and stops at the last one.
    FilterObjectHooks().Texts = [&](int key) {
        asked << key;
        return std::optional<TableFilterTexts>(textsOf(key));
    };
    CopyFilterStateToTables();
    EXPECT_EQ(asked.size(), kMainTableCount);
    EXPECT_EQ(asked.last(), kMainTableCount - 1);
    const FilTrid& st = FilterState[tbPOVINN];
    EXPECT_TRUE(st.Zmeneno);
    EXPECT_FALSE(FilterState[tbSTUD].Zmeneno);
    // The SQL text is cut into lines at both \r\n and \n without leaving a \r behind. The blank
    // before AND is kept, as lines are not trimmed at the front.
    EXPECT_EQ(st.AktualniSQLFiltr,
              (QStringList{u"((PFAKULTA = \"11210\")"_s, u" AND PSKUPINA is null"_s, u")"_s}));
    EXPECT_EQ(st.AktualniTextFiltr, u"Fakulta"_s);
    // The source text ends with a line break, which must not reach the sort order.
    EXPECT_EQ(st.AktualniSQLTrideni, u"POVINN DESC"_s);
    EXPECT_EQ(st.AktualniTextTrideni, u"Kód"_s);
    // The count of 300 is limited to 255, the largest value the state takes over.
    EXPECT_EQ(st.AktualniPocetPoliVTrideni, 255);
    EXPECT_EQ(st.AktualniPolozkyTrideni, (QStringList{u"Kód line 1"_s, u"Kód line 2"_s}));
    EXPECT_EQ(st.JednotlivaPoleTrideni, u"POVINN"_s);

    // Runs the copied state through ApplyTableFilter to show that the two fit together. The three
    // filter lines follow WHERE one by one with their quotes and case converted, and the sort
    // order closes the statement.
    QStringList sql{u"select povinn from povinn"_s};
    ASSERT_TRUE(ApplyTableFilter(sql, tbPOVINN));
    EXPECT_EQ(sql,
              (QStringList{u"SELECT POVINN FROM POVINN"_s, u"WHERE"_s, u"((PFAKULTA = '11210')"_s,
                           u" AND PSKUPINA IS NULL"_s, u")"_s, u"ORDER BY "_s, u"POVINN DESC"_s}));
}

// For the kinds K and F, LoadTableFilters skips the Load hook and leaves the states empty,
// although a Texts hook is installed and could supply them. For S it calls Load once and then
// copies the texts.
TEST_F(FilterObjectHooksTest, TheWorkerLoadsNoSavedFilters)
{
    int loads = 0;
    FilterObjectHooks().Load = [&] { ++loads; };
    FilterObjectHooks().Texts = [](int key) {
        return std::optional<TableFilterTexts>(textsOf(key));
    };
    for (const QChar kind : {u'K', u'F'}) {
        AppKind = kind;
        // Planted again in each round, so that both kinds must clear it themselves.
        FilterState[tbSTUD].AktualniTextFiltr = u"old"_s;
        LoadTableFilters();
        EXPECT_EQ(loads, 0);
        EXPECT_TRUE(FilterState[tbSTUD].AktualniTextFiltr.isEmpty());
        EXPECT_TRUE(FilterState[tbPOVINN].AktualniSQLFiltr.isEmpty());
    }
    AppKind = u'S';
    LoadTableFilters();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(FilterState[tbPOVINN].AktualniTextFiltr, u"Fakulta"_s);
    // After a real load the saved state matches the current one.
    EXPECT_EQ(SavedFilterState[tbPOVINN].AktualniSQLFiltr, FilterState[tbPOVINN].AktualniSQLFiltr);
}

// The dialog hook receives the key held in FilterDialogTable. The call returns true without a hook
// and also when the hook returns false, so the hook's answer is not passed on as it is.
TEST_F(FilterObjectHooksTest, TheFilterDialogOpensForTheDialogTable)
{
    EXPECT_TRUE(ShowFilterDialogForCurrentTable());  // nothing installed
    QList<int> opened;
    FilterObjectHooks().ShowDialog = [&](int key) {
        opened << key;
        return false;
    };
    FilterDialogTable = tbPOVINN;
    EXPECT_TRUE(ShowFilterDialogForCurrentTable());
    EXPECT_EQ(opened, QList<int>{tbPOVINN});
}

// The qualifier and a dot are inserted after each pair of a double quote directly followed by @.
// The first text holds three such pairs, the last one at its very end. An empty qualifier leaves
// the text alone and does not insert a lone dot.
TEST(TableCatalogueFilterItems, QualifyPlaceholders)
{
    EXPECT_EQ(QualifyPlaceholders(u"x = \"@sident and \"@a\"@"_s, u"S"_s),
              u"x = \"@S.sident and \"@S.a\"@S."_s);
    EXPECT_EQ(QualifyPlaceholders(u"x = \"@sident"_s, QString()), u"x = \"@sident"_s);
    EXPECT_EQ(QualifyPlaceholders(u"@ \" @"_s, u"S"_s), u"@ \" @"_s);  // only the pair counts
}

TEST(TableCatalogueFilterItems, FillFilterItem)
{
    TPolozka_Row row;
    // The row starts with stale values, because FillFilterItem has to reset a reused row and not
    // just write the columns it finds.
    row.negace = row.vyplneno = row.nevyplneno = row.Sablona = row.zmeneno = true;
    row.nazevUziv = u"staré"_s;

    const QVariantMap group{{u"TYP"_s, u"S"_s},
                            {u"BCISLO"_s, u"7"_s},
                            {u"NAZEV"_s, u"Osoba"_s},
                            {u"SQL"_s, u"ignored"_s}};
    // The third argument chooses a group (druh "Y") or an item ("Z"), and the last one ends up in
    // Vazba. A group takes no SQL even if the map has some, and a missing CISLO becomes "0".
    FillFilterItem(row, group, true, u"S"_s);
    EXPECT_EQ(row.druh, u"Y"_s);
    EXPECT_EQ(row.typ, u"S"_s);
    EXPECT_EQ(row.bcislo, u"7"_s);
    EXPECT_EQ(row.cislo, u"0"_s);
    EXPECT_EQ(row.nazev, u"Osoba"_s);
    EXPECT_EQ(row.Vazba, u"S"_s);
    EXPECT_TRUE(row.SQLDotaz.isEmpty());
    EXPECT_TRUE(row.nazevUziv.isEmpty());
    EXPECT_FALSE(row.negace || row.vyplneno || row.nevyplneno || row.Sablona || row.zmeneno);

    const QVariantMap listItem{{u"TYP"_s, u"P"_s},
                               {u"DTYP"_s, u"v"_s},
                               {u"DBFNADPIS"_s, u"Kód"_s},
                               {u"T"_s, u"x"_s},
                               {u"SHOWAL"_s, u"T"_s},
                               {u"NUMNAME"_s, u"STAV"_s},
                               {u"BCISLO"_s, u"7"_s},
                               {u"CISLO"_s, u"12"_s},
                               {u"NAZEV"_s, u"Stav"_s},
                               {u"SQL"_s, u"sstav = \"@x"_s},
                               {u"NADPIS"_s, u"Stav studia"_s},
                               {u"TRANSLIT"_s, u"T"_s}};
    TPolozka_Row item;
    FillFilterItem(item, listItem, false, u"S"_s);
    EXPECT_EQ(item.druh, u"Z"_s);
    // DTYP comes in as "v" and is stored in upper case. That also makes this a "V" item, the type
    // whose SQL placeholders are qualified: "@x becomes "@S.x.
    EXPECT_EQ(item.DTyp, u"V"_s);
    EXPECT_EQ(item.DPodTyp, u"i"_s);
    EXPECT_EQ(item.DBFNadpis, u"Kód"_s);
    EXPECT_EQ(item.ikona, u"I"_s);
    EXPECT_TRUE(item.rozsah);
    EXPECT_TRUE(item.ciselnik);
    EXPECT_TRUE(item.varianty);
    EXPECT_EQ(item.cislo, u"12"_s);
    EXPECT_EQ(item.numname, u"STAV"_s);
    EXPECT_EQ(item.SQLDotaz, u"sstav = \"@S.x"_s);
    EXPECT_EQ(item.Nadpis, u"Stav studia"_s);
    // NADPIS goes to Nadpis for this item, so the condition text stays empty.
    EXPECT_TRUE(item.PodminkyText.isEmpty());
    EXPECT_TRUE(item.Diakritika);
    EXPECT_FALSE(item.Pismena);
    EXPECT_TRUE(item.Translit);

    // A date item with no code list; a text ("F") item takes its condition text from NADPIS.
    const QVariantMap dateItem{{u"TYP"_s, u"P"_s},
                               {u"DTYP"_s, u"D"_s},
                               {u"T"_s, u"d"_s},
                               {u"NUMNAME"_s, QVariant()},
                               {u"SQL"_s, u"x = \"@y"_s}};
    TPolozka_Row d;
    FillFilterItem(d, dateItem, false, u"S"_s);
    EXPECT_EQ(d.ikona, u"D"_s);
    EXPECT_EQ(d.DPodTyp, u"d"_s);
    // NUMNAME is in the map but holds a null value, which counts as having no code list.
    EXPECT_FALSE(d.ciselnik);
    EXPECT_FALSE(d.rozsah);
    EXPECT_EQ(d.SQLDotaz, u"x = \"@y"_s);  // placeholders only for DTyp "V"

    const QVariantMap textItem{{u"TYP"_s, u"F"_s}, {u"DTYP"_s, u"C"_s}, {u"NADPIS"_s, u"Volný"_s}};
    TPolozka_Row f;
    FillFilterItem(f, textItem, false, QString());
    EXPECT_EQ(f.ikona, u"1"_s);
    EXPECT_EQ(f.PodminkyText, u"Volný"_s);
    EXPECT_FALSE(f.varianty);
}

// A block starts with its name. Lines up to "--- (" are skipped, as the comment line in the first
// block shows, and lines up to "--- );" form the body. A block may be empty, and the last one is
// kept even without its closing line. Each call replaces SqlBlocks, so empty input empties it.
TEST(TableCatalogueFilterItems, SplitSqlBlocks)
{
    SplitSqlBlocks({u"PRVNI"_s, u"komentář"_s, u"--- ("_s, u"select 1"_s, u"from dual"_s,
                    u"--- );"_s, u"DRUHY"_s, u"--- ("_s, u"--- );"_s, u"TRETI"_s, u"--- ("_s,
                    u"select 3"_s});
    // Stops the test on a wrong count, since the lines below index into the list.
    ASSERT_EQ(SqlBlocks.size(), 3);
    EXPECT_EQ(SqlBlocks[0].name, u"PRVNI"_s);
    EXPECT_EQ(SqlBlocks[0].lines, (QStringList{u"select 1"_s, u"from dual"_s}));
    EXPECT_EQ(SqlBlocks[1].name, u"DRUHY"_s);
    EXPECT_TRUE(SqlBlocks[1].lines.isEmpty());
    EXPECT_EQ(SqlBlocks[2].lines, QStringList{u"select 3"_s});
    SplitSqlBlocks({});
    EXPECT_TRUE(SqlBlocks.isEmpty());
}

namespace {

// Saves the session globals that OwnerCondition depends on and puts them back, so the tests can
// set them freely without affecting others.
class OwnerConditionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = {LoginUser, CurrentFaculty, InstallationCode};
        savedMulti_ = MultiFaculty;
    }
    void TearDown() override
    {
        // The indexes follow the order in which SetUp filled the array; both places have to change
        // together.
        LoginUser = saved_[0];
        CurrentFaculty = saved_[1];
        InstallationCode = saved_[2];
        MultiFaculty = savedMulti_;
    }

private:
    std::array<QString, 3> saved_;
    bool savedMulti_ = false;
};

}  // namespace

// OSVED and ZZPRAVY are limited by the signed-in user, MATRIKA by the current faculty, and STUD
// not at all. The faculty condition needs MultiFaculty to be on and a faculty other than
// InstallationCode.
TEST_F(OwnerConditionTest, ByTable)
{
    LoginUser = u"NOVAK"_s;
    InstallationCode = u"11000"_s;
    CurrentFaculty = u"11210"_s;
    MultiFaculty = true;
    EXPECT_EQ(OwnerCondition(tbOSVED), u"okdo=\"NOVAK\""_s);
    EXPECT_EQ(OwnerCondition(tbZZPRAVY), u"zzkdo=\"NOVAK\""_s);
    EXPECT_EQ(OwnerCondition(tbMATRIKA), u"mfak=\"11210\""_s);
    EXPECT_EQ(OwnerCondition(tbSTUD), QString());
    CurrentFaculty = u"11000"_s;  // the whole institution
    EXPECT_EQ(OwnerCondition(tbMATRIKA), QString());
    // Puts the faculty back, so that only the MultiFaculty switch can explain the empty condition
    // that follows.
    CurrentFaculty = u"11210"_s;
    MultiFaculty = false;
    EXPECT_EQ(OwnerCondition(tbMATRIKA), QString());
    LoginUser.clear();
    // Without a user the condition remains and compares with an empty text. An empty condition
    // would mean no restriction at all.
    EXPECT_EQ(OwnerCondition(tbOSVED), u"okdo=\"\""_s);
}
