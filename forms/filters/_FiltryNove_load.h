#pragma once
// The loaders of the filter objects: the signed-in user's current saved filter and sort order and
// the relation items of the field catalogue FF, read on the data module's session.
//
// The user's saved rows are found by the person id (UserOident) and the role's settings id
// (RoleMemoId); the newest row marked current ("aktualni" = "T") counts. Each loader replaces its
// global object by one of 89 empty rows before it reads; a failure is reported and leaves the rows
// read so far.

#include "foundation/catalog/_FlistTB.h"

#include <QString>
#include <QVariantMap>

namespace lumo {

inline constexpr char16_t kInitFiltersError[] = u"Chyba inicializace filtrů: ";
inline constexpr char16_t kFindDuplicatesError[] = u"Chyba zjišťování duplicit ve filtrech: ";
inline constexpr char16_t kRemoveDuplicatesError[] = u"Chyba odstraňování duplicit ve filtrech (";
inline constexpr char16_t kInitSortsError1[] = u"Chyba inicializace třídění 1: ";
inline constexpr char16_t kInitSortsError2[] = u"Chyba inicializace třídění 2: ";

// CurrentFilters from the saved filter: its duplicate items are removed first (one item per table,
// kind and number is kept), then the condition rows get their SQL, and each item goes to the row
// of its table with its conditions. Every row ends unchanged, with an empty SQL and the filter's
// TRVANI on row 0.
void InitFilters();
// RelationFilters from the relation definitions of FF (kind "P", type "V", in use): each table
// that a definition starts from (VSELE) gets the relation item, and through it the relations of the
// related table, and so on; a relation back to a table already on the path is not followed. A
// failed query ends the load silently.
void InitRelations();
// CurrentSorts from the saved sort order: a saved item without a number is one sort field (the
// user's own order); an item with a number names a predefined order whose fields (KODY) are
// appended in their order.
void InitSorts();

// The relation item of the FF row Definition on the relation path Binding: active, with its one
// condition "more than 0 related rows" (relation code "NN", lower bound "0").
TPolozka_Row RelationItem(const QVariantMap& definition, const QString& binding, int tableIndex);

}  // namespace lumo
