#pragma once
// The foreign-subject editor "Cizí předmět": shows, creates or changes one foreign subject, a row
// of POVINN with PSKUPINA "C" (a subject taken at another university and recognised here). A new
// foreign subject gets a generated code, "X" and eight digits, and may be placed at once into a
// small group of a study plan (STDOWNER.PROC_VERZUJ_PSKUP). A change of what identifies a subject
// that exams already use is not made to it: the user may make a new foreign subject instead.
//
// EditForeignSubject is all a caller needs; it includes no widget header. The logic is
// TPredmetCiziEditController's, over the window's view interface (TPredmetCiziEditView) and the
// row's database part (TForeignSubjectRecord); TPredmetCiziEdit (_epredmcizi_form.h) is the thin
// window, TForeignSubjectRecordDb (_epredmcizi_db.h) the row. The OK's rules are
// ForeignSubjectVerdict, a plain function.

#include "forms/subjects/_epredm.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

namespace lumo {

// --- texts -----------------------------------------------------------------------------------------

inline constexpr char16_t kForeignEditCaption[] = u"Cizí předmět";
inline constexpr char16_t kForeignWriteFailed[] = u"Nepodařil se zápis do databáze.";
inline constexpr char16_t kSmallGroupPlacementFailed[] =
    u"Chyba zápisu cizího předmětu do malé skupiny: ";
inline constexpr char16_t kForeignUniversityRule[] =
    u"Jedná-li se o zahraniční VŠ, Kód české VŠ/VOŠ nesmí být vyplněný a Stát VŠ nesmí být 203."
    u"\r\n\r\n"
    u"Jedná-li se o českou VŠ/VOŠ, Název zahr. VŠ nesmí být vyplněný a Stát VŠ musí být 203.";
inline constexpr char16_t kForeignStateLabel[] = u"stát VŠ";
inline constexpr char16_t kForeignNameLabel[] = u"název zahraniční VŠ";
inline constexpr char16_t kCzechUniversityLabel[] = u"kód české VŠ";
inline constexpr char16_t kEnglishNameLabel[] = u"anglický název předmětu";
inline constexpr char16_t kExamination1Label[] = u"examinace v 1. semestru";
inline constexpr char16_t kExamination2Label[] = u"examinace v 2. semestru";
inline constexpr char16_t kLanguageLabel[] = u"jazyk výuky";
// The words of the changes of a subject that exams use.
inline constexpr char16_t kChangeName[] = u"název předmětu";
inline constexpr char16_t kChangeExamination[] = u"typ examinace";
inline constexpr char16_t kChangeState[] = u"stát VŠ";
inline constexpr char16_t kChangeCzechUniversity[] = u"kód české VŠ";
inline constexpr char16_t kChangeForeignName[] = u"název zahraniční VŠ";

// The code lists of the editor; "203" is the Czech Republic in ZEM.
inline constexpr char16_t kCzechUniversityList[] = u"VYS_VOS";
inline constexpr char16_t kStateList[] = u"ZEM";
inline constexpr char16_t kLanguageList[] = u"JAZYK";
inline constexpr char16_t kForeignExaminationList[] = u"ZTYPV";
inline constexpr char16_t kCzechState[] = u"203";
// The generator of the foreign subjects' codes.
inline constexpr char16_t kForeignCodeSequence[] = u"POVINN_XKOD_GEN";
// The institution whose new foreign subjects carry the flags 1, 2 and 3.
inline constexpr char16_t kFlagsPresetInstitution[] = u"94000";
// How many codes a new foreign subject may draw before its write is refused: the generator gives
// every value once, so only codes taken by hand can be met, and never this many in a row.
inline constexpr int kForeignCodeDraws = 100;
// The dump of the small groups' statement under the developer login.
inline constexpr char16_t kSmallGroupsDumpName[] = u"CiziPredmet_MaleSkupiny";

// "X" and the value with at least eight digits (42 gives "X00000042"); empty for a negative value
// (the sequence could not be read).
QString ForeignSubjectCode(int sequenceValue);

// --- the rules -------------------------------------------------------------------------------------

struct TForeignSubjectInput {
    QString semesterCount;  // VSEMPOC
    bool secondPanelShown = false;
    QString name, englishName;
    TSemesterTexts numbers;
    QString examination1, examination2;
    QString state, czechUniversity, foreignName;
    bool languageChosen = false;
};

struct TForeignSubjectLookups {
    // Whether a code is a value of the code list (CodeExists).
    std::function<bool(const QString& list, const QString& code)> codeExists;
};

// The outcome of OK's rules: the texts put back (also when a later rule fails), the examination
// pair and the sums that go into VTYP, VBODY and VEBODY, and on failure the messages and the
// control to focus.
struct TForeignSubjectVerdict : TSubjectVerdict {
    QString examination;  // VTYP
    int points = 0;       // VBODY
    int credits = 0;      // VEBODY
};

// OK's rules in order, the first failure ending them:
// 1. the first semester's empty numbers become "0", with two semesters the second's too; with one
//    semester the second's numbers and its examination are cleared;
// 2. VTYP is the two examination letters, VBODY and VEBODY the sums of the semesters;
// 3. the state a value of ZEM; a foreign state needs the foreign university's name and no Czech
//    university, the state "203" a Czech university of VYS_VOS and no foreign name (a failure
//    after a valid state adds the rule's two-part message);
// 4. the name and the English name required; the numbers as the subject editor checks them; the
//    first examination a value of ZTYPV, the second one when its panel is shown; the pair a value
//    of TYPYPOV that fits the number of semesters; a language chosen.
TForeignSubjectVerdict ForeignSubjectVerdict(const TForeignSubjectInput& input,
                                             const TForeignSubjectLookups& lookups);

// The values of a subject that identify it to the exams that use it, as loaded and as they are.
struct TForeignIdentity {
    QString name, examination, state, czechUniversity, foreignName;
};
// The words of the changed items joined by ", " (empty for no change).
QString ForeignSubjectChanges(const TForeignIdentity& loaded, const TForeignIdentity& now);
// The question asked before a changed subject that exams use becomes a new one.
QString ForeignSubjectCopyQuestion(const QString& changes, int examCount);

// The examination letter at a position of VTYP (0 or 1): empty for a blank or a NUL.
QString ExaminationLetter(const QString& vtyp, int position);

// The fields of a new foreign subject, and the twenty values a copy takes from the subject it is
// made of (with its attribute flags).
const QList<std::pair<QString, QString>>& NewForeignSubjectFields();
const QStringList& ForeignCopyFields();

// The anonymous block of the small-group placement, with its values bound: the group's code
// (:SKUPINA), the year (:SKR), the subject's code (:POVINN) and its credits (:EBODY).
QStringList SmallGroupPlacementBlock();

// "Select Distinct(B_POVINN), B_PNAZEV" of the plan's blocks of type "B" in the year (the plan and
// the year bound as :PLAN and :SKR), ordered by B_POVINN.
QStringList SmallGroupsSql();

// --- the row ---------------------------------------------------------------------------------------

// One small group of a plan as the combo offers it.
struct TSmallGroupItem {
    QString code;
    QString name;
};

class TForeignSubjectRecord : public virtual TSubjectRecord {
public:
    // The exam records of the subject; none when the count failed (reported).
    virtual std::optional<int> examCount(const QString& code) = 0;
    // The next value of the generator; negative when it cannot be read (reported).
    virtual int nextCodeValue() = 0;
    // The plan's small groups of type "B" in the year; none when the statement failed (reported).
    virtual std::optional<QList<TSmallGroupItem>> smallGroups(const QString& plan, int year) = 0;
    // Places the subject with its credits into the group; false with the database's message.
    virtual bool placeInSmallGroup(const QString& group, int year, const QString& code, int credits,
                                   QString& error) = 0;
};

// --- the window ------------------------------------------------------------------------------------

class TPredmetCiziEditView {
public:
    virtual ~TPredmetCiziEditView() = default;

    virtual QString text(SubjectControl control) const = 0;
    virtual void writeText(SubjectControl control, const QString& text) = 0;
    virtual int itemIndex(SubjectControl control) const = 0;
    virtual void setCodeItems(SubjectControl control, const QStringList& codes,
                              const QStringList& names) = 0;

    virtual bool flag(SubjectFlag flag) const = 0;
    virtual void setFlag(SubjectFlag flag, bool checked) = 0;
    virtual void setFlagVisible(SubjectFlag flag, bool visible) = 0;

    // The code's bold label.
    virtual void setCodeLabel(const QString& code) = 0;
    // The labels of PKDO and PDT (who and when last changed).
    virtual void setChangedByVisible(bool visible) = 0;
    virtual void setPanelEnabled(bool enabled) = 0;
    virtual void setOkEnabled(bool enabled) = 0;
    virtual void setSecondSemesterVisible(bool visible) = 0;
    virtual bool secondSemesterVisible() const = 0;

    // The small-group panel: its combo's items (an empty first item, then code + " - " + name),
    // the chosen item (-1 or 0 for none).
    virtual void setSmallGroupVisible(bool visible) = 0;
    virtual bool smallGroupVisible() const = 0;
    virtual void setSmallGroupItems(const QStringList& items) = 0;
    virtual int smallGroupIndex() const = 0;

    virtual void focus(SubjectControl control) = 0;
    virtual void message(const QString& text) = 0;
    virtual bool ask(const QString& question) = 0;
    virtual EditResult showModal() = 0;
    virtual void close(EditResult result) = 0;
};

// --- the controller ------------------------------------------------------------------------------

class TPredmetCiziEditController {
public:
    TPredmetCiziEditController(TPredmetCiziEditView& view, TForeignSubjectRecord& record);

    void FormCreate();
    // The whole edit (see EditForeignSubject): Open, the window shown modally, Finish.
    QString EditForeignSubject(const QString& code, bool isNew, bool editable, const QString& plan,
                               int year, QChar kind);
    // The row opened and shown: a new foreign subject (with the plan's small groups when the
    // faculty places new ones), or the subject of the code (in edit when Editable). False when it
    // could not be read.
    bool Open(const QString& code, bool isNew, bool editable, const QString& plan, int year,
              QChar kind);
    // After the window closed: with OK the row is written, its key read back and the subject
    // placed into the chosen small group; otherwise its changes are cancelled. The saved subject's
    // code or empty.
    QString Finish(EditResult result);

    // A new row, or a copy of the remembered values.
    void NovyPredmet(bool copy);
    // "&OK": how the form closes (Ok: the row is saved when it closes; Cancel: the user declined
    // the new subject a change needs), or none when it stays open.
    std::optional<EditResult> bOKClick();
    void bCancelClick();
    void rgVSemPocClick();
    bool FormCloseQuery() const { return mayClose_; }

    bool IsNew() const { return isNew_; }

private:
    TForeignSubjectInput Input() const;
    TForeignIdentity Identity() const;
    void ApplySemesterRule(bool setStart);
    void LoadSmallGroups(const QString& plan);
    void RememberForCopy();
    bool Save();

    TPredmetCiziEditView& view_;
    TForeignSubjectRecord& record_;
    QChar kind_ = u'C';
    int year_ = 0;
    bool isNew_ = false;
    bool copied_ = false;
    bool attributesShown_ = false;
    bool mayClose_ = true;
    TForeignIdentity loaded_;
    QList<std::pair<QString, QString>> remembered_;
    QStringList groupCodes_;  // parallel to the combo's items after its empty first one
    QString result_;
};

// The program's foreign-subject editor: creates the window on first use and keeps it, runs the
// edit. Plan names the study plan whose small groups a new subject may be placed into (empty:
// none). The result is the code of the saved subject, or empty. Without a display nobody can
// answer: the caption is logged and the result is empty.
QString EditForeignSubject(const QString& code, bool isNew, bool editable, const QString& plan,
                           int year, QChar kind);
// The next code of a new foreign subject: "X" and the generator's next value with at least eight
// digits; empty when the generator cannot be read.
QString NewForeignSubjectCode();

}  // namespace lumo
