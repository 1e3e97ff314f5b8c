#pragma once
// The e-mail job queue of the study database, served by the family's mail job: a mail body in
// JOB_MAIL_TEXT (its id from the sequence JOB_MAIL_GEN) and one JOB_MAIL row per recipient; and the
// checks that a merge of two person records may be proposed in the person-merge queue.
//
// Neither raises: failures go to the caller's error list or the message box as each routine says.

#include <QString>
#include <QStringList>

namespace ora {
class TOraQuery;
}

namespace lumo {

inline constexpr char16_t kMailTextFailed[] = u"Nepodařilo se uložit text e-mailu: ";
inline constexpr char16_t kMailValueMissing[] =
    u"Někerá hodnota chybí nebo není správně vyplněna...";
inline constexpr char16_t kMailRecipientFailed[] = u"Nepodařilo se vložit adresáta: ";
inline constexpr char16_t kMailDumpName[] = u"SendMailN2_stav";

// Stores a mail body: the next value of JOB_MAIL_GEN (its failure to the message box with
// ReportErrors, else to Errors), then the row MAIL, TEXT, SUBJECT, inside a transaction of its own
// unless InTransaction. Returns the mail's id, or "-1" for an empty Text and after a failure
// ("Nepodařilo se uložit text e-mailu: " + the message to the message box or Errors; the own
// transaction rolled back).
QString SaveMailText(const QString& subject, const QString& text, bool reportErrors,
                     bool inTransaction, QStringList* errors);

// One recipient of a stored mail body.
struct TMailRecipient {
    QString fromAddress;  // sender address, or
    QString fromId;       // the sender's person id
    QString toAddress;    // recipient address (not stored when one of the ids below is given), or
    QString toId;         // the recipient's person id
    QString mailId;       // the body's id (SaveMailText)
    QString toStudyId;
    QString toWebId;
    QString toUId;
    QString toChannel;  // the delivery way (KOMU_ZPUSOB)
    QString reply;      // "T" when empty
    bool cancellable = false;
    int priorityOffset = 0;  // PRIORITY is 3 + this
};

// Adds the JOB_MAIL row of the recipient, DTPRIJATO the server's time with its time of day. The
// sender must be FromId or a valid address FromAddress, the recipient ToId or a valid address
// ToAddress (valid: CheckEmailField, required, without messages), and every id a whole number; otherwise Errors receives "Někerá hodnota chybí nebo
// není správně vyplněna..." and nothing is written. A failed insert adds "Nepodařilo se vložit
// adresáta: " + ToAddress + " (" + the message + ")". True when the row was written.
bool AddMailRecipient(const TMailRecipient& recipient, QStringList* errors);

// --- person merges -------------------------------------------------------------------------------

inline constexpr char16_t kMergeBothUsers[] =
    u"Nelze sloučit, obě osoby máte zavedené jako uživatele\r\nv programu Frelec. Odstraňte ve Frelci jednoho z nich.";
inline constexpr char16_t kMergeAlreadyProposed[] =
    u"Nelze navrhnout.\r\nNávrh na sloučení těchto osob již existuje.";
inline constexpr char16_t kMergeKeptMergesAnotherUser[] =
    u"Nelze sloučit.\r\nRušená osoba je zavedená jako uživatel v programu Frelec. Ponechaná osoba se již slučuje s jinou takovou osobou.";
inline constexpr char16_t kMergeKeptIsRemoved[] =
    u"Nelze sloučit.\r\nPonechaná osoba je navržena ke zrušení při jiném slučování.";
inline constexpr char16_t kMergeRemovedIsRemoved[] =
    u"Nelze sloučit.\r\nRušená osoba bude zrušena při jiném slučování.";
inline constexpr char16_t kMergeRemovedIsKept[] =
    u"Nelze sloučit.\r\nRušená osoba je při jiném slučování navržena jako ponechaná.";
inline constexpr char16_t kMergeQueryFailed[] = u"Nepodařil se dotaz na tabulku ";
inline constexpr char16_t kMergeLoginQueryFailed[] = u"Nepodařil se dotaz na tabulky ";

// True when a merge keeping Kept and removing Removed may be proposed in Table (the merge-job
// table, JOB_OSOBA_SLUC): no open job (JSTAV "N" or "S", other than JobId when given) merges the
// same two persons in either direction, removes Kept, removes Removed keeping another person, or
// keeps Removed; when Removed is a user, none keeps Kept while removing another user; and not both
// are users. A refusal or a failed query is reported through the message box. The ids must be
// whole numbers (JobId may be empty). Runs on Query (its text replaced), or on a temporary query of
// the program's session when none is given.
bool CanMergePersons(ora::TOraQuery* query, const QString& keptId, const QString& removedId,
                     const QString& jobId, const QString& table, bool keptIsUser,
                     bool removedIsUser);

}  // namespace lumo
