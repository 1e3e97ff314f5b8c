// The version gate in the running program: the periodic check reads PARINST on the data module's
// session, manages TimerVerze and ends the event loop; it never connects by itself.

#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/signin/_Verze.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <memory>

using namespace lumo;
using namespace Qt::StringLiterals;
using namespace lumo::test;

namespace {

constexpr const char* kLogin = "verze_user";
constexpr const char* kPassword = "verze-heslo";

const QString kCannotVerify =
    u"UKONČUJI PROGRAM. Nelze ověřit minimální požadovanou verzi programu!"_s;
// The minimum appears exactly as PARINST holds it, without normalising: '18.00' gives "alespoň
// 18.00 !", including the blank before the exclamation mark.
QString installLine(const QString& minimum)
{
    return u"UKONČUJI PROGRAM. Je nutné nainstalovat verzi alespoň "_s + minimum + u" !"_s;
}

// Runs on a QApplication because the caption test creates a QWidget. The tests drive the check
// either through check(), with captured log and end, or through the data module's own timer, whose
// lines arrive in log().
class VersionDb : public DbTest<VersionDb, QApplication> {
public:
    static constexpr DbSuite kSuite{"version", kLogin, kPassword};

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The fixed point of all the cases: against 17.01 a minimum of 17.02 is newer in the
        // second number and 18.00 in the first. A RoleId other than 0 counts as signed in, without
        // which the check does nothing.
        ProgramVersion = u"17.01.0.1"_s;
        RoleId = 5;
        // Restores the state for each test: rows of the previous one are deleted, and the grant
        // undoes the revoke made by AnUnreadableInstallationEndsTheProgram.
        db->exec("delete from stdowner.parinst; grant select on stdowner.parinst to lumo_users");
        connect();
    }

    // The installation row with this program's minimum version and deadline (SQL expressions).
    static void installation(const std::string& minimum, const std::string& deadline = "NULL")
    {
        // Both arguments are pasted in as SQL, so a version needs its own quotes while NULL and
        // localtimestamp go in bare. The pisverze value belongs to another identity; if the check
        // read that column, 99.99 would stop the program in each case.
        db->exec(
            "insert into stdowner.parinst (pitag, pikverze, pikdverze, pisverze) values ('11000', "
            + minimum + ", " + deadline + ", '99.99')");
    }

    // Uses the real clock because the deadlines are computed by the database from localtimestamp.
    // Ending the program is only counted, so a test can continue after it.
    VersionCheckEnvironment env()
    {
        VersionCheckEnvironment e;
        e.now = [] { return QDateTime::currentDateTime(); };
        e.writeLog = [this](const QString& l) { lines << l; };
        e.endProgram = [this] { ++ends; };
        return e;
    }
    bool check() { return PeriodicVersionCheck(conn->DB, conn->TimerVerze, env()); }

    QStringList lines;
    int ends = 0;
};

TEST_F(VersionDb, TheDataModulesTimerEndsTheEventLoopForATooOldVersion)
{
    installation("'18.00'");
    // The safety net: a check that does not end the loop fails the test instead of hanging it.
    QTimer::singleShot(20000, [] { QCoreApplication::exit(3); });
    // With 1 ms the first check comes almost at once. The check then sets its own interval, which
    // is why the hourly value is expected after the loop has ended.
    conn->TimerVerze.setInterval(1);
    // Exit code 0 shows that the check ended the loop; the safety net would return 3.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(log(), QStringList{installLine(u"18.00"_s)});
    EXPECT_EQ(conn->TimerVerze.interval(), kVersionNoDeadlineInterval);
}

TEST_F(VersionDb, TheRowOfTheInstallationDrivesTheTimer)
{
    const struct {
        const char* what;
        std::string minimum, deadline;
        // The expected result of check(). It also fixes how often the end is requested: not at all
        // when true, once when false.
        bool runs;
        int interval;
        QStringList log;
    } cases[] = {
        {"up to date, no deadline", "'17.01'", "NULL", true, kVersionNoDeadlineInterval, {}},
        {"older minor, no deadline", "'17.02'", "NULL", true, kVersionNoDeadlineInterval, {}},
        {"no minimum", "NULL", "NULL", true, kVersionNoDeadlineInterval, {}},
        {"older, deadline tomorrow",
         "'17.02'",
         "localtimestamp + interval '1 day'",
         true,
         kVersionCheckInterval,
         {}},
        {"older, deadline passed",
         "'17.02'",
         "localtimestamp - interval '1 day'",
         true,
         kVersionGraceInterval,
         {}},
        {"older major",
         "'18.00'",
         "NULL",
         false,
         kVersionNoDeadlineInterval,
         {installLine(u"18.00"_s)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db->exec("delete from stdowner.parinst");
        installation(c.minimum, c.deadline);
        // The interval is the memory of the check, so each case must start from the normal one.
        // Left at the grace value, a passed deadline would end the program instead of granting the
        // grace run.
        conn->TimerVerze.setInterval(kVersionCheckInterval);
        lines.clear();
        ends = 0;
        EXPECT_EQ(check(), c.runs);
        EXPECT_EQ(conn->TimerVerze.interval(), c.interval);
        EXPECT_EQ(lines, c.log);
        EXPECT_EQ(ends, c.runs ? 0 : 1);
    }
}

TEST_F(VersionDb, APassedDeadlineEndsTheProgramAtTheNextCheck)
{
    installation("'17.02'", "localtimestamp - interval '1 hour'");
    // The first check after the deadline logs nothing and only switches the timer to the grace
    // interval; the second one finds that interval and ends the program.
    EXPECT_TRUE(check());
    EXPECT_EQ(conn->TimerVerze.interval(), kVersionGraceInterval);
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(check());
    EXPECT_EQ(lines, QStringList{installLine(u"17.02"_s)});
    EXPECT_EQ(ends, 1);
}

TEST_F(VersionDb, NoCheckWithoutASessionOrASignIn)
{
    installation("'18.00'");
    // The row would stop this version, so a result of true with an unchanged timer proves that it
    // was not evaluated.
    RoleId = 0;
    EXPECT_TRUE(check());
    EXPECT_EQ(conn->TimerVerze.interval(), kVersionCheckInterval);

    RoleId = 5;
    conn->DB.Disconnect();
    EXPECT_TRUE(check());
    // Calls the handler of the data module's timer as well, since that is the path used in the
    // running program.
    conn->TimerVerzeTimer();
    EXPECT_FALSE(conn->DB.Connected()) << "the check must not connect the session";
    EXPECT_EQ(conn->TimerVerze.interval(), kVersionCheckInterval);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(log().isEmpty());
    EXPECT_EQ(ends, 0);
}

TEST_F(VersionDb, AnUnreadableInstallationEndsTheProgram)
{
    installation("'17.00'");
    db->exec("revoke select on stdowner.parinst from lumo_users");
    EXPECT_FALSE(check());
    // The order is fixed: first the read error with the statement that failed, then the line that
    // gives the reason for ending.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(u"Chyba načítání PARINST; SELECT PIUVERZE, PITVERZE"_s))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(u"FROM PARINST"_s)) << lines[0].toStdString();
    EXPECT_EQ(lines[1], kCannotVerify);
    EXPECT_EQ(ends, 1);
    // The worker reports it only in its own line.
    EXPECT_TRUE(log().isEmpty()) << log().join(u'|').toStdString();
}

TEST_F(VersionDb, TheSignInsRowIsCheckedAndARefusalLogged)
{
    installation("'18.00'");
    // ParinstVersionOf takes its values from a query that is already open, here one selecting all
    // columns, and the letter decides which pair of columns it reads.
    ora::TOraQuery q(&conn->DB);
    q.SetSQLText(u"select * from parinst"_s);
    q.Open();
    const ParinstVersion v = ParinstVersionOf(q, u'K');
    EXPECT_EQ(v.minimum, u"18.00"_s);
    EXPECT_FALSE(v.deadline.has_value());
    EXPECT_FALSE(v.readFailed);
    // The refusal is logged and returned, nothing more; the timer checked below keeps its interval
    // because a sign-in does not drive it.
    EXPECT_FALSE(SignInVersionAllows(v));
    EXPECT_EQ(log(), QStringList{installLine(u"18.00"_s)});
    EXPECT_EQ(conn->TimerVerze.interval(), kVersionCheckInterval);

    // An identity without columns of its own cannot be read.
    const ParinstVersion other = ParinstVersionOf(q, u'Z');
    EXPECT_TRUE(other.readFailed);
    EXPECT_FALSE(other.deadline.has_value());
}

TEST_F(VersionDb, TheDeadlineIsReadWithItsTime)
{
    installation("'17.02'", "timestamp '2031-05-06 07:08:09'");
    ora::TOraQuery q(&conn->DB);
    q.SetSQLText(u"select * from parinst"_s);
    q.Open();
    const ParinstVersion v = ParinstVersionOf(q, u'K');
    ASSERT_TRUE(v.deadline.has_value());
    // A deadline read as a bare date would become midnight and stop the program some seven hours
    // too early in this example.
    EXPECT_EQ(*v.deadline, QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9)));
}

TEST_F(VersionDb, TheMainCaptionShowsVersionAndEnvironment)
{
    QWidget form;
    // With no environment name the caption ends after the version, without blanks or empty
    // parentheses.
    EnvironmentName.clear();
    SetMainCaption(form, u"Lumorad"_s);
    EXPECT_EQ(form.windowTitle(), u"Lumorad   17.01.0.1"_s);
    EnvironmentName = u"TEST"_s;
    SetMainCaption(form, u"Lumorad"_s);
    EXPECT_EQ(form.windowTitle(), u"Lumorad   17.01.0.1   (TEST)"_s);
}

}  // namespace
