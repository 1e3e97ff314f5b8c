// System information in the forms the programs compare, and the desktop helpers.

#include "platform/sys/SysInfo.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

namespace {

// Holds the name and version parsers to tables of fixed inputs, and the values of the running
// machine only to general rules, since those differ from host to host. The desktop helpers are
// tried first with no application object and then with one, so the first of these two tests needs
// a process in which no QGuiApplication is alive.
TEST(ComputerName, HostNameWithoutDomainInUpperCaseAtMost15)
{
    struct Case {
        const char* host;
        const char* name;
    } cases[] = {
        {"worker1", "WORKER1"},
        {"worker1.faculty.example.org", "WORKER1"},
        {"a-very-long-host-name-indeed", "A-VERY-LONG-HOS"},
        {"exactly15chars1", "EXACTLY15CHARS1"},
        {" spaced ", "SPACED"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::computerNameFrom(c.host), QString(c.name)) << c.host;
    const QString own = plat::computerName();
    EXPECT_LE(own.size(), 15);
    EXPECT_EQ(own, own.toUpper());
}

TEST(OsVersion, KernelReleaseNumbers)
{
    struct Case {
        const char* release;
        int major, minor, build;
    } cases[] = {
        {"6.1.0-18-amd64", 6, 1, 0},
        {"5.15.153.1-microsoft-standard-WSL2", 5, 15, 153},
        {"4.9", 4, 9, 0},
        {"7", 7, 0, 0},
        {"unknown", 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting at -1 exposes an output the parser leaves alone: "7" has to give 7, 0, 0, and
        // an untouched minor or build would still read -1.
        int a = -1, b = -1, d = -1;
        plat::parseKernelRelease(c.release, a, b, d);
        EXPECT_EQ(a, c.major) << c.release;
        EXPECT_EQ(b, c.minor) << c.release;
        EXPECT_EQ(d, c.build) << c.release;
    }
    const plat::OsVersion v = plat::osVersion();
    EXPECT_GT(v.major, 0);
    EXPECT_FALSE(v.description.isEmpty());
}

TEST(Desktop, WithoutAGuiApplicationTheHelpersDoNothing)
{
    EXPECT_TRUE(plat::monitors().isEmpty());
    plat::HourglassCursor busy;  // must not need a display
    plat::beep();
    EXPECT_FALSE(plat::openDocument("   "));
}

TEST(Desktop, MonitorsAndTheBusyCursorWithAGuiApplication)
{
    int argc = 1;
    char name[] = "sysinfo_test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);  // offscreen platform: one screen
    const QList<QSize> m = plat::monitors();
    // The count is compared with Qt's own list, so the test holds for any number of screens above
    // none.
    ASSERT_EQ(m.size(), QGuiApplication::screens().size());
    ASSERT_FALSE(m.isEmpty());
    EXPECT_GT(m.first().width(), 0);
    EXPECT_GT(m.first().height(), 0);

    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        plat::HourglassCursor busy;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    // The block above has ended the life of the object, so this shows that its destructor takes
    // the cursor off again.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
