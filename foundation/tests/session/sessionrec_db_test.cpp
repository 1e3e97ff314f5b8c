// The session records as the database receives them: the values of the login record exactly as
// sent, whatever they hold; the acting person; a failed login record that still lets the logout
// go; and no record while the session is closed.

#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/session/_SessionRec.h"
#include "foundation/signin/_login_db.h"

#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

using namespace lumo;
using namespace Qt::StringLiterals;
using namespace lumo::test;

namespace {

constexpr const char* kLogin = "i9_records";
constexpr const char* kPassword = "records-heslo";

class SessionRecDb : public DbTest<SessionRecDb> {
public:
    static constexpr DbSuite kSuite{"sessionrec", kLogin, kPassword};

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ProgramVersion = u"17.00.0.1"_s;
        AllowConnect = true;
        connect();
        db->exec("truncate stdowner.session_record_calls");
        SessionRecords().reset();
        InstallSessionRecordExecutor();
    }
    void TearDown() override
    {
        DbTest::TearDown();
        SessionRecords().setExecutor({}, {});
        SessionRecords().reset();
    }

    static std::string field(const char* column, int callNo)
    {
        return db->exec("select " + std::string(column)
                        + " from stdowner.session_record_calls order by call_id offset "
                        + std::to_string(callNo - 1) + " limit 1");
    }
    static std::string procedures()
    {
        return db->exec("select coalesce(string_agg(procname, ',' order by call_id), '') "
                        "from stdowner.session_record_calls");
    }
};

TEST_F(SessionRecDb, TheLoginRecordCarriesItsTextsExactly)
{
    // Texts that would end or change a literal of the block if they were part of its text.
    const QString person = u"O'BRIEN\"; ASP_SESSION_LOGOUT_DB; --"_s;
    const QString client = u"QuoLuMoExe @W64:10.0.19045SP0.0x64M0:1920x1080 ž"_s;
    SessionRecords().LogSessionLogin(person, client, u"17.00.0.1"_s);

    EXPECT_EQ(procedures(), "ASERP_SESSION_LOGIN_UZIV");
    EXPECT_EQ(QString::fromStdString(field("person", 1)), person);
    EXPECT_EQ(QString::fromStdString(field("client", 1)), client);
    EXPECT_EQ(field("version", 1), "17.00.0.1");
    EXPECT_EQ(field("dbuser", 1), "I9_RECORDS");
}

TEST_F(SessionRecDb, TheActingPersonIsThePersonalIdOnlyWhereTheInstallationAsksForIt)
{
    struct Case {
        bool personalIdSessions;
        QString oidos;
        const char* person;
    };
    LoginUser = u"NOVAK"_s;
    int call = 0;
    for (const Case& c : {Case{true, u"90001"_s, "90001"}, Case{true, {}, "NOVAK"},
                          Case{false, u"90001"_s, "NOVAK"}}) {
        PersonalIdSessions = c.personalIdSessions;
        UserOidos = c.oidos;
        LogSessionLogin();
        EXPECT_EQ(field("person", ++call), c.person);
        // The program key leads the client text.
        EXPECT_EQ(field("substr(client, 1, 10)", call), "QuoLuMoExe");
    }
}

TEST_F(SessionRecDb, AFailedLoginRecordStillLetsTheLogoutGo)
{
    // A person text longer than the stand-in's column: the login record fails in the database.
    SessionRecords().LogSessionLogin(QString(5000, u'x'), u"klient"_s, u"17.00.0.1"_s);
    EXPECT_EQ(procedures(), "");
    EXPECT_TRUE(conn->DB.Connected());

    SessionRecords().LogSessionLogout();
    EXPECT_EQ(procedures(), "ASP_SESSION_LOGOUT_DB");
}

TEST_F(SessionRecDb, NothingIsSentWhileTheSessionIsClosed)
{
    conn->DB.Disconnect();
    SessionRecords().LogSessionLogin(u"NOVAK"_s, u"klient"_s, u"17.00.0.1"_s);
    SessionRecords().LogSessionLogout();

    EXPECT_FALSE(conn->DB.Connected());
    EXPECT_EQ(procedures(), "");
    // The statement is still remembered: a logout after a reconnect sends the record.
    conn->DB.Connect();
    SessionRecords().LogSessionLogout();
    EXPECT_EQ(procedures(), "ASP_SESSION_LOGOUT_DB");
}

}  // namespace
