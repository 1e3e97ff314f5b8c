#pragma once
// The merge jobs: merges of two person records (JOB_OSOBA_SLUC) and of two codes of one code list
// (JOB_TABNUM_SLUC) that other applications queue and release (state "S"). A worker in check mode
// "1" carries them out after every queue pass: the removed value is replaced by the kept one in
// every column that refers to it (the code replacement, TKodKod, in quiet mode), the removed row is
// deleted once nothing refers to it, and the job row gets "R" or "E" with a note.
//
// Each job is a transaction of its own. Its row is taken with "for update skip locked" (two
// workers never run one job), the kept and the removed rows are locked in a fixed order (chained
// merges of two workers wait for each other instead of crossing), every replacement and delete and
// the completion mail happen inside it, and it ends with one state write conditioned on JSTAV "S".
// A job that fails is rolled back whole, so no person or code is left half merged, and is then
// marked "E" with its note in a transaction of its own. A lost connection leaves the job waiting
// and ends the run; the work loop connects again.

#include "worker/merge/_eKodKod.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ora {
class TOraQuery;
}

namespace lumo {

inline constexpr char16_t kPersonJobTable[] = u"JOB_OSOBA_SLUC";
inline constexpr char16_t kCodeJobTable[] = u"JOB_TABNUM_SLUC";

inline constexpr char16_t kLogPersonSelectFailed[] =
    u"Chyba při výběru záznamů ke sjednocení osob: ";
inline constexpr char16_t kLogPersonsStart[] = u"Deduplikace osob - start...";
inline constexpr char16_t kLogPersonsEnd[] = u"Deduplikace osob - konec";
inline constexpr char16_t kLogCodeSelectFailed[] =
    u"Chyba při výběru kódů číselníků ke sjednocení: ";
inline constexpr char16_t kLogCodesStart[] = u"Deduplikace kódů číselníků start...";
inline constexpr char16_t kLogCodesEnd[] = u"Deduplikace kódů číselníků konec";
inline constexpr char16_t kLogStateWriteFailed[] = u"Chyba při updatu ";
inline constexpr char16_t kLogPersonCheckFailed[] = u"Chyba při kontrole OIDENTu pro sjednocení ";
inline constexpr char16_t kLogPersonRemoved[] = u"     z OSOBAUZIV smazán OIDENT = ";

inline constexpr char16_t kNoteNoKeptPerson[] = u"neexistuje ponechávaný oident";
inline constexpr char16_t kNoteNoRemovedPerson[] = u"neexistuje rušený oident";
inline constexpr char16_t kNotePersonDeleteFailed[] = u"Nepodařilo se smazat původní oident: ";
inline constexpr char16_t kNotePersonStillUsed[] = u"Původní kód nelze zrušit, je použit v datech";
inline constexpr char16_t kNoteNoKeptCode[] = u"neexistuje ponechávaný kód";
inline constexpr char16_t kNoteNoRemovedCode[] = u"neexistuje rušený kód";
inline constexpr char16_t kNoteCodeNotRemoved[] = u"Původní kód nelze zrušit";
// A job that would merge a value with itself: nothing to do, and the delete would remove the value.
inline constexpr char16_t kNoteSameValues[] = u"ponechávaná a rušená hodnota jsou stejné";
// JTABULKA that is not a code list of the catalogue.
inline constexpr char16_t kNoteUnknownList[] = u"neznámý číselník: ";
// References whose rows could not be read or counted: the removed value may still be in use.
inline constexpr char16_t kNoteUnreadable[] =
    u"Původní kód nelze zrušit, nelze ověřit jeho použití v tabulkách: ";
// The state write found the job no longer waiting.
inline constexpr char16_t kJobNotWaiting[] =
    u"úloha již nečeká na provedení (JSTAV není S): JID = ";

inline constexpr char16_t kMergeMailSubject[] = u"Vaše žádost o sjednocení uživatelů byla vyřízena";

// The completion mail's text.
QString MergeMailText(const QString& removedId, const QString& keptId);
// The note as the column holds it: at most Size characters (never half a surrogate pair).
QString NoteForColumn(const QString& note, int size);
// JTABULKA as the code jobs accept it: upper case, letters, digits and "_" only.
bool IsCodeJobListName(const QString& list);

// What a run shows in the main window.
class TMergeJobsWindow {
public:
    virtual ~TMergeJobsWindow() = default;
    // The last error label: the local time, three blanks and the message.
    virtual void showError(const QString& message) = 0;
    // Lets pending window messages run while the replacement works.
    virtual void processEvents() = 0;
};

// The code-replacement window as the merge jobs use it: made on first use in a run, never shown,
// released at the end of the run.
class TReplaceForm {
public:
    virtual ~TReplaceForm() = default;
    virtual TKodKod& routines() = 0;
    // Clears the old-code and the new-code edits.
    virtual void clearCodeEdits() = 0;
};
// Makes the form for a run: the code-replacement window (TFKodKod), hidden, or where no window can
// be made the routines alone. Tests may put a maker of their own in its place.
using ReplaceFormFactory = std::function<std::unique_ptr<TReplaceForm>(TMergeJobsWindow&)>;
ReplaceFormFactory& MergeReplaceFormFactory();

class TMergeJobs {
public:
    // The main window's queries: QK the job lists, QZ existence checks, deletes and state writes,
    // Q the catalogue reads of the references.
    TMergeJobs(ora::TOraQuery& QK, ora::TOraQuery& QZ, ora::TOraQuery& Q, TMergeJobsWindow& window);
    ~TMergeJobs();
    TMergeJobs(const TMergeJobs&) = delete;
    TMergeJobs& operator=(const TMergeJobs&) = delete;

    // Person jobs when PersonMergeMode is "A", then the code jobs. Errors that are a lost
    // connection reach the caller with the job left waiting; the form is released in any case.
    void RunMergeJobs();

    // Whether OSOBAUZIV has the person (a whole number); a failed check is logged and shown.
    bool PersonRecordExists(const QString& oident);
    // JSTAV and JPOZNAMKA of the job, written only while it is waiting ("S"). A failure is logged
    // and shown and ends the code pass.
    bool SetMergeJobState(const QString& table, const QString& state, const QString& jid,
                          const QString& note);
    // The form on first use in a run, or the lists cleared for the next list.
    void PrepareReplaceForm();
    void ResetReplaceForm(bool release);

    // The form of the running run (none outside one); for tests.
    TReplaceForm* form() const { return form_.get(); }

private:
    struct Job;
    enum class Outcome { Done, Failed, Skipped };

    QString log(const QString& text, const QString& suffix = {});
    // The size of the job table's note column, read once per run.
    int noteSize(const QString& table);
    // The form ready for the references of the lists' key column, loaded and probed.
    void loadList(const QStringList& lists, const QString& keyColumn);
    bool selectJobs(const QStringList& sql, const QString& failText, bool persons,
                    std::vector<Job>& jobs);
    // Replaces the removed value in every readable reference and counts what still holds it;
    // none, with the note told why, when a reference cannot be read or counted.
    std::optional<qint64> replaceEverywhere(const QString& removed, const QString& kept,
                                            QString& note);
    void appendMessages(QString& note) const;
    void restoreProbedCounts();
    QString unreadableNote() const;
    bool lockJob(const QString& table, qint64 jid);
    bool lockRows(const QString& table, const QString& keyColumn, const QString& a,
                  const QString& b, bool numeric, QStringList& found);
    Outcome runJob(const QString& table, const Job& job);
    bool personJob(const Job& job, QString& note, QStringList& reloadAfter);
    bool codeJob(const Job& job, QString& note, QStringList& reloadAfter);
    void queueCompletionMail(const Job& job);
    void markFailed(const QString& table, const Job& job, const QString& note);
    void personJobs();
    void codeJobs();

    ora::TOraQuery& QK_;
    ora::TOraQuery& QZ_;
    ora::TOraQuery& Q_;
    TMergeJobsWindow& window_;
    std::unique_ptr<TReplaceForm> form_;
    bool formReady_ = false;
    bool runOk_ = true;
    QString currentList_;
    QHash<QString, int> noteSizes_;
    QStringList aWork_, bWork_;
    // The display lists right after loading: the unreadable references marked, nothing counted.
    QStringList probedA_, probedB_;
};

}  // namespace lumo
