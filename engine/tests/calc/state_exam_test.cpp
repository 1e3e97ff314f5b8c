// The state-exam result from its parts: the result classes, the final failure, each faculty's rule
// of classification, the status and the lines of the parts list.

#include "engine/calc/StateExam.h"

#include "foundation/sql/_SqlBuild.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace lumo::engine;

namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// A part: its type, result and attempt.
StateExamPartRow Part(const char* ztyp, const char* zvysl, const char* zpokus = "1",
                      const char* subject = "P1")
{
    StateExamPartRow r;
    r.ztyp = Q(ztyp);
    r.zvysl = Q(zvysl);
    r.zpokus = Q(zpokus);
    r.zpovinn = Q(subject);
    r.zskr = QStringLiteral("2024");
    r.zdatum = QDateTime(QDate(2024, 6, 10), QTime(0, 0));
    return r;
}

// Other parts (type "1") with the results given.
std::vector<StateExamPartRow> Parts(std::initializer_list<const char*> results)
{
    std::vector<StateExamPartRow> rows;
    for (const char* r : results)
        rows.push_back(Part("1", r));
    return rows;
}

TEST(StateExamTest, ResultClasses)
{
    const std::pair<const char*, ResultClass> cases[] = {
        {"1", ResultClass::Excellent},
        {"A", ResultClass::Excellent},
        {"B", ResultClass::Excellent},
        {"2", ResultClass::VeryGood},
        {"C", ResultClass::VeryGood},
        {"3", ResultClass::Good},
        {"D", ResultClass::Good},
        {"E", ResultClass::Good},
        {"4", ResultClass::Failed},
        {"F", ResultClass::Failed},
        {"P", ResultClass::PassedWithoutGrade},
        {"S", ResultClass::PassedWithoutGrade},
        {"1-", ResultClass::Excellent},
        {"-", ResultClass::None},
        {"N", ResultClass::None},
        {"", ResultClass::None},
    };
    for (const auto& [zvysl, cls] : cases) {
        SCOPED_TRACE(zvysl);
        EXPECT_EQ(ResultClassOf(Q(zvysl)), cls);
    }
    EXPECT_TRUE(DefencePassed(QStringLiteral("E")));
    EXPECT_TRUE(DefencePassed(QStringLiteral("S")));
    EXPECT_FALSE(DefencePassed(QStringLiteral("4")));
    EXPECT_FALSE(DefencePassed(QStringLiteral("F")));
    EXPECT_FALSE(DefencePassed(QStringLiteral("-")));
}

TEST(StateExamTest, FinalFailure)
{
    EXPECT_EQ(FinalFailureCode({QStringLiteral("11230"), 1, 1}), QStringLiteral("F"));
    EXPECT_EQ(FinalFailureCode({QStringLiteral("11210"), 2, 1}), QStringLiteral("4"));
    // a part whose attempts are used up without a failing result ("-")
    EXPECT_EQ(FinalFailureCode({QStringLiteral("11230"), 1, 0}), QStringLiteral("="));
    EXPECT_EQ(FinalFailureCode({QStringLiteral("11210"), 0, 0}), std::nullopt);
}

struct RuleCase {
    const char* faculty;
    std::vector<StateExamPartRow> rows;
    const char* code;  // the resulting code; "~" for "left as the caller gave it"
    bool numeric = false;
    const char* installation = "11000";
};

TEST(StateExamTest, EachFacultysRule)
{
    const RuleCase cases[] = {
        {"11130", Parts({"1", "1"}), "1"},
        {"11130", Parts({"1", "2"}), "S"},
        {"11130", Parts({"P", "1"}), "1"},
        {"11140", Parts({"1", "1"}), "1"},
        {"11140", Parts({"1", "2"}), "2"},
        {"11140", Parts({"3", "3"}), "3"},
        {"11140", {Part("1", "1"), Part("1", "1", "2")}, "2"},  // (4 + 2) / 3
        {"11150", Parts({"1", "1"}), "1"},
        {"11150", Parts({"3", "3", "1"}), "3"},
        {"11150", Parts({"2", "1"}), "2"},
        {"11150", Parts({"2", "3"}), "3", true},  // 2.5 rounds away from zero
        {"11150", Parts({"1", "2"}), "2", true},
        {"11160", Parts({"1", "2"}), "2"},
        {"11160", Parts({"1", "1", "2"}), "1"},
        {"11220", Parts({"1", "1"}), "1"},
        {"11220", Parts({"1", "2"}), "1"},
        {"11220", Parts({"2", "2", "1"}), "S"},
        {"11220", {Part("1", "1"), Part("1", "1", "2")}, "S"},  // an earlier failed attempt
        {"11230", Parts({"A", "C"}), "B"},                      // points 1 + 3, r = 2
        {"11230", Parts({"A", "P"}), "A"},  // "P" repeats the points of the part before it
        {"11230", Parts({"P", "A"}), "A"},  // 0 before the first part: 1 / 2 rounds to 1
        {"11230", Parts({"C", "D"}), "D"},  // 3.5
        {"11230", Parts({"E", "E"}), "E"},
        {"11260", Parts({"1", "2"}), "1"},
        {"11260", Parts({"2", "2"}), "2"},
        {"11260", Parts({"3", "2"}), "3"},
        {"11410", {Part("1", "1"), Part("1", "2", "2")}, "2"},  // (4 + 2 + 1) / (2 + 1) = 2.33
        {"11410", Parts({"1", "1"}), "1"},
        {"11410", Parts({"3", "3"}), "3"},
        {"11510", Parts({"1", "2"}), "1"},
        {"11510", Parts({"2", "2"}), "2"},
        {"11510", Parts({"3", "2"}), "2"},
        {"11510", Parts({"3", "3"}), "3"},
        {"94000", Parts({"1", "2"}), "1", false, "94000"},
        {"94110", Parts({"2", "2"}), "2", false, "94000"},
        {"75900", Parts({"3", "1"}), "3", false, "94000"},
        {"94110", Parts({"1", "2"}), "2"},            // 1.5 goes to the even 2
        {"94120", Parts({"2", "3"}), "2"},            // 2.5 goes to the even 2
        {"94900", Parts({"3", "3", "3", "2"}), "3"},  // 2.75
        {"75900", Parts({"1", "3"}), "2"},
        // not every part passed, no part at all, a faculty without a rule
        {"11130", Parts({"1", "4"}), "~"},
        {"11230", {}, "~"},
        {"11320", Parts({"1", "1"}), "~"},
    };
    for (const RuleCase& c : cases) {
        std::string trace = std::string(c.faculty) + ":";
        for (const StateExamPartRow& r : c.rows)
            trace += " " + r.zvysl.toStdString() + "/" + r.zpokus.toStdString();
        SCOPED_TRACE(trace);
        const StateExamOutcome got =
            StateExamFromParts(Q(c.faculty), QStringLiteral("K"), false, c.rows, nullptr, c.numeric,
                               Q(c.installation));
        EXPECT_EQ(got.code, std::string(c.code) == "~" ? QStringLiteral("K") : Q(c.code));
    }
}

TEST(StateExamTest, TheCommitteesResultIsNotReclassified)
{
    const StateExamOutcome got =
        StateExamFromParts(QStringLiteral("11130"), QStringLiteral("2"), true, Parts({"1", "1"}),
                           nullptr, false, QStringLiteral("11000"));
    EXPECT_EQ(got.code, QStringLiteral("2"));
    EXPECT_TRUE(got.committeeFound);
}

TEST(StateExamTest, StatusDefencesAndPartLines)
{
    // a defence failed at first and passed later: no defence text
    std::vector<StateExamPartRow> rows{Part("D", "4"), Part("D", "1"), Part("1", "1", "1", "P1"),
                                       Part("M", "2", "1", "P2")};
    QStringList parts;
    StateExamOutcome got = StateExamFromParts(QStringLiteral("11320"), QStringLiteral("K"), false,
                                              rows, &parts, false, QStringLiteral("11000"));
    EXPECT_EQ(got.defenceCount, 2);
    EXPECT_EQ(got.defenceText, QString());
    EXPECT_EQ(got.status, QStringLiteral("0200"));  // two defences
    ASSERT_EQ(parts.size(), 10);
    EXPECT_EQ(parts[0], Q(",\"2024\",\"P1\",\"1\",\"10.06.2024\""));
    EXPECT_EQ(parts[1], Q(",\"2024\",\"P2\",\"2\",\"10.06.2024\""));
    for (int i = 2; i < 10; ++i)
        EXPECT_EQ(parts[i], Q(", Null, Null, Null, Null"));

    // the defence passed and then failed: its result and date
    rows = {Part("I", "1"), Part("I", "F"), Part("1", "1")};
    got = StateExamFromParts(QStringLiteral("11510"), {}, false, rows, &parts, false,
                             QStringLiteral("11000"));
    EXPECT_EQ(got.defenceText, Q(",\"F\",\"10.06.2024\""));
    EXPECT_EQ(got.code, QString());                 // a failed part: no classification
    EXPECT_EQ(got.status, QStringLiteral("0230"));  // no code

    // one failed defence and no other part
    got = StateExamFromParts(QStringLiteral("11320"), QStringLiteral("X"), false, {Part("D", "4")},
                             nullptr, false, QStringLiteral("11000"));
    EXPECT_EQ(got.defenceText, QString());  // written only with a parts list
    EXPECT_EQ(got.status, QStringLiteral("0110"));

    // a part passed without grade lacks a grade among the other parts
    got = StateExamFromParts(QStringLiteral("11510"), {}, false, Parts({"1", "P"}), nullptr, false,
                             QStringLiteral("11000"));
    EXPECT_EQ(got.code, QStringLiteral("1"));
    EXPECT_EQ(got.status, QStringLiteral("0010"));

    // more than ten other parts: only the first ten are listed
    std::vector<StateExamPartRow> many;
    for (int i = 0; i < 11; ++i)
        many.push_back(Part("1", "1", "1", "P1"));
    got = StateExamFromParts(QStringLiteral("11510"), {}, false, many, &parts, false,
                             QStringLiteral("11000"));
    EXPECT_EQ(got.status, QStringLiteral("0020"));
    EXPECT_EQ(parts.size(), 10);
    EXPECT_EQ(parts.last(), Q(",\"2024\",\"P1\",\"1\",\"10.06.2024\""));
}

}  // namespace
