#pragma once
// The controls that both subject editors' windows are made of: bound edits, the picker buttons of
// the code edits, the two semester radio groups and the panel of one semester's numbers.

#include <QString>

#include <array>

class QGroupBox;
class QToolButton;
class QWidget;

namespace ui {
class TDataSource;
class TDBEdit;
class TDBRadioGroup;
}  // namespace ui

namespace lumo {

ui::TDBEdit* BoundEdit(QWidget* parent, const QString& name, ui::TDataSource& source,
                       const QString& field, bool upperCase = false);
QToolButton* CodePickerButton(QWidget* parent, const QString& name);
// " Předmět začíná v semestru ": "zimním ", "letním", "v obou" for "1", "2", "3" (VSEMZAC).
ui::TDBRadioGroup* SemesterStartGroup(QWidget* parent, ui::TDataSource& source);
// " Kolik má semestrů ": "1", "2" (VSEMPOC).
ui::TDBRadioGroup* SemesterCountGroup(QWidget* parent, ui::TDataSource& source);

// The panel of semester N (1 or 2) with its "předn.", "cvič.", "body" and "Ekredity" bound to
// VROZSAHPRn, VROZSAHCVn, VnBODY and VnEBODY, in that order in Edits.
QGroupBox* SemesterPanel(QWidget* parent, const QString& title, ui::TDataSource& source, int n,
                         std::array<ui::TDBEdit*, 4>& edits);

}  // namespace lumo
