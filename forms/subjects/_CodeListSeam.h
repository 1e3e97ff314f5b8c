#pragma once
// The code lists of the subject picker and the subject editors, until the code-list combos and
// bindings of the shared library are built: the items of a combo over a cached code list, and the
// name shown beside a code. Each use here is a call that the binding replaces one for one
// (FillCodeCombo for CodeComboItems, BindCodeList for the code edits with their name boxes,
// CheckBoundCode for the editors' code checks).

#include <QString>
#include <QStringList>

namespace lumo {

// A combo's items: the names shown, the codes they stand for, and the item of the code.
struct TCodeComboItems {
    QStringList codes;
    QStringList names;
    int selected = -1;
};

// The items of the cached code list List for a combo, in the cache's order, with the item of Code
// selected. Unless Required, an empty item follows, selected when Code is empty. A code that is
// not in the list is one more item, selected: "??? " + the code, for the list "FAK" and the
// institution's code "Celá VŠ". A list that is not cached gives no items (standard message 5).
TCodeComboItems CodeComboItems(const QString& list, const QString& code, bool required);

// The name shown beside a code edit: the code list's Czech name of the trimmed code, empty for an
// empty code.
QString CodeNameOf(const QString& list, const QString& code);

}  // namespace lumo
