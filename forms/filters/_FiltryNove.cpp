/*
 * Serves the filter and sort objects to the table catalogue: InstallFilterObjects sets three
 * hooks, one that loads the objects, one that answers a table's texts and one that runs the
 * dialog. The texts are built anew from the rows in force at each request, so nothing here caches
 * them. The dialog works on copies of both objects, and a confirmed edit moves the copies into
 * force before the catalogue's state is refreshed from them.
 */
#include "forms/filters/_FiltryNove.h"

#include "forms/filters/_FiltryFunkce.h"
#include "forms/filters/_FiltryNove_load.h"

#include "foundation/messages/_ZpravaObr.h"
#include "foundation/sql/_SqlDialect.h"

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

template <class Objects>
std::unique_ptr<Objects> cloneRows(const Objects* source)
{
    if (!source) {
        ShowErrorMessage(QString::fromUtf16(kCloneEmptySource));
        return nullptr;
    }
    // GetValue hands out copies, so a later SetValue on the clone leaves the source as it was.
    auto copy = std::make_unique<Objects>(source->count());
    for (int i = 0; i < source->count(); ++i)
        copy->SetValue(i, source->GetValue(i));
    return copy;
}

}  // namespace

// --- TFiltryN --------------------------------------------------------------------------------------

QString TFiltryN::GetSQLWhere(int index) const
{
    // Stays empty while the relation items are not loaded; the filter is then built without them.
    QList<TPolozka_Row> relations;
    if (RelationFilters && index < RelationFilters->count())
        relations = RelationFilters->GetValue(index).Polozky;
    // The word becomes "@" only after the sub-filters are resolved; done earlier, an "@" inside a
    // value could pass for a sub-filter marker.
    return ReplaceZavinac(FilterSqlWhere(row(index).Polozky, relations, {}, index));
}

QString TFiltryN::GetFilterCaption(int index) const
{
    return FilterItemsCaption(row(index).Polozky);
}

// --- TTRideniN -------------------------------------------------------------------------------------

QString TTRideniN::GetSQLOrderBy(int index) const
{
    return SortSqlOrderBy(row(index).Polozky, index);
}

QString TTRideniN::GetTrideniCaption(int index) const { return SortCaption(row(index).Polozky); }

QString TTRideniN::GetSingleItems(int index) const
{
    return SortSingleItemsText(row(index).Polozky);
}

QString TTRideniN::GetActualItems(int index) const
{
    return SortActualItemsText(row(index).Polozky);
}

// --- copies and the dialog -------------------------------------------------------------------------

std::unique_ptr<TFiltryN> KlonujTN(const TFiltryN* source) { return cloneRows(source); }

std::unique_ptr<TTRideniN> KlonujTN(const TTRideniN* source) { return cloneRows(source); }

bool ShowFilterDialog(int table)
{
    EditedFilters = KlonujTN(CurrentFilters.get());
    // The sorts are copied only when the filters were, so two missing objects give one error
    // message, not two.
    EditedSorts = EditedFilters ? KlonujTN(CurrentSorts.get()) : nullptr;
    bool confirmed = false;
    if (EditedFilters && EditedSorts && FilterDialog)
        confirmed = FilterDialog(table, *EditedFilters, *EditedSorts);
    if (confirmed) {
        CurrentFilters = std::move(EditedFilters);
        CurrentSorts = std::move(EditedSorts);
        CopyFilterStateToTables();
    }
    // After a confirmed edit both pointers are already empty from the move; otherwise this drops
    // the copies.
    EditedFilters.reset();
    EditedSorts.reset();
    return confirmed;
}

// --- the catalogue's hooks -------------------------------------------------------------------------

std::optional<TableFilterTexts> FilterTextsOfTable(int key)
{
    if (!CurrentFilters && !CurrentSorts)
        return std::nullopt;
    TableFilterTexts t;
    // With one object absent, or a key past its rows, that half of the answer keeps its default
    // values.
    if (CurrentFilters && key < CurrentFilters->count()) {
        t.changed = CurrentFilters->GetValue(key).Zmeneno;
        t.sqlWhere = CurrentFilters->GetSQLWhere(key);
        t.filterCaption = CurrentFilters->GetFilterCaption(key);
    }
    if (CurrentSorts && key < CurrentSorts->count()) {
        t.sqlOrderBy = CurrentSorts->GetSQLOrderBy(key);
        t.sortCaption = CurrentSorts->GetTrideniCaption(key);
        t.sortItemCount = static_cast<int>(CurrentSorts->GetValue(key).Polozky.size());
        t.actualItems = CurrentSorts->GetActualItems(key);
        t.singleItems = CurrentSorts->GetSingleItems(key);
    }
    return t;
}

void LoadFilterObjects()
{
    InitFilters();
    InitSorts();
    InitRelations();
}

void InstallFilterObjects()
{
    TFilterObjectHooks& hooks = FilterObjectHooks();
    hooks.Load = LoadFilterObjects;
    hooks.Texts = FilterTextsOfTable;
    hooks.ShowDialog = ShowFilterDialog;
}

}  // namespace lumo
