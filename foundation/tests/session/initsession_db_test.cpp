// The session start on the demo installation: the code-list catalogue and the study state "V", the
// faculty parameters (with the switch that changes them), the working folder, the developer flag,
// the programme-limit cache and the repeat limits of a programme; and a failing read of the
// programme parameters, which reaches the sign-in.

#include "foundation/catalog/_Num.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_SessionGlobals.h"

#include "platform/sys/SysInfo.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace lumo;
using namespace Qt::StringLiterals;
using namespace lumo::test;

namespace {

constexpr const char* kLogin = "initsession_user";
constexpr const char* kPassword = "initsession-heslo";

class InitSessionDb : public DbTest<InitSessionDb> {
public:
    static constexpr DbSuite kSuite{"initsession", kLogin, kPassword, TestDb::Content::Demo};

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals.keepEnv("TEMP");
        qputenv("TEMP", tmp.path().toUtf8());
        WorkDir = u"%temp%/prace/"_s;
        DocumentsDir = tmp.filePath(u"dokumenty/"_s);
        LoginUser = u"LUMO_DEMO"_s;
        CurrentFaculty = u"55110"_s;
        InstallationCode = u"55000"_s;
        FeatureSwitches = {u"21873-0=N"_s};  // as the sign-in reads the demo's KETOLREAL
        AllowConnect = true;
        connect();
    }
    void TearDown() override
    {
        CloseSession();
        DbTest::TearDown();
        FdopParamCache().Clear();
        ResetFacultyParams();
    }
};

TEST_F(InitSessionDb, TheDemoSessionIsPrepared)
{
    ASSERT_TRUE(InitSession());
    EXPECT_TRUE(SessionInitialized);

    // The catalogue of the demo's code lists, and the state "V" that expired in 2010.
    EXPECT_TRUE(IsCachedCodeList(u"STAV"_s));
    EXPECT_TRUE(IsCachedCodeList(u"FAK"_s));
    EXPECT_TRUE(StudyStateVExpired);

    // The faculty parameters of the three faculties.
    ASSERT_NE(FacultyParamsList(), nullptr);
    EXPECT_EQ(FacultyParamsList()->Count(), 3);
    ASSERT_NE(FacultyParams(u"55210"_s), nullptr);
    EXPECT_EQ(FacultyParams(u"55210"_s)->pmZkMaxZapis, 2);

    // The working folder from %temp% in lower case, created; the documents folder is not made.
    EXPECT_EQ(WorkDir, tmp.path() + u"/prace/"_s);
    EXPECT_TRUE(QDir(WorkDir).exists());
    EXPECT_FALSE(QDir(DocumentsDir).exists());
    // the save dialogs start in it
    EXPECT_EQ(SaveDialogFolder(), DocumentsDir);

    // No developer settings: no developer flag.
    EXPECT_FALSE(DeveloperMode);
    EXPECT_FALSE(NameCheckSwitch);
    EXPECT_FALSE(CreditCountCap5);

    // One cache entry per FDOPARAM row: the key padded to 10, the limit to 2, and the flag.
    EXPECT_EQ(FdopParamCache().Ids(),
              QStringList({u"B1101     "_s, u"N1101     "_s, u"B7105     "_s, u"P7105     "_s}));
    EXPECT_EQ(FdopParamCache().Limits(), QStringList({u"3 A"_s, u"  N"_s, u"0 A"_s, u"  N"_s}));
    EXPECT_TRUE(logText().isEmpty()) << logText().toStdString();

    // A second start in the same session changes nothing.
    WorkDir = u"%TEMP%/jinde/"_s;
    EXPECT_TRUE(InitSession());
    EXPECT_EQ(WorkDir, u"%TEMP%/jinde/"_s);
}

TEST_F(InitSessionDb, TheRepeatLimitsOfAProgramme)
{
    ASSERT_TRUE(InitSession());
    const struct {
        QString programme;
        int max;
        QChar restricted;
    } cases[] = {
        {u"B1101"_s, 3, u'A'},  // its own limit
        {u"N1101"_s, 2, u'N'},  // no limit of its own: the faculty's pmZkMaxZapis
        {u"B7105"_s, 2, u'A'},  // 0 is no limit, but the restriction holds
        {u"P7105"_s, 2, u'N'},
    };
    for (const auto& c : cases) {
        MaxRepeatEnrolments = 99;
        RepeatEnrolmentRestricted = u'?';
        LoadRepeatLimits(c.programme);
        EXPECT_EQ(MaxRepeatEnrolments, c.max) << c.programme.toStdString();
        EXPECT_EQ(RepeatEnrolmentRestricted, c.restricted) << c.programme.toStdString();
    }
}

TEST_F(InitSessionDb, WithoutProgrammeParametersTheFacultysLimitApplies)
{
    db->exec("delete from stdowner.fdoparam");
    ASSERT_TRUE(InitSession());
    EXPECT_TRUE(FdopParamCache().Ids().isEmpty());
    LoadRepeatLimits(u"B1101"_s);
    EXPECT_EQ(MaxRepeatEnrolments, 2);
    EXPECT_EQ(RepeatEnrolmentRestricted, u'N');
    db->exec(
        "insert into stdowner.fdoparam (fid, fakulta, druh, fst, obor, delka, maxdelka, maxopzap, "
        "opzapomezen) values "
        "('B1101', '55110', 'B', 'P', '1101R001', 30, 50, 3, 'A'), "
        "('N1101', '55110', 'N', 'P', '1101T002', 20, 30, NULL, 'N'), "
        "('B7105', '55210', 'B', 'K', '7105R004', 30, 50, 0, 'A'), "
        "('P7105', '55210', 'D', 'P', '7105V004', 40, 80, NULL, NULL)");
}

TEST_F(InitSessionDb, TheSwitchesAreReadBeforeTheParametersLoad)
{
    db->exec("update stdowner.params set papocetzapocet = 4");
    ASSERT_TRUE(InitSessionState(u"TFRELEC"_s));
    EXPECT_EQ(FacultyParams(u"55110"_s)->pmPocetZapocet, 1);  // above the cap of 3

    FeatureSwitches = {u"21873-0=A"_s, u"15838-0=A"_s};
    ASSERT_TRUE(InitSessionState(u"TFRELEC"_s));
    EXPECT_TRUE(CreditCountCap5);
    EXPECT_TRUE(NameCheckSwitch);
    EXPECT_EQ(FacultyParams(u"55110"_s)->pmPocetZapocet, 4);  // the cap is 5
    db->exec("update stdowner.params set papocetzapocet = null");
}

TEST_F(InitSessionDb, AValidStateVIsNotExpired)
{
    db->exec("update stdowner.stav set ddo = null where kod = 'V'");
    ASSERT_TRUE(InitSession());
    EXPECT_FALSE(StudyStateVExpired);
    db->exec("update stdowner.stav set ddo = timestamp '2010-08-31 00:00:00' where kod = 'V'");
}

TEST_F(InitSessionDb, TheDeveloperFlagNeedsTheLoginAndTheWorkstation)
{
    DeveloperLogin = u"LUMO_DEMO"_s;
    ASSERT_TRUE(InitSessionState(u"TFRELEC"_s));
    EXPECT_FALSE(DeveloperMode);
    DeveloperWorkstation = plat::computerName();
    ASSERT_TRUE(InitSessionState(u"TFRELEC"_s));
    EXPECT_TRUE(DeveloperMode);
    LoginUser = u"NOVAK"_s;
    ASSERT_TRUE(InitSessionState(u"TFRELEC"_s));
    EXPECT_FALSE(DeveloperMode);
}

TEST_F(InitSessionDb, AWorkingFolderThatCannotBeMadeIsReportedAndTheRestIsDone)
{
    // A file stands where the folder should be.
    QFile blocker(tmp.filePath(u"soubor"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    WorkDir = tmp.filePath(u"soubor/prace/"_s);
    EXPECT_FALSE(InitSession());
    EXPECT_TRUE(SessionInitialized);  // the sign-in goes on regardless
    EXPECT_TRUE(logText().contains(u"\tNelze vytvořit pracovní adresář "_s
                                   + tmp.filePath(u"soubor/prace/"_s)))
        << logText().toStdString();
    EXPECT_TRUE(StudyStateVExpired);
    EXPECT_EQ(FdopParamCache().Ids().size(), 4);
}

TEST_F(InitSessionDb, AnExistingEmptyDocumentsFolderIsKept)
{
    ASSERT_TRUE(QDir().mkpath(DocumentsDir));
    ASSERT_TRUE(InitSession());
    EXPECT_TRUE(QDir(DocumentsDir).exists());
}

TEST_F(InitSessionDb, AFailingReadOfTheProgrammeParametersReachesTheSignIn)
{
    db->exec("alter table stdowner.fdoparam rename to fdoparam_pryc");
    EXPECT_ANY_THROW(InitSession());
    db->exec("alter table stdowner.fdoparam_pryc rename to fdoparam");
    EXPECT_FALSE(SessionInitialized);  // the next sign-in starts the session again
    ASSERT_TRUE(InitSession());
    EXPECT_EQ(FdopParamCache().Ids().size(), 4);
}

}  // namespace
