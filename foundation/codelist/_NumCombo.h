#pragma once
// Combo boxes over cached code lists: filling a combo with a list's names, selecting the item of a
// code, reading the code of the chosen item, widening the drop-down list to its widest item, and
// the painter of the items, which marks expired and invalid codes.
//
// The rules are plain functions over the list's cache (CodeComboItems, ComboIndexOfCode,
// CodeOfComboText, DropDownWidth, CodeItemBackground); the widget functions apply them to a
// QComboBox. The combo's items are the rows of the cached list in their order, followed by at most
// the extra items that the filling adds: an empty item (a value is not required), and the item of a
// code the list does not hold ("??? " + code, or "Celá VŠ" for the institution in the list FAK).
//
// "Celá VŠ" stands for the institution code in both directions: a combo of FAK that shows the
// institution selects that item, and that item reads back as the institution code.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

class QComboBox;

namespace lumo {

// What FillCodeCombo puts into a combo.
struct TCodeComboItems {
    bool listKnown =
        false;  // the list is cached (otherwise the combo is emptied, standard message 5)
    QStringList items;
    int selected = -1;
};

// The items for the code: the cached list's names; unless Required an empty item at the end; for a
// non-empty code the list does not hold one more item, "??? " + code, or "Celá VŠ" for the code
// InstallationCode of the list FAK; the item of the code selected (the empty item for an empty code
// when nothing else is).
TCodeComboItems CodeComboItems(const QString& list, const QString& code, bool required);

// The index SelectCodeInCombo selects in a combo holding Items (as filled for the list): the row of
// the code; beyond the list's rows, for an empty code the first extra item when it is empty, for the
// institution code of FAK the item "Celá VŠ", otherwise the last item when it reads "??? " + code;
// -1 when there is no such item (also for a list that is not cached).
int ComboIndexOfCode(const QString& list, const QString& code, const QStringList& items);

// The code of the item at Index with the text ItemText: empty for no item and for a list that is not
// cached; the row's code within the list's rows; InstallationCode for "Celá VŠ" of FAK; the text
// after the first four characters of an item beginning with "??? "; otherwise empty.
QString CodeOfComboText(const QString& list, int index, const QString& itemText);

// The rows the drop-down shows: 20 for the developer (DeveloperMode), otherwise the screen's height
// in items less 4, at least 20.
int DropDownRows(bool developer, int screenHeight, int itemHeight);
// The width of the drop-down list: the widest item + 8 pixels, plus the scroll bar when there are
// more items than rows; 0 (the combo's own width) when that is not wider than the combo.
int DropDownWidth(int widestItem, int comboWidth, int itemCount, int rows, int scrollBarWidth);

// The painter's colours: the item's background navy (0, 0, 128) when selected or focused; otherwise
// by the validity letter of its row, grey (163, 163, 163) for "1", red (232, 65, 47) for "2", and
// the combo's own colour (an invalid QColor) for anything else.
QColor CodeItemBackground(bool selectedOrFocused, const QString& validity);
inline const QColor kNavy{0, 0, 128};
inline const QColor kExpiredGrey{163, 163, 163};
inline const QColor kInvalidRed{232, 65, 47};

// --- the widgets ------------------------------------------------------------------------------------

// Fills the combo with the list (owner-drawn, the drop-down rows as DropDownRows says) and selects
// the item of the code; then FitComboDropDownWidth. A list that is not cached empties the combo and
// reports standard message 5.
void FillCodeCombo(const QString& list, const QString& code, QComboBox* combo, bool required);
// Selects the item of the code; false when none is selected (standard message 5 for a list that is
// not cached).
bool SelectCodeInCombo(const QString& list, const QString& code, QComboBox* combo);
// The code of the selected item (standard message 5 for a list that is not cached).
QString CodeOfComboItem(const QString& list, QComboBox* combo);
// Widens the drop-down list to its widest item (DropDownWidth).
void FitComboDropDownWidth(QComboBox* combo);

// The item painter of a bound combo (CNumDrawItem): the background by CodeItemBackground of the
// item's row in List, the text one pixel right of and below the item's top-left corner.
class TCodeItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TCodeItemDelegate(const QString& list, QComboBox* combo);

    const QString& List() const { return list_; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    QString list_;
    QComboBox* combo_;
};

// Installs the painter for the list on the combo (replacing one installed before).
void InstallCodeItemPainter(const QString& list, QComboBox* combo);

}  // namespace lumo
