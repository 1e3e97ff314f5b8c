// Editing a query's rows: Edit/Insert/Append/Post/Cancel/Delete write to the updating table by its
// key, an insert takes the column defaults and reads the new key back, and calculated fields follow
// the row.

#include "platform/tests/db/ora_test_util.h"

#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ora;
using oratest::query;

namespace {

// Edits rows through a TOraQuery and compares the tables afterwards with the expected text. A test
// opens a query, enters a change with Edit, Insert or Append, assigns fields, and then either
// posts the row to the table or cancels it. SetUp puts back rows 1 and 2 before each test, and
// rows() reads over the admin connection, so it shows what was committed and not what the query
// holds in memory.
class OraEdit : public oratest::OraDbTest {
protected:
    // The three tables differ in how a row can be found: ora_e has a single key that a trigger may
    // assign, ora_e_det has a key of two columns, and ora_e_nokey has none. The trigger replaces a
    // key of NULL or 0 and keeps any other value, so tests can also choose keys themselves.
    static void SetUpTestSuite()
    {
        OraDbTest::SetUpTestSuite();
        // a key that a trigger assigns (0 or NULL takes the next value), and column defaults
        asOwner(
            "CREATE SEQUENCE stdowner.ora_e_gen START 500;"
            "CREATE TABLE stdowner.ora_e (id integer PRIMARY KEY, name varchar(30),"
            "  kind varchar(3) NOT NULL DEFAULT '---', qty integer DEFAULT 7, dt timestamp(0));"
            "CREATE FUNCTION stdowner.ora_e_key() RETURNS trigger LANGUAGE plpgsql AS $$"
            " BEGIN IF NEW.id IS NULL OR NEW.id = 0 THEN NEW.id := nextval('stdowner.ora_e_gen'); END IF;"
            " RETURN NEW; END $$;"
            "CREATE TRIGGER ora_e_key BEFORE INSERT ON stdowner.ora_e FOR EACH ROW EXECUTE FUNCTION stdowner.ora_e_key();"
            "CREATE TABLE stdowner.ora_e_det (eid integer, line integer, txt varchar(10), PRIMARY KEY (eid, line));"
            // no key at all, with duplicate rows
            "CREATE TABLE stdowner.ora_e_nokey (a integer, b varchar(5))");
    }
    // TRUNCATE does not set ora_e_gen back, so generated keys go on counting from test to test. A
    // test that expects 500 has to be the first in the suite to draw a key.
    void SetUp() override
    {
        admin("TRUNCATE stdowner.ora_e, stdowner.ora_e_det, stdowner.ora_e_nokey");
        admin(
            "INSERT INTO stdowner.ora_e (id, name, kind, qty) VALUES (1, 'one', 'A', 1), (2, 'two', 'B', 2)");
        s = connect();
    }
    // Flattens a result to one string, with | between columns and ; between rows, so the two
    // starting rows read as 1|one;2|two for id and name. A result without rows gives an empty
    // string.
    static std::string rows(const std::string& sql)
    {
        auto r = lumo::test::TestDb::run(db->admin(), sql);
        std::string out;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            if (i)
                out += ";";
            for (int j = 0; j < PQnfields(r.get()); ++j) {
                if (j)
                    out += "|";
                // PQgetvalue returns an empty string for NULL, so NULL has to be asked for
                // separately to tell the two apart.
                out += PQgetisnull(r.get(), i, j) ? "NULL" : PQgetvalue(r.get(), i, j);
            }
        }
        return out;
    }
    std::unique_ptr<TOraSession> s;
};

TEST_F(OraEdit, EditAndPostUpdateTheChangedColumnsByTheKey)
{
    // No updating table or key is named here; the query has to work out both from the statement.
    auto q = query(*s, "select * from ora_e order by id");
    q->Open();
    q->Next();
    q->Edit();
    EXPECT_EQ(q->State(), DataSetState::Edit);
    q->FieldByName("NAME").SetAsString(QStringLiteral("dva"));
    q->FieldByName("ID").SetAsInteger(20);  // the key itself may change: the old key finds the row
    // The value as read stays available until the row is posted, next to the new one.
    EXPECT_EQ(q->FieldByName("NAME").OldValue().toString(), "two");
    EXPECT_TRUE(q->Modified());
    // The update looks for id 2 and writes id 20 and the new name in one statement.
    q->Post();
    EXPECT_EQ(q->State(), DataSetState::Browse);
    EXPECT_EQ(rows("SELECT id, name, kind, qty FROM stdowner.ora_e ORDER BY id"),
              "1|one|A|1;20|dva|B|2");

    // an empty text stores NULL
    q->Edit();
    // This second edit has to find the row by id 20, so the first Post must also have replaced the
    // remembered key.
    q->FieldByName("NAME").SetAsString(QString());
    EXPECT_TRUE(q->FieldByName("NAME").IsNull());
    q->Post();
    EXPECT_EQ(rows("SELECT name FROM stdowner.ora_e WHERE id = 20"), "NULL");
}

TEST_F(OraEdit, InsertTakesColumnDefaultsAndReadsTheNewKeyBack)
{
    // The condition matches nothing, so the query starts empty. A posted row still joins it,
    // although id 500 would not satisfy id < 0.
    auto q = query(*s, "select id, name, kind, qty from ora_e where id < 0");
    q->Open();
    q->Insert();
    EXPECT_EQ(q->State(), DataSetState::Insert);
    q->FieldByName("ID").SetAsInteger(0);  // the trigger gives the key
    q->FieldByName("NAME").SetAsString(QStringLiteral("new"));
    // KIND and QTY were never assigned, so the insert has to leave them out. Sending NULL for them
    // would break the NOT NULL of kind and would store NULL in qty instead of 7.
    q->Post();
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 500);
    EXPECT_EQ(q->FieldByName("KIND").AsString(), "---");  // the column defaults, as stored
    EXPECT_EQ(q->FieldByName("QTY").AsInteger(), 7);
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(rows("SELECT id, name, kind, qty FROM stdowner.ora_e WHERE id = 500"),
              "500|new|---|7");

    // an explicit NULL is written as NULL, not as the default
    q->Append();
    // Clearing counts as assigning, unlike leaving the field alone. ID is not assigned this time,
    // so the trigger takes its NULL branch and gives 501.
    q->FieldByName("QTY").Clear();
    q->Post();
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 501);
    EXPECT_TRUE(q->FieldByName("QTY").IsNull());
    // Append puts the row after the existing one, and the cursor stays on it after Post.
    EXPECT_EQ(q->RecNo(), 2);
    EXPECT_EQ(rows("SELECT kind, qty FROM stdowner.ora_e WHERE id = 501"), "---|NULL");
}

TEST_F(OraEdit, CancelRestoresTheRowAndDropsANewOne)
{
    auto q = query(*s, "select id, name from ora_e order by id");
    q->Open();
    q->Edit();
    q->FieldByName("NAME").SetAsString(QStringLiteral("changed"));
    // Cancel returns the old value without reading the table again or writing to it.
    q->Cancel();
    EXPECT_EQ(q->FieldByName("NAME").AsString(), "one");
    q->Insert();
    EXPECT_EQ(q->RecordCount(), 2);  // the new row is not counted before it is posted
    q->FieldByName("NAME").SetAsString(QStringLiteral("x"));
    // Dropping the unposted row brings the cursor back to the row it stood on before Insert.
    q->Cancel();
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->FieldByName("NAME").AsString(), "one");
    EXPECT_EQ(rows("SELECT id, name FROM stdowner.ora_e ORDER BY id"), "1|one;2|two");
}

TEST_F(OraEdit, MovingOnPostsAPendingEditAndWritingNeedsEditMode)
{
    auto q = query(*s, "select id, name from ora_e order by id");
    q->Open();
    EXPECT_THROW(q->FieldByName("NAME").SetAsString(QStringLiteral("x")),
                 EDatabaseError);  // browse state
    q->Edit();
    q->FieldByName("NAME").SetAsString(QStringLiteral("uno"));
    // Next first writes the open edit and then moves, so the following edit is on the row with id
    // 2.
    q->Next();
    EXPECT_EQ(q->State(), DataSetState::Browse);
    EXPECT_EQ(rows("SELECT name FROM stdowner.ora_e WHERE id = 1"), "uno");
    q->Edit();
    q->Close();  // closing drops the edit
    EXPECT_EQ(rows("SELECT name FROM stdowner.ora_e WHERE id = 2"), "two");
}

TEST_F(OraEdit, DeleteRemovesTheRowFromTableAndQuery)
{
    auto q = query(*s, "select id, name from ora_e order by id");
    q->Open();
    // After a delete the next row becomes the current one, so the cursor is on id 2 without a
    // move.
    q->Delete();
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 2);
    EXPECT_EQ(rows("SELECT id FROM stdowner.ora_e"), "2");
    q->Delete();
    EXPECT_TRUE(q->IsEmpty());
    // With no row left there is nothing to delete, and that is an error rather than a silent
    // no-op.
    EXPECT_THROW(q->Delete(), EDatabaseError);
}

TEST_F(OraEdit, ARowThatIsGoneRaisesRecordKeyDeleted)
{
    auto q = query(*s, "select id, name from ora_e order by id");
    q->Open();
    // The row goes away behind the query, which still shows it. Post then updates no row and
    // reports this instead of passing it over.
    admin("DELETE FROM stdowner.ora_e WHERE id = 1");
    q->Edit();
    q->FieldByName("NAME").SetAsString(QStringLiteral("x"));
    try {
        q->Post();
        // Reached if Post does not throw. FAIL returns from the test and is not an exception, so
        // the catch below does not swallow it.
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), "Record/Key deleted.");
    }
    EXPECT_EQ(q->State(), DataSetState::Edit);  // the edit stays for the program to cancel
    q->Cancel();
    // Delete makes the same check: a row that no longer exists in the table raises.
    EXPECT_THROW(q->Delete(), EDatabaseError);
}

TEST_F(OraEdit, KeyFieldsAndTheUpdatingTableChooseWhatIsWritten)
{
    admin("INSERT INTO stdowner.ora_e_det VALUES (1, 1, 'a'), (1, 2, 'b'), (2, 1, 'c')");
    // a join: the updating table is named, and only its columns are written
    auto q = query(
        *s, "select d.eid, d.line, d.txt, e.name from ora_e_det d join ora_e e on e.id = d.eid"
            " order by d.eid, d.line");
    // The join covers two tables, so the one to write is named before the query opens.
    q->SetUpdatingTable(QStringLiteral("ORA_E_DET"));
    q->Open();
    // Moves to the row (1, 2, 'b'). Row (1, 1) shares its eid, so the update has to use both key
    // columns to leave it alone.
    q->Next();
    q->Edit();
    q->FieldByName("TXT").SetAsString(QStringLiteral("B2"));
    // NAME comes from ora_e. The assignment is accepted in the row but does not reach that table.
    q->FieldByName("NAME").SetAsString(QStringLiteral("ignored"));
    q->Post();
    EXPECT_EQ(rows("SELECT eid, line, txt FROM stdowner.ora_e_det ORDER BY eid, line"),
              "1|1|a;1|2|B2;2|1|c");
    EXPECT_EQ(rows("SELECT name FROM stdowner.ora_e WHERE id = 1"), "one");

    // key fields given by the program
    auto k = query(*s, "select eid, line, txt from ora_e_det where eid = 2");
    // Several key fields are given in one string, separated by semicolons.
    k->SetKeyFields(QStringLiteral("EID;LINE"));
    k->Open();
    k->Edit();
    k->FieldByName("TXT").SetAsString(QStringLiteral("C"));
    k->Post();
    EXPECT_EQ(rows("SELECT txt FROM stdowner.ora_e_det WHERE eid = 2"), "C");
}

TEST_F(OraEdit, WithoutAKeyOnlyOneOfEqualRowsChanges)
{
    // The two equal rows cannot be told apart by their values, so a plain condition on a and b
    // would change both.
    admin("INSERT INTO stdowner.ora_e_nokey VALUES (1, 'x'), (1, 'x'), (2, NULL)");
    auto q = query(*s, "select a, b from ora_e_nokey order by a");
    q->Open();
    q->Edit();
    q->FieldByName("B").SetAsString(QStringLiteral("y"));
    q->Post();
    EXPECT_EQ(rows("SELECT a, b FROM stdowner.ora_e_nokey ORDER BY a, b"), "1|x;1|y;2|NULL");
    // In SQL, b = NULL is never true, so the row (2, NULL) needs a comparison that treats NULL as
    // a value.
    q->Last();  // a row with a NULL is found too
    q->Edit();
    q->FieldByName("B").SetAsString(QStringLiteral("z"));
    q->Post();
    q->First();
    // The first row of the query is the one edited to 'y', so the delete removes that one and
    // leaves its former twin (1, 'x').
    q->Delete();
    EXPECT_EQ(rows("SELECT a, b FROM stdowner.ora_e_nokey ORDER BY a, b"), "1|x;2|z");
}

TEST_F(OraEdit, BeforePostSeesTheRowAndCanStopThePost)
{
    auto q = query(*s, "select id, name from ora_e order by id");
    q->Open();
    // The handler runs while the row is still in edit mode, so it can assign fields as well as
    // read them. An exception from it leaves Post before anything is written.
    q->BeforePost = [](TOraQuery& x) {
        if (x.FieldByName("NAME").AsString().isEmpty())
            throw EDatabaseError(QStringLiteral("Vyplňte název"));
        x.FieldByName("NAME").SetAsString(x.FieldByName("NAME").AsString().toUpper());
    };
    q->Edit();
    q->FieldByName("NAME").SetAsString(QString());
    EXPECT_THROW(q->Post(), EDatabaseError);
    EXPECT_EQ(q->State(), DataSetState::Edit);
    // The refused edit is still open, so a new value and a second Post are enough, without another
    // Edit. The handler then stores it in upper case.
    q->FieldByName("NAME").SetAsString(QStringLiteral("jedna"));
    q->Post();
    EXPECT_EQ(rows("SELECT name FROM stdowner.ora_e WHERE id = 1"), "JEDNA");
}

TEST_F(OraEdit, ReadOnlyQueriesRefuseEditsAndEditOnAnEmptyQueryInserts)
{
    auto q = query(*s, "select id, name from ora_e order by id");
    // A read-only query still opens and shows its rows, but both Edit and Insert raise.
    q->SetReadOnly(true);
    q->Open();
    EXPECT_THROW(q->Edit(), EDatabaseError);
    EXPECT_THROW(q->Insert(), EDatabaseError);

    auto ro = query(*s, "select id, name from ora_e order by id");
    ro->Open();
    // Read-only on one field does not block the row: Edit succeeds, and the assignment to that
    // field raises.
    ro->FieldByName("NAME").SetReadOnly(true);
    ro->Edit();
    EXPECT_THROW(ro->FieldByName("NAME").SetAsString(QStringLiteral("x")), EDatabaseError);
    ro->Cancel();

    auto e = query(*s, "select id, name from ora_e where id < 0");
    e->Open();
    // There is no row to edit, so the query switches to Insert state. ID stays unset and the
    // trigger supplies the key.
    e->Edit();
    EXPECT_EQ(e->State(), DataSetState::Insert);
    e->FieldByName("NAME").SetAsString(QStringLiteral("tri"));
    e->Post();
    EXPECT_EQ(rows("SELECT count(*) FROM stdowner.ora_e WHERE name = 'tri'"), "1");
}

TEST_F(OraEdit, AFailingPostInATransactionKeepsTheTransaction)
{
    auto q = query(*s, "select id, name from ora_e order by id");
    q->Open();
    s->StartTransaction();
    q->Edit();
    q->FieldByName("ID").SetAsInteger(2);  // duplicate key
    // After an error PostgreSQL refuses further statements in a transaction unless a savepoint is
    // rolled back, so the second Post can succeed only if the first one undid its own failure.
    EXPECT_THROW(q->Post(), EDatabaseError);
    // The edit survived the failed Post. The row is still found by its stored key 1, not by the
    // rejected 2, and ends as 3.
    q->FieldByName("ID").SetAsInteger(3);
    q->Post();
    s->Commit();
    EXPECT_EQ(rows("SELECT id FROM stdowner.ora_e ORDER BY id"), "2;3");
}

TEST_F(OraEdit, CalculatedFieldsFollowTheRow)
{
    auto q = query(*s, "select id, name, qty from ora_e order by id");
    // The field is added before Open and takes its place after the three columns of the statement,
    // at index 3.
    TOraField& label = q->AddCalculatedField(QStringLiteral("LABEL"), DataType::String, 40);
    int calls = 0;
    // The query is in CalcFields state while this runs, which is what makes LABEL writable here
    // and nowhere else in the test.
    q->OnCalcFields = [&](TOraQuery& x) {
        ++calls;
        EXPECT_EQ(x.State(), DataSetState::CalcFields);
        x.FieldByName("LABEL").SetAsString(x.FieldByName("NAME").AsString() + QLatin1Char('/')
                                           + x.FieldByName("QTY").AsString());
    };
    q->Open();
    EXPECT_TRUE(label.Calculated());
    EXPECT_EQ(q->FieldCount(), 4);
    EXPECT_EQ(label.Index(), 3);
    EXPECT_EQ(label.AsString(), "one/1");
    EXPECT_EQ(label.AsString(), "one/1");
    EXPECT_EQ(calls, 1);  // once per row until the row changes
    q->Next();
    EXPECT_EQ(q->FieldByName("LABEL").AsString(), "two/2");
    EXPECT_THROW(label.SetAsString(QStringLiteral("x")),
                 EDatabaseError);  // only inside OnCalcFields
    q->Edit();
    // Changing a field makes the calculated value stale at once, so LABEL shows the 9 before the
    // row is posted.
    q->FieldByName("QTY").SetAsInteger(9);
    EXPECT_EQ(label.AsString(), "two/9");
    q->Post();
    // A search on a calculated field needs its value for rows other than the current one, so the
    // handler also serves rows that Locate passes.
    EXPECT_TRUE(q->Locate(QStringLiteral("LABEL"), QStringLiteral("one/1")));
    EXPECT_EQ(q->RecNo(), 1);
    EXPECT_EQ(rows("SELECT qty FROM stdowner.ora_e WHERE id = 2"), "9");
}

TEST_F(OraEdit, ATableChangedOnTheServerIsSeenByTheNextOpenAndPost)
{
    // The table is created inside the test because its columns change here; SetUp does not know
    // it.
    asOwner("CREATE TABLE stdowner.ora_e_alt (id integer PRIMARY KEY, a varchar(5))");
    admin("INSERT INTO stdowner.ora_e_alt VALUES (1, 'x')");
    auto q = query(*s, "select * from ora_e_alt");
    q->Open();
    q->Edit();
    q->FieldByName("A").SetAsString(QStringLiteral("y"));
    q->Post();
    q->Close();
    // a column added while the session keeps the statement prepared and the table described
    admin("ALTER TABLE stdowner.ora_e_alt ADD COLUMN b integer");
    // PostgreSQL refuses to run a prepared select * whose result columns have changed, so this
    // Open has to prepare the statement again.
    q->Open();
    ASSERT_NE(q->FindField(QStringLiteral("B")), nullptr);
    q->Edit();
    q->FieldByName("B").SetAsInteger(5);
    // Writing B shows that the stored description of the table was renewed too, not just the field
    // list.
    q->Post();
    EXPECT_EQ(rows("SELECT id, a, b FROM stdowner.ora_e_alt"), "1|y|5");
}

TEST_F(OraEdit, FieldOrderAndPresentationAreTheProgramsToSet)
{
    auto q = query(*s, "select id, name, qty from ora_e order by id");
    q->Open();
    TOraField& qty = q->FieldByName("QTY");
    // QTY moves to the front and the others shift back by one, so ID goes from index 0 to 1. The
    // reference stays usable after the move.
    qty.SetIndex(0);
    EXPECT_EQ(q->Fields(0).FieldName(), "QTY");
    EXPECT_EQ(q->Fields(1).FieldName(), "ID");
    EXPECT_EQ(qty.AsInteger(), 1);  // the value stays with the field
    qty.SetDisplayWidth(33);
    qty.SetDisplayLabel(QStringLiteral("Počet"));
    qty.SetVisible(false);
    qty.SetTag(5);
    EXPECT_EQ(qty.DisplayWidth(), 33);
    EXPECT_EQ(qty.DisplayLabel(), "Počet");
    EXPECT_FALSE(qty.Visible());
    EXPECT_EQ(qty.Tag(), 5);
    EXPECT_EQ(q->FieldByName("NAME").DisplayWidth(), 30);  // a string's size by default
}

}  // namespace
