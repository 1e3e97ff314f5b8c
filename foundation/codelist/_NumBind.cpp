/*
 * Keeps the controls of a form in step with one code list: the code, its name, its abbreviation
 * and a picker button or combo. Binding puts the controls' own event handlers aside in a registry
 * entry and installs the handlers below, which look their entry up again by the sending control.
 * Changes flow from the code edit to the other controls, and from the combo, the abbreviation edit
 * or a name search back into the code edit. Leaving the code edit or the combo first goes through
 * a pure decision function; the handler then shows the messages and writes or reverts.
 */
#include "foundation/codelist/_NumBind.h"

#include "foundation/catalog/_Num.h"
#include "foundation/codelist/_NumCombo.h"
#include "foundation/codelist/_Num_form.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/routines/_FieldAccess.h"
#include "foundation/routines/_ValidateFields.h"

#include "platform/db/OraField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DataSource.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

const QString kAbbreviationColumn = u"ZKRATKA"_s;

// The code edit as a bound control: null for a plain edit.
ui::TDataAware* Aware(QWidget* w) { return dynamic_cast<ui::TDataAware*>(w); }

// A bound code edit whose query is open.
bool BoundOpen(QWidget* w)
{
    ui::TDataAware* a = Aware(w);
    return a && a->Field() && a->DataSource() && a->DataSource()->Active();
}

// The code the edit holds: its field's value while its query is open (empty otherwise), the text of
// a plain edit.
QString CodeValue(QWidget* w, bool trimPlain)
{
    // Only a plain edit's text can be trimmed; a bound field's value is returned exactly as
    // stored. A bound edit with a closed query gives an empty string, which callers cannot tell
    // from an empty code.
    if (!w)
        return {};
    if (Aware(w))
        return BoundOpen(w) ? Aware(w)->Field()->AsString() : QString();
    const QString text = TField(w).Text();
    return trimPlain ? text.trimmed() : text;
}

void WriteCode(QWidget* w, const QString& code)
{
    if (TField f(w); f)
        f->WriteText(code);
}

void ShowText(QWidget* w, const QString& text)
{
    // A widget that is neither a line edit nor a label is ignored, as is null, because
    // qobject_cast then yields null.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
}

QString FacultyOf(const TSpojeni& b)
{
    return b.DBEFak ? TField(b.DBEFak).Text().trimmed() : QString();
}

// Shows the abbreviation of the code, the abbreviation edit's own reaction held back meanwhile.
void ShowAbbreviation(TSpojeni& b, const QString& code)
{
    if (!b.DBEZkrt)
        return;
    const QString value = CodeColumnValue(b.list, code, kAbbreviationColumn);
    // Setting the text of a bound abbreviation edit would raise OnChange, and CNumZkrtChange would
    // then look the abbreviation up and write a code back into the code edit. Find is used so that
    // a control without events is simply written to, with nothing to suspend.
    if (TControlEvents* events = TControlEvents::Find(b.DBEZkrt)) {
        const TSuspendHandler quiet(events->OnChange);
        ShowText(b.DBEZkrt, value);
    } else {
        ShowText(b.DBEZkrt, value);
    }
}

// Linear scan that returns the first match. The pointer stays good while other bindings are added,
// but dangles once its own entry is erased, so it must not be kept across a dialog or a foreign
// handler.
TSpojeni* FindBy(const std::function<bool(const TSpojeni&)>& match)
{
    for (auto& [name, binding] : CodeListBindings())
        if (binding && match(*binding))
            return binding.get();
    return nullptr;
}

// Gives the still living controls their own handlers back.
void RestoreHandlers(TSpojeni& b)
{
    // The destroyed connections go first, so a control that dies after its binding has ended no
    // longer calls ForgetBinding.
    for (const QMetaObject::Connection& c : b.watches)
        QObject::disconnect(c);
    b.watches.clear();
    // The casts go through the guarded pointers, which Qt has already cleared when destroyed is
    // emitted. The dying control is therefore skipped and only the surviving ones get their
    // handlers back.
    if (auto* combo = qobject_cast<QComboBox*>(b.CNum.data()))
        ControlEvents(combo).OnExit = std::move(b.ownComboExit);
    if (auto* button = qobject_cast<QAbstractButton*>(b.CNum.data()))
        ControlEvents(button).OnClick = std::move(b.SaveonClick);
    if (b.DBEKod) {
        TControlEvents& events = ControlEvents(b.DBEKod);
        events.OnExit = std::move(b.VyjdiVen);
        events.OnChange = std::move(b.ownKodChange);
        events.OnEnter = std::move(b.ownKodEnter);
    }
    if (auto* z = qobject_cast<QLineEdit*>(b.DBEZkrt.data()))
        ControlEvents(z).OnChange = std::move(b.ownZkrtChange);
    if (b.DBEText && b.ownTextKeyPress)
        ControlEvents(b.DBEText).OnKeyPress = std::move(b.ownTextKeyPress);
}

// Ends the binding whose picker control or code edit is Gone (being destroyed).
void ForgetBinding(const QObject* gone)
{
    // The search compares raw addresses and never dereferences them, since the object is already
    // being destroyed and its guarded pointer no longer identifies it.
    auto& all = CodeListBindings();
    const auto it = std::find_if(all.begin(), all.end(), [gone](const auto& entry) {
        return entry.second && (entry.second->key == gone || entry.second->codeKey == gone);
    });
    if (it == all.end())
        return;
    // The entry leaves the registry before the handlers are restored, so an event raised meanwhile
    // finds no binding. The local owner keeps the object alive until RestoreHandlers is done.
    std::unique_ptr<TSpojeni> b = std::move(it->second);
    all.erase(it);
    RestoreHandlers(*b);
}

// The value -2 in either variable counts as not loaded; both must differ from it.
bool CatalogueLoaded() { return LastCachedCodeList != -2 && LastOnDemandCodeList != -2; }

ComboItemText ItemTextOf(QComboBox* combo)
{
    // The returned function guards the combo itself, so calling it after the combo is destroyed
    // gives an empty text instead of a dangling access.
    return [combo = QPointer<QComboBox>(combo)](int i) {
        return combo ? combo->itemText(i) : QString();
    };
}

}  // namespace

std::vector<std::pair<QString, std::unique_ptr<TSpojeni>>>& CodeListBindings()
{
    // The bindings are held by unique_ptr, so a TSpojeni keeps its address when the vector grows
    // or other entries are erased.
    static std::vector<std::pair<QString, std::unique_ptr<TSpojeni>>> bindings;
    return bindings;
}

TSpojeni* FindBinding(const QObject* pickerControl)
{
    if (!pickerControl)
        return nullptr;
    return FindBy([pickerControl](const TSpojeni& b) { return b.key == pickerControl; });
}

// --- the decisions -----------------------------------------------------------------------------------

CodeExitAction CodeExitDecision(const QString& newValue, const QString& oldValue,
                                const QString& validity)
{
    // An unchanged value is kept whatever its validity, so a record that already holds an expired
    // code can be passed through without a question. For example, "3" to "5" with validity "1"
    // asks, while "5" to "5" does not.
    if (newValue == oldValue)
        return CodeExitAction::Keep;
    if (validity == u"1")
        return CodeExitAction::AskExpired;
    if (validity == u"2")
        return CodeExitAction::RefuseInvalid;
    return CodeExitAction::Keep;
}

ComboExitAction ComboExitDecision(const QString& comboCode, const QString& editValue,
                                  bool editBrowsing, const QString& validity, bool byHandForbidden)
{
    if (comboCode == editValue)
        return ComboExitAction::Nothing;
    // Browsing is tested before validity because the edit cannot take the choice anyway; the combo
    // goes back without a question or message.
    if (editBrowsing)
        return ComboExitAction::Revert;
    if (validity == u"1")
        return ComboExitAction::AskExpired;
    if (validity == u"2")
        return ComboExitAction::RefuseInvalid;
    // Reached only when validity is neither "1" nor "2". For an expired code the by-hand ban is
    // therefore not reported here, and CNumExit applies it after the question has been answered
    // with yes.
    if (byHandForbidden)
        return ComboExitAction::RefuseByHand;
    return ComboExitAction::Accept;
}

// --- binding -----------------------------------------------------------------------------------------

void BindCodeListEx(const QString& list, const QString& restriction, QWidget* codeEdit,
                    QWidget* facultyControl, QWidget* nameEdit, QWidget* abbreviationControl,
                    QWidget* pickerControl, bool required, bool restrictionFlag, bool textEditable)
{
    InstallCodeListFormsClose();
    const QString name = list.toUpper();
    TSpojeni* b = FindBinding(pickerControl);
    // Handlers are taken over only once per picker control. Doing it again would store the
    // binding's own handlers as the control's, and CNumClick, for one, would then call itself
    // without end. For an existing binding the call only sets povin and refreshes what is shown.
    if (!b) {
        auto owned = std::make_unique<TSpojeni>();
        b = owned.get();
        b->list = name;
        b->DBEKod = codeEdit;
        b->DBEFak = facultyControl;
        b->DBEText = nameEdit;
        b->DBEZkrt = abbreviationControl;
        b->CNum = pickerControl;
        b->key = pickerControl;
        b->codeKey = codeEdit;
        b->omez = restriction;
        // The flag sets at most one of the two: with a restriction given it sets odklik, with an
        // empty one zmenaFak, and without the flag both stay false.
        b->odklik = restrictionFlag && !restriction.isEmpty();
        b->zmenaFak = restrictionFlag && restriction.isEmpty();

        if (auto* text = qobject_cast<QLineEdit*>(nameEdit)) {
            // A read-only name edit is left out of the Tab order but can still be clicked into.
            text->setFocusPolicy(textEditable ? Qt::StrongFocus : Qt::ClickFocus);
            text->setReadOnly(!textEditable);
            if (textEditable) {
                TControlEvents& events = ControlEvents(text);
                b->ownTextKeyPress = std::move(events.OnKeyPress);
                events.OnKeyPress = CKeyPress;
            }
        }
        if (auto* button = qobject_cast<QAbstractButton*>(pickerControl)) {
            TControlEvents& events = ControlEvents(button);
            b->SaveonClick = std::move(events.OnClick);
            events.OnClick = CNumClick;
        } else if (auto* combo = qobject_cast<QComboBox*>(pickerControl)) {
            InstallCodeItemPainter(name, combo);
            TControlEvents& events = ControlEvents(combo);
            b->ownComboExit = std::move(events.OnExit);
            // Without a code edit there is nowhere to write the choice, so no exit handler is
            // installed. The combo's own handler stays aside until the binding ends.
            events.OnExit = codeEdit ? TControlEvents::Handler(CNumExit) : nullptr;
        } else {
            ShowMessageBox(QString::fromUtf16(kCannotBind));
        }
        if (codeEdit) {
            TControlEvents& events = ControlEvents(codeEdit);
            b->VyjdiVen = std::move(events.OnExit);
            events.OnExit = CNumKodExit;
            b->ownKodChange = std::move(events.OnChange);
            events.OnChange = CNumKodChange;
            b->ownKodEnter = std::move(events.OnEnter);
            // Remembers the code on entry, which CNumKodExit uses as the old value of a plain
            // edit. The binding is looked up by sender rather than captured, so the handler does
            // nothing once the binding is gone.
            events.OnEnter = [](QWidget* sender) {
                TSpojeni* found =
                    FindBy([sender](const TSpojeni& s) { return s.DBEKod == sender; });
                if (!found)
                    return;
                found->enterText = CodeValue(sender, true);
                if (found->ownKodEnter)
                    found->ownKodEnter(sender);
            };
        }
        // Only a line edit can be typed into; an abbreviation label is merely written to and needs
        // no handler.
        if (auto* z = qobject_cast<QLineEdit*>(abbreviationControl)) {
            TControlEvents& events = ControlEvents(z);
            b->ownZkrtChange = std::move(events.OnChange);
            events.OnChange = CNumZkrtChange;
        }
        // The binding ends with its picker control or its code edit.
        if (pickerControl)
            b->watches.push_back(QObject::connect(pickerControl, &QObject::destroyed,
                                                  [key = b->key] { ForgetBinding(key); }));
        if (codeEdit)
            b->watches.push_back(QObject::connect(codeEdit, &QObject::destroyed,
                                                  [key = b->codeKey] { ForgetBinding(key); }));
        // The registry takes ownership here; b still points to the same heap object and is used
        // below.
        CodeListBindings().emplace_back(name, std::move(owned));
    }
    b->povin = required;

    // The code and the faculty as they stand.
    QString code;
    if (ui::TDataAware* aware = Aware(codeEdit)) {
        aware->SetDataField(aware->DataField().toUpper());
        code = BoundOpen(codeEdit) ? aware->Field()->AsString() : QString();
    } else if (codeEdit) {
        code = TField(codeEdit).Text();
    }
    b->enterText = code.trimmed();
    const QString faculty = FacultyOf(*b);
    if (b->DBEText)
        ShowText(b->DBEText, CodeText(name, code));
    ShowAbbreviation(*b, code);

    QString extra;
    // For these lists the extra condition narrows only the existence test below; it is not handed
    // to FillCodeCombo.
    if (name == u"POSTAV")
        extra = u"(NEPLATNOST IS NULL)"_s;
    else if (name == u"TZADOSTI" && InstallationCode == u"11000")
        extra = u"(ODVOLANI <> \"A\")"_s;
    // puvkod keeps the code only when the list does not contain it. If "12" exists, puvkod is
    // empty and "12" is selected after the fill; if "99" does not, puvkod is "99", FillCodeCombo
    // receives it and no separate selection follows.
    b->puvkod = CodeExists(name, code, faculty, extra, QDateTime(), !required, false, true)
                    ? QString()
                    : code;
    if (auto* combo = qobject_cast<QComboBox*>(pickerControl)) {
        // Filling and selecting must not look like a user's choice to those listening to the
        // combo's signals.
        const QSignalBlocker quiet(combo);
        FillCodeCombo(name, b->puvkod, combo, b->povin);
        if (code != b->puvkod)
            SelectCodeInCombo(name, code, combo);
    }
}

void BindCodeList(const QString& list, QWidget* codeEdit, QWidget* nameEdit,
                  QWidget* facultyControl, QWidget* pickerControl, bool required)
{
    BindCodeListEx(list, QString(), codeEdit, facultyControl, nameEdit, nullptr, pickerControl,
                   required, false, false);
}

void UnbindCodeList(QWidget* pickerControl)
{
    if (!CatalogueLoaded() || !pickerControl)
        return;
    auto& all = CodeListBindings();
    const auto it = std::find_if(all.begin(), all.end(), [pickerControl](const auto& entry) {
        return entry.second && entry.second->key == pickerControl;
    });
    if (it == all.end())
        return;
    std::unique_ptr<TSpojeni> b = std::move(it->second);
    all.erase(it);
    RestoreHandlers(*b);
}

void UnbindAllCodeLists()
{
    // The registry is emptied before any handler is restored, so events raised meanwhile find no
    // binding. The clear is needed because a moved-from vector is not guaranteed to be empty.
    auto all = std::move(CodeListBindings());
    CodeListBindings().clear();
    for (auto& [name, b] : all)
        if (b)
            RestoreHandlers(*b);
}

void InstallCodeListFormsClose()
{
    // A hook that is already set is left alone, which makes it cheap to call this on each bind.
    if (CloseCodeListForms)
        return;
    CloseCodeListForms = [] {
        UnbindAllCodeLists();
        if (TFNum* picker = FNum())
            picker->controller().ClearColumnLists();
    };
}

bool CheckBoundCode(QWidget* pickerControl, const QString& label, bool showMessage)
{
    if (!CatalogueLoaded()) {
        if (showMessage)
            ShowMessageBox(u"Kontrolu nelze provést ... ("_s + label + u')');
        return false;
    }
    // A control without a binding fails the check, and does so without a message even when
    // showMessage is set.
    TSpojeni* b = FindBinding(pickerControl);
    if (!b)
        return false;
    // With zmenaFak an empty TField is passed in place of the faculty control, so the check does
    // not receive the form's faculty.
    if (b->DBEKod)
        return CheckCodeListValueEx(TField(b->DBEKod.data()),
                                    b->zmenaFak ? TField() : TField(b->DBEFak.data()),
                                    pickerControl, b->povin, b->list, label, showMessage);
    // A combo without a code edit passes at once when no value is required; otherwise an item must
    // be selected.
    if (auto* combo = qobject_cast<QComboBox*>(pickerControl))
        return !b->povin || CheckComboSelected(combo, label, showMessage);
    if (showMessage)
        ShowMessageBox(u"Nelze kontrolovat pro "_s + label);
    return false;
}

// --- the handlers ------------------------------------------------------------------------------------

void CNumClick(QWidget* sender)
{
    TSpojeni* b = FindBinding(sender);
    if (!b)
        return;
    // Both the picker and the control's own handler can destroy the sender, so it is guarded
    // before either runs.
    const QPointer<QWidget> alive(sender);
    if (b->DBEKod) {
        PickCodeWithFacultyControl(b->list, b->omez, b->DBEKod, b->DBEFak, b->DBEText, b->povin,
                                   b->zmenaFak, b->odklik);
        // The picker may have ended the binding (its window closing the form).
        b = FindBinding(sender);
        if (!b)
            return;
        ShowAbbreviation(*b, CodeValue(b->DBEKod, true));
    }
    if (alive && b->SaveonClick) {
        // The handler is copied before the call because it may end the binding, which would
        // destroy the stored function while it runs. The other handlers copy for the same reason.
        const TControlEvents::Handler own = b->SaveonClick;
        own(sender);
    }
}

void CNumKodChange(QWidget* sender)
{
    TSpojeni* b = FindBy([sender](const TSpojeni& s) { return s.DBEKod == sender; });
    if (!b)
        return;
    const QString code = CodeValue(sender, true);
    // The typed code drives the combo, the name and the abbreviation first, so the control's own
    // handler runs when they already match it.
    if (auto* combo = qobject_cast<QComboBox*>(b->CNum.data()))
        SelectCodeInCombo(b->list, code, combo);
    if (b->DBEText)
        ShowText(b->DBEText, CodeText(b->list, code));
    ShowAbbreviation(*b, code);
    if (b->ownKodChange) {
        const TControlEvents::Handler own = b->ownKodChange;
        own(sender);
    }
}

void CNumZkrtChange(QWidget* sender)
{
    TSpojeni* b = FindBy([sender](const TSpojeni& s) { return s.DBEZkrt == sender; });
    if (!b || !b->DBEKod)
        return;
    const QString abbreviation = TField(sender).Text().trimmed();
    const QString code = CodeByAbbreviation(b->list, CurrentFaculty, abbreviation);
    // An abbreviation that no row has leaves the code as it is.
    const bool found = abbreviation.isEmpty() || (!code.isEmpty() && code != u"???");
    if (found) {
        TControlEvents& events = ControlEvents(b->DBEKod);
        // Without this, writing the code would run CNumKodChange, which would overwrite the
        // abbreviation while it is being typed. The name edit is therefore refreshed separately
        // below.
        const TSuspendHandler quiet(events.OnChange);
        WriteCode(b->DBEKod, code);
    }
    if (b->DBEText)
        ShowText(b->DBEText, CodeText(b->list, TField(b->DBEKod.data()).Text().trimmed()));
}

void CNumKodExit(QWidget* sender)
{
    TSpojeni* b = FindBy([sender](const TSpojeni& s) { return s.DBEKod == sender; });
    if (!b)
        return;
    const QPointer<QWidget> alive(sender);
    const QString newValue = CodeValue(sender, true);
    QString oldValue;
    // A bound edit compares with the field's old value, a plain one with the text remembered on
    // entry. With the query closed both sides are empty, so the exit counts as unchanged.
    if (ui::TDataAware* aware = Aware(sender)) {
        if (BoundOpen(sender)) {
            const QVariant old = aware->Field()->OldValue();
            oldValue = old.isNull() ? QString() : old.toString();
        }
    } else {
        oldValue = b->enterText;
    }
    auto* combo = qobject_cast<QComboBox*>(b->CNum.data());
    // The validity lookup is skipped for an unchanged code, since the decision is then Keep in any
    // case.
    const QString validity =
        newValue == oldValue
            ? QString()
            : CodeValidity(b->list, newValue, combo ? ItemTextOf(combo) : ComboItemText(),
                           combo ? combo->currentIndex() : -1);
    bool putBack = false;
    switch (CodeExitDecision(newValue, oldValue, validity)) {
    case CodeExitAction::AskExpired:
        putBack = !AskYesNo(QString::fromUtf16(kExpiredCodeTyped), true);
        break;
    case CodeExitAction::RefuseInvalid:
        ShowMessageBox(QString::fromUtf16(kInvalidCodeTyped));
        putBack = true;
        break;
    case CodeExitAction::Keep:
        break;
    }
    // The message boxes run an event loop in which the form may close or the binding may end. The
    // sender is checked and the binding looked up afresh before either is used.
    if (!alive)
        return;
    b = FindBy([sender](const TSpojeni& s) { return s.DBEKod == sender; });
    if (!b)
        return;
    if (putBack)
        WriteCode(sender, oldValue);
    // The value now in the edit becomes the next old value. Say "12" was changed to the expired
    // "15": after yes, enterText is "15" and leaving again asks nothing; after no, "12" is written
    // back and remembered.
    b->enterText = CodeValue(sender, true);
    if (b->VyjdiVen) {
        const TControlEvents::Handler own = b->VyjdiVen;
        own(sender);
    }
}

void CNumExit(QWidget* sender)
{
    TSpojeni* b = FindBinding(sender);
    auto* combo = qobject_cast<QComboBox*>(sender);
    if (!b || !combo || !b->DBEKod)
        return;
    const QPointer<QWidget> alive(sender);
    const QString comboCode = CodeOfComboItem(b->list, combo);
    QString editValue;
    bool browsing = false;
    if (ui::TDataAware* aware = Aware(b->DBEKod)) {
        // With the query closed the combo's own code stands in for the edit's value, so the two
        // are equal and nothing is checked or written.
        editValue = BoundOpen(b->DBEKod) ? aware->Field()->AsString() : comboCode;
        // Browsing means the query is open but not in an editing state, so the field cannot take a
        // new code.
        browsing = BoundOpen(b->DBEKod) && !aware->DataSource()->Editing();
    } else {
        editValue = CodeValue(b->DBEKod, true);
    }
    const QString validity =
        comboCode == editValue
            ? QString()
            : CodeValidity(b->list, comboCode, ItemTextOf(combo), combo->currentIndex());
    const bool byHand = b->list == u"STAV" && comboCode == u"V" && StudyStateVExpired;
    ComboExitAction action = ComboExitDecision(comboCode, editValue, browsing, validity, byHand);
    // The question is settled here, so the switch below never meets AskExpired. For example, with
    // "V" chosen in STAV, validity "1" and StudyStateVExpired set, yes leads to RefuseByHand and
    // its message, and no reverts silently.
    if (action == ComboExitAction::AskExpired) {
        action = AskYesNo(QString::fromUtf16(kExpiredCodeChosen), true)
                     ? (byHand ? ComboExitAction::RefuseByHand : ComboExitAction::Accept)
                     : ComboExitAction::Revert;
    }
    if (action == ComboExitAction::RefuseInvalid)
        ShowMessageBox(QString::fromUtf16(kInvalidCodeChosen));
    if (action == ComboExitAction::RefuseByHand)
        ShowMessageBox(QString::fromUtf16(kCodeNotByHand));
    if (!alive)
        return;
    b = FindBinding(sender);
    if (!b || !b->DBEKod)
        return;
    switch (action) {
    case ComboExitAction::Nothing:
        break;
    case ComboExitAction::Accept:
        // The choice has already been checked, so only the code edit's own exit handler is called,
        // not CNumKodExit, which would check the code a second time.
        WriteCode(b->DBEKod, comboCode);
        if (b->VyjdiVen) {
            const TControlEvents::Handler own = b->VyjdiVen;
            own(b->DBEKod);
        }
        break;
    // All refusals end alike: the combo is set back to the code the edit still holds, so the two
    // agree again.
    case ComboExitAction::Revert:
    case ComboExitAction::AskExpired:
    case ComboExitAction::RefuseInvalid:
    case ComboExitAction::RefuseByHand:
        SelectCodeInCombo(b->list, editValue, combo);
        break;
    }
}

void CKeyPress(QWidget* sender, QString& key)
{
    TSpojeni* b = FindBy([sender](const TSpojeni& s) { return s.DBEText == sender; });
    // Characters below 32, such as Backspace (8) or Enter (13), are not text and start no search.
    if (!b || key.isEmpty() || key.at(0).unicode() < 32)
        return;
    TNumPickerController::NameSearch search;
    search.list = b->list;
    search.faculty = FacultyOf(*b);
    search.restriction = b->omez;
    search.zmenaFak = b->zmenaFak;
    search.odklik = b->odklik;
    // The callback holds guarded controls instead of the binding, so it stays usable if the
    // binding ends before a row is chosen. The name is written last, so the chosen one stands even
    // if writing the code has changed the name edit.
    search.chosen = [text = QPointer<QWidget>(b->DBEText), code = QPointer<QWidget>(b->DBEKod)](
                        const QString& chosenCode, const QString& chosenName) {
        if (code)
            WriteCode(code, chosenCode);
        if (text)
            ShowText(text, chosenName);
    };
    // The search starts with the edit's text plus the pressed key: "No" and "v" give "Nov".
    CreateFNum().controller().StartNameSearch(TField(sender).Text() + key, std::move(search));
    if (b->ownTextKeyPress) {
        const TControlEvents::KeyHandler own = b->ownTextKeyPress;
        own(sender, key);
    }
}

}  // namespace lumo
