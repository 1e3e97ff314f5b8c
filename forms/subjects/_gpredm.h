#pragma once
// The subject picker "Výběr předmětů": the user chooses one subject of the subject catalogue POVINN
// valid in an academic year. The list shows the subjects that match the quick filters typed below
// it (the start of the code, a part of the name, the institute, the start of the old code, the
// teaching states) within the user's rights; a double-click chooses a row, OK returns the chosen
// subject's code and name. A detail panel shows the current subject's numbers.
//
// PickSubject is all a caller needs (the code-replacement form's old-code button calls it); it
// includes no widget header. The logic is TPredmetyGridController's, over the window's view
// interface (TPredmetyGridView) and the picker's database part (TPredmetyGridDatabase), so that it is
// tested without a display and without a database; TPredmetyGrid (_gpredm_form.h) is the thin
// window, TPredmetyGridDb (_gpredm_db.h) the database part.
//
// The chosen list and the list's statement are plain functions (ChosenSubjectLine, TChosenSubjects,
// PickerSelectionSql). Every text the user types reaches the statement as a bound value.

#include "foundation/routines/_Validate.h"

#include <QChar>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace lumo {

// --- texts -----------------------------------------------------------------------------------------

inline constexpr char16_t kSubjectPickerCaption[] = u"Výběr předmětů";
inline constexpr char16_t kPickerAllYearsCaption[] = u"Výběr předmětů - všechny akademické roky";
inline constexpr char16_t kPickerNothingToShow[] = u"Není co zobrazit";
inline constexpr char16_t kShowSubjectCaption[] = u"Zo&braz předmět";
inline constexpr char16_t kEnlargeGridCaption[] = u"Zvětšit ta&bulku";
inline constexpr char16_t kForeignSubjectNoDelete[] = u"Cizí předmět nelze smazat.";
inline constexpr char16_t kDeleteSubjectQuestion[] = u"Opravdu chcete zrušit předmět ";
inline constexpr char16_t kDeleteSubjectFailed[] = u"Nepodařilo se vymazat předmět: ";
// The refusal of the hidden delete button for a role without the delete right on subjects.
inline constexpr char16_t kDeleteSubjectNoRight[] = u"Nemáte právo rušit předměty.";
// "Předmět " + code + " nelze zrušit, protože je použit " + count + " krát ve zkouškách"
QString SubjectInUseText(const QString& code, int count);

// The background colours of the list: the code of a chosen subject, and the cells of a subject
// that is not taught ("N") or is cancelled ("Z").
inline constexpr QRgb kChosenCodeColor = 0x00FFFF;
inline constexpr QRgb kNotTaughtColor = 0xC2DFE2;
inline constexpr QRgb kCancelledColor = 0xE0E0E0;

// The cell's background, or none for the grid's own colours: the code cell of a chosen subject is
// aqua; the other cells of a subject whose PVYUCOVAN is "N" or "Z" have that state's colour.
std::optional<QColor> PickerCellBackground(bool codeColumn, bool chosen, const QString& teaching);

// --- the chosen list -------------------------------------------------------------------------------

inline constexpr int kChosenCodeWidth = 10;
inline constexpr int kChosenNameWidth = 120;

// The code a text stands for in the chosen list: its first 10 characters, padded with blanks.
QString ChosenCodeOf(const QString& text);
// The line of the chosen list for a subject added from Text with the name Name: characters 1-10
// the code (ChosenCodeOf), a blank, 120 characters of the name (padded or cut), then the character
// at position 16 and the five at positions 11-15 of Text (blanks where Text is shorter).
QString ChosenSubjectLine(const QString& text, const QString& name);
// Characters 1-10 and 12-131 of a line, trailing blanks kept.
QString ChosenLineCode(const QString& line);
QString ChosenLineName(const QString& line);

// The lines of the chosen list and its selected line.
class TChosenSubjects {
public:
    const QStringList& Lines() const { return lines_; }
    int Count() const { return static_cast<int>(lines_.size()); }
    bool IsEmpty() const { return lines_.isEmpty(); }
    // The selected line, -1 for none.
    int Selected() const { return selected_; }
    void Select(int index);
    // The line of the code (padded to 10, a line beginning with it), -1 when it is not chosen.
    int IndexOf(const QString& code) const;
    bool Contains(const QString& code) const { return IndexOf(code) >= 0; }
    // Appends a line and selects it.
    void Add(const QString& line);
    void Clear();
    // Removes the line; the line now at its place is selected, or the last line.
    void Remove(int index);
    // Swaps the selected line with its neighbour (Delta -1 up, +1 down); the selection moves along.
    void MoveSelected(int delta);

private:
    QStringList lines_;
    int selected_ = -1;
};

// --- the statement ---------------------------------------------------------------------------------

// What the list's statement is built from.
struct TSubjectPickerFilter {
    int year = 0;               // PickerYear; 0 every year
    QChar groupKind = u'M';     // PickerGroupKind
    bool foreignMode = false;   // ForeignSubjectMode
    bool multiFaculty = false;  // MultiFaculty
    QString faculty;            // the faculty box's code
    QString codeStarts;         // "Kód začíná"
    QString nameContains;       // "Název obsahuje"
    bool englishName = false;   // "Název zobrazovat anglicky"
    bool exactName = false;     // "Jen přesná shoda"
    QString institute;          // "Ústav ="
    QString oldCodeStarts;      // "Starý kód začíná"
    bool taught = true;         // "Vyučované"
    bool notTaught = false;     // "Nevyučované"
    bool cancelled = false;     // "Zrušené"
    QString rightsFilter;       // the role's condition on POVINN (dialect SQL of the rights)
};

// Dialect lines and the values they bind, by name.
struct TBoundStatement {
    QStringList sql;
    QList<std::pair<QString, QString>> params;
};

// "Select * from POVINN" and the condition: in parentheses the subjects of the kind valid in the
// year (SubjectWhere), the faculty (multi-faculty installation, not in foreign mode), the quick
// filters and the teaching states (not in foreign mode; none ticked matches no subject); then the
// rights filter in parentheses. Codes and the user's texts are bound: a code or old code as the
// start of the column, the institute as its value, the name as a part of PNAZEV (PANAZEV for
// English names), unless exact ignoring case and accents. A user's "%", "_" or "\" is searched
// for as itself.
TBoundStatement PickerSelectionSql(const TSubjectPickerFilter& filter);

// The year box "Pro rok" when it is visible: a number sets the year (written back into the box),
// the caption "Výběr předmětů <year>/<year+1>" and hides the validity columns Od and Do; an empty
// text or a disabled box sets the year 0, the caption "Výběr předmětů - všechny akademické roky" and
// shows them (not in foreign mode). Any other text keeps everything as it was (none).
struct TPickerYearChoice {
    int year = 0;
    QString caption;
    QString boxText;
    bool validityColumnsVisible = true;
};
std::optional<TPickerYearChoice> PickerYearChoice(const QString& boxText, bool boxEnabled,
                                                  bool foreignMode);

// --- the window --------------------------------------------------------------------------------------

enum class PickerButton {
    Filter,         // TFil3 (F5)
    Overview,       // TZobrazFT (F6)
    Ok,             // BOk
    Cancel,         // BCancel
    ShowSubject,    // bPredmet
    DeleteSubject,  // BZrusitPredmet
    NewForeign,     // bNovyCizi
    EditForeign,    // bOpravaCizi
    Up,             // Bnahoru
    Down,           // Bdolu
    Remove,         // BVymazat
    Select,         // BVyber
    SmallGroup,     // BRozbalMS
};

enum class PickerCheck {
    Taught,     // CBVyucovane
    NotTaught,  // CBNevyucovane
    Cancelled,  // CBZrusene
    Foreign,    // cbCizi
    English,    // CBEng
    Exact,      // CBPresne
};

enum class PickerBox {
    Code,       // EZacCislo
    Name,       // EZacNazev
    Institute,  // EZacUstav
    OldCode,    // EZacCispr (with the old-code column)
    Year,       // ESkr
    Faculty,    // CBFakulta with its label
    Grid,       // DBGrid1
    Chosen,     // LBPredmety
};

enum class PickerResult { Ok, Cancel };

class TPredmetyGridView {
public:
    virtual ~TPredmetyGridView() = default;

    virtual void setCaption(const QString& caption) = 0;
    virtual void setButtonVisible(PickerButton button, bool visible) = 0;
    virtual bool buttonVisible(PickerButton button) const = 0;
    virtual void setButtonCaption(PickerButton button, const QString& caption) = 0;

    virtual bool checked(PickerCheck box) const = 0;
    virtual void setChecked(PickerCheck box, bool checked) = 0;
    virtual void setCheckEnabled(PickerCheck box, bool enabled) = 0;

    virtual QString boxText(PickerBox box) const = 0;
    virtual void setBoxText(PickerBox box, const QString& text) = 0;
    virtual bool boxVisible(PickerBox box) const = 0;
    virtual void setBoxVisible(PickerBox box, bool visible) = 0;
    virtual bool boxEnabled(PickerBox box) const = 0;
    virtual void setBoxEnabled(PickerBox box, bool enabled) = 0;

    // The faculty box: the items of the code list FAK with their codes, and the selected one.
    virtual void setFacultyItems(const QStringList& codes, const QStringList& names,
                                 int selected) = 0;
    virtual QString facultyCode() const = 0;

    virtual void setChosenLines(const QStringList& lines, int selected) = 0;
    // The chosen list's selected line as the user left it, -1 for none.
    virtual int chosenIndex() const = 0;

    virtual void setValidityColumnsVisible(bool visible) = 0;
    virtual void setStatus(const QString& filterCaption, const QString& sortCaption) = 0;
    // The detail panel (views 1 and up) and its foreign university's name box.
    virtual void setDetailVisible(bool visible) = 0;
    virtual void setForeignNameVisible(bool visible) = 0;
    // The detail panel's boxes take typing (the role may write subjects).
    virtual void setDetailEditable(bool editable) = 0;

    virtual void focus(PickerBox box) = 0;
    virtual void repaintGrid() = 0;
    virtual void beep() = 0;
    virtual void message(const QString& text) = 0;
    virtual bool ask(const QString& question) = 0;

    // Shows the window modally until a result closes it (the user's actions call the controller
    // meanwhile). Where nobody can answer it, it returns Cancel at once.
    virtual PickerResult showModal() = 0;
    virtual void close(PickerResult result) = 0;
};

// --- the database --------------------------------------------------------------------------------

class TPredmetyGridDatabase {
public:
    virtual ~TPredmetyGridDatabase() = default;

    // Opens the list with the statement (the table's filter and sort order appended); false when it
    // failed (reported).
    virtual bool openList(const TBoundStatement& statement) = 0;
    virtual int rowCount() const = 0;
    // A column of the current row as text; empty without one.
    virtual QString currentValue(const QString& field) const = 0;
    // Moves to the subject's row (its code trimmed); false when it is not in the list.
    virtual bool locate(const QString& code) = 0;
    virtual void first() = 0;
    // The list's rows may be changed through the detail panel (the role's write right).
    virtual void setWritable(bool writable) = 0;

    virtual Lookup subjectExists(const QString& code, QChar groupKind, int year) = 0;
    virtual QString subjectName(const QString& code, const QString& language, int year) = 0;
    // The exam records of the subject; none when the count failed (reported).
    virtual std::optional<int> examCount(const QString& code) = 0;
    // Deletes every row of the subject; false with the database's message.
    virtual bool deleteSubject(const QString& code, QString& error) = 0;
    // The small group's choice and listing for the group (ChooseSmallGroup).
    virtual void chooseSmallGroup(const QString& code, int year) = 0;
};

// What the detail panel and the editing views open: the subject editors (EditSubject,
// EditForeignSubject), each giving the saved subject's code or empty.
struct TPickerEditors {
    std::function<QString(const QString& code, bool isNew, bool editable, QChar kind, int year)>
        editSubject;
    std::function<QString(const QString& code, bool isNew, bool editable, int year, QChar kind)>
        editForeignSubject;
    // The filter-and-sort dialog of POVINN: true when the table's filter was changed.
    std::function<bool()> filterDialog;
};

// --- the controller ------------------------------------------------------------------------------

class TPredmetyGridController {
public:
    TPredmetyGridController(TPredmetyGridView& view, TPredmetyGridDatabase& db,
                            TPickerEditors editors = {});

    // The whole choice (see PickSubject): Open, the window shown modally, Finish.
    bool PickSubject(QString& code, QString& name, int year, const QString& faculty, QChar mode);
    // The window set up for the choice: the state reset, the code chosen when it is given, the
    // faculty selected, the quick filters cleared and the list selected.
    void Open(const QString& code, int year, const QString& faculty, QChar mode);
    // After the window closed with Result: with OK, Code and Name of the first chosen line (both
    // empty without one) and true; otherwise false, Code and Name unchanged.
    bool Finish(PickerResult result, QString& code, QString& name);

    // The picker's state (reset by PickSubject).
    int PickerYear = 0;
    QChar PickerGroupKind = u'M';
    bool PickerMultiple = false;
    int PickerView = 0;
    bool ForeignSubjectMode = false;
    bool ForeignSubjectEditAllowed = false;

    const TChosenSubjects& Chosen() const { return chosen_; }
    // Whether the subject of the code is chosen (for the grid's colours).
    bool IsChosen(const QString& code) const { return chosen_.Contains(code); }
    // The background of a cell of the list (PickerCellBackground for the row).
    std::optional<QColor> CellBackground(bool codeColumn, const QString& code,
                                         const QString& teaching) const;

    // The controls' handlers.
    void InitPickerControls();
    void BVyberClick();
    void FormActivate();
    void GridDblClick();
    void ChosenDblClick();
    void BVymazatClick();
    void BnahoruClick();
    void BdoluClick();
    void BPredmetClick();
    void BOkClick();
    void BCancelClick();
    void CBEngClick();
    void BRozbalMSClick();
    void BZrusitPredmetClick();
    void BNovyCiziClick();
    void BOpravaCiziClick();
    void F5Click();
    void F6Click();
    // The grid's current row changed.
    void RowChanged();
    // Before a row edited in the detail panel is posted: the editor's rules on the row. The
    // refusal's message, or empty when the row may be posted.
    using RowValue = std::function<QString(const QString& field)>;
    QString DetailPostRefusal(
        const RowValue& value,
        const std::function<bool(const QString& list, const QString& code)>& codeExists) const;

    // Adds the subject of Text to the chosen list when it exists for the year and the kind within
    // the rights; otherwise "Nenalezen předmět: " + the code.
    void AddChosenSubject(const QString& text);
    // Moves to the subject of the code: a beep and the first row when it is gone.
    void ReselectSubject(const QString& code);

private:
    void ShowChosen();
    void SetView(int view);
    void UpdateButtons();
    bool WriteRight() const;

    TPredmetyGridView& view_;
    TPredmetyGridDatabase& db_;
    TPickerEditors editors_;
    TChosenSubjects chosen_;
};

// The program's picker: creates the window, runs the choice and frees the window. True when the
// user closed it with OK: Code and Name are then characters 1-10 and 12-131 of the first chosen
// line (trailing blanks kept), or both empty when nothing was chosen. False for "&Návrat" or
// closing, Code and Name unchanged. Without a display nobody can answer: the caption is logged
// and the result is false.
bool PickSubject(QString& code, QString& name, int year, const QString& faculty, QChar mode);

}  // namespace lumo
