// The rights record read from the database: the rows of the role asked for, bound by its id, with
// the faculty restriction of the session, and a failing read that leaves the cleared record.

#include "foundation/catalog/_FlistTB.h"
#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/signin/_Prava.h"
#include "foundation/sql/_SqlBuild.h"

#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace lumo;
using namespace Qt::StringLiterals;
using namespace lumo::test;

namespace {

// Checks how LoadRoleRights turns the rows of stdowner.roleprava into the global UserRights. The
// role rows are inserted once for the suite and shared, so a test that alters the table has to put
// it back. The session's faculty and installation code are set before each test, since together
// they decide whether filters get a faculty condition. Tests compare the entire record with a
// hand-built TPrava, so a right that is wrongly on shows up as well as one that is missing.
constexpr const char* kLogin = "rights_user";
constexpr const char* kPassword = "rights-heslo";

class RightsDb : public DbTest<RightsDb> {
public:
    static constexpr DbSuite kSuite{"rights", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        // The base set-up comes first because the inserts below need db.
        DbTest::SetUpTestSuite();
        db->exec("insert into stdowner.role (rid, rnazev) values (7, 'Studijni'), (8, 'Jina'), "
                 "(77, 'Obsahuje sedmicku')");
        // The rows cover the awkward forms: a name padded with spaces, a filter with and without a
        // descriptive text, and rights whose value is null or '0'. Role 77 is there because its id
        // contains the digit 7.
        db->exec("insert into stdowner.roleprava (prid, prnazev, prhodnota, prtext) values "
                 "(7, 'AKLUMO', '1', null), "
                 "(7, 'AKHTRIDA', '4', null), "
                 "(7, ' AKDRUH4FDOP ', '*B*M*', null), "
                 "(7, 'STUD', 'SROCNIK=1 or SROCNIK=2', 'Prváci a druháci'), "
                 "(7, 'ZKOUS', 'ZSKR=#AKTSKR', null), "
                 "(7, 'STUD_PRREAD', null, null), "
                 "(7, 'HIST_PRWRITE', '0', null), "
                 "(7, 'AKSPECFUNKCE', '5', null), "
                 "(8, 'AKREF2', '1', null), "
                 "(8, 'STUD_PRDELETE', '1', null), "
                 "(77, 'AKSTAT', '1', null)");
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        AllowConnect = true;
        connect();
        // The faculty differs from the installation code, so the restriction applies unless a test
        // makes the two equal.
        CurrentFaculty = u"55110"_s;
        InstallationCode = u"55000"_s;
    }
    void TearDown() override
    {
        // UserRights is global and would otherwise carry one test's rights into the next.
        ClearRights();
        DbTest::TearDown();
    }
};

TEST_F(RightsDb, TheRoleRowsFillTheRecordAndNoOtherRolesRows)
{
    ::TOraQuery q(&conn->DB);
    ASSERT_TRUE(LoadRoleRights(q, u"7"_s, false));
    EXPECT_FALSE(q.Active());

    TPrava expected;
    expected.akLuMo = true;
    expected.akHTrida = 4;
    expected.akDruh4FDOP = u"*B*M*"_s;
    expected.UFiltr[tbSTUD] = u"SROCNIK=1 or SROCNIK=2"_s;
    expected.UTextFiltr[tbSTUD] = u"Prváci a druháci"_s;
    expected.UFiltr[tbZKOUS] = u"ZSKR=#AKTSKR"_s;  // the text as stored, macros and all
    // The presence of the row grants the right, whatever its value: STUD_PRREAD holds null and
    // HIST_PRWRITE holds '0'.
    expected.URec[tbSTUD] = rrRead;
    expected.URec[tbHIST] = rrWrite;
    expected.akSpecFunkce = 5;
    // Role 7 has no row named for either of these two; the load derives them from the rows it does
    // have.
    expected.akWWWUcitel = true;
    expected.akWWW = 1;
    EXPECT_EQ(UserRights, expected);

    // Role 8's rows and role 77's (whose id holds a 7) stay out; the record is rebuilt, not added to.
    ASSERT_TRUE(LoadRoleRights(q, u"8"_s, false));
    TPrava role8;
    // Everything not set here stays at its default, so any right left over from role 7 would make
    // the comparison fail.
    role8.akRef2 = true;
    role8.URec[tbSTUD] = rrDelete;
    EXPECT_EQ(UserRights, role8);
}

TEST_F(RightsDb, TheFacultyRestrictionUsesTheSessionsFaculty)
{
    ::TOraQuery q(&conn->DB);
    ASSERT_TRUE(LoadRoleRights(q, u"7"_s, true));
    // The brackets matter because the stored filter contains "or". Without them, "SFAK=... and
    // SROCNIK=1 or SROCNIK=2" would let in second-year rows of every faculty.
    EXPECT_EQ(UserRights.UFiltr[tbSTUD],
              u"SFAK="_s + SqlValue(u"55110"_s) + u" and (SROCNIK=1 or SROCNIK=2)"_s);
    EXPECT_EQ(UserRights.UTextFiltr[tbSTUD], u"F Prváci a druháci"_s);
    // Role 7 has no BLOK row, so the faculty condition stands alone there.
    EXPECT_EQ(UserRights.UFiltr[tbBLOK], u"BFAK="_s + SqlValue(u"55110"_s));
    EXPECT_EQ(UserRights.UFiltr[tbZKOUS], u"ZSKR=#AKTSKR"_s);  // ZKOUS has no faculty column

    // A role of the second referent restricts on the second faculty columns.
    ASSERT_TRUE(LoadRoleRights(q, u"8"_s, true));
    // Role 8 carries AKREF2, which switches the column from SFAK to SFAK2. It stores no filter for
    // STUD, so nothing is joined on.
    EXPECT_EQ(UserRights.UFiltr[tbSTUD], u"SFAK2="_s + SqlValue(u"55110"_s));

    // At the whole institution nothing is restricted.
    CurrentFaculty = InstallationCode;
    ASSERT_TRUE(LoadRoleRights(q, u"7"_s, true));
    EXPECT_EQ(UserRights.UFiltr[tbSTUD], u"SROCNIK=1 or SROCNIK=2"_s);
    EXPECT_TRUE(UserRights.UFiltr[tbBLOK].isEmpty());
}

TEST_F(RightsDb, ARoleWithoutRowsHasEveryRightOff)
{
    ::TOraQuery q(&conn->DB);
    // A stale right is set by hand to show that the load clears the record even when no row
    // follows.
    UserRights.akLuMo = true;
    // Finding no rows is a success, unlike a failed read.
    ASSERT_TRUE(LoadRoleRights(q, u"9"_s, false));
    EXPECT_EQ(UserRights, TPrava{});
}

TEST_F(RightsDb, ARoleIdThatIsNotANumberRunsNoStatementAndAdmitsNothing)
{
    ::TOraQuery q(&conn->DB);
    for (const QString& id : {u"7 or 1=1"_s, u"7;"_s, QString()}) {
        // Set again on each pass, so that every refused id has to clear the record itself.
        UserRights.akLuMo = true;
        EXPECT_FALSE(LoadRoleRights(q, id, false)) << id.toStdString();
        EXPECT_EQ(UserRights, TPrava{}) << id.toStdString();
    }
    // A refused id is not reported either; the caller learns of it only from the false result.
    EXPECT_TRUE(logText().isEmpty());
}

TEST_F(RightsDb, AFailingReadIsReportedAndLeavesTheClearedRecord)
{
    ::TOraQuery q(&conn->DB);
    // The record is filled first, so its empty state afterwards can only come from the failing
    // call.
    ASSERT_TRUE(LoadRoleRights(q, u"7"_s, false));
    ASSERT_TRUE(UserRights.akLuMo);

    db->exec("alter table stdowner.roleprava rename to roleprava_pryc");
    const bool loaded = LoadRoleRights(q, u"7"_s, false);
    // The name is restored before any check runs, because the other tests share this table; the
    // result waits in loaded until then.
    db->exec("alter table stdowner.roleprava_pryc rename to roleprava");

    EXPECT_FALSE(loaded);
    EXPECT_EQ(UserRights, TPrava{});
    const QString log = logText();
    EXPECT_TRUE(log.contains(u"roleprava"_s, Qt::CaseInsensitive)) << log.toStdString();
}

}  // namespace
