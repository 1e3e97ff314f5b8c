#pragma once
// The widgets' side of the subject forms' code lists: a code edit with the name box beside it and
// the button that opens the code-list picker on its list.

#include <QString>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace lumo {

// The name box shows the name of the edit's code whenever the code changes; the button opens the
// code-list picker on the list over the edit's code and writes a chosen code into the edit (a bound
// edit writes it into its field).
void LinkCodeEdit(QLineEdit& edit, QLabel* nameBox, QAbstractButton* picker, const QString& list);

}  // namespace lumo
