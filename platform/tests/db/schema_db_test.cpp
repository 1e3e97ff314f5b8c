// The study database as the worker meets it: keys assigned by the database, the rights of the user
// accounts, and the demo installation that a worker can sign in to and work on.

#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using lumo::test::PgConn;
using lumo::test::TestDb;

namespace {

constexpr const char* kDemoLogin = "lumo_demo";
constexpr const char* kDemoPassword = "lumo-demo-heslo";

// The first value of the first row, "<NULL>" for a NULL, "<no row>" without rows.
std::string value(PGconn* c, const std::string& sql)
{
    auto r = TestDb::run(c, sql);
    if (PQntuples(r.get()) == 0)
        return "<no row>";
    return PQgetisnull(r.get(), 0, 0) ? "<NULL>" : PQgetvalue(r.get(), 0, 0);
}

// Every row as its values joined by "|".
std::vector<std::string> rows(PGconn* c, const std::string& sql)
{
    auto r = TestDb::run(c, sql);
    std::vector<std::string> out;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        std::string line;
        for (int j = 0; j < PQnfields(r.get()); ++j) {
            if (j)
                line += '|';
            line += PQgetisnull(r.get(), i, j) ? "<NULL>" : PQgetvalue(r.get(), i, j);
        }
        out.push_back(line);
    }
    return out;
}

PgConn connectAs(const TestDb& db, const std::string& user, const std::string& password)
{
    PgConn c(PQconnectdb(db.conninfo(user, password).c_str()));
    return c;
}

// ---------------------------------------------------------------------------------------------------
// Keys that the database assigns

class SchemaKeys : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = std::make_unique<TestDb>("schema_keys");
        // rows that the XX rows below refer to
        db->exec("insert into role (rid, rnazev) values (1, 'r')");
        db->exec("insert into osobauziv (oident, ologin) values (1, 'U1')");
    }
    static void TearDownTestSuite() { db.reset(); }
    static std::unique_ptr<TestDb> db;
};
std::unique_ptr<TestDb> SchemaKeys::db;

struct KeyCase {
    const char* table;
    const char* key;
    // an insert of one row; "{k}" stands for the key value, "{n}" for a value unique per row
    const char* insert;
};

std::string fill(std::string sql, const std::string& key, int n)
{
    for (auto [mark, text] :
         {std::pair<std::string, std::string>{"{k}", key}, {"{n}", std::to_string(n)}}) {
        for (auto pos = sql.find(mark); pos != std::string::npos; pos = sql.find(mark))
            sql.replace(pos, mark.size(), text);
    }
    return sql;
}

const KeyCase kKeyCases[] = {
    {"pzapisk", "pkidzadosti",
     "insert into pzapisk (pkidzadosti, pksident, pktyp, pkstav, pkskr, pksem) "
     "values ({k}, {n}, 'W', 'Z', '2024', '1') returning pkidzadosti"},
    {"har", "harid",
     "insert into har (harid, enum, skr, sem, fak) values ({k}, 'AKADSEM', {n}, '1', '55110') "
     "returning harid"},
    {"xx", "idxx",
     "insert into xx (idxx, xrole, xoident, xfakulta, xnazev) values ({k}, 1, 1, 'F{n}', 'r') "
     "returning idxx"},
};

TEST_F(SchemaKeys, ZeroOrNullKeyTakesTheNextSequenceValueAndAnExplicitKeyStays)
{
    int n = 0;
    for (const auto& c : kKeyCases) {
        SCOPED_TRACE(c.table);
        const std::string first = db->exec(fill(c.insert, "0", ++n));
        const std::string second = db->exec(fill(c.insert, "0", ++n));
        const std::string fromNull = db->exec(fill(c.insert, "null", ++n));
        EXPECT_GT(std::stol(first), 0);
        EXPECT_GT(std::stol(second), std::stol(first));
        EXPECT_GT(std::stol(fromNull), std::stol(second));

        EXPECT_EQ(db->exec(fill(c.insert, "424242", ++n)), "424242");
        EXPECT_EQ(db->exec(std::string("select count(*) from ") + c.table + " where " + c.key
                           + " in (0, " + first + ", " + second + ", " + fromNull + ", 424242)"),
                  "4")
            << "no row kept the key 0";
        // An explicit key is not taken from the sequence: the next assigned key follows the last one.
        EXPECT_EQ(db->exec(fill(c.insert, "0", ++n)), std::to_string(std::stol(fromNull) + 1));
    }
}

// ---------------------------------------------------------------------------------------------------
// The demo installation

class DemoDb : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = std::make_unique<TestDb>("schema_demo", TestDb::Content::Demo);
    }
    static void TearDownTestSuite() { db.reset(); }
    static std::unique_ptr<TestDb> db;
};
std::unique_ptr<TestDb> DemoDb::db;

TEST_F(DemoDb, WorkerLoginSignsInWithItsPasswordOnly)
{
    auto good = connectAs(*db, kDemoLogin, kDemoPassword);
    ASSERT_EQ(PQstatus(good.get()), CONNECTION_OK) << PQerrorMessage(good.get());
    EXPECT_EQ(value(good.get(), "select current_user"), kDemoLogin);

    auto bad = connectAs(*db, kDemoLogin, "wrong-password");
    EXPECT_NE(PQstatus(bad.get()), CONNECTION_OK);
}

TEST_F(DemoDb, WorkerLoginReadsAndWritesTheQueueThroughLumoUsers)
{
    auto c = connectAs(*db, kDemoLogin, kDemoPassword);
    ASSERT_EQ(PQstatus(c.get()), CONNECTION_OK) << PQerrorMessage(c.get());
    EXPECT_EQ(value(c.get(), "select pg_has_role('lumo_demo', 'lumo_users', 'MEMBER')"), "t");

    TestDb::run(c.get(), "begin");
    // the queue pass: lock, write back
    EXPECT_EQ(value(c.get(),
                    "select pkidzadosti from pzapisk where pkidzadosti = 103 and pkstav = 'Z' "
                    "for update skip locked"),
              "103");
    TestDb::run(c.get(), "update pzapisk set pkstav = 'K', pkdtkontrola = sysdate(), "
                         "pkmemo = 'Kontrola A', pkamemo = 'Check A', pkdtkontrolazac = sysdate() "
                         "where pkidzadosti = 103");
    EXPECT_EQ(value(c.get(), "select pkstav || pkmemo from pzapisk where pkidzadosti = 103"),
              "KKontrola A");
    // the daily job inserts without a key: the sequence is open to the login and follows the demo keys
    const std::string id =
        value(c.get(), "insert into pzapisk (pksident, pktyp, pkstav, pkskr, pksem, pkkdo, pkdt) "
                       "values (3002, 'W', 'Z', '2024', '1', 'LUMO_DEMO', sysdate()) "
                       "returning pkidzadosti");
    EXPECT_GT(std::stol(id), 107);
    // the study read with the request
    EXPECT_EQ(
        value(c.get(),
              "select sfak from pzapisk, studium where pksident = sident and pkidzadosti = 101"),
        "55110");
    TestDb::run(c.get(), "rollback");
}

TEST_F(DemoDb, LoginOutsideLumoUsersIsRefusedTheQueue)
{
    // A login role of the cluster that is not a member of lumo_users (roles are cluster-wide, hence
    // the guard against an earlier run).
    db->exec(
        "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'schema_outsider') THEN "
        "CREATE ROLE schema_outsider LOGIN; END IF; END $$");
    db->exec("ALTER ROLE schema_outsider PASSWORD 'outsider-pw'");
    auto c = connectAs(*db, "schema_outsider", "outsider-pw");
    ASSERT_EQ(PQstatus(c.get()), CONNECTION_OK) << PQerrorMessage(c.get());
    EXPECT_THROW(TestDb::run(c.get(), "select count(*) from stdowner.pzapisk"), std::runtime_error);
}

TEST_F(DemoDb, WaitingRequestsCoverTheRoadsOfTheDispatcher)
{
    // id, type, whether the study exists
    const std::vector<std::string> expected = {
        "101|W|t", "102|W|t", "103|A|t", "104|C|t", "105|L|f", "106|a|t", "108|L|t",
        "110|Z|t", "113|U|t", "120|T|t", "121|T|t", "122|r|t", "124|N|t", "125|O|t",
        "126|P|t", "130|R|t", "131|t|t", "132|X|t", "133|Y|t", "134|w|t", "135|z|t",
        "191|B|t", "192|F|t", "221|K|t", "222|S|t",
    };
    EXPECT_EQ(rows(db->admin(), "select pkidzadosti, pktyp, sident is not null from pzapisk "
                                "left join studium on pksident = sident "
                                "where pkstav = 'Z' order by pkidzadosti"),
              expected);
    // a request of another state is also there, so the state test is what keeps it out
    EXPECT_EQ(value(db->admin(), "select count(*) from pzapisk where pkstav <> 'Z'"), "1");
}

TEST_F(DemoDb, TheWorkerHasExactlyOneRoleThatAdmitsThisProgram)
{
    // The sign-in: the user by login with a database account, its roles, and of them those whose
    // right AKLUMO is exactly "1".
    const std::string user = value(
        db->admin(), "select u.oident from osobauziv u join osobalogin l on l.oident = u.oident "
                     "where l.dblogin = 'T' and u.ologin = 'LUMO_DEMO'");
    ASSERT_EQ(user, "1001");
    EXPECT_EQ(value(db->admin(), "select count(*) from xx where xoident = 1001"), "2");
    EXPECT_EQ(rows(db->admin(),
                   "select x.xrole, x.xfakulta, x.xref, x.xustav, x.idxx from xx x "
                   "where x.xoident = 1001 and exists (select 1 from roleprava p "
                   "where p.prid = x.xrole and trim(p.prnazev) = 'AKLUMO' and p.prhodnota = '1')"),
              std::vector<std::string>{"1|55000|---|---|1"});
}

TEST_F(DemoDb, InstallationAndCalendarFitTheDayOfLoading)
{
    EXPECT_EQ(rows(db->admin(), "select pitag, pimulti, pikverze, pikdverze from parinst"),
              std::vector<std::string>{"55000|T|17.00|<NULL>"});
    // every faculty has its parameters joined to the code list, and exactly one academic semester
    // that is running now, which gives the request its current academic year
    EXPECT_EQ(rows(db->admin(),
                   "select f.kod, p.paaktskr = h.skr, count(*) over (partition by f.kod) "
                   "from fak f join params p on p.patag = f.kod "
                   "join har h on h.enum = 'AKADSEM' and h.fak = f.kod "
                   "and h.od <= sysdate() and h.ddo >= sysdate() order by f.kod"),
              (std::vector<std::string>{"11110|t|1", "55110|t|1", "55210|t|1"}));
}

}  // namespace
