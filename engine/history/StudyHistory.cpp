/*
 * Works out values from a study's current row and its dated change rows: how many days it was
 * interrupted in a period, which state, year or other value held on a date, and how far
 * interruptions push the KLP deadline. A HistorySource supplies the rows, and the walks over
 * history need them in ascending date order. Dates are turned into whole seconds for the
 * arithmetic, with 0 for no date, and back at the end. Sources throw when a read fails; the
 * functions that call them turn this into a failed Fallible. The deadline loop reads through a
 * cache, since every step needs the same rows again.
 */
#include "engine/history/StudyHistory.h"

#include "engine/core/DaySerial.h"

#include "foundation/messages/_Message.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/util/_PROC_text.h"
#include "platform/db/OraTypes.h"
#include "platform/db/OraValue.h"

#include <algorithm>
#include <limits>

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

// The rules count in whole seconds from the zero date, which is also "no date" (0), as the
// database's calendar does; local time would put a daylight-saving hour into a day's difference.
using Secs = qint64;
constexpr Secs kDay = 86400;
// An open end: later than every date.
constexpr Secs kOpen = std::numeric_limits<Secs>::max();

// Fractions of a second are cut off. Noon on day serial N becomes N * 86400 + 43200.
Secs SecsOf(const QDateTime& v)
{
    if (IsNoDate(v))
        return 0;
    return static_cast<Secs>(DaySerialOf(v.date())) * kDay + v.time().msecsSinceStartOfDay() / 1000;
}

QDateTime DateTimeOfSecs(Secs s)
{
    // Mirrors SecsOf, so that no date survives the way there and back.
    if (s == 0)
        return NoDate();
    Secs day = s / kDay;
    Secs rest = s % kDay;
    // C++ division rounds toward zero, so a time before the zero date leaves a negative rest,
    // which QTime cannot hold. For -1 the day is 0 and the rest -1; the correction gives day -1
    // and rest 86399, which is 23:59:59.
    if (rest < 0) {
        rest += kDay;
        --day;
    }
    return QDateTime(DateOfSerial(static_cast<DaySerial>(day)),
                     QTime::fromMSecsSinceStartOfDay(static_cast<int>(rest * 1000)));
}

// Whole days from A to B, never below 0.
int DaysUpTo(Secs a, Secs b) { return b > a ? static_cast<int>((b - a) / kDay) : 0; }

// An end date where 0 means open.
Secs EndOrOpen(Secs s) { return s == 0 ? kOpen : s; }

// The first letter alone decides, so longer state codes match too; an empty state gives false.
bool BeginsCompletedOrEnded(const QString& state)
{
    return state.startsWith(u'A') || state.startsWith(u'Z');
}

// Surrounding blanks are accepted. Empty text, other characters and a number too large for int
// give nullopt, which callers treat as unknown instead of as 0.
std::optional<int> NumberOf(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

QString FirstCharacter(const QString& text) { return text.left(1); }

// The error text is joined directly to these prefixes, hence the colon and blank at their ends.
const QString kStudyReadFailed = u"Nelze vyhledat data o studiu: "_s;
const QString kHistoryReadFailed = u"Nelze zpracovat data v průběhu studia: "_s;
const QString kYear4Failed = u"Chyba dotazu na rok zápisu do 4. ročníku pro KLP na ZQ: "_s;
const QString kKlpShiftFailed = u"Chyba posunu data pro KLP: "_s;

}  // namespace

// --- dates ---------------------------------------------------------------------------------------

QDateTime NoDate() { return ora::ZeroDateTime(); }

bool IsNoDate(const QDateTime& value) { return ora::IsZeroDateTime(value); }

QDateTime WholeDay(const QDateTime& value)
{
    return IsNoDate(value) ? NoDate() : QDateTime(value.date(), QTime(0, 0));
}

QDateTime WholeDay(const QDate& value)
{
    // An invalid QDate turns into the no-date value here, so callers need to test for one kind of
    // missing date.
    return value.isValid() ? QDateTime(value, QTime(0, 0)) : NoDate();
}

QDateTime AddDays(const QDateTime& value, int days)
{
    // The time of day is kept. No date stays no date, because shifting it would produce what looks
    // like a real date.
    return IsNoDate(value) ? NoDate() : QDateTime(value.date().addDays(days), value.time());
}

int WholeDaysBetween(const QDateTime& from, const QDateTime& to)
{
    // A result of 0 can therefore mean a missing date as well as less than one day between the
    // two.
    if (IsNoDate(from) || IsNoDate(to))
        return 0;
    // Part days are dropped toward zero, and the result is negative when the second date is the
    // earlier one: 36 hours give 1, and -36 hours give -1.
    return static_cast<int>((SecsOf(to) - SecsOf(from)) / kDay);
}

// --- rows and sources ----------------------------------------------------------------------------

std::optional<QDate> DateInText(const QString& text)
{
    const QString t = text.trimmed();
    // The program's own date format is tried first; text such as 5.3.2020, without leading zeros,
    // is the fallback.
    if (const auto serial = ParseDateText(t))
        return DateOfSerial(*serial);
    const QDate d = QDate::fromString(t, u"d.M.yyyy"_s);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// This is a comparison of text, not of numbers: an empty class and "6" pass and "7" does not,
// while "10" passes because its first character sorts before 7.
bool IsValidHistClass(const QString& htrida) { return htrida.isEmpty() || htrida < u"7"_s; }

QChar HistoryClassOf(const QString& htyp)
{
    // The first character decides, in upper case. An empty type is read as a blank and falls to
    // the default class 1, together with every letter not listed.
    switch (htyp.isEmpty() ? u' ' : htyp.at(0).unicode()) {
    case u'A':
    case u'J':
    case u'Z':
        return u'2';
    case u'D':
    case u'M':
    case u'N':
    case u'S':
    case u'U':
        return u'6';
    case u'E':
    case u'R':
        return u'5';
    case u'I':
    case u'K':
    case u'P':
        return u'4';
    default:
        return u'1';
    }
}

// A second row with the same SIDENT replaces the first.
void MemoryHistorySource::addStudy(const StudyRow& row) { studies_[row.sident] = row; }

void MemoryHistorySource::addHistory(int sident, const HistRow& row)
{
    // Rows are stored as given, even those of an invalid class; the filter and the sorting are
    // applied when history() is called.
    history_[sident].push_back(row);
}

void MemoryHistorySource::addParentalLeave(int sident, const ParentalLeaveRecord& record)
{
    leave_[sident].push_back(record);
}

std::optional<StudyRow> MemoryHistorySource::study(int sident)
{
    // Counted before the refusal below, so a failed read adds to the count as well.
    ++reads_;
    if (failStudy_)
        throw ora::EDatabaseError(u"study read refused"_s);
    const auto it = studies_.find(sident);
    return it == studies_.end() ? std::nullopt : std::optional<StudyRow>(it->second);
}

std::vector<HistRow> MemoryHistorySource::history(int sident)
{
    ++reads_;
    if (failHistory_)
        throw ora::EDatabaseError(u"history read refused"_s);
    std::vector<HistRow> out;
    const auto it = history_.find(sident);
    if (it == history_.end())
        return out;
    for (const HistRow& r : it->second)
        if (IsValidHistClass(r.htrida))
            out.push_back(r);
    // HistoryWalk stops at the first row after its date, so ascending order is essential. Rows of
    // the same moment are ordered by HID, and rows equal in both keep the order in which they were
    // added. A row without a date counts as 0 and so comes before the rows dated after the zero
    // date.
    std::stable_sort(out.begin(), out.end(), [](const HistRow& a, const HistRow& b) {
        const Secs da = SecsOf(a.hdatum), db = SecsOf(b.hdatum);
        return da != db ? da < db : a.hid < b.hid;
    });
    return out;
}

std::vector<ParentalLeaveRecord> MemoryHistorySource::parentalLeave(int sident)
{
    ++reads_;
    if (failLeave_)
        throw ora::EDatabaseError(u"parental leave read refused"_s);
    const auto it = leave_.find(sident);
    return it == leave_.end() ? std::vector<ParentalLeaveRecord>{} : it->second;
}

std::optional<StudyRow> CachedHistorySource::study(int sident)
{
    const auto it = studies_.find(sident);
    if (it != studies_.end())
        return it->second;
    // A study that was not found is remembered too and not looked up again. If the source throws,
    // nothing is stored, because the right side is evaluated first, and the next call tries again.
    return studies_[sident] = source_.study(sident);
}

std::vector<HistRow> CachedHistorySource::history(int sident)
{
    const auto it = history_.find(sident);
    if (it != history_.end())
        return it->second;
    return history_[sident] = source_.history(sident);
}

std::vector<ParentalLeaveRecord> CachedHistorySource::parentalLeave(int sident)
{
    const auto it = leave_.find(sident);
    if (it != leave_.end())
        return it->second;
    return leave_[sident] = source_.parentalLeave(sident);
}

void ErrorReport::operator()(const QString& text) const
{
    // The message box takes precedence over the list. With neither set the text is dropped, so the
    // caller must rely on the returned failure.
    if (show)
        ShowMessageBox(text);
    else if (list)
        list->append(text);
}

ErrorReport ErrorReport::ShownOutsideWorker()
{
    ErrorReport r;
    // Application kind K is the worker, where no message box is to be opened.
    r.show = AppKind != u'K';
    return r;
}

// --- interruptions -------------------------------------------------------------------------------

bool InterruptionKindCounts(const QString& stateList, const QString& kind)
{
    // The star accepts every kind, even an empty one; otherwise the kind has to be in the list.
    return stateList == u"*" || InStarListTwin(kind, stateList);
}

namespace {

// A state with its period in seconds. A from of 0 means no known start, and a to of 0 means an
// open end, so ends have to be compared through EndOrOpen.
struct Span {
    QString state, subtype;
    Secs from = 0, to = 0;
};

Span SpanOf(const StateSpan& s) { return {s.state, s.subtype, SecsOf(s.from), SecsOf(s.to)}; }

}  // namespace

// Counts the days of the period on which the study was interrupted by a kind in the list. It first
// cuts the period and the current state down to what matters, then either takes the whole period
// or walks the changes of state. With a null row the study is read from the source and the
// argument current is ignored. After a failed read the count goes on with what is known, so the
// value must be used together with the failed flag.
Fallible<int> InterruptionDaysOfRow(HistorySource& source, const StudyRow* row,
                                    const QString& stateList, int sident, const StateSpan& current,
                                    const QDateTime& fromDate, const QDateTime& toDate,
                                    const ErrorReport& report)
{
    Fallible<int> out;
    // Each failure is reported, but the result keeps the first text, since a later failure may
    // merely follow from it.
    auto fail = [&](const QString& prefix, const std::exception& e) {
        const QString text = prefix + ErrorMessageOf(e);
        report(text);
        out.failed = true;
        if (out.error.isEmpty())
            out.error = text;
    };

    // 1. The current and the next state.
    StudyRow stored;
    Span cur;
    if (row) {
        stored = *row;
        cur = SpanOf(current);
    } else {
        try {
            if (const auto r = source.study(sident))
                stored = *r;
        } catch (const std::exception& e) {
            fail(kStudyReadFailed, e);
        }
        // After a failed read, or for an unknown SIDENT, stored is still a default row, so the
        // current and next states are those of an empty row.
        cur = {stored.sstav, stored.spstav, SecsOf(stored.sdstav), SecsOf(stored.sdostav)};
    }
    Span next{stored.snstav, stored.snpstav, SecsOf(stored.sdnstav), SecsOf(stored.sdonstav)};
    const Secs enrolled = SecsOf(stored.sdstupr);
    Secs from = SecsOf(fromDate);
    Secs to = SecsOf(toDate);
    auto countedP = [&](const Span& s) {
        return s.state == u"P" && InterruptionKindCounts(stateList, s.subtype);
    };

    // 2. Nothing counts before the enrolment. A next state without a start stays without one.
    if (enrolled != 0) {
        // A current state without a start gets the enrolment date here, as 0 is less than any
        // later date.
        cur.from = std::max(cur.from, enrolled);
        if (next.from != 0)
            next.from = std::max(next.from, enrolled);
        from = std::max(from, enrolled);
    }

    // 3. The state that decides the period.
    bool curP = countedP(cur);
    if (BeginsCompletedOrEnded(cur.state)) {
        // Nothing after the completion or end of the study is counted, so the period stops where
        // that state began.
        if (cur.from != 0 && to > cur.from)
            to = cur.from;
    } else {
        if (countedP(next) && next.from != 0) {
            // The current and the next interruption are joined into one, from the earlier start to
            // the later end. With the current one from 1 February to 31 May and the next from 1
            // June without an end, the result is 1 February with an open end. If the current state
            // does not count, the dates of the next one replace it.
            if (!curP || next.from < cur.from)
                cur.from = next.from;
            if (!curP || EndOrOpen(next.to) > EndOrOpen(cur.to))
                cur.to = next.to;
            cur.state = next.state;
            cur.subtype = next.subtype;
            curP = true;
        } else if (curP && !next.state.isEmpty() && next.state != u"N" && next.state != u"X"
                   && next.from != 0) {
            // A planned state of another kind ends the interruption on the day it starts. States N
            // and X are exempt and leave the end as it is.
            cur.to = next.from;
        }
        if (BeginsCompletedOrEnded(next.state) && next.from != 0) {
            if (curP && EndOrOpen(cur.to) > next.from)
                cur.to = next.from;
            // A planned completion or end limits the period in the same way as one already
            // reached.
            if (to > next.from)
                to = next.from;
        }
        // An interruption without an end runs to the end of the period.
        if (curP && cur.from < to && cur.to != 0 && cur.to < to)
            to = cur.to;
    }

    // 4. An empty period, or an interruption over before it began.
    if (to < from || (curP && cur.to != 0 && cur.to < from))
        return out;

    int days = 0;
    // If the current state began at or before the start of the period, it covers the period alone
    // and the history need not be read.
    if (cur.from > from) {
        // 5. The current state began inside the period: the earlier changes tell the rest.
        std::vector<HistRow> changes;
        bool historyRead = true;
        try {
            for (const HistRow& h : source.history(sident)) {
                const Secs at = SecsOf(h.hdatum);
                // Changes before the start of the period are kept on purpose: the last of them
                // tells which state the study was in when the period began. Changes on or after
                // its end cannot affect the count.
                if (h.htyp == u"S" && at >= enrolled && at < to)
                    changes.push_back(h);
            }
        } catch (const std::exception& e) {
            fail(kHistoryReadFailed, e);
            historyRead = false;
        }
        // Without any change the study was in its current state since the period began; without
        // the history nothing is known of that time.
        Span stretch;
        if (changes.empty() && historyRead)
            stretch = {cur.state, cur.subtype, from, 0};
        for (const HistRow& h : changes) {
            const Secs at = SecsOf(h.hdatum);
            // Each change closes the stretch before it. Only the part inside the period is added:
            // for a period from 1 March, an interruption from 20 February to a change on 11 March
            // adds 10 days.
            if (countedP(stretch) && at > from)
                days += DaysUpTo(std::max(stretch.from, from), at);
            // In rows of type S, HPODTYP holds the state and HINFO its subtype.
            stretch = {h.hpodtyp, h.hinfo, at, 0};
        }
        // The stretch still open at the last change ends where the current state begins. It never
        // counts days before the period.
        if (countedP(stretch))
            days += DaysUpTo(std::max(stretch.from, from), cur.from > to ? to + kDay : cur.from);
        // The added day makes the last day count: an interruption from 11 March, with the period
        // cut to its end on 20 March, gives 10 days. If the history holds a row for this same
        // state, its stretch starts at cur.from and added 0 days above, so nothing is counted
        // twice.
        if (curP)
            days += DaysUpTo(std::max(cur.from, from), to + kDay);
    } else if (curP) {
        // 6. Interrupted since before the period: the whole period, without the extra day that the
        // walk above counts.
        days += DaysUpTo(from, to);
    }
    out.value = std::max(days, 0);
    return out;
}

// Counts across a change of state held in the caller's row. The period is split where the new
// state begins: the part before comes from the study as the source has it, the part after from the
// caller's row. Without a row, a previous state or a real difference in state or subtype, there is
// a single count over the whole period.
Fallible<int> InterruptionDays(HistorySource& source, const StudyRow* row, const QString& stateList,
                               int sident, const StateSpan& previous, const StateSpan& current,
                               const QDateTime& from, const QDateTime& to,
                               const ErrorReport& report)
{
    Fallible<int> out;
    QDateTime rest = from;
    if (row && !previous.state.isEmpty() && SecsOf(current.from) < SecsOf(to)
        && (current.state != previous.state || current.subtype != previous.subtype)) {
        // If the new state began before the period, this part ends before it starts and yields 0,
        // and the count below covers the whole period.
        out = InterruptionDaysOfRow(source, nullptr, stateList, sident, {}, from, current.from,
                                    report);
        // The new state's part never reaches back before the period.
        if (SecsOf(current.from) > SecsOf(rest))
            rest = current.from;
    }
    const Fallible<int> tail =
        InterruptionDaysOfRow(source, row, stateList, sident, current, rest, to, report);
    // The values are added even when one part failed; the error of the first part has priority.
    out.value += tail.value;
    if (tail.failed) {
        out.failed = true;
        if (out.error.isEmpty())
            out.error = tail.error;
    }
    return out;
}

Fallible<int> InterruptionDays(HistorySource& source, int sident, const QDateTime& from,
                               const QDateTime& to, const ErrorReport& report)
{
    // Counts interruptions of every kind, by the study as the source has it.
    return InterruptionDaysOfRow(source, nullptr, u"*"_s, sident, {}, from, to, report);
}

// --- values on a date ----------------------------------------------------------------------------

std::vector<std::pair<int, QDateTime>> YearsOfStudy(const StudyRow& study,
                                                    const std::vector<HistRow>& history)
{
    // Keyed by the year of study, so the result is in order of year number, not of date; YearOn
    // and the search for a year's end rely on this.
    std::map<int, Secs> first;
    auto note = [&](const QString& year, const QDateTime& at) {
        const auto y = NumberOf(year);
        if (!y || IsNoDate(at))
            return;
        const Secs s = SecsOf(at);
        const auto it = first.find(*y);
        // A repeated year keeps its earliest date: year 2 entered on 1 October 2020 and again on 1
        // October 2021 is listed with 2020.
        if (it == first.end() || s < it->second)
            first[*y] = s;
    };
    for (const HistRow& h : history)
        if (h.htyp == u"S")
            note(h.hroc, h.hdatum);
    note(study.sroc, study.sdstav);
    // The planned next year is included, so the list can contain dates in the future.
    note(study.snroc, study.sdnstav);
    std::vector<std::pair<int, QDateTime>> out;
    for (const auto& [year, at] : first)
        out.emplace_back(year, DateTimeOfSecs(at));
    return out;
}

namespace {

// The value by the history rows of one kind: it starts as Start, and each row in turn sets it
// until a row that is not the first lies after Date. A change takes effect on its date, as the
// current state does on SDSTAV and as the interruption count has it.
template <class Take>
QString HistoryWalk(const std::vector<HistRow>& history, const QString& htyp,
                    const QString& hpodtyp, const QString& start, Secs date, Take take)
{
    QString value = start;
    bool first = true;
    for (const HistRow& h : history) {
        if (h.htyp != htyp || (!hpodtyp.isEmpty() && h.hpodtyp != hpodtyp))
            continue;
        // The first matching row applies even to an earlier date, as nothing older is known. With
        // rows of 1 March and 1 June, both 1 February and 15 April get the value of 1 March, while
        // 1 June gets that of the second row.
        if (!first && SecsOf(h.hdatum) > date)
            break;
        value = take(h);
        first = false;
    }
    return value;
}

QString YearOn(const StudyRow& study, const std::vector<HistRow>& history, Secs date)
{
    QString value;
    // Years come in ascending order, so the highest one begun by the date wins; before the first
    // of them the value stays empty.
    for (const auto& [year, at] : YearsOfStudy(study, history))
        if (SecsOf(at) <= date)
            value = QString::number(year);
    return value;
}

QString StateOn(const StudyRow& study, const std::vector<HistRow>& history, Secs date)
{
    // From SDSTAV on the current row decides. Before it the history does, with the current state
    // as the answer if there are no S rows.
    if (date >= SecsOf(study.sdstav)) {
        const QString& s = study.sstav;
        // A stay, an interruption or a state of its own kind that has ended by then.
        if ((s == u"P" || s == u"U" || s == u"V") && !IsNoDate(study.sdostav)
            && date > SecsOf(study.sdostav))
            return {};
        return s;
    }
    return HistoryWalk(history, u"S"_s, {}, study.sstav, date,
                       [](const HistRow& h) { return h.hpodtyp; });
}

bool OnOrAfter(Secs date, const QDateTime& since)
{
    // A missing date is 0, which a bare comparison would take as long reached. Here it means not
    // reached, so the caller goes on to the history.
    return !IsNoDate(since) && date >= SecsOf(since);
}

}  // namespace

QString StudyValueOn(const StudyRow& study, const std::vector<HistRow>& history, QChar what,
                     const QDateTime& dateTime)
{
    const Secs date = SecsOf(dateTime);
    const Secs enrolled = SecsOf(study.sdstupr);
    // Before the enrolment there are no values. The year of study is exempt, as YearOn goes by the
    // dates of the years themselves.
    if (what != u'R' && enrolled != 0 && date < enrolled)
        return {};
    auto firstOfInfo = [](const HistRow& h) { return FirstCharacter(h.hinfo); };

    switch (what.unicode()) {
    case u'S':
        return StateOn(study, history, date);
    case u'R':
        return YearOn(study, history, date);
    case u'D': {
        const QString year = YearOn(study, history, date);
        // The student stays in a year if the same year already held twelve months earlier. With
        // year 2 begun on 1 October 2022, 15 November 2023 gives 1, but 15 September 2023 compares
        // with a date before that start and gives 0.
        const QDate earlier = dateTime.date().addMonths(-12);
        const QString yearBefore =
            YearOn(study, history, SecsOf(QDateTime(earlier, dateTime.time())));
        // Without a known year nothing says the student stays in it.
        return !year.isEmpty() && year == yearBefore && StateOn(study, history, date) != u"P"
                   ? u"1"_s
                   : u"0"_s;
    }
    case u'F':
        if (OnOrAfter(date, study.sddruhfst))
            return study.sfst;
        return HistoryWalk(history, u"M"_s, u"F"_s, study.sfst, date, firstOfInfo);
    case u'M':
        // In state V the value comes from SSTAZ instead of SFINANCE.
        if (OnOrAfter(date, study.sdfinance))
            return study.sstav == u"V" ? study.sstaz : study.sfinance;
        return HistoryWalk(history, u"M"_s, u"N"_s, study.sfinance, date, firstOfInfo);
    case u'O':
        if (date >= SecsOf(study.sdadr))
            return study.skrok;
        return HistoryWalk(history, u"Z"_s, u"K"_s, study.skrok, date, firstOfInfo);
    case u'T':
        // SSTAZ holds until SDOSTAV, that moment included, or without limit if there is no such
        // date; afterwards the value is empty.
        if (date >= SecsOf(study.sdstav))
            return IsNoDate(study.sdostav) || date <= SecsOf(study.sdostav) ? study.sstaz
                                                                            : QString();
        // Without a matching row, SSTAZ is used for the earlier date only if the current state
        // began at the enrolment; otherwise it says nothing about that time.
        return HistoryWalk(history, u"S"_s, u"V"_s,
                           SecsOf(study.sdstupr) == SecsOf(study.sdstav) ? study.sstaz : QString(),
                           date, [](const HistRow& h) { return h.hinfo; });
    case u'U':
        if (date >= SecsOf(study.sddruhfst))
            return study.sdruh;
        return HistoryWalk(history, u"N"_s, u"D"_s, study.sdruh, date, firstOfInfo);
    case u'I': {
        if (!study.sisp.isEmpty() && date >= SecsOf(study.sdisp))
            return study.sisp;
        const QDate day = dateTime.date();
        for (const HistRow& h : history) {
            if (h.htyp != u"I")
                continue;
            const auto end = DateInText(h.hinfo);
            if (end && !IsNoDate(h.hdatum) && h.hdatum.date() <= day && day <= *end)
                return h.hpodtyp;
        }
        return {};
    }
    default:
        return {};
    }
}

Fallible<QString> StudyValueAt(HistorySource& source, int sident, QChar what, const QDateTime& date)
{
    // An unknown study gives an empty value and no failure. The history is read for every kind of
    // value, so a failed history read also fails values that the current row alone would give.
    try {
        const auto study = source.study(sident);
        if (!study)
            return {};
        return {StudyValueOn(*study, source.history(sident), what, date)};
    } catch (const std::exception& e) {
        return Fallible<QString>::Failure(kHistoryReadFailed + ErrorMessageOf(e));
    }
}

QString YearOfStudyFeatureOf(const StudyRow& study, const std::vector<HistRow>& history, QChar what,
                             const QString& yearText)
{
    const auto year = NumberOf(yearText);
    if (!year || *year <= 0)
        return {};
    std::vector<const HistRow*> ofYear;
    // Years are compared as numbers, so blanks around the text in HROC do not matter. The pointers
    // collected here refer to the caller's vector.
    for (const HistRow& h : history)
        if (h.htyp == u"S" && NumberOf(h.hroc) == year)
            ofYear.push_back(&h);

    switch (what.unicode()) {
    case u'D': {
        QStringList years;
        for (const HistRow* h : ofYear) {
            if (h->hpodtyp == u"P")
                continue;
            // One change whose state begins with O or R rules the feature out for the whole year,
            // whatever the other rows say.
            if (h->hpodtyp.startsWith(u'O') || h->hpodtyp.startsWith(u'R'))
                return {};
            if (!h->hskr.isEmpty() && !years.contains(h->hskr))
                years.append(h->hskr);
        }
        // The year of study must occur in two different academic years: changes with HSKR 2021 and
        // 2022 give D, two changes in 2022 give nothing.
        return years.size() >= 2 ? u"D"_s : QString();
    }
    case u'I': {
        Secs start = 0, end = 0;
        // The year runs from its first date to the day before the next higher year began. If year
        // 2 starts on 1 October 2021 and year 3 on 1 October 2022, the end is 30 September 2022. A
        // skipped number does no harm, since the first higher year is taken.
        for (const auto& [y, at] : YearsOfStudy(study, history)) {
            if (y == *year)
                start = SecsOf(at);
            else if (y > *year && end == 0)
                end = SecsOf(at) - kDay;
        }
        // These texts are returned as the value, not as a failure, so a caller has to tell them
        // from Is and Ih. The last known year has no higher one after it and therefore gives the
        // second text.
        QString problems;
        if (start == 0)
            problems += u"Chyba: zacatek useku=0*"_s;
        if (end == 0)
            problems += u"Chyba: konec useku=0"_s;
        if (!problems.isEmpty())
            return problems;
        // Two periods overlap if each starts no later than the other ends; a plan without SDOISP
        // has no end. The current plan is tested before the history, so Is wins over Ih.
        if (!study.sisp.isEmpty() && SecsOf(study.sdisp) <= end
            && (IsNoDate(study.sdoisp) || SecsOf(study.sdoisp) >= start))
            return u"Is"_s;
        for (const HistRow& h : history) {
            if (h.htyp != u"I" || h.hinfo.trimmed().isEmpty())
                continue;
            const auto planEnd = DateInText(h.hinfo);
            if (planEnd && SecsOf(h.hdatum) <= end && SecsOf(WholeDay(*planEnd)) >= start)
                return u"Ih"_s;
        }
        return {};
    }
    case u'O': {
        std::optional<int> latest;
        // Takes the highest academic year among the rows in state O; one that is not a number is
        // passed over.
        for (const HistRow* h : ofYear)
            if (h->hpodtyp == u"O")
                if (const auto y = NumberOf(h->hskr); y && (!latest || *y > *latest))
                    latest = y;
        return latest ? QString::number(*latest) : QString();
    }
    case u'R':
        for (const HistRow* h : ofYear)
            if (h->hpodtyp == u"R")
                return u"R"_s;
        return {};
    default:
        return {};
    }
}

Fallible<QString> YearOfStudyFeature(HistorySource& source, int sident, QChar what,
                                     const QString& year)
{
    try {
        const auto study = source.study(sident);
        if (!study)
            return {};
        return {YearOfStudyFeatureOf(*study, source.history(sident), what, year)};
    } catch (const std::exception& e) {
        return Fallible<QString>::Failure(kHistoryReadFailed + ErrorMessageOf(e));
    }
}

// --- the KLP deadline ----------------------------------------------------------------------------

Fallible<QDateTime> KlpMonthAfter(const QDateTime& date)
{
    // The prefix goes into the displayed message, while the returned failure carries the bare
    // text.
    if (IsNoDate(date)) {
        const QString text = u"Neplatné datum"_s;
        ErrorReport::ShownOutsideWorker()(kKlpShiftFailed + text);
        return Fallible<QDateTime>::Failure(text, NoDate());
    }
    const QDate d = date.date();
    // The last days of September map to the end of October: 25 September and 30 September 2022
    // both give 31 October 2022.
    if (d.month() == 9 && d.day() >= 25 && d.day() <= 30)
        return {WholeDay(QDate(d.year(), 10, 31))};
    const QDate firstOfNext = QDate(d.year(), d.month(), 1).addMonths(1);
    // The same day of the next month is used, lowered until it exists there: 31 January 2023 gives
    // 28 February 2023. December leads to January of the next year.
    int day = d.day();
    while (!QDate::isValid(firstOfNext.year(), firstOfNext.month(), day))
        --day;
    return {WholeDay(QDate(firstOfNext.year(), firstOfNext.month(), day))};
}

Fallible<Year4Enrolment> FirstYear4Enrolment(HistorySource& source, int sident)
{
    Fallible<Year4Enrolment> out;
    try {
        const auto study = source.study(sident);
        if (!study)
            return out;
        // The changes of state first, in their order, then the current state: the same row of
        // columns for both (year of study, academic year, date).
        struct Entry {
            QString roc, skr;
            QDateTime date;
        };
        std::vector<Entry> entries;
        for (const HistRow& h : source.history(sident))
            if (h.htyp == u"S")
                entries.push_back({h.hroc, h.hskr, h.hdatum});
        entries.push_back({study->sroc, study->sskr, study->sdstav});
        // The first entry whose year of study begins with 4 is taken, so the current state matters
        // only when no earlier change qualifies. Without any such entry the result keeps its
        // default value and is not a failure.
        for (const Entry& e : entries) {
            if (!e.roc.trimmed().startsWith(u'4'))
                continue;
            bool ok = false;
            const uint year = e.skr.trimmed().toUInt(&ok);
            // An academic year that is not a number, or does not fit into 16 bits, becomes 0,
            // while the date is still returned.
            out.value.year = ok && year <= 0xFFFF ? static_cast<quint16>(year) : 0;
            out.value.date = e.date;
            break;
        }
    } catch (const std::exception& e) {
        const QString text = kYear4Failed + ErrorMessageOf(e);
        ErrorReport::ShownOutsideWorker()(text);
        return Fallible<Year4Enrolment>::Failure(text);
    }
    return out;
}

Fallible<QDateTime> KlpDeadlineExtended(HistorySource& rawSource, int sident, const QString& state,
                                        const QDateTime& deadlineIn, const QDateTime& fromIn,
                                        const QDateTime& stateEnd, const QDateTime& stateStart)
{
    // Each step of the loop asks for the study and its history several times; the cache lets the
    // source read them once and keeps all steps on the same rows.
    CachedHistorySource source(rawSource);
    const ErrorReport report = ErrorReport::ShownOutsideWorker();
    // A failure is written to the log and carries the unchanged deadline that was passed in, not a
    // partly moved one.
    auto failure = [&](const QString& text) {
        WriteLogLine(LogFileName, text);
        return Fallible<QDateTime>::Failure(text, deadlineIn);
    };
    const QString ofStudy = u", STUDIUM.SIDENT = "_s + QString::number(sident);
    const Secs start = SecsOf(stateStart);
    const Secs end = SecsOf(stateEnd);

    Secs deadline = SecsOf(deadlineIn);
    Secs from = SecsOf(fromIn);
    // Every move can bring the deadline into another interruption, so the test is repeated until a
    // step finds nothing more; the limit ends a calculation that does not settle.
    for (int step = 0; step < kDeadlineStepLimit; ++step) {
        const Fallible<int> g = InterruptionDays(source, sident, DateTimeOfSecs(from),
                                                 DateTimeOfSecs(deadline), report);
        if (g.failed)
            return failure(g.error + ofStudy);
        bool again = false;
        if (state == u"P" && deadline >= start && deadline < EndOrOpen(end)) {
            // The deadline lies in the current interruption: it moves to its end, which an open
            // interruption does not have yet.
            if (end == 0)
                return failure(u"Lhůta KLP připadá do přerušení bez data konce"_s + ofStudy);
            deadline = end;
            again = true;
        } else {
            const Fallible<QString> stateOn =
                StudyValueAt(source, sident, u'S', DateTimeOfSecs(deadline));
            if (stateOn.failed)
                return failure(stateOn.error + ofStudy);
            if (stateOn.value != u"P") {
                // Outside an interruption the deadline is final once the counted stretch holds no
                // interrupted days.
                again = g.value > 0;
            } else {
                // Interrupted on the deadline: it moves to the last day of that interruption.
                Secs until = start;
                // The first later change to a state other than P ends the interruption. If the
                // history has none, the start of the current state serves as its end.
                try {
                    for (const HistRow& h : source.history(sident))
                        if (h.htyp == u"S" && SecsOf(h.hdatum) >= deadline && h.hpodtyp != u"P") {
                            until = SecsOf(h.hdatum);
                            break;
                        }
                } catch (const std::exception& e) {
                    return failure(kHistoryReadFailed + ErrorMessageOf(e) + ofStudy);
                }
                if (until == 0)
                    return failure(u"Lhůta KLP připadá do přerušení bez data konce"_s + ofStudy);
                // Takes the day before the change: with a new state from 1 June the deadline
                // becomes 31 May.
                deadline = until - kDay;
                again = true;
            }
        }
        if (g.value > 0) {
            // The next step counts just the days after the deadline reached here, so no
            // interrupted day extends it twice. Suppose the deadline of 20 May falls in an
            // interruption from 11 May to 31 May: 10 days were counted, the deadline moved to 31
            // May, and now it becomes 10 June, with counting resumed from 1 June.
            from = deadline + kDay;
            deadline += static_cast<Secs>(g.value) * kDay;
        }
        if (!again)
            return {DateTimeOfSecs(deadline)};
    }
    return failure(u"Prodloužení lhůty KLP o přerušení neskončilo ani po "_s
                   + QString::number(kDeadlineStepLimit) + u" krocích"_s + ofStudy);
}

}  // namespace lumo::engine
