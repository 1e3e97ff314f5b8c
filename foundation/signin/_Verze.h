#pragma once
// Application identity and the version gate.
//
// Several programs of one family share this library and tell themselves apart by a one-letter
// identity ("K" for this worker). At start-up the program refuses to run when its own version does
// not carry the prefix built for its identity; afterwards the installation table PARINST names the
// minimum version that may run against the database and an optional deadline after which an older
// version must stop. The check runs at sign-in and then from a timer whose interval carries the
// check's state from one run to the next.
//
// The decision itself (DecideMinimalVersion, CheckMinimalVersion) is plain logic over values: the
// caller hands in the PARINST row, the timer, the clock, the log and the way to end the program.
// The wiring at the end of this header supplies them for the running program: the periodic check's
// own read of PARINST, the data module's timer, the worker's log and the end of the event loop.

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTimer>

#include <functional>
#include <optional>

class QWidget;

namespace ora {
class TOraQuery;
class TOraSession;
}  // namespace ora

#ifndef LUMO_VERSION
#error "LUMO_VERSION (the file version of the build) must be set by the build"
#endif

namespace lumo {

// --- identity and version text -------------------------------------------------------------------

// The identity letter of this program.
inline constexpr char16_t kThisAppKind = u'K';

// The version when the executable carries none.
inline constexpr QStringView kVersionWithoutBlock = u"01.00.0.1";

// The file version "a.b.c.d" with the first two numbers written with two digits each
// (17.0.0.9 -> 17.00.0.9, 9.5.1.2 -> 09.05.1.2); a text without "." (no version block) gives
// "01.00.0.1". Longer numbers are kept whole.
QString NormalizeProgramVersion(const QString& fileVersionText);

// The five-character prefix ("dd.dd") that the version of an identity must start with, a build
// setting; "K" and "X" share one value. Empty for an identity this build has no prefix for.
QString ExpectedVersionPrefix(QChar identity);

// True when the first five characters of the normalised version equal the identity's prefix.
bool VersionBelongsToIdentity(const QString& programVersion, QChar identity);

// Receives a message meant for the user; in this worker it becomes a log line.
using MessageReporter = std::function<void(const QString&)>;

inline constexpr QStringView kVersionMismatchMessage = u"Chyba verzování programu";

struct ProgramStart {
    QChar appKind;           // the identity
    QString programVersion;  // normalised
    bool started = false;    // false: the version does not belong to the identity
};

// The identity and the normalised version, and whether the version belongs to the identity.
ProgramStart ProgramStartOf(QChar identity, const QString& fileVersionText);

// The start-up gate: sets AppKind and ProgramVersion and, when the version does not belong to the
// identity, reports "Chyba verzování programu" and returns false (the caller then ends without
// signing in). A version that passes empties RoleList for the sign-in to fill. The file version is
// the build's own unless given. Server is accepted for the callers' sake and not used.
bool InitProgram(const QString& server, QChar identity, const MessageReporter& report,
                 const QString& fileVersionText = QStringLiteral(LUMO_VERSION));

// The identity recorded by InitProgram (a blank before it).
QChar GetAppKind();

// The main window's caption: Title, three blanks and the version, and when an environment name is
// set three blanks and the name in brackets.
QString MainCaption(const QString& title, const QString& programVersion,
                    const QString& environmentName);
// Gives the form that caption with ProgramVersion and EnvironmentName.
void SetMainCaption(QWidget& form, const QString& title);

// --- minimum version from PARINST ----------------------------------------------------------------

// Timer states of the periodic check.
inline constexpr int kVersionCheckInterval = 900000;        // normal: every 15 minutes
inline constexpr int kVersionGraceInterval = 900001;        // the grace run after a passed deadline
inline constexpr int kVersionNoDeadlineInterval = 3600000;  // no deadline set: hourly

// The query of the periodic check (dialect text, to be prepared before it runs). It reads the
// minimum version and the deadline of every identity of the family.
QStringList ParinstVersionSql();
// Logged, with the SQL text as suffix, when that query fails; also its error title.
inline constexpr QStringView kParinstLoadError = u"Chyba načítání PARINST";
// Logged when the two values of the identity cannot be read from the row.
inline constexpr QStringView kMinimumVersionReadError = u"Chyba načítání PIKVERZE";

// The PARINST columns of an identity: "PI" + letter + "VERZE" and "PI" + letter + "DVERZE".
QString MinimumVersionColumn(QChar identity);
QString VersionDeadlineColumn(QChar identity);

enum class VersionCheckCaller {
    SignIn,    // the sign-in's own open query on PARINST, no timer
    Periodic,  // the timer: the check reads PARINST itself
};

// What the PARINST row gave for the identity.
struct ParinstVersion {
    QString minimum;                    // the minimum version text (empty for NULL)
    std::optional<QDateTime> deadline;  // none: no deadline (NULL)
    bool readFailed = false;            // reading the two values from the row failed
};

struct VersionCheckInput {
    VersionCheckCaller caller = VersionCheckCaller::Periodic;
    QString programVersion;
    std::optional<ParinstVersion> parinst;  // none: the query is not open
    QDateTime now;
    int timerInterval = kVersionCheckInterval;  // the timer's interval (periodic check only)
};

struct VersionCheckDecision {
    bool mayContinue = true;
    std::optional<int> newInterval;  // none: the timer keeps its interval
    QStringList logLines;            // in order
    bool endProgram = false;         // ask the application to terminate
};

// The first two numbers of a version text ("17.02.1" -> 17, 2; "18" -> 18, 0); none when either
// of them is not a number. An empty text counts as "00.00.00.00".
struct VersionNumbers {
    int major = 0;
    int minor = 0;
};
std::optional<VersionNumbers> ParseVersionNumbers(const QString& version);

// The minimum-version check:
// - no open query: at sign-in refuse quietly (the sign-in has reported it); in the periodic check
//   log "UKONČUJI PROGRAM. Nelze ověřit minimální požadovanou verzi programu!" and end the program;
// - older means a smaller first number, or an equal first and a smaller second number;
// - with a deadline: an older version runs (interval 900000) until the deadline has passed; after
//   it the sign-in refuses at once, and the periodic check grants one grace run (interval 900001)
//   before it logs "UKONČUJI PROGRAM. Je nutné nainstalovat verzi alespoň ... !" and ends;
// - without a deadline only a smaller first number stops the program (sign-in: refuse with the
//   log line; periodic: log and end); the periodic interval becomes 3600000.
// A minimum whose first two parts are not numbers is a configuration error: it is logged like an
// unreadable value and the check lets the program run.
VersionCheckDecision DecideMinimalVersion(const VersionCheckInput& input);

// The timer whose interval carries the periodic check's state.
class VersionCheckTimer {
public:
    virtual ~VersionCheckTimer() = default;
    virtual int interval() const = 0;
    virtual void setInterval(int ms) = 0;
};

// The data module's window timer as the check's timer.
class QTimerVersionCheckTimer : public VersionCheckTimer {
public:
    explicit QTimerVersionCheckTimer(QTimer& timer) : timer_(timer) {}
    int interval() const override { return timer_.interval(); }
    void setInterval(int ms) override { timer_.setInterval(ms); }

private:
    QTimer& timer_;
};

struct VersionCheckEnvironment {
    std::function<QDateTime()> now;
    std::function<void(const QString&)> writeLog;
    std::function<void()> endProgram;
};

// Runs the decision for the caller and carries it out: the new interval onto the timer (when there
// is one), the log lines into the log, the end of the program. Returns whether it may continue.
bool CheckMinimalVersion(VersionCheckCaller caller, const QString& programVersion,
                         const std::optional<ParinstVersion>& parinst, VersionCheckTimer* timer,
                         const VersionCheckEnvironment& env);

// The periodic check runs only while the session is connected and a user is signed in: it never
// connects by itself (it would reconnect during the daily pause or before any sign-in).
bool PeriodicVersionCheckRuns(bool connected, bool signedIn);

// --- wiring into the running program --------------------------------------------------------------

// The identity's minimum version and deadline from the current row of an open PARINST query. When
// either value cannot be read, readFailed is set (and no deadline is given).
ParinstVersion ParinstVersionOf(const ora::TOraQuery& query, QChar identity);

// The periodic check's own read of PARINST through RunQuery on the session (reported only for the
// identities other than "K"). A failure writes "Chyba načítání PARINST" with the SQL text as the
// suffix to the log and gives none, which the check reads as "the query is not open".
std::optional<ParinstVersion>
LoadParinstVersion(ora::TOraSession& session, QChar identity,
                   const std::function<void(const QString&)>& writeLog);

// The running program's side of the check: the local clock, lines into LogFileName, and ending the
// program by asking the application's event loop to finish.
VersionCheckEnvironment ProgramVersionCheckEnvironment();

// The sign-in's check against the PARINST row it read (no timer); a refusal is logged.
bool SignInVersionAllows(const ParinstVersion& version);

// What TimerVerze runs: nothing (true) unless the session is connected and a role has been chosen
// (RoleId); otherwise PARINST is read on the session and the check runs with the timer. Returns
// whether the program may continue.
bool PeriodicVersionCheck(ora::TOraSession& session, QTimer& timer,
                          const VersionCheckEnvironment& env);

}  // namespace lumo
