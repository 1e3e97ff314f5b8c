#pragma once
// The generic record editor of the code lists "Editace záznamu číselníku": one row of any code
// list's table, shown, changed or created. A fixed top panel holds the columns every code list has
// (KOD, NAZEV, ANAZEV, the validity and who changed the row when); a field panel of 33 slots in
// eleven rows of three holds the table's other columns in the table's order, captioned from the
// column metadata the code-list picker reads. Yes/no columns get a check box, columns referring to
// another code list a picker button or a combo, and some lists (OBOR, USTAV, FAK, REFERENT, TSTIP,
// ZAHRSKOLA, POTYPX, PRTYP) rules of their own. The code-list picker opens it for an existing row
// and for a new row of every list but SELKLIC (_numNovaPol.h).
//
// The rules are plain functions below. The flows are TNumEditController's; it talks to the window
// through TNumEditView and to the row and the database through TNumEditData (TNumEditDb in
// _numedit_db.h). TFNumEdit (_numedit_form.h) is the thin window. This header includes no widget
// header.

#include "forms/codelist/_TiskPodpis.h"
#include "forms/codelist/_numNovaPol.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ora {
class TOraQuery;
}

namespace lumo {

struct TCodeRecordRequest;

// --- texts ------------------------------------------------------------------------------------------

inline constexpr char16_t kDeanHint[] = u"Doplnění/výběr děkana platného k aktuálnímu datu\r\n"
                                        u"(doplní se data: oident, jméno, funkce (čj, aj)).";
inline constexpr char16_t kViceDeanHint[] =
    u"Výběr proděkana platného k aktuálnímu datu\r\n(doplní se data: oident, jméno, funkce (čj, aj))";
inline constexpr char16_t kDeanButtonHint[] = u"- v kodu -";
inline constexpr char16_t kLoadPersonFailed[] = u"Chyba při načítání ";
inline constexpr char16_t kUnknownAction[] = u"Nespecifikovaná akce";
inline constexpr char16_t kFillDisponent[] = u"Vyplňte buď položku DISPONENT nebo FISKJ_FILTR";
inline constexpr char16_t kFillColumn[] = u"Vyplňte položku ";
inline constexpr char16_t kColumnMustBeFilledStart[] = u"Položka ";
inline constexpr char16_t kColumnMustBeFilledEnd[] = u" musí být vyplněná";
inline constexpr char16_t kBadJazyk[] = u"Špatně vyplněná číselníková položka JAZYK";
inline constexpr char16_t kNoAccreditation[] =
    u"Zadaná kombinace STUPR, NOBOR1, NOBOR2, JAZYK neodpovídá žádné akreditaci";
inline constexpr char16_t kNoAccreditationFaculty[] = u" pro fakultu ";
inline constexpr char16_t kAccreditationCheckFailed[] = u"Nepodařila se kontrola v akreditacích";
inline constexpr char16_t kPotypxByHand[] =
    u"Ručně není možné zadávat kódy začínající písmenem S, W a U.";
inline constexpr char16_t kPotypxExisting[] =
    u"Není možné upravovat kódy začínající písmenem S, U a W.";
inline constexpr char16_t kOborFirstPartOfTwo[] = u"První část kódu oboru ";
inline constexpr char16_t kOborOnlyPart[] = u"Zadaný kód oboru ";
inline constexpr char16_t kOborSecondPart[] = u"Druhá část kódu oboru ";
inline constexpr char16_t kOborPartNotFound[] = u" není v číselníku Půlobor.";

// The columns of the top panel, never put into slots.
inline constexpr char16_t kStandardColumns[] = u"*KOD*NAZEV*ANAZEV*DOD*DDO*NEPLATNOST*KDO*DT*";
inline constexpr int kSlotCount = 33;
inline constexpr int kSlotsPerRow = 3;
inline constexpr int kSlotRows = kSlotCount / kSlotsPerRow;

// --- the slots ----------------------------------------------------------------------------------------

// The row's columns placed: the slot columns (slot N holds Slots[N - 1]), the info columns and, in
// copy mode, the columns copied from the copy source.
struct TSlotPlan {
    QStringList slotColumns;
    bool hasKdo = false;
    bool hasDt = false;
    QStringList copyColumns;
    int rowsUsed() const
    {
        return (static_cast<int>(slotColumns.size()) + kSlotsPerRow - 1) / kSlotsPerRow;
    }
    bool operator==(const TSlotPlan&) const = default;
};
// The columns in the order of the query: KDO and DT only fill their labels, the standard columns
// are skipped, NOVY_SP of OBOR is skipped unless the edit faculty is 11210, every other column
// takes the next slot while slots remain. In copy mode the standard columns but KOD and the slot
// columns are copied.
TSlotPlan AssignSlots(const QStringList& columns, const QString& list, const QString& editFaculty,
                      bool copyMode);
// How much shorter the form and the field panel are made for the slot rows used.
int FormShrinkPixels(int rowsUsed);

// What a slot's column gets by its list's own rules.
struct TSlotRuleInput {
    QString list;
    QString column;
    bool isNew = false;
    bool isCopy = false;
    bool newAccreditation = false;  // OBOR: IsNewAccreditationCodes of the row
    QString installationCode;
    bool departmentLocked = false;  // USTAV: BlockDepartmentEdits with IDORG filled
    bool stipPovDisp = false;       // TSTIP: the faculty's pmStipPovDisp
};
struct TSlotRule {
    bool readOnly = false;
    bool greyCaption = false;  // a read-only yes/no box captioned in grey
    QString newValue;          // written into a new row (empty: nothing)
    int deanButton = 0;        // 1 the dean's button t01, 2 the vice-dean's t02
    bool operator==(const TSlotRule&) const = default;
};
TSlotRule SlotRule(const TSlotRuleInput& input);

// The value a yes/no column of a new row starts with: "A" stays, anything else becomes "N".
QString YesNoNewValue(const QString& value);

// How a reference column is bound.
enum class TReferenceKind { None, Combo, Button };
struct TReferenceBinding {
    TReferenceKind kind = TReferenceKind::None;
    QString targetList;
    QString restriction;
    bool required = false;
    bool extended = false;  // BindCodeListEx (a restriction that may not be lifted)
    bool operator==(const TReferenceBinding&) const = default;
};
// The target of the edited List's Column ("TABLE.COLUMN" from the metadata): JAZYK, REGION and
// TYPKOM in the combo (while ComboFree), another list the code-list service knows (Known) on the
// button, anything else not at all.
TReferenceBinding ReferenceBindingFor(const QString& list, const QString& column,
                                      const QString& target, bool comboFree,
                                      const std::function<bool(const QString&)>& known,
                                      const QString& installationCode);

// OBOR's parameters of a new row ("STUPR*STUPR2*NOBOR1*NOBOR2*JAZYK*AKRFDOPARAM code").
struct TOborParameters {
    QString stupr, stupr2, nobor1, nobor2, jazyk, accreditation;
    bool operator==(const TOborParameters&) const = default;
};
TOborParameters OborParameterValues(const QString& text);

// --- the OK checks ------------------------------------------------------------------------------------

// Old and new accreditation codes mixed: the message, empty when they are not.
QString AccreditationMixMessage(const QString& stupr, const QString& nobor1, const QString& nobor2,
                                bool newAccreditationRow);
// Codes of a new accreditation are entered: STUPR of 5 characters or more, NOBOR1 or NOBOR2 of 9.
bool NewAccreditationEntered(const QString& stupr, const QString& nobor1, const QString& nobor2);
// The count of AKRFDOPARAM rows matching the codes (dialect text; the values are the parameters
// NOBOR1, NOBOR2, STUPR, JAZYK and, WithFaculty, KOD_FAK).
QStringList AccreditationCountSql(bool withFaculty);
// A new POTYPX code by its first letter: the refusal, empty when it passes.
QString PotypxNewCodeMessage(const QString& code);
// An existing POTYPX row may not be changed when its code begins with S, U or W.
bool PotypxCodeLocked(const QString& code);
// A new OBOR code at 11210: its first six characters and the rest, each trimmed (one part for a
// code of fewer than seven characters).
QStringList OborCodeParts(const QString& code);
// The refusal of the part at Index (0 or 1) of Count parts.
QString OborCodePartMessage(int index, int count, const QString& part);

// --- the controller -----------------------------------------------------------------------------------

class TNumEditView {
public:
    virtual ~TNumEditView() = default;
    // View mode: only "&Zmiz", both panels disabled; otherwise "&OK" and "&Návrat".
    virtual void setViewMode(bool viewMode) = 0;
    virtual void setCodeEnabled(bool enabled) = 0;
    virtual void setNameReadOnly(bool readOnly) = 0;
    virtual void setNameCaption(const QString& caption, const QString& hint) = 0;
    // The labels of KDO and DT shown (bound to the row) when the table has them.
    virtual void setInfoColumns(bool hasKdo, bool hasDt) = 0;
    // Slot N (1 to 33) bound to its column, or hidden (an empty column).
    virtual void setupSlot(int slot, const QString& column, const QString& caption,
                           const QString& hint, int maxLength, bool yesNo) = 0;
    virtual void setSlotReadOnly(int slot, bool readOnly, bool greyCaption) = 0;
    // The slot's edit is the faculty control of the bindings.
    virtual void setFacultySlot(int slot) = 0;
    virtual void bindSlot(int slot, const TReferenceBinding& binding) = 0;
    virtual void setDeanButton(int slot, int which, const QString& hint) = 0;
    // Removes the bindings of the visible buttons and the combo.
    virtual void releaseBindings() = 0;
    // Every visible bound button and combo holds a valid code (the message shown names the slot).
    virtual bool boundCodesValid() = 0;
    // The e-mail of the slot passes the address check and the faculty's domain check.
    virtual bool emailAccepted(int slot, const QString& caption, const QString& faculty) = 0;
    // Focus on the column's control (KOD, NAZEV or a slot's column); false when it cannot take it.
    virtual bool focusColumn(const QString& column) = 0;
    virtual void setShrink(int pixels) = 0;
    virtual void message(const QString& text) = 0;
    // Modal until closed; true when closed with OK. Where nobody could answer it, it names itself
    // in the log and gives false.
    virtual bool showModal() = 0;
};

class TNumEditData {
public:
    virtual ~TNumEditData() = default;
    // Reads the row (the code in the list, within the faculty when it is part of the key); false
    // when the statement failed (reported).
    virtual bool open(const QString& list, const QString& code, const QString& faculty,
                      bool facultyInKey) = 0;
    virtual QStringList columns() const = 0;
    virtual QString value(const QString& column) const = 0;
    virtual void setValue(const QString& column, const QString& value) = 0;
    virtual int displayWidth(const QString& column) = 0;
    virtual void insertRow() = 0;
    virtual void editRow() = 0;
    virtual void cancelRow() = 0;
    // The text fields trimmed and the row posted; throws the database's error.
    virtual void saveRow() = 0;
    virtual void close() = 0;
    // The columns' values from the copy source's current row.
    virtual void copyFrom(ora::TOraQuery& source, const QStringList& columns) = 0;

    // The database's answers for OK.
    virtual std::optional<int> accreditationCount(const QString& nobor1, const QString& nobor2,
                                                  const QString& stupr, const QString& jazyk,
                                                  const QString& faculty) = 0;
    virtual bool codeExists(const QString& list, const QString& code,
                            const QString& extraCondition) = 0;
    // KontrolaNumKodu: may prefix the code; a refusal is reported and gives false.
    virtual bool checkNewCode(QString& code, const QString& faculty, const QString& list) = 0;
    // ZAHRSKOLA_GEN's next value; -1 on failure (reported).
    virtual qint64 nextForeignSchoolCode() = 0;
    virtual QString codeText(const QString& list, const QString& code) = 0;
    virtual QString codeTextEnglish(const QString& list, const QString& code) = 0;
    virtual bool knownCodeList(const QString& list) = 0;
};

// What the editor takes from the session (the tests give their own).
struct TNumEditSession {
    bool akNum = false;
    QString installationCode;
    QString currentFaculty;
    QString loginUser;
    bool multiFaculty = false;
    bool blockDepartmentEdits = false;
    std::function<bool(const QString& faculty)> stipPovDisp;
    std::function<QDateTime()> now;
    // The signatory picker (PickSignatory); the choice in ChosenSignatory.
    std::function<bool(const QString& faculty, QChar kind)> pickSignatory;
};
// The session's own values.
TNumEditSession CurrentNumEditSession();

class TNumEditController {
public:
    TNumEditController(TNumEditView& view, TNumEditData& data) : view_(view), data_(data) {}

    // The whole call: the trimmed KOD after OK, "-1" after "&Návrat", "&Zmiz" or a save that
    // failed; the code passed in when the row cannot be read.
    QString EditCodeRecord(const TCodeRecordRequest& request, const TNumEditSession& session);
    // The parts of the call: before the window is shown (false: it is not shown) and after.
    bool Prepare(const TCodeRecordRequest& request, const TNumEditSession& session);
    QString Finish(bool ok);

    void BokClick();
    void BCancelClick();
    bool FormCloseQuery();
    // The dean's (1) or the vice-dean's (2) button; any other is an unknown action.
    void t01Click(int which);

    const TSlotPlan& Plan() const { return plan_; }
    bool ViewMode() const { return viewMode_; }
    bool IsNew() const { return isNew_; }
    bool NewAccreditation() const { return newAccreditation_; }
    int SlotOf(const QString& column) const;
    const QString& SlotCaption(int slot) const;
    const QString& Result() const { return result_; }

private:
    bool CheckOk();
    bool CheckOborAccreditation();
    bool CheckNewCode();
    void ApplySlotRules();
    void ApplyReferences();
    void ApplyCopy();

    TNumEditView& view_;
    TNumEditData& data_;
    TNumEditSession session_;
    QString list_, faculty_, editFaculty_, code_, copyKind_, result_;
    QStringList parLabel_, parSloupce_, parNazvy_, odkazCol_, odkaz_, typL_;
    ora::TOraQuery* copySource_ = nullptr;
    bool isNew_ = false, facultyInKey_ = false, viewMode_ = false, newAccreditation_ = false;
    bool saved_ = false, closeFlag_ = true;
    TSlotPlan plan_;
    QStringList captions_;      // per slot
    QList<bool> slotReadOnly_;  // per slot
};

// Shows the editor (see TNumEditController::EditCodeRecord).
QString EditCodeRecord(const TCodeRecordRequest& request);

// Installs the two record editors into the code-list picker.
void InstallCodeRecordEditors();

}  // namespace lumo
