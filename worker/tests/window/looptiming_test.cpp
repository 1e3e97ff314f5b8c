// The timing of the work loop with an injected clock: the daily pause window at the start and in
// a tick, the interval to the next tick, the parameter refresh, the settings that refuse a start,
// and the guard that keeps a tick out of another.

#include "worker/window/_LoopTiming.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <vector>

using namespace lumo;

namespace {

// A fixed day keeps the expected times independent of the day on which the tests run.
const QDate kToday(2024, 6, 12);

// The offset counts days from kToday and may be negative: at(1, 2, 0) is 02:00 on the following
// day, at(-3, 9, 0) is 09:00 three days before.
QDateTime at(int dayOffset, int h, int m, int s = 0)
{
    return QDateTime(kToday.addDays(dayOffset), QTime(h, m, s));
}

// The time is captured by value, so the clock stays usable after the argument is gone.
DatabaseClock fixed(const QDateTime& t)
{
    return [t] { return t; };
}

// Answers the times in turn, then the last one for ever; counts the readings.
struct SequenceClock {
    std::vector<QDateTime> times;
    int reads = 0;

    // The returned clock holds a pointer to this object, so the object must outlive it. In return
    // the readings are counted here, where the test can see them, even if the clock itself is
    // copied.
    DatabaseClock clock()
    {
        return [this] {
            // The index is held at the last entry: with three times the readings use 0, 1, 2, 2
            // and so on. The list must not be empty, since size() - 1 would then wrap round to a
            // huge number and the access would be out of range.
            const std::size_t i = std::min<std::size_t>(reads++, times.size() - 1);
            return times[i];
        };
    }
};

// It throws when it is read, not when it is made, so a test can also use it to prove that the
// clock was not asked. The return type is spelled out because a body that only throws would be
// deduced as void.
DatabaseClock failing()
{
    return []() -> QDateTime {
        throw std::runtime_error("ORA-03113: end-of-file on communication channel");
    };
}

// The default interval is a valid one, so a case that is about the pause cannot be refused because
// of the interval.
WorkerFields fieldsOf(const char* hour, const char* minute, const char* length,
                      const char* interval = "3")
{
    WorkerFields f;
    f.EHStop = QString::fromUtf8(hour);
    f.EMStop = QString::fromUtf8(minute);
    f.EJakDlouho = QString::fromUtf8(length);
    f.EInterval = QString::fromUtf8(interval);
    return f;
}

}  // namespace

// The hour is taken modulo 24 and the minute modulo 60, so 25 becomes 1 and 75 becomes 15, and the
// folded values go back into the edits. An hour that is missing, not a number or negative means no
// pause. The window is laid on the given day, and its end is the start plus the length: 23:30 plus
// 90 minutes is 01:00 of the next day.
TEST(StartPlan, PauseWindowAndTheEditsWrittenBack)
{
    const struct {
        const char* name;
        WorkerFields fields;
        QDateTime now;
        const char *hour, *minute, *length;
        PauseWindow pause;
    } cases[] = {
        {"no hour: no daily pause, both edits emptied",
         fieldsOf("", "30", ""),
         at(0, 12, 0),
         "",
         "",
         "60",
         {}},
        {"a hour that is no number", fieldsOf("x", "30", "20"), at(0, 12, 0), "", "", "20", {}},
        {"a negative hour", fieldsOf("-1", "30", "20"), at(0, 12, 0), "", "", "20", {}},
        {"-3 stays negative", fieldsOf("-3", "30", "20"), at(0, 12, 0), "", "", "20", {}},
        {"25 means 1 o'clock",
         fieldsOf("25", "", "30"),
         at(0, 0, 10),
         "1",
         "0",
         "30",
         {at(0, 1, 0), at(0, 1, 30)}},
        {"24 means midnight",
         fieldsOf("24", "5", "30"),
         at(0, 0, 10),
         "0",
         "5",
         "30",
         {at(0, 0, 5), at(0, 0, 35)}},
        {"minute 75 is 15",
         fieldsOf("4", "75", "10"),
         at(0, 1, 0),
         "4",
         "15",
         "10",
         {at(0, 4, 15), at(0, 4, 25)}},
        {"a length that is no number is 60",
         fieldsOf("4", "0", "abc"),
         at(0, 1, 0),
         "4",
         "0",
         "60",
         {at(0, 4, 0), at(0, 5, 0)}},
        {"started inside the window: it has begun",
         fieldsOf("2", "0", "60"),
         at(0, 2, 30),
         "2",
         "0",
         "60",
         {at(0, 2, 0), at(0, 3, 0)}},
        {"started at its very end: still today",
         fieldsOf("2", "0", "60"),
         at(0, 3, 0),
         "2",
         "0",
         "60",
         {at(0, 2, 0), at(0, 3, 0)}},
        {"started after it: tomorrow",
         fieldsOf("2", "0", "60"),
         at(0, 3, 30),
         "2",
         "0",
         "60",
         {at(1, 2, 0), at(1, 3, 0)}},
        {"one second after it: tomorrow",
         fieldsOf("2", "0", "60"),
         at(0, 3, 0, 1),
         "2",
         "0",
         "60",
         {at(1, 2, 0), at(1, 3, 0)}},
        {"a window over midnight",
         fieldsOf("23", "30", "90"),
         at(0, 12, 0),
         "23",
         "30",
         "90",
         {at(0, 23, 30), at(1, 1, 0)}},
        {"the longest pause",
         fieldsOf("6", "0", "1439"),
         at(0, 12, 0),
         "6",
         "0",
         "1439",
         {at(0, 6, 0), at(1, 5, 59)}},
        {"a pause of no length",
         fieldsOf("6", "0", "0"),
         at(0, 5, 0),
         "6",
         "0",
         "0",
         {at(0, 6, 0), at(0, 6, 0)}},
        {"a database clock days ahead",
         fieldsOf("2", "0", "60"),
         at(10, 2, 30),
         "2",
         "0",
         "60",
         {at(10, 2, 0), at(10, 3, 0)}},
        {"a database clock behind",
         fieldsOf("2", "0", "60"),
         at(-3, 9, 0),
         "2",
         "0",
         "60",
         {at(0, 2, 0), at(0, 3, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The window moves forward a day at a time while the database time is later than its end.
        // At exactly 03:00 it stays today, one second later it goes to tomorrow. It is not moved
        // back: with a clock three days behind, the window still lies on kToday.
        const StartPlan plan = PlanStart(c.fields, kToday, fixed(c.now));
        EXPECT_FALSE(plan.refused) << plan.reason.toStdString();
        EXPECT_EQ(plan.EHStop, c.hour);
        EXPECT_EQ(plan.EMStop, c.minute);
        EXPECT_EQ(plan.EJakDlouho, c.length);
        EXPECT_EQ(plan.pause.start, c.pause.start);
        EXPECT_EQ(plan.pause.end, c.pause.end);
        // Cases whose expected window is left empty have an invalid start, so this line also
        // checks that no pause is set for them.
        EXPECT_EQ(plan.pause.isSet(), c.pause.start.isValid());
    }
}

TEST(StartPlan, TheDatabaseTimeIsReadAgainAfterEveryMove)
{
    // The clock moves on while the window is moved: a window that has ended by the second reading
    // moves once more.
    SequenceClock seq{{at(0, 3, 30), at(1, 3, 30), at(1, 3, 30)}};
    // The first reading, day 0 at 03:30, is past the end at 03:00, so the window moves to day 1.
    // The second, day 1 at 03:30, is past that end too, so it moves to day 2. The third lies
    // before the end of day 2 and stops the search: two moves, three readings.
    const StartPlan plan = PlanStart(fieldsOf("2", "0", "60"), kToday, seq.clock());
    EXPECT_FALSE(plan.refused);
    EXPECT_EQ(plan.pause.start, at(2, 2, 0));
    EXPECT_EQ(plan.pause.end, at(2, 3, 0));
    EXPECT_EQ(seq.reads, 3);
}

// A length of 1439 minutes is accepted and 1440 is refused. The minute and the length are judged
// together with an hour, while the interval is judged even when there is no pause, as the last
// case shows. The reason quotes the number as it was entered.
TEST(StartPlan, SettingsBeyondTheLimitsRefuseTheStart)
{
    const struct {
        const char* name;
        WorkerFields fields;
        const char* reason;
    } cases[] = {
        {"pause of a day", fieldsOf("2", "0", "1440"),
         "Kontrolu nelze spustit: přestávka musí trvat 0 až 1439 minut, zadáno 1440 min."},
        {"pause longer than a day", fieldsOf("2", "0", "9999"),
         "Kontrolu nelze spustit: přestávka musí trvat 0 až 1439 minut, zadáno 9999 min."},
        {"negative pause", fieldsOf("2", "0", "-5"),
         "Kontrolu nelze spustit: přestávka musí trvat 0 až 1439 minut, zadáno -5 min."},
        {"negative minute", fieldsOf("2", "-5", "60"),
         "Kontrolu nelze spustit: minuta začátku přestávky nesmí být záporná, zadáno -5"},
        {"interval 0", fieldsOf("2", "0", "60", "0"),
         "Kontrolu nelze spustit: interval mezi dvěma dotazy musí být alespoň 1 vteřina, zadáno 0 s"},
        {"negative interval without a pause", fieldsOf("", "", "", "-2"),
         "Kontrolu nelze spustit: interval mezi dvěma dotazy musí být alespoň 1 vteřina, zadáno -2 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock can be read in each case, so a refusal can only come from the settings.
        const StartPlan plan = PlanStart(c.fields, kToday, fixed(at(0, 12, 0)));
        EXPECT_TRUE(plan.refused);
        EXPECT_EQ(plan.reason, QString::fromUtf8(c.reason));
        EXPECT_FALSE(plan.pause.isSet());
    }
}

TEST(StartPlan, ValuesWithoutEffectDoNotRefuse)
{
    // Without a daily pause hour neither the minute nor the length is used.
    EXPECT_FALSE(PlanStart(fieldsOf("", "-5", "5000"), kToday, fixed(at(0, 12, 0))).refused);
    // -60 modulo 60 is 0, not negative.
    const StartPlan p = PlanStart(fieldsOf("2", "-60", "60"), kToday, fixed(at(0, 1, 0)));
    // The sign is judged after the modulo, which is why -60 passes while -5 is refused. The edit
    // then shows the folded value, 0.
    EXPECT_FALSE(p.refused);
    EXPECT_EQ(p.EMStop, "0");
    // An interval that is no number is the default, not an error.
    EXPECT_FALSE(PlanStart(fieldsOf("", "", "", "abc"), kToday, fixed(at(0, 12, 0))).refused);
}

TEST(StartPlan, AnUnreadableDatabaseTimeRefusesOnlyWhenThereIsAPause)
{
    // PlanStart catches the exception and puts its text behind its own sentence, so the caller
    // gets a refused plan and needs no handler for the clock.
    const StartPlan plan = PlanStart(fieldsOf("2", "0", "60"), kToday, failing());
    EXPECT_TRUE(plan.refused);
    EXPECT_EQ(plan.reason, "Kontrolu nelze spustit: nepodařilo se zjistit čas databáze. ORA-03113: "
                           "end-of-file on communication channel");
    EXPECT_FALSE(plan.pause.isSet());

    // Without an hour there is no window to place and the clock is not read. A single reading
    // would have refused this start.
    const StartPlan none = PlanStart(fieldsOf("", "", "60"), kToday, failing());
    EXPECT_FALSE(none.refused);
}

TEST(PauseWindow, NextDayKeepsTheTimes)
{
    const PauseWindow w{at(0, 23, 30), at(1, 0, 30)};
    // Both ends move by one day, so a window over midnight keeps its length. The parentheses round
    // the braces keep the macro from taking their commas as separators of its arguments.
    EXPECT_EQ(w.nextDay(), (PauseWindow{at(1, 23, 30), at(2, 0, 30)}));
    EXPECT_FALSE(PauseWindow{}.nextDay().isSet());
}

// The window is a pair of dated times, not a time of day: 02:30 tomorrow lies outside today's
// window until nextDay has moved it.
TEST(DailyPause, InsideFromStartToEndInclusive)
{
    const PauseWindow w{at(0, 2, 0), at(0, 3, 0)};
    const struct {
        const char* name;
        bool connected;
        PauseWindow window;
        QDateTime now;
        PauseCheck expected;
    } cases[] = {
        {"before", true, w, at(0, 1, 59, 59), PauseCheck::Outside},
        {"at the start", true, w, at(0, 2, 0), PauseCheck::Inside},
        {"inside", true, w, at(0, 2, 30), PauseCheck::Inside},
        {"at the end", true, w, at(0, 3, 0), PauseCheck::Inside},
        {"after", true, w, at(0, 3, 0, 1), PauseCheck::Outside},
        {"the same time tomorrow", true, w, at(1, 2, 30), PauseCheck::Outside},
        {"disconnected", false, w, at(0, 2, 30), PauseCheck::Outside},
        {"no daily pause", true, PauseWindow{}, at(0, 2, 30), PauseCheck::Outside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckDailyPause(c.window, c.connected, fixed(c.now)), c.expected);
    }
}

TEST(DailyPause, TheTimeIsReadOncePerComparisonAndAFailureEndsTheTickQuietly)
{
    const PauseWindow w{at(0, 2, 0), at(0, 3, 0)};
    // Inside at the first reading, past the end at the second.
    SequenceClock seq{{at(0, 2, 59, 59), at(0, 3, 0, 1)}};
    // The start is compared first with 02:59:59, which is not before 02:00. The end is compared
    // with a fresh reading, 03:00:01, which is past 03:00. A single reading used for both would
    // have said Inside.
    EXPECT_EQ(CheckDailyPause(w, true, seq.clock()), PauseCheck::Outside);
    EXPECT_EQ(seq.reads, 2);
    // Before the start: one reading is enough.
    SequenceClock early{{at(0, 1, 0)}};
    EXPECT_EQ(CheckDailyPause(w, true, early.clock()), PauseCheck::Outside);
    EXPECT_EQ(early.reads, 1);

    // A clock that fails has its own result, so the caller can tell it from a time outside the
    // pause.
    EXPECT_EQ(CheckDailyPause(w, true, failing()), PauseCheck::ClockFailed);
    // Disconnected or without a pause the clock is not asked.
    EXPECT_EQ(CheckDailyPause(w, false, failing()), PauseCheck::Outside);
    // The failing clock serves as the proof here: had it been read, the result would be
    // ClockFailed.
    EXPECT_EQ(CheckDailyPause(PauseWindow{}, true, failing()), PauseCheck::Outside);
}

TEST(DailyPause, APauseLastsItsLengthFromTheFirstTickAndThenMovesOn)
{
    // Started at 02:30 with a pause from 02:00 for 60 minutes: the first tick is inside, the next
    // tick comes an hour later and finds the window of tomorrow.
    StartPlan plan = PlanStart(fieldsOf("2", "0", "60"), kToday, fixed(at(0, 2, 30)));
    ASSERT_FALSE(plan.refused);
    ASSERT_EQ(CheckDailyPause(plan.pause, true, fixed(at(0, 2, 30, 1))), PauseCheck::Inside);
    // The window is moved on as soon as the pause begins, not when it ends. Because the end still
    // counts as inside, a pause entered at exactly 02:00 with a wait of 60 minutes would come back
    // at 03:00 and find the unmoved window Inside again.
    const PauseWindow moved = plan.pause.nextDay();
    const int wait = PauseTickMs(plan.EJakDlouho);
    EXPECT_EQ(wait, 3600000);
    // The wait is the full length from the tick, so a pause entered at 02:30:01 runs until
    // 03:30:01, beyond the end of the window at 03:00.
    const QDateTime nextTick = at(0, 2, 30, 1).addMSecs(wait);
    EXPECT_EQ(CheckDailyPause(moved, true, fixed(nextTick)), PauseCheck::Outside);
    EXPECT_EQ(CheckDailyPause(moved, true, fixed(at(1, 2, 0))), PauseCheck::Inside);
}

// Connected, the text is read as seconds, and whatever is not a number or is below 1 becomes 3 and
// is written back. Disconnected, the wait is fixed at 30 seconds and the text is left as it is,
// even "abc". The text 99999999 would be 99999999000 ms, more than an int holds, so the wait is
// capped at INT_MAX while the text stays.
TEST(NextTick, IntervalWhenConnectedThirtySecondsWhenNot)
{
    const struct {
        bool connected;
        const char* text;
        int ms;
        const char* written;
    } cases[] = {
        {true, "5", 5000, "5"},
        {true, "", 3000, "3"},
        {true, "abc", 3000, "3"},
        {true, "0", 3000, "3"},  // never a loop that spins
        {true, "-4", 3000, "3"},
        {true, "1", 1000, "1"},
        {true, "99999999", INT_MAX, "99999999"},
        {false, "5", 30000, "5"},
        {false, "abc", 30000, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.connected ? " connected" : " disconnected"));
        const NextTick n = NextTickInterval(c.connected, QString::fromLatin1(c.text));
        EXPECT_EQ(n.ms, c.ms);
        EXPECT_EQ(n.intervalText, c.written);
    }
    // The first tick after a start does not depend on the interval that was entered.
    EXPECT_EQ(kStartTickMs, 1000);
}

// Minutes times 60000: 90 gives 5400000, and the longest pause, 1439, gives 86340000, which still
// fits an int. Text that is not a number counts as 60 minutes, but 0 is a number and stays 0,
// unlike in the interval.
TEST(NextTick, PauseLength)
{
    EXPECT_EQ(PauseTickMs("90"), 5400000);
    EXPECT_EQ(PauseTickMs(""), 3600000);
    EXPECT_EQ(PauseTickMs("x"), 3600000);
    EXPECT_EQ(PauseTickMs("1439"), 86340000);
    EXPECT_EQ(PauseTickMs("0"), 0);
}

// The comparison is strict and exact to the millisecond: with 30 minutes, 1800000 ms after the
// last load is not yet due and 1800001 ms is. A period that is empty, not a number, 0 or negative
// turns the refresh off. An invalid last time, with a period set, is due at once.
TEST(ParamsRefresh, DueOnlyAfterMoreThanThePeriod)
{
    const QDateTime last = at(0, 10, 0);
    const struct {
        const char* text;
        QDateTime last;
        QDateTime now;
        bool due;
    } cases[] = {
        {"30", last, last.addSecs(30 * 60), false},
        {"30", last, last.addSecs(30 * 60 + 1), true},
        {"30", last, last.addMSecs(30 * 60000 + 1), true},
        {"30", last, last.addDays(2), true},
        {"0", last, last.addDays(2), false},
        {"", last, last.addDays(2), false},
        {"abc", last, last.addDays(2), false},
        {"-5", last, last.addDays(2), false},
        {"30", QDateTime(), last, true},  // never loaded
        {"1440", last, last.addDays(1), false},
        {"1440", last, last.addDays(1).addSecs(1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.now.toString().toStdString());
        EXPECT_EQ(ParamsRefreshDue(QString::fromLatin1(c.text), c.last, c.now), c.due);
    }
}

TEST(ErrorLabel, LocalTimeThreeBlanksAndTheMessage)
{
    EXPECT_EQ(ErrorLabelText(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), "ORA-03113"),
              "05.03.2024 14:07:09   ORA-03113");
    // At exactly midnight the time is left out and only the date remains, still followed by the
    // three blanks.
    EXPECT_EQ(ErrorLabelText(QDateTime(QDate(2024, 3, 5), QTime(0, 0)), "x"), "05.03.2024   x");
}

TEST(ReentryGuard, ATickInsideATickDoesNotEnter)
{
    bool busy = false;
    {
        // The guard refers to the caller's flag, sets it on entering and clears it when its scope
        // ends. The inner braces are therefore part of the test: they make the guards end in the
        // right order.
        ReentryGuard outer(busy);
        EXPECT_TRUE(outer.entered());
        EXPECT_TRUE(busy);
        {
            ReentryGuard inner(busy);
            EXPECT_FALSE(inner.entered());
        }
        EXPECT_TRUE(busy);  // the inner guard leaves the flag to the outer one
    }
    EXPECT_FALSE(busy);
    // The flag was cleared when the outer guard ended, so a later tick gets in.
    ReentryGuard again(busy);
    EXPECT_TRUE(again.entered());
}

// Only a whole decimal number that fits an int is accepted, with an optional sign. A number too
// large gives no value instead of being cut to the limit, so callers treat it like text that is
// not a number. 99999999 still fits, which is why NextTickInterval has to cap the product.
TEST(EditInteger, AsTheWindowReadsIt)
{
    EXPECT_EQ(EditInteger("12"), 12);
    EXPECT_EQ(EditInteger("-3"), -3);
    EXPECT_EQ(EditInteger("+7"), 7);
    EXPECT_EQ(EditInteger(""), std::nullopt);
    EXPECT_EQ(EditInteger("1.5"), std::nullopt);
    EXPECT_EQ(EditInteger("0x10"), std::nullopt);
    EXPECT_EQ(EditInteger("99999999999"), std::nullopt);
}
