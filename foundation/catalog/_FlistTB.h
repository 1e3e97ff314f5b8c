#pragma once
// The table catalogue: the keys of the database tables that the shared code names by key instead of
// by a literal, the Oracle name of each key, the Czech captions of the first keys, and the filter
// and sort state of the 89 main tables, which queries on a main table append (ApplyTableFilter).

#include "foundation/catalog/generated/_FlistTB_tCo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariantMap>

#include <array>
#include <functional>
#include <optional>

namespace lumo {

// The Oracle name of each key 0..1197 (tbNic has none).
extern const QStringView TableNames[kTableCount];
// The captions of the keys 0..218.
extern const QStringView TableCaptions[kTableCaptionCount];

// The name of a key; empty for tbNic and out-of-range values.
QString TableName(int key);
// The caption of a key; empty beyond the captioned keys.
QString TableCaption(int key);

// The key of a table name (case-insensitive), the first one when a name repeats; tbNic when the name
// is unknown, or when MainOnly and the key is above 88. An empty name gives key 0.
tCo TableIndexByName(const QString& name, bool mainOnly);

// Filter and sort state of one main table.
struct FilTrid {
    bool Zmeneno = false;
    QStringList AktualniFiltr;
    QStringList AktualniSQLFiltr;
    QString AktualniTextFiltr;
    QString AktualniSQLTrideni;
    QString AktualniTextTrideni;
    quint8 AktualniPocetPoliVTrideni = 0;
    QStringList AktualniPolozkyTrideni;
    QString JednotlivaPoleTrideni;
};

// One condition of a filter item.
struct TPodm_Row {
    tCo PolTabulka = tbNic;
    QString PolTyp, PolCislo, Vztah, Identifikator, Promenna, PodminkaText, Relace, Hodnota1,
        Hodnota2, SQL;
    int Typ = 0;
    int Poradi = 0;
    QChar Expirace;
};

// One filter item definition.
struct TPolozka_Row {
    QString druh, typ, ikona, bcislo, cislo, numname, nazev, nazevUziv, SQLDotaz, DTyp, DPodTyp,
        Vazba, DBFNadpis, USTyp;
    bool ciselnik = false, varianty = false, rozsah = false, aktivni = false, zmeneno = false,
         negace = false, vyplneno = false, nevyplneno = false, PresnaShoda = false,
         Diakritika = false, Pismena = false, Sablona = false, Translit = false;
    QList<TPodm_Row> podminky;
    QString PodminkyText, Nadpis;
    int PoradiVeStromu = 0;
};

// One sort item.
struct TTrideniPol_Row {
    QString Druh, DTyp, DPodTyp, Cislo, Kod, Nazev, Ikona, SQLVysledek, Ciselnik, Inum;
    int poradi = 0;
    bool TrCiselnik = false, TrInum = false, TrNazev = false, TrDesc = false, TrNull = false;
};

// The current state of each main table and a saved copy.
extern std::array<FilTrid, kMainTableCount> FilterState;
extern std::array<FilTrid, kMainTableCount> SavedFilterState;

// Appends the table's current filter ("where" or "AND" and the filter lines) and sort ("order by "
// and the sort text) to the SQL lines, then prepares them (PrepareSql). Returns PrepareSql's result.
// Throws std::out_of_range for a key above 88.
bool ApplyTableFilter(QStringList& sql, int key);
// Caption of the current filter: for keys 0..15 the caption of the role's own filter of the table
// (UserRights), " || " and the table's filter caption; for keys 16..88 " || " and the filter
// caption; empty above 88.
QString FilterCaptionOfTable(int key);
// Caption of the current sort order; empty above 88.
QString SortCaptionOfTable(int key);
// The record-owner condition of a table (certificates and exam reports of the signed-in user, the
// register of the current faculty in a multi-faculty installation), or empty.
QString OwnerCondition(int key);
// Empties the state of all 89 main tables.
void ClearFilterState();

// --- the filter and sort objects -------------------------------------------------------------------
//
// The user's saved filters and sort orders are objects of the forms, a layer above the catalogue.
// The catalogue reaches them only through these hooks, which the forms install
// (InstallFilterObjects); without them no table has a filter.

// The texts of one main table's filter and sort order.
struct TableFilterTexts {
    bool changed = false;   // the filter was changed
    QString sqlWhere;       // the filter as SQL, one or more lines
    QString filterCaption;  // its caption
    QString sqlOrderBy;     // the sort order as the list after "order by"
    QString sortCaption;    // its caption
    int sortItemCount = 0;  // the number of sort items
    QString actualItems;    // one fixed-column line per sort item
    QString singleItems;    // the sort fields joined by ","
};

struct TFilterObjectHooks {
    // Loads the signed-in user's saved filters and sort orders.
    std::function<void()> Load;
    // The texts of a main table (0..88); none while the objects do not exist.
    std::function<std::optional<TableFilterTexts>(int key)> Texts;
    // Opens the filter-and-sort dialog for the table; true when the user confirmed a change.
    std::function<bool(int key)> ShowDialog;
};
TFilterObjectHooks& FilterObjectHooks();

// The table whose filter the filter dialog edits.
inline int FilterDialogTable = tbNic;

// Fills the 89 states from the filter and sort objects: the changed flag, the filter's SQL lines
// and caption, the sort order, its caption, its number of items, its item lines and its fields. A
// table for which the objects give nothing (none exist) gets an empty state.
void CopyFilterStateToTables();
// Opens the filter dialog for FilterDialogTable (when the objects are installed); true.
bool ShowFilterDialogForCurrentTable();
// The sign-in's step for the saved filters: the states are emptied, and for identities other than
// "K" and "F" the objects are loaded, copied into the states, and the states kept as the saved copy.
void LoadTableFilters();

// A filter definition row (column name in upper case -> value; a null QVariant for NULL) into an
// item of the filter tree.
void FillFilterItem(TPolozka_Row& row, const QVariantMap& definition, bool isGroup,
                    const QString& binding);
// Every double quote followed by "@" gets the alias and "." after the two characters; without an
// alias the SQL is unchanged.
QString QualifyPlaceholders(const QString& sql, const QString& alias);

// A named block of SQL lines.
struct SqlBlock {
    QString name;
    QStringList lines;
};
extern QList<SqlBlock> SqlBlocks;
// Fills SqlBlocks: a line names a block; the lines after it up to "--- (" are skipped, the lines
// after that up to "--- );" are the block's content.
void SplitSqlBlocks(const QStringList& lines);

}  // namespace lumo
