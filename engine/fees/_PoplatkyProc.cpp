/*
 * Works out on which day a student's free days of study run out and from which day the fee
 * decision applies. The two computations take the same path: read the register periods, get the
 * standard length, sort the days into the four rows of FeePeriods, add the current study, subtract
 * the used days from the allowance and date the result from today. They differ in what the rows
 * mean and in how completed studies count. Day ranges exclude their end day, while the text lines
 * of listA and listB include it. A failed read of the register, the length or the history is
 * logged and ends the computation with false.
 */
#include "engine/fees/_PoplatkyProc.h"

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/util/_PROC_text.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

const QString kItemPlain = QStringLiteral("Výpočet vzniku");
const QString kItemRegister = QStringLiteral("Výpočet vzniku SIMS");

DaySerial DayOf(const QDateTime& value) { return DaySerialOf(value.date()); }
DaySerial DayOf(const QDate& value) { return DaySerialOf(value); }

QDateTime Midnight(const QDate& date) { return QDateTime(date, QTime(0, 0)); }

// The smallest whole number of days not below tenths / 10 years of 365 days.
int CeilDays(int tenths) { return (tenths * 365 + 9) / 10; }

// Lengths are in tenths of a year, so 1 to 10 years pass, both ends included.
bool StandardLengthValid(int tenths) { return tenths >= 10 && tenths <= 100; }

bool Installation22000(const FeeSite& site)
{
    return InStarList(site.installationCode, u"*22000*"_s);
}

// Both computations start with this, so after an early return vznik is NoDate and HasFeeDate() is
// false instead of showing the result of an earlier run.
void ClearOutputs(TStudP& s)
{
    s.coAbs.clear();
    s.typ306.clear();
    s.dni = 0;
    s.delka = 0;
    s.vznik = NoDate();
    s.vznik_delsi = NoDate();
}

// Steps 10 and 11 of both computations: the day from which the decision applies.
void SetValidity(TStudP& s, const QString& sid, FeeErrorLog& log, const FeeSite& site)
{
    // The later of vznik and today plus daysBeforeLimit is taken. With vznik on 1 March and the
    // limit reaching 10 March, platnostod is 10 March. In state 'P' lasting until 30 June it then
    // moves on to 1 July.
    const QDateTime earliest = Midnight(site.today.addDays(site.daysBeforeLimit));
    s.platnostod = s.vznik > earliest ? s.vznik : earliest;
    if (s.stav != u'P')
        return;
    // A missing end of the state does not fail the computation: it is logged and the day found
    // above stands.
    if (IsNoDate(s.stavdo)) {
        log.LogFeeError(
            u"SDOSTAV"_s,
            u"hodnota není vyplněna, pravděpodobně nedošlo k posunu platnosti od po skončení přerušení"_s,
            sid);
        return;
    }
    if (s.stavdo > s.platnostod)
        s.platnostod = AddDays(WholeDay(s.stavdo), 1);
}

void AddProgramme(QString& list, const QString& programme, const QString& separator)
{
    // Whole entries are compared, so "B1" is still added to a list holding "B12". This works only
    // with the separator the list was built with, and the two computations use different ones.
    if (list.split(separator).contains(programme))
        return;
    list += (list.isEmpty() ? QString() : separator) + programme;
}

}  // namespace

bool TStudP::HasFeeDate() const { return !IsNoDate(vznik) && vznik.isValid(); }

// --- day arithmetic ---------------------------------------------------------------------------------

std::vector<DayRange> ExcludeParentalLeave(const DayRange& period,
                                           const std::vector<ParentalLeaveRecord>& leave)
{
    // Cuts the leave out of the period and returns what remains, in date order. From days 100 up
    // to but not including 200, a leave from 120 to 129 leaves 100 to 120 and 130 to 200, the ends
    // excluded. An empty period gives no parts.
    std::vector<DayRange> cuts;
    for (const ParentalLeaveRecord& r : leave) {
        if (IsNoDate(r.rodod) || IsNoDate(r.roddo) || !r.rodod.isValid() || !r.roddo.isValid())
            continue;
        // The last day of a leave belongs to it, hence the added day for the excluded end.
        const DayRange cut{DayOf(r.rodod), DayOf(r.roddo) + 1};
        if (!cut.empty())
            cuts.push_back(cut);
    }
    std::sort(cuts.begin(), cuts.end(),
              [](const DayRange& a, const DayRange& b) { return a.from < b.from; });

    std::vector<DayRange> parts;
    DaySerial at = period.from;
    for (const DayRange& cut : cuts) {
        if (at >= period.to)
            break;
        // The cut lies before the period or inside an earlier, longer cut.
        if (cut.to <= at)
            continue;
        if (cut.from > at)
            parts.push_back({at, std::min(cut.from, period.to)});
        // Leaves may overlap, so the position must not move back when a shorter one follows a
        // longer one.
        at = std::max(at, cut.to);
    }
    if (at < period.to)
        parts.push_back({at, period.to});
    return parts;
}

namespace {

// Both ends belong to the range, unlike in DayRange.
struct LineRange {
    int from = 0;
    int to = 0;
};

std::optional<LineRange> ParseLine(const QString& line)
{
    // The search starts at the second character, so a minus sign in front of the first number is
    // not taken for the separator.
    const qsizetype dash = line.indexOf(u'-', 1);
    if (dash < 0)
        return std::nullopt;
    bool ok1 = false, ok2 = false;
    LineRange r{line.left(dash).trimmed().toInt(&ok1), line.mid(dash + 1).trimmed().toInt(&ok2)};
    if (!ok1 || !ok2)
        return std::nullopt;
    return r;
}

QString LineOf(int from, int to) { return QString::number(from) + u'-' + QString::number(to); }

}  // namespace

// Joins overlapping and adjoining lines in one pass: "100-110" and "111-120" become "100-120". The
// lines must come in order of their first day. After "200-210" a line "100-110" would be
// swallowed, because only its end is compared with the current one. Lines that cannot be read are
// dropped.
void MergeDayIntervals(QStringList& list)
{
    QStringList merged;
    std::optional<LineRange> current;
    for (const QString& line : list) {
        const std::optional<LineRange> r = ParseLine(line);
        if (!r)
            continue;
        if (current && r->from <= current->to + 1) {
            current->to = std::max(current->to, r->to);
            continue;
        }
        if (current)
            merged << LineOf(current->from, current->to);
        current = r;
    }
    if (current)
        merged << LineOf(current->from, current->to);
    list = merged;
}

// Both ends count, so "100-110" is 11 days. Overlapping lines would be counted twice, which is why
// the list is merged first.
int SumDayIntervals(const QStringList& list)
{
    int sum = 0;
    for (const QString& line : list)
        if (const std::optional<LineRange> r = ParseLine(line))
            sum += r->to - r->from + 1;
    return sum;
}

void FeePeriods::add(int row, const DayRange& range)
{
    // Unknown rows and empty ranges are ignored without a message.
    if (row < 1 || row > 4 || range.empty())
        return;
    std::vector<DayRange>& ranges = rows_.at(static_cast<size_t>(row - 1));
    ranges.push_back(range);
    std::sort(ranges.begin(), ranges.end(),
              [](const DayRange& a, const DayRange& b) { return a.from < b.from; });
    // Keeping the row's ranges joined makes total() count a day once, however often it was added
    // to that row. Ranges that merely touch are joined too, since the end is excluded. Rows are
    // not compared with one another.
    std::vector<DayRange> merged;
    for (const DayRange& r : ranges) {
        if (!merged.empty() && r.from <= merged.back().to)
            merged.back().to = std::max(merged.back().to, r.to);
        else
            merged.push_back(r);
    }
    // Only the row is joined; the lists below receive the range as it was given, so their users
    // must merge them before summing.
    ranges = std::move(merged);
    // The lines name the last day itself.
    if (row == 3)
        listA_ << LineOf(range.from, range.to - 1);
    if (row == 4)
        listB_ << LineOf(range.from, range.to - 1);
}

int FeePeriods::total(int row) const
{
    if (row < 1 || row > 4)
        return 0;
    int days = 0;
    for (const DayRange& r : rows_.at(static_cast<size_t>(row - 1)))
        days += r.days();
    return days;
}

void FeeErrorLog::LogFeeError(const QString& item, const QString& error, const QString& sid)
{
    // Kept in memory first, so the error is not lost when writing it fails.
    errors_.push_back({item, error});
    try {
        write(item, error, sid);
    } catch (...) {
        // write() says its own failures; a failure record must never end the computation
    }
}

FeeSite FeeSite::Current()
{
    FeeSite site;
    site.installationCode = InstallationCode;
    site.daysBeforeLimit = DaysBeforeLimit;
    // Taken once per site object, so a computation running over midnight keeps the same day
    // throughout.
    site.today = QDate::currentDate();
    return site;
}

// --- the rules --------------------------------------------------------------------------------------

std::optional<int> StandardLength(FeeSource& source, FeeErrorLog& log, const TStudP& study,
                                  const QString& sid)
{
    // A missing length and a failed query are logged with different texts but both give nullopt.
    // The callers then stop without logging again.
    try {
        const std::optional<int> length =
            source.standardLength(study.fak, study.druh, study.fst, study.obor);
        if (length)
            return length;
        log.LogFeeError(u"maxDelka"_s, u"nenalezena stand. délka studia"_s, sid);
    } catch (const std::exception&) {
        log.LogFeeError(u"maxDelka"_s, u"chyba dotazu na délku studia"_s, sid);
    }
    return std::nullopt;
}

bool NoCompletedMasterStudy(FeeSource& source, const QString& birthNumber)
{
    try {
        return !source.completedMasterStudy(birthNumber);
    } catch (const std::exception&) {
        // A failed query answers as if a completed master study existed, so completed studies go
        // on counting against the student.
        ShowMessageBox(u"Chyba při kontrolním dotazu na absolvování.\nRC="_s + birthNumber);
        return false;
    }
}

bool FollowUpStudy(FeeSource& source, FeeErrorLog& log, const TStudP& study, const QString& sid,
                   const QString& item)
{
    // The question arises only for kind 'N'; other kinds do not run the query.
    if (study.druh != u'N')
        return false;
    try {
        return source.completedBachelorBefore(study.rc, study.dzapis);
    } catch (const std::exception&) {
        log.LogFeeError(item, u"Chyba při testu navazujícího studia"_s, sid);
        // A failed query counts as a follow-up study, which spares the student the rules for
        // completed studies.
        return true;
    }
}

// Adds the days of the current study to rows 3 and 4. It walks the state changes from HIST up to
// the start of the present state, then adds the time from there to today unless the person kind is
// 'P'. Parental leave is cut out of both stretches.
bool CurrentStudyDays(FeePeriods& periods, FeeSource& source, FeeErrorLog& log, const QString& sid,
                      const CurrentStudyStart& start, const FeeSite& site)
{
    if (IsNoDate(start.from) || !start.from.isValid()) {
        log.LogFeeError(u"datumOd"_s, u"není vyplněno datum odkdy se berou data z HIST"_s, sid);
        return false;
    }
    if (IsNoDate(start.stateStart) || !start.stateStart.isValid()) {
        log.LogFeeError(u"SDSTAV"_s, u"není vyplněno datum začátku studijního stavu"_s, sid);
        return false;
    }
    QString state = start.state;
    QDateTime from = start.from;
    const QDateTime floor = Midnight(QDate(1999, 1, 1));
    // Days before 1 January 1999 do not count, except at installation 22000.
    if (from < floor && !Installation22000(site))
        from = floor;

    std::vector<HistRow> changes;
    std::vector<ParentalLeaveRecord> leave;
    bool ok = true;
    const int sident = sid.toInt(&ok);
    try {
        // Thrown to reach the handler below, so an unreadable study id is logged like a failed
        // query.
        if (!ok)
            throw std::runtime_error("not a study id");
        for (HistRow& h : source.history().history(sident))
            if (h.htyp == u"S" && h.hdatum > from)
                changes.push_back(std::move(h));
    } catch (const std::exception&) {
        log.LogFeeError(u"dataZHist"_s, u"chyba při dotazu do tabulky HIST"_s, sid);
        return false;
    }
    try {
        leave = source.history().parentalLeave(sident);
    } catch (const std::exception& e) {
        ShowMessageBox(u"Chyba dotazu na rodicovskou: "_s + ErrorTextOf(e));
        log.LogFeeError(u"rodicovska"_s, u"chyba dotazu na rodičovskou dovolenou"_s, sid);
        return false;
    }
    // Nothing would be added below either, as both closing steps are skipped for 'P'.
    if (changes.empty() && state == u"P" && start.personKind == u'P')
        return true;

    const auto add = [&](DaySerial a, DaySerial b) {
        for (const DayRange& part : ExcludeParentalLeave({a, b}, leave)) {
            periods.add(3, part);
            periods.add(4, part);
        }
    };
    // The rows are taken as the source delivers them and are not sorted here, so they must come in
    // date order.
    for (const HistRow& h : changes) {
        const QString next = h.hpodtyp.trimmed();
        // The day of the change counts for the ending stretch unless an interruption 'P' begins on
        // it. When it counts, the next stretch starts on the same day; the joined rows and merged
        // lists still count it once.
        if (state != u"P" && state != u"R")
            add(DayOf(from), DayOf(h.hdatum) + (next != u"P" ? 1 : 0));
        from = h.hdatum;
        state = next == u"P" ? u"P"_s : u"S"_s;
    }
    if (state != u"P")
        add(DayOf(from), DayOf(start.stateStart));
    // Today counts as used, hence the added day.
    if (start.personKind != u'P')
        add(DayOf(start.stateStart), DayOf(site.today) + 1);
    return true;
}

// Row 1 collects studies ended without completion and row 2 those of them ended after 30 June
// 2001. Row 4 takes studies without an end date and the current study. Row 3 takes the same as row
// 4 and the completed studies that count. The allowance is then measured against different sums of
// these rows, and the smallest remainder decides.
bool ComputeFeeStart(TStudP& s, const QString& sid, FeeSource& source, FeeErrorLog& log,
                     const FeeSite& site)
{
    ClearOutputs(s);
    if (s.sid.isEmpty()) {
        log.LogFeeError(kItemPlain, u"funkce neobdržela očekávaný parametr ID studia"_s, sid);
        return false;
    }
    std::vector<RegisterPeriod> register_;
    try {
        register_ = source.registerPeriods(s, false);
    } catch (const std::exception&) {
        log.LogFeeError(kItemPlain, u"Chyba 1. dotazu SQL do tabulky POPSIMS"_s, sid);
        return false;
    }
    const std::optional<int> length = StandardLength(source, log, s, sid);
    if (!length)
        return false;
    s.sds = QString::number(*length);
    const int d = *length;  // tenths of a year
    if (!StandardLengthValid(d)) {
        log.LogFeeError(kItemPlain, u"neplatná délka studia"_s, sid);
        return false;
    }
    int m = d;

    s.AbsJenBc = NoCompletedMasterStudy(source, s.rc);
    FeePeriods periods;
    QDateTime openStart;
    QString openState;
    const QDate floor(1999, 1, 1);
    const QDate june2001(2001, 6, 30);
    for (const RegisterPeriod& r : register_) {
        // A period without an end is the running one. It adds no days here but gives the start and
        // state for CurrentStudyDays; with several, the last one wins.
        if (IsNoDate(r.dukoveta)) {
            openStart = r.dzahveta;
            openState = r.preruseni;
            continue;
        }
        const bool completed = r.poUkonstud == u"1";
        if (r.preruseni == u"S") {
            QDateTime start = r.dzahveta;
            if (!completed && start.date() < floor)
                start = Midnight(floor);
            // The end day counts only if the study itself ended on it: 1 to 10 March is then 10
            // days, otherwise 9.
            const bool endIncluded =
                !IsNoDate(r.poDukonstud) && DayOf(r.poDukonstud) == DayOf(r.dukoveta);
            const DayRange range{DayOf(start), DayOf(r.dukoveta) + (endIncluded ? 1 : 0)};
            if (!completed) {
                if (!IsNoDate(r.poDukonstud)) {
                    periods.add(1, range);
                    if (r.poDukonstud.date() > june2001)
                        periods.add(2, range);
                } else {
                    if (r.poStdobstud)
                        m = std::max(m, *r.poStdobstud);
                    periods.add(3, range);
                    periods.add(4, range);
                }
            } else if (!(s.AbsJenBc && s.druh == u'N')) {
                periods.add(3, range);
            }
        }
        // For kind 'N' without a completed master study, completed studies neither use days nor
        // set abs. The test stands outside the one for 'S', so a period in another state can mark
        // the study as completed too.
        if (completed && !(s.AbsJenBc && s.druh == u'N')) {
            s.abs = true;
            AddProgramme(s.coAbs, r.poStupr, u","_s);
            if (r.poStdobstud)
                m = std::max(m, *r.poStdobstud);
        }
    }

    CurrentStudyStart start;
    start.from = IsNoDate(openStart) || !openStart.isValid() ? s.dzapis : openStart;
    start.state = openState.isEmpty() ? u"S"_s : openState;
    start.personKind = s.vyrozumen;
    start.stateStart = s.stavod;
    if (!CurrentStudyDays(periods, source, log, sid, start, site))
        return false;

    // One year is allowed beyond the standard length: d = 30 gives CeilDays(40) = 1460 days. With
    // 500 days in row 1, 300 in row 2 and 400 in row 4, rest1 is 560 and rest2 is 760, so g is
    // 560, typ306 "A" and dni 900.
    const int bigD = CeilDays(d + 10);
    const int rest1 = bigD - (periods.total(1) + periods.total(4));
    const int rest2 = bigD - (periods.total(2) + periods.total(4));
    int g = rest2;
    s.typ306 = u"N"_s;
    s.dni = periods.total(2) + periods.total(4);
    if (rest1 < rest2) {
        g = rest1;
        s.typ306 = u"A"_s;
        s.dni = periods.total(1) + periods.total(4);
    }
    s.typ = u"SDE"_s;
    s.delka = d;

    // m starts at d, which has passed this test, and can only have grown, so it fails here only
    // above 100.
    if (!StandardLengthValid(m)) {
        log.LogFeeError(kItemPlain, u"nenalezena st. délka studia pro další studium"_s, sid);
        s.vznik = NoDate();
        return false;
    }
    int l = 0;
    // A completed study takes away the extra year. Continuing the example, k = 1095 - 400 = 695 is
    // not below g = 560, so the type stays "SDE". With m = 40 and 1200 days in row 3, l = 1460 -
    // 1200 = 260 is below 560: the type becomes "SDA", dni 1200 and delka 40.
    if (s.abs) {
        const int k = CeilDays(d) - periods.total(4);
        if (g > k) {
            s.typ = u"SDEABS"_s;
            s.typ306 = u"N"_s;
            g = k;
            s.dni = periods.total(4);
        }
        // Another study: the standard length of the completed studies decides.
        if (s.typ != u"SDEABS") {
            l = CeilDays(m) - periods.total(3);
            if (g > l) {
                s.typ = u"SDA"_s;
                s.typ306 = u"N"_s;
                s.dni = periods.total(3);
                s.delka = m;
            }
        }
    }

    // g is left unchanged for "SDA", because vznik_delsi below still needs it. In the example
    // vznik is today plus 261 days and vznik_delsi today plus 561. Today is already among the used
    // days, hence the added day; a negative remainder gives a date in the past.
    const int days = s.typ == u"SDA" ? l : g;
    s.vznik = Midnight(site.today.addDays(days + 1));
    if (s.typ == u"SDA")
        s.vznik_delsi = Midnight(site.today.addDays(g + 1));
    SetValidity(s, sid, log, site);
    return true;
}

// Here row 3 holds the uncompleted studies and the current one. Row 4 holds the completed studies,
// the uncompleted ones with an empty poUkonstud, and the current one. The days are summed from the
// merged text lines of the two rows, not from total().
bool ComputeFeeStartSims(TStudP& s, const QString& sid, FeeSource& source, FeeErrorLog& log,
                         const FeeSite& site)
{
    ClearOutputs(s);
    s.abs = false;
    s.AbsJenBc = false;
    s.navaz = false;
    if (s.sid.isEmpty()) {
        log.LogFeeError(kItemRegister, u"funkce neobdržela očekávaný parametr ID studia"_s, sid);
        return false;
    }
    std::vector<RegisterPeriod> register_;
    try {
        register_ = source.registerPeriods(s, true);
    } catch (const std::exception&) {
        log.LogFeeError(kItemRegister, u"Chyba 1. dotazu SQL do tabulky POPSIMS"_s, sid);
        return false;
    }
    const std::optional<int> length = StandardLength(source, log, s, sid);
    if (!length)
        return false;
    s.sds = QString::number(*length);
    const int d = *length;
    if (!StandardLengthValid(d)) {
        log.LogFeeError(kItemRegister, u"neplatná délka studia"_s, sid);
        return false;
    }
    int m = d;

    FeePeriods periods;
    QDateTime openStart = s.dzapis;
    QString openState = u"S"_s;
    for (const RegisterPeriod& r : register_) {
        if (IsNoDate(r.dukoveta)) {
            openStart = r.dzahveta;
            openState = r.preruseni;
            continue;
        }
        if (r.preruseni != u"S")
            continue;
        const int spanned = DayOf(r.dukoveta) - DayOf(r.dzahveta);
        // The end day is added only to periods spanning more than one day, so a period from 1 to 2
        // March stays one day long.
        const bool endIncluded =
            !IsNoDate(r.poDukonstud) && DayOf(r.poDukonstud) == DayOf(r.dukoveta) && spanned > 1;
        const DayRange range{DayOf(r.dzahveta), DayOf(r.dukoveta) + (endIncluded ? 1 : 0)};
        if (r.poUkonstud != u"1") {
            periods.add(3, range);
            if (r.poUkonstud.isEmpty())
                periods.add(4, range);
        } else if (r.poTypstupr != u"D") {
            s.abs = true;
            periods.add(4, range);
            if (r.poStdobstud)
                m = std::max(m, *r.poStdobstud);
            AddProgramme(s.coAbs, r.poStupr, u", "_s);
        }
    }

    CurrentStudyStart start;
    start.from = openStart;
    start.state = openState;
    start.personKind = s.vyrozumen;
    start.stateStart = s.stavod;
    if (!CurrentStudyDays(periods, source, log, sid, start, site))
        return false;

    QStringList listA = periods.listA();
    QStringList listB = periods.listB();
    // This sorts as text, which agrees with the order of days as long as the day numbers have
    // equally many digits. MergeDayIntervals relies on that order.
    listA.sort();
    listB.sort();
    MergeDayIntervals(listA);
    MergeDayIntervals(listB);
    const int t = SumDayIntervals(listA);
    const int u = SumDayIntervals(listB);

    s.typ = u"SDE"_s;
    // Two years beyond the standard length, for d = 30 at least 1825 days, change only the type;
    // the allowance below stays at one extra year.
    if (site.installationCode == u"22000" && t >= CeilDays(d + 20))
        s.typ = u"SDE2"_s;
    s.dni = t;
    s.delka = d;
    int g = CeilDays(d + 10) - t;

    if (s.abs) {
        // A follow-up study, no completed master study or kind 'D' keeps the completed studies
        // from shortening the allowance. Otherwise, with d = 30, t = 400, m = 40 and u = 1300, g
        // goes from 1060 to k = 695 and then to l = 160, which ends as "SDA" with vznik at today
        // plus 161 days.
        s.navaz = FollowUpStudy(source, log, s, sid, kItemRegister);
        s.AbsJenBc = NoCompletedMasterStudy(source, s.rc);
        if (!(s.navaz || s.AbsJenBc) && s.druh != u'D') {
            const int k = CeilDays(d) - t;
            if (g > k) {
                s.typ = u"SDEABS"_s;
                g = k;
            }
            if (!StandardLengthValid(m)) {
                log.LogFeeError(kItemRegister, u"nenalezena st. délka studia pro další studium"_s,
                                sid);
                // vznik has not been set yet, so it is still NoDate from ClearOutputs.
                return false;
            }
            const int l = CeilDays(m) - u;
            if (g > l && !(site.installationCode == u"41000" && s.AbsJenBc && s.druh == u'N')) {
                s.typ = u"SDA"_s;
                s.dni = u;
                s.delka = m;
                g = l;
            }
        }
    }

    s.vznik = Midnight(site.today.addDays(g + 1));
    // Has to follow vznik, from which the first day of validity is derived.
    SetValidity(s, sid, log, site);
    return true;
}

}  // namespace lumo::engine
