/*
 * Turns the texts of the window's settings and a clock into timing decisions, without touching a
 * widget or the timer. PlanStart judges the settings once at the start and yields the first pause
 * window; each tick then asks CheckDailyPause whether that window has come, and PauseTickMs or
 * NextTickInterval how long to wait. Times are compared by their date and time of day, and nothing
 * is kept between calls: the caller holds the pause window and moves it on with nextDay.
 */
#include "worker/window/_LoopTiming.h"

#include <exception>
#include <limits>

namespace lumo {

namespace {

// The loop's times are wall-clock times of the database and of this machine, compared as they
// read: a date and a time of day, whatever zone each value carries.
qint64 wallMs(const QDateTime& t)
{
    // Milliseconds on a scale of whole days, of use just for differences: 23:59 and 00:01 of the
    // next day lie 120000 apart.
    return t.date().toJulianDay() * 86400000 + t.time().msecsSinceStartOfDay();
}

// Seconds are cut off, so 03:00:59 counts as the minute 03:00.
qint64 wallMinutes(const QDateTime& t) { return wallMs(t) / 60000; }

// Compares the date and then the time of day. The operator of QDateTime would compare instants and
// bring the zones in.
bool wallLess(const QDateTime& a, const QDateTime& b)
{
    if (a.date() != b.date())
        return a.date() < b.date();
    return a.time() < b.time();
}

// The minute may run past midnight: a start at 23:30 plus 60 minutes is 1470, which becomes 00:30
// of the next day. It must not be negative; PlanStart refuses such input first.
QDateTime wallAt(const QDate& date, qint64 minuteOfDate)
{
    const QDate d = date.addDays(minuteOfDate / 1440);
    const int m = static_cast<int>(minuteOfDate % 1440);
    return QDateTime(d, QTime(m / 60, m % 60));
}

// A timer takes an int: 50000 minutes are 3000000000 ms and become the largest int, and a negative
// wait becomes 0.
int clampMs(qint64 ms)
{
    if (ms < 0)
        return 0;
    return ms > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                : static_cast<int>(ms);
}

const QString kRefused = QStringLiteral("Kontrolu nelze spustit: ");

}  // namespace

// Empty text, a fraction, trailing letters and a number too large for int all give nothing, so
// each caller picks its own default.
std::optional<int> EditInteger(const QString& text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

PauseWindow PauseWindow::nextDay() const
{
    if (!isSet())
        return *this;
    // The dates move and the times of day stay, so a change to or from summer time does not shift
    // the pause.
    return PauseWindow{QDateTime(start.date().addDays(1), start.time()),
                       QDateTime(end.date().addDays(1), end.time())};
}

StartPlan PlanStart(const WorkerFields& fields, const QDate& today, const DatabaseClock& serverNow)
{
    StartPlan plan;
    const int length = EditInteger(fields.EJakDlouho).value_or(kDefaultPauseMinutes);
    plan.EJakDlouho = QString::number(length);

    // Text that is no integer is not refused, since NextTickInterval replaces it with the default.
    // A refusal does not return yet: the pause edits are still to be filled in for the write-back.
    const std::optional<int> interval = EditInteger(fields.EInterval);
    if (interval && *interval < 1) {
        plan.refused = true;
        plan.reason =
            kRefused
            + QStringLiteral("interval mezi dvěma dotazy musí být alespoň 1 vteřina, zadáno ")
            + QString::number(*interval) + QStringLiteral(" s");
    }

    // The remainder keeps the sign: 26 becomes 2, -25 becomes -1, and an empty edit counts as -1,
    // no pause.
    const int hour = EditInteger(fields.EHStop).value_or(-1) % 24;
    if (hour < 0)
        return plan;  // no daily pause: both edits empty, the window zero
    const int minute = EditInteger(fields.EMStop).value_or(0) % 60;
    plan.EHStop = QString::number(hour);
    plan.EMStop = QString::number(minute);
    if (plan.refused)
        return plan;

    // Also protects wallAt, which needs a minute of the day that is not negative.
    if (minute < 0) {
        plan.refused = true;
        plan.reason = kRefused
                      + QStringLiteral("minuta začátku přestávky nesmí být záporná, zadáno ")
                      + QString::number(minute);
        return plan;
    }
    // Length 0 passes and gives a window that starts and ends at the same moment.
    if (length < 0 || length >= kMinutesPerDay) {
        plan.refused = true;
        plan.reason = kRefused + QStringLiteral("přestávka musí trvat 0 až 1439 minut, zadáno ")
                      + QString::number(length) + QStringLiteral(" min.");
        return plan;
    }

    const qint64 startMinute = hour * 60 + minute;
    PauseWindow w{wallAt(today, startMinute), wallAt(today, startMinute + length)};
    try {
        // The first window that has not ended yet. The time is read again after every move; a
        // window far behind moves by the whole days between in one step.
        for (QDateTime now = serverNow(); wallLess(w.end, now); now = serverNow()) {
            // With the end on the 2nd at 03:00 and the clock on the 5th at 04:00, 4380 minutes are
            // 3 days. The end on the 5th is still past, so a second round adds the minimum of 1
            // day and reaches the 6th.
            const qint64 behind = wallMinutes(now) - wallMinutes(w.end);
            const qint64 days = behind > 1440 ? behind / 1440 : 1;
            w = PauseWindow{QDateTime(w.start.date().addDays(days), w.start.time()),
                            QDateTime(w.end.date().addDays(days), w.end.time())};
        }
    } catch (const std::exception& e) {
        // The window is handed to the plan after the loop, so a refused plan carries no pause.
        plan.refused = true;
        plan.reason = kRefused + QStringLiteral("nepodařilo se zjistit čas databáze. ")
                      + QString::fromUtf8(e.what());
        return plan;
    }
    plan.pause = w;
    return plan;
}

PauseCheck CheckDailyPause(const PauseWindow& window, bool connected,
                           const DatabaseClock& serverNow)
{
    // Without a connection the clock is not asked at all.
    if (!connected || !window.isSet())
        return PauseCheck::Outside;
    try {
        // Both ends belong to the pause: at exactly 02:00 or 03:00 a window from 02:00 to 03:00
        // gives Inside.
        if (wallLess(serverNow(), window.start))
            return PauseCheck::Outside;
        if (wallLess(window.end, serverNow()))
            return PauseCheck::Outside;
    } catch (const std::exception&) {
        return PauseCheck::ClockFailed;
    }
    return PauseCheck::Inside;
}

int PauseTickMs(const QString& pauseLengthText)
{
    // Multiplied in 64 bits so that a long pause reaches clampMs without overflowing.
    return clampMs(qint64(EditInteger(pauseLengthText).value_or(kDefaultPauseMinutes)) * 60000);
}

NextTick NextTickInterval(bool connected, const QString& intervalText)
{
    if (!connected)
        return NextTick{kDisconnectedTickMs, intervalText};
    int seconds = EditInteger(intervalText).value_or(kDefaultIntervalSeconds);
    // The interval edit stays open while the loop runs, so a value the start would refuse can turn
    // up here. "0" becomes 3 seconds, and "3" is what goes back into the edit.
    if (seconds < 1)
        seconds = kDefaultIntervalSeconds;
    return NextTick{clampMs(qint64(seconds) * 1000), QString::number(seconds)};
}

bool ParamsRefreshDue(const QString& refreshText, const QDateTime& lastLoad, const QDateTime& now)
{
    const int period = EditInteger(refreshText).value_or(0);
    if (period <= 0)
        return false;
    if (!lastLoad.isValid())
        return true;
    // Strictly more than the period: with 5 minutes, a load exactly 300000 ms old is kept.
    return wallMs(now) - wallMs(lastLoad) > qint64(period) * 60000;
}

QString ErrorLabelText(const QDateTime& localNow, const QString& message)
{
    return ProgramDateTimeText(localNow) + QStringLiteral("   ") + message;
}

}  // namespace lumo
