#pragma once
// The study check: one study against the check definitions of its plan (with the sub-plans that are
// checked with it) for one check term, written as a bilingual report of the whole check and
// summed up in one result. The fulfilment checks of the requests N, O and P call it for a year,
// semester or completion term; the writers of the state-exam conditions call it with the term
// "S~!@#" to learn which state-exam parts the student may take and when their checks were met.
//
//     StudyCheckRequest r;            // the study, its plan, the term, the years, the cut-off ...
//     const StudyCheckOutcome out = RunStudyCheck(session, r, {&czech, &english});
//     if (out.failure) { out.failure->report({&czech, &english}); state = 'E'; }
//     else use out.result (and, in the mode "S~!@#", out.stateExamSubjects and out.messages)
//
// A check that could not be carried out is never a result: a failed read (of the maximum study
// length, the fulfilled exams, the plans, the definitions, a kind or a follow-up check) ends the
// check with a failure, and the report lines written up to then stay in the lists.

#include "engine/checks/CheckFailure.h"
#include "engine/checks/StateExamLists.h"
#include "engine/core/CheckResult.h"

#include <QChar>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ora {
class TOraSession;
}

namespace lumo::engine {

// What one study check is asked.
struct StudyCheckRequest {
    int studyId = 0;        // SIDENT
    QString planCode;       // the study's plan (PLANY.KOD); empty when it has none
    QString term;           // a KTERMIN code ("3", "3Z", "ABS", "SZ...") or "S~!@#"
    QString faculty;        // SFAK
    QString diplomaField;   // SDIPLOBOR
    QString admissionYear;  // SROKP
    QString financing;      // SFINANCE
    bool creditStudy = false;
    bool inTransaction = false;  // the caller has a transaction open
    QChar studyKind;             // first letter of SDRUH
    QChar studyState;            // first letter of SSTAV
    QChar repeatRestricted;      // RepeatEnrolmentRestricted of the study's programme
    int studyYear = 0;           // SROC
    int academicYear = 0;        // first calendar year of the academic year of the check
    QDateTime cutOff;            // only exams fulfilled up to it count; none or day 0: no cut-off
    QDateTime now;               // the moment the maximum study length is judged at; none: now
};

struct StudyCheckOutcome {
    CheckResult result = CheckResult::NotEvaluated;
    // The check could not be carried out: the caller ends the request with "E" and writes the
    // failure into both reports. The result is then meaningless.
    std::optional<CheckFailure> failure;
    // Mode "S~!@#" only: the state-exam subjects the student may take (the code cut to ten
    // characters, the check term, and the date on which the term's check was met), and the texts
    // of why not all parts may be taken.
    QList<StateExamSubject> stateExamSubjects;
    QStringList messages;

    // The codes and the dates ("dd.mm.yyyy", empty when the term's check gave no date) of the
    // state-exam subjects, one entry per subject.
    QStringList stateExamCodes() const;
    QStringList stateExamDates() const;
};

StudyCheckOutcome RunStudyCheck(ora::TOraSession& session, const StudyCheckRequest& request,
                                const ReportPair& report);

// --- parts of the check, for the callers and the tests ------------------------------------------

// The faculty-11210 relief of the measure OD 2/2024: a study that is neither completed nor ended,
// admitted before 2024 (compared as text), not financed "11", of the kind B, M or N.
bool StudyCheckRelief(const StudyCheckRequest& request);

// A date as the reports write it: "dd.mm.yyyy", with " hh:mm:ss" when it has a time of day.
QString ReportDateTime(const QDateTime& value);
// The end of the maximum study length as the header shows it: "neuveden" / "not yet available"
// without a date (none, day 0 or after 1 January 9999).
QString MaxLengthText(const QDateTime& end, bool english);

// The block of one plan in the report: the header line "2023/2024 Plán: KOD Name" between lines of
// "=" as long as it, the leading "X" notes under a second "=" line, the result lines of its check
// sets, then the "Y" notes that follow between empty lines.
QStringList PlanBlockLines(const QString& header, const QStringList& notes,
                           const QStringList& results);

// The doctoral yearly assessment (ZTYP "H" of the academic year, up to the cut-off): its grade, the
// grade "C", or none, each as one line and an empty line. It changes no result. A failed read is a
// failure.
std::optional<CheckFailure> CheckYearlyAssessment(ora::TOraSession& session, int studyId,
                                                  int academicYear, const QDateTime& cutOff,
                                                  const QString& czechSuffix,
                                                  const QString& englishSuffix,
                                                  const ReportPair& report);

}  // namespace lumo::engine
