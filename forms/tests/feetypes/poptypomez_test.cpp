// The fee-type restriction editor without a window and without a database: who may change the
// rows, how the window looks in each state, the buttons' flows over scripted rows, and what the
// restriction combos offer from the code-list cache.

#include "forms/feetypes/_PopTypOmez.h"

#include "foundation/catalog/_Num.h"
#include "foundation/params/_params.h"
#include "foundation/signin/_Prava.h"

#include "tests/support/GlobalsScope.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace lumo;
using namespace lumo::test;
using namespace Qt::StringLiterals;

namespace {

// Sets the one right the editor's rule is tested with; the rest keep their defaults.
TPrava Rights(bool akNum)
{
    TPrava r;
    r.akNum = akNum;
    return r;
}

// --- the rules -----------------------------------------------------------------------------------

TEST(PopTypOmezRules, RowsMayChangeOnlyWithTheCodeListRightAtTheWholeInstitution)
{
    // The last case below is the one that a plain comparison would get wrong: two empty codes are
    // equal and the right is held, yet the rows must stay locked because there is no installation.
    struct Case {
        const char* faculty;
        const char* installation;
        bool akNum;
        bool editable;
    };
    const Case cases[] = {
        {"11000", "11000", true, true},    // the institution chosen, the right held
        {"11110", "11000", true, false},   // a faculty chosen
        {"11000", "11000", false, false},  // no code-list right
        {"11110", "11000", false, false},
        {"", "", true, false},  // nobody signed in: no installation
    };
    // All cases run even if one fails, so the message names the faculty, the installation and the
    // right of the failing one.
    for (const Case& c : cases)
        EXPECT_EQ(FeeTypeRestrictionsEditable(QString::fromLatin1(c.faculty),
                                              QString::fromLatin1(c.installation), Rights(c.akNum)),
                  c.editable)
            << c.faculty << " / " << c.installation << " / " << c.akNum;
}

TEST(PopTypOmezRules, NothingChosenIsStoredAsAny)
{
    // An invalid QVariant and an empty string both mean nothing chosen and become "-". A value
    // already "-" passes through unchanged, so converting twice does no harm.
    EXPECT_EQ(RestrictionValueToStore(QVariant()), QVariant(u"-"_s));
    EXPECT_EQ(RestrictionValueToStore(QVariant(QString())), QVariant(u"-"_s));
    EXPECT_EQ(RestrictionValueToStore(QVariant(u"B"_s)), QVariant(u"B"_s));
    EXPECT_EQ(RestrictionValueToStore(QVariant(u"-"_s)), QVariant(u"-"_s));
}

TEST(PopTypOmezRules, LookOfEachState)
{
    // While browsing, canModify switches only the add, edit and delete buttons. While editing it
    // makes no difference, so the last two cases expect the same look: the detail with OK and
    // Návrat, everything else off until the row is saved or dropped.
    struct Case {
        bool editing;
        bool canModify;
        TPopTypOmezLook look;
    };
    // detail, OK, Návrat, Zmiz, Přidat, Opravit, Smazat, grid
    const Case cases[] = {
        {false, true, {false, false, false, true, true, true, true, true}},
        {false, false, {false, false, false, true, false, false, false, true}},
        {true, true, {true, true, true, false, false, false, false, false}},
        {true, false, {true, true, true, false, false, false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PopTypOmezLook(c.editing, c.canModify), c.look)
            << "editing " << c.editing << ", may change " << c.canModify;
}

class RestrictionChoicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp replaces these globals, so they are handed to the scope first.
        globals.keep(CachedCodeLists, CachedCodeListNames, CachedCodeListCaptions,
                     LastCachedCodeList);
        // The second value of a row is its state: "0" is valid, "1" expired and "2" invalid. The
        // lists, their names and their captions are matched by position, so each of the three gets
        // exactly one entry.
        CachedCodeList druh;
        druh.AddRow(u"B"_s, u"0"_s, u"Bakalářský"_s, u"Bachelor"_s);
        druh.AddRow(u"X"_s, u"2"_s, u"Zrušený"_s, {});
        druh.AddRow(u"M"_s, u"1"_s, u"Magisterský (dobíhá)"_s, {});
        CachedCodeLists = {druh};
        CachedCodeListNames = QStringList{u"DRUH"_s};
        CachedCodeListCaptions = QStringList{u"Druh studia"_s};
        LastCachedCodeList = 0;
    }
    GlobalsScope globals;
};

TEST_F(RestrictionChoicesTest, NamesOfTheCodesThatMayBeChosenThenAny)
{
    // Asked for in lower case while the cache holds "DRUH": the lookup must not depend on case.
    const TRestrictionChoices choices = RestrictionChoices(u"druh"_s);
    // the invalid code is left out, the expired one may still be chosen
    EXPECT_EQ(choices.items, (QStringList{u"Bakalářský"_s, u"Magisterský (dobíhá)"_s, QString()}));
    // Items and values run in parallel, so the index of a name gives its code: 0 is B, 1 is M, and
    // the empty item at 2 is "-".
    EXPECT_EQ(choices.values, (QStringList{u"B"_s, u"M"_s, u"-"_s}));
}

TEST_F(RestrictionChoicesTest, AListNotInMemoryOffersOnlyAny)
{
    // Only DRUH is in the cache. The combo still gets its one entry for any, so "-" can be shown
    // and stored without the list.
    const TRestrictionChoices choices = RestrictionChoices(u"FINANCE"_s);
    EXPECT_EQ(choices.items, QStringList{QString()});
    EXPECT_EQ(choices.values, QStringList{u"-"_s});
}

// --- the flows -----------------------------------------------------------------------------------

struct Row {
    // Stays 0 until saveRow gives the row a key.
    qint64 id = 0;
    QString kod;
    QString program;
};

// Rows in memory, with the failures a database can give.
class ScriptedData : public TPopTypOmezData {
public:
    std::vector<Row> rows;
    // Index into rows, or -1 when there is no row to stand on.
    int current = -1;
    bool inEdit = false;
    // Set in addition to inEdit for a new row. It decides whether cancelRow removes the row and
    // whether saveRow hands out a key.
    bool inserting = false;
    bool readOnly = false;
    bool isOpen = false;
    QString openedCode;
    bool openFails = false;
    QString saveError;    // saveRow throws it when set
    QString deleteError;  // deleteRow throws it when set
    // Far from the ids 1 and 2 of the fixture, so a key given on saving cannot be mistaken for an
    // existing one.
    qint64 nextId = 100;
    std::vector<qint64> reopenedAt;
    // The steps that reached the data, in order. setReadOnly and the queries are not noted, so a
    // list with only "open" means that no row was touched.
    QStringList calls;

    // The code is noted but does not filter the rows. With no rows the call still succeeds and
    // leaves current at -1, which is different from a failed selection.
    bool open(const QString& code) override
    {
        calls << u"open"_s;
        openedCode = code;
        isOpen = !openFails;
        current = rows.empty() ? -1 : 0;
        return isOpen;
    }
    void close() override
    {
        calls << u"close"_s;
        isOpen = false;
    }
    void setReadOnly(bool r) override { readOnly = r; }
    bool editing() const override { return inEdit; }
    bool hasCurrentRow() const override { return isOpen && current >= 0; }
    void insertRow(const QString& code) override
    {
        // Thrown before anything is noted or changed, so a controller that skipped its own check
        // would break the test at once.
        if (readOnly)
            throw std::runtime_error("read-only");
        calls << u"insert"_s;
        rows.push_back({0, code, u"-"_s});
        current = static_cast<int>(rows.size()) - 1;
        inEdit = inserting = true;
    }
    void editRow() override
    {
        if (readOnly)
            throw std::runtime_error("read-only");
        calls << u"edit"_s;
        inEdit = true;
    }
    // A new row was added last and is current, so erasing at current removes it. For an existing
    // row only the flags change, as the fake never alters its values. Either way the first row
    // becomes current again.
    void cancelRow() override
    {
        calls << u"cancel"_s;
        if (inserting)
            rows.erase(rows.begin() + current);
        current = rows.empty() ? -1 : 0;
        inEdit = inserting = false;
    }
    void deleteRow() override
    {
        calls << u"delete"_s;
        // The throw comes after the call is noted but before the erase, so a failed delete leaves
        // the row in place.
        if (!deleteError.isEmpty())
            throw std::runtime_error(deleteError.toStdString());
        rows.erase(rows.begin() + current);
        current = rows.empty() ? -1 : 0;
    }
    qint64 saveRow() override
    {
        calls << u"save"_s;
        // Nothing has changed yet when this throws: the row stays edited without a key, and a
        // later save can succeed once the error is cleared.
        if (!saveError.isEmpty())
            throw std::runtime_error(saveError.toStdString());
        // Only a new row takes the next key, 100 for the first. An edited row keeps its own, and
        // that is what the call returns for reopenAt.
        if (inserting)
            rows[static_cast<size_t>(current)].id = nextId++;
        inEdit = inserting = false;
        return rows[static_cast<size_t>(current)].id;
    }
    bool reopenAt(qint64 id) override
    {
        calls << u"reopen"_s;
        reopenedAt.push_back(id);
        return true;
    }
};

// Counts the calls and keeps the texts, so a test can check that something happened once or not at
// all. Of the looks only the latest is kept.
class ScriptedView : public TPopTypOmezView {
public:
    TPopTypOmezLook look;
    int looks = 0;
    int binds = 0;
    int releases = 0;
    int focused = 0;
    int shown = 0;
    int closed = 0;
    bool answer = false;
    QStringList asked;
    QStringList messages;

    void setLook(const TPopTypOmezLook& l) override
    {
        look = l;
        ++looks;
    }
    void bindCodeLists() override { ++binds; }
    void releaseCodeLists() override { ++releases; }
    void focusDetail() override { ++focused; }
    bool ask(const QString& text) override
    {
        asked << text;
        return answer;
    }
    void message(const QString& text) override { messages << text; }
    // Returns at once, as if the user had closed the window straight away; what the controller
    // does after closing therefore runs within the same call.
    void showModal() override { ++shown; }
    void closeWindow() override { ++closed; }
};

class PopTypOmezFlow : public ::testing::Test {
protected:
    // Opening makes the first row current, so edits and deletes in these tests work on id 1 unless
    // a row was added.
    void SetUp() override { data.rows = {{1, u"DELSI"_s, u"S"_s}, {2, u"DELSI"_s, u"-"_s}}; }
    // Faculty and installation are the same here, which leaves mayChange alone to decide whether
    // the rows may change.
    void prepare(bool mayChange)
    {
        ASSERT_TRUE(controller.Prepare(u"DELSI"_s, u"11000"_s, u"11000"_s, Rights(mayChange)));
    }

    ScriptedData data;
    ScriptedView view;
    // Declared after data and view because it is built from references to both: members are
    // created in this order and destroyed in reverse.
    TPopTypOmezController controller{view, data};
};

TEST_F(PopTypOmezFlow, PrepareBindsSelectsTheCodeAndShowsBrowsing)
{
    prepare(true);
    EXPECT_EQ(view.binds, 1);
    EXPECT_EQ(data.openedCode, u"DELSI"_s);
    EXPECT_FALSE(data.readOnly);
    EXPECT_TRUE(controller.CanModify());
    EXPECT_EQ(view.look, PopTypOmezLook(false, true));
}

TEST_F(PopTypOmezFlow, RowsThatMayNotChangeAreShownReadOnlyAndTheButtonsDoNothing)
{
    ASSERT_TRUE(controller.Prepare(u"DELSI"_s, u"11110"_s, u"11000"_s, Rights(true)));
    EXPECT_TRUE(data.readOnly);
    EXPECT_EQ(view.look, PopTypOmezLook(false, false));
    // A yes stands ready, so the empty list of questions below shows that the click was refused
    // before asking, not answered with no.
    view.answer = true;
    controller.BPridatClick();
    controller.BOpravitClick();
    controller.BSmazatClick();
    EXPECT_EQ(data.rows.size(), 2u);
    EXPECT_FALSE(data.editing());
    EXPECT_TRUE(view.asked.isEmpty());
    EXPECT_EQ(data.calls, QStringList{u"open"_s});
}

TEST_F(PopTypOmezFlow, AFailedSelectionShowsNoWindowAndReleasesTheCombos)
{
    data.openFails = true;
    EXPECT_FALSE(controller.Prepare(u"DELSI"_s, u"11000"_s, u"11000"_s, Rights(true)));
    EXPECT_EQ(view.releases, 1);
    // Prepare has already released the combos on failure. Closing after that must not do it a
    // second time, which the count of 1 checks.
    controller.Closing();
    EXPECT_EQ(view.releases, 1) << "released once";
}

TEST_F(PopTypOmezFlow, AddThenOkSavesAndFindsTheNewRowAgain)
{
    prepare(true);
    controller.BPridatClick();
    ASSERT_TRUE(data.editing());
    EXPECT_EQ(data.rows.back().kod, u"DELSI"_s);
    EXPECT_EQ(data.rows.back().program, u"-"_s);
    EXPECT_EQ(view.look, PopTypOmezLook(true, true));
    EXPECT_EQ(view.focused, 1);

    controller.BPridatClick();  // a second click while the row is edited adds nothing
    EXPECT_EQ(data.rows.size(), 3u);

    controller.BOKClick();
    EXPECT_FALSE(data.editing());
    // The new row had id 0 until saveRow made it 100. The controller must pass on the returned
    // key, not one it read before saving.
    EXPECT_EQ(data.reopenedAt, std::vector<qint64>{100});
    EXPECT_EQ(view.look, PopTypOmezLook(false, true));
    EXPECT_TRUE(view.messages.isEmpty());
}

TEST_F(PopTypOmezFlow, AFailedSaveReportsAndKeepsTheRowEdited)
{
    prepare(true);
    controller.BOpravitClick();
    data.saveError = u"ORA-00001: unique constraint violated"_s;
    controller.BOKClick();
    // The editor's sentence and the error text are joined by a line break into a single message.
    EXPECT_EQ(view.messages,
              QStringList{u"Nepodařilo se uložit nový záznam\r\nORA-00001: unique constraint "
                          u"violated"_s});
    EXPECT_TRUE(data.editing());
    EXPECT_TRUE(data.reopenedAt.empty());
    EXPECT_EQ(view.look, PopTypOmezLook(true, true));

    data.saveError.clear();
    controller.BOKClick();
    // This time the row existed before, so the retried save returns its own id 1 and no new key is
    // used.
    EXPECT_EQ(data.reopenedAt, std::vector<qint64>{1});
}

TEST_F(PopTypOmezFlow, NavratDropsTheEdit)
{
    prepare(true);
    controller.BPridatClick();
    controller.BNavratClick();
    EXPECT_FALSE(data.editing());
    // The third row, added by the click before, is gone again.
    EXPECT_EQ(data.rows.size(), 2u);
    EXPECT_EQ(view.look, PopTypOmezLook(false, true));
    EXPECT_FALSE(data.calls.contains(u"save"_s));
}

TEST_F(PopTypOmezFlow, DeleteAsksFirstAndNoLeavesTheRow)
{
    prepare(true);
    view.answer = false;
    controller.BSmazatClick();
    EXPECT_EQ(view.asked, QStringList{u"Opravdu chcete smazat vybraný záznam"_s});
    EXPECT_EQ(data.rows.size(), 2u);
    EXPECT_FALSE(data.calls.contains(u"delete"_s));

    view.answer = true;
    controller.BSmazatClick();
    ASSERT_EQ(data.rows.size(), 1u);
    // The current row was the first one, id 1, so the row left over is id 2.
    EXPECT_EQ(data.rows.front().id, 2);
}

TEST_F(PopTypOmezFlow, AFailedDeleteIsReported)
{
    prepare(true);
    view.answer = true;
    data.deleteError = u"permission denied"_s;
    controller.BSmazatClick();
    // Here the error text follows after a colon on the same line, unlike the message of a failed
    // save.
    EXPECT_EQ(
        view.messages,
        QStringList{u"Nepodařilo se smazat záznam v tabulce POTYPX_OMEZ: permission denied"_s});
}

TEST_F(PopTypOmezFlow, EditAndDeleteNeedARow)
{
    // Has to come before prepare, as opening chooses the current row: with no rows it is -1. Both
    // buttons must then stop before a question or an edit, though the right to change is held.
    data.rows.clear();
    prepare(true);
    view.answer = true;
    controller.BOpravitClick();
    controller.BSmazatClick();
    EXPECT_FALSE(data.editing());
    EXPECT_TRUE(view.asked.isEmpty());
}

TEST_F(PopTypOmezFlow, ClosingDropsAnUnsavedRowAndReleasesTheCombos)
{
    prepare(true);
    controller.BPridatClick();
    // Closing in the middle of an insert goes the way of a cancel: the third row is removed,
    // nothing is saved, and only then are the combos and the data let go.
    controller.Closing();
    EXPECT_FALSE(data.editing());
    EXPECT_EQ(data.rows.size(), 2u);
    EXPECT_FALSE(data.calls.contains(u"save"_s));
    EXPECT_EQ(view.releases, 1);
    EXPECT_FALSE(data.isOpen);
}

TEST_F(PopTypOmezFlow, ZmizClosesTheWindow)
{
    prepare(true);
    controller.BZmizClick();
    EXPECT_EQ(view.closed, 1);
}

TEST_F(PopTypOmezFlow, TheEditorFollowsTheSessionsFacultyAndRights)
{
    // The fixture has no scope of its own, and this is its one test that writes the session's
    // globals, so it keeps them itself.
    GlobalsScope globals;
    globals.keep(CurrentFaculty, InstallationCode, UserRights);
    InstallationCode = u"11000"_s;
    CurrentFaculty = u"11000"_s;
    UserRights = Rights(true);
    // Does the whole round in one call: prepares from the globals, shows the window and cleans up
    // after it.
    controller.EditFeeTypeRestrictions(u"DELSI"_s);
    EXPECT_EQ(view.shown, 1);
    EXPECT_FALSE(data.readOnly);
    EXPECT_EQ(view.releases, 1) << "the window closed: combos released";

    // The same controller is used again, so the rule must be worked out anew on each call. The
    // right is still held; the faculty alone now makes the rows read-only.
    CurrentFaculty = u"11110"_s;
    controller.EditFeeTypeRestrictions(u"DELSI"_s);
    EXPECT_TRUE(data.readOnly);
    EXPECT_EQ(view.shown, 2);
}

}  // namespace
