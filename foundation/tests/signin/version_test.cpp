// The identity gate at start-up and the minimum-version check of PARINST with its timer states.

#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/signin/_Verze.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>
#include <QTimer>

#include <optional>

namespace lumo {
namespace {

// --- version text and the start-up gate ----------------------------------------------------------

TEST(VersionText, NormalisesTheFirstTwoNumbersToTwoDigits)
{
    const struct {
        const char* file;
        const char* version;
    } cases[] = {
        {"17.0.0.9", "17.00.0.9"},
        {"9.5.1.2", "09.05.1.2"},
        {"17.00.0.9", "17.00.0.9"},
        {"1.0.0.1", "01.00.0.1"},
        {"100.2.3.4", "100.02.3.4"},  // a longer number is kept whole
        {"17.12.10.200", "17.12.10.200"},
        {"", "01.00.0.1"},    // no version block
        {"17", "01.00.0.1"},  // no "."
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormalizeProgramVersion(QString::fromUtf8(c.file)), QString::fromUtf8(c.version))
            << c.file;
    }
}

TEST(VersionText, FirstTwoNumbersCompareAsNumbers)
{
    // Parts after the second number are ignored, and a missing second number counts as 0, so "18"
    // is 18.0. A dot with nothing after it is an error, though, as are signs and letters. Blank
    // text is a valid 0.0, which no program version is older than.
    const struct {
        const char* text;
        std::optional<VersionNumbers> numbers;
    } cases[] = {
        {"17.02", VersionNumbers{17, 2}},
        {"17.02.5.1", VersionNumbers{17, 2}},
        {"09.05.1.2", VersionNumbers{9, 5}},
        {"18", VersionNumbers{18, 0}},
        {"", VersionNumbers{0, 0}},  // empty counts as 00.00.00.00
        {"  ", VersionNumbers{0, 0}},
        {" 18.01 ", VersionNumbers{18, 1}},
        {"abc", std::nullopt},
        {"17.x", std::nullopt},
        {"17.", std::nullopt},
        {".5", std::nullopt},
        {"-1.0", std::nullopt},
        {"17.+2", std::nullopt},
        {"99999999999.0", std::nullopt},  // beyond an int
    };
    for (const auto& c : cases) {
        const std::optional<VersionNumbers> got = ParseVersionNumbers(QString::fromUtf8(c.text));
        // Has to be fatal: once both sides are known to agree, the block below may read c.numbers
        // whenever got has a value.
        ASSERT_EQ(got.has_value(), c.numbers.has_value()) << '"' << c.text << '"';
        if (got) {
            EXPECT_EQ(got->major, c.numbers->major) << c.text;
            EXPECT_EQ(got->minor, c.numbers->minor) << c.text;
        }
    }
}

// The build's prefix, split so that the cases below follow a changed build setting.
struct BuiltPrefix {
    int major;
    int minor;
};
BuiltPrefix BuildPrefix()
{
    const QString prefix = QStringLiteral(LUMO_VERSION_PREFIX_K);
    // Relies on the fixed form of two digits, a separator and two digits, which
    // PrefixIsABuildSettingSharedByKAndX checks as a length of 5. "17.02" gives 17 and 2.
    return {prefix.left(2).toInt(), prefix.mid(3, 2).toInt()};
}
QString FileVersion(int major, int minor, int release, int build)
{
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}

TEST(VersionGate, PrefixIsABuildSettingSharedByKAndX)
{
    const QString prefix = QStringLiteral(LUMO_VERSION_PREFIX_K);
    ASSERT_EQ(prefix.size(), 5);
    EXPECT_EQ(ExpectedVersionPrefix(u'K'), prefix);
    EXPECT_EQ(ExpectedVersionPrefix(u'X'), prefix);
    // An identity without a prefix gets an empty string, and the gate must treat that as no match
    // and not as a prefix that fits anything.
    EXPECT_TRUE(ExpectedVersionPrefix(u'U').isEmpty());
    EXPECT_TRUE(ExpectedVersionPrefix(u' ').isEmpty());
}

TEST(VersionGate, TheBuildsOwnVersionPassesItsOwnGate)
{
    // The full version and the prefix are two build values. If only one of them were changed, the
    // program would refuse its own start, and this test fails first.
    EXPECT_TRUE(ProgramStartOf(u'K', QStringLiteral(LUMO_VERSION)).started);
}

TEST(VersionGate, OnlyTheFirstTwoNumbersOfTheIdentitysPrefixStart)
{
    // The cases are computed from the build's prefix, so raising it does not require new literals
    // here. The third and fourth number vary freely without affecting the result.
    const BuiltPrefix p = BuildPrefix();
    const struct {
        QChar identity;
        QString file;
        bool started;
    } cases[] = {
        {u'K', FileVersion(p.major, p.minor, 0, 9), true},
        {u'K', FileVersion(p.major, p.minor, 7, 123), true},
        {u'X', FileVersion(p.major, p.minor, 0, 1), true},
        {u'K', FileVersion(p.major, p.minor + 1, 0, 9), false},
        {u'K', FileVersion(p.major + 1, p.minor, 0, 9), false},
        {u'U', FileVersion(p.major, p.minor, 0, 9), false},  // no prefix for that identity here
        {u'K', QString(), false},                            // no version block: 01.00.0.1
    };
    for (const auto& c : cases) {
        const ProgramStart s = ProgramStartOf(c.identity, c.file);
        EXPECT_EQ(s.started, c.started)
            << c.file.toStdString() << " as " << char(c.identity.unicode());
        // Identity and normalised version are filled in for refused starts too, since InitProgram
        // records both before the refusal is known to the user.
        EXPECT_EQ(s.appKind, c.identity);
        EXPECT_EQ(s.programVersion, NormalizeProgramVersion(c.file));
    }
}

// InitProgram writes the globals AppKind and ProgramVersion, so they are saved before and restored
// after each test to keep the tests independent of their order.
class InitProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedKind_ = AppKind;
        savedVersion_ = ProgramVersion;
    }
    void TearDown() override
    {
        AppKind = savedKind_;
        ProgramVersion = savedVersion_;
    }
    QStringList reported;
    // Collects the messages instead of showing them. It captures the fixture, so it must not be
    // kept beyond the test.
    MessageReporter reporter()
    {
        return [this](const QString& m) { reported << m; };
    }

private:
    QChar savedKind_;
    QString savedVersion_;
};

TEST_F(InitProgramTest, MatchingVersionStartsSilentlyAndRecordsIdentityAndVersion)
{
    const BuiltPrefix p = BuildPrefix();
    EXPECT_TRUE(InitProgram(QStringLiteral("STUDY"), u'K', reporter(),
                            FileVersion(p.major, p.minor, 0, 9)));
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_EQ(GetAppKind(), QChar(u'K'));
    // Holds only if the version was normalised on the way: the file version has unpadded numbers,
    // while the prefix has two digits in each place.
    EXPECT_EQ(ProgramVersion, QStringLiteral(LUMO_VERSION_PREFIX_K) + QStringLiteral(".0.9"));
}

TEST_F(InitProgramTest, ForeignVersionIsReportedOnceAndRefused)
{
    const BuiltPrefix p = BuildPrefix();
    // Only the first number differs, and the identity is a known one, so the refusal comes from
    // the version and not from a missing prefix.
    EXPECT_FALSE(InitProgram(QString(), u'K', reporter(), FileVersion(p.major + 1, 0, 0, 1)));
    EXPECT_EQ(reported, QStringList{QStringLiteral("Chyba verzování programu")});
    // The identity and the version are recorded all the same: the log of the refusal names them.
    EXPECT_EQ(GetAppKind(), QChar(u'K'));
    EXPECT_EQ(ProgramVersion, NormalizeProgramVersion(FileVersion(p.major + 1, 0, 0, 1)));
}

TEST_F(InitProgramTest, AStartEmptiesTheRoleListARefusalLeavesIt)
{
    const BuiltPrefix p = BuildPrefix();
    RoleList = QStringList{QStringLiteral("role of an earlier sign-in")};
    // The refusal must come first: the successful start below empties the list, after which there
    // would be nothing left to show that a refusal keeps it.
    EXPECT_FALSE(InitProgram(QString(), u'K', reporter(), FileVersion(p.major + 1, 0, 0, 1)));
    EXPECT_EQ(RoleList.size(), 1);
    EXPECT_TRUE(InitProgram(QString(), u'K', reporter(), FileVersion(p.major, p.minor, 0, 1)));
    EXPECT_TRUE(RoleList.isEmpty());
}

TEST_F(InitProgramTest, DefaultsToTheBuildsFileVersion)
{
    // The file version is left out here, in which case the one compiled into the build is used.
    EXPECT_TRUE(InitProgram(QString(), u'K', reporter()));
    EXPECT_EQ(ProgramVersion, NormalizeProgramVersion(QStringLiteral(LUMO_VERSION)));
}

TEST(MainCaptionRule, VersionAndEnvironmentAfterThreeBlanks)
{
    EXPECT_EQ(MainCaption(QStringLiteral("Lumorad"), QStringLiteral("17.00.0.1"), QString()),
              QStringLiteral("Lumorad   17.00.0.1"));
    EXPECT_EQ(
        MainCaption(QStringLiteral("Lumorad"), QStringLiteral("17.00.0.1"), QStringLiteral("TEST")),
        QStringLiteral("Lumorad   17.00.0.1   (TEST)"));
}

// --- the PARINST query ---------------------------------------------------------------------------

TEST(ParinstQuery, ReadsBothColumnsOfEveryIdentityOfTheFamily)
{
    // The query comes as a list of lines; joining them lets a column name be found on whichever
    // line it stands.
    const QString sql = ParinstVersionSql().join(u'\n');
    // Each letter is an identity with a minimum and a deadline column of its own. A single
    // statement reads them all, so the reader picks its pair afterwards by the letter.
    for (QChar id : QStringLiteral("UTPXSKQO")) {
        EXPECT_TRUE(sql.contains(MinimumVersionColumn(id))) << char(id.unicode());
        EXPECT_TRUE(sql.contains(VersionDeadlineColumn(id))) << char(id.unicode());
    }
    EXPECT_EQ(MinimumVersionColumn(u'K'), QStringLiteral("PIKVERZE"));
    EXPECT_EQ(VersionDeadlineColumn(u'K'), QStringLiteral("PIKDVERZE"));
    // The table comes on the last line, after the complete column list; a column added behind it
    // would break the statement.
    EXPECT_TRUE(ParinstVersionSql().last().startsWith(QStringLiteral("from PARINST")));
}

// --- the minimum-version decision ----------------------------------------------------------------

const QDateTime kNow(QDate(2024, 5, 10), QTime(10, 0));
const QString kCannotVerifyLine =
    QStringLiteral("UKONČUJI PROGRAM. Nelze ověřit minimální požadovanou verzi programu!");
// Logged when the values cannot be used, whether reading them failed or the minimum is not a
// version. It does not stop the program by itself.
const QString kReadErrorLine = QStringLiteral("Chyba načítání PIKVERZE");
QString InstallLine(const char* minimum)
{
    return QStringLiteral("UKONČUJI PROGRAM. Je nutné nainstalovat verzi alespoň ")
           + QString::fromUtf8(minimum) + QStringLiteral(" !");
}

constexpr auto SignIn = VersionCheckCaller::SignIn;
constexpr auto Periodic = VersionCheckCaller::Periodic;

// One call of DecideMinimalVersion with its complete result. Fields are filled by position, so the
// order here has to match the cases below.
struct DecisionCase {
    const char* what;
    VersionCheckCaller caller;
    const char* program;
    // Empty means that there was no readable query at all. That is different from a row with
    // readFailed set, which exists but whose values are doubtful.
    std::optional<ParinstVersion> parinst;
    // The timer's interval on entry, which doubles as the state of the check: 900000 is the normal
    // 15 minutes, 3600000 the hourly state without a deadline, and 900001 means that the grace run
    // has been granted.
    int interval;
    bool mayContinue;
    // Empty means the timer is to be left alone, which is not the same as setting the current
    // value again. The sign-in cases all expect it empty.
    std::optional<int> newInterval;
    QStringList log;
    // Set only for periodic refusals. A refused sign-in reports through mayContinue and leaves the
    // program running.
    bool end;
};

// The deadline is given in seconds relative to kNow: -1 has just passed, 0 is exactly now and
// still allowed, and leaving it out means there is none.
ParinstVersion Row(const char* minimum, std::optional<qint64> deadlineSecsFromNow = std::nullopt,
                   bool readFailed = false)
{
    ParinstVersion r;
    r.minimum = QString::fromUtf8(minimum);
    if (deadlineSecsFromNow)
        r.deadline = kNow.addSecs(*deadlineSecsFromNow);
    r.readFailed = readFailed;
    return r;
}

constexpr qint64 kDay = 24 * 3600;

TEST(MinimalVersionDecision, EveryStateOfTheCheck)
{
    // Without a deadline only the first number counts: 17.01 runs under a minimum of 17.02 but not
    // under 18.00. With one, both numbers count. Take 17.01, minimum 17.02 and a deadline passed
    // yesterday: at 900000 the check continues and sets 900001, and at 900001 it ends the program.
    // A sign-in has no grace run and refuses at once.
    const DecisionCase cases[] = {
        // no deadline: only the first number stops the program
        {"minor older, no deadline, periodic",
         Periodic,
         "17.01.0.1",
         Row("17.02"),
         900000,
         true,
         3600000,
         {},
         false},
        {"minor older, no deadline, sign-in",
         SignIn,
         "17.01.0.1",
         Row("17.02"),
         0,
         true,
         std::nullopt,
         {},
         false},
        {"major older, no deadline, sign-in refuses and logs why",
         SignIn,
         "17.01.0.1",
         Row("18.00"),
         0,
         false,
         std::nullopt,
         {InstallLine("18.00")},
         false},
        {"major older, no deadline, periodic ends",
         Periodic,
         "17.01.0.1",
         Row("18.00"),
         900000,
         false,
         3600000,
         {InstallLine("18.00")},
         true},
        {"major older, no deadline, periodic at the hourly state",
         Periodic,
         "17.01.0.1",
         Row("18.00"),
         3600000,
         false,
         3600000,
         {InstallLine("18.00")},
         true},
        {"newer, no deadline",
         Periodic,
         "18.00.0.1",
         Row("17.50"),
         900000,
         true,
         3600000,
         {},
         false},
        {"one-number minimum",
         SignIn,
         "17.99.0.1",
         Row("18"),
         0,
         false,
         std::nullopt,
         {InstallLine("18")},
         false},
        {"empty minimum counts as 00.00.00.00",
         Periodic,
         "01.00.0.1",
         Row(""),
         900000,
         true,
         3600000,
         {},
         false},

        // with a deadline
        {"older, deadline tomorrow: stays at 15 minutes",
         Periodic,
         "17.01.0.1",
         Row("17.02", kDay),
         900000,
         true,
         900000,
         {},
         false},
        {"older, deadline tomorrow, from the hourly state back to 15 minutes",
         Periodic,
         "17.01.0.1",
         Row("17.02", kDay),
         3600000,
         true,
         900000,
         {},
         false},
        {"older, deadline tomorrow, sign-in",
         SignIn,
         "17.01.0.1",
         Row("17.02", kDay),
         0,
         true,
         std::nullopt,
         {},
         false},
        {"older, deadline exactly now still runs",
         Periodic,
         "17.01.0.1",
         Row("17.02", 0),
         900000,
         true,
         900000,
         {},
         false},
        {"older, deadline passed: first periodic check grants the grace run",
         Periodic,
         "17.01.0.1",
         Row("17.02", -kDay),
         900000,
         true,
         900001,
         {},
         false},
        {"older, deadline a second ago",
         Periodic,
         "17.01.0.1",
         Row("17.02", -1),
         900000,
         true,
         900001,
         {},
         false},
        {"older, deadline passed, from the hourly state",
         Periodic,
         "17.01.0.1",
         Row("17.02", -kDay),
         3600000,
         true,
         900001,
         {},
         false},
        {"older, deadline passed, after the grace run: ends",
         Periodic,
         "17.01.0.1",
         Row("17.02", -kDay),
         900001,
         false,
         std::nullopt,
         {InstallLine("17.02")},
         true},
        {"older, deadline passed, sign-in refuses at once",
         SignIn,
         "17.01.0.1",
         Row("17.02", -kDay),
         0,
         false,
         std::nullopt,
         {InstallLine("17.02")},
         false},
        {"major older, deadline passed, grace run first",
         Periodic,
         "17.05.0.1",
         Row("18.00", -kDay),
         900000,
         true,
         900001,
         {},
         false},
        {"equal version, deadline passed: timer untouched",
         Periodic,
         "17.02.0.1",
         Row("17.02", -kDay),
         900001,
         true,
         std::nullopt,
         {},
         false},
        {"newer, deadline passed",
         Periodic,
         "18.00.0.1",
         Row("17.05", -kDay),
         900000,
         true,
         std::nullopt,
         {},
         false},
        {"empty minimum, deadline passed",
         Periodic,
         "01.00.0.1",
         Row("", -kDay),
         900001,
         true,
         std::nullopt,
         {},
         false},
        {"numbers compare as numbers, not as text (17.10 is not older than 17.9)",
         SignIn,
         "17.10.0.1",
         Row("17.9", -kDay),
         0,
         true,
         std::nullopt,
         {},
         false},
        {"two digits against one (09.05 is older than 9.10)",
         SignIn,
         "09.05.1.2",
         Row("9.10", -kDay),
         0,
         false,
         std::nullopt,
         {InstallLine("9.10")},
         false},
        {"four-part minimum",
         SignIn,
         "17.01.0.1",
         Row("17.02.5.1", -kDay),
         0,
         false,
         std::nullopt,
         {InstallLine("17.02.5.1")},
         false},

        // unreadable PARINST
        {"no query in the periodic check ends the program",
         Periodic,
         "17.00.0.1",
         std::nullopt,
         900000,
         false,
         std::nullopt,
         {kCannotVerifyLine},
         true},
        {"sign-in's query not open: refused quietly",
         SignIn,
         "17.00.0.1",
         std::nullopt,
         0,
         false,
         std::nullopt,
         {},
         false},

        // unreadable values: logged, no deadline
        {"values unreadable: no deadline",
         Periodic,
         "17.01.0.1",
         Row("17.02", -kDay, true),
         900001,
         true,
         3600000,
         {kReadErrorLine},
         false},
        {"values unreadable, the minimum read still stops a major-older version",
         Periodic,
         "17.01.0.1",
         Row("18.00", -kDay, true),
         900001,
         false,
         3600000,
         {kReadErrorLine, InstallLine("18.00")},
         true},
        {"a minimum that is not a version is a configuration error, logged",
         Periodic,
         "17.01.0.1",
         Row("abc", -kDay),
         900001,
         true,
         3600000,
         {kReadErrorLine},
         false},
        {"a minimum with a broken second number",
         SignIn,
         "01.00.0.1",
         Row("99.x"),
         0,
         true,
         std::nullopt,
         {kReadErrorLine},
         false},
    };
    for (const DecisionCase& c : cases) {
        // The decision depends on these inputs alone, with the clock and the interval passed in,
        // so each state can be set up directly without waiting for a timer.
        VersionCheckInput in;
        in.caller = c.caller;
        in.programVersion = QString::fromUtf8(c.program);
        in.parinst = c.parinst;
        in.now = kNow;
        in.timerInterval = c.interval;
        const VersionCheckDecision d = DecideMinimalVersion(in);
        EXPECT_EQ(d.mayContinue, c.mayContinue) << c.what;
        // Compares optionals, so a case expecting no change fails even if the decision returns the
        // interval that is already set.
        EXPECT_EQ(d.newInterval, c.newInterval) << c.what;
        // The order of the lines counts: the read error comes before the install line when both
        // are logged.
        EXPECT_EQ(d.logLines, c.log) << c.what;
        EXPECT_EQ(d.endProgram, c.end) << c.what;
    }
}

// --- the check over time, with a timer and a clock ----------------------------------------------

class FakeTimer : public VersionCheckTimer {
public:
    int interval() const override { return interval_; }
    // Counts each call, including one that sets the same value, so a test can prove the timer was
    // not touched at all.
    void setInterval(int ms) override
    {
        interval_ = ms;
        ++changes;
    }
    int changes = 0;

private:
    // Starts at the normal interval; starting at the grace value would make the first passed
    // deadline end the program.
    int interval_ = kVersionCheckInterval;
};

class VersionCheckRun : public ::testing::Test {
protected:
    QDateTime now = kNow;
    QStringList log;
    int ends = 0;
    FakeTimer timer;
    // The clock function reads the fixture's now at each call, so time moved on by tick() is seen
    // by the next check.
    VersionCheckEnvironment env()
    {
        return {[this] { return now; }, [this](const QString& l) { log << l; }, [this] { ++ends; }};
    }
    // Plays one firing of the timer: a periodic check followed by the wait until the next one.
    bool tick(const std::optional<ParinstVersion>& row, const char* program = "17.01.0.1")
    {
        const bool ok =
            CheckMinimalVersion(Periodic, QString::fromUtf8(program), row, &timer, env());
        // Must follow the check, because the wait is governed by the interval the check has just
        // set, not by the one it found.
        now = now.addMSecs(timer.interval());
        return ok;
    }
};

TEST_F(VersionCheckRun, PassedDeadlineEndsTheProgramOneCheckLater)
{
    // The same row is used for both checks, so the different results can only come from the
    // interval left by the first one.
    const ParinstVersion row = Row("17.02", -kDay);
    EXPECT_TRUE(tick(row));
    EXPECT_EQ(timer.interval(), kVersionGraceInterval);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(ends, 0);

    EXPECT_FALSE(tick(row));
    EXPECT_EQ(log, QStringList{InstallLine("17.02")});
    EXPECT_EQ(ends, 1);
}

TEST_F(VersionCheckRun, TheIntervalCarriesTheStateAcrossAChangingInstallation)
{
    // No deadline yet: hourly.
    EXPECT_TRUE(tick(Row("17.02")));
    EXPECT_EQ(timer.interval(), kVersionNoDeadlineInterval);
    // The administrator sets a deadline two hours ahead: back to every 15 minutes.
    const ParinstVersion row{QStringLiteral("17.02"), now.addSecs(2 * 3600), false};
    // The interval is the only state carried over, and the hourly value must not be mistaken for a
    // granted grace run now that a deadline exists.
    EXPECT_TRUE(tick(row));
    EXPECT_EQ(timer.interval(), kVersionCheckInterval);
    int checks = 0;
    // The limit of 20 keeps a check that never ends the program from looping forever; the
    // expectation on ends then fails instead.
    while (ends == 0 && checks < 20) {
        tick(row);
        ++checks;
    }
    // 15-minute checks until the deadline, one grace run, then the end; nothing logged before it.
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(log, QStringList{InstallLine("17.02")});
    // Counted from the moment the deadline is set, the loop checks at 15, 30 and so on up to 120
    // minutes, which is the deadline itself and still passes. The ninth check at 135 minutes
    // grants the grace run, and the tenth, 15 minutes and 1 ms later, ends the program.
    EXPECT_LE(checks, 10);
    EXPECT_GT(now, row.deadline->addMSecs(kVersionCheckInterval));
}

TEST_F(VersionCheckRun, UpToDateVersionNeverTouchesTheTimerWithADeadline)
{
    // Version and minimum are equal while the deadline has passed, so this covers the case where a
    // deadline exists but does not concern this program.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(tick(Row("17.02", -kDay), "17.02.0.1"));
    EXPECT_EQ(timer.changes, 0);
    EXPECT_EQ(ends, 0);
}

TEST_F(VersionCheckRun, SignInWithoutATimerLogsAndDoesNotEndTheProgram)
{
    // A sign-in has no timer to pass, so a null one must be accepted both for a refusal and,
    // below, for a deadline still to come.
    EXPECT_FALSE(
        CheckMinimalVersion(SignIn, QStringLiteral("17.01.0.1"), Row("18.00"), nullptr, env()));
    EXPECT_EQ(log, QStringList{InstallLine("18.00")});
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(CheckMinimalVersion(SignIn, QStringLiteral("17.01.0.1"), Row("17.02", kDay),
                                    nullptr, env()));
    EXPECT_EQ(timer.changes, 0);
}

TEST_F(VersionCheckRun, UnreadableParinstEndsThePeriodicCheck)
{
    // A missing row gets no grace run: the first periodic check that cannot read PARINST ends the
    // program.
    EXPECT_FALSE(tick(std::nullopt));
    EXPECT_EQ(log, QStringList{kCannotVerifyLine});
    EXPECT_EQ(ends, 1);
}

TEST(PeriodicVersionCheck, DrivesTheIntervalOfARealTimer)
{
    QTimer qtimer;
    qtimer.setInterval(kVersionCheckInterval);
    // The adapter works directly on the QTimer, so the interval that carries the state is the real
    // one and not a copy kept beside it.
    QTimerVersionCheckTimer timer(qtimer);
    // The log and end functions are left empty because both checks below continue and log nothing.
    // A case that refuses would need real ones.
    const VersionCheckEnvironment env{[] { return kNow; }, {}, {}};
    EXPECT_TRUE(CheckMinimalVersion(Periodic, QStringLiteral("17.01.0.1"), Row("17.02", -kDay),
                                    &timer, env));
    EXPECT_EQ(qtimer.interval(), kVersionGraceInterval);
    // Taking the deadline away leads from the grace state back to the hourly one, so a deadline
    // set again later starts with a new grace run.
    EXPECT_TRUE(
        CheckMinimalVersion(Periodic, QStringLiteral("17.01.0.1"), Row("17.02"), &timer, env));
    EXPECT_EQ(qtimer.interval(), kVersionNoDeadlineInterval);
}

TEST(PeriodicVersionCheck, RunsOnlyWhileConnectedAndSignedIn)
{
    // Both conditions are required; if either is missing, the periodic check is skipped, which
    // PeriodicVersionCheck reports as true so that the program goes on.
    EXPECT_TRUE(PeriodicVersionCheckRuns(true, true));
    EXPECT_FALSE(PeriodicVersionCheckRuns(true, false));
    EXPECT_FALSE(PeriodicVersionCheckRuns(false, true));
    EXPECT_FALSE(PeriodicVersionCheckRuns(false, false));
}

}  // namespace
}  // namespace lumo
