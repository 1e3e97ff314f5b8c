#pragma once
// The builders of the filter and sort texts of one main table: the SQL of a condition row, of a
// filter item, of a table's whole filter with its relation items and sub-filters, and of a sort
// order, and the short captions that tell the user what is filtered and sorted.
//
// They keep no state: every routine takes rows and returns text. The SQL is dialect text (PrepareSql
// runs over it when the catalogue appends it to a query). Values of conditions reach the text only as
// literals of the SQL builders (or as checked numbers and dates), whatever they hold. Inside those
// literals every "@" of a value is written as the word "ZAVINAC", because a bare "@" in a filter
// text marks a sub-filter ("@" followed by a relation name in double quotes); the finished filter
// turns the word back into "@" (TFiltryN::GetSQLWhere).
//
// A text ends lines with kFilterLineBreak.

#include "foundation/catalog/_FlistTB.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace lumo {

inline constexpr char16_t kFilterLineBreak[] = u"\n";
// How a value's "@" travels inside a filter text.
inline constexpr char16_t kFilterAtWord[] = u"ZAVINAC";
// The placeholder of an expression item (DTyp "G"): "@INPUT" in double quotes.
inline constexpr char16_t kInputPlaceholder[] = u"\"@INPUT\"";
// The relation item's count placeholder.
inline constexpr char16_t kCountPlaceholder[] = u"#POCET#";

// The kinds of a condition row (TPodm_Row::Typ).
enum ConditionKind : int {
    ckEqual = 1,         // equal to Hodnota1
    ckExpression = 2,    // the item's expression unchanged
    ckTextMatch = 3,     // text match by a three-letter code
    ckInterval = 4,      // interval with open or closed ends
    ckRange = 5,         // range or single value by a two-letter code
    ckTemplate = 6,      // template with named markers
    ckPlaceholders = 7,  // placeholder list
};

// --- SQL ----------------------------------------------------------------------------------------

// The text-match code as it is read: a second letter "P" gives first letter + "DP", a missing third
// letter is "N" ("RP" reads "RDP", "ZN" reads "ZNN").
QString NormalizeMatchCode(const QString& code);

// The SQL of one condition row. ItemSql is the item's expression (SQLDotaz), DTyp its data type,
// T the quote type of its column.
QString ConditionSql(const TPodm_Row& row, const QString& itemSql, const QString& dTyp,
                     bool translit, const QString& t);

// The SQL of one filter item of Kind ("F" the expression itself, "P" built from the conditions).
QString ItemSql(const QString& kind, const QString& dTyp, const QString& itemSql, bool negate,
                bool filled, bool notFilled, const QList<TPodm_Row>& conditions);
QString ItemSql(const TPolozka_Row& item);

// The WHERE text of the active items whose relation path equals Name, in parentheses; the top
// level (Name empty) first adds the relation items that the items need and resolves the sub-filters.
QString FilterSqlWhere(const QList<TPolozka_Row>& items, const QList<TPolozka_Row>& relationItems,
                       const QString& name, int tableIndex);

// Replaces each quoted sub-filter marker ("@" + name in double quotes) by the WHERE text of the items
// of that relation path; an empty text becomes "(1=1)". The resolution stops at an "@" that is not
// part of a quoted marker, and a marker met again while its own relation is being resolved becomes
// "(1=0)".
QString ResolveSubFilters(const QString& text, const QList<TPolozka_Row>& items,
                          const QList<TPolozka_Row>& relationItems, int tableIndex);
// The name of the sub-filter whose "@" is at the 0-based Position: the text after it up to the
// next double quote (or the end).
QString SubFilterName(const QString& text, qsizetype position);

// The relation paths that the active items need: each item's path and its shorter prefixes, without
// the paths of relation items (DTyp "V") that are themselves among the items.
QStringList RelationPathsOfItems(const QList<TPolozka_Row>& items);
// Adds Path (without a leading ".") to List once; with Recursive also every shorter dot-separated
// prefix of it.
void AddRelationPath(const QString& path, QStringList& list, bool recursive);
// The path that a relation item leads to: DBFNadpis, behind Vazba and "." when Vazba is not empty.
QString RelationKey(const TPolozka_Row& item);
// Items OR-ed together instead of AND-ed: applicants (table 8) at installation 11000, items 3517
// to 3521.
bool IsOrGroupItem(const TPolozka_Row& item, int tableIndex);
// Every "#POCET#" of Text becomes "(" + ItemSql + ")".
QString ReplaceCountPlaceholder(const QString& itemSql, const QString& text);

// Deep copies (a copied item has its own condition rows).
TPolozka_Row CopyFilterItem(const TPolozka_Row& item);
TPodm_Row CopyConditionRow(const TPodm_Row& row);

// --- captions -----------------------------------------------------------------------------------

QString FilterCaption(int kind, const QString& value1, const QString& value2, const QString& code);
QString IntervalKindCode(bool lowerInclusive, bool upperInclusive);
QString ConditionListCaption(bool negate, bool filled, bool notFilled,
                             const QList<TPodm_Row>& conditions);
QString ItemCaption(const TPolozka_Row& item);
inline constexpr int kFilterCaptionMax = 500;
// The captions of the active items, each followed by ";" (and SecondItem's caption, when given,
// before it) unless it is the last item of the list; at most 500 characters.
QString FilterItemsCaption(const QList<TPolozka_Row>& items,
                           const TPolozka_Row* secondItem = nullptr);

// --- sort texts -----------------------------------------------------------------------------------

// The list after "order by" followed by a line break; empty without items.
QString SortSqlOrderBy(const QList<TTrideniPol_Row>& items, int tableIndex);
QString SortCaption(const QList<TTrideniPol_Row>& items);
QString SortSingleItemsText(const QList<TTrideniPol_Row>& items);
// One line per item: Nazev in 40 characters, Kod in 5, DPodTyp in 1, Ciselnik in 8, SQLVysledek.
QString SortActualItemsText(const QList<TTrideniPol_Row>& items);

}  // namespace lumo
