#pragma once
// Request types N, O and P: the study check of one part of a student's study, recorded in the study
// record.
//
// - O records the outcome of the current semester (SSPLNIL1/2 with its date).
// - N records it too and, when the student may go on, enrols the student into the next part: the
//   next semester (SDZAPIS2), or the next year (SDNZAPIS) with the planned next study state, its
//   date, the next year of study and study group, and the chosen specialization's field.
// - P checks the term the request names (for "ABS", the completion of the study, the request's
//   state is the check's result) and keeps the state-exam result code SCVYSLSZ up to date.
//
// Everything the request writes is one update of STUDIUM (and a HIST row after a change of field)
// inside the request's transaction. A request that cannot be carried out ends "E" and keeps none
// of its writes: a check or state-exam computation that failed, an unreadable maximum study length
// or calendar, a failed update or history row. Its reports say why.

#include "worker/checks/_LockWait.h"
#include "worker/dispatch/_CheckRequest.h"
#include "worker/dispatch/_Dispatch.h"

#include "engine/core/CheckResult.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace ora {
class TOraSession;
}

namespace lumo {

// The study's academic year as these checks take it: at faculty 11410 the year 2009 counts as 2010.
int StudyProgressStudyYear(const CheckRequest& r);
// The academic year the check is made for: for P the request's year (unless "---"; 0 when it is
// not a number), otherwise the current academic year for an interrupted study (SSTAV "P") and the
// study's year for the others.
int StudyProgressCheckYear(const CheckRequest& r);
// The check term of N and O: the year of study (empty when it is not above 0), with "Z" for the
// winter semester (PKSEM "1").
QString StudyProgressTerm(const CheckRequest& r);
// The cut-off of exams that count for the advance applies to the year and semester terms only.
bool CutOffAppliesTo(const QString& term);

// The planned next study state of a type-N request at the end of a year.
struct NextStudyState {
    QChar state;
    bool advance = false;  // into the next year of study
    int nextYear = 0;      // SNROC
};
// From the check result R, the current state letter S, whether the code "V" is expired, whether
// the current state still runs after the request date (SDOSTAV later), whether a result "D" still
// sets the state "S" (pmNastavStudStav), the year of study and the highest allowed one.
NextStudyState ChooseNextStudyState(QChar result, QChar state, bool stateVExpired, bool stateRunsOn,
                                    bool setStudyingOnD, int studyYear, int maxYear);

// The next study group (SNKRUH) as pmPriprKruh forms it.
struct NextStudyGroup {
    enum class Kind { Null, Value, KeepPlannedElseGroup };
    Kind kind = Kind::Null;
    QString value;  // Kind::Value; empty binds as NULL
};
NextStudyGroup ChooseNextStudyGroup(int mode, const QString& faculty, const QString& group,
                                    int nextYear);

// --- the report's outcome messages -----------------------------------------------------------------

struct ProgressMessage {
    QString czech;
    QString english;
};
ProgressMessage EnrolledMessage(const QDateTime& requestDate);
ProgressMessage NewStateSetMessage(const QDateTime& requestDate);
// The end of the maximum length is named when the date test passed (and the year test did not).
ProgressMessage NewStateUnchangedMessage(const QDateTime& requestDate, const QDateTime* maxEnd);
ProgressMessage NotFulfilledMessage();

// CheckStudyProgress: the state of the request (see RequestResult), its result text (the state-exam
// code for PKCVYSLSZ), the reports, and the one update of the study. LockWaitMs bounds the wait for
// a study row that another session holds.
RoutineOutcome CheckStudyProgress(ora::TOraSession& session, const CheckRequest& r,
                                  DispatchContext& ctx, int lockWaitMs = kCheckLockWaitMs);

}  // namespace lumo
