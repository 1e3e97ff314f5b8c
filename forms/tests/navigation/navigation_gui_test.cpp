// The navigation windows offscreen: F9 in the notepad or the record-jump window opens the window
// list with that window's line selected, and Enter on a line brings its window up.

#include "forms/navigation/_notysek_form.h"
#include "forms/navigation/_okna_form.h"
#include "forms/navigation/_skok_form.h"

#include "tests/support/LumoTestEnv.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

class NavigationWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = test::makeApp<QApplication>("navigation_gui_test");
    }
    static void TearDownTestSuite() { app.reset(); }
    void SetUp() override
    {
        CreateFSkok();
        CreateFNotysek();
        CreateFOkna();
        FOkna()->AddWindow(u"Skok"_s, FSkok());
        FOkna()->AddWindow(u"Notýsek"_s, FNotysek());
    }
    void TearDown() override
    {
        DestroyFOkna();
        DestroyFNotysek();
        DestroyFSkok();
    }
    static inline std::unique_ptr<QApplication> app;
};

TEST_F(NavigationWindows, F9OpensTheWindowListWithTheCallersLineSelected)
{
    FSkok()->show();
    FNotysek()->show();
    FNotysek()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FNotysek()));
    QTest::keyClick(FNotysek()->Memo1, Qt::Key_F9);
    TFOkna& list = *FOkna();
    ASSERT_TRUE(list.isVisible());
    ASSERT_EQ(list.LBOken->count(), 2);
    EXPECT_TRUE(list.LBOken->item(0)->text().startsWith(u"Skok "_s));
    EXPECT_TRUE(list.LBOken->item(0)->text().endsWith(u"FSkok"_s));
    EXPECT_EQ(list.LBOken->currentRow(), 1);

    // Enter on the record jump's line: the list goes, the window comes up
    FSkok()->hide();
    list.LBOken->setCurrentRow(0);
    QTest::keyClick(list.LBOken, Qt::Key_Return);
    EXPECT_FALSE(list.isVisible());
    EXPECT_TRUE(FSkok()->isVisible());

    FSkok()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FSkok()));
    QTest::keyClick(FSkok(), Qt::Key_F9);
    ASSERT_TRUE(list.isVisible());
    EXPECT_EQ(list.LBOken->currentRow(), 0);
}

TEST_F(NavigationWindows, EscapeClosesTheNotepad)
{
    FNotysek()->show();
    QTest::keyClick(FNotysek()->Memo1, Qt::Key_Escape);
    EXPECT_FALSE(FNotysek()->isVisible());
}

}  // namespace
