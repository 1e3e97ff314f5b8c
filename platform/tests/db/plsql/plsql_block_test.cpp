// Anonymous PL/SQL blocks become plans of PostgreSQL steps: plain calls for the session blocks, a
// temporary procedure for everything else, commit steps for inner COMMITs; outside the subset the
// translator refuses with a message naming the construct.

#include "platform/db/plsql/PlSqlBlock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace ora;
using ::testing::HasSubstr;
using ::testing::Not;
using Kind = BlockPlan::Step::Kind;

namespace {

// Matchers compare std::string, and toStdString gives UTF-8, the same bytes as the accented
// literals in the expected texts of this file.
std::string s(const QString& q) { return q.toStdString(); }

// The name goes in unchanged, and the tests pass it in upper case while the blocks write :pLines
// or :who; a match therefore depends on the planner folding the name from the block. With table
// set, the bind is an array, so DataType::String becomes text[] and not text.
BindDecl bind(const char* name, DataType type, ParamDirection dir, bool table = false)
{
    return BindDecl{QString::fromUtf8(name), type, dir, table};
}

// Errors of the planner are left to propagate: the refusal tests rely on catching EDatabaseError
// from here.
BlockPlan plan(const QString& block, const std::vector<BindDecl>& binds = {})
{
    return planPlSqlBlock(block, binds);
}

// The PL/pgSQL of a one-procedure plan (its create step).
std::string code(const QString& block, const std::vector<BindDecl>& binds = {})
{
    const BlockPlan p = plan(block, binds);
    for (const auto& st : p.steps) {
        // Both the create step and its call have kind Run, so the start of the SQL tells them
        // apart. The first procedure found is returned, which suits blocks without an inner
        // COMMIT.
        if (st.kind == Kind::Run && st.sql.startsWith(QLatin1String("CREATE OR REPLACE PROCEDURE")))
            return s(st.sql);
    }
    ADD_FAILURE() << "no procedure in the plan of " << s(block);
    // ADD_FAILURE records the failure but does not leave the function, so a value must still be
    // returned. The empty string then makes the caller's HasSubstr check fail as well.
    return {};
}

// Condenses a plan into one word per step so that a test can compare its shape at once. Each word
// is followed by a space, which is why the expected strings end in one: "create call commit ". An
// empty plan gives an empty string.
std::string kinds(const BlockPlan& p)
{
    std::string out;
    for (const auto& st : p.steps) {
        // The kind is tested before the SQL, so the text of a commit step plays no part. A Run
        // step whose SQL does not start with CREATE counts as a call.
        if (st.kind == Kind::Commit)
            out += "commit ";
        else if (st.sql.startsWith(QLatin1String("CREATE")))
            out += "create ";
        else
            out += "call ";
    }
    return out;
}

// Extracts the generated name without its schema, for example lumo_block_ followed by hex digits,
// from a create step or from a call step. SQL without such a name gives an empty string, so a test
// that compares two names should first check that one of them is not empty.
QString procedureName(const QString& sql)
{
    const auto m =
        QRegularExpression(QStringLiteral("pg_temp\\.(lumo_block_[0-9a-f]+)")).match(sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The raw string keeps line breaks and doubled quotes just as PL/SQL receives them: ''13.'' is an
// escaped pair of quotes inside the literal. The accented text makes fromUtf8 necessary where the
// block is planned. The block covers collections made by a constructor, others appended to without
// one, extend, an empty string literal and a final commit.
const char* const kMailBlock = R"(DECLARE
  p_tagy pkg_mailovani2.t_tagy;
  p_tagy_hodnoty pkg_mailovani2.t_tagy_hodnoty;
  p_prijemci_mail t_string_exp;
  p_prijemci_oident t_string_exp;
  p_prijemci_sident t_string_exp;
  p_prijemci_uident t_string_exp;
  p_prijemci_uwebid t_string_exp;
  p_prijemci_ucit t_string_exp;
BEGIN
  p_prijemci_mail := t_string_exp();
  p_prijemci_oident := t_string_exp();
  p_prijemci_sident := t_string_exp();
  p_prijemci_uident := t_string_exp();
  p_prijemci_uwebid := t_string_exp();
  p_prijemci_ucit := t_string_exp();

  p_tagy(p_tagy.Count+1) := '<den>';
  p_tagy_hodnoty(p_tagy_hodnoty.Count+1) := 'pondělí ''13.''';

  p_prijemci_mail.extend(1);
  p_prijemci_oident.extend(1);
  p_prijemci_mail(1) := '';
  p_prijemci_oident(1) := '12345';

  pkg_mailovani2.odesliMailSablonuPrijemcum(-1,'studijni@example.cz', p_prijemci_oident, p_prijemci_mail, p_prijemci_sident, p_prijemci_uwebid, p_prijemci_uident, 11210,'lumo','vysledek_kontrol',p_tagy, p_tagy_hodnoty, 3, NULL, NULL, NULL, 'novak', p_prijemci_ucit, NULL, 'prijemce');
  commit;
END;)";

// The line breaks fall between the procedure name and its parenthesis and inside the argument
// lists, so the expected call also shows that layout is not carried over into the translated SQL.
const char* const kPlacementBlock =
    "declare\n    ret pls_integer;\nBEGIN\nstdowner.proc_verzuj_pskup (\n'MS01',\n"
    "'2024',\n'1',\nstdowner.pckg_types.proc_varray(\n'X00000042'),\n"
    "stdowner.pckg_types.proc_iarray(\n'12'),\nret);\ncommit;\nEND;";

}  // namespace

// --- the four blocks of the system ---------------------------------------------------------------

TEST(PlSqlBlock, SessionBlocksAreSingleCallsWithoutProcedures)
{
    // The literals contain colons, as in W64:10.0, and no binds are declared: a colon inside a
    // literal has to stay text and not start a bind variable. The doubled quote in O''Neil must
    // also come through still doubled.
    const BlockPlan login = plan(QStringLiteral(
        "BEGIN\n  ASERP_SESSION_LOGIN_UZIV('O''Neil', 'QuoLuMoExe @W64:10.0.19045SP0.0x64M0:1920x1080', '17.0.0.1');\nEND;"));
    // ASSERT and not EXPECT, because the lines below index steps[0] and would read past the end of
    // an empty plan.
    ASSERT_EQ(login.steps.size(), 1u);
    EXPECT_EQ(login.steps[0].kind, Kind::Run);
    // The unquoted name is folded to lower case, the literals are copied unchanged, and the
    // statement has no closing semicolon, since it is sent as a step of its own and not as part of
    // a PL/pgSQL body.
    EXPECT_EQ(
        s(login.steps[0].sql),
        "CALL aserp_session_login_uziv('O''Neil', 'QuoLuMoExe @W64:10.0.19045SP0.0x64M0:1920x1080', '17.0.0.1')");
    EXPECT_TRUE(login.steps[0].inBinds.isEmpty());
    EXPECT_TRUE(login.steps[0].outBinds.isEmpty());

    const BlockPlan logout = plan(QStringLiteral("BEGIN\n    ASP_SESSION_LOGOUT_DB;\nEND;"));
    ASSERT_EQ(logout.steps.size(), 1u);
    // PL/SQL allows a call without parentheses, but PostgreSQL's CALL requires them, so an empty
    // list is added.
    EXPECT_EQ(s(logout.steps[0].sql), "CALL asp_session_logout_db()");
}

TEST(PlSqlBlock, DbmsOutputGetLinesReturnsBothBinds)
{
    const std::vector<BindDecl> binds = {
        bind("PLINES", DataType::String, ParamDirection::Output, true),
        bind("PLEN", DataType::Integer, ParamDirection::InputOutput)};
    const BlockPlan p =
        plan(QStringLiteral("begin dbms_output.get_lines(:pLines, :pLen); end;"), binds);
    // Output binds rule out a plain call: the values come back through the OUT and INOUT
    // parameters of a temporary procedure.
    ASSERT_EQ(kinds(p), "create call ");
    // The colon is part of the quoted parameter name, which keeps a bind apart from a block
    // variable spelled with the same letters.
    EXPECT_THAT(s(p.steps[0].sql), HasSubstr("(OUT \":PLINES\" text[], INOUT \":PLEN\" integer)"));
    // orafce's dbms_output is a set of functions, not procedures.
    EXPECT_THAT(
        s(p.steps[0].sql),
        HasSubstr("SELECT * INTO \":PLINES\", \":PLEN\" FROM dbms_output.get_lines(\":PLEN\");"));
    const auto& call = p.steps[1];
    // CALL needs an argument in the position of an OUT parameter too, so PLINES is passed as a
    // typed NULL. It takes no placeholder number, which leaves $1 for PLEN.
    EXPECT_EQ(s(call.sql),
              "CALL pg_temp." + s(procedureName(p.steps[0].sql)) + "(NULL::text[], $1::integer)");
    // The position in inBinds is the placeholder number: the first entry supplies $1.
    EXPECT_EQ(call.inBinds, QStringList{QStringLiteral("PLEN")});
    // These follow the order of the OUT and INOUT parameters, which is the order of the columns in
    // the row that CALL returns. PLEN is INOUT and so appears in both lists.
    EXPECT_EQ(call.outBinds, (QStringList{QStringLiteral("PLINES"), QStringLiteral("PLEN")}));
}

TEST(PlSqlBlock, MailBlockBuildsItsCollectionsAndCommitsAfterTheCall)
{
    const BlockPlan p = plan(QString::fromUtf8(kMailBlock));
    ASSERT_EQ(kinds(p), "create call commit ");
    const std::string c = s(p.steps[0].sql);
    // Each fragment is looked for separately, so their order in the body is not tested. A type
    // name gains a $ while the constructor t_string_exp() keeps the plain name. p_tagy has no
    // initial value and starts as NULL; its cardinality is NULL, coalesce makes that 0, and the
    // first append lands at index 0 + 1 = 1. The empty literal becomes NULL because Oracle treats
    // '' as NULL.
    for (
        const char* line : {
            "\"p_tagy\" pkg_mailovani2.\"t_tagy$\";",
            "\"p_prijemci_ucit\" \"t_string_exp$\";",
            "\"p_prijemci_ucit\" := t_string_exp();",
            "\"p_tagy\"[coalesce(cardinality(\"p_tagy\"), 0) + 1] := '<den>';",
            "\"p_tagy_hodnoty\"[coalesce(cardinality(\"p_tagy_hodnoty\"), 0) + 1] := 'pondělí ''13.''';",
            "\"p_prijemci_mail\" := compat.plsql_extend(\"p_prijemci_mail\", 1);",
            "\"p_prijemci_mail\"[1] := NULL;",
            "\"p_prijemci_oident\"[1] := '12345';",
            "CALL pkg_mailovani2.odeslimailsablonuprijemcum(-1, 'studijni@example.cz', \"p_prijemci_oident\", "
            "\"p_prijemci_mail\", \"p_prijemci_sident\", \"p_prijemci_uwebid\", \"p_prijemci_uident\", 11210, "
            "'lumo', 'vysledek_kontrol', \"p_tagy\", \"p_tagy_hodnoty\", 3, NULL, NULL, NULL, 'novak', "
            "\"p_prijemci_ucit\", NULL, 'prijemce');",
        })
        EXPECT_THAT(c, HasSubstr(line));
    // The commit of the source has become the third step of the plan, so it must not remain in the
    // procedure body as well.
    EXPECT_THAT(c, Not(HasSubstr("commit")));
    EXPECT_TRUE(p.steps[1].inBinds.isEmpty());
    EXPECT_TRUE(p.steps[1].outBinds.isEmpty());
}

TEST(PlSqlBlock, PlacementBlockCallsConstructorsAndPassesTheOutVariable)
{
    // ret is a variable of the block that is passed as an argument, so the call cannot be sent
    // directly; it needs a procedure in which ret is declared.
    const BlockPlan p = plan(QString::fromUtf8(kPlacementBlock));
    ASSERT_EQ(kinds(p), "create call commit ");
    const std::string c = s(p.steps[0].sql);
    EXPECT_THAT(c, HasSubstr("\"ret\" integer;"));
    // The owner of owner.package.type is dropped: packages are schemas of their own.
    EXPECT_THAT(
        c,
        HasSubstr(
            "CALL stdowner.proc_verzuj_pskup('MS01', '2024', '1', pckg_types.proc_varray('X00000042'), "
            "pckg_types.proc_iarray('12'), \"ret\");"));
}

// --- the subset ------------------------------------------------------------------------------------

TEST(PlSqlBlock, ConstructsTranslateToPlPgSql)
{
    // expected is a fragment of the generated procedure, not the whole of it, so a case pins down
    // just the construct it is about.
    struct Case {
        const char* block;
        const char* expected;
    };
    // Unquoted names are folded to lower case and then quoted, so "UPPER" and upper meet in the
    // same variable "upper", while "Mixed" keeps its case. Parentheses after a variable become an
    // index, after another name a call: v(v(1)) gives "v"["v"[1]], but nvl(n, 0) stays a function.
    // Because the reversed loop swaps its bounds, 1..n becomes "n" .. 1. Named arguments of
    // get_line are put in the order of its result columns, so status => st, line => l selects into
    // "l", "st".
    const Case cases[] = {
        // declarations
        {"declare n number(10,2) := 1.5; begin null; end;", "\"n\" numeric(10, 2) := 1.5;"},
        {"declare s varchar2(20 char) default 'x'; begin null; end;", "\"s\" varchar(20) := 'x';"},
        {"declare d date := sysdate; begin null; end;", "\"d\" timestamp(0) := sysdate();"},
        {"declare c constant pls_integer := 3; begin null; end;", "\"c\" CONSTANT integer := 3;"},
        {"declare b boolean not null := true; begin null; end;", "\"b\" boolean NOT NULL := TRUE;"},
        {"declare l clob; begin null; end;", "\"l\" text;"},
        {"declare x binary_double; begin null; end;", "\"x\" double precision;"},
        {"declare \"Mixed\" integer; begin \"Mixed\" := 1; end;", "\"Mixed\" := 1;"},
        {"declare \"UPPER\" integer; begin upper := 1; end;", "\"upper\" := 1;"},
        {"declare v povinn.pnazev%type; begin null; end;", "\"v\" povinn.pnazev%TYPE;"},
        {"declare a integer; b a%type; begin null; end;", "\"b\" \"a\"%TYPE;"},
        {"declare t stdowner.pckg_types.proc_varray; begin null; end;",
         "\"t\" pckg_types.\"proc_varray$\";"},
        // local collection types are arrays with array constructors
        {"declare type tn is table of number index by pls_integer; v tn; begin v(1) := 2; end;",
         "\"v\" numeric[];"},
        {"declare type tv is varray(5) of varchar2(10); v tv := tv('a', 'b'); begin null; end;",
         "\"v\" varchar(10)[] := ARRAY['a', 'b']::varchar(10)[];"},
        {"declare type tv is table of integer; v tv := tv(); begin null; end;",
         "\"v\" integer[] := '{}'::integer[];"},
        // collections
        {"declare v t; begin v.extend; end;", "\"v\" := compat.plsql_extend(\"v\", 1);"},
        {"declare v t; begin v.extend(2, 1); end;", "\"v\" := compat.plsql_extend(\"v\", 2, 1);"},
        {"declare v t; begin v.trim(2); end;", "\"v\" := compat.plsql_trim(\"v\", 2);"},
        {"declare v t; begin v.delete; end;", "\"v\" := '{}';"},
        {"declare v t; n integer; begin n := v.first + v.LAST; end;",
         "\"n\" := array_lower(\"v\", 1) + array_upper(\"v\", 1);"},
        {"declare v t; begin if v.exists(3) then null; end if; end;",
         "IF compat.plsql_exists(\"v\", 3) THEN"},
        {"declare v t; begin v(v(1)) := v(2 * (1 + 1)); end;",
         "\"v\"[\"v\"[1]] := \"v\"[2 * (1 + 1)];"},
        // expressions
        {"declare s varchar2(10); begin s := ''; end;", "\"s\" := NULL;"},
        {"declare s varchar2(10); begin s := q'[it's]' || N'x'; end;", "\"s\" := 'it''s' || 'x';"},
        {"declare n number; begin n := 2 ** 3; end;", "\"n\" := 2 ^ 3;"},
        {"declare n number; begin if n != 1 and n ^= 2 then n := -n; end if; end;",
         "IF \"n\" <> 1 AND \"n\" <> 2 THEN"},
        {"declare n number; begin n := case when n is null then 0 else n end; end;",
         "\"n\" := CASE WHEN \"n\" IS NULL THEN 0 ELSE \"n\" END;"},
        {"declare n number; begin n := nvl(n, 0) -- comment\n /* more */ ; end;",
         "\"n\" := nvl(\"n\", 0);"},
        // calls: positional and named arguments, names PostgreSQL reserves
        {"declare n integer; begin pkg.proc(p_a => n, p_b => 'x'); end;",
         "CALL pkg.proc(p_a => \"n\", p_b => 'x');"},
        {"declare n integer; begin Pkg.Proc(n, \"OTHER\".x); end;",
         "CALL pkg.proc(\"n\", other.x);"},
        {"declare n integer; begin user_pkg.do(n); end;", "CALL user_pkg.\"do\"(\"n\");"},
        {"declare n integer; begin dbms_output.put_line('n=' || n); end;",
         "PERFORM dbms_output.put_line('n=' || \"n\");"},
        {"declare n integer; begin dbms_output.enable; end;", "PERFORM dbms_output.enable();"},
        {"declare l varchar2(100); st integer; begin dbms_output.get_line(status => st, line => l); end;",
         "SELECT * INTO \"l\", \"st\" FROM dbms_output.get_line();"},
        // control flow
        {"declare n integer := 0; begin if n = 1 then n := 2; elsif n = 2 then n := 3; else n := 4; end if; end;",
         "IF \"n\" = 1 THEN\n    \"n\" := 2;\n  ELSIF \"n\" = 2 THEN\n    \"n\" := 3;\n  ELSE\n    \"n\" := 4;\n  END IF;"},
        {"declare n integer := 0; begin for i in 1..10 loop n := n + i; end loop; end;",
         "FOR \"i\" IN 1 .. 10 LOOP\n    \"n\" := \"n\" + \"i\";\n  END LOOP;"},
        // PL/pgSQL's REVERSE runs from the first bound down to the second.
        {"declare n integer := 0; begin for i in reverse 1..n loop null; end loop; end;",
         "FOR \"i\" IN REVERSE \"n\" .. 1 LOOP"},
        {"declare n integer := 0; begin while n < 3 loop n := n + 1; exit when n = 2; end loop; end;",
         "WHILE \"n\" < 3 LOOP\n    \"n\" := \"n\" + 1;\n    EXIT WHEN \"n\" = 2;\n  END LOOP;"},
        {"declare n integer := 0; begin loop n := n + 1; if n > 5 then exit; end if; continue when n = 1; end loop; end;",
         "LOOP\n    \"n\" := \"n\" + 1;\n    IF \"n\" > 5 THEN\n      EXIT;\n    END IF;\n    CONTINUE WHEN \"n\" = 1;\n  END LOOP;"},
        {"declare n integer := 0; begin declare m integer := n; begin n := m; end; end;",
         "DECLARE\n    \"m\" integer := \"n\";\n  BEGIN\n    \"n\" := \"m\";\n  END;"},
    };
    // The block is printed with a mismatch, since the cases share one line of code. Declarations
    // whose body is just null must still produce a procedure here, or code() reports a failure.
    for (const auto& c : cases)
        EXPECT_THAT(code(QString::fromUtf8(c.block)), HasSubstr(c.expected)) << c.block;
}

TEST(PlSqlBlock, BindsBecomeParametersInOrderOfFirstUse)
{
    // The declaration order A, B, C, T differs on purpose from the order of use in the block,
    // which is C, B, A, T. UNUSED does not occur in the block and must leave no parameter behind.
    const std::vector<BindDecl> binds = {
        bind("A", DataType::String, ParamDirection::Input),
        bind("B", DataType::Integer, ParamDirection::Output),
        bind("C", DataType::Date, ParamDirection::InputOutput),
        bind("T", DataType::Float, ParamDirection::Input, true),
        bind("UNUSED", DataType::String, ParamDirection::Output),
    };
    const BlockPlan p = plan(
        QStringLiteral("begin :c := :C + 1; :b := length(:a) + :t(1) + :t.count; end;"), binds);
    ASSERT_EQ(kinds(p), "create call ");
    const std::string c = s(p.steps[0].sql);
    // The lower-case :c and upper-case :C are one bind and give one parameter. The directions come
    // from the declarations, not from how the block uses the binds.
    EXPECT_THAT(
        c,
        HasSubstr("(INOUT \":C\" timestamp, OUT \":B\" integer, \":A\" text, \":T\" numeric[])"));
    EXPECT_THAT(c, HasSubstr("\":C\" := \":C\" + 1;"));
    // An array bind is treated like a collection variable: :t(1) is an index and :t.count its
    // number of elements, 0 for a NULL array.
    EXPECT_THAT(
        c, HasSubstr("\":B\" := length(\":A\") + \":T\"[1] + coalesce(cardinality(\":T\"), 0);"));
    // Placeholders count input values, not parameters: C takes $1, B is an output and gets NULL,
    // so A is $2 and T is $3. Numbering by parameter position would shift A and T away from their
    // entries in inBinds.
    EXPECT_THAT(s(p.steps[1].sql),
                HasSubstr("($1::timestamp, NULL::integer, $2::text, $3::numeric[])"));
    EXPECT_EQ(p.steps[1].inBinds,
              (QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("T")}));
    // C comes before B because the parameter list is ordered that way, although B is declared
    // first.
    EXPECT_EQ(p.steps[1].outBinds, (QStringList{QStringLiteral("C"), QStringLiteral("B")}));
}

TEST(PlSqlBlock, CallsWithInputBindsOnlyRunDirectly)
{
    const std::vector<BindDecl> binds = {bind("WHO", DataType::String, ParamDirection::Input),
                                         bind("N", DataType::Integer, ParamDirection::Input)};
    const BlockPlan p =
        plan(QStringLiteral("begin p1(:who, :n, :who); commit; p2(x => :n); end;"), binds);
    // With nothing to return and no variables, both calls can be sent as they are, and the commit
    // between them becomes a step of its own.
    ASSERT_EQ(kinds(p), "call commit call ");
    // The second use of :who repeats $1, so its value is bound once.
    EXPECT_EQ(s(p.steps[0].sql), "CALL p1($1, $2, $1)");
    EXPECT_EQ(p.steps[0].inBinds, (QStringList{QStringLiteral("WHO"), QStringLiteral("N")}));
    // Numbering starts again in each step: N was $2 in the first call and is $1 here, with an
    // inBinds list of its own.
    EXPECT_EQ(s(p.steps[2].sql), "CALL p2(x => $1)");
    EXPECT_EQ(p.steps[2].inBinds, QStringList{QStringLiteral("N")});

    // An out bind may be passed to an OUT parameter: that needs the procedure and its result row.
    const BlockPlan out = plan(QStringLiteral("begin p1(:r); end;"),
                               {bind("R", DataType::Integer, ParamDirection::Output)});
    EXPECT_EQ(kinds(out), "create call ");
    // The direction declared for the bind decides this, as the planner has nothing in the block
    // that tells whether p1 writes to its parameter.
    EXPECT_EQ(out.steps[1].outBinds, QStringList{QStringLiteral("R")});
    // A block that does nothing yields no steps, so whoever runs a plan must accept an empty one.
    EXPECT_TRUE(plan(QStringLiteral("begin null; end;")).steps.empty());
}

TEST(PlSqlBlock, InnerCommitsSplitTheBlockIntoSteps)
{
    const std::vector<BindDecl> binds = {bind("X", DataType::String, ParamDirection::InputOutput)};
    const BlockPlan p = plan(
        QStringLiteral("declare n integer; begin n := 1; :x := n; commit work; :x := :x || 'b'; "
                       "commit; end;"),
        binds);
    // The step indexes used below follow from this: 0 and 1 are the first create and call, 2 the
    // commit, 3 and 4 the second pair, 5 the last commit.
    ASSERT_EQ(kinds(p), "create call commit create call commit ");
    EXPECT_THAT(s(p.steps[0].sql), HasSubstr("\"n\" integer;"));
    // n is used just before the first commit, so the second procedure does not declare it. A block
    // variable lives within one procedure, which is why a block that uses one after COMMIT is
    // refused.
    EXPECT_THAT(s(p.steps[3].sql), Not(HasSubstr("\"n\"")));
    EXPECT_EQ(p.steps[1].outBinds, QStringList{QStringLiteral("X")});
    // X is an output of the first call and an input of the second. The value crosses the commit
    // through the bind, so the runner has to store the result of step 1 before it binds step 4.
    EXPECT_EQ(p.steps[4].inBinds, QStringList{QStringLiteral("X")});

    // With no statement before it, the commit brings no empty procedure along.
    EXPECT_EQ(kinds(plan(QStringLiteral("begin commit; end;"))), "commit ");
    // A declaration's initial value is computed before the commit, as Oracle does.
    EXPECT_EQ(kinds(plan(QStringLiteral("declare n number := f(); begin commit; end;"))),
              "create call commit ");
}

TEST(PlSqlBlock, ProcedureNamesFollowTheParameterListNotTheText)
{
    // at(0) throws on an empty plan, where operator[] would be undefined behaviour. The name is
    // read from the first step, which must therefore be the create step.
    const auto name = [](const char* block, const std::vector<BindDecl>& binds = {}) {
        return procedureName(plan(QString::fromUtf8(block), binds).steps.at(0).sql);
    };
    const QString a = name("declare s varchar2(9); begin s := 'one'; end;");
    // Without this check two empty names would compare equal below and the test would pass with no
    // procedure name at all.
    EXPECT_FALSE(a.isEmpty());
    // The variables and statements differ, but both blocks have an empty parameter list and so
    // share a name; CREATE OR REPLACE then swaps the body and the session does not gather a
    // procedure for each text.
    EXPECT_EQ(a, name("declare n number; begin n := 2; p(n); end;"));
    const std::vector<BindDecl> one = {bind("X", DataType::String, ParamDirection::Output)};
    const std::vector<BindDecl> other = {bind("X", DataType::Integer, ParamDirection::Output)};
    EXPECT_NE(a, name("begin :x := 'a'; end;", one));
    // The two lists differ just in the type of the OUT parameter. PostgreSQL refuses to replace a
    // routine when the row formed by its OUT parameters changes, so the type has to enter the
    // name.
    EXPECT_NE(name("begin :x := 'a'; end;", one), name("begin :x := 1; end;", other));
}

TEST(PlSqlBlock, TextThatContainsTheDollarQuoteKeepsItsLiteral)
{
    const std::string c =
        code(QStringLiteral("declare s varchar2(20); begin s := 'a$lumo$b'; end;"));
    EXPECT_THAT(c, HasSubstr("\"s\" := 'a$lumo$b';"));
    // The literal contains $lumo$, which as the delimiter would end the body in the middle of the
    // string. A number is added to the tag, giving $lumo1$, which does not occur in the text.
    EXPECT_THAT(c, HasSubstr("AS $lumo1$\n"));
    EXPECT_THAT(c, testing::EndsWith("$lumo1$"));
}

TEST(PlSqlBlock, ConstructsOutsideTheSubsetAreRefused)
{
    // message is a fragment of the error text; the common prefix is checked separately for every
    // case.
    struct Case {
        const char* block;
        const char* message;
    };
    // Names are reported in the planner's own spelling: the bind :missing appears as :MISSING, the
    // variable n stays in lower case. The last cases are syntax errors and not unsupported
    // constructs, and they must be reported through the same exception type.
    const Case cases[] = {
        {"select 1 from dual", "not an anonymous PL/SQL block"},
        {"begin p; exception when others then null; end;", "EXCEPTION handlers are not supported"},
        {"begin if 1 = 1 then commit; end if; end;", "COMMIT inside IF cannot be run here"},
        {"begin loop commit; end loop; end;", "COMMIT inside a loop cannot be run here"},
        {"begin begin commit; end; end;", "COMMIT inside a nested block cannot be run here"},
        {"declare n integer; begin n := 1; commit; p(n); end;", "variable n is used after COMMIT"},
        {"begin rollback; end;", "ROLLBACK inside a block is not supported"},
        {"begin savepoint a; end;", "SAVEPOINT inside a block is not supported"},
        {"begin update t set a = 1; end;",
         "SQL statements (UPDATE) inside a block are not supported"},
        {"declare n integer; begin select count(*) into n from dual; end;",
         "SQL statements (SELECT) inside a block are not supported"},
        {"begin execute immediate 'drop table t'; end;", "EXECUTE IMMEDIATE is not supported"},
        {"declare cursor c is select 1 from dual; begin null; end;",
         "CURSOR declarations are not supported"},
        {"declare type r is record (a integer); begin null; end;",
         "RECORD types are not supported"},
        {"declare type t is table of integer index by varchar2(10); begin null; end;",
         "tables indexed by VARCHAR2 are not supported"},
        {"declare c sys_refcursor; begin null; end;",
         "cursor variables (SYS_REFCURSOR) are not supported"},
        {"declare e exception; begin null; end;", "EXCEPTION declarations are not supported"},
        {"declare procedure p is begin null; end; begin null; end;",
         "local procedures are not supported"},
        {"begin for r in (select 1 from dual) loop null; end loop; end;",
         "cursor FOR loops are not supported"},
        {"begin <<l>> null; end;", "labels are not supported"},
        {"begin pkg.counter := 1; end;", "assignment to pkg, which is not a variable of the block"},
        {"begin :missing := 1; end;", "bind variable :MISSING is not declared"},
        {"begin p(:missing); end;", "bind variable :MISSING is not declared"},
        {"declare n integer; begin n := sql%rowcount; end;",
         "attributes (%ROWCOUNT) are not supported"},
        {"declare v t; begin v.delete(1); end;",
         "DELETE of single elements (sparse collections) is not supported"},
        {"declare v t; n integer; begin n := v.limit; end;",
         "the collection method LIMIT is not supported"},
        {"declare v t; begin v.count := 1; end;", "COUNT cannot be assigned to"},
        {"begin dbms_output.get_line('x', 1); end;",
         "dbms_output.get_line needs a variable for its parameter line"},
        {"begin p('unterminated); end;", "unterminated character literal"},
        {"begin p(1; end;", "unbalanced '('"},
        {"begin p(1) end;", "unexpected 'end'"},
        {"begin p; end; begin q; end;", "text after the end of the block"},
        {"begin end;", "a statement expected"},
    };
    for (const auto& c : cases) {
        try {
            plan(QString::fromUtf8(c.block));
            // Reached when the planner did not throw. ADD_FAILURE lets the loop go on, so one
            // accepted block does not hide the results of the cases after it.
            ADD_FAILURE() << "accepted: " << c.block;
        } catch (const EDatabaseError& e) {
            EXPECT_THAT(s(e.message()), HasSubstr(c.message)) << c.block;
            EXPECT_THAT(s(e.message()), testing::StartsWith("PL/SQL block: ")) << c.block;
        }
    }
}

TEST(PlSqlBlock, ErrorsNameTheLine)
{
    try {
        plan(QStringLiteral("begin\n  p;\n  rollback;\nend;"));
        FAIL() << "accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_THAT(s(e.message()), HasSubstr("(line 3)"));
    }
}
