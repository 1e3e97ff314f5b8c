#pragma once
// The code lists of the subject picker and the subject editors as their controllers hand them to
// the views: the items of a combo of a cached code list with the code each item stands for, and the
// name shown beside a code edit. The items are the shared code-list combos' (CodeComboItems), so a
// combo here shows what a combo filled by FillCodeCombo shows.

#include <QString>
#include <QStringList>

namespace lumo {

// A combo's items: the names shown, the codes they stand for, and the item of the code.
struct TCodeListItems {
    QStringList codes;
    QStringList names;
    int selected = -1;
};

// CodeComboItems of the list for the code, with the code of each item (CodeOfComboText): the
// cached list's rows; unless Required an empty item; for a code the list does not hold its item
// ("??? " + the code, "Celá VŠ" for the institution in FAK). A list that is not cached gives no
// items (standard message 5).
TCodeListItems CodeListItems(const QString& list, const QString& code, bool required);

// The name shown beside a code edit: the code list's Czech name of the trimmed code, empty for an
// empty code.
QString CodeNameOf(const QString& list, const QString& code);

}  // namespace lumo
