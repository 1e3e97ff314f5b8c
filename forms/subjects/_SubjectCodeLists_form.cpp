/*
 * Wires a code edit to its name box and to the button that opens the shared code-list picker.
 */
#include "forms/subjects/_SubjectCodeLists_form.h"

#include "forms/subjects/_SubjectCodeLists.h"

#include "foundation/codelist/_Num_form.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace lumo {

void LinkCodeEdit(QLineEdit& edit, QLabel* nameBox, QAbstractButton* picker, const QString& list)
{
    if (nameBox) {
        QPointer<QLabel> box(nameBox);
        auto show = [box, list](const QString& code) {
            if (box)
                box->setText(CodeNameOf(list, code));
        };
        // The signal covers later changes; the direct call after it names the code already in the
        // edit.
        QObject::connect(&edit, &QLineEdit::textChanged, nameBox, show);
        show(edit.text());
    }
    if (picker) {
        QPointer<QLineEdit> target(&edit);
        QObject::connect(picker, &QAbstractButton::clicked, &edit, [target, list] {
            // The button itself is not disabled with the edit, so a click checks that the edit
            // still exists and may be changed.
            if (target && target->isEnabled() && !target->isReadOnly())
                PickCodeIntoControls(list, {}, {}, target.data(), nullptr, false, false, false);
        });
    }
}

}  // namespace lumo
