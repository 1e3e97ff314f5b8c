#pragma once
// The lists the check driver needs in its state-exam modes, which only read: the state-exam subjects
// of a plan with their check terms, the state-exam check terms of a plan, whether a plan's checks
// refer to a plan that failed, and the state-exam subjects of a plan for one year of study.
//
// They live with the check definitions because they read the same tables (PLKONTR, KONTROLY and
// the new-model plans) and serve the driver and the check sets; the writers of the state-exam
// conditions build on the driver and so come after them.

#include "engine/checks/CheckFailure.h"
#include "engine/core/DaySerial.h"
#include "engine/core/FixedLine.h"
#include "engine/core/PgStudyData.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace ora {
class TOraSession;
}

namespace lumo::engine {

class GroupEngine;

// A state-exam subject of a plan with the term that checks it ("SZ" the state exam as a whole,
// other terms beginning with "SZ" its parts), and the date on which the check of that term was met,
// once the driver has evaluated it. The date travels with its subject, so no date can land on
// another subject when lines are removed.
struct StateExamSubject {
    static constexpr int Width = 15;

    QString code;
    QString term;
    std::optional<DaySerial> date;

    // The subject line: the code padded to 10 and the term padded to 5.
    QString toLine() const;
    static StateExamSubject fromLine(const QString& line);
    bool operator==(const StateExamSubject&) const = default;
};

// clang-format off
inline constexpr auto StateExamSubjectLayout = fixed::MakeLayout<StateExamSubject>({
    // field                                        first width align
    {fixed::Text{&StateExamSubject::code},              1,  10, fixed::Left},
    {fixed::Text{&StateExamSubject::term},             11,   5, fixed::Left},
});
// clang-format on
static_assert(StateExamSubjectLayout.valid()
              && StateExamSubjectLayout.fixedWidth() == StateExamSubject::Width);

// Removes the subjects checked by the term.
void RemoveSubjectsOfTerm(QList<StateExamSubject>& subjects, const QString& term);

// The state-exam subjects of a plan: the subjects of its parts, then those of the state exam as a
// whole, and the codes that do not exist (each followed by a blank).
struct StateExamSubjects {
    QList<StateExamSubject> subjects;
    QString missing;
};

// Adds a subject found for a term: to the subjects of the whole state exam for the term "SZ", to the
// parts otherwise; a subject already listed for the whole state exam (and not for a part) is not
// listed for a part.
void AddStateExamSubject(const QString& code, const QString& term, QList<StateExamSubject>& parts,
                         QList<StateExamSubject>& whole);

// The state-exam subjects of the plan for the term ("S~!@#": every state-exam term) in the academic
// year, from POVINNSZ and the new-model parts; small groups become their members (through
// `groups`). None when a statement failed.
std::optional<StateExamSubjects> ListStateExamSubjects(ora::TOraSession& session,
                                                       GroupEngine& groups, int year,
                                                       const QString& term, const QString& plan);

// One row of a plan's classic state-exam checks: the term and the plan a check points to.
struct StateExamTermRow {
    QString term;
    QString planCode;
};
// The rows of a plan, none when the read failed.
using StateExamTermRows = std::function<std::optional<QList<StateExamTermRow>>(const QString&)>;

// The terms of a plan's classic checks: the plan's own terms and those of the plans its checks
// point to (not those in `planList`, which the driver evaluates itself), over as many levels as the
// plans point on; a plan is read once, so plans that point to each other end. None when a read
// failed.
std::optional<QStringList> CollectStateExamTerms(const QString& plan, const QStringList* planList,
                                                 const StateExamTermRows& rowsOf);

// The terms sorted, the term "SZ" (when there) last.
QStringList SortStateExamTerms(QStringList terms);

// The state-exam check terms of the plan in the academic year: those of the new model ("SZA",
// "SZB", ... and, for the kinds of study B, M and N, "SZ" last) when it has any, otherwise those of
// the classic checks and of POVINNSZ, sorted with "SZ" last. `planList` is given only for the
// student's own plan. None when a statement failed.
std::optional<QStringList> ListStateExamTerms(ora::TOraSession& session, const QString& plan,
                                              const QStringList* planList, QChar studyKind,
                                              int year);

// Whether a check of the plan points to one of the failed plans (codes each followed by "~"); false
// for an empty text. None when the statement failed.
std::optional<bool> RefersToFailedPlan(ora::TOraSession& session, const QString& plan,
                                       const QString& failedPlans);

// The state-exam subjects of a plan for a year of study (the plan's subjects of the kinds "D", "1",
// "2" and "3" of the blocks for the year of study or for any year), for the writer of the
// state-exam conditions: the study data loader's LoadPlanStateExamSubjects, with the Czech tail as
// its message list. Without a plan true and nothing else; a plan without such subjects adds
// "V plánu " + plan + " nebyly nalezeny předměty typu SZ pro rok " + year to the tail. False (and a
// log line) when the statement failed.
inline bool StateExamSubjectsForYear(ora::TOraSession& session, const QString& plan, int year,
                                     int studyYear, QStringList* czechTail, QStringList& subjects)
{
    return LoadPlanStateExamSubjects(session, plan, year, studyYear, czechTail, subjects);
}

}  // namespace lumo::engine
