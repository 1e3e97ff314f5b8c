#pragma once
// Request types W, X, Y, Z, w and z: may the subjects a student is to enrol in (or has
// pre-enrolled in) for an academic year be enrolled? The problems go into the request's reports;
// a request without problems says so and ends "K", any problem gives "E".
//
//   W, w  every subject the faculty teaches in the request's semester is first merged into the
//         study's work list PZAPISKONTR, then the open rows are judged strictly and marked "A"
//         (admissible) or "N"
//   Y     all the study's rows of the year are reopened, then judged strictly and marked
//   X     the open rows (or only the request's subject) judged leniently, in plan mode, with the
//         requisite waivers
//   Z     as X for all open rows; when the request is marked "M" a result with problems is mailed
//         to the student
//   z     as Z, blocked subjects are withdrawn from the pre-enrolment; its own mail template
//
// Every statement runs in the request's transaction, the mail too: a request that is rolled back
// leaves neither marks nor a mail behind. A failed statement on the work list stops the pass, so
// that the request is rolled back and taken again; a failed read of the subjects or of the exam
// records ends the request "E" (nothing is judged against a list that could not be read).

#include "worker/dispatch/_CheckRequest.h"
#include "worker/dispatch/_Dispatch.h"
#include "worker/mail/_Mailovani.h"

#include "engine/enrolment/EnrolmentCheck.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace ora {
class TOraSession;
}

namespace lumo {

// The calendar kinds of the web pre-enrolment periods: the latest year among those that have begun
// is the year of a request that names none.
inline constexpr char16_t kPreEnrolmentPeriodKinds[] =
    u"(\"WPREDMST\",\"WPREDMSTLI\",\"WPREDMSTPR\")";

// PKPOVINN of a request that names no subject.
inline constexpr char16_t kNoSubject[] = u"---";

// The longest report text a mail carries; a longer one is cut and ends with "...".
inline constexpr int kMailReportLength = 1990;

// PKSKR as the check's academic year: a whole number from 1 to 65535, else 0 (none given).
quint16 EnrolmentRequestYear(const QString& pkskr);
// "1" and "2" stand; anything else is "3", no semester.
QChar EnrolmentSemester(QChar pksem);
// The one subject judged: PKPOVINN for type X when it names one, else empty.
QString EnrolmentSingleSubject(const CheckRequest& r);
// The options of the enrolment rules for the type: full rules and the teaching test always; strict
// for W, w and Y; plan mode for all but W and w; the requisite waivers for X, Z and z; the
// withdrawal for z; the credits of the year of study for a credit study.
engine::EnrolmentOptions EnrolmentCheckOptions(QChar type, bool creditStudy);

// "Lumorad " + type + " pro STUDIUM.SIDENT = " + study + id text + " - Fakulta: " ... " - Ak.
// rok/sem: " + year + "/" + semester, and " - Předmět: " + the subject when one is judged alone.
QString EnrolmentCheckLine(const CheckRequest& r, int year, QChar semester);

// The Czech line (also written into the English report) of a work-list row without a semester.
QString NoSemesterLine(const QString& subjectLine);
// The report lines of subjects that do not exist in the year: a heading, the codes separated by
// blanks, an empty line.
QStringList MissingSubjectsCzech(const QString& codes);
QStringList MissingSubjectsEnglish(const QString& codes);
// The report pair of a request whose academic year could not be found.
QString NoYearCzech();
QString NoYearEnglish();

// A report as a mail carries it: its lines each ended by CR LF; a text longer than
// kMailReportLength is cut to that length (never inside a character) and "..." follows.
QString MailReportValue(const QStringList& lines);

// The mail of the check's result to the student: the study's person with its own address and the
// study, the tags of the result template ("vysledek_kontrol", for z "vysledek_kontrol_smaz") with
// Today in the program's format, both reports and the requester; no sender; the study's faculty.
TTemplateMail CheckResultMail(const CheckRequest& r, const QStringList& czech,
                              const QStringList& english, const QDate& today);
// MailCheckResult: sends CheckResultMail through Sender. A mail that is not sent (no sender, a
// refusal, an error) is logged as "Odeslání e-mailu se nezdařilo pro SIDENT: " + the study; the
// check's state does not depend on it. True when it was sent.
bool MailCheckResult(TMailSender* sender, const CheckRequest& r, const QStringList& czech,
                     const QStringList& english, const QDate& today);

// FillEnrolmentCheckRows: for semester "1" or "2" merges the faculty's plain subjects that are
// valid and taught in the year and begin in the semester (or in either), without those only for
// doctoral studies unless Doctoral, into the study's work list of the year and semester: existing
// rows are reopened ("X"), missing ones inserted, both marked with UserOident and the database
// time. Nothing for any other semester. A database error raises.
void FillEnrolmentCheckRows(ora::TOraSession& session, int studyId, const QString& faculty,
                            int year, QChar semester, bool doctoral);

// CheckEnrolment. Mail sends the result of a marked Z or z (none: the mail is reported as not
// sent). Errors of the rules and of the work-list reads reach the caller.
RoutineOutcome CheckEnrolment(ora::TOraSession& session, const CheckRequest& r,
                              DispatchContext& ctx, TMailSender* mail);

}  // namespace lumo
