#pragma once
// The code-replacement window TFKodKod "změny kódu v číselníku": the old code (EStary, its name
// E_Stary, the picker BStary), the new code (ENovy, E_Novy, BNovy), the references of the list
// (LBAno the important ones, LBNe the auxiliary ones), the action " Požadovaná činnost " with
// "&Pracuj" and "&Zmiz", and the panel of the merge script (pUstav). The window only shows and
// reports; what it does is TKodKodActions' over the routines of TKodKod.
//
// The merge jobs make it hidden once per run (the maker installed in MergeReplaceFormFactory) and
// drive only its routines.

#include "foundation/forms/_class.h"
#include "worker/merge/_MergeJobs.h"
#include "worker/merge/_eKodKod_actions.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace lumo {

inline constexpr char16_t kKodKodCaption[] = u"změny kódu v číselníku";

class TFKodKod : public TQuorelForm, public TKodKodFormView, public TReplaceForm {
    Q_OBJECT
public:
    // Window: the main window of the merge jobs, whose window messages run while the routines
    // work; none for a window of its own.
    explicit TFKodKod(TMergeJobsWindow* window = nullptr, QWidget* parent = nullptr);
    ~TFKodKod() override;

    QLineEdit* EStary = nullptr;
    QLineEdit* E_Stary = nullptr;
    QPushButton* BStary = nullptr;
    QLineEdit* ENovy = nullptr;
    QLineEdit* E_Novy = nullptr;
    QPushButton* BNovy = nullptr;
    QCheckBox* ChBNahradB = nullptr;
    QGroupBox* rgCinnost = nullptr;
    QButtonGroup* rgCinnostItems = nullptr;
    QCheckBox* cbPotlacitHlasku = nullptr;
    QPushButton* BPracuj = nullptr;
    QPushButton* BCancel = nullptr;
    QLabel* LNum = nullptr;
    QListWidget* LBAno = nullptr;
    QListWidget* LBNe = nullptr;
    QLabel* lbTabulka = nullptr;
    QLabel* lpb = nullptr;
    QProgressBar* progBar = nullptr;
    QWidget* pUstav = nullptr;
    QLabel* LDSlouceni = nullptr;
    QLineEdit* eDSlouceni = nullptr;
    QLineEdit* eAkr = nullptr;
    QGroupBox* rgSem = nullptr;
    QRadioButton* rgSemZimni = nullptr;
    QRadioButton* rgSemLetni = nullptr;
    QCheckBox* chbOdebratRole = nullptr;

    TKodKodActions& actions() { return actions_; }
    // The opener's fifth action, the merge script, with its panel.
    void OfferMergeScript();
    // Chooses the action item (as a click on it does).
    void setActionIndex(int index);

    // TReplaceForm
    TKodKod& routines() override { return routines_; }
    void clearCodeEdits() override;

    // TKodKodView
    void ShowProgress(int percent) override;
    void ShowTableLabel(const QString& text) override;
    void ProcessEvents() override;
    bool SuppressQuestions() override;
    bool Ask(const QString& question) override;

    // TKodKodFormView
    TField field(KodKodControl control) override;
    QString codeText(KodKodControl control) const override;
    void setCodeText(KodKodControl control, const QString& text) override;
    void setCodeName(KodKodControl control, const QString& name) override;
    bool replaceInAuxiliary() const override;
    int actionIndex() const override;
    int actionCount() const override;
    int semester() const override;
    bool removeWebRoles() const override;
    QString mergeDateLabel() const override;
    bool scriptPanelVisible() const override;
    void setScriptPanelEnabled(bool enabled) override;
    void setPhaseText(const QString& text) override;
    void setUsageText(const QString& text) override;
    void showReferences() override;
    void focus(KodKodControl control) override;
    void setBusy(bool busy) override;
    void beep() override;

protected:
    bool event(QEvent* e) override;

private:
    QLineEdit* edit(KodKodControl control) const;
    void addActionItem(const QString& text);

    TMergeJobsWindow* window_ = nullptr;
    TKodKod routines_;
    TKodKodActions actions_;
    int busy_ = 0;
};

}  // namespace lumo
