#pragma once
// Request type B: the grade average by which the study's faculty awards its merit scholarship for
// the past academic year, computed by the faculty's own rules and reported in both languages.
//
// The decisive academic year is the one before the calendar year of the faculty's decisive day
// (pmPSrozhodny): a decisive day in 2024 computes and names the year 2023. Its first day is the
// start of that year's winter semester in the faculty's calendar, its last the end of the summer
// semester.
//
// The average is a whole number, the average × 100, lower is better. A result that is no average
// (an error code, -1, or 0 when nothing was averaged, which would read as the best average there
// is) ends the request "E" with a line saying why. The notes the computation makes for the study
// office (a repeated year, an individual study plan, ...) go into the report tails.

#include "worker/dispatch/_CheckRequest.h"
#include "worker/dispatch/_Dispatch.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace ora {
class TOraSession;
}

namespace lumo {

// The academic year whose average decides: the calendar year of the decisive day minus 1.
int ScholarshipAcademicYear(const QDateTime& decision);

// The report lines of type B, Czech and English.
struct ScholarshipLines {
    QString czech;
    QString english;
};
// The faculty's settings do not say how to compute (no rule, no kinds, no decisive day, or a
// calendar date that could not be read).
ScholarshipLines ScholarshipSettingsMissing();
// The computation gave an error code (its bits added up) or failed with a reason.
ScholarshipLines ScholarshipErrorLines(int errorCode);
ScholarshipLines ScholarshipFailureLines(const QString& reason);
// The average of the year, and a year without an average.
ScholarshipLines ScholarshipAverageLines(int year, int hundredths);
ScholarshipLines ScholarshipNoAverageLines(int year);
// The notes of the computation ("...#...#"), one line each, empty pieces left out.
QStringList ScholarshipNoteLines(const QString& notes);

// CheckScholarshipAverage: "K" with the average of the decisive year in the reports, "E" when the
// settings are missing or the average could not be formed. The outcome's average is the
// computation's result (-1 when it did not run).
RoutineOutcome CheckScholarshipAverage(ora::TOraSession& session, const CheckRequest& r,
                                       DispatchContext& ctx);

}  // namespace lumo
