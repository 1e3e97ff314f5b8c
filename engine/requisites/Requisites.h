#pragma once
// Requisites of passed subjects: a passed subject is not considered fulfilled while a prerequisite
// ("P") or corequisite ("K") is not fulfilled or an incompatible subject ("N") is.

#include "engine/groups/GroupLimit.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace lumo::engine {

// A candidate: a passed subject whose requisites are evaluated. Columns 1-10 the subject code,
// 11-14 the academic year of the record, 15 on the record number (ZMARX) of the candidate's own
// record when it comes from the study's records.
struct CandidateLine {
    QString code;
    QString year;
    QString recordNumber;

    QString toLine() const;
    static CandidateLine fromLine(const QString& line);
};

struct RequisiteRow {
    QString subject;  // REQPOVINN
    QChar type;       // REQTYP
};

// What the requisite evaluation reads and writes.
class RequisiteStore {
public:
    virtual ~RequisiteStore() = default;
    // The requisites of `code` of the types (letters) valid in the year, REQPROCO "P" or empty,
    // ordered by type; nothing when the statement failed.
    virtual std::optional<QList<RequisiteRow>> requisites(const QString& code, const QString& types,
                                                          const QString& year) = 0;
    // The subject's name valid in the year, Czech or English.
    virtual QString subjectName(const QString& code, int year, bool english) = 0;
    // Sets ZSPLCELK "N" on the study's record; false when the statement failed.
    virtual bool markNotFulfilled(const QString& studyId, const QString& recordNumber) = 0;
};

struct RequisiteOutcome {
    bool statementsOk = true;  // false only when a statement failed
    bool allMet = true;        // false when a candidate failed a requisite
};

// Evaluates the candidates' requisites against the fulfilled records, pass after pass while a pass
// finds a failure: a failed candidate's own record leaves Records (and, when writing, is marked not
// fulfilled) and the candidate leaves the list, so that what depended on it fails in the next pass.
// An unmet requisite is reported in the lists and in allMet; only a failed statement makes
// statementsOk false (and stops the evaluation). `firstLine` is true until the heading is written.
RequisiteOutcome EvaluateRequisites(RequisiteStore& store, GroupEngine& groups,
                                    const QString& studyId, const QString& reqTypes,
                                    QStringList& records, bool& firstLine, bool write,
                                    QStringList& work, QStringList* english, QStringList* czech,
                                    QStringList& candidates);

}  // namespace lumo::engine
