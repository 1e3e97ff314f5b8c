#pragma once
// The record jump "Skok v nastaveném filtru": moves the current row of a list's data set to the
// first, next or last row that matches a surname, the values of the list's current sort order, or
// a bookmark, and keeps the user's bookmarks (one line per row: name, state, year, field, year of
// study, referent and the row's id).
//
// The rules are plain functions (RecordMatches, BookmarkLine, the order of the rows a jump visits,
// the sort items of the list's sort order). TSkokController holds the window's logic over its view
// (TSkokView) and over the list's rows (TSkokData), so that every jump is tested without a display
// and without a database; TFSkok (_skok_form.h) is the thin window.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace ora {
class TOraQuery;
}

namespace lumo {

inline constexpr char16_t kSkokCaption[] = u"Skok v nastaveném filtru";

// The tCo key of the main list the jump works on: 0 (the student list) selects the student
// columns, any other key the applicant columns. Nothing in this program sets it.
inline quint16 MainListTable = 0;

inline constexpr int kSortItemCount = 4;

// --- matching --------------------------------------------------------------------------------------

enum class SkokMode { Surname, SortValues, Bookmark };
// "Stejné", "Začíná", "Obsahuje".
enum class SurnameMatch { Same, StartsWith, Contains };
// "První takové", "Další takové", "Poslední takové".
enum class SurnameStart { First, Next, Last };

struct TSkokCriteria {
    SkokMode mode = SkokMode::Surname;
    SurnameMatch match = SurnameMatch::StartsWith;
    QString surname;         // the surname edit's text
    QStringList sortValues;  // the sort items' edits, one per item of the sort order (at most 4)
    qint64 bookmarkId = 0;
};

// What a jump reads of one row.
struct TSkokRow {
    QString surname;
    QStringList sortValues;  // the values of the sort items' columns, in item order
    QString id;
};

// Surname: the position of Text in the row's surname (case-sensitive; an empty text is found
// nowhere): "Obsahuje" anywhere, "Začíná" at the start, "Stejné" at the start with the same length.
bool SurnameMatches(SurnameMatch match, const QString& text, const QString& surname);
// Whether the row matches: the surname as above; the sort values item by item, an item with an
// empty edit skipped, the row's value cut to the edit's length equal to it; the bookmark by the
// row's id (a whole number) equal to the bookmark's.
bool RecordMatches(const TSkokCriteria& criteria, const TSkokRow& row);

// The rows a jump visits in order, of Count rows with the current row Current: the whole list from
// the first row (sort values, bookmarks, surname "První takové"), the rows after the current one
// ("Další takové"), or the whole list backwards from the last row ("Poslední takové").
std::vector<int> SkokRows(SkokMode mode, SurnameStart start, int current, int count);

// --- bookmarks -------------------------------------------------------------------------------------

// The values of the row a bookmark is made of (the referent already as its name).
struct TBookmarkSource {
    QString surname;
    QString firstName;
    QString state;        // SStav (students only)
    QString year;         // SSkr / USkR
    QString field;        // SObor / UObor
    QString yearOfStudy;  // SRoc (students only)
    QString referent;     // CodeText("REFERENT", ...)
    QString id;           // SIdent / UIdent
};

// The bookmark line (positions from 1): 1-15 surname "," first name, 17 the state (students), 19-22
// the year (blank for a student whose state begins with D, O, R, S or V, and for an applicant of
// the faculty's current admission year FacultyYear), 24-31 the field, 33-34 the year of study
// (applicants "0"), 35-44 the referent, from 46 the id; each column padded or cut to its width,
// single blanks between them.
QString BookmarkLine(bool studentList, const TBookmarkSource& row, const QString& facultyYear);
// The id of a bookmark line: the text from position 45 on, a whole number; none otherwise.
std::optional<qint64> BookmarkId(const QString& line);
// The line to select after the line Deleted was taken out of a list now Remaining lines long: the
// line now at that place, or the last one; -1 for an empty list.
int SelectionAfterDelete(int deleted, int remaining);

// --- sort items ------------------------------------------------------------------------------------

// 0 a plain value, 1 a value of a cached code list chosen in a combo, 2 a value of another code
// list typed as a code with a picker button.
enum class SortItemKind { Plain = 0, Combo = 1, Picker = 2 };

struct TSortItem {
    QString caption;   // positions 1-40 of the sort line, trimmed
    QString codeList;  // positions 47-54, trimmed; empty for none
    QString column;    // from position 55, without DESC, NULLS and LAST
    SortItemKind kind = SortItemKind::Plain;
};

// One line of the sort order's items (AktualniPolozkyTrideni). PlainCachedList says whether a code
// list is cached and not of the J type (a combo).
TSortItem SortItemOfLine(const QString& line,
                         const std::function<bool(const QString&)>& plainCachedList);
// The student list's column may be read: the bit (column tag mod 32) of the rights' 16-bit
// StudPolozkyCist is set.
bool StudentColumnReadable(qint64 columnTag, quint16 studPolozkyCist);

// The field names of the list the jump works on.
struct TSkokListFields {
    bool studentList = true;
    QString surname;  // SPRIJMENI / UPRIJMENI
    QString id;       // SIDENT / UIDENT
};
TSkokListFields SkokListFields(quint16 mainListTable);

// --- the view and the rows -------------------------------------------------------------------------

enum class SkokButton { Surname, SortValues, Bookmark };

class TSkokView {
public:
    virtual ~TSkokView() = default;

    // Binds the window's data source (and its data-aware labels) to the list's data set.
    virtual void bindDataSet(ora::TOraQuery* query) = 0;
    // The data-aware labels of the surname and of the id; an empty field hides the surname's.
    virtual void setSurnameField(const QString& field) = 0;
    virtual void setIdField(const QString& field) = 0;
    virtual void setJumpEnabled(SkokButton button, bool enabled) = 0;
    // "Zmiz", "Skoč !" of the bookmarks' part and "Zmiz" of the bookmarks (steps 1 and 7 of a jump).
    virtual void setOtherButtonsEnabled(bool enabled) = 0;

    virtual QString surnameText() const = 0;
    virtual void setSurnameText(const QString& text) = 0;
    virtual SurnameMatch surnameMatch() const = 0;
    virtual SurnameStart surnameStart() const = 0;

    virtual void setSortGroupVisible(bool visible) = 0;
    // Item N (1 to 4): every control hidden, the edit in normal case.
    virtual void hideSortItem(int n) = 0;
    // Shows item N for its kind: the caption, the data-aware label of its column (kind 0), the
    // code's name label (kinds 1 and 2), the edit (kinds 0 and 2, upper case for 2), the combo
    // (kind 1), the picker button (kind 2).
    virtual void showSortItem(int n, const TSortItem& item) = 0;
    virtual QString itemEditText(int n) const = 0;
    virtual void setItemEditText(int n, const QString& text) = 0;
    virtual void setItemCodeName(int n, const QString& text) = 0;
    // The combo of a kind-1 item filled from its code list with Code selected (none: empty).
    virtual void fillItemCombo(int n, const QString& codeList, const QString& code) = 0;
    // The code of the combo's selected item; empty for none.
    virtual QString itemComboCode(int n, const QString& codeList) const = 0;
    // The code-list picker for item N's list into its edit.
    virtual void pickItemCode(int n, const QString& codeList) = 0;

    virtual QStringList bookmarkLines() const = 0;
    virtual void setBookmarkLines(const QStringList& lines) = 0;
    // The selected bookmark line, -1 for none.
    virtual int selectedBookmark() const = 0;
    virtual void setSelectedBookmark(int index) = 0;

    virtual void beep() = 0;
};

// The rows of the list's data set as a jump reads them. Reading a row never moves the current row
// and sends no event to the list's controls.
class TSkokData {
public:
    virtual ~TSkokData() = default;
    virtual bool hasField(const QString& field) const = 0;
    // The field's value in the current row; empty for a missing field or no row.
    virtual QString value(const QString& field) const = 0;
    // The tag of a field (for the rights on the student list's columns); 0 for a missing field.
    virtual qint64 fieldTag(const QString& field) const = 0;
    virtual int rowCount() const = 0;
    // The current row (from 0), -1 for none.
    virtual int currentRow() const = 0;
    // Reads the rows in the given order until Match holds and returns that row; -1 when no row
    // matches (or the rows cannot be read: a pending edit that cannot be posted).
    virtual int findRow(const std::vector<int>& rows, const QString& surnameField,
                        const QStringList& sortFields, const QString& idField,
                        const std::function<bool(const TSkokRow&)>& match) = 0;
    virtual void moveTo(int row) = 0;
};

// --- the controller --------------------------------------------------------------------------------

class TSkokController {
public:
    TSkokController(TSkokView& view, TSkokData& data);

    // The sort part is hidden: the student list's sort order has a column the role may not read.
    bool SkokPodleTrideniNebudeVidet = false;

    // Binds the window to the list's data set: the sort items of the list's current sort order,
    // the surname and id labels, and the buttons that need the id.
    void NapojNaData(ora::TOraQuery* query);
    // The current row's values in the sort items (on every move of the row while the window is
    // shown, and on activation); failures are ignored.
    void ShowCurrentValues();

    // Item N cleared (a combo refilled with nothing selected, else the edit emptied); a change of
    // item N made by the user clears the items after it (ItemChanged).
    void VynulujDleTrideni(int n);
    // Item N set to the current row's value.
    void NastavAktualniDleTrideni(int n);
    // The user changed item N (1 to 3): the next item is cleared, and so on while the cleared item
    // is a combo or was an edit that held text.
    void ItemChanged(int n);
    // The sort pop-up's "Vynuluj pole" (item 1) and "Nastav aktuální" (items 1 to 4).
    void ClearSortValues();
    void SetSortValuesToCurrent();
    // The surname pop-up's "Vynuluj pole" and "Nastav aktuální".
    void ClearSurname();
    void SetSurnameToCurrent();
    // The picker button of item N.
    void PickItemCode(int n);

    // The jump of a button (a double click in the bookmarks is the bookmark jump). True when a row
    // was found; a miss beeps and leaves the current row where it was.
    bool ProvedSkok(SkokButton button);

    // "&+": the current row's bookmark appended and selected.
    void AddBookmark();
    // "&-": the selected line deleted, the line now at its place (or the last one) selected.
    void DeleteBookmark();
    // The bookmarks changed since they were last loaded or saved.
    bool BookmarksModified() const { return bookmarksModified_; }
    void SetBookmarksSaved() { bookmarksModified_ = false; }

    // The number of sort items of the bound list's sort order (at most 4).
    int SortItemCount() const { return static_cast<int>(items_.size()); }
    const TSortItem& SortItem(int n) const { return items_.at(static_cast<size_t>(n - 1)); }

private:
    // The row's bookmark values by the list's fields.
    TBookmarkSource currentBookmarkSource() const;
    void restoreButtons();

    TSkokView& view_;
    TSkokData& data_;
    TSkokListFields fields_;
    std::vector<TSortItem> items_;
    bool surnameJump_ = false;
    bool bookmarkJump_ = false;
    bool bookmarksModified_ = false;
};

}  // namespace lumo
