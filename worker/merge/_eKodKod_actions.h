#pragma once
// The interactive actions of the code-replacement window "změny kódu v číselníku": for one code
// list it checks where an old code is used, replaces it by a new code (with the list's own checks
// for plans, rooms and employee codes), deletes the old code, or writes a merge script file.
//
// TKodKodActions holds the window's logic over the routines of the replacement (TKodKod) and over
// the window's view (TKodKodFormView), so that every action runs without a display; TFKodKod
// (_eKodKod_form.h) is the thin window. No path of this program opens the window: the merge jobs
// make it hidden and use only the routines.

#include "worker/merge/_eKodKod.h"
#include "worker/merge/_eKodKod_script.h"

#include "foundation/routines/_FieldAccess.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace lumo {

inline constexpr char16_t kCheckImportant[] = u"Kontrola důležitých položek.";
inline constexpr char16_t kCheckAuxiliary[] = u"Kontrola pomocných položek.";
inline constexpr char16_t kReplacing[] = u"Nahrazování, prosím čekejte";
inline constexpr char16_t kDeleting[] = u"Rušení původních, prosím čekejte";
inline constexpr char16_t kDone[] = u"Hotovo";
inline constexpr char16_t kCountsFor[] = u"Počty pro: ";
inline constexpr char16_t kOldCodeLabel[] = u"původní kód";
inline constexpr char16_t kNewCodeLabel[] = u"nový kód";
inline constexpr char16_t kOldCodeStillUsed[] = u"Původní kód nelze zrušit, je použit v datech";
inline constexpr char16_t kRoomMismatch[] =
    u"Nahrazení záznamu není možné provést, pokud jsou v nesouladu údaje o použití učebny (pro "
    u"přijímačky / pro rozvrh) v rušeném a cílovém záznamu.\r\n\r\nProsím sjednoťte nejprve tyto "
    u"údaje v obou záznamech číselníku.";
inline constexpr char16_t kPlanTarvoDiffers[] =
    u"Nový kód se liší příznakem TARVO od původního plánu. Nelze je zaměnit.";
inline constexpr char16_t kPlanAlreadyUsed[] =
    u"Nelze nahradit, novy plán už je použit v tabulkách: ";
inline constexpr char16_t kPlanLetter[] = u"Kód nového plánu musí začínat písmenem ";
inline constexpr char16_t kPlanTooLong1[] = u"Kód nového plánu nesmí byt delší než ";
inline constexpr char16_t kPlanTooLong2[] = u" znaků";
inline constexpr int kPlanCodeMaxLength = 15;
inline constexpr char16_t kPlanRenameFailed[] = u"Chyba při změně plánu: ";
inline constexpr char16_t kHistReplaceFailed[] = u"Chyba při nahrazování HIST: ";
inline constexpr char16_t kPersonCheckFailed[] = u"Nelze ověřit shodu osoby: ";
inline constexpr char16_t kUnknownPersons[] = u"Nelze sjednotit, neznámé osoby";
// References whose rows could not be read or counted: the old value may still be in use.
inline constexpr char16_t kUsageUnknown[] =
    u"Původní kód nelze zrušit, nelze ověřit jeho použití v tabulkách: ";
inline constexpr char16_t kScriptNotWritten[] = u"Skript pro sloučení nelze uložit do souboru ";

// The actions of the radio group " Požadovaná činnost ".
const QStringList& ReplaceActionItems();
// The fifth item an opener may offer.
inline constexpr char16_t kScriptActionItem[] = u"Sloučení (skript)";

// The count in the count columns of a display line; 0 for none and for the failure mark.
qint64 DisplayLineCount(const QString& displayLine);
// The tables of the display lines that count rows, each once, in order.
QStringList CountedTables(const QStringList& displayLines);

enum class KodKodControl { OldCode, NewCode, MergeDate, Year, Semester };

// What the actions need of the window, besides what the routines show (TKodKodView).
class TKodKodFormView : public TKodKodView {
public:
    // The edits "EStary", "ENovy", "eDSlouceni" and "eAkr" as the field checks see them.
    virtual TField field(KodKodControl control) = 0;
    virtual QString codeText(KodKodControl control) const = 0;
    virtual void setCodeText(KodKodControl control, const QString& text) = 0;
    // The read-only name of the old ("E_Stary") or the new ("E_Novy") code.
    virtual void setCodeName(KodKodControl control, const QString& name) = 0;
    // "Kontrolovat (nahradit) i v tabulkách B".
    virtual bool replaceInAuxiliary() const = 0;
    // The chosen item of " Požadovaná činnost " and the number of its items.
    virtual int actionIndex() const = 0;
    virtual int actionCount() const = 0;
    // The merge script's panel: its semester (1 winter, 2 summer, 0 none), the removal of the
    // old unit's web roles, the caption of the merge date's label, whether it is shown.
    virtual int semester() const = 0;
    virtual bool removeWebRoles() const = 0;
    virtual QString mergeDateLabel() const = 0;
    virtual bool scriptPanelVisible() const = 0;
    virtual void setScriptPanelEnabled(bool enabled) = 0;
    // "lpb" (the phase) and "LNum" (the counts' code).
    virtual void setPhaseText(const QString& text) = 0;
    virtual void setUsageText(const QString& text) = 0;
    // The list boxes show the routines' display lists anew.
    virtual void showReferences() = 0;
    virtual void focus(KodKodControl control) = 0;
    virtual void setBusy(bool busy) = 0;
    virtual void beep() = 0;
};

// The subject picker and the code-list picker as the window's buttons open them. The code-list
// picker is the program's (TFNum); the subject picker is not part of this build yet, so until one
// is connected the old-code button of the subject list chooses nothing. Tests put pickers of their
// own in their place.
struct TReplaceFormPickers {
    // PickSubject (Code in/out, Name out, Year, Faculty, Mode): true for a choice.
    std::function<bool(QString& code, QString& name, int year, const QString& faculty,
                       const QString& mode)>
        pickSubject;
    // PickCodeIntoControls on the list with the faculty, as required, into the code control (the
    // window shows the chosen code's name itself): true for a choice.
    std::function<bool(const QString& list, const QString& faculty, TField code)> pickCode;
};
TReplaceFormPickers& ReplaceFormPickers();

class TKodKodActions {
public:
    // Routines must outlive the actions.
    TKodKodActions(TKodKod& routines, TKodKodFormView& view);

    // The work lists of the important and the auxiliary references (their display lists are the
    // routines' LBAno and LBNe), and the references of the person ids (OSOBAUZIV.OIDENT) used when
    // teacher or employee codes are merged.
    QStringList ImportantReferences;
    QStringList AuxiliaryReferences;
    struct TPersonReferences {
        QStringList aWork, aDisplay, bWork, bDisplay;
    };
    TPersonReferences PersonReferences;
    // A new plan code that does not exist yet was accepted for the current replacement.
    bool PlanRenamePending = false;

    // The opener's work: the list, the faculty and the condition the window works on, and the
    // references of the list's key column (and, for teachers and employees, of the person ids).
    void OpenForList(const QString& list, const QString& faculty, const QString& condition);

    // "&Pracuj": the chosen action (with two items: check and delete; otherwise check, replace,
    // delete, replace and delete, and the merge script).
    void BPracujClick();
    // The merge script's panel is enabled only for its action.
    void rgCinnostClick();

    bool CheckFormCode(KodKodControl control, const QString& label, bool withCounts,
                       const QString& faculty);
    void CheckUsage();
    void ReplaceCode();
    void DeleteOldCode();
    bool WriteMergeScript();
    // The statements of the references (A, and B when ticked); false at the first failure.
    bool ScriptForReferences(const TScriptValues& values, QStringList& script);
    bool CheckPlanReplace(const QString& faculty);
    bool CheckRoomReplace();
    // Two employee codes of two persons: the persons are merged first (logins, references) and the
    // old person removed once nothing refers to it.
    bool MergeEmployeePersons(const QString& oldCode, const QString& newCode);

    // The handlers of the window.
    void EStaryExit();
    void ENovyExit();
    void BStaryClick();
    void BNovyClick();
    void FormActivate();

    // The file the last merge script was saved in.
    const QString& ScriptFile() const { return scriptFile_; }

private:
    QString codeName(const QString& code) const;
    // Reference lines that cannot be read or counted among Display, and references that could not
    // be listed at all.
    QStringList unreadable(const QStringList& display) const;

    TKodKod& k_;
    TKodKodFormView& view_;
    QString scriptFile_;
};

}  // namespace lumo
