#pragma once
// The period in which a student must sit a part of the state final exam: its start moved out of an
// interruption, its end moved on by the days of interruption and of parental leave inside it and
// onto a working day.

#include "engine/history/StudyHistory.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace lumo::engine {

// Days of recorded leave count only from this date on.
inline const QDate kParentalLeaveCountedFrom{2013, 4, 1};

// The days of the student's parental leave inside From to To that are not days of interruption.
// The leave that counts is the latest maternity leave before the end of each individual study plan
// of the kind "R" (the history's plans and the current one); overlapping leave is counted once.
// Only days from the enrolment and from kParentalLeaveCountedFrom on count, and none after a
// completion or an ending. A failed read is reported ("Nelze zpracovat data o ISP a mateřské
// dovolené: " and the message) and fails the result with 0 days.
Fallible<int> ParentalLeaveDays(HistorySource& source, const StudyRow& study, const QDateTime& from,
                                const QDateTime& to, const ErrorReport& report);

// Mode "Z": a start date that falls into an interruption moves to the day after it ends (an
// interruption without an end moves nothing). Mode "K": the deadline Date moved on by the days of
// interruption and parental leave from From up to it, until it stops growing, then onto the next
// working day. A failed read is shown and fails the result with Date as the value; a deadline that
// has not settled after kDeadlineStepLimit steps is logged and fails the result.
Fallible<QDateTime> StateExamDates(HistorySource& source, int sident, QChar mode,
                                   const QDateTime& from, const QDateTime& date);

struct StateExamPeriod {
    QDateTime from;
    QDateTime deadline;
};

// Date + Months on the same day; a day the month does not have gives its last day.
QDate AddMonthsOrLastDay(const QDate& date, int months);
// Date + Months on the same day; a day the month does not have gives the first day of the next month.
QDate AddMonthsOrNextFirst(const QDate& date, int months);
// The day itself, or the first working day after it.
QDateTime OnWorkingDay(const QDateTime& date);

// The period of a state-exam part whose conditions were met on Date. Kind "SZ": it starts on the
// first day of the next month (moved out of an interruption) and ends Months later (extended by
// "K"). Any other kind: it starts on From as given and ends on Date extended by "K". At the
// installation 11000 a period of an undated row (Listed) is no longer computed after the cut-off
// date StateExamDeadlineCutoff: both dates are then no date.
Fallible<StateExamPeriod> StateExamDeadlineFromDate(HistorySource& source, int sident,
                                                    const QString& kind, int months,
                                                    const QDateTime& date, const QDateTime& from,
                                                    bool listed,
                                                    const QDate& today = QDate::currentDate());

// The common period of a study's state exam after Date: from the first day of July (with Autumn of
// October after a date in June to August, of February after one in September to December) of the
// academic year after Date's, for Months (a day the month does not have gives the first day of the
// next month), moved and extended as StateExamDeadlineFromDate does.
Fallible<StateExamPeriod> StateExamDeadlineForYear(HistorySource& source, int sident,
                                                   const QDateTime& date, int months, bool autumn);

}  // namespace lumo::engine
