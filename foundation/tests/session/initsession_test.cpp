// The parts of the session start that need no database: the folder settings, the developer flag,
// the feature-switch flags, the once-per-session rule, and the developer dump that stays off until
// a developer folder is configured.

#include "foundation/params/_params.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"

#include "platform/db/OraQuery.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// The marker counts only at the start and only with a separator after it. That separator and one
// at the end of the temporary folder merge into a single slash: "/var/tmp/" with "%Temp%/lumo/"
// gives "/var/tmp/lumo/". The rest of the setting is kept as written, so a final backslash stays a
// backslash.
TEST(WorkDirSetting, ALeadingTempIsTheTemporaryFolderWhateverItsCase)
{
    const struct {
        QString workDir;
        QString temp;
        QString expected;
    } cases[] = {
        {u"%TEMP%\\lumo\\"_s, u"/var/tmp"_s, u"/var/tmp/lumo\\"_s},
        {u"%temp%\\lumo\\"_s, u"/var/tmp"_s, u"/var/tmp/lumo\\"_s},
        {u"%Temp%/lumo/"_s, u"/var/tmp/"_s, u"/var/tmp/lumo/"_s},
        {u"%TEMP%/"_s, u"/var/tmp"_s, u"/var/tmp/"_s},
        {u"/srv/lumo/log/"_s, u"/var/tmp"_s, u"/srv/lumo/log/"_s},
        {u"/srv/%TEMP%/x/"_s, u"/var/tmp"_s, u"/srv/%TEMP%/x/"_s},  // only at the start
        {u"%TEMP%lumo/"_s, u"/var/tmp"_s, u"%TEMP%lumo/"_s},        // not without a separator
        {u"%TEMP%"_s, u"/var/tmp"_s, u"%TEMP%"_s},
        {u"%TEMPX%/lumo/"_s, u"/var/tmp"_s, u"%TEMPX%/lumo/"_s},
        {QString(), u"/var/tmp"_s, QString()},
        // Without TEMP the system's temporary folder stands in: never a folder relative to the
        // place the program was started from.
        {u"%TEMP%/lumo/"_s, QString(), QDir::tempPath() + u"/lumo/"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandWorkDir(c.workDir, c.temp), c.expected) << c.workDir.toStdString();
}

TEST(WorkDirSetting, AtMost256CharactersOfTempAreTaken)
{
    // The folder is 301 characters long, a slash and 300 letters. The cut keeps the slash and 255
    // letters, and the rest of the setting follows the shortened folder.
    const QString temp = u'/' + QString(300, u'a');
    EXPECT_EQ(ExpandWorkDir(u"%TEMP%/x/"_s, temp), temp.left(256) + u"/x/"_s);
}

// The folder lookup is passed in as a function, which lets the test count the calls. A setting
// with the marker is replaced as a whole: "%DOCUMENTS%\Sluc\" gives the documents folder itself,
// without "Sluc".
TEST(DocumentsDirSetting, OnlyALeadingDocumentsMarkerAsksForTheFolder)
{
    int asked = 0;
    const auto folder = [&] {
        ++asked;
        return u"/home/novak/Dokumenty/"_s;
    };
    const struct {
        QString setting;
        QString expected;
    } cases[] = {
        {u"%DOCUMENTS%\\Sluc\\"_s, u"/home/novak/Dokumenty/"_s},
        {u"%documents%/"_s, u"/home/novak/Dokumenty/"_s},
        {u"/tmp/quorel/tmp/"_s, u"/tmp/quorel/tmp/"_s},
        {u"%DOCUMENTS%"_s, u"%DOCUMENTS%"_s},
        {u"x%DOCUMENTS%/"_s, u"x%DOCUMENTS%/"_s},
    };
    // Rows whose result differs from the setting are those with a marker, here the first two, so
    // the lookup must have run exactly twice.
    int expectedAsks = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveDocumentsDir(c.setting, folder), c.expected) << c.setting.toStdString();
        if (c.expected != c.setting)
            ++expectedAsks;
    }
    EXPECT_EQ(asked, expectedAsks);

    const auto unknown = []() -> QString {
        throw std::runtime_error("Nenalezen adresář Moje dokumenty");
    };
    // A lookup that fails passes its exception on to the caller instead of yielding some other
    // folder.
    EXPECT_THROW(ResolveDocumentsDir(u"%DOCUMENTS%/"_s, unknown), std::runtime_error);
    // The same failing lookup does no harm without a marker, because it is not called.
    EXPECT_EQ(ResolveDocumentsDir(u"/tmp/x/"_s, unknown), u"/tmp/x/"_s);
}

// Login and workstation must both match and neither may be empty. If empty texts matched, the
// default settings would switch developer mode on for an empty login on an unnamed computer.
TEST(DeveloperFlag, OnOnlyForTheConfiguredLoginOnTheConfiguredWorkstation)
{
    const struct {
        const char* login;
        const char* computer;
        const char* devLogin;
        const char* devWorkstation;
        bool on;
    } cases[] = {
        {"NOVAK", "VYVOJ1", "NOVAK", "VYVOJ1", true},
        {"NOVAK", "vyvoj1", "NOVAK", "VYVOJ1", true},  // the computer name in upper case
        {"NOVAK", "VYVOJ2", "NOVAK", "VYVOJ1", false},
        {"SVOBODA", "VYVOJ1", "NOVAK", "VYVOJ1", false},
        {"", "", "", "", false},              // the settings are empty by default
        {"", "VYVOJ1", "", "VYVOJ1", false},  // an empty login is no developer login
        {"NOVAK", "", "NOVAK", "", false},
        {"NOVAK", "VYVOJ1", "NOVAK", "", false},
        {"NOVAK", "VYVOJ1", "", "VYVOJ1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeveloperModeFor(QString::fromUtf8(c.login), QString::fromUtf8(c.computer),
                                   QString::fromUtf8(c.devLogin),
                                   QString::fromUtf8(c.devWorkstation)),
                  c.on)
            << c.login << "@" << c.computer << " / " << c.devLogin << "@" << c.devWorkstation;
    }
}

TEST(DeveloperFlag, TheDeveloperLoginNeedsASetting)
{
    const QString savedLogin = LoginUser;
    LoginUser.clear();
    DeveloperLogin.clear();
    EXPECT_FALSE(IsDeveloperLogin());  // two empty texts are no match
    LoginUser = u"NOVAK"_s;
    EXPECT_FALSE(IsDeveloperLogin());
    DeveloperLogin = u"NOVAK"_s;
    EXPECT_TRUE(IsDeveloperLogin());
    LoginUser = u"SVOBODA"_s;
    EXPECT_FALSE(IsDeveloperLogin());
    // Cleared, not restored: the last test of the developer dump expects this setting to be empty
    // when it runs in the same process.
    DeveloperLogin.clear();
    LoginUser = savedLogin;
}

// An entry has to match as a whole, with case. "21873-0=a", "21873-0=AA" and "115838-0=A" all
// leave the flags off, so neither a prefix nor a substring is enough.
TEST(SwitchFlags, AFlagIsOnOnlyForItsOwnSwitchWithTheValueA)
{
    const struct {
        QStringList switches;
        bool nameCheck;
        bool cap5;
    } cases[] = {
        {{}, false, false},
        {{u"15838-0=A"_s}, true, false},
        {{u"21873-0=A"_s}, false, true},
        {{u"15838-0=A"_s, u"21873-0=A"_s}, true, true},
        {{u"15838-0=N"_s, u"21873-0=N"_s}, false, false},
        {{u"15838-0="_s, u"21873-0=a"_s}, false, false},
        {{u"15838-00=A"_s, u"15838-1=A"_s, u"115838-0=A"_s},
         false,
         false},  // other steps, other requests
        {{u"21873-0=AA"_s}, false, false},
    };
    const QStringList saved = FeatureSwitches;
    for (const auto& c : cases) {
        FeatureSwitches = c.switches;
        // Both flags start at the opposite of the expected value. A DeriveSwitchFlags that only
        // switched flags on, or left one untouched, would fail: for "21873-0=A" the name check
        // starts true and must be turned off.
        NameCheckSwitch = !c.nameCheck;
        CreditCountCap5 = !c.cap5;
        DeriveSwitchFlags();
        EXPECT_EQ(NameCheckSwitch, c.nameCheck) << c.switches.join(u',').toStdString();
        EXPECT_EQ(CreditCountCap5, c.cap5) << c.switches.join(u',').toStdString();
    }
    FeatureSwitches = saved;
    NameCheckSwitch = false;
    CreditCountCap5 = false;
}

// The kind is compared with case, so 'k' has no column while 'K' has one. An empty column is what
// makes InitSession skip the preparation, as the test with kind 'S' shows.
TEST(SessionStart, TheCatalogueColumnOfThisProgram)
{
    EXPECT_EQ(CatalogueColumnOf(u'K'), u"TFRELEC"_s);
    for (QChar kind : {u' ', u'S', u'O', u'U', u'k'})
        EXPECT_TRUE(CatalogueColumnOf(kind).isEmpty()) << QString(kind).toStdString();
}

// WorkDir serves as the probe: as long as its marker is unexpanded, InitSessionState has not run.
// That also keeps these tests free of a database.
class SessionStartOnce : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedWorkDir = WorkDir;
        savedKind = AppKind;
        WorkDir = u"%TEMP%/lumo-nikdy/"_s;  // expanded only when InitSessionState runs
    }
    void TearDown() override
    {
        WorkDir = savedWorkDir;
        AppKind = savedKind;
        // The flag is global; left true, it would make a later InitSession in the same process
        // return without doing anything.
        SessionInitialized = false;
    }
    QString savedWorkDir;
    QChar savedKind;
};

TEST_F(SessionStartOnce, ASecondCallInTheSameSessionDoesNothing)
{
    // 'K' has a catalogue column, so only the flag set on the next line can keep InitSession from
    // doing the work.
    AppKind = u'K';
    SessionInitialized = true;
    EXPECT_TRUE(InitSession());
    EXPECT_EQ(WorkDir, u"%TEMP%/lumo-nikdy/"_s);
    EXPECT_TRUE(SessionInitialized);
}

// The call still returns true and sets the flag: having nothing to prepare is a success, not a
// failure.
TEST_F(SessionStartOnce, AnIdentityWithoutACatalogueColumnOnlyMarksTheSession)
{
    AppKind = u'S';
    SessionInitialized = false;
    EXPECT_TRUE(InitSession());
    EXPECT_TRUE(SessionInitialized);
    EXPECT_EQ(WorkDir, u"%TEMP%/lumo-nikdy/"_s);
}

// --- the developer dump ----------------------------------------------------------------------------

TEST(DeveloperDump, NothingIsWrittenWhileNoDeveloperFolderIsSet)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString savedCwd = QDir::currentPath();
    const QString savedFolder = DeveloperFolder;
    const QString savedLog = LogFileName;
    const QChar savedKind = AppKind;
    // With an empty folder the dump's path could end up relative, as plain "vyber.txt". Moving
    // into the temporary folder makes such a stray file show up in the listing below.
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    AppKind = u'K';
    LogFileName = tmp.filePath(u"lumo.log"_s);
    DeveloperMode = true;  // a failure to save would be reported

    ora::TOraQuery q;
    q.SetSQLText(u"SELECT 1 FROM DUAL"_s);
    DeveloperFolder.clear();
    DumpSql(q, u"vyber"_s, u"txt"_s);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList());

    // With a folder the dump is written there.
    DeveloperFolder = tmp.path() + u"/dev/"_s;
    // The folder has to exist and to end in a separator, since the file is expected at the
    // folder's text followed directly by "vyber.txt".
    ASSERT_TRUE(QDir().mkpath(DeveloperFolder));
    DumpSql(q, u"vyber"_s, u"txt"_s);
    EXPECT_TRUE(QFile::exists(DeveloperFolder + u"vyber.txt"_s));
    // With developer mode on a failed save would be logged, so the absent log shows that the dump
    // was saved without a complaint.
    EXPECT_FALSE(QFile::exists(LogFileName));

    DeveloperMode = false;
    DeveloperFolder = savedFolder;
    LogFileName = savedLog;
    AppKind = savedKind;
    // Leaves the temporary folder before `tmp` goes out of scope and deletes it; otherwise the
    // process would be left in a directory that no longer exists.
    QDir::setCurrent(savedCwd);
}

// Empty is the off state for all three: without a folder no dump is written, and without a login
// or a workstation there is no developer mode.
TEST(DeveloperDump, TheDeveloperSettingsAreEmptyByDefault)
{
    // Read before any test of this program sets them.
    EXPECT_TRUE(DeveloperFolder.isEmpty());
    EXPECT_TRUE(DeveloperLogin.isEmpty());
    EXPECT_TRUE(DeveloperWorkstation.isEmpty());
}

}  // namespace
