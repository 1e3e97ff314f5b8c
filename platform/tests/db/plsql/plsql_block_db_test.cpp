// The program's anonymous blocks run on the server: the plans execute step by step over raw libpq,
// against stand-ins of the study database's procedures and package types that record what they
// were called with.

#include "platform/db/plsql/PlSqlBlock.h"

#include "platform/tests/db/mail_block.h"
#include "tests/support/TestDb.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

using namespace ora;
using lumo::test::PgConn;
using lumo::test::PgResult;
using lumo::test::TestDb;
using oratest::mailBlock;
using ::testing::HasSubstr;

namespace {

using Value = std::optional<std::string>;

// Executes plans the way the session does: Run steps with their binds, Commit steps as a commit of
// the open transaction that leaves a transaction open.
class Runner {
public:
    // The connection is borrowed: Runner does not close it, so it must outlive the Runner.
    explicit Runner(PGconn* c) : c_(c) {}

    // Bind values in PostgreSQL's text form, keyed by the upper-case names of the declarations; an
    // empty optional is NULL. Output values are written back here, so later steps and the test
    // read them from the same place.
    std::map<QString, Value> binds;

    // Tests open their transaction through this method and not with exec("BEGIN"), because inTxn_
    // decides what a Commit step does.
    void begin()
    {
        exec("BEGIN");
        inTxn_ = true;
    }
    void rollback()
    {
        exec("ROLLBACK");
        inTxn_ = false;
    }
    void exec(const std::string& sql) { TestDb::run(c_, sql); }

    // Plans the block once and runs its steps in order, carrying values from step to step through
    // binds. An SQL error throws and leaves the remaining steps unrun, including any later Commit.
    void run(const QString& block, const std::vector<BindDecl>& decls = {})
    {
        const BlockPlan plan = planPlSqlBlock(block, decls);
        for (const auto& st : plan.steps) {
            if (st.kind == BlockPlan::Step::Kind::Commit) {
                // Outside a transaction each statement has already committed by itself, so there
                // is nothing to do. Inside one, a new transaction is opened at once, so that the
                // caller's later work can still be rolled back.
                if (inTxn_) {
                    exec("COMMIT");
                    exec("BEGIN");
                }
                continue;
            }
            std::vector<std::string> text;
            std::vector<const char*> values;
            // The reserve is required: values keeps pointers into these strings, and a
            // reallocation would move short strings and leave the pointers dangling. One string is
            // added per bind, so the capacity is never exceeded.
            text.reserve(static_cast<size_t>(st.inBinds.size()));
            for (const QString& name : st.inBinds) {
                // An input bind the test has not set makes at() throw, where operator[] would
                // silently send NULL.
                const Value& v = binds.at(name);
                text.push_back(v.value_or(std::string()));
                // libpq reads a null pointer as SQL NULL. The empty string added to text for such
                // a bind is never sent; an actual empty string would arrive as ''.
                values.push_back(v ? text.back().c_str() : nullptr);
            }
            const std::string sql = st.sql.toStdString();
            // The values go to $1, $2 and so on in the order of inBinds. With no type array the
            // server infers the parameter types, and the final 0 asks for results as text.
            PgResult r(PQexecParams(c_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                    values.data(), nullptr, nullptr, 0));
            const auto status = PQresultStatus(r.get());
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
                throw std::runtime_error(PQresultErrorMessage(r.get()));
            if (st.outBinds.isEmpty()) {
                // Rows from a step that names no out binds would be lost, so such a step has to be
                // a pure command.
                EXPECT_EQ(status, PGRES_COMMAND_OK)
                    << "a step without out binds returned rows: " << sql;
                continue;
            }
            // A step with out binds answers with exactly one row, whose columns stand in the order
            // of outBinds.
            EXPECT_EQ(PQntuples(r.get()), 1) << sql;
            EXPECT_EQ(PQnfields(r.get()), static_cast<int>(st.outBinds.size())) << sql;
            // The second bound matters when the column check above has failed: EXPECT goes on, and
            // the loop must not read columns that are not there.
            for (int k = 0; k < st.outBinds.size() && k < PQnfields(r.get()); ++k) {
                // PQgetvalue gives an empty string for NULL too, so PQgetisnull has to be asked to
                // tell them apart.
                binds[st.outBinds[k]] = PQgetisnull(r.get(), 0, k)
                                            ? Value()
                                            : Value(std::string(PQgetvalue(r.get(), 0, k)));
            }
        }
    }

private:
    PGconn* c_;
    // Follows begin() and rollback(). A Commit step leaves it true, because the COMMIT is followed
    // by a BEGIN.
    bool inTxn_ = false;
};

// Returns the first column of the first row as text. The two markers keep a missing row, a NULL
// and an empty string apart; string_agg over an empty table, for instance, gives "<NULL>".
std::string value(PGconn* c, const std::string& sql)
{
    auto r = TestDb::run(c, sql);
    if (PQntuples(r.get()) == 0)
        return "<no row>";
    return PQgetisnull(r.get(), 0, 0) ? "<NULL>" : PQgetvalue(r.get(), 0, 0);
}

// The suite shares one database, and each test gets its own connection as an ordinary login.
// Checks through db->admin() run in another session and therefore see committed rows only, which
// is how the tests tell committed work from open work.
class PlSqlBlockDb : public ::testing::Test {
protected:
    // The routines write their arguments into log tables that the tests read back. The grants
    // stand last because ON ALL TABLES and ON ALL SEQUENCES cover just what exists at that moment;
    // a table created after them would be closed to the test login.
    static void SetUpTestSuite()
    {
        db = std::make_unique<TestDb>("plsql_block");
        db->createLogin("plsql_user", "plsql-pw");
        // Stand-ins of the study database's routines, written the way the block translator expects
        // packages and their collection types.
        db->exec(R"sql(
SET search_path = compat, oracle, pg_catalog, stdowner, public;
CREATE TABLE stdowner.call_log (id serial PRIMARY KEY, what text, a text, b text, c text);
CREATE TABLE stdowner.work_log (what text);

DROP PROCEDURE IF EXISTS stdowner.ASERP_SESSION_LOGIN_UZIV;
CREATE PROCEDURE stdowner.ASERP_SESSION_LOGIN_UZIV(p_osoba varchar, p_program varchar, p_verze varchar)
LANGUAGE sql AS $$ INSERT INTO stdowner.call_log (what, a, b, c) VALUES ('login', p_osoba, p_program, p_verze) $$;
DROP PROCEDURE IF EXISTS stdowner.ASP_SESSION_LOGOUT_DB;
CREATE PROCEDURE stdowner.ASP_SESSION_LOGOUT_DB()
LANGUAGE sql AS $$ INSERT INTO stdowner.call_log (what) VALUES ('logout') $$;
CREATE PROCEDURE stdowner.note(p_text varchar)
LANGUAGE sql AS $$ INSERT INTO stdowner.work_log VALUES (p_text) $$;
CREATE PROCEDURE stdowner.p_record(p_num numeric, p_text varchar)
LANGUAGE sql AS $$ INSERT INTO stdowner.call_log (what, a, b) VALUES ('record', p_num::text, p_text) $$;

DROP SCHEMA IF EXISTS pkg_mailovani2 CASCADE;
DROP FUNCTION IF EXISTS stdowner.t_string_exp(VARIADIC anycompatiblearray), stdowner.t_string_exp();
DROP DOMAIN IF EXISTS stdowner."t_string_exp$" CASCADE;
CREATE SCHEMA pkg_mailovani2;
SELECT compat.plsql_collection_type('pkg_mailovani2', 't_tagy', 'varchar');
SELECT compat.plsql_collection_type('pkg_mailovani2', 't_tagy_hodnoty', 'varchar');
SELECT compat.plsql_collection_type('stdowner', 't_string_exp', 'varchar');
CREATE TABLE stdowner.mail_log (od numeric, od_email text, oident text[], mail text[], sident text[],
  uwebid text[], uident text[], fakulta numeric, aplikace text, sablona text, tagy text[], hodnoty text[],
  priorita numeric, login text, ucit text[], typ text);
CREATE PROCEDURE pkg_mailovani2.odesliMailSablonuPrijemcum(p_od numeric, p_od_email varchar,
  p_oident stdowner."t_string_exp$", p_mail stdowner."t_string_exp$", p_sident stdowner."t_string_exp$",
  p_uwebid stdowner."t_string_exp$", p_uident stdowner."t_string_exp$", p_fakulta numeric,
  p_aplikace varchar, p_sablona varchar, p_tagy pkg_mailovani2."t_tagy$",
  p_hodnoty pkg_mailovani2."t_tagy_hodnoty$", p_priorita numeric, p_x1 varchar, p_x2 varchar, p_x3 varchar,
  p_login varchar, p_ucit stdowner."t_string_exp$", p_x4 varchar, p_typ varchar)
LANGUAGE plpgsql AS $$
BEGIN
  IF p_sablona = 'neexistuje' THEN
    RAISE EXCEPTION 'template % does not exist', p_sablona;
  END IF;
  INSERT INTO stdowner.mail_log VALUES (p_od, p_od_email, p_oident, p_mail, p_sident, p_uwebid, p_uident,
    p_fakulta, p_aplikace, p_sablona, p_tagy, p_hodnoty, p_priorita, p_login, p_ucit, p_typ);
END $$;

DROP PROCEDURE IF EXISTS stdowner.proc_verzuj_pskup;
DROP SCHEMA IF EXISTS pckg_types CASCADE;
CREATE SCHEMA pckg_types;
SELECT compat.plsql_collection_type('pckg_types', 'proc_varray', 'varchar');
SELECT compat.plsql_collection_type('pckg_types', 'proc_iarray', 'integer');
CREATE TABLE stdowner.pskup_log (skupina text, rok text, verze text, povinn text[], body integer[]);
CREATE PROCEDURE stdowner.proc_verzuj_pskup(p_skupina varchar, p_rok varchar, p_verze varchar,
  p_povinn pckg_types."proc_varray$", p_body pckg_types."proc_iarray$", OUT ret integer)
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO stdowner.pskup_log VALUES (p_skupina, p_rok, p_verze, p_povinn, p_body);
  ret := cardinality(p_povinn);
END $$;

GRANT USAGE ON SCHEMA pkg_mailovani2, pckg_types TO lumo_users;
GRANT SELECT, INSERT ON ALL TABLES IN SCHEMA stdowner TO lumo_users;
GRANT USAGE ON ALL SEQUENCES IN SCHEMA stdowner TO lumo_users;
)sql");
    }
    static void TearDownTestSuite() { db.reset(); }

    // Rows committed by one test would otherwise show up in the next, since a rollback cannot
    // remove them.
    void SetUp() override
    {
        // TRUNCATE leaves the id sequence of call_log running, so tests may order by id but not
        // expect particular ids.
        db->exec(
            "TRUNCATE stdowner.call_log, stdowner.work_log, stdowner.mail_log, stdowner.pskup_log");
        // A new session for each test also means a new temporary schema and a new dbms_output
        // buffer. The tests that count temporary procedures depend on it.
        user.reset(PQconnectdb(db->conninfo("plsql_user", "plsql-pw").c_str()));
        ASSERT_EQ(PQstatus(user.get()), CONNECTION_OK) << PQerrorMessage(user.get());
    }

    static std::unique_ptr<TestDb> db;
    PgConn user;
};
std::unique_ptr<TestDb> PlSqlBlockDb::db;

}  // namespace

TEST_F(PlSqlBlockDb, SessionLoginAndLogoutRecordTheirCalls)
{
    Runner r(user.get());
    // No transaction is open here, so the call commits by itself and the admin connection can see
    // it. The doubled quote in the block must reach the procedure as a single one.
    r.run(QStringLiteral(
        "BEGIN\n  ASERP_SESSION_LOGIN_UZIV('O''Neil', 'QuoLuMoExe @W64:10.0.19045SP0.0x64M0:1920x1080', "
        "'17.0.0.1');\nEND;"));
    // A call without parentheses or arguments, as PL/SQL allows. It runs twice to show that the
    // same block can be repeated in one session.
    r.run(QStringLiteral("BEGIN\n    ASP_SESSION_LOGOUT_DB;\nEND;"));
    r.run(QStringLiteral("BEGIN\n    ASP_SESSION_LOGOUT_DB;\nEND;"));
    // concat_ws leaves out NULLs, so a logout row, which fills no other column, shrinks to the
    // bare word.
    EXPECT_EQ(
        value(
            db->admin(),
            "SELECT string_agg(concat_ws('|', what, a, b, c), ';' ORDER BY id) FROM stdowner.call_log"),
        "login|O'Neil|QuoLuMoExe @W64:10.0.19045SP0.0x64M0:1920x1080|17.0.0.1;logout;logout");
    // Neither block leaves anything behind in the session.
    EXPECT_EQ(
        value(user.get(), "SELECT count(*) FROM pg_proc WHERE pronamespace = pg_my_temp_schema()"),
        "0");
}

// The buffer belongs to the session, so the lines have to be written on the same connection that
// the block later reads from.
TEST_F(PlSqlBlockDb, DbmsOutputGetLinesFillsTheTableAndTheCount)
{
    Runner r(user.get());
    // Lines put before the output is enabled are discarded.
    r.exec("SELECT dbms_output.enable()");
    r.exec("SELECT dbms_output.put_line('první řádek'), dbms_output.put_line('second')");
    // The block writes :pLines and :pLen while the declarations and the keys in binds are upper
    // case. The last field marks a bind that holds a list. PLINES is output only and needs no
    // starting value.
    const std::vector<BindDecl> decls = {
        BindDecl{QStringLiteral("PLINES"), DataType::String, ParamDirection::Output, true},
        BindDecl{QStringLiteral("PLEN"), DataType::Integer, ParamDirection::InputOutput, false},
    };
    const QString block = QStringLiteral("begin dbms_output.get_lines(:pLines, :pLen); end;");
    // On the way in the count is the largest number of lines wanted; on the way out it is the
    // number fetched, here 2.
    r.binds[QStringLiteral("PLEN")] = "4096";
    r.run(block, decls);
    EXPECT_EQ(r.binds[QStringLiteral("PLEN")], Value("2"));
    // The list comes back as the text of a PostgreSQL array, which quotes the first item because
    // of its space.
    EXPECT_EQ(r.binds[QStringLiteral("PLINES")], Value("{\"první řádek\",second}"));

    // The first run overwrote the limit with 2, so it is set again. The buffer is now drained, and
    // the list must come back empty rather than NULL.
    r.binds[QStringLiteral("PLEN")] = "4096";
    r.run(block, decls);
    EXPECT_EQ(r.binds[QStringLiteral("PLEN")], Value("0"));
    EXPECT_EQ(r.binds[QStringLiteral("PLINES")], Value("{}"));
}

// Follows one mail request through its inner commit: first what the package received, then which
// work survives a rollback.
TEST_F(PlSqlBlockDb, MailBlockHandsItsListsToThePackageAndCommitsTheRequest)
{
    Runner r(user.get());
    r.begin();
    // Still uncommitted when the block starts, so it shows whether the block's commit takes in the
    // caller's earlier work.
    r.exec("INSERT INTO stdowner.work_log VALUES ('request before the mail')");
    r.run(mailBlock(QStringLiteral("vysledek_kontrol")));

    // What the package received.
    auto field = [&](const char* expr) {
        return value(user.get(), std::string("SELECT ") + expr + " FROM stdowner.mail_log");
    };
    EXPECT_EQ(field("count(*)"), "1");
    // The login o'hara and the quotes in the second tag value show that quoted text passes through
    // the block unchanged.
    EXPECT_EQ(
        field("concat_ws('|', od, od_email, fakulta, aplikace, sablona, priorita, login, typ)"),
        "-1|studijni@example.cz|11210|lumo|vysledek_kontrol|3|o'hara|prijemce");
    EXPECT_EQ(field("tagy::text"), "{<den>,<err_text>}");
    EXPECT_EQ(field("hodnoty[1] || '#' || hodnoty[2]"),
              "pondělí 13. 5.#Předmět 'Úvod' nelze zapsat");
    // The recipient without an address: its entry is there, and it is NULL ('' in Oracle).
    EXPECT_EQ(field("oident::text"), "{12345,67890}");
    // The NULL has to keep its place: the lists run in parallel, and dropping it would pair the
    // address with 12345 instead of 67890.
    EXPECT_EQ(field("mail::text"), "{NULL,novakova@example.cz}");
    // The lists that were only initialised arrive empty, not NULL.
    EXPECT_EQ(field("concat_ws('|', ucit::text, sident::text, uident::text, uwebid::text)"),
              "{}|{}|{}|{}");

    // The inner commit committed the request's earlier work; the transaction goes on.
    EXPECT_EQ(value(db->admin(), "SELECT string_agg(what, ',') FROM stdowner.work_log"),
              "request before the mail");
    // Counted from another session, so the mail row is visible only because the block has
    // committed it.
    EXPECT_EQ(value(db->admin(), "SELECT count(*) FROM stdowner.mail_log"), "1");
    // This row falls into the transaction opened right after the inner commit. The rollback
    // removes it and nothing else.
    r.exec("INSERT INTO stdowner.work_log VALUES ('after the mail')");
    r.rollback();
    EXPECT_EQ(value(db->admin(), "SELECT string_agg(what, ',') FROM stdowner.work_log"),
              "request before the mail");
}

// The template name makes the package procedure raise an exception. The run then stops before its
// Commit step, so the earlier insert is still open and goes with the rollback.
TEST_F(PlSqlBlockDb, FailingMailCallCommitsNothing)
{
    Runner r(user.get());
    r.begin();
    r.exec("INSERT INTO stdowner.work_log VALUES ('request before the mail')");
    try {
        r.run(mailBlock(QStringLiteral("neexistuje")));
        // FAIL returns from the test and does not throw, so the handler below cannot swallow it.
        FAIL() << "the failing package call was not reported";
    } catch (const std::runtime_error& e) {
        // The server's own message must come through, with the template name filled in.
        EXPECT_THAT(e.what(), HasSubstr("template neexistuje does not exist"));
    }
    // After the error the server refuses further statements in this transaction until it is rolled
    // back.
    r.rollback();
    EXPECT_EQ(value(db->admin(), "SELECT count(*) FROM stdowner.work_log"), "0");
    EXPECT_EQ(value(db->admin(), "SELECT count(*) FROM stdowner.mail_log"), "0");
}

TEST_F(PlSqlBlockDb, SmallGroupPlacementPassesConstructedArraysAndCommits)
{
    Runner r(user.get());
    r.begin();
    r.exec("INSERT INTO stdowner.work_log VALUES ('new foreign subject')");
    // The array types are named by schema, package and type, and their constructors stand directly
    // in the argument list. The text '12' has to become an integer for proc_iarray, and ret takes
    // the OUT parameter. The commit is written in the block itself.
    r.run(QStringLiteral(
        "declare\n    ret pls_integer;\nBEGIN\nstdowner.proc_verzuj_pskup (\n'MS01',\n'2024',\n'1',\n"
        "stdowner.pckg_types.proc_varray(\n'X00000042'),\nstdowner.pckg_types.proc_iarray(\n'12'),\n"
        "ret);\ncommit;\nEND;"));
    // Whatever is found after this rollback was committed by the block.
    r.rollback();
    EXPECT_EQ(
        value(
            db->admin(),
            "SELECT concat_ws('|', skupina, rok, verze, povinn::text, body::text) FROM stdowner.pskup_log"),
        "MS01|2024|1|{X00000042}|{12}");
    EXPECT_EQ(value(db->admin(), "SELECT string_agg(what, ',') FROM stdowner.work_log"),
              "new foreign subject");
}

// One block runs through loops, collections, branches, named arguments and a nested block. The
// results are compared through the output binds and one logged call.
TEST_F(PlSqlBlockDb, SubsetRunsWithBindsOfEachDirection)
{
    Runner r(user.get());
    const std::vector<BindDecl> decls = {
        BindDecl{QStringLiteral("N"), DataType::Integer, ParamDirection::Input, false},
        BindDecl{QStringLiteral("FLAG"), DataType::String, ParamDirection::Output, false},
        BindDecl{QStringLiteral("CNT"), DataType::Integer, ParamDirection::Output, false},
        BindDecl{QStringLiteral("LIST"), DataType::String, ParamDirection::Output, false},
        BindDecl{QStringLiteral("D"), DataType::Date, ParamDirection::InputOutput, false},
        BindDecl{QStringLiteral("ITEMS"), DataType::String, ParamDirection::Input, true},
    };
    // All inputs are given as server text, the list as an array literal with two items.
    r.binds[QStringLiteral("N")] = "3";
    r.binds[QStringLiteral("D")] = "2024-02-28 10:00:00";
    r.binds[QStringLiteral("ITEMS")] = "{x,y}";
    // With n = 3 the first loop fills v with 2, 4, 6, and the reverse loop builds "6,4,2,". This
    // works only if joining to the still NULL s treats NULL as empty, as Oracle does. total goes
    // 0, 4, 8, 12 and stops at the first value not below 10.
    r.run(QStringLiteral(R"(declare
  type t_num is table of number index by pls_integer;
  v t_num;
  names pkg_mailovani2.t_tagy := pkg_mailovani2.t_tagy('a', 'b');
  total number := 0;
  s varchar2(200);
begin
  for i in 1..:n loop
    v(v.count + 1) := i * 2;
  end loop;
  for i in reverse 1..v.count loop
    s := s || v(i) || ',';
  end loop;
  while total < 10 loop
    total := total + 4;
  end loop;
  if v.exists(3) and not v.exists(4) then
    :flag := 'yes';
  elsif v.exists(2) then
    :flag := 'two';
  else
    :flag := 'no';
  end if;
  names.extend(2);
  names(4) := 'd';
  names.trim;
  :cnt := names.count + :items.count;
  :list := s || :items(2);
  :d := :d + 1;
  begin
    p_record(p_text => s, p_num => total);
  end;
end;)"),
          decls);
    // v has an item 3 but no item 4, so the first branch is taken.
    EXPECT_EQ(r.binds[QStringLiteral("FLAG")], Value("yes"));
    // names starts with 2 items, grows to 4 and is trimmed to 3; the 2 items of the input list
    // make 5.
    EXPECT_EQ(r.binds[QStringLiteral("CNT")], Value("5"));
    EXPECT_EQ(r.binds[QStringLiteral("LIST")], Value("6,4,2,y"));
    // Adding 1 to an Oracle date adds a day and keeps the time; 2024 is a leap year, so 29
    // February follows.
    EXPECT_EQ(r.binds[QStringLiteral("D")], Value("2024-02-29 10:00:00"));
    // The call names its arguments in the reverse of their declared order, yet total must land in
    // a and s in b.
    EXPECT_EQ(value(user.get(), "SELECT concat_ws('|', what, a, b) FROM stdowner.call_log"),
              "record|12|6,4,2,");
}

// A value changed before the commit has to be carried into the part after it, although the two
// parts run as separate steps.
TEST_F(PlSqlBlockDb, CommitInTheMiddleCommitsOnlyWhatCameBefore)
{
    Runner r(user.get());
    const std::vector<BindDecl> decls = {
        BindDecl{QStringLiteral("X"), DataType::String, ParamDirection::InputOutput, false}};
    r.binds[QStringLiteral("X")] = "a";
    r.begin();
    // :x goes from "a" to "ab" before the commit. The second note records "ab" in the new
    // transaction, and :x ends as "abc".
    r.run(QStringLiteral(
              "begin note('before'); :x := :x || 'b'; commit; note(:x); :x := :x || 'c'; end;"),
          decls);
    EXPECT_EQ(r.binds[QStringLiteral("X")], Value("abc"));
    // The other session does not see the second note, which is still uncommitted; after the
    // rollback it is gone for good.
    EXPECT_EQ(value(db->admin(), "SELECT string_agg(what, ',') FROM stdowner.work_log"), "before");
    r.rollback();
    EXPECT_EQ(value(db->admin(), "SELECT string_agg(what, ',') FROM stdowner.work_log"), "before");

    // Plain calls with a commit between them run as they stand.
    r.binds[QStringLiteral("X")] = "second";
    r.begin();
    // Here X is input only, and its value is used only after the commit. The note 'second' is
    // undone by the rollback.
    r.run(QStringLiteral("begin note('one'); commit; note(:x); end;"),
          {BindDecl{QStringLiteral("X"), DataType::String, ParamDirection::Input, false}});
    r.rollback();
    // "before" is left from the first half of the test. The sort makes the result independent of
    // the order in which rows are read.
    EXPECT_EQ(
        value(db->admin(), "SELECT string_agg(what, ',' ORDER BY what) FROM stdowner.work_log"),
        "before,one");
}

// The three blocks differ only in the template name. No transaction is opened, so their Commit
// steps do nothing and each mail row is committed by its own statement.
TEST_F(PlSqlBlockDb, BlocksOfOneShapeReuseOneTemporaryProcedure)
{
    Runner r(user.get());
    for (const char* s : {"vysledek_kontrol", "vysledek_kontrol_smaz", "odhlaseni_student"})
        r.run(mailBlock(QString::fromUtf8(s)));
    // All three names must arrive, which shows that reuse does not repeat the first block's
    // values.
    EXPECT_EQ(value(db->admin(),
                    "SELECT string_agg(sablona, ',' ORDER BY sablona) FROM stdowner.mail_log"),
              "odhlaseni_student,vysledek_kontrol,vysledek_kontrol_smaz");
    // The temporary schema belongs to the session, so the count is taken on the user's connection.
    // A procedure for each template name would give 3.
    EXPECT_EQ(
        value(user.get(), "SELECT count(*) FROM pg_proc WHERE pronamespace = pg_my_temp_schema()"),
        "1");
}
