// The window list without a display: its lines of the windows on the screen, the caller's line
// selected, and the choice of a line bringing up its window.

#include "forms/navigation/_okna.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// Calls WindowListLines directly with hand-made entries. Each entry gives the caption, the
// window's object name, whether it is on the screen and whether it is the caller. The table checks
// the text, the line-to-entry map and the selection together, since a hidden window shifts all
// three.
TEST(WindowList, ItListsTheWindowsOnTheScreenWithTheCallersLineSelected)
{
    // The caption is padded to 44 columns before the object name: 4 letters and 40 blanks here, 7
    // and 37 in the next line.
    const QString skok = u"Skok"_s + QString(40, u' ') + u"FSkok"_s;
    const QString notes = u"Notýsek"_s + QString(37, u' ') + u"FNotysek"_s;
    struct Case {
        const char* what;
        QList<TWindowEntry> entries;
        QStringList lines;
        QList<int> entryOf;
        int selected;
    };
    for (const Case& c : {
             Case{"both shown, the notepad calls",
                  {{u"Skok"_s, u"FSkok"_s, true, false}, {u"Notýsek"_s, u"FNotysek"_s, true, true}},
                  {skok, notes},
                  {0, 1},
                  1},
             Case{
                 "the caller is not listed: the first line",
                 {{u"Skok"_s, u"FSkok"_s, true, false}, {u"Notýsek"_s, u"FNotysek"_s, true, false}},
                 {skok, notes},
                 {0, 1},
                 0},
             Case{
                 "a hidden window is left out",
                 {{u"Skok"_s, u"FSkok"_s, false, false}, {u"Notýsek"_s, u"FNotysek"_s, true, true}},
                 {notes},
                 {1},
                 0},
             Case{"nothing shown", {{u"Skok"_s, u"FSkok"_s, false, true}}, {}, {}, -1},
         }) {
        const TWindowListLines l = WindowListLines(c.entries);
        EXPECT_EQ(l.lines, c.lines) << c.what;
        EXPECT_EQ(l.entryOf, c.entryOf) << c.what;
        EXPECT_EQ(l.selected, c.selected) << c.what;
    }
    // the name takes 44 columns, a longer one is cut to them
    EXPECT_EQ(WindowListLines({{QString(50, u'x'), u"F"_s, true, false}}).lines,
              QStringList{QString(44, u'x') + u"F"_s});
}

// Stores what the controller sets and hands it back. The caller passed to entries() is ignored, so
// a test marks the caller in the entries themselves.
class FakeList : public TOknaView {
public:
    QList<TWindowEntry> windows;
    QStringList lines;
    int selected = -1;
    bool shown = false;
    int chosen = -1;

    QList<TWindowEntry> entries(const QObject*) const override { return windows; }
    void setLines(const QStringList& l) override { lines = l; }
    int selectedLine() const override { return selected; }
    void setSelectedLine(int line) override { selected = line; }
    void showList() override { shown = true; }
    void closeList() override { shown = false; }
    void showEntry(int entry) override { chosen = entry; }
};

TEST(WindowList, AChosenLineClosesTheListAndBringsUpItsWindow)
{
    FakeList view;
    view.windows = {{u"Skok"_s, u"FSkok"_s, false, false},
                    {u"Notýsek"_s, u"FNotysek"_s, true, false}};
    TOknaController c(view);
    // No entry is marked as the caller, so Ukaz has to select the first line itself; selected
    // starts at -1 and Choose would otherwise do nothing.
    c.Ukaz(nullptr);
    EXPECT_TRUE(view.shown);
    EXPECT_EQ(view.lines.size(), 1);
    c.Choose();
    EXPECT_FALSE(view.shown);
    EXPECT_EQ(view.chosen, 1);  // the entry of the line, not the line's number

    view.chosen = -1;
    view.shown = true;
    view.selected = -1;
    c.Choose();  // nothing selected: nothing happens
    EXPECT_TRUE(view.shown);
    EXPECT_EQ(view.chosen, -1);
}

}  // namespace
