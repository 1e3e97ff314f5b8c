// The message window with a display: the yes/no question's answers, texts and button placement.

#include "foundation/messages/_Message.h"
#include "foundation/messages/_Zprava.h"
#include "foundation/session/_SessionGlobals.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>

using namespace lumo;

namespace {

// Runs the real message window and checks its texts, its answers and where its buttons stand. A
// test queues answerWith and then calls AskYesNo or ShowMessageBox; the queued callback runs while
// the window is open, records its texts and clicks the given button, which ends the call. The
// window returned by Zprava is shared between tests, so a test that prepares it directly resets it
// afterwards.
class MessageWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QApplication keeps references to argc and argv, so they must live as long as it does;
        // locals of this function would not.
        static int argc = 1;
        static char name[] = "message_gui_test";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
    }
    static void TearDownTestSuite()
    {
        // The window is a widget and has to be destroyed before the application.
        DestroyZprava();
        delete app;
        app = nullptr;
    }
    void SetUp() override { ForceCanShowWindows(1); }
    void TearDown() override { ForceCanShowWindows(-1); }

    // Clicks a button of the message window once it is shown; records what it showed.
    void answerWith(QPushButton* TZprava::*button)
    {
        // The button is a pointer to member, so a test can name it before the window exists. A
        // hidden control is recorded as an empty string.
        QTimer::singleShot(0, [this, button] {
            TZprava& z = Zprava();
            shownLabel = z.LMess->isVisible() ? z.LMess->text() : QString();
            shownRich = z.RichEdit1->isVisible() ? z.RichEdit1->toPlainText() : QString();
            okText = z.bOK->text();
            cancelText = z.bCancel->isVisible() ? z.bCancel->text() : QString();
            (z.*button)->click();
        });
    }
    static QApplication* app;
    QString shownLabel, shownRich, okText, cancelText;
};
QApplication* MessageWindow::app = nullptr;

TEST_F(MessageWindow, AnoIsTrueNeIsFalse)
{
    answerWith(&TZprava::bOK);
    // The true adds " ? " to the text; the question below passes false and is shown unchanged.
    EXPECT_TRUE(AskYesNo("Opravdu chcete smazat vybraný záznam", true));
    EXPECT_EQ(shownLabel, "Opravdu chcete smazat vybraný záznam ? ");
    EXPECT_EQ(okText, "&Ano");
    EXPECT_EQ(cancelText, "&Ne");

    answerWith(&TZprava::bCancel);
    EXPECT_FALSE(AskYesNo("Pokračovat", false));
    EXPECT_EQ(shownLabel, "Pokračovat");
}

TEST_F(MessageWindow, OneDollarStaysInTheLabelTwoMarkARichText)
{
    answerWith(&TZprava::bOK);
    AskYesNo("Cena 5 $ je správná");
    EXPECT_EQ(shownLabel, "Cena 5 $ je správná");
    EXPECT_TRUE(shownRich.isEmpty());

    answerWith(&TZprava::bOK);
    // Two dollars move the text from the label to the rich edit, and the marks themselves are not
    // shown.
    AskYesNo("Smazat $všechny$ řádky");
    EXPECT_TRUE(shownLabel.isEmpty());
    EXPECT_EQ(shownRich, "Smazat všechny řádky");
    // The rich edit is hidden again afterwards.
    EXPECT_FALSE(Zprava().RichEdit1->isVisibleTo(&Zprava()));
}

TEST_F(MessageWindow, ButtonsAreCentredAloneOrAsAPairWithAGap)
{
    TZprava& z = Zprava();
    z.reset();
    const int w = z.width();
    EXPECT_EQ(z.bOK->x() + z.bOK->width() / 2, w / 2);
    EXPECT_EQ(z.bOK->size(), QSize(88, 29));

    z.prepareQuestion("?", false);
    // Free space between the right edge of OK and the left edge of Cancel.
    const int gap = z.bCancel->x() - (z.bOK->x() + z.bOK->width());
    EXPECT_GE(gap, 15);
    const int pairLeft = z.bOK->x();
    const int pairRight = z.bCancel->x() + z.bCancel->width();
    // Halving whole pixels can lose one: edges 100 and 291 give 195, not 195.5.
    EXPECT_LE(std::abs((pairLeft + pairRight) / 2 - w / 2), 1);
    z.reset();
}

TEST_F(MessageWindow, OtherIdentitiesShowTheMessageAndIdentityKNever)
{
    AppKind = u'K';
    LogFileName.clear();
    // With "K" no window opens: the call returns without anybody answering.
    EXPECT_TRUE(ShowMessageBox("do logu"));

    AppKind = u'S';
    answerWith(&TZprava::bOK);
    EXPECT_TRUE(ShowMessageBox("zpráva"));
    EXPECT_EQ(shownLabel, "zpráva");
    EXPECT_TRUE(cancelText.isEmpty());
    // This fixture does not restore AppKind itself, so the test has to.
    AppKind = u' ';
}

}  // namespace
