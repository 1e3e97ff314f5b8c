// The data grid over a query on the test database: columns from the fields, the current row
// following the query and back, rows read only when shown (a grid over 10 000 rows), a post when
// leaving an edited row that may be refused, colours per cell, sorting by a title click, the
// multi-selection, bookmarks and the current row kept across a refresh, and the hooks that grids
// with per-user layouts follow.

#include "platform/tests/ui/ui_test_util.h"

#include "platform/ui/DBGrid.h"
#include "platform/ui/DataSource.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace ui;
using ora::DataSetState;
using oratest::query;

namespace {

// Checks a data grid against its query, the table and the painted picture. The fixture binds the
// grid to a data source before the query opens, so the columns come from the open itself. The
// tests then go both ways: moves and edits on the query must show in the grid, while simulated
// clicks and keys on the grid must move, post or cancel on the query. Grid rows count from 0 and
// record numbers from 1, and the two part further once a sort or a new row shifts the display.
class Grid : public uitest::UiDbTest {
protected:
    static void SetUpTestSuite()
    {
        UiDbTest::SetUpTestSuite();
        // The large table is filled once for the suite because its test only reads it; the small
        // one is emptied and refilled before each test.
        asOwner(
            "CREATE TABLE stdowner.ui_g (id integer PRIMARY KEY, name varchar(30), code varchar(5),"
            "  bad varchar(1), qty integer CONSTRAINT ui_g_qty_check CHECK (qty >= 0));"
            "CREATE TABLE stdowner.ui_big (id integer PRIMARY KEY, name varchar(30), qty integer);"
            "INSERT INTO stdowner.ui_big SELECT i, 'row ' || i, i % 100"
            "  FROM generate_series(1, 10000) i");
    }
    void SetUp() override
    {
        UiDbTest::SetUp();
        admin("TRUNCATE stdowner.ui_g");
        admin(
            "INSERT INTO stdowner.ui_g VALUES (1, 'čaj', 'K1', NULL, 1), (2, 'cesta', 'K2', 'A', 2),"
            " (3, 'hora', 'K3', NULL, 3), (4, 'chata', 'K4', 'A', 4), (5, 'zeď', 'K5', NULL, 5)");
        s = connect();
        q = query(*s, "select id, name, code, bad, qty from ui_g order by id");
        ds.SetDataSet(q.get());
        grid = std::make_unique<TDBGrid>();
        grid->setObjectName("dbgTest");
        grid->resize(600, 400);
        grid->SetDataSource(&ds);
        q->Open();
        grid->show();
    }
    void TearDown() override
    {
        // The grid goes first, while the data source and query it shows are still whole.
        grid.reset();
        ds.SetDataSet(nullptr);
        UiDbTest::TearDown();
    }

    QModelIndex at(int row, const QString& field)
    {
        // Looking the column up by its field gives the model's column, so the helpers don't depend
        // on where a column is shown.
        return grid->Model().index(row, grid->Model().ColumnOfField(field));
    }
    QString text(int row, const QString& field) { return at(row, field).data().toString(); }
    // What the user's click on a cell does to the view.
    void click(int row, const QString& field)
    {
        // visualRect answers in viewport coordinates, so the click has to go to the viewport and
        // not to the grid, whose headers would shift it.
        const QRect r = grid->visualRect(at(row, field));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
    void clickTitle(const QString& field)
    {
        QHeaderView* h = grid->horizontalHeader();
        const int logical = grid->Model().ColumnOfField(field);
        // Takes the logical section to its present place in the header, so hidden or moved columns
        // don't mislead the click.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(logical) + 5, h->height() / 2));
    }

    std::unique_ptr<ora::TOraSession> s;
    std::unique_ptr<ora::TOraQuery> q;
    TDataSource ds;
    std::unique_ptr<TDBGrid> grid;
};

TEST_F(Grid, ColumnsComeFromTheVisibleFieldsWithTheirLabelsAndWidths)
{
    // The grid from SetUp is dropped and the query closed, so that the calculated field and the
    // AfterOpen settings are in place when the new grid lays out its columns.
    grid.reset();
    q->Close();
    q->AddCalculatedField("DOUBLE", ora::DataType::Integer);
    q->OnCalcFields = [](ora::TOraQuery& d) {
        d.FieldByName("DOUBLE").SetAsInteger(2 * d.FieldByName("QTY").AsInteger());
    };
    q->AfterOpen = [](ora::TOraQuery& d) {
        d.FieldByName("ID").SetVisible(false);
        d.FieldByName("NAME").SetDisplayLabel("Název");
        d.FieldByName("CODE").SetDisplayWidth(2);
        d.FieldByName("BAD").SetDisplayWidth(25);
    };
    grid = std::make_unique<TDBGrid>();
    grid->SetDataSource(&ds);
    q->Open();
    grid->show();
    // Five fields come from the select and one is calculated; hiding ID leaves five, so NAME is
    // column 0 and BAD, with the display width of 25, is column 2.
    ASSERT_EQ(grid->ColumnCount(), 5);
    EXPECT_EQ(grid->Column(0).FieldName, "NAME");
    EXPECT_EQ(grid->ColumnTitle(0), "Název");
    EXPECT_EQ(grid->ColumnTitle(1), "CODE");
    EXPECT_GT(grid->ColumnWidth(2), grid->ColumnWidth(1));  // display width 25 against 2
    EXPECT_EQ(text(3, "DOUBLE"), "8");
    EXPECT_EQ(text(0, "NAME"), "čaj");
    EXPECT_EQ(at(0, "QTY").data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
              Qt::AlignRight);
    // a label set later shows at once
    q->FieldByName("CODE").SetDisplayLabel("Kód");
    EXPECT_EQ(grid->ColumnTitle(1), "Kód");
}

TEST_F(Grid, TenThousandRowsShowTheFirstScreenWithoutReadingTheOthers)
{
    grid.reset();
    auto big = query(*s, "select id, name, qty from ui_big order by id");
    big->AddCalculatedField("HALF", ora::DataType::Integer);
    // Counts how often a row is calculated. If the grid went through all rows to show a few, this
    // would run into the thousands.
    int calculated = 0;
    big->OnCalcFields = [&](ora::TOraQuery& d) {
        ++calculated;
        d.FieldByName("HALF").SetAsInteger(d.FieldByName("QTY").AsInteger() / 2);
    };
    TDataSource bds;
    bds.SetDataSet(big.get());
    big->Open();
    TDBGrid g;
    g.resize(600, 400);
    g.SetDataSource(&bds);
    g.show();
    // Painting is what makes the grid ask for rows, so grab forces a full paint before the
    // counters are read.
    g.grab();
    EXPECT_EQ(g.Model().rowCount(), 10000);
    const qint64 firstScreen = g.Model().RowsRead();
    // The bounds are loose because the row height depends on font and style; they only need to
    // tell one screen of rows from 10000.
    EXPECT_GT(firstScreen, 5);
    EXPECT_LT(firstScreen, 40);
    EXPECT_LT(calculated, 40);
    EXPECT_EQ(g.Model().index(0, 1).data().toString(), "row 1");

    // the program goes to the last row: the grid follows and reads one more screen
    big->Last();
    g.grab();
    EXPECT_EQ(g.CurrentRow(), 9999);
    // Allows for a second screen and a row or two at its edges. Walking to the end row by row
    // would exceed it by far.
    EXPECT_LT(g.Model().RowsRead(), 2 * firstScreen + 2);
    EXPECT_EQ(g.Model().index(9999, 3).data().toString(), "0");  // 10000 % 100 / 2

    // the user drags the scroll bar to the middle: one screen more, the query stays where it was
    g.verticalScrollBar()->setValue(5000);
    g.grab();
    EXPECT_LT(g.Model().RowsRead(), 3 * firstScreen + 3);
    EXPECT_LT(calculated, 3 * firstScreen + 10);
    // Scrolling changes only what is shown: the current record is still the last one, although its
    // row is out of sight.
    EXPECT_EQ(big->RecNo(), 10000);
    bds.SetDataSet(nullptr);
}

TEST_F(Grid, TheCurrentRowFollowsTheQueryAndTheQueryFollowsTheGrid)
{
    EXPECT_EQ(grid->CurrentRow(), 0);
    q->Next();
    q->Next();
    EXPECT_EQ(grid->CurrentRow(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    // The vertical header marks the row the query is on with a triangle and leaves the other rows
    // blank.
    EXPECT_EQ(grid->Model().headerData(2, Qt::Vertical).toString(), QString(QChar(0x25B6)));
    EXPECT_EQ(grid->Model().headerData(0, Qt::Vertical).toString(), "");

    click(4, "CODE");
    // Grid row 4 is record 5; the Up key then takes the query back to record 4.
    EXPECT_EQ(q->RecNo(), 5);
    EXPECT_EQ(q->FieldByName("NAME").AsString(), "zeď");
    QTest::keyClick(grid.get(), Qt::Key_Up);
    EXPECT_EQ(q->RecNo(), 4);
}

TEST_F(Grid, CellsAreEditedThroughTheBufferAndLeavingTheRowPostsIt)
{
    EXPECT_TRUE(grid->Model().flags(at(0, "NAME")) & Qt::ItemIsEditable);
    ASSERT_TRUE(grid->Model().setData(at(0, "NAME"), "kafe"));
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    // While the row is being edited, its mark changes from the triangle to "I".
    EXPECT_EQ(grid->Model().headerData(0, Qt::Vertical).toString(), "I");
    EXPECT_EQ(value("SELECT name FROM stdowner.ui_g WHERE id = 1"), "čaj");
    // Going to another row posts the edited one first. The move to record 4 follows only because
    // the post succeeds.
    click(3, "NAME");
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(q->RecNo(), 4);
    EXPECT_EQ(value("SELECT name FROM stdowner.ui_g WHERE id = 1"), "kafe");
    EXPECT_EQ(text(0, "NAME"), "kafe");

    grid->SetReadOnly(true);
    EXPECT_FALSE(grid->Model().flags(at(0, "NAME")) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid->Model().setData(at(3, "NAME"), "x"));
    EXPECT_FALSE(ds.Editing());
}

TEST_F(Grid, APostMadeOnTheQueryItselfReachesTheGrid)
{
    q->SetRecNo(2);
    // Makes the grid show the old text before the change, so the check after the post proves that
    // it was replaced.
    grid->grab();
    EXPECT_EQ(text(1, "NAME"), "cesta");
    q->Edit();
    q->FieldByName("NAME").SetAsString("silnice");
    q->Post();
    // Nothing was called on the data source, so the grid may learn of the post only when the event
    // queue runs.
    QCoreApplication::processEvents();
    EXPECT_EQ(text(1, "NAME"), "silnice");
    q->Next();
    EXPECT_EQ(text(1, "NAME"), "silnice");
    EXPECT_EQ(grid->CurrentRow(), 2);
}

TEST_F(Grid, ARefusedPostKeepsTheGridOnTheEditedRowWithTheMessage)
{
    ASSERT_TRUE(grid->Model().setData(at(1, "QTY"), "-1"));  // moves there and edits
    EXPECT_EQ(q->RecNo(), 2);
    // The click would leave the edited row, but the CHECK constraint refuses the -1. The query,
    // the grid's current row and the view's own current index must all stay on row 1, or the user
    // would be typing into another row.
    click(4, "QTY");
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    EXPECT_EQ(q->RecNo(), 2);
    EXPECT_EQ(grid->CurrentRow(), 1);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(text(1, "QTY"), "-1");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("ui_g_qty_check")) << reports[0].toStdString();

    ASSERT_TRUE(grid->Model().setData(at(1, "QTY"), "20"));
    // With a value the constraint accepts, the same click now posts and moves on to record 5.
    click(4, "QTY");
    EXPECT_EQ(q->RecNo(), 5);
    EXPECT_EQ(value("SELECT qty FROM stdowner.ui_g WHERE id = 2"), "20");
}

TEST_F(Grid, NewRowsShowWhereTheyAreInsertedAndEscapeCancelsThem)
{
    q->SetRecNo(3);
    grid->grab();  // the rows on the screen are read before the edit starts
    ds.Insert();
    // The new row takes the place of record 3, at grid row 2, and pushes "hora" down to row 3.
    // These shifts exist only until the insert is posted or cancelled.
    EXPECT_EQ(grid->Model().rowCount(), 6);
    EXPECT_EQ(grid->CurrentRow(), 2);
    EXPECT_EQ(grid->Model().headerData(2, Qt::Vertical).toString(), "*");
    EXPECT_EQ(text(3, "NAME"), "hora");
    QTest::keyClick(grid.get(), Qt::Key_Escape);
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(grid->Model().rowCount(), 5);
    EXPECT_EQ(text(2, "NAME"), "hora");
    EXPECT_EQ(grid->CurrentRow(), 2);

    // an unmodified new row is dropped when the user goes to another row: the one clicked
    ds.Insert();
    EXPECT_EQ(text(4, "NAME"), "chata");
    // The click lands on row 4, which is "chata" only while the new row is there. Dropping that
    // row moves "chata" up to row 3, and the query must end on the record clicked, not on whatever
    // then stands at row 4.
    click(4, "NAME");
    EXPECT_EQ(grid->Model().rowCount(), 5);
    EXPECT_EQ(q->FieldByName("NAME").AsString(), "chata");
    EXPECT_EQ(grid->CurrentRow(), 3);
}

TEST_F(Grid, TheCallbackColoursCellsByAnyFieldOfTheirRow)
{
    const QColor red(232, 65, 47);
    // The callback can read any field of the cell's row, so the colour of CODE may depend on BAD.
    // Rows 1 and 3 hold 'A' there, and row 0 is the current one.
    grid->OnDrawColumnCell = [&](const TGridCell& cell, TCellStyle& style) {
        if (cell.ColumnDef->FieldName == "CODE" && cell.FieldValue("BAD").toString() == "A")
            style.Background = red;
        if (cell.Current)
            style.Bold = true;
    };
    EXPECT_EQ(grid->StyleOf(at(1, "CODE"), false).Background, red);
    EXPECT_FALSE(grid->StyleOf(at(2, "CODE"), false).Background.isValid());
    EXPECT_FALSE(grid->StyleOf(at(1, "NAME"), false).Background.isValid());
    EXPECT_TRUE(grid->StyleOf(at(0, "NAME"), false).Bold);
    EXPECT_FALSE(grid->StyleOf(at(1, "NAME"), false).Bold);

    // and the painted cell has it
    const QImage shot = grid->viewport()->grab().toImage();
    const QRect cell = grid->visualRect(at(3, "CODE"));
    // The pixel is taken close to the left edge, where background rather than text is expected.
    // The grab and visualRect share the viewport's coordinates.
    EXPECT_EQ(QColor(shot.pixel(cell.left() + 2, cell.center().y())), red);
    const QRect plain = grid->visualRect(at(2, "CODE"));
    EXPECT_NE(QColor(shot.pixel(plain.left() + 2, plain.center().y())), red);
}

TEST_F(Grid, ATitleClickSortsOnlyWhenAskedAndTheQueryKeepsItsOrder)
{
    QList<int> titles;
    grid->OnTitleClick = [&](int column) { titles << column; };
    clickTitle("NAME");
    // The handler hears the click even when sorting is off. ID is column 0, so NAME is 1.
    EXPECT_EQ(titles, QList<int>{1});
    EXPECT_EQ(grid->SortColumn(), -1);
    EXPECT_EQ(text(0, "NAME"), "čaj");

    grid->SetOptions(TDBGrid::DefaultOptions | GridOption::EnableSort);
    q->SetRecNo(3);  // hora
    clickTitle("NAME");
    EXPECT_EQ(grid->SortColumn(), 1);
    QStringList shown;
    for (int r = 0; r < 5; ++r)
        shown << text(r, "NAME");
    // Czech order puts "č" after "c" and "ch" after "h", so "chata" follows "hora"; an order by
    // code points would put it before "čaj".
    EXPECT_EQ(shown, (QStringList{"cesta", "čaj", "hora", "chata", "zeď"}));
    EXPECT_EQ(grid->CurrentRow(), 2);  // still on "hora"
    // Only the display is sorted: "hora" is at grid row 2 and is still record 3 of the query.
    EXPECT_EQ(q->RecNo(), 3);

    clickTitle("NAME");  // the other way
    EXPECT_EQ(text(0, "NAME"), "zeď");
    click(0, "CODE");
    EXPECT_EQ(q->FieldByName("NAME").AsString(), "zeď");
    q->First();
    EXPECT_EQ(q->FieldByName("NAME").AsString(), "čaj");
    // First goes to the query's first record, "čaj", and not to the top of the grid. In descending
    // order the rows are zeď, chata, hora, čaj, cesta, which puts it at row 3.
    EXPECT_EQ(grid->CurrentRow(), 3);
}

TEST_F(Grid, BookmarksSelectionAndTheCurrentRowSurviveARefresh)
{
    grid->SetOptions(TDBGrid::DefaultOptions | GridOption::MultiSelect);
    q->SetRecNo(3);
    const TRowBookmark hora = ds.GetBookmark();
    // BookmarkAt takes a row counted from 0, so 4 is "zeď", the row deleted below.
    const TRowBookmark zed = ds.BookmarkAt(4);
    grid->SelectRow(1, true);  // cesta
    grid->SelectRow(3, true);  // chata
    q->SetRecNo(4);            // chata is current
    EXPECT_EQ(grid->SelectedCount(), 2);

    // other rows come and go in the database meanwhile
    admin("INSERT INTO stdowner.ui_g VALUES (0, 'alfa', 'K0', NULL, 0)");
    admin("DELETE FROM stdowner.ui_g WHERE id = 5");
    ds.Refresh();
    // One row was added and one removed, so the count stays 5 while the contents shift: alfa, čaj,
    // cesta, hora, chata.
    EXPECT_EQ(grid->Model().rowCount(), 5);
    EXPECT_EQ(q->FieldByName("NAME").AsString(), "chata");
    EXPECT_EQ(grid->CurrentRow(), 4);
    QStringList selected;
    for (int r = 0; r < 5; ++r)
        if (grid->RowSelected(r))
            selected << text(r, "NAME");
    // The selection belongs to the rows and not to their positions: rows 1 and 3 were selected,
    // and the same names are now found at rows 2 and 4.
    EXPECT_EQ(selected, (QStringList{"cesta", "chata"}));
    EXPECT_EQ(grid->SelectedRows().size(), 2u);

    EXPECT_TRUE(hora.IsValid());
    EXPECT_EQ(ds.RowOfBookmark(hora), 3);
    ASSERT_TRUE(ds.GotoBookmark(hora));
    EXPECT_EQ(q->FieldByName("NAME").AsString(), "hora");
    EXPECT_EQ(grid->CurrentRow(), 3);
    EXPECT_FALSE(zed.IsValid());  // its row is gone
    EXPECT_FALSE(ds.GotoBookmark(zed));

    // the same row gives the same bookmark
    EXPECT_EQ(ds.GetBookmark(), hora);
    EXPECT_FALSE(ds.BookmarkAt(0) == hora);
}

TEST_F(Grid, ARefreshKeepsTheColumnsAsTheUserLeftThemAndAReopeningLaysThemOutAgain)
{
    grid->SetColumnWidth(1, 150);
    // NAME goes from display position 1 to 3, which Column and ColumnWidth follow, as they count
    // by position.
    grid->horizontalHeader()->moveSection(1, 3);  // as the user drags it
    EXPECT_EQ(grid->Column(3).FieldName, "NAME");
    ds.Refresh();
    EXPECT_EQ(grid->Column(3).FieldName, "NAME");
    EXPECT_EQ(grid->ColumnWidth(3), 150);
    q->Close();
    // Closing drops the columns taken from the fields, and with them the user's width and order;
    // the next open starts from the fields again.
    EXPECT_EQ(grid->ColumnCount(), 0);
    q->Open();
    EXPECT_EQ(grid->Column(1).FieldName, "NAME");
    EXPECT_NE(grid->ColumnWidth(1), 150);
}

// What a grid with per-user layouts overrides.
class HookedGrid : public TDBGrid {
public:
    // Each entry holds the position a column was moved from and the one it was moved to.
    QList<QPair<int, int>> moves;
    int widthChanges = 0;
    int corner = 0;
    int updates = 0;

protected:
    void ColumnMoved(int from, int to) override { moves << qMakePair(from, to); }
    void ColWidthsChanged() override { ++widthChanges; }
    void TopLeftDblClick() override { ++corner; }
    void UpdateScrollBar() override { ++updates; }
};

TEST_F(Grid, SubclassesHearTheUsersMovesResizesAndTheCornerButNotTheProgramsLayout)
{
    grid.reset();
    HookedGrid g;
    g.SetDataSource(&ds);
    g.show();
    EXPECT_GE(g.updates, 1);

    // Moves ID from position 0 to 2, giving NAME, CODE, ID, BAD, QTY. Calls like this one lay the
    // grid out for the program and must not reach the hooks, or a layout being loaded would be
    // taken for the user's own changes.
    g.MoveColumn(0, 2);
    g.SetColumnWidth(0, 80);
    g.SetColumnVisible(1, false);
    EXPECT_TRUE(g.moves.isEmpty());
    EXPECT_EQ(g.widthChanges, 0);
    EXPECT_EQ(g.ColumnWidth(1), 0);
    EXPECT_EQ(g.Column(2).FieldName, "ID");
    g.SetColumnWidth(2, 0);  // width 0 hides
    EXPECT_FALSE(g.ColumnVisible(2));

    // Moving the header section directly stands for a drag. It takes BAD from position 3 to 0, and
    // exactly one move is recorded.
    g.horizontalHeader()->moveSection(3, 0);  // the user's drag
    EXPECT_EQ(g.moves, (QList<QPair<int, int>>{{3, 0}}));
    // resizeSection wants a logical index, so the display position has to be turned into the
    // model's column after the moves above.
    g.horizontalHeader()->resizeSection(g.ModelColumn(0), 99);  // the user's resize
    EXPECT_EQ(g.widthChanges, 1);
    EXPECT_EQ(g.ColumnWidth(0), 99);

    const int before = g.updates;
    q->Next();
    EXPECT_GT(g.updates, before);

    QAbstractButton* cornerButton = nullptr;
    // The corner button has no accessor, but it is a direct child of the table view, so it is
    // found by its type.
    for (QAbstractButton* b : g.findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        cornerButton = b;
    ASSERT_NE(cornerButton, nullptr);
    QTest::mouseDClick(cornerButton, Qt::LeftButton);
    EXPECT_EQ(g.corner, 1);
    // A double click on a cell must not count as one on the corner.
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {},
                       g.visualRect(g.Model().index(0, 1)).center());
    EXPECT_EQ(g.corner, 1);
}

TEST_F(Grid, AColumnOfAFieldTheQueryLacksIsReportedOnceAndStaysEmpty)
{
    TGridColumn missing, name;
    missing.FieldName = "NOPE";
    missing.Title = "Chybí";
    name.FieldName = "NAME";
    // Columns given by the program replace those from the fields. The one without a field keeps
    // its title and shows empty cells, and its neighbour still works.
    grid->SetColumns({missing, name});
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], "dbgTest: Field 'NOPE' not found");
    EXPECT_EQ(grid->ColumnTitle(0), "Chybí");
    EXPECT_EQ(grid->Model().index(0, 0).data().toString(), "");
    EXPECT_EQ(grid->Model().index(0, 1).data().toString(), "čaj");
    // A refresh and a reopening match the columns to the fields again, which must not bring a
    // second report.
    ds.Refresh();
    q->Close();
    q->Open();
    EXPECT_EQ(reports.size(), 1);
}

}  // namespace
