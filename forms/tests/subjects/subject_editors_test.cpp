// The subject editor and the foreign-subject editor without a window and without a database: the
// rules of OK as tables, the small helpers, and the edits driven through scripted views over a row
// in memory.

#include "forms/subjects/_epredm.h"
#include "forms/subjects/_epredmcizi.h"
#include "forms/tests/subjects/ScriptedEditorView.h"

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/sql/_SqlBuild.h"

#include "tests/support/LumoTestEnv.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/foundation/SessionScope.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <map>

using namespace lumo;
using namespace lumo::test;
using namespace Qt::StringLiterals;

namespace {

// The label and message constants are char16_t arrays, and fromUtf16 without a length reads up to
// the terminating zero, so this helper takes only zero-terminated text.
QString text(const char16_t* t) { return QString::fromUtf16(t); }

// --- the subject editor's rules ------------------------------------------------------------------

// A new one-semester subject that passes every rule.
TSubjectEditInput validSubject()
{
    // The values depend on one another. Start "3" goes with a count of "1", and the single letter
    // "Z" matches a single semester. The second semester's numbers, the institute, the year extent
    // and the teaching subject stay unset, so a case that changes one field breaks one rule at a
    // time.
    TSubjectEditInput in;
    in.newCode = true;
    in.code = u"NEW1"_s;
    in.semesterStart = u"3"_s;
    in.semesterCount = u"1"_s;
    in.name = u"Nový předmět"_s;
    in.numbers.lecture1 = u"2"_s;
    in.numbers.seminar1 = u"1"_s;
    in.numbers.points1 = u"0"_s;
    in.numbers.credits1 = u"3"_s;
    in.examination = u"Z"_s;
    in.teachingStateChosen = true;
    return in;
}

TSubjectLookups subjectLookups()
{
    // These answers replace the database. A code gives one of three results: ZOO101 is found,
    // BROKEN makes the lookup itself fail, and any other code is free. The cases below rely on
    // these exact codes.
    TSubjectLookups l;
    l.subjectAnywhere = [](const QString& c) {
        return c == u"ZOO101"_s ? Lookup::Yes : c == u"BROKEN"_s ? Lookup::Failed : Lookup::No;
    };
    // A list that is not named here knows no code, so a rule that asked for the wrong list would
    // refuse even a valid value and the "valid" case would fail.
    l.codeExists = [](const QString& list, const QString& c) {
        if (list == u"TYPYPOV"_s)
            return QStringList{u"Z"_s, u"K"_s, u"C"_s, u"ZC"_s}.contains(c);
        if (list == u"USTAV"_s)
            return c == u"11-ZOO"_s;
        return false;
    };
    l.ordinarySubject = [](const QString& c) {
        return c == u"ZOO101"_s ? Lookup::Yes : Lookup::No;
    };
    return l;
}

TEST(SubjectEditVerdict, TheFirstFailingRuleDecides)
{
    // Message 8 reports a value that is not in its code list and message 10 a required field left
    // empty. The expected texts come from the message functions, so the table checks which message
    // is given for which label and does not repeat its wording.
    const auto notIn = [](const char16_t* label) {
        return StdMessageForFieldText(8, QString::fromUtf16(label));
    };
    const auto required = [](const char16_t* label) {
        return StdMessageDetailText(10, QString::fromUtf16(label));
    };
    // A case changes a fresh valid input and names what the verdict must then say. With one fault
    // per case the message identifies the rule; a case with two faults fixes the order of the
    // rules.
    struct Case {
        const char* what;
        std::function<void(TSubjectEditInput&)> change;
        QStringList messages;  // empty: the subject passes
        SubjectControl focus;
    };
    const Case cases[] = {
        {"valid", [](TSubjectEditInput&) {}, {}, SubjectControl::None},
        {"no code",
         [](TSubjectEditInput& i) { i.code = u"  "_s; },
         {required(kSubjectCodeLabel)},
         SubjectControl::Code},
        {"code in use",
         [](TSubjectEditInput& i) { i.code = u"ZOO101"_s; },
         {text(kDuplicateSubjectCode)},
         SubjectControl::Code},
        {"code lookup failed",
         [](TSubjectEditInput& i) { i.code = u"BROKEN"_s; },
         {},
         SubjectControl::Code},
        {"existing code kept",
         [](TSubjectEditInput& i) {
             // ZOO101 is in use, yet it passes here because the duplicate check applies to a new
             // code. Without that condition no existing subject could be saved under its own code.
             i.newCode = false;
             i.code = u"ZOO101"_s;
         },
         {},
         SubjectControl::None},
        {"both semesters start",
         [](TSubjectEditInput& i) { i.semesterCount = u"2"_s; },
         {text(kBothSemestersMeansOne)},
         SubjectControl::None},
        {"no name",
         [](TSubjectEditInput& i) { i.name.clear(); },
         {required(kNameLabel)},
         SubjectControl::Name},
        {"name before numbers",
         [](TSubjectEditInput& i) {
             // Two faults at once: the name is missing and 1000 lectures exceed 999. Only the
             // message for the name is expected, so the name must be checked before the numbers
             // and the checking must stop there.
             i.name.clear();
             i.numbers.lecture1 = u"1000"_s;
         },
         {required(kNameLabel)},
         SubjectControl::Name},
        {"lectures too many",
         [](TSubjectEditInput& i) { i.numbers.lecture1 = u"1000"_s; },
         {u"Rozsah přednášky v 1. semestru zadejte v rozsahu 0 až 999"_s},
         SubjectControl::Lecture1},
        {"seminars no number",
         [](TSubjectEditInput& i) { i.numbers.seminar1 = u"1a"_s; },
         {RangeVerdict(u"1a"_s, 0, 999, true, text(kSeminar1Label), {}).message},
         SubjectControl::Seminar1},
        {"second points too many",
         [](TSubjectEditInput& i) {
             // The second semester's points are range-checked here in a subject that has two
             // semesters. Start "1" and the two-letter "ZC" keep the earlier semester rule and the
             // later examination rule satisfied, so 1000, one above the limit, is the only fault.
             i.semesterStart = u"1"_s;
             i.semesterCount = u"2"_s;
             i.examination = u"ZC"_s;
             i.numbers.points2 = u"1000"_s;
         },
         {u"body za 2. semestr zadejte v rozsahu 0 až 999"_s},
         SubjectControl::Points2},
        {"examination missing",
         [](TSubjectEditInput& i) { i.examination.clear(); },
         {required(kExaminationLabel)},
         SubjectControl::Examination},
        {"examination unknown",
         [](TSubjectEditInput& i) { i.examination = u"Q"_s; },
         {notIn(kExaminationLabel)},
         SubjectControl::Examination},
        {"examination of two semesters",
         [](TSubjectEditInput& i) { i.examination = u"ZC"_s; },
         {text(kExaminationSemesters)},
         SubjectControl::Examination},
        {"institute unknown",
         [](TSubjectEditInput& i) { i.institute = u"NOPE"_s; },
         {notIn(kInstituteLabel)},
         SubjectControl::Institute},
        {"institute known",
         [](TSubjectEditInput& i) { i.institute = u"11-ZOO"_s; },
         {},
         SubjectControl::None},
        {"no teaching state",
         [](TSubjectEditInput& i) { i.teachingStateChosen = false; },
         {required(kTeachingStateLabel)},
         SubjectControl::TeachingState},
        {"extent not digits",
         [](TSubjectEditInput& i) { i.yearExtent = u"12a"_s; },
         {DigitsVerdict(u"12a"_s, false, text(kYearExtentLabel), false).message},
         SubjectControl::YearExtent},
        {"teaching subject itself",
         [](TSubjectEditInput& i) { i.teachingSubject = u"NEW1 "_s; },
         {text(kTeachingSubjectIsSelf)},
         SubjectControl::TeachingSubject},
        {"teaching subject unknown",
         [](TSubjectEditInput& i) { i.teachingSubject = u"MS1"_s; },
         {u"Nenalezen předmět (nebo nemáte právo ho použít): MS1"_s},
         SubjectControl::TeachingSubject},
        {"teaching subject known",
         [](TSubjectEditInput& i) { i.teachingSubject = u"ZOO101"_s; },
         {},
         SubjectControl::None},
        {"assigned points of two semesters",
         [](TSubjectEditInput& i) {
             // Start "1", count "2" and "ZC" form a valid two-semester subject, which leaves the
             // assigned points as the only thing to refuse. The next case shows the same flag
             // passing with one semester.
             i.semesterStart = u"1"_s;
             i.semesterCount = u"2"_s;
             i.examination = u"ZC"_s;
             i.assignedPoints = true;
         },
         {u"Předmět \"Přidělené body\" musí být jednosemestrální"_s},
         SubjectControl::None},
        {"assigned points of one semester",
         [](TSubjectEditInput& i) { i.assignedPoints = true; },
         {},
         SubjectControl::None},
    };
    for (const Case& c : cases) {
        TSubjectEditInput in = validSubject();
        c.change(in);
        const TSubjectVerdict v = SubjectEditVerdict(in, subjectLookups());
        // An empty message list alone does not mean success. The failed lookup of BROKEN gives no
        // message but still refuses the subject and points at the code, so both the messages and
        // the focus must be empty for a pass.
        const bool passes = c.messages.isEmpty() && c.focus == SubjectControl::None;
        EXPECT_EQ(v.ok, passes) << c.what;
        EXPECT_EQ(v.messages, c.messages) << c.what;
        EXPECT_EQ(v.focus, c.focus) << c.what;
        // The conversion to std::string compares the characters; comparing the two char pointers
        // would compare addresses. Just one case may report a duplicate, and the editor later uses
        // that to return the code already in use.
        EXPECT_EQ(v.duplicateCode, std::string(c.what) == "code in use") << c.what;
    }
}

TEST(SubjectEditVerdict, EmptyNumbersBecomeZeroAndAMissingSemesterIsCleared)
{
    TSubjectEditInput in = validSubject();
    // All numbers are emptied and then the second semester gets 4 lectures, although the subject
    // has one semester. The verdict must fill the first semester with zeros and drop the stray 4.
    in.numbers = {};
    in.numbers.lecture2 = u"4"_s;
    const TSubjectVerdict one = SubjectEditVerdict(in, subjectLookups());
    EXPECT_TRUE(one.ok);
    for (SubjectControl c : {SubjectControl::Lecture1, SubjectControl::Seminar1,
                             SubjectControl::Points1, SubjectControl::Credits1})
        EXPECT_EQ(one.WrittenText(c), u"0"_s);
    // The result tells two situations apart: a present but empty text means that the control is to
    // be cleared, while no text at all means that the control is left alone. Lecture2 held "4" and
    // is cleared.
    EXPECT_EQ(one.WrittenText(SubjectControl::Lecture2), QString());
    EXPECT_FALSE(one.WrittenText(SubjectControl::Seminar2));  // empty already: nothing written

    // The same input now has two semesters, so the 4 lectures are legitimate and need no write,
    // while the empty seminars and credits of the second semester become "0".
    in.semesterStart = u"1"_s;
    in.semesterCount = u"2"_s;
    in.examination = u"ZC"_s;
    const TSubjectVerdict two = SubjectEditVerdict(in, subjectLookups());
    EXPECT_TRUE(two.ok);
    EXPECT_FALSE(two.WrittenText(SubjectControl::Lecture2));
    EXPECT_EQ(two.WrittenText(SubjectControl::Seminar2), u"0"_s);
    EXPECT_EQ(two.WrittenText(SubjectControl::Credits2), u"0"_s);

    // A rule that fails early writes nothing back.
    in.semesterStart = u"3"_s;
    // Start "3" with a count of "2" breaks the semester rule. The numbers are still empty here, so
    // a verdict that collected its zeros before checking the semesters would return writes from a
    // refused edit.
    EXPECT_TRUE(SubjectEditVerdict(in, subjectLookups()).writes.isEmpty());
}

TEST(SubjectHelpers, AssignedPointsSemestersAndNumbers)
{
    // The stored value decides together with the box. Empty, "N", "A" and "1" follow the box and
    // give "A" or "N"; "B" and "C1" are other kinds and survive whatever the box says. The last
    // column is what the box shows for the stored value: "1" shows unticked, "B" ticked.
    struct Case {
        QString stored;
        bool checked;
        QString value;
        bool shownChecked;
    };
    for (const Case& c : {Case{{}, true, u"A"_s, false}, Case{u"N"_s, false, u"N"_s, false},
                          Case{u"A"_s, false, u"N"_s, true}, Case{u"B"_s, false, u"B"_s, true},
                          Case{u"C1"_s, true, u"C1"_s, true}, Case{u"1"_s, true, u"A"_s, false}}) {
        EXPECT_EQ(AssignedPointsValue(c.stored, c.checked), c.value) << c.stored.toStdString();
        EXPECT_EQ(AssignedPointsChecked(c.stored), c.shownChecked) << c.stored.toStdString();
    }
    // The count decides the start: one semester gives "3" and hides the second semester, two give
    // "1" and show it.
    EXPECT_EQ(SemesterRule(u"1"_s).start, u"3"_s);
    EXPECT_FALSE(SemesterRule(u"1"_s).secondSemester);
    EXPECT_EQ(SemesterRule(u"2"_s).start, u"1"_s);
    EXPECT_TRUE(SemesterRule(u"2"_s).secondSemester);
    // Surrounding blanks are ignored, and text that is no number counts as 0, so the sums of
    // points and credits can be formed from empty fields.
    EXPECT_EQ(WholeNumberOr0(u" 12 "_s), 12);
    EXPECT_EQ(WholeNumberOr0(u"x"_s), 0);
    EXPECT_EQ(WholeNumberOr0({}), 0);
}

// --- the foreign-subject editor's rules ----------------------------------------------------------

TForeignSubjectInput validForeign()
{
    // A foreign state goes with a foreign name and no Czech university; the two university fields
    // exclude each other. The cases below break this pairing from both sides.
    TForeignSubjectInput in;
    in.semesterCount = u"1"_s;
    in.name = u"Ökologie der Tiere"_s;
    in.englishName = u"Animal Ecology"_s;
    in.numbers.lecture1 = u"2"_s;
    in.numbers.seminar1 = u"2"_s;
    in.numbers.points1 = u"0"_s;
    in.numbers.credits1 = u"5"_s;
    in.examination1 = u"C"_s;
    in.state = u"276"_s;
    in.foreignName = u"Universität Leipzig"_s;
    in.languageChosen = true;
    return in;
}

TForeignSubjectLookups foreignLookups()
{
    TForeignSubjectLookups l;
    l.codeExists = [](const QString& list, const QString& c) {
        // ZTYPV holds the single letters of one semester and TYPYPOV the examination of the whole
        // subject. "CC" is missing from the second list on purpose, so two valid letters can still
        // make an invalid pair. The map is static and is built once.
        static const std::map<QString, QStringList> lists{
            {u"ZEM"_s, {u"203"_s, u"276"_s}},
            {u"VYS_VOS"_s, {u"11000"_s}},
            {u"ZTYPV"_s, {u"Z"_s, u"K"_s, u"C"_s}},
            {u"TYPYPOV"_s, {u"Z"_s, u"K"_s, u"C"_s, u"ZC"_s, u"ZK"_s}}};
        const auto it = lists.find(list);
        // The map is const, so the list is looked up with find; an unknown list answers false.
        return it != lists.end() && it->second.contains(c);
    };
    return l;
}

TEST(ForeignSubjectVerdict, TheFirstFailingRuleDecides)
{
    const QString rule = text(kForeignUniversityRule);
    const auto notIn = [](const char16_t* label) {
        return StdMessageForFieldText(8, QString::fromUtf16(label));
    };
    const auto required = [](const char16_t* label) {
        return StdMessageDetailText(10, QString::fromUtf16(label));
    };
    // Unlike in the subject editor's table, a case may expect two messages: the specific one for
    // the field and then the general rule on foreign and Czech universities. Their order is part
    // of what is compared.
    struct Case {
        const char* what;
        std::function<void(TForeignSubjectInput&)> change;
        QStringList messages;
        SubjectControl focus;
    };
    const Case cases[] = {
        {"valid foreign", [](TForeignSubjectInput&) {}, {}, SubjectControl::None},
        {"valid Czech",
         [](TForeignSubjectInput& i) {
             // State 203 switches the rule round: the foreign name must be empty and the Czech
             // university must be a known code, so both fields have to change together with the
             // state.
             i.state = u"203"_s;
             i.foreignName.clear();
             i.czechUniversity = u"11000"_s;
         },
         {},
         SubjectControl::None},
        {"no state",
         [](TForeignSubjectInput& i) { i.state.clear(); },
         {required(kForeignStateLabel)},
         SubjectControl::State},
        {"unknown state",
         [](TForeignSubjectInput& i) { i.state = u"999"_s; },
         {notIn(kForeignStateLabel)},
         SubjectControl::State},
        {"foreign state without the name",
         [](TForeignSubjectInput& i) { i.foreignName.clear(); },
         {required(kForeignNameLabel), rule},
         SubjectControl::ForeignName},
        {"foreign state with a Czech university",
         [](TForeignSubjectInput& i) { i.czechUniversity = u"11000"_s; },
         {rule},
         SubjectControl::CzechUniversity},
        {"Czech state with a foreign name",
         [](TForeignSubjectInput& i) {
             // The foreign name is still the one from the valid input. The Czech university itself
             // is fine, which is why the focus goes to the foreign name and the general rule
             // stands alone.
             i.state = u"203"_s;
             i.czechUniversity = u"11000"_s;
         },
         {rule},
         SubjectControl::ForeignName},
        {"Czech state with an unknown university",
         [](TForeignSubjectInput& i) {
             i.state = u"203"_s;
             i.foreignName.clear();
             i.czechUniversity = u"99999"_s;
         },
         {notIn(kCzechUniversityLabel), rule},
         SubjectControl::CzechUniversity},
        {"no English name",
         [](TForeignSubjectInput& i) { i.englishName = u" "_s; },
         {required(kEnglishNameLabel)},
         SubjectControl::EnglishName},
        {"too many seminars",
         [](TForeignSubjectInput& i) { i.numbers.seminar1 = u"1000"_s; },
         {u"Rozsah cvičení v 1. semestru zadejte v rozsahu 0 až 999"_s},
         SubjectControl::Seminar1},
        {"no first examination",
         [](TForeignSubjectInput& i) { i.examination1.clear(); },
         {required(kExamination1Label)},
         SubjectControl::Examination1},
        {"unknown second examination",
         [](TForeignSubjectInput& i) {
             i.semesterCount = u"2"_s;
             i.secondPanelShown = true;
             i.examination2 = u"Q"_s;
         },
         {notIn(kExamination2Label)},
         SubjectControl::Examination2},
        {"pair not an examination",
         [](TForeignSubjectInput& i) {
             // Each letter is valid by itself, since "C" is in ZTYPV, but joined they give "CC",
             // which TYPYPOV does not have. The refusal concerns the pair, and the focus goes to
             // the first letter.
             i.semesterCount = u"2"_s;
             i.secondPanelShown = true;
             i.examination2 = u"C"_s;
         },
         {notIn(kExaminationLabel)},
         SubjectControl::Examination1},
        {"no language",
         [](TForeignSubjectInput& i) { i.languageChosen = false; },
         {required(kLanguageLabel)},
         SubjectControl::Language},
    };
    for (const Case& c : cases) {
        TForeignSubjectInput in = validForeign();
        c.change(in);
        const TForeignSubjectVerdict v = ForeignSubjectVerdict(in, foreignLookups());
        // No lookup in this table can fail silently, so a refusal comes with a message and the
        // messages alone decide whether the input passes.
        EXPECT_EQ(v.ok, c.messages.isEmpty()) << c.what;
        EXPECT_EQ(v.messages, c.messages) << c.what;
        EXPECT_EQ(v.focus, c.focus) << c.what;
    }
}

TEST(ForeignSubjectVerdict, ExaminationAndSumsOfTheSemesters)
{
    // The valid input already has 5 credits in the first semester. With 2 more the sum is 7, the
    // points give 3 + 4 = 7, and the letters "Z" and "K" are joined in semester order to "ZK".
    TForeignSubjectInput in = validForeign();
    in.semesterCount = u"2"_s;
    in.secondPanelShown = true;
    in.examination1 = u"Z"_s;
    in.examination2 = u"K"_s;
    in.numbers.points1 = u"3"_s;
    in.numbers.points2 = u"4"_s;
    in.numbers.credits2 = u"2"_s;
    const TForeignSubjectVerdict two = ForeignSubjectVerdict(in, foreignLookups());
    EXPECT_TRUE(two.ok) << two.messages.join(u' ').toStdString();
    EXPECT_EQ(two.examination, u"ZK"_s);
    EXPECT_EQ(two.points, 7);
    EXPECT_EQ(two.credits, 7);
    EXPECT_EQ(two.WrittenText(SubjectControl::Lecture2), u"0"_s);

    // One semester: the second's numbers and its examination go.
    in.semesterCount = u"1"_s;
    // The second semester's 4 points, 2 credits and its "K" are still in the input. They must not
    // count any more: the sums fall back to 3 and 5, and the leftovers are written back as empty.
    in.secondPanelShown = false;
    in.examination1 = u"C"_s;
    const TForeignSubjectVerdict one = ForeignSubjectVerdict(in, foreignLookups());
    EXPECT_TRUE(one.ok) << one.messages.join(u' ').toStdString();
    EXPECT_EQ(one.examination, u"C"_s);
    EXPECT_EQ(one.points, 3);
    EXPECT_EQ(one.credits, 5);
    EXPECT_EQ(one.WrittenText(SubjectControl::Examination2), QString());
    EXPECT_EQ(one.WrittenText(SubjectControl::Points2), QString());
}

TEST(ForeignSubjectHelpers, CodesChangesQuestionAndLetters)
{
    // The number is padded with zeros to eight digits but never cut: 42 gives X00000042 and
    // 123456789 keeps its nine digits. A negative number, which is how the generator reports
    // failure, gives an empty code.
    EXPECT_EQ(ForeignSubjectCode(42), u"X00000042"_s);
    EXPECT_EQ(ForeignSubjectCode(0), u"X00000000"_s);
    EXPECT_EQ(ForeignSubjectCode(123456789), u"X123456789"_s);
    EXPECT_EQ(ForeignSubjectCode(-1), QString());

    // The members are filled by position: name, examination, state, Czech university, foreign
    // name. The changes are listed in the same order, whatever order they were made in. The
    // English name is not among them, so changing it needs no question.
    const TForeignIdentity loaded{u"N"_s, u"C"_s, u"276"_s, {}, u"Leipzig"_s};
    EXPECT_EQ(ForeignSubjectChanges(loaded, loaded), QString());
    TForeignIdentity now = loaded;
    now.name = u"M"_s;
    now.foreignName = u"Halle"_s;
    EXPECT_EQ(ForeignSubjectChanges(loaded, now), u"název předmětu, název zahraniční VŠ"_s);
    now = loaded;
    now.examination = u"Z"_s;
    now.state = u"203"_s;
    now.czechUniversity = u"11000"_s;
    EXPECT_EQ(ForeignSubjectChanges(loaded, now), u"typ examinace, stát VŠ, kód české VŠ"_s);

    EXPECT_EQ(ForeignSubjectCopyQuestion(u"název předmětu"_s, 3),
              u"Změnili jste název předmětu.\rTyto změny u předmětu nelze provést, neboť je \r3x "
              u"použit ve zkouškách.\r\rMá se vytvořit nový cizí předmět"_s);

    // The index is the semester, counted from 0. A blank or a zero character in that place means
    // no examination, and so does an index past the end; all three give an empty letter.
    EXPECT_EQ(ExaminationLetter(u"ZC"_s, 0), u"Z"_s);
    EXPECT_EQ(ExaminationLetter(u"ZC"_s, 1), u"C"_s);
    EXPECT_EQ(ExaminationLetter(u" C"_s, 0), QString());
    EXPECT_EQ(ExaminationLetter(QString(QChar(0)) + u"C"_s, 0), QString());
    EXPECT_EQ(ExaminationLetter(u"C"_s, 1), QString());
}

// --- the edits -------------------------------------------------------------------------------------

// The row of an editor in memory, and the catalogue of the subjects it was posted into.
class MemoryRecord : public TForeignSubjectRecord {
public:
    using Row = QMap<QString, QString>;
    // The row being shown or edited is a copy. The catalogue changes only when the row is posted,
    // so a cancelled edit leaves the stored subject as it was.
    Row row;
    QList<Row> stored;  // the catalogue's rows
    // An editor has to open the record and then call insert or edit before it writes a field.
    // Posting and cancelling both lead back to Browse.
    enum class State { Closed, Browse, Edit, Insert } state = State::Closed;
    QStringList opened;  // the statements' second lines
    int posts = 0, cancels = 0;
    // Set by a test to make the next post fail as a refused database write would. It stays set
    // until the test clears it.
    bool failPost = false;
    QList<int> sequence;  // the generator's next values (-1: it cannot be read)
    std::map<QString, int> exams;
    std::optional<QList<TSmallGroupItem>> groups;
    QStringList placements;
    // A non-empty text makes the placement into a small group fail with that text.
    QString placementError;

    bool open(const QStringList& sql) override
    {
        // The statement is not executed. Its second line is searched for the quoted code of each
        // stored row, and a match becomes the current row. If none matches, the row stays empty,
        // which isEmpty then reports. A statement without a second line gives an empty string
        // here, not an error.
        opened << sql.value(1);
        state = State::Browse;
        row.clear();
        for (const Row& r : stored)
            if (sql.value(1).contains(DialectLiteral(r.value(u"POVINN"_s))))
                row = r;
        return true;
    }
    void close() override { state = State::Closed; }
    // A freshly inserted row has no fields yet either, but it is not a missing subject, so the
    // answer is true only while browsing.
    bool isEmpty() const override { return row.isEmpty() && state == State::Browse; }
    bool editing() const override { return state == State::Edit; }
    bool inserting() const override { return state == State::Insert; }
    void insert() override
    {
        state = State::Insert;
        row.clear();
    }
    void edit() override { state = State::Edit; }
    void cancel() override
    {
        ++cancels;
        state = State::Browse;
        row.clear();
    }
    QString value(const QString& field) const override { return row.value(field); }
    void setValue(const QString& field, const QString& value) override
    {
        // A controller that writes before edit or insert, or after the post, breaks the test at
        // once. The scripted view, by contrast, ignores a write to a bound control outside an
        // edit.
        if (state != State::Edit && state != State::Insert)
            throw std::logic_error("a field written outside edit");
        row[field] = value;
    }
    void setTime(const QString& field, const QDateTime& value) override
    {
        // Going through setValue applies the same check on the state, and the fixed format lets
        // the tests compare the stored time as text.
        setValue(field, value.toString(u"dd.MM.yyyy hh:mm:ss"_s));
    }
    void trimFields() override
    {
        // The loop variable is a reference, so the trimmed text replaces the value in the row
        // itself.
        for (QString& v : row)
            v = v.trimmed();
    }
    int postAndReadId(const QString&) override
    {
        // The post is counted even when it fails, so zero posts proves that no write was
        // attempted. Ids start at 101, and a failure discards the row and returns -1.
        ++posts;
        if (failPost) {
            cancel();
            return -1;
        }
        const int id = 100 + posts;
        row[u"VID"_s] = QString::number(id);
        bool replaced = false;
        // A subject is identified by its code together with the start of its validity. A row with
        // the same pair is replaced where it stands, so tests find an edited subject at its old
        // index; any other row is appended and is found with last().
        for (Row& r : stored)
            if (r.value(u"POVINN"_s) == row.value(u"POVINN"_s)
                && r.value(u"VPLATIOD"_s) == row.value(u"VPLATIOD"_s)) {
                r = row;
                replaced = true;
            }
        if (!replaced)
            stored << row;
        state = State::Browse;
        return id;
    }
    // A fixed clock makes the time of the change predictable: 06.05.2024 07:08:09.
    QDateTime serverNow() override { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); }
    Lookup subjectExists(const QString& code, QChar, int) override
    {
        for (const Row& r : stored)
            if (r.value(u"POVINN"_s) == code.trimmed())
                return Lookup::Yes;
        return Lookup::No;
    }
    QString subjectName(const QString& code, int) override
    {
        for (const Row& r : stored)
            if (r.value(u"POVINN"_s) == code)
                return r.value(u"PNAZEV"_s);
        return {};
    }
    bool codeExists(const QString& list, const QString& code) override
    {
        // This is a smaller set of codes than in the tables above, just enough for the edits
        // below. An examination or a state used in a new edit test must be added here, or the
        // verdict refuses it.
        static const std::map<QString, QStringList> lists{{u"TYPYPOV"_s, {u"Z"_s, u"C"_s, u"ZC"_s}},
                                                          {u"USTAV"_s, {u"11-ZOO"_s}},
                                                          {u"ZEM"_s, {u"203"_s, u"276"_s}},
                                                          {u"VYS_VOS"_s, {u"11000"_s}},
                                                          {u"ZTYPV"_s, {u"Z"_s, u"C"_s}}};
        const auto it = lists.find(list);
        return it != lists.end() && it->second.contains(code);
    }
    // A code without an entry counts as used in 0 examinations, because the map's operator[] adds
    // a zero.
    std::optional<int> examCount(const QString& code) override { return exams[code]; }
    // Each call consumes a value, so a test must supply as many values as the editor will draw. An
    // exhausted list behaves like a generator that cannot be read.
    int nextCodeValue() override { return sequence.isEmpty() ? -1 : sequence.takeFirst(); }
    std::optional<QList<TSmallGroupItem>> smallGroups(const QString&, int) override
    {
        return groups;
    }
    bool placeInSmallGroup(const QString& group, int year, const QString& code, int credits,
                           QString& error) override
    {
        // The call is recorded before the result is decided, so a test can see what was attempted
        // even when the placement is refused.
        placements << u"%1|%2|%3|%4"_s.arg(group).arg(year).arg(code).arg(credits);
        error = placementError;
        return placementError.isEmpty();
    }
};

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        AppKind = u'K';
        // The log goes into the temporary directory, which is removed together with the fixture,
        // so a run leaves no log behind.
        LogFileName = tmp.filePath(u"lumo.log"_s);
        InstallationCode = u"55000"_s;
        CurrentFaculty = u"55110"_s;
        LoginUser = u"NOVAK"_s;
        // This subject is chosen for its special values: assigned points of kind "B", which the
        // box cannot express, and a start of "1" although a click on one semester would give "3".
        // PATRRES7 backs the web flag and PATRRES2 the second attribute flag.
        record.stored << MemoryRecord::Row{
            {u"POVINN"_s, u"ZOO101"_s}, {u"VPLATIOD"_s, u"2000"_s}, {u"PNAZEV"_s, u"Zoologie"_s},
            {u"VSEMZAC"_s, u"1"_s},     {u"VSEMPOC"_s, u"1"_s},     {u"VTYP"_s, u"Z"_s},
            {u"VROZSAHPR1"_s, u"2"_s},  {u"VROZSAHCV1"_s, u"1"_s},  {u"V1BODY"_s, u"3"_s},
            {u"V1EBODY"_s, u"4"_s},     {u"PVYUCOVAN"_s, u"V"_s},   {u"PATRPRIDBODY"_s, u"B"_s},
            {u"PATRRES2"_s, u"T"_s},    {u"PATRRES7"_s, u"T"_s}};
    }

    SessionScope globals;
    QTemporaryDir tmp;
    MemoryRecord record;
    // The view keeps a reference to the record, so the record must be declared before it. The
    // derived fixtures build their controllers from both, after this base is complete.
    lumo::test::ScriptedEditorView view{record};
};

class SubjectEditTest : public EditorTest {
protected:
    TPredmetEditController editor{view, record};
};

TEST_F(SubjectEditTest, ANewSubjectWithOnlyCodeAndNameSavesZerosAndItsDefaults)
{
    editor.FormCreate();
    // An empty code with the first flag set starts a new subject, and the second flag allows
    // editing. A query is opened even so, with a code that matches no stored row.
    ASSERT_TRUE(editor.Open({}, true, true, u'M', 2024));
    EXPECT_TRUE(view.codeOn);
    EXPECT_TRUE(record.opened.last().contains(u"!!!!!"_s));
    EXPECT_EQ(record.value(u"VSEMZAC"_s), u"3"_s);  // one semester: either
    record.setValue(u"POVINN"_s, u"NEW1"_s);
    record.setValue(u"PNAZEV"_s, u"Nový"_s);
    record.setValue(u"VTYP"_s, u"Z"_s);
    record.setValue(u"PVYUCOVAN"_s, u"V"_s);
    // BokClick checks the input and writes the zeros back; the row is posted in Finish, which
    // returns the code. A test therefore has to call both, in this order, before it looks at the
    // catalogue.
    ASSERT_TRUE(editor.BokClick()) << view.messages.join(u'|').toStdString();
    EXPECT_EQ(editor.Finish(EditResult::Ok), u"NEW1"_s);

    // NEW1 is not in the catalogue yet, so its row was appended and is the last one.
    const MemoryRecord::Row saved = record.stored.last();
    for (const char16_t* f : {u"VROZSAHPR1", u"VROZSAHCV1", u"V1BODY", u"V1EBODY", u"VBODY"})
        EXPECT_EQ(saved.value(QString::fromUtf16(f)), u"0"_s)
            << QString::fromUtf16(f).toStdString();
    EXPECT_EQ(saved.value(u"PATRPRIDBODY"_s), u"N"_s);
    EXPECT_EQ(saved.value(u"PFAKULTA"_s), u"55110"_s);
    EXPECT_EQ(saved.value(u"VPLATIOD"_s), u"1348"_s);
    EXPECT_EQ(saved.value(u"VPLATIDO"_s), u"9999"_s);
    EXPECT_EQ(saved.value(u"VRVCEM"_s), u"HT"_s);
    EXPECT_EQ(saved.value(u"VMAPRAXI"_s), u"N"_s);
    EXPECT_EQ(saved.value(u"PATRRES7"_s), QString());
    EXPECT_EQ(saved.value(u"PKDO"_s), u"NOVAK"_s);
    EXPECT_EQ(saved.value(u"PDT"_s), u"06.05.2024 07:08:09"_s);
}

TEST_F(SubjectEditTest, VBodyIsTheSumOfTheSemesters)
{
    ASSERT_TRUE(editor.Open(u"ZOO101"_s, false, true, u'M', 2024));
    // Setting the field does not notify the editor, so the click has to be called by hand for the
    // second semester to appear.
    record.setValue(u"VSEMPOC"_s, u"2"_s);
    editor.DBRGVSemPocClick();
    record.setValue(u"VTYP"_s, u"ZC"_s);
    record.setValue(u"V2BODY"_s, u"5"_s);
    // A subject of two semesters cannot have assigned points.
    EXPECT_FALSE(editor.BokClick());
    EXPECT_EQ(view.messages.value(0), u"Předmět \"Přidělené body\" musí být jednosemestrální"_s);
    // Unticking the box satisfies the one-semester rule, although the stored kind "B" itself stays
    // as it is.
    view.flags[SubjectFlag::AssignedPoints] = false;
    ASSERT_TRUE(editor.BokClick()) << view.messages.join(u'|').toStdString();
    EXPECT_EQ(editor.Finish(EditResult::Ok), u"ZOO101"_s);
    // The first semester's 3 points from the stored row and the 5 entered here give 8. The row
    // kept its key, so it is still the first one.
    EXPECT_EQ(record.stored.first().value(u"VBODY"_s), u"8"_s);
    EXPECT_EQ(record.stored.first().value(u"PKDO"_s), u"NOVAK"_s);
}

TEST_F(SubjectEditTest, OpeningAnExistingSubjectChangesNotItsStartOnlyTheClickDoes)
{
    ASSERT_TRUE(editor.Open(u"ZOO101"_s, false, true, u'M', 2024));
    EXPECT_FALSE(view.codeOn);
    // For one semester the rule would give a start of "3". The stored "1" must survive the
    // opening, otherwise merely looking at a subject and saving it would change it.
    EXPECT_EQ(record.value(u"VSEMZAC"_s), u"1"_s);
    EXPECT_FALSE(view.second);

    record.setValue(u"VSEMPOC"_s, u"2"_s);
    editor.DBRGVSemPocClick();
    EXPECT_EQ(record.value(u"VSEMZAC"_s), u"1"_s);
    EXPECT_TRUE(view.second);
    record.setValue(u"VSEMPOC"_s, u"1"_s);
    editor.DBRGVSemPocClick();
    EXPECT_EQ(record.value(u"VSEMZAC"_s), u"3"_s);
    EXPECT_FALSE(view.second);
}

TEST_F(SubjectEditTest, AssignedPointsOfAnotherKindStayWhateverTheBoxShows)
{
    ASSERT_TRUE(editor.Open(u"ZOO101"_s, false, true, u'M', 2024));
    EXPECT_TRUE(view.flags[SubjectFlag::AssignedPoints]);
    EXPECT_TRUE(view.flags[SubjectFlag::Web]);
    // Both boxes are unticked, with different effects: the web flag is cleared in the row, while
    // assigned points of kind "B" are kept because the box stands only for "A" and "N".
    view.flags[SubjectFlag::AssignedPoints] = false;
    view.flags[SubjectFlag::Web] = false;
    ASSERT_TRUE(editor.BokClick());
    editor.Finish(EditResult::Ok);
    EXPECT_EQ(record.stored.first().value(u"PATRPRIDBODY"_s), u"B"_s);
    EXPECT_EQ(record.stored.first().value(u"PATRRES7"_s), QString());
    // Outside institution 22000 the attribute flags are neither shown nor written.
    EXPECT_EQ(record.stored.first().value(u"PATRRES2"_s), u"T"_s);
}

TEST_F(SubjectEditTest, AttributeFlagsAtTheirInstitution)
{
    // FormCreate decides from the institution which flags are shown, so the code must be set
    // before the call.
    InstallationCode = u"22000"_s;
    editor.FormCreate();
    EXPECT_TRUE(view.flagShown[SubjectFlag::Attr1]);
    EXPECT_TRUE(view.flagShown[SubjectFlag::Attr6]);
    EXPECT_FALSE(view.flagShown[SubjectFlag::Attr9]);
    EXPECT_FALSE(view.flagShown[SubjectFlag::Attr10]);
    ASSERT_TRUE(editor.Open(u"ZOO101"_s, false, true, u'M', 2024));
    EXPECT_TRUE(view.flags[SubjectFlag::Attr2]);
    view.flags[SubjectFlag::Attr2] = false;
    view.flags[SubjectFlag::Attr4] = true;
    ASSERT_TRUE(editor.BokClick());
    editor.Finish(EditResult::Ok);
    EXPECT_EQ(record.stored.first().value(u"PATRRES2"_s), QString());
    EXPECT_EQ(record.stored.first().value(u"PATRRES4"_s), u"T"_s);
}

TEST_F(SubjectEditTest, ADuplicateCodeFollowedByReturnGivesThatCode)
{
    ASSERT_TRUE(editor.Open({}, true, true, u'M', 2024));
    record.setValue(u"POVINN"_s, u"ZOO101"_s);
    // The refused OK also blocks closing, so the user stays in the form. After the cancel, Finish
    // returns the existing code although nothing was posted, so the caller can go to the subject
    // that already has it.
    EXPECT_FALSE(editor.BokClick());
    EXPECT_FALSE(editor.FormCloseQuery());
    EXPECT_EQ(view.messages, QStringList{u"Zadaný kód předmětu už existuje"_s});
    EXPECT_EQ(view.focused, SubjectControl::Code);
    editor.BCancelClick();
    EXPECT_EQ(editor.Finish(EditResult::Cancel), u"ZOO101"_s);
    EXPECT_EQ(record.posts, 0);
    EXPECT_EQ(record.cancels, 1);
}

TEST_F(SubjectEditTest, AFailedWriteGivesNoCode)
{
    ASSERT_TRUE(editor.Open(u"ZOO101"_s, false, true, u'M', 2024));
    record.failPost = true;
    // The input itself is valid, so OK succeeds and the failure appears only in Finish. An empty
    // code tells the caller that nothing was saved. The message is compared exactly, with its
    // leading blank.
    ASSERT_TRUE(editor.BokClick());
    EXPECT_EQ(editor.Finish(EditResult::Ok), QString());
    EXPECT_EQ(view.messages, QStringList{u" Nepodařil se zápis do databáze."_s});
}

TEST_F(SubjectEditTest, ShowingWithoutEditingAndAMissingSubject)
{
    ASSERT_TRUE(editor.Open(u"ZOO101"_s, false, false, u'M', 2024));
    EXPECT_FALSE(view.okOn);
    EXPECT_FALSE(view.panelOn);
    EXPECT_FALSE(record.editing());
    EXPECT_EQ(editor.Finish(EditResult::Cancel), QString());

    // No stored row matches NENI, so the opened row is empty and Open refuses with a message. The
    // same editor can be opened again after Finish.
    EXPECT_FALSE(editor.Open(u"NENI"_s, false, true, u'M', 2024));
    EXPECT_EQ(view.messages, QStringList{u"Nenalezen předmět: NENI"_s});
}

class ForeignEditTest : public EditorTest {
protected:
    void SetUp() override
    {
        // The base row comes first, so ZOO101 is at index 0 and the foreign subject at index 1;
        // the tests below address it as stored[1].
        EditorTest::SetUp();
        record.stored << MemoryRecord::Row{
            {u"POVINN"_s, u"X00000001"_s}, {u"VPLATIOD"_s, u"1348"_s},
            {u"PNAZEV"_s, u"Ökologie"_s},  {u"PANAZEV"_s, u"Ecology"_s},
            {u"PSKUPINA"_s, u"C"_s},       {u"VSEMZAC"_s, u"3"_s},
            {u"VSEMPOC"_s, u"1"_s},        {u"VTYP"_s, u"C"_s},
            {u"VROZSAHPR1"_s, u"2"_s},     {u"VROZSAHCV1"_s, u"2"_s},
            {u"V1BODY"_s, u"0"_s},         {u"V1EBODY"_s, u"5"_s},
            {u"PSTAT"_s, u"276"_s},        {u"PPROFAK"_s, u"Universität Leipzig"_s},
            {u"PVYJAZYK"_s, u"GER"_s},     {u"PATRRES1"_s, u"T"_s},
            {u"PATRRES3"_s, u"T"_s}};
        editor.FormCreate();
    }

    // Fills what a new foreign subject at a foreign university needs.
    void fillNew()
    {
        // The fields are written straight into the row, which accepts them only while inserting,
        // so Open must come first. State 276 replaces the default 203, and the 6 credits reappear
        // later in the sum and in the placement.
        for (const auto& [f, v] :
             {std::pair{u"PNAZEV"_s, u"Nový cizí"_s}, std::pair{u"PANAZEV"_s, u"New"_s},
              std::pair{u"PSTAT"_s, u"276"_s}, std::pair{u"PPROFAK"_s, u"Uni"_s},
              std::pair{u"PVYJAZYK"_s, u"GER"_s}, std::pair{u"V1EBODY"_s, u"6"_s}})
            record.setValue(f, v);
        // The examination letters have no field of their own in the row. The view holds them, and
        // the editor joins them into VTYP.
        view.own[SubjectControl::Examination1] = u"Z"_s;
    }

    TPredmetCiziEditController editor{view, record};
};

TEST_F(ForeignEditTest, ANewForeignSubjectGetsItsCodeAndDefaults)
{
    // The generator is read during Open, because the new code is already shown in the label, so
    // the values must be set beforehand.
    record.sequence = {42};
    ASSERT_TRUE(editor.Open({}, true, true, {}, 2024, u'C'));
    EXPECT_EQ(view.codeLabel, u"X00000042"_s);
    EXPECT_FALSE(view.changedBy);
    EXPECT_FALSE(view.groupPanel);
    EXPECT_EQ(record.value(u"PSTAT"_s), u"203"_s);
    EXPECT_EQ(record.value(u"VSEMZAC"_s), u"3"_s);
    fillNew();
    ASSERT_EQ(editor.bOKClick(), EditResult::Ok) << view.messages.join(u'|').toStdString();
    EXPECT_EQ(editor.Finish(EditResult::Ok), u"X00000042"_s);

    const MemoryRecord::Row saved = record.stored.last();
    EXPECT_EQ(saved.value(u"POVINN"_s), u"X00000042"_s);
    EXPECT_EQ(saved.value(u"PSKUPINA"_s), u"C"_s);
    // A foreign subject belongs to the whole institution, 55000, whereas the subject editor stores
    // the current faculty, 55110.
    EXPECT_EQ(saved.value(u"PFAKULTA"_s), u"55000"_s);
    EXPECT_EQ(saved.value(u"VTYP"_s), u"Z"_s);
    EXPECT_EQ(saved.value(u"VEBODY"_s), u"6"_s);
    EXPECT_EQ(saved.value(u"PKDO"_s), u"NOVAK"_s);
    EXPECT_EQ(saved.value(u"PDT"_s), u"06.05.2024 07:08:09"_s);
    for (const char16_t* f : {u"PVYUCOVAN", u"PNEVEN", u"PLZEOPAKOVAT", u"VPLATNA"})
        EXPECT_FALSE(saved.value(QString::fromUtf16(f)).isEmpty());
    // Outside 22000 and 94000 a new subject carries no attribute flag.
    EXPECT_EQ(saved.value(u"PATRRES1"_s), QString());
}

TEST_F(ForeignEditTest, AtInstitution94000ANewSubjectCarriesTheFirstThreeFlags)
{
    InstallationCode = u"94000"_s;
    // The fixture has already called FormCreate for 55000, so it is called again after the
    // institution changes.
    editor.FormCreate();
    record.sequence = {7};
    ASSERT_TRUE(editor.Open({}, true, true, {}, 2024, u'C'));
    fillNew();
    ASSERT_EQ(editor.bOKClick(), EditResult::Ok);
    editor.Finish(EditResult::Ok);
    const MemoryRecord::Row saved = record.stored.last();
    EXPECT_EQ(saved.value(u"PATRRES1"_s), u"T"_s);
    EXPECT_EQ(saved.value(u"PATRRES3"_s), u"T"_s);
    EXPECT_EQ(saved.value(u"PATRRES4"_s), QString());
}

TEST_F(ForeignEditTest, ATakenCodeIsDrawnAgainAndTheDrawsAreBounded)
{
    record.stored << MemoryRecord::Row{{u"POVINN"_s, u"X00000002"_s}};
    // Codes 1 and 2 are taken, the first by the fixture's subject, so the third draw gives the
    // free X00000003.
    record.sequence = {1, 2, 3};
    ASSERT_TRUE(editor.Open({}, true, true, {}, 2024, u'C'));
    fillNew();
    ASSERT_EQ(editor.bOKClick(), EditResult::Ok);
    EXPECT_EQ(editor.Finish(EditResult::Ok), u"X00000003"_s);

    // Every code the generator gives is taken: the write is refused after a bounded number.
    record.sequence = {1};
    for (int i = 0; i < 200; ++i)
        record.sequence << 1;
    ASSERT_TRUE(editor.Open({}, true, true, {}, 2024, u'C'));
    fillNew();
    ASSERT_EQ(editor.bOKClick(), EditResult::Ok);
    EXPECT_EQ(editor.Finish(EditResult::Ok), QString());
    EXPECT_EQ(view.messages, QStringList{u"Nepodařil se zápis do databáze."_s});
    // 201 values were supplied. The condition means that fewer than kForeignCodeDraws + 3 of them
    // were used, which allows for the draw made in Open and still catches a loop that runs until
    // the generator is empty.
    EXPECT_GT(record.sequence.size(), 200 - kForeignCodeDraws - 2);
}

TEST_F(ForeignEditTest, WithoutTheGeneratorTheWriteIsRefused)
{
    // The sequence is empty, so the generator gives -1 and the label stays empty. The refusal
    // comes only in Finish, and before any post.
    ASSERT_TRUE(editor.Open({}, true, true, {}, 2024, u'C'));
    EXPECT_EQ(view.codeLabel, QString());
    fillNew();
    ASSERT_EQ(editor.bOKClick(), EditResult::Ok);
    EXPECT_EQ(editor.Finish(EditResult::Ok), QString());
    EXPECT_EQ(record.posts, 0);
    EXPECT_EQ(view.messages, QStringList{u"Nepodařil se zápis do databáze."_s});
}

TEST_F(ForeignEditTest, OnlyTheEnglishNameOfAUsedSubjectChangesWithoutAQuestion)
{
    record.exams[u"X00000001"_s] = 3;
    ASSERT_TRUE(editor.Open(u"X00000001"_s, false, true, {}, 2024, u'C'));
    EXPECT_TRUE(view.changedBy);
    EXPECT_EQ(view.own[SubjectControl::Examination1], u"C"_s);
    record.setValue(u"PANAZEV"_s, u"Ecology of Animals"_s);
    ASSERT_EQ(editor.bOKClick(), EditResult::Ok);
    // The subject is used in 3 examinations, but the English name is not part of what those
    // examinations depend on, so the row is changed in place.
    EXPECT_TRUE(view.questions.isEmpty());
    EXPECT_EQ(editor.Finish(EditResult::Ok), u"X00000001"_s);
    EXPECT_EQ(record.stored[1].value(u"PANAZEV"_s), u"Ecology of Animals"_s);
}

TEST_F(ForeignEditTest, ANameChangeOfAUsedSubjectMakesANewOneThatKeepsTheFlags)
{
    record.exams[u"X00000001"_s] = 3;
    // The value is drawn only once the user agrees to a new subject; opening an existing one needs
    // no code.
    record.sequence = {50};
    ASSERT_TRUE(editor.Open(u"X00000001"_s, false, true, {}, 2024, u'C'));
    record.setValue(u"PNAZEV"_s, u"Ökologie II"_s);
    view.answer = true;
    ASSERT_EQ(editor.bOKClick(), EditResult::Ok);
    ASSERT_EQ(view.questions.size(), 1);
    EXPECT_TRUE(view.questions[0].startsWith(u"Změnili jste název předmětu.\r"_s));
    EXPECT_TRUE(view.questions[0].contains(u"\r3x použit ve zkouškách."_s));
    // Agreeing turns the edit of the old subject into an insert that carries over its other
    // fields. The attribute flags are copied too, although a new subject at this institution would
    // otherwise have none.
    EXPECT_TRUE(editor.IsNew());
    EXPECT_EQ(editor.Finish(EditResult::Ok), u"X00000050"_s);

    EXPECT_EQ(record.stored[1].value(u"PNAZEV"_s), u"Ökologie"_s);  // the old one as it was
    const MemoryRecord::Row copy = record.stored.last();
    EXPECT_EQ(copy.value(u"POVINN"_s), u"X00000050"_s);
    EXPECT_EQ(copy.value(u"PNAZEV"_s), u"Ökologie II"_s);
    EXPECT_EQ(copy.value(u"PPROFAK"_s), u"Universität Leipzig"_s);
    EXPECT_EQ(copy.value(u"V1EBODY"_s), u"5"_s);
    EXPECT_EQ(copy.value(u"PATRRES1"_s), u"T"_s);
    EXPECT_EQ(copy.value(u"PATRRES3"_s), u"T"_s);
    EXPECT_EQ(copy.value(u"PSKUPINA"_s), u"C"_s);
}

TEST_F(ForeignEditTest, DecliningTheNewSubjectClosesAsCancelled)
{
    record.exams[u"X00000001"_s] = 1;
    ASSERT_TRUE(editor.Open(u"X00000001"_s, false, true, {}, 2024, u'C'));
    record.setValue(u"PPROFAK"_s, u"Universität Halle"_s);
    view.answer = false;
    // The old row cannot take the change and no new one is wanted, so OK itself reports Cancel and
    // the change is dropped without a post.
    ASSERT_EQ(editor.bOKClick(), EditResult::Cancel);
    EXPECT_EQ(editor.Finish(EditResult::Cancel), QString());
    EXPECT_EQ(record.posts, 0);
    EXPECT_EQ(record.stored[1].value(u"PPROFAK"_s), u"Universität Leipzig"_s);
}

TEST_F(ForeignEditTest, ANewSubjectIsPlacedIntoTheChosenSmallGroup)
{
    // The parameters are global to the process, so the test starts by clearing them and clears
    // them again at its end.
    ResetFacultyParams();
    ASSERT_EQ(FacultyParams(CurrentFaculty), nullptr);
    // Each opening draws a code: the first, cancelled one uses up 8, so the saved subject gets 9.
    record.sequence = {8, 9};
    record.groups = QList<TSmallGroupItem>{{u"10"_s, u"Volitelné"_s}, {u"11"_s, u"Jiné"_s}};
    // Without the faculty's parameter no group is offered.
    ASSERT_TRUE(editor.Open({}, true, true, u"F-HIS-1"_s, 2024, u'C'));
    EXPECT_FALSE(view.groupPanel);
    editor.Finish(EditResult::Cancel);

    TFacultyParamsList list;
    TParamsF params;
    params.pmCiziDoMaleSkup = true;
    list.Add(CurrentFaculty, params);
    ASSERT_TRUE(InstallFacultyParams(std::move(list)));
    ASSERT_TRUE(editor.Open({}, true, true, u"F-HIS-1"_s, 2024, u'C'));
    EXPECT_TRUE(view.groupPanel);
    EXPECT_EQ(view.groupItems, (QStringList{QString(), u"10 - Volitelné"_s, u"11 - Jiné"_s}));
    fillNew();
    // The first item is blank and means no group, so index 2 is group 11. Filling the list resets
    // the index to 0, so the choice has to be made after Open.
    view.groupIndex = 2;
    record.placementError = u"skupina 11 neexistuje"_s;
    ASSERT_EQ(editor.bOKClick(), EditResult::Ok);
    // The subject is posted before it is placed, and a refused placement does not take it back:
    // the code is still returned and the error is only reported. The placement carries the 6
    // credits from fillNew.
    EXPECT_EQ(editor.Finish(EditResult::Ok), u"X00000009"_s);
    EXPECT_EQ(record.placements, QStringList{u"11|2024|X00000009|6"_s});
    EXPECT_EQ(
        view.messages,
        QStringList{u"Chyba zápisu cizího předmětu do malé skupiny: skupina 11 neexistuje"_s});
    ResetFacultyParams();
}

}  // namespace
