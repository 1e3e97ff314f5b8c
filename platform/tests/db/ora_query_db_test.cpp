// Queries on the real server: parameters with Oracle's binding rules, fields as Oracle reports them,
// navigation, RETURNING ... INTO, array execution and CLOBs.

#include "platform/tests/db/ora_test_util.h"

#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"
#include "platform/db/OraValue.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <vector>

using namespace ora;
using oratest::query;

namespace {

// Runs statements with parameters through TOraQuery on a PostgreSQL server and checks the fields,
// positions, events and stored rows that result. A test sets a statement, fills the parameters
// found in its text, and either opens it to walk the rows or executes it to change them. The table
// starts empty for each test, and fill() adds three known rows where a test needs them.
// adminValue() reads over the admin connection, so it confirms what was stored independently of
// the session being tested.
class OraQueryDb : public oratest::OraDbTest {
protected:
    // The table has one column for each kind of type the field checks need, among them numeric
    // with and without decimals, text and boolean. The sequence starts at 100 to keep its values
    // away from the ids that fill() uses.
    static void SetUpTestSuite()
    {
        OraDbTest::SetUpTestSuite();
        asOwner(
            "CREATE TABLE stdowner.ora_q (id integer PRIMARY KEY, name varchar(30), amount numeric(10,2),"
            " cnt numeric(6), ratio double precision, dt timestamp(0), memo text, flag boolean);"
            "CREATE SEQUENCE stdowner.ora_q_gen START 100");
    }
    // The sequence is not set back by TRUNCATE, so tests may rely on a lower bound of 100 but not
    // on an exact value.
    void SetUp() override
    {
        admin("TRUNCATE stdowner.ora_q");
        s = connect();
    }
    // Returns the first column of the first row. The markers in angle brackets keep a missing row,
    // a NULL and an empty string apart in a failed comparison.
    static std::string adminValue(const std::string& sql)
    {
        auto r = lumo::test::TestDb::run(db->admin(), sql);
        if (PQntuples(r.get()) == 0)
            return "<no row>";
        return PQgetisnull(r.get(), 0, 0) ? "<NULL>" : PQgetvalue(r.get(), 0, 0);
    }
    // Not part of SetUp because several tests insert the same ids or count rows in an empty table.
    // The values serve particular checks: row 2 has NULLs, the cnt values add up to 15, and the
    // names differ in case.
    void fill()
    {
        admin("INSERT INTO stdowner.ora_q (id, name, amount, cnt, ratio, dt) VALUES"
              " (1, 'Alfa', 10.50, 3, 0.25, '2024-03-01 08:30:00'),"
              " (2, 'beta', NULL, 0, NULL, NULL),"
              " (3, 'Gama', 7, 12, 1.5, '2024-12-31 00:00:00')");
    }
    std::unique_ptr<TOraSession> s;
};

TEST_F(OraQueryDb, AnEmptyTextParameterBindsAsNull)
{
    // One query object runs twice, first with a null QString and then with an empty one. Both must
    // arrive as NULL, hence the count of 2.
    auto q = query(*s, "insert into ora_q (id, name) values (:ID, :NAME)");
    q->ParamByName("ID").SetAsInteger(1);
    q->ParamByName("NAME").SetAsString(QString());
    q->Execute();
    q->ParamByName("ID").SetAsInteger(2);
    q->ParamByName("NAME").SetAsString(QStringLiteral(""));
    q->Execute();
    EXPECT_EQ(adminValue("SELECT count(*) FROM stdowner.ora_q WHERE name IS NULL"), "2");

    // and an empty text compares as NULL: it matches nothing
    auto sel = query(*s, "select count(*) n from ora_q where name = :NAME or :NAME is null");
    // NAME is one parameter used in two places. The equality is true for no row, and the IS NULL
    // test is true for both, so the count is 2.
    sel->ParamByName("NAME").SetAsString(QString());
    sel->Open();
    EXPECT_EQ(sel->FieldByName("N").AsInteger(), 2);
}

TEST_F(OraQueryDb, DateParametersAndFieldsAreDateTimesAndDateZeroIsNull)
{
    auto q = query(*s, "insert into ora_q (id, dt) values (:ID, :DT)");
    // The 700 ms are chosen because timestamp(0) would round them up to 23:59:59. The stored
    // 23:59:58 shows that the fraction is cut off before the server sees it.
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58, 700));
    q->ParamByName("ID").SetAsInteger(1);
    q->ParamByName("DT").SetAsDateTime(when);
    q->Execute();
    q->ParamByName("ID").SetAsInteger(2);
    // Date zero and, below, an invalid QDateTime are two ways to say no date; both are stored as
    // NULL.
    q->ParamByName("DT").SetAsDateTime(ZeroDateTime());
    q->Execute();
    q->ParamByName("ID").SetAsInteger(3);
    q->ParamByName("DT").SetAsDateTime(QDateTime());
    q->Execute();
    // the time is kept, the fraction of a second is not (an Oracle DATE)
    EXPECT_EQ(adminValue("SELECT dt FROM stdowner.ora_q WHERE id = 1"), "2024-02-29 23:59:58");
    EXPECT_EQ(adminValue("SELECT count(*) FROM stdowner.ora_q WHERE dt IS NULL"), "2");

    auto sel = query(*s, "select id, dt from ora_q order by id");
    sel->Open();
    // The reference is to the field, not to a row's value, so after Next the same object reads the
    // second row.
    TOraField& dt = sel->FieldByName("DT");
    EXPECT_EQ(dt.GetDataType(), DataType::Date);
    EXPECT_EQ(dt.AsDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    EXPECT_EQ(dt.AsString(), "29.02.2024 23:59:58");
    sel->Next();
    EXPECT_TRUE(dt.IsNull());
    EXPECT_EQ(dt.AsDateTime(), ZeroDateTime());  // a NULL date reads as date 0
    EXPECT_EQ(dt.AsString(), "");

    // a date parameter compares with the column as a date-time
    auto cmp = query(*s, "select count(*) n from ora_q where dt > :D");
    // The bound lies on the same day, an hour before the stored time. Comparing days alone would
    // find nothing, so the count of 1 shows that the time takes part.
    cmp->ParamByName("D").SetAsDateTime(QDateTime(QDate(2024, 2, 29), QTime(23, 0)));
    cmp->Open();
    EXPECT_EQ(cmp->FieldByName("N").AsInteger(), 1);
}

TEST_F(OraQueryDb, FieldsReportOracleNamesTypesAndSizes)
{
    fill();
    auto q = query(
        *s,
        "select id, name, amount, cnt, ratio, dt, memo, flag, name || '!' shout, count(*) over () total"
        " from ora_q where id = 1");
    q->Open();
    // Stops the test before the loop below could read past the ten entries of want, which follow
    // the select list in order.
    ASSERT_EQ(q->FieldCount(), 10);
    struct Expect {
        const char* name;
        DataType type;
        int size, precision, scale;
    };
    // A numeric without decimals counts as Integer, so CNT differs from AMOUNT, which has scale 2
    // and is Float. A bigint such as the count has precision 19. SHOUT has no declared length and
    // reports 5, the length of 'Alfa!'.
    const Expect want[] = {
        {"ID", DataType::Integer, 0, 10, 0},   {"NAME", DataType::String, 30, 0, 0},
        {"AMOUNT", DataType::Float, 0, 10, 2}, {"CNT", DataType::Integer, 0, 6, 0},
        {"RATIO", DataType::Float, 0, 0, 0},   {"DT", DataType::Date, 0, 0, 0},
        {"MEMO", DataType::Clob, 0, 0, 0},     {"FLAG", DataType::Boolean, 0, 0, 0},
        {"SHOUT", DataType::String, 5, 0, 0},  {"TOTAL", DataType::Integer, 0, 19, 0},
    };
    for (int i = 0; i < q->FieldCount(); ++i) {
        const TOraField& f = q->Fields(i);
        const Expect& e = want[i];
        EXPECT_EQ(f.FieldName(), e.name);
        EXPECT_EQ(f.GetDataType(), e.type) << e.name;
        EXPECT_EQ(f.Size(), e.size) << e.name;
        EXPECT_EQ(f.Precision(), e.precision) << e.name;
        EXPECT_EQ(f.Scale(), e.scale) << e.name;
        EXPECT_EQ(f.Index(), i);
        EXPECT_EQ(f.DisplayLabel(), e.name);
    }
    // Field names are found in any case. The stored 10.50 reads as 10.5, without the trailing
    // zero.
    EXPECT_EQ(q->FieldByName("amount").AsString(), "10.5");
    EXPECT_DOUBLE_EQ(q->FieldByName("AMOUNT").AsFloat(), 10.5);
    EXPECT_EQ(q->FieldByName("AMOUNT").AsInteger(), 10);  // rounded to even
    EXPECT_EQ(q->FieldByName("CNT").AsString(), "3");
    EXPECT_EQ(q->FieldByName("SHOUT").AsString(), "Alfa!");
    // FieldByName raises for an unknown name, while FindField returns a null pointer, which suits
    // code that has to ask whether a field exists.
    EXPECT_THROW(q->FieldByName("NOSUCH"), EDatabaseError);
    EXPECT_EQ(q->FindField(QStringLiteral("NOSUCH")), nullptr);
    // a text that is not a number
    EXPECT_THROW(q->FieldByName("NAME").AsInteger(), EDatabaseError);

    // a quoted mixed-case alias keeps its case; a repeated name gets a suffix
    auto a = query(*s, "select 1 \"Mixed\", 2 x, 3 x from dual");
    a->Open();
    EXPECT_EQ(a->Fields(0).FieldName(), "Mixed");
    EXPECT_EQ(a->Fields(1).FieldName(), "X");
    EXPECT_EQ(a->Fields(2).FieldName(), "X_1");
}

TEST_F(OraQueryDb, AnEmptyStringFromTheServerReadsAsNull)
{
    // The empty string is computed on the server and never passes through a parameter, so this
    // checks the reading side alone.
    auto q = query(*s, "select cast(pg_catalog.repeat('x', 0) as varchar(5)) e, 'a' f from dual");
    q->Open();
    EXPECT_TRUE(q->FieldByName("E").IsNull());
    EXPECT_FALSE(q->FieldByName("F").IsNull());
}

TEST_F(OraQueryDb, NavigationCountsAndEnds)
{
    fill();
    auto q = query(*s, "select id from ora_q order by id");
    q->Open();
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_TRUE(q->Bof());
    EXPECT_FALSE(q->Eof());
    EXPECT_EQ(q->RecNo(), 1);
    std::vector<int> seen;
    // Eof turns true when Next finds no further row, not on arrival at the last one, so the loop
    // visits row 3 before it ends.
    while (!q->Eof()) {
        seen.push_back(q->FieldByName("ID").AsInteger());
        q->Next();
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(q->RecNo(), 3);  // Next at the end stays on the last row
    EXPECT_FALSE(q->Bof());
    // Moving back from the end clears Eof and leaves row 3 for row 2.
    q->Prior();
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 2);
    EXPECT_FALSE(q->Eof());
    q->First();
    // Prior on the first row does not move and is not an error; it leaves Bof set.
    q->Prior();
    EXPECT_TRUE(q->Bof());
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 1);
    q->Last();
    // Last sets Eof at once, while stepping to the last row with Next does not.
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 3);
    // MoveBy returns the distance really moved. From row 3 there are two rows above, so -5 gives
    // -2 and ends on row 1.
    EXPECT_EQ(q->MoveBy(-5), -2);
    EXPECT_TRUE(q->Bof());
    // Record numbers start at 1, so this is the middle row; 0 is what an empty query reports.
    q->SetRecNo(2);
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 2);

    auto empty = query(*s, "select id from ora_q where id < 0");
    empty->Open();
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_TRUE(empty->Eof());
    EXPECT_TRUE(empty->Bof());
    EXPECT_EQ(empty->RecordCount(), 0);
    EXPECT_EQ(empty->RecNo(), 0);
    EXPECT_TRUE(empty->FieldByName("ID").IsNull());
    // Moving in an open query without rows is allowed and changes nothing. On a closed query, as
    // at the end of this test, it raises.
    empty->Next();
    EXPECT_TRUE(empty->Eof());

    q->Close();
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(q->RecordCount(), 0);
    EXPECT_THROW(q->Next(), EDatabaseError);
}

TEST_F(OraQueryDb, LocateAndBookmarksFindRows)
{
    fill();
    auto q = query(*s, "select id, name, amount, dt from ora_q order by id");
    q->Open();
    int scrolls = 0;
    // Set after Open, so the scroll event that opening fires is not part of the count.
    q->AfterScroll = [&](TOraQuery&) { ++scrolls; };

    EXPECT_TRUE(q->Locate(QStringLiteral("NAME"), QStringLiteral("Gama")));
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 3);
    EXPECT_FALSE(q->Locate(QStringLiteral("NAME"), QStringLiteral("gama")));
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 3);  // a miss leaves the position
    // The two options make the search ignore case and accept the start of a value, so BE finds
    // beta. Without them the search for gama just above misses Gama.
    EXPECT_TRUE(q->Locate(QStringLiteral("NAME"), QStringLiteral("BE"), LocateOptions{true, true}));
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 2);
    // The values in the list follow the order of the field names.
    EXPECT_TRUE(q->Locate(QStringLiteral("ID;NAME"), QVariantList{1, QStringLiteral("Alfa")}));
    EXPECT_EQ(q->RecNo(), 1);
    // Both values exist in the table but in different rows, so there is no match: one row has to
    // satisfy the whole list.
    EXPECT_FALSE(q->Locate(QStringLiteral("ID;NAME"), QVariantList{1, QStringLiteral("Gama")}));
    EXPECT_TRUE(q->Locate(QStringLiteral("AMOUNT"), 7));  // a number against a numeric column
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 3);
    EXPECT_TRUE(q->Locate(QStringLiteral("AMOUNT"), QVariant()));  // NULL finds NULL
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 2);
    EXPECT_TRUE(q->Locate(QStringLiteral("DT"), QDateTime(QDate(2024, 3, 1), QTime(8, 30))));
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 1);
    EXPECT_EQ(scrolls, 6);  // one per hit, none per miss

    q->SetRecNo(3);
    const TBookmark b = q->GetBookmark();
    ASSERT_TRUE(b.IsValid());
    q->First();
    EXPECT_TRUE(q->BookmarkValid(b));
    // The bookmark was taken on row 3 and leads back there after the move to the first row. It is
    // tied to the open result and is no longer valid after Close.
    q->GotoBookmark(b);
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 3);
    q->Close();
    EXPECT_FALSE(q->BookmarkValid(b));
}

TEST_F(OraQueryDb, ParamCheckFollowsTheTextAndKeepsValues)
{
    auto q = query(*s, "select :A a, :B b from dual");
    ASSERT_EQ(q->ParamCount(), 2);
    EXPECT_EQ(q->Params()[0].Name(), "A");
    q->ParamByName("a").SetAsString(QStringLiteral("one"));
    q->ParamByName("B").SetAsString(QStringLiteral("two"));
    // Changing the text builds the parameter list again. B occurs a second time and adds nothing,
    // so C makes it three.
    q->SQL() << "union all select :B, :C from dual";
    ASSERT_EQ(q->ParamCount(), 3);
    EXPECT_EQ(q->ParamByName("A").AsString(), "one");  // kept
    EXPECT_EQ(q->ParamByName("B").AsString(), "two");
    EXPECT_TRUE(q->ParamByName("C").IsNull());
    EXPECT_THROW(q->ParamByName("D"), EDatabaseError);
    q->ParamByName("C").SetAsString(QStringLiteral("three"));
    // The rows are (one, two) and (two, three), so B supplies a value in both branches of the
    // union.
    q->Open();
    ASSERT_EQ(q->RecordCount(), 2);
    q->Last();
    EXPECT_EQ(q->FieldByName("A").AsString(), "two");
    EXPECT_EQ(q->FieldByName("B").AsString(), "three");

    // without ParamCheck the program's own list counts; a bind without a parameter is an error
    auto p = std::make_unique<TOraQuery>(s.get());
    // Switched off before the text is set, since otherwise X would be picked up from the statement
    // and the list would not be empty.
    p->SetParamCheck(false);
    p->SetSQLText(QStringLiteral("select :X x from dual"));
    EXPECT_EQ(p->ParamCount(), 0);
    try {
        // The bind has no parameter, and this shows at Open, with the message Oracle gives for an
        // unbound variable.
        p->Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("ORA-01008"))) << e.what();
    }
    // The list accepts a parameter made by hand, and the query then opens without the text being
    // set again.
    p->Params()
        .CreateParam(DataType::Integer, QStringLiteral("X"), ParamDirection::Input)
        .SetValue(41);
    p->Open();
    EXPECT_EQ(p->FieldByName("X").AsInteger(), 41);
}

TEST_F(OraQueryDb, ParameterTypesFollowTheValuesAndNothingElseDecides)
{
    fill();
    // Integer and text parameters against numeric and text columns, without casts
    auto q = query(*s, "select id from ora_q where cnt = :C and name = :N");
    // The parameter is text and cnt is numeric. PostgreSQL has no comparison between those two
    // types, yet the row with 12 and Gama has to be found.
    q->ParamByName("C").SetAsString(QStringLiteral("12"));
    q->ParamByName("N").SetAsString(QStringLiteral("Gama"));
    q->Open();
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 3);

    // a bind whose type only its value can tell
    auto bare = query(*s, "select :N + 1 plus, :T t, :D d from dual where :F is not null");
    // A select item such as :T alone gives the server no hint of its type, so each value's own
    // type has to travel with it. F serves the condition and is not NULL, which lets the one row
    // through.
    bare->ParamByName("N").SetAsInteger(41);
    bare->ParamByName("T").SetAsString(QStringLiteral("text"));
    bare->ParamByName("D").SetAsDateTime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    bare->ParamByName("F").SetAsFloat(1.5);
    bare->Open();
    ASSERT_EQ(bare->RecordCount(), 1);
    EXPECT_EQ(bare->FieldByName("PLUS").AsInteger(), 42);
    EXPECT_EQ(bare->FieldByName("T").AsString(), "text");
    EXPECT_EQ(bare->FieldByName("D").AsDateTime(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    // again on the prepared statement
    bare->Close();
    // N alone changes; the other three parameters keep their values over Close and the second
    // Open.
    bare->ParamByName("N").SetAsInteger(1);
    bare->Open();
    EXPECT_EQ(bare->FieldByName("PLUS").AsInteger(), 2);
}

TEST_F(OraQueryDb, ReturningIntoFillsTheOutParameter)
{
    fill();
    auto q = query(*s, "update ora_q set cnt = cnt + 1 where id = :ID");
    q->SetParamCheck(true);
    // ParamCheck has to be on for the line added next to bring in CNT.
    q->SQL() << "returning cnt into :CNT";
    // CNT exists once the returning line is part of the text, so it is looked up after that line
    // was added.
    TOraParam& out = q->ParamByName("CNT");
    out.SetDataType(DataType::Integer);
    out.SetParamType(ParamDirection::InputOutput);
    q->ParamByName("ID").SetAsInteger(3);
    q->Execute();
    // Row 3 had cnt 12, and the parameter receives the value after the update.
    EXPECT_EQ(out.AsInteger(), 13);
    EXPECT_EQ(q->RowsAffected(), 1);

    // no row updated: the parameter is NULL
    q->ParamByName("ID").SetAsInteger(99);
    // The parameter still holds 13 from the first run, so it has to be cleared when no row comes
    // back.
    q->Execute();
    EXPECT_TRUE(out.IsNull());
    EXPECT_EQ(q->RowsAffected(), 0);

    // N goes in, and ID and NAME come out in the order of the returning list. Their type and
    // direction are not set by hand here.
    auto ins = query(
        *s,
        "insert into ora_q (id, name) values (ora_q_gen.nextval, :N) returning id, name into :ID, :NAME");
    ins->ParamByName("N").SetAsString(QStringLiteral("new"));
    ins->Execute();
    EXPECT_GE(ins->ParamByName("ID").AsInteger(), 100);
    EXPECT_EQ(ins->ParamByName("NAME").AsString(), "new");
    EXPECT_EQ(adminValue("SELECT name FROM stdowner.ora_q WHERE id = "
                         + ins->ParamByName("ID").AsString().toStdString()),
              "new");
}

TEST_F(OraQueryDb, ArrayExecutionRunsOneStatementOverEveryRow)
{
    auto q = query(*s, "insert into ora_q (id, name, dt) values (:ID, :NAME, :DT)");
    const int n = 1000;  // more rows than one round trip carries
    TOraParam& id = q->ParamByName("ID");
    TOraParam& name = q->ParamByName("NAME");
    id.SetDataType(DataType::Integer);
    name.SetDataType(DataType::String);
    // Both arrays get their full length before items are set. DT stays a single value that applies
    // to each row.
    id.SetLength(n);
    name.SetLength(n);
    for (int i = 0; i < n; ++i) {
        // Ids run from 1 to 1000. Even indexes get a null text, so half of the rows, 500, have no
        // name.
        id.SetItemValue(i, i + 1);
        name.SetItemValue(i, i % 2 ? QStringLiteral("odd") : QString());
    }
    q->ParamByName("DT").SetAsDateTime(
        QDateTime(QDate(2024, 1, 1), QTime(0, 0)));  // one value for all
    q->ExecuteArray(n);
    // The count covers the whole array, although it does not fit into one round trip.
    EXPECT_EQ(q->RowsAffected(), n);
    EXPECT_EQ(adminValue("SELECT count(*) FROM stdowner.ora_q"), "1000");
    EXPECT_EQ(adminValue("SELECT count(*) FROM stdowner.ora_q WHERE name IS NULL"), "500");
    EXPECT_EQ(adminValue("SELECT count(DISTINCT dt) FROM stdowner.ora_q"), "1");

    // a row that fails takes the whole array back, outside and inside a transaction
    auto again = query(*s, "insert into ora_q (id) values (:ID)");
    TOraParam& p = again->ParamByName("ID");
    p.SetDataType(DataType::Integer);
    for (int i = 0; i < 3; ++i)
        p.SetItemValue(i, 2001 + i);
    // The array is now 2001, 5, 2003. Its first item would succeed by itself, so the missing 2001
    // shows that the array is undone as a whole.
    p.SetItemValue(1, 5);  // exists already
    EXPECT_THROW(again->ExecuteArray(3), EDatabaseError);
    EXPECT_EQ(adminValue("SELECT count(*) FROM stdowner.ora_q WHERE id > 2000"), "0");
    s->StartTransaction();
    // This row precedes the failing array in the same transaction and has to survive it, so the
    // failure may take back no more than the array's own rows.
    query(*s, "insert into ora_q (id) values (3000)")->Execute();
    EXPECT_THROW(again->ExecuteArray(3), EDatabaseError);
    s->Commit();
    EXPECT_EQ(adminValue("SELECT string_agg(id::text, ',') FROM stdowner.ora_q WHERE id > 2000"),
              "3000");

    // the offset picks the rows
    p.SetItemValue(1, 2002);
    // Two rows starting at index 1: 2002 and 2003 are inserted, and 2001 at index 0 is skipped.
    again->Execute(2, 1);
    EXPECT_EQ(
        adminValue(
            "SELECT string_agg(id::text, ',' ORDER BY id) FROM stdowner.ora_q WHERE id > 2000"),
        "2002,2003,3000");
}

TEST_F(OraQueryDb, ClobParametersCarryUnicodeAndLobsReadAsText)
{
    admin("INSERT INTO stdowner.ora_q (id) VALUES (1)");
    QString memo;
    // Each line holds accented letters, one character outside the basic plane and a CR LF pair, so
    // both the encoding and the line ends are tested over a long text.
    for (int i = 0; i < 2000; ++i)
        memo += QStringLiteral("Žluťoučký kůň úpěl ďábelské ódy 🐎 řádek %1\r\n").arg(i);
    auto q = query(*s, "update ora_q set memo = :memo where id = 1");
    TOraParam& p = q->ParamByName("memo");
    // The type is set before the value, and assigning a string must not turn the parameter back
    // into a plain string.
    p.SetDataType(DataType::Clob);
    p.SetAsString(memo);
    EXPECT_EQ(p.GetDataType(), DataType::Clob);
    q->Execute();
    // QString counts UTF-16 units, so the horse takes two, while the server counts it as one
    // character. With one per line, the stored length is 2000 less.
    EXPECT_EQ(adminValue("SELECT length(memo) FROM stdowner.ora_q WHERE id = 1"),
              std::to_string(memo.size() - 2000));

    auto r = query(*s, "select memo from ora_q where id = 1");
    r->Open();
    EXPECT_EQ(r->FieldByName("MEMO").GetDataType(), DataType::Clob);
    EXPECT_EQ(r->FieldByName("MEMO").AsString(), memo);
}

TEST_F(OraQueryDb, OpenRefusesAStatementWithoutRowsAndExecuteOpensASelect)
{
    fill();
    auto upd = query(*s, "update ora_q set cnt = 0");
    // Open checks the kind of statement before sending it. The cnt values 3, 0 and 12 still add up
    // to 15, so the update did not run.
    EXPECT_THROW(upd->Open(), EDatabaseError);
    EXPECT_EQ(adminValue("SELECT sum(cnt) FROM stdowner.ora_q"), "15");  // nothing ran

    auto sel = query(*s, "select id from ora_q order by id");
    int opened = 0;
    sel->BeforeOpen = [&](TOraQuery& x) {
        EXPECT_FALSE(x.Active());
        ++opened;
    };
    // Executing a select opens it, with the same BeforeOpen event, and RowsAffected gives the
    // number of rows fetched.
    sel->Execute();
    EXPECT_TRUE(sel->Active());
    EXPECT_EQ(sel->RowsAffected(), 3);
    sel->Open();  // open already: nothing happens
    EXPECT_EQ(opened, 1);
}

TEST_F(OraQueryDb, OpenAndCloseEventsRunInOrder)
{
    fill();
    // Each handler writes a short tag with the state it sees, so one comparison checks both the
    // order of events and the state at each of them.
    std::vector<std::string> events;
    auto q = query(*s, "select id from ora_q order by id");
    q->BeforeOpen = [&](TOraQuery& x) { events.push_back(x.Active() ? "bo:on" : "bo:off"); };
    q->AfterOpen = [&](TOraQuery& x) { events.push_back("ao:" + std::to_string(x.RecordCount())); };
    q->AfterScroll = [&](TOraQuery& x) { events.push_back("as:" + std::to_string(x.RecNo())); };
    q->BeforeClose = [&](TOraQuery& x) { events.push_back(x.Active() ? "bc:on" : "bc:off"); };
    q->Open();
    q->Next();
    q->Close();
    q->Close();
    // BeforeOpen sees a closed query, and AfterOpen can count the rows before the first scroll
    // event reports row 1. BeforeClose still sees an open query, and the second Close fires
    // nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"bo:off", "ao:3", "as:1", "as:2", "bc:on"}));

    // a failing open leaves the query closed and fires no AfterOpen
    events.clear();
    auto bad = query(*s, "select nosuch from ora_q");
    // The copied handler writes to the same vector, so an AfterOpen event from the failing query
    // would show there.
    bad->AfterOpen = q->AfterOpen;
    EXPECT_THROW(bad->Open(), EDatabaseError);
    EXPECT_FALSE(bad->Active());
    EXPECT_TRUE(events.empty());
}

TEST_F(OraQueryDb, BeforeOpenMayStillChangeTheStatement)
{
    fill();
    auto q = query(*s, "select id from ora_q");
    q->BeforeOpen = [](TOraQuery& x) {
        // The added line brings in the parameter ID, which the next line can already set. Open
        // therefore has to read text and parameters after this handler, not before.
        x.SQL() << "where id = :ID";
        x.ParamByName("ID").SetAsInteger(2);
    };
    q->Open();
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 2);
}

TEST_F(OraQueryDb, FieldsSurviveReopeningTheSameStatement)
{
    fill();
    auto q = query(*s, "select id, name from ora_q where id = :ID");
    q->ParamByName("ID").SetAsInteger(1);
    q->Open();
    // The reference is kept over Close and a second Open of the same text. Afterwards it has to
    // read the new row, so fields are reused and not created again.
    TOraField& name = q->FieldByName("NAME");
    EXPECT_EQ(name.AsString(), "Alfa");
    q->Close();
    q->ParamByName("ID").SetAsInteger(3);
    q->Open();
    EXPECT_EQ(name.AsString(), "Gama");  // the same field object
    EXPECT_EQ(&q->FieldByName("NAME"), &name);
}

TEST_F(OraQueryDb, AQueryReusesItsPreparedStatement)
{
    fill();
    auto q = query(*s, "select name from ora_q where id = :ID");
    for (int id : {1, 2, 3, 1}) {
        // Open on a query that is already open does nothing, so without this Close the new id
        // would have no effect.
        q->Close();
        q->ParamByName("ID").SetAsInteger(id);
        q->Open();
    }
    EXPECT_EQ(q->FieldByName("NAME").AsString(), "Alfa");
    // pg_prepared_statements lists the statements of its own session, so the count has to run
    // through s and not over the admin connection. The pattern matches the start of the text, and
    // this counting query begins differently, so it does not count itself.
    auto count = query(*s, "select count(*) n from pg_prepared_statements"
                           " where lower(statement) like 'select name from ora_q%'");
    count->Open();
    EXPECT_EQ(count->FieldByName("N").AsInteger(), 1);
    // another query object with the same text shares it
    auto other = query(*s, "select name from ora_q where id = :ID");
    other->ParamByName("ID").SetAsInteger(2);
    other->Open();
    // The count is a result fetched earlier, so it has to be closed and opened again to see the
    // effect of the second query object.
    count->Close();
    count->Open();
    EXPECT_EQ(count->FieldByName("N").AsInteger(), 1);
}

TEST_F(OraQueryDb, ARefusedStatementRaisesTheRewritersError)
{
    // The statement is refused and the query stays closed, as after any other failed Open.
    auto q = query(*s, "select rownum from dual");
    EXPECT_THROW(q->Open(), EDatabaseError);
    EXPECT_FALSE(q->Active());
}

TEST_F(OraQueryDb, AQueryWithoutASessionOrWithADestroyedOneRaises)
{
    TOraQuery q;
    q.SetSQLText(QStringLiteral("select 1 x from dual"));
    EXPECT_THROW(q.Open(), EDatabaseError);
    {
        // The session is destroyed at the end of this inner block while the query outlives it. The
        // query has to notice this and raise at Open, just as it does when no session was ever
        // set.
        TOraSession gone;
        q.SetSession(&gone);
    }
    EXPECT_THROW(q.Open(), EDatabaseError);
}

}  // namespace
