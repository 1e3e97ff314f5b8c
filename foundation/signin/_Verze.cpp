/*
 * Decides whether this build may run, first against the prefix of its identity and later against
 * the minimum version stored in PARINST. InitProgram comes first, because it fills AppKind and
 * ProgramVersion, which the later checks and the window caption read. DecideMinimalVersion turns
 * plain values into a verdict without side effects, and CheckMinimalVersion applies that verdict
 * to the timer, the log and the running program. Sign-in enters through SignInVersionAllows with a
 * row it already has, while PeriodicVersionCheck reads the row itself through LoadParinstVersion
 * and ParinstVersionOf.
 */
#include "foundation/signin/_Verze.h"

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/sql/_SqlDialect.h"
#include "foundation/util/_StrUtil.h"

#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"

#include <QCoreApplication>
#include <QWidget>

#include <exception>

#ifndef LUMO_VERSION_PREFIX_K
#error "LUMO_VERSION_PREFIX_K (the version prefix of identity K) must be set by the build"
#endif

namespace lumo {

namespace {

constexpr QStringView kEndPrefix = u"UKONČUJI PROGRAM. ";
constexpr QStringView kCannotVerify = u"Nelze ověřit minimální požadovanou verzi programu!";
constexpr QStringView kInstallAtLeast = u"Je nutné nainstalovat verzi alespoň ";
// Parses to 0 and 0, and no program version is lower than that, so an empty minimum stops nobody.
constexpr QStringView kNoMinimum = u"00.00.00.00";

// The digit test comes first because toInt alone would also accept a sign or surrounding blanks.
// toInt still has to confirm the result: a text such as "99999999999" overflows int and gives
// none, and so does an empty part.
std::optional<int> DecimalPart(const QString& s)
{
    if (!IsAsciiDigits(s))
        return std::nullopt;
    bool ok = false;
    const int v = s.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

QString EndLine(const QString& reason) { return kEndPrefix.toString() + reason; }

QString InstallLine(const QString& minimum)
{
    return EndLine(kInstallAtLeast.toString() + minimum + QStringLiteral(" !"));
}

}  // namespace

QString NormalizeProgramVersion(const QString& fileVersionText)
{
    if (!fileVersionText.contains(u'.'))
        return kVersionWithoutBlock.toString();
    QStringList parts = fileVersionText.split(u'.');
    for (int i = 0; i < 2 && i < parts.size(); ++i) {
        parts[i] = parts[i].rightJustified(2, u'0');
    }
    return parts.join(u'.');
}

QString ExpectedVersionPrefix(QChar identity)
{
    if (identity == u'K' || identity == u'X')
        return QStringLiteral(LUMO_VERSION_PREFIX_K);
    return {};
}

bool VersionBelongsToIdentity(const QString& programVersion, QChar identity)
{
    const QString prefix = ExpectedVersionPrefix(identity);
    // An identity without a prefix must fail here. Without the isEmpty test, an empty version text
    // would equal the empty prefix and pass.
    return !prefix.isEmpty() && programVersion.left(5) == prefix;
}

ProgramStart ProgramStartOf(QChar identity, const QString& fileVersionText)
{
    ProgramStart start;
    start.appKind = identity;
    start.programVersion = NormalizeProgramVersion(fileVersionText);
    start.started = VersionBelongsToIdentity(start.programVersion, identity);
    return start;
}

bool InitProgram(const QString& /*server*/, QChar identity, const MessageReporter& report,
                 const QString& fileVersionText)
{
    const ProgramStart start = ProgramStartOf(identity, fileVersionText);
    // Both globals are set before the verdict is looked at, so they hold the identity and version
    // even when the start is refused.
    AppKind = start.appKind;
    ProgramVersion = start.programVersion;
    if (!start.started) {
        // Calling an empty std::function throws, so a caller without a reporter gets just the
        // false result.
        if (report)
            report(kVersionMismatchMessage.toString());
        return false;
    }
    RoleList.clear();
    return true;
}

QChar GetAppKind() { return AppKind; }

QString MainCaption(const QString& title, const QString& programVersion,
                    const QString& environmentName)
{
    QString caption = title + QStringLiteral("   ") + programVersion;
    if (!environmentName.isEmpty())
        caption += QStringLiteral("   (") + environmentName + u')';
    return caption;
}

void SetMainCaption(QWidget& form, const QString& title)
{
    // The title is a snapshot: ApplyInstallationRow fills EnvironmentName during sign-in, and a
    // caption set earlier does not follow it until this is called again.
    form.setWindowTitle(MainCaption(title, ProgramVersion, EnvironmentName));
}

QStringList ParinstVersionSql()
{
    // ParinstVersionOf reads the fields by name, so their order is free, but an identity needs
    // both of its columns in this select. The letters covered are U, T, P, X, S, K, Q and O.
    return {
        QStringLiteral(
            "Select PIUVERZE, PITVERZE, PIPVERZE, PIXVERZE, PISVERZE, PIKVERZE, PIQVERZE,"),
        QStringLiteral(
            "       PIUDVERZE, PITDVERZE, PIPDVERZE, PIXDVERZE, PISDVERZE, PIKDVERZE, PIQDVERZE"),
        QStringLiteral("      ,PIOVERZE, PIODVERZE "),
        QStringLiteral("from PARINST"),
    };
}

QString MinimumVersionColumn(QChar identity)
{
    return QStringLiteral("PI") + identity + QStringLiteral("VERZE");
}

QString VersionDeadlineColumn(QChar identity)
{
    return QStringLiteral("PI") + identity + QStringLiteral("DVERZE");
}

std::optional<VersionNumbers> ParseVersionNumbers(const QString& version)
{
    const QString text = version.trimmed().isEmpty() ? kNoMinimum.toString() : version.trimmed();
    const QStringList parts = text.split(u'.');
    const std::optional<int> major = DecimalPart(parts.value(0));
    if (!major)
        return std::nullopt;
    VersionNumbers n;
    n.major = *major;
    // Parts after the second are ignored, so "17.2.beta" gives 17 and 2. A second part that is
    // present must be a number: "17." and "17.x" both give none.
    if (parts.size() > 1) {
        const std::optional<int> minor = DecimalPart(parts.at(1));
        if (!minor)
            return std::nullopt;
        n.minor = *minor;
    }
    return n;
}

VersionCheckDecision DecideMinimalVersion(const VersionCheckInput& input)
{
    const bool periodic = input.caller == VersionCheckCaller::Periodic;
    VersionCheckDecision d;

    if (!input.parinst) {
        // At sign-in the sign-in's own query has reported its failure; the periodic check cannot
        // prove the version any more and stops the program.
        d.mayContinue = false;
        if (periodic) {
            d.logLines << EndLine(kCannotVerify.toString());
            d.endProgram = true;
        }
        return d;
    }

    const ParinstVersion& row = *input.parinst;
    std::optional<QDateTime> deadline = row.deadline;
    bool unreadable = row.readFailed;
    std::optional<VersionNumbers> minimum = ParseVersionNumbers(row.minimum);
    if (!minimum) {
        // A minimum that is not a version is as good as an unreadable one: nothing is proven
        // against the program, so it runs, and the log shows the configuration error.
        unreadable = true;
        minimum = VersionNumbers{};
    }
    // Dropping the deadline sends the case to the branch without one, where just a smaller first
    // number stops the program. If the minimum was read and the deadline alone failed, that
    // minimum still applies.
    if (unreadable) {
        d.logLines << kMinimumVersionReadError.toString();
        deadline.reset();
    }

    // The program's own version always parses after normalisation; a broken one counts as the
    // oldest possible version.
    const VersionNumbers program =
        ParseVersionNumbers(input.programVersion).value_or(VersionNumbers{});
    // Numbers are compared, not text, so 17.9 is older than 17.10. Program 17.02 against minimum
    // 18.00 is older in the first number; against 17.05 it is older in the second one alone, which
    // matters just while a deadline is set.
    const bool majorOlder = program.major < minimum->major;
    const bool older =
        majorOlder || (program.major == minimum->major && program.minor < minimum->minor);

    if (deadline) {
        if (!older)
            return d;
        // The instant of the deadline still counts as in time. Setting the normal interval also
        // takes back a grace state of 900001, for example after the deadline has been moved later.
        if (*deadline >= input.now) {
            if (periodic)
                d.newInterval = kVersionCheckInterval;
            return d;
        }
        // The interval doubles as memory. The first late check finds 900000 or 3600000 and sets
        // 900001; the next one finds 900001 and stops the program. Any other code that changes
        // this timer's interval would grant or cut short the grace run.
        if (!periodic || input.timerInterval == kVersionGraceInterval) {
            d.logLines << InstallLine(row.minimum);
            d.mayContinue = false;
            d.endProgram = periodic;
            return d;
        }
        // The first periodic check after the deadline: one more run, 15 minutes from now.
        d.newInterval = kVersionGraceInterval;
        return d;
    }

    // Applies even when the program is older in its second number: 17.02 against 17.05 without a
    // deadline keeps running and is checked hourly.
    if (periodic)
        d.newInterval = kVersionNoDeadlineInterval;
    if (majorOlder) {
        // At sign-in the same line tells the log why the sign-in failed.
        d.logLines << InstallLine(row.minimum);
        d.mayContinue = false;
        d.endProgram = periodic;
    }
    return d;
}

bool CheckMinimalVersion(VersionCheckCaller caller, const QString& programVersion,
                         const std::optional<ParinstVersion>& parinst, VersionCheckTimer* timer,
                         const VersionCheckEnvironment& env)
{
    VersionCheckInput input;
    input.caller = caller;
    input.programVersion = programVersion;
    input.parinst = parinst;
    input.now = env.now ? env.now() : QDateTime::currentDateTime();
    // Without a timer the normal interval stands in; the sign-in decision does not look at it.
    input.timerInterval = timer ? timer->interval() : kVersionCheckInterval;

    const VersionCheckDecision d = DecideMinimalVersion(input);
    if (timer && d.newInterval)
        timer->setInterval(*d.newInterval);
    if (env.writeLog) {
        for (const QString& line : d.logLines)
            env.writeLog(line);
    }
    // The end is requested after the log lines are written, so the reason is in the log before the
    // program closes.
    if (d.endProgram && env.endProgram)
        env.endProgram();
    return d.mayContinue;
}

bool PeriodicVersionCheckRuns(bool connected, bool signedIn) { return connected && signedIn; }

ParinstVersion ParinstVersionOf(const ora::TOraQuery& query, QChar identity)
{
    ParinstVersion v;
    try {
        // The minimum is read first, so a failure on the deadline leaves it filled in next to
        // readFailed. DecideMinimalVersion relies on the two together.
        v.minimum = query.FieldByName(MinimumVersionColumn(identity)).AsString();
        const ora::TOraField& deadline = query.FieldByName(VersionDeadlineColumn(identity));
        if (!deadline.IsNull())
            v.deadline = deadline.AsDateTime();
    } catch (const std::exception&) {
        v.readFailed = true;
        v.deadline.reset();
    }
    return v;
}

std::optional<ParinstVersion>
LoadParinstVersion(ora::TOraSession& session, QChar identity,
                   const std::function<void(const QString&)>& writeLog)
{
    ora::TOraQuery q(&session);
    SetDialectSql(q, ParinstVersionSql());
    // The worker reports nothing but its own log line; the others see the failure as a message.
    if (!RunQuery(q, false, identity != u'K', kParinstLoadError.toString())) {
        // The log line's suffix: the same "; " WriteLogLine puts between a text and its suffix.
        if (writeLog)
            writeLog(kParinstLoadError.toString() + QStringLiteral("; ") + q.SQLText());
        return std::nullopt;
    }
    // ParinstVersionOf needs the current row, so the values are taken out before the query is
    // closed.
    const ParinstVersion v = ParinstVersionOf(q, identity);
    q.Close();
    return v;
}

VersionCheckEnvironment ProgramVersionCheckEnvironment()
{
    VersionCheckEnvironment env;
    env.now = [] { return QDateTime::currentDateTime(); };
    env.writeLog = [](const QString& line) { WriteLogLine(LogFileName, line); };
    // The event loop ends and the program closes as it does after any other end of the loop.
    env.endProgram = [] { QCoreApplication::quit(); };
    return env;
}

bool SignInVersionAllows(const ParinstVersion& version)
{
    // The row always arrives as a filled optional here, so the branch for a query that is not open
    // cannot be reached from the sign-in.
    return CheckMinimalVersion(VersionCheckCaller::SignIn, ProgramVersion, version, nullptr,
                               ProgramVersionCheckEnvironment());
}

bool PeriodicVersionCheck(ora::TOraSession& session, QTimer& timer,
                          const VersionCheckEnvironment& env)
{
    // Reading PARINST on a closed session would connect it: during the daily pause, or before any
    // sign-in, that must not happen.
    if (!PeriodicVersionCheckRuns(session.Connected(), RoleId != 0))
        return true;
    // A failed read is not skipped: an empty row makes the periodic check log that the version
    // cannot be verified and end the program at once, without a grace run.
    const std::optional<ParinstVersion> row = LoadParinstVersion(session, AppKind, env.writeLog);
    QTimerVersionCheckTimer t(timer);
    return CheckMinimalVersion(VersionCheckCaller::Periodic, ProgramVersion, row, &t, env);
}

}  // namespace lumo
