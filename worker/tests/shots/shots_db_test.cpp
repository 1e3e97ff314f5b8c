// The pictures of the windows: the program started on the demo database renders every window of
// the build into a folder as PNG files, the main window's among them, and closes as its close
// button does.

#include "tests/support/foundation/DbTest.h"
#include "worker/tests/PassTestSupport.h"

#include "worker/app/_LumoMain.h"
#include "worker/shots/_Shots.h"
#include "worker/window/_Lumo.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSet>
#include <QTimer>

using namespace lumo;
using namespace lumo::test;

namespace {

// The base takes QApplication as the application type because the test draws widgets, which a
// plain core application cannot do. The demo content gives the windows data to show.
class Shots : public WorkerDbTest<Shots, QApplication> {
public:
    static constexpr DbSuite kSuite{"shots", nullptr, nullptr, TestDb::Content::Demo};

protected:
    void SetUp() override
    {
        // The base comes first, as the folder below is made under its temporary path. The globals
        // that follow outlive a test, so they are emptied to keep an earlier sign-in or check mode
        // out of this start.
        DbTest::SetUp();
        QDir().mkpath(tmp.path() + "/logs");
        LoginUser.clear();
        SessionPassword.clear();
        CheckMode = "0";
        StoredCheckMode.clear();
        LastWDay = {};
    }
};

// Distinct colours of a picture, up to a few.
int colours(const QImage& image)
{
    // Only every third pixel of every third row is looked at, and counting stops at 8, so the
    // result is 0 to 8. A null image has no rows and gives 0.
    QSet<QRgb> seen;
    for (int y = 0; y < image.height() && seen.size() < 8; y += 3)
        for (int x = 0; x < image.width() && seen.size() < 8; x += 3)
            seen.insert(image.pixel(x, y));
    return static_cast<int>(seen.size());
}

TEST_F(Shots, EveryWindowOfTheBuildIsRenderedTheMainWindowFirst)
{
    const QString folder = tmp.path() + "/png";
    QStringList written;
    QStringList failed;
    QSize mainSize;
    LumoStartOptions o;
    o.runLogin = SignInAsDemoWorker;
    QStringList names;
    o.beforeEventLoop = [&](TFMainLumo& w) {
        // The expected names are taken from the same window list and in its order, so the
        // comparison after the run covers order as well as completeness.
        for (const TShotWindow& shot : ShotWindows(w))
            names << folder + "/" + shot.name + ".png";
        written = RenderWindowShots(w, folder, &failed);
        mainSize = w.size();
        // The zero timer fires once the event loop runs, so the close ends that loop. Without it
        // LumoMain would not return.
        QTimer::singleShot(0, &w, [&w] { w.close(); });
    };
    const QString alias = QString::fromStdString(db->service());
    // The "F" leaves autostart off, so the work loop stays idle and record 103 keeps its state.
    EXPECT_EQ(LumoMain(*app,
                       {tmp.path() + "/lumo", "LUMO", alias, tmp.path() + "/logs", "", "", "", "3",
                        "F", "0"},
                       o),
              ExitNormal);
    EXPECT_TRUE(failed.isEmpty()) << failed.join(", ").toStdString();

    ASSERT_EQ(written, names);
    ASSERT_EQ(written.first(), folder + "/FMainLumo.png");
    for (const QString& file : written) {
        const QImage image(file);
        ASSERT_FALSE(image.isNull()) << file.toStdString();
        // A plain area gives 1 colour and a plain area with a one-coloured frame gives 2, so a
        // picture passes from 3 on.
        EXPECT_GT(colours(image), 2) << file.toStdString() << " shows more than a plain area";
    }
    EXPECT_EQ(QImage(written.first()).size(), mainSize);
    EXPECT_TRUE(written.contains(folder + "/FLogin.png"));
    EXPECT_TRUE(written.contains(folder + "/Zprava.png"));
    EXPECT_TRUE(written.contains(folder + "/ZpravaObr_chyba.png"));
    EXPECT_TRUE(written.contains(folder + "/FNum.png"));
    for (const char* window : {"FSkok", "FNotysek", "FOkna", "FKodKod", "FKodKod_skript"})
        EXPECT_TRUE(written.contains(folder + "/" + window + ".png")) << window;
    EXPECT_EQ(LogTexts(LogFileName).last(), "Program ukončen");
    // nothing of the queue was touched: the loop never ran
    EXPECT_EQ(StateOf(*db, 103), "Z");
}

}  // namespace
