// The data module on the real server: the character-set protocol after connecting, the keep-alive
// timer, the refused reconnect, and a lost connection logged once.

#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_SessionGlobals.h"

#include "platform/registry/Registry.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace lumo;
using namespace lumo::test;

using namespace Qt::StringLiterals;

namespace {

// An unopenable or absent log reads as no lines, so a test cannot tell it from an empty log; both
// mean that nothing was logged.
QStringList logLines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    // Each entry ends in CRLF, so "a\r\n" splits into "a" and an empty text. Dropping the empty
    // texts makes the list size the number of entries, which the lost-connection test relies on.
    lines.removeAll(QString());
    return lines;
}

// Runs the data module against two databases: the suite's own, which counts as Unicode, and
// `latin`, which reports another character set. Each test gets a new module that is not connected
// yet, so the test itself decides when, and to which server, the first connect happens.
class ConnDb : public DbTest<ConnDb> {
public:
    static constexpr DbSuite kSuite{"conn", "conn_user", "conn-heslo"};

    static void SetUpTestSuite()
    {
        DbTest::SetUpTestSuite();
        // A second database whose character set is not Unicode.
        latin = std::make_unique<TestDb>("conn_latin2");
        // This view is what makes the database look non-Unicode: connecting here yields the flag
        // "0", where the suite's own database yields "1". The grant opens the view to the role
        // lumo_users.
        latin->exec(
            "create or replace view compat.\"v$nls_parameters\" as "
            "select 'NLS_CHARACTERSET'::varchar(64) as parameter, 'WE8ISO8859P2'::varchar(64) collate \"C\" as value");
        latin->exec("grant select on compat.\"v$nls_parameters\" to lumo_users");
    }
    static void TearDownTestSuite()
    {
        latin.reset();
        DbTest::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        LogFileName = tmp.path() + "/#lumo_conn.log";
        // An empty flag makes the next connect count as the first of the run. A "1" left by an
        // earlier test would turn a first connect to `latin` into a changed character set and
        // abort it.
        UnicodeFlag.clear();
        ConnectAbortMessage.clear();
        ConnectionLost = false;
        conn = dataModuleOn(*db);
        conn->DB.SetUsername("conn_user");
        conn->DB.SetPassword("conn-heslo");
    }
    // The marker "<no key>" tells a key that cannot be opened from one that opens with an empty
    // value, so a test can prove that nothing was written.
    QString unicodeValue()
    {
        plat::TRegistry r;
        return r.openKeyReadOnly(FamilyRegistryKey) ? r.readString("Unicode") : QString("<no key>");
    }

    static inline std::unique_ptr<TestDb> latin;
};

TEST_F(ConnDb, CreationSetsTheFormatsAndStartsOnlyTheVersionTimer)
{
    EXPECT_EQ(Conn, conn.get());
    EXPECT_TRUE(AllowConnect);
    EXPECT_TRUE(conn->TestovatRegistry);
    EXPECT_EQ(ShortDateFormat, "dd.MM.yyyy");
    EXPECT_EQ(LongTimeFormat, "hh:mm:ss");
    EXPECT_TRUE(conn->TimerVerze.isActive());
    EXPECT_EQ(conn->TimerVerze.interval(), 900000);
    EXPECT_FALSE(conn->tmRefresh.isActive());
    EXPECT_EQ(conn->tmRefresh.interval(), 900000);
    EXPECT_FALSE(conn->DB.Connected());
    // Creating a second module redirects the global Conn to it although the first still exists:
    // the newest one wins.
    TConn second("X");
    EXPECT_EQ(Conn, &second);
    EXPECT_EQ(second.DB.Username(), "stdowner");
    EXPECT_EQ(second.DB.Server(), "X");
    EXPECT_TRUE(second.DB.Password().isEmpty());  // no built-in credential
    EXPECT_TRUE(second.DB.Options().LocalFailover);
    EXPECT_TRUE(second.DB.AutoCommit());
}

TEST_F(ConnDb, FirstConnectRecordsTheCharacterSetAndStartsTheKeepAlive)
{
    conn->DB.Connect();
    ASSERT_TRUE(conn->DB.Connected());
    EXPECT_EQ(UnicodeFlag, "1");
    EXPECT_TRUE(conn->tmRefresh.isActive());
    EXPECT_EQ(unicodeValue(), "<no key>");
    EXPECT_TRUE(ConnectAbortMessage.isEmpty());

    // The tick is called directly, since the timer itself would fire only after 900000 ms, which
    // is 15 minutes.
    conn->tmRefreshTimer();  // a keep-alive tick on a live session
    EXPECT_TRUE(conn->DB.Connected());

    conn->DB.Disconnect();
    // Disconnecting must stop the timer.
    EXPECT_FALSE(conn->tmRefresh.isActive());
    // A keep-alive tick on a closed session does not connect it again.
    conn->tmRefreshTimer();
    EXPECT_FALSE(conn->DB.Connected());

    // Reconnecting to a database of the same kind writes nothing.
    conn->DB.Connect();
    EXPECT_TRUE(conn->DB.Connected());
    EXPECT_EQ(unicodeValue(), "<no key>");
}

// The first connect records "1". The second finds "0", which differs, so it stores the new value
// in the flag and the registry, leaves the message for the caller and throws EAbort with the
// session closed.
TEST_F(ConnDb, AnotherCharacterSetLaterInTheRunAbortsTheConnect)
{
    conn->DB.Connect();
    conn->DB.Disconnect();
    conn->DB.SetServer(QString::fromStdString(latin->service()));
    EXPECT_THROW(conn->DB.Connect(), EAbort);
    EXPECT_FALSE(conn->DB.Connected());
    EXPECT_FALSE(conn->tmRefresh.isActive());
    EXPECT_EQ(UnicodeFlag, "0");
    EXPECT_EQ(unicodeValue(), "0");
    EXPECT_EQ(ConnectAbortMessage, QString::fromUtf16(kCharsetChangedMessage));
    EXPECT_TRUE(logLines(LogFileName).isEmpty());  // silently
}

// With an empty flag there is nothing to compare with, so "0" is recorded in memory only and the
// connect succeeds. The second connect finds "0" again and is no change either.
TEST_F(ConnDb, TheFirstConnectOfARunOnlyRecordsANonUnicodeSet)
{
    conn->DB.SetServer(QString::fromStdString(latin->service()));
    conn->DB.Connect();
    EXPECT_TRUE(conn->DB.Connected());
    EXPECT_EQ(UnicodeFlag, "0");
    EXPECT_EQ(unicodeValue(), "<no key>");
    // The next connect runs without the Unicode environment.
    conn->DB.Disconnect();
    conn->DB.Connect();
    EXPECT_FALSE(conn->DB.Options().UnicodeEnvironment);
    EXPECT_TRUE(conn->DB.Options().UseUnicode);
}

TEST_F(ConnDb, ConnectingIsRefusedWhileNotAllowed)
{
    AllowConnect = false;
    try {
        conn->DB.Connect();
        ADD_FAILURE() << "connected";
    } catch (const ora::EDatabaseError& e) {
        // The refusal is an ordinary database error with its own text, unlike the EAbort of a
        // changed character set.
        EXPECT_EQ(e.message(), "Pokus o znovupripojeni k databazi (ztrata spojeni).");
    }
    EXPECT_FALSE(conn->DB.Connected());
    // The flag is global and this fixture's SetUp does not set it, so it is put back for the tests
    // that follow. The checks above are non-fatal and let a failed run get here too.
    AllowConnect = true;
}

TEST_F(ConnDb, ALostConnectionIsLoggedOnceAndTheStatementFails)
{
    conn->DB.Connect();
    const int pid = conn->DB.ServerProcessId();
    ASSERT_GT(pid, 0);
    // The session is ended from the other connection, `db`. The module has no part in this and
    // finds out only when its next statement fails.
    db->exec("select pg_terminate_backend(" + std::to_string(pid) + ")");

    ora::TOraQuery q(&conn->DB);
    q.SetSQLText("select sysdate from dual");
    try {
        q.Open();
        ADD_FAILURE() << "the query ran on a terminated session";
    } catch (const ora::EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains("ORA-03135")) << e.message().toStdString();
    }
    EXPECT_TRUE(ConnectionLost);
    EXPECT_FALSE(conn->DB.Connected());
    EXPECT_FALSE(conn->tmRefresh.isActive());
    const QStringList lines = logLines(LogFileName);
    // Fatal, because the next line reads lines[0]. Exactly one entry is the rule here, however
    // many handlers see the loss.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith("\tZTRATA SPOJENI S DB!")) << lines[0].toStdString();
}

TEST_F(ConnDb, AFailedStatementReachesItsCallerAndTheErrorHandlerWritesNothing)
{
    // the switch under which the family's other identities record the error does not matter here
    FeatureSwitches = {u"37419-0=A"_s};
    // Without this check the empty log below would prove little: it could also mean that no
    // handler is attached.
    ASSERT_TRUE(static_cast<bool>(conn->DB.OnError));
    conn->DB.Connect();
    ora::TOraQuery q(&conn->DB);
    q.SetSQLText("select 1 from tabulka_ktera_neni");
    EXPECT_THROW(q.Open(), ora::EDatabaseError);
    EXPECT_TRUE(conn->DB.Connected());
    EXPECT_TRUE(logLines(LogFileName).isEmpty());
    // no row anywhere, and the session goes on
    q.SetSQLText("select count(*) from information_schema.tables where table_name = 'wlog'");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 0);
    FeatureSwitches.clear();
}

// The second argument chooses between replacing and appending. With false the old content goes
// even though a closed session has nothing to deliver; with true it stays.
TEST_F(ConnDb, DbmsOutputOfAClosedSessionIsEmpty)
{
    QStringList lines{"old"};
    conn->GetDBMSOutputLines(lines, false);
    EXPECT_TRUE(lines.isEmpty());
    lines << "kept";
    conn->GetDBMSOutputLines(lines, true);
    EXPECT_EQ(lines, QStringList{"kept"});
}

TEST_F(ConnDb, DestructionDisconnects)
{
    conn->DB.Connect();
    // Set by hand so that the test can see the destructor clear a DbSession that points into the
    // module; otherwise it would dangle.
    DbSession = &conn->DB;
    // The process id has to be read now, as the module that knows it is gone after the reset.
    const int pid = conn->DB.ServerProcessId();
    conn.reset();
    EXPECT_EQ(DbSession, nullptr);
    EXPECT_EQ(Conn, nullptr);
    // The server lists a backend for a moment after its client has gone: give it up to 5 s.
    const std::string alive =
        "select count(*) from pg_stat_activity where pid = " + std::to_string(pid);
    std::string count = db->exec(alive);
    for (int i = 0; i < 100 && count != "0"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        count = db->exec(alive);
    }
    EXPECT_EQ(count, "0");
}

}  // namespace
