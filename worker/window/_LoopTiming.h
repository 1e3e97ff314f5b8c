#pragma once
// The timing rules of the work loop: the daily pause window, the interval to the next tick, the
// parameter refresh, and the settings that keep the loop from starting. The clock is handed in,
// so that every rule can be run at any hour.

#include "worker/app/_LumoStart.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace lumo {

inline constexpr int kStartTickMs = 1000;          // the first tick after the start
inline constexpr int kDisconnectedTickMs = 30000;  // the next tick while disconnected
inline constexpr int kDefaultPauseMinutes = 60;    // pause length when the edit holds no integer
inline constexpr int kDefaultIntervalSeconds = 3;  // interval when the edit holds no integer
inline constexpr int kMinutesPerDay = 1440;        // a pause must be shorter than a day

// The log texts of a tick; the failures are followed by the error message.
inline constexpr char16_t kLogTimeFailed[] = u"Odpojeno od databáze [1]. ";
inline constexpr char16_t kLogPauseDisconnect[] = u"Odpojeno od databáze [2]!";
inline constexpr char16_t kLogWorkFailed[] = u"Odpojeno od databáze [3]. ";
inline constexpr char16_t kLogReconnectFailed[] = u"Nepodařilo se znovu připojit k DB. ";
inline constexpr char16_t kLogReconnected[] = u"Připojeno k databázi";

// The database time (ServerNow); throws a std::exception when it cannot be read.
using DatabaseClock = std::function<QDateTime()>;

// The integer an edit holds, as the window reads it; nothing for any other text.
std::optional<int> EditInteger(const QString& text);

// The daily pause: from start to end; both null when there is no daily pause.
struct PauseWindow {
    QDateTime start;
    QDateTime end;

    bool isSet() const { return start.isValid(); }
    // The same window one day later (the same wall-clock times).
    PauseWindow nextDay() const;
    bool operator==(const PauseWindow&) const = default;
};

// What the start handler does with the settings.
struct StartPlan {
    // The loop must not start; Reason says why (for LErr and the log).
    bool refused = false;
    QString reason;
    // The pause settings as the handler writes them back into their edits.
    QString EJakDlouho;
    QString EHStop;
    QString EMStop;
    // The first pause window that has not ended yet (it may have begun); none without an hour.
    PauseWindow pause;
};

// The start handler's reading of the settings. The length is the pause length edit (60 when it
// holds no integer); the hour (none when it holds no integer) and the minute (0 when none) are
// taken modulo 24 and 60 keeping their sign, and a negative hour means no daily pause. The window
// starts Today at the hour and minute and lasts the length; it moves on by whole days while it
// ends before the database time. Refused: an interval below 1 second, and with a daily pause a
// negative minute, a pause length outside 0 to 1439 minutes or a database time that cannot be
// read.
StartPlan PlanStart(const WorkerFields& fields, const QDate& today, const DatabaseClock& serverNow);

enum class PauseCheck {
    Outside,      // go on with the tick
    Inside,       // disconnect, move the window on by a day, wait the pause length
    ClockFailed,  // the database time could not be read: end the tick quietly
};
// The pause test of a tick: connected, a window set, and start <= database time <= end, the time
// read once for each comparison.
PauseCheck CheckDailyPause(const PauseWindow& window, bool connected,
                           const DatabaseClock& serverNow);

// The wait after a pause disconnect: the pause length edit (60 when no integer) in milliseconds.
int PauseTickMs(const QString& pauseLengthText);

struct NextTick {
    int ms = kDisconnectedTickMs;
    // The interval as it is written back into its edit (connected only; else the text unchanged).
    QString intervalText;
};
// The interval to the next tick of a running loop: the interval edit in seconds while connected
// (3 when it holds no integer, and also when it holds one below 1: a loop must never spin),
// 30000 ms when not.
NextTick NextTickInterval(bool connected, const QString& intervalText);

// True when the refresh period (minutes; 0 or no integer: never) has passed since the last load.
bool ParamsRefreshDue(const QString& refreshText, const QDateTime& lastLoad, const QDateTime& now);

// The text of LErr: the local time, three blanks and the message.
QString ErrorLabelText(const QDateTime& localNow, const QString& message);

// Keeps a tick out of another tick: pending window messages run inside the queue pass, and a
// start handler run there re-enables the timer. The first guard on a flag enters; while it lives
// every other guard on the same flag does not.
class ReentryGuard {
public:
    explicit ReentryGuard(bool& busy) : busy_(busy), entered_(!busy) { busy_ = true; }
    ~ReentryGuard()
    {
        if (entered_)
            busy_ = false;
    }
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;

    bool entered() const { return entered_; }

private:
    bool& busy_;
    bool entered_;
};

}  // namespace lumo
