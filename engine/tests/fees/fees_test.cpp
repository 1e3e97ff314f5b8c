// The day arithmetic of the study fees (parental leave taken out, interval lists, period rows) and
// both computations over studies in memory: the standard-length rule, the count over earlier
// unsuccessful studies, the completed earlier study, the decision date, and the failures.

#include "engine/fees/_PoplatkyProc.h"

#include "tests/support/GlobalsScope.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace lumo;
using namespace lumo::engine;
using namespace Qt::StringLiterals;

namespace {

// The leave cases give days as offsets from this serial, so a period reads as days 1 to 100.
constexpr DaySerial kBase = 45000;

QDateTime Day(DaySerial serial) { return QDateTime(DateOfSerial(serial), QTime(0, 0)); }

// Both days belong to the leave: Leave(10, 19) is ten days long.
ParentalLeaveRecord Leave(DaySerial from, DaySerial to)
{
    ParentalLeaveRecord r;
    r.rodod = Day(kBase + from);
    r.roddo = Day(kBase + to);
    return r;
}

// The ranges are half-open, so a part from 1 to 10 holds nine days.
int DaysOf(const std::vector<DayRange>& parts)
{
    int days = 0;
    for (const DayRange& p : parts)
        days += p.days();
    return days;
}

}  // namespace

TEST(FeeDays, ParentalLeaveIsTakenOutOfThePeriodAsAUnion)
{
    // The field days is what remains of the 100 days once the leave is taken out.
    struct Case {
        const char* name;
        std::vector<ParentalLeaveRecord> leave;
        int days;
    };
    // the period of days 1 to 100, both included
    const DayRange period{kBase + 1, kBase + 101};
    // A leave with no end date excludes nothing, so all 100 days remain.
    ParentalLeaveRecord open = Leave(50, 60);
    open.roddo = NoDate();
    // The maternity dates cover the whole period, but with rodod and roddo unset they take no day
    // away.
    ParentalLeaveRecord maternityOnly;
    maternityOnly.materod = Day(kBase + 1);
    maternityOnly.materdo = Day(kBase + 100);
    // Days shared by two leaves are taken off once. Nested: 10 to 50 is 41 days, 100 - 41 = 59.
    // Overlapping: 10 to 40 is 31 days, leaving 69. Leaves reaching over an edge are cut to the
    // period: from -5 to 9 removes days 1 to 9, leaving 91.
    const Case cases[] = {
        {"two leaves inside", {Leave(10, 19), Leave(85, 95)}, 79},
        {"nested", {Leave(10, 50), Leave(20, 30)}, 59},
        {"touching", {Leave(10, 19), Leave(20, 29)}, 80},
        {"overlapping", {Leave(10, 30), Leave(20, 40)}, 69},
        {"from before the period", {Leave(-5, 9)}, 91},
        {"past its end", {Leave(90, 200)}, 89},
        {"covering it", {Leave(0, 101)}, 0},
        {"its first and last day", {Leave(1, 1), Leave(100, 100)}, 98},
        {"outside", {Leave(200, 300)}, 100},
        {"without an end", {open}, 100},
        {"maternity only", {maternityOnly}, 100},
        {"none", {}, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DaysOf(ExcludeParentalLeave(period, c.leave)), c.days) << c.name;

    // The leaves are given in reverse order and the parts still come out by date. A part ends on
    // the first day of the leave and the next begins on the day after its last: 9 + 65 + 5 = 79
    // days.
    EXPECT_EQ((ExcludeParentalLeave(period, {Leave(85, 95), Leave(10, 19)})),
              (std::vector<DayRange>{
                  {kBase + 1, kBase + 10}, {kBase + 20, kBase + 85}, {kBase + 96, kBase + 101}}));
    // A period with equal ends holds no day and yields no part, rather than an empty one.
    EXPECT_TRUE(ExcludeParentalLeave({kBase + 5, kBase + 5}, {}).empty());
}

TEST(FeeDays, IntervalListsMergeNeighboursAndCountBothEnds)
{
    // In these text intervals both ends are included, unlike DayRange, so 40010 and 40011 are
    // neighbours and merge.
    QStringList touching{u"40000-40010"_s, u"40011-40020"_s};
    MergeDayIntervals(touching);
    EXPECT_EQ(touching, (QStringList{u"40000-40020"_s}));
    // Day 40011 is missing between the two, so they stay apart.
    QStringList apart{u"40000-40010"_s, u"40012-40020"_s};
    MergeDayIntervals(apart);
    EXPECT_EQ(apart, (QStringList{u"40000-40010"_s, u"40012-40020"_s}));
    EXPECT_EQ(SumDayIntervals(apart), 11 + 9);
    // The inner interval is swallowed, the single day 40031 joins the end at 40030, and the entry
    // that is no interval is dropped.
    QStringList nested{u"40000-40030"_s, u"40005-40010"_s, u"40031-40031"_s, u"junk"_s};
    MergeDayIntervals(nested);
    EXPECT_EQ(nested, (QStringList{u"40000-40031"_s}));
    QStringList empty;
    MergeDayIntervals(empty);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(SumDayIntervals(empty), 0);
}

TEST(FeeDays, PeriodRowsCountTheUnionAndRowsThreeAndFourWriteTheirLists)
{
    // Row numbers select separate lists of half-open ranges. Row 1 is given unsorted and
    // overlapping on purpose: 100 to 250 makes 150 days and 50 to 70 makes 20.
    FeePeriods p;
    p.add(1, {100, 200});
    p.add(1, {150, 250});  // overlaps
    p.add(1, {50, 60});    // out of order
    p.add(1, {60, 70});    // touches
    EXPECT_EQ(p.total(1), 150 + 20);
    p.add(3, {100, 110});
    p.add(4, {100, 110});
    p.add(4, {105, 120});
    p.add(4, {130, 130});  // empty: nothing
    EXPECT_EQ(p.total(3), 10);
    EXPECT_EQ(p.total(4), 20);
    // The lists are written with the last day included, so the range from 100 to 110 becomes
    // 100-109.
    EXPECT_EQ(p.listA(), (QStringList{u"100-109"_s}));
    // Row four writes its ranges as they were added, overlap included. The union appears only
    // after merging: 100-119, which is 20 days and equals total(4).
    EXPECT_EQ(p.listB(), (QStringList{u"100-109"_s, u"105-119"_s}));
    QStringList b = p.listB();
    MergeDayIntervals(b);
    EXPECT_EQ(SumDayIntervals(b), p.total(4));
    // A row nothing was added to counts zero.
    EXPECT_EQ(p.total(2), 0);
}

// --- the computations -------------------------------------------------------------------------------

namespace {

// Stands in for the database behind both computations. The defaults describe a student with no
// earlier study and a standard length of 30; a test changes one field to reach one rule. The two
// fail switches throw, which lets a test check that an exception becomes a logged failure and does
// not leave the computation.
class MemoryFeeSource : public FeeSource {
public:
    std::vector<RegisterPeriod> periods;
    // The value 30 gives three years, 1095 days, in the tests below. An empty optional means the
    // length was not found, which differs from a query that failed.
    std::optional<int> length = 30;
    bool master = false;
    bool bachelor = false;
    bool failRegister = false;
    bool failLength = false;
    MemoryHistorySource hist;

    // The student and the flag are ignored, so both computations receive the same rows.
    std::vector<RegisterPeriod> registerPeriods(const TStudP&, bool) override
    {
        if (failRegister)
            throw std::runtime_error("register refused");
        return periods;
    }
    std::optional<int> standardLength(const QString&, QChar, QChar, const QString&) override
    {
        if (failLength)
            throw std::runtime_error("length refused");
        return length;
    }
    bool completedMasterStudy(const QString&) override { return master; }
    bool completedBachelorBefore(const QString&, const QDateTime&) override { return bachelor; }
    // A reference is handed out, so rows a test adds to hist between two computations are seen by
    // the second one.
    HistorySource& history() override { return hist; }
};

// Only the writing step is replaced. The tests read errors() of the base class for item and text,
// and written for what would have reached the table, study id included.
class ListFeeErrorLog : public FeeErrorLog {
public:
    QStringList written;

protected:
    void write(const QString& item, const QString& error, const QString& sid) override
    {
        written << sid + u" "_s + item + u": "_s + error;
    }
};

// All dates in these tests are counted from this day, so expected results can be given as a number
// of days.
const QDate kToday(2025, 3, 1);

FeeSite Site(const QString& installation = u"11000"_s)
{
    FeeSite s;
    s.installationCode = installation;
    s.daysBeforeLimit = 97;
    s.today = kToday;
    return s;
}

QDateTime Ago(int days) { return QDateTime(kToday.addDays(-days), QTime(0, 0)); }
QDateTime In(int days) { return QDateTime(kToday.addDays(days), QTime(0, 0)); }

// A studying student enrolled Days days before today, running until today inclusive.
TStudP Study(int runningDays)
{
    TStudP s;
    s.sid = u"42"_s;
    s.rc = u"9001011234"_s;
    s.fak = u"11210"_s;
    s.stav = u'S';
    s.vyrozumen = u'S';
    s.druh = u'B';
    s.fst = u'P';
    // Enrolment day and today both count, hence the minus one: Study(400) enrols 399 days ago and
    // gives dni = 400.
    s.dzapis = Ago(runningDays - 1);
    // The state S begins at enrolment, so the whole run is one studying stretch; tests with an
    // interruption must move stavod.
    s.stavod = s.dzapis;
    return s;
}

// The tests pass "2" as ended for a study closed without success and "1" for a completed one. The
// register end and the end of study are set to the same day.
RegisterPeriod Earlier(const QDate& from, const QDate& to, const QString& ended,
                       const QString& type = u"B"_s)
{
    RegisterPeriod r;
    r.dzahveta = QDateTime(from, QTime(0, 0));
    r.dukoveta = QDateTime(to, QTime(0, 0));
    r.preruseni = u"S"_s;
    r.poDukonstud = r.dukoveta;
    r.poUkonstud = ended;
    r.poStdobstud = 30;
    r.poStupr = u"B0001"_s;
    r.poTypstupr = type;
    return r;
}

}  // namespace

TEST(FeeStart, AStudyPastTheStandardLengthPlusOneYear)
{
    MemoryFeeSource src;
    ListFeeErrorLog log;
    TStudP s = Study(400);
    ASSERT_TRUE(ComputeFeeStart(s, u"42"_s, src, log, Site()));
    // D = 4 × 365 = 1460, G = 1460 - 400 = 1060
    EXPECT_EQ(s.vznik, In(1061));
    EXPECT_EQ(s.typ, u"SDE"_s);
    EXPECT_EQ(s.typ306, u"N"_s);
    EXPECT_EQ(s.dni, 400);
    EXPECT_EQ(s.delka, 30);
    EXPECT_EQ(s.sds, u"30"_s);
    // Day 1061 lies beyond the 97 days before the limit, so the decision applies from the fee date
    // itself.
    EXPECT_EQ(s.platnostod, s.vznik);
    EXPECT_TRUE(log.errors().empty());

    // the register variant counts the same days through its interval lists
    TStudP r = Study(400);
    // Installation 22000 could give SDE2, but 400 days are far below its bound.
    ASSERT_TRUE(ComputeFeeStartSims(r, u"42"_s, src, log, Site(u"22000"_s)));
    EXPECT_EQ(r.vznik, In(1061));
    EXPECT_EQ(r.typ, u"SDE"_s);
    EXPECT_EQ(r.dni, 400);
}

TEST(FeeStart, AnEarlierUnsuccessfulStudyBefore2001CountsOnlyOverAllPeriods)
{
    MemoryFeeSource src;
    // 1.9.1998 to 30.6.2000, counted from 1.1.1999 with its last day: 365 + 182 days
    src.periods = {Earlier(QDate(1998, 9, 1), QDate(2000, 6, 30), u"2"_s)};
    ListFeeErrorLog log;
    TStudP s = Study(400);
    ASSERT_TRUE(ComputeFeeStart(s, u"42"_s, src, log, Site()));
    // With days from before the 2001 limit in it, the sum over all periods is the one used: 947
    // days, of which 547 come from the earlier study, and typ306 becomes A.
    EXPECT_EQ(s.typ306, u"A"_s);
    EXPECT_EQ(s.dni, 547 + 400);
    EXPECT_EQ(s.vznik, In(1460 - 947 + 1));
    EXPECT_EQ(s.typ, u"SDE"_s);

    // one that ended after 30 June 2001 counts in both sums
    src.periods = {Earlier(QDate(2000, 9, 1), QDate(2001, 8, 31), u"2"_s)};
    // The same student object is computed again, so the results of the first run must be
    // overwritten, not added to: 765, not 947 + 765.
    ASSERT_TRUE(ComputeFeeStart(s, u"42"_s, src, log, Site()));
    EXPECT_EQ(s.typ306, u"N"_s);
    EXPECT_EQ(s.dni, 365 + 400);
}

TEST(FeeStart, ACompletedEarlierStudyAllowsTheStandardLengthAlone)
{
    MemoryFeeSource src;
    src.periods = {Earlier(QDate(2015, 9, 1), QDate(2018, 6, 30), u"1"_s)};
    ListFeeErrorLog log;
    TStudP s = Study(400);
    // The completed study adds no days of its own, so dni stays 400, but the extra year is lost:
    // 1095 days instead of 1460.
    ASSERT_TRUE(ComputeFeeStart(s, u"42"_s, src, log, Site()));
    EXPECT_TRUE(s.abs);
    // coAbs takes the poStupr of the completed study, set in Earlier.
    EXPECT_EQ(s.coAbs, u"B0001"_s);
    EXPECT_EQ(s.typ, u"SDEABS"_s);
    EXPECT_EQ(s.dni, 400);
    EXPECT_EQ(s.vznik, In(1095 - 400 + 1));

    // a follow-up master's study after a bachelor study is no second study
    TStudP n = Study(400);
    // The earlier study has type B. With druh N the same register row no longer sets abs, and the
    // year on top of the standard length returns.
    n.druh = u'N';
    ASSERT_TRUE(ComputeFeeStart(n, u"42"_s, src, log, Site()));
    EXPECT_FALSE(n.abs);
    EXPECT_EQ(n.typ, u"SDE"_s);
}

TEST(FeeStart, TheDecisionAppliesNoEarlierThanTheDaysBeforeTheLimit)
{
    MemoryFeeSource src;
    ListFeeErrorLog log;
    TStudP s = Study(1400);  // G = 60
    ASSERT_TRUE(ComputeFeeStart(s, u"42"_s, src, log, Site()));
    EXPECT_EQ(s.vznik, In(61));
    // The fee would start on day 61, which is sooner than 97 days from today, so only the decision
    // date moves; vznik keeps its value.
    EXPECT_EQ(s.platnostod, In(97));

    // an interrupted student (from 100 days ago): the interruption counts no day, and the decision
    // applies from the day after it ends
    TStudP p = Study(1400);
    p.stav = u'P';
    p.vyrozumen = u'P';
    // The student enrolled 1399 days ago and stopped counting 100 days ago: days 1399 to 101
    // before today make 1299.
    p.stavod = Ago(100);
    p.stavdo = In(200);
    ASSERT_TRUE(ComputeFeeStart(p, u"42"_s, src, log, Site()));
    EXPECT_EQ(p.dni, 1299);
    EXPECT_EQ(p.vznik, In(1460 - 1299 + 1));
    // Day 201 is later than both the fee date on day 162 and the 97 days, so the end of the
    // interruption decides.
    EXPECT_EQ(p.platnostod, In(201));
    // without the end of the interruption it is said, and the fee still computed
    p.stavdo = NoDate();
    EXPECT_TRUE(ComputeFeeStart(p, u"42"_s, src, log, Site()));
    // The log is shared by the three runs, so a size of one also shows that the first two wrote
    // nothing.
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors().at(0).item, u"SDOSTAV"_s);
}

TEST(FeeStart, TheCurrentStudyCountsItsStudyingStretchesLessParentalLeave)
{
    MemoryFeeSource src;
    ListFeeErrorLog log;
    // enrolled 600 days ago, interrupted from 400 days ago, back from 200 days ago
    TStudP s = Study(601);
    // The start of the present state must agree with the second history row, which sets the
    // student back to S on the same day.
    s.stavod = Ago(200);
    HistRow interrupted;
    interrupted.hid = 1;
    interrupted.htyp = u"S"_s;
    interrupted.hpodtyp = u"P"_s;
    interrupted.hdatum = Ago(400);
    // A copy keeps the type S, so the two rows differ in id, subtype and date. The subtype holds
    // the new state: P for the interruption, S for the return.
    HistRow back = interrupted;
    back.hid = 2;
    back.hpodtyp = u"S"_s;
    back.hdatum = Ago(200);
    src.hist.addHistory(42, interrupted);
    src.hist.addHistory(42, back);
    ASSERT_TRUE(ComputeFeeStart(s, u"42"_s, src, log, Site()));
    // From 600 to 401 days ago is 200 days, and from 200 days ago to today is 201, since today
    // counts.
    EXPECT_EQ(s.dni, 200 + 201);

    // a leave over the whole last stretch takes it out
    ParentalLeaveRecord leave;
    // The leave begins during the interruption and ends after today, so it covers all 201 days of
    // the last stretch and none of the first 200.
    leave.rodod = Ago(250);
    leave.roddo = In(10);
    src.hist.addParentalLeave(42, leave);
    ASSERT_TRUE(ComputeFeeStart(s, u"42"_s, src, log, Site()));
    EXPECT_EQ(s.dni, 200);
    EXPECT_EQ(s.vznik, In(1460 - 200 + 1));
}

TEST(FeeStart, TheLongerStudyOfTheRegisterVariantAt22000)
{
    MemoryFeeSource src;
    ListFeeErrorLog log;
    TStudP s = Study(1900);  // beyond the standard length plus two years: 5 × 365 = 1825
    ASSERT_TRUE(ComputeFeeStartSims(s, u"42"_s, src, log, Site(u"22000"_s)));
    EXPECT_EQ(s.typ, u"SDE2"_s);
    // The sum is -439, so the fee date lies 439 days in the past and the decision still applies
    // from 97 days ahead.
    EXPECT_EQ(s.vznik, In(1460 - 1900 + 1));
    EXPECT_EQ(s.platnostod, In(97));
    // The same 1900 days at another installation keep the type SDE, so SDE2 depends on the code as
    // well as on the count.
    ASSERT_TRUE(ComputeFeeStartSims(s, u"42"_s, src, log, Site(u"22001"_s)));
    EXPECT_EQ(s.typ, u"SDE"_s);
}

TEST(FeeStart, AComputationThatCannotRunGivesNoDateAndSaysWhy)
{
    struct Case {
        const char* name;
        // Breaks one thing in an otherwise computable study, so the failure has one cause.
        std::function<void(MemoryFeeSource&, TStudP&)> arrange;
        QString item;
        QString error;
    };
    const Case cases[] = {
        {"no study", [](MemoryFeeSource&, TStudP& s) { s.sid.clear(); }, u"Výpočet vzniku"_s,
         u"funkce neobdržela očekávaný parametr ID studia"_s},
        {"register refused", [](MemoryFeeSource& f, TStudP&) { f.failRegister = true; },
         u"Výpočet vzniku"_s, u"Chyba 1. dotazu SQL do tabulky POPSIMS"_s},
        {"no standard length", [](MemoryFeeSource& f, TStudP&) { f.length.reset(); }, u"maxDelka"_s,
         u"nenalezena stand. délka studia"_s},
        {"length refused", [](MemoryFeeSource& f, TStudP&) { f.failLength = true; }, u"maxDelka"_s,
         u"chyba dotazu na délku studia"_s},
        {"length out of range", [](MemoryFeeSource& f, TStudP&) { f.length = 5; },
         u"Výpočet vzniku"_s, u"neplatná délka studia"_s},
        {"history refused", [](MemoryFeeSource& f, TStudP&) { f.hist.failHistoryRead(true); },
         u"dataZHist"_s, u"chyba při dotazu do tabulky HIST"_s},
        {"leave refused", [](MemoryFeeSource& f, TStudP&) { f.hist.failParentalLeaveRead(true); },
         u"rodicovska"_s, u"chyba dotazu na rodičovskou dovolenou"_s},
        {"no state start", [](MemoryFeeSource&, TStudP& s) { s.stavod = NoDate(); }, u"SDSTAV"_s,
         u"není vyplněno datum začátku studijního stavu"_s},
    };
    for (const Case& c : cases) {
        // Both computations must fail alike, so the cases run through each with a fresh source,
        // log and student.
        for (bool sims : {false, true}) {
            MemoryFeeSource src;
            ListFeeErrorLog log;
            TStudP s = Study(400);
            s.vznik = In(5);  // a value from an earlier computation must not stay
            c.arrange(src, s);
            const bool computed = sims ? ComputeFeeStartSims(s, u"42"_s, src, log, Site())
                                       : ComputeFeeStart(s, u"42"_s, src, log, Site());
            EXPECT_FALSE(computed) << c.name;
            EXPECT_FALSE(s.HasFeeDate()) << c.name;
            ASSERT_EQ(log.errors().size(), 1u) << c.name;
            // The register variant names its own general item; the items of the shared steps, such
            // as maxDelka, are the same in both.
            const QString item =
                sims && c.item == u"Výpočet vzniku" ? u"Výpočet vzniku SIMS"_s : c.item;
            EXPECT_EQ(log.errors().at(0).item, item) << c.name;
            EXPECT_EQ(log.errors().at(0).error, c.error) << c.name;
            // The row carries the id passed as argument. In the case "no study" s.sid is empty,
            // and 42 is still written.
            EXPECT_EQ(log.written, (QStringList{u"42 "_s + item + u": "_s + c.error})) << c.name;
        }
    }
}
