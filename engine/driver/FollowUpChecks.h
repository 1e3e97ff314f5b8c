#pragma once
// The checks of the student's own plan that are not written as definitions, run by the check sets
// of a year term: whether the compulsory subjects that are not fulfilled can be enrolled next year,
// or (where the plan or the faculty asks for it) whether compulsory subjects were failed in the
// earlier parts or at the third attempt; state-exam subjects failed at the third attempt; and,
// after the result line, the subjects registered more than once.
//
// Each returns a failure when one of its reads failed: a check that could not look must not pass
// the student.

#include "engine/checks/CheckSet.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ora {
class TOraSession;
}

namespace lumo::engine {

class GroupEngine;

// The subjects the student may enrol again in the next academic year under the rules of the
// study's faculty (the re-enrolment query), sorted. None when a read failed.
std::optional<QStringList> ListReEnrolmentSubjects(ora::TOraSession& session, int studyId,
                                                   const QString& faculty, int nextYear);

// The compulsory subjects (without interchangeable ones) that are not fulfilled and cannot be
// enrolled again go through the enrolment rules of the next academic year in plan mode; "N" when the
// rules report a problem, "S" otherwise.
KindOutcome CheckNextYearEnrolment(ora::TOraSession& session, GroupEngine& groups,
                                   CheckSetCall& set);

// "N" with the list of the compulsory subjects (without interchangeable ones) failed in the parts
// before the term's year, or failed at the third attempt; "S" otherwise.
KindOutcome CheckPreviousCompulsoryFailures(ora::TOraSession& session, CheckSetCall& set);

// "N" with the state-exam subjects whose failed attempts add up to more than two; "S" otherwise.
KindOutcome CheckStateExamThirdAttempt(ora::TOraSession& session, CheckSetCall& set);

// The compulsory, then the elective subjects registered more than once.
std::optional<CheckFailure> ListRepeatedRegistrations(ora::TOraSession& session, CheckSetCall& set);

// The follow-up checks as the check sets call them.
class StudyFollowUps : public CheckSetFollowUps {
public:
    StudyFollowUps(ora::TOraSession& session, GroupEngine& groups)
        : session_(session), groups_(groups)
    {}

    // CheckPreviousCompulsoryFailures when the faculty 11240 allows one enrolment of a compulsory
    // subject or the plan asks at the term for the compulsory subjects of the earlier parts,
    // otherwise CheckNextYearEnrolment; then, with the feature switch "18030-0",
    // CheckStateExamThirdAttempt.
    KindOutcome beforeResult(CheckSetCall& set) override;
    std::optional<CheckFailure> afterResult(CheckSetCall& set, CheckResult result) override;

private:
    ora::TOraSession& session_;
    GroupEngine& groups_;
};

}  // namespace lumo::engine
