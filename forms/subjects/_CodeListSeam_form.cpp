/*
 * Puts code lists into widgets: bound and plain combos take their items from CodeComboItems, and a
 * code edit gets its name box and picker button wired by signals.
 */
#include "forms/subjects/_CodeListSeam_form.h"

#include "forms/subjects/_CodeListSeam.h"

#include "foundation/routines/_FieldAccess.h"

#include "platform/ui/DBControls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace lumo {

void FillCodeCombo(ui::TDBComboBox& combo, const QString& list, bool required)
{
    const TCodeComboItems items = CodeComboItems(list, {}, required);
    combo.SetValues(items.codes);
    combo.SetItems(items.names);
}

void FillCodeCombo(QComboBox& combo, const QString& list, const QString& code, bool required)
{
    const TCodeComboItems items = CodeComboItems(list, code, required);
    combo.clear();
    for (qsizetype i = 0; i < items.codes.size(); ++i)
        combo.addItem(items.names.value(i), items.codes.at(i));
    // Qt makes the first item added to an empty combo current, so the selection is set last; -1
    // leaves nothing chosen.
    combo.setCurrentIndex(items.selected);
}

QString ComboItemCode(const QComboBox& combo)
{
    return combo.currentIndex() < 0 ? QString() : combo.currentData().toString();
}

void LinkCodeEdit(QLineEdit& edit, QLabel* nameBox, QAbstractButton* picker, const QString& list)
{
    if (nameBox) {
        QPointer<QLabel> box(nameBox);
        // The slot outlives this call, so it holds its own copy of the list name and a guarded
        // pointer to the box.
        auto show = [box, list](const QString& code) {
            if (box)
                box->setText(CodeNameOf(list, code));
        };
        QObject::connect(&edit, &QLineEdit::textChanged, nameBox, show);
        // textChanged reports later changes only, so the name of the text already there is shown
        // here.
        show(edit.text());
    }
    if (picker) {
        picker->setEnabled(static_cast<bool>(CodePickerHook));
        QPointer<QLineEdit> target(&edit);
        QObject::connect(picker, &QAbstractButton::clicked, &edit, [target, list] {
            if (!target || !CodePickerHook)
                return;
            QString code = target->text().trimmed();
            // The hook takes the trimmed code and replaces it in place; on false the edit stays as
            // it was.
            if (CodePickerHook(list, code))
                ControlField(target.data())->WriteText(code);
        });
    }
}

}  // namespace lumo
