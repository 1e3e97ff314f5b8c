#pragma once
// What the check driver reads about a plan before it evaluates it: the sub-plans that are checked
// with it, whether it allows interchangeable subjects, the subjects of its blocks, and the subjects
// that carry the attribute of additional points.

#include "engine/checks/CheckFailure.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ora {
class TOraSession;
}

namespace lumo::engine {

// One plan the driver checks, with the values under which it was found.
struct PlanEntry {
    QString code;
    QString oborSims;  // OBORSIMS of a sub-plan; empty for the plan itself
    QString szVzdy;    // SZVZDY of a sub-plan ("T": its state-exam checks are always evaluated)
    bool operator==(const PlanEntry&) const = default;
};

// The plans to check: the sub-plans of the plan (PLKONTR/KONTROLY rows with PODPLAN set whose
// PLANKOD is a plan), ordered by code, then the plan itself. None when the statement failed.
std::optional<QList<PlanEntry>> LoadSubPlans(ora::TOraSession& session, const QString& plan);
// The codes of the plans, in order.
QStringList PlanCodes(const QList<PlanEntry>& plans);

// Whether a plan is taken in a pass of the driver: in the state-exam modes pass 0 takes the plans
// whose state-exam checks are always evaluated (SZVZDY "T"), pass 1 the others; in the other modes
// there is only pass 1, which takes every plan.
bool PassZeroPlan(const QList<PlanEntry>& plans, qsizetype index);
bool PlanTakenInPass(const QList<PlanEntry>& plans, qsizetype index, int pass, bool stateExamModes);

// Whether the plan allows interchangeable subjects (PLANY.BEZZAMENN empty); none when the statement
// failed.
std::optional<bool> PlanAllowsInterchanges(ora::TOraSession& session, const QString& plan);

// Appends the subjects of the plan's blocks of type `blockType` in the academic year, each trimmed
// code once, ordered by code; without `withInterchangeable` the subjects that have an
// interchangeable subject are left out. False when the statement failed.
bool LoadPlanBlockSubjects(ora::TOraSession& session, QChar blockType, int year,
                           const QString& plan, QStringList& list, bool withInterchangeable);

// Appends the subjects valid in the year whose attribute of additional points (PATRPRIDBODY) is
// "1" or "2" (kind "X"), "1" (kind "Y") or "2" (kind "Z"). Another kind writes its message to both
// reports, loads nothing and gives false; so does a failed statement (without the message).
bool LoadPointsAttributeSubjects(ora::TOraSession& session, QChar kind, int year, QStringList& list,
                                 QStringList* czech, QStringList* english);

}  // namespace lumo::engine
