// The list window on the screen (offscreen): the controls of each mode, the user's answer, and the
// window that nobody can answer without a display.

#include "foundation/listwin/_VyberUR_form.h"
#include "foundation/messages/_Message.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_SessionGlobals.h"

#include "tests/support/LumoTestEnv.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace lumo;
using namespace lumo::test;
using namespace Qt::StringLiterals;

namespace {

// Opens the real list window under a QApplication and compares what it shows and returns with what
// was asked for. A test first queues a callback with whenShown, then calls ShowListChoice, which
// handles events while the window is open; the callback runs there, clicks a button or sends a
// key, and so lets the call return. What the window showed is copied into a Seen during that time
// and checked after it has closed. The window behind FVyberUR outlives a single call, so state
// such as its font can still be read afterwards. SetUp points the session globals at a temporary
// log and TearDown puts them back.
class ListWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app = makeApp<QApplication>("vyberur_gui_test"); }
    static void TearDownTestSuite()
    {
        // The window is a widget, so it has to go while the QApplication still exists; the reverse
        // order would leave a widget without its application.
        DestroyFVyberUR();
        app.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        AppKind = u'K';
        LogFileName = tmp.filePath(u"lumo.log"_s);
        // 1 forces the answer "a window can be shown" and 0 forces the opposite; -1 in TearDown
        // returns to real detection.
        ForceCanShowWindows(1);
    }
    void TearDown() override
    {
        ForceCanShowWindows(-1);
        LogFileName.clear();
        AppKind = u' ';
    }

    // Runs Act on the window once it is shown; a window still open afterwards is closed, so a
    // failing test cannot hang.
    static void whenShown(const std::function<void(TFVyberUR&)>& act)
    {
        // A zero timer fires only when an event loop runs, which here is inside the ShowListChoice
        // call that follows. whenShown has returned by then, so act is captured by copy.
        QTimer::singleShot(0, [act] {
            TFVyberUR& f = FVyberUR();
            act(f);
            if (f.isVisible())
                f.reject();
        });
    }

    // Holds plain copies, because the next ShowListChoice refills the same controls. The -2 in
    // current differs from the -1 that a list without a current row reports, so a snapshot never
    // taken can be told apart.
    struct Seen {
        bool list = false, memo = false, ok = false, okEnabled = false, navrat = false,
             konec = false, save = false, print = false, okDefault = false;
        QString title;
        QSize size;
        QStringList items;
        int current = -2;
        QString memoText;
    };
    static Seen look(const TFVyberUR& f)
    {
        Seen s;
        // isVisible is true only while the parent window is shown too, so look has to run inside
        // the callback and not after the call has returned.
        s.list = f.LBURo->isVisible();
        s.memo = f.Memo->isVisible();
        s.ok = f.BOK->isVisible();
        s.okEnabled = f.BOK->isEnabled();
        s.okDefault = f.BOK->isDefault();
        s.navrat = f.BNavrat->isVisible();
        s.konec = f.BKonec->isVisible();
        s.save = f.BSave->isVisible();
        s.print = f.BTisk->isVisible();
        s.title = f.windowTitle();
        s.size = f.size();
        for (int i = 0; i < f.LBURo->count(); ++i)
            s.items << f.LBURo->item(i)->text();
        s.current = f.LBURo->currentRow();
        s.memoText = f.Memo->toPlainText();
        return s;
    }

    static inline std::unique_ptr<QApplication> app;
    QTemporaryDir tmp;
    const QStringList lines{u"G         skupina G"_s, u"H         skupina H"_s};
};

TEST_F(ListWindow, PickListModeAndTheLineChosen)
{
    Seen seen;
    whenShown([&](TFVyberUR& f) {
        seen = look(f);
        // Row 0 is preselected, so moving to row 1 shows that the result follows the user's choice
        // and not the initial row.
        f.LBURo->setCurrentRow(1);
        f.BOK->click();
    });
    // The flags after the size are the print button first and report mode second; false, false
    // gives a pick list without printing.
    EXPECT_EQ(ShowListChoice(lines, 600, 300, false, false, u"Výběr malé skupiny"_s), lines[1]);

    EXPECT_TRUE(seen.list);
    EXPECT_FALSE(seen.memo);
    EXPECT_TRUE(seen.ok);
    EXPECT_TRUE(seen.okEnabled);
    EXPECT_TRUE(seen.okDefault);
    EXPECT_TRUE(seen.navrat);
    EXPECT_FALSE(seen.konec);
    EXPECT_FALSE(seen.save);
    EXPECT_FALSE(seen.print);
    EXPECT_EQ(seen.title, u"Výběr malé skupiny"_s);
    EXPECT_EQ(seen.size, QSize(600, 300));
    EXPECT_EQ(seen.items, lines);
    EXPECT_EQ(seen.current, 0);
    EXPECT_TRUE(seen.memoText.isEmpty());
    EXPECT_EQ(FVyberUR().LBURo->font().family(), u"Courier New"_s);
    // pixelSize gives -1 for a font set in points, so 11 also tells that the size was set in
    // pixels.
    EXPECT_EQ(FVyberUR().LBURo->font().pixelSize(), 11);
}

TEST_F(ListWindow, NavratAndEscapeGiveNothing)
{
    whenShown([](TFVyberUR& f) { f.BNavrat->click(); });
    EXPECT_EQ(ShowListChoice(lines, 600, 300, false, false, {}), QString());

    whenShown([](TFVyberUR& f) {
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&f, &esc);
    });
    EXPECT_EQ(ShowListChoice(lines, 600, 300, false, false, {}), QString());
}

TEST_F(ListWindow, AnEmptyPickListCannotBeConfirmed)
{
    Seen seen;
    whenShown([&](TFVyberUR& f) {
        seen = look(f);
        f.BOK->click();  // disabled: nothing happens
    });
    // Because the click leaves the window open, it is the reject in whenShown that ends this call.
    EXPECT_EQ(ShowListChoice({}, 600, 300, false, false, {}), QString());
    EXPECT_FALSE(seen.okEnabled);
    EXPECT_EQ(seen.title, u"Výběr ze seznamu"_s);
    EXPECT_TRUE(seen.items.isEmpty());
}

TEST_F(ListWindow, ReportModeShowsTheLinesAndGivesNoResult)
{
    Seen seen;
    whenShown([&](TFVyberUR& f) {
        seen = look(f);
        f.BKonec->click();
    });
    EXPECT_EQ(ShowListChoice(lines, 600, 500, true, true, u"Malá skupina G"_s), QString());

    EXPECT_FALSE(seen.list);
    EXPECT_TRUE(seen.memo);
    EXPECT_FALSE(seen.ok);
    EXPECT_FALSE(seen.navrat);
    EXPECT_TRUE(seen.konec);
    EXPECT_TRUE(seen.save);
    EXPECT_TRUE(seen.print);
    EXPECT_EQ(seen.title, u"Malá skupina G"_s);
    EXPECT_EQ(seen.size, QSize(600, 500));
    // The memo joins its lines with a single LF and adds none after the last, unlike the saved
    // file, where CR LF also ends the last line.
    EXPECT_EQ(seen.memoText, lines.join(u'\n'));
    EXPECT_TRUE(seen.items.isEmpty());
    EXPECT_TRUE(FVyberUR().Memo->isReadOnly());

    // Enter in a report closes it without a result, too.
    whenShown([](TFVyberUR& f) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&f, &enter);
    });
    EXPECT_EQ(ShowListChoice(lines, 600, 500, false, true, {}), QString());
}

TEST_F(ListWindow, WithoutADisplayTheCaptionIsLoggedAndNothingChosen)
{
    // Overrides the 1 from SetUp. No callback is queued, since no event loop runs to fire it, and
    // the log gets the caption but none of the list lines.
    ForceCanShowWindows(0);
    EXPECT_EQ(ShowListChoice(lines, 600, 300, false, false, u"Výběr malé skupiny"_s), QString());
    EXPECT_FALSE(FVyberUR().isVisible());
    EXPECT_EQ(logTexts(LogFileName), QStringList{u"Výběr malé skupiny"_s});
}

TEST_F(ListWindow, TheDevelopersMemoIsFixedPitch)
{
    // The font depends on the login at the time the window is built, so an existing window has to
    // be destroyed before the login changes, and again after it is put back.
    DestroyFVyberUR();
    const QString login = LoginUser;
    DeveloperLogin = u"VYVOJ"_s;
    LoginUser = u"VYVOJ"_s;
    EXPECT_EQ(FVyberUR().Memo->font().family(), u"Courier New"_s);
    DestroyFVyberUR();
    DeveloperLogin.clear();
    LoginUser = login;
    EXPECT_NE(FVyberUR().Memo->font().family(), u"Courier New"_s);
}

}  // namespace
