#pragma once
// The controls that both subject editors' windows are made of: bound edits, the picker buttons of
// the code edits, the two semester radio groups and the panel of one semester's numbers; and the
// controls by the names the editors' rules give them.

#include "forms/subjects/_epredm.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <array>

class QCheckBox;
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

// A subject editor's window's controls by the names its rules give them, and the check boxes of
// the flags, with what the window's view answers about them. A name without a control reads as
// empty and takes nothing.
class TSubjectControls {
public:
    QMap<SubjectControl, QWidget*> controls;
    QMap<SubjectFlag, QCheckBox*> flags;

    QWidget* Control(SubjectControl control) const { return controls.value(control); }
    QCheckBox* FlagBox(SubjectFlag flag) const { return flags.value(flag); }

    // The text as typed, and a text put back (a bound control writes it into its field).
    QString Text(SubjectControl control) const;
    void WriteText(SubjectControl control, const QString& text);
    // A combo's chosen item (-1 for none), and its items: the names and the codes they stand for.
    int ItemIndex(SubjectControl control) const;
    void SetCodeItems(SubjectControl control, const QStringList& codes, const QStringList& names);
    bool Flag(SubjectFlag flag) const;
    void SetFlag(SubjectFlag flag, bool checked);
    bool FlagVisible(SubjectFlag flag) const;
    void SetFlagVisible(SubjectFlag flag, bool visible);
    void SetHint(SubjectControl control, const QString& hint);
    // The control takes the focus when it is enabled.
    void Focus(SubjectControl control) const;
};

}  // namespace lumo
