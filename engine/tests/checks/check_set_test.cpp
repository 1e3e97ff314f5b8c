// The check set over a plan held in memory and kinds that answer what their line says: the block of
// report lines, the combination of the kinds' results, unknown and incomplete lines, failures that
// must never pass a student, the fulfilment date, the state-exam mode, and the expansion of lines
// that point to other plans.

#include "engine/checks/CheckSet.h"
#include "engine/core/StudyLines.h"
#include "engine/tests/checks/FakeCheckSource.h"

#include "foundation/params/_params.h"
#include "tests/support/GlobalsScope.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lumo::engine;
using lumo::engine::test::Def;
using lumo::engine::test::FakeCheckSource;

namespace {

// The expected Czech texts hold letters outside ASCII, so each literal is decoded as UTF-8 before
// it is compared with a report line.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// A kind that answers with the first character of its line's code ("S1" fulfilled, "N2" not, ...),
// dated by HODN1 when it holds a number, and fails for the code "FAIL".
KindOutcome AnswerOfLine(KindCall& call, std::vector<QString>& calls)
{
    // Recorded before the outcome is decided, so a line that fails still leaves its entry: a kind
    // "N" with the code "FAIL" adds "N:FAIL".
    calls.push_back(QString(call.letter) + u':' + call.line.povinn);
    if (call.line.povinn == u"FAIL")
        return {CheckResult::NotFulfilled, std::nullopt,
                CheckFailure{QStringLiteral("čtení selhalo"), QStringLiteral("read failed")}};
    // The date stays unset unless HODN1 parses below, so a line without a number fulfils or fails
    // without a day.
    KindOutcome out;
    // An empty code has no first character to take, so it counts as "S". Lines that may run
    // without a code, such as "B" or "R", therefore never lower the result by themselves.
    out.result =
        call.line.povinn.isEmpty() ? CheckResult(u'S') : CheckResult(call.line.povinn.front());
    // toInt reports failure for empty text through this flag. Without it an empty HODN1 would look
    // like day 0, which must stay distinct because "0" is a real input of the date cases.
    bool ok = false;
    const int day = call.line.hodn1.toInt(&ok);
    if (ok)
        out.date = day;
    return out;
}

// Counts how often the driver calls each follow-up step and lets a test choose what the first one
// answers. The second one never fails, so a failure seen in a test that uses this class comes from
// elsewhere.
class FollowUps : public CheckSetFollowUps {
public:
    // A pass by default, so a test that only counts calls does not get its result lowered. Tests
    // that want to see the effect set it to NotFulfilled.
    CheckResult before = CheckResult::Fulfilled;
    int beforeCalls = 0;
    int afterCalls = 0;
    KindOutcome beforeResult(CheckSetCall&) override
    {
        ++beforeCalls;
        return {before, std::nullopt, std::nullopt};
    }
    std::optional<CheckFailure> afterResult(CheckSetCall&, CheckResult) override
    {
        ++afterCalls;
        return std::nullopt;
    }
};

// Holds one complete input for a plain evaluation of the student's own plan. googletest builds a
// new fixture for each test, so a test changes only the fields it is about and leaves nothing
// behind in these members for the next one.
class CheckSetTest : public ::testing::Test {
protected:
    CheckSetTest()
    {
        // Must come before the assignment below, so that the global is handed over while it still
        // has its value from before the test.
        globals.keep(lumo::InstallationCode);
        lumo::InstallationCode = QStringLiteral("55000");
        // "Q" is left out on purpose of this set: the test of unknown kinds relies on a letter
        // that has no entry in the table. The lambda captures the fixture, which also owns the
        // table, so the captured pointer lives as long as the entries.
        for (QChar letter : QStringLiteral("ABJLMNPRVWXY"))
            kinds.add(letter, [this](KindCall& call) { return AnswerOfLine(call, calls); });
        in.studyId = 100;
        in.studyKind = u'B';
        // The evaluated plan equals the student's own plan here. Setting only in.plan to another
        // code, as some tests do with "SUB", turns the same input into the evaluation of a
        // sub-plan.
        in.ownPlan = QStringLiteral("PL");
        in.plan = QStringLiteral("PL");
        in.term = QStringLiteral("3");
        in.faculty = QStringLiteral("11310");
        in.academicYear = 2023;
        // Passed by address, and a test compares the address found in the request, so the list has
        // to stay a member and not become a temporary.
        in.planList = &planList;
    }

    // Evaluates with whatever the members hold now. The report lists and the recorded calls are
    // not emptied here, so a test that evaluates twice clears a report list itself before it
    // compares positions or whole blocks.
    CheckSetOutcome evaluate(CheckSetFollowUps* followUps = nullptr)
    {
        return EvaluateCheckSet(source, kinds, followUps, in, lists);
    }

    lumo::test::GlobalsScope globals;
    FakeCheckSource source;
    KindTable kinds;
    // One "letter:code" entry for each kind that ran, in running order. An absent entry is how the
    // tests prove that a line was skipped.
    std::vector<QString> calls;
    QStringList planList{QStringLiteral("PL")};
    CheckSetInput in;

    QStringList fulfilled{QStringLiteral("A         S  5")};
    // Starts with a line that is not among the fulfilled ones, so comparing both lists afterwards
    // shows that the old content was replaced and not appended to.
    QStringList work{QStringLiteral("stale")};
    QStringList compulsory, elective, compulsoryOnly;
    QList<StateExamSubject> stateExam;
    QStringList czech, english, czechNotes, englishNotes;
    // Declared after all the lists it is built from, since members are initialised in declaration
    // order. The evaluation writes through it, and the tests read the results from the lists
    // themselves.
    CheckSetLists lists{fulfilled, work,  compulsory, elective,   compulsoryOnly,
                        stateExam, czech, english,    czechNotes, englishNotes};
};

// ---------------------------------------------------------------------------------------------

TEST_F(CheckSetTest, BlockOfAFulfilledCheckSet)
{
    source.definitions[QStringLiteral("PL")] = {Def("B", "S1"), Def("M", "S2")};
    const CheckSetOutcome out = evaluate();
    EXPECT_FALSE(out.failure);
    EXPECT_EQ(out.result.code(), u'S');
    // the header ends with its "=" line, so no line of 47 "-" follows it
    const QString rule(Q("Kontrola termín 3").size(), u'=');
    // The "=" line is as long as the title: "Kontrola termín 3" has 17 characters, and size()
    // counts "í" once although it takes two bytes in UTF-8. The closing empty string is part of
    // the block, so the result line is the second from the end.
    EXPECT_EQ(czech, (QStringList{rule, Q("Kontrola termín 3"), rule, QString(49, u'-'),
                                  Q("Výsledek kontroly: CZ-S"), QString()}));
    // The rule follows the length of the title in its own language, 12 characters for "Check term
    // 3", while the line of 49 "-" is the same in both.
    EXPECT_EQ(english, (QStringList{Q("============"), Q("Check term 3"), Q("============"),
                                    QString(49, u'-'), Q("Check result: EN-S"), QString()}));
    EXPECT_EQ(calls, (std::vector<QString>{"B:S1", "M:S2"}));
    EXPECT_EQ(work, fulfilled);  // the work records start as the fulfilled ones
    // One read is enough for a plan whose lines point nowhere.
    ASSERT_EQ(source.requests.size(), 1);
    EXPECT_EQ(source.requests[0].yearText, QStringLiteral("2023"));
    EXPECT_EQ(source.requests[0].studyIdText, QStringLiteral("100"));
    // Compares addresses, so the source sees the caller's own list and not an equal copy.
    EXPECT_EQ(source.requests[0].planList, &planList);
}

TEST_F(CheckSetTest, ResultsCombineEarliestOfNODS)
{
    struct Case {
        std::vector<const char*> codes;
        char16_t expected;
    };
    // The letter that comes first in N, O, D, S wins wherever its line stands: D1, O1, S1 gives
    // "O" because "O" precedes both others. A "-" does not take part, and a set of nothing but "-"
    // still ends as "S".
    const Case cases[] = {
        {{"S1", "D1"}, u'D'},       {{"D1", "O1", "S1"}, u'O'}, {{"S1", "N1", "D1"}, u'N'},
        {{"-1", "S1"}, u'S'},       {{"-1", "-2"}, u'S'},       {{"O1", "D1"}, u'O'},
        {{"N1", "S1", "S2"}, u'N'},
    };
    for (const Case& c : cases) {
        QStringList defs;
        std::string trace;
        for (const char* code : c.codes) {
            // The kind is the same for every line, so only the answered letters can change the
            // result.
            defs.append(Def("N", code));
            trace += std::string(code) + " ";
        }
        // Names the failing row, since all rows share the same assertion below.
        SCOPED_TRACE(trace);
        source.definitions[QStringLiteral("PL")] = defs;
        czech.clear();
        english.clear();
        EXPECT_EQ(evaluate().result.code(), c.expected);
    }
}

TEST_F(CheckSetTest, UnknownKindIsReportedAndChangesNothing)
{
    // The unknown line carries the code N1, which would have answered "N" had it been run. The "S"
    // below therefore shows that it was left out of the combination and not merely reported.
    source.definitions[QStringLiteral("PL")] = {Def("Q", "N1"), Def("M", "S1")};
    const CheckSetOutcome out = evaluate();
    EXPECT_EQ(out.result.code(), u'S');
    EXPECT_TRUE(czech.contains(Q("!!! Neznámý typ kontroly: Q")));
    // The message is the same Czech text in the English report too.
    EXPECT_TRUE(english.contains(Q("!!! Neznámý typ kontroly: Q")));
    EXPECT_EQ(calls, std::vector<QString>{"M:S1"});
}

TEST_F(CheckSetTest, LinesWithoutWhatTheirKindNeedsDoNotRun)
{
    // "M", "V" and "W" need a subject code, while "R" needs a year in HODN1. There "0" counts as
    // not filled in, so of the two "R" lines only the one with "2" runs.
    source.definitions[QStringLiteral("PL")] = {Def("M", ""), Def("R", "", {}, "0"), Def("V", ""),
                                                Def("W", ""), Def("R", "", {}, "2")};
    evaluate();
    // The entry has nothing after the colon because the "R" line that runs has no code.
    EXPECT_EQ(calls, std::vector<QString>{"R:"});
    for (const char* text : {"!!! U kontroly podle předmětu není určen předmět",
                             "!!! U kontroly ročníku není vyplněn ročník",
                             "!!! U kontroly velké skupiny není určen předmět",
                             "!!! U kontroly velké skupiny (W) není určen předmět"}) {
        EXPECT_TRUE(czech.contains(Q(text))) << text;
        EXPECT_TRUE(english.contains(Q(text))) << text;
    }
}

TEST_F(CheckSetTest, AFailingKindEndsTheCheckSetWithItsFailure)
{
    // The failing line stands between two that would pass, which shows both that earlier kinds
    // have run and that later ones are not reached.
    source.definitions[QStringLiteral("PL")] = {Def("M", "S1"), Def("N", "FAIL"), Def("M", "S2")};
    const CheckSetOutcome out = evaluate();
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.failure->czech, Q("čtení selhalo"));
    EXPECT_EQ(calls, (std::vector<QString>{"M:S1", "N:FAIL"}));  // nothing after it runs
    // A check set that could not be finished writes no result line, so the report cannot be read
    // as a pass.
    EXPECT_FALSE(czech.contains(Q("Výsledek kontroly: CZ-S")));
}

TEST_F(CheckSetTest, FailedReadsAreFailuresNotPasses)
{
    source.failingModel.insert(QStringLiteral("PL"));
    EXPECT_TRUE(evaluate().failure);
    // The failure comes before the definitions are asked for, so the source has seen no request
    // yet.
    EXPECT_TRUE(source.requests.isEmpty());

    // Each failure is removed before the next is set, so that every step proves its own read and
    // not the one before it.
    source.failingModel.clear();
    source.failingDefinitions.insert(QStringLiteral("PL"));
    CheckSetOutcome out = evaluate();
    ASSERT_TRUE(out.failure);
    // The text names the plan whose read failed. Without the failure, a plan with no lines would
    // give "-" and the text about a non-existent check.
    EXPECT_EQ(out.failure->czech, Q("Chyba dotazu na kontroly plánu PL"));
    EXPECT_EQ(out.failure->english, Q("The checks of plan PL could not be read"));

    // a code whose lookup failed is not taken as a missing subject
    source.failingDefinitions.clear();
    source.definitions[QStringLiteral("PL")] = {Def("M", "S1")};
    source.failingCodes.insert(QStringLiteral("S1"));
    out = evaluate();
    ASSERT_TRUE(out.failure);
    // Still empty after three evaluations, as none of them got as far as running a kind.
    EXPECT_TRUE(calls.empty());
}

TEST_F(CheckSetTest, CodesThatDoNotExistAreListedAndLeftOut)
{
    source.definitions[QStringLiteral("PL")] = {Def("M", "N1"), Def("M", "S1"), Def("M", "N2"),
                                                Def("B", "")};
    // Both unknown codes would answer "N" if they ran, so the "S" below depends on their lines
    // being dropped. The "B" line has no code to look up and stays.
    source.unknownCodes = {QStringLiteral("N1"), QStringLiteral("N2")};
    const CheckSetOutcome out = evaluate();
    EXPECT_EQ(out.result.code(), u'S');
    EXPECT_EQ(calls, (std::vector<QString>{"M:S1", "B:"}));
    const qsizetype at = czech.indexOf(Q("Nenašly se tyto předměty zadané jako kontrola:"));
    ASSERT_GE(at, 0);
    // The codes are gathered on one line, each followed by a space, hence the trailing one in "N1
    // N2 ". An empty line and 47 "-" close this part before the kinds report.
    EXPECT_EQ(czech.mid(at + 1, 3), (QStringList{Q("N1 N2 "), QString(), QString(47, u'-')}));
    EXPECT_TRUE(
        english.contains(Q("The following subject entered as a check have not been found:")));

    // nothing left to evaluate
    source.unknownCodes.insert(QStringLiteral("S1"));
    source.definitions[QStringLiteral("PL")] = {Def("M", "S1")};
    czech.clear();
    english.clear();
    // Once its only line is dropped, the plan is treated like one without definitions: the result
    // is "-" and not a pass.
    EXPECT_EQ(evaluate().result.code(), u'-');
    EXPECT_TRUE(czech.contains(Q("Neexistuje kontrola plnění povinností")));
}

TEST_F(CheckSetTest, AFailedPlanMakesEveryCountingKindN)
{
    // Any line of a counting kind is now lowered to "N", even though the "B" line below answers
    // "S" on its own.
    in.failedPlans = QStringLiteral("SZPLAN~");
    source.definitions[QStringLiteral("PL")] = {Def("B", "S1")};
    EXPECT_EQ(evaluate().result.code(), u'N');

    // notes and foreign-language credits do not count
    source.definitions[QStringLiteral("PL")] = {Def("X", "S1"), Def("J", "S2")};
    EXPECT_EQ(evaluate().result.code(), u'S');
}

TEST_F(CheckSetTest, FulfilmentDateByKind)
{
    struct Case {
        std::vector<std::vector<const char*>> lines;  // kind, code, HODN1 (the kind's date)
        int expected;                                 // -1: none
    };
    // The expected day is the latest one among the lines whose kind may give a date: 50 from "M"
    // and 70 from "V" make 70. In the third row "M" answers "N", so the 200 of the fulfilled "B"
    // line is not used either. The last row has days on "R", "W" and "J", none of which dates the
    // set.
    const Case cases[] = {
        {{{"A", "N1", "500"}}, 500},                      // "A" always
        {{{"B", "S1", "400"}, {"B", "S2", "300"}}, 400},  // the later one
        {{{"M", "N1", "100"}, {"B", "S1", "200"}}, -1},   // "B" only while "S"
        {{{"M", "S1", "0"}}, -1},                         // "M" not with day 0
        {{{"M", "S1", "50"}, {"V", "S1", "70"}}, 70},
        {{{"R", "S1", "90"}, {"W", "S1", "91"}, {"J", "S1", "92"}}, -1},
    };
    for (const Case& c : cases) {
        QStringList defs;
        // The third text goes in as HODN1, which the answering kind turns into the date of its
        // outcome.
        for (const auto& l : c.lines)
            defs.append(Def(l[0], l[1], {}, l[2]));
        source.definitions[QStringLiteral("PL")] = defs;
        const CheckSetOutcome out = evaluate();
        // No case uses a negative day, so -1 can stand for an outcome without a date.
        EXPECT_EQ(out.date.value_or(-1), c.expected) << c.lines[0][0] << c.lines[0][1];
    }
}

TEST_F(CheckSetTest, OwnPlanWithoutDefinitions)
{
    FollowUps follow;
    const CheckSetOutcome out = evaluate(&follow);
    EXPECT_EQ(out.result.code(), u'-');
    const QString rule(Q("Kontrola termín 3").size(), u'=');
    // The block stops after the text that no check exists: there is neither a line of "-" nor a
    // result line.
    EXPECT_EQ(czech, (QStringList{rule, Q("Kontrola termín 3"), rule,
                                  Q("Neexistuje kontrola plnění povinností"), QString()}));
    EXPECT_EQ(english.at(3), Q("Check of requirements missing"));
    // the follow-up checks still run, but their pass does not make a check of nothing a pass
    EXPECT_EQ(follow.beforeCalls, 1);
    EXPECT_EQ(work, fulfilled);

    // their failure does lower it
    follow.before = CheckResult::NotFulfilled;
    czech.clear();
    english.clear();
    EXPECT_EQ(evaluate(&follow).result.code(), u'N');
    // The last entry is the empty line that closes the block, so the result stands one before it.
    EXPECT_EQ(czech.at(czech.size() - 2), Q("Výsledek kontroly: CZ-N"));
}

TEST_F(CheckSetTest, SubPlanWithoutDefinitionsAddsNothing)
{
    in.plan = QStringLiteral("SUB");
    const CheckSetOutcome out = evaluate();
    EXPECT_EQ(out.result.code(), u'-');
    EXPECT_TRUE(czech.isEmpty());
    EXPECT_TRUE(english.isEmpty());
    // The work records are set up from the fulfilled ones even when nothing is evaluated or
    // reported, so the caller never goes on with the stale line.
    EXPECT_EQ(work, fulfilled);

    // a term of the whole study still writes its block
    in.term = QStringLiteral("ABS");
    EXPECT_EQ(evaluate().result.code(), u'-');
    // Index 1 is the title, between the two "=" lines. The report was still empty after the first
    // evaluation, so the position holds without clearing.
    EXPECT_EQ(czech.at(1), Q("Kontrola termín ABS"));
}

TEST_F(CheckSetTest, FollowUpsOnlyForTheOwnPlanAndAYearNumber)
{
    source.definitions[QStringLiteral("PL")] = {Def("M", "S1")};
    source.definitions[QStringLiteral("SUB")] = {Def("M", "S1")};
    compulsory = {QStringLiteral("A")};
    struct Case {
        const char* plan;
        const char* term;
        const char* faculty;
        int before;
        int after;
    };
    // The two steps have separate conditions. Term "3" runs both, "3Z" only the second, and "ABS"
    // only the first and only for faculty 11240. A sub-plan runs neither, and neither does "21",
    // which is not taken as a year number.
    const Case cases[] = {
        {"PL", "3", "11310", 1, 1},   {"PL", "3Z", "11310", 0, 1}, {"PL", "ABS", "11310", 0, 0},
        {"PL", "ABS", "11240", 1, 0}, {"SUB", "3", "11310", 0, 0}, {"PL", "21", "11310", 0, 0},
    };
    for (const Case& c : cases) {
        // A new object for each row, so the counters start at zero.
        FollowUps follow;
        // The first step answers "N" while the plan's own line answers "S", so the final letter
        // also tells whether that answer was taken into the result.
        follow.before = CheckResult::NotFulfilled;
        in.plan = QString::fromUtf8(c.plan);
        in.term = QString::fromUtf8(c.term);
        in.faculty = QString::fromUtf8(c.faculty);
        const CheckSetOutcome out = evaluate(&follow);
        SCOPED_TRACE(std::string(c.plan) + " " + c.term + " " + c.faculty);
        EXPECT_EQ(follow.beforeCalls, c.before);
        EXPECT_EQ(follow.afterCalls, c.after);
        EXPECT_EQ(out.result.code(), c.before ? u'N' : u'S');
    }
}

TEST_F(CheckSetTest, ConditionalEnrolmentWarningAndMinimumCreditsText)
{
    source.definitions[QStringLiteral("PL")] = {Def("B", "D1")};
    // Brings the warning about restricted conditional enrolment, which is written after the result
    // and two empty lines and so becomes the very last line of the report.
    in.repeatRestricted = u'A';
    in.creditStudy = true;
    lumo::InstallationCode = QStringLiteral("11000");
    EXPECT_EQ(evaluate().result.code(), u'D');
    EXPECT_EQ(czech.mid(czech.size() - 4),
              (QStringList{Q("Výsledek kontroly: SPLNIL s alespoň minimálním počtem kreditů"),
                           QString(), QString(),
                           Q("POZOR! Na oboru tohoto studenta je podmíněný zápis omezen nebo "
                             "vyloučen")}));
    EXPECT_EQ(english.at(english.size() - 4),
              Q("Check result: FULFILLED at least with the minimum number of credits"));

    // Same input and same "D", but with this installation code the result line uses the ordinary
    // text of the letter instead of the one about minimum credits.
    lumo::InstallationCode = QStringLiteral("55000");
    czech.clear();
    evaluate();
    EXPECT_TRUE(czech.contains(Q("Výsledek kontroly: CZ-D")));
}

TEST_F(CheckSetTest, StateExamModeTakesOnlyAPassAndDropsFailedSubjects)
{
    in.term = QStringLiteral("SZA");
    // Only SZ1 and SZ3 belong to the evaluated term SZA. SZ2 belongs to SZB and must come through
    // untouched.
    stateExam = {{QStringLiteral("SZ1"), QStringLiteral("SZA"), std::nullopt},
                 {QStringLiteral("SZ2"), QStringLiteral("SZB"), std::nullopt},
                 {QStringLiteral("SZ3"), QStringLiteral("SZA"), std::nullopt}};
    source.definitions[QStringLiteral("PL")] = {Def("B", "D1")};
    const CheckSetOutcome out = evaluate();
    EXPECT_EQ(out.result.code(), u'N');  // "D" is no pass of a state-exam part
    EXPECT_TRUE(out.stateExamFailed);
    // On a failed part the subjects of its term are removed from the caller's list, so the three
    // entries shrink to SZ2 alone.
    EXPECT_EQ(stateExam.size(), 1);
    EXPECT_EQ(stateExam[0].code, QStringLiteral("SZ2"));
    // The subjects of the term follow directly after the three header lines, in list order and
    // with their names.
    EXPECT_EQ(czech.mid(3, 2), (QStringList{Q("Státnicový předmět: SZ1 - Předmět SZ1"),
                                            Q("Státnicový předmět: SZ3 - Předmět SZ3")}));
    EXPECT_EQ(english.at(3), Q("State exam subject: SZ1 - Course SZ1"));

    // a term without subjects says so
    in.term = QStringLiteral("SZC");
    czech.clear();
    source.definitions[QStringLiteral("PL")] = {Def("B", "S1")};
    const CheckSetOutcome passed = evaluate();
    EXPECT_EQ(passed.result.code(), u'S');
    EXPECT_FALSE(passed.stateExamFailed);
    EXPECT_EQ(czech.at(3), Q("POZOR!!!! Není určen státnicový předmět"));
}

TEST_F(CheckSetTest, StateExamSubPlanOfAnotherFieldWithoutDefinitions)
{
    in.plan = QStringLiteral("SUB");
    in.term = QStringLiteral("SZA");
    in.oborSims = QStringLiteral("OBOR1");
    in.diplomaField = QStringLiteral("OBOR2");
    // The plan has no definitions, so nothing is reported and the result is "-". Even so SZ1, the
    // subject of the evaluated term, is dropped and SZ2 of the other term stays.
    stateExam = {{QStringLiteral("SZ1"), QStringLiteral("SZA"), std::nullopt},
                 {QStringLiteral("SZ2"), QStringLiteral("SZB"), std::nullopt}};
    EXPECT_EQ(evaluate().result.code(), u'-');
    EXPECT_TRUE(czech.isEmpty());
    EXPECT_EQ(stateExam.size(), 1);
    EXPECT_EQ(stateExam[0].code, QStringLiteral("SZ2"));
}

TEST_F(CheckSetTest, PointingLinesAreExpandedAndACycleEnds)
{
    // The third argument of Def is the plan a line points to. PL brings in X, and X points back to
    // PL, which closes the circle.
    source.definitions[QStringLiteral("PL")] = {Def("M", "S1"), Def("", "", "X")};
    source.definitions[QStringLiteral("X")] = {Def("N", "D1"), Def("", "", "PL")};
    const CheckSetOutcome out = evaluate();
    EXPECT_FALSE(out.failure);
    EXPECT_EQ(out.result.code(), u'D');
    // X points back to the plan being evaluated: its checks are not read a second time
    EXPECT_EQ(calls, (std::vector<QString>{"M:S1", "N:D1"}));
    // The cycle is no failure. It is reported in both languages with the plan the lines came back
    // to, and the checks found up to there still count.
    EXPECT_TRUE(czech.contains(CycleLineCzech(QStringLiteral("PL"))));
    EXPECT_TRUE(english.contains(CycleLineEnglish(QStringLiteral("PL"))));
}

// ---------------------------------------------------------------------------------------------
// Expansion

TEST(ExpandCheckDefinitionsTest, InPlaceOverLevelsWithTheRequestOfAPulledInPlan)
{
    FakeCheckSource source;
    source.definitions[QStringLiteral("Y")] = {Def("N", "Y1")};
    source.definitions[QStringLiteral("X")] = {Def("N", "X1"), Def("", "", "Y"), Def("N", "X2")};
    // X itself points to Y between two of its own checks, which tests nesting as well as order.
    // NIC has no definitions, so its line vanishes without adding anything.
    QStringList defs{Def("M", "A"), Def("", "", "X"), Def("", "", "NIC"), Def("M", "B")};
    const ExpansionOutcome out =
        ExpandCheckDefinitions(source, QStringLiteral("PL"), QStringLiteral("3Z"), defs, true);
    EXPECT_TRUE(out.pulledIn);
    EXPECT_TRUE(out.cyclePlans.isEmpty());
    QStringList codes;
    for (const QString& line : defs) {
        // No pointing line is left over, and what remains carries the state "+", including the
        // lines that came from other plans.
        EXPECT_EQ(CheckDefColumns::State(line), u'+');
        codes.append(CheckDefColumns::Code(line));
    }
    // Pulled-in checks take the place of the line that pointed to them: Y1 lands between X1 and
    // X2, and all three stand between A and B.
    EXPECT_EQ(codes, (QStringList{"A", "X1", "Y1", "X2", "B"}));
    // One request each for X, Y and NIC. The evaluated plan PL is not read, as its lines were
    // handed in by the caller.
    ASSERT_EQ(source.requests.size(), 3);
    const DefinitionRequest& r = source.requests[0];
    EXPECT_EQ(r.plan, QStringLiteral("X"));
    EXPECT_EQ(r.term, QStringLiteral("3Z"));
    EXPECT_TRUE(r.relief);
    EXPECT_FALSE(r.newModel);
    // A pulled-in plan is requested with this fixed year and without the study, its fields or its
    // plan list, so its request holds nothing of the single student.
    EXPECT_EQ(r.yearText, QStringLiteral("9999"));
    EXPECT_TRUE(r.oborSims.isEmpty() && r.diplomaField.isEmpty() && r.studyIdText.isEmpty());
    EXPECT_EQ(r.planList, nullptr);

    // nothing to pull in
    QStringList plain{Def("M", "A")};
    EXPECT_FALSE(
        ExpandCheckDefinitions(source, QStringLiteral("PL"), QStringLiteral("3"), plain, false)
            .pulledIn);
}

TEST(ExpandCheckDefinitionsTest, CyclesEndAndADiamondIsNoCycle)
{
    FakeCheckSource source;
    source.definitions[QStringLiteral("A")] = {Def("N", "A1"), Def("", "", "B")};
    source.definitions[QStringLiteral("B")] = {Def("N", "B1"), Def("", "", "A")};
    source.definitions[QStringLiteral("D")] = {Def("N", "D1")};
    source.definitions[QStringLiteral("L")] = {Def("", "", "D")};
    source.definitions[QStringLiteral("R")] = {Def("", "", "D")};

    QStringList defs{Def("", "", "A")};
    ExpansionOutcome out =
        ExpandCheckDefinitions(source, QStringLiteral("PL"), QStringLiteral("3"), defs, false);
    // From A the way goes to B and back to A, where it stops. The lines left are A1 and B1, each
    // once.
    EXPECT_EQ(out.cyclePlans, QStringList{"A"});
    ASSERT_EQ(defs.size(), 2);
    EXPECT_EQ(CheckDefColumns::Code(defs[1]), QStringLiteral("B1"));

    // the evaluated plan itself is where a cycle may come back to
    QStringList own{Def("N", "P1"), Def("", "", "B")};
    // A is now the evaluated plan and its line points to B. B's way back to A counts as a cycle
    // although A was never pulled in, leaving P1 and B1.
    out = ExpandCheckDefinitions(source, QStringLiteral("A"), QStringLiteral("3"), own, false);
    EXPECT_EQ(out.cyclePlans, QStringList{"A"});
    EXPECT_EQ(own.size(), 2);

    // two ways to one plan are no cycle: each brings its checks
    QStringList diamond{Def("", "", "L"), Def("", "", "R")};
    // Only a plan on the current path is a cycle. D is reached through L and again through R, so
    // D1 ends up in the list twice.
    out = ExpandCheckDefinitions(source, QStringLiteral("PL"), QStringLiteral("3"), diamond, false);
    EXPECT_TRUE(out.cyclePlans.isEmpty());
    EXPECT_EQ(diamond.size(), 2);
}

TEST(ExpandCheckDefinitionsTest, AFailedLoadLeavesTheLinesAndFails)
{
    FakeCheckSource source;
    source.failingDefinitions.insert(QStringLiteral("X"));
    QStringList defs{Def("M", "A"), Def("", "", "X")};
    const QStringList before = defs;
    const ExpansionOutcome out =
        ExpandCheckDefinitions(source, QStringLiteral("PL"), QStringLiteral("3"), defs, false);
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.failure->czech, Q("Chyba dotazu na kontroly plánu X"));
    // The caller's list is left as it was, with the pointing line still in it, so a failed
    // expansion never leaves half-replaced lines.
    EXPECT_EQ(defs, before);
}

// ---------------------------------------------------------------------------------------------
// Helpers of the kinds and the driver

TEST(CheckSetHelpersTest, FirstRecordPerSubject)
{
    auto record = [](const char* code, int points) {
        ExamRecordLine r;
        r.subject = QString::fromUtf8(code);
        r.points = points;
        return r.toLine();
    };
    const QStringList records{record("A", 1), record("A", 2), record("B", 3), record("A", 4)};
    // Only a record whose direct predecessor has the same subject is dropped. The second A goes,
    // but the last one stays because B stands between, so records must be grouped by subject to
    // get one for each.
    EXPECT_EQ(FirstRecordPerSubject(records), (QStringList{records[0], records[2], records[3]}));
}

TEST(CheckSetHelpersTest, ReportMissingFlag)
{
    EXPECT_TRUE(ReportMissingFlag(QStringLiteral("3"), 1, true, 3));
    EXPECT_TRUE(ReportMissingFlag(QStringLiteral("SZA"), 4, true, 3));
    EXPECT_TRUE(ReportMissingFlag(QStringLiteral("SZ"), 1, false, 3));
    // Differs from the last check of this test only in the final argument, 1 here and 2 there, and
    // that alone changes the answer.
    EXPECT_TRUE(ReportMissingFlag(QStringLiteral("SZ"), 1, true, 1));
    EXPECT_FALSE(ReportMissingFlag(QStringLiteral("SZ"), 2, false, 1));
    EXPECT_FALSE(ReportMissingFlag(QStringLiteral("SZ"), 1, true, 2));
}

TEST(CheckSetHelpersTest, StandardRulesOfTheKindLetters)
{
    EXPECT_EQ(StandardKindRules(u'A').date, KindDateRule::Always);
    EXPECT_EQ(StandardKindRules(u'V').needs, KindNeeds::Code);
    EXPECT_EQ(StandardKindRules(u'V').date, KindDateRule::WhileFulfilled);
    EXPECT_EQ(StandardKindRules(u'W').date, KindDateRule::Never);
    // The rules are independent of each other: "W" never gives a date, yet a failed plan still
    // turns it into "N".
    EXPECT_TRUE(StandardKindRules(u'W').failedPlansMakeN);
    EXPECT_FALSE(StandardKindRules(u'J').failedPlansMakeN);
    EXPECT_FALSE(StandardKindRules(u'X').failedPlansMakeN);
    KindTable table;
    // A letter without an entry gives a null pointer, so the result of find has to be tested
    // before it is used.
    EXPECT_EQ(table.find(u'A'), nullptr);
    table.add(u'A', [](KindCall&) { return KindOutcome{}; });
    ASSERT_NE(table.find(u'A'), nullptr);
    // No rules were passed to add, so the entry has those that belong to its letter.
    EXPECT_TRUE(table.find(u'A')->failedPlansMakeN);
}

}  // namespace
