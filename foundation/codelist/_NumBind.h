#pragma once
// Controls of any form bound to a code list: a code edit (plain or bound to a field), the control
// holding the faculty that restricts the list, an edit showing the code's name, a label or edit
// showing its abbreviation (ZKRATKA), and the picker control the binding serves (a button that
// opens the code-list picker, or a combo showing the list). While bound, the name and the
// abbreviation follow the typed code, an expired code is asked about and an invalid one is put
// back when the code edit is left, a combo's choice is checked and written into the code edit, and
// typing into an editable name edit searches the list by name.
//
// A binding holds guarded pointers: a control that is destroyed is never reached again, and the
// binding ends by itself when its picker control or its code edit is destroyed. The handlers find
// their binding by the control that raised the event and do nothing for a control without one.
// A control's own handlers of the events the binding takes (_NumEvents.h) are kept aside and called
// after the binding's (OnClick, OnExit), or given back when the binding ends.

#include "foundation/codelist/_NumEvents.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace lumo {

inline constexpr char16_t kCannotBind[] = u"Nelze propojit !!!";
inline constexpr char16_t kExpiredCodeTyped[] =
    u"Vyplnili jste expirovanou položku číselníku. Chcete ji přesto použít";
inline constexpr char16_t kInvalidCodeTyped[] = u"Vyplnili jste neplatnou položku číselníku";
inline constexpr char16_t kExpiredCodeChosen[] =
    u"Vybrali jste expirovanou položku číselníku. Chcete ji přesto použít";
inline constexpr char16_t kInvalidCodeChosen[] = u"Vybrali jste neplatnou položku číselníku";
inline constexpr char16_t kCodeNotByHand[] = u"Položku číselníku není možné ručně vybrat";

// One control bound to a code list (the key of the binding is CNum).
struct TSpojeni {
    QString list;  // upper case
    QPointer<QWidget> DBEKod;
    QPointer<QWidget> DBEFak;
    QPointer<QWidget> DBEText;
    QPointer<QWidget> DBEZkrt;
    QPointer<QWidget> CNum;
    const QObject* key = nullptr;  // CNum as it was bound (also while it is being destroyed)
    const QObject* codeKey = nullptr;
    TControlEvents::Handler SaveonClick;
    TControlEvents::Handler VyjdiVen;
    QString puvkod;
    QString omez;
    bool povin = false;
    bool odklik = false;
    bool zmenaFak = false;

    // The handlers the binding replaced, given back when it ends.
    TControlEvents::Handler ownKodChange;
    TControlEvents::Handler ownKodEnter;
    TControlEvents::Handler ownComboExit;
    TControlEvents::Handler ownZkrtChange;
    TControlEvents::KeyHandler ownTextKeyPress;
    // A plain code edit's text when it took the focus: the value that leaving it may put back.
    QString enterText;
    std::vector<QMetaObject::Connection> watches;
};

// The bindings under their list names; at most one per picker control.
std::vector<std::pair<QString, std::unique_ptr<TSpojeni>>>& CodeListBindings();
// The binding of the picker control; null when there is none.
TSpojeni* FindBinding(const QObject* pickerControl);

// Binds the controls (see the top of this header). Restriction is passed to the picker; with
// RestrictionFlag the restriction may be lifted there (a restriction given) or the faculty changed
// (none given). TextEditable lets the name edit be typed into (a name search). Required also for a
// binding that exists.
void BindCodeListEx(const QString& list, const QString& restriction, QWidget* codeEdit,
                    QWidget* facultyControl, QWidget* nameEdit, QWidget* abbreviationControl,
                    QWidget* pickerControl, bool required, bool restrictionFlag, bool textEditable);
// BindCodeListEx without restriction and abbreviation, the name edit read-only.
void BindCodeList(const QString& list, QWidget* codeEdit, QWidget* nameEdit,
                  QWidget* facultyControl, QWidget* pickerControl, bool required);
// Ends the binding of the picker control and gives the controls their own handlers back; nothing
// before the code-list catalogue is loaded.
void UnbindCodeList(QWidget* pickerControl);
// The check before saving: the bound code is in the list (CheckCodeListValueEx) or, for a combo
// without a code edit, an item is chosen when a value is required.
bool CheckBoundCode(QWidget* pickerControl, const QString& label, bool showMessage);

// Ends every binding (the end of the session).
void UnbindAllCodeLists();
// Installs the code-list service's end-of-session hook: the bindings and the picker's column lists.
void InstallCodeListFormsClose();

// --- the handlers ------------------------------------------------------------------------------------

void CNumClick(QWidget* sender);
void CNumExit(QWidget* sender);
void CNumKodChange(QWidget* sender);
void CNumKodExit(QWidget* sender);
void CNumZkrtChange(QWidget* sender);
void CKeyPress(QWidget* sender, QString& key);

// --- the decisions -----------------------------------------------------------------------------------

// Leaving the code edit with a changed value: by the code's validity letter.
enum class CodeExitAction { Keep, AskExpired, RefuseInvalid };
CodeExitAction CodeExitDecision(const QString& newValue, const QString& oldValue,
                                const QString& validity);

// Leaving the combo.
enum class ComboExitAction { Nothing, Revert, AskExpired, RefuseInvalid, RefuseByHand, Accept };
// ComboCode the chosen item's code, EditValue the code edit's; EditBrowsing: the edit is bound to a
// query that is neither edited nor inserted. ByHandForbidden: the accepted code may not be chosen
// by hand (the expired study state "V" of STAV).
ComboExitAction ComboExitDecision(const QString& comboCode, const QString& editValue,
                                  bool editBrowsing, const QString& validity, bool byHandForbidden);

}  // namespace lumo
