#pragma once
// The checks that a study plan asks for at a check term, loaded as CheckDefLine lines: from the
// classic plan model (PLKONTR links a plan to its KONTROLY rows) or built from the tables of the new
// plan model, and the lines that only point to another plan replaced by that plan's checks.

#include "engine/checks/CheckDefLine.h"
#include "engine/checks/CheckFailure.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ora {
class TOraSession;
}

namespace lumo::engine {

// What to load.
struct DefinitionRequest {
    QString plan;
    QString term;      // a check term, "@PREDM" for every check of a classic plan
    QString oborSims;  // OBORSIMS under which the driver found the plan; empty for the plan itself
    QString diplomaField;                   // SDIPLOBOR of the study
    const QStringList* planList = nullptr;  // the driver's plans: pointers to them are not loaded
    bool relief = false;                    // the faculty-11210 relief
    bool newModel = false;                  // the plan is a plan of the new model
    QString yearText;                       // the academic year
    QString studyIdText;                    // SIDENT of the study; may be empty
};

enum class DefinitionsLoad {
    Found,  // the plan has checks for the term (the lines may still be none, see the loader)
    None,   // it has none
    Failed  // a statement failed (reported through RunQuery); nothing is known
};

// Appends the plan's CheckDefLine lines for the term to `definitions`.
DefinitionsLoad LoadCheckDefinitions(ora::TOraSession& session, const DefinitionRequest& request,
                                     QStringList& definitions);

// Where the definitions come from: the study database, or a plan held in memory by a test.
class CheckDefinitionSource {
public:
    virtual ~CheckDefinitionSource() = default;
    // Whether the plan is a plan of the new model (PLANY.TARVO set); none when the read failed.
    virtual std::optional<bool> isNewModelPlan(const QString& plan) = 0;
    virtual DefinitionsLoad load(const DefinitionRequest& request, QStringList& definitions) = 0;
};

class PgCheckDefinitionSource : public CheckDefinitionSource {
public:
    explicit PgCheckDefinitionSource(ora::TOraSession& session) : session_(session) {}
    std::optional<bool> isNewModelPlan(const QString& plan) override;
    DefinitionsLoad load(const DefinitionRequest& request, QStringList& definitions) override;

private:
    ora::TOraSession& session_;
};

// What the expansion did.
struct ExpansionOutcome {
    bool pulledIn = false;   // at least one line pulled in the checks of another plan
    QStringList cyclePlans;  // plans met again inside their own expansion: not loaded again
    std::optional<CheckFailure> failure;
};

// Replaces every line of `definitions` that points to another plan (PLANKOD) by that plan's classic
// checks for the term (no OBORSIMS, no field, no plan list, the year "9999", no study), in place and
// over as many levels as the plans point on; the other lines are marked as expanded ("+"). A plan
// that points back to a plan it was reached from (`plan` being the first of them) is a cycle: its
// pointing line is dropped and the plan named in `cyclePlans`, so the expansion always ends. A load
// that fails ends it with the failure.
ExpansionOutcome ExpandCheckDefinitions(CheckDefinitionSource& source, const QString& plan,
                                        const QString& term, QStringList& definitions, bool relief);

// The failure of a plan whose checks could not be read.
CheckFailure DefinitionsFailure(const QString& plan);

// The report lines of a plan met again inside its own expansion.
QString CycleLineCzech(const QString& plan);
QString CycleLineEnglish(const QString& plan);

}  // namespace lumo::engine
