#pragma once
// Request types R, T, r and t: does a student who signed up for a credit term (R, r) or an exam
// term (T, t) of a subject meet the subject's prerequisites and corequisites? The lower-case types
// only check and report. For the upper-case types a student who does not meet them is taken off
// the term and told by mail, together with the staff named in the request; with the mark "F" the
// student is then put into the term's watch queue ZKTRMHLIDACAS, with the mark "f" the queue
// row's requisite flag follows the outcome and a mail announces the move between the queue and
// the term.
//
// Every write of the request (the removal, the watch queue) is done before any mail, and the mails
// live in the request's transaction: a request that fails after its removal is rolled back whole,
// mails included, and is taken again.
//
// Mails about a student go to the student and to persons who hold an employee code (ZAM) at the
// term's faculty; any other entry of the request's recipient list is logged and left out.

#include "worker/dispatch/_CheckRequest.h"
#include "worker/dispatch/_Dispatch.h"
#include "worker/mail/_Mailovani.h"

#include <QChar>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace ora {
class TOraSession;
}

namespace lumo {

// The mark of a request that puts a student who does not meet the requisites into the watch
// queue, and the mark of a term with a waiting queue whose requisite flag follows the check.
inline constexpr char16_t kTermMarkQueue = u'F';
inline constexpr char16_t kTermMarkWatch = u'f';

// The watch queue's flag: the requisites are missing.
inline constexpr char16_t kWatchRequisitesMissing[] = u"T";

// --- pure rules ----------------------------------------------------------------------------------

// PKSKR a whole number from 2000 on and PKSEM "1" or "2": the only requests that are checked.
bool TermRequestYearAndSemesterValid(const CheckRequest& r);
// The watch queue's type letter: "K" for T and t (exam), "Z" otherwise (credit).
QString TermWatchType(QChar type);
// "zápočet" for R and r, "zkouška" for T and t.
QString TermKindNoun(QChar type);
// The term's date as the mails give it: "dd.mm.yyyy hh:mm"; empty without a date.
QString TermDateText(const QDateTime& date);

// The report pair of a request whose year or semester is wrong: the check was not performed.
QString TermNotCheckedCzech();
QString TermNotCheckedEnglish();

// The recipients of the mails about a student: PersonId first, then every entry of MailList (split
// at ";", trimmed) that is not yet in the list. Entries that are not person ids (whole numbers)
// are left out and listed in Rejected.
QStringList TermMailRecipients(const QString& personId, const QString& mailList,
                               QStringList* rejected = nullptr);

// A text of the language table in both languages.
struct TermLanguageText {
    QString czech;
    QString english;
};
// The Czech text is ValueCs, or DefCs when that is empty; the English one ValueEn, else DefEn,
// else the Czech text. Every value is trimmed first, and a NULL counts as empty. "*EMPTY*" is a
// value that stands for a single blank: it ends the fallback (an English "*EMPTY*" does not take
// the Czech text) and is sent as one blank.
TermLanguageText ResolveTermLanguageText(const QString& valueCs, const QString& defCs,
                                         const QString& valueEn, const QString& defEn);

// What the description of a student in a staff mail shows.
struct StudentForMail {
    QString name;  // first name, a blank, surname
    QDateTime birthDate;
    QString birthNumber;
    QString field, kind, form, state, yearOfStudy;  // SOBOR, SDRUH, SFST, SSTAV, SROC
};
// The columns a faculty may choose for the description (WCONFIG term_uc2 / sloupecky), in the
// order the description gives them.
inline constexpr const char16_t* kStudentMailColumns[] = {u"datnar", u"obor",  u"druh",
                                                          u"fst",    u"sstav", u"rocnik"};
// "Student: " + the name, then for each chosen column (lower case, any order; unknown ones are
// ignored) in the order of kStudentMailColumns " - Nar.: " + the birth date (from the birth number
// when there is none), " - Obor: ", " - Druh: ", " - Forma: ", " - Stud. stav: ", " - Roč.: ".
QString StudentMailDescription(const StudentForMail& s, const QStringList& columns);

// --- what the mails of a request need ------------------------------------------------------------

struct TermMailData {
    QStringList recipients;              // the student first, then the staff who may be told
    QHash<QString, QString> staffCodes;  // person id -> the greatest employee code at the faculty
    QString studentText;                 // the description, for the staff
    QString termDate;                    // TermDateText of ZTDATUM
    QString termFaculty;                 // ZTFAKULTA
    QString sender;                      // "-" + the term faculty with MultiFaculty, else "-1"
    TermLanguageText predfronta, pomocna, radna;
    QString subjectName, subjectEnglishName;  // for "frontapresun"
};

// The removal mail to one recipient: "odhlaseni_student" to the student (with the study and one
// empty teacher line), "odhlaseni_ucitel" to anyone else (one empty study line, the recipient's
// employee code when known, the student's description).
TTemplateMail TermRemovalMail(const CheckRequest& r, const TermMailData& d,
                              const QString& recipient, const QString& czechReport,
                              const QString& englishReport);
// The "frontapresun" mail to one recipient: after a removal the "radna" pair is sent empty,
// otherwise the "pomocna" pair.
TTemplateMail QueueMoveMail(const CheckRequest& r, const TermMailData& d, const QString& recipient,
                            bool afterRemoval);

// --- the steps on the database -------------------------------------------------------------------

// DescribeStudentForMail: the recipients (TermMailRecipients), the term's date and faculty with the
// sender key, the staff codes at the term's faculty (a recipient without one is logged and left
// out), and, when someone besides the student is told, the student's description from the
// request's own study and its faculty's chosen columns. A failed read leaves its values empty.
void DescribeStudentForMail(ora::TOraSession& session, const CheckRequest& r, TermMailData& d);

// LoadTermLanguageTexts: for the mark "F" "predfronta", for "f" "pomocna" and "radna", from the
// term faculty's texts of the module "term_st2". A failed read is logged and leaves them empty.
void LoadTermLanguageTexts(ora::TOraSession& session, const CheckRequest& r, TermMailData& d);

// SetTermWatchFlags: the watch row of the request's key. Kind 1 sets the requisite flag where it is
// not yet set; kind 2 clears a set flag and stamps the row with the database time. A failure is
// logged ("Chyba updatu zktrmhlidacas"), put into Out's error and stops the pass: false.
bool SetTermWatchFlags(ora::TOraSession& session, const CheckRequest& r, int kind,
                       RoutineOutcome& out, DispatchContext& ctx);

// MailTermRemoval (marks "F", "Q" and "T" only): one removal mail per recipient, each result in the
// deferred log.
void MailTermRemoval(TMailSender* sender, const CheckRequest& r, const TermMailData& d,
                     const QStringList& czech, const QStringList& english, DispatchContext& ctx);
// MailQueueMove: one "frontapresun" mail per recipient, each result in the deferred log.
void MailQueueMove(TMailSender* sender, const CheckRequest& r, const TermMailData& d,
                   bool afterRemoval, DispatchContext& ctx);

// CheckRequisitesForTerm: "K" when the requisites are met or were recognised, "E" otherwise (and
// when the year or semester is wrong). Mail sends the mails (none: they are logged as not sent). A
// failed read of the exam records or of the requisites raises: nothing is judged against what
// could not be read.
RoutineOutcome CheckRequisitesForTerm(ora::TOraSession& session, const CheckRequest& r,
                                      DispatchContext& ctx, TMailSender* mail);

}  // namespace lumo
