#pragma once
// The foreign-subject editor's window TPredmetCiziEdit: the generated code, the names, the
// semesters with their hours, points, credits and examination letters, the university (state,
// Czech university, foreign name), the language of teaching, the attribute flags, the note, who
// changed it last, and the small group a new subject may be placed into. The controls are bound to
// the row's query (TForeignSubjectRecordDb); the window only shows and reports, the edit is
// TPredmetCiziEditController's.

#include "forms/subjects/_SubjectWidgets.h"
#include "forms/subjects/_epredmcizi.h"
#include "forms/subjects/_epredmcizi_db.h"

#include "foundation/forms/_class.h"

#include "platform/ui/DBControls.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace lumo {

class TPredmetCiziEdit : public TQuorelForm, public TPredmetCiziEditView {
    Q_OBJECT
public:
    explicit TPredmetCiziEdit(TForeignSubjectRecordDb& record, QWidget* parent = nullptr);
    ~TPredmetCiziEdit() override;

    TPredmetCiziEditController& controller() { return controller_; }

    QWidget* Panel = nullptr;
    QLabel* LPovinn = nullptr;
    ui::TDBEdit* DBENazev = nullptr;
    ui::TDBEdit* DBEANazev = nullptr;
    ui::TDBRadioGroup* rgVSemZac = nullptr;
    ui::TDBRadioGroup* rgVSemPoc = nullptr;
    ui::TDBEdit* DBEPr1 = nullptr;
    ui::TDBEdit* DBECv1 = nullptr;
    ui::TDBEdit* DBEBody1 = nullptr;
    ui::TDBEdit* DBEEBody1 = nullptr;
    QLineEdit* EVTyp1 = nullptr;
    QLabel* LVTyp1 = nullptr;
    QToolButton* BVTyp1 = nullptr;
    QWidget* Panel2 = nullptr;
    ui::TDBEdit* DBEPr2 = nullptr;
    ui::TDBEdit* DBECv2 = nullptr;
    ui::TDBEdit* DBEBody2 = nullptr;
    ui::TDBEdit* DBEEBody2 = nullptr;
    QLineEdit* EVTyp2 = nullptr;
    QLabel* LVTyp2 = nullptr;
    QToolButton* BVTyp2 = nullptr;
    ui::TDBEdit* DBEStat = nullptr;
    QLabel* LStat = nullptr;
    QToolButton* BStat = nullptr;
    ui::TDBEdit* DBECiziFak = nullptr;
    QLabel* LCiziFak = nullptr;
    QToolButton* BCiziFak = nullptr;
    ui::TDBEdit* DBEProFak = nullptr;
    ui::TDBComboBox* DBCBJazyk = nullptr;
    ui::TDBEdit* DBEText1 = nullptr;
    QWidget* PanelKdo = nullptr;
    ui::TDBText* DBTKdo = nullptr;
    ui::TDBText* DBTDt = nullptr;
    QWidget* PanelPskup = nullptr;
    QComboBox* CBPskup = nullptr;
    QPushButton* bOK = nullptr;
    QPushButton* bCancel = nullptr;

    // TPredmetCiziEditView
    QString text(SubjectControl control) const override;
    void writeText(SubjectControl control, const QString& text) override;
    int itemIndex(SubjectControl control) const override;
    void setCodeItems(SubjectControl control, const QStringList& codes,
                      const QStringList& names) override;
    bool flag(SubjectFlag flag) const override;
    void setFlag(SubjectFlag flag, bool checked) override;
    void setFlagVisible(SubjectFlag flag, bool visible) override;
    void setCodeLabel(const QString& code) override;
    void setChangedByVisible(bool visible) override;
    void setPanelEnabled(bool enabled) override;
    void setOkEnabled(bool enabled) override;
    void setSecondSemesterVisible(bool visible) override;
    bool secondSemesterVisible() const override;
    void setSmallGroupVisible(bool visible) override;
    bool smallGroupVisible() const override;
    void setSmallGroupItems(const QStringList& items) override;
    int smallGroupIndex() const override;
    void focus(SubjectControl control) override;
    void message(const QString& text) override;
    bool ask(const QString& question) override;
    EditResult showModal() override;
    void close(EditResult result) override;

    QCheckBox* FlagBox(SubjectFlag flag) const { return boxes_.FlagBox(flag); }
    QWidget* Control(SubjectControl control) const { return boxes_.Control(control); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    TForeignSubjectRecordDb& record_;
    TPredmetCiziEditController controller_;
    TSubjectControls boxes_;
};

// The program's one foreign-subject editor window, created on first use and kept until the
// application ends.
TPredmetCiziEdit& PredmetCiziEdit();
void DestroyPredmetCiziEdit();

}  // namespace lumo
