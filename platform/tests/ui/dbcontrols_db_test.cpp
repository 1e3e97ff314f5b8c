// Bound controls over a query on the test database: what the user types goes into the query's edit
// buffer and reaches the table only by a post; a cancel brings the stored values back; a post that
// the database refuses keeps the row in edit with what was typed and shows the database's message;
// a control bound to a field that the query lacks is reported once and stays empty.

#include "platform/tests/ui/ui_test_util.h"

#include "platform/ui/DBControls.h"
#include "platform/ui/DataSource.h"

#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace ui;
using ora::DataSetState;
using oratest::query;

namespace {

// Drives bound controls with simulated keys and clicks and compares three places: the control, the
// query's edit buffer and the table. Each test starts from the same two rows, read by a query that
// one shared data source passes on to the controls. A keystroke goes from the control into the
// buffer, a post carries the buffer to the table, and a cancel or a move brings values back to the
// controls. The table is read with separate SQL, so a value still waiting in the buffer can't pass
// for a stored one. Messages shown to the user collect in the fixture's reports.
class BoundControls : public uitest::UiDbTest {
protected:
    static void SetUpTestSuite()
    {
        UiDbTest::SetUpTestSuite();
        asOwner(
            "CREATE SEQUENCE stdowner.ui_c_gen START 100;"
            "CREATE TABLE stdowner.ui_c (id integer PRIMARY KEY DEFAULT nextval('stdowner.ui_c_gen'),"
            "  name varchar(20) NOT NULL, flag varchar(1), attr varchar(1), sem integer,"
            "  kind varchar(3), note varchar(30), qty integer CONSTRAINT ui_c_qty_check CHECK (qty >= 0))");
    }
    void SetUp() override
    {
        UiDbTest::SetUp();
        // TRUNCATE leaves the sequence where it is, and the explicit ids below draw nothing from
        // it. The test that expects id 100 therefore has to be the only one in the suite that
        // inserts by the column default.
        admin("TRUNCATE stdowner.ui_c");
        // Row 1 holds values that fit the controls' lists. Row 2 holds the odd cases: NULLs, a sem
        // of 9 and a kind of XX that match no item, so a single Next reaches them.
        admin("INSERT INTO stdowner.ui_c (id, name, flag, attr, sem, kind, note, qty) VALUES"
              " (1, 'one', 'A', 'T', 2, 'LP', E'first\\r\\nsecond', 1),"
              " (2, 'two', NULL, NULL, 9, 'XX', NULL, 2)");
        s = connect();
        q = query(*s, "select * from ui_c order by id");
        ds.SetDataSet(q.get());
        q->Open();
    }
    void TearDown() override
    {
        // The data source lets go of the query while both still exist, before the base class
        // clears up.
        ds.SetDataSet(nullptr);
        UiDbTest::TearDown();
    }

    // Builds a shown control on the fixture's data source. The object name is set first because a
    // field that isn't found may be reported as soon as source and field are known, and the report
    // begins with that name.
    template <class C>
    std::unique_ptr<C> bound(const QString& field, const QString& name = {})
    {
        auto c = std::make_unique<C>();
        c->setObjectName(name);
        c->SetDataSource(&ds);
        c->SetDataField(field);
        c->show();
        return c;
    }

    // Members are destroyed in reverse order, so the query goes before the session it was made on.
    std::unique_ptr<ora::TOraSession> s;
    std::unique_ptr<ora::TOraQuery> q;
    TDataSource ds;
};

TEST_F(BoundControls, TypingEditsTheBufferAndOnlyAPostStoresIt)
{
    auto name = bound<TDBEdit>("NAME");
    auto qty = bound<TDBEdit>("QTY");
    EXPECT_EQ(name->text(), "one");
    EXPECT_EQ(qty->text(), "1");
    EXPECT_EQ(name->maxLength(), 20);  // the field's size

    QTest::keyClicks(name.get(), "X");
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    EXPECT_EQ(q->FieldByName("NAME").AsString(), "oneX");
    EXPECT_EQ(value("SELECT name FROM stdowner.ui_c WHERE id = 1"), "one");

    // With the old text selected the key replaces it; otherwise the 7 would join the 1 already
    // there.
    qty->selectAll();
    QTest::keyClicks(qty.get(), "7");
    ds.Post();
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(value("SELECT name || '|' || qty FROM stdowner.ui_c WHERE id = 1"), "oneX|7");
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(BoundControls, CancelShowsTheStoredValuesAgain)
{
    auto name = bound<TDBEdit>("NAME");
    auto flag = bound<TDBCheckBox>("FLAG");
    flag->SetValues("A", "N");
    EXPECT_TRUE(flag->isChecked());
    QTest::keyClicks(name.get(), "zzz");
    // The box was checked, so the click writes the unchecked value "N" into the buffer. The cancel
    // then has two changed fields to take back, one from each kind of control.
    flag->click();
    EXPECT_EQ(q->FieldByName("FLAG").AsString(), "N");
    ds.Cancel();
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(name->text(), "one");
    EXPECT_TRUE(flag->isChecked());
    EXPECT_EQ(value("SELECT name || flag FROM stdowner.ui_c WHERE id = 1"), "oneA");
}

TEST_F(BoundControls, ARefusedPostKeepsTheRowInEditWithTheDatabasesMessage)
{
    auto qty = bound<TDBEdit>("QTY");
    qty->selectAll();
    QTest::keyClicks(qty.get(), "-5");
    // TryPost turns the database's error into a report and a false result, and leaves the typed
    // text in place so that the user can correct it. The constraint's name in the message shows
    // that the refusal came from the server.
    EXPECT_FALSE(ds.TryPost());
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    EXPECT_EQ(qty->text(), "-5");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("ui_c_qty_check")) << reports[0].toStdString();
    EXPECT_EQ(value("SELECT qty FROM stdowner.ui_c WHERE id = 1"), "1");

    // Post itself throws the same error for the program's own handling
    EXPECT_THROW(ds.Post(), ora::EDatabaseError);
    EXPECT_EQ(ds.State(), DataSetState::Edit);

    // The row never left Edit, so typing a valid number and posting again is enough; no new Edit
    // call is needed.
    qty->selectAll();
    QTest::keyClicks(qty.get(), "5");
    EXPECT_TRUE(ds.TryPost());
    EXPECT_EQ(value("SELECT qty FROM stdowner.ui_c WHERE id = 1"), "5");
}

TEST_F(BoundControls, ATextThatIsNoNumberRefusesThePostAndWritesNothing)
{
    auto qty = bound<TDBEdit>("QTY");
    qty->selectAll();
    QTest::keyClicks(qty.get(), "1x");
    // The edit accepts the letter while typing. The conversion to the field's integer type is what
    // fails, and it surfaces at the post.
    EXPECT_EQ(qty->text(), "1x");
    EXPECT_FALSE(ds.TryPost());
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("'1x' is not a valid integer value"))
        << reports[0].toStdString();
    // also a post on the query itself: the control's pending value refuses it
    EXPECT_THROW(q->Post(), ora::EDatabaseError);
    EXPECT_EQ(value("SELECT qty FROM stdowner.ui_c WHERE id = 1"), "1");
    // Removing the "x" leaves "1", which converts again, so the same edit can now be posted.
    QTest::keyClick(qty.get(), Qt::Key_Backspace);
    EXPECT_TRUE(ds.TryPost());
    EXPECT_EQ(value("SELECT qty FROM stdowner.ui_c WHERE id = 1"), "1");
}

TEST_F(BoundControls, TheSourcesEventsComeBeforeAndAfterThePostAndMayRefuseIt)
{
    auto name = bound<TDBEdit>("NAME");
    QStringList events;
    ds.BeforePost = [&](TDataSource& d) {
        events << "before:" + d.DataSet()->FieldByName("NAME").AsString();
        // An exception thrown here stops the post before anything is stored. TryPost reports its
        // text just as it reports an error from the database.
        if (d.DataSet()->FieldByName("NAME").IsNull())
            throw ora::EDatabaseError("Vyplňte název");
    };
    ds.AfterPost = [&](TDataSource&) { events << "after"; };
    ds.AfterCancel = [&](TDataSource&) { events << "cancel"; };
    // A null field stands for a change of the whole row, so the log can tell such a change from
    // that of a single field.
    ds.OnDataChange = [&](TDataSource&, ora::TOraField* f) {
        events << "change:" + (f ? f->FieldName() : QString("row"));
    };
    name->selectAll();
    QTest::keyClick(name.get(), Qt::Key_Delete);
    EXPECT_FALSE(ds.TryPost());
    EXPECT_EQ(reports, QStringList{"Vyplňte název"});
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    QTest::keyClicks(name.get(), "jedna");
    EXPECT_TRUE(ds.TryPost());
    ds.Edit();
    ds.Cancel();
    // The log is compared whole, so an extra event fails as well. Delete gives one change and an
    // empty "before:", with no "after" because the post was refused. The five letters of "jedna"
    // give five changes, then comes the accepted post, and the Edit and Cancel pair adds only
    // "cancel".
    EXPECT_EQ(events,
              (QStringList{"change:NAME", "before:", "change:NAME", "change:NAME", "change:NAME",
                           "change:NAME", "change:NAME", "before:jedna", "after", "cancel"}));
    EXPECT_EQ(value("SELECT name FROM stdowner.ui_c WHERE id = 1"), "jedna");
}

TEST_F(BoundControls, APostOnTheQueryItselfStoresWhatTheControlsHold)
{
    auto name = bound<TDBEdit>("NAME");
    int stateChanges = 0;
    ds.OnStateChange = [&](TDataSource&) { ++stateChanges; };
    QTest::keyClicks(name.get(), "!");
    EXPECT_EQ(stateChanges, 1);
    // The post bypasses the data source, which still has to get the typed text into the stored
    // row.
    q->Post();
    EXPECT_EQ(value("SELECT name FROM stdowner.ui_c WHERE id = 1"), "one!");
    // OnStateChange for a post made on the query may arrive through the event loop, so the count
    // of 2 is checked only after the queue has run.
    QCoreApplication::processEvents();  // the data source takes up the new state
    EXPECT_EQ(stateChanges, 2);
    EXPECT_FALSE(ds.Editing());
}

TEST_F(BoundControls, CheckBoxesWriteTheirValuesAndNullWhereTheValueIsEmpty)
{
    auto flag = bound<TDBCheckBox>("FLAG");
    flag->SetValues("A", "N");
    auto attr = bound<TDBCheckBox>("ATTR");
    attr->SetValues("T", "");
    EXPECT_TRUE(attr->isChecked());
    // The unchecked value is the empty string, and that is written as NULL rather than as an empty
    // text.
    attr->click();
    EXPECT_TRUE(q->FieldByName("ATTR").IsNull());
    ds.Post();
    EXPECT_EQ(value("SELECT coalesce(attr, 'null') FROM stdowner.ui_c WHERE id = 1"), "null");

    ds.Next();
    EXPECT_FALSE(flag->isChecked());  // NULL is neither "A" nor "N": shown unchecked, kept
    EXPECT_FALSE(ds.Editing());
    // The box shows NULL as unchecked, so the first click checks it and writes "A", and the second
    // writes "N". Until the first click the NULL stays and the row isn't in edit.
    flag->click();
    EXPECT_EQ(q->FieldByName("FLAG").AsString(), "A");
    flag->click();
    EXPECT_EQ(q->FieldByName("FLAG").AsString(), "N");
    ds.Post();
    EXPECT_EQ(value("SELECT flag FROM stdowner.ui_c WHERE id = 2"), "N");
}

TEST_F(BoundControls, RadioGroupAndComboShowAndWriteTheirValues)
{
    auto sem = bound<TDBRadioGroup>("SEM");
    sem->SetItems({"zimním ", "letním", "v obou"});
    sem->SetValues({"1", "2", "3"});
    int changes = 0;
    QList<int> clicks;
    QObject::connect(sem.get(), &TDBRadioGroup::Change, [&] { ++changes; });
    QObject::connect(sem.get(), &TDBRadioGroup::Click, [&](int i) { clicks << i; });
    // The stored 2 is the second entry of the value list, hence index 1.
    EXPECT_EQ(sem->ItemIndex(), 1);

    auto kind = bound<TDBComboBox>("KIND");
    kind->SetItems({"přednáška", "laboratoř", "seminář"});
    kind->SetValues({"P", "LP", "S"});
    EXPECT_EQ(kind->currentIndex(), 1);

    sem->Button(0)->click();
    EXPECT_EQ(q->FieldByName("SEM").AsInteger(), 1);
    EXPECT_EQ(clicks, QList<int>{0});
    // KIND starts at "LP", index 1; one step down gives index 2, whose value "S" is written and
    // not its caption.
    QTest::keyClick(kind.get(), Qt::Key_Down);
    EXPECT_EQ(q->FieldByName("KIND").AsString(), "S");
    ds.Post();
    EXPECT_EQ(value("SELECT sem || kind FROM stdowner.ui_c WHERE id = 1"), "1S");

    // values of no item: nothing checked, nothing chosen, nothing written
    changes = 0;
    ds.Next();
    EXPECT_EQ(sem->ItemIndex(), -1);
    EXPECT_EQ(kind->currentIndex(), -1);
    // Change also comes when a move of the query alters the choice, here from index 0 to -1, and
    // it comes once.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(ds.Editing());
}

TEST_F(BoundControls, MemoKeepsCrLfAndCutsAtTheFieldsSize)
{
    auto note = bound<TDBMemo>("NOTE");
    EXPECT_EQ(note->toPlainText(), "first\nsecond");
    // The text on screen has LF where the field has CR LF. If that difference counted as an edit,
    // merely showing the row would put the query into Edit.
    EXPECT_FALSE(ds.Editing());  // showing a stored value changes nothing
    EXPECT_EQ(note->EffectiveMaxLength(), 30);

    note->moveCursor(QTextCursor::End);
    QTest::keyClick(note.get(), Qt::Key_Return);
    QTest::keyClicks(note.get(), "third");
    EXPECT_EQ(q->FieldByName("NOTE").AsString(), "first\r\nsecond\r\nthird");
    // The limit counts stored characters, so each line end takes two: 5 + 2 + 6 + 2 + 5 makes 20,
    // ten digits fill the 30, and "AB" is dropped.
    QTest::keyClicks(note.get(), "0123456789AB");  // 30 stored characters at most
    EXPECT_EQ(q->FieldByName("NOTE").AsString(), "first\r\nsecond\r\nthird0123456789");
    EXPECT_EQ(note->toPlainText(), "first\nsecond\nthird0123456789");
    ds.Post();
    EXPECT_EQ(value("SELECT replace(note, E'\\r\\n', '/') FROM stdowner.ui_c WHERE id = 1"),
              "first/second/third0123456789");

    // The control's own limit of 5 now applies in place of the field's 30. The note of row 2 is
    // NULL, so the first five typed letters are all that the field gets.
    note->SetMaxLength(5);
    ds.Next();
    note->moveCursor(QTextCursor::End);
    QTest::keyClicks(note.get(), "abcdefgh");
    EXPECT_EQ(q->FieldByName("NOTE").AsString(), "abcde");
}

TEST_F(BoundControls, EscapeTakesBackWhatWasTypedInTheControl)
{
    auto name = bound<TDBEdit>("NAME");
    QTest::keyClicks(name.get(), "abc");
    // Escape restores the buffer as well as the text, so a later post would not store the "abc".
    QTest::keyClick(name.get(), Qt::Key_Escape);
    EXPECT_EQ(name->text(), "one");
    EXPECT_EQ(q->FieldByName("NAME").AsString(), "one");
}

TEST_F(BoundControls, AFieldTheQueryLacksIsReportedOnceAndTheControlStaysEmpty)
{
    auto missing = bound<TDBEdit>("NOPE", "ENope");
    auto text = bound<TDBText>("NOPE", "LNope");
    // One report for each control, since both name the same absent field.
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[0], "ENope: Field 'NOPE' not found");
    EXPECT_EQ(reports[1], "LNope: Field 'NOPE' not found");
    EXPECT_TRUE(missing->text().isEmpty());
    EXPECT_TRUE(missing->isReadOnly());
    // The control is read-only, so the keys neither show nor start an edit of the row.
    QTest::keyClicks(missing.get(), "typed");
    EXPECT_TRUE(missing->text().isEmpty());
    EXPECT_FALSE(ds.Editing());
    // Reopening, refreshing and moving each give the controls a reason to look up the field again;
    // the count must stay at 2.
    q->Close();
    q->Open();
    ds.Refresh();
    ds.Next();
    EXPECT_EQ(reports.size(), 2);
}

// A query has one AfterScroll handler, so each data source puts itself in front of the handler it
// finds and passes the call on. An assignment by the program replaces that whole chain, and a
// source is back in it only after its next call.
TEST_F(BoundControls, ControlsFollowMovesMadeOnTheQueryAndKeepItsOwnHandlers)
{
    int programScrolls = 0;
    // This assignment replaces the handler that the fixture's source had installed, while the
    // source created next takes the program's handler behind its own.
    q->AfterScroll = [&](ora::TOraQuery&) { ++programScrolls; };
    TDataSource other;  // bound after the program's handler was set
    other.SetDataSet(q.get());
    auto name = std::make_unique<TDBText>();
    name->SetDataSource(&other);
    name->SetDataField("NAME");
    EXPECT_EQ(name->text(), "one");
    // two data sources on the query: each hears every move once, however often they are asked
    int heard = 0, heardFirst = 0;
    other.AfterScroll = [&](TDataSource&) { ++heard; };
    ds.AfterScroll = [&](TDataSource&) { ++heardFirst; };
    q->Next();
    EXPECT_EQ(name->text(), "two");
    EXPECT_EQ(programScrolls, 1);
    // Puts the fixture's source back in front of the chain. The repeated calls must not hook a
    // source twice, or a later move would be counted more than once.
    ds.CheckState();
    other.CheckState();
    q->First();
    ds.CheckState();
    q->Next();
    q->First();
    EXPECT_EQ(name->text(), "one");
    EXPECT_EQ(programScrolls, 4);
    // Four moves were made: Next, First, Next, First. The fixture's source was out of the chain
    // for the first of them, so it hears three.
    EXPECT_EQ(heard, 4);
    // the fixture's source lost its handler to the program's (set after it was bound) and missed
    // the first move, until its next call took the handler again
    EXPECT_EQ(heardFirst, 3);

    // a handler the program sets later is taken behind the data source at its next call
    int later = 0;
    q->AfterScroll = [&](ora::TOraQuery&) { ++later; };
    other.CheckState();
    q->Next();
    EXPECT_EQ(name->text(), "two");
    EXPECT_EQ(later, 1);

    // unbinding gives the query its handler back
    other.SetDataSet(nullptr);
    EXPECT_TRUE(name->text().isEmpty());
    q->First();
    EXPECT_EQ(later, 2);
    EXPECT_EQ(name->text(), "");
    // Still 5: the four moves above and the Next after the new handler was set. The First after
    // unbinding no longer reaches this source.
    EXPECT_EQ(heard, 5);
}

TEST_F(BoundControls, TypingIntoAnEmptyQueryInsertsARowAndKeepsTheFirstKey)
{
    auto empty = query(*s, "select id, name, qty from ui_c where id < 0");
    TDataSource eds;
    eds.SetDataSet(empty.get());
    empty->Open();
    auto name = std::make_unique<TDBEdit>();
    name->SetDataSource(&eds);
    name->SetDataField("NAME");
    name->show();
    // The first key starts the insert, and the new row then refreshes the control. The "n" has to
    // survive that refresh, or only "ew" would remain.
    QTest::keyClicks(name.get(), "new");
    EXPECT_EQ(eds.State(), DataSetState::Insert);
    EXPECT_EQ(name->text(), "new");
    eds.Post();
    EXPECT_EQ(empty->FieldByName("ID").AsInteger(), 100);  // the column default, read back
    EXPECT_EQ(value("SELECT name FROM stdowner.ui_c WHERE id = 100"), "new");
    eds.SetDataSet(nullptr);
}

TEST_F(BoundControls, AReadOnlyQueryOrFieldTakesNoTyping)
{
    auto name = bound<TDBEdit>("NAME");
    q->FieldByName("NAME").SetReadOnly(true);
    // Changing the field's flag doesn't by itself show that the edit follows; this call makes the
    // controls look at the field again.
    ds.RecordChanged();
    EXPECT_TRUE(name->isReadOnly());
    QTest::keyClicks(name.get(), "x");
    EXPECT_EQ(name->text(), "one");
    EXPECT_FALSE(ds.Editing());
    q->FieldByName("NAME").SetReadOnly(false);
    q->SetReadOnly(true);
    ds.DataSetChanged();
    auto check = bound<TDBCheckBox>("FLAG");
    check->SetValues("A", "N");
    // The click must not leave the box unchecked when the query can't take the value, so it still
    // shows the stored "A".
    check->click();
    EXPECT_TRUE(check->isChecked());
    EXPECT_FALSE(ds.Editing());
}

}  // namespace
