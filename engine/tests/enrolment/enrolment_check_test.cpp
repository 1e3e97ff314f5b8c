// The enrolment rules against an in-memory plan and student: which problem letters block in which
// mode and how their lines look, the walk over earlier enrolments, the numbers of enrolments, the
// rules of the first pass, the requisite passes repeated until nothing changes, the withdraw and
// plan modes, and the credit check of the year of study.

#include "engine/enrolment/EnrolmentCheck.h"
#include "engine/groups/GroupLimit.h"
#include "engine/tests/FakeGroupSource.h"
#include "engine/tests/checks/FakeCheckSource.h"
#include "engine/tests/enrolment/FakeEnrolmentLookup.h"

#include "foundation/params/_params.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace lumo::engine;
using lumo::engine::test::FakeCheckSource;
using lumo::engine::test::FakeEnrolmentLookup;
using lumo::engine::test::FakeGroupSource;

namespace {

// Czech texts need the UTF-8 decoding; fromLatin1, used below for plain codes and numbers, would
// turn each accented letter into two characters.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// A catalogue line of a plain one-semester subject taught in the winter semester, with requisites.
QString Subject(const QString& code, const std::function<void(SubjectCatalogueLine&)>& edit = {})
{
    SubjectCatalogueLine s;
    s.code = code;
    s.vTyp = QStringLiteral("ZK");
    s.vEBody = QStringLiteral("5");
    s.semester = u'1';
    s.vSemZac = QStringLiteral("1");
    s.vSemPoc = QStringLiteral("1");
    s.vyucovan = QStringLiteral("V");
    s.fakulta = QStringLiteral("11310");
    // On by default, so tests about other rules switch it off to keep prerequisites and
    // corequisites from adding lines or removing the subject.
    s.hasRequisites = true;
    // The edit runs after the defaults and before toLine(), so it can override any field. The test
    // for an empty function is needed because calling an empty std::function throws.
    if (edit)
        edit(s);
    return s.toLine();
}

// Builds one line of the student's earlier results. In the tests "S" stands for a fulfilled
// enrolment and "N" for one not fulfilled; secondYear is the later year in which fulfilment was
// allowed, and studyYear the year of study at the time of the enrolment.
QString Record(const QString& code, const char* year, const char* semester, const char* state,
               const char* type = "ZK", const char* studyYear = "1", const char* secondYear = "",
               const char* result = "")
{
    ExamRecordLine r;
    r.subject = code;
    r.overall = QString::fromLatin1(state);
    r.year = QString::fromLatin1(year);
    r.semester = QString::fromLatin1(semester);
    r.type = QString::fromLatin1(type);
    r.secondYear = QString::fromLatin1(secondYear);
    r.studyYear = QString::fromLatin1(studyYear);
    r.recordNumber = QStringLiteral("1");
    // The same state goes into the overall and the semester fulfilment, so a record built here
    // never has the two disagree.
    r.semesterFulfilment = QString::fromLatin1(state);
    r.result = QString::fromLatin1(result);
    return r.toLine();
}

// Reduces the lines left after a run to their codes. Comparing codes shows which lines survived
// and in what order, without depending on fields the check rewrites, such as the enrolment
// ordinal.
QStringList Codes(const QStringList& lines)
{
    QStringList codes;
    for (const QString& l : lines)
        codes.append(SubjectCatalogueLine::fromLine(l).code);
    return codes;
}

// Parameters under which the numbers of enrolments never object, since nine or more means no
// limit. A test lowers just the field it is about and installs the result with setParams().
lumo::TParamsF NoLimits()
{
    lumo::TParamsF p;
    p.pmZkMaxZapisP = p.pmZkMaxZapisPV = p.pmZkMaxZapisV = 9;
    // The Bc fields hold the numbers for kind of study "B", which the fixture uses; the three
    // above them serve other kinds such as "M".
    p.pmZkMaxZapisPBc = p.pmZkMaxZapisPVBc = p.pmZkMaxZapisVBc = 9;
    // Days a medical certificate must still be valid: with 30, one that ends in 29 days is refused
    // and one that ends in 30 is accepted.
    p.pmZapisPlatnostDoku = 30;
    return p;
}

// The credit check of a year of study as the tests see it: what it was asked and a fixed answer.
class FakeCredits : public TermCreditCheck {
public:
    CheckResult evaluate(const TermCreditRequest& request, QStringList& records, QStringList& czech,
                         QStringList& english) override
    {
        // Kept in the order of the calls, so a test can tell the request for the first term from
        // that for the second.
        requests.append(request);
        // Replaces the caller's records instead of adding to them, which lets a test see that the
        // check hands its own records to the credit check and keeps what comes back.
        records = QStringList{QStringLiteral("credit lines")};
        czech.append(QStringLiteral("kredity ") + request.term);
        english.append(QStringLiteral("credits ") + request.term);
        return answer;
    }
    QList<TermCreditRequest> requests;
    // Tests set this before a run; the texts above are appended whatever the answer is, so a test
    // can see whether the caller drops them.
    CheckResult answer = CheckResult::Fulfilled;
};

// Holds one student, one plan and one call with its outputs. A test fills plan, lookup, records
// and subjects, then calls run(), which leaves in subjects the lines that passed and writes the
// problems to the four text lists. Rules that need a closer look are called on an EnrolmentCheck
// built from services() and call. The lists are not cleared between runs, so a test with several
// runs clears or refills what it compares.
class EnrolmentCheckTest : public ::testing::Test {
protected:
    EnrolmentCheckTest()
    {
        // The subjects known to the plan. A test that uses another code as a tested subject or
        // training gets an unknown one, as "NENI" in the safety training test.
        for (const char* s : {"A", "B", "C", "D", "E", "K", "N", "P", "R", "BZP", "POV"})
            plan.addSubject(QString::fromLatin1(s));
        call.studyId = 7;
        call.faculty = QStringLiteral("11310");
        call.plan = QStringLiteral("PL");
        call.year = 2024;
        call.kindOfStudy = u'B';
        call.yearOfStudy = QStringLiteral("2");
        // Pointers in the order Czech report, English report, Czech tail, English tail. Reports
        // take the problems and tails the warnings; a test may set a report to nullptr to switch
        // it off.
        call.reports = {&czech, &english, &czechTail, &englishTail};
        call.options.fullRules = true;
        call.options.teachingTest = true;
        setParams(NoLimits());
    }
    ~EnrolmentCheckTest() override
    {
        // The faculty parameters and the two settings below live outside the fixture, so a value
        // left by one test would change the limits seen by the next one.
        lumo::ResetFacultyParams();
        lumo::AttribEnrolmentLimits = false;
        lumo::MaxRepeatEnrolments = 0;
    }

    // The parameters of the study's faculty and of the other faculties the rules name.
    void setParams(const lumo::TParamsF& p)
    {
        lumo::TFacultyParamsList list;
        // All four faculties get the same parameters, because tests move the call to another
        // faculty while the lines from Subject() stay at 11310, and parameters must be found for
        // whichever one a rule asks about.
        for (const char* f : {"11310", "11320", "11150", "11110"})
            list.Add(QString::fromLatin1(f), p);
        lumo::InstallFacultyParams(list);
    }

    // Built anew for each use from the fixture's members. The last two are pointers because the
    // credit check's services may be missing, which a test below tries with nullptr.
    EnrolmentServices services() { return {lookup, groups, &definitions, &credits}; }
    void run() { CheckSubjectEnrolment(services(), call); }

    // Must stand before groups, which is initialised from it. Tests add their links after the
    // fixture is built, so the engine has to see what is added to the plan later.
    FakeGroupSource plan;
    GroupEngine groups{plan};
    FakeEnrolmentLookup lookup;
    FakeCheckSource definitions;
    FakeCredits credits;
    QStringList subjects, records, czech, english, czechTail, englishTail;
    // Bound to the two lists above, so what run() removes or rewrites shows up directly in
    // subjects and records.
    EnrolmentCall call{subjects, records};
};

// ---------------------------------------------------------------------------------------------
// Letters and lines

TEST(EnrolmentProblemTest, EachLetterBlocksInItsModes)
{
    const EnrolmentOptions none;
    EnrolmentOptions strict;
    strict.strict = true;
    EnrolmentOptions withdraw;
    withdraw.withdraw = true;
    struct Row {
        char16_t letter;
        bool plain, strict, withdraw;
    };
    // Four groups: "A", "X" and "Y" block in no mode; "J", "K" and "L" only in strict mode; "F",
    // "H", "M" and "Q" in strict and withdraw mode; the remaining letters in all three. A new
    // letter needs a row here, or its mode is not tested.
    const Row rows[] = {
        {u'A', false, false, false}, {u'B', true, true, true},    {u'C', true, true, true},
        {u'D', true, true, true},    {u'E', true, true, true},    {u'F', false, true, true},
        {u'G', true, true, true},    {u'H', false, true, true},   {u'J', false, true, false},
        {u'K', false, true, false},  {u'L', false, true, false},  {u'M', false, true, true},
        {u'P', true, true, true},    {u'Q', false, true, true},   {u'R', true, true, true},
        {u'S', true, true, true},    {u'X', false, false, false}, {u'Y', false, false, false},
    };
    for (const Row& r : rows) {
        const QChar letter(r.letter);
        EXPECT_EQ(EnrolmentProblemBlocks(letter, none), r.plain) << QString(letter).toStdString();
        EXPECT_EQ(EnrolmentProblemBlocks(letter, strict), r.strict)
            << QString(letter).toStdString();
        EXPECT_EQ(EnrolmentProblemBlocks(letter, withdraw), r.withdraw)
            << QString(letter).toStdString();
    }
}

TEST(EnrolmentProblemTest, LinesCarryThePrefixTheCodeTheNameAndTheText)
{
    // The code is trimmed and the name cut to 20 characters, "Dlouhý název předmět", so the dots
    // stand at the same column for codes of equal length. The first letter of the text becomes
    // small because it continues the line.
    EXPECT_EQ(EnrolmentProblemLine(u'B', QStringLiteral("ABC  "), Q("Dlouhý název předmětu XYZ"),
                                   Q("Už zapsán")),
              Q("!!! ABC Dlouhý název předmět...už zapsán"));
    // A short name is padded with blanks to the same 20 characters. "P" blocks just as "B" does
    // but gets no "!!! ".
    EXPECT_EQ(EnrolmentProblemLine(u'P', QStringLiteral("P1"), QStringLiteral("Short"),
                                   QStringLiteral("Nesplněno")),
              QStringLiteral("P1 Short               ...nesplněno"));
    // a warning keeps its text as it is
    EXPECT_EQ(EnrolmentProblemLine(u'X', QStringLiteral("W"), QStringLiteral("N"),
                                   QStringLiteral("Warning")),
              QStringLiteral("W N                   ...Warning"));
    // The prefix is not a sign of blocking: "A" has it and blocks in no mode, while "P", "R" and
    // "S" block in every mode without it.
    for (const char16_t letter : {u'A', u'C', u'D', u'E', u'G'})
        EXPECT_TRUE(EnrolmentProblemLine(letter, "A", "N", "t").startsWith("!!! "));
    for (const char16_t letter : {u'F', u'H', u'J', u'K', u'L', u'M', u'Q', u'R', u'S'})
        EXPECT_FALSE(EnrolmentProblemLine(letter, "A", "N", "t").startsWith("!"));
    // a continuation stands under the texts: code + blank + 20 + "..."
    EXPECT_EQ(EnrolmentContinuationLine(QStringLiteral(" ABC "), QStringLiteral("dál")),
              QString(27, u' ') + QStringLiteral("dál"));
    // With an empty code the indent is 0 + 1 + 20 + 3 = 24; the trimmed "ABC" above gives 3 + 1 +
    // 20 + 3 = 27.
    EXPECT_EQ(EnrolmentContinuationLine(QString(), QStringLiteral("t")), QString(24, u' ') + "t");
}

TEST_F(EnrolmentCheckTest, ProblemsGoToTheReportsWarningsToTheTails)
{
    EnrolmentCheck check(services(), call);
    // A blocking letter: it writes to both main reports and marks the current line as blocked.
    check.AddEnrolmentProblem(u'P', QStringLiteral("A"), QStringLiteral("Český"),
                              QStringLiteral("English"));
    EXPECT_TRUE(check.blocked());
    // Clears the blocked mark for the next catalogue line. Without it the "P" above would still
    // count, and the test that warnings do not block would fail.
    check.startLine();
    check.AddEnrolmentProblem(u'X', QStringLiteral("A"), QStringLiteral("varování"),
                              QStringLiteral("warning"));
    // "Y" is a continuation in the main report: under code "A" it is indented by 1 + 1 + 20 + 3 =
    // 25 blanks. The empty English text leaves the English report without a line.
    check.AddEnrolmentProblem(u'Y', QStringLiteral("A"), QStringLiteral("jen česky"), QString());
    EXPECT_FALSE(check.blocked());
    EXPECT_EQ(czech, (QStringList{Q("A Předmět A           ...český"),
                                  QString(25, u' ') + Q("jen česky")}));
    EXPECT_EQ(english, QStringList{QStringLiteral("A Course A            ...english")});
    EXPECT_EQ(czechTail, QStringList{Q("A Předmět A           ...varování")});
    EXPECT_EQ(englishTail, QStringList{QStringLiteral("A Course A            ...warning")});

    // English warnings need the English report as well as its tail
    czechTail.clear();
    englishTail.clear();
    call.reports.english = nullptr;
    EnrolmentCheck noEnglish(services(), call);
    noEnglish.AddEnrolmentProblem(u'X', QStringLiteral("A"), QStringLiteral("v"),
                                  QStringLiteral("w"));
    // Switching off the English report does not touch the Czech warning, which is still written.
    EXPECT_EQ(czechTail.size(), 1);
    EXPECT_TRUE(englishTail.isEmpty());

    // without the Czech report nothing is written, but the subject is still blocked
    czech.clear();
    czechTail.clear();
    call.reports.czech = nullptr;
    EnrolmentCheck silent(services(), call);
    // The letter alone decides whether the line is blocked, so a caller that wants no texts still
    // gets the right selection of subjects.
    silent.AddEnrolmentProblem(u'B', QStringLiteral("A"), QStringLiteral("c"), QStringLiteral("e"));
    silent.AddEnrolmentProblem(u'X', QStringLiteral("A"), QStringLiteral("c"), QStringLiteral("e"));
    EXPECT_TRUE(silent.blocked());
    EXPECT_TRUE(czech.isEmpty());
    EXPECT_TRUE(czechTail.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The walk over earlier enrolments

TEST_F(EnrolmentCheckTest, RepeatedEnrolmentTable)
{
    struct Case {
        const char* name;
        QStringList records;
        std::function<void(SubjectCatalogueLine&)> edit;
        std::function<void(EnrolmentCall&, lumo::TParamsF&)> setup;
        // The values read in this order: the line is refused, the number of earlier enrolments,
        // how many of them count against the limits, the year of the latest one and the year of
        // study it was made in.
        RepeatedEnrolment expected;
        QStringList czech;
        QStringList regrade;
    };
    const QString A = QStringLiteral("A");
    // The tested term is 2024 and the subject's semester is 1 unless a row changes it. A term
    // already enrolled, a state-exam part and an allowed later fulfilment end with all numbers at
    // zero, even where an older record was walked first, as in the second row. A refusal because
    // the subject was fulfilled or is limited to once a year keeps its counts, 1 and 1.
    const Case cases[] = {
        {"no records", {}, {}, {}, {false, 0, 0, {}, 0}, {}, {}},
        {"already enrolled in the term",
         {Record(A, "2022", "1", "N"), Record(A, "2024", "1", "N")},
         {},
         {},
         {true, 0, 0, {}, 0},
         {Q("!!! A Předmět A           ...nezapíše se, už zapsán v 2024/1")},
         {}},
        {"strict mode has no prefix",
         {Record(A, "2024", "1", "N")},
         {},
         [](EnrolmentCall& c, lumo::TParamsF&) { c.options.strict = true; },
         {true, 0, 0, {}, 0},
         {Q("!!! A Předmět A           ...už zapsán v 2024/1")},
         {}},
        {"without full rules the term is only counted",
         {Record(A, "2024", "1", "N", "ZK", "2")},
         {},
         [](EnrolmentCall& c, lumo::TParamsF&) { c.options.fullRules = false; },
         {false, 1, 1, "2024", 2},
         {},
         {}},
        {"a state-exam part",
         {Record(A, "2021", "2", "N", "D")},
         {},
         {},
         {true, 0, 0, {}, 0},
         {Q("!!! A Předmět A           ...nezapíše se, opakovaný zápis části státní závěrečné "
            "zkoušky je vyloučen")},
         {}},
        {"fulfilment allowed in the year, one semester",
         {Record(A, "2023", "1", "N", "ZK", "1", "2024")},
         {},
         {},
         {true, 0, 0, {}, 0},
         {Q("!!! A Předmět A           ...nezapíše se, už povoleno plnění v 2024/1")},
         {}},
        {"fulfilment allowed in the year, two semesters",
         {Record(A, "2023", "1", "N", "ZK", "1", "2024")},
         [](SubjectCatalogueLine& s) { s.vSemPoc = QStringLiteral("2"); },
         {},
         {true, 0, 0, {}, 0},
         {Q("!!! A Předmět A           ...nezapíše se, už povoleno plnění v 2024")},
         {}},
        {"two failed enrolments, the later one is the latest",
         {Record(A, "2022", "1", "N", "ZK", "1"), Record(A, "2023", "1", "N", "ZK", "2")},
         {},
         {},
         {false, 2, 2, "2023", 2},
         {},
         {}},
        {"fulfilled and not repeatable",
         {Record(A, "2022", "1", "S")},
         {},
         {},
         {true, 1, 1, "2022", 1},
         {Q("!!! A Předmět A           ...neopakovatelný, splněn v 2022/1")},
         {}},
        {"fulfilled with 3 and a regrade list",
         {Record(A, "2022", "1", "S", "ZK", "1", "", "3")},
         {},
         {},
         {false, 1, 1, "2022", 1},
         {},
         {QStringLiteral("A         2022/1")}},
        {"a doctoral student may repeat a fulfilled subject",
         {Record(A, "2022", "1", "S")},
         {},
         [](EnrolmentCall& c, lumo::TParamsF& p) {
             // The fulfilled enrolment stays in the total of 1 but counts 0 against the limits.
             // The same record under kind "B" is refused as not repeatable, three rows up.
             c.kindOfStudy = u'D';
             p.pmPGSZapsatOpakovane = true;
         },
         {false, 1, 0, "2022", 1},
         {},
         {}},
        {"freely repeatable subjects are not counted",
         {Record(A, "2022", "1", "S"), Record(A, "2023", "1", "N")},
         [](SubjectCatalogueLine& s) { s.lzeOpakovat = QStringLiteral("T"); },
         {},
         {false, 2, 0, {}, 0},
         {},
         {}},
        {"once a year at 11320",
         {Record(A, "2024", "2", "N")},
         [](SubjectCatalogueLine& s) { s.vSemZac = QStringLiteral("3"); },
         [](EnrolmentCall& c, lumo::TParamsF&) { c.faculty = QStringLiteral("11320"); },
         {true, 1, 1, "2024", 1},
         {Q("A Předmět A           ...smí se zapsat jednou ročně, už zapsán v 2024/2")},
         {}},
    };
    for (const Case& c : cases) {
        // The English list is neither cleared nor compared here; it has to be there because
        // English texts are written too.
        czech.clear();
        QStringList regrade;
        lumo::TParamsF p = NoLimits();
        // A fresh call per row, so that a faculty, kind or option changed by one setup does not
        // reach the next row. It names no plan, and its tails are nullptr, so this table says
        // nothing about warnings.
        EnrolmentCall one(subjects, records);
        one.studyId = call.studyId;
        one.faculty = call.faculty;
        one.year = call.year;
        one.kindOfStudy = u'B';
        one.reports = {&czech, &english, nullptr, nullptr};
        one.regrade = &regrade;
        one.options.fullRules = true;
        if (c.setup)
            c.setup(one, p);
        // Installed after the setup, which may have changed p, and before the check is built and
        // prepared.
        setParams(p);
        records = c.records;
        EnrolmentCheck check(services(), one);
        // The rule is called directly, after prepare(), because run() would show just the
        // surviving lines and the texts, not the counts that this table compares.
        check.prepare();
        EXPECT_EQ(check.CheckRepeatedEnrolment(Subject(A, c.edit)), c.expected) << c.name;
        EXPECT_EQ(czech, c.czech) << c.name;
        EXPECT_EQ(regrade, c.regrade) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// The numbers of enrolments

TEST_F(EnrolmentCheckTest, NumbersOfEnrolmentsPerCategory)
{
    struct Case {
        const char* name;
        int mandatory, elective, other;
        QStringList records;
        // Value the line carries before the run. 1 says that the subject's other semester is
        // already in the list, so this line is one enrolment more.
        int ordinal;
        bool strict;
        QStringList czech;
        bool admissible;
    };
    const QString A = QStringLiteral("A");
    // "A" is mandatory, so the first number decides. With a limit of 2, two records have used it
    // up. One record with ordinal 1 gives 1 + 1 + this line = 3, so it is this enrolment that
    // breaks the limit and the text differs. Outside strict mode the problem is reported and the
    // line stays. When all three numbers are equal the category no longer matters, and the word
    // "povinný" is left out.
    const Case cases[] = {
        {"nine or more is no limit",
         9,
         9,
         9,
         QStringList{Record(A, "2020", "1", "N"), Record(A, "2021", "1", "N"),
                     Record(A, "2022", "1", "N")},
         0,
         true,
         {},
         true},
        {"already enrolled as often as allowed",
         2,
         3,
         3,
         QStringList{Record(A, "2020", "1", "N"), Record(A, "2021", "1", "N")},
         0,
         false,
         {Q("A Předmět A           ...povinný už byl zapsán 2x")},
         true},
        {"strict blocks it",
         2,
         3,
         3,
         QStringList{Record(A, "2020", "1", "N"), Record(A, "2021", "1", "N")},
         0,
         true,
         {Q("A Předmět A           ...povinný už byl zapsán 2x")},
         false},
        {"this enrolment would exceed it",
         2,
         3,
         3,
         QStringList{Record(A, "2021", "1", "N")},
         1,
         true,
         {Q("A Předmět A           ...v tomto zápise je překročen max. počet zapisů předmětu (2)")},
         false},
        {"below the limit", 3, 3, 2, QStringList{Record(A, "2021", "1", "N")}, 0, true, {}, true},
        {"a common number gives no label",
         2,
         2,
         2,
         QStringList{Record(A, "2020", "1", "N"), Record(A, "2021", "1", "N")},
         0,
         false,
         {Q("A Předmět A           ...už byl zapsán 2x")},
         true},
    };
    for (const Case& c : cases) {
        czech.clear();
        lumo::TParamsF p = NoLimits();
        // The Bc fields are the ones that apply, since the call's kind of study is "B"; the others
        // stay at nine.
        p.pmZkMaxZapisPBc = static_cast<quint8>(c.mandatory);
        p.pmZkMaxZapisPVBc = static_cast<quint8>(c.elective);
        p.pmZkMaxZapisVBc = static_cast<quint8>(c.other);
        setParams(p);
        // Membership in block "A" of the call's plan is what makes the subject mandatory.
        lookup.blockA[QStringLiteral("PL")] = QStringList{A};
        call.options.strict = c.strict;
        // Set again for each row because a run changes both lists: it removes lines from subjects
        // and adds to records.
        records = c.records;
        subjects = QStringList{Subject(A, [&](SubjectCatalogueLine& s) {
            s.enrolmentOrdinal = c.ordinal;
            s.hasRequisites = false;
        })};
        run();
        EXPECT_EQ(czech, c.czech) << c.name;
        EXPECT_EQ(!subjects.isEmpty(), c.admissible) << c.name;
    }
}

// Enrolments of interchangeable subjects use up the number too: two earlier ones through A2 and A3
// plus the present one make 3, above the allowed 2, although "A" itself was never enrolled.
TEST_F(EnrolmentCheckTest, InterchangeableEnrolmentsCountAtTheFacultiesThatAskForIt)
{
    lumo::TParamsF p = NoLimits();
    p.pmZkMaxZapisPBc = p.pmZkMaxZapisPVBc = p.pmZkMaxZapisVBc = 2;
    setParams(p);
    call.faculty = QStringLiteral("11320");
    // Without a plan no category applies and MaxRepeatEnrolments becomes the common number for the
    // subject.
    call.plan.clear();
    lumo::MaxRepeatEnrolments = 2;
    // A "Z" link makes the second subject interchangeable with the first.
    plan.addLink(QStringLiteral("A"), u'Z', QStringLiteral("A2"));
    plan.addLink(QStringLiteral("A"), u'Z', QStringLiteral("A3"));
    // These enrolments come from the lookup and not from records, which stay empty in this test.
    lookup.enrolments = {{QStringLiteral("A2"), QStringLiteral("2022"), QStringLiteral("1")},
                         {QStringLiteral("A3"), QStringLiteral("2023"), QStringLiteral("2")}};
    subjects = QStringList{
        Subject(QStringLiteral("A"), [](SubjectCatalogueLine& s) { s.hasRequisites = false; })};
    run();
    // One problem gives two lines: the message, and an indented continuation that lists what is
    // being enrolled and each earlier enrolment as year/subject.
    EXPECT_EQ(
        czech,
        (QStringList{
            Q("A Předmět A           ...se záměnnostmi překročen počet povolených zápisů (2)"),
            QString(25, u' ') + Q("zapisuje: A, zapsáno: 2022/A2, zapsáno: 2023/A3")}));
    EXPECT_EQ(english, (QStringList{QStringLiteral(
                                        "A Course A            ...number of allowed registrations "
                                        "(including interchangeabilities) exceeded (2)"),
                                    QString(25, u' ')
                                        + QStringLiteral("registering: A, registered: 2022/A2, "
                                                         "registered: 2023/A3")}));
    EXPECT_EQ(subjects.size(), 1);  // H blocks only in strict or withdraw mode
}

// A failed subject should be enrolled again in the very next year of study. The rule objects when
// it was taught in the meantime, with a different text when the student does not advance one year
// of study per calendar year.
TEST_F(EnrolmentCheckTest, NotEnrolledInTheNextYearOfStudyWhileTaught)
{
    lumo::TParamsF p = NoLimits();
    // The demand for an immediate repeat is set per category; all three are switched on, so the
    // category of "A" does not affect the outcome.
    p.pmZkZapisHnedP = p.pmZkZapisHnedPV = p.pmZkZapisHnedV = true;
    setParams(p);
    lookup.blockA[QStringLiteral("PL")] = QStringList{QStringLiteral("A")};
    // The record is from 2021 in year 1, so the repeat was due in year 2. From 2021 to 2024 are
    // three years, and from year 1 to year 4 also three: an even pace.
    call.yearOfStudy = QStringLiteral("4");
    // 2023 lies between the failed enrolment and the present one, so there was a chance to repeat
    // the subject.
    lookup.taughtYears[{QStringLiteral("A"), 2023}] = true;
    records = QStringList{Record(QStringLiteral("A"), "2021", "1", "N", "ZK", "1")};
    auto line = [](SubjectCatalogueLine& s) { s.hasRequisites = false; };
    subjects = QStringList{Subject(QStringLiteral("A"), line)};
    run();
    EXPECT_EQ(czech, QStringList{Q("A Předmět A           ...nezapisuje v bezprostředně "
                                   "následujícím ročníku a předmět byl mezitím vyučován")});

    // an uneven pace of study, and a subject not taught in between
    czech.clear();
    // Now three calendar years stand against four years of study, so the pace is uneven and the
    // text says so.
    call.yearOfStudy = QStringLiteral("5");
    subjects = QStringList{Subject(QStringLiteral("A"), line)};
    records = QStringList{Record(QStringLiteral("A"), "2021", "1", "N", "ZK", "1")};
    run();
    EXPECT_EQ(czech, QStringList{Q("A Předmět A           ...nezapisuje v bezprostředně "
                                   "následujícím ročníku, ale nestuduje rovnoměrně")});
    czech.clear();
    lookup.taughtYears.clear();
    // Records are given again because the run before added to them. The subjects still hold the
    // line of that run, since the problem does not block outside strict mode.
    records = QStringList{Record(QStringLiteral("A"), "2021", "1", "N", "ZK", "1")};
    run();
    EXPECT_TRUE(czech.isEmpty());
}

TEST_F(EnrolmentCheckTest, TheOrdinalCountsEveryEarlierEnrolmentAndAsksForTheCourseCredit)
{
    lumo::TParamsF p = NoLimits();
    // A limit of 1 is already used up by the two records below; the run can succeed just because
    // freely repeatable subjects are left out of that count.
    p.pmZkMaxZapisPBc = p.pmZkMaxZapisPVBc = p.pmZkMaxZapisVBc = 1;
    setParams(p);
    // freely repeatable: never counted against the numbers, but its ordinal is written
    const auto twoEarlierEnrolments = [this] {
        records = QStringList{Record(QStringLiteral("A"), "2022", "1", "N"),
                              Record(QStringLiteral("A"), "2023", "1", "N")};
        subjects = QStringList{Subject(QStringLiteral("A"), [](SubjectCatalogueLine& s) {
            s.lzeOpakovat = QStringLiteral("T");
            // With this mark a repeated enrolment requires the course credit to have been gained
            // before, which the lookup answers from courseCredits.
            s.zapProOpak = QStringLiteral("T");
            s.hasRequisites = false;
        })};
    };
    twoEarlierEnrolments();
    // Stays on for the rest of the test, so every surviving line below also shows that no problem
    // of any strict letter was found.
    call.options.strict = true;
    run();
    EXPECT_TRUE(subjects.isEmpty());  // J blocks in strict mode
    EXPECT_EQ(czech, QStringList{Q("A Předmět A           ...není splněný zápočet pro opakovaný "
                                   "zápis předmětu")});

    czech.clear();
    lookup.courseCredits.insert(QStringLiteral("A"));
    // Both lists are restored: the run before removed the blocked line and added to the records.
    twoEarlierEnrolments();
    run();
    ASSERT_EQ(subjects.size(), 1);
    // Two earlier enrolments and this one make the third. The new ordinal is written into the line
    // itself, so it has to be read back from subjects.
    EXPECT_EQ(SubjectCatalogueLine::fromLine(subjects.first()).enrolmentOrdinal, 3);
    EXPECT_TRUE(czech.isEmpty());

    // a first enrolment keeps 0; the other semester already listed makes it the second
    subjects = QStringList{
        Subject(QStringLiteral("B"), [](SubjectCatalogueLine& s) { s.hasRequisites = false; }),
        Subject(QStringLiteral("C"), [](SubjectCatalogueLine& s) {
            s.hasRequisites = false;
            s.enrolmentOrdinal = 1;
            // The second enrolment within the list would go over the limit of 1 in strict mode;
            // being freely repeatable keeps the line, so its ordinal can be read.
            s.lzeOpakovat = QStringLiteral("T");
        })};
    records.clear();
    run();
    ASSERT_EQ(subjects.size(), 2);
    EXPECT_EQ(SubjectCatalogueLine::fromLine(subjects.at(0)).enrolmentOrdinal, 0);
    EXPECT_EQ(SubjectCatalogueLine::fromLine(subjects.at(1)).enrolmentOrdinal, 2);
}

// ---------------------------------------------------------------------------------------------
// The first pass

TEST_F(EnrolmentCheckTest, ADuplicateIsEnrolledOnceEvenInStrictMode)
{
    call.options.strict = true;
    const QString a =
        Subject(QStringLiteral("A"), [](SubjectCatalogueLine& s) { s.hasRequisites = false; });
    // The copies are not all adjacent, which shows that the whole list is searched. The surviving
    // "A" stands before "B", and the three copies give a single message with the number 3.
    subjects = QStringList{a, a, Subject(QStringLiteral("B")), a};
    run();
    EXPECT_EQ(Codes(subjects), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(czech, QStringList{Q("!!! A Předmět A           ...v seznamu 3x, zapíše se jednou")});
    EXPECT_EQ(english, QStringList{QStringLiteral("!!! A Course A            ...present 3times "
                                                  "in the list - will be registered once only")});
}

// The two lines share a code but differ in semester, so they are not treated as a duplicate: the
// message is about both semesters and not about the number of copies.
TEST_F(EnrolmentCheckTest, BothSemestersInTheListAt11320MayBeEnrolledOnceAYear)
{
    call.faculty = QStringLiteral("11320");
    call.options.strict = true;
    auto both = [](QChar semester) {
        return Subject(QStringLiteral("A"), [semester](SubjectCatalogueLine& s) {
            // The start semester value that the once-a-year case of the table of repeated
            // enrolments uses too; the rule at 11320 is tested with it in both places.
            s.vSemZac = QStringLiteral("3");
            s.semester = semester;
            s.hasRequisites = false;
        });
    };
    subjects = QStringList{both(u'1'), both(u'2')};
    run();
    // the first line is blocked; the second is then alone in the list
    EXPECT_EQ(subjects.size(), 1);
    EXPECT_EQ(czech, QStringList{Q("A Předmět A           ...v seznamu pro oba semestry, smí se "
                                   "zapsat jednou ročně")});
}

TEST_F(EnrolmentCheckTest, TeachingState)
{
    struct Case {
        const char* name;
        const char* state;
        bool strict, fullRules, teachingTest;
        QStringList czech, czechTail;
        bool admissible;
    };
    // State "P" is a problem under full rules even without the teaching test; without full rules
    // it becomes a warning in the tail, keeps its capital letter and the line stays. State "N" is
    // looked at just when the teaching test is on, and removes the line in strict mode alone.
    // Strict mode without the teaching test lets even "P" pass.
    const Case cases[] = {
        {"in preparation",
         "P",
         false,
         true,
         false,
         {Q("!!! A Předmět A           ...nezapíše se - předmět je v přípravě")},
         {},
         false},
        {"in preparation without full rules",
         "P",
         false,
         false,
         false,
         {},
         {Q("A Předmět A           ...Nezapíše se - předmět je v přípravě")},
         true},
        {"not taught",
         "N",
         false,
         true,
         true,
         {Q("A Předmět A           ...není vyučován, ale lze jej splnit záměnným vyučovaným "
            "předmětem A2, A3")},
         {},
         true},
        {"not taught, no test", "N", false, true, false, {}, {}, true},
        {"strict without the test", "P", true, true, false, {}, {}, true},
        {"strict with the test",
         "N",
         true,
         true,
         true,
         {Q("A Předmět A           ...není vyučován, ale lze jej splnit záměnným vyučovaným "
            "předmětem A2, A3")},
         {},
         false},
    };
    // Used by the rows with state "N": the message names both partners as a way to fulfil the
    // subject.
    lookup.taught[QStringLiteral("A")] = QStringList{QStringLiteral("A2"), QStringLiteral("A3")};
    for (const Case& c : cases) {
        czech.clear();
        czechTail.clear();
        call.options.strict = c.strict;
        call.options.fullRules = c.fullRules;
        call.options.teachingTest = c.teachingTest;
        // Rebuilt for every row, because a blocked line is gone from the list after the run.
        subjects = QStringList{Subject(QStringLiteral("A"), [&](SubjectCatalogueLine& s) {
            s.vyucovan = QString::fromLatin1(c.state);
            s.hasRequisites = false;
        })};
        run();
        EXPECT_EQ(czech, c.czech) << c.name;
        EXPECT_EQ(czechTail, c.czechTail) << c.name;
        EXPECT_EQ(!subjects.isEmpty(), c.admissible) << c.name;
    }

    czech.clear();
    english.clear();
    // The last row left strict mode on, so the options start from their defaults again.
    call.options = {};
    call.options.fullRules = call.options.teachingTest = true;
    // A failed search for partners does not stop the check: the error comes first as an indented
    // line, then the plain message without partners, although taught is still filled.
    lookup.interchangeError = QStringLiteral("ORA-00942");
    subjects = QStringList{Subject(QStringLiteral("A"), [](SubjectCatalogueLine& s) {
        s.vyucovan = QStringLiteral("N");
        s.hasRequisites = false;
    })};
    run();
    EXPECT_EQ(czech, (QStringList{QString(25, u' ') + Q("Chyba při kontrole záměnnosti: ORA-00942"),
                                  Q("A Předmět A           ...není vyučován")}));
    EXPECT_EQ(english.first(), QString(25, u' ') + Q("Chyba při kontrole záměnnost: ORA-00942"));
}

// Each subject class is tried with a kind of study it does not admit and one it does, and a blank
// class with kind "B", which sets no restriction.
TEST_F(EnrolmentCheckTest, KindOfStudy)
{
    struct Case {
        char16_t subjectClass;
        char16_t kind;
        const char* text;  // nullptr: no problem
    };
    const Case cases[] = {
        {u'C', u'B', "předmět je určen pro CŽV"},
        {u'C', u'U', nullptr},
        {u'D', u'M', "předmět je určen pro doktorské studium"},
        {u'D', u'D', nullptr},
        {u'M', u'R',
         "předmět je určen pro bakalářské, magisterské, magisterské navazující a "
         "doktorské studium"},
        {u'M', u'N', nullptr},
        {u'P', u'D', "předmět je určen pro pregraduální studia"},
        {u'P', u'M', nullptr},
        {u'R', u'B', "předmět je určen pro rigorózní řízení"},
        {u'R', u'R', nullptr},
        {u' ', u'B', nullptr},
    };
    // Makes a wrong kind remove the line, so each row checks the text and the selection together.
    call.options.strict = true;
    for (const Case& c : cases) {
        czech.clear();
        call.kindOfStudy = QChar(c.kind);
        subjects = QStringList{Subject(QStringLiteral("A"), [&](SubjectCatalogueLine& s) {
            s.kindClass = QChar(c.subjectClass);
            s.hasRequisites = false;
        })};
        run();
        // A row without a text expects an empty report, and the check below then expects the line
        // to survive.
        const QStringList expected =
            c.text ? QStringList{Q("A Předmět A           ...") + Q(c.text)} : QStringList{};
        EXPECT_EQ(czech, expected) << char(c.subjectClass) << char(c.kind);
        EXPECT_EQ(subjects.isEmpty(), c.text != nullptr);
    }
}

TEST_F(EnrolmentCheckTest, AMedicalCertificateMustStayValidLongEnough)
{
    struct Case {
        const char* faculty;
        const char* type;  // the attachment the student has; nullptr: none
        int daysValid;
        bool problem;
    };
    // The type must fit the faculty as well as the date: MRSL is accepted at 11150 but not at
    // 11310, even with 100 days left. The limit is 30 days from the lookup's date, 1 September
    // 2024: valid until 30 September is one day short, until 1 October is enough.
    const Case cases[] = {
        {"11310", nullptr, 0, true},  {"11310", "MRCH", 29, true},     {"11310", "MRCH", 30, false},
        {"11310", "MRSL", 100, true}, {"11110", "POTHEPA", 60, false}, {"11150", "MRSL", 60, false},
    };
    // In this mode the missing certificate blocks the line and also withdraws the pre-enrolment,
    // which is counted at the end.
    call.options.withdraw = true;
    for (const Case& c : cases) {
        czech.clear();
        // Without this the certificate of an earlier row would still be found in the rows that
        // follow.
        lookup.attachments.clear();
        call.faculty = QString::fromLatin1(c.faculty);
        if (c.type)
            lookup.attachments[QString::fromLatin1(c.type)] =
                lookup.date.addDays(c.daysValid).startOfDay();
        subjects = QStringList{Subject(QStringLiteral("A"), [](SubjectCatalogueLine& s) {
            // Marks the subject as one that requires the certificate; other subjects are not asked
            // for it.
            s.papir = QStringLiteral("T");
            s.hasRequisites = false;
        })};
        run();
        EXPECT_EQ(czech.isEmpty(), !c.problem) << c.faculty << " " << c.daysValid;
        EXPECT_EQ(subjects.isEmpty(), c.problem) << c.faculty << " " << c.daysValid;
    }
    // The record of withdrawals is not cleared between rows, so it holds one entry for each of the
    // three rows with a problem.
    EXPECT_EQ(lookup.withdrawn.size(), 3);
}

TEST_F(EnrolmentCheckTest, ASafetyTrainingMustLastUntilTheEndOfTeaching)
{
    // Start of every validity below. With 365 days it ends on 9 January 2025, because 2024 is a
    // leap year; with no number of days it counts as one day and ends on 11 January 2024.
    const QDateTime trained(QDate(2024, 1, 10), QTime(9, 0));
    struct Case {
        const char* name;
        const char* training;
        bool fulfilled;
        std::optional<QDate> end;
        char16_t semester;
        const char* semesters;
        const char* days;
        QString tail;
    };
    const QString prefix = Q("A Předmět A           ...");
    // The last day of teaching may equal the last day of validity: with both on 9 January 2025
    // there is no warning, while teaching until 31 January gives one that names the day the
    // training runs out.
    const Case cases[] = {
        {"no such subject", "NENI", true, QDate(2025, 1, 31), u'1', "1", "365",
         prefix + Q("nelze zkontrolovat \"Předmět NENI\", neexistuje předmět")},
        {"never fulfilled", "BZP", false, QDate(2025, 1, 31), u'1', "1", "365",
         prefix + Q("nesplněno \"Předmět BZP\"")},
        {"no end of teaching", "BZP", true, std::nullopt, u'1', "1", "365",
         prefix + Q("nevyplněn konec výuky 2024/1- nezkontrolováno \"Předmět BZP\"")},
        {"valid long enough", "BZP", true, QDate(2025, 1, 9), u'1', "1", "365", QString()},
        {"ends before the teaching", "BZP", true, QDate(2025, 1, 31), u'1', "1", "365",
         prefix + Q("09.01.2025 konec platnosti \"Předmět BZP\"")},
        {"one day without a validity", "BZP", true, QDate(2024, 1, 12), u'1', "1", "",
         prefix + Q("11.01.2024 konec platnosti \"Předmět BZP\"")},
        // a two-semester subject from the summer ends in the winter of the next year
        {"into the next year", "BZP", true, std::nullopt, u'2', "2", "365",
         prefix + Q("nevyplněn konec výuky 2025/1- nezkontrolováno \"Předmět BZP\"")},
    };
    for (const Case& c : cases) {
        czechTail.clear();
        // Both maps are emptied so that a row without a fulfilment or an end of teaching does not
        // see the dates of an earlier row.
        lookup.fulfilments.clear();
        lookup.teachingEnds.clear();
        if (c.fulfilled)
            lookup.fulfilments[QStringLiteral("BZP")] = trained;
        // Filed under the winter of 2024, the semester in which a one-semester winter subject of
        // the call ends. The last row asks for 2025/1, where nothing is filed.
        if (c.end)
            lookup.teachingEnds[{2024, 1}] = c.end->startOfDay();
        subjects = QStringList{Subject(QStringLiteral("A"), [&](SubjectCatalogueLine& s) {
            // The code of the required training goes into the line; the catalogue subject "A"
            // itself is never the training.
            s.bzp = QString::fromLatin1(c.training);
            s.bzpDny = QString::fromLatin1(c.days);
            s.semester = QChar(c.semester);
            s.vSemPoc = QString::fromLatin1(c.semesters);
            s.hasRequisites = false;
        })};
        run();
        // An empty tail in the row means that no warning at all is expected, not an empty line.
        EXPECT_EQ(czechTail, c.tail.isEmpty() ? QStringList{} : QStringList{c.tail}) << c.name;
        EXPECT_EQ(subjects.size(), 1) << c.name;  // warnings only
    }
}

TEST_F(EnrolmentCheckTest, AnAttributeLimitNamesTheSubjectsAndBlocksTheLaterOnesSilently)
{
    // A switch outside the fixture, turned off again by its destructor; without it the attribute
    // limits are not looked at, as the end of this test shows.
    lumo::AttribEnrolmentLimits = true;
    // Only "A" sets a limit for TV, but "B" and "C" carry the attribute and so use it up as well.
    // "D" belongs to another attribute with room for 5.
    lookup.attributes = {{QStringLiteral("A"), QStringLiteral("TV"), 2},
                         {QStringLiteral("B"), QStringLiteral("TV"), std::nullopt},
                         {QStringLiteral("C"), QStringLiteral("TV"), std::nullopt},
                         {QStringLiteral("D"), QStringLiteral("JINY"), 5}};
    // One enrolment with TV exists already; with the three in the list that makes 4, above the
    // limit of 2.
    lookup.attributeEnrolments[QStringLiteral("TV")] = 1;
    auto plain = [](SubjectCatalogueLine& s) { s.hasRequisites = false; };
    // "D" stands between the others to show that lines without the attribute stay untouched
    // although later ones are blocked. The message comes once, at "A", and names all three.
    subjects = QStringList{Subject("A", plain), Subject("B", plain), Subject("D", plain),
                           Subject("C", plain)};
    run();
    EXPECT_EQ(Codes(subjects), QStringList{QStringLiteral("D")});
    EXPECT_EQ(czech, QStringList{Q("!!! A Předmět A           ...v tomto zápise by byl překročen "
                                   "max. počet zapisů předmětu (A,B,C) s atributem TV")});
    EXPECT_EQ(english, QStringList{QStringLiteral("!!! A Course A            ...v tomto zapise by "
                                                  "byl prekrocen max. pocet zapisu predmetu "
                                                  "(A,B,C) s atributem TV")});

    // without the role's limits nothing is counted
    lumo::AttribEnrolmentLimits = false;
    czech.clear();
    // With the limits on, these two and the earlier enrolment would make 3 and break the limit of
    // 2 again.
    subjects = QStringList{Subject("A", plain), Subject("B", plain)};
    run();
    EXPECT_EQ(subjects.size(), 2);
    EXPECT_TRUE(czech.isEmpty());
}

TEST_F(EnrolmentCheckTest, APlanWhoseListsCannotBeReadLeavesNothingAdmissible)
{
    // Makes the lookup return no list of plans at all, so the categories of the subjects cannot be
    // found.
    lookup.failingPlans = true;
    subjects = QStringList{Subject(QStringLiteral("A")), Subject(QStringLiteral("B"))};
    run();
    EXPECT_TRUE(subjects.isEmpty());
    // The line belongs to no subject, so it is indented as a continuation with an empty code, 24
    // blanks. The English report gets the same text.
    EXPECT_EQ(czech,
              QStringList{QString(24, u' ') + Q("Nelze zjistit P a PV předměty plánu studenta.")});
    EXPECT_EQ(english, czech);
}

// Shows which set of numbers prepare() chooses. The values 2, 3, 4, 5 and 6 are spread over the
// sources so that each result tells where it came from.
TEST_F(EnrolmentCheckTest, CategoryNumbersFollowTheKindThePlanAndItsLists)
{
    lumo::TParamsF p = NoLimits();
    p.pmZkMaxZapisPBc = 2;
    p.pmZkMaxZapisPVBc = 3;
    p.pmZkMaxZapisVBc = 4;
    p.pmZkMaxZapisP = p.pmZkMaxZapisPV = p.pmZkMaxZapisV = 5;
    // Set for mandatory subjects only, so the flags of the three categories differ and flagsEqual
    // is false in the first block.
    p.pmZkZapisHnedP = true;
    setParams(p);
    // The number used when the plan gives no categories; it replaces the parameters' numbers and
    // does not merely cap them.
    lumo::MaxRepeatEnrolments = 6;
    lookup.blockA[QStringLiteral("PL")] = QStringList{QStringLiteral("A")};
    {
        // Every block builds its own check, since the limits are worked out in prepare() from the
        // call, the lookup and the parameters as they stand then.
        EnrolmentCheck check(services(), call);
        ASSERT_TRUE(check.prepare());
        EXPECT_EQ(check.limits().mandatory, 2);
        EXPECT_EQ(check.limits().elective, 3);
        // 0 means that there is no common number because the three categories differ.
        EXPECT_EQ(check.limits().common, 0);
        EXPECT_FALSE(check.limits().flagsEqual);
        EXPECT_TRUE(check.limits().immediateMandatory);
    }
    {
        // a new-model plan whose compulsory subjects follow one another: once only
        lookup.inSequence = true;
        EnrolmentCheck check(services(), call);
        ASSERT_TRUE(check.prepare());
        // The parameters allow 2, but the compulsory sequence overrides them.
        EXPECT_EQ(check.limits().mandatory, 1);
        // The lookup is shared by all blocks, so the setting has to be taken back before the next
        // one.
        lookup.inSequence = false;
    }
    {
        // other kinds; equal numbers are the common number
        call.kindOfStudy = u'M';
        EnrolmentCheck check(services(), call);
        ASSERT_TRUE(check.prepare());
        // Kind "M" reads the numbers without Bc, which are all 5, so they collapse into one common
        // number.
        EXPECT_EQ(check.limits().common, 5);
    }
    {
        // a plan without mandatory and elective subjects: the programme's number, flags cleared
        lookup.blockA.clear();
        call.kindOfStudy = u'B';
        EnrolmentCheck check(services(), call);
        ASSERT_TRUE(check.prepare());
        EXPECT_EQ(check.limits().common, 6);
        EXPECT_TRUE(check.limits().flagsEqual);
        // The immediate repeat is still switched on in the parameters, but without mandatory
        // subjects it has nothing to apply to.
        EXPECT_FALSE(check.limits().immediateMandatory);
    }
    {
        // without a plan likewise
        call.plan.clear();
        EnrolmentCheck check(services(), call);
        ASSERT_TRUE(check.prepare());
        EXPECT_EQ(check.limits().common, 6);
        EXPECT_TRUE(check.limits().flagsEqual);
    }
}

// ---------------------------------------------------------------------------------------------
// The requisite passes

TEST_F(EnrolmentCheckTest, ACorequisiteMetOnlyByASubjectRemovedInTheSamePassIsReportedNext)
{
    // A needs B alongside; B needs C before, which the student never passed
    plan.addLink(QStringLiteral("A"), u'K', QStringLiteral("B"));
    // With "C" missing, the first pass accepts "A", because "B" is still in the list, and removes
    // "B". The next pass finds "A" without its corequisite. This is why the report names "B"
    // first, and why a single pass would leave "A" enrolled wrongly.
    plan.addLink(QStringLiteral("B"), u'P', QStringLiteral("C"));
    subjects = QStringList{Subject(QStringLiteral("A")), Subject(QStringLiteral("B"))};
    run();
    EXPECT_TRUE(subjects.isEmpty());
    EXPECT_EQ(czech, (QStringList{Q("B Předmět B           ...nesplněná prerekvizita C-Předmět C"),
                                  Q("A Předmět A           ...chybí korekvizita B-Předmět B")}));
    EXPECT_EQ(
        english,
        (QStringList{QStringLiteral("B Course B            ...pre-requisite failed C-Course C"),
                     QStringLiteral("A Course A            ...co-requisite missing B-Course B")}));
    // the records end with the enrolled lines of what stayed: none
    EXPECT_EQ(records, QStringList{});
}

TEST_F(EnrolmentCheckTest, RequisitesAreMetByPassedEnrolledOrWaivedSubjects)
{
    plan.addLink(QStringLiteral("A"), u'P', QStringLiteral("C"));
    plan.addLink(QStringLiteral("A"), u'K', QStringLiteral("D"));
    // "E" appears in no record, yet "A" is admitted: a prerequisite marked this way does not stand
    // in the way of the enrolment.
    plan.addLink(QStringLiteral("A"), u'P', QStringLiteral("E"),
                 QStringLiteral("P"));  // fulfilment only
    // "C" is fulfilled in an earlier year, which meets a prerequisite. "D" is not fulfilled, but
    // is enrolled in the tested year 2024, which is enough for a corequisite.
    records = QStringList{Record(QStringLiteral("C"), "2023", "1", "S"),
                          Record(QStringLiteral("D"), "2024", "1", "N")};
    subjects = QStringList{Subject(QStringLiteral("A"))};
    run();
    EXPECT_EQ(subjects.size(), 1);
    EXPECT_TRUE(czech.isEmpty());
    // the records hold what was given, the enrolled line and the remembered results
    EXPECT_TRUE(records.contains(EnrolledRecordLine(QStringLiteral("A"))));
    // The run adds to records after the lines it was given, so these keep their place at the
    // front.
    EXPECT_EQ(records.mid(0, 2), (QStringList{Record(QStringLiteral("C"), "2023", "1", "S"),
                                              Record(QStringLiteral("D"), "2024", "1", "N")}));

    // an enrolment of another year does not count, unless any year is asked for
    czech.clear();
    records = QStringList{Record(QStringLiteral("C"), "2023", "1", "S"),
                          Record(QStringLiteral("D"), "2021", "1", "N")};
    // Refilled before each run, as the line may have been removed by the one before.
    subjects = QStringList{Subject(QStringLiteral("A"))};
    run();
    EXPECT_TRUE(subjects.isEmpty());
    czech.clear();
    // Stays on for the rest of the test, which does no harm because the records are emptied below.
    call.options.corequisiteAnyYear = true;
    records = QStringList{Record(QStringLiteral("C"), "2023", "1", "S"),
                          Record(QStringLiteral("D"), "2021", "1", "N")};
    subjects = QStringList{Subject(QStringLiteral("A"))};
    run();
    EXPECT_EQ(subjects.size(), 1);

    // a waived pre-enrolment, a line marked "@" and a line without requisites skip them
    records.clear();
    // The waiver is looked up only for this part of the test. With no records neither "C" nor "D"
    // is met, so the line can survive just by skipping the requisites.
    call.options.waiverTest = true;
    lookup.waived.insert(QStringLiteral("A"));
    subjects = QStringList{Subject(QStringLiteral("A"))};
    run();
    EXPECT_EQ(subjects.size(), 1);
    // Taken back so that the next run depends on the mark in the line and not on the waiver.
    lookup.waived.clear();
    subjects = QStringList{
        Subject(QStringLiteral("A"), [](SubjectCatalogueLine& s) { s.requestedWithMark = true; })};
    run();
    EXPECT_EQ(subjects.size(), 1);
    subjects = QStringList{
        Subject(QStringLiteral("A"), [](SubjectCatalogueLine& s) { s.hasRequisites = false; })};
    run();
    EXPECT_EQ(subjects.size(), 1);
}

TEST_F(EnrolmentCheckTest, TheSubjectsFacultyDecidesWhetherRequisitesApply)
{
    // "C" is never in the records, so whenever the requisites apply the line must be removed, and
    // whenever they do not it must stay.
    plan.addLink(QStringLiteral("A"), u'P', QStringLiteral("C"));
    struct Case {
        const char* rule;
        const char* financing;
        bool inPlan;
        bool applies;
    };
    // An empty rule and rule "1" apply the requisites in the rows given; rule "2" lets them go for
    // financing "11" but not for "10"; rule "3" applies them just to subjects of the student's
    // plan.
    const Case cases[] = {
        {"", "", false, true},   {"2", "11", false, false}, {"2", "10", false, true},
        {"3", "", false, false}, {"3", "", true, true},     {"1", "11", false, true},
    };
    for (const Case& c : cases) {
        lumo::TParamsF p = NoLimits();
        p.pmKontrolaPreKo = QString::fromLatin1(c.rule);
        setParams(p);
        lookup.financing = QString::fromLatin1(c.financing);
        // Block "B" serves as well as block "A" to make the subject part of the plan. It is set in
        // every row, so a plan from an earlier row does not linger.
        lookup.blockB[QStringLiteral("PL")] =
            c.inPlan ? QStringList{QStringLiteral("A")} : QStringList{};
        subjects = QStringList{Subject(QStringLiteral("A"))};
        EnrolmentCheck check(services(), call);
        ASSERT_TRUE(check.prepare());
        // Asked before run(), which may empty the list that the line is taken from. The two checks
        // together tie the answer of the rule to its effect on the selection.
        EXPECT_EQ(check.RequisiteCheckApplies(subjects.first()), c.applies)
            << c.rule << " " << c.financing << " " << c.inPlan;
        run();
        EXPECT_EQ(subjects.isEmpty(), c.applies);
    }
}

TEST_F(EnrolmentCheckTest, IncompatibleSubjects)
{
    // N is incompatible with A for enrolment; K only after the separator (REQPROCO "N")
    plan.addLink(QStringLiteral("A"), u'N', QStringLiteral("N"));
    plan.addLink(QStringLiteral("A"), u'N', QStringLiteral("K"), QStringLiteral("N"));
    const QString breach = Q("A Předmět A           ...porušena neslučitelnost s ");
    // Switching requisites off skips prerequisites and corequisites, but incompatibilities are
    // still tested, as the breaches below show.
    auto plain = [](SubjectCatalogueLine& s) { s.hasRequisites = false; };

    // outside the plan mode only the tested subject counts as enrolled
    subjects = QStringList{Subject("A", plain), Subject("N", plain)};
    run();
    EXPECT_EQ(subjects.size(), 2);
    EXPECT_TRUE(czech.isEmpty());

    // in the plan mode a partner in the list breaks it
    call.options.planMode = true;
    // Runs on the list left by the run before, which kept both lines. The link leads from "A" to
    // "N" only, so "A" is removed and "N" stays.
    run();
    EXPECT_EQ(Codes(subjects), QStringList{QStringLiteral("N")});
    EXPECT_EQ(czech, QStringList{breach + Q("N-Předmět N")});

    // an enrolment of the year counts before the separator, only a fulfilled one after it
    call.options.planMode = false;
    czech.clear();
    // Both partners are enrolled and not fulfilled in 2024. "N" stands before the separator and
    // breaks the rule; "K" stands after it and does not.
    records = QStringList{Record(QStringLiteral("N"), "2024", "1", "N"),
                          Record(QStringLiteral("K"), "2024", "1", "N")};
    subjects = QStringList{Subject("A", plain)};
    run();
    EXPECT_EQ(czech, QStringList{breach + Q("N-Předmět N")});
    czech.clear();
    // Now "K" is fulfilled, and its year does not have to be the tested one.
    records = QStringList{Record(QStringLiteral("K"), "2023", "1", "S")};
    subjects = QStringList{Subject("A", plain)};
    run();
    EXPECT_EQ(czech, QStringList{breach + Q("K-Předmět K")});
}

TEST_F(EnrolmentCheckTest, PlanModeWarnsAboutFulfilmentAndCompulsoryIncompatibilities)
{
    call.options.planMode = true;
    // Makes POV a compulsory subject that the student has neither enrolled nor fulfilled, so its
    // incompatibilities are looked at although it is not in the list.
    lookup.blockA[QStringLiteral("PL")] = QStringList{QStringLiteral("POV")};
    // only one of A and P counts as fulfilled; POV cannot go with A; R is enrolled against POV
    plan.addLink(QStringLiteral("A"), u'N', QStringLiteral("P"), QStringLiteral("P"));
    plan.addLink(QStringLiteral("POV"), u'N', QStringLiteral("A"));
    plan.addLink(QStringLiteral("POV"), u'N', QStringLiteral("R"));
    // The fulfilled "P" leads to the first warning about "A". The enrolled "R" leads to a warning
    // of its own, although "R" is not among the tested subjects.
    records = QStringList{Record(QStringLiteral("P"), "2023", "1", "S"),
                          Record(QStringLiteral("R"), "2024", "1", "N")};
    auto plain = [](SubjectCatalogueLine& s) { s.hasRequisites = false; };
    subjects = QStringList{Subject("A", plain)};
    run();
    EXPECT_EQ(subjects.size(), 1);  // the S line of a compulsory subject keeps the line
    EXPECT_EQ(czech, QStringList{Q("A Předmět A           ...je neslučitelný s dosud nezapsaným "
                                   "povinným předmětem POV-Předmět POV")});
    EXPECT_EQ(english, QStringList{Q("A Course A            ...je neslučitelný s dosud nezapsaným "
                                     "povinným předmětem POV-Course POV")});
    // The order is part of what is tested: first the incompatibility for fulfilment, then the
    // tested subject against POV, then the one already enrolled.
    EXPECT_EQ(czechTail,
              (QStringList{Q("A Předmět A           ...porušena neslučitelnost pro plnění s "
                             "P-Předmět P - jako splněný bude započítán pouze jeden z těchto "
                             "předmětů."),
                           Q("A Předmět A           ...je zapsaný předmět neslučitelný s dosud "
                             "nesplněným povinným předmětem POV-Předmět POV"),
                           Q("R Předmět R           ...je zapsaný předmět neslučitelný s dosud "
                             "nesplněným povinným předmětem POV-Předmět POV")}));

    // an interchangeable subject of the compulsory one already enrolled: no S line
    czech.clear();
    czechTail.clear();
    plan.addLink(QStringLiteral("POV"), u'Z', QStringLiteral("R"));
    subjects = QStringList{Subject("A", plain)};
    // "P" is left out this time and the lists are filled anew. With "R" standing in for POV, the
    // compulsory subject no longer counts as missing.
    records = QStringList{Record(QStringLiteral("R"), "2024", "1", "N")};
    run();
    EXPECT_TRUE(czech.isEmpty());
}

// Two rounds are needed: the first warns that "A" and the fulfilled "P" cannot both count and
// removes "B", whose prerequisite "C" is missing; the second tests "A" again with the same result
// and must stay silent.
TEST_F(EnrolmentCheckTest, ALaterRoundDoesNotRepeatWhatAnEarlierOneSaid)
{
    call.options.planMode = true;
    plan.addLink(QStringLiteral("A"), u'N', QStringLiteral("P"), QStringLiteral("P"));
    plan.addLink(QStringLiteral("B"), u'P', QStringLiteral("C"));
    records = QStringList{Record(QStringLiteral("P"), "2023", "1", "S")};
    subjects = QStringList{Subject(QStringLiteral("A")), Subject(QStringLiteral("B"))};
    run();
    EXPECT_EQ(Codes(subjects), QStringList{QStringLiteral("A")});
    EXPECT_EQ(czechTail.size(), 1);  // the round after B's removal tests A again
}

TEST_F(EnrolmentCheckTest, WithdrawModeWithdrawsEveryBlockedSubject)
{
    call.options.withdraw = true;
    plan.addLink(QStringLiteral("B"), u'P', QStringLiteral("C"));
    // "A" is already enrolled in 2024/1, so it falls in the first pass, while "B" falls later, in
    // a requisite pass. Both ways of being blocked must end in a withdrawal.
    records = QStringList{Record(QStringLiteral("A"), "2024", "1", "N")};
    subjects = QStringList{
        Subject(QStringLiteral("A")),
        Subject(QStringLiteral("B"), [](SubjectCatalogueLine& s) { s.semester = u'2'; }),
        Subject(QStringLiteral("D"))};
    run();
    EXPECT_EQ(Codes(subjects), QStringList{QStringLiteral("D")});
    // The year comes from the call and the semester from each line, hence 2 for "B". "D" passes
    // and is not withdrawn.
    EXPECT_EQ(lookup.withdrawn,
              (QList<FakeEnrolmentLookup::Withdrawal>{{2024, u'1', QStringLiteral("A")},
                                                      {2024, u'2', QStringLiteral("B")}}));
}

TEST_F(EnrolmentCheckTest, OnlyTheGivenSubjectIsTested)
{
    plan.addLink(QStringLiteral("B"), u'P', QStringLiteral("C"));
    plan.addLink(QStringLiteral("A"), u'K', QStringLiteral("B"));
    // Serves both sides: it would make the lines of "B" already enrolled in the term, and it meets
    // the corequisite of "A".
    records = QStringList{Record(QStringLiteral("B"), "2024", "1", "N")};
    const QString b = Subject(QStringLiteral("B"));
    subjects = QStringList{Subject(QStringLiteral("A")), b, b};
    // An empty value, the default in the other tests, has all lines judged. With a code given, the
    // lines of other subjects are returned as they came, here with both copies of "B".
    call.onlySubject = QStringLiteral("A");
    run();
    // B would be blocked twice over, but only A is judged; B still counts as A's corequisite
    EXPECT_EQ(Codes(subjects), (QStringList{"A", "B", "B"}));
    EXPECT_TRUE(czech.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The credit check of the year of study

TEST_F(EnrolmentCheckTest, TermCreditsRunTwiceIntoTheTails)
{
    lumo::TParamsF p = NoLimits();
    p.pmBody = 2;
    setParams(p);
    // This check is tied to the faculty and to the kind of study, which stays "B" until the end of
    // the test; termCredits asks for it.
    call.faculty = QStringLiteral("11320");
    call.options.termCredits = true;
    // The plan's subjects are put together from block "A", block "B" and the subjects with the
    // points attribute, which gives A, B, E in the request.
    lookup.blockA[QStringLiteral("PL")] = QStringList{QStringLiteral("A")};
    lookup.blockB[QStringLiteral("PL")] = QStringList{QStringLiteral("B")};
    lookup.pointsSubjects = QStringList{QStringLiteral("E")};
    CheckDefLine credit;
    credit.typ = QStringLiteral("B");
    credit.hodn1 = QStringLiteral("60");
    // The definition is filed under the plan's code, where the check looks for it.
    definitions.definitions[QStringLiteral("PL")] = QStringList{credit.toLine()};
    auto plain = [](SubjectCatalogueLine& s) { s.hasRequisites = false; };
    subjects = QStringList{Subject("A", plain),
                           Subject("B",
                                   [](SubjectCatalogueLine& s) {
                                       s.hasRequisites = false;
                                       s.vEBody = QStringLiteral("7");
                                   }),
                           Subject("D", [](SubjectCatalogueLine& s) {
                               s.hasRequisites = false;
                               s.vTyp = QStringLiteral("D");  // a state-exam part
                               s.vEBody = QStringLiteral("20");
                           })};
    // Text from before the run must be kept, with the credit lines added after it.
    czechTail = QStringList{QStringLiteral("dřívější")};
    run();

    ASSERT_EQ(credits.requests.size(), 2);
    // Year of study "2" gives two terms, first "2Z" and then "2". The order matters because the
    // records that come back from one check are handed on.
    EXPECT_EQ(credits.requests.at(0).term, QStringLiteral("2Z"));
    EXPECT_EQ(credits.requests.at(1).term, QStringLiteral("2"));
    // 5 for "A" and 7 for "B" make 12; the 20 of "D" are left out because it is a state-exam part.
    EXPECT_EQ(credits.requests.at(0).addedCredits, 12);
    EXPECT_EQ(credits.requests.at(0).planSubjects, (QStringList{"A", "B", "E"}));
    EXPECT_EQ(credits.requests.at(0).definition.typ, QStringLiteral("B"));
    EXPECT_EQ(credits.requests.at(0).definition.hodn1, QStringLiteral("60"));
    ASSERT_EQ(definitions.requests.size(), 2);
    // The definition is asked for under the term with "BODY" added, while the credit check itself
    // gets the plain term.
    EXPECT_EQ(definitions.requests.at(0).term, QStringLiteral("2ZBODY"));
    EXPECT_EQ(definitions.requests.at(0).yearText, QStringLiteral("9999"));
    // The lines the run collected are gone: the answer of the credit check takes their place.
    EXPECT_EQ(records, QStringList{QStringLiteral("credit lines")});
    const QString rule(49, u'=');
    // Each term adds a rule, a title, an empty line and the texts of the check. The English tail
    // has the same shape without the earlier line.
    EXPECT_EQ(czechTail,
              (QStringList{Q("dřívější"), rule, Q("Kontrola termín 2Z"), QString(), Q("kredity 2Z"),
                           rule, Q("Kontrola termín 2"), QString(), Q("kredity 2")}));
    EXPECT_EQ(englishTail, (QStringList{rule, Q("Check term 2Z"), QString(), Q("credits 2Z"), rule,
                                        Q("Check term 2"), QString(), Q("credits 2")}));

    // a result of "-" writes nothing; without a definition the check is not run at all
    czechTail.clear();
    englishTail.clear();
    // The fake still appends its texts, so empty tails show that the caller drops them together
    // with the heading.
    credits.answer = CheckResult::NotEvaluated;
    run();
    EXPECT_TRUE(czechTail.isEmpty());
    definitions.definitions.clear();
    // Cleared so that the next two checks can tell "not asked" from the requests of the earlier
    // runs.
    credits.requests.clear();
    run();
    EXPECT_TRUE(credits.requests.isEmpty());

    // elsewhere, and for other kinds, there is no such check
    definitions.definitions[QStringLiteral("PL")] = QStringList{credit.toLine()};
    // The definition is back in place, so the kind of study is the only reason left for not
    // running the check.
    call.kindOfStudy = u'D';
    run();
    EXPECT_TRUE(credits.requests.isEmpty());
}

// A credit check that was asked for but cannot be carried out is an error and not a silent pass. A
// plan that simply has no definition is different: the test above shows that it just skips the
// check.
TEST_F(EnrolmentCheckTest, TermCreditsWithoutTheirServicesOrDefinitionsFailTheCheck)
{
    call.faculty = QStringLiteral("11320");
    call.options.termCredits = true;
    lookup.blockA[QStringLiteral("PL")] = QStringList{QStringLiteral("A")};
    subjects = QStringList{Subject(QStringLiteral("A"))};
    EnrolmentCall& c = call;
    // The two services may be nullptr as long as no credit check is asked for at this faculty;
    // here it is, so the call throws.
    EXPECT_THROW(CheckSubjectEnrolment(EnrolmentServices{lookup, groups, nullptr, nullptr}, c),
                 EnrolmentCheckError);
    // Reading the definitions fails, as opposed to finding none. The services are all present this
    // time, so the throw comes from the failure.
    definitions.failingDefinitions.insert(QStringLiteral("PL"));
    subjects = QStringList{Subject(QStringLiteral("A"))};
    EXPECT_THROW(run(), EnrolmentCheckError);
}

TEST_F(EnrolmentCheckTest, MissingFacultyParametersFailTheCheck)
{
    // Takes away what the fixture's constructor installed, so no faculty has any parameters.
    lumo::ResetFacultyParams();
    subjects = QStringList{Subject(QStringLiteral("A"))};
    EXPECT_THROW(run(), EnrolmentCheckError);
    // The error comes before any line is removed, so the caller's list is as it was. An empty list
    // here would look like "nothing admissible".
    EXPECT_EQ(subjects.size(), 1);
}

}  // namespace
