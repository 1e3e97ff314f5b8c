// The rules of the program-wide procedures that need no database: the joining of value lists, zoom
// steps, form placement, command-line and developer switches, versions, folders and file writing.

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/routines/_PROC_db.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/util/_PROC_env.h"
#include "foundation/util/_PROC_ui.h"
#include "tests/support/LumoTestEnv.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

using namespace lumo;
using namespace Qt::StringLiterals;
using lumo::test::logTexts;

namespace {

// The worker's identity, so that messages land in a log of the test's own.
class WithLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works without its
        // folder.
        ASSERT_TRUE(tmp.isValid());
        AppKind = u'K';
        LogFileName = tmp.filePath(u"lumo.log"_s);
    }
    void TearDown() override
    {
        // Both globals outlive the fixture, while the folder with the log goes with it. Left set,
        // they would send messages of later tests to a path that is gone.
        LogFileName.clear();
        AppKind = u' ';
    }
    QStringList log() const { return logTexts(LogFileName); }
    QTemporaryDir tmp;
};

}  // namespace

// --- value lists ---------------------------------------------------------------------------------

struct JoinCase {
    const char* name;
    QStringList rows;
    bool allRows;
    bool distinct;
    const char16_t* suffix;
    const char16_t* expected;
};

TEST(SelectListRows, Joining)
{
    // The loop sets "," as the separator, and the expected texts show a blank after it. No rows
    // give an empty text, without the suffix. With distinct, elements are compared whole: "b"
    // stays after "ab". From b, c, b the last row is dropped, so the suffix follows c, giving "b,
    // c!".
    const JoinCase cases[] = {
        {"no rows", {}, true, false, u"!", u""},
        {"the first row only", {u"a"_s, u"b"_s}, false, false, u"", u"a"},
        {"the first row with the suffix", {u"a"_s, u"b"_s}, false, false, u"!", u"a!"},
        {"all rows", {u"a"_s, u"b"_s, u"a"_s}, true, false, u"", u"a, b, a"},
        {"distinct", {u"a"_s, u"b"_s, u"a"_s, u"c"_s, u"b"_s}, true, true, u"", u"a, b, c"},
        {"distinct texts with blanks", {u"a b"_s, u"ab"_s, u"a b"_s}, true, true, u"", u"a b, ab"},
        {"a text inside another is no duplicate", {u"ab"_s, u"b"_s}, true, true, u"", u"ab, b"},
        {"the suffix after the last element", {u"ab"_s, u"b"_s}, true, false, u"!", u"ab, b!"},
        {"the suffix when the last row was a duplicate",
         {u"b"_s, u"c"_s, u"b"_s},
         true,
         true,
         u"!",
         u"b, c!"},
        {"empty texts count", {u""_s, u"x"_s, u""_s}, true, true, u"", u", x"},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.name);
        SelectListOptions o;
        o.allRows = c.allRows;
        o.distinct = c.distinct;
        o.suffix = QString::fromUtf16(c.suffix);
        o.separator = u","_s;
        EXPECT_EQ(JoinSelectListRows(c.rows, o), QString::fromUtf16(c.expected));
    }
}

TEST(SelectListRows, ColumnsOfARow)
{
    // The count is that of the names in the list, split at the caller's separator; an empty list
    // counts 0, not 1.
    EXPECT_EQ(SelectListColumnCount(QString(), u","_s), 0);
    EXPECT_EQ(SelectListColumnCount(u"KOD"_s, u","_s), 1);
    EXPECT_EQ(SelectListColumnCount(u"KOD,NAZEV"_s, u","_s), 2);
    EXPECT_EQ(SelectListColumnCount(u"KOD;NAZEV;ANAZEV"_s, u";"_s), 3);
    // With a count of 0 or 1 the first value is taken as it stands. From 2 on each value is closed
    // by "~", and a missing value counts as empty: one value with a count of 2 gives "a~~".
    EXPECT_EQ(SelectListRowText({u"a"_s, u"b"_s}, 0), u"a"_s);
    EXPECT_EQ(SelectListRowText({u"a"_s, u"b"_s}, 1), u"a"_s);
    EXPECT_EQ(SelectListRowText({u"a"_s, u"b"_s}, 2), u"a~b~"_s);
    EXPECT_EQ(SelectListRowText({u"a"_s}, 2), u"a~~"_s);
}

// --- zoom ----------------------------------------------------------------------------------------

struct ZoomCase {
    const char* name;
    // The first three are the state before the zoom and n is the count wanted; the fields below
    // are the plan expected from them.
    int formCount, menuCount, font, n;
    int steps, formAfter, menuAfter, fontAfter;
};

TEST(Zoom, PlanSteps)
{
    // Steps are the wanted count less the present one: 2 - 3 = -1 shrinks although the result is
    // still enlarged, and 1 - (-1) = 2 passes through 0. The font is rounded to a whole number
    // after each step.
    const ZoomCase cases[] = {
        {"nothing to do", 0, 0, 10, 0, 0, 0, 0, 10},
        {"already there", 2, 2, 12, 2, 0, 2, 2, 12},
        {"two steps larger", 0, 0, 10, 2, 2, 2, 2, 12},  // 10 * 1.1 = 11, 11 * 1.1 = 12.1
        {"one step smaller", 0, 0, 9, -1, -1, -1, -1, 8},
        {"back from larger to smaller: shrinks", 3, 3, 13, 2, -1, 2, 2, 12},
        {"from smaller to larger across 0", -1, -1, 8, 1, 2, 1, 1, 10},  // 8.8 -> 9, 9.9 -> 10
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TZoomPlan p = PlanZoom(c.formCount, c.menuCount, c.font, c.n);
        EXPECT_EQ(p.steps, c.steps);
        EXPECT_EQ(p.formZoomCount, c.formAfter);
        EXPECT_EQ(p.menuZoomCount, c.menuAfter);
        EXPECT_EQ(p.menuFontSize, c.fontAfter);
        // The scale multiplies by 100/90 for each step up and divides by it for each step down, so
        // going up and back ends at 1. One step down gives 0.9, two steps up about 1.235. The menu
        // font grows by its own factor of 1.1.
        EXPECT_NEAR(p.scale, std::pow(100.0 / 90.0, c.steps), 1e-9);
    }
}

TEST(Zoom, MenuCaptionAndPixels)
{
    // The caption counts ten percent for each step: 100 + 2 * 10 = 120 and 100 - 10 = 90. The
    // closing blank is part of the text.
    EXPECT_EQ(ZoomMenuCaption(2), u"Lupa: 120% "_s);
    EXPECT_EQ(ZoomMenuCaption(-1), u"Lupa: 90% "_s);
    EXPECT_EQ(ZoomPixels(17), 17);
}

// Puts a hash in memory behind the stored zoom count and counts the reads, so a test can tell a
// cached answer from a fresh one.
class UserZoom : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cache is a global and may hold a count from earlier; the unread mark makes the next
        // call go to the store.
        ZoomCountCache = kZoomCountUnread;
        ZoomCountStore().read = [this](const QString& item) {
            ++reads;
            return stored.value(item);
        };
        ZoomCountStore().write = [this](const QString& item, const QString& value) {
            stored[item] = value;
        };
    }
    void TearDown() override
    {
        // The handlers hold the address of this fixture, so they must be gone before it is
        // destroyed.
        ZoomCountStore() = {};
        ZoomCountCache = kZoomCountUnread;
        UserOident.clear();
    }
    QHash<QString, QString> stored;
    int reads = 0;
};

TEST_F(UserZoom, WithoutAUserNothingIsKept)
{
    // A stored 3 and an n of 5 are both in place, so the 0 shows that neither is used. The later
    // write must leave the 3 alone, and reads staying at 0 shows that the store is not asked.
    stored[u"ZoomCountApp"_s] = u"3"_s;
    int n = 5;
    // The first argument chooses the direction: false reads the count, returning it and placing it
    // in n, while true stores n.
    EXPECT_EQ(UserZoomCount(false, n), 0);
    EXPECT_EQ(n, 0);
    n = 2;
    UserZoomCount(true, n);
    EXPECT_EQ(stored.value(u"ZoomCountApp"_s), u"3"_s);
    EXPECT_EQ(reads, 0);
}

TEST_F(UserZoom, ReadOnceAndStored)
{
    UserOident = u"1001"_s;
    stored[u"ZoomCountApp"_s] = u"3"_s;
    int n = 0;
    EXPECT_EQ(UserZoomCount(false, n), 3);
    // The store is changed without going through UserZoomCount, so the answer stays at the cached
    // 3.
    stored[u"ZoomCountApp"_s] = u"4"_s;
    EXPECT_EQ(UserZoomCount(false, n), 3) << "read once";
    EXPECT_EQ(reads, 1);
    n = -2;
    // A write has to reach the store and the cache: the read after it must give -2 and not the 3
    // cached before.
    UserZoomCount(true, n);
    EXPECT_EQ(stored.value(u"ZoomCountApp"_s), u"-2"_s);
    n = 0;
    EXPECT_EQ(UserZoomCount(false, n), -2);
}

TEST_F(UserZoom, AbsentOrNoNumberIsZero)
{
    UserOident = u"1001"_s;
    int n = 7;
    EXPECT_EQ(UserZoomCount(false, n), 0);
    // The first call has cached its 0. Without this reset the second would answer from the cache,
    // and the text that is no number would not be read.
    ZoomCountCache = kZoomCountUnread;
    stored[u"ZoomCountApp"_s] = u"velký"_s;
    EXPECT_EQ(UserZoomCount(false, n), 0);
}

// --- placement -----------------------------------------------------------------------------------

struct PlaceCase {
    const char* name;
    QRect form;
    QPoint expected;
};

TEST(Placement, KeepOnDesktop)
{
    const QRect desktop(0, 0, 1920, 1040);
    // A form beyond an edge is moved back just far enough: 1920 - 400 = 1520 across, and 1040 -
    // 300 - 35 = 705 down. For the form larger than the desktop this would give a negative corner,
    // 1920 - 2000 = -80, so the left and top edges win.
    const PlaceCase cases[] = {
        {"inside", {100, 100, 400, 300}, {100, 100}},
        {"beyond the right edge", {1700, 100, 400, 300}, {1520, 100}},
        {"beyond the bottom: 35 pixels to spare", {100, 900, 400, 300}, {100, 705}},
        {"left of the desktop", {-50, -20, 400, 300}, {0, 0}},
        {"wider and higher than the desktop", {300, 300, 2000, 1200}, {0, 0}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect placed = KeepOnDesktop(c.form, desktop);
        // Placing moves a form but does not resize it, not even the one larger than the desktop.
        EXPECT_EQ(placed.topLeft(), c.expected);
        EXPECT_EQ(placed.size(), c.form.size());
    }
    // a second monitor right of the first, starting at x 1920
    const QRect right(1920, 0, 1280, 1024);
    // An x of 1000 lies left of this monitor, so the form goes to its left edge at 1920. Its right
    // edge is 1920 + 1280 = 3200, which puts the other form at 3200 - 400 = 2800.
    EXPECT_EQ(KeepOnDesktop({1000, 10, 400, 300}, right).topLeft(), QPoint(1920, 10));
    EXPECT_EQ(KeepOnDesktop({3000, 10, 400, 300}, right).topLeft(), QPoint(2800, 10));
}

// --- switches ------------------------------------------------------------------------------------

TEST(Switches, ParamPresentComparesWholeParametersWithoutCase)
{
    const QStringList args{u"/opt/lumo/Lumo"_s, u"srv1"_s, u"doku"_s};
    EXPECT_TRUE(ParamPresent(u"DOKU"_s, args));
    EXPECT_TRUE(ParamPresent(u"SRV1"_s, args));
    EXPECT_TRUE(ParamPresent(u"/opt/lumo/lumo"_s, args));
    EXPECT_FALSE(ParamPresent(u"DOK"_s, args));
    EXPECT_FALSE(ParamPresent(u"DOKU"_s, {}));
}

// Starts an application with chosen arguments, because documentation mode depends on the command
// line. Login, installation and debug switches are globals that TearDown sets again.
class DeveloperSwitches : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The application goes while its argument arrays still exist. Qt allows one application
        // object at a time, so the next test can make its own only after this.
        app.reset();
        DeveloperLogin.clear();
        LoginUser.clear();
        TestInstallation = false;
        DebugMode = true;
    }
    void startWith(std::initializer_list<const char*> arguments)
    {
        argv.clear();
        storage.clear();
        for (const char* a : arguments)
            storage.emplace_back(a);
        // The pointers are taken in a second pass, once all strings are in place. A growing vector
        // moves its strings, which would leave pointers taken earlier dangling.
        for (std::string& s : storage)
            argv.push_back(s.data());
        argc = static_cast<int>(argv.size());
        app = std::make_unique<QCoreApplication>(argc, argv.data());
    }
    // QCoreApplication keeps using argc and argv after its constructor, so they are members and
    // not locals of startWith. Being declared before app, they are also destroyed after it.
    std::vector<std::string> storage;
    std::vector<char*> argv;
    int argc = 0;
    std::unique_ptr<QCoreApplication> app;
};

TEST_F(DeveloperSwitches, TestLookAndDocumentationMode)
{
    // The parameter alone is not enough: with NOVAK signed in, documentation mode stays off, and
    // it comes on once LoginUser is the developer. "Doku" counts whatever its case.
    startWith({"lumo", "Doku"});
    DeveloperLogin = u"VYVOJ"_s;
    LoginUser = u"NOVAK"_s;
    DebugMode = true;
    EXPECT_FALSE(DocumentationMode());
    // DebugMode is on, but the user is not the developer, so there is no test look yet. A test
    // installation then brings it for the same user.
    EXPECT_FALSE(IsTestEnvironment());
    TestInstallation = true;
    EXPECT_TRUE(IsTestEnvironment());
    LoginUser = u"VYVOJ"_s;
    EXPECT_TRUE(DocumentationMode());
    EXPECT_TRUE(DocumentationModeTwin());
    EXPECT_FALSE(IsTestEnvironment()) << "documentation mode hides the test look";
}

TEST_F(DeveloperSwitches, TheDeveloperInDebugModeGetsTheTestLook)
{
    startWith({"lumo"});
    DeveloperLogin = u"VYVOJ"_s;
    LoginUser = u"VYVOJ"_s;
    DebugMode = true;
    EXPECT_FALSE(DocumentationMode());
    EXPECT_TRUE(IsTestEnvironment());
    // For the developer outside a test installation the look depends on DebugMode alone, as long
    // as documentation mode is off.
    DebugMode = false;
    EXPECT_FALSE(IsTestEnvironment());
    // without a configured developer login nobody is the developer
    DeveloperLogin.clear();
    // Both names are now empty and so equal. A bare comparison would take a user who has not
    // signed in for the developer.
    LoginUser.clear();
    DebugMode = true;
    EXPECT_FALSE(IsTestEnvironment());
}

// --- versions ------------------------------------------------------------------------------------

TEST(Version, FileVersionText)
{
    // The result has four numbers: missing ones become 0 and a fifth is dropped. Parts are read as
    // numbers, so "02" turns into 2. Reading stops at the first part that is none, which is why
    // the 3 of "17.x.3" is lost; a text without a leading number gives an empty result.
    EXPECT_EQ(FileVersionTextOf(u"17.0.0.1"_s), u"17.0.0.1"_s);
    EXPECT_EQ(FileVersionTextOf(u"17.2"_s), u"17.2.0.0"_s);
    EXPECT_EQ(FileVersionTextOf(u"17.02.3.4.5"_s), u"17.2.3.4"_s);
    EXPECT_EQ(FileVersionTextOf(u"17.x.3"_s), u"17.0.0.0"_s);
    EXPECT_EQ(FileVersionTextOf(QString()), QString());
    EXPECT_EQ(FileVersionTextOf(u"beta"_s), QString());
    static const QRegularExpression four(u"^\\d+\\.\\d+\\.\\d+\\.\\d+$"_s);
    // The program's own version changes, so its form is checked and not its value.
    EXPECT_TRUE(four.match(FileVersionText()).hasMatch()) << FileVersionText().toStdString();
}

// --- folders and files ---------------------------------------------------------------------------

TEST_F(WithLog, ForceFolderPathMakesEveryMissingFolder)
{
    const QString deep = tmp.filePath(u"a/b/c"_s);
    const QString before = QDir::currentPath();
    EXPECT_TRUE(ForceFolderPath(deep));
    EXPECT_TRUE(QDir(deep).exists());
    EXPECT_TRUE(ForceFolderPath(deep)) << "an existing folder";
    // The working folder belongs to the whole process, so making folders must leave it where it
    // was.
    EXPECT_EQ(QDir::currentPath(), before);

    // A plain file in the middle of the path cannot hold a folder, so the call has to fail and not
    // merely find the name taken.
    QFile file(tmp.filePath(u"soubor"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(ForceFolderPath(tmp.filePath(u"soubor/pod"_s)));
    EXPECT_FALSE(ForceFolderPath(QString()));
}

TEST_F(WithLog, WriteTextLineWritesLinesAndReportsAFailureOnce)
{
    // The flag is global, and while it is set WriteTextLine writes nothing, so it must be clear
    // before the first line.
    FileWriteFailed = false;
    QBuffer out;
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    WriteTextLine(out, u"řádek"_s, true);
    WriteTextLine(out, u"konec"_s, false);
    // The last argument adds the line end, CR LF on every platform; the text itself goes out as
    // UTF-8.
    EXPECT_EQ(out.data(), QString(u"řádek\r\nkonec"_s).toUtf8());
    EXPECT_FALSE(FileWriteFailed);

    // A buffer opened for reading refuses every write and so plays the part of a file that cannot
    // be written.
    QBuffer readOnly;
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    WriteTextLine(readOnly, u"a"_s, true);
    EXPECT_TRUE(FileWriteFailed);
    // The flag is already set, so this second attempt must not add a second message.
    WriteTextLine(readOnly, u"b"_s, true);
    EXPECT_EQ(log(), QStringList{QString::fromUtf16(kFileWriteFailed)});

    // once failed, a file gets nothing more until the flag is cleared for the next file
    WriteTextLine(out, u"dál"_s, true);
    EXPECT_EQ(out.data(), QString(u"řádek\r\nkonec"_s).toUtf8());
    FileWriteFailed = false;
}
