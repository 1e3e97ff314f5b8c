#pragma once
// The request dispatcher: the vocabulary of request types and request states of PZAPISK, the two
// lines logged around each check, the outcomes that need no check routine, and the run of the
// check routine that a request type names.
//
// The check routines are plugged in through CheckRoutines; BuiltCheckRoutines is the one list of
// the routines this build carries. A request of a type whose routine is missing there is rolled
// back and stays waiting for a build that has it, so a queue shared with a complete build loses
// nothing.

#include "worker/dispatch/_CheckRequest.h"

#include "engine/core/CheckResult.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lumo {

// --- request states (RequestResult, the column PKSTAV) -------------------------------------------

namespace RequestState {
inline constexpr char16_t Waiting = u'Z';
inline constexpr char16_t Done = u'K';
inline constexpr char16_t Error = u'E';         // also: types N, O when the student moved on
inline constexpr char16_t NotPerformed = u'D';  // no study, or a type nobody knows
inline constexpr char16_t Withdrawn = u'N';     // a type-W request of a study no longer active
}  // namespace RequestState
// The null character stands for "no state": the request is rolled back and stays waiting.

// The state of a fulfilment request (types N, O, P) from its check result: for the term "ABS" the
// check result itself, except "-", which (like every other term) gives "K".
QChar FulfilmentRequestState(const QString& term, engine::CheckResult result);

// --- request types --------------------------------------------------------------------------------

// Every type letter that has a check routine, in the order of the dispatcher's table.
inline constexpr char16_t kRequestTypes[] = u"ABCFKLNOPRTrtSUWXYZwz";

enum class CheckRoutineKind {
    Empty,                // no type: nothing happens
    Unknown,              // any other letter: "D"
    HonoursAverage,       // A
    ScholarshipAverage,   // B
    RecomputeFulfilled,   // C
    StudyFees,            // F
    KlpDeadlines,         // K
    LastExamTerm,         // L
    StudyProgress,        // N, O, P
    RequisitesForTerm,    // R, T, r, t
    StateExamConditions,  // S
    EnrolSubject,         // U
    Enrolment,            // W, X, Y, Z, w, z
};

// The kind of a type letter, compared case-sensitively; the null character is Empty.
CheckRoutineKind RoutineKindOf(QChar type);
// Only the fee check runs for a request without a study.
bool RunsWithoutStudy(CheckRoutineKind kind);

// The requisite kind of types R, r ("Z", "zápočtu") and T, t ("K", "zkoušky"); empty otherwise.
QString RequisiteKindLetter(QChar type);
QString RequisiteKindWord(QChar type);

// The year of study the enrolment check judges by: SROC when PKSKR is SSKR, otherwise SNROC, or
// SROC + 1 when SNROC is empty.
QString EnrolmentYearOfStudy(const CheckRequest& r);

// --- the lines around a check ---------------------------------------------------------------------

// The description line of the request's type: the text that the dispatcher logs before the check
// of a request without a study and of an unknown type. With a study the dispatcher logs it only
// for A, B, C and L; U and the types whose routines write longer lines of their own (K, N, O, P,
// R, T, r, t, S, W to z) log those instead. Empty for F and for the empty type.
QString DescriptionLine(const CheckRequest& r);
// True when the dispatcher itself logs the description line before the check.
bool DispatcherLogsDescription(const CheckRequest& r);

// The line logged after the check with the state (the null character writes nothing in its
// place). Average: types A and B, in hundredths. FeeSentence: type F, as FeeSentence gives it, or
// why there is no fee (nothing follows the state when it is empty). Empty for the unknown and the
// empty type.
QString ResultLine(const CheckRequest& r, QChar state, int average = 0,
                   const QString& feeSentence = {});

// The line logged for a request whose type this build does not process yet.
QString NotBuiltLine(const CheckRequest& r);
// The line logged for a request whose result was not stored (its write-back or its commit
// failed): it stays waiting and is taken again.
QString ResultNotStoredLine(const CheckRequest& r);

// --- type F ---------------------------------------------------------------------------------------

// What the fee routine returns besides the state.
struct FeeOutcome {
    QDateTime feeDate;    // vznik
    QDateTime laterDate;  // vznik_delsi
    QString feeType;      // typ
    QString secondCode;   // typ306
    QString failure{};    // without a fee date: why, in Czech (the routine reported it)
};
// A fee date was computed: a valid date after the zero date.
bool HasFeeDate(const FeeOutcome& fee);

// "Poplatek za " + caption + " vznikne dne " + date when the fee date is today or later, else
// " vznikl dne "; dates without their time when it is midnight.
QString FeeSentence(const QString& czechCaption, const QDateTime& feeDate, const QDate& today);

struct FeeReportLines {
    QString czech;
    QString english;
};
// The report lines of the fee check. With LongerStudyNotice (the feature switch "15541-0"), a fee
// of type "SDA" and a later date after today the Czech line also says in how many days the fee for
// the longer study comes.
FeeReportLines FeeReport(const FeeOutcome& fee, const QString& czechCaption,
                         const QString& englishCaption, const QDate& today, bool longerStudyNotice);

// --- the dispatcher -------------------------------------------------------------------------------

// What the dispatcher and its routines share with the queue pass for one request.
struct DispatchContext {
    QStringList* czechMemo = nullptr;
    QStringList* englishMemo = nullptr;
    QStringList* czechMemoTail = nullptr;
    QStringList* englishMemoTail = nullptr;
    // Lines the pass writes to the log after the commit, in order.
    QStringList deferredLog;
    // Set when a routine reported a failure (the pass disconnects at its end when the window
    // shows the failure).
    bool errorFlag = false;
    // Cleared by a routine that must stop the pass: the request is then rolled back.
    bool passContinues = true;

    // The requests already reported as waiting for a routine this build lacks. Such a request is
    // selected again by every pass; with a set kept for the whole run its line is logged once
    // instead of at every pass. Without a set the line is logged every time.
    QSet<QString>* notBuiltReported = nullptr;

    // Writes one line to the log at once.
    std::function<void(const QString&)> log;
    // Takes the result line. The queue pass logs it once the request's result is committed;
    // without it the line goes to log like every other.
    std::function<void(const QString&)> logResult;
    // Shows a failure in the window (LErr: local time, three blanks, the text).
    std::function<void(const QString&)> showError;
    // The caption of a fee type (mode 2 Czech, 6 English); engine::FeeTypeText when not given.
    std::function<QString(const QString& code, const QString& secondCode, int mode)> feeTypeText;
    QDate today;
    QStringList featureSwitches;
};

// What a check routine hands back.
struct RoutineOutcome {
    QChar state;                   // the request's new state
    QString resultText;            // for PKCVYSLSZ
    int average = -1;              // A, B: the average in hundredths, -1 when it was not computed
    FeeOutcome fee;                // F
    std::optional<QString> error;  // a failure the routine reported: shown in LErr, error flag set
};

using CheckRoutine = std::function<RoutineOutcome(const CheckRequest&, DispatchContext&)>;
// UpdateStateExamParts after the writers of K and S: a failure text, or nothing.
using FollowUpRoutine =
    std::function<std::optional<QString>(const CheckRequest&, DispatchContext&)>;

// The check routines by kind; an empty slot is a routine this build does not carry.
struct CheckRoutines {
    CheckRoutine CheckHonoursAverage;       // A
    CheckRoutine CheckScholarshipAverage;   // B
    CheckRoutine CheckRecomputeFulfilled;   // C
    CheckRoutine CheckStudyFees;            // F
    CheckRoutine WriteKlpDeadlines;         // K, followed by UpdateStateExamParts
    CheckRoutine CheckLastExamTerm;         // L
    CheckRoutine CheckStudyProgress;        // N, O, P
    CheckRoutine CheckRequisitesForTerm;    // R, T, r, t
    CheckRoutine WriteStateExamConditions;  // S, followed by UpdateStateExamParts
    CheckRoutine EnrolSubjectOnRequest;     // U
    CheckRoutine CheckEnrolment;            // W, X, Y, Z, w, z
    FollowUpRoutine UpdateStateExamParts;
};

// The routines this build carries: the one place that says which request types it processes.
CheckRoutines BuiltCheckRoutines();

// The routine of a kind; nullptr for the empty and the unknown kind and for an empty slot.
const CheckRoutine* RoutineFor(const CheckRoutines& routines, CheckRoutineKind kind);
// True when every routine the kind needs is there (K and S also need UpdateStateExamParts).
bool IsBuilt(const CheckRoutines& routines, CheckRoutineKind kind);
// The type letters the routines process, in the order of kRequestTypes.
QString ProcessedRequestTypes(const CheckRoutines& routines);

struct DispatchResult {
    QChar state;         // the null character: no state, roll back
    QString resultText;  // for PKCVYSLSZ
};

// Runs the check of one locked, waiting request and logs its description and result lines.
// Without a study every type but F is "D" without its routine; an unknown type is "D" with the
// Czech report "Neznámá kontrola"; the empty type gives no state; a type whose routine is not
// built gives no state and one log line naming the type (see notBuiltReported). A type-F fee
// with a date is written into the reports; one without a date is not (its routine said why, and
// the result line names that reason). Errors escaping a routine reach the caller.
DispatchResult DispatchCheckRequest(const CheckRequest& r, const CheckRoutines& routines,
                                    DispatchContext& ctx);

}  // namespace lumo
