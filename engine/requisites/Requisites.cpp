/*
 * Decides which passed subjects stop counting because a requisite of theirs is unmet, and reports
 * the reasons in Czech and English. Candidates arrive as fixed-column lines, which CandidateLine
 * packs and unpacks. EvaluateRequisites asks the store for a candidate's requisites, lets the
 * group engine test them against the fulfilled records, and drops failures until a pass finds
 * none. The caller's lists are changed in place, so after a failed statement they hold the state
 * reached so far.
 */
#include "engine/requisites/Requisites.h"

#include "engine/core/CheckResult.h"
#include "engine/core/EngineText.h"

namespace lumo::engine {

// The year must fill its four columns: fromLine cuts by position, so a shorter year would pull the
// start of the record number into it. "ABC", "2006" and "123" give "ABC", seven blanks and
// "2006123".
QString CandidateLine::toLine() const { return PadRight(code, 10) + year + recordNumber; }

CandidateLine CandidateLine::fromLine(const QString& line)
{
    return CandidateLine{Columns(line, 1, 10).trimmed(), Columns(line, 11, 14).trimmed(),
                         line.mid(14).trimmed()};
}

namespace {

struct TypeTexts {
    const char16_t* czech;
    const char16_t* czechEnding;
    const char16_t* english;
    const char16_t* englishEnding;
};

TypeTexts TextsOf(QChar type)
{
    switch (type.unicode()) {
    case u'K':
        return {u"NESPLNĚNA korekvizita: ", u"", u"Co-requisite FAILED: ", u""};
    case u'N':
        return {u"SPLNĚNA neslučitelnost: ",
                u" - jako splněný bude započítán pouze jeden z těchto předmětů.",
                u"Inconformity FULFILLED: ",
                u" - only one of these courses can be considered as passed"};
    // Any letter other than K and N is worded as a prerequisite.
    default:
        return {u"NESPLNĚNA prerekvizita: ", u"", u"Pre-requisite FAILED: ", u""};
    }
}

// The candidate's own record among the fulfilled records: the one with its record number, or, for a
// candidate that names none, the first record of its subject.
qsizetype OwnRecord(const QStringList& records, const CandidateLine& c)
{
    const QString key = PadRight(c.code, 10);
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString& line = records.at(i);
        if (GroupResultRecord::isGroupResult(line) || !OrdinalEqual(ExamColumns::Code(line), key))
            continue;
        if (c.recordNumber.isEmpty()
            || OrdinalEqual(ExamColumns::RecordNumber(line), c.recordNumber))
            return i;
    }
    return -1;
}

}  // namespace

RequisiteOutcome EvaluateRequisites(RequisiteStore& store, GroupEngine& groups,
                                    const QString& studyId, const QString& reqTypes,
                                    QStringList& records, bool& firstLine, bool write,
                                    QStringList& work, QStringList* english, QStringList* czech,
                                    QStringList& candidates)
{
    RequisiteOutcome outcome;
    const int study = NumberOr(studyId, 0);
    // Reports and runs without writing go through every row; a silent writing run stops at a
    // candidate's first failure, which is enough to drop it.
    const bool everyRow = czech || english || !write;

    bool failureInPass = true;
    while (failureInPass) {
        failureInPass = false;
        qsizetype i = 0;
        while (i < candidates.size()) {
            const CandidateLine c = CandidateLine::fromLine(candidates.at(i));
            const std::optional<QList<RequisiteRow>> rows =
                store.requisites(c.code, reqTypes, c.year);
            if (!rows) {
                outcome.statementsOk = false;
                return outcome;
            }
            if (rows->isEmpty()) {
                // A subject without requisites cannot fail, so later passes need not ask for it
                // again. Its record stays and can still fulfil the requisites of others.
                candidates.removeAt(i);
                continue;
            }
            const int nameYear = NumberOr(c.year, 2006);
            bool candidateFailed = false;
            for (const RequisiteRow& r : *rows) {
                if (candidateFailed && !everyRow)
                    break;
                // Each row starts from a fresh copy, so that whatever the group evaluation does to
                // the list neither touches the records nor reaches the next row.
                work = records;
                GroupFlags flags;
                flags.useInterchangeable = r.type != u'N';
                int count = 0;
                int points = 0;
                const bool fulfilled =
                    groups.EvaluateGroupLimit(r.subject, c.year, work, study, nullptr, count,
                                              points, 1, nullptr, nullptr, flags);
                const bool fails = r.type == u'N' ? fulfilled : !fulfilled;
                if (!fails)
                    continue;
                outcome.allMet = false;
                // The candidate's own line comes once, before its first failing requisite; the
                // heading comes once over all calls that share firstLine.
                if (!candidateFailed) {
                    candidateFailed = true;
                    failureInPass = true;
                    if (firstLine) {
                        firstLine = false;
                        AddReportLine(czech,
                                      QStringLiteral("Předměty, které se nepovažují za splněné:"));
                        AddReportLine(
                            english,
                            QStringLiteral("Subjects which are not considered to be fulfilled:"));
                    }
                    if (czech)
                        czech->append(c.year + QStringLiteral(" - ") + c.code + u' '
                                      + store.subjectName(c.code, nameYear, false));
                    if (english)
                        english->append(c.year + QStringLiteral(" - ") + c.code + u' '
                                        + store.subjectName(c.code, nameYear, true));
                }
                const TypeTexts t = TextsOf(r.type);
                if (czech)
                    czech->append(QStringLiteral("   ") + QString::fromUtf16(t.czech) + r.subject
                                  + u' ' + store.subjectName(r.subject, nameYear, false)
                                  + QString::fromUtf16(t.czechEnding));
                if (english)
                    english->append(QStringLiteral("   ") + QString::fromUtf16(t.english)
                                    + r.subject + u' '
                                    + store.subjectName(r.subject, nameYear, true)
                                    + QString::fromUtf16(t.englishEnding));
            }
            if (!candidateFailed) {
                // It passed for now but stays listed, as a record removed later can still break
                // it. If A needs B and B needs a missing C, pass 1 keeps A and drops B, pass 2
                // drops A, and pass 3 finds nothing left.
                ++i;
                continue;
            }
            const qsizetype own = OwnRecord(records, c);
            if (write) {
                const QString number = !c.recordNumber.isEmpty() ? c.recordNumber
                                       : own >= 0 ? ExamColumns::RecordNumber(records.at(own))
                                                  : QString();
                // Without a number there is nothing to mark, yet the candidate is still dropped. A
                // failing statement returns before this candidate's record is removed, but earlier
                // failures are already marked and gone.
                if (!number.isEmpty() && !store.markNotFulfilled(studyId, number)) {
                    outcome.statementsOk = false;
                    return outcome;
                }
            }
            // The removal already counts for the rest of this pass. When A and B exclude each
            // other, A fails while B is present, then B is tested without A and stays, so the
            // order of the candidates decides which one is kept.
            if (own >= 0)
                records.removeAt(own);
            // The next candidate moves into place i, so i must not advance. Each failing pass
            // shortens the list, which is why the outer loop ends.
            candidates.removeAt(i);
        }
    }
    return outcome;
}

}  // namespace lumo::engine
