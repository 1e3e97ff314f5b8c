#pragma once
// Enrolment admissibility: which of the subjects a student is about to enrol in one academic year
// may be enrolled. The rules run in a fixed order (attribute limits, duplicates, teaching state,
// repeated enrolment, kind of study, medical certificate, safety training, numbers of enrolments,
// the year-of-study rhythm, then prerequisites, corequisites and incompatibilities); every problem
// is a bilingual report line with a problem letter, and a problem that blocks removes the subject
// from the list. What the list holds afterwards is admissible.
//
// Problem letters, and in which modes they block:
//   A listed more than once (never: the duplicates are removed, the subject is enrolled once)
//   B already enrolled in the term, or fulfilment already allowed there      always
//   C the limit of enrolments of an attribute would be exceeded               always
//   D repeated enrolment of a state-exam part                                 always
//   E in preparation                                                          always
//   F not taught                                                              strict, withdraw
//   G non-repeatable and already fulfilled                                    always
//   H allowed number of enrolments exceeded                                   strict, withdraw
//   J the course credit a repeated enrolment needs is missing                 strict
//   K meant for another kind of study                                         strict
//   L may be enrolled once a year only                                        strict
//   M not enrolled in the immediately following year of study                 strict, withdraw
//   P prerequisite not met                                                    always
//   Q medical certificate missing or too old                                  strict, withdraw
//   R corequisite missing                                                     always
//   S incompatibility broken                                                  always
//   X warning (into the tails)                                                never
//   Y continuation or error line                                              never

#include "engine/checks/CheckDefLine.h"
#include "engine/checks/CheckDefinitions.h"
#include "engine/core/CheckResult.h"
#include "engine/enrolment/EnrolmentLookup.h"
#include "engine/groups/GroupLimit.h"

#include <QChar>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace ora {
class TOraSession;
}

namespace lumo {
struct TParamsF;
}

namespace lumo::engine {

struct EnrolmentOptions {
    bool strict = false;        // every problem but X and Y blocks
    bool withdraw = false;      // F, H, M and Q block too; a blocked subject's pre-enrolment is
                                // withdrawn
    bool fullRules = false;     // in preparation / not taught are E / F (else X); repeated
                                // enrolment, prerequisites and corequisites are tested
    bool teachingTest = false;  // a subject not taught is reported (in strict mode the whole
                                // teaching state is tested only with it)
    bool planMode = false;      // the plan's compulsory subjects take part in the incompatibilities
    bool waiverTest = false;    // a pre-enrolment that waives the requisites skips them
    bool corequisiteAnyYear = false;  // an enrolled corequisite of any year counts
    bool termCredits = false;         // the credit check of the year of study at the end
};

// Whether a problem of the letter blocks the subject in the mode.
bool EnrolmentProblemBlocks(QChar letter, const EnrolmentOptions& options);

// The report line of a problem of a letter other than Y: "!!! " for A, B, C, D, E and G, the code,
// a blank, the name cut or padded to 20 characters, "..." and the text; for letters other than X
// the text starts with a lower-case letter.
QString EnrolmentProblemLine(QChar letter, const QString& code, const QString& name,
                             const QString& text);
// The line of a Y problem: blanks to the width of the code plus 24, so that the text stands under
// the texts of the lines above, and the text.
QString EnrolmentContinuationLine(const QString& code, const QString& text);

// The credit check of the year of study in an enrolment check (kind "B" over the credits the
// student has registered, with the credits of the subjects about to be enrolled).
struct TermCreditRequest {
    int studyId = 0;
    QString faculty;
    QString plan;              // the student's own plan, which is also the evaluated one
    QString term;              // the check term: the year of study, with "Z" for its winter part
    CheckDefLine definition;   // the plan's first definition line of the term's credit checks
    QStringList planSubjects;  // the plan's mandatory and elective subjects and the subjects with
                               // an attribute of additional points
    int addedCredits = 0;      // the credits of the subjects left in the enrolment list
    // The check is asked for the studies that count credits.
    bool creditStudy = true;
    QDateTime cutOff;
};

class TermCreditCheck {
public:
    virtual ~TermCreditCheck() = default;
    // The result of the credit check; its report lines go to the two lists. The student's credit
    // lines replace the contents of the exam-record list. A read that fails raises.
    virtual CheckResult evaluate(const TermCreditRequest& request, QStringList& examRecords,
                                 QStringList& czech, QStringList& english) = 0;
};

// The credit check on the study database: the credits of the student's registered records
// (SumSubjectPoints) and of the subjects about to be enrolled, graded as registered credits
// (CheckCredits, kind "Z") against the definition's values.
class PgTermCreditCheck : public TermCreditCheck {
public:
    explicit PgTermCreditCheck(ora::TOraSession& session);
    CheckResult evaluate(const TermCreditRequest& request, QStringList& examRecords,
                         QStringList& czech, QStringList& english) override;

private:
    ora::TOraSession& session_;
};

// The report lists of an enrolment check: problems are written only when the Czech report is
// given, the English lines of warnings only when the English report and the English tail are
// given. Warnings go to the tails.
struct EnrolmentReports {
    QStringList* czech = nullptr;
    QStringList* english = nullptr;
    QStringList* czechTail = nullptr;
    QStringList* englishTail = nullptr;
};

// The arguments of one enrolment check.
struct EnrolmentCall {
    EnrolmentCall(QStringList& subjectLines, QStringList& records)
        : subjects(subjectLines), examRecords(records)
    {}

    int studyId = 0;
    QString faculty;
    QString plan;              // may be empty
    int year = 0;              // the academic year of the enrolment
    QChar kindOfStudy = u' ';  // SDRUH
    QString yearOfStudy;       // "2"; may be empty

    // In and out: SubjectCatalogueLines; blocked lines are deleted, column 74 of the others holds
    // the enrolment ordinal afterwards.
    QStringList& subjects;
    // In and out: the student's ExamRecordLines. Afterwards the records given, one enrolled record
    // per remaining subject and the remembered group results; with the term-credit check the
    // student's credit lines.
    QStringList& examRecords;

    EnrolmentReports reports;

    // When given, only lines of this code are tested (and can be deleted); the duplicate scan and the
    // attribute partners are skipped, the other lines still count where a rule looks at the whole
    // list.
    QString onlySubject;
    // When given, a fulfilled non-repeatable subject with the result "3" goes here and is a warning.
    QStringList* regrade = nullptr;
    QDateTime cutOff;  // of the term-credit check
    EnrolmentOptions options;
};

// What the check reads and evaluates through.
struct EnrolmentServices {
    EnrolmentLookup& lookup;
    GroupEngine& groups;
    // The term-credit check needs both; a check that asks for it without them raises.
    CheckDefinitionSource* definitions = nullptr;
    TermCreditCheck* credits = nullptr;
};

// A failure that ends the check: a read that failed or a service the check needs but was not given.
class EnrolmentCheckError : public std::runtime_error {
public:
    explicit EnrolmentCheckError(const QString& text)
        : std::runtime_error(text.toStdString()), text_(text)
    {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// The enrolment rules for the call's subject list. Errors of the reads (other than those the rules
// report themselves) raise to the caller.
void CheckSubjectEnrolment(const EnrolmentServices& services, EnrolmentCall& call);
// The same on the study database: its lookup, groups, check definitions and credit check.
void CheckSubjectEnrolment(ora::TOraSession& session, EnrolmentCall& call);

// What the walk over the earlier enrolments of a subject found.
struct RepeatedEnrolment {
    bool reported = false;    // it reported B, D, G or L
    int allEarlier = 0;       // every earlier record of the subject
    int counted = 0;          // those that count against the allowed number
    QString latestYear;       // the academic year of the latest counted enrolment
    int latestStudyYear = 0;  // its year of study
    bool operator==(const RepeatedEnrolment&) const = default;
};

// The allowed numbers of enrolments per subject category and the immediate-enrolment flags.
struct CategoryLimits {
    int mandatory = 0;
    int elective = 0;
    int other = 0;
    bool immediateMandatory = false;
    bool immediateElective = false;
    bool immediateOther = false;
    int common = 0;  // 0: none
    bool flagsEqual = false;
};

// One running check: the state of the call and its routines, which read that state.
class EnrolmentCheck {
public:
    EnrolmentCheck(const EnrolmentServices& services, EnrolmentCall& call);

    // The whole check.
    void run();

    // Preparation: the numbers and flags, the financing and the plan's lists. False when the plan's
    // lists could not be read: the subject list is then emptied and the reason reported.
    bool prepare();

    // Reports a problem of the subject and sets its blocking flag when the letter blocks.
    void AddEnrolmentProblem(QChar letter, const QString& code, const QString& czech,
                             const QString& english);
    // Walks the student's records of the line's subject from the last to the first.
    RepeatedEnrolment CheckRepeatedEnrolment(const QString& line);
    // The numbers of enrolments and the year-of-study rhythm of the line.
    void SubjectCategoryLimit(const QString& line, RepeatedEnrolment repeated);
    // The validity of the safety training the line's subject asks for.
    void CheckTrainingValidity(const QString& line);
    // Withdraws the pre-enrolment of the line's subject.
    void WithdrawPreEnrolment(const QString& line);
    // Whether the prerequisites and corequisites of the line are tested at its subject's faculty.
    bool RequisiteCheckApplies(const QString& line) const;
    // The taught interchangeable subjects joined by ", "; a failed read is a Y line and none.
    QString TaughtInterchangeables(const QString& code);
    bool HasCourseCredit(const QString& code);
    // The credit check of the year of study for the term into the tails.
    CheckResult CheckEnrolmentTermCredits(const QString& term);

    bool blocked() const { return blocked_; }
    void startLine() { blocked_ = false; }
    const CategoryLimits& limits() const { return limits_; }
    const QStringList& mandatorySubjects() const { return mandatory_; }
    const QStringList& electiveSubjects() const { return elective_; }
    const QStringList& compulsorySubjects() const { return compulsory_; }

private:
    void passOne();
    void passTwo();
    void compulsoryIncompatibilities();
    void termCredits();

    void attributeLimits(qsizetype index);
    void duplicates(qsizetype index);
    void teachingState(const QString& line);
    void kindOfStudy(const QString& line);
    void medicalCertificate(const QString& line);
    void enrolmentOrdinal(qsizetype index, const RepeatedEnrolment& repeated);

    void requisites(const QString& line);
    void incompatibilities(const QString& line);
    void fulfilmentIncompatibilities(const QString& line);
    void uncommittedCompulsory(const QString& line);

    // Whether the code stands in the subject list.
    bool listed(const QString& code) const;
    bool fulfilled(const QString& code, QStringList& records, const GroupFlags& flags);
    QStringList linked(QChar mode, QChar kind, const QString& code, bool includeGroups);
    QString name(const QString& code, bool english);
    const TParamsF& params() const { return *params_; }
    QString yearText() const { return QString::number(call_.year); }

    EnrolmentLookup& lookup_;
    GroupEngine& groups_;
    CheckDefinitionSource* definitions_;
    TermCreditCheck* credits_;
    EnrolmentCall& call_;
    const TParamsF* params_ = nullptr;

    CategoryLimits limits_;
    QString financing_;
    QStringList mandatory_;
    QStringList elective_;
    QStringList compulsory_;
    QString namedAttributeCodes_ = QStringLiteral(",");
    QStringList startRecords_;
    bool blocked_ = false;
    // Lines written by an earlier round of the requisite passes; a later round does not repeat them.
    QHash<const QStringList*, QSet<QString>> writtenInPassTwo_;
    bool inPassTwo_ = false;
    QStringList termPlanSubjects_;
};

// The line of a subject enrolled in the check, as the requisite passes add it to the records: the
// code padded to 10, the state "Z" and the points 0 in three columns.
QString EnrolledRecordLine(const QString& code);

}  // namespace lumo::engine
