// The per-user column layouts without a display: the keys with an injected workstation name, the
// layout document written and read back (and a damaged or foreign one ignored), and the grids'
// layout states as the data opens and closes, the user moves columns, clicks titles and deletes the
// stored layout, all over a fake grid and a fake store.

#include "foundation/forms/_GridLayout.h"
#include "foundation/forms/_GridProc.h"
#include "foundation/forms/_PickerSettings.h"
#include "foundation/forms/_RoleData.h"
#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/util/_PROC_text.h"
#include "foundation/util/_StrUtil.h"

#include "tests/support/LumoTestEnv.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/foundation/SessionScope.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// A column is known by its field name. When that is empty the title stands in for it, and a width
// of 0 is how the tests express a hidden column.
struct FakeColumn {
    QString field;
    QString title;
    int width = 64;
};

// The flags and the column list are public plain members, so a test can change what the layout
// code will see between two calls, for example hide the grid or rename it, without any widget.
class FakeGrid : public TLayoutGrid {
public:
    QString name = u"gSeznam"_s;
    QString form = u"FSeznam"_s;
    bool window = true;
    bool showing = true;
    bool browsing = true;
    std::vector<FakeColumn> columns;

    QString LayoutGridName() const override { return name; }
    QString LayoutFormName() const override { return form; }
    bool LayoutHasWindow() const override { return window; }
    bool LayoutShowing() const override { return showing; }
    bool LayoutDataBrowsing() const override { return browsing; }
    int LayoutColumnCount() const override { return static_cast<int>(columns.size()); }
    QString LayoutColumnField(int c) const override { return columns.at(c).field; }
    QString LayoutColumnTitle(int c) const override { return columns.at(c).title; }
    int LayoutColumnWidth(int c) const override { return columns.at(c).width; }
    void LayoutSetColumnWidth(int c, int w) override { columns.at(c).width = w; }
    // The target index counts the columns after the moved one is taken out. Moving 0 to 2 in A, B,
    // C therefore leaves B, C and inserts A at the end, giving B, C, A.
    void LayoutMoveColumn(int from, int to) override
    {
        // The column is copied before the erase, since a reference into the vector would no longer
        // name it afterwards.
        const FakeColumn moved = columns.at(from);
        columns.erase(columns.begin() + from);
        columns.insert(columns.begin() + to, moved);
    }
    // Hiding loses the former width, so a hidden column and one set to width 0 look the same in
    // shown().
    void LayoutHideColumn(int c) override { columns.at(c).width = 0; }

    // The columns as "NAME:width" in their order.
    QStringList shown() const
    {
        // A column without a field is written with a hash and its title, the same name the layout
        // document uses, so the third design column reads #Stav:40.
        QStringList out;
        for (const FakeColumn& c : columns)
            out << (c.field.isEmpty() ? u'#' + c.title : c.field) + u':' + QString::number(c.width);
        return out;
    }
};

FakeGrid threeColumns()
{
    FakeGrid g;
    // The third column has no field on purpose: it makes the tests cover columns that are
    // recognised by title alone.
    g.columns = {{u"OIDENT"_s, u"Osoba"_s, 60}, {u"NAZEV"_s, u"Název"_s, 200}, {{}, u"Stav"_s, 40}};
    return g;
}

// The rows of the role-data store in memory, with every call it had.
class FakeStore : public TRoleDataStore {
public:
    // Rows are keyed by the settings key together with the user's number, so two users can hold
    // rows under one key.
    QMap<QPair<QString, qint64>, QString> rows;
    // HasRow leaves no trace here. An empty list therefore means no read, write or delete, but a
    // key may still have been looked up.
    QStringList calls;

    bool HasRow(const QString& key, qint64 id) override { return rows.contains({key, id}); }
    // A read of an absent row is logged too and gives a null string, as does a row stored without
    // a value.
    QString Read(const QString& key, qint64 id) override
    {
        calls << u"read "_s + key;
        return rows.value({key, id});
    }
    // A missing value is kept as a null string in an existing row, so HasRow still answers yes for
    // it.
    void Write(const QString& key, qint64 id, const std::optional<QString>& value) override
    {
        calls << u"write "_s + key;
        rows[{key, id}] = value.value_or(QString());
    }
    // The call is logged whether or not a row was there, so counting the deletes shows how often
    // the store was asked and not how many rows went.
    bool Delete(const QString& key, qint64 id) override
    {
        calls << u"delete "_s + key;
        return rows.remove({key, id}) > 0;
    }
    int writes() const { return static_cast<int>(calls.filter(u"write "_s).size()); }
};

// The fixture puts a known user, faculty and workstation in place together with an in-memory
// store, so that each test can name the exact key its row must have.
class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        LogFileName = tmp.filePath(u"lumo.log"_s);
        // These globals feed the keys and the permission to write. K ends each key and 55110 is
        // its faculty part. DbLogin is LoginUser in capitals, so by default the user counts as
        // working under his own account.
        AppKind = u'K';
        CurrentFaculty = u"55110"_s;
        UserOident = u"1001"_s;
        LoginUser = u"lumo_demo"_s;
        DbLogin = u"LUMO_DEMO"_s;
        auto s = std::make_unique<FakeStore>();
        // The plain pointer is taken before the store is handed over, because the unique_ptr is
        // empty after the move. Tests use it to plant and inspect rows.
        store = s.get();
        SetRoleDataStore(std::move(s));
        // The real name function is saved before it is replaced and put back in TearDown, since it
        // is a process-wide hook that would otherwise leak into later tests.
        computer = RoleDataComputerName();
        RoleDataComputerName() = [] { return u"pc-studijni"_s; };
    }
    void TearDown() override
    {
        SetRoleDataStore(nullptr);
        RoleDataComputerName() = computer;
    }
    QStringList log() const { return test::logTexts(LogFileName); }
    // The key of the fake grid's rows: the shared one and the workstation's own.
    static QString sharedKey() { return u"OIDENT_55110_FSEZNAM_GSEZNAM_K"_s; }
    // The workstation name is put in capitals like the rest of the key, so pc-studijni becomes
    // PC-STUDIJNI.
    static QString ownKey() { return u"PC-STUDIJNI_OIDENT_55110_FSEZNAM_GSEZNAM_K"_s; }

    test::SessionScope globals;
    QTemporaryDir tmp;
    FakeStore* store = nullptr;
    std::function<QString()> computer;
};

// --- keys ----------------------------------------------------------------------------------------

TEST_F(LayoutTest, KeysNameFacultyFormGridAndIdentityWithTheWorkstationInFront)
{
    EXPECT_EQ(GridRoleDataBaseKey(u"55110"_s, u"FNum"_s, u"dbGrid"_s, u'K'),
              u"OIDENT_55110_FNUM_DBGRID_K"_s);
    EXPECT_EQ(GridRoleDataBaseKey(u"55110"_s, {}, u"dbGrid"_s, u'K'), QString())
        << "a grid without an owner has no key";
    // An empty faculty still keeps its place, which shows as the two underscores in a row. The
    // parts after it do not move up.
    EXPECT_EQ(NamedRoleDataBaseKey({}, u"ZoomCountApp"_s, u'K'), u"OIDENT__ZOOMCOUNTAPP_K"_s);
    EXPECT_EQ(ComputerPrefixedKey(u"pc1"_s, u"K1"_s), u"PC1_K1"_s);
    // An empty base key stays empty instead of turning into a bare workstation prefix, so a grid
    // without a key gets none by this route either.
    EXPECT_EQ(ComputerPrefixedKey(u"pc1"_s, {}), QString());

    QStringList asked;
    // Builds a lookup that notes each key it is asked for and gives a fixed answer. The answer is
    // captured by value because the parameter is gone when the lookup runs.
    const auto has = [&](bool answer) {
        return [&asked, answer](const QString& k) {
            asked << k;
            return answer;
        };
    };
    EXPECT_EQ(ResolveRoleDataKey(u"K1"_s, u"pc1"_s, true, has(false)), u"PC1_K1"_s);
    EXPECT_TRUE(asked.isEmpty()) << "writing always takes the workstation's own row";
    EXPECT_EQ(ResolveRoleDataKey(u"K1"_s, u"pc1"_s, false, has(true)), u"PC1_K1"_s);
    EXPECT_EQ(ResolveRoleDataKey(u"K1"_s, u"pc1"_s, false, has(false)), u"K1"_s);
    // Two reads made two lookups, both for the prefixed key. The shared key is the fallback and is
    // returned without asking whether it has a row.
    EXPECT_EQ(asked, (QStringList{u"PC1_K1"_s, u"PC1_K1"_s}));
}

TEST_F(LayoutTest, ReadingTakesTheWorkstationsRowOnlyWhenThisUserHasOne)
{
    // The last argument tells writing from reading. Writing gives the workstation's key although
    // the store is still empty.
    EXPECT_EQ(VratTypRoleData(u"FSeznam"_s, u"gSeznam"_s, 1001, true), ownKey());
    EXPECT_EQ(VratTypRoleData(u"FSeznam"_s, u"gSeznam"_s, 1001, false), sharedKey());
    store->rows[{ownKey(), 2002}] = u"<x/>"_s;  // another user's row on this workstation
    EXPECT_EQ(VratTypRoleData(u"FSeznam"_s, u"gSeznam"_s, 1001, false), sharedKey());
    store->rows[{ownKey(), 1001}] = u"<x/>"_s;
    EXPECT_EQ(VratTypRoleData(u"FSeznam"_s, u"gSeznam"_s, 1001, false), ownKey());
    // The row stored for pc-studijni is still there, but the key is built from the current name,
    // so it is no longer found.
    RoleDataComputerName() = [] { return u"pc-jiny"_s; };
    EXPECT_EQ(VratTypRoleData(u"FSeznam"_s, u"gSeznam"_s, 1001, false), sharedKey())
        << "another workstation reads the shared row";
    EXPECT_EQ(RoleDataKey(u"ZoomCountApp"_s, 1001, true), u"PC-JINY_OIDENT_55110_ZOOMCOUNTAPP_K"_s);
}

TEST_F(LayoutTest, OnlyTheUsersOwnAccountWrites)
{
    // With this entry the login novak/fakulta stands for the account F_NOVAK. The domain jinde has
    // no entry, so novak/jinde is compared as it is, apart from the case of its letters.
    LoginDomainTable().insert(u"FAKULTA"_s, u"F_"_s);
    struct Case {
        const char16_t* dbLogin;
        const char16_t* login;
        bool own;
    } cases[] = {
        {u"LUMO_DEMO", u"lumo_demo", true},
        {u"F_NOVAK", u"novak/fakulta", true},  // a login mapped with its domain
        {u"NOVAK/JINDE", u"novak/jinde", true},
        {u"SPRAVCE", u"novak", false},  // an owner account acting for the user
        {u"NOVAK", u"novak/fakulta", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OwnAccount(QString::fromUtf16(c.dbLogin), QString::fromUtf16(c.login)), c.own)
            << QString::fromUtf16(c.dbLogin).toStdString();
    // The table is emptied again so that the mapping does not reach other tests. The checks above
    // do not leave the function on failure, so this line is reached.
    LoginDomainTable().clear();

    // The database account now differs from the login lumo_demo, so the same call that succeeds
    // three lines further on must write nothing.
    DbLogin = u"SPRAVCE"_s;
    UlozRoleData(u"1"_s, u"K1"_s, 2);
    EXPECT_EQ(store->writes(), 0);
    DbLogin = u"LUMO_DEMO"_s;
    // Mode 2 stores the text itself. The row goes under the number in UserOident, which is why the
    // key alone is passed.
    UlozRoleData(u"1"_s, u"K1"_s, 2);
    UlozRoleData(u"2"_s, u"K2"_s, 0);
    EXPECT_EQ(store->rows.value({u"K1"_s, 1001}), u"1"_s);
    EXPECT_EQ(store->rows.value({u"K2"_s, 1001}), QString()) << "another mode stores NULL";
    UserOident = u"0"_s;
    UlozRoleData(u"1"_s, u"K3"_s, 2);
    EXPECT_FALSE(store->rows.contains({u"K3"_s, 0})) << "no user, no row";
}

// --- the document --------------------------------------------------------------------------------

TEST_F(LayoutTest, TheDocumentOfTheColumnsReadsBackIntoTheSameLayout)
{
    // The steps give #Stav 40, OIDENT 60, NAZEV 200 after the move, then OIDENT 75 at index 1,
    // then NAZEV 0 at index 2. This is the layout the reading below has to reproduce.
    FakeGrid user = threeColumns();
    user.LayoutMoveColumn(2, 0);
    user.LayoutSetColumnWidth(1, 75);
    user.LayoutHideColumn(2);
    const QString xml = GridLayoutXml(user, LayoutGridKind::DBGrid, {}, 0);
    // No sort text and index 0 were passed, and the document then carries an empty sort and index
    // -1. Reading it back gives -1 as well.
    EXPECT_TRUE(xml.contains(
        uR"(<DBgridCols kde="parovani_poplatku" co="poplatky" nastaveno_trideni="" nastaveno_trideni_idx="-1">)"_s))
        << xml.toStdString();
    EXPECT_TRUE(
        xml.contains(uR"(<sloupec nazev="#Stav"><poradi>0</poradi><sirka>40</sirka></sloupec>)"_s))
        << xml.toStdString();

    FakeGrid fresh = threeColumns();
    const TLayoutReading r = ReadGridLayoutXml(fresh, LayoutGridKind::DBGrid, xml, u"K"_s, 0);
    EXPECT_TRUE(r.applied);
    EXPECT_EQ(r.sortIndex, -1);
    EXPECT_EQ(fresh.shown(), user.shown());
    EXPECT_EQ(fresh.shown(), (QStringList{u"#Stav:40"_s, u"OIDENT:75"_s, u"NAZEV:0"_s}));
    // Writing the restored grid must give the very same text, so a layout that is read and stored
    // again without a change does not drift.
    EXPECT_EQ(GridLayoutXml(fresh, LayoutGridKind::DBGrid, {}, 0), xml);
    EXPECT_TRUE(r.logLine.isEmpty());

    // The sort travels in the document's root beside the columns: the text and index 3 come back
    // in the result, and the caller decides what to do with them.
    const QString sorted = GridLayoutXml(user, LayoutGridKind::DBGrid, u"NAZEV desc"_s, 3);
    const TLayoutReading s = ReadGridLayoutXml(fresh, LayoutGridKind::DBGrid, sorted, u"K"_s, 1);
    EXPECT_EQ(s.sortText, u"NAZEV desc"_s);
    EXPECT_EQ(s.sortIndex, 3);
}

TEST_F(LayoutTest, ColumnRulesOfTheTwoKindsOfGrids)
{
    // Three different cases in one document: NAZEV is complete, OIDENT has position 7 where three
    // columns allow 0 to 2, and #Stav has a width but no position.
    const QString xml = uR"(<DBgridCols nastaveno_trideni="" nastaveno_trideni_idx="-1">)"
                        uR"(<sloupec nazev="NAZEV"><poradi>0</poradi><sirka>90</sirka></sloupec>)"
                        uR"(<sloupec nazev="OIDENT"><poradi>7</poradi><sirka>33</sirka></sloupec>)"
                        uR"(<sloupec nazev="#Stav"><sirka>25</sirka></sloupec>)"
                        uR"(</DBgridCols>)"_s;
    // NAZEV moves to the front and takes 90. OIDENT keeps its 60 because the stored 33 is dropped
    // with the position, and #Stav stays at 0 although 25 is stored.
    FakeGrid db = threeColumns();
    db.columns[2].width = 0;  // hidden by design
    ReadGridLayoutXml(db, LayoutGridKind::DBGrid, xml, u"K"_s, 0);
    // a position beyond the columns drops position and width; a hidden column stays hidden
    EXPECT_EQ(db.shown(), (QStringList{u"NAZEV:90"_s, u"OIDENT:60"_s, u"#Stav:0"_s}));

    // Same document, same starting columns. The difference is #Stav, which this kind widens from 0
    // to 25, while OIDENT is refused its width here too.
    FakeGrid cr = threeColumns();
    cr.columns[2].width = 0;
    ReadGridLayoutXml(cr, LayoutGridKind::CRDBGrid, xml, u"K"_s, 0);
    EXPECT_EQ(cr.shown(), (QStringList{u"NAZEV:90"_s, u"OIDENT:60"_s, u"#Stav:25"_s}))
        << "the other grid takes every stored width";

    // The two kinds also differ when writing: a width of -5 becomes 0 in one document and stays -5
    // in the other.
    FakeGrid negative = threeColumns();
    negative.columns[0].width = -5;
    EXPECT_TRUE(GridLayoutXml(negative, LayoutGridKind::DBGrid, {}, 0).contains(u"<sirka>0<"_s));
    EXPECT_TRUE(GridLayoutXml(negative, LayoutGridKind::CRDBGrid, {}, 0).contains(u"<sirka>-5<"_s));
}

TEST_F(LayoutTest, AnUnknownElementIsReportedAndTheColumnStillLaidOut)
{
    // The unknown element stands before the width on purpose. Reading has to go on past it, or the
    // 99 and the sort given inside the column would be lost.
    const QString xml = uR"(<DBgridCols><sloupec nazev="NAZEV">
            <poradi>0</poradi><barva>red</barva><sirka>99</sirka><trideni>NAZEV</trideni>
        </sloupec></DBgridCols>)"_s;
    FakeGrid g = threeColumns();
    // Here the message goes to the log file under the key passed in, whereas the tests above
    // looked at the result's logLine.
    const TLayoutReading r = NactiFormatDBgridu(g, LayoutGridKind::DBGrid, xml, u"KLIC"_s, 0);
    EXPECT_EQ(g.shown().first(), u"NAZEV:99"_s);
    EXPECT_EQ(r.sortText, u"NAZEV"_s);
    EXPECT_EQ(log(), (QStringList{u"Neznámý XML prvek \"barva\" v \"KLIC\" nebude zpracován."_s}));
}

TEST_F(LayoutTest, ADamagedOrForeignDocumentIsIgnoredWithOneLogLine)
{
    // The cases are a document cut off in the middle, one with another root element, and one
    // naming a column the grid does not have. In the last, NAZEV is valid and comes first, so the
    // check also proves that no half-applied move remains.
    struct Case {
        const char16_t* xml;
        const char16_t* logTail;
    } cases[] = {
        {u"<DBgridCols><sloupec nazev=\"NAZEV\"><poradi>0</poradi>", u"dokument nelze přečíst"},
        {u"<jiny><sloupec nazev=\"NAZEV\"><poradi>0</poradi></sloupec></jiny>",
         u"nejde o rozvržení sloupců (prvek \"jiny\")."},
        {u"<DBgridCols><sloupec nazev=\"NAZEV\"><poradi>2</poradi></sloupec>"
         u"<sloupec nazev=\"ZRUSENY\"><poradi>0</poradi></sloupec></DBgridCols>",
         u"tabulka už nemá sloupec \"ZRUSENY\"."},
    };
    for (const Case& c : cases) {
        // The log is removed for each case, because the check below expects exactly one line from
        // this document.
        QFile::remove(LogFileName);
        FakeGrid g = threeColumns();
        const QStringList before = g.shown();
        const TLayoutReading r =
            NactiFormatDBgridu(g, LayoutGridKind::DBGrid, QString::fromUtf16(c.xml), u"K1"_s, 0);
        EXPECT_FALSE(r.applied);
        EXPECT_EQ(g.shown(), before) << "the grid keeps its design layout";
        const QStringList lines = log();
        // This has to stop the test on failure, as first() must not be called on an empty list.
        ASSERT_EQ(lines.size(), 1) << QString::fromUtf16(c.xml).toStdString();
        EXPECT_TRUE(
            lines.first().startsWith(u"Uložené rozvržení sloupců \"K1\" nebylo použito: "_s));
        EXPECT_TRUE(lines.first().contains(QString::fromUtf16(c.logTail)))
            << lines.first().toStdString();
    }
}

TEST_F(LayoutTest, AColumnWhoseNumberIsNoNumberIsPassedOver)
{
    // A position of x makes the whole column entry void, so its width 10 is not taken and NAZEV
    // stays at 200. OIDENT is then moved to index 1 with 70, which leaves NAZEV in front.
    const QString xml = u"<DBgridCols><sloupec nazev=\"NAZEV\"><poradi>x</poradi>"
                        u"<sirka>10</sirka></sloupec><sloupec nazev=\"OIDENT\"><poradi>1</poradi>"
                        u"<sirka>70</sirka></sloupec></DBgridCols>"_s;
    FakeGrid g = threeColumns();
    const TLayoutReading r = NactiFormatDBgridu(g, LayoutGridKind::DBGrid, xml, u"K1"_s, 0);
    // A bad number costs one column, and the rest of the document counts as applied, unlike a
    // column that does not exist, which voids it all.
    EXPECT_TRUE(r.applied);
    EXPECT_EQ(g.shown(), (QStringList{u"NAZEV:200"_s, u"OIDENT:70"_s, u"#Stav:40"_s}));
    ASSERT_EQ(log().size(), 1);
    EXPECT_TRUE(log().first().contains(u"\"NAZEV\""_s));
}

// --- the layout states ---------------------------------------------------------------------------

class StateTest : public LayoutTest {
protected:
    // The grid must be declared before the state, since members are built in this order and the
    // state is given the grid.
    FakeGrid grid = threeColumns();
    TGridLayoutState state{grid, LayoutGridKind::DBGrid};
    QStringList questions;
    // The question hook reads this when it is called, so a test can change the answer between two
    // deletions.
    bool answer = true;

    void SetUp() override
    {
        LayoutTest::SetUp();
        // Takes the place of asking the user: the text is recorded and the prepared answer
        // returned, so a test can also prove that no question was asked.
        state.Ask = [this](const QString& q) {
            questions << q;
            return answer;
        };
    }
    // The stored layout: the shared row with the name column first at 120.
    void storeUserLayout()
    {
        // The move gives NAZEV, OIDENT, #Stav, and index 0 is then NAZEV, which gets 120.
        FakeGrid g = threeColumns();
        g.LayoutMoveColumn(1, 0);
        g.LayoutSetColumnWidth(0, 120);
        // The row is put straight into the map and not through Write, so the counts of writes in
        // the tests start at zero.
        store->rows[{sharedKey(), 1001}] = GridLayoutXml(g, LayoutGridKind::DBGrid, {}, 0);
    }
    // The data opens: the grid lays its design columns out and the layout is applied.
    void open()
    {
        // Back to the design columns first. Otherwise the order seen after an opening could be
        // left over from before and not come from the applied layout.
        grid.columns = threeColumns().columns;
        state.QueryOpening();
        // A failure here ends this helper and not the test that called it, which goes on with its
        // next line.
        ASSERT_TRUE(state.OpenData);
        state.OpenData = false;  // the grid takes it and queues the application
        state.Apply(true);
    }
    QString stored() const { return store->rows.value({ownKey(), 1001}); }
};

TEST_F(StateTest, OpenMoveTitleClickAndClose)
{
    storeUserLayout();
    // There is no row for this workstation yet, so what is loaded here comes from the shared row.
    state.FormCreated();
    EXPECT_TRUE(state.XMLColumn.has_value());
    EXPECT_TRUE(state.FEnabledRefresh);
    EXPECT_FALSE(state.FUpravenySloupce);

    open();
    EXPECT_TRUE(state.FUpravenySloupce);
    EXPECT_EQ(grid.shown(), (QStringList{u"NAZEV:120"_s, u"OIDENT:60"_s, u"#Stav:40"_s}));
    EXPECT_FALSE(state.Apply(false)) << "once per opening";

    // The grid has changed before the state is told, as with a real drag. The columns are now
    // #Stav, NAZEV, OIDENT.
    grid.LayoutMoveColumn(2, 0);
    state.UserMovedColumn();
    EXPECT_FALSE(state.FEnabledRefresh);
    EXPECT_EQ(store->writes(), 0) << "this grid stores when its query or form closes";
    // The move cleared FEnabledRefresh. The first click after it is swallowed and later ones count
    // as real title clicks again.
    EXPECT_FALSE(state.TitleClicked()) << "the click that ends the move does not sort";
    EXPECT_TRUE(state.TitleClicked());
    EXPECT_TRUE(state.TitleClicked());

    state.QueryClosing();
    // The layout was read from the shared row but is stored under the workstation's key, so other
    // workstations keep what they had.
    EXPECT_EQ(store->writes(), 1);
    EXPECT_EQ(stored(), GridLayoutXml(grid, LayoutGridKind::DBGrid, {}, 0));

    // the next session on this workstation reads its own row
    FakeGrid next = threeColumns();
    TGridLayoutState again(next, LayoutGridKind::DBGrid);
    again.FormCreated();
    again.Apply(true);
    EXPECT_EQ(next.shown(), grid.shown());
}

TEST_F(StateTest, AGridOfTheListStoresAColumnMoveAtOnce)
{
    // The name is set before FormCreated, since it is part of the key and also decides that this
    // grid stores without waiting for a close.
    grid.name = u"ghist"_s;
    state.FormCreated();
    open();
    grid.LayoutMoveColumn(0, 1);
    state.UserMovedColumn();
    EXPECT_EQ(store->writes(), 1);
    EXPECT_TRUE(store->rows.contains({u"PC-STUDIJNI_OIDENT_55110_FSEZNAM_GHIST_K"_s, 1001}));

    grid.LayoutSetColumnWidth(0, 10);
    grid.showing = false;
    state.UserResizedColumns();
    EXPECT_EQ(store->writes(), 1) << "a resize counts only while the grid shows";
    grid.showing = true;
    state.UserResizedColumns();
    EXPECT_EQ(store->writes(), 2);
}

TEST_F(StateTest, AnExcludedGridOrFormNeverLoadsOrStores)
{
    // The second pair keeps the ordinary grid name that loads and stores in the other tests, so
    // there it must be the form that excludes it.
    for (const auto& [name, form] :
         {std::pair{u"DBGRDFNUM"_s, u"FNum"_s}, std::pair{u"gSeznam"_s, u"FiltryNove"_s}}) {
        grid.name = name;
        grid.form = form;
        state.FormCreated();
        // The opening still raises OpenData for an excluded grid, which the helper insists on.
        // Only loading and storing are left out.
        open();
        grid.LayoutMoveColumn(0, 1);
        state.UserMovedColumn();
        state.QueryClosing();
        state.FormClosing(false);
        EXPECT_FALSE(state.XMLColumn.has_value());
    }
    EXPECT_TRUE(store->calls.isEmpty()) << store->calls.join(u", "_s).toStdString();
}

TEST_F(StateTest, ADeletionHoldsThroughARefreshAndTheFormsCloseUntilTheNextMove)
{
    storeUserLayout();
    store->rows[{sharedKey(), 2002}] = u"<x/>"_s;  // another user's row under the same key
    state.FormCreated();
    open();

    answer = false;
    // The question was asked and answered with No, so neither the row nor the state may change.
    state.Delete();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_FALSE(state.ZrusilRoleDataDB) << "No keeps everything";
    answer = true;
    // The row removed is the shared one, because that is the one this user reads while the
    // workstation has none of its own.
    state.Delete();
    EXPECT_EQ(questions.last(), QString::fromUtf16(kDeleteLayoutQuestion));
    EXPECT_TRUE(state.ZrusilRoleDataDB);
    EXPECT_FALSE(store->rows.contains({sharedKey(), 1001}));
    EXPECT_TRUE(store->rows.contains({sharedKey(), 2002})) << "only this user's row goes";

    // Without the mark set by the deletion, this close or the form's close would store the current
    // columns and bring back the row just deleted.
    state.QueryClosing();  // a refresh of the grid's query
    open();
    state.FormClosing(false);
    EXPECT_EQ(store->writes(), 0);
    EXPECT_TRUE(state.ZrusilRoleDataDB);

    grid.LayoutMoveColumn(0, 2);
    // A new move is a new wish of the user. It clears the mark, and the next close stores a row
    // again, now under the workstation's key.
    state.UserMovedColumn();
    EXPECT_FALSE(state.ZrusilRoleDataDB);
    state.FormClosing(false);
    EXPECT_EQ(store->writes(), 1);
    EXPECT_EQ(stored(), GridLayoutXml(grid, LayoutGridKind::DBGrid, {}, 0));
}

TEST_F(StateTest, AnOwnerAccountDeletesNothing)
{
    storeUserLayout();
    state.FormCreated();
    // The account changes after the layout was loaded. Deleting is refused before the question is
    // put, so the user is not asked about something that would not happen.
    DbLogin = u"SPRAVCE"_s;
    state.Delete();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_FALSE(state.ZrusilRoleDataDB);
    EXPECT_TRUE(store->rows.contains({sharedKey(), 1001}));
}

TEST_F(StateTest, AFormMadeBeforeTheSignInLoadsTheUsersLayoutBeforeItStoresOne)
{
    storeUserLayout();
    UserOident.clear();
    state.FormCreated();  // the form's grids before the sign-in: nothing read
    // The steps of open() are done by hand here, without its demand that the opening raises
    // OpenData.
    state.QueryOpening();
    state.OpenData = false;
    state.Apply(true);
    EXPECT_TRUE(store->calls.isEmpty());
    EXPECT_EQ(grid.shown(), threeColumns().shown());

    UserOident = u"1001"_s;  // signed in; the grid's query closes, then the form
    // With the user now known, the close loads and applies his layout instead of storing. Had it
    // stored the design columns under the workstation's key, that row would from then on hide the
    // shared one.
    state.QueryClosing();
    EXPECT_EQ(store->writes(), 0) << "the design layout never overwrites the user's";
    EXPECT_EQ(grid.shown().first(), u"NAZEV:120"_s) << "the user's layout, read at the close";
    state.FormClosing(false);
    EXPECT_EQ(store->writes(), 1);
    EXPECT_EQ(stored(), store->rows.value({sharedKey(), 1001})) << "the user's layout kept";
}

TEST_F(StateTest, AQueryClosedBeforeItsLayoutWasAppliedStoresNothing)
{
    storeUserLayout();
    state.FormCreated();
    state.QueryOpening();  // opened and closed again before the queued application ran
    // The grid still shows its design columns at this point. Storing them would replace a layout
    // the user never saw applied.
    state.QueryClosing();
    EXPECT_EQ(store->writes(), 0);
    // With this set, even a complete opening and a changed column order lead to no write when the
    // query closes.
    state.ProgramovaObnovaGridu = true;
    open();
    grid.LayoutMoveColumn(0, 1);
    state.QueryClosing();
    EXPECT_EQ(store->writes(), 0) << "the program's own refresh neither loads nor stores";
}

TEST_F(StateTest, TheOtherGridKeepsItsLayoutAsItsOwnRulesSay)
{
    storeUserLayout();
    FakeGrid cr = threeColumns();
    TGridLayoutState s(cr, LayoutGridKind::CRDBGrid);
    s.Ask = [](const QString&) { return true; };
    // Apply works here without FormCreated or QueryOpening before it, so this kind loads its
    // layout on the first call. The second call finds it done and returns false.
    cr.window = false;  // the other grid lays out without a window
    EXPECT_TRUE(s.Apply(false));
    EXPECT_EQ(cr.shown().first(), u"NAZEV:120"_s);
    EXPECT_FALSE(s.Apply(false));
    cr.LayoutMoveColumn(0, 2);
    s.UserMovedColumn();
    EXPECT_FALSE(s.FEnabledRefresh);
    EXPECT_EQ(store->writes(), 0);
    // The call leaves the count alone: the one write found below is that of the form's close.
    s.UserResizedColumns();  // no resize rule
    s.FormClosing(false);
    EXPECT_EQ(store->writes(), 1);
    // Each deletion resolves the key afresh. The first hits the workstation's row just stored, the
    // second the shared row, and the third finds none and does not call the store, hence two
    // deletes.
    s.Delete();
    EXPECT_TRUE(s.ZrusilRoleDataDB);
    EXPECT_FALSE(store->rows.contains({ownKey(), 1001}));
    EXPECT_TRUE(store->rows.contains({sharedKey(), 1001}));
    s.Delete();  // the user's shared row is the one read now
    EXPECT_FALSE(store->rows.contains({sharedKey(), 1001}));
    s.Delete();  // no row left: nothing more
    EXPECT_EQ(store->calls.filter(u"delete"_s).size(), 2);
}

// --- small rules ---------------------------------------------------------------------------------

TEST(StarListValue, TheEntriesAtTheNamesPlace)
{
    // The name's place in the first list picks the entry in the other two. NAZEV is second, so the
    // result is 40 and the last argument receives 300.
    int b = 7;
    EXPECT_EQ(StarListValue(u"NAZEV"_s, u"*KOD*NAZEV*PLATI*"_s, u"*5*40*1*"_s, u"*50*300*20*"_s, b),
              40);
    EXPECT_EQ(b, 300);
    EXPECT_EQ(StarListValue(u"KOD"_s, u"*KOD*NAZEV*"_s, u"*5*40*"_s, u"*x*"_s, b), 5);
    EXPECT_EQ(b, 0) << "no number";
    b = 7;
    // PLATI is third but the list of results has one entry, so the result is 0, while the longer
    // list still gives 3.
    EXPECT_EQ(StarListValue(u"PLATI"_s, u"*KOD*NAZEV*PLATI*"_s, u"*5*"_s, u"*1*2*3*"_s, b), 0);
    EXPECT_EQ(b, 3);
    // Names are compared whole: NAZ does not match NAZEV.
    EXPECT_EQ(StarListValue(u"NAZ"_s, u"*KOD*NAZEV*"_s, u"*5*40*"_s, u"*1*2*"_s, b), 0);
    EXPECT_EQ(b, 3) << "an absent name leaves ValueB";
}

TEST(CreateOrFreeLists, MakesAndFreesAllEight)
{
    std::unique_ptr<QStringList> l[8];
    CreateOrFreeLists(true, l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7]);
    for (auto& x : l)
        ASSERT_TRUE(x && x->isEmpty());
    // One list gets an entry so that freeing is tried on a filled list as well as on empty ones.
    l[3]->append(u"a"_s);
    CreateOrFreeLists(false, l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7]);
    for (auto& x : l)
        EXPECT_FALSE(x);
}

TEST(PickerWindow, AStoredWindowThatDoesNotFitOpensCentredWithTheDefaultSize)
{
    // Rows below hold width, height, left and top. The limits are tried to the pixel: left -1559
    // and top 859 pass, left 1560 and top -860 do not. A refused row is centred, (1600 - 640) / 2
    // = 480 and (900 - 480) / 2 = 210.
    const QRect area(0, 0, 1600, 900);
    struct Case {
        TPickerWindowRow row;
        QSize size;
        QPoint at;
    } cases[] = {
        {{800, 600, 100, 50}, {800, 600}, {100, 50}},
        {{1600, 900, -1559, 859}, {1600, 900}, {-1559, 859}},  // just inside
        {{1700, 600, 100, 50}, {640, 480}, {480, 210}},        // wider than the work area
        {{800, 600, 1560, 50}, {640, 480}, {480, 210}},        // too far right
        {{800, 600, 100, -860}, {640, 480}, {480, 210}},       // too far up
    };
    for (const Case& c : cases) {
        const TPickerPlacement p = PickerWindowPlacement(c.row, area, 640, 480);
        EXPECT_EQ(p.clientSize, c.size);
        EXPECT_EQ(p.position, c.at);
    }
}

TEST(GridCell, TheLookOfAnOwnerDrawnCell)
{
    const QColor window = Qt::white;
    // The caller gives the horizontal alignment alone; the text is set to the top of the cell in
    // each case below.
    TGridCellLook l = GridCellLook(u"abc"_s, Qt::red, Qt::yellow, false, Qt::AlignRight, window);
    EXPECT_EQ(l.text, QColor(Qt::red));
    EXPECT_EQ(l.back, QColor(Qt::yellow));
    EXPECT_TRUE(l.fontFamily.isEmpty());
    EXPECT_EQ(l.alignment, Qt::AlignRight | Qt::AlignTop);
    // A black background overrides the requested red, which is the one case here where an
    // unselected cell changes its text colour.
    l = GridCellLook(u"abc"_s, Qt::red, Qt::black, false, Qt::AlignLeft, window);
    EXPECT_EQ(l.text, QColor(Qt::white)) << "white on black";
    // A line drawn with dashes gets a fixed-width font and the window's colour in place of the
    // requested yellow.
    l = GridCellLook(u"------ součet"_s, Qt::red, Qt::yellow, false, Qt::AlignLeft, window);
    EXPECT_EQ(l.fontFamily, u"Courier New CE"_s);
    EXPECT_EQ(l.back, window);
    // Selection wins over both requested colours. Qt::AlignCenter also contains vertical centring,
    // and that part is replaced by the top alignment.
    l = GridCellLook(u"abc"_s, Qt::red, Qt::yellow, true, Qt::AlignCenter, window);
    EXPECT_EQ(l.text, QColor(Qt::white));
    EXPECT_EQ(l.back, QColor(0, 0, 128));
    EXPECT_EQ(l.alignment, Qt::AlignHCenter | Qt::AlignTop);
}

}  // namespace
