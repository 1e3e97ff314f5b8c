// The request transaction on the database: work done inside the guard's scope is committed only by
// Commit; leaving the scope any other way (a return, an exception, a failed commit, a lost
// connection) rolls it back and leaves the session ready for the next request.

#include "foundation/session/_Conn.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_RequestTransaction.h"
#include "foundation/session/_SessionGlobals.h"

#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace lumo;
using namespace lumo::test;

namespace {

constexpr const char* kLogin = "rtx_user";
constexpr const char* kPassword = "rtx-heslo";

class RequestTransactionDb : public DbTest<RequestTransactionDb> {
public:
    static constexpr DbSuite kSuite{"requesttransaction", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        DbTest::SetUpTestSuite();
        db->exec("SET ROLE stdowner;"
                 " CREATE TABLE stdowner.rtx_row (id integer PRIMARY KEY);"
                 // A row 13 is refused only when its transaction commits.
                 " CREATE FUNCTION stdowner.rtx_refuse() RETURNS trigger LANGUAGE plpgsql AS"
                 "  $$BEGIN RAISE EXCEPTION 'ORA-20013: řádek 13 nelze potvrdit'; END$$;"
                 " CREATE CONSTRAINT TRIGGER rtx_at_commit AFTER INSERT ON stdowner.rtx_row"
                 "  DEFERRABLE INITIALLY DEFERRED FOR EACH ROW WHEN (NEW.id = 13)"
                 "  EXECUTE FUNCTION stdowner.rtx_refuse();"
                 " RESET ROLE");
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db->exec("TRUNCATE stdowner.rtx_row");
        connect();
    }

    void insert(int id)
    {
        ::TOraQuery q(&conn->DB);
        q.SetSQLText(QStringLiteral("insert into rtx_row (id) values (:ID)"));
        q.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
        q.Execute();
    }
    static std::string ids()
    {
        return db->exec("SELECT coalesce(string_agg(id::text, ',' ORDER BY id), '-')"
                        " FROM stdowner.rtx_row");
    }
};

TEST_F(RequestTransactionDb, OnlyACommitKeepsTheWorkOfTheScope)
{
    struct Case {
        const char* name;
        std::function<void(TRequestTransaction&)> end;  // how the scope is left
        bool ended;                                     // by the call itself
        const char* kept;
    };
    const Case cases[] = {
        {"commit", [](TRequestTransaction& t) { t.Commit(); }, true, "1,2"},
        {"the end of the scope", [](TRequestTransaction&) {}, false, "-"},
        {"an exception", [](TRequestTransaction&) { throw std::runtime_error("chyba kontroly"); },
         false, "-"},
        {"a rollback", [](TRequestTransaction& t) { t.Rollback(); }, true, "-"},
        {"a quiet rollback", [](TRequestTransaction& t) { t.RollbackQuietly(); }, true, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->exec("TRUNCATE stdowner.rtx_row");
        try {
            TRequestTransaction t;
            EXPECT_TRUE(t.open());
            EXPECT_EQ(&t.session(), &conn->DB);
            EXPECT_TRUE(conn->DB.InTransaction());
            insert(1);
            insert(2);
            EXPECT_EQ(ids(), "-");  // nothing visible before the end
            c.end(t);
            EXPECT_EQ(t.open(), !c.ended);
        } catch (const std::runtime_error&) {}
        EXPECT_FALSE(conn->DB.InTransaction());
        EXPECT_EQ(ids(), c.kept);
        // The session takes the next request at once.
        TRequestTransaction next;
        insert(3);
        next.Commit();
        EXPECT_EQ(ids(), std::string(c.kept) == "-" ? "3" : "1,2,3");
    }
}

TEST_F(RequestTransactionDb, AFailedCommitKeepsNothingAndTheSessionGoesOn)
{
    {
        TRequestTransaction t;
        insert(12);
        insert(13);
        EXPECT_THROW(t.Commit(), ora::EDatabaseError);
        EXPECT_TRUE(t.open());  // rolled back at the end of the scope
    }
    EXPECT_EQ(ids(), "-");
    EXPECT_TRUE(conn->DB.Connected());
    TRequestTransaction next;
    insert(14);
    next.Commit();
    EXPECT_EQ(ids(), "14");
}

TEST_F(RequestTransactionDb, ALostConnectionIsEndedByTheScopeSoTheSessionConnectsAgain)
{
    {
        TRequestTransaction t;
        insert(1);
        db->exec("SELECT pg_terminate_backend(" + std::to_string(conn->DB.ServerProcessId()) + ")");
        try {
            insert(2);
            ADD_FAILURE() << "ran on a terminated backend";
        } catch (const ora::EDatabaseError& e) {
            EXPECT_TRUE(e.connectionLost()) << e.what();
        }
        // Until the transaction is ended nothing may run on a new connection.
        EXPECT_THROW(insert(3), ora::EDatabaseError);
    }
    EXPECT_EQ(ids(), "-");
    insert(4);  // connects again
    EXPECT_TRUE(conn->DB.Connected());
    EXPECT_EQ(ids(), "4");
}

TEST_F(RequestTransactionDb, ASecondGuardOnAnOpenTransactionFailsAndLeavesTheFirstAlone)
{
    TRequestTransaction outer;
    insert(1);
    EXPECT_THROW(TRequestTransaction inner, ora::EDatabaseError);
    EXPECT_TRUE(conn->DB.InTransaction());
    insert(2);
    outer.Commit();
    EXPECT_EQ(ids(), "1,2");
}

TEST_F(RequestTransactionDb, WithoutASessionThereIsNoTransaction)
{
    TConn* const saved = Conn;
    Conn = nullptr;
    DbSession = nullptr;
    EXPECT_THROW(TRequestTransaction t, ora::EDatabaseError);
    Conn = saved;
    DbSession = &conn->DB;
}

}  // namespace
