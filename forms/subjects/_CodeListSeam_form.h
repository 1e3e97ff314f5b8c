#pragma once
// The widgets' side of the subject forms' code lists until the code-list bindings exist: a combo
// filled from a cached code list, and a code edit with the name box beside it and its picker
// button. The picker button works once the code-list picker is installed (CodePickerHook).

#include <QString>

#include <functional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;

namespace ui {
class TDBComboBox;
}

namespace lumo {

// The code-list picker for a code edit: offered the list and the edit's code, it gives the chosen
// code and true, or false when nothing was chosen. Empty while the picker is not built; the picker
// buttons are disabled then.
inline std::function<bool(const QString& list, QString& code)> CodePickerHook;

// The bound combo shows the names of the cached code list and stands for its codes (CodeComboItems
// without a code; an empty item unless Required).
void FillCodeCombo(ui::TDBComboBox& combo, const QString& list, bool required);
// A plain combo with the items of the list and the item of Code selected; each item carries its
// code as its data.
void FillCodeCombo(QComboBox& combo, const QString& list, const QString& code, bool required);
// The code of a plain combo's selected item; empty for none.
QString ComboItemCode(const QComboBox& combo);

// The name box shows the name of the edit's code whenever the code changes; the button opens the
// code-list picker on the list and writes a chosen code into the edit (a bound edit writes it into
// its field).
void LinkCodeEdit(QLineEdit& edit, QLabel* nameBox, QAbstractButton* picker, const QString& list);

}  // namespace lumo
