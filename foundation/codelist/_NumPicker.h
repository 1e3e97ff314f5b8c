#pragma once
// The code-list picker: the window in which a user chooses a code of a code list ("Výběr z
// číselníku"). It shows the rows of the list's table, filters them by a code prefix, by words of
// the name and of one further column, remembers the filter per user and list, marks invalid and
// expired rows, and lets the user choose one row (or several in a multi-selection); users with the
// right to edit code lists open the record editors from it.
//
// The logic is TNumPickerController's. It talks to the window through TNumPickerView (the window's
// controls by name, its grid, its two timers) and to the database through TNumPickerDatabase (the
// grid's rows, the column metadata, the favourites, the remembered filter), so that the rules are
// plain functions and the window (_Num_form.h) only shows and reports.
//
// Every search text, remembered filter value and code reaches SQL as a bound value; a LIKE pattern
// has its wildcards escaped (LikePattern). Names of lists and fields become identifiers of the
// statement only when the catalogue or the open query knows them. The caller's restriction is its
// own SQL and is put in parentheses before it is joined to the other conditions with "and".
//
// In this system every caller opens the picker in choice mode with edit mode and new rows off: the
// new-row button, the copy boxes and editing in the grid are never offered, and no caller passes a
// selection list. Those parts are built as described and reached only through OpenPicker's
// arguments.

#include <QChar>
#include <QColor>
#include <QDate>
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

struct TPrava;

// --- texts ------------------------------------------------------------------------------------------

inline constexpr char16_t kPickerCaption[] = u"Výběr z číselníku";
inline constexpr char16_t kPickerErrorTitle[] = u"Chyba při práci s číselníkem";
inline constexpr char16_t kInvalidRowChosen[] = u"Vybrali jste neplatnou položku číselníku.";
inline constexpr char16_t kExpiredRowChosen[] =
    u"Vybrali jste expirovanou položku číselníku. Chcete ji přesto použít";
inline constexpr char16_t kAllItemsCaption[] = u"Vybrat ze všech položek číselníku";
inline constexpr char16_t kFilterWarningStart[] =
    u"Pozor, nastaven filtr pro snazší výběr. Filtr zrušíte volbou ";
inline constexpr char16_t kCodeCheckWithoutParameters[] =
    u"Nelze zkontrolovat jedinečnost kódu - chybí potřebné parametry";
inline constexpr char16_t kFillCode[] = u"Vyplňte kod";
inline constexpr char16_t kCodeLabel[] = u"Kód číselníku";
inline constexpr char16_t kCodeTaken[] = u"Řádka s tímto kódem již existuje";
inline constexpr char16_t kFillFaculty[] = u"Vyplňte fakultu";
inline constexpr char16_t kFillName[] = u"Vyplňte název";
inline constexpr char16_t kCannotAddRow[] = u"Nelze přidat novou řádku";
inline constexpr char16_t kNewRowCaption[] = u"Nová řádka";
inline constexpr char16_t kReturnFacultyWord[] = u"vratfakultu";
inline constexpr char16_t kCopyHintStandard[] = u"Nová řádka jako kopie aktuálního záznamu.";
inline constexpr char16_t kCopyHintOborSuffix[] = u"Lze použít jen u oboru nové akreditace.";
inline constexpr char16_t kCopyHintBeh[] =
    u"Nová řádka jako kopie aktuálního záznamu pro druhý běh přij. řízení";
inline constexpr char16_t kCopyHintDopln[] =
    u"Nová řádka jako kopie aktuálního záznamu pro doplňovací přij. řízení";
inline constexpr char16_t kCopyHintStaz[] =
    u"Nová řádka jako kopie aktuálního záznamu. Vytvoří se obor pro stáž / DZS MŠMT.";

// "Při pokusu o automatické oprefixování kódu ..." for the key size and the prefix.
QString PrefixTooLongText(int keySize, const QString& prefix);
// The warning label's caption: the start and the all-items caption in double quotes.
QString FilterWarningText();

// --- the unit's globals --------------------------------------------------------------------------

// The field the type-ahead of the grid compares: 0 the code field, 1 the name field.
inline int TypeAheadColumn = 0;
// The list of the outermost open picker; its editor button is offered only there.
inline QString FirstPickerList;
// The field a title click sorts by (empty: the default order).
inline QString PickerSortColumn;
// The code a record editor handed back last.
inline QString NewPickerCode;
// The size of the key field: the longest code allowed.
inline int KeyFieldSize = 0;
// The caller's list of chosen values during a multi-selection; none otherwise.
inline QStringList* PickerSelection = nullptr;

// --- the statement -----------------------------------------------------------------------------------

struct TSqlBind {
    QString name;  // without the colon
    QString value;
    bool operator==(const TSqlBind&) const = default;
};

// The filter part of a statement (PoslVyber): conditions of dialect text, each joined with "and",
// and their bound values.
struct TPickerFilter {
    QStringList conditions;
    QList<TSqlBind> binds;
};

// What a new filter is built from (the filter controls when "&Výběr" runs).
struct TPickerFilterInput {
    QString keyColumn = QStringLiteral("KOD");
    QString nameColumn = QStringLiteral("NAZEV");
    // Nvl(FAKULTA, faculty) = faculty: in a multi-faculty installation for a list whose faculty
    // column is used, when a faculty is chosen.
    QString facultyCondition;
    // Only the favourite codes (NUMKODFAK), of FavouritesFaculty unless that is empty.
    bool favourites = false;
    QString list;
    QString favouritesFaculty;
    QString codePrefix;
    QString nameWords;
    QString furtherField;  // a field of the open query; empty: none
    QString furtherWords;
    bool exact = false;  // "Rozlišení diakritiky, malých a velkých písmen"
};
TPickerFilter BuildPickerFilter(const TPickerFilterInput& input);

// The whole statement of the grid's rows.
struct TPickerStatementInput {
    QString table;  // the list's table, already checked
    QString keyColumn = QStringLiteral("KOD");
    QString nameColumn = QStringLiteral("NAZEV");
    TPickerFilter filter;
    // The caller's restriction (its own SQL); empty when none applies.
    QString restriction;
    // For OBOR in choice mode: a restriction "first*second" limits the FDOPARAM rows whose OBOR
    // values the rows' KOD must be among (with the faculty of OborFaculty unless that is empty or
    // the institution), and adds its second part.
    bool oborRestriction = false;
    QString oborFaculty;
    // Only valid rows (choice mode without "I neplatné záznamy").
    bool onlyValid = false;
    // The order after the validity class: these columns, descending when asked.
    QStringList orderColumns;
    bool descending = false;
};
struct TPickerStatement {
    QStringList sql;  // dialect text
    QList<TSqlBind> binds;
};
TPickerStatement BuildPickerStatement(const TPickerStatementInput& input);

// The columns a title click on Field sorts by: the field, and NAZEV after ZKRATKA for the lists
// VYSKOLA and VYSKOLA_EXE.
QStringList TitleSortColumns(const QString& list, const QString& field);

// --- the rules ---------------------------------------------------------------------------------------

// Expired: the valid-to date lies before Today (a DDO of today, at any time, is still valid).
bool RowExpired(const QDateTime& ddo, const QDate& today);

enum class PickerChoice { Accept, RefuseInvalid, AskExpired };
// OK on a row: an invalid row other than the code chosen when the picker opened is refused; an
// expired one is asked about.
PickerChoice ChoiceOnRow(const QString& code, const QString& openingCode, bool invalid,
                         bool expired);

// The row the type-ahead moves to from Current for the typed character, over the rows' texts of
// the type-ahead field: back to the last row whose text begins with a letter below the typed one,
// then forward to the first row whose text does not (LetterBefore; an empty text counts as below).
int TypeAheadRow(const QStringList& texts, int current, QChar typed);

// The colour of a grid cell; an invalid colour keeps the grid's own.
struct TPickerCell {
    bool keyColumn = false;  // the code's cell
    bool invalid = false;
    bool expired = false;
    bool multiSelection = false;
    bool chosen = false;      // in a multi-selection: the row's code is chosen
    bool choiceCode = false;  // without one: the row of the code in EVybKod
};
QColor PickerCellBackground(const TPickerCell& cell);

// A field may be edited in the grid (edit mode): NAZEV, ANAZEV, LATNAZEV, DOD, DDO and NEPLATNOST.
bool PickerFieldEditable(const QString& field);

// OBOR: the codes of a new accreditation (STUPR of at least 6 characters, NOBOR1 of more than 9,
// NOBOR2 empty or of more than 9). The record editor uses the same rule.
bool IsNewAccreditationCodes(const QString& stupr, const QString& nobor1, const QString& nobor2);

// The copy boxes that may be ticked for the current row.
struct TCopyBoxes {
    bool standard = false;
    bool beh = false;
    bool staz = false;
    bool dopln = false;
};
// For OBOR from the row's columns; OwnStay is the installation's stay flag.
TCopyBoxes OborCopyBoxes(const QString& matka, const QString& stupr, const QString& nobor1,
                         const QString& nobor2, const QString& proStaz, bool ownStay);

// The new-row button is shown in edit and choice mode with the code-list right; for OBOR only when
// the study kinds allowed (akDruh4FDOP) are all ("*") or hold B, N, M or D.
bool NewRowButtonVisible(bool editMode, bool choiceMode, const TPrava& rights, const QString& list);

// The prefix a new code of the list gets at the faculty (KontrolaNumKodu): empty when none applies.
// It applies when the list's faculty column is used and, outside the institution 11000, only for
// SREZ1 to SREZ3 and UREZ1 to UREZ5; for USTAV it is characters 3 and 4 of the faculty code and
// "-", for the others the faculty's letter.
QString NewCodePrefix(const QString& list, const QString& faculty, bool facultyColumnUsed,
                      const QString& installationCode, QChar facultyLetter);

// What KontrolaNumKodu decides about a new code, without the database.
struct TNewCodeCheck {
    QString list;
    int keySize = 0;
    bool facultyColumnUsed = false;  // MaFakx
    bool facultyInKey = false;       // MaFakPK
    bool multiFaculty = false;
    QString prefix;  // NewCodePrefix
};
struct TNewCodeVerdict {
    bool ok = false;
    QString code;     // the code to use (prefixed); empty when refused
    QString message;  // the refusal, empty when the character check or the database decides
};
// The empty code, the missing parameters and the prefix rule (steps that need no database).
TNewCodeVerdict NewCodeVerdict(const QString& code, const TNewCodeCheck& check);

// The extended value of a chosen row of AFDOP_S_O or AFDOP_BEZ_O (Field gives a column's text).
QString ExtendedSelectionValue(const QString& list,
                               const std::function<QString(const QString&)>& field);

// The remembered filter of a user and list (FILTRCISELNIK).
struct TRememberedFilter {
    qint64 id = -1;  // none
    bool active = false;
    QString kod;
    QString nazev;
    QString polozka3;
    bool presnaShoda = false;
    bool neplatneZaznamy = false;
    bool nejpouzivanejsi = false;
    bool vsechny = false;
};
// What SaveRememberedFilter writes: with "Pamatovat filtr pro příště" ticked the texts and flags,
// otherwise "N", empty texts and "N" flags.
TRememberedFilter RememberedFilterToSave(qint64 id, bool remember, const TRememberedFilter& shown);

// The window's width after the columns (step 15 of the opening): FittedFormWidth, and the left
// edge moved so that the window stays on the screen.
struct TPickerWidth {
    int width = 0;
    int left = 0;
};
TPickerWidth PickerWidthForColumns(int columnSum, int minWidth, int screenWidth, int left);

// --- the record editors (a seam: the editors are installed by the editing forms) ---------------

struct TCodeRecordRequest {
    QString list;
    QString faculty;
    QString editFaculty;  // FakProEdit
    QString code;         // the current row's code ("" for a new row)
    ora::TOraQuery* copySource = nullptr;
    QString copyKind;  // "ST", "BEH", "PRO_STAZ", "PRO_DOPLN" or empty
    QStringList parLabel, parSloupce, parNazvy, odkazCol, odkaz, typL;
    bool facultyInKey = false;
    bool insertAllowed = false;
    bool isNew = false;
    QString oborParameters;
};
struct TCodeRecordEditors {
    // The record editor (EditCodeRecord): the trimmed KOD after OK, "-1" otherwise.
    std::function<QString(const TCodeRecordRequest&)> edit;
    // The new SELKLIC record (NewCodeRecord): the new code after OK, "-1" otherwise.
    std::function<QString(const TCodeRecordRequest&)> create;
};
// Installed by the editing forms; until then the picker's editor buttons change nothing.
TCodeRecordEditors& CodeRecordEditors();

// --- the window, the database --------------------------------------------------------------------

// The window's controls, by their component names.
enum class NumControl {
    PFiltr,
    EZacKod,
    EVNazvu,
    LDalsiPole,
    cbDalsiPole,
    LDalsiPole2,
    EZacDalsi,
    LFak,
    cbFakulta,
    ChBPresne,
    ChBNeplatne,
    ChBOblibene,
    ChBVsechnyPolozky,
    ChBCelaVS,
    cbAktivni,
    LFiltrovanaData,
    bNovy,
    BEdit,
    bNovaJinak,
    BVyber,
    bDalsi,
    bPred,
    chbKopieStandard,
    chbKopieBeh,
    chbKopieStaz,
    chbKopieDopln,
    PVyb,
    LVybKod,
    EVybKod,
    EVybNazev,
    BNic,
    BOkPlus,
    BOk,
    BCancel,
    PProhl,
    BZmiz,
    pnSelectedKod,
    lbVyber,
    Button1,
    Button2,
    BitBtn2,
    Button3,
    bPopTypOmez,
    bLadeni,
};

enum class NumTimer { Filtr, Edit };

class TNumPickerView {
public:
    virtual ~TNumPickerView() = default;

    virtual QString text(NumControl control) const = 0;
    virtual void setText(NumControl control, const QString& text) = 0;
    virtual bool checked(NumControl control) const = 0;
    virtual void setChecked(NumControl control, bool checked) = 0;
    virtual bool visible(NumControl control) const = 0;  // its own flag, also while hidden
    virtual void setVisible(NumControl control, bool visible) = 0;
    virtual bool enabled(NumControl control) const = 0;
    virtual void setEnabled(NumControl control, bool enabled) = 0;
    virtual void setHint(NumControl control, const QString& hint) = 0;
    // List controls (the combos, lbVyber).
    virtual QStringList items(NumControl control) const = 0;
    virtual void setItems(NumControl control, const QStringList& items) = 0;
    virtual int itemIndex(NumControl control) const = 0;
    virtual void setItemIndex(NumControl control, int index) = 0;
    // The code-list combo of the faculty: FillCodeCombo and CodeOfComboItem on it.
    virtual void fillCodeCombo(NumControl control, const QString& list, const QString& code,
                               bool required) = 0;
    virtual QString comboCode(NumControl control, const QString& list) const = 0;

    virtual void setCaption(const QString& caption) = 0;
    virtual QString caption() const = 0;

    // The grid shows the rows of Query (set once).
    virtual void showRows(ora::TOraQuery* query) = 0;
    // The rows were opened again: lay the columns out from the fields; the grid widths of the
    // window settings ("*w*w*" over the visible fields), when given.
    virtual void rowsOpened(const QString& gridWidths) = 0;
    virtual int columnWidthSum() const = 0;
    // The order, display widths and grid widths of the rows' fields (CollectGridSettings).
    virtual void gridSettings(QString& order, QString& widths, QString& gridWidths) const = 0;
    // The field whose title is bold (the sort column); empty: none.
    virtual void setSortTitle(const QString& field) = 0;
    virtual void setGridReadOnly(bool readOnly) = 0;
    virtual void repaintGrid() = 0;
    // The texts of a field in every row, in the rows' order (the current row stays where it is).
    virtual QStringList fieldTexts(const QString& field) const = 0;
    virtual void focusGrid() = 0;
    virtual bool filterHasFocus() const = 0;

    virtual void restartTimer(NumTimer timer) = 0;
    virtual void stopTimer(NumTimer timer) = 0;

    // The window settings of the list (LoadPickerWindowSettings / SavePickerWindowSettings).
    virtual bool loadWindowSettings(const QString& table, qint64 owner, QString& order,
                                    QString& widths, QString& gridWidths) = 0;
    virtual void saveWindowSettings(const QString& table, qint64 owner, const QString& order,
                                    const QString& widths, const QString& gridWidths) = 0;
    // Step 15: the window widened to the columns.
    virtual void fitToColumns(int columnSum) = 0;

    virtual bool isShown() const = 0;
    // Shows the window modally until it closes; true when it closed with OK. Where nobody can
    // answer a window it is not shown (its caption goes to the log) and the result is false.
    virtual bool showModal() = 0;
    // Closes a shown window with the result.
    virtual void closeWith(bool ok) = 0;
};

// A field of a table: its name (upper case) and size.
struct TFieldDefinition {
    QString name;
    int size = 0;
};

// One row of TABULKY for the list.
struct TColumnMetaRow {
    QString SLOUPEC, TYPSL, PARNAZEV, PARLABEL, ODKAZ, KONTROLA, POHLED;
};

class TNumPickerDatabase {
public:
    virtual ~TNumPickerDatabase() = default;

    // The grid's rows (QVyberNum).
    virtual ora::TOraQuery& rows() = 0;
    // Closes the rows and opens them with the statement (PrepareSql, then RunQuery under "Chyba
    // při práci s číselníkem"; a failure reported). False when it did not open.
    virtual bool openRows(const TPickerStatement& statement, const QString& list) = 0;
    // The column metadata rows in CISLO order; none when the query failed (reported).
    virtual std::optional<QList<TColumnMetaRow>> columnMetadata(const QString& list) = 0;
    // Whether NUMKODFAK holds codes of the list (of the faculty unless it is empty); none when the
    // query failed.
    virtual std::optional<bool> hasFavourites(const QString& list, const QString& faculty) = 0;
    // The user's remembered filter of the list (id -1: none); none when the query failed.
    virtual std::optional<TRememberedFilter> loadRememberedFilter(const QString& list) = 0;
    // Inserts (id below 0) or updates the row; the id of the row written, -1 on failure (reported
    // with the database's error).
    virtual qint64 saveRememberedFilter(const QString& list, const TRememberedFilter& filter) = 0;
    // Whether a valid attachment row of the request type exists (PRTYP2PRILOHY).
    virtual bool requestTypeHasAttachments(const QString& code) = 0;
    // The database's date today.
    virtual QDate today() = 0;
    // The fields of the table's rows, with their sizes, in the table's order (no rows are read);
    // none when the description failed (reported).
    virtual std::optional<QList<TFieldDefinition>> fieldDefinitions(const QString& table) = 0;
};

// --- the controller ----------------------------------------------------------------------------------

// What OpenPicker is given and hands back.
struct TOpenPickerArgs {
    QString list;
    QString faculty;
    QString restriction;
    QStringList* selection = nullptr;  // a multi-selection's list
    bool extendedSelection = false;
    bool odklik = false;
    bool ignoreFacultyColumn = false;
    bool zmenaFak = false;
    bool newAllowed = false;
    bool editMode = false;
    bool choiceMode = true;
    bool sortByCode = false;
    bool required = false;
    // In and out.
    bool exact = false;
    QString further;
    QString nameFilter;
    QString codePrefix;
    QString code;
    // Out.
    QString chosenName;
};

class TNumPickerController {
public:
    TNumPickerController(TNumPickerView& view, TNumPickerDatabase& db);

    // The form's creation.
    void FormCreate();

    // The whole opening, showing and closing; true when the window closed with OK (the chosen code
    // and name in Args).
    bool OpenPicker(TOpenPickerArgs& args);
    // The parts of OpenPicker: before the window is shown, and after it closed.
    void PreparePicker(TOpenPickerArgs& args);
    void FinishPicker(TOpenPickerArgs& args, bool ok);

    // The filter. NewFilter builds PoslVyber from the filter controls; StartCode becomes the
    // current row when given.
    void FilterPicker(bool newFilter, const QString& startCode = {});

    // The window's events.
    void BVyberClick() { FilterPicker(true); }
    void FilterChanged();  // a filter control changed
    void TimerFiltrTimer();
    void BOkClick();
    void BNicClick();
    void BCancelClick();
    void EVybNazevClick();
    void GridDblClick();
    // A typed character in the read-only grid; true when it was taken.
    bool GridKeyPress(QChar key);
    void TitleClick(const QString& field);
    void RowMoved();  // the current row moved
    // Closing: true when the window may close (posts a pending edit, saves the remembered filter).
    bool FormCloseQuery();
    void BEditClick(bool newRow);
    void AddCurrentToSelection();     // Button1, Insert in a filter edit
    void RemoveFromSelection();       // Button2, double click in lbVyber
    void AddAllToSelection();         // BitBtn2
    void ClearSelection();            // Button3
    void ToggleCurrentInSelection();  // double click or Space in the grid
    void JumpToChosen(bool forward);  // bDalsi, bPred
    // The name search of an editable name edit of a binding (CKeyPress, TimerEdit).
    struct NameSearch {
        QString list;
        QString faculty;
        QString restriction;
        bool zmenaFak = false;
        bool odklik = false;
        // Writes the choice (the name into the name edit, the code into the code edit).
        std::function<void(const QString& code, const QString& name)> chosen;
        QString text;  // the typed name
    };
    void StartNameSearch(const QString& text, NameSearch search);
    // The edit timer fired: the name search to run now (the filter timer is restarted for it), none
    // when none is waiting.
    std::optional<NameSearch> TimerEditTimer();

    // Before a post of a grid edit (edit mode); throws to refuse it.
    void RowsBeforePost();

    // The cell's colour for the grid (by the row's NEPLATNOST, DDO and code).
    QColor CellBackground(bool keyColumn, const QString& code, const QString& neplatnost,
                          const QDateTime& ddo) const;
    // The diagnostic list of the fields given the display width 30 (bLadeni).
    const QStringList& DisplayWidthNotes() const { return widthNotes_; }

    // State.
    const QString& AktCiselnik() const { return AktCiselnik_; }
    bool MaFakx() const { return MaFakx_; }
    bool MaFakPK() const { return MaFakPK_; }
    const QString& FakProEdit() const { return FakProEdit_; }
    const QString& NumWhere() const { return NumWhere_; }
    const QString& PuvodniKod() const { return PuvodniKod_; }
    const TPickerFilter& PoslVyber() const { return PoslVyber_; }
    const TPickerStatement& LastStatement() const { return lastStatement_; }
    qint64 IDFiltrCis() const { return IDFiltrCis_; }
    bool ChoiceMode() const { return choiceMode_; }
    bool MultiSelection() const { return PickerSelection != nullptr && multi_; }
    const QStringList& parNazvy() const { return parNazvy_; }
    const QStringList& parLabel() const { return parLabel_; }
    const QStringList& parSloupce() const { return parSloupce_; }
    const QStringList& TypL() const { return TypL_; }
    const QStringList& odkaz() const { return odkaz_; }
    const QStringList& odkazCol() const { return odkazCol_; }
    // Empties the column lists (the end of the session).
    void ClearColumnLists();
    TNumPickerView& View() { return view_; }
    TNumPickerDatabase& Database() { return db_; }

private:
    QString KeyColumn() const;
    QString NameColumn() const;
    QString ChoiceNameField() const;
    QString FacultyOfCombo() const;
    void LoadColumnMetadata();
    void LoadRememberedFilter(bool furtherPassed);
    void SaveRememberedFilter();
    void SetUpFields();
    void EnableCopyBoxes();
    void SaveColumnSettings();
    bool LocateCode(const QString& code);
    QString CurrentValue(const QString& field) const;
    bool CurrentInvalid() const;
    bool CurrentExpired() const;
    QString SelectionValue() const;
    void AddToSelection(const QString& code, const QString& value);
    qint64 SettingsOwner() const;

    TNumPickerView& view_;
    TNumPickerDatabase& db_;

    QString AktCiselnik_;
    bool rozsirenyVyber_ = false;
    QString FakProEdit_;
    bool MaFakx_ = false;
    bool MaFakPK_ = false;
    QString NumWhere_;
    TPickerFilter PoslVyber_;
    QString PuvodniKod_;
    qint64 IDFiltrCis_ = -1;
    QString JakyNumProhl_;
    QStringList parNazvy_, parLabel_, parSloupce_, TypL_, odkaz_, odkazCol_;

    bool choiceMode_ = true;
    bool editMode_ = false;
    bool newAllowed_ = false;
    bool multi_ = false;
    bool openedFirst_ = false;  // this opening stored FirstPickerList
    bool sortDescending_ = false;
    bool titleSort_ = false;  // the next filter sorts by PickerSortColumn
    TPickerStatement lastStatement_;
    bool furtherFilled_ = false;  // cbDalsiPole was filled
    QString lastFurtherList_;
    QDate today_;
    QString windowOrder_, windowWidths_, windowGridWidths_;
    bool windowSettingsFound_ = false;
    QStringList widthNotes_;
    std::optional<NameSearch> nameSearch_;
    QString nameSearchText_;
};

// --- KontrolaNumKodu ---------------------------------------------------------------------------------

// The context of the open picker (its list, key size and faculty flags) for KontrolaNumKodu called
// without a list.
struct TPickerCodeContext {
    QString list;
    bool facultyColumnUsed = false;
    bool facultyInKey = false;
};
inline TPickerCodeContext ActivePickerCodeContext;

// Whether a new code may be used (the record editors call it too): the parameters, the faculty
// prefix, the characters and the uniqueness in the list. With a list given (AktCis0) the list, the
// key size and the flags are the arguments, otherwise those of the open picker. A refusal is
// reported and empties NovyKod; an accepted code may come back prefixed.
bool KontrolaNumKodu(QString& novyKod, const QString& fak, const QString& aktCis0 = {},
                     int fdelka0 = 0, bool maFakX0 = false, bool maFakPK0 = false);

// Whether the list holds a row whose key is Code (within the faculty when FacultyInKey in a
// multi-faculty installation); none when the query failed (reported).
std::optional<bool> CodeRowExists(const QString& list, const QString& code, const QString& faculty,
                                  bool facultyInKey);

}  // namespace lumo
