/*
 * Answers a check set's questions about codes, terms, subjects and results through one database
 * session. Plan-model and definition requests are passed on to definitions_, and the text methods
 * pick the language by their english flag.
 */
#include "engine/checks/CheckSet.h"
#include "engine/core/PgStudyData.h"

#include "foundation/catalog/_Num.h"
#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"

namespace lumo::engine {

std::optional<bool> PgCheckSetSource::isNewModelPlan(const QString& plan)
{
    return definitions_.isNewModelPlan(plan);
}

DefinitionsLoad PgCheckSetSource::load(const DefinitionRequest& request, QStringList& definitions)
{
    return definitions_.load(request, definitions);
}

Lookup PgCheckSetSource::codeExists(const QString& code, int year)
{
    // A blank code counts as existing, and no statement is run for it.
    if (code.trimmed().isEmpty())
        return Lookup::Yes;
    ora::TOraQuery q(&session_);
    bool failed = false;
    // The lookups share one query and the first Yes ends the search. A failed lookup does not stop
    // it, because a later one may still find the code.
    for (auto lookup : {PlanGroupExists, StateExamGroupExists, CreditGroupExists}) {
        const Lookup l = lookup(&q, code);
        if (l == Lookup::Yes)
            return l;
        failed = failed || l == Lookup::Failed;
    }
    const Lookup subject = SubjectExists(&q, code, true, u'*', year);
    if (subject == Lookup::Yes)
        return subject;
    // A code that was not found gives Failed if a group lookup failed, since that group might have
    // held it.
    return failed ? Lookup::Failed : subject;
}

QString PgCheckSetSource::termText(const QString& term, bool english)
{
    const QString list = QStringLiteral("KTERMIN");
    if (!CodeExists(list, term))
        return term;
    return english ? CodeTextEnglish(list, term) : CodeText(list, term);
}

QString PgCheckSetSource::subjectName(const QString& code, int year, bool english)
{
    return SubjectNameOf(session_, code, year, english);
}

QString PgCheckSetSource::resultText(CheckResult result, bool english)
{
    const QString list = QStringLiteral("SPLNIL");
    return english ? CodeTextEnglish(list, result.toString()) : CodeText(list, result.toString());
}

}  // namespace lumo::engine
