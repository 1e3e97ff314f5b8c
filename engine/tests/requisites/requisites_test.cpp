// Requisite evaluation against an in-memory plan and store: the passes, the report lines, which
// record a failed candidate takes with it, and what a failed statement does.

#include "engine/requisites/Requisites.h"
#include "engine/tests/FakeGroupSource.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

using namespace lumo::engine;
using lumo::engine::test::FakeGroupSource;

namespace {

// Drives EvaluateRequisites with hand-made data. A test puts links into the FakeStore, builds the
// passed records and the candidates as text lines, and makes the call through Run() or directly.
// The call changes both lists in place, so it is judged by what is left in them, together with the
// outcome flags, the Czech and English report lines and the records the store was asked to mark.
// The store answers in the order of its links, and the report lines follow that order.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// Points and date are fixed, so two lines differ in subject, record number and year alone. The
// tests compare whole lines, so the same arguments must give the same text again.
QString Passed(const QString& code, const QString& marx, const QString& year = "2020")
{
    ExamRecordLine r;
    r.subject = code;
    r.overall = "S";
    r.points = 5;
    r.year = year;
    r.recordNumber = marx;
    r.semesterFulfilment = "S";
    r.date = 44000;
    return r.toLine();
}

class FakeStore : public RequisiteStore {
public:
    std::optional<QList<RequisiteRow>> requisites(const QString& code, const QString& types,
                                                  const QString& year) override
    {
        ++reads;
        lastTypes = types;
        // No value stands for a failed statement, while an empty list says that the subject has no
        // requisites. With failingCode left empty, no subject that has a code fails.
        if (failingCode == code)
            return std::nullopt;
        QList<RequisiteRow> out;
        // Rows leave in the order of links. A type missing from types or an empty year drops them
        // without an error.
        for (const auto& [c, row] : links)
            if (c == code && types.contains(row.type) && !year.isEmpty())
                out.append(row);
        return out;
    }
    QString subjectName(const QString& code, int year, bool english) override
    {
        // The year is part of the name, as in "Předmět C/2020", so the report lines also show
        // which year was asked for.
        return (english ? QStringLiteral("Course ") : Q("Předmět ")) + code + u'/'
               + QString::number(year);
    }
    bool markNotFulfilled(const QString& studyId, const QString& recordNumber) override
    {
        // Noted before the result is returned, so marked also holds an update that failMark
        // refuses.
        marked.append(studyId + u':' + recordNumber);
        return !failMark;
    }

    // A subject may have several rows, and the vector keeps them in the order in which the report
    // is expected.
    std::vector<std::pair<QString, RequisiteRow>> links;
    QString failingCode;
    bool failMark = false;
    QStringList marked;
    QString lastTypes;
    int reads = 0;
};

class RequisitesTest : public ::testing::Test {
protected:
    RequisitesTest()
    {
        for (const char* s : {"A", "B", "C", "D", "X"})
            plan.addSubject(QString::fromLatin1(s));
    }

    // Resets firstLine and starts with an empty work list, but cz, en and the store's notes keep
    // growing, so a second Run() in one test adds to the report of the first. Tests that check
    // marked pass write as true.
    RequisiteOutcome Run(QStringList& records, QStringList& candidates, bool write = false)
    {
        QStringList work;
        firstLine = true;
        return EvaluateRequisites(store, groups, "42", "PKN", records, firstLine, write, work, &en,
                                  &cz, candidates);
    }

    // Must stay declared before groups, which is built from it: members are initialised in the
    // order of their declaration.
    FakeGroupSource plan;
    GroupEngine groups{plan};
    FakeStore store;
    QStringList cz, en;
    bool firstLine = true;
};

TEST_F(RequisitesTest, ChainOfRequisitesIsFollowedOverPasses)
{
    // A needs B, B needs C; C was never passed
    store.links = {{"A", {"B", u'P'}}, {"B", {"C", u'P'}}};
    QStringList records{Passed("A", "1"), Passed("B", "2")};
    QStringList candidates{CandidateLine{"A", "2020", "1"}.toLine(),
                           CandidateLine{"B", "2020", "2"}.toLine()};

    // In the first pass A is met, because B's record is still there; then B fails for want of C
    // and loses its record. The next pass finds A without B, so the report names B before A.
    const RequisiteOutcome o = Run(records, candidates);
    EXPECT_TRUE(o.statementsOk);
    EXPECT_FALSE(o.allMet);
    EXPECT_TRUE(records.isEmpty());
    EXPECT_TRUE(candidates.isEmpty());
    EXPECT_FALSE(firstLine);
    EXPECT_EQ(cz, (QStringList{
                      Q("Předměty, které se nepovažují za splněné:"),
                      Q("2020 - B Předmět B/2020"),
                      Q("   NESPLNĚNA prerekvizita: C Předmět C/2020"),
                      Q("2020 - A Předmět A/2020"),
                      Q("   NESPLNĚNA prerekvizita: B Předmět B/2020"),
                  }));
    EXPECT_EQ(en, (QStringList{
                      Q("Subjects which are not considered to be fulfilled:"),
                      Q("2020 - B Course B/2020"),
                      Q("   Pre-requisite FAILED: C Course C/2020"),
                      Q("2020 - A Course A/2020"),
                      Q("   Pre-requisite FAILED: B Course B/2020"),
                  }));
    EXPECT_EQ(store.lastTypes, QStringLiteral("PKN"));
}

TEST_F(RequisitesTest, EveryFailingRequisiteOfOneSubjectIsListedUnderOneSubjectLine)
{
    // The report wording shows the types: P is a prerequisite, K a corequisite, N an
    // incompatibility. The first two fail when the subject is missing from the records, the last
    // when it is present. So C, D and X fail here, while B is passed and adds no line.
    store.links = {{"A", {"C", u'P'}}, {"A", {"D", u'K'}}, {"A", {"X", u'N'}}, {"A", {"B", u'P'}}};
    QStringList records{Passed("A", "1"), Passed("B", "2"), Passed("X", "3")};
    QStringList candidates{CandidateLine{"A", "2020", "1"}.toLine()};
    Run(records, candidates);
    EXPECT_EQ(
        cz,
        (QStringList{
            Q("Předměty, které se nepovažují za splněné:"),
            Q("2020 - A Předmět A/2020"),
            Q("   NESPLNĚNA prerekvizita: C Předmět C/2020"),
            Q("   NESPLNĚNA korekvizita: D Předmět D/2020"),
            Q("   SPLNĚNA neslučitelnost: X Předmět X/2020 - jako splněný bude započítán pouze jeden "
              "z těchto předmětů."),
        }));
    EXPECT_EQ(en.last(),
              Q("   Inconformity FULFILLED: X Course X/2020 - only one of these courses can be "
                "considered as passed"));
    // Only A is taken; X, the subject it clashes with, keeps its record.
    EXPECT_EQ(records, (QStringList{Passed("B", "2"), Passed("X", "3")}));
}

TEST_F(RequisitesTest, MetRequisitesKeepTheCandidateAndCandidatesWithoutRequisitesLeave)
{
    // B has no rows here, so it leaves the candidates although its record stays. A is met and
    // remains, so what is left in candidates are the subjects whose requisites were checked and
    // met.
    store.links = {{"A", {"B", u'P'}}};
    QStringList records{Passed("A", "1"), Passed("B", "2")};
    QStringList candidates{CandidateLine{"A", "2020", "1"}.toLine(),
                           CandidateLine{"B", "2020", "2"}.toLine()};
    const RequisiteOutcome o = Run(records, candidates);
    EXPECT_TRUE(o.statementsOk);
    EXPECT_TRUE(o.allMet);
    EXPECT_EQ(candidates, (QStringList{CandidateLine{"A", "2020", "1"}.toLine()}));
    EXPECT_EQ(records.size(), 2);
    EXPECT_TRUE(cz.isEmpty());
}

TEST_F(RequisitesTest, FailedCandidateTakesItsOwnRecordAndMarksIt)
{
    // the subject has an older fulfilled record (1) besides the failing candidate (7)
    store.links = {{"A", {"C", u'P'}}};
    // The code alone cannot choose between the two records of A; the number 7 from the candidate
    // does. Taking the first match would remove the record of 2004.
    QStringList records{Passed("A", "1", "2004"), Passed("A", "7")};
    QStringList candidates{CandidateLine{"A", "2020", "7"}.toLine()};
    const RequisiteOutcome o = Run(records, candidates, true);
    EXPECT_TRUE(o.statementsOk);
    EXPECT_EQ(store.marked, QStringList{"42:7"});
    EXPECT_EQ(records, QStringList{Passed("A", "1", "2004")});
}

TEST_F(RequisitesTest, CandidateWithoutRecordNumberTakesTheFirstRecordOfItsSubject)
{
    store.links = {{"A", {"C", u'P'}}};
    QStringList records{Passed("A", "3"), Passed("A", "9")};
    // Ten columns of code and four of year with nothing after them, so the record number is empty.
    // The 3 that gets marked comes from the record found.
    QStringList candidates{Q("A         2020")};
    Run(records, candidates, true);
    EXPECT_EQ(store.marked, QStringList{"42:3"});
    EXPECT_EQ(records, QStringList{Passed("A", "9")});
}

TEST_F(RequisitesTest, InterchangeableSubjectMeetsAPrerequisiteButNotAnIncompatibility)
{
    // D is linked to both C and X and is the only one of the three with a record. It satisfies A's
    // prerequisite C but does not set off B's incompatibility with X; if it did, allMet would be
    // false and B would leave the candidates.
    plan.addLink("C", u'Z', "D");
    plan.addLink("X", u'Z', "D");
    store.links = {{"A", {"C", u'P'}}, {"B", {"X", u'N'}}};
    QStringList records{Passed("A", "1"), Passed("B", "2"), Passed("D", "3")};
    QStringList candidates{CandidateLine{"A", "2020", "1"}.toLine(),
                           CandidateLine{"B", "2020", "2"}.toLine()};
    const RequisiteOutcome o = Run(records, candidates);
    EXPECT_TRUE(o.allMet);
    EXPECT_EQ(candidates.size(), 2);
}

TEST_F(RequisitesTest, FailedStatementStopsAndIsTheOnlyFailureOfTheRoutine)
{
    store.links = {{"A", {"C", u'P'}}};
    store.failingCode = "B";
    QStringList records{Passed("A", "1"), Passed("B", "2")};
    QStringList candidates{CandidateLine{"A", "2020", "1"}.toLine(),
                           CandidateLine{"B", "2020", "2"}.toLine()};
    const RequisiteOutcome o = Run(records, candidates);
    EXPECT_FALSE(o.statementsOk);

    store.failingCode.clear();
    // Reads work again, so now the update is what fails. The store is told first and the record is
    // taken only after that succeeds.
    store.failMark = true;
    QStringList records2{Passed("A", "1")};
    QStringList candidates2{CandidateLine{"A", "2020", "1"}.toLine()};
    const RequisiteOutcome o2 = Run(records2, candidates2, true);
    EXPECT_FALSE(o2.statementsOk);
    EXPECT_EQ(records2.size(), 1);  // nothing is taken after the failed update
}

TEST_F(RequisitesTest, WritingWithoutReportStopsAtTheFirstFailingRequisite)
{
    store.links = {{"A", {"C", u'P'}}, {"A", {"D", u'P'}}};
    QStringList records{Passed("A", "1")};
    QStringList candidates{CandidateLine{"A", "2020", "1"}.toLine()};
    QStringList work;
    bool first = true;
    // Called directly because Run() passes both report lists. Without them C's failure settles the
    // matter for A and D is not looked up; with them the remaining rows are checked too, so that
    // they can be listed.
    const RequisiteOutcome o = EvaluateRequisites(store, groups, "42", "PKN", records, first, true,
                                                  work, nullptr, nullptr, candidates);
    EXPECT_FALSE(o.allMet);
    EXPECT_FALSE(first);  // the heading counts as written even where no list takes it
    EXPECT_EQ(plan.codeRowReads.value("D"), 0);
}

TEST(CandidateLineTest, Columns)
{
    // The padding counts characters, not UTF-8 bytes: the two letters take four bytes, yet eight
    // blanks fill them up to ten columns. Reading a line back trims those blanks from the code.
    EXPECT_EQ((CandidateLine{Q("ČŘ"), "2021", "123"}.toLine()), Q("ČŘ        2021123"));
    const CandidateLine c = CandidateLine::fromLine(Q("ABC       2019"));
    EXPECT_EQ(c.code, QStringLiteral("ABC"));
    EXPECT_EQ(c.year, QStringLiteral("2019"));
    EXPECT_TRUE(c.recordNumber.isEmpty());
}

}  // namespace
