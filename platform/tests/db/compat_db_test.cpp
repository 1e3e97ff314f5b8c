// The database answers the Oracle forms the program sends with Oracle's results.

#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using lumo::test::PgConn;
using lumo::test::TestDb;

namespace {

class CompatDb : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = std::make_unique<TestDb>("compat");
        db->createLogin("compat_user", "compat-pw");
    }
    static void TearDownTestSuite() { db.reset(); }

    // The first value of the first row, "<NULL>" for a NULL.
    static std::string value(PGconn* c, const std::string& sql)
    {
        auto r = TestDb::run(c, sql);
        if (PQntuples(r.get()) == 0)
            return "<no row>";
        return PQgetisnull(r.get(), 0, 0) ? "<NULL>" : PQgetvalue(r.get(), 0, 0);
    }

    static std::unique_ptr<TestDb> db;
};
std::unique_ptr<TestDb> CompatDb::db;

struct Case {
    const char* sql;
    const char* expected;
};

TEST_F(CompatDb, OracleExpressionsGiveOracleResults)
{
    const Case cases[] = {
        // concatenation ignores NULL operands
        {"select null::text || 'a'", "a"},
        {"select 'a' || null::varchar", "a"},
        {"select null::text || null::text", "<NULL>"},
        {"select 'x' || 5", "x5"},
        {"select 7 || 'x'", "7x"},
        {"select 'a' || null::numeric || 'b'", "ab"},
        {"select 'a' || 2 * 1.5", "a3"},
        {"select 1.50 || 'x'", "1.5x"},
        {"select 'n' || 12", "n12"},
        // day arithmetic on date-times
        {"select timestamp '2024-01-01 00:00:00' + 1.5", "2024-01-02 12:00:00"},
        {"select timestamp '2024-01-01 00:00:00' + 1", "2024-01-02 00:00:00"},
        {"select 2 + timestamp '2024-01-01 00:00:00'", "2024-01-03 00:00:00"},
        {"select timestamp '2024-03-01 00:00:00' - 1", "2024-02-29 00:00:00"},
        {"select timestamp '2024-01-01 06:00:00' - 0.25", "2024-01-01 00:00:00"},
        {"select timestamp '2024-01-03 12:00:00' - timestamp '2024-01-01 00:00:00'", "2.5"},
        {"select timestamp '2024-01-03' - timestamp '2024-01-01'", "2"},
        {"select timestamp '2024-01-01' - timestamp '2024-01-03'", "-2"},
        // dd.mm.yyyy literals read as day first
        {"select '01.02.2024'::timestamp", "2024-02-01 00:00:00"},
        {"select to_char('13.12.2024 08:30:00'::timestamp, 'dd.mm.yyyy hh24:mi:ss')",
         "13.12.2024 08:30:00"},
        // the dictionary
        {"select dummy from dual", "X"},
        {"SELECT value FROM v$nls_parameters WHERE parameter='NLS_CHARACTERSET'", "AL32UTF8"},
        {"select sys_context('USERENV', 'SESSION_USER')", "LUMO_ADMIN"},
        {"select sys_context('NOSUCH', 'SESSION_USER')", "<NULL>"},
        {"select unaccent('Žluťoučký kůň úpěl')", "Zlutoucky kun upel"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value(db->admin(), c.sql), c.expected) << c.sql;
}

TEST_F(CompatDb, SysdateIsStatementTimeInWholeSeconds)
{
    EXPECT_EQ(value(db->admin(), "select extract(microseconds from sysdate())::int % 1000000"),
              "0");
    EXPECT_EQ(value(db->admin(), "select abs(localtimestamp - sysdate()) * 86400 < 2"), "t");
    // Inside one transaction SYSDATE still moves on from statement to statement, as Oracle's does.
    auto* c = db->admin();
    TestDb::run(c, "begin");
    const std::string first = value(c, "select sysdate()::text");
    TestDb::run(c, "select pg_sleep(1.1)");
    const std::string second = value(c, "select sysdate()::text");
    TestDb::run(c, "commit");
    EXPECT_LT(first, second);
}

TEST_F(CompatDb, DictionaryViewsDescribeObjectsInOracleTerms)
{
    db->exec("create schema pkg_demo authorization stdowner");
    db->exec(
        "create function pkg_demo.fn_one(a integer) returns integer language sql as 'select a'");
    db->exec(
        "create table stdowner.tcols (c1 varchar(10) not null, c2 numeric(5,2), c3 timestamp(0), "
        "c4 text, c5 integer)");
    EXPECT_EQ(value(db->admin(), "select object_type || ':' || procedure_name from all_procedures "
                                 "where object_name = 'PKG_DEMO'"),
              "PACKAGE:FN_ONE");

    auto r = TestDb::run(
        db->admin(),
        "select column_name, data_type, data_length, data_precision, data_scale, nullable "
        "from sys.all_tab_cols where owner = 'STDOWNER' and table_name = 'TCOLS' "
        "order by column_id");
    const char* expected[][6] = {
        {"C1", "VARCHAR2", "10", "", "", "N"},  {"C2", "NUMBER", "22", "5", "2", "Y"},
        {"C3", "DATE", "7", "", "", "Y"},       {"C4", "CLOB", "4000", "", "", "Y"},
        {"C5", "NUMBER", "22", "10", "0", "Y"},
    };
    ASSERT_EQ(PQntuples(r.get()), 5);
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 6; ++col)
            EXPECT_STREQ(PQgetvalue(r.get(), row, col), expected[row][col]) << row << "," << col;
}

TEST_F(CompatDb, UserAccountsReachTheCompatibilityObjects)
{
    PgConn user(PQconnectdb(db->conninfo("compat_user", "compat-pw").c_str()));
    ASSERT_EQ(PQstatus(user.get()), CONNECTION_OK) << PQerrorMessage(user.get());
    EXPECT_EQ(value(user.get(), "select sys_context('USERENV','SESSION_USER')"), "COMPAT_USER");
    EXPECT_EQ(value(user.get(),
                    "select value from v$nls_parameters where parameter = 'NLS_CHARACTERSET'"),
              "AL32UTF8");
    EXPECT_EQ(value(user.get(), "select 'a' || null || (sysdate() - sysdate())"), "a0");
    EXPECT_EQ(value(user.get(), "select count(*) > 0 from sys.all_tab_cols"), "t");
}

TEST_F(CompatDb, WrongPasswordIsRefused)
{
    PgConn user(PQconnectdb(db->conninfo("compat_user", "wrong").c_str()));
    EXPECT_NE(PQstatus(user.get()), CONNECTION_OK);
    EXPECT_NE(std::string(PQerrorMessage(user.get())).find("password authentication failed"),
              std::string::npos);
}

}  // namespace
