/*
 * Holds the part of the state-exam lists that works in memory: subject lines, the split of
 * subjects into parts and whole exam, and the collecting and sorting of terms. Plan rows come in
 * through the rowsOf callback, so nothing here runs a statement itself.
 */
#include "engine/checks/StateExamLists.h"

#include "engine/core/EngineText.h"

#include <algorithm>

namespace lumo::engine {

QString StateExamSubject::toLine() const { return StateExamSubjectLayout.write(*this); }

// The layout has only code and term, so a date does not survive toLine followed by fromLine.
StateExamSubject StateExamSubject::fromLine(const QString& line)
{
    return StateExamSubjectLayout.read(line);
}

void RemoveSubjectsOfTerm(QList<StateExamSubject>& subjects, const QString& term)
{
    const QString t = term.trimmed();
    subjects.removeIf([&](const StateExamSubject& s) { return s.term.trimmed() == t; });
}

namespace {
bool Lists(const QList<StateExamSubject>& subjects, const QString& code)
{
    return std::any_of(subjects.cbegin(), subjects.cend(),
                       [&](const StateExamSubject& s) { return OrdinalEqual(s.code, code); });
}
}  // namespace

void AddStateExamSubject(const QString& code, const QString& term, QList<StateExamSubject>& parts,
                         QList<StateExamSubject>& whole)
{
    StateExamSubject s;
    s.code = PadRight(code, 10).trimmed();
    s.term = PadRight(term, 5).trimmed();
    // The order of calls matters. If X is listed for "SZ" first, a later X for "SZA" is dropped;
    // if "SZA" comes first, X ends up in both lists.
    if (Lists(whole, s.code) && !Lists(parts, s.code))
        return;
    (s.term == u"SZ" ? whole : parts).append(std::move(s));
}

std::optional<QStringList> CollectStateExamTerms(const QString& plan, const QStringList* planList,
                                                 const StateExamTermRows& rowsOf)
{
    QStringList terms;
    QStringList read{plan};
    QStringList pending;
    auto take = [&](const QList<StateExamTermRow>& rows, const QStringList* skipped) {
        for (const StateExamTermRow& row : rows) {
            if (row.planCode.isEmpty()) {
                if (!ContainsOrdinal(terms, row.term))
                    terms.append(row.term);
            } else if (!(skipped && ContainsOrdinal(*skipped, row.planCode))) {
                pending.append(row.planCode);
            }
        }
    };
    const auto own = rowsOf(plan);
    if (!own)
        return std::nullopt;
    // The plans in planList are left out only among the plan's own rows. Deeper levels pass no
    // list, so such a plan is still read when another plan points to it.
    take(*own, planList);
    while (!pending.isEmpty()) {
        const QString next = pending.takeFirst();
        if (ContainsOrdinal(read, next))
            continue;  // read once: plans that point to each other end here
        read.append(next);
        const auto rows = rowsOf(next);
        if (!rows)
            return std::nullopt;
        take(*rows, nullptr);
    }
    return terms;
}

QStringList SortStateExamTerms(QStringList terms)
{
    // An ordinal sort would put "SZ" before "SZA", so it is taken out first and put back once,
    // even if it occurred twice.
    const bool whole = terms.removeAll(QStringLiteral("SZ")) > 0;
    SortOrdinal(terms);
    if (whole)
        terms.append(QStringLiteral("SZ"));
    return terms;
}

}  // namespace lumo::engine
