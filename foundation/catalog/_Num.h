#pragma once
// The code-list service: the one way the program reads code lists.
//
// The study database keeps its enumerations as code lists, one table per list, each row a code with
// a Czech name, an English name and validity columns (NEPLATNOST set: invalid; DDO: valid to). The
// catalogue TABNUM says which lists this program uses and how: the small ones are loaded into
// memory at sign-in (the cached lists), the others are looked up by query on each use. The check
// engine names results and terms through these lookups on every report line, so each lookup runs
// on a query of its own on the program's session; nothing here needs a form.
//
// Expiry has one definition everywhere: a code is expired when its DDO lies before the start of
// today on the database clock (a DDO of today, at any time of day, is still valid). The cached
// validity letters, CodeValidity by query and every SQL condition of this unit use it.
//
// Names of lists and columns become identifiers of the statements, so they are admitted only when
// they have the form of an identifier (^[A-Z][A-Z0-9_]*$ in upper case); a list that the catalogue
// does not know must also be a table of the program's table catalogue. Codes, abbreviations and
// faculties reach the statements only as literals of the SQL builders. A refused name fails the
// lookup as an unreadable table would.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace lumo {

// --- the catalogue and the caches --------------------------------------------------------------

inline constexpr int kCachedCodeListCapacity = 150;
inline constexpr int kOnDemandCodeListCapacity = 100;

// The validity letters.
inline constexpr char16_t kCodeValid = u'0';
inline constexpr char16_t kCodeExpired = u'1';
inline constexpr char16_t kCodeInvalid = u'2';
inline constexpr char16_t kCodeUnknown = u'9';

// The name of the whole institution in FAKX and in the faculty combos.
inline constexpr char16_t kWholeInstitutionName[] = u"Celá VŠ";

// A list kept in memory. The four lists are parallel: row i of each belongs to the same code.
struct CachedCodeList {
    QStringList Codes;         // compared case-sensitively
    QStringList Validity;      // one validity letter per code
    QStringList Names;         // Czech names
    QStringList EnglishNames;  // English names (may be empty)
    bool SortByCode = false;   // the rows were loaded in code order
    bool HasFaculty = false;   // the table has a column FAKULTA
    bool IsInum = false;       // always false as loaded

    // The row of the code (its first row), -1 when the code is not in the list.
    int RowOf(const QString& code) const;
    // Appends one row.
    void AddRow(const QString& code, const QString& validity, const QString& name,
                const QString& englishName);
    void Clear();
};

// A list looked up by query on each use.
struct OnDemandCodeList {
    bool SortByCode = false;
    bool HasFaculty = false;
    bool IsInum = false;
};

// Parallel to CachedCodeListNames (upper-case table names) and CachedCodeListCaptions (TTABNAZEV).
inline std::vector<CachedCodeList> CachedCodeLists;
inline QStringList CachedCodeListNames;
inline QStringList CachedCodeListCaptions;
// Parallel to OnDemandCodeListNames and OnDemandCodeListCaptions.
inline std::vector<OnDemandCodeList> OnDemandCodeLists;
inline QStringList OnDemandCodeListNames;
inline QStringList OnDemandCodeListCaptions;
// The index of the last entry of each kind: -2 until the catalogue is loaded, -1 for none.
inline int LastCachedCodeList = -2;
inline int LastOnDemandCodeList = -2;
// The J-type lists as a star list ("*A*B*").
inline QString JTypeCodeLists = QStringLiteral("*");
// Lets the first unreadable list of a load be reported and the later ones pass silently.
inline bool ReportMissingTable = false;

// The forms' part of the session end: the bindings of controls to code lists and the picker's
// column lists. Installed by the forms; CloseSession calls it and ignores its errors.
inline std::function<void()> CloseCodeListForms;

// Reported, and the catalogue load ends there, when TABNUM holds more lists of a kind than fit.
inline constexpr char16_t kCodeListCatalogueFull[] =
    u"Katalog číselníků TABNUM obsahuje více číselníků, než program pojme (nejvýše 150 načítaných "
    u"a 100 dohledávaných); načítání katalogu skončilo u číselníku ";

// Fills the catalogue from the rows of TABNUM whose selection column is at least "0", in TTYPNUM
// order, and loads every cached list. A list whose table cannot be read stays empty; the first
// such list of the load is reported. False, with the catalogue empty and not loaded (both counters
// -2), when TABNUM cannot be read (reported) or the column is not a column name.
bool LoadCodeListCatalogue(const QString& selectionColumn);
// Appends the rows of the list to the record (FAKX: the whole institution first, then in a
// multi-faculty installation the rows of FAK), valid rows first, then expired, then invalid, each
// part by code or by name. False when the table cannot be read (reported when ReportMissingTable
// is set, which the report clears); no row of the table is appended then.
bool LoadCodeList(const QString& list, bool sortByCode, CachedCodeList& into);
// Loads the cached list again. The new rows replace the old ones only when the load succeeded, so
// a failed reload keeps the list usable. False when the list is not cached or cannot be read.
bool ReloadCodeList(const QString& list);
// The end of the session: frees the caches and the catalogue, the forms' bindings, the faculty
// parameters, sends the session-logout record and clears SessionInitialized.
void CloseSession();

// --- columns and predicates ------------------------------------------------------------------------

struct CodeListColumnNames {
    QString key;      // "Kod"; "AFID" for AKRFDOPARAM
    QString name;     // "Nazev"; "Zkratka" for RN_MISTNOST
    QString english;  // "ANazev"; "ANazevMistn" for RN_MISTNOST
};
CodeListColumnNames CodeListColumns(const QString& list);
// The name, in upper case, has the form of an identifier (^[A-Z][A-Z0-9_]*$): only such names of
// lists and columns become identifiers of a statement.
bool IsCodeListIdentifier(const QString& name);
// The list's table as it may stand in a statement (upper case): a list of the catalogue that has the
// form of an identifier, or a table of the program's table catalogue; empty when it may not stand
// there.
QString CodeListTable(const QString& list);
// "and Nvl(FAKULTA, <faculty>) = <faculty>" when the rows of the list are kept per faculty in a
// multi-faculty installation (rows without a faculty count for every faculty); empty otherwise.
QString CodeListFacultyCondition(const QString& list, const QString& faculty);

bool CodeListHasFaculty(const QString& list);
// A list of the catalogue: its record's flag (never set); another list: INUM holds rows of it.
bool IsInumCodeList(const QString& list);
// Cached and not J-type.
bool IsPlainCachedList(const QString& list);
// The list stands in either part of the catalogue.
bool IsKnownCodeList(const QString& list);
bool IsCachedCodeList(const QString& list);
bool IsOnDemandCodeList(const QString& list);
// "BUDOVA" and "MISTN" (as given, not upper-cased) at the faculty 11410: never restricted by faculty.
bool IsSharedRoomList(const QString& list);

// The SQL condition "the row is expired" (DDO before the start of today on the database clock),
// and the validity letter of a row as an SQL expression; dialect text.
QString ExpiredCondition();
QString ValidityLetterExpression();

// --- lookups -------------------------------------------------------------------------------------------

// The text of a combo's item at an index (the combo that shows a cached list).
using ComboItemText = std::function<QString(int index)>;

// The validity letter of the code: "0" valid, "1" expired, "2" invalid, "9" unknown.
// - a list that is not cached, or an item index below -1: by query ("9" for an empty code, for no
//   row and for a failed statement, which is reported under "chyba dohledání kódu v číselníku");
// - a cached list with a combo: the letter of the row at the item index; "0" for the item
//   "Celá VŠ" of FAK beyond the rows; "9" otherwise;
// - a cached list without a combo: the letter of the code's row, "9" when it is not there.
QString CodeValidity(const QString& list, const QString& code, const ComboItemText& combo = {},
                     int itemIndex = -1);
// The Czech name: from the cache for a cached list (not AKRFDOPARAM), else by query; empty for an
// empty code, "??? " + code when there is no row, empty and standard message 5 for a list outside
// the catalogue.
QString CodeText(const QString& list, const QString& code);
// The English name, the Czech name of the row when that is empty; otherwise as CodeText.
QString CodeTextEnglish(const QString& list, const QString& code);
// The name of the one-character code at the 1-based position of the text; empty when there is none.
QString CodeTextOfCharAt(const QString& text, const QString& list, int position, bool english);
// The Czech name of the code within the faculty (rows without a faculty count for every faculty);
// only for lists looked up by query. "??? " + code + "/" + faculty when there is no row.
QString CodeTextOfFaculty(const QString& list, const QString& faculty, const QString& code);
// The code of the row with the abbreviation (ZKRATKA), within the faculty when one is given; only
// for lists looked up by query. "???" when there is no row; empty for an empty abbreviation.
QString CodeByAbbreviation(const QString& list, const QString& faculty,
                           const QString& abbreviation);
// The value of the column in the code's row; empty when there is none or the statement fails.
QString CodeColumnValue(const QString& list, const QString& code, const QString& column);
// Whether the code exists. An empty code gives not Required. A cached list answers from memory
// when no extra condition is given and either the list has no faculty or no faculty is given;
// otherwise the statement asks for the key (like the code with UseLike), valid on ValidOn when it
// is given (not expired on that day), within the faculty in a multi-faculty installation, and the
// extra condition (the caller's own SQL) in parentheses. A failed statement gives false and, with
// ShowMessages, standard message 21.
bool CodeExists(const QString& list, const QString& code, const QString& faculty = {},
                const QString& extraCondition = {}, const QDateTime& validOn = {},
                bool required = false, bool useLike = false, bool showMessages = false);

}  // namespace lumo
