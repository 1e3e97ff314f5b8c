#pragma once
// The window of the code-list record editor, TFNumEdit: the top panel (KOD "Kód", NAZEV "Název",
// ANAZEV "Angl. název", the hidden validity, who changed the row and when), the field panel of
// the 33 slots (LabelN, EditN, btN; a yes/no box in place of an edit, the combo cb1, the dean's
// and vice-dean's buttons t01 and t02) and "&OK", "&Návrat", "&Zmiz". It only shows and reports;
// what it does is TNumEditController's.

#include "forms/codelist/_numedit.h"
#include "forms/codelist/_numedit_db.h"

#include "foundation/forms/_class.h"

#include <QPointer>

#include <array>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;

namespace ui {
class TDBCheckBox;
class TDBEdit;
class TDBText;
}  // namespace ui

namespace lumo {

class TFNumEdit : public TQuorelForm, public TNumEditView {
    Q_OBJECT
public:
    explicit TFNumEdit(QWidget* parent = nullptr, ora::TOraSession* session = nullptr);
    ~TFNumEdit() override;

    TNumEditController& controller() { return controller_; }
    TNumEditDb& data() { return data_; }

    QWidget* PTop = nullptr;
    QWidget* PFields = nullptr;
    ui::TDBEdit* EKod = nullptr;
    QLabel* LNazev = nullptr;
    ui::TDBEdit* ENazev = nullptr;
    ui::TDBEdit* EANazev = nullptr;
    ui::TDBEdit* EDod = nullptr;
    ui::TDBEdit* EDdo = nullptr;
    ui::TDBCheckBox* ChNeplatnost = nullptr;
    ui::TDBText* LKdo = nullptr;
    ui::TDBText* LDt = nullptr;
    std::array<QLabel*, kSlotCount> Label{};
    std::array<ui::TDBEdit*, kSlotCount> Edit{};
    std::array<QPushButton*, kSlotCount> bt{};
    // The yes/no boxes made in place of an edit (by slot; null where there is none).
    std::array<ui::TDBCheckBox*, kSlotCount> YesNo{};
    QComboBox* cb1 = nullptr;
    QPushButton* t01 = nullptr;
    QPushButton* t02 = nullptr;
    QPushButton* Bok = nullptr;
    QPushButton* BCancel = nullptr;
    QPushButton* BZmiz = nullptr;

    // The slot whose edit or box the control is (1 to 33); 0 for none.
    int SlotOfControl(const QWidget* control) const;
    // The caption of LabelN for the control btN or EditN.
    QString SlotCaption(const QWidget* control) const;

    // TNumEditView
    void setViewMode(bool viewMode) override;
    void setCodeEnabled(bool enabled) override;
    void setNameReadOnly(bool readOnly) override;
    void setNameCaption(const QString& caption, const QString& hint) override;
    void setInfoColumns(bool hasKdo, bool hasDt) override;
    void setupSlot(int slot, const QString& column, const QString& caption, const QString& hint,
                   int maxLength, bool yesNo) override;
    void setSlotReadOnly(int slot, bool readOnly, bool greyCaption) override;
    void setFacultySlot(int slot) override;
    void bindSlot(int slot, const TReferenceBinding& binding) override;
    void setDeanButton(int slot, int which, const QString& hint) override;
    void releaseBindings() override;
    bool boundCodesValid() override;
    bool emailAccepted(int slot, const QString& caption, const QString& faculty) override;
    bool focusColumn(const QString& column) override;
    void setShrink(int pixels) override;
    void message(const QString& text) override;
    bool showModal() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* slotControl(int slot) const;

    TNumEditDb data_;
    TNumEditController controller_;
    QGridLayout* grid_ = nullptr;
    std::array<QWidget*, kSlotCount> cell_{};
    QPointer<QWidget> facultyEdit_;
    // The picker controls bound (the buttons and the combo), with the slot's caption.
    std::vector<std::pair<QPointer<QWidget>, QString>> bound_;
};

}  // namespace lumo
