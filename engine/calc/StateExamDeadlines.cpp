/*
 * Works out when a state-exam period starts and ends. The two entry points,
 * StateExamDeadlineFromDate and StateExamDeadlineForYear, choose a first day and a month rule and
 * hand them to PeriodFrom, which calls StateExamDates twice: mode "Z" moves the start out of an
 * interruption, then mode "K" extends the end, counted from that moved start. The extension adds
 * interruption days and the days from ParentalLeaveDays until the deadline stops growing. Failures
 * travel back in Fallible along with a fallback value, so a caller must check the failed flag
 * before relying on the dates.
 */
#include "engine/calc/StateExamDeadlines.h"

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_DirectSql.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/util/_PROC_calendar.h"

#include <algorithm>
#include <set>

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

// This text ends with its own colon and blank because the message is appended directly;
// ShownFailure adds them to the two titles below.
const QString kLeaveReadFailed = u"Nelze zpracovat data o ISP a mateřské dovolené: "_s;
const QString kStudyReadFailed = u"Chyba dotazu na STUDIUM při úpravě data SZ."_s;
const QString kHistoryReadFailed = u"Chyba dotazu na HIST(1) při úpravě data SZ."_s;

bool Before(const QDateTime& a, const QDateTime& b) { return a < b; }

QDateTime DayAfter(const QDateTime& d) { return AddDays(WholeDay(d), 1); }

// Shows the error at once and returns the given date as the fallback, so the caller gets the date
// it started with.
Fallible<QDateTime> ShownFailure(const QString& title, const std::exception& e,
                                 const QDateTime& value)
{
    const QString text = title + u": "_s + ErrorMessageOf(e);
    ShowMessageBox(text);
    return Fallible<QDateTime>::Failure(text, value);
}

StateSpan CurrentState(const StudyRow& s) { return {s.sstav, s.spstav, s.sdstav, s.sdostav}; }

// A period in whole date-times; an open end is no date.
struct Interval {
    QDateTime from, to;
};

// A date on or after the start of the current state is settled from the study row alone; only an
// earlier date needs the history.
Fallible<QDateTime> StartOutOfInterruption(HistorySource& source, const StudyRow& study,
                                           const QDateTime& date)
{
    const int sident = study.sident;
    const bool interrupted = study.sstav == u"P";
    const bool openInterruption = interrupted && IsNoDate(study.sdostav);
    // The last day of an interruption still lies inside it: with an end on 30 June, both 10 May
    // and 30 June move to 1 July.
    if (!Before(date, study.sdstav)) {
        // Inside the current interruption: the day after it ends. One without an end moves
        // nothing, and a date after its end is not inside it.
        if (interrupted && !openInterruption && !Before(study.sdostav, date))
            return {DayAfter(study.sdostav)};
        return {date};
    }

    std::vector<HistRow> history;
    try {
        history = source.history(sident);
    } catch (const std::exception& e) {
        return ShownFailure(kHistoryReadFailed, e, date);
    }
    // The latest interruption begun before the date, and the first change out of it.
    std::optional<QDateTime> start;
    // Each match replaces the one before, so the result is the latest interruption only if the
    // source delivers the rows in date order. The search for the end below relies on the same
    // order.
    for (const HistRow& h : history)
        if (h.htyp == u"S" && h.hpodtyp == u"P" && Before(h.hdatum, date))
            start = h.hdatum;
    if (!start)
        return {date};
    std::optional<QDateTime> end;
    // A change on the very day the interruption began is accepted as its end. Changes from the
    // start of the current state on are left to the study row, handled below.
    for (const HistRow& h : history)
        if (h.htyp == u"S" && h.hpodtyp != u"P" && !Before(h.hdatum, *start)
            && Before(h.hdatum, study.sdstav)) {
            // The date of the change is already the first day outside the interruption, so no day
            // is added here, unlike for study.sdostav, which is the last day inside.
            end = h.hdatum;
            break;
        }
    if (!end) {
        // Not ended before the current state: it ended when that began, or goes on in it.
        if (!interrupted)
            end = study.sdstav;
        else if (!openInterruption)
            end = DayAfter(study.sdostav);
        else
            return {date};
    }
    // The date only ever moves forward; an interruption that was over by then leaves it alone.
    return {Before(date, *end) ? *end : date};
}

// Repeats the count because a longer deadline can take in further interruption days. With a
// deadline of 31 March and 10 such days before it, the next try is 10 April; if 5 more fall into
// those added days, it becomes 15 April, and the loop ends once a pass finds no more.
Fallible<QDateTime> ExtendedByInterruptions(HistorySource& source, const StudyRow& study,
                                            const QDateTime& from, const QDateTime& date)
{
    const int sident = study.sident;
    const ErrorReport report{true, nullptr};
    const StateSpan state = CurrentState(study);
    QDateTime deadline = date;
    for (int step = 0; step < kDeadlineStepLimit; ++step) {
        const Fallible<int> interrupted =
            InterruptionDays(source, &study, u"*"_s, sident, state, state, from, deadline, report);
        if (interrupted.failed)
            return Fallible<QDateTime>::Failure(interrupted.error, date);
        const Fallible<int> leave = ParentalLeaveDays(source, study, from, deadline, report);
        if (leave.failed)
            return Fallible<QDateTime>::Failure(leave.error, date);
        // Added to the original date, not to the current deadline: each pass counts the whole
        // range again, so adding to the deadline would count the earlier days twice.
        const QDateTime next = AddDays(date, interrupted.value + leave.value);
        if (!Before(deadline, next))
            return {OnWorkingDay(deadline)};
        deadline = next;
    }
    const QString text = u"Prodloužení lhůty SZ o přerušení a mateřskou neskončilo ani po "_s
                         + QString::number(kDeadlineStepLimit) + u" krocích, STUDIUM.SIDENT = "_s
                         + QString::number(sident);
    WriteLogLine(LogFileName, text);
    // Falls back to the original date rather than to the last, partly extended one.
    return Fallible<QDateTime>::Failure(text, date);
}

bool PastCutoff(const QDate& today)
{
    // A setting that does not parse in this form gives an invalid date, and the cut-off then never
    // applies. The cut-off day itself is not yet past.
    const QDate cutoff = QDate::fromString(StateExamDeadlineCutoff, u"d.M.yyyy"_s);
    return cutoff.isValid() && today > cutoff;
}

// The period from its start: the start moved out of an interruption, the end Months on (by the
// month rule given) and extended.
template <class MonthsOn>
Fallible<StateExamPeriod> PeriodFrom(HistorySource& rawSource, int sident, const QDateTime& first,
                                     int months, MonthsOn monthsOn)
{
    // This cache spans both StateExamDates calls, so the second can reuse the rows read by the
    // first.
    CachedHistorySource source(rawSource);
    Fallible<StateExamPeriod> out;
    const Fallible<QDateTime> from = StateExamDates(source, sident, u'Z', first, first);
    // Set before the failure check so that a failed result still carries the unmoved start.
    out.value.from = from.value;
    if (from.failed)
        return Fallible<StateExamPeriod>::Failure(from.error, out.value);
    // The months run from the moved start, so an interruption at the beginning does not shorten
    // the period.
    const QDateTime end = WholeDay(monthsOn(from.value.date(), months));
    const Fallible<QDateTime> deadline = StateExamDates(source, sident, u'K', from.value, end);
    // StateExamDates returns the end unadjusted when it fails or finds no study, so the
    // working-day step is repeated here. For a date already adjusted it changes nothing.
    out.value.deadline = OnWorkingDay(deadline.value);
    if (deadline.failed)
        return Fallible<StateExamPeriod>::Failure(deadline.error, out.value);
    return out;
}

}  // namespace

// Works in three stages: clip the range, choose and merge the leave periods, then count their days
// less those of interruption.
Fallible<int> ParentalLeaveDays(HistorySource& source, const StudyRow& study,
                                const QDateTime& fromIn, const QDateTime& toIn,
                                const ErrorReport& report)
{
    QDateTime from = fromIn;
    if (Before(from, study.sdstupr))
        from = study.sdstupr;
    // Together with the enrolment check, this makes the range begin at the latest of the three
    // dates.
    if (Before(from, WholeDay(kParentalLeaveCountedFrom)))
        from = WholeDay(kParentalLeaveCountedFrom);
    QDateTime to = toIn;
    if ((study.sstav == u"A" || study.sstav == u"Z") && !IsNoDate(study.sdstav)
        && Before(study.sdstav, to))
        to = study.sdstav;
    // Nothing is left after clipping, so the result is 0 days and neither the history nor the
    // leave records are read.
    if (Before(to, from))
        return {};

    std::vector<HistRow> history;
    std::vector<ParentalLeaveRecord> records;
    try {
        history = source.history(study.sident);
        records = source.parentalLeave(study.sident);
    } catch (const std::exception& e) {
        const QString text = kLeaveReadFailed + ErrorMessageOf(e);
        report(text);
        return Fallible<int>::Failure(text, 0);
    }

    // The ends of the individual study plans of the kind "R"; an open one has no date.
    std::vector<QDateTime> planEnds;
    for (const HistRow& h : history)
        if (h.htyp == u"I" && h.hpodtyp == u"R") {
            const auto end = DateInText(h.hinfo);
            planEnds.push_back(end ? WholeDay(*end) : NoDate());
        }
    // The current plan comes from the study row and joins the plans found in the history; it too
    // may be open.
    if (study.sisp == u"R")
        planEnds.push_back(study.sdoisp);

    // Per plan the latest maternity leave among the records begun before the plan's end.
    std::set<size_t> chosen;
    for (const QDateTime& planEnd : planEnds) {
        std::optional<size_t> best;
        for (size_t i = 0; i < records.size(); ++i) {
            const ParentalLeaveRecord& r = records[i];
            // An open plan accepts every record that has this date. For a plan with an end the
            // date must lie strictly before it.
            if (IsNoDate(r.rodod) || (!IsNoDate(planEnd) && !Before(r.rodod, planEnd)))
                continue;
            // On equal ends the record met first stays chosen.
            if (!best || Before(records[*best].materdo, r.materdo))
                best = i;
        }
        // Two plans may choose the same record; the set of indexes holds it once.
        if (best)
            chosen.insert(*best);
    }
    std::vector<Interval> leave;
    for (size_t i : chosen) {
        const ParentalLeaveRecord& r = records[i];
        // The range is applied only after the choice: a chosen record outside it is dropped, and
        // no other record takes its place.
        if (IsNoDate(r.materod) || IsNoDate(r.materdo) || Before(to, r.materod)
            || Before(r.materdo, from))
            continue;
        leave.push_back({std::max(r.materod, from), std::min(r.materdo, to)});
    }
    // The merge below compares each period with the last merged one only, which is enough only
    // when they are sorted by start.
    std::sort(leave.begin(), leave.end(),
              [](const Interval& a, const Interval& b) { return Before(a.from, b.from); });
    std::vector<Interval> merged;
    for (const Interval& i : leave) {
        // Periods that overlap or share a boundary become one: 1 to 20 May and 10 to 31 May give 1
        // to 31 May.
        if (!merged.empty() && !Before(merged.back().to, i.from))
            merged.back().to = std::max(merged.back().to, i.to);
        else
            merged.push_back(i);
    }

    Fallible<int> out;
    const StateSpan state = CurrentState(study);
    for (const Interval& i : merged) {
        const Fallible<int> interrupted = InterruptionDays(source, &study, u"*"_s, study.sident,
                                                           state, state, i.from, i.to, report);
        if (interrupted.failed)
            return Fallible<int>::Failure(interrupted.error, out.value);
        // ExtendedByInterruptions adds the interruption days itself, so they are taken out here to
        // avoid counting them twice: 30 days of leave with 12 interrupted add 18. The floor of 0
        // keeps one period from reducing the days of another.
        out.value += std::max(0, WholeDaysBetween(i.from, i.to) - interrupted.value);
    }
    return out;
}

Fallible<QDateTime> StateExamDates(HistorySource& rawSource, int sident, QChar mode,
                                   const QDateTime& from, const QDateTime& date)
{
    // Any other mode returns the date untouched, without reading anything.
    if (mode != u'Z' && mode != u'K')
        return {date};
    // The deadline is moved on step by step: each kind of row is read once.
    CachedHistorySource source(rawSource);
    std::optional<StudyRow> study;
    try {
        study = source.study(sident);
    } catch (const std::exception& e) {
        return ShownFailure(kStudyReadFailed, e, date);
    }
    if (!study)
        return {date};
    // The helpers read the history through study->sident, so it has to hold the requested study.
    study->sident = sident;
    if (mode == u'Z')
        return StartOutOfInterruption(source, *study, date);
    return ExtendedByInterruptions(source, *study, from, date);
}

QDate AddMonthsOrLastDay(const QDate& date, int months)
{
    // QDate keeps the day where the month has it and otherwise takes the month's last day.
    return date.addMonths(months);
}

// Starts from the first of the month so that addMonths cannot shorten the day. For 31 January and
// one month, first is 1 February; that month has fewer than 31 days, so the result is 1 March,
// where AddMonthsOrLastDay gives the last day of February.
QDate AddMonthsOrNextFirst(const QDate& date, int months)
{
    const QDate first = QDate(date.year(), date.month(), 1).addMonths(months);
    if (date.day() <= first.daysInMonth())
        return first.addDays(date.day() - 1);
    return first.addMonths(1);
}

QDateTime OnWorkingDay(const QDateTime& date)
{
    // A missing date is passed through, so the search for a working day never starts from it.
    if (IsNoDate(date))
        return date;
    QDateTime d = date;
    while (IsNonWorkingDay(d.date()))
        d = AddDays(d, 1);
    return d;
}

Fallible<StateExamPeriod> StateExamDeadlineFromDate(HistorySource& source, int sident,
                                                    const QString& kind, int months,
                                                    const QDateTime& date, const QDateTime& from,
                                                    bool listed, const QDate& today)
{
    // This counts as a success, so a caller has to test the dates themselves and not just the
    // failed flag.
    if (InstallationCode == u"11000" && listed && PastCutoff(today))
        return {{NoDate(), NoDate()}};
    if (kind == u"SZ") {
        // Going through the first of the month keeps the step exact for any day: both 15 May and
        // 31 May give 1 June.
        const QDate d = date.date();
        const QDateTime first = WholeDay(QDate(d.year(), d.month(), 1).addMonths(1));
        return PeriodFrom(source, sident, first, months, AddMonthsOrLastDay);
    }
    Fallible<StateExamPeriod> out;
    out.value.from = from;
    // The start is taken as given here, with no "Z" step; it only marks where the counting of
    // interruption and leave days begins.
    const Fallible<QDateTime> deadline = StateExamDates(source, sident, u'K', from, date);
    out.value.deadline = OnWorkingDay(deadline.value);
    if (deadline.failed)
        return Fallible<StateExamPeriod>::Failure(deadline.error, out.value);
    return out;
}

Fallible<StateExamPeriod> StateExamDeadlineForYear(HistorySource& source, int sident,
                                                   const QDateTime& date, int months, bool autumn)
{
    const QDate d = date.date();
    // January to June belong to the academic year begun the calendar year before. So 10 March 2024
    // gives 2023 and a start on 1 July 2024.
    const int year = d.month() <= 6 ? d.year() - 1 : d.year();
    int month = 7;
    // Dates in January to May keep July even with autumn set. 15 June 2024 gives 1 October 2024,
    // and 10 November 2024 gives 1 February 2025 instead of 1 July 2025.
    if (autumn) {
        if (d.month() >= 6 && d.month() <= 8)
            month = 10;
        else if (d.month() >= 9)
            month = 2;
    }
    const QDateTime first = WholeDay(QDate(year + 1, month, 1));
    // The month rule matters only when an interruption has moved the start off the first, since
    // every month has a first day.
    return PeriodFrom(source, sident, first, months, AddMonthsOrNextFirst);
}

}  // namespace lumo::engine
