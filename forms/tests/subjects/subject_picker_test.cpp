// The subject picker without a window and without a database: the chosen list's lines and model,
// the list's statement with its bound values, the colours, the year box, and the choice driven
// through a scripted view over rows in memory.

#include "forms/subjects/_gpredm.h"

#include "foundation/catalog/_FlistTB.h"
#include "foundation/catalog/_Num.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/signin/_Prava.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/util/_StrUtil.h"

#include "tests/support/LumoTestEnv.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/foundation/SessionScope.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QTemporaryDir>

#include <functional>
#include <map>

using namespace lumo;
using namespace lumo::test;
using namespace Qt::StringLiterals;

namespace {

// --- the chosen list -------------------------------------------------------------------------------

TEST(ChosenSubjectLine, CodeNameAndTheTailOfTheText)
{
    struct Case {
        QString text, name, line;
    };
    // Ten characters longer than the 120 of the name column, so the expected line holds only the
    // first 120.
    const QString name120 = QString(130, u'n');
    const Case cases[] = {
        // a plain code: padded to 10, a blank, the name padded to 120, six blanks
        {u"ZOO101"_s, u"Zoologie"_s,
         u"ZOO101     "_s + u"Zoologie"_s.leftJustified(120) + u"      "_s},
        // a code of more than 10 characters is cut to 10 (its rest is part of the tail)
        {u"ABCDEFGHIJKL"_s, u"X"_s, u"ABCDEFGHIJ "_s + u"X"_s.leftJustified(120) + u" KL   "_s},
        // the name is cut to 120
        {u"A"_s, name120, u"A          "_s + QString(120, u'n') + u"      "_s},
        // a text the subject was added from: character 16, then 11 to 15
        {u"G1        12345P"_s, u"Skupina"_s,
         u"G1         "_s + u"Skupina"_s.leftJustified(120) + u"P12345"_s},
        {u"G1        123"_s, u"Skupina"_s,
         u"G1         "_s + u"Skupina"_s.leftJustified(120) + u" 123  "_s},
    };
    for (const Case& c : cases) {
        // Each line has the fixed layout 10 + 1 + 120 + 6 = 137 characters: code, blank, name,
        // tail. For "G1        12345P" the code field is characters 1 to 10, and the tail puts
        // character 16 before 11 to 15, giving "P12345". When there is no character 16 a blank
        // holds its place, as in " 123  ".
        const QString line = ChosenSubjectLine(c.text, c.name);
        EXPECT_EQ(line, c.line) << c.text.toStdString();
        EXPECT_EQ(line.size(), 137);
        // The line has to give back the code in the same form as ChosenCodeOf makes from the raw
        // text, as the two are compared with each other elsewhere in this test file only through
        // that form.
        EXPECT_EQ(ChosenLineCode(line), ChosenCodeOf(c.text));
        // PadRight has to cut as well as pad here, because one of the names is 130 characters
        // long.
        EXPECT_EQ(ChosenLineName(line), PadRight(c.name, 120));
    }
}

TEST(ChosenSubjects, PrefixOfAChosenCodeIsAnotherSubject)
{
    TChosenSubjects chosen;
    chosen.Add(ChosenSubjectLine(u"ABC1"_s, u"Jedna"_s));
    // The code is found with or without its padding: "ABC1" and "ABC1      " name the same
    // ten-character field.
    EXPECT_TRUE(chosen.Contains(u"ABC1"_s));
    EXPECT_TRUE(chosen.Contains(u"ABC1      "_s));
    // The whole padded field is compared. "ABC       " differs from "ABC1      " although the line
    // starts with ABC; a search for the start of the line would wrongly find it.
    EXPECT_FALSE(chosen.Contains(u"ABC"_s));
    EXPECT_FALSE(chosen.Contains(u"ABC12"_s));
}

TEST(ChosenSubjects, RemoveSelectsTheLineAtItsPlaceOrTheLast)
{
    TChosenSubjects chosen;
    for (const QString& c : {u"A"_s, u"B"_s, u"C"_s})
        chosen.Add(ChosenSubjectLine(c, c));
    // Add selects the line it appends, so after three additions the last index, 2, is selected.
    EXPECT_EQ(chosen.Selected(), 2);
    // Removing A moves B up to index 0, and the selection stays at that index.
    chosen.Remove(0);
    EXPECT_EQ(chosen.Selected(), 0);
    EXPECT_EQ(ChosenLineCode(chosen.Lines().at(0)).trimmed(), u"B"_s);
    // The lines are now B and C. Removing C leaves no line at index 1, so the selection falls back
    // to the last one, index 0.
    chosen.Remove(1);
    EXPECT_EQ(chosen.Selected(), 0);
    chosen.Remove(0);
    // An empty list has no selection, which is written as -1.
    EXPECT_EQ(chosen.Selected(), -1);
    chosen.Remove(0);  // nothing left: nothing happens
    EXPECT_TRUE(chosen.IsEmpty());
}

TEST(ChosenSubjects, MovingSwapsWithTheNeighbourAndStopsAtTheEnds)
{
    TChosenSubjects chosen;
    for (const QString& c : {u"A"_s, u"B"_s, u"C"_s})
        chosen.Add(ChosenSubjectLine(c, c));
    // The codes are one letter long and stand first in their lines, so the first characters spell
    // the order of the list.
    auto order = [&] {
        QString s;
        for (const QString& l : chosen.Lines())
            s += l.left(1);
        return s;
    };
    chosen.Select(0);
    // The first line has no neighbour above, so the order stays ABC.
    chosen.MoveSelected(-1);
    EXPECT_EQ(order(), u"ABC"_s);
    chosen.MoveSelected(1);
    EXPECT_EQ(order(), u"BAC"_s);
    // The selection travels with the moved line: A went from index 0 to 1 and is still the
    // selected one, so that repeated moves carry the same subject.
    EXPECT_EQ(chosen.Selected(), 1);
    chosen.MoveSelected(1);
    // The first of these two moves takes A to the end, BCA; the second finds no neighbour below
    // and changes nothing.
    chosen.MoveSelected(1);
    EXPECT_EQ(order(), u"BCA"_s);
    EXPECT_EQ(chosen.Selected(), 2);
    // An index outside the list clears the selection instead of being cut to the last line, and a
    // move without a selection does nothing.
    chosen.Select(7);
    EXPECT_EQ(chosen.Selected(), -1);
    chosen.MoveSelected(1);
    EXPECT_EQ(order(), u"BCA"_s);
}

// --- colours and the year box ----------------------------------------------------------------------

TEST(PickerCellBackground, ChosenCodeAquaOtherCellsByTheTeachingState)
{
    struct Case {
        bool codeColumn, chosen;
        QString teaching;
        std::optional<QRgb> colour;
    };
    // The chosen colour wins over the teaching state, but only in the code column: a chosen
    // subject with "N" is aqua in its code cell and has the not-taught colour in the others. "V"
    // and an empty state have no colour of their own.
    const Case cases[] = {
        {true, true, u"V"_s, kChosenCodeColor},  {true, true, u"N"_s, kChosenCodeColor},
        {false, true, u"N"_s, kNotTaughtColor},  {true, false, u"N"_s, kNotTaughtColor},
        {false, false, u"Z"_s, kCancelledColor}, {false, false, u"V"_s, std::nullopt},
        {false, false, QString(), std::nullopt}, {true, false, u"V"_s, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QColor> got = PickerCellBackground(c.codeColumn, c.chosen, c.teaching);
        // The assertion ends the test on a mismatch, so neither optional is read below while it is
        // empty.
        ASSERT_EQ(got.has_value(), c.colour.has_value()) << c.teaching.toStdString();
        if (got) {
            // QColor::rgb() sets the alpha byte to 0xFF, while the constants hold only red, green
            // and blue; the mask removes the alpha before they are compared.
            EXPECT_EQ(got->rgb() & 0xFFFFFF, *c.colour);
        }
    }
}

TEST(PickerYearChoice, NumberEmptyDisabledAndOther)
{
    // Blanks around the number are dropped, and the cleaned text is handed back for the box. The
    // caption names the academic year by its two calendar years, here 2024/2025.
    auto yearCase = PickerYearChoice(u" 2024 "_s, true, false);
    ASSERT_TRUE(yearCase);
    EXPECT_EQ(yearCase->year, 2024);
    EXPECT_EQ(yearCase->boxText, u"2024"_s);
    EXPECT_EQ(yearCase->caption, u"Výběr předmětů 2024/2025"_s);
    EXPECT_FALSE(yearCase->validityColumnsVisible);

    // An empty box and a disabled one both mean all years, which is year 0. The text "2024" in the
    // disabled box is not used.
    for (const auto& [text, enabled] : {std::pair{u""_s, true}, std::pair{u"2024"_s, false}}) {
        auto all = PickerYearChoice(text, enabled, false);
        ASSERT_TRUE(all);
        EXPECT_EQ(all->year, 0);
        EXPECT_EQ(all->caption, u"Výběr předmětů - všechny akademické roky"_s);
        EXPECT_TRUE(all->validityColumnsVisible);
    }
    // With the third argument true the validity columns stay hidden even when all years are
    // listed.
    EXPECT_FALSE(PickerYearChoice(u""_s, true, true)->validityColumnsVisible);
    // Text that is no number gives an empty result, not year 0, so a typing error can't be taken
    // for all years.
    EXPECT_FALSE(PickerYearChoice(u"20x4"_s, true, false));
}

// --- the statement ---------------------------------------------------------------------------------

class PickerSql : public ::testing::Test {
protected:
    // The installation code is a global. It is set before each test, so the statement under test
    // and the SubjectWhere text it is compared with are built under the same value.
    void SetUp() override { InstallationCode = u"55000"_s; }
    SessionScope globals;
};

using Params = QList<std::pair<QString, QString>>;

TEST_F(PickerSql, TaughtSubjectsOfTheYearByDefault)
{
    // Only the year is set; the group kind 'M' and the condition on "V" come from the filter's
    // defaults.
    TSubjectPickerFilter f;
    f.year = 9999;
    const TBoundStatement st = PickerSelectionSql(f);
    // SubjectWhere also builds the expected text, so this checks which arguments it gets and where
    // its condition stands, not the wording of that condition.
    EXPECT_EQ(st.sql,
              (QStringList{u"Select * from POVINN"_s, u"where ("_s + SubjectWhere({}, 9999, u'M'),
                           u"  and (PVYUCOVAN=\"V\")"_s, u"      )"_s}));
    EXPECT_TRUE(st.params.isEmpty());
}

TEST_F(PickerSql, EveryQuickFilterIsBound)
{
    TSubjectPickerFilter f;
    f.year = 2024;
    f.multiFaculty = true;
    f.faculty = u"55110"_s;
    // The blanks around the code go, the underscore is escaped and a percent sign is added: " ZO_
    // " becomes "ZO\_%", which finds codes starting with the literal text ZO_.
    f.codeStarts = u" ZO_ "_s;
    f.nameContains = u"100% zoologie"_s;
    f.institute = u"11-ZOO"_s;
    // The text is 12 and one backslash. The backslash is the escape character itself, so it has to
    // be doubled in the bound value.
    f.oldCodeStarts = u"12\\"_s;
    f.taught = true;
    f.notTaught = true;
    f.cancelled = true;
    // The rights condition contains an "or". The statement puts it in its own brackets, because
    // "and" binds tighter and a bare "or" would let through rows that fail the other filters.
    f.rightsFilter = u"PFAKULTA = \"55110\" or PFAKULTA is null"_s;
    const TBoundStatement st = PickerSelectionSql(f);
    const QString escape = QString::fromUtf16(kLikeEscape);
    EXPECT_EQ(st.sql,
              (QStringList{u"Select * from POVINN"_s, u"where ("_s + SubjectWhere({}, 2024, u'M'),
                           u"  and PFAKULTA = :FAKULTA"_s, u"  and POVINN like :KOD"_s + escape,
                           u"  and "_s + SearchColumnExpression(u"PNAZEV"_s, false)
                               + u" like :NAZEV"_s + escape,
                           u"  and PGARANT = :USTAV"_s, u"  and PCISPR like :CISPR"_s + escape,
                           u"  and (PVYUCOVAN=\"V\" or PVYUCOVAN=\"N\" or PVYUCOVAN=\"Z\")"_s,
                           u"      )"_s, u"  and (PFAKULTA = \"55110\" or PFAKULTA is null)"_s}));
    // The user's wildcards are searched for as themselves; the name without case and accents.
    EXPECT_EQ(st.params, (Params{{u"FAKULTA"_s, u"55110"_s},
                                 {u"KOD"_s, u"ZO\\_%"_s},
                                 {u"NAZEV"_s, u"%100\\% ZOOLOGIE%"_s},
                                 {u"USTAV"_s, u"11-ZOO"_s},
                                 {u"CISPR"_s, u"12\\\\%"_s}}));
}

TEST_F(PickerSql, NameSearchColumnAndExactness)
{
    TSubjectPickerFilter f;
    f.nameContains = u"Zoologie Obratlovců"_s;
    f.englishName = true;
    // Exactness concerns case and accents only: the column is searched as it is and the text stays
    // as typed, but the percent signs on both sides remain, so it may still stand anywhere in the
    // name.
    f.exactName = true;
    const TBoundStatement st = PickerSelectionSql(f);
    // Contains on a string list compares whole elements, so this line of the statement has to
    // match completely.
    EXPECT_TRUE(st.sql.contains(u"  and PANAZEV like :NAZEV"_s + QString::fromUtf16(kLikeEscape)));
    EXPECT_EQ(st.params, (Params{{u"NAZEV"_s, u"%Zoologie Obratlovců%"_s}}));
}

TEST_F(PickerSql, NoTeachingStateMatchesNoSubject)
{
    TSubjectPickerFilter f;
    // "Taught" is the one state that is on by default, so now none is on. The statement then asks
    // for "!", which is none of the states V, N and Z, instead of dropping the condition and
    // listing everything.
    f.taught = false;
    EXPECT_TRUE(PickerSelectionSql(f).sql.contains(u"  and PVyucovan=\"!\""_s));
}

TEST_F(PickerSql, ForeignModeDropsFacultyInstituteOldCodeAndTeachingState)
{
    TSubjectPickerFilter f;
    // The faculty, institute and old code are filled in below so that their absence from the
    // statement means something. The "taught" default is on as well and has to be dropped too;
    // only the start of the code is left as a bound value.
    f.foreignMode = true;
    f.groupKind = u'C';
    f.multiFaculty = true;
    f.faculty = u"55110"_s;
    f.institute = u"11-ZOO"_s;
    f.oldCodeStarts = u"12"_s;
    f.codeStarts = u"X"_s;
    const TBoundStatement st = PickerSelectionSql(f);
    EXPECT_EQ(
        st.sql,
        (QStringList{u"Select * from POVINN"_s, u"where ("_s + SubjectWhere({}, 0, u'C'),
                     u"  and POVINN like :KOD"_s + QString::fromUtf16(kLikeEscape), u"      )"_s}));
    EXPECT_EQ(st.params, (Params{{u"KOD"_s, u"X%"_s}}));
}

TEST_F(PickerSql, SingleFacultyInstallationHasNoFacultyCondition)
{
    TSubjectPickerFilter f;
    f.multiFaculty = false;
    f.faculty = u"55110"_s;
    // The lines are joined first so that the column name is looked for anywhere in the text, not
    // only as a whole line.
    EXPECT_FALSE(PickerSelectionSql(f).sql.join(u'\n').contains(u"PFAKULTA"_s));
}

// --- the choice ------------------------------------------------------------------------------------

class ScriptedPickerView : public TPredmetyGridView {
public:
    void setCaption(const QString& c) override { caption = c; }
    void setButtonVisible(PickerButton b, bool v) override { buttons[b] = v; }
    // A button that was never set counts as hidden, whereas the boxes below count as visible and
    // enabled until they are told otherwise.
    bool buttonVisible(PickerButton b) const override { return buttons.value(b); }
    void setButtonCaption(PickerButton b, const QString& c) override { captions[b] = c; }
    bool checked(PickerCheck c) const override { return checks.value(c); }
    void setChecked(PickerCheck c, bool v) override { checks[c] = v; }
    void setCheckEnabled(PickerCheck c, bool e) override { checkEnabled[c] = e; }
    QString boxText(PickerBox b) const override { return texts.value(b); }
    void setBoxText(PickerBox b, const QString& t) override { texts[b] = t; }
    bool boxVisible(PickerBox b) const override { return visible.value(b, true); }
    void setBoxVisible(PickerBox b, bool v) override { visible[b] = v; }
    bool boxEnabled(PickerBox b) const override { return enabled.value(b, true); }
    void setBoxEnabled(PickerBox b, bool e) override { enabled[b] = e; }
    // Only the code at the selected index is kept; the second list is ignored. A negative index,
    // or one past the end, leaves the faculty empty.
    void setFacultyItems(const QStringList& c, const QStringList&, int s) override
    {
        faculty = s >= 0 ? c.value(s) : QString();
    }
    QString facultyCode() const override { return faculty; }
    void setChosenLines(const QStringList& l, int s) override
    {
        chosen = l;
        chosenSelected = s;
    }
    int chosenIndex() const override { return chosenSelected; }
    void setValidityColumnsVisible(bool v) override { validity = v; }
    void setStatus(const QString&, const QString&) override {}
    void setDetailVisible(bool v) override { detail = v; }
    void setForeignNameVisible(bool v) override { foreignName = v; }
    void setDetailEditable(bool e) override { detailEditable = e; }
    void focus(PickerBox) override {}
    void repaintGrid() override { ++repaints; }
    void beep() override { ++beeps; }
    void message(const QString& t) override { messages << t; }
    bool ask(const QString& q) override
    {
        questions << q;
        return answer;
    }
    // Stands in for the modal loop: the script acts as the user while the picker is open, then the
    // result set beforehand is returned.
    PickerResult showModal() override
    {
        if (whileShown)
            whileShown();
        return result;
    }
    // Only records the request. It doesn't change what showModal returns, so a test that wants a
    // cancelled dialog sets the result itself.
    void close(PickerResult r) override { closed = r; }

    QString caption, faculty;
    QMap<PickerButton, bool> buttons;
    QMap<PickerButton, QString> captions;
    QMap<PickerCheck, bool> checks, checkEnabled;
    QMap<PickerBox, QString> texts;
    QMap<PickerBox, bool> visible, enabled;
    QStringList chosen, messages, questions;
    int chosenSelected = -1, repaints = 0, beeps = 0;
    bool validity = true, detail = false, foreignName = false, detailEditable = false;
    // Questions are answered with no unless a test says yes.
    bool answer = false;
    std::function<void()> whileShown;
    PickerResult result = PickerResult::Ok;
    std::optional<PickerResult> closed;
};

// Rows of POVINN in memory; the list is every row (the statement is what the tests look at).
class MemoryPickerDb : public TPredmetyGridDatabase {
public:
    using Row = std::map<QString, QString>;
    std::vector<Row> rows;
    int current = -1;
    QList<TBoundStatement> statements;
    bool writable = false;
    std::map<QString, int> exams;
    QStringList deleted, smallGroups;

    // Keeps the statement but doesn't run it: the rows are never filtered, and the position goes
    // back to the first one, as after a fresh query.
    bool openList(const TBoundStatement& st) override
    {
        statements << st;
        current = rows.empty() ? -1 : 0;
        return true;
    }
    int rowCount() const override { return static_cast<int>(rows.size()); }
    // No current row and an unknown field both read as an empty string.
    QString currentValue(const QString& field) const override
    {
        if (current < 0)
            return {};
        const auto it = rows[static_cast<size_t>(current)].find(field);
        return it == rows[static_cast<size_t>(current)].end() ? QString() : it->second;
    }
    // Compares the code exactly, so it has to arrive without padding. A code that isn't found
    // leaves the position where it was. Each row must have a POVINN entry, as at() throws without
    // one.
    bool locate(const QString& code) override
    {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].at(u"POVINN"_s) == code) {
                current = static_cast<int>(i);
                return true;
            }
        return false;
    }
    void first() override { current = rows.empty() ? -1 : 0; }
    void setWritable(bool w) override { writable = w; }
    Lookup subjectExists(const QString& code, QChar, int) override
    {
        for (const Row& r : rows)
            if (r.at(u"POVINN"_s) == code)
                return Lookup::Yes;
        return Lookup::No;
    }
    QString subjectName(const QString& code, const QString&, int) override
    {
        for (const Row& r : rows)
            if (r.at(u"POVINN"_s) == code)
                return r.at(u"PNAZEV"_s);
        return {};
    }
    // A code without an entry counts as zero exams, because the map's operator[] inserts a 0 for
    // it.
    std::optional<int> examCount(const QString& code) override { return exams[code]; }
    // The deletion is only noted; the row stays in memory and can be located again.
    bool deleteSubject(const QString& code, QString&) override
    {
        deleted << code;
        return true;
    }
    void chooseSmallGroup(const QString& code, int) override { smallGroups << code; }
};

class PickerChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        AppKind = u'K';
        // The log goes to the temporary directory, so that a test reads only what it caused
        // itself.
        LogFileName = tmp.filePath(u"lumo.log"_s);
        InstallationCode = u"55000"_s;
        // Each test starts without any rights and adds the ones it needs.
        UserRights = TPrava{};
        // The faculties as the code-list service keeps them.
        CachedCodeList faculties;
        faculties.AddRow(u"55110"_s, u"0"_s, u"Přírodovědecká fakulta"_s, {});
        faculties.AddRow(u"55210"_s, u"0"_s, u"Filozofická fakulta"_s, {});
        CachedCodeListNames = {u"FAK"_s};
        CachedCodeLists = {faculties};
        // PSKUPINA tells the rows apart: empty is an ordinary subject, "M" a group that can be
        // expanded, "C" a foreign subject. ABC is a prefix of ABC1 on purpose, to catch
        // comparisons by prefix.
        db.rows = {
            {{u"POVINN"_s, u"ABC"_s}, {u"PNAZEV"_s, u"Áčko"_s}, {u"PSKUPINA"_s, {}}},
            {{u"POVINN"_s, u"ABC1"_s}, {u"PNAZEV"_s, u"Áčko jedna"_s}, {u"PSKUPINA"_s, u"M"_s}},
            {{u"POVINN"_s, u"X00000001"_s}, {u"PNAZEV"_s, u"Cizí"_s}, {u"PSKUPINA"_s, u"C"_s}}};
    }
    // The rights and the cached code lists are globals, so they are emptied here for whatever runs
    // next.
    void TearDown() override
    {
        UserRights = TPrava{};
        CachedCodeListNames.clear();
        CachedCodeLists.clear();
    }

    // Moves to the row of the code and double-clicks it.
    void dblClick(const QString& code)
    {
        // A failed assertion leaves only this helper; the double click is skipped, but the calling
        // test goes on.
        ASSERT_TRUE(db.locate(code));
        picker.GridDblClick();
    }

    SessionScope globals;
    QTemporaryDir tmp;
    ScriptedPickerView view;
    MemoryPickerDb db;
    // Declared after the view and the database because it is constructed from both, and members
    // are built in the order of their declaration.
    TPredmetyGridController picker{view, db};
};

TEST_F(PickerChoice, EmptyCodeOpensEmptyAndOkWithoutAChoiceGivesEmptyTexts)
{
    // "old" is in no row, so nothing gets chosen. Ok then overwrites both strings with empty ones
    // instead of keeping them.
    QString code = u"old"_s, name = u"old"_s;
    EXPECT_TRUE(picker.PickSubject(code, name, 9999, u"55110"_s, u'M'));
    EXPECT_TRUE(code.isEmpty());
    EXPECT_TRUE(name.isEmpty());
    EXPECT_TRUE(view.chosen.isEmpty());
    // The opening ran the selection once, with the teaching state "V".
    ASSERT_EQ(db.statements.size(), 1);
    EXPECT_TRUE(db.statements[0].sql.contains(u"  and (PVYUCOVAN=\"V\")"_s));
    EXPECT_FALSE(view.checkEnabled[PickerCheck::Foreign]);
    EXPECT_FALSE(view.buttonVisible(PickerButton::NewForeign));
    EXPECT_FALSE(view.buttonVisible(PickerButton::EditForeign));
    EXPECT_FALSE(view.boxVisible(PickerBox::Faculty));
    EXPECT_FALSE(view.boxVisible(PickerBox::Year));
    EXPECT_FALSE(view.boxVisible(PickerBox::OldCode));
    // The faculty box is hidden, yet it still carries the faculty passed in.
    EXPECT_EQ(view.facultyCode(), u"55110"_s);
    EXPECT_TRUE(logTexts(LogFileName).isEmpty());
}

TEST_F(PickerChoice, TheChoiceReturnsCodeAndNameWithTheirBlanks)
{
    view.whileShown = [&] {
        dblClick(u"ABC1"_s);
        picker.BOkClick();
    };
    QString code, name;
    EXPECT_TRUE(picker.PickSubject(code, name, 9999, u"55110"_s, u'M'));
    // The code comes back as the ten-character field and the name as 120 characters; a caller
    // comparing them with plain text has to trim first.
    EXPECT_EQ(code, u"ABC1      "_s);
    EXPECT_EQ(name, PadRight(u"Áčko jedna"_s, 120));
    EXPECT_EQ(view.closed, PickerResult::Ok);
}

TEST_F(PickerChoice, ReturnLeavesCodeAndNameAsTheyWere)
{
    view.result = PickerResult::Cancel;
    // A subject is double-clicked so that there is a choice to throw away; both strings must still
    // keep their old content.
    view.whileShown = [&] { dblClick(u"ABC"_s); };
    QString code = u"ABC1"_s, name = u"keep"_s;
    EXPECT_FALSE(picker.PickSubject(code, name, 9999, u"55110"_s, u'M'));
    EXPECT_EQ(code, u"ABC1"_s);
    EXPECT_EQ(name, u"keep"_s);
}

TEST_F(PickerChoice, AnInitialCodeIsChosenWhenItExistsAndReportedOtherwise)
{
    picker.Open(u"ABC1"_s, 9999, u"55110"_s, u'M');
    ASSERT_EQ(view.chosen.size(), 1);
    EXPECT_EQ(ChosenLineCode(view.chosen[0]), u"ABC1      "_s);

    // The code has 11 characters and the message shows the ten of the code field. Opening again
    // also drops the subject chosen before.
    picker.Open(u"NEEXISTUJE1"_s, 9999, u"55110"_s, u'M');
    EXPECT_TRUE(view.chosen.isEmpty());
    EXPECT_EQ(view.messages, QStringList{u"Nenalezen předmět: NEEXISTUJE"_s});
}

TEST_F(PickerChoice, ASecondChoiceReplacesTheFirstAndAChosenOneIsTakenBack)
{
    picker.Open({}, 9999, u"55110"_s, u'M');
    dblClick(u"ABC1"_s);
    dblClick(u"ABC"_s);  // a prefix of the chosen code: another subject, which replaces it
    ASSERT_EQ(view.chosen.size(), 1);
    EXPECT_EQ(ChosenLineCode(view.chosen[0]).trimmed(), u"ABC"_s);
    EXPECT_TRUE(picker.IsChosen(u"ABC"_s));
    EXPECT_FALSE(picker.IsChosen(u"ABC1"_s));
    dblClick(u"ABC"_s);
    EXPECT_TRUE(view.chosen.isEmpty());
    // One repaint for each of the three double clicks, since each changes which code cell is
    // coloured.
    EXPECT_EQ(view.repaints, 3);

    // Only the code cell of a chosen subject is aqua.
    dblClick(u"ABC1"_s);
    // The state "V" has no colour of its own, so a colour here can come only from the subject
    // being chosen.
    EXPECT_TRUE(picker.CellBackground(true, u"ABC1"_s, u"V"_s));
    EXPECT_FALSE(picker.CellBackground(false, u"ABC1"_s, u"V"_s));
    EXPECT_FALSE(picker.CellBackground(true, u"ABC"_s, u"V"_s));
}

TEST_F(PickerChoice, TheChosenListMovesTheGridAndLosesLines)
{
    picker.Open(u"ABC1"_s, 9999, u"55110"_s, u'M');
    // Puts the grid on the first row, ABC, so that activation has to move it to the chosen ABC1.
    db.first();
    picker.FormActivate();
    EXPECT_EQ(db.currentValue(u"POVINN"_s), u"ABC1"_s);
    EXPECT_EQ(view.chosenSelected, 0);

    db.first();
    picker.ChosenDblClick();
    EXPECT_EQ(db.currentValue(u"POVINN"_s), u"ABC1"_s);

    picker.BVymazatClick();
    EXPECT_TRUE(view.chosen.isEmpty());
    // The list is already empty, so there is nothing to remove and the picker beeps.
    picker.BVymazatClick();
    EXPECT_EQ(view.beeps, 1);
}

TEST_F(PickerChoice, DetailViewTogglesAndOkReturnsToTheList)
{
    picker.Open({}, 9999, u"55110"_s, u'M');
    picker.BPredmetClick();
    EXPECT_EQ(picker.PickerView, 1);
    EXPECT_TRUE(view.detail);
    EXPECT_EQ(view.captions[PickerButton::ShowSubject], u"Zvětšit ta&bulku"_s);
    picker.BPredmetClick();
    EXPECT_EQ(picker.PickerView, 0);
    EXPECT_EQ(view.captions[PickerButton::ShowSubject], u"Zo&braz předmět"_s);
    // Opens the detail once more, so that Ok has a view to return from; it goes back to the list
    // and closes in one step.
    picker.BPredmetClick();
    picker.BOkClick();
    EXPECT_EQ(picker.PickerView, 0);
    EXPECT_FALSE(view.detail);
    EXPECT_EQ(view.closed, PickerResult::Ok);
}

TEST_F(PickerChoice, TheDetailPanelTakesTypingOnlyWithTheWriteRight)
{
    picker.Open({}, 9999, u"55110"_s, u'M');
    EXPECT_FALSE(db.writable);
    EXPECT_FALSE(view.detailEditable);
    UserRights.URec[tbPOVINN] = rrRead | rrWrite;
    // Open hands the write right on to both the database and the detail panel, so the picker is
    // opened again after the right was added.
    picker.Open({}, 9999, u"55110"_s, u'M');
    EXPECT_TRUE(db.writable);
    EXPECT_TRUE(view.detailEditable);
}

TEST_F(PickerChoice, SmallGroupsOnlyForGroupsAndTheForeignNameOnlyForForeignSubjects)
{
    picker.Open({}, 9999, u"55110"_s, u'M');
    ASSERT_TRUE(db.locate(u"ABC"_s));
    // Locating a row in memory notifies nobody, so the change of row is reported by hand.
    picker.RowChanged();
    EXPECT_FALSE(view.foreignName);
    picker.BRozbalMSClick();
    EXPECT_EQ(view.messages, QStringList{u"Není co zobrazit"_s});
    ASSERT_TRUE(db.locate(u"ABC1"_s));
    picker.BRozbalMSClick();
    EXPECT_EQ(db.smallGroups, QStringList{u"ABC1"_s});
    ASSERT_TRUE(db.locate(u"X00000001"_s));
    picker.RowChanged();
    EXPECT_TRUE(view.foreignName);
}

TEST_F(PickerChoice, HiddenDeleteNeedsTheRightAnOrdinaryUnusedSubjectAndAYes)
{
    picker.Open({}, 9999, u"55110"_s, u'M');
    // The answer is yes during all the refusals, so a check that failed to stop the deletion would
    // show up in the deleted list.
    view.answer = true;
    ASSERT_TRUE(db.locate(u"ABC"_s));
    picker.BZrusitPredmetClick();
    EXPECT_TRUE(db.deleted.isEmpty());
    EXPECT_EQ(view.messages.value(0), u"Nemáte právo rušit předměty."_s);
    // The right is checked before the question, so the user isn't asked about something that would
    // be refused anyway.
    EXPECT_TRUE(view.questions.isEmpty());

    UserRights.URec[tbPOVINN] = rrRead | rrDelete;
    ASSERT_TRUE(db.locate(u"X00000001"_s));
    picker.BZrusitPredmetClick();
    EXPECT_EQ(view.messages.value(1), u"Cizí předmět nelze smazat."_s);

    db.exams[u"ABC1"_s] = 3;
    ASSERT_TRUE(db.locate(u"ABC1"_s));
    picker.BZrusitPredmetClick();
    EXPECT_EQ(view.messages.value(2),
              u"Předmět ABC1 nelze zrušit, protože je použit 3 krát ve zkouškách"_s);

    view.answer = false;
    ASSERT_TRUE(db.locate(u"ABC"_s));
    picker.BZrusitPredmetClick();
    EXPECT_TRUE(db.deleted.isEmpty());
    view.answer = true;
    // The refused question left the grid on ABC, so the same row is deleted without locating it
    // again.
    picker.BZrusitPredmetClick();
    EXPECT_EQ(db.deleted, QStringList{u"ABC"_s});
    EXPECT_EQ(view.questions.last(), u"Opravdu chcete zrušit předmět ABC"_s);
}

TEST_F(PickerChoice, EnglishNamesFollowTheBoxAndKeepTheCurrentSubject)
{
    picker.Open({}, 9999, u"55110"_s, u'M');
    ASSERT_TRUE(db.locate(u"ABC1"_s));
    view.checks[PickerCheck::English] = true;
    // Without a text in the name box the statement has no name condition, and the English column
    // wouldn't appear in it.
    view.texts[PickerBox::Name] = u"jedna"_s;
    picker.CBEngClick();
    EXPECT_EQ(DisplayLanguage, u"ENG"_s);
    EXPECT_TRUE(db.statements.last().sql.join(u'\n').contains(u"PANAZEV"_s));
    // Running the list again puts the memory database on its first row, ABC, so the picker must
    // have located ABC1 again afterwards.
    EXPECT_EQ(db.currentValue(u"POVINN"_s), u"ABC1"_s);
    view.checks[PickerCheck::English] = false;
    picker.CBEngClick();
    EXPECT_TRUE(DisplayLanguage.isEmpty());
}

TEST_F(PickerChoice, DetailPostPassesTheEditorsRules)
{
    // The smallest set of values used here that passes; the tests below spoil one field at a time.
    // A field missing from the map reads as empty.
    std::map<QString, QString> row{{u"PNAZEV"_s, u"Zoologie"_s}, {u"VSEMPOC"_s, u"1"_s},
                                   {u"VROZSAHPR1"_s, u"2"_s},    {u"VROZSAHCV1"_s, u"1"_s},
                                   {u"V1BODY"_s, u"0"_s},        {u"VTYP"_s, u"Z"_s},
                                   {u"PGARANT"_s, u"11-ZOO"_s},  {u"PVYUCOVAN"_s, u"V"_s}};
    auto value = [&](const QString& f) { return row.count(f) ? row.at(f) : QString(); };
    const QStringList lists{u"TYPYPOV"_s, u"USTAV"_s, u"PVYUC"_s};
    // Accepts the three codes in any of the three lists, so it shows that a code is looked up, not
    // that the right list is asked.
    auto exists = [&](const QString& list, const QString& code) {
        return lists.contains(list) && (code == u"Z"_s || code == u"11-ZOO"_s || code == u"V"_s);
    };
    EXPECT_TRUE(picker.DetailPostRefusal(value, exists).isEmpty());
    // One more than the largest allowed value, 999.
    row[u"VROZSAHPR1"_s] = u"1000"_s;
    EXPECT_EQ(picker.DetailPostRefusal(value, exists),
              u"Rozsah přednášky v 1. semestru zadejte v rozsahu 0 až 999"_s);
    // Restored first, so that the unknown code "Q" is the only reason left for a refusal.
    row[u"VROZSAHPR1"_s] = u"2"_s;
    row[u"PVYUCOVAN"_s] = u"Q"_s;
    EXPECT_EQ(picker.DetailPostRefusal(value, exists),
              StdMessageDetailText(10, u"předmět vyučován"_s));
}

}  // namespace
