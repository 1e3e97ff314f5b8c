// The session on the real server: connecting and its events, Oracle's transaction model (autocommit,
// statement-level atomicity inside a transaction), a lost connection, and row locks between sessions.

#include "platform/tests/db/ora_test_util.h"

#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using namespace ora;
using oratest::query;

namespace {

// Fixture for the session tests. The table is made once for the suite and emptied before each
// test, and the tests drive TOraSession while count() and ids() look at the table through admin(),
// a different session. What those two return is therefore committed work, and an open
// transaction's rows are missing from it.
class OraSession : public oratest::OraDbTest {
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the base one of the same name, so the base set-up runs for
        // this suite only because it is called here.
        OraDbTest::SetUpTestSuite();
        asOwner("CREATE TABLE stdowner.ora_txn (id integer PRIMARY KEY, note varchar(20))");
    }
    // The tests insert the same small literal ids again and again, so a row left from an earlier
    // test would break the primary key or the expected counts. Truncating also starts the table on
    // a fresh first page, which multixactRows() reads.
    void SetUp() override { admin("TRUNCATE stdowner.ora_txn"); }

    static std::string count() { return admin("SELECT count(*) FROM stdowner.ora_txn"); }
    static std::string ids()
    {
        // The ORDER BY inside the aggregate makes the text independent of where the rows lie: rows
        // stored as 3, 1, 2 still give "1,2,3".
        return admin("SELECT string_agg(id::text, ',' ORDER BY id) FROM stdowner.ora_txn");
    }

    // The versions of rows of ORA_TXN that have a multixact as their locker (HEAP_XMAX_IS_MULTI).
    static std::string multixactRows()
    {
        // Reads page 0 alone, which is enough for the few short rows a test writes. The two page
        // functions come from the pageinspect extension, so a test must create it before calling
        // this.
        return admin("SELECT count(*) FROM heap_page_items(get_raw_page('stdowner.ora_txn', 0))"
                     " WHERE (t_infomask & 4096) <> 0");
    }

    // Inserts through the session under test, in whatever transaction state it is in. The id is
    // the one bound value and the note is a literal, which the tests that compare sent statements
    // rely on. A failure leaves as the exception of Execute.
    static void insert(TOraSession& s, int id)
    {
        auto q = query(s, "insert into ora_txn (id, note) values (:ID, 'x')");
        q->ParamByName("ID").SetAsInteger(id);
        q->Execute();
    }

    // The server ends the session's backend (as a dropped network link or a restart would).
    static void terminate(TOraSession& s)
    {
        // The pid is read while the session still has its backend; the loop below needs it after
        // the backend is gone.
        const int pid = s.ServerProcessId();
        ASSERT_GT(pid, 0);
        // The call only signals the backend and returns before the process has ended. Without the
        // wait a test's next statement could still reach a living backend and succeed. The loop
        // makes 200 checks with 10 ms pauses, so it gives up after a little over 2 seconds.
        admin("SELECT pg_terminate_backend(" + std::to_string(pid) + ")");
        // wait until the backend is gone
        for (int i = 0; i < 200; ++i) {
            if (admin("SELECT count(*) FROM pg_stat_activity WHERE pid = " + std::to_string(pid))
                == "0")
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "backend " << pid << " still runs";
    }
};

TEST_F(OraSession, ConnectsWithTheLoginFoldedAndReportsTheUserInUpperCase)
{
    // Declared before the session so that it outlives it: the handlers hold it by reference, and
    // locals are destroyed in reverse order.
    std::vector<std::string> events;
    TOraSession s;
    s.SetUsername(QString::fromStdString(login).toUpper());
    s.SetPassword(QString::fromLatin1(oratest::kPassword));
    s.SetServer(QString::fromStdString(db->service()));
    // Each handler records Connected() as it sees it at that moment. The expected list pins that
    // the session counts as connected inside AfterConnect, but not inside BeforeConnect or
    // AfterDisconnect.
    s.BeforeConnect = [&](TOraSession& x) {
        events.push_back(x.Connected() ? "before:on" : "before:off");
    };
    s.AfterConnect = [&](TOraSession& x) {
        events.push_back(x.Connected() ? "after:on" : "after:off");
    };
    s.AfterDisconnect = [&](TOraSession& x) {
        events.push_back(x.Connected() ? "disc:on" : "disc:off");
    };

    EXPECT_FALSE(s.Connected());
    EXPECT_TRUE(s.ConnectedUser().isEmpty());
    s.Connect();
    ASSERT_TRUE(s.Connected());
    EXPECT_EQ(s.ConnectedUser(), QString::fromStdString(login).toUpper());
    EXPECT_TRUE(s.AutoCommit());
    EXPECT_FALSE(s.InTransaction());

    // the session's defaults
    auto q = query(
        s, "select current_setting('search_path') sp, current_setting('DateStyle') ds from dual");
    q->Open();
    // Blanks are removed so that the comparison depends on the schemas and their order, not on the
    // spacing of the setting. The order matters because an unqualified name resolves to the first
    // schema that has it, so compat and oracle win over pg_catalog.
    EXPECT_EQ(q->FieldByName("SP").AsString().remove(QLatin1Char(' ')),
              "compat,oracle,pg_catalog,stdowner,public");
    // Dates are written in ISO form, and an ambiguous input is read day first: 03/04/2020 is 3
    // April.
    EXPECT_EQ(q->FieldByName("DS").AsString(), "ISO, DMY");

    s.Disconnect();
    EXPECT_FALSE(s.Connected());
    s.Disconnect();  // a second disconnect fires nothing
    EXPECT_EQ(events, (std::vector<std::string>{"before:off", "after:on", "disc:off"}));
}

TEST_F(OraSession, AFailedConnectRaisesTheServersMessageAndStaysDisconnected)
{
    TOraSession s;
    s.SetUsername(QString::fromStdString(login));
    s.SetPassword(QStringLiteral("wrong"));
    s.SetServer(QString::fromStdString(db->service()));
    int errors = 0;
    // The handler is told of the error and the caller still gets the exception; the count of 1
    // shows that one failed connect is reported once.
    s.OnError = [&](TOraSession&, const EDatabaseError&) { ++errors; };
    try {
        s.Connect();
        FAIL() << "connected with a wrong password";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("password authentication failed")))
            << e.what();
        EXPECT_FALSE(e.message().contains(QLatin1String("wrong")));  // no password in the text
    }
    EXPECT_FALSE(s.Connected());
    EXPECT_EQ(errors, 1);
}

TEST_F(OraSession, ConnectEventsCanRefuseTheConnect)
{
    auto base = connect();  // the login works
    base.reset();

    TOraSession s;
    s.SetUsername(QString::fromStdString(login));
    s.SetPassword(QString::fromLatin1(oratest::kPassword));
    s.SetServer(QString::fromStdString(db->service()));
    // An exception from BeforeConnect leaves Connect() as it is, and the session stays
    // disconnected.
    s.BeforeConnect = [](TOraSession&) {
        throw EDatabaseError(QStringLiteral("Pokus o znovupripojeni k databazi (ztrata spojeni)."));
    };
    EXPECT_THROW(s.Connect(), EDatabaseError);
    EXPECT_FALSE(s.Connected());

    int disconnects = 0;
    // The refusing handler has to go, or the second Connect() would stop there and never reach
    // AfterConnect.
    s.BeforeConnect = nullptr;
    // By the time AfterConnect runs the session is already connected, so a throw here has to undo
    // that. The exception is not a database error, which shows that Connect() lets a handler's own
    // type through.
    s.AfterConnect = [](TOraSession&) { throw std::runtime_error("abort"); };
    s.AfterDisconnect = [&](TOraSession&) { ++disconnects; };
    EXPECT_THROW(s.Connect(), std::runtime_error);
    EXPECT_FALSE(s.Connected());
    EXPECT_EQ(disconnects, 0);  // it never counted as connected
}

TEST_F(OraSession, OutsideATransactionEachStatementIsCommittedAtOnce)
{
    auto s = connect();
    insert(*s, 1);
    EXPECT_EQ(count(), "1");  // another session sees it
    EXPECT_FALSE(s->InTransaction());
}

TEST_F(OraSession, InsideATransactionNothingIsCommittedBeforeCommit)
{
    auto s = connect();
    s->StartTransaction();
    EXPECT_TRUE(s->InTransaction());
    insert(*s, 1);
    insert(*s, 2);
    // The same two rows are counted from both sides: 0 from the other session, 2 from the session
    // that wrote them.
    EXPECT_EQ(count(), "0");
    // the transaction sees its own work
    auto q = query(*s, "select count(*) n from ora_txn");
    q->Open();
    EXPECT_EQ(q->FieldByName("N").AsInteger(), 2);
    s->Commit();
    EXPECT_FALSE(s->InTransaction());
    EXPECT_EQ(ids(), "1,2");

    s->StartTransaction();
    insert(*s, 3);
    s->Rollback();
    EXPECT_FALSE(s->InTransaction());
    EXPECT_EQ(ids(), "1,2");
}

// StartTransaction() sends nothing by itself, so the session has to remember the state on its own.
// A second start is refused and leaves the first one open.
TEST_F(OraSession, AStartedTransactionIsOneEvenBeforeItsFirstStatement)
{
    auto s = connect();
    s->StartTransaction();
    EXPECT_THROW(s->StartTransaction(), EDatabaseError);
    EXPECT_TRUE(s->InTransaction());
    s->Commit();  // nothing ran: nothing to commit, and no error
    EXPECT_FALSE(s->InTransaction());
    s->Rollback();  // outside a transaction: nothing happens
    s->Commit();
}

// PostgreSQL by itself refuses everything after an error in a transaction until it is rolled back.
// The session gets Oracle's behaviour by running each statement under a savepoint and returning to
// it when the statement fails.
TEST_F(OraSession, AFailingStatementInATransactionUndoesOnlyItself)
{
    auto s = connect();
    s->StartTransaction();
    insert(*s, 1);
    EXPECT_THROW(insert(*s, 1), EDatabaseError);  // duplicate key
    // the transaction is still usable, and its earlier work is intact
    insert(*s, 2);
    // The division is evaluated for the rows that match, so row 2 must already be there for the
    // statement to fail.
    auto bad = query(*s, "update ora_txn set id = id / 0 where id = 2");
    EXPECT_THROW(bad->Execute(), EDatabaseError);
    insert(*s, 3);
    EXPECT_TRUE(s->InTransaction());
    s->Commit();
    EXPECT_EQ(ids(), "1,2,3");
}

TEST_F(OraSession, TrafficCountsStatementsAndRoundTripsAndShowsEachStatementSent)
{
    auto s = connect();
    QStringList sent;
    // Writes each statement as its text, a bar and the values, for example "...|2,<null>". The
    // isNull() test keeps a NULL apart from an empty string.
    s->OnStatement = [&](const QString& sql, const QStringList& values) {
        QStringList shown;
        for (const QString& v : values)
            shown << (v.isNull() ? QStringLiteral("<null>") : v);
        sent << sql + u'|' + shown.join(u',');
    };
    // The checks compare differences with this snapshot, so whatever connecting has counted does
    // not matter.
    const SessionTraffic before = s->Traffic();
    insert(*s, 1);          // one statement, one round trip
    s->StartTransaction();  // sent with the next statement
    auto q = query(*s, "insert into ora_txn (id, note) values (:ID, :NOTE)");
    q->ParamByName("ID").SetAsInteger(2);
    q->ParamByName("NOTE").Clear();
    q->Execute();                                 // BEGIN and the savepoints travel with it
    EXPECT_THROW(insert(*s, 2), EDatabaseError);  // the statement, then its undo
    s->Commit();
    const SessionTraffic after = s->Traffic();
    // The three inserts count, including the one that fails. BEGIN, the savepoints, the undo and
    // the commit are not counted as statements.
    EXPECT_EQ(after.statements - before.statements, 3);
    // One trip for the first insert, one for the second with its BEGIN, two for the failing insert
    // and its undo, and one for the commit: 1 + 1 + 2 + 1 = 5.
    EXPECT_EQ(after.roundTrips - before.roundTrips, 5);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_TRUE(sent[0].endsWith(QStringLiteral("|1"))) << sent[0].toStdString();
    // The named parameters reach the server as numbered ones, :NOTE as $2.
    EXPECT_TRUE(sent[1].contains(QStringLiteral("$2"))) << sent[1].toStdString();
    EXPECT_TRUE(sent[1].endsWith(QStringLiteral("|2,<null>"))) << sent[1].toStdString();
    // The failing insert is shown as well, with the same text as the first one. Cutting one
    // character and adding '2' turns "...|1" into "...|2", which works because the value is a
    // single digit.
    EXPECT_EQ(sent[2], sent[0].left(sent[0].size() - 1) + u'2');
    EXPECT_EQ(ids(), "1,2");
}

// While a KeptReadsScope lives, a select repeated with the same values is answered from what the
// session has already read. The test follows the counter of sent statements to tell a kept answer
// from a fresh one, and the row counts to show that a kept answer is never a stale one here.
TEST_F(OraSession, KeptReadsAnswerARepeatedSelectUntilTheWorkChangesSomething)
{
    auto s = connect();
    insert(*s, 1);
    auto q = query(*s, "select count(*) N from ora_txn where id >= :ID");
    // Closes the query after each read, so that every call is a new Open() and has to be either
    // sent or answered from the kept reads.
    const auto countFrom = [&](int id) {
        q->ParamByName("ID").SetAsInteger(id);
        q->Open();
        const qint64 n = q->FieldByName("N").AsLargeInt();
        q->Close();
        return n;
    };
    const auto sent = [&] { return s->Traffic().statements; };

    qint64 before = sent();
    EXPECT_EQ(countFrom(1), 1);
    EXPECT_EQ(countFrom(1), 1);
    EXPECT_EQ(sent() - before, 2);  // no scope: every select is sent

    {
        KeptReadsScope scope(*s);
        before = sent();
        EXPECT_EQ(countFrom(1), 1);
        EXPECT_EQ(countFrom(1), 1);  // kept
        EXPECT_EQ(countFrom(2), 0);  // other values: sent
        // Three selects but two sent: the first with 1 and the one with 2. The repeat with 1 shows
        // up in keptReads instead.
        EXPECT_EQ(sent() - before, 2);
        EXPECT_EQ(s->Traffic().keptReads, 1);

        insert(*s, 2);  // the work changed something: what was read is forgotten
        before = sent();
        EXPECT_EQ(countFrom(1), 2);
        EXPECT_EQ(sent() - before, 1);

        {
            // Opened and closed at once. If its end cleared the session's reads, the next select
            // would have to be sent again.
            KeptReadsScope inner(*s);
        }  // an inner scope keeps the outer one's reads
        before = sent();
        EXPECT_EQ(countFrom(1), 2);
        EXPECT_EQ(sent() - before, 0);

        // a select that locks rows is work: sent each time, and it forgets the kept reads
        auto lock = query(*s, "select id from ora_txn where id = 1 for update");
        lock->Open();
        lock->Close();
        lock->Open();
        lock->Close();
        // The counter still starts from the snapshot before the kept select, which added 0. Both
        // locking selects were sent, making 2, and the plain select after them has to be sent
        // again, making 3.
        EXPECT_EQ(sent() - before, 2);
        EXPECT_EQ(countFrom(1), 2);
        EXPECT_EQ(sent() - before, 3);

        s->StartTransaction();
        insert(*s, 3);
        EXPECT_EQ(countFrom(1), 3);
        // The count of 3 includes a row that the rollback removes. Were it still kept, the next
        // line would read 3 instead of 2.
        s->Rollback();  // forgets what the transaction read
        EXPECT_EQ(countFrom(1), 2);
    }
    before = sent();
    EXPECT_EQ(countFrom(1), 2);  // the scope ended: sent
    EXPECT_EQ(sent() - before, 1);
}

// In the first transaction the return to "second" drops 2 and 3 and the next return drops 4. Row 1
// lies before that savepoint and 5 after the last return, so "1,5" remains.
TEST_F(OraSession, ASavepointTakesBackOnlyTheWorkAfterIt)
{
    auto s = connect();
    s->StartTransaction();
    // No BEGIN has been sent at this point, so the session has to open the transaction on the
    // server for the savepoint to have a place.
    s->Savepoint("first");  // before any statement of the transaction
    insert(*s, 1);
    s->Savepoint("second");
    insert(*s, 2);
    // Undoing the failed statement must go back no further than the statement itself. If it used
    // up "second", the return to it below would fail.
    EXPECT_THROW(insert(*s, 2), EDatabaseError);  // a failing statement keeps the savepoint
    insert(*s, 3);
    s->RollbackToSavepoint("second");
    EXPECT_TRUE(s->InTransaction());
    insert(*s, 4);
    s->RollbackToSavepoint("second");  // the savepoint stays after a return to it
    insert(*s, 5);
    s->Commit();
    EXPECT_EQ(ids(), "1,5");

    s->StartTransaction();
    s->Savepoint("first");
    insert(*s, 6);
    // This returns to the very start of the transaction, so the commit that follows has nothing to
    // keep.
    s->RollbackToSavepoint("first");
    s->Commit();
    EXPECT_EQ(ids(), "1,5");
}

// Savepoint commands given as SQL text have the effect of the session's own calls. The variants
// cover upper and lower case, a name written in another case, a closing semicolon, and Oracle's
// short form with WORK and without the word SAVEPOINT. Row 2 goes with the first return and row 3
// with the second.
TEST_F(OraSession, SavepointStatementsAreTheSessions)
{
    auto s = connect();
    s->StartTransaction();
    insert(*s, 1);
    query(*s, "SAVEPOINT enrol_1")->Execute();
    insert(*s, 2);
    query(*s, "rollback to savepoint Enrol_1;")->Execute();
    query(*s, "savepoint b")->Execute();
    insert(*s, 3);
    query(*s, "ROLLBACK WORK TO b")->Execute();
    EXPECT_TRUE(s->InTransaction());
    s->Commit();
    EXPECT_EQ(ids(), "1");
}

TEST_F(OraSession, AMisusedSavepointRaisesAndLeavesTheTransactionUsable)
{
    auto s = connect();
    EXPECT_THROW(s->Savepoint("a"), EDatabaseError);  // no transaction
    EXPECT_THROW(s->RollbackToSavepoint("a"), EDatabaseError);
    s->StartTransaction();
    // The transaction is open but has no savepoint yet; the refusal must not end it, as the insert
    // below shows.
    EXPECT_THROW(s->RollbackToSavepoint("a"), EDatabaseError);  // nothing ran yet
    insert(*s, 1);
    s->Savepoint("a");
    insert(*s, 2);
    EXPECT_THROW(s->RollbackToSavepoint("never"), EDatabaseError);
    // Names that are refused: one that is well formed but still not accepted, a leading digit, a
    // blank, a semicolon, the empty name, and one of 31 characters, one more than Oracle's classic
    // limit of 30.
    for (const char* bad :
         {"ora_stmt", "1a", "a b", "a;commit", "", "x234567890123456789012345678901"})
        EXPECT_THROW(s->Savepoint(QString::fromLatin1(bad)), EDatabaseError) << bad;
    insert(*s, 3);
    // Savepoint "a" has survived all the refused calls. Going back to it removes rows 2 and 3 and
    // leaves row 1.
    s->RollbackToSavepoint("a");
    s->Commit();
    EXPECT_EQ(ids(), "1");
}

TEST_F(OraSession, ServerErrorsCarryTheServersMessageAndState)
{
    auto s = connect();
    insert(*s, 7);
    int seen = 0;
    s->OnError = [&](TOraSession&, const EDatabaseError& e) {
        ++seen;
        // 23505 is the standard state for a unique violation. The handler and the catch block
        // below must see the same state.
        EXPECT_EQ(e.sqlState(), "23505");
    };
    try {
        insert(*s, 7);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.sqlState(), "23505");
        EXPECT_TRUE(e.message().contains(QLatin1String("duplicate key"))) << e.what();
        EXPECT_EQ(std::string(e.what()), e.message().toStdString());
    }
    EXPECT_EQ(seen, 1);
}

TEST_F(OraSession, CommitAndRollbackAsStatementsAreTheSessions)
{
    auto s = connect();
    s->StartTransaction();
    insert(*s, 1);
    // The session has to recognise the text as its own Commit(). If it were passed on as a plain
    // statement, InTransaction() would stay true after the server had ended the transaction.
    query(*s, "commit")->Execute();
    EXPECT_FALSE(s->InTransaction());
    EXPECT_EQ(count(), "1");
    s->StartTransaction();
    insert(*s, 2);
    query(*s, "ROLLBACK WORK;")->Execute();
    EXPECT_FALSE(s->InTransaction());
    EXPECT_EQ(count(), "1");
}

TEST_F(OraSession, AutoCommitOffKeepsWorkUntilCommit)
{
    auto s = connect();
    // With autocommit off the first statement opens the work by itself, so InTransaction() is true
    // without a StartTransaction().
    s->SetAutoCommit(false);
    insert(*s, 1);
    EXPECT_EQ(count(), "0");
    EXPECT_TRUE(s->InTransaction());
    s->StartTransaction();  // joins the open work instead of failing
    s->Commit();
    EXPECT_EQ(count(), "1");
}

TEST_F(OraSession, DisconnectRollsAnOpenTransactionBack)
{
    auto s = connect();
    s->StartTransaction();
    insert(*s, 1);
    s->Disconnect();
    EXPECT_FALSE(s->InTransaction());
    EXPECT_EQ(count(), "0");
}

TEST_F(OraSession, ALostConnectionRaisesOra03135FiresTheEventOnceAndDisconnects)
{
    auto s = connect();
    std::vector<ConnLostCause> lost;
    int disconnects = 0;
    // The handler's return value decides what follows the loss; Raise lets the error go on to the
    // caller. The cause tells which kind of call found the loss, here the Open() of a query.
    s->OnConnectionLost = [&](TOraSession& x, ConnLostCause c) {
        EXPECT_EQ(&x, s.get());
        lost.push_back(c);
        return RetryMode::Raise;
    };
    s->AfterDisconnect = [&](TOraSession&) { ++disconnects; };
    s->StartTransaction();
    insert(*s, 1);
    terminate(*s);

    auto q = query(*s, "select id from ora_txn");
    try {
        q->Open();
        FAIL() << "the query ran on a terminated backend";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("ORA-03135"))) << e.what();
        EXPECT_TRUE(e.message().toLower().contains(QLatin1String("ora-03135")));
    }
    EXPECT_EQ(lost, std::vector<ConnLostCause>{ConnLostCause::Open});
    EXPECT_EQ(disconnects, 1);
    EXPECT_FALSE(s->Connected());
    EXPECT_FALSE(s->InTransaction());
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(count(), "0");  // the transaction died with the connection

    // The program still thinks it is inside its transaction: a statement that ran now on a new
    // connection would be committed on its own. Until the program ends the transaction every
    // statement, and a connect, raises the loss again.
    EXPECT_THROW(insert(*s, 2), EDatabaseError);
    EXPECT_FALSE(s->Connected());
    try {
        s->Connect();
        FAIL() << "connected inside the lost transaction";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("ORA-03135"))) << e.what();
    }
    EXPECT_FALSE(s->Connected());
    // Even a new start is refused, since the lost transaction has not been ended yet.
    EXPECT_THROW(s->StartTransaction(), EDatabaseError);
    EXPECT_EQ(count(), "0");

    // The rollback ends it; the session works again and the event stayed quiet.
    s->Rollback();
    // There is no Connect() here: after the rollback the statement opens a new connection on its
    // own.
    insert(*s, 2);
    EXPECT_TRUE(s->Connected());
    EXPECT_EQ(lost.size(), 1u);
    EXPECT_EQ(ids(), "2");
}

TEST_F(OraSession, ALostConnectionCarriesItsFlagWhereverTheLayerFindsIt)
{
    // Each case loses the backend and then makes the layer find it out with one call.
    struct Case {
        const char* name;
        bool inTransaction;  // and the loss takes the program's transaction with it
        std::function<void(TOraSession&)> call;
    };
    // The cases go through different paths of the layer: a select, single statements, an array
    // execution, a PL/SQL block and the commit. In each the error must carry connectionLost() and
    // begin with the same text.
    const Case cases[] = {
        {"a select", false, [](TOraSession& s) { query(s, "select id from ora_txn")->Open(); }},
        {"an update", false, [](TOraSession& s) { insert(s, 2); }},
        {"an update in a transaction", true, [](TOraSession& s) { insert(s, 2); }},
        {"an array execution", true,
         [](TOraSession& s) {
             auto q = query(s, "insert into ora_txn (id, note) values (:ID, 'x')");
             q->ParamByName("ID").SetDataType(DataType::Integer);
             q->ParamByName("ID").SetLength(2);
             q->ParamByName("ID").SetItemValue(0, 3);
             q->ParamByName("ID").SetItemValue(1, 4);
             // Runs the insert for both items set above, ids 3 and 4, from offset 0.
             q->Execute(2, 0);
         }},
        {"a block", true,
         [](TOraSession& s) {
             query(s, "begin dbms_output.put_line('a'); dbms_output.put_line('b'); end;")
                 ->Execute();
         }},
        {"the commit", true, [](TOraSession& s) { s.Commit(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh session for each case, so that no loss or open transaction carries over to the
        // next.
        auto s = connect();
        if (c.inTransaction) {
            s->StartTransaction();
            insert(*s, 1);
        }
        terminate(*s);
        try {
            c.call(*s);
            ADD_FAILURE() << "no error on a terminated backend";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.connectionLost()) << e.what();
            // The text is the one the program has always printed.
            EXPECT_TRUE(e.message().startsWith(QLatin1String("ORA-03135: connection lost contact")))
                << e.what();
        }
        EXPECT_FALSE(s->Connected());
        if (c.inTransaction) {
            // Whatever follows inside the lost transaction is refused as the same loss.
            try {
                insert(*s, 9);
                ADD_FAILURE() << "ran inside the lost transaction";
            } catch (const EDatabaseError& e) {
                EXPECT_TRUE(e.connectionLost()) << e.what();
            }
            // The loss is already known here, so the rollback just ends the transaction and raises
            // nothing. The commit case needs it too: a commit that itself finds the connection
            // gone leaves the transaction to be ended, as the refused insert above shows.
            s->Rollback();
        }
        // Also zero for the cases outside a transaction: with no handler set, the failed insert is
        // not repeated on a new connection.
        EXPECT_EQ(count(), "0");
    }

    // A rollback that finds the connection gone reports the loss too.
    auto s = connect();
    s->StartTransaction();
    insert(*s, 1);
    terminate(*s);
    try {
        s->Rollback();
        ADD_FAILURE() << "no error on a terminated backend";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.connectionLost()) << e.what();
    }
    EXPECT_EQ(count(), "0");
}

TEST_F(OraSession, APlainErrorDoesNotCarryTheLostFlag)
{
    auto s = connect();
    insert(*s, 1);
    // The order matters. The duplicate key case opens a transaction that is still open during the
    // later cases, and the Rollback() at the end closes it. It relies on row 1 inserted above.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a syntax error", [&] { query(*s, "selec id from ora_txn")->Open(); }},
        {"a missing table", [&] { query(*s, "select id from ora_nothing_here")->Open(); }},
        {"a duplicate key in a transaction",
         [&] {
             s->StartTransaction();
             insert(*s, 1);
         }},
        {"a division by zero", [&] { query(*s, "select 1 / 0 from dual")->Open(); }},
        {"a wrong password",
         [&] {
             TOraSession other;
             other.SetUsername(QString::fromStdString(login).toUpper());
             other.SetPassword(QStringLiteral("not-the-password"));
             other.SetServer(QString::fromStdString(db->service()));
             // Failover is switched on so that a refused login is shown not to count as a lost
             // connection even then.
             other.Options().LocalFailover = true;
             other.Connect();
         }},
    };
    for (const auto& [name, call] : cases) {
        SCOPED_TRACE(name);
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_FALSE(e.connectionLost()) << e.what();
        }
    }
    // None of these errors may cost the session its connection.
    EXPECT_TRUE(s->Connected());
    s->Rollback();
    EXPECT_EQ(ids(), "1");
}

TEST_F(OraSession, ALostTransactionIsEndedByCommitWithAnErrorOrByDisconnect)
{
    auto s = connect();
    s->StartTransaction();
    insert(*s, 1);
    terminate(*s);
    EXPECT_THROW(insert(*s, 2), EDatabaseError);
    EXPECT_THROW(s->Commit(), EDatabaseError);  // the work is gone: a commit must not look done
    // The commit raised, but it also ended the lost transaction, so this insert runs on a new
    // connection and is committed on its own.
    insert(*s, 3);

    s->StartTransaction();
    insert(*s, 4);
    terminate(*s);
    EXPECT_THROW(insert(*s, 5), EDatabaseError);
    // Disconnect() ends the lost transaction without an error, and the next insert connects again.
    s->Disconnect();
    insert(*s, 6);
    EXPECT_EQ(ids(), "3,6");

    // A loss outside a transaction leaves nothing to end: the next statement connects again.
    terminate(*s);
    // Finds the loss and raises. It is not repeated, so 7 is missing from the final "3,6,8".
    EXPECT_THROW(insert(*s, 7), EDatabaseError);
    insert(*s, 8);
    EXPECT_EQ(ids(), "3,6,8");
}

TEST_F(OraSession, ALostConnectionAtCommitIsReportedAsLost)
{
    auto s = connect();
    int lost = 0;
    s->OnConnectionLost = [&](TOraSession&, ConnLostCause c) {
        ++lost;
        // The insert had succeeded before the backend ended, so the commit is the call that finds
        // the loss and the cause has to say so.
        EXPECT_EQ(c, ConnLostCause::Commit);
        return RetryMode::Raise;
    };
    s->StartTransaction();
    insert(*s, 1);
    terminate(*s);
    try {
        s->Commit();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("ORA-03135"))) << e.what();
    }
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(s->Connected());
    EXPECT_EQ(count(), "0");
}

TEST_F(OraSession, WithoutLocalFailoverTheLossIsRaisedWithoutTheEvent)
{
    auto s = connect();
    // With the option off the handler is not asked, although one is set; the caller gets the same
    // ORA-03135 error.
    s->Options().LocalFailover = false;
    int lost = 0;
    s->OnConnectionLost = [&](TOraSession&, ConnLostCause) {
        ++lost;
        return RetryMode::Raise;
    };
    terminate(*s);
    try {
        insert(*s, 1);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("ORA-03135"))) << e.what();
    }
    EXPECT_EQ(lost, 0);
    EXPECT_FALSE(s->Connected());
}

TEST_F(OraSession, ReconnectExecuteRepeatsAStatementOutsideATransaction)
{
    auto s = connect();
    int lost = 0;
    s->OnConnectionLost = [&](TOraSession&, ConnLostCause) {
        ++lost;
        return RetryMode::ReconnectExecute;
    };
    terminate(*s);
    insert(*s, 5);  // no error: repeated on a new connection
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(s->Connected());
    EXPECT_EQ(ids(), "5");

    // inside a transaction the work so far is gone: the call raises, the session is connected again
    s->StartTransaction();
    insert(*s, 6);
    terminate(*s);
    // Repeating only this insert would commit 7 without 6, so the answer ReconnectExecute restores
    // the connection but not the statement.
    EXPECT_THROW(insert(*s, 7), EDatabaseError);
    EXPECT_EQ(lost, 2);
    EXPECT_TRUE(s->Connected());
    // Unlike after Raise, the session is connected again and the transaction counts as ended, with
    // no rollback needed from the program.
    EXPECT_FALSE(s->InTransaction());
    EXPECT_EQ(ids(), "5");
}

TEST_F(OraSession, ForUpdateSkipLockedPassesOverRowsAnotherSessionHolds)
{
    // Each insert uses a temporary session that lives for that one statement; the row is committed
    // at once and leaves no lock behind.
    for (int id : {1, 2, 3})
        insert(*connect(), id);
    auto a = connect();
    auto b = connect();
    a->StartTransaction();
    auto lockA = query(*a, "select id from ora_txn where id = :ID for update skip locked");
    lockA->ParamByName("ID").SetAsInteger(2);
    lockA->Open();
    // The rest makes sense only if a really holds row 2, so the test stops here otherwise.
    ASSERT_EQ(lockA->RecordCount(), 1);

    b->StartTransaction();
    auto lockB = query(*b, "select id from ora_txn where id = :ID for update skip locked");
    lockB->ParamByName("ID").SetAsInteger(2);
    lockB->Open();
    EXPECT_TRUE(lockB->IsEmpty());  // held by a: skipped
    // Asks for all rows in order; row 2 is left out without a wait or an error, giving exactly 1
    // and 3.
    auto all = query(*b, "select id from ora_txn order by id for update skip locked");
    all->Open();
    std::vector<int> got;
    for (; !all->Eof(); all->Next())
        got.push_back(all->FieldByName("ID").AsInteger());
    EXPECT_EQ(got, (std::vector<int>{1, 3}));
    b->Rollback();

    a->Commit();
    b->StartTransaction();
    // Closing and opening runs the query again with the parameter still set to 2.
    lockB->Close();
    lockB->Open();
    EXPECT_EQ(lockB->RecordCount(), 1);  // released by a's commit
    b->Rollback();
}

// Compares two ways of locking a row and then updating it in one transaction. The evidence is in
// the old row version, which keeps the mark of its locker after the update.
TEST_F(OraSession, ARowLockedAndUpdatedWithoutSavepointsNeedsNoMultixact)
{
    admin("CREATE EXTENSION IF NOT EXISTS pageinspect");
    for (int id : {1, 2})
        insert(*connect(), id);
    auto s = connect();
    // The setting goes on both queries, since a savepoint around either one would put it in a
    // subtransaction of its own. The ASSERT_EQ leaves only this lambda, not the test.
    const auto lockAndUpdate = [&](int id, bool savepoints) {
        s->StartTransaction();
        auto lock = query(*s, "select id from ora_txn where id = :ID for update skip locked");
        auto update = query(*s, "update ora_txn set note = 'hotovo' where id = :ID");
        for (TOraQuery* q : {lock.get(), update.get()}) {
            q->SetStatementSavepoint(savepoints);
            q->ParamByName("ID").SetAsInteger(id);
        }
        lock->Open();
        ASSERT_EQ(lock->RecordCount(), 1);
        update->Execute();
        s->Commit();
    };

    // The run without savepoints comes first, because the multixact left by the other run would
    // stay on the page and spoil the zero.
    lockAndUpdate(1, false);
    EXPECT_EQ(multixactRows(), "0");
    EXPECT_EQ(admin("SELECT note FROM stdowner.ora_txn WHERE id = 1"), "hotovo");
    // Under savepoints the lock and the update are two subtransactions: the lock must outlive an
    // update that could still be undone, and the server keeps both in a multixact.
    lockAndUpdate(2, true);
    EXPECT_EQ(multixactRows(), "1");
}

// With the statement's savepoint off there is nothing to return to, so an error spoils the whole
// transaction. The session must then refuse further work and must not let a commit look
// successful.
TEST_F(OraSession, AFailedStatementWithoutItsSavepointLeavesTheTransactionToARollback)
{
    auto s = connect();
    s->StartTransaction();
    insert(*s, 1);
    auto duplicate = query(*s, "insert into ora_txn (id, note) values (1, 'znovu')");
    duplicate->SetStatementSavepoint(false);
    EXPECT_THROW(duplicate->Execute(), EDatabaseError);
    // The transaction takes nothing more: neither a statement nor a commit.
    EXPECT_THROW(insert(*s, 2), EDatabaseError);
    EXPECT_THROW(s->Commit(), EDatabaseError);
    EXPECT_EQ(count(), "0");
    // The failed commit has ended the transaction all the same, and the next insert stands on its
    // own.
    EXPECT_FALSE(s->InTransaction());
    insert(*s, 3);
    EXPECT_EQ(ids(), "3");

    // A rollback ends it too.
    s->StartTransaction();
    // The query object keeps its setting when its text changes, so this duplicate of row 3 also
    // runs without a savepoint.
    duplicate->SetSQLText(QStringLiteral("insert into ora_txn (id, note) values (3, 'znovu')"));
    EXPECT_THROW(duplicate->Execute(), EDatabaseError);
    EXPECT_THROW(insert(*s, 4), EDatabaseError);
    s->Rollback();
    insert(*s, 4);
    EXPECT_EQ(ids(), "3,4");
}

TEST_F(OraSession, TheObserverSeesEachStatementAsSentWithItsValuesAndTheTransactionEnds)
{
    auto s = connect();
    std::vector<std::string> seen;
    // Unlike OnStatement, this observer leaves out a statement the server refused and does report
    // the transaction's BEGIN and end. Values come as rows, and an empty optional stands for NULL.
    s->OnStatementSent = [&](const SentStatement& st) {
        std::string line = st.sql.toStdString();
        for (const auto& row : st.rows)
            for (const auto& v : row)
                line += " [" + (v ? v->toStdString() : std::string("NULL")) + "]";
        seen.push_back(line);
    };
    s->StartTransaction();
    insert(*s, 1);
    auto duplicate = query(*s, "insert into ora_txn (id, note) values (:ID, NULL)");
    duplicate->ParamByName("ID").SetAsInteger(1);
    EXPECT_THROW(duplicate->Execute(), EDatabaseError);  // refused: not what the server ran
    s->Commit();
    s->StartTransaction();  // nothing sent: nothing to end
    s->Rollback();
    s->StartTransaction();
    // The same query with a free id. It is reported because the server ran it, even though the
    // rollback then takes it back.
    duplicate->ParamByName("ID").SetAsInteger(2);
    duplicate->Execute();
    s->Rollback();
    auto read = query(*s, "select note from ora_txn where id = :ID");
    read->ParamByName("ID").SetAsInteger(1);
    read->Open();

    // The refused duplicate and the empty transaction leave no entry, and the savepoints around
    // the statements are not listed either.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "BEGIN",
                        "insert into ora_txn (id, note) values ($1, 'x') [1]",
                        "COMMIT",
                        "BEGIN",
                        "insert into ora_txn (id, note) values ($1, NULL) [2]",
                        "ROLLBACK",
                        "select note from ora_txn where id = $1 [1]",
                    }));
}

TEST_F(OraSession, ForUpdateWaitsForTheOtherSession)
{
    insert(*connect(), 1);
    auto a = connect();
    a->StartTransaction();
    query(*a, "update ora_txn set note = 'a' where id = 1")->Execute();

    // Polled while the other thread runs, hence atomic. The two strings are plain because the test
    // reads them only after join().
    std::atomic<bool> done{false};
    std::string seen;
    std::string error;
    // The thread catches its exceptions and hands over the text, since one that left the thread
    // function would end the whole program.
    std::thread other([&] {
        try {
            auto b = connect();
            b->StartTransaction();
            auto q = query(*b, "select note from ora_txn where id = 1 for update");
            q->Open();
            seen = q->FieldByName("NOTE").AsString().toStdString();
            b->Rollback();
        } catch (const std::exception& e) {
            error = e.what();
        }
        done = true;
    });
    // The other session is seen by the server as waiting for a's row lock (no clock involved: a
    // slow connect must not make the wait look short).
    auto watcher = connect();
    bool waiting = false;
    // Stops when a waiting lock is seen, when the other thread has finished, or after 200 rounds
    // with 50 ms pauses, about 10 seconds.
    for (int i = 0; i < 200 && !waiting && !done.load(); ++i) {
        auto w = query(*watcher, "select count(*) from pg_locks where not granted");
        w->Open();
        waiting = w->Fields(0).AsInteger() > 0;
        if (!waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Expectations that do not return from the test: the thread still has to be joined, and
    // destroying a joinable std::thread ends the program.
    EXPECT_TRUE(waiting);
    EXPECT_FALSE(done.load());  // still waiting for a's lock
    // The commit must come before join(): the other thread waits for this lock, and joining first
    // would wait forever.
    a->Commit();
    other.join();
    EXPECT_EQ(error, "");
    // The row held 'x' when the other session asked for it. Once the lock is granted, the server
    // reads the newest committed version, so the result is 'a'.
    EXPECT_EQ(seen, "a");  // it reads the committed row once the lock is free
}

}  // namespace
