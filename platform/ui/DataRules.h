#pragma once
// The rules of the data-aware controls and the grid that need no widget: how a check box, a radio
// group and a combo read and write their field, how a memo's text is stored, column widths, the
// grid's sort order and how row positions move when a row comes or goes.

#include "platform/db/OraTypes.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class QCollator;

namespace ui {

// ---- check box ---------------------------------------------------------------------------------

// A value list of a check box: one value, or several separated by ";" (the first is the one written).
// A field value matches when it equals one of them, letter case aside; NULL reads as "".
bool ValueInList(const QString& value, const QString& valueList);

enum class CheckValue { Checked, Unchecked, Neither };
// Boolean fields are checked when true; other fields compare their text with the two lists.
CheckValue CheckValueOf(const QVariant& value, ora::DataType type, const QString& valueChecked,
                        const QString& valueUnchecked);
// The value a click writes: true/false for a Boolean field, else the first value of the list (an
// empty text, which stores NULL, when the list is empty).
QVariant CheckBoxFieldValue(bool checked, ora::DataType type, const QString& valueChecked,
                            const QString& valueUnchecked);

// ---- radio group and combo ---------------------------------------------------------------------

// The item whose value (Values[i], or Items[i] when no values are given) equals the field's text;
// -1 when none does.
int ItemIndexOfValue(const QString& text, const QStringList& items, const QStringList& values);
// The value item i stands for ("" outside the items).
QString ValueOfItem(int index, const QStringList& items, const QStringList& values);

// ---- edit and memo -----------------------------------------------------------------------------

enum class CharCase { Normal, Upper, Lower };
QString ApplyCharCase(const QString& text, CharCase charCase);

// Memo texts are stored with CR LF line ends, as the family's other programs store them; the
// editor works with LF.
QString MemoTextToStored(const QString& editorText);
QString StoredToMemoText(const QString& stored);
// The stored text cut to maxLength characters (0: no limit), never between CR and LF.
QString CutToMaxLength(const QString& stored, int maxLength);

// ---- grid --------------------------------------------------------------------------------------

// Width in pixels of a column laid out from its field: display width digits plus a margin, at least
// as wide as its title when titles are shown (titleWidth < 0: no titles).
int DefaultColumnWidth(int displayWidth, int digitWidth, int titleWidth);

// Order of two field values for sorting: NULL first, numbers and dates by value, Boolean false
// first, texts by the collator.
int CompareFieldValues(const QVariant& a, const QVariant& b, ora::DataType type,
                       const QCollator& collator);
// The rows 0..n-1 ordered by their values (stable), descending when asked.
std::vector<int> SortedRows(const std::vector<QVariant>& values, ora::DataType type,
                            bool descending, const QCollator& collator);

// Display order of the query's rows (display position -> query row) after query row `row` was
// inserted and shown at display position `at`: later query rows move one down.
void InsertIntoOrder(std::vector<int>& order, int row, int at);
// ... after query row `row` was removed.
void RemoveFromOrder(std::vector<int>& order, int row);
// The inverse of an order (query row -> display position).
std::vector<int> InverseOrder(const std::vector<int>& order);

// A row's key values as one comparable text (NULL differs from "").
QString KeyText(const QVariantList& values);

}  // namespace ui
