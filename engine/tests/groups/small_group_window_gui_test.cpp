// The small-group choice through the program's list window (offscreen): the candidates offered as
// a pick list, the chosen group's listing shown as a printable report.

#include "engine/groups/GroupLimit.h"
#include "engine/groups/SmallGroupListWindow.h"
#include "engine/tests/FakeGroupSource.h"

#include "foundation/listwin/_VyberUR_form.h"
#include "foundation/messages/_Message.h"
#include "foundation/session/_SessionGlobals.h"

#include "tests/support/LumoTestEnv.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace lumo;
using namespace lumo::engine;
using lumo::engine::test::FakeGroupSource;
using namespace Qt::StringLiterals;

namespace {

// Runs ChooseSmallGroup over a fake source of two groups and drives the form it shows as a user
// would. The engine call does not return while a window waits for input, so the tests queue their
// clicks on the event loop beforehand and check afterwards what was recorded. Both windows are the
// one form that FVyberUR() returns, so its state has to be copied while it is on show. The forced
// window setting, AppKind and the log name are global and are set again around each test.
GroupMemberLine Member(const QString& code, int points) { return GroupMemberLine{code, points, 0}; }

class SmallGroupWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app = lumo::test::makeApp<QApplication>("small_group_gui"); }
    static void TearDownTestSuite()
    {
        // The form is a widget, so it must go before the QApplication does.
        DestroyFVyberUR();
        app.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        AppKind = u'K';
        LogFileName = tmp.filePath(u"lumo.log"_s);
        plan.addSubject(u"A"_s);
        plan.addSubject(u"B"_s);
        plan.addGroup(u"G"_s, -1, u'B', {Member(u"A"_s, 2)});
        plan.addGroup(u"H"_s, -1, u'B', {Member(u"B"_s, 3)});
    }
    void TearDown() override
    {
        ForceCanShowWindows(-1);
        LogFileName.clear();
        AppKind = u' ';
    }

    // What each of the two windows showed.
    struct Shown {
        QString title;
        bool pickList = false, print = false;
        QStringList lines;
    };
    // isVisible() is false for a child of a hidden window, so this works only while the form is
    // open. The visible list tells the pick list from the report, whose text is in Memo.
    static Shown look(const TFVyberUR& f)
    {
        Shown s;
        s.title = f.windowTitle();
        s.pickList = f.LBURo->isVisible();
        s.print = f.BTisk->isVisible();
        if (s.pickList) {
            for (int i = 0; i < f.LBURo->count(); ++i)
                s.lines << f.LBURo->item(i)->text();
        } else {
            s.lines = f.Memo->toPlainText().split(u'\n');
        }
        return s;
    }

    static inline std::unique_ptr<QApplication> app;
    QTemporaryDir tmp;
    FakeGroupSource plan;
    GroupEngine engine{plan};
};

TEST_F(SmallGroupWindowTest, TheUserPicksAGroupAndSeesItsListing)
{
    ForceCanShowWindows(1);
    std::vector<Shown> windows;
    // The pick list: the user takes the second candidate; then the report, closed with "Zmiz".
    QTimer::singleShot(0, [&] {
        TFVyberUR& f = FVyberUR();
        windows.push_back(look(f));
        f.LBURo->setCurrentRow(1);
        f.BOK->click();
        // The report can open only once this callback has returned, so the next step is queued for
        // the report's own event loop.
        QTimer::singleShot(0, [&] {
            TFVyberUR& r = FVyberUR();
            windows.push_back(look(r));
            r.BKonec->click();
        });
    });
    const QStringList candidates{u"H         skupina H"_s, u"G         skupina G"_s};
    engine.ChooseSmallGroup(candidates, u"2023"_s, std::nullopt, u"PL"_s, -1,
                            ProgramSmallGroupWindow(), {}, u'K');

    // Stops the test if a window did not open, before windows[1] is read.
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].title, u"Výběr malé skupiny"_s);
    EXPECT_TRUE(windows[0].pickList);
    EXPECT_FALSE(windows[0].print);
    EXPECT_EQ(windows[0].lines, candidates);

    EXPECT_EQ(windows[1].title, u"Malá skupina G"_s);
    EXPECT_FALSE(windows[1].pickList);
    EXPECT_TRUE(windows[1].print);
    EXPECT_EQ(windows[1].lines, engine.ListSmallGroup(u"G"_s, u"2023"_s, u"PL"_s, -1, nullptr));
    // Group G holds subject A for 2 points. value(1) gives an empty string for a list that is too
    // short, so the check fails instead of crashing.
    EXPECT_EQ(windows[1].lines.value(1), u"- 3A           2 Předmět A"_s);
}

// Counts the list window's showings and leaves each with "Návrat".
class LeaveEachWindow : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show) {
            ++shown;
            // The Show event arrives before the form waits for input, so the click is queued
            // rather than made here.
            QTimer::singleShot(0, [] { FVyberUR().BNavrat->click(); });
        }
        return false;
    }
    int shown = 0;
};

TEST_F(SmallGroupWindowTest, ReturningFromThePickListShowsNothing)
{
    ForceCanShowWindows(1);
    LeaveEachWindow leave;
    FVyberUR().installEventFilter(&leave);
    engine.ChooseSmallGroup({u"H"_s, u"G"_s}, u"2023"_s, std::nullopt, u"PL"_s, -1,
                            ProgramSmallGroupWindow(), {}, u'K');
    // The form lives on to the end of the suite, so the filter comes off before another test shows
    // it.
    FVyberUR().removeEventFilter(&leave);
    EXPECT_EQ(leave.shown, 1);  // no listing nobody asked for
}

TEST_F(SmallGroupWindowTest, WithoutADisplayTheWorkerIsNotHeldUp)
{
    ForceCanShowWindows(0);
    engine.ChooseSmallGroup({u"H"_s, u"G"_s}, u"2023"_s, std::nullopt, u"PL"_s, -1,
                            ProgramSmallGroupWindow(), {}, u'K');
    // The one candidate needs no choice: only its listing's window is logged.
    engine.ChooseSmallGroup({u"H"_s}, u"2023"_s, std::nullopt, u"PL"_s, -1,
                            ProgramSmallGroupWindow(), {}, u'K');
    // The first call logs the pick list's title and, as nothing was chosen, no listing.
    EXPECT_EQ(lumo::test::logTexts(LogFileName),
              (QStringList{u"Výběr malé skupiny"_s, u"Malá skupina H"_s}));
}

}  // namespace
