// The state-exam lists' own rules: the subject line, which subject a term lists, and the terms of a
// plan's classic checks over the plans they point to.

#include "engine/checks/StateExamLists.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QHash>

using namespace lumo::engine;

namespace {

// Checks how state-exam subjects are kept as lines and lists, and how the exam terms of a plan are
// collected from the plans it points to. The subject tests change plain lists in place through the
// engine's functions. The term tests hand CollectStateExamTerms a callback in place of a database,
// which supplies the rows of a plan or reports a failed read. Sorting is a separate step applied
// to the collected terms.
TEST(StateExamSubjectTest, LineOfCodeAndTerm)
{
    const StateExamSubject s{QStringLiteral("SZZK01"), QStringLiteral("SZA"), std::nullopt};
    EXPECT_EQ(s.toLine(), QStringLiteral("SZZK01    SZA  "));
    // The line holds ten columns of code and five of term but no date, so the records are equal
    // only because the date is unset.
    EXPECT_EQ(StateExamSubject::fromLine(s.toLine()), s);
    const StateExamSubject cut{QStringLiteral("DLOUHYKOD12"), QStringLiteral("SZABCD"),
                               std::nullopt};
    // Both parts are cut, not just padded: 11 characters of code become 10 and 6 of term become 5,
    // so the line stays 15 long.
    EXPECT_EQ(cut.toLine(), QStringLiteral("DLOUHYKOD1SZABC"));
}

TEST(StateExamSubjectTest, RemoveSubjectsOfTermKeepsTheOthersWithTheirDates)
{
    QList<StateExamSubject> list{{QStringLiteral("A"), QStringLiteral("SZA"), 45000},
                                 {QStringLiteral("B"), QStringLiteral("SZB"), 45100},
                                 {QStringLiteral("C"), QStringLiteral("SZA"), std::nullopt}};
    RemoveSubjectsOfTerm(list, QStringLiteral("SZA"));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].code, QStringLiteral("B"));
    EXPECT_EQ(list[0].date, 45100);
}

TEST(StateExamSubjectTest, ASubjectOfTheWholeExamIsNotListedForAPart)
{
    QList<StateExamSubject> parts;
    QList<StateExamSubject> whole;
    // The order of the calls matters. P1 enters as the whole exam first, so its later part is
    // refused; P2 is already listed for a part when "SZ" arrives, so it stays in both lists and
    // may still gain "SZB".
    AddStateExamSubject(QStringLiteral("P1"), QStringLiteral("SZ"), parts, whole);
    AddStateExamSubject(QStringLiteral("P1"), QStringLiteral("SZA"), parts, whole);  // dropped
    AddStateExamSubject(QStringLiteral("P2"), QStringLiteral("SZA"), parts, whole);
    AddStateExamSubject(QStringLiteral("P2"), QStringLiteral("SZ"), parts, whole);
    AddStateExamSubject(QStringLiteral("P2"), QStringLiteral("SZB"), parts, whole);  // kept: a part
    QStringList p;
    for (const auto& s : parts)
        p.append(s.toLine());
    QStringList w;
    for (const auto& s : whole)
        w.append(s.toLine());
    EXPECT_EQ(p, (QStringList{"P2        SZA  ", "P2        SZB  "}));
    EXPECT_EQ(w, (QStringList{"P1        SZ   ", "P2        SZ   "}));
}

TEST(StateExamTermsTest, TermsOfPointedPlansEachReadOnce)
{
    // Each row is a term and the plan it points to, with an empty text for a term of the plan
    // itself.
    QHash<QString, QList<StateExamTermRow>> rows;
    rows[QStringLiteral("PL")] = {{"SZA", ""}, {"3", "SUB"}, {"SZ", "X"}, {"SZA", "DRIVER"}};
    rows[QStringLiteral("X")] = {{"SZB", ""}, {"SZ", "Y"}, {"SZ", "PL"}};
    rows[QStringLiteral("Y")] = {{"SZ", ""}, {"SZB", "X"}};
    rows[QStringLiteral("SUB")] = {{"SZC", ""}};
    rows[QStringLiteral("DRIVER")] = {{"SZD", ""}};
    QStringList reads;
    const StateExamTermRows rowsOf =
        [&](const QString& plan) -> std::optional<QList<StateExamTermRow>> {
        reads.append(plan);
        return rows.value(plan);
    };
    // DRIVER is in the plan list, so PL's row pointing to it is not followed and "SZD" stays out.
    // PL is listed too but is read as the starting plan.
    const QStringList planList{QStringLiteral("DRIVER"), QStringLiteral("PL")};
    const auto terms = CollectStateExamTerms(QStringLiteral("PL"), &planList, rowsOf);
    ASSERT_TRUE(terms);
    // A pointing row contributes the terms of its target, not its own: "3" leads to SUB and gives
    // "SZC", while "SZ" comes from Y's own row.
    EXPECT_EQ(SortStateExamTerms(*terms), (QStringList{"SZA", "SZB", "SZC", "SZ"}));
    EXPECT_EQ(reads, (QStringList{"PL", "SUB", "X", "Y"}));  // the cycle X -> Y -> X ends

    // without a plan list the driver's plan is read too
    reads.clear();
    const auto all = CollectStateExamTerms(QStringLiteral("PL"), nullptr, rowsOf);
    EXPECT_TRUE(all->contains(QStringLiteral("SZD")));
}

TEST(StateExamTermsTest, AFailedReadFails)
{
    const StateExamTermRows rowsOf =
        [](const QString& plan) -> std::optional<QList<StateExamTermRow>> {
        if (plan == u"X")
            return std::nullopt;
        // PL itself is read and gives "SZA" before X fails; the part already collected must not be
        // returned as if it were complete.
        return QList<StateExamTermRow>{{"SZA", ""}, {"SZ", "X"}};
    };
    EXPECT_FALSE(CollectStateExamTerms(QStringLiteral("PL"), nullptr, rowsOf));
}

TEST(StateExamTermsTest, SortedWithTheWholeExamLast)
{
    // A plain text sort would put "SZ" first, since it is the beginning of the other two.
    EXPECT_EQ(SortStateExamTerms({"SZ", "SZB", "SZA"}), (QStringList{"SZA", "SZB", "SZ"}));
    EXPECT_EQ(SortStateExamTerms({"SZB", "SZA"}), (QStringList{"SZA", "SZB"}));
    EXPECT_TRUE(SortStateExamTerms({}).isEmpty());
}

}  // namespace
