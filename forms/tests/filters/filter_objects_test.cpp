// The filter and sort objects: rows as values, the texts per table, the working copies of the
// dialog, and the texts that reach the table catalogue's filter state.

#include "forms/filters/_FiltryFunkce.h"
#include "forms/filters/_FiltryNove.h"

#include "foundation/session/_SessionGlobals.h"
#include "foundation/signin/_Prava.h"
#include "foundation/sql/_SqlDialect.h"

#include "forms/tests/filters/FilterTestScope.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// An active item with one equality condition, its SQL built by ConditionSql as in real use. The
// value doubles as the condition's caption, so the item for A and 1 gives the SQL A = "1" and the
// caption A:1.
TPolozka_Row equalItem(const char* column, const char* value)
{
    TPodm_Row c;
    c.Typ = ckEqual;
    c.Promenna = QString::fromUtf8(column);
    c.Hodnota1 = QString::fromUtf8(value);
    c.PodminkaText = QString::fromUtf8(value);
    // Comes after the other fields, because ConditionSql reads the kind, column and value from the
    // row. The item expression can be empty since the row names its column.
    c.SQL = ConditionSql(c, {}, {}, false, {});
    TPolozka_Row item;
    item.typ = u"P"_s;
    item.Nadpis = QString::fromUtf8(column);
    item.aktivni = true;
    item.podminky = {c};
    return item;
}

// A sort field without a list or flags, so ORDER BY uses its expression unchanged.
TTrideniPol_Row sortField(const char* name, const char* expression)
{
    TTrideniPol_Row s;
    s.Nazev = QString::fromUtf8(name);
    s.Kod = u"K"_s;
    s.SQLVysledek = QString::fromUtf8(expression);
    return s;
}

// The filter objects, the dialog callback and the catalogue's filter state are globals. The
// fixture clears the state before each test and drops everything afterwards, so a test begins
// without objects and creates those it needs.
class FilterObjectsTest : public test::FilterTest {
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        ClearFilterState();
    }
    void TearDown() override
    {
        CurrentFilters.reset();
        CurrentSorts.reset();
        RelationFilters.reset();
        EditedFilters.reset();
        EditedSorts.reset();
        // The callbacks set by the tests capture local variables by reference, and these are gone
        // once the test body ends, so the callback must not outlive the test.
        FilterDialog = nullptr;
        FilterObjectHooks() = TFilterObjectHooks{};
        ClearFilterState();
        FilterTest::TearDown();
    }
};

TEST_F(FilterObjectsTest, RowsAreMadeEmptyAndHandedOutAsCopies)
{
    // A zero or negative count gives an object without rows instead of an error.
    EXPECT_EQ(TFiltryN(0).count(), 0);
    EXPECT_EQ(TFiltryN(-3).count(), 0);
    EXPECT_EQ(TTRideniN(-1).count(), 0);

    TFiltryN filters(kMainTableCount);
    ASSERT_EQ(filters.count(), 89);
    const TFiltryN_Row empty = filters.GetValue(88);
    EXPECT_TRUE(empty.Polozky.isEmpty());
    EXPECT_FALSE(empty.Zmeneno);
    EXPECT_EQ(empty.Trvani, 0);
    // A fresh row already answers with the neutral condition, so a table whose filter was never
    // set needs no special handling.
    EXPECT_EQ(filters.GetSQLWhere(88), u"((1=1)\n)"_s);
    EXPECT_EQ(filters.NadpisFiltr(88), QString());

    TTRideniN sorts(kMainTableCount);
    const TTrideniN_Row emptySort = sorts.GetValue(0);
    // A fresh sort is marked as none, which goes with the empty texts expected below.
    EXPECT_TRUE(emptySort.Zadne);
    EXPECT_FALSE(emptySort.Pracovni);
    EXPECT_EQ(emptySort.Docasne, 0);
    EXPECT_EQ(sorts.SQLOrderBy(0), QString());
    EXPECT_EQ(sorts.NadpisTrideni(0), QString());
    EXPECT_EQ(sorts.JednotlivePolozky(0), QString());
    EXPECT_EQ(sorts.AktualniPolozky(0), QString());

    TFiltryN_Row row;
    row.Polozky << equalItem("A", "1");
    filters.SetValue(tbHIST, row);
    row.Polozky.clear();  // the stored row is a copy
    TFiltryN_Row got = filters.GetValue(tbHIST);
    got.Polozky.clear();  // and so is the row handed out
    EXPECT_EQ(filters.GetValue(tbHIST).Polozky.size(), 1);

    // Valid indexes run from 0 to count() - 1, here 0 to 88. Both reading and writing outside them
    // throw and do not extend the rows.
    EXPECT_THROW(filters.GetValue(89), std::out_of_range);
    EXPECT_THROW(sorts.SetValue(-1, {}), std::out_of_range);
}

TEST_F(FilterObjectsTest, TheTextsOfATable)
{
    CurrentFilters = std::make_unique<TFiltryN>(kMainTableCount);
    TFiltryN_Row row;
    row.Polozky << equalItem("MAIL", "x@y") << equalItem("JMENO", "Z\"Z");
    TPolozka_Row off = equalItem("OFF", "1");
    off.aktivni = false;
    row.Polozky << off;
    CurrentFilters->SetValue(tbSTUD, row);
    // The value's "@" came back only now, after the sub-filters; the value's own word stays.
    EXPECT_EQ(UnshieldLiteralText(CurrentFilters->GetSQLWhere(tbSTUD)),
              u"( (MAIL = \"x@y\" )\n AND  (JMENO = \"Z\"\"Z\" )\n)"_s);
    // The inactive third item adds no text, yet being last in the list it leaves the ";" after the
    // second.
    EXPECT_EQ(CurrentFilters->GetFilterCaption(tbSTUD), u"MAIL:x@y;JMENO:Z\"Z;"_s);

    CurrentSorts = std::make_unique<TTRideniN>(kMainTableCount);
    TTrideniN_Row sort;
    sort.Polozky << sortField("Příjmení", "PRIJMENI") << sortField("Jméno", "JMENO");
    CurrentSorts->SetValue(tbSTUD, sort);
    EXPECT_EQ(CurrentSorts->GetSQLOrderBy(tbSTUD), u"PRIJMENI, JMENO\n"_s);
    EXPECT_EQ(CurrentSorts->GetTrideniCaption(tbSTUD), u"Příjmení,Jméno"_s);
    EXPECT_EQ(CurrentSorts->GetSingleItems(tbSTUD), u"PRIJMENI,JMENO"_s);
    EXPECT_EQ(CurrentSorts->GetActualItems(tbSTUD).split(u'\n').size(), 2);
}

TEST_F(FilterObjectsTest, TheRelationItemsOfTheTableJoinItsFilter)
{
    RelationFilters = std::make_unique<TFiltryN>(kMainTableCount);
    TPolozka_Row rel;
    rel.typ = u"P"_s;
    rel.DTyp = u"V"_s;
    rel.DBFNadpis = u"R"_s;
    rel.aktivni = true;
    rel.SQLDotaz = u"(select count(*) from R where \"@R\")"_s;
    TPodm_Row count;
    count.Typ = ckInterval;
    count.Relace = u"NN"_s;
    count.Hodnota1 = u"0"_s;
    // The placeholder makes ConditionSql put the count expression where a column would stand,
    // giving the count followed by ">0".
    count.Promenna = QString::fromUtf16(kCountPlaceholder);
    count.SQL = ConditionSql(count, rel.SQLDotaz, u"V"_s, false, u"i"_s);
    rel.podminky = {count};
    TFiltryN_Row relRow;
    relRow.Polozky << rel;
    // Relation items are kept per table; this one is stored for tbSTUD alone, which is what the
    // two checks at the end compare.
    RelationFilters->SetValue(tbSTUD, relRow);

    CurrentFilters = std::make_unique<TFiltryN>(kMainTableCount);
    TFiltryN_Row row;
    TPolozka_Row related = equalItem("R.A", "1");
    related.Vazba = u"R"_s;
    row.Polozky << related;
    CurrentFilters->SetValue(tbSTUD, row);
    CurrentFilters->SetValue(tbHIST, row);
    EXPECT_EQ(CurrentFilters->GetSQLWhere(tbSTUD),
              u"( (((select count(*) from R where ( (R.A = \"1\" )\n)))>0)\n)"_s);
    // Another table has no such relation: the item of the related table has nothing to join.
    EXPECT_EQ(CurrentFilters->GetSQLWhere(tbHIST), u"((1=1)\n)"_s);
}

TEST_F(FilterObjectsTest, CopiesOfNothingAreRefused)
{
    // The cast picks the overload, as a bare nullptr would fit both. Each call returns null and
    // logs one line, hence two equal lines below.
    EXPECT_EQ(KlonujTN(static_cast<const TFiltryN*>(nullptr)), nullptr);
    EXPECT_EQ(KlonujTN(static_cast<const TTRideniN*>(nullptr)), nullptr);
    EXPECT_EQ(log(), (QStringList{u"Chyba KlonujTN -> prázdny zdroj."_s,
                                  u"Chyba KlonujTN -> prázdny zdroj."_s}));
    // In this worker no object exists, so the dialog has nothing to edit.
    bool asked = false;
    // Records that it was called and would confirm, so the false result below can come just from
    // the missing objects.
    FilterDialog = [&](int, TFiltryN&, TTRideniN&) { return asked = true; };
    EXPECT_FALSE(ShowFilterDialog(tbPOVINN));
    EXPECT_FALSE(asked);
    EXPECT_EQ(EditedFilters, nullptr);
}

TEST_F(FilterObjectsTest, TheDialogEditsCopiesThatBecomeTheFilterOnConfirm)
{
    InstallFilterObjects();
    CurrentFilters = std::make_unique<TFiltryN>(kMainTableCount);
    CurrentSorts = std::make_unique<TTRideniN>(kMainTableCount);
    TFiltryN_Row original;
    original.Polozky << equalItem("A", "1");
    CurrentFilters->SetValue(tbPOVINN, original);

    // Captured by reference, so one callback plays the cancelled dialog first and the confirmed
    // one later.
    bool confirm = false;
    int dialogTable = -1;
    FilterDialog = [&](int table, TFiltryN& filters, TTRideniN& sorts) {
        dialogTable = table;
        // The dialog has to get working copies; edits made directly in the current filter could
        // not be undone by cancelling.
        EXPECT_NE(&filters, CurrentFilters.get());
        TFiltryN_Row edited = filters.GetValue(table);
        edited.Polozky << equalItem("B", "2");
        edited.Zmeneno = true;
        filters.SetValue(table, edited);
        TTrideniN_Row sort;
        sort.Polozky << sortField("Kód", "POVINN");
        sorts.SetValue(table, sort);
        return confirm;
    };

    FilterDialogTable = tbPOVINN;
    // The result is true although the dialog was cancelled: it says that the dialog was run, not
    // that its changes were taken over.
    EXPECT_TRUE(ShowFilterDialogForCurrentTable());
    EXPECT_EQ(dialogTable, tbPOVINN);
    EXPECT_EQ(CurrentFilters->GetValue(tbPOVINN).Polozky.size(), 1);  // cancelled: unchanged
    EXPECT_TRUE(FilterState[tbPOVINN].AktualniSQLFiltr.isEmpty());

    confirm = true;
    EXPECT_TRUE(ShowFilterDialog(tbPOVINN));
    // Two items, not three: the item added in the cancelled run was lost with its copy, and the
    // second run started again from the original.
    EXPECT_EQ(CurrentFilters->GetValue(tbPOVINN).Polozky.size(), 2);
    EXPECT_EQ(EditedFilters, nullptr);
    const FilTrid& st = FilterState[tbPOVINN];
    EXPECT_TRUE(st.Zmeneno);
    // The filter text is split at its line breaks, so the closing parenthesis becomes an entry of
    // its own and the spaces that begin the second line are kept.
    EXPECT_EQ(st.AktualniSQLFiltr,
              (QStringList{u"( (A = \"1\" )"_s, u" AND  (B = \"2\" )"_s, u")"_s}));
    EXPECT_EQ(st.AktualniTextFiltr, u"A:1;B:2"_s);
    // The line break that ends the ORDER BY text is gone here.
    EXPECT_EQ(st.AktualniSQLTrideni, u"POVINN"_s);
    EXPECT_EQ(st.AktualniPocetPoliVTrideni, 1);
    // Every other table gets the texts of its empty rows.
    EXPECT_EQ(FilterState[tbSTUD].AktualniSQLFiltr, (QStringList{u"((1=1)"_s, u")"_s}));
    EXPECT_TRUE(FilterState[tbSTUD].AktualniSQLTrideni.isEmpty());
}

TEST_F(FilterObjectsTest, WithoutObjectsTheCatalogueGetsNoTexts)
{
    // With neither object there is no value at all, which differs from empty texts. One object is
    // enough to get a result, and the part of the missing one stays empty instead of becoming the
    // neutral 1=1.
    EXPECT_FALSE(FilterTextsOfTable(tbSTUD).has_value());
    CurrentSorts = std::make_unique<TTRideniN>(kMainTableCount);
    const std::optional<TableFilterTexts> onlySorts = FilterTextsOfTable(tbSTUD);
    ASSERT_TRUE(onlySorts.has_value());
    EXPECT_TRUE(onlySorts->sqlWhere.isEmpty());
}

}  // namespace
