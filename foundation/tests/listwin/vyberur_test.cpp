// The list window's logic over a scripted view: the two modes, what the caller gets back, print
// and save.

#include "foundation/listwin/_VyberUR.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/util/_PROC_env.h"

#include "tests/support/LumoTestEnv.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace lumo;
using namespace lumo::test;
using namespace Qt::StringLiterals;

namespace {

// Tests TVyberURController without a window. ScriptedView stores what the controller sets in plain
// fields and answers its questions from fields the test has filled in. ShowListChoice fills the
// view, calls showModal and builds its result from the answer and the selected row; whileShown
// lets a test look at the view or change it at that moment. BTiskClick and BSaveClick work on the
// lines left by the last ShowListChoice, so the tests call that first.
class ScriptedView : public TVyberURView {
public:
    void setCaption(const QString& c) override { caption = c; }
    void setSize(int w, int h) override { size = {w, h}; }
    void setPrintVisible(bool v) override { printVisible = v; }
    void setReportMode(bool r) override { reportMode = r; }
    void setListLines(const QStringList& l) override { list = l; }
    QStringList listLines() const override { return list; }
    void setMemoLines(const QStringList& l) override { memo = l; }
    QStringList memoLines() const override { return memo; }
    int selectedIndex() const override { return selected; }
    void setSelectedIndex(int i) override { selected = i; }
    void setHorizontalExtent(int px) override { extent = px; }
    // Together with the frame width of 4 this gives the 304 that the extent test expects.
    int widestLineWidth() const override { return 300; }
    int frameWidth() const override { return 4; }
    void setOkEnabled(bool e) override { okEnabled = e; }
    ListChoiceResult showModal() override
    {
        ++shown;
        // Calling an empty std::function throws, so tests without a callback need this check. The
        // callback runs before answer is returned and may act as the user.
        if (whileShown)
            whileShown();
        return answer;
    }
    bool chooseSaveFile(const QString& ext, const QString& filter, const QString& title,
                        QString& fileName) override
    {
        // fileName carries the proposed name in and the chosen one out, so it has to be recorded
        // before the next line overwrites it.
        dialogs << QStringList{ext, filter, title, fileName};
        fileName = fileToChoose;
        // An empty fileToChoose plays the user who cancels the dialog.
        return !fileToChoose.isEmpty();
    }
    void openFile(const QString& path) override { opened << path; }
    void message(const QString& text) override { messages << text; }

    QString caption;
    std::pair<int, int> size{};
    bool printVisible = false, reportMode = false, okEnabled = false;
    // Both start with leftover text, so a test can see that the controller empties the one it does
    // not use.
    QStringList list{u"old"_s}, memo{u"old"_s};
    int selected = -1, extent = -1, shown = 0;
    ListChoiceResult answer = ListChoiceResult::Cancel;
    std::function<void()> whileShown;
    QString fileToChoose;
    QList<QStringList> dialogs;
    QStringList opened, messages;
};

class ListWindowLogic : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        AppKind = u'K';
        LogFileName = tmp.filePath(u"lumo.log"_s);
    }
    void TearDown() override
    {
        // These are globals shared by the whole test program; a write failure noted in one test
        // must not reach the next.
        FileWriteFailed = false;
        LogFileName.clear();
        AppKind = u' ';
    }
    QString fileText(const QString& path) const
    {
        QFile f(path);
        // A file that cannot be opened reads as empty text, so a missing file fails the comparison
        // with the expected lines.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir tmp;
    ScriptedView view;
    // Works on view, which therefore has to be declared first: members are built in declaration
    // order and destroyed in reverse.
    TVyberURController c{view};
    const QStringList lines{u"A         první"_s, u"B         druhá"_s, u"C         třetí"_s};
};

TEST_F(ListWindowLogic, APickListGivesTheLineChosenWithOk)
{
    view.answer = ListChoiceResult::Ok;
    // The state is judged inside showModal, because the callback then changes the selection and a
    // later check would no longer see the initial row 0.
    bool seenBeforeShowing = false;
    view.whileShown = [&] {
        seenBeforeShowing = view.list == lines && view.memo.isEmpty() && view.selected == 0
                            && view.okEnabled && !view.reportMode && view.extent == 0;
        view.selected = 1;  // the user picks the second line
    };
    EXPECT_EQ(c.ShowListChoice(lines, 600, 300, false, false, u"Výběr malé skupiny"_s),
              u"B         druhá"_s);
    EXPECT_TRUE(seenBeforeShowing);
    EXPECT_EQ(view.caption, u"Výběr malé skupiny"_s);
    EXPECT_EQ(view.size, std::make_pair(600, 300));
    EXPECT_FALSE(view.printVisible);
}

TEST_F(ListWindowLogic, NavratGivesNothingEvenWithALineSelected)
{
    view.answer = ListChoiceResult::Cancel;
    EXPECT_EQ(c.ShowListChoice(lines, 400, 200, true, false, {}), QString());
    // Row 0 is still selected, so the empty result comes from the Cancel answer and not from a
    // missing selection.
    EXPECT_EQ(view.selected, 0);
    EXPECT_EQ(view.caption, u"Výběr ze seznamu"_s);  // the default caption
    EXPECT_TRUE(view.printVisible);
}

TEST_F(ListWindowLogic, AnEmptyPickListHasNoOk)
{
    // Even an Ok answer gives an empty string here, as there is no line to select and the index
    // stays -1.
    view.answer = ListChoiceResult::Ok;
    EXPECT_EQ(c.ShowListChoice({}, 400, 200, false, false, {}), QString());
    EXPECT_FALSE(view.okEnabled);
    EXPECT_EQ(view.selected, -1);
    EXPECT_TRUE(view.list.isEmpty());
}

TEST_F(ListWindowLogic, AReportNeverGivesAResult)
{
    // Ok together with a selected row would give a line in a pick list; report mode has to ignore
    // both.
    view.answer = ListChoiceResult::Ok;
    view.selected = 2;
    EXPECT_EQ(c.ShowListChoice(lines, 600, 500, true, true, u"Malá skupina G"_s), QString());
    EXPECT_TRUE(view.reportMode);
    EXPECT_EQ(view.memo, lines);
    EXPECT_TRUE(view.list.isEmpty());
    // The lines are in the memo here and in the list after the next call; ShownLines finds them in
    // either mode.
    EXPECT_EQ(c.ShownLines(), lines);
    EXPECT_EQ(view.shown, 1);

    // The next pick list empties the memo again.
    c.ShowListChoice(lines, 600, 300, false, false, {});
    EXPECT_TRUE(view.memo.isEmpty());
    EXPECT_EQ(c.ShownLines(), lines);
}

TEST_F(ListWindowLogic, PrintWritesTheShownLinesAndOpensTheFile)
{
    c.ShowListChoice(lines, 600, 500, true, true, u"Malá skupina G"_s);
    view.fileToChoose = tmp.filePath(u"tisk.txt"_s);
    c.BTiskClick();
    ASSERT_EQ(view.dialogs.size(), 1);
    // The order is extension, filter, title and proposed name. Printing proposes the fixed
    // TEXTY.txt, not the caption.
    EXPECT_EQ(view.dialogs[0], (QStringList{u"TXT"_s, u"Textový (*.txt *.TXT)"_s,
                                            u"Výběr souboru pro uložení"_s, u"TEXTY.txt"_s}));
    // CR LF ends the last line as well, so three lines give three line ends.
    EXPECT_EQ(fileText(view.fileToChoose), lines.join(u"\r\n"_s) + u"\r\n"_s);
    EXPECT_EQ(view.opened, QStringList{view.fileToChoose});
    EXPECT_TRUE(view.messages.isEmpty());
}

TEST_F(ListWindowLogic, NothingToPrint)
{
    c.ShowListChoice({}, 600, 500, true, true, u"Prázdno"_s);
    // With no lines the user is told so before any file dialog opens.
    c.BTiskClick();
    EXPECT_EQ(view.messages, QStringList{u"Není co tisknout"_s});
    EXPECT_TRUE(view.dialogs.isEmpty());
}

TEST_F(ListWindowLogic, SaveProposesTheCaptionAndDoesNotOpen)
{
    c.ShowListChoice(lines, 600, 500, true, true, u"Malá skupina G"_s);
    view.fileToChoose = tmp.filePath(u"ulozeno.txt"_s);
    c.BSaveClick();
    ASSERT_EQ(view.dialogs.size(), 1);
    // The proposed name is the caption with .txt added: "Malá skupina G" becomes "Malá skupina
    // G.txt".
    EXPECT_EQ(view.dialogs[0], (QStringList{u"TXT"_s, u"Textový (*.txt *.TXT)"_s,
                                            u"Výběr souboru"_s, u"Malá skupina G.txt"_s}));
    EXPECT_EQ(fileText(view.fileToChoose), lines.join(u"\r\n"_s) + u"\r\n"_s);
    EXPECT_TRUE(view.opened.isEmpty());

    // Now the dialog counts as cancelled, which saving reports with a message.
    view.fileToChoose.clear();
    c.BSaveClick();
    EXPECT_EQ(view.messages, QStringList{u"Zpráva neuložena! (chybí jméno souboru)"_s});
}

TEST_F(ListWindowLogic, SaveWithoutLinesAsksNothing)
{
    c.ShowListChoice({}, 600, 500, false, true, u"Prázdno"_s);
    // Unlike printing, saving an empty report ends silently, with neither dialog nor message.
    c.BSaveClick();
    EXPECT_TRUE(view.dialogs.isEmpty());
    EXPECT_TRUE(view.messages.isEmpty());
}

TEST(ListHorizontalExtent, ZeroResetsOtherwiseTheWiderOfTheTwo)
{
    // A request of 0 switches the extent off whatever the widths are. Otherwise the larger of the
    // request and text plus frame wins: 200 against 300 + 4 gives 304, while 400 stays 400.
    EXPECT_EQ(ListHorizontalExtent(0, 500, 4), 0);
    EXPECT_EQ(ListHorizontalExtent(200, 300, 4), 304);
    EXPECT_EQ(ListHorizontalExtent(400, 300, 4), 400);

    ScriptedView v;
    TVyberURController c(v);
    // The controller takes 300 and 4 from the view, so 100 is raised to 304.
    c.SetHorizontalExtent(100);
    EXPECT_EQ(v.extent, 304);
    c.SetHorizontalExtent(0);
    EXPECT_EQ(v.extent, 0);
}

}  // namespace
