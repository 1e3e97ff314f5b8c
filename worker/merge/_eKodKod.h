#pragma once
// The code replacement: merging two codes of a code list that mean one thing (two rooms, two
// plans, two departments), or two person records of one person. The old value is replaced by the
// kept one in every column that refers to it, and the old row is deleted once nothing refers to it.
//
// The references of a list come from the schema's description of its columns (TABULKY, with the
// indexes in TABSINDE and the attribute lists of CZV_CISELNIKY). Each reference is kept as two
// parallel lines: a display line (the count of rows found, the table, the column) and a work line
// (the table, the column, the key flag). The A lines are the important references, the B lines
// the auxiliary ones.
//
// TKodKod holds the routines and the state of the code-replacement window without the window: the
// merge jobs drive it without showing anything (quiet mode), and the interactive window shows its
// progress through a TKodKodView. Names of tables and columns come from data, so they are used only
// when they have the form of a plain identifier; codes and ids are bound values.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace ora {
class TOraQuery;
class TOraStoredProc;
}  // namespace ora

namespace lumo {

// --- texts -----------------------------------------------------------------------------------------

inline constexpr char16_t kListNotUsed[] = u"Číselník není v datech použit";
inline constexpr char16_t kReferencesFailed[] = u"Chyba při dotazu do TABULKY: ";
inline constexpr char16_t kAttributeListsFailed[] = u"Chyba při dotazu do CZV_ATRIB: ";
inline constexpr char16_t kReferenceLineFailed[] = u"Chyba při RadkaLB (";
inline constexpr char16_t kKeyColumnsFailed[] = u"Chyba pri dotazu do TABULKY (";
inline constexpr char16_t kCollisionCountFailed[] = u"Chyba pri dotazu na kolize PK: ";
inline constexpr char16_t kCollisionQuestion1[] = u"V tabulce ";
inline constexpr char16_t kCollisionQuestion2[] =
    u" nahrazením starého kódu novým dojde ke kolizi v primárním/unikátním klíči: ";
inline constexpr char16_t kCollisionQuestion3[] =
    u"x. Chcete kolidující záznamy se starým kódem smazat";
inline constexpr char16_t kReplaceFailed[] = u"Chyba pri nahrazovani (";
inline constexpr char16_t kRemoveFailed[] = u"Chyba při odstranění z ";
inline constexpr char16_t kPersonLoginCheckFailed[] = u"Nelze zkontrolovat login osoby: ";
inline constexpr char16_t kBothPersonsDbUsers[] =
    u"Nelze sloučit, oba máte zavedené jako uživatele v programu Frelec. Odstraňte ve Frelci "
    u"jednoho z nich.";
inline constexpr char16_t kPersonMergeProposed[] =
    u"Bude založena žádost na sloučení osob. Vyčkejte na email s potvrzením či zamítnutím. Po "
    u"potvrzení sloučení osob můžete pokračovat ve slučování učitelů/zaměstnanců.";
inline constexpr char16_t kPersonMergeProposalFailed[] = u"Založení žádosti se nezdařilo!!";
inline constexpr char16_t kDifferentPersonalNumbers[] =
    u"Nelze sloučit, jedná se o dvě různé osoby s rozdílným osobním číslem.";
// Quiet mode: two different personal numbers are two people; nobody is there to decide.
inline constexpr char16_t kDifferentPersonalNumbersQuiet[] = u"rozdílná osobní čísla";
// Quiet mode: a database account stays with its person unless somebody approves the move.
inline constexpr char16_t kDbLoginNeedsApproval[] =
    u"databázový login (DBLogin T) nelze bez potvrzení převést na jinou osobu";
inline constexpr char16_t kLoginMoveFailed1[] = u"Chyba při přesunu loginu (1): ";
inline constexpr char16_t kLoginMoveFailed2[] = u"Chyba při přesunu loginu (2): ";
inline constexpr char16_t kLoginMovedLog[] = u"     presun zaznamu v OSOBALOGIN";
inline constexpr char16_t kRemovedLog1[] = u"     z tabulky ";
inline constexpr char16_t kRemovedLog2[] = u" smazan zaznam kde ";
// A name of a table or column from the catalogue that is no plain identifier.
inline constexpr char16_t kBadIdentifier[] = u"neplatný název: ";

inline constexpr char16_t kReplaceProcName[] = u"PROC_ZRUS_KOD_CISELNIKU";

// --- reference lines -------------------------------------------------------------------------------

inline constexpr int kCountWidth = 5;
inline constexpr int kDisplayNameWidth = 40;
inline constexpr int kWorkNameWidth = 50;
// The count columns of a reference whose count failed.
inline constexpr char16_t kCountFailureMark[] = u"?????";
// The table part of an attribute line begins with it.
inline constexpr char16_t kAttributeTablePrefix[] = u"CZV_ATRIB/";

// Six blanks (no count yet), the table and the column, each padded to 40.
QString ReferenceDisplayLine(const QString& table, const QString& column);
// The table and the column, each padded to 50, then the key flag.
QString ReferenceWorkLine(const QString& table, const QString& column, const QString& keyFlag);
QString WorkLineTable(const QString& workLine);
QString WorkLineColumn(const QString& workLine);
// "T" primary key, "t" unique index, otherwise what the catalogue holds (often empty).
QString WorkLineKeyFlag(const QString& workLine);
// The table part of a display line, trimmed.
QString DisplayLineTable(const QString& displayLine);
// The display line with its count columns rewritten: the count right-aligned in five columns
// (blank for 0), or the failure mark, then a blank; the rest as it was.
QString WithCount(const QString& displayLine, qint64 count, bool failed);
bool IsCountFailed(const QString& displayLine);
// The tables of the display lines that carry the failure mark, each once, in order.
QStringList FailedCountTables(const QStringList& displayLines);

// The key flag of a catalogue row: "T" for JEPK "T"; "t" when it is not but the column lies in a
// unique index; otherwise JEPK as stored.
QString KeyFlagOf(const QString& jepk, bool inUniqueIndex);

// An attribute line's table part ("CZV_ATRIB/" + list + "." + column).
bool IsAttributeLine(const QString& table);
// The columns of OBOR whose names begin with "STUPR" hold a code of STUPR without its first
// character: the code as such a column holds it, otherwise the code unchanged.
QString CodeForColumn(const QString& table, const QString& column, const QString& code);

// A catalogue row of a reference.
struct ReferenceRow {
    QString table;
    QString column;
    QString kontrola;  // "T" important, anything else auxiliary ("F" rows are left out earlier)
    QString jepk;
};
// For the list STUPR: OBOR.STUPR and OBOR.STUPR2 added as important references in their sorted
// place (before the first row whose table sorts after OBOR, or whose table is OBOR and whose column
// sorts after STUPR), or at the end; a row of the catalogue naming the same column is not added
// twice.
std::vector<ReferenceRow> WithStuprReferences(std::vector<ReferenceRow> rows);

// The other names that refer to the list's key column as well: UCIT and ZAM refer to each other
// and to UCITNUM, rooms also to MISTN. Upper case, "TABLE.COLUMN".
QStringList ReferenceTargets(const QString& list, const QString& keyColumn);

// The progress bar (0 to 100) at line I of N: Multi 0 a single action, 1 to 3 the phase of a
// combined action.
int ReplaceProgressPercent(int multi, int i, int n);

// Upper case, a letter first, then letters, digits and "_".
bool IsPlainIdentifier(const QString& name);

// --- the window's side -----------------------------------------------------------------------------

// What the code-replacement window shows while the routines work. Without one (the merge jobs)
// nothing is shown and nothing is asked.
class TKodKodView {
public:
    virtual ~TKodKodView() = default;
    virtual void ShowProgress(int percent) = 0;
    // The table being worked on; empty clears the label.
    virtual void ShowTableLabel(const QString& text) = 0;
    // Lets pending window messages run, so the window stays responsive.
    virtual void ProcessEvents() = 0;
    // "Potlačit hlášení": delete colliding rows without asking.
    virtual bool SuppressQuestions() = 0;
    // A yes/no question.
    virtual bool Ask(const QString& question) = 0;
};

// --- the routines ----------------------------------------------------------------------------------

class TKodKod {
public:
    // View may be none; it must outlive the object.
    explicit TKodKod(TKodKodView* view = nullptr);
    ~TKodKod();
    TKodKod(const TKodKod&) = delete;
    TKodKod& operator=(const TKodKod&) = delete;

    // The code list worked on, the faculty of its checks, and an extra condition on the referring
    // rows and on the deleted row (the opener's SQL; empty for none).
    QString ReplaceListName;
    QString ReplaceFaculty;
    QString ReplaceCondition;
    // Set: failure texts go to ReplaceMessages instead of the message box, nothing is asked, and
    // deletions and login moves are logged.
    bool ReplaceQuietMode = false;
    QStringList ReplaceMessages;
    // Scratch: the other key columns of the last collision count.
    QStringList ReplaceKeyColumns;
    // The procedure object of PROC_ZRUS_KOD_CISELNIKU; made by CreateReplaceProc.
    std::unique_ptr<ora::TOraStoredProc> ReplaceProc;
    // The phase of a combined action (0 a single action) and whether its first phase succeeded.
    int Multi = 0;
    bool Dalej = true;
    // The items of the two display lists.
    QStringList LBAno;
    QStringList LBNe;
    // References of the loaded lists that could not be read (the catalogue itself, or a column that
    // RadkaLB could not read), "TABLE" or "TABLE.COLUMN": what they hold is unknown. Cleared by
    // ClearLoadFailures.
    QStringList UnlistedReferences;
    void ClearLoadFailures() { UnlistedReferences.clear(); }

    // The procedure object on the session of Conn with its six text parameters.
    void CreateReplaceProc();

    // Appends the references of the list's key column to the four lists (important ones to A,
    // auxiliary to B); Label (may be empty) receives "Číselník není v datech použit" when the
    // catalogue names none. Query runs the catalogue statement.
    void PlneniLB(ora::TOraQuery& query, const QString& list, const QString& keyColumn,
                  const std::function<void(const QString&)>& label, QStringList& aWork,
                  QStringList& aDisplay, QStringList& bWork, QStringList& bDisplay);
    // Whether TABSINDE lists a unique index holding the column.
    bool InUniqueIndex(const QString& table, const QString& column);
    // Appends the reference when its column can be read; otherwise reports it and records it in
    // UnlistedReferences.
    bool RadkaLB(QStringList& display, QStringList& work, const QString& keyFlag,
                 const QString& column, const QString& table);
    // The number of rows that hold the code over the lines, each line's count written into its
    // display line (the failure mark when its statement fails; such a line adds nothing). An empty
    // code counts nothing: it proves that every line can be read and marks those that cannot.
    qint64 Spocti(const QString& oldCode, QStringList& display, const QStringList& work);
    // Replaces the code in every line that is not marked, in order; stops at the first failure.
    // True when every replacement ran.
    bool Nahrad(const QString& oldCode, const QString& newCode, const QStringList& display,
                const QStringList& work);
    // One work line: the collision count over the line's unique keys, then the procedure with "U",
    // or "D" when rows would collide (quiet mode, XX and XXWEB, "Potlačit hlášení", or a "yes").
    bool ReplaceInColumn(const QString& workLine, const QString& oldCode, const QString& newCode);
    // Each's turn for the other key columns of each unique key the column belongs to, in order:
    // for the key flag "T" the primary key first, then (for "T" and "t") each unique index of
    // TABSINDE holding the column; Each returns false to stop. False after a failure (reported).
    bool UniqueKeys(const QString& table, const QString& column, const QString& keyFlag,
                    const std::function<bool(const QStringList& otherKeys)>& each);
    // Runs the procedure; a failure is reported as ErrorPrefix + the database's message.
    bool ExecReplaceProc(const QString& table, const QString& column, const QString& oldCode,
                         const QString& errorPrefix, const QString& where, const QString& action,
                         const QString& newCode);
    // One delete: UCIT and ZAM the UCITNUM row of the id, PREDM the POVINN row, kind "O" the rows
    // whose column holds the id as a number (HIST only HTAB "O"), otherwise the row whose KOD is
    // the id (and ReplaceCondition). True when the statement ran.
    bool OdstranZaznam(const QString& table, const QString& column, const QString& id,
                       const QString& kind);
    // Reconciles the personal numbers and the logins of the removed person with the kept one and
    // deletes the removed person's memo. A failure of the database-user lookup reaches the caller.
    bool VyberOId_OLogin(const QString& removedId, const QString& keptId);
    // Blanks the count columns of every line; clears the table label.
    void Vynuluj(QStringList& display);
    void ShowReplaceProgress(int i, int n);

private:
    void report(const QString& text);
    void tableLabel(const QString& text);
    void processEvents();
    std::unique_ptr<ora::TOraQuery> newQuery() const;
    // The other key columns of the table's primary key (Index empty) or of the unique index; none
    // after a failure (reported).
    bool keyColumns(const QString& table, const QString& column, const QString& index,
                    QStringList& into);
    // The rows of Table whose Column holds Old (and Where) that collide on Keys with a row holding
    // New; -1 after a failure (reported).
    qint64 collisions(const QString& table, const QString& column, const QString& where,
                      const QStringList& keys, const QString& oldCode, const QString& newCode);

    TKodKodView* view_ = nullptr;
};

}  // namespace lumo
