// Every rewrite of the golden table runs on the server and gives the rows Oracle gives for the
// Oracle text.

#include "tests/support/TestDb.h"

#include "platform/db/sql/OracleSql.h"

#include "platform/tests/db/sql/oracle_sql_golden.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

using lumo::test::PgResult;
using lumo::test::TestDb;

namespace {

// Separators go between values, never after the last one, so a result without rows gives an empty
// string. PQgetvalue returns an empty string for NULL too; the <NULL> mark keeps the two apart.
std::string rowsText(PGresult* r)
{
    std::string out;
    for (int i = 0; i < PQntuples(r); ++i) {
        if (i)
            out += '\n';
        for (int j = 0; j < PQnfields(r); ++j) {
            if (j)
                out += '|';
            out += PQgetisnull(r, i, j) ? "<NULL>" : PQgetvalue(r, i, j);
        }
    }
    return out;
}

std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    // Without this return, an empty text would yield one empty value, and a case without binds
    // would fail the count check in the test. A trailing separator does count: "a|" gives "a" and
    // "".
    if (s.empty())
        return out;
    size_t start = 0;
    for (;;) {
        const size_t p = s.find(sep, start);
        out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos)
            return out;
        start = p + 1;
    }
}

// One database and one fixture serve the whole suite. Each case runs between BEGIN and ROLLBACK on
// the same connection, so changed rows and created tables do not reach the next case. Sequence
// positions do, because PostgreSQL does not roll them back.
class OracleSqlOnServer : public ::testing::TestWithParam<golden::Case> {
protected:
    static void SetUpTestSuite()
    {
        db = std::make_unique<TestDb>("oracle_sql");
        TestDb::run(db->admin(), golden::kGoldenFixture);
    }
    static void TearDownTestSuite() { db.reset(); }

    void SetUp() override
    {
        // BEGIN has to come first: SET LOCAL has an effect only inside a transaction and ends with
        // it.
        TestDb::run(db->admin(), "BEGIN");
        // the session's own path, with the stand-in tables in front
        TestDb::run(db->admin(),
                    "SET LOCAL search_path = golden, compat, oracle, pg_catalog, stdowner, public");
    }
    void TearDown() override { TestDb::run(db->admin(), "ROLLBACK"); }

    static std::unique_ptr<TestDb> db;
};
std::unique_ptr<TestDb> OracleSqlOnServer::db;

TEST_P(OracleSqlOnServer, GivesOraclesRows)
{
    const golden::Case& c = GetParam();
    PGconn* conn = db->admin();
    if (*c.setup)
        TestDb::run(conn, c.setup);

    const ora::RewrittenSql r = ora::rewriteOracleSql(QString::fromUtf8(c.oracle));
    const std::string sql = r.sql.toStdString();
    const std::vector<std::string> args = split(c.args, '|');
    ASSERT_EQ(args.size(), size_t(r.binds.size())) << "one value per bind";
    std::vector<const char*> values;
    // These pointers refer into args, which must stay unchanged until PQexecParams returns.
    for (const auto& a : args)
        values.push_back(a.c_str());

    // With no type array the server infers the parameter types; the final 0 asks for results as
    // text.
    PgResult res(PQexecParams(conn, sql.c_str(), int(values.size()), nullptr, values.data(),
                              nullptr, nullptr, 0));
    const auto st = PQresultStatus(res.get());
    // A failed statement aborts the transaction, so the check query could not run after it.
    // TearDown still rolls back.
    ASSERT_TRUE(st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK)
        << PQerrorMessage(conn) << "\n  " << sql;

    const std::string got = rowsText(res.get());
    const std::string want = c.rows;
    if (!want.empty() && want[0] == '~')
        EXPECT_TRUE(std::regex_match(got, std::regex(want.substr(1)))) << got;
    else
        EXPECT_EQ(got, want);
    if (!r.returningInto.isEmpty()) {
        EXPECT_EQ(PQnfields(res.get()), r.returningInto.size())
            << "one column per RETURNING INTO bind";
    }

    if (*c.check) {
        PgResult chk = TestDb::run(conn, c.check);
        EXPECT_EQ(rowsText(chk.get()), c.checkRows);
    }
}

INSTANTIATE_TEST_SUITE_P(Golden, OracleSqlOnServer, ::testing::ValuesIn(golden::cases()),
                         [](const ::testing::TestParamInfo<golden::Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
