// The per-user settings on the server: ROLEDATA rows with and without the workstation's prefix on
// two workstations, an owner account acting for another user writing nothing, a failed write
// reported, the zoom count stored and read back, a grid's layout stored when its form closes and
// laid out again in the next form, the corner double-click deleting only this user's row, a title
// click after a real column move, the picker's window settings in TABSPARAMGRID, and the bound
// controls' helpers.

#include "foundation/forms/_GridProc.h"
#include "foundation/forms/_PickerSettings.h"
#include "foundation/forms/_RoleData.h"
#include "foundation/forms/_class.h"
#include "foundation/messages/_Zprava.h"
#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/util/_PROC_ui.h"

#include "platform/ui/DBControls.h"
#include "platform/ui/DataSource.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace lumo;
using namespace lumo::test;
using namespace Qt::StringLiterals;

namespace {

constexpr const char* kLogin = "fm_user";
constexpr const char* kPassword = "fm-heslo";

// A form of the program with one data grid over the fixture table.
class TFSeznam : public TQuorelForm {
public:
    explicit TFSeznam(ora::TOraSession& session) : TQuorelForm(nullptr, Qt::Window)
    {
        // The names of the form and of the grid go into the settings key, so the rows in the tests
        // below are found under FSEZNAM_GSEZNAM.
        setObjectName(u"FSeznam"_s);
        query = std::make_unique<::TOraQuery>(&session);
        query->SetSQLText(u"select ID, NAZEV, STAV from FM_ROWS order by ID"_s);
        source = std::make_unique<ui::TDataSource>();
        source->SetDataSet(query.get());
        // The form is the grid's parent and deletes it; the member is a plain pointer for the
        // tests' use.
        grid = new ::TDBGrid(this);
        grid->setObjectName(u"gSeznam"_s);
        grid->SetDataSource(source.get());
        auto* all = new QVBoxLayout(this);
        all->addWidget(grid);
        resize(600, 300);
        // Called last, when the grid has its name and its data source, because the form's setup
        // works on what it finds.
        FormCreated();
    }
    ~TFSeznam() override
    {
        // The query and the source are members and are destroyed before the base class deletes the
        // grid, so the grid has to let go of them first.
        grid->SetDataSource(nullptr);
        source->SetDataSet(nullptr);
    }
    // Opens the query and lets the queued layout run.
    void open()
    {
        query->Open();
        // The layout is not applied inside Open but queued, so without this the columns would
        // still be in their design order.
        QApplication::processEvents();
    }
    QStringList columns() const
    {
        QStringList out;
        // The index counts the columns as shown and not as the query lists them, so a moved column
        // changes the order of this list.
        for (int c = 0; c < grid->ColumnCount(); ++c)
            out << grid->Column(c).FieldName + u':' + QString::number(grid->ColumnWidth(c));
        return out;
    }

    std::unique_ptr<::TOraQuery> query;
    std::unique_ptr<ui::TDataSource> source;
    ::TDBGrid* grid = nullptr;
};

class RoleDataDb : public DbTest<RoleDataDb, QApplication> {
public:
    static constexpr DbSuite kSuite{"roledata", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        // The base class has to run first, since it provides the connection used below.
        DbTest::SetUpTestSuite();
        // The table is made under the owner's role and filled once for the suite. The length 20 of
        // nazev is what the memo test expects, and Aš, though second by ID, is first by name,
        // which the sorting test relies on.
        db->exec("SET ROLE stdowner; create table stdowner.fm_rows (id integer primary key, "
                 "nazev varchar(20), stav varchar(1)); RESET ROLE");
        db->exec("insert into stdowner.fm_rows values (1, 'Brno', 'A'), (2, 'Aš', 'N'), "
                 "(3, 'Cheb', 'A')");
    }
    static void TearDownTestSuite()
    {
        DestroyZprava();
        DbTest::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        connect();
        EnsureFormServices();
        // Rows written by one test would otherwise be found by the next. FM_ROWS is left alone, as
        // the tests just read it.
        db->exec("truncate stdowner.roledata, stdowner.tabsparamgrid");
        CurrentFaculty = u"55110"_s;
        UserOident = u"1001"_s;
        LoginUser = u"fm_user"_s;
        DbLogin = u"FM_USER"_s;
        // With no store of its own the code uses the database, so these tests go through the real
        // ROLEDATA table.
        SetRoleDataStore(nullptr);
        computer = RoleDataComputerName();
        onComputer(u"pc1"_s);
        // The zoom count is cached for the whole process. Without the reset a test would get the
        // value of an earlier one and not the row in the table.
        ZoomCountCache = kZoomCountUnread;
    }
    void TearDown() override
    {
        RoleDataComputerName() = computer;
        ZoomCountCache = kZoomCountUnread;
        DbTest::TearDown();
    }
    static void onComputer(const QString& name)
    {
        // The name is captured by value, because the function is called long after the argument is
        // gone.
        RoleDataComputerName() = [name] { return name; };
    }
    // CDATA of a row ("<none>" without one).
    static std::string cdata(const std::string& typ, int idxx = 1001)
    {
        // The count comes first to tell an absent row from one whose CDATA is NULL; the two give
        // different marks.
        const std::string n = db->exec("select count(*) from stdowner.roledata where typ = '" + typ
                                       + "' and idxx = " + std::to_string(idxx));
        if (n == "0")
            return "<none>";
        return db->exec("select coalesce(cdata, '<null>') from stdowner.roledata where typ = '"
                        + typ + "' and idxx = " + std::to_string(idxx));
    }
    static std::string rows() { return db->exec("select count(*) from stdowner.roledata"); }

    std::function<QString()> computer;
};

TEST_F(RoleDataDb, RowsWithAndWithoutTheWorkstationPrefixOnTwoComputers)
{
    const QString item = u"sgPrehled"_s;
    db->exec("insert into stdowner.roledata (idxx, typ, cdata) values "
             "(1001, 'OIDENT_55110_SGPREHLED_K', 'shared')");

    // pc1 has no row of its own yet: it reads the shared one, and writes its own
    EXPECT_EQ(RoleDataKey(item, 1001, false), u"OIDENT_55110_SGPREHLED_K"_s);
    // The key for writing is the workstation's own even though reading has just resolved to the
    // shared one. From here on pc1 reads its own row.
    UlozRoleData(u"pc1 widths"_s, RoleDataKey(item, 1001, true), 2);
    EXPECT_EQ(cdata("PC1_OIDENT_55110_SGPREHLED_K"), "pc1 widths");
    EXPECT_EQ(db->exec("select kdo from stdowner.roledata where typ like 'PC1%'"), "FM_USER");
    // Besides the text, a write fills in the account and the time, both checked here.
    EXPECT_EQ(db->exec("select count(*) from stdowner.roledata where typ like 'PC1%' and "
                       "kdy is not null"),
              "1");
    EXPECT_EQ(RoleDataKey(item, 1001, false), u"PC1_OIDENT_55110_SGPREHLED_K"_s);
    EXPECT_EQ(RoleDataStore().Read(RoleDataKey(item, 1001, false), 1001), u"pc1 widths"_s);

    // pc2 keeps reading the shared row
    onComputer(u"pc2"_s);
    // The switch of workstation takes effect at once, as the key is built anew on each call. The
    // row of pc1 has no influence.
    EXPECT_EQ(RoleDataStore().Read(RoleDataKey(item, 1001, false), 1001), u"shared"_s);
    UlozRoleData(u"pc2 widths"_s, RoleDataKey(item, 1001, true), 2);
    // The same key and user a second time must not add a row. The total of three below is the
    // shared row and one for each workstation.
    UlozRoleData(u"pc2 again"_s, RoleDataKey(item, 1001, true), 2);  // the row is updated
    EXPECT_EQ(cdata("PC2_OIDENT_55110_SGPREHLED_K"), "pc2 again");
    EXPECT_EQ(cdata("OIDENT_55110_SGPREHLED_K"), "shared") << "writing never touches it";
    EXPECT_EQ(rows(), "3");

    // another user on pc1 has no row of his own there
    UserOident = u"2002"_s;
    onComputer(u"pc1"_s);
    EXPECT_EQ(RoleDataKey(item, 2002, false), u"OIDENT_55110_SGPREHLED_K"_s);
}

TEST_F(RoleDataDb, AnOwnerAccountActingForAnotherUserWritesNothing)
{
    DbLogin = u"FM_USER"_s;
    // The account FM_USER no longer matches the login, so all three ways of storing below,
    // directly, by the zoom count and by closing a form, must leave the table empty.
    LoginUser = u"novak"_s;  // the owner account signed in for user novak
    UlozRoleData(u"x"_s, RoleDataKey(u"sgPrehled"_s, 1001, true), 2);
    int n = 3;
    UserZoomCount(true, n);
    TFSeznam form(conn->DB);
    form.show();
    form.open();
    // A real change of order, so that closing the form would have something to store.
    form.grid->horizontalHeader()->moveSection(0, 2);
    form.close();
    EXPECT_EQ(rows(), "0");

    LoginUser = u"fm_user"_s;
    // The same call as at the start, now under the user's own account. It proves that the empty
    // table came from the account and not from a failing write.
    UlozRoleData(u"x"_s, RoleDataKey(u"sgPrehled"_s, 1001, true), 2);
    EXPECT_EQ(rows(), "1");
}

TEST_F(RoleDataDb, AFailedWriteIsReportedAndTheProgramGoesOn)
{
    UlozRoleData(u"x"_s, QString(300, u'K'), 2);  // longer than the column holds
    EXPECT_EQ(rows(), "0");
    const QStringList lines = log();
    // Stops the test when nothing was logged, since last() needs a line to return.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith(u"Chyba UlozRoleData "_s)) << lines.last().toStdString();
}

TEST_F(RoleDataDb, AZoomCountIsStoredAndRestored)
{
    int n = 2;
    // The first argument chooses between storing and reading. The number goes into the row as text
    // under the workstation's key.
    UserZoomCount(true, n);
    EXPECT_EQ(cdata("PC1_OIDENT_55110_ZOOMCOUNTAPP_K"), "2");

    // Forgetting the cached count forces the next call to go to the table, as in a newly started
    // program.
    ZoomCountCache = kZoomCountUnread;  // the next run of the program
    int read = 0;
    EXPECT_EQ(UserZoomCount(false, read), 2);
    TFSeznam form(conn->DB);
    // A form takes over the count when it is constructed, before it is shown.
    EXPECT_EQ(form.MyFormZoomCount, 2);

    // A negative count has to survive the way through text and back, and it replaces the earlier
    // value in the same row.
    n = -1;
    UserZoomCount(true, n);
    ZoomCountCache = kZoomCountUnread;
    EXPECT_EQ(UserZoomCount(false, read), -1);
    EXPECT_EQ(rows(), "1");
}

TEST_F(RoleDataDb, AGridsLayoutIsStoredWhenItsFormClosesAndLaidOutInTheNextForm)
{
    QStringList before;
    QStringList after;
    {
        TFSeznam form(conn->DB);
        form.show();
        // The form must really be on screen, since a change of width counts only while the grid
        // shows.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.open();
        before = form.columns();
        ASSERT_EQ(before.size(), 3);
        QHeaderView* h = form.grid->horizontalHeader();
        h->moveSection(2, 0);  // as the user drags STAV to the front
        // Moving a section changes the shown order but not the logical numbers, and resizeSection
        // wants the logical one. Shown place 1 after the move is ID.
        h->resizeSection(h->logicalIndex(1), 150);
        after = form.columns();
        // The close is what stores. The block then destroys the form, so the next one can know the
        // layout from the table alone.
        form.close();
    }
    ASSERT_EQ(after.first().left(5), u"STAV:"_s);
    const std::string xml = cdata("PC1_OIDENT_55110_FSEZNAM_GSEZNAM_K");
    EXPECT_NE(xml.find("<sloupec nazev=\"STAV\"><poradi>0</poradi>"), std::string::npos) << xml;

    TFSeznam next(conn->DB);
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    next.open();
    EXPECT_EQ(next.columns(), after);

    // a refresh of the query lays the stored layout out again on the new columns
    next.query->Close();
    next.open();
    EXPECT_EQ(next.columns(), after);

    // another workstation has its shared row only: the design layout
    onComputer(u"pc2"_s);
    TFSeznam elsewhere(conn->DB);
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    elsewhere.open();
    EXPECT_EQ(elsewhere.columns(), before);
}

TEST_F(RoleDataDb, TheCornerDoubleClickDeletesOnlyThisUsersRow)
{
    // Both users have a row under the same key, so a deletion by key alone would show up as a loss
    // for user 2002.
    db->exec("insert into stdowner.roledata (idxx, typ, cdata) values "
             "(1001, 'PC1_OIDENT_55110_FSEZNAM_GSEZNAM_K', '<DBgridCols/>'), "
             "(2002, 'PC1_OIDENT_55110_FSEZNAM_GSEZNAM_K', '<DBgridCols/>')");
    TFSeznam form(conn->DB);
    QStringList asked;
    // The hook answers in place of the user, so the double-click below can run to its end.
    form.grid->Layout().Ask = [&](const QString& q) {
        asked << q;
        return true;
    };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.open();
    QAbstractButton* corner = nullptr;
    // Qt offers no accessor for the corner button of a table view. It is the button that is a
    // direct child of the grid, and buttons deeper down are kept out of the search.
    for (QAbstractButton* b : form.grid->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        corner = b;
    ASSERT_NE(corner, nullptr);
    QTest::mouseDClick(corner, Qt::LeftButton);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(form.grid->Layout().ZrusilRoleDataDB);
    EXPECT_EQ(cdata("PC1_OIDENT_55110_FSEZNAM_GSEZNAM_K"), "<none>");
    EXPECT_EQ(cdata("PC1_OIDENT_55110_FSEZNAM_GSEZNAM_K", 2002), "<DBgridCols/>");

    // a double-click on a data cell leaves the layout alone
    const QRect cell = form.grid->visualRect(form.grid->Model().index(0, 1));
    // The cell lies in the viewport and the corner does not, so this click must not lead to a
    // second question.
    QTest::mouseDClick(form.grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(asked.size(), 1);

    // Closing the query and closing the form are both moments at which a layout is normally
    // stored, and neither may bring the deleted row back.
    form.query->Close();  // a refresh does not undo the deletion
    form.open();
    form.close();
    EXPECT_EQ(cdata("PC1_OIDENT_55110_FSEZNAM_GSEZNAM_K"), "<none>");
}

TEST_F(RoleDataDb, ATitleClickAfterTheUserMovedAColumnSorts)
{
    TFSeznam form(conn->DB);
    // Sorting by title has to be switched on, or the clicks below would prove nothing.
    form.grid->SetOptions(::TDBGrid::DefaultOptions | ui::GridOption::EnableSort);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.open();
    QHeaderView* h = form.grid->horizontalHeader();
    // Takes a place as shown and turns it into the logical number the header's geometry functions
    // want. It is evaluated on each call, so it stays right after a move.
    const auto centre = [&](int shown) {
        const int logical = h->logicalIndex(shown);
        return QPoint(h->sectionViewportPosition(logical) + h->sectionSize(logical) / 2,
                      h->height() / 2);
    };
    // the user drags NAZEV behind STAV
    const QPoint from = centre(1);
    // The target lies two pixels inside the right edge of STAV and so well past its middle, far
    // enough for the header to put NAZEV behind it.
    const QPoint to = centre(2) + QPoint(h->sectionSize(h->logicalIndex(2)) / 2 - 2, 0);
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, from);
    // The mouse goes in small steps from the press to the target, so that the header sees a drag
    // and not a single jump.
    for (int x = from.x(); x <= to.x(); x += 8)
        QTest::mouseMove(h->viewport(), QPoint(x, from.y()));
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, to);
    QApplication::processEvents();
    ASSERT_EQ(form.grid->Column(2).FieldName, u"NAZEV"_s);
    // The release at the end of the drag used up the one click that is ignored after a move, so
    // the flag is set again and no sorting has taken place.
    EXPECT_TRUE(form.grid->Layout().FEnabledRefresh) << "the move's end was its click";
    EXPECT_EQ(form.grid->SortColumn(), -1);

    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, centre(2));
    EXPECT_EQ(form.grid->SortColumn(), 2);
    // Sorted by name, the first row is Aš, while by ID it was Brno. The sort column 2 is the place
    // as shown after the move.
    EXPECT_EQ(form.grid->Model().index(0, h->logicalIndex(2)).data().toString(), u"Aš"_s);
}

TEST_F(RoleDataDb, ThePickersWindowSettingsRoundTrip)
{
    TQuorelForm form(nullptr, Qt::Window);
    form.setObjectName(u"FNum"_s);
    form.resize(500, 400);
    form.move(30, 40);
    ::TOraQuery q(&conn->DB);
    QString order;
    QString widths;
    QString gridWidths;
    // There is no row for this list and user yet, and the call says so by its result.
    EXPECT_FALSE(
        LoadPickerWindowSettings(form, q, u"FAK"_s, 1001, 640, 480, order, widths, gridWidths));
    SavePickerWindowSettings(form, q, u"FAK"_s, 1001, u"*KOD*NAZEV*"_s, u"*5*40*"_s, u"*50*300*"_s);
    EXPECT_EQ(
        db->exec("select formw || ',' || formh || ',' || forml || ',' || formt || ',' || "
                 "poradi from stdowner.tabsparamgrid where tabulka = 'FAK' and oident = 1001"),
        "500,400,30,40,*KOD*NAZEV*");

    TQuorelForm other(nullptr, Qt::Window);
    ::TOraQuery q2(&conn->DB);
    ASSERT_TRUE(
        LoadPickerWindowSettings(other, q2, u"FAK"_s, 1001, 640, 480, order, widths, gridWidths));
    EXPECT_EQ(other.size(), QSize(500, 400));
    EXPECT_EQ(other.pos(), QPoint(30, 40));
    EXPECT_EQ(order, u"*KOD*NAZEV*"_s);
    EXPECT_EQ(widths, u"*5*40*"_s);
    EXPECT_EQ(gridWidths, u"*50*300*"_s);

    // The query still stands on the loaded row, which is how saving can change that row instead of
    // adding another.
    other.resize(300, 200);  // saved again on the open load query: the row is updated
    SavePickerWindowSettings(other, q2, u"FAK"_s, 1001, u"*NAZEV*KOD*"_s, {}, {});
    EXPECT_EQ(db->exec("select count(*) || ',' || max(formw) || ',' || max(poradi) from "
                       "stdowner.tabsparamgrid"),
              "1,300,*NAZEV*KOD*");

    // The width is spoiled directly in the table. The row is still found, so the call succeeds,
    // but the default size passed in is used.
    db->exec("update stdowner.tabsparamgrid set formw = 99999");
    ASSERT_TRUE(
        LoadPickerWindowSettings(other, q2, u"FAK"_s, 1001, 640, 480, order, widths, gridWidths));
    EXPECT_EQ(other.size(), QSize(640, 480)) << "too large for the work area";

    // a list's own value stays a value
    SavePickerWindowSettings(other, q2, u"FA'K\"; drop table fm_rows"_s, 1001, {}, {}, {});
    // Two rows, the one for FAK and the one just saved under the odd name with its quotes, and the
    // three rows of FM_ROWS are untouched.
    EXPECT_EQ(db->exec("select count(*) from stdowner.tabsparamgrid"), "2");
    EXPECT_EQ(db->exec("select count(*) from stdowner.fm_rows"), "3");
}

TEST_F(RoleDataDb, TheGridsSettingsAndTheFieldOrder)
{
    TFSeznam form(conn->DB);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.open();
    form.query->FieldByName(u"STAV"_s).SetVisible(false);
    // Hiding a field does not by itself remove its column, so the grid is told to build its
    // columns again.
    form.grid->UseDefaultColumns();
    form.grid->SetColumnWidth(form.grid->ColumnOfField(u"NAZEV"_s), 111);
    QString order;
    QString widths;
    QString gridWidths;
    // The order and the widths cover all three fields including the hidden STAV, while the grid
    // widths cover just the columns the grid has.
    CollectGridSettings(*form.query, *form.grid, order, widths, gridWidths);
    EXPECT_EQ(order, u"*ID*NAZEV*STAV*"_s);
    // The lists begin and end with a star, so the split would give empty parts at both ends if
    // they were not skipped.
    const QStringList w = widths.split(u'*', Qt::SkipEmptyParts);
    ASSERT_EQ(w.size(), 3);
    EXPECT_EQ(w.at(1), QString::number(form.query->FieldByName(u"NAZEV"_s).DisplayWidth()));
    EXPECT_TRUE(gridWidths.endsWith(u"*111*"_s)) << gridWidths.toStdString();
    // Three stars enclose two entries, those of ID and NAZEV.
    EXPECT_EQ(gridWidths.count(u'*'), 3) << "only the visible fields";

    // STAV and NAZEV are put in places 0 and 1. NIC is no field and ends the work, so ID is not
    // placed by the list but is simply what remains for place 2.
    ApplyFieldOrder(*form.query, u"*STAV*NAZEV*NIC*ID*"_s);
    EXPECT_EQ(form.query->Fields(0).FieldName(), u"STAV"_s);
    EXPECT_EQ(form.query->Fields(1).FieldName(), u"NAZEV"_s);
    EXPECT_EQ(form.query->Fields(2).FieldName(), u"ID"_s) << "the list ends at a name that is none";
}

TEST_F(RoleDataDb, TheBoundEditsValueAndTheMemosLimit)
{
    ::TOraQuery q(&conn->DB);
    q.SetSQLText(u"select ID, NAZEV from FM_ROWS order by ID"_s);
    ui::TDataSource ds;
    ds.SetDataSet(&q);
    ui::TDBEdit edit;
    edit.SetDataSource(&ds);
    edit.SetDataField(u"NAZEV"_s);
    ui::TDBMemo memo;
    memo.SetDataSource(&ds);
    memo.SetDataField(u"NAZEV"_s);
    ui::TDBMemo limited;
    limited.SetDataSource(&ds);
    limited.SetDataField(u"NAZEV"_s);
    // This memo has a limit of its own, to show that fitting does not replace one already set.
    limited.SetMaxLength(5);
    EXPECT_EQ(DBEditValue(edit), QString()) << "closed";
    q.Open();
    EXPECT_EQ(DBEditValue(edit), u"Brno"_s);
    // The memo without a limit takes the length of its field, 20 for the column nazev. The query
    // must be open for the field to be there.
    FitMemoMaxLength(&memo);
    FitMemoMaxLength(&limited);
    // An edit can be passed as well and is passed over, so callers need not check the kind of
    // control.
    FitMemoMaxLength(&edit);  // no memo
    EXPECT_EQ(memo.MaxLength(), 20);
    EXPECT_EQ(limited.MaxLength(), 5);
    q.Close();
    EXPECT_EQ(DBEditValue(edit), QString());
    ds.SetDataSet(nullptr);
}

TEST_F(RoleDataDb, TheOtherGridTellsWhetherOnlyTheCurrentRowIsSelected)
{
    ::TOraQuery q(&conn->DB);
    q.SetSQLText(u"select ID, NAZEV from FM_ROWS order by ID"_s);
    ui::TDataSource ds;
    ds.SetDataSet(&q);
    {
        // The inner block makes sure that the form and its grid are gone before the source and the
        // query they use.
        TQuorelForm form(nullptr, Qt::Window);
        form.setObjectName(u"FVyber"_s);
        auto* grid = new ::TCRDBGrid(&form);
        grid->setObjectName(u"gVyber"_s);
        grid->SetOptions(::TCRDBGrid::DefaultOptions | ui::GridOption::MultiSelect);
        EXPECT_FALSE(grid->CurrentRowSelected()) << "no dataset";
        grid->SetDataSource(&ds);
        EXPECT_FALSE(grid->CurrentRowSelected()) << "closed";
        q.Open();
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // With an open query and nothing selected, the current row counts as the selected one.
        EXPECT_TRUE(grid->CurrentRowSelected()) << "none selected";
        grid->ClearSelectedRows();
        grid->SelectRow(grid->CurrentRow(), true);
        EXPECT_TRUE(grid->CurrentRowSelected());
        grid->SelectRow(2, true);
        EXPECT_FALSE(grid->CurrentRowSelected()) << "two selected";
        // Exactly one row is selected now, but it is row 2 and not the current one, so the number
        // of selected rows alone does not decide.
        grid->SelectRow(grid->CurrentRow(), false);
        EXPECT_FALSE(grid->CurrentRowSelected()) << "another row selected";

        const QRect cell = grid->visualRect(grid->Model().index(1, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        // The click is given in the viewport's coordinates, while the grid remembers it in its
        // own, which include the header and the row indicator.
        const QPoint at = grid->viewport()->mapTo(grid, cell.center());
        EXPECT_EQ(QPoint(grid->mouseDownX(), grid->mouseDownY()), at);
        grid->SetDataSource(nullptr);
    }
    ds.SetDataSet(nullptr);
}

}  // namespace
