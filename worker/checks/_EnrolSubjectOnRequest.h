#pragma once
// Request type U: a subject the student asked for, enrolled in the request's academic year when it
// passes the enrolment rules (strictly, with the teaching test, the plan and the waivers), written
// into the student's exam records ZKOUS in the request's transaction and its pre-enrolment marked
// as done.
//
// The request ends "K" exactly when the subject was written, whatever else the rules said about
// it; the reports then end with "Zapsáno" / "Enrolled". Every other outcome is "E" and the reports
// say why: the student has the subject already (in any year), the subject does not exist in the
// year, the request names no semester for a subject that starts in either, the rules refused it,
// or the writing failed (nothing of the subject is kept).

#include "worker/checks/_LockWait.h"
#include "worker/dispatch/_CheckRequest.h"
#include "worker/dispatch/_Dispatch.h"

#include "engine/enrolment/EnrolmentWriter.h"

#include <QString>

namespace ora {
class TOraSession;
}

namespace lumo {

inline constexpr char16_t kEnrolledCzech[] = u"Zapsáno";
inline constexpr char16_t kEnrolledEnglish[] = u"Enrolled";

// The request line the subject catalogue is read with: the subject padded to 15 characters, then
// the semester, so that it stands in column 16 (where a subject of either semester takes it from).
QString EnrolRequestLine(const QString& subject, QChar semester);

// The report pairs of the outcomes that the enrolment rules and the writer do not describe.
struct EnrolRequestLines {
    QString czech;
    QString english;
};
EnrolRequestLines AlreadyEnrolledLines(const CheckRequest& r);
EnrolRequestLines InvalidYearLines(const CheckRequest& r);
EnrolRequestLines SubjectMissingLines(const CheckRequest& r);
EnrolRequestLines CatalogueFailedLines(const CheckRequest& r);
EnrolRequestLines NoSemesterLines(const CheckRequest& r);
// The English line after the rules refused the subject (their Czech lines and "Předmět neprošel
// kontrolou pro zápis" are in the Czech report), and after the writing failed.
QString NotAdmissibleEnglish(const CheckRequest& r);
QString NotWrittenEnglish(const CheckRequest& r);

// EnrolSubjectOnRequest: counts the student's records of PKPOVINN (any year); without one, loads
// the subject's catalogue line of year PKSKR and enrols it for the study's faculty, plan, kind of
// study, year of study SROC and credit flag, stamped with the request's check start. A failed
// insert is tried again after Pause (a real sleep unless a test gives its own); every lock wait of
// the enrolment is bounded by LockWaitMs, after which the writing fails as any refused statement.
// Errors of the plain reads and of the rules reach the queue pass.
RoutineOutcome EnrolSubjectOnRequest(ora::TOraSession& session, const CheckRequest& r,
                                     DispatchContext& ctx,
                                     const engine::RetryPause& pause = engine::SleepPause,
                                     int lockWaitMs = kCheckLockWaitMs);

}  // namespace lumo
