// The installation's settings: the password rule a deployment describes, the values read from the
// local machine's registry key only, and each setting put into the one place the program reads it.

#include "foundation/routines/_ValidateFields.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/signin/_InstallSettings.h"
#include "foundation/signin/_login.h"

#include "platform/registry/Registry.h"
#include "platform/sys/SysInfo.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

TInstallSettings Rule(const QString& kind, const QString& prefix, const QString& suffix)
{
    TInstallSettings s;
    s.databasePassword = kind;
    s.databasePasswordPrefix = prefix;
    s.databasePasswordSuffix = suffix;
    return s;
}

TEST(PasswordRule, TheRuleADeploymentDescribes)
{
    struct Case {
        const char* what;
        TInstallSettings settings;
        QString typed;
        QString expected;  // the database password; the typed one when there is no rule
        bool rule;
        bool problem;
    };
    const Case cases[] = {
        {"no setting", Rule({}, u"ab"_s, u"cd"_s), u"heslo"_s, u"heslo"_s, false, false},
        {"none", Rule(u"none"_s, u"ab"_s, u"cd"_s), u"heslo"_s, u"heslo"_s, false, false},
        {"NONE", Rule(u"NONE"_s, {}, {}), u"heslo"_s, u"heslo"_s, false, false},
        {"prefix and suffix", Rule(u"affix"_s, u"ab"_s, u"cd"_s), u"heslo"_s, u"abheslocd"_s, true,
         false},
        {"all before", Rule(u"Affix"_s, u"a b!"_s, {}), u"x"_s, u"a b!x"_s, true, false},
        {"all after", Rule(u"affix"_s, {}, u"ŽŠČŘ"_s), u"x"_s, u"xŽŠČŘ"_s, true, false},
        {"a character outside the basic plane", Rule(u"affix"_s, u"😀"_s, u"abc"_s), u"x"_s,
         u"😀xabc"_s, true, false},
        {"three characters", Rule(u"affix"_s, u"Q7"_s, u"#"_s), u"heslo"_s, u"heslo"_s, false,
         true},
        {"five characters", Rule(u"affix"_s, u"Q7#"_s, u"Wk"_s), u"heslo"_s, u"heslo"_s, false,
         true},
        {"an unknown rule", Rule(u"reverse"_s, u"Q7"_s, u"Wk"_s), u"heslo"_s, u"heslo"_s, false,
         true},
    };
    for (const Case& c : cases) {
        QString problem;
        const auto rule = PasswordRuleOf(c.settings, &problem);
        EXPECT_EQ(rule != nullptr, c.rule) << c.what;
        EXPECT_EQ(!problem.isEmpty(), c.problem) << c.what;
        LoginSettings().passwordRule = rule;
        EXPECT_EQ(DatabasePassword(u"NOVAK"_s, c.typed), c.expected) << c.what;
        // What is wrong is said without the configured characters.
        if (!c.settings.databasePasswordPrefix.isEmpty()) {
            EXPECT_FALSE(problem.contains(c.settings.databasePasswordPrefix)) << c.what;
        }
        if (!c.settings.databasePasswordSuffix.isEmpty()) {
            EXPECT_FALSE(problem.contains(c.settings.databasePasswordSuffix)) << c.what;
        }
    }
    LoginSettings() = {};
}

class InstallSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        qputenv("XDG_CONFIG_HOME", tmp.filePath(u"home"_s).toUtf8());
        qputenv("XDG_CONFIG_DIRS", tmp.filePath(u"etc"_s).toUtf8());
        LogFileName = tmp.filePath(u"lumo.log"_s);
    }
    void TearDown() override
    {
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CONFIG_DIRS");
        LoginSettings() = {};
        DeveloperLogin.clear();
        DeveloperWorkstation.clear();
        DeveloperPersonId.clear();
        DeveloperFolder.clear();
        AlternativeMailDomain.clear();
        ThesisFileServiceAddress.clear();
        ThesisFileServiceNamespace.clear();
        LogFileName.clear();
    }

    static void write(plat::RegRoot root, const QList<QPair<QString, QString>>& values)
    {
        plat::TRegistry r(root);
        ASSERT_TRUE(r.openKey(QString::fromUtf16(kInstallSettingsKey), true));
        for (const auto& [name, value] : values)
            r.writeString(name, value);
        r.closeKey();
    }
    QString logText() const
    {
        QFile f(LogFileName);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir tmp;
};

TEST_F(InstallSettingsTest, EveryValueIsReadFromTheLocalMachine)
{
    write(plat::RegRoot::LocalMachine, {{u"DatabasePassword"_s, u" affix "_s},
                                        {u"DatabasePasswordPrefix"_s, u" a"_s},
                                        {u"DatabasePasswordSuffix"_s, u"b "_s},
                                        {u"PrivilegedLogins"_s, u"*ADMIN*TESTER*"_s},
                                        {u"DeveloperServer"_s, u" dbvyvoj.example "_s},
                                        {u"DeveloperWorkstation"_s, u"PC-VYVOJ"_s},
                                        {u"DeveloperLogin"_s, u"VYVOJAR"_s},
                                        {u"DeveloperPersonId"_s, u" 4711 "_s},
                                        {u"DeveloperFolder"_s, u"/srv/ladeni/"_s},
                                        {u"AlternativeMailDomain"_s, u" Uni.Example "_s},
                                        {u"ThesisFileServiceAddress"_s, u" https://dp.example "_s},
                                        {u"ThesisFileServiceNamespace"_s, u"urn:dp"_s}});
    plat::TRegistry r;
    QString problem;
    const TInstallSettings s = ReadInstallSettings(r, &problem);

    EXPECT_EQ(problem, QString());
    EXPECT_EQ(s.databasePassword, u"affix"_s);
    // The affixes are taken as they are: a blank may belong to them.
    EXPECT_EQ(s.databasePasswordPrefix, u" a"_s);
    EXPECT_EQ(s.databasePasswordSuffix, u"b "_s);
    EXPECT_EQ(s.privilegedLogins, u"*ADMIN*TESTER*"_s);
    EXPECT_EQ(s.developerServer, u"dbvyvoj.example"_s);
    EXPECT_EQ(s.developerWorkstation, u"PC-VYVOJ"_s);
    EXPECT_EQ(s.developerLogin, u"VYVOJAR"_s);
    EXPECT_EQ(s.developerPersonId, u"4711"_s);
    EXPECT_EQ(s.developerFolder, u"/srv/ladeni/"_s);
    EXPECT_EQ(s.alternativeMailDomain, u"Uni.Example"_s);
    EXPECT_EQ(s.thesisFileServiceAddress, u"https://dp.example"_s);
    EXPECT_EQ(s.thesisFileServiceNamespace, u"urn:dp"_s);
}

TEST_F(InstallSettingsTest, AUsersOwnKeyConfiguresNothing)
{
    // A user may write the current user's part of the registry; the installation's settings are
    // the machine's.
    write(plat::RegRoot::CurrentUser,
          {{u"PrivilegedLogins"_s, u"*NOVAK*"_s}, {u"DeveloperLogin"_s, u"NOVAK"_s}});
    plat::TRegistry r;
    QString problem;
    EXPECT_EQ(ReadInstallSettings(r, &problem), TInstallSettings{});
    EXPECT_EQ(problem, QString());
}

TEST_F(InstallSettingsTest, EachSettingLandsWhereTheProgramReadsIt)
{
    TInstallSettings s = Rule(u"affix"_s, u"ab"_s, u"cd"_s);
    s.privilegedLogins = u"*ADMIN*"_s;
    s.developerServer = u"dbvyvoj.example"_s;
    s.developerWorkstation = plat::computerName().toLower();
    s.developerLogin = u"vyvoj@fel"_s;
    s.developerPersonId = u"4711"_s;
    s.developerFolder = u"/srv/ladeni"_s;
    s.alternativeMailDomain = u"Uni.Example"_s;
    s.thesisFileServiceAddress = u"https://dp.example:8443/"_s;
    s.thesisFileServiceNamespace = u"urn:dp"_s;

    EXPECT_EQ(ApplyInstallSettings(s), QStringList());

    EXPECT_EQ(DatabasePassword(u"X"_s, u"heslo"_s), u"abheslocd"_s);
    EXPECT_EQ(LoginSettings().privilegedLogins, u"*ADMIN*"_s);
    EXPECT_EQ(LoginSettings().developerServer, u"dbvyvoj.example"_s);
    // The login as the sign-in writes it, and the workstation in any letter case.
    EXPECT_EQ(DeveloperLogin, u"VYVOJ/FEL"_s);
    EXPECT_TRUE(DeveloperModeFor(u"VYVOJ/FEL"_s, plat::computerName(), DeveloperLogin,
                                 DeveloperWorkstation));
    EXPECT_TRUE(AboutText(u"17.00.0.1"_s, plat::computerName(), DeveloperWorkstation, u"DB"_s)
                    .endsWith(u"\nDB"_s));
    EXPECT_EQ(DeveloperPersonId, u"4711"_s);
    // Dumps go into the folder, not next to it.
    EXPECT_EQ(DeveloperFolder, u"/srv/ladeni/"_s);
    // Domains are compared in lower case.
    EXPECT_EQ(AlternativeMailDomain, u"uni.example"_s);
    EXPECT_EQ(ThesisFileServiceAddress, u"https://dp.example:8443/"_s);
    EXPECT_EQ(ThesisFileServiceNamespace, u"urn:dp"_s);

    // Settings applied again replace every earlier value: no setting keeps a second copy.
    EXPECT_EQ(ApplyInstallSettings({}), QStringList());
    EXPECT_EQ(DatabasePassword(u"X"_s, u"heslo"_s), u"heslo"_s);
    EXPECT_EQ(LoginSettings().privilegedLogins, QString());
    EXPECT_EQ(LoginSettings().developerServer, QString());
    EXPECT_EQ(DeveloperLogin, QString());
    EXPECT_EQ(DeveloperWorkstation, QString());
    EXPECT_EQ(DeveloperPersonId, QString());
    EXPECT_EQ(DeveloperFolder, QString());
    EXPECT_EQ(AlternativeMailDomain, QString());
    EXPECT_EQ(ThesisFileServiceAddress, QString());
    EXPECT_EQ(ThesisFileServiceNamespace, QString());

    // A person id that is no number counts as none, and says so.
    TInstallSettings wrong;
    wrong.developerPersonId = u"12a"_s;
    EXPECT_EQ(ApplyInstallSettings(wrong), QStringList{u"DeveloperPersonId není číslo osoby"_s});
    EXPECT_EQ(DeveloperPersonId, QString());
}

TEST(ServiceAddress, HttpOrHttpsWithAServerAndNothingSecretInIt)
{
    struct Case {
        const char* address;
        bool usable;
    };
    const Case cases[] = {
        {"https://dp.example", true},
        {"http://dp.example:8080/", true},
        {"HTTPS://DP.EXAMPLE/soap", true},
        {"", false},
        {"dp.example", false},        // no scheme
        {"ftp://dp.example", false},  // another scheme
        {"https://", false},          // no server
        {"https://uzivatel:tajne@dp.example", false},
        {"https://uzivatel@dp.example", false},
        {"https://dp.example/?token=tajne", false},
        {"https://dp.example/#x", false},
        {"https://dp example", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UsableServiceAddress(QString::fromLatin1(c.address)), c.usable) << c.address;
}

TEST_F(InstallSettingsTest, AnUnusableServiceAddressIsLoggedWithoutItsValue)
{
    write(plat::RegRoot::LocalMachine,
          {{u"ThesisFileServiceAddress"_s, u"https://dp:Tajne42@dp.example"_s},
           {u"ThesisFileServiceNamespace"_s, u"urn:dp"_s}});
    ThesisFileServiceAddress = u"https://stara.example"_s;
    LoadInstallSettings();

    EXPECT_EQ(ThesisFileServiceAddress, QString());
    EXPECT_EQ(ThesisFileServiceNamespace, u"urn:dp"_s);
    const QString log = logText();
    EXPECT_TRUE(log.contains(u"ThesisFileServiceAddress"_s)) << log.toStdString();
    EXPECT_FALSE(log.contains(u"Tajne42"_s));
    EXPECT_FALSE(log.contains(u"dp.example"_s));
}

TEST_F(InstallSettingsTest, LoadingLogsAWrongRuleWithoutItsCharacters)
{
    write(plat::RegRoot::LocalMachine, {{u"DatabasePassword"_s, u"affix"_s},
                                        {u"DatabasePasswordPrefix"_s, u"Qz7"_s},
                                        {u"DatabasePasswordSuffix"_s, u"Wk"_s},
                                        {u"DeveloperLogin"_s, u"VYVOJAR"_s}});
    LoadInstallSettings();

    EXPECT_EQ(DatabasePassword(u"X"_s, u"heslo"_s), u"heslo"_s);
    EXPECT_EQ(DeveloperLogin, u"VYVOJAR"_s);  // the other settings apply all the same
    const QString log = logText();
    EXPECT_TRUE(log.contains(u"DatabasePassword"_s)) << log.toStdString();
    EXPECT_FALSE(log.contains(u"Qz7"_s));
    EXPECT_FALSE(log.contains(u"Wk"_s));
}

TEST_F(InstallSettingsTest, WithoutTheKeyEverySettingIsOff)
{
    LoginSettings().privilegedLogins = u"*STARY*"_s;
    DeveloperLogin = u"STARY"_s;
    LoadInstallSettings();

    EXPECT_EQ(LoginSettings().privilegedLogins, QString());
    EXPECT_EQ(LoginSettings().passwordRule, nullptr);
    EXPECT_EQ(DeveloperLogin, QString());
    EXPECT_EQ(logText(), QString());
}

}  // namespace
