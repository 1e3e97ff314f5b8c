#pragma once
// The credit checks of a check set: kind "B" (enough credits, or points at faculties that count
// points, graded on three levels, with a cap on the optional credits that count, a test of the
// compulsory subjects of earlier years and a limit on the credits registered for the second level)
// and kind "J" (credits from plan subjects taught in a foreign language).
//
// The grading itself (CheckCreditsCore) is a plain function of the sums, the norms, the percentage
// and the subject points lines; CheckCredits around it reads what the grading asks for. The
// enrolment's credit check grades the credits registered (kind "Z") with the same function.

#include "engine/checks/CheckFailure.h"
#include "engine/checks/CheckSet.h"
#include "engine/core/CheckResult.h"
#include "engine/core/DaySerial.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ora {
class TOraSession;
}

namespace lumo::engine {

// The text of a result in the code list SPLNIL (Czech or English).
using ResultTexts = std::function<QString(CheckResult result, bool english)>;
// The texts of the study database's code list.
QString SplnilText(CheckResult result, bool english);

// "Výsledek: " / "Result: " with the upper-cased text of the result between double quotes, and an
// empty line; after a line of 49 "=".
void WriteQuotedResult(CheckResult result, const ResultTexts& texts, const ReportPair& report);

// --- subject points ---------------------------------------------------------------------------------

// What SumSubjectPoints counts: 1 the points of fulfilled records, 2 those of registered records,
// any other number a year (the fulfilled records of the years before it and every record of the
// year itself).
inline constexpr int kAchievedSubjectPoints = 1;
inline constexpr int kRegisteredSubjectPoints = 2;

struct SubjectPointsSpec {
    int pointsMode = 0;  // the faculty's pmBody
    int type = kAchievedSubjectPoints;
    bool byTotalFulfilment = false;  // the installation's PointsByTotalFulfilment
    bool cutOff = false;             // a cut-off takes effect (bound as :CUTOFF)
};
// The statement per subject (bound :SIDENT, :CUTOFF, :YEAR for a year type), or, with `dated`, the
// records in date order for the date on which the sum was reached. Empty for points mode 0.
QStringList SubjectPointsStatement(const SubjectPointsSpec& spec, bool dated);

// One subject points line: the code right-padded to 10, then its points.
QString SubjectPointsLine(const QString& code, int points);
QString SubjectPointsCode(const QString& line);
int SubjectPointsValue(const QString& line);

struct SubjectPoints {
    int sum = 0;
    QStringList lines;              // one subject points line per subject
    std::optional<DaySerial> date;  // when the running sum first reached the required points
};
// The student's points by subject. With `findDate` (type 1 only) the records are read again in
// date order for the day the sum first reached `required`. Points mode 0 counts nothing and reads
// nothing. None when a statement failed.
std::optional<SubjectPoints> SumSubjectPoints(ora::TOraSession& session, int pointsMode, int type,
                                              int studyId, const QDateTime& cutOff, int required,
                                              bool findDate);

// --- the percentage of optional credits -----------------------------------------------------------

// Whether a percentage of a source counts: above 0, or 0 at the installation "22000". No value (an
// empty or non-numeric text) never counts, so the next source is asked.
bool PercentCounts(std::optional<double> percent, bool installation22000);
// The percentage a check's HODN4 text gives; none when it is empty or not a number.
std::optional<double> PercentOfText(const QString& text);

struct OptionalPercent {
    double value = 100;
    bool missing = false;  // no source gave one: 100, with a warning for the check set
};
// The percentage of optional credits that count: the check's own (HODN4), else the plan's
// PLANY.PROCKREDVP, else the faculty's pmProcKred, each when PercentCounts; else 100 and missing.
// None when the plan could not be read.
std::optional<OptionalPercent> OptionalCreditsPercent(ora::TOraSession& session,
                                                      std::optional<double> checkPercent,
                                                      const QString& plan, double facultyPercent);

// --- grading ----------------------------------------------------------------------------------------

// "N" when plans failed (their codes each followed by "~"), otherwise the result.
CheckResult FailedPlansResult(CheckResult result, const QString& failedPlans);

// The year of a credit term: the term without a trailing "Z", a whole number from 1 to 20.
std::optional<int> CreditTermYear(const QString& term);

struct CreditCheckInput {
    QChar kind = u'P';  // "P" credits achieved (a check set), "Z" credits registered (enrolment)
    bool ownPlanEvaluated = true;  // the evaluated plan is the student's own plan
    QString term;
    QString failedPlans;
    int sum = 0;  // the credits gathered
    int norm = 0;
    int minimum = 0;
    int repeat = 0;
    int maxForMinimum = 0;  // the most credits registered at the second level; 0: no limit
    bool creditStudy = false;
    QStringList planSubjects;   // the compulsory and elective subjects of the plan
    QStringList subjectPoints;  // subject points lines
    std::optional<DaySerial> pointsDate;
};

// Whether the grading caps the optional credits (a credit study or the installation "22000", a
// credit term, the own plan, plan subjects known), and so needs the percentage.
bool OptionalCapApplies(const CreditCheckInput& in, bool installation22000);
// Whether the grading limits the credits registered at the second level (kind "P", a credit term,
// a limit), and so needs them for the year of the term.
bool RegisteredLimitApplies(const CreditCheckInput& in);

struct CreditGrading {
    CheckResult result = CheckResult::NotFulfilled;
    QStringList czech;
    QStringList english;
};
// Grades the credits: the level "S", "D", "O" or "N" against the norm, the minimum and the
// repetition after the cap on optional credits, the registered-credits limit, the failed plans,
// and the report lines. `percent` is read only when OptionalCapApplies, `registered` only when
// RegisteredLimitApplies. A norm of 0 is an incomplete check ("N" with its line) for kind "P" and
// "S" without lines for any other kind.
CreditGrading CheckCreditsCore(const CreditCheckInput& in, bool installation22000,
                               const OptionalPercent& percent, int registered,
                               const ResultTexts& texts);

// CheckCreditsCore over the study: a sum below 0 is counted first (SumPointsByYear over the whole
// study, fulfilled records, the cut-off, up to the norm, which also gives the points date); the
// percentage is read when the cap applies; the credits registered up to the term's year when the
// limit applies. The lines go to the report.
KindOutcome CheckCredits(ora::TOraSession& session, CreditCheckInput in, int studyId,
                         const QString& evaluatedPlan, std::optional<double> checkPercent,
                         double facultyPercent, quint16 pointsMode, const QDateTime& cutOff,
                         const ReportPair& report);

// --- compulsory subjects of earlier years -----------------------------------------------------------

// Whether the plan asks at the term that the compulsory subjects of the earlier parts be
// fulfilled (a new-model credit row of the term's year and semester with FPOVNASLUSEK "T"). False
// for a term without a year; none when the statement failed.
std::optional<bool> PlanChecksEarlierCompulsory(ora::TOraSession& session, const QString& plan,
                                                const QString& term);
// PlanChecksEarlierCompulsory could not read the plan.
CheckFailure EarlierCompulsoryLookupFailure();

// Lists the compulsory subjects of the plan (its block "A" without interchangeable subjects) that
// are not fulfilled in the parts before the term (up to the winter semester of the term's year when
// the plan checks that too); "S" without any, "N" with them or for a term without a year.
KindOutcome CheckEarlierCompulsory(ora::TOraSession& session, int academicYear, const QString& plan,
                                   const ReportPair& report, int studyId, const QString& term,
                                   const ResultTexts& texts);

// --- credits in a foreign language ----------------------------------------------------------------

// The credits of the fulfilled plan subjects (blocks "A" and "B") taught in the language, up to the
// cut-off; "S" when they reach the required number.
KindOutcome CheckForeignLanguageCredits(ora::TOraSession& session, int academicYear,
                                        const QString& plan, const QDateTime& cutOff,
                                        const ReportPair& report, int required, int studyId,
                                        const QString& languageCode, const ResultTexts& texts);

// The failure of a sum of points that could not be read.
CheckFailure PointsSumFailure();

}  // namespace lumo::engine
