#pragma once
// The window of the fee-type restriction editor, TFPopTypOmez: the grid gPopTypOmez of the rows,
// the buttons "Přidat", "Opravit", "Smazat", the detail panel PDetail (the combos "Druh studia",
// "Forma studia", "Financování" over the hidden code edits of their fields, the radio group
// "Program" and the memo "Poznámka") and the buttons "&OK", "&Návrat", "&Zmiz". The window only
// shows and reports; what it does is TPopTypOmezController's.

#include "forms/feetypes/_PopTypOmez.h"
#include "forms/feetypes/_PopTypOmez_db.h"

#include "foundation/forms/_class.h"

class QPushButton;
class QWidget;

namespace ui {
class TDBComboBox;
class TDBEdit;
class TDBMemo;
class TDBRadioGroup;
}  // namespace ui

namespace lumo {

class TFPopTypOmez : public TQuorelForm, public TPopTypOmezView {
    Q_OBJECT
public:
    // The rows are read on Session, the program's session when none is given.
    explicit TFPopTypOmez(QWidget* parent = nullptr, ora::TOraSession* session = nullptr);
    ~TFPopTypOmez() override;

    TPopTypOmezController& controller() { return controller_; }
    TPopTypOmezDb& data() { return data_; }

    ::TDBGrid* gPopTypOmez = nullptr;
    QPushButton* BPridat = nullptr;
    QPushButton* BOpravit = nullptr;
    QPushButton* BSmazat = nullptr;
    QWidget* PDetail = nullptr;
    ui::TDBComboBox* cbDruh = nullptr;
    ui::TDBComboBox* cbFst = nullptr;
    ui::TDBComboBox* cbFinance = nullptr;
    // The code edits of the three fields (hidden).
    ui::TDBEdit* EDruh = nullptr;
    ui::TDBEdit* EFst = nullptr;
    ui::TDBEdit* EFinance = nullptr;
    ui::TDBRadioGroup* RGProgram = nullptr;
    ui::TDBMemo* MPoznamka = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BNavrat = nullptr;
    QPushButton* BZmiz = nullptr;

    // TPopTypOmezView
    void setLook(const TPopTypOmezLook& look) override;
    void bindCodeLists() override;
    void releaseCodeLists() override;
    void focusDetail() override;
    bool ask(const QString& text) override;
    void message(const QString& text) override;
    void showModal() override;
    void closeWindow() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Declared before the controller, which holds on to it.
    TPopTypOmezDb data_;
    TPopTypOmezController controller_;
};

}  // namespace lumo
