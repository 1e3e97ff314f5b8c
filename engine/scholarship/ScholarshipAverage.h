#pragma once
// The merit scholarship average: the grade average (× 100, lower is better) of the decisive period,
// the previous year of study, computed by each faculty's own rules, with notes for the faculty's
// staff on why a year may have to be left out or resolved by hand.
//
// The faculty rules live in a fixed 19-character rule text per faculty (ScholarshipRule), in the
// scholarship settings of the faculty's parameter record, and in faculty codes tested directly.

#include "engine/history/StudyHistory.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace ora {
class TOraQuery;
class TOraSession;
}  // namespace ora

namespace lumo {
struct TParamsF;
}

namespace lumo::engine {

// The rule text of the faculty (empty for a faculty without one). Position 1: "N" unweighted, "V"
// weighted by credits; position 11: the decisive period ("1" the first year by semesters, "A" the
// previous academic year, else the previous year of study); position 15: the previous bachelor study
// of a first-year follow-up master's student ("0" not used, "1", "3" used when found, "2" used
// unless its final result begins with "1" or "4").
QString ScholarshipRule(const QString& faculty);

// The kinds the average is formed by: SumKind for the points (1003 when recognised exams count in
// the points, else 1002) and the composed AverageKind of the grade average. Both -1 when not known.
struct ScholarshipKinds {
    int sumKind = -1;
    int averageKind = -1;
};
ScholarshipKinds ScholarshipAverageKinds(const QString& faculty, int recognised, int fourths,
                                         bool withCreditExams);

// The error bits of the average.
enum ScholarshipError : int {
    kBlockListUnreadable = 2,
    kNoBlocks = 4,
    kEmptyBlockList = 8,
    kLanguageUnreadable = 16,
    kNoCreditStudy = 32,
    kBachelorLookupFailed = 64,
    kMissingInput = 128,
};

// The notes of the decisive year RD and the previous year PU: each fact whose setting is 1 adds its
// "nepocitat" note, 2 its "resit individualne" note and sets Individual. StateText: "O" for a
// repeated decisive year, or the academic year in which the previous year was repeated.
struct YearNotes {
    QString notes;
    bool individual = false;
    QString stateText;
};
// The distinct (academic year, year of study) pairs among the study's valid changes of state (HIST
// rows of type "S") of the year of study, optionally before an academic year and of a subtype.
int CountHistYearGroups(const std::vector<HistRow>& history, int yearOfStudy,
                        std::optional<int> academicYearBefore, const QString& subtype = {});
// Fails when the study history cannot be read.
Fallible<YearNotes> ScholarshipYearNotes(HistorySource& source, int sident, int year,
                                         const TParamsF& params, const QDateTime& decision);

// The first day of the year of study (the first change of state into it) and its last (the day
// before the first change into the next year); the defaults where there is none.
struct YearDates {
    QDateTime start;
    QDateTime end;
};
YearDates YearOfStudyDates(const std::vector<HistRow>& history, int year,
                           const QDateTime& defaultStart, const QDateTime& defaultEnd);

// The previous bachelor study of the same person at the faculty (completed, the best result first).
struct PreviousBachelor {
    int sident = -1;                            // -2: the lookup failed
    QString result;                             // SCVYSL
    QString periodText = QStringLiteral("-1");  // SSKR or SROC, as the faculty's period takes it
    bool found = false;
};
PreviousBachelor PredchoziBc(ora::TOraQuery& query, const QString& personId,
                             const QString& programme, const QString& faculty, int year,
                             bool reportErrors);

// The credits of the study's exams of a year of study (and semester) under the condition: Mode "M"
// the percentage not gained (rounded, a half to the even neighbour), any other mode the credits not
// gained. Fails when a read fails (said by RunQuery).
Fallible<int> ScholarshipCredits(ora::TOraQuery& query, int sident, int year,
                                 const QString& semester, const QString& condition,
                                 const QString& mode);

// The study and what its average is computed under.
struct ScholarshipInput {
    int sident = 0;
    QString faculty;       // SFAK
    QString credit;        // SKREDITNI: "A" a credit study
    QString kind;          // SDRUH
    QString plan;          // SPLAN
    QString programme;     // SSTUPR
    QString personId;      // SOIDENT
    QString academicYear;  // SSKR
    QString yearOfStudy;   // SROC
    QString rule;          // ScholarshipRule of the faculty
    int sumKind = -1;
    int averageKind = -1;
    QDateTime yearStart;  // the academic year before the decision's year: its first day
    QDateTime yearEnd;    // and its last
    QDateTime decision;   // pmPSrozhodny
};

struct ScholarshipOutcome {
    // The average × 100, or minus the error code, or -1 for an unknown year of study.
    int result = 0;
    int error = 0;  // the error bits
    // Set when the average cannot be given: an unknown year of study, a history or credit read that
    // failed. The text says why; the caller's request ends "E".
    bool failed = false;
    QString failure;
    bool computed = false;  // the grade average itself was formed
    QString notes;
    bool individual = false;
};

// The scholarship average of the study. The failures of the block and language reads and of the
// bachelor lookup only add their error bits; a failing points read (SumPointsByYear) reaches the
// caller.
ScholarshipOutcome ScholarshipAverage(ora::TOraSession& session, HistorySource& history,
                                      const ScholarshipInput& input, const TParamsF& params);
// The same over the database's history.
ScholarshipOutcome ScholarshipAverage(ora::TOraSession& session, const ScholarshipInput& input,
                                      const TParamsF& params);

}  // namespace lumo::engine
