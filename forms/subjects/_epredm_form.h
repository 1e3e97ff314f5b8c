#pragma once
// The subject editor's window TPredmetEdit: the subject's code and names, its semesters with their
// hours, points and credits, the examination and the institute with their names, the teaching state,
// the unit, the teaching subject, the flags and the note, with "&OK" and "&Návrat". The controls are
// bound to the row's query (TSubjectRecordDb); the window only shows and reports, the edit is
// TPredmetEditController's.

#include "forms/subjects/_SubjectWidgets.h"
#include "forms/subjects/_epredm.h"
#include "forms/subjects/_epredm_db.h"

#include "foundation/forms/_class.h"

#include "platform/ui/DBControls.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace lumo {

class TPredmetEdit : public TQuorelForm, public TPredmetEditView {
    Q_OBJECT
public:
    explicit TPredmetEdit(TSubjectRecordDb& record, QWidget* parent = nullptr);
    ~TPredmetEdit() override;

    TPredmetEditController& controller() { return controller_; }

    QWidget* Panel = nullptr;
    ui::TDBEdit* DBEPovinn = nullptr;
    ui::TDBEdit* DBECispr = nullptr;
    QLabel* LCispr = nullptr;
    ui::TDBEdit* DBENazev = nullptr;
    ui::TDBEdit* DBEANazev = nullptr;
    ui::TDBRadioGroup* DBRGVSemZac = nullptr;
    ui::TDBRadioGroup* DBRGVSemPoc = nullptr;
    ui::TDBEdit* DBEVTyp = nullptr;
    QLabel* LVTypNazev = nullptr;
    QToolButton* BVTyp = nullptr;
    ui::TDBEdit* DBEPr1 = nullptr;
    ui::TDBEdit* DBECv1 = nullptr;
    ui::TDBEdit* DBEBody1 = nullptr;
    ui::TDBEdit* DBEEBody1 = nullptr;
    QWidget* Panel2 = nullptr;
    ui::TDBEdit* DBEPr2 = nullptr;
    ui::TDBEdit* DBECv2 = nullptr;
    ui::TDBEdit* DBEBody2 = nullptr;
    ui::TDBEdit* DBEEBody2 = nullptr;
    ui::TDBEdit* DBEGarant = nullptr;
    QLabel* LGarantNazev = nullptr;
    QToolButton* BGarant = nullptr;
    ui::TDBEdit* DBEDruh = nullptr;
    ui::TDBComboBox* DBCBVyucovan = nullptr;
    ui::TDBEdit* DBERozsahRok = nullptr;
    ui::TDBComboBox* DBCBVcem = nullptr;
    ui::TDBEdit* EditVMatka = nullptr;
    ui::TDBEdit* DBEText1 = nullptr;
    QPushButton* Bok = nullptr;
    QPushButton* BCancel = nullptr;

    // TPredmetEditView
    QString text(SubjectControl control) const override;
    void writeText(SubjectControl control, const QString& text) override;
    int itemIndex(SubjectControl control) const override;
    void setCodeItems(SubjectControl control, const QStringList& codes,
                      const QStringList& names) override;
    bool flag(SubjectFlag flag) const override;
    void setFlag(SubjectFlag flag, bool checked) override;
    bool flagVisible(SubjectFlag flag) const override;
    void setFlagVisible(SubjectFlag flag, bool visible) override;
    bool codeEnabled() const override;
    void setCodeEnabled(bool enabled) override;
    void setOkVisible(bool visible) override;
    void setPanelEnabled(bool enabled) override;
    void setSecondSemesterVisible(bool visible) override;
    bool secondSemesterVisible() const override;
    void setHint(SubjectControl control, const QString& hint) override;
    void resetEditColors() override;
    void focus(SubjectControl control) override;
    void message(const QString& text) override;
    EditResult showModal() override;
    void close(EditResult result) override;

    // The check box of a flag.
    QCheckBox* FlagBox(SubjectFlag flag) const { return boxes_.FlagBox(flag); }
    QWidget* Control(SubjectControl control) const { return boxes_.Control(control); }

private:
    TSubjectRecordDb& record_;
    TPredmetEditController controller_;
    TSubjectControls boxes_;
};

}  // namespace lumo
