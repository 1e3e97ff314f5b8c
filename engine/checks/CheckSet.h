#pragma once
// A check set: everything one plan asks for at one check term. EvaluateCheckSet loads and expands
// the plan's definitions, keeps the lines whose codes exist, hands each line to the routine of its
// kind through one table, combines their results and writes the check set's block of report lines.
//
// How a kind plugs in: a routine takes the line and the check set (KindCall) and returns its result,
// the date on which it was met and, when a read failed, a failure (KindOutcome); it is registered
// under its letter with the rules the check sets apply to that letter:
//
//     KindTable kinds;
//     kinds.add(u'A', [&](KindCall& call) { return CheckYearPointsKind(session, call); });
//
// add(letter, routine) takes the standard rules of the letter (StandardKindRules); a letter that has
// no entry is reported as unknown. The follow-up checks of the student's own plan plug in the same
// way through CheckSetFollowUps.

#include "engine/checks/CheckDefLine.h"
#include "engine/checks/CheckDefinitions.h"
#include "engine/checks/CheckFailure.h"
#include "engine/checks/StateExamLists.h"
#include "engine/core/CheckResult.h"
#include "engine/core/DaySerial.h"

#include "foundation/routines/_Validate.h"

#include <QChar>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ora {
class TOraSession;
}

namespace lumo::engine {

// What the check set is asked about (the driver's values).
struct CheckSetInput {
    int studyId = 0;
    QChar studyKind;         // first letter of SDRUH
    QChar repeatRestricted;  // RepeatEnrolmentRestricted of the study's programme
    QString ownPlan;         // the student's own plan
    QString plan;            // the plan being evaluated
    QString oborSims;        // OBORSIMS under which the driver found the plan
    QString term;
    QString faculty;       // the study's faculty
    QString diplomaField;  // SDIPLOBOR
    QString failedPlans;   // codes of the failed plans, each followed by "~"
    QString czechSuffix;   // " ke dni " + the cut-off, or empty
    QString englishSuffix;
    int studyYear = 0;
    int academicYear = 0;
    bool relief = false;  // the faculty-11210 relief
    bool creditStudy = false;
    bool reportMissing = true;  // see ReportMissingFlag
    bool allowsInterchanges = true;
    QDateTime cutOff;                       // zero: no cut-off
    const QStringList* planList = nullptr;  // the driver's plans

    bool isOwnPlan() const { return plan == ownPlan; }
};

// The lists of the driver that the check set reads and writes.
struct CheckSetLists {
    const QStringList& fulfilled;  // the student's fulfilled exam records
    QStringList& work;             // a copy of them, with the group results appended
    const QStringList& compulsory;
    const QStringList& elective;
    const QStringList& compulsoryWithoutInterchangeable;
    QList<StateExamSubject>& stateExamSubjects;
    QStringList& czechResult;  // the check set's block
    QStringList& englishResult;
    QStringList& czechNotes;  // the "X" and "Y" notes
    QStringList& englishNotes;
};

// The report-missing flag: set unless the term is "SZ" and either the term list holds more than
// this one term or the evaluated plan is the own plan while the driver checks more than one plan.
bool ReportMissingFlag(const QString& term, qsizetype termCount, bool ownPlan, qsizetype planCount);

// The check set as the kinds see it.
struct CheckSetCall {
    const CheckSetInput& input;
    CheckSetLists& lists;
    bool stateExamMode;  // the term begins with "SZ"

    ReportPair result() const { return {&lists.czechResult, &lists.englishResult}; }
    ReportPair notes() const { return {&lists.czechNotes, &lists.englishNotes}; }
};

struct KindCall {
    const CheckDefLine& line;
    QChar letter;
    CheckSetCall& set;
};

struct KindOutcome {
    CheckResult result = CheckResult::NotEvaluated;
    std::optional<DaySerial> date;  // the date on which the check was met, when the kind knows it
    std::optional<CheckFailure> failure;
};

using KindRoutine = std::function<KindOutcome(KindCall&)>;

// What a line of the kind must carry for its routine to run; the message (both reports) when it
// does not.
enum class KindNeeds { Nothing, Code, Year };
// When the kind's date becomes the check set's fulfilment date (when it is later): never; always;
// while the check set's result is "S"; while it is "S" and the kind's date is not day 0.
enum class KindDateRule { Never, Always, WhileFulfilled, WhileFulfilledWithDate };

struct KindEntry {
    KindRoutine routine;
    KindNeeds needs = KindNeeds::Nothing;
    QString missingText;  // written to both reports when the line lacks what the kind needs
    KindDateRule date = KindDateRule::Never;
    bool failedPlansMakeN = false;  // a failed plan makes the check set "N" after this kind
};

// The rules of the kind letters of the check sets: "A" (year points), "B" (credits), "J" (credits
// in a foreign language), "L", "M", "N", "P" (subjects and groups), "R" (a completed year), "V" and
// "W" (large groups), "X" and "Y" (notes). Another letter: no rules.
KindEntry StandardKindRules(QChar letter);

class KindTable {
public:
    // The letter's routine with its standard rules.
    void add(QChar letter, KindRoutine routine);
    void add(QChar letter, KindEntry entry);
    const KindEntry* find(QChar letter) const;

private:
    QHash<char16_t, KindEntry> entries_;
};

// The checks of the student's own plan that are not written as definitions.
class CheckSetFollowUps {
public:
    virtual ~CheckSetFollowUps() = default;
    // Before the result line (own plan; a year term from 1 to 20, or the faculty "11240"): their
    // result is combined into the check set's; from "-" only an "N" changes it.
    virtual KindOutcome beforeResult(CheckSetCall& set) = 0;
    // After the result line (own plan; a year term, also a semester "3Z"), when the list of
    // compulsory subjects is not empty.
    virtual std::optional<CheckFailure> afterResult(CheckSetCall& set, CheckResult result) = 0;
};

// What EvaluateCheckSet reads from the database besides the definitions.
class CheckSetSource : public CheckDefinitionSource {
public:
    // Whether a definition's code exists: a plan group, a state-exam group, a credit row or a
    // subject valid in the year (an empty code does).
    virtual Lookup codeExists(const QString& code, int year) = 0;
    // The term's name in the code list KTERMIN; the term itself when it is no code of the list.
    virtual QString termText(const QString& term, bool english) = 0;
    virtual QString subjectName(const QString& code, int year, bool english) = 0;
    // The text of a result in the code list SPLNIL.
    virtual QString resultText(CheckResult result, bool english) = 0;
};

class PgCheckSetSource : public CheckSetSource {
public:
    explicit PgCheckSetSource(ora::TOraSession& session) : session_(session), definitions_(session)
    {}
    std::optional<bool> isNewModelPlan(const QString& plan) override;
    DefinitionsLoad load(const DefinitionRequest& request, QStringList& definitions) override;
    Lookup codeExists(const QString& code, int year) override;
    QString termText(const QString& term, bool english) override;
    QString subjectName(const QString& code, int year, bool english) override;
    QString resultText(CheckResult result, bool english) override;

private:
    ora::TOraSession& session_;
    PgCheckDefinitionSource definitions_;
};

struct CheckSetOutcome {
    CheckResult result = CheckResult::NotEvaluated;
    std::optional<DaySerial> date;  // the fulfilment date; none: -1
    bool stateExamFailed = false;   // a state-exam part failed (the driver's flag is only set)
    std::optional<CheckFailure> failure;  // the check could not be carried out
};

CheckSetOutcome EvaluateCheckSet(CheckSetSource& source, const KindTable& kinds,
                                 CheckSetFollowUps* followUps, const CheckSetInput& input,
                                 CheckSetLists& lists);

// The fulfilled records reduced to the first line of each run of lines of one subject (kind "P").
QStringList FirstRecordPerSubject(const QStringList& records);

}  // namespace lumo::engine
