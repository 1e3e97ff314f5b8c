// The Oracle -> PostgreSQL rewriter: the golden table, statement kinds, bind names and the
// constructs it refuses.

#include "platform/db/sql/OracleSql.h"

#include "platform/tests/db/sql/oracle_sql_golden.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ora::RewrittenSql;

std::string joined(const QStringList& l) { return l.join(u',').toStdString(); }

RewrittenSql rewrite(const char* sql) { return ora::rewriteOracleSql(QString::fromUtf8(sql)); }

// ---- the golden table ----

class OracleSqlGolden : public ::testing::TestWithParam<golden::Case> {};

TEST_P(OracleSqlGolden, RewritesToTheExpectedText)
{
    const golden::Case& c = GetParam();
    const RewrittenSql r = rewrite(c.oracle);
    EXPECT_EQ(r.sql.toStdString(), c.postgres);
    EXPECT_EQ(joined(r.binds), c.binds);
    EXPECT_EQ(joined(r.returningInto), c.returning);
    EXPECT_NE(r.kind, RewrittenSql::Kind::Block);
}

TEST_P(OracleSqlGolden, RewriteIsStableForTheCache)
{
    // the layer caches per text: the same text must give the same result, whatever came before
    const golden::Case& c = GetParam();
    const RewrittenSql a = rewrite(c.oracle);
    rewrite("select decode(a, 1, 2) from (select 1 a from dual)");
    const RewrittenSql b = rewrite(c.oracle);
    EXPECT_EQ(a.sql, b.sql);
    EXPECT_EQ(a.binds, b.binds);
}

INSTANTIATE_TEST_SUITE_P(Cases, OracleSqlGolden, ::testing::ValuesIn(golden::cases()),
                         [](const ::testing::TestParamInfo<golden::Case>& info) {
                             return std::string(info.param.name);
                         });

// ---- statement kinds ----

TEST(OracleSqlKind, IsTakenFromTheFirstWord)
{
    const struct {
        const char* sql;
        RewrittenSql::Kind kind;
    } cases[] = {
        {"select 1 from dual", RewrittenSql::Kind::Query},
        {"  -- leading comment\n/* and another */ SELECT 1 FROM DUAL", RewrittenSql::Kind::Query},
        {"(select 1 from dual) union (select 2 from dual)", RewrittenSql::Kind::Query},
        {"with x as (select 1 a from dual) select a from x", RewrittenSql::Kind::Query},
        {"insert into t (a) values (1)", RewrittenSql::Kind::Dml},
        {"UPDATE t SET a = 1", RewrittenSql::Kind::Dml},
        {"delete from t", RewrittenSql::Kind::Dml},
        {"merge into t using u on (t.a = u.a) when matched then update set t.b = u.b",
         RewrittenSql::Kind::Dml},
        {"begin null; end;", RewrittenSql::Kind::Block},
        {"DECLARE x pls_integer; BEGIN x := 1; END;", RewrittenSql::Kind::Block},
        {"create table t (a integer)", RewrittenSql::Kind::Other},
        {"lock table t in exclusive mode", RewrittenSql::Kind::Other},
        {"commit", RewrittenSql::Kind::Other},
        {"", RewrittenSql::Kind::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rewrite(c.sql).kind, c.kind) << c.sql;
}

TEST(OracleSqlKind, BlocksOnlyNameTheirBinds)
{
    const RewrittenSql r = rewrite("begin dbms_output.get_lines(:pLines, :pLen); end;");
    EXPECT_EQ(r.kind, RewrittenSql::Kind::Block);
    EXPECT_TRUE(r.sql.isEmpty());
    EXPECT_EQ(joined(r.binds), "PLINES,PLEN");

    // assignments, literals and comments hold no binds; a repeated bind is named once
    const RewrittenSql b =
        rewrite("declare\n  x pls_integer;\nbegin\n  x := :a; -- :c\n  y := 'x:=:b';\n"
                "  /* :d */ :Out1 := x + :A;\nend;");
    EXPECT_EQ(joined(b.binds), "A,OUT1");
    EXPECT_TRUE(b.sql.isEmpty());
}

// ---- bind names ----

TEST(OracleSqlBinds, NamesOutsideLiteralsCommentsAndCasts)
{
    const struct {
        const char* sql;
        const char* names;
    } cases[] = {
        {"select :a, :B, :a from t where x = :Long_Name$1", "A,B,LONG_NAME$1"},
        {"select x::text, ':q', \"a:b\" /* :c */ from t where y = :1 -- :d", "1"},
        {"select q'[ :in_q ]', n':in_n' from dual where a = :real", "REAL"},
        {"x := :v; y := 1", "V"},
        {"select 1 from dual", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(joined(ora::oracleBindNames(QString::fromUtf8(c.sql))), c.names) << c.sql;
        const auto r = rewrite(c.sql);
        if (r.kind != RewrittenSql::Kind::Block) {
            EXPECT_EQ(joined(r.binds), c.names) << c.sql;
        }
    }
}

TEST(OracleSqlBinds, ReturningIntoBindsAreNotInputs)
{
    const RewrittenSql r = rewrite("update t set a = :a where k = :k returning a, b into :ra, :rb");
    EXPECT_EQ(r.sql.toStdString(), "update t set a = $1 where k = $2 RETURNING a, b");
    EXPECT_EQ(joined(r.binds), "A,K");
    EXPECT_EQ(joined(r.returningInto), "RA,RB");

    // Oracle's short form RETURN ... INTO
    const RewrittenSql s = rewrite("insert into t (a) values (1) return a into :a");
    EXPECT_EQ(s.sql.toStdString(), "insert into t (a) values (1) RETURNING a");
    EXPECT_EQ(joined(s.returningInto), "A");
    EXPECT_TRUE(s.binds.isEmpty());
}

// ---- what is never touched ----

TEST(OracleSqlText, LiteralsQuotedNamesAndQualifiedNamesAreLeftAlone)
{
    const struct {
        const char* oracle;
        const char* postgres;
    } cases[] = {
        // nothing inside a literal is rewritten
        {"select 'SYSDATE NVL(a, b) DO (+) :x '' MINUS' from dual",
         "select 'SYSDATE NVL(a, b) DO (+) :x '' MINUS' from dual"},
        // quoted names: upper case folds, mixed case stays; a quoted SYSDATE is a column
        {R"(select "SYSDATE", "MixedCase", "A_1$" from t)",
         R"(select "sysdate", "MixedCase", "a_1$" from t)"},
        // a member of a package named like a rewritten function, and a column named like one
        {"select pkg.nvl(a, b), t.sysdate, pkg.decode(1) from t",
         "select pkg.nvl(a, b), t.sysdate, pkg.decode(1) from t"},
        // a reserved name after a qualifier, an unreserved one stays
        {"select h.do, h.od, t.limit from har h, tv t",
         R"(select h."do", h.od, t."limit" from har h, tv t)"},
        // sequences with quoted and schema-qualified names
        {R"(select "SEQ".nextval, stdowner.seq2.CURRVAL, "Mixed".NextVal from dual)",
         R"(select nextval('"seq"'), currval('stdowner.seq2'), nextval('"Mixed"') from dual)"},
        // N'' is empty, and so NULL, as ''
        {"select n'', N'x' from dual", "select NULL, N'x' from dual"},
        // CREATE TABLE is not TABLE(...)
        {"create table t (a integer)", "create table t (a integer)"},
        // a derived table with an alias, with AS, with a quoted alias
        {"select * from (select 1 a from dual) x, (select 2 b from dual) as y, (select 3 c from dual) \"Z\"",
         "select * from (select 1 a from dual) x, (select 2 b from dual) as y, (select 3 c from dual) \"z\""},
        // a subquery in WHERE is no derived table
        {"select a from t where a in (select b from u)",
         "select a from t where a in (select b from u)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rewrite(c.oracle).sql.toStdString(), c.postgres) << c.oracle;
}

TEST(OracleSqlText, DecodeKeepsNullMatchingNull)
{
    const struct {
        const char* oracle;
        const char* postgres;
    } cases[] = {
        // only literal searches: one evaluation of the expression
        {"select decode(a, 'x', 1, 'y', 2) from t",
         "select CASE a WHEN 'x' THEN 1 WHEN 'y' THEN 2 END from t"},
        // NULL and '' as search values are IS NULL tests
        {"select decode(a, null, 'n', '', 'e', 'v') from t",
         "select CASE WHEN a IS NULL THEN 'n' WHEN a IS NULL THEN 'e' ELSE 'v' END from t"},
        // an expression as search value: NULL matches NULL
        {"select decode(a, b, 1, 0) from t",
         "select CASE WHEN a IS NOT DISTINCT FROM b THEN 1 ELSE 0 END from t"},
        {"select decode(a + 1, b * 2, 1) from t",
         "select CASE WHEN (a + 1) IS NOT DISTINCT FROM (b * 2) THEN 1 END from t"},
        // nested DECODE and NVL inside the arguments
        {"select decode(nvl(a, 0), 0, decode(b, 1, 'x')) from t",
         "select CASE COALESCE(a, '0') WHEN '0' THEN CASE b WHEN '1' THEN 'x' END END from t"},
        // a negative number as search and as result after a text
        {"select decode(a, -1, 'minus', 7) from t",
         "select CASE a WHEN '-1' THEN 'minus' ELSE '7' END from t"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rewrite(c.oracle).sql.toStdString(), c.postgres) << c.oracle;
}

TEST(OracleSqlText, OuterJoinsBecomeAnsiJoins)
{
    const struct {
        const char* oracle;
        const char* postgres;
    } cases[] = {
        // a chain written backwards: each table follows the one it joins
        {"select a.x, b.y, c.z from c, b, a where a.id = b.id(+) and b.id2 = c.id2(+)",
         "select a.x, b.y, c.z from a LEFT JOIN b ON a.id = b.id LEFT JOIN c ON b.id2 = c.id2"},
        // schema-qualified tables, (+) written with blanks, BETWEEN inside an outer condition
        {"select 1 from s.t, s.u where s.u.a ( + ) = s.t.a and s.u.d(+) between 1 and 2 and s.t.b = 3",
         "select 1 from s.t LEFT JOIN s.u ON s.u.a = s.t.a AND s.u.d between 1 and 2 where s.t.b = 3"},
        // binds keep their numbers where the conditions move
        {"select 1 from t, u where u.a(+) = :x and t.b = :y and u.c(+) = t.c and t.d = :x",
         "select 1 from t LEFT JOIN u ON u.a = $1 AND u.c = t.c where t.b = $2 AND t.d = $1"},
        // all WHERE conditions move: no WHERE is left; what follows stays
        {"select t.a from t, u where t.a = u.a(+) group by t.a order by 1",
         "select t.a from t LEFT JOIN u ON t.a = u.a group by t.a order by 1"},
        // each block of a UNION on its own
        {"select 1 from t, u where t.a = u.a(+) union select 2 from v",
         "select 1 from t LEFT JOIN u ON t.a = u.a union select 2 from v"},
        // a star is fine when no table moves
        {"select * from t, u where t.a = u.a(+)", "select * from t LEFT JOIN u ON t.a = u.a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rewrite(c.oracle).sql.toStdString(), c.postgres) << c.oracle;
}

TEST(OracleSqlText, SetOperators)
{
    const struct {
        const char* oracle;
        const char* postgres;
    } cases[] = {
        {"select a from t minus select a from u", "select a from t EXCEPT select a from u"},
        {"select a from t where a in (select b from u minus select c from v)",
         "select a from t where a in (select b from u EXCEPT select c from v)"},
        // INTERSECT alone, or with the order given by parentheses, is the same in both
        {"select a from t intersect select a from u", "select a from t intersect select a from u"},
        {"(select a from t union select a from u) intersect select a from v",
         "(select a from t union select a from u) intersect select a from v"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rewrite(c.oracle).sql.toStdString(), c.postgres) << c.oracle;
}

// ---- refused constructs ----

TEST(OracleSqlRefused, WithATextThatSaysWhatToWrite)
{
    const struct {
        const char* sql;
        const char* message;  // a part of the error text
    } cases[] = {
        {"select rownum, a from t where rownum <= 5", "ROWNUM is not supported"},
        {"select a from t connect by prior a = b start with a = 1", "CONNECT BY is not supported"},
        {"select a from t, u where t.x = u.x(+) or t.y = 1", "not under OR"},
        {"select a from t, u where (t.x = u.x(+)) and t.y = 1", "not inside parentheses"},
        {"select a from t, u where nvl(u.x(+), 0) = t.x", "not inside parentheses"},
        {"select a from t, u where t.x = x(+)", "unqualified column X"},
        {"select a from t, u, v where t.x = u.x(+) + v.y(+)", "only one table"},
        {"select a from t join u on t.a = u.a, v where v.x(+) = t.x", "ANSI JOIN in one FROM"},
        {"select a from t, u where t.x = u.x(+) and u.y = t.y(+)", "need each other"},
        {"select a from t, u where t.x(+) = 1 and u.x(+) = 2", "need each other"},
        {"select * from u, t where t.x = u.x(+)", "SELECT * over an outer join"},
        {"select a from t, u where t.x = w.x(+)", "W, which is not a table or alias"},
        {"select u.x(+) from t, u where t.x = u.x", "Outer join (+) is supported only"},
        {"select t.a from t, u where t.a = u.a group by t.a having max(u.b(+)) > 1",
         "Outer join (+) is supported only"},
        {"update t set a = 1 where t.x = u.y(+)", "Outer join (+) is supported only"},
        {"select 1 from t intersect select 1 from u union select 2 from v",
         "INTERSECT together with"},
        {"select nvl(a) from t", "ORA-00909"},
        {"select nvl(a, b, c) from t", "ORA-00909"},
        {"select decode(a, 1) from t", "ORA-00909"},
        {"select nvl2(a, b) from t", "ORA-00909"},
        {"select nlssort(a, 'NLS_SORT=GERMAN') from t", "GERMAN is not supported"},
        {"update t set a = 1 returning a into b", "bind variables only"},
        {"select 'abc from t", "ORA-01756"},
        {"select q'[abc' from t", "ORA-01756"},
        {"select \"abc from t", "ORA-01740"},
        {"select 1 /* x from t", "ORA-01742"},
        {"select (1 from t", "ORA-00907"},
        {"select 1) from t", "Unbalanced parentheses"},
    };
    for (const auto& c : cases) {
        try {
            const auto r = rewrite(c.sql);
            ADD_FAILURE() << "not refused: " << c.sql << "\n  became: " << r.sql.toStdString();
        } catch (const ora::EDatabaseError& e) {
            EXPECT_NE(e.message().indexOf(QString::fromUtf8(c.message)), -1)
                << c.sql << "\n  message: " << e.message().toStdString();
            EXPECT_TRUE(e.sqlState().isEmpty()) << c.sql;
        }
    }
}

}  // namespace
