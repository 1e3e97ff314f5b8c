// The window helpers on real widgets: focusing an edit, resetting edit colours, zooming a form and
// keeping it on its screen.

#include "foundation/util/_PROC_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QTextEdit>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// One QApplication serves the whole suite: Qt allows a single instance at a time and widgets
// cannot be created without it, so it is built before the first test and destroyed after the last.
class WindowHelpers : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so both
        // need static storage; locals would dangle once this function returns.
        static int argc = 1;
        static char name[] = "proc_ui_gui_test";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
    }
    // Destroying the application here, and not with the other statics after main, lets Qt shut
    // down while the objects it relies on still exist.
    static void TearDownTestSuite() { app.reset(); }
    static std::unique_ptr<QApplication> app;
};
std::unique_ptr<QApplication> WindowHelpers::app;

}  // namespace

TEST_F(WindowHelpers, ShowAndFocus)
{
    // The form is the parent of the other widgets and lives on the stack, so they are deleted
    // together with it.
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new QLineEdit(&form);
    auto* disabled = new QLineEdit(&form);
    auto* label = new QLabel(u"popis"_s, &form);
    layout->addWidget(edit);
    layout->addWidget(disabled);
    layout->addWidget(label);
    disabled->setEnabled(false);
    // A child hidden explicitly stays hidden when its form is shown, so it is ShowAndFocus that
    // has to make this edit visible.
    edit->hide();
    form.show();
    form.activateWindow();

    EXPECT_TRUE(ShowAndFocus(edit));
    EXPECT_TRUE(edit->isVisible());
    // Window activation can arrive as an event, and the focus widget is settled only after it has
    // been handled.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_FALSE(ShowAndFocus(disabled));
    EXPECT_FALSE(ShowAndFocus(label)) << "a label takes no focus";
    EXPECT_FALSE(ShowAndFocus(nullptr));

    QWidget hidden;
    auto* inHidden = new QLineEdit(&hidden);
    EXPECT_FALSE(ShowAndFocus(inHidden)) << "its window is not shown";
}

TEST_F(WindowHelpers, ResetEditColorsGivesTheEditsTheirBaseColourBack)
{
    QWidget form;
    auto* edit = new QLineEdit(&form);
    auto* memo = new QTextEdit(&form);
    auto* combo = new QComboBox(&form);
    combo->setEditable(true);
    auto* label = new QLabel(&form);
    // This is the application's own colour for line edits, read independently of the red that the
    // loop sets on the widgets.
    const QColor base = QApplication::palette(edit).color(QPalette::Base);
    for (QWidget* w : std::initializer_list<QWidget*>{edit, memo, combo, label}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, Qt::red);
        w->setPalette(p);
    }
    ResetEditColors(form);
    EXPECT_EQ(edit->palette().color(QPalette::Base), base);
    EXPECT_EQ(memo->palette().color(QPalette::Base), base);
    EXPECT_EQ(combo->palette().color(QPalette::Base), base);
    EXPECT_EQ(label->palette().color(QPalette::Base), QColor(Qt::red)) << "not an edit";
}

TEST_F(WindowHelpers, ApplyZoomScalesTheFormAndItsMenu)
{
    QWidget form;
    QFont font = form.font();
    font.setPointSizeF(10);
    form.setFont(font);
    auto* menu = new QMenuBar(&form);
    QFont menuFont = menu->font();
    menuFont.setPointSize(10);
    menu->setFont(menuFont);
    // The size is chosen so that one step, a factor of 10/9, gives whole numbers: 450 becomes 500
    // and 270 becomes 300. The form font goes from 10 to about 11.11 points, while the menu font
    // keeps whole points and gets 11.
    form.resize(450, 270);

    ApplyZoom(form, 1);
    EXPECT_EQ(form.size(), QSize(500, 300));
    EXPECT_NEAR(form.font().pointSizeF(), 100.0 / 9.0, 0.01);
    EXPECT_EQ(menu->font().pointSize(), 11);
    EXPECT_EQ(form.property("MyFormZoomCount").toInt(), 1);
    EXPECT_EQ(form.property("MyMenuZoomCount").toInt(), 1);

    // The zoom is a target step, not an increment: the form remembers its present step in a
    // property, so asking for the same step again changes nothing.
    ApplyZoom(form, 1);
    EXPECT_EQ(form.size(), QSize(500, 300)) << "already zoomed so";

    // Going back to step 0 applies the inverse, 9/10: 500 becomes 450 and 300 becomes 270.
    ApplyZoom(form, 0);
    EXPECT_EQ(form.size(), QSize(450, 270));
    EXPECT_NEAR(form.font().pointSizeF(), 10.0, 0.01);
    EXPECT_EQ(menu->font().pointSize(), 10);
    EXPECT_EQ(form.property("MyFormZoomCount").toInt(), 0);
}

TEST_F(WindowHelpers, KeepFormOnDesktopMovesAFormBackOntoItsScreen)
{
    QWidget form;
    form.resize(300, 200);
    form.show();
    const QRect desktop = form.screen()->availableGeometry();
    // Both coordinates lie 500 pixels past the far edges, so the form has to be moved back
    // horizontally and vertically.
    form.move(desktop.x() + desktop.width() + 500, desktop.y() + desktop.height() + 500);
    KeepFormOnDesktop(form);
    const QRect placed = form.frameGeometry();
    EXPECT_TRUE(desktop.contains(placed.topLeft())) << placed.x() << "," << placed.y();
    // The sums give the first pixel past the edge, so a frame lying exactly against the screen's
    // border passes.
    EXPECT_LE(placed.x() + placed.width(), desktop.x() + desktop.width());
    EXPECT_LE(placed.y() + placed.height(), desktop.y() + desktop.height());
}

TEST_F(WindowHelpers, HintsAreShownForTheHintPause)
{
    QWidget w;
    auto* label = new QLabel(QStringLiteral("L"), &w);
    label->setToolTip(QStringLiteral("Cesta k logu"));
    w.show();
    SetHintHidePause(7000);
    EXPECT_EQ(HintHidePause(), 7000);
    // The event is built and sent by hand, so the test does not have to hover and wait for the
    // tooltip.
    QHelpEvent hint(QEvent::ToolTip, QPoint(1, 1), label->mapToGlobal(QPoint(1, 1)));
    EXPECT_TRUE(QApplication::sendEvent(label, &hint));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Cesta k logu"));
    // The tooltip belongs to the whole application and would otherwise stay up into the next test.
    QToolTip::hideText();
    SetHintHidePause(0);  // the toolkit's own time again
    EXPECT_EQ(HintHidePause(), 0);
}

TEST_F(WindowHelpers, AnUpperCaseEditTurnsWhatIsTypedIntoCapitals)
{
    QLineEdit e;
    e.setText(QStringLiteral("ab"));
    // Text already in the edit is converted at once, not only what is inserted later.
    SetUpperCaseEdit(e, true);
    EXPECT_EQ(e.text(), QStringLiteral("AB"));
    e.insert(QStringLiteral("čx"));
    EXPECT_EQ(e.text(), QStringLiteral("ABČX"));
    // Switching off removes the validator but leaves the text as it is: "ABČX" stays in capitals
    // and only the new "y" is lower case.
    SetUpperCaseEdit(e, false);
    EXPECT_EQ(e.validator(), nullptr);
    e.insert(QStringLiteral("y"));
    EXPECT_EQ(e.text(), QStringLiteral("ABČXy"));
}
