// The record jump without a display and without a database: the match rules, the rows a jump
// visits, the bookmark line, the sort items of the list's sort order, and the controller's jumps
// and bookmarks over a fake window and fake rows.

#include "forms/navigation/_skok.h"
#include "forms/tests/filters/FilterTestScope.h"

#include "foundation/catalog/_FlistTB.h"
#include "foundation/signin/_Prava.h"
#include "foundation/util/_StrUtil.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QMap>

#include <array>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// --- the rules -----------------------------------------------------------------------------------

TEST(SkokRules, SurnameMatchesByItsMode)
{
    // The texts are UTF-8 literals and are converted before the comparison, so accented letters
    // are compared as characters and not as bytes.
    struct Case {
        SurnameMatch match;
        const char* text;
        const char* surname;
        bool matches;
    };
    for (const Case& c : {
             Case{SurnameMatch::StartsWith, "Nov", "Novák", true},
             Case{SurnameMatch::StartsWith, "ovák", "Novák", false},
             Case{SurnameMatch::Contains, "ová", "Nováková", true},
             Case{SurnameMatch::Contains, "ová", "Svoboda", false},
             Case{SurnameMatch::Same, "Nov", "Novák", false},
             Case{SurnameMatch::Same, "Novák", "Novák", true},
             Case{SurnameMatch::StartsWith, "nov", "Novák", false},  // case-sensitive
             Case{SurnameMatch::Contains, "NOVÁK", "Novák", false},
             Case{SurnameMatch::Contains, "", "Novák", false},  // an empty text is found nowhere
             Case{SurnameMatch::Same, "", "", false},
         }) {
        EXPECT_EQ(SurnameMatches(c.match, QString::fromUtf8(c.text), QString::fromUtf8(c.surname)),
                  c.matches)
            << c.text << " in " << c.surname;
    }
}

TEST(SkokRules, SortValuesMatchItemByItemSkippingEmptyEdits)
{
    // SortValues mode compares the edits with the row's sort values by position. The row's surname
    // and id take no part, and a value without an edit of its own is not tested, so a list of one
    // edit is enough for a row of three values.
    TSkokCriteria c;
    c.mode = SkokMode::SortValues;
    const TSkokRow row{u"Novák"_s, {u"1101R001"_s, u"2"_s, u"S"_s}, u"3001"_s};
    struct Case {
        QStringList edits;
        bool matches;
    };
    for (const Case& t : {
             Case{{u"1101"_s, QString(), QString()}, true},  // the row's value cut to the edit
             Case{{u"1101R001"_s, u"2"_s, u"S"_s}, true},
             Case{{u"1101R001X"_s}, false},  // longer than the value
             Case{{QString(), u"3"_s}, false},
             Case{{QString(), QString(), QString()}, true},  // nothing to test
             Case{{u"1101"_s, u"2"_s, u"P"_s}, false},       // every tested item must match
             Case{{u"1101r"_s}, false},
         }) {
        c.sortValues = t.edits;
        EXPECT_EQ(RecordMatches(c, row), t.matches) << t.edits.join(u'|').toStdString();
    }
}

TEST(SkokRules, ABookmarkMatchesTheRowWithItsId)
{
    // The wanted id is a number while the row gives its id as text, so the text has to be read as
    // a whole number. Blanks around it are accepted; an empty text or trailing letters make the
    // row fail to match.
    TSkokCriteria c;
    c.mode = SkokMode::Bookmark;
    c.bookmarkId = 3001;
    EXPECT_TRUE(RecordMatches(c, {{}, {}, u"3001"_s}));
    EXPECT_TRUE(RecordMatches(c, {{}, {}, u" 3001 "_s}));
    EXPECT_FALSE(RecordMatches(c, {{}, {}, u"30010"_s}));
    EXPECT_FALSE(RecordMatches(c, {{}, {}, QString()}));
    EXPECT_FALSE(RecordMatches(c, {{}, {}, u"3001a"_s}));
}

TEST(SkokRules, AJumpVisitsTheRowsOfItsStart)
{
    using V = std::vector<int>;
    // The last two arguments are the current row and the row count. First ignores the current row;
    // Next begins one after it, so from row 1 of 4 it visits 2 and 3, and from the last row it has
    // nothing to visit. A current row of -1, no row yet, makes Next begin at row 0.
    EXPECT_EQ(SkokRows(SkokMode::Surname, SurnameStart::First, 2, 4), (V{0, 1, 2, 3}));
    EXPECT_EQ(SkokRows(SkokMode::Surname, SurnameStart::Next, 1, 4), (V{2, 3}));
    EXPECT_EQ(SkokRows(SkokMode::Surname, SurnameStart::Next, 3, 4), V{});
    EXPECT_EQ(SkokRows(SkokMode::Surname, SurnameStart::Next, -1, 2), (V{0, 1}));
    EXPECT_EQ(SkokRows(SkokMode::Surname, SurnameStart::Last, 0, 3), (V{2, 1, 0}));
    // sort values and bookmarks always search the whole list from its first row
    EXPECT_EQ(SkokRows(SkokMode::SortValues, SurnameStart::Last, 1, 3), (V{0, 1, 2}));
    EXPECT_EQ(SkokRows(SkokMode::Bookmark, SurnameStart::Next, 1, 3), (V{0, 1, 2}));
    EXPECT_EQ(SkokRows(SkokMode::Surname, SurnameStart::First, -1, 0), V{});
}

TEST(SkokRules, TheBookmarkLineKeepsItsColumns)
{
    // The source's members in order: surname, first name, state, year, field, year of study,
    // referent, id. All are texts, so a swapped pair compiles and shows up just in the line's
    // columns.
    const TBookmarkSource student{u"Nováková"_s, u"Jana"_s, u"P"_s,          u"2024"_s,
                                  u"1101R001"_s, u"1"_s,    u"Referentka"_s, u"3001"_s};
    //        1-15            17 19-22 24-31    33 35-44      46-
    EXPECT_EQ(BookmarkLine(true, student, QString()),
              u"Nováková,Jana   P 2024 1101R001 1 Referentka 3001"_s);

    // a student who no longer studies shows no year; long texts are cut to their columns
    TBookmarkSource ended = student;
    // The surname alone has 17 letters and the name column takes 15, so the comma and the first
    // name drop out entirely. The two-digit year of study fills columns 33 and 34, which leaves no
    // blank before the referent, itself cut to 10 letters.
    ended.surname = u"Konstantinopolská"_s;
    ended.state = u"D"_s;
    ended.field = u"1101R001-dlouhy"_s;
    ended.yearOfStudy = u"12"_s;
    ended.referent = u"Referentka studijního"_s;
    EXPECT_EQ(BookmarkLine(true, ended, QString()),
              u"Konstantinopols D      1101R001 12Referentka 3001"_s);
    // mid() counts from 0, so mid(18, 4) is columns 19 to 22, the year. With these states it has
    // to be four blanks, not left out, or the columns after it would move.
    for (const char* state : {"O", "R", "S", "V"}) {
        ended.state = QString::fromLatin1(state);
        EXPECT_EQ(BookmarkLine(true, ended, QString()).mid(18, 4), u"    "_s) << state;
    }
    ended.state = u"P"_s;
    EXPECT_EQ(BookmarkLine(true, ended, QString()).mid(18, 4), u"2024"_s);

    // an applicant: no state, year of study "0", the faculty's admission year not shown
    const TBookmarkSource applicant{u"Svoboda"_s, u"Petr"_s, u"X"_s, u"2025"_s,
                                    u"B1101"_s,   u"3"_s,    {},     u"77"_s};
    // The last argument is the faculty's admission year. The applicant's 2025 differs from 2026
    // and is shown; in the next check the two are equal and the column stays blank. The source's
    // state X and year of study 3 do not reach the line.
    EXPECT_EQ(BookmarkLine(false, applicant, u"2026"_s),
              u"Svoboda,Petr      2025 B1101    0            77"_s);
    EXPECT_EQ(BookmarkLine(false, applicant, u"2025"_s),
              u"Svoboda,Petr           B1101    0            77"_s);

    // The id is read back from its place in the text, so the part before it must keep its 45
    // characters whatever the texts hold. Here the four digits of 3001 follow them, 49 characters
    // in all.
    const QString line = BookmarkLine(true, student, QString());
    EXPECT_EQ(line.size(), 45 + 4);
    EXPECT_EQ(BookmarkId(line), 3001);
}

TEST(SkokRules, ABookmarkIdIsTheNumberFromPosition45)
{
    // 44 characters put the next one at position 45, counted from 1. A line built by BookmarkLine
    // has a blank there and its id from 46, but a digit right at 45 counts too. A missing number
    // gives nullopt and not 0, so it cannot be taken for an id.
    const QString head(44, u'x');
    EXPECT_EQ(BookmarkId(head + u" 123"_s), 123);
    EXPECT_EQ(BookmarkId(head + u"9"_s), 9);
    EXPECT_EQ(BookmarkId(head + u" 12a"_s), std::nullopt);
    EXPECT_EQ(BookmarkId(head), std::nullopt);
    EXPECT_EQ(BookmarkId(QString()), std::nullopt);
}

TEST(SkokRules, TheSelectionAfterADeleteStaysInPlaceOrTakesTheLast)
{
    // The arguments are the deleted line's index and the number of lines left. Deleting index 3 of
    // four lines leaves three, so the selection falls back to index 2; with none left it is -1.
    EXPECT_EQ(SelectionAfterDelete(1, 3), 1);
    EXPECT_EQ(SelectionAfterDelete(3, 3), 2);
    EXPECT_EQ(SelectionAfterDelete(0, 0), -1);
}

// Builds a line of the sort order in fixed columns: the caption takes 46 characters and the code
// list 8, so the column name starts at offset 54. This holds for texts that fit their columns, as
// those in these tests do.
QString sortLine(const QString& caption, const QString& list, const QString& column)
{
    return PadRight(caption, 46) + PadRight(list, 8) + column;
}

TEST(SkokRules, ASortLineGivesItsItem)
{
    // Stands in for the question whether a code list is cached, and says yes to STAV alone. That
    // answer decides between the two kinds with a code list: a cached one gives a Combo, another a
    // Picker. A line with an empty code list is Plain.
    const auto cached = [](const QString& l) { return l == u"STAV"_s; };
    // The column part also carries the sort direction and the place of nulls. The item has to keep
    // the bare SPRIJMENI, because the controller uses it as a field name to read values from the
    // rows.
    TSortItem plain =
        SortItemOfLine(sortLine(u"Příjmení"_s, {}, u"SPRIJMENI DESC NULLS LAST"_s), cached);
    EXPECT_EQ(plain.caption, u"Příjmení"_s);
    EXPECT_EQ(plain.codeList, QString());
    EXPECT_EQ(plain.column, u"SPRIJMENI"_s);
    EXPECT_EQ(plain.kind, SortItemKind::Plain);
    EXPECT_EQ(SortItemOfLine(sortLine(u"Stav"_s, u"STAV"_s, u"SSTAV"_s), cached).kind,
              SortItemKind::Combo);
    const TSortItem other = SortItemOfLine(sortLine(u"Obor"_s, u"OBOR"_s, u"SOBOR"_s), cached);
    EXPECT_EQ(other.kind, SortItemKind::Picker);
    EXPECT_EQ(other.codeList, u"OBOR"_s);
}

TEST(SkokRules, AStudentColumnIsReadableByTheBitOfItsTag)
{
    // The second argument is the role's mask of readable columns. Tag 33 gives bit 1, which is
    // 0x0002, and tag 15 gives the top bit 0x8000. A tag whose remainder is 16 to 31 has no bit in
    // the mask, so even a full mask does not make it readable.
    EXPECT_TRUE(StudentColumnReadable(0, 0x0001));
    EXPECT_FALSE(StudentColumnReadable(1, 0x0001));
    EXPECT_TRUE(StudentColumnReadable(33, 0x0002));  // tag mod 32
    EXPECT_TRUE(StudentColumnReadable(15, 0x8000));
    EXPECT_FALSE(StudentColumnReadable(16, 0xFFFF));  // beyond the 16 bits
}

// --- the controller ------------------------------------------------------------------------------

class FakeView : public TSkokView {
public:
    ora::TOraQuery* bound = nullptr;
    QString surnameField, idField;
    // Indexed by the value of SkokButton, so its three buttons must keep the values 0 to 2. All
    // start enabled, which means a test that finds one off knows the controller did it.
    std::array<bool, 3> jump{true, true, true};
    bool others = true;
    QString surname;
    SurnameMatch match = SurnameMatch::StartsWith;
    SurnameStart start = SurnameStart::First;
    bool sortGroup = true;
    std::array<bool, 4> shown{};
    std::array<QString, 4> edits, names, combos;
    QStringList bookmarks;
    int selected = -1;
    int beeps = 0;
    // Checked at every beep and move: the buttons are off while a jump runs.
    std::vector<bool> enabledDuringJump;

    void bindDataSet(ora::TOraQuery* q) override { bound = q; }
    void setSurnameField(const QString& f) override { surnameField = f; }
    void setIdField(const QString& f) override { idField = f; }
    void setJumpEnabled(SkokButton b, bool e) override { jump[static_cast<size_t>(b)] = e; }
    void setOtherButtonsEnabled(bool e) override { others = e; }
    QString surnameText() const override { return surname; }
    void setSurnameText(const QString& t) override { surname = t; }
    SurnameMatch surnameMatch() const override { return match; }
    SurnameStart surnameStart() const override { return start; }
    void setSortGroupVisible(bool v) override { sortGroup = v; }
    void hideSortItem(int n) override { shown[n - 1] = false; }
    void showSortItem(int n, const TSortItem&) override { shown[n - 1] = true; }
    QString itemEditText(int n) const override { return edits[n - 1]; }
    void setItemEditText(int n, const QString& t) override { edits[n - 1] = t; }
    void setItemCodeName(int n, const QString& t) override { names[n - 1] = t; }
    void fillItemCombo(int n, const QString&, const QString& code) override
    {
        combos[n - 1] = code;
    }
    QString itemComboCode(int n, const QString&) const override { return combos[n - 1]; }
    void pickItemCode(int, const QString&) override {}
    QStringList bookmarkLines() const override { return bookmarks; }
    void setBookmarkLines(const QStringList& l) override { bookmarks = l; }
    int selectedBookmark() const override { return selected; }
    void setSelectedBookmark(int i) override { selected = i; }
    // Records whether any button was still on at the moment of the beep. A check after the jump
    // could not tell, since the buttons are on again by then.
    void beep() override
    {
        ++beeps;
        enabledDuringJump.push_back(jump[0] || jump[1] || jump[2] || others);
    }
    bool allEnabled() const { return jump[0] && jump[1] && jump[2] && others; }
};

// Rows are maps from field name to text, so a test can drop a column simply by removing its key.
// The tags feed the check of the role's rights; a field without a tag has tag 0.
class FakeData : public TSkokData {
public:
    QList<QMap<QString, QString>> rows;
    QMap<QString, qint64> tags;
    int current = 0;
    int moves = 0;
    std::vector<int> visited;

    bool hasField(const QString& f) const override
    {
        // The first row answers for the whole list, so a column has to be removed from all rows
        // alike. Without rows, the fields are those that have a tag.
        return !rows.isEmpty() ? rows.first().contains(f) : tags.contains(f);
    }
    QString value(const QString& f) const override
    {
        return current >= 0 && current < rows.size() ? rows.at(current).value(f) : QString();
    }
    qint64 fieldTag(const QString& f) const override { return tags.value(f); }
    int rowCount() const override { return static_cast<int>(rows.size()); }
    int currentRow() const override { return rows.isEmpty() ? -1 : current; }
    int findRow(const std::vector<int>& order, const QString& surnameField,
                const QStringList& sortFields, const QString& idField,
                const std::function<bool(const TSkokRow&)>& match) override
    {
        // Searches in the order given and returns the row without moving to it; the move is a
        // separate call to moveTo. The visited rows are noted before the match is tried, so the
        // list includes the hit itself and, after a miss, the whole order.
        for (int r : order) {
            visited.push_back(r);
            TSkokRow row{rows.at(r).value(surnameField), {}, rows.at(r).value(idField)};
            for (const QString& f : sortFields)
                row.sortValues << rows.at(r).value(f);
            if (match(row))
                return r;
        }
        return -1;
    }
    void moveTo(int row) override
    {
        current = row;
        // Counted apart from the row number, because a move to the row already current would leave
        // no trace in current.
        ++moves;
    }
};

// The controller reads the sort order and the rights from global state, which outlives a test. It
// is therefore cleared both before and after, and a test that needs a sort order sets one before
// NapojNaData.
class SkokController : public test::FilterTest {
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        ClearFilterState();
        MainListTable = 0;
        for (const auto& [id, surname, field] :
             {std::tuple{"1", "Novák", "1101"}, std::tuple{"2", "Nováková", "1102"},
              std::tuple{"3", "Svoboda", "1101"}, std::tuple{"4", "Novák", "1103"}})
            data.rows << QMap<QString, QString>{{u"SIDENT"_s, QString::fromUtf8(id)},
                                                {u"SPRIJMENI"_s, QString::fromUtf8(surname)},
                                                {u"SJMENO"_s, u"Jan"_s},
                                                {u"SOBOR"_s, QString::fromUtf8(field)}};
        // Starts on the second row, Nováková, so that a jump to the first row is a visible move
        // and a miss can be told from a reset to row 0.
        data.current = 1;
    }
    void TearDown() override
    {
        ClearFilterState();
        MainListTable = 0;
        FilterTest::TearDown();
    }
    // The student list's sort order with the given items.
    static void sortOrder(const QStringList& lines)
    {
        // The count and the list are separate members of the state and have to agree, so both are
        // set from the same lines.
        FilterState[0].AktualniPocetPoliVTrideni = static_cast<quint8>(lines.size());
        FilterState[0].AktualniPolozkyTrideni = lines;
    }

    // The controller is built from the view and the data. Members are initialised in the order of
    // declaration and destroyed in reverse, so c has to stay last.
    FakeView view;
    FakeData data;
    TSkokController c{view, data};
};

TEST_F(SkokController, AMissBeepsLeavesTheRowAndEnablesEveryButtonAgain)
{
    // The fake view just stores the null data set; fields and rows come from FakeData. The call is
    // still needed first, as it works out which fields exist and which jumps are allowed.
    c.NapojNaData(nullptr);
    view.surname = u"Dvořák"_s;
    EXPECT_FALSE(c.ProvedSkok(SkokButton::Surname));
    EXPECT_EQ(view.beeps, 1);
    EXPECT_EQ(data.current, 1);
    EXPECT_EQ(data.moves, 0);
    EXPECT_EQ(data.visited, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(view.enabledDuringJump, std::vector<bool>{false});
    EXPECT_TRUE(view.allEnabled());
}

TEST_F(SkokController, TheSurnameJumpsFindTheFirstTheNextAndTheLast)
{
    // Same matches rows 0 and 3. First searches from the top and finds 0, Next looks at 1, 2 and 3
    // and finds 3, and a further Next has no rows left. That miss is the one beep counted at the
    // end.
    c.NapojNaData(nullptr);
    view.surname = u"Novák"_s;
    view.match = SurnameMatch::Same;
    EXPECT_TRUE(c.ProvedSkok(SkokButton::Surname));
    EXPECT_EQ(data.current, 0);
    view.start = SurnameStart::Next;
    EXPECT_TRUE(c.ProvedSkok(SkokButton::Surname));
    EXPECT_EQ(data.current, 3);                       // "Nováková" is not the same
    EXPECT_FALSE(c.ProvedSkok(SkokButton::Surname));  // nothing after the last one
    EXPECT_EQ(data.current, 3);
    view.start = SurnameStart::Last;
    view.match = SurnameMatch::Contains;
    view.surname = u"ová"_s;
    EXPECT_TRUE(c.ProvedSkok(SkokButton::Surname));
    EXPECT_EQ(data.current, 3);  // "Novák" holds it too, and comes last
    view.surname = u"ková"_s;
    EXPECT_TRUE(c.ProvedSkok(SkokButton::Surname));
    EXPECT_EQ(data.current, 1);
    EXPECT_EQ(view.beeps, 1);
}

TEST_F(SkokController, ABookmarkJumpWithoutASelectedLineOnlyBeeps)
{
    c.NapojNaData(nullptr);
    // This text is far shorter than 45 characters, so it holds no id either. The test can use it
    // for both misses, and in both the controller has to give up before searching: no row is
    // visited.
    view.bookmarks = {u"no line selected"_s};
    view.selected = -1;
    EXPECT_FALSE(c.ProvedSkok(SkokButton::Bookmark));
    EXPECT_EQ(view.beeps, 1);
    EXPECT_TRUE(data.visited.empty());
    EXPECT_TRUE(view.allEnabled());
    // a line without a number beeps as well
    view.selected = 0;
    EXPECT_FALSE(c.ProvedSkok(SkokButton::Bookmark));
    EXPECT_EQ(view.beeps, 2);
    EXPECT_TRUE(data.visited.empty());
}

TEST_F(SkokController, BookmarksAreAddedJumpedToAndDeleted)
{
    c.NapojNaData(nullptr);
    data.current = 2;
    c.AddBookmark();
    // The second bookmark is taken on another row, so the later jump to the first one has to move
    // the list from row 3 back to row 2.
    data.current = 3;
    c.AddBookmark();
    ASSERT_EQ(view.bookmarks.size(), 2);
    EXPECT_TRUE(view.bookmarks[0].startsWith(u"Svoboda,Jan"_s));
    EXPECT_EQ(view.selected, 1);
    EXPECT_TRUE(c.BookmarksModified());

    view.selected = 0;
    EXPECT_TRUE(c.ProvedSkok(SkokButton::Bookmark));
    EXPECT_EQ(data.current, 2);

    c.DeleteBookmark();
    EXPECT_EQ(view.bookmarks.size(), 1);
    EXPECT_EQ(view.selected, 0);
    c.DeleteBookmark();
    EXPECT_TRUE(view.bookmarks.isEmpty());
    EXPECT_EQ(view.selected, -1);
    c.DeleteBookmark();  // nothing left: nothing happens
    EXPECT_EQ(view.beeps, 0);
}

TEST_F(SkokController, ADataSetWithoutTheIdDisablesTheSurnameAndBookmarkJumps)
{
    for (auto& row : data.rows)
        row.remove(u"SIDENT"_s);
    // The surname column is still in the rows, yet its field is left empty as well: without the id
    // the whole surname part is off, not just its button.
    c.NapojNaData(nullptr);
    EXPECT_FALSE(view.jump[static_cast<size_t>(SkokButton::Surname)]);
    EXPECT_FALSE(view.jump[static_cast<size_t>(SkokButton::Bookmark)]);
    EXPECT_TRUE(view.jump[static_cast<size_t>(SkokButton::SortValues)]);
    EXPECT_EQ(view.surnameField, QString());  // the surname's label is hidden
    // a jump of the other part does not turn them on again
    c.ProvedSkok(SkokButton::SortValues);
    EXPECT_FALSE(view.jump[static_cast<size_t>(SkokButton::Surname)]);
    EXPECT_FALSE(view.jump[static_cast<size_t>(SkokButton::Bookmark)]);
}

TEST_F(SkokController, ASortOrderOfTwoItemsShowsTwoItemsAndJumpsByTheirValues)
{
    // All 16 bits are set and the fields here have tag 0, so no item is held back by the role's
    // rights.
    UserRights.StudPolozkyCist = 0xFFFF;
    sortOrder({sortLine(u"Obor"_s, {}, u"SOBOR"_s), sortLine(u"Příjmení"_s, {}, u"SPRIJMENI"_s)});
    c.NapojNaData(nullptr);
    EXPECT_TRUE(view.sortGroup);
    EXPECT_EQ(view.shown, (std::array<bool, 4>{true, true, false, false}));
    EXPECT_EQ(c.SortItemCount(), 2);
    EXPECT_EQ(view.surnameField, u"SPRIJMENI"_s);

    view.edits[0] = u"1101"_s;
    view.edits[1] = u"Nov"_s;
    // The search starts at the top and not at the current row: row 0 has 1101 and a surname
    // beginning with Nov. With Svo, row 0 still passes the first item but fails the second, and
    // row 2 is the first to pass both.
    data.current = 2;
    EXPECT_TRUE(c.ProvedSkok(SkokButton::SortValues));
    EXPECT_EQ(data.current, 0);
    view.edits[1] = u"Svo"_s;
    EXPECT_TRUE(c.ProvedSkok(SkokButton::SortValues));
    EXPECT_EQ(data.current, 2);

    // the current row's values, and a change of item 1 clearing item 2
    c.ShowCurrentValues();
    EXPECT_EQ(view.edits[0], u"1101"_s);
    EXPECT_EQ(view.edits[1], u"Svoboda"_s);
    // A change of an item clears what follows it and leaves the item itself.
    c.ItemChanged(1);
    EXPECT_EQ(view.edits[1], QString());
    c.SetSortValuesToCurrent();
    EXPECT_EQ(view.edits[1], u"Svoboda"_s);
    c.ClearSortValues();
    EXPECT_EQ(view.edits, (std::array<QString, 4>{}));
}

TEST_F(SkokController, AStudentColumnTheRoleMayNotReadHidesTheSortPart)
{
    // Tag 3 needs the bit 0x0008, which the mask below lacks. The surname column has tag 0 and
    // would be readable, so the part is hidden because of the first item alone.
    data.tags[u"SOBOR"_s] = 3;
    UserRights.StudPolozkyCist = 0x0001;  // bit 3 not set
    sortOrder({sortLine(u"Obor"_s, {}, u"SOBOR"_s), sortLine(u"Příjmení"_s, {}, u"SPRIJMENI"_s)});
    c.NapojNaData(nullptr);
    EXPECT_TRUE(c.SkokPodleTrideniNebudeVidet);
    EXPECT_FALSE(view.sortGroup);
    // The unreadable item itself is counted, and the preparation stops at it.
    EXPECT_EQ(c.SortItemCount(), 1);  // the items after it are not prepared
}

TEST_F(SkokController, ClearingAnItemGoesOnOnlyWhileTheClearedItemHeldText)
{
    UserRights.StudPolozkyCist = 0xFFFF;
    sortOrder({sortLine(u"A"_s, {}, u"SOBOR"_s), sortLine(u"B"_s, {}, u"SJMENO"_s),
               sortLine(u"C"_s, {}, u"SPRIJMENI"_s), sortLine(u"D"_s, {}, u"SIDENT"_s)});
    c.NapojNaData(nullptr);
    // The fake's setItemEditText just stores the text and does not report a change, so any
    // clearing past item 2 would have to come from the controller. The empty third text is where
    // that chain is expected to end.
    view.edits = {u"a"_s, u"b"_s, QString(), u"d"_s};
    c.ItemChanged(1);
    // item 2 held text, so its clearing cleared item 3, which was empty: item 4 stays
    EXPECT_EQ(view.edits, (std::array<QString, 4>{u"a"_s, QString(), QString(), u"d"_s}));
    c.ItemChanged(4);  // the last item clears nothing
    EXPECT_EQ(view.edits[3], u"d"_s);
}

}  // namespace
