#pragma once
// Small database services about one study that the checks and the request types call: the end of
// the maximum study length, a new study-history row, taking a student off an exam term, and the
// validity of an approved attachment.

#include "engine/history/StudyHistory.h"

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace ora {
class TOraQuery;
class TOraSession;
}  // namespace ora

namespace lumo::engine {

// --- the maximum study length --------------------------------------------------------------------

inline constexpr char16_t kMaxStudyLengthFailed[] =
    u"Nepodařilo se zavolat funkci pro výpočet max. doby studia.";

struct MaxStudyLengthValue {
    QDateTime end;      // the day the maximum length ends; no date when the database gives none
    QString maxYear;    // the highest year of study as decimal text, empty when not given
    QString maxLength;  // the maximum length in years, in the program's number format, or empty
};

// FUN_MAX_DELKA_STUDIA of the study. One stored-function object is kept and used again after an
// error. An error is shown ("Nepodařilo se zavolat funkci pro výpočet max. doby studia.", a line
// break and the message) and fails the result, so that "not given" (no date) and "could not be
// asked" stay apart.
Fallible<MaxStudyLengthValue> MaxStudyLength(ora::TOraSession& session, int sident);
// The end date alone.
Fallible<QDateTime> MaxStudyLengthEnd(ora::TOraSession& session, int sident);

// --- a study-history row -------------------------------------------------------------------------

// A date of a new history row: a value, the database's time of the insert, or none.
struct HistDate {
    enum class Kind { None, Now, At };
    Kind kind = Kind::None;
    QDateTime at;

    static HistDate None() { return {}; }
    static HistDate Now() { return {Kind::Now, {}}; }
    static HistDate At(const QDateTime& value) { return {Kind::At, value}; }
};

struct HistInsert {
    QChar htab = u'S';
    int hident = 0;
    QString htyp, hpodtyp;
    HistDate hdatum;  // none (or no date): 1 January 1348, the database's "since ever"
    QString hskr, hroc, hinfo, hpozn;  // empty gives NULL
    HistDate hdt;                      // none: NULL
};

// Inserts one HIST row and returns its new HID (the key comes from the database); the class HTRIDA
// follows the type (HistoryClassOf), HKDO is LoginUser, HSIMS 0. A failure is added to Errors and
// gives a negative number.
int InsertHistRow(ora::TOraQuery& query, const HistInsert& row, QStringList& errors);

// --- exam terms ----------------------------------------------------------------------------------

inline constexpr char16_t kTermProcedureNotFound[] =
    u"Nepodařilo se najít DB proceduru pro změnu termínu zkoušek.";
inline constexpr char16_t kTermProcedureFailed[] =
    u"Funkce pro výmaz z termínu zkoušek skončila s chybou.";

// The codes of the term procedure that the callers act on.
inline constexpr int kTermRemoved = 1;
inline constexpr int kTermNotSignedUp = 7;

// Takes the study off the exam term (TermType "K") or credit term ("Z") of the subject, semester
// and academic year through the database's procedure (stud_zmen_termin, or stud_zapis_termin where
// that one is missing), inside the caller's transaction. The value is the procedure's code (1 done,
// 7 not signed up, others refused). A failed lookup or call is shown and fails the result with the
// value 0.
Fallible<int> ChangeExamTermDb(ora::TOraSession& session, int sident, int term,
                               const QString& termType, const QString& subject,
                               const QString& semester, const QString& year);

// --- attachments ---------------------------------------------------------------------------------

// The latest validity date of the student's approved attachments for the application (an approved
// attachment without a date counts until a year from now); no date when there is none or an
// argument is empty. A failed query is reported by RunQuery ("Nepodařilo se dohledat datum
// platnosti pro " and the application in double quotes) and fails the result.
Fallible<QDateTime> AttachmentValidUntil(ora::TOraQuery& query, int sident,
                                         const QString& application);

}  // namespace lumo::engine
