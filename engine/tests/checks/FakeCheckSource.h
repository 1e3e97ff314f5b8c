#pragma once
// Plans held in memory for the check sets: each plan's definition lines, which plans are of the new
// model, which codes exist, and reads that fail. Names come back as readable stand-ins ("Termín 3",
// "Course M1", "CZ-S"), so the report lines show what was asked.

#include "engine/checks/CheckSet.h"

#include <QHash>
#include <QList>
#include <QSet>

namespace lumo::engine::test {

class FakeCheckSource : public CheckSetSource {
public:
    QHash<QString, QStringList> definitions;  // plan -> its lines (a plan not here has none)
    QSet<QString> newModelPlans;
    QSet<QString> failingModel;
    QSet<QString> failingDefinitions;
    QSet<QString> unknownCodes;
    QSet<QString> failingCodes;
    QList<DefinitionRequest> requests;

    std::optional<bool> isNewModelPlan(const QString& plan) override
    {
        if (failingModel.contains(plan))
            return std::nullopt;
        return newModelPlans.contains(plan);
    }
    DefinitionsLoad load(const DefinitionRequest& request, QStringList& into) override
    {
        requests.append(request);
        if (failingDefinitions.contains(request.plan))
            return DefinitionsLoad::Failed;
        const auto it = definitions.constFind(request.plan);
        if (it == definitions.constEnd())
            return DefinitionsLoad::None;
        into.append(*it);
        return DefinitionsLoad::Found;
    }
    Lookup codeExists(const QString& code, int) override
    {
        if (failingCodes.contains(code))
            return Lookup::Failed;
        return unknownCodes.contains(code) ? Lookup::No : Lookup::Yes;
    }
    QString termText(const QString& term, bool english) override
    {
        return (english ? QStringLiteral("term ") : QStringLiteral("termín ")) + term;
    }
    QString subjectName(const QString& code, int, bool english) override
    {
        return (english ? QStringLiteral("Course ") : QStringLiteral("Předmět ")) + code;
    }
    QString resultText(CheckResult result, bool english) override
    {
        return (english ? QStringLiteral("EN-") : QStringLiteral("CZ-")) + result.toString();
    }
};

// A definition line as loaded.
inline QString Def(const QString& typ, const QString& povinn, const QString& planKod = {},
                   const QString& hodn1 = {})
{
    CheckDefLine d;
    d.typ = typ;
    d.povinn = povinn;
    d.planKod = planKod;
    d.hodn1 = hodn1;
    return d.toLine();
}

}  // namespace lumo::engine::test
