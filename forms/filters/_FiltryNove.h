#pragma once
// The signed-in user's filters and sort orders of the 89 main tables: TFiltryN holds one filter row
// per table, TTRideniN one sort row per table, each indexed by the table's key. They answer per
// table the texts that the table catalogue copies into its filter state (CopyFilterStateToTables).
//
// They are loaded at sign-in (LoadTableFilters of the catalogue, which calls the loaders through
// the hooks InstallFilterObjects sets) only for identities other than "K" and "F": this worker
// never creates them, and every table stays without a filter.
//
// Rows are values: GetValue hands out a copy and SetValue stores one.

#include "foundation/catalog/_FlistTB.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lumo {

// One table's filter.
struct TFiltryN_Row {
    QList<TPolozka_Row> Polozky;  // the filter items
    QString SQL;                  // cleared when loaded
    bool Zmeneno = false;         // the filter was changed
    int Trvani = 0;               // the saved filter's TRVANI; kept on row 0 only
};

// One table's sort order.
struct TTrideniN_Row {
    QList<TTrideniPol_Row> Polozky;  // the sort items in order of precedence
    QString SQL;                     // cleared when loaded
    QString Cislo;                   // the predefined order in force; "-1" for the user's own
    QString DocSloupec;              // a temporary sort column
    bool Zmeneno = false;
    bool Pracovni = false;  // the user's own (working) order is in force
    bool Zadne = true;      // no sort order
    quint8 Docasne = 0;     // temporary-sort mark
};

// A fixed array of rows indexed by the table key; rows go in and out as copies.
template <class Row>
class TRowArray {
public:
    // Count empty rows (none for 0 or less).
    explicit TRowArray(int count) : rows_(static_cast<size_t>(count > 0 ? count : 0)) {}

    int count() const { return static_cast<int>(rows_.size()); }
    // The row of a table key; throws std::out_of_range outside the rows.
    Row GetValue(int index) const { return row(index); }
    void SetValue(int index, const Row& item) { rows_.at(checked(index)) = item; }
    Row Items(int index) const { return GetValue(index); }

protected:
    const Row& row(int index) const { return rows_.at(checked(index)); }

private:
    static size_t checked(int index)
    {
        // A negative key would wrap round to a huge one; at() refuses both.
        return index < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(index);
    }
    std::vector<Row> rows_;
};

class TFiltryN : public TRowArray<TFiltryN_Row> {
public:
    using TRowArray::TRowArray;

    // The filter's SQL text: its items with the same row of RelationFilters as relation items, the
    // word "ZAVINAC" turned back into "@".
    QString GetSQLWhere(int index) const;
    // The filter's caption (at most 500 characters).
    QString GetFilterCaption(int index) const;

    QString SQLWhere(int index) const { return GetSQLWhere(index); }
    QString NadpisFiltr(int index) const { return GetFilterCaption(index); }
};

class TTRideniN : public TRowArray<TTrideniN_Row> {
public:
    using TRowArray::TRowArray;

    // The list after "order by" (without those words), ending with a line break; empty without
    // items.
    QString GetSQLOrderBy(int index) const;
    // The names of the sort items joined by ",".
    QString GetTrideniCaption(int index) const;
    // The column expressions of the sort items joined by ",".
    QString GetSingleItems(int index) const;
    // One fixed-column line per sort item.
    QString GetActualItems(int index) const;

    QString SQLOrderBy(int index) const { return GetSQLOrderBy(index); }
    QString NadpisTrideni(int index) const { return GetTrideniCaption(index); }
    QString JednotlivePolozky(int index) const { return GetSingleItems(index); }
    QString AktualniPolozky(int index) const { return GetActualItems(index); }
};

// The filters and sort orders in force, the relation items of each table, and the working copies
// of the filter-and-sort dialog. Absent until loaded.
inline std::unique_ptr<TFiltryN> CurrentFilters;
inline std::unique_ptr<TTRideniN> CurrentSorts;
inline std::unique_ptr<TFiltryN> RelationFilters;
inline std::unique_ptr<TFiltryN> EditedFilters;
inline std::unique_ptr<TTRideniN> EditedSorts;

inline constexpr char16_t kCloneEmptySource[] = u"Chyba KlonujTN -> prázdny zdroj.";

// Row-by-row copies; for a missing source the error message kCloneEmptySource and no copy.
std::unique_ptr<TFiltryN> KlonujTN(const TFiltryN* source);
std::unique_ptr<TTRideniN> KlonujTN(const TTRideniN* source);

// The filter-and-sort dialog itself is not part of this program. A dialog edits the working copies
// of the table and answers whether the user confirmed; none is set by default.
using FilterDialogEditor = std::function<bool(int table, TFiltryN& filters, TTRideniN& sorts)>;
inline FilterDialogEditor FilterDialog;

// Makes EditedFilters and EditedSorts from the objects in force and lets the dialog edit them; when
// the user confirms, they become the objects in force and the catalogue's filter state follows
// them. True only then. Without objects (the copy is refused) or without a dialog, nothing changes.
bool ShowFilterDialog(int table);

// The texts of a main table for the catalogue; none while neither object exists.
std::optional<TableFilterTexts> FilterTextsOfTable(int key);

// Loads the user's filters, sort orders and relation items: InitFilters, InitSorts, InitRelations.
void LoadFilterObjects();

// Connects the objects to the table catalogue's hooks.
void InstallFilterObjects();

}  // namespace lumo
