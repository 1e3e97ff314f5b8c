// The base form and the string grid on real widgets: the creation steps, the zoom that a form made
// before the sign-in takes when it is first shown, the zoom on the menu bar, a minimise spreading
// to the whole application, the string grid's moves and the widths it keeps, and a form sized to
// its grid.

#include "foundation/forms/_GridProc.h"
#include "foundation/forms/_RoleData.h"
#include "foundation/forms/_class.h"
#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/util/_PROC_ui.h"

#include "platform/ui/DBGrid.h"

#include "tests/support/LumoTestEnv.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/foundation/SessionScope.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// Keeps the role data in a map the tests can fill and inspect directly. The user's id is ignored,
// so rows of different users would share a key.
class MemoryStore : public TRoleDataStore {
public:
    QMap<QString, QString> rows;  // by key, for user 1001
    bool HasRow(const QString& key, qint64) override { return rows.contains(key); }
    QString Read(const QString& key, qint64) override { return rows.value(key); }
    void Write(const QString& key, qint64, const std::optional<QString>& value) override
    {
        // A missing value is kept as an empty text, so the row exists afterwards and HasRow finds
        // it.
        rows[key] = value.value_or(QString());
    }
    bool Delete(const QString& key, qint64) override { return rows.remove(key) > 0; }
};

// A form of the program with a menu bar and a string grid.
class TFTest : public TQuorelForm {
public:
    // Passing false leaves out the FormCreated call, to try a form that does not announce its own
    // creation.
    explicit TFTest(bool created = true) : TQuorelForm(nullptr, Qt::Window)
    {
        setObjectName(u"FTest"_s);
        auto* all = new QVBoxLayout(this);
        menu = new QMenuBar(this);
        menu->addMenu(u"&Soubor"_s);
        all->setMenuBar(menu);
        grid = new ::TStringGrid(2, 3, this);
        // The name matters: in upper case it becomes part of the key under which the widths are
        // stored.
        grid->setObjectName(u"sgPrehled"_s);
        all->addWidget(grid);
        // Comes before FormCreated, which may zoom the form and needs the unzoomed size to start
        // from.
        resize(400, 300);
        if (created)
            FormCreated();
    }
    QMenuBar* menu = nullptr;
    ::TStringGrid* grid = nullptr;
};

class BaseForm : public ::testing::Test {
protected:
    // Widgets need an application object that exists before them, so one is made for the whole
    // suite and released after its last test.
    static void SetUpTestSuite() { app = test::makeApp<QApplication>("baseform_gui_test"); }
    static void TearDownTestSuite() { app.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        LogFileName = tmp.filePath(u"lumo.log"_s);
        AppKind = u'K';
        CurrentFaculty = u"55110"_s;
        // Each test begins with nobody signed in and sets the user itself when it needs one.
        UserOident.clear();
        LoginUser = u"novak"_s;
        DbLogin = u"NOVAK"_s;
        EnsureFormServices();
        auto s = std::make_unique<MemoryStore>();
        // The plain pointer is taken before ownership moves to the role data, so that the tests
        // can still look into the store.
        store = s.get();
        SetRoleDataStore(std::move(s));
        // The real function is saved first and put back in TearDown. The fixed name PC1 makes the
        // stored keys the same on every machine.
        computer = RoleDataComputerName();
        RoleDataComputerName() = [] { return u"PC1"_s; };
        // Forgets a zoom read earlier, which would otherwise hide the value a test puts into its
        // store.
        ZoomCountCache = kZoomCountUnread;
    }
    void TearDown() override
    {
        SetRoleDataStore(nullptr);
        RoleDataComputerName() = computer;
        ZoomCountCache = kZoomCountUnread;
    }

    static inline std::unique_ptr<QApplication> app;
    test::SessionScope globals;
    QTemporaryDir tmp;
    MemoryStore* store = nullptr;
    std::function<QString()> computer;
};

TEST_F(BaseForm, AFormMadeBeforeTheSignInTakesTheUsersZoomWhenFirstShown)
{
    // The key is built from the faculty and the application kind set in SetUp.
    store->rows[u"OIDENT_55110_ZOOMCOUNTAPP_K"_s] = u"2"_s;
    TFTest early;  // created at start-up, nobody signed in
    EXPECT_TRUE(early.Created());
    EXPECT_EQ(early.MyFormZoomCount, 0);
    EXPECT_EQ(early.size(), QSize(400, 300));

    UserOident = u"1001"_s;
    early.show();
    EXPECT_EQ(early.MyFormZoomCount, 2);
    EXPECT_EQ(early.MyMenuZoomCount, 2);
    // Each zoom step divides by 0.9: 400 becomes 444.4 and then 493.8, rounded to 494. The caption
    // counts ten percent a step and so says 120.
    EXPECT_EQ(early.width(), qRound(400 * 100.0 / 90.0 * 100.0 / 90.0));
    auto* caption = qobject_cast<QLabel*>(early.menu->cornerWidget(Qt::TopRightCorner));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), u"Lupa: 120% "_s);

    // the zoom back to 0 takes the caption away
    ApplyZoom(early, 0);
    EXPECT_EQ(early.menu->cornerWidget(Qt::TopRightCorner), nullptr);
    EXPECT_EQ(early.MyFormZoomCount, 0);

    // The stored zoom is still 2, so taking the first form back to 0 did not change what a new
    // form gets.
    TFTest late;  // made after the sign-in: zoomed at once
    EXPECT_EQ(late.MyFormZoomCount, 2);
}

// Showing a form polishes it, and that makes up for the missing call, including the user's zoom,
// here a negative one.
TEST_F(BaseForm, AFormThatDoesNotSayItIsCreatedIsCreatedWhenFirstPolished)
{
    UserOident = u"1001"_s;
    store->rows[u"OIDENT_55110_ZOOMCOUNTAPP_K"_s] = u"-1"_s;
    TFTest form(false);
    EXPECT_FALSE(form.Created());
    form.show();
    EXPECT_TRUE(form.Created());
    EXPECT_EQ(form.MyFormZoomCount, -1);
    // Showing is not yet activating, so the flag is still set here and falls once the window
    // becomes active.
    EXPECT_TRUE(form.FirstActivate);
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    QTRY_VERIFY(!form.FirstActivate);
}

TEST_F(BaseForm, AMinimiseOfOneFormMinimisesTheWholeApplication)
{
    TFTest a;
    TFTest b;
    // A plain widget, not a form of the program, shows that the minimise reaches every kind of
    // top-level window used here.
    QWidget plain;
    a.show();
    b.show();
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    b.showMinimized();
    // Window states change through events, so the check is repeated until it holds or time runs
    // out.
    QTRY_VERIFY(a.isMinimized());
    EXPECT_TRUE(plain.isMinimized());
    EXPECT_TRUE(b.isMinimized());
}

TEST_F(BaseForm, TheStringGridKeepsItsColumnWidthsWhenTheFormCloses)
{
    TFTest form;
    form.grid->setColumnWidth(0, 30);
    form.grid->setColumnWidth(1, 45);
    form.grid->setColumnWidth(2, 60);
    form.show();
    form.close();
    EXPECT_TRUE(store->rows.isEmpty()) << "nobody signed in";

    UserOident = u"1001"_s;
    form.show();
    form.close();
    // The key joins computer, faculty, grid name and application kind. No zoom is stored for this
    // user, so the widths are those set above.
    EXPECT_EQ(store->rows.value(u"PC1_OIDENT_55110_SGPREHLED_K"_s), u"30;45;60"_s);

    store->rows.clear();
    // With this flag set, closing writes nothing; once it is cleared, the same form stores its one
    // row again.
    form.grid->ZrusilRoleDataDB = true;
    form.show();
    form.accept();  // a form closed by its result stores as the close button does
    EXPECT_TRUE(store->rows.isEmpty());
    form.grid->ZrusilRoleDataDB = false;
    form.show();
    form.accept();
    EXPECT_EQ(store->rows.size(), 1);
}

TEST_F(BaseForm, TheStringGridMovesCellsTitlesAndWidths)
{
    ::TStringGrid g(2, 3);
    for (int c = 0; c < 3; ++c) {
        g.setHorizontalHeaderItem(c, new QTableWidgetItem(u"T%1"_s.arg(c)));
        g.setColumnWidth(c, 40 + 10 * c);
        // Each cell's text is its original row and column, so after a move it tells where it came
        // from.
        for (int r = 0; r < 2; ++r)
            g.setItem(r, c, new QTableWidgetItem(u"%1%2"_s.arg(r).arg(c)));
    }
    // The column is taken out and put in at the new place, and the others close up: widths 40, 50,
    // 60 become 50, 60, 40. Titles and cells have to travel with them.
    g.MoveColumn(0, 2);
    EXPECT_EQ(g.item(0, 2)->text(), u"00"_s);
    EXPECT_EQ(g.item(1, 0)->text(), u"11"_s);
    EXPECT_EQ(g.horizontalHeaderItem(2)->text(), u"T0"_s);
    EXPECT_EQ(g.ColumnWidthsText(), u"50;60;40"_s);
    g.MoveRow(1, 0);
    EXPECT_EQ(g.item(0, 2)->text(), u"10"_s);
    EXPECT_EQ(g.item(1, 2)->text(), u"00"_s);
    // A target outside the grid leaves everything as it was.
    g.MoveColumn(0, 7);  // no such place
    EXPECT_EQ(g.ColumnWidthsText(), u"50;60;40"_s);
    g.resize(200, 100);
    g.show();
    EXPECT_EQ(g.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(BaseForm, AFormFitsItsGrid)
{
    QWidget form;
    auto* grid = new ui::TDBGrid(&form);
    grid->SetColumns({{u"A"_s, u"A"_s, 100}, {u"B"_s, u"B"_s, 150}});
    form.resize(100, 200);
    form.move(0, 0);
    // The last argument is the least width: 100 + 150 + 75 = 325 exceeds 300, while 500 below is
    // more than the columns need.
    FitFormToGrid(form, *grid, 300);
    EXPECT_EQ(form.width(), 325) << "75 + the columns";
    FitFormToGrid(form, *grid, 500);
    EXPECT_EQ(form.width(), 500);
    const int screen = form.screen()->geometry().width();
    grid->SetColumns({{u"A"_s, u"A"_s, screen * 2}});
    form.move(screen / 2, 0);
    FitFormToGrid(form, *grid, 100);
    // Columns wider than the screen are held to nine tenths of it, rounded up: 1366 gives 1230.
    EXPECT_EQ(form.width(), (screen * 9 + 9) / 10);
    // From the middle of the screen a form this wide would run over the right edge, so its
    // position has to change too.
    EXPECT_LT(form.x() + form.width(), screen + 1) << "centred again";
}

}  // namespace
