#pragma once
// The subject editor "Předmět": shows, creates or changes one row of the subject catalogue POVINN.
// A new subject gets its code typed; an existing one is shown, and changed only when the caller
// lets it be. OK runs the editor's rules (SubjectEditVerdict); the first one that fails keeps the
// form open with its message.
//
// EditSubject is all a caller needs; it includes no widget header. The logic is
// TPredmetEditController's, over the window's view interface (TPredmetEditView) and the row's
// database part (TSubjectRecord), so that it is tested without a display and without a database;
// TPredmetEdit (_epredm_form.h) is the thin window, TSubjectRecordDb (_epredm_db.h) the row.
//
// The rules are plain functions: SubjectRowVerdict holds the rules of a subject's row that the
// picker's detail panel applies as well, SubjectEditVerdict the whole OK of the editor.

#include "foundation/routines/_ValidateFields.h"

#include <QChar>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace lumo {

// --- texts -----------------------------------------------------------------------------------------

inline constexpr char16_t kSubjectEditCaption[] = u"Předmět";
// The subject asked for is not in the catalogue (for the year and the kind): + the code.
inline constexpr char16_t kSubjectMissing[] = u"Nenalezen předmět: ";
inline constexpr char16_t kSubjectWriteFailed[] = u" Nepodařil se zápis do databáze.";
inline constexpr char16_t kDuplicateSubjectCode[] = u"Zadaný kód předmětu už existuje";
inline constexpr char16_t kBothSemestersMeansOne[] =
    u"Předmět začínající v obou semestrech musí být jednosemestrální";
inline constexpr char16_t kTeachingSubjectIsSelf[] =
    u"Předmět zajišťující výuku nesmí být stejný jako opravovaný předmět";
inline constexpr char16_t kAssignedPointsCaption[] = u"Přidělené body";
// "Předmět " + the caption in double quotes + " musí být jednosemestrální"
QString AssignedPointsOneSemesterText();

inline constexpr char16_t kSubjectCodeLabel[] = u"kód předmětu";
inline constexpr char16_t kNameLabel[] = u"název předmětu";
inline constexpr char16_t kLecture1Label[] = u"Rozsah přednášky v 1. semestru";
inline constexpr char16_t kSeminar1Label[] = u"Rozsah cvičení v 1. semestru";
inline constexpr char16_t kPoints1Label[] = u"body za 1. semestr";
inline constexpr char16_t kLecture2Label[] = u"Rozsah přednášky ve 2. semestru";
inline constexpr char16_t kSeminar2Label[] = u"Rozsah cvičení ve 2. semestru";
inline constexpr char16_t kPoints2Label[] = u"body za 2. semestr";
inline constexpr char16_t kInstituteLabel[] = u"ústav-katedra";
inline constexpr char16_t kTeachingStateLabel[] = u"předmět vyučován";
inline constexpr char16_t kYearExtentLabel[] = u"rozsah za ak. rok";

// The code lists of the editor.
inline constexpr char16_t kInstituteList[] = u"USTAV";
inline constexpr char16_t kTeachingStateList[] = u"PVYUC";
inline constexpr char16_t kUnitList[] = u"VCEM";

// Institutions whose subjects show their old code PCISPR (a star list that names none).
inline constexpr char16_t kOldCodeInstitutions[] = u"**";
// Institutions whose subjects carry the attribute flags 1, 2, 3, 4 and 6 (a star list).
inline constexpr char16_t kAttributeInstitutions[] = u"*22000*";

// --- the controls ----------------------------------------------------------------------------------

// The controls of the subject editors that the rules read, write or focus.
enum class SubjectControl {
    None,
    Code,             // POVINN
    Name,             // PNAZEV
    EnglishName,      // PANAZEV
    Lecture1,         // VROZSAHPR1
    Seminar1,         // VROZSAHCV1
    Points1,          // V1BODY
    Credits1,         // V1EBODY
    Lecture2,         // VROZSAHPR2
    Seminar2,         // VROZSAHCV2
    Points2,          // V2BODY
    Credits2,         // V2EBODY
    Examination,      // VTYP (the subject editor's code edit)
    Examination1,     // the foreign editor's first-semester letter
    Examination2,     // the foreign editor's second-semester letter
    Institute,        // PGARANT
    TeachingState,    // PVYUCOVAN
    Unit,             // VVCEM
    YearExtent,       // VROZSAHROK
    TeachingSubject,  // VMATKA
    State,            // PSTAT
    CzechUniversity,  // PCIZIFAK
    ForeignName,      // PPROFAK
    Language,         // PVYJAZYK
};

// The field a control is bound to; empty for the two examination letters and for None.
QString SubjectControlField(SubjectControl control);

// The check boxes that are not bound: the editor reads and writes their fields itself.
enum class SubjectFlag {
    Web,             // PATRRES7 "Povolen pro zápis po webu"
    GroupSort,       // PATRRES8 "Ve zkuš. zprávě třídění po kroužcích"
    Repeat,          // PLZEOPAKOVAT "Lze předmět zapisovat opakovaně"
    AssignedPoints,  // PATRPRIDBODY "Přidělené body"
    Attr1,           // PATRRES1
    Attr2,           // PATRRES2
    Attr3,           // PATRRES3
    Attr4,           // PATRRES4
    Attr6,           // PATRRES6
    Attr9,           // PATRRES9 "XXX", always hidden
    Attr10,          // PATRRES10 "YYY", always hidden
};
// The attribute flags in the order 1, 2, 3, 4, 6, 9, 10, and the field of each.
const QList<SubjectFlag>& AttributeFlags();
QString SubjectFlagField(SubjectFlag flag);

// --- the rules -------------------------------------------------------------------------------------

// The hours, points and credits of both semesters as typed.
struct TSemesterTexts {
    QString lecture1, seminar1, points1, credits1;
    QString lecture2, seminar2, points2, credits2;

    // The second semester counts as filled when its lectures, seminars or points are.
    bool SecondFilled() const;
};

// What the rules of a subject read: the controls' texts as typed (trimmed by the rules).
struct TSubjectEditInput {
    bool newCode = false;  // the code box is enabled (a new subject)
    QString code;
    QString semesterStart;  // VSEMZAC: "1", "2" or "3"
    QString semesterCount;  // VSEMPOC: "1" or "2"
    QString name;
    TSemesterTexts numbers;
    QString examination;
    QString institute;
    bool teachingStateChosen = false;
    QString yearExtent;
    QString teachingSubject;
    bool assignedPoints = false;
};

// What the rules look up.
struct TSubjectLookups {
    // Whether a code exists in POVINN in any year and kind (SubjectExists with "*" and 0).
    std::function<Lookup(const QString& code)> subjectAnywhere;
    // Whether a code is a value of the code list (CodeExists).
    std::function<bool(const QString& list, const QString& code)> codeExists;
    // Whether a subject is an ordinary subject valid in the year within the rights (SubjectExists
    // with "Q").
    std::function<Lookup(const QString& code)> ordinarySubject;
};

// The outcome of the rules: the texts that go back into their controls (also when a later rule
// fails), and on failure its messages and the control to focus.
struct TSubjectVerdict {
    bool ok = true;
    QStringList messages;
    SubjectControl focus = SubjectControl::None;
    QList<std::pair<SubjectControl, QString>> writes;
    // The code of a new subject already exists: the editor's result becomes that code.
    bool duplicateCode = false;

    // The text written back for a control, or none.
    std::optional<QString> WrittenText(SubjectControl control) const;
};

// The rules of a subject's row in order, the first failure ending them: the name required; the
// first semester's lectures, seminars and points whole numbers from 0 to 999, required, and with
// two semesters the second's; the examination a value of TYPYPOV that fits the number of semesters
// (the second semester filled when any of its three values is); the institute a value of USTAV
// when given; a teaching state chosen; the extent per year digits when given; the teaching subject,
// when given, not the subject itself and an ordinary subject valid in the year; a subject with
// "Přidělené body" of one semester.
TSubjectVerdict SubjectRowVerdict(const TSubjectEditInput& input, const TSubjectLookups& lookups);

// The editor's OK: for a new code the code required and not yet used in POVINN; "v obou" only with
// one semester; the first semester's empty numbers become "0", with two semesters the second's
// too, with one semester the second's are cleared; then SubjectRowVerdict.
TSubjectVerdict SubjectEditVerdict(const TSubjectEditInput& input, const TSubjectLookups& lookups);

// The semester rule: the start that the number of semesters gives ("3" for one semester, "1" for
// two), and whether the second-semester panel shows.
struct TSemesterRule {
    QString start;
    bool secondSemester = false;
};
TSemesterRule SemesterRule(const QString& semesterCount);

// PATRPRIDBODY after OK: "A" or "N" by the box; a stored value beginning with "B" or "C" stays.
QString AssignedPointsValue(const QString& stored, bool checked);
// Whether the box shows as ticked: the stored value begins with "A", "B" or "C".
bool AssignedPointsChecked(const QString& stored);
// A number field's text as a whole number (0 when it is no number).
int WholeNumberOr0(const QString& text);

// "select * from POVINN" with the condition on the subject: no row for a new subject (the code
// "!!!!!"), else SubjectWhere of the code, the year and the kind (dialect lines).
QStringList SubjectRecordSql(const QString& code, int year, QChar kind, bool isNew);

// --- the row ---------------------------------------------------------------------------------------

// The one POVINN row an editor shows, on its query, and what the editors look up.
class TSubjectRecord {
public:
    virtual ~TSubjectRecord() = default;

    // Opens the query with the dialect lines; false when it failed (reported).
    virtual bool open(const QStringList& sql) = 0;
    virtual void close() = 0;
    virtual bool isEmpty() const = 0;
    // The row is being edited or inserted.
    virtual bool editing() const = 0;
    virtual bool inserting() const = 0;
    virtual void insert() = 0;
    virtual void edit() = 0;
    virtual void cancel() = 0;
    // A field of the row as text (empty for NULL), and its new value (empty stores NULL).
    virtual QString value(const QString& field) const = 0;
    virtual void setValue(const QString& field, const QString& value) = 0;
    virtual void setTime(const QString& field, const QDateTime& value) = 0;
    // The text fields trimmed (TrimFields).
    virtual void trimFields() = 0;
    // Posts the row and reads its key VID back (PostAndReadId); negative on failure (reported).
    virtual int postAndReadId(const QString& code) = 0;
    // The database's time; invalid when it cannot be read.
    virtual QDateTime serverNow() = 0;

    virtual Lookup subjectExists(const QString& code, QChar groupKind, int year) = 0;
    virtual QString subjectName(const QString& code, int year) = 0;
    virtual bool codeExists(const QString& list, const QString& code) = 0;
};

// --- the window ------------------------------------------------------------------------------------

enum class EditResult { Ok, Cancel };

class TPredmetEditView {
public:
    virtual ~TPredmetEditView() = default;

    // A control's text as typed, and a text put back (a bound control writes into its field).
    virtual QString text(SubjectControl control) const = 0;
    virtual void writeText(SubjectControl control, const QString& text) = 0;
    // The chosen item of a combo, -1 for none.
    virtual int itemIndex(SubjectControl control) const = 0;
    // A combo's items: the code list's names and the codes they stand for.
    virtual void setCodeItems(SubjectControl control, const QStringList& codes,
                              const QStringList& names) = 0;

    virtual bool flag(SubjectFlag flag) const = 0;
    virtual void setFlag(SubjectFlag flag, bool checked) = 0;
    virtual bool flagVisible(SubjectFlag flag) const = 0;
    virtual void setFlagVisible(SubjectFlag flag, bool visible) = 0;

    virtual bool codeEnabled() const = 0;
    virtual void setCodeEnabled(bool enabled) = 0;
    virtual void setOkVisible(bool visible) = 0;
    virtual void setPanelEnabled(bool enabled) = 0;
    virtual void setSecondSemesterVisible(bool visible) = 0;
    virtual bool secondSemesterVisible() const = 0;
    virtual void setHint(SubjectControl control, const QString& hint) = 0;
    virtual void resetEditColors() = 0;

    virtual void focus(SubjectControl control) = 0;
    virtual void message(const QString& text) = 0;

    // Shows the window modally until a result closes it. Where nobody can answer it, it returns
    // Cancel at once.
    virtual EditResult showModal() = 0;
    virtual void close(EditResult result) = 0;
};

// --- the controller ------------------------------------------------------------------------------

class TPredmetEditController {
public:
    TPredmetEditController(TPredmetEditView& view, TSubjectRecord& record);

    // The window's creation: the attribute boxes by the institution, the combos' code lists.
    void FormCreate();
    // The whole edit (see EditSubject): Open, the window shown modally, Finish.
    QString EditSubject(const QString& code, bool isNew, bool editable, QChar kind, int year);
    // The row opened and shown: a new row with its defaults, or the subject of the code valid in
    // the year (in edit when Editable). False when it could not be read.
    bool Open(const QString& code, bool isNew, bool editable, QChar kind, int year);
    // After the window closed: with OK the row is written (its sums and flags first); otherwise its
    // changes are cancelled. The saved subject's code, the existing code the duplicate test found,
    // or empty.
    QString Finish(EditResult result);

    // "&OK": true when the form may close with OK (the rules passed).
    bool BokClick();
    void BCancelClick();
    // A click on " Kolik má semestrů ": the start follows the number of semesters.
    void DBRGVSemPocClick();
    // Leaving the teaching subject's box: its hint names the subject.
    void EditVMatkaExit();
    // Whether the form may close now.
    bool FormCloseQuery() const { return mayClose_; }

    QChar Kind() const { return kind_; }
    int Year() const { return year_; }

private:
    TSubjectEditInput Input() const;
    TSubjectLookups Lookups();
    void ApplySemesterRule(bool setStart);
    void ShowFlags();
    void WriteFlags();

    TPredmetEditView& view_;
    TSubjectRecord& record_;
    QChar kind_ = u'M';
    int year_ = 0;
    QString result_;
    bool mayClose_ = true;
    bool attributesShown_ = false;  // the institution's subjects carry the attribute flags
};

// The program's subject editor: creates the window, runs the edit and frees the window. The
// result is the code of the saved subject, the existing code that the duplicate test found (so the
// caller can move to it even after "&Návrat"), or empty (also when the write failed). Without a
// display nobody can answer: the caption is logged and the result is empty.
QString EditSubject(const QString& code, bool isNew, bool editable, QChar kind, int year);

}  // namespace lumo
