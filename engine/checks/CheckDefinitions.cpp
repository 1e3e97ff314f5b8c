/*
 * Replaces check lines that point to other plans by those plans' own lines, depth first, and words
 * the messages for failures and circular references. The expansion recurses with a trail of the
 * plans on the current path and collects its lines in a separate list. The caller's list is
 * exchanged for that one only when every load succeeded.
 */
#include "engine/checks/CheckDefinitions.h"

#include "engine/core/EngineText.h"

namespace lumo::engine {

CheckFailure PlanReadFailure(const QString& what, const QString& englishWhat, const QString& plan)
{
    return {QStringLiteral("Chyba dotazu na ") + what + QStringLiteral(" plánu ") + plan,
            QStringLiteral("The ") + englishWhat + QStringLiteral(" of plan ") + plan
                + QStringLiteral(" could not be read")};
}

CheckFailure DefinitionsFailure(const QString& plan)
{
    return PlanReadFailure(QStringLiteral("kontroly"), QStringLiteral("checks"), plan);
}

QString CycleLineCzech(const QString& plan)
{
    return QStringLiteral("!!! Plán ") + plan
           + QStringLiteral(" se v kontrolách odkazuje sám na sebe (kruhový odkaz), jeho kontroly "
                            "se znovu nenačítají");
}

QString CycleLineEnglish(const QString& plan)
{
    return QStringLiteral("!!! The checks of plan ") + plan
           + QStringLiteral(" refer back to it (a circular reference), they are not loaded again");
}

namespace {

class Expansion {
public:
    Expansion(CheckDefinitionSource& source, const QString& term, bool relief)
        : source_(source), term_(term), relief_(relief)
    {}

    // Appends the expanded form of `lines` to `out`; `trail` holds the plans that led to them.
    bool expand(const QStringList& lines, QStringList& trail, QStringList& out)
    {
        for (const QString& line : lines) {
            CheckDefLine def = CheckDefLine::fromLine(line);
            // A line already marked is passed on as the text it was, even if it names a plan, so
            // expanding a list twice does not load anything again.
            if (def.state == QChar(CheckDefLine::Expanded)) {
                out.append(line);
                continue;
            }
            if (def.planKod.isEmpty()) {
                def.state = CheckDefLine::Expanded;
                out.append(def.toLine());
                continue;
            }
            // The trail holds just the plans on the path to this line, so a plan reached twice
            // side by side is no cycle. If A points to B and C, and C also points to B, B is
            // loaded twice; only B leading back to A or to itself is caught. The inner test names
            // each such plan once.
            if (ContainsOrdinal(trail, def.planKod)) {
                if (!ContainsOrdinal(outcome.cyclePlans, def.planKod))
                    outcome.cyclePlans.append(def.planKod);
                continue;
            }
            DefinitionRequest request;
            request.plan = def.planKod;
            request.term = term_;
            request.relief = relief_;
            request.yearText = QStringLiteral("9999");
            QStringList pulled;
            // None and Found both continue into the recursion. The pointing line itself is not
            // copied, so a plan without checks makes it vanish from the result.
            switch (source_.load(request, pulled)) {
            case DefinitionsLoad::Failed:
                outcome.failure = DefinitionsFailure(def.planKod);
                return false;
            case DefinitionsLoad::Found:
                outcome.pulledIn = true;
                break;
            case DefinitionsLoad::None:
                break;
            }
            // Pushed and popped around the recursion, also when it fails, so the next line sees
            // the trail as this one found it.
            trail.append(def.planKod);
            const bool ok = expand(pulled, trail, out);
            trail.removeLast();
            if (!ok)
                return false;
        }
        return true;
    }

    ExpansionOutcome outcome;

private:
    CheckDefinitionSource& source_;
    const QString& term_;
    bool relief_;
};

}  // namespace

ExpansionOutcome ExpandCheckDefinitions(CheckDefinitionSource& source, const QString& plan,
                                        const QString& term, QStringList& definitions, bool relief)
{
    Expansion expansion(source, term, relief);
    // Trimmed so that blanks around the caller's plan cannot hide a reference back to it.
    QStringList trail{plan.trimmed()};
    QStringList out;
    if (expansion.expand(definitions, trail, out))
        definitions = std::move(out);
    return std::move(expansion.outcome);
}

}  // namespace lumo::engine
