// Anonymous PL/SQL blocks, stored routines and scripts through the session: binds in and out, the
// inner COMMIT of a block, a block's atomicity, routines with results and OUT parameters, and a
// script's error answers.

#include "platform/tests/db/mail_block.h"
#include "platform/tests/db/ora_test_util.h"

#include "platform/db/OraQuery.h"
#include "platform/db/OraScript.h"
#include "platform/db/OraSession.h"
#include "platform/db/OraStoredProc.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <vector>

using namespace ora;
using oratest::mailBlock;
using oratest::query;

namespace {

// Runs PL/SQL blocks, stored routines and scripts through a TOraSession on a PostgreSQL server and
// checks what they leave in the tables. The suite setup builds the schemas, collection types,
// tables and routines once; SetUp then empties the tables and opens a session for the test. Work
// goes through s, while ids() and admin() read from outside that session, so they see committed
// rows and nothing that s still holds in an open transaction. Most checks of commit, rollback and
// block atomicity rest on that difference.
class OraBlock : public oratest::OraDbTest {
protected:
    // The batches depend on each other's order: the schemas come first, then the log table, then
    // the collection types, and the mail procedure last because its signature names those types.
    static void SetUpTestSuite()
    {
        // This static method hides the one of the base class, so the base setup has to be called
        // by name, and before the first admin() or asOwner() call.
        OraDbTest::SetUpTestSuite();
        // a package is a schema of its name; the study database's own mail package gives way to
        // this test's, which only logs what it was handed
        admin(
            "DROP SCHEMA IF EXISTS pkg_mailovani2 CASCADE;"
            "DROP FUNCTION IF EXISTS stdowner.t_string_exp(VARIADIC anycompatiblearray), stdowner.t_string_exp();"
            "DROP DOMAIN IF EXISTS stdowner.\"t_string_exp$\" CASCADE;"
            "CREATE SCHEMA ora_pkg AUTHORIZATION stdowner; GRANT USAGE ON SCHEMA ora_pkg TO lumo_users;"
            "CREATE SCHEMA pkg_mailovani2 AUTHORIZATION stdowner; GRANT USAGE ON SCHEMA pkg_mailovani2 TO lumo_users");
        // the mail package as the mail module calls it, logging what it was handed
        asOwner(
            "CREATE TABLE stdowner.ora_mail (sablona text, tagy text[], hodnoty text[], oident text[],"
            " mail text[], login text)");
        // The types are registered under plain names, which the mail block declares, while the
        // procedure's signature uses the same names with a trailing $. The template name
        // neexistuje raises before the INSERT, so a failing mail leaves no log row, and its
        // message carries the template name for the handler to check.
        admin(
            "SELECT compat.plsql_collection_type('pkg_mailovani2', 't_tagy', 'varchar');"
            "SELECT compat.plsql_collection_type('pkg_mailovani2', 't_tagy_hodnoty', 'varchar');"
            "SELECT compat.plsql_collection_type('stdowner', 't_string_exp', 'varchar');"
            "CREATE PROCEDURE pkg_mailovani2.odesliMailSablonuPrijemcum(p_od numeric, p_od_email varchar,"
            "  p_oident stdowner.\"t_string_exp$\", p_mail stdowner.\"t_string_exp$\", p_sident stdowner.\"t_string_exp$\","
            "  p_uwebid stdowner.\"t_string_exp$\", p_uident stdowner.\"t_string_exp$\", p_fakulta numeric,"
            "  p_aplikace varchar, p_sablona varchar, p_tagy pkg_mailovani2.\"t_tagy$\","
            "  p_hodnoty pkg_mailovani2.\"t_tagy_hodnoty$\", p_priorita numeric, p_x1 varchar, p_x2 varchar, p_x3 varchar,"
            "  p_login varchar, p_ucit stdowner.\"t_string_exp$\", p_x4 varchar, p_typ varchar)"
            " LANGUAGE plpgsql AS $$ BEGIN"
            "  IF p_sablona = 'neexistuje' THEN RAISE EXCEPTION 'template % does not exist', p_sablona; END IF;"
            "  INSERT INTO stdowner.ora_mail VALUES (p_sablona, p_tagy, p_hodnoty, p_oident, p_mail, p_login);"
            " END $$");
        // The routines return values that are easy to trace: ora_max_len('1234') gives 6 and 4,
        // and zmen(4, ...) gives 40. Both procedures insert into ora_b without looking for an
        // existing id, so calling zapis twice with one id breaks the primary key; the tests use
        // this to make a block fail.
        asOwner(
            "CREATE TABLE stdowner.ora_b (id integer PRIMARY KEY, txt varchar(40));"
            // a function with a result and OUT parameters: a record
            "CREATE FUNCTION stdowner.ora_max_len(p_sident text, OUT result timestamp(0),"
            "  OUT p_max_delka numeric, OUT p_max_rocnik integer) LANGUAGE sql AS"
            "  $$ SELECT timestamp '2030-06-30 00:00:00', length(p_sident) * 1.5, length(p_sident) $$;"
            // a function with a plain result
            "CREATE FUNCTION stdowner.ora_check(vstup varchar, cislo integer, dalsi varchar DEFAULT 'd')"
            "  RETURNS varchar LANGUAGE sql AS $$ SELECT vstup || ':' || cislo || ':' || COALESCE(dalsi, '-') $$;"
            // a package procedure with an OUT parameter, writing a row
            "CREATE PROCEDURE ora_pkg.zapis(p_id integer, p_txt varchar) LANGUAGE sql AS"
            "  $$ INSERT INTO stdowner.ora_b VALUES (p_id, p_txt) $$;"
            "CREATE PROCEDURE ora_pkg.zmen(term integer, kdo varchar, OUT vysledok integer) LANGUAGE plpgsql AS"
            "  $$ BEGIN INSERT INTO stdowner.ora_b VALUES (term, kdo); vysledok := term * 10; END $$");
    }
    // GoogleTest makes a new fixture object for each test, so no transaction state or package
    // state of an earlier session reaches the next test.
    void SetUp() override
    {
        admin("TRUNCATE stdowner.ora_b, stdowner.ora_mail");
        s = connect();
    }
    // The ids are sorted inside the aggregate, so the string does not depend on insertion order.
    // string_agg over an empty table gives NULL, which arrives here as an empty string.
    static std::string ids()
    {
        return admin("SELECT string_agg(id::text, ',' ORDER BY id) FROM stdowner.ora_b");
    }
    // Queries, routines and scripts in a test body are built on this session; as locals of the
    // body they are destroyed before the fixture releases it.
    std::unique_ptr<TOraSession> s;
};

TEST_F(OraBlock, DbmsOutputLinesComeBackThroughATableBind)
{
    // The output buffer belongs to the database session, so filling it here and reading it in a
    // second block works because both run on s. The buffer has to be enabled before put_line, or
    // the lines are dropped.
    query(
        *s,
        "begin dbms_output.enable(100000); dbms_output.put_line('řádek 1'); dbms_output.put_line('two'); end;")
        ->Execute();
    auto q = query(*s, "begin dbms_output.get_lines(:pLines, :pLen); end;");
    TOraParam& lines = q->ParamByName("pLines");
    // A table bind receives an array rather than one value. Its length of 4096 elements matches
    // the limit sent in pLen, so the server cannot return more lines than the bind has room for.
    lines.SetDataType(DataType::String);
    lines.SetParamType(ParamDirection::Output);
    lines.SetTable(true);
    lines.SetSize(1024);
    lines.SetLength(4096);
    TOraParam& len = q->ParamByName("pLen");
    len.SetDataType(DataType::Integer);
    // pLen goes in as the largest number of lines to fetch and comes back as the number fetched,
    // here 2.
    len.SetParamType(ParamDirection::InputOutput);
    len.SetAsInteger(4096);
    q->Execute();
    ASSERT_EQ(len.AsInteger(), 2);
    // Stops the test before items 0 and 1 are read from a shorter array. The exact count is
    // checked through pLen, so the array itself may be longer.
    ASSERT_GE(lines.Length(), 2);
    EXPECT_EQ(lines.ItemAsString(0), "řádek 1");
    EXPECT_EQ(lines.ItemAsString(1), "two");
}

TEST_F(OraBlock, ScalarBindsGoInAndComeOut)
{
    // A occurs twice in the block but is one parameter. With A = 20, n becomes 21, B becomes 42
    // and T becomes 'x20'.
    auto q =
        query(*s, "declare n pls_integer; begin n := :A + 1; :B := n * 2; :T := 'x' || :A; end;");
    q->ParamByName("A").SetAsInteger(20);
    // An output bind brings no value in, so its type and direction are stated before the block
    // runs.
    q->ParamByName("B").SetDataType(DataType::Integer);
    q->ParamByName("B").SetParamType(ParamDirection::Output);
    q->ParamByName("T").SetDataType(DataType::String);
    q->ParamByName("T").SetParamType(ParamDirection::Output);
    q->Execute();
    EXPECT_EQ(q->ParamByName("B").AsInteger(), 42);
    EXPECT_EQ(q->ParamByName("T").AsString(), "x20");
}

TEST_F(OraBlock, AnInnerCommitCommitsTheOpenTransactionWhichGoesOn)
{
    s->StartTransaction();
    query(*s, "insert into ora_b values (1, 'before')")->Execute();
    // The commit inside the block takes row 1 with it, although that row was inserted by an
    // earlier statement of the same transaction.
    query(*s, "begin ora_pkg.zapis(2, 'block'); commit; end;")->Execute();
    EXPECT_EQ(ids(), "1,2");  // both committed, as Oracle's COMMIT in the block does
    EXPECT_TRUE(s->InTransaction());
    // Row 3 belongs to the transaction that goes on after the block's commit. ids() cannot see it
    // yet, and the rollback below removes it without touching rows 1 and 2.
    query(*s, "insert into ora_b values (3, 'after')")->Execute();
    EXPECT_EQ(ids(), "1,2");
    s->Rollback();
    EXPECT_EQ(ids(), "1,2");
}

TEST_F(OraBlock, AFailingBlockUndoesItsOwnWorkOnly)
{
    s->StartTransaction();
    query(*s, "insert into ora_b values (1, 'kept')")->Execute();
    // The first call succeeds and the second repeats the key of row 1, so row 2 has to vanish
    // while row 1 stays. PostgreSQL refuses further statements after an error unless a savepoint
    // is rolled back, so the later insert of row 3 shows that the failure stayed within the block.
    auto bad = query(*s, "begin ora_pkg.zapis(2, 'x'); ora_pkg.zapis(1, 'dup'); end;");
    EXPECT_THROW(bad->Execute(), EDatabaseError);
    // the transaction goes on with the work before the block
    query(*s, "insert into ora_b values (3, 'more')")->Execute();
    s->Commit();
    EXPECT_EQ(ids(), "1,3");

    // outside a transaction the block is one unit as well
    EXPECT_THROW(query(*s, "begin ora_pkg.zapis(5, 'x'); ora_pkg.zapis(5, 'x'); end;")->Execute(),
                 EDatabaseError);
    EXPECT_EQ(ids(), "1,3");
    EXPECT_FALSE(s->InTransaction());
    // Key 5 is free again, which shows that the failed block left nothing behind. Without an open
    // transaction the block commits by itself when it ends.
    query(*s, "begin ora_pkg.zapis(5, 'x'); ora_pkg.zapis(6, 'y'); end;")->Execute();
    EXPECT_EQ(ids(), "1,3,5,6");
    EXPECT_FALSE(s->InTransaction());
}

TEST_F(OraBlock, AProcedureCallBlockRunsWithItsBinds)
{
    // T and K go in and V comes out: term 4 gives vysledok 40 and stores the row (4, 'LUMO').
    auto q = query(*s, "begin ora_pkg.zmen(:T, :K, :V); end;");
    q->ParamByName("T").SetAsInteger(4);
    q->ParamByName("K").SetAsString(QStringLiteral("LUMO"));
    q->ParamByName("V").SetDataType(DataType::Integer);
    q->ParamByName("V").SetParamType(ParamDirection::Output);
    q->Execute();
    EXPECT_EQ(q->ParamByName("V").AsInteger(), 40);
    EXPECT_EQ(admin("SELECT txt FROM stdowner.ora_b WHERE id = 4"), "LUMO");
}

TEST_F(OraBlock, AFunctionWithAResultAndOutParametersFillsThemAll)
{
    TOraStoredProc p(s.get());
    p.SetStoredProcName(QStringLiteral("ORA_MAX_LEN"));
    // The function's result is the ResultValue parameter; the two OUT parameters that follow it
    // are filled from the same call.
    p.CreateParam(DataType::Date, QStringLiteral("RESULT"), ParamDirection::ResultValue);
    p.CreateParam(DataType::String, QStringLiteral("P_SIDENT"), ParamDirection::Input);
    p.CreateParam(DataType::Float, QStringLiteral("P_MAX_DELKA"), ParamDirection::Output);
    p.CreateParam(DataType::Integer, QStringLiteral("P_MAX_ROCNIK"), ParamDirection::Output);
    // One object runs twice, so values left from the first call would show. '1234' gives 6.0 and
    // 4, then '12' gives 3.0 and 2.
    for (const char* id : {"1234", "12"}) {
        p.ParamByName("P_SIDENT").SetAsString(QString::fromLatin1(id));
        p.ExecProc();
        const int n = static_cast<int>(qstrlen(id));
        EXPECT_EQ(p.ParamByName("RESULT").AsDateTime(), QDateTime(QDate(2030, 6, 30), QTime(0, 0)));
        EXPECT_DOUBLE_EQ(p.ParamByName("P_MAX_DELKA").AsFloat(), n * 1.5);
        EXPECT_EQ(p.ParamByName("P_MAX_ROCNIK").AsInteger(), n);
    }
}

TEST_F(OraBlock, AFunctionResultAndArgumentsByName)
{
    TOraStoredProc p(s.get());
    // Schema and routine are given in upper case although the function was created with lower-case
    // names.
    p.SetStoredProcName(QStringLiteral("STDOWNER.ORA_CHECK"));
    p.CreateParam(DataType::String, QStringLiteral("RESULT"), ParamDirection::ResultValue);
    p.CreateParam(DataType::String, QStringLiteral("VSTUP"), ParamDirection::Input)
        .SetAsString(QStringLiteral("abc"));
    p.CreateParam(DataType::Integer, QStringLiteral("CISLO"), ParamDirection::Input)
        .SetAsInteger(3);
    // Two of the three arguments are set, so the call must leave DALSI out for the server to apply
    // its default 'd'.
    p.ExecProc();
    EXPECT_EQ(p.ParamByName("RESULT").AsString(), "abc:3:d");  // DALSI not given: its default
    // A parameter added after the first run becomes part of the next call. DALSI is then passed
    // explicitly, its default no longer applies, and COALESCE turns the NULL into '-'.
    p.CreateParam(DataType::String, QStringLiteral("DALSI"), ParamDirection::Input)
        .SetAsString(QString());
    p.ExecProc();
    EXPECT_EQ(p.ParamByName("RESULT").AsString(), "abc:3:-");  // '' is NULL
}

TEST_F(OraBlock, AProcedureOfAPackageReturnsItsOutParameter)
{
    TOraStoredProc p(s.get());
    p.SetStoredProcName(QStringLiteral("ora_pkg.zmen"));
    p.CreateParam(DataType::Integer, QStringLiteral("term"), ParamDirection::Input).SetAsInteger(7);
    p.CreateParam(DataType::String, QStringLiteral("kdo"), ParamDirection::Input)
        .SetAsString(QStringLiteral("K"));
    p.CreateParam(DataType::Integer, QStringLiteral("vysledok"), ParamDirection::Output);
    s->StartTransaction();  // inside the caller's transaction
    p.ExecProc();
    // The parameter was created as vysledok and is found in upper case. Its value is 7 * 10.
    EXPECT_EQ(p.ParamByName("VYSLEDOK").AsInteger(), 70);
    // zmen also inserted the row (7, 'K'). The rollback removes it, so ExecProc did not commit on
    // its own.
    s->Rollback();
    EXPECT_EQ(ids(), "");

    TOraStoredProc missing(s.get());
    // Setting an unknown name raises nothing yet; the error comes when the routine is run.
    missing.SetStoredProcName(QStringLiteral("ora_pkg.nosuch"));
    EXPECT_THROW(missing.ExecProc(), EDatabaseError);
}

TEST_F(OraBlock, AScriptRunsItsStatementsAndAnswersErrors)
{
    TOraScript sc(s.get());
    // Four statements that test the splitting: a semicolon inside a literal, a duplicate key, a
    // block whose inner semicolons do not end it because a line with / does, and a last statement
    // without a terminator.
    sc.SetSQLText(QStringLiteral("insert into ora_b values (1, 'a;b');\n"
                                 "insert into ora_b values (1, 'dup');\n"
                                 "begin\n  ora_pkg.zapis(2, 'block');\nend;\n/\n"
                                 "insert into ora_b values (3, 'c')\n"));
    std::vector<QString> failed;
    ErrorAction answer = ErrorAction::Continue;
    // The handler holds answer by reference, so the test changes the reply between runs without
    // setting a new handler.
    sc.OnError = [&](TOraScript&, const EDatabaseError& e, const QString& sql, ErrorAction& a) {
        EXPECT_FALSE(e.message().isEmpty());
        failed.push_back(sql);
        a = answer;
    };
    sc.Execute();
    // The handler gets the text of the failing statement alone, without its semicolon.
    EXPECT_EQ(failed, std::vector<QString>{QStringLiteral("insert into ora_b values (1, 'dup')")});
    EXPECT_EQ(ids(), "1,2,3");
    EXPECT_EQ(admin("SELECT txt FROM stdowner.ora_b WHERE id = 1"), "a;b");

    // abort quietly: no exception, nothing after the failure
    admin("TRUNCATE stdowner.ora_b");
    failed.clear();
    answer = ErrorAction::Abort;
    EXPECT_NO_THROW(sc.Execute());
    // The table is empty again, so the first insert succeeds and the second fails. Row 1 stays
    // because no transaction surrounds the script, and the two statements after the failure do not
    // run.
    EXPECT_EQ(failed.size(), 1u);
    EXPECT_EQ(ids(), "1");

    // the default answer raises
    admin("TRUNCATE stdowner.ora_b");
    sc.OnError = nullptr;
    EXPECT_THROW(sc.Execute(), EDatabaseError);
    EXPECT_EQ(ids(), "1");
}

TEST_F(OraBlock, TheMailScriptSendsAndCommitsTheRequestsWorkOrAbortsQuietly)
{
    // One script object runs both mails. Its handler answers Abort, so a failed mail ends the
    // script without an exception.
    TOraScript mail(s.get());
    bool failed = false;
    mail.OnError = [&](TOraScript&, const EDatabaseError& e, const QString&, ErrorAction& a) {
        EXPECT_TRUE(e.message().contains(QLatin1String("neexistuje"))) << e.what();
        failed = true;
        a = ErrorAction::Abort;
    };

    s->StartTransaction();
    query(*s, "insert into ora_b values (1, 'request')")->Execute();
    mail.SetSQLText(mailBlock(QStringLiteral("vysledek_kontrol")));
    mail.Execute();
    EXPECT_FALSE(failed);
    // concat_ws skips NULL arguments, but the missing address is an element inside an array and
    // stays visible as NULL. The block's doubled quotes arrive as single ones, and the array text
    // puts double quotes around values that contain spaces.
    EXPECT_EQ(
        admin(
            "SELECT concat_ws('|', sablona, tagy::text, hodnoty::text, oident::text, mail::text, login)"
            " FROM stdowner.ora_mail"),
        "vysledek_kontrol|{<den>,<err_text>}|{\"pondělí 13. 5.\",\"Předmět 'Úvod' nelze zapsat\"}"
        "|{12345,67890}|{NULL,novakova@example.cz}|o'hara");
    EXPECT_EQ(ids(), "1");  // the request's work went with the mail's commit
    EXPECT_TRUE(s->InTransaction());

    // a failing mail: reported to the handler, no exception, the transaction goes on
    query(*s, "insert into ora_b values (2, 'next')")->Execute();
    // The procedure raises before the block reaches its commit, so row 2 is still pending when the
    // script ends.
    mail.SetSQLText(mailBlock(QStringLiteral("neexistuje")));
    EXPECT_NO_THROW(mail.Execute());
    EXPECT_TRUE(failed);
    EXPECT_TRUE(s->InTransaction());
    query(*s, "insert into ora_b values (3, 'after')")->Execute();
    // This commit, not the mail, stores rows 2 and 3. The log still holds one mail, the first.
    s->Commit();
    EXPECT_EQ(ids(), "1,2,3");
    EXPECT_EQ(admin("SELECT count(*) FROM stdowner.ora_mail"), "1");
}

}  // namespace
