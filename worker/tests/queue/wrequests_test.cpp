// The daily type-W requests over rows: which faculties, the year and semester of each faculty's
// newest type-W request, which waiting requests are withdrawn and who gets a new one.

#include "worker/queue/_WRequests.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace lumo;

namespace {

const QDateTime kNow(QDate(2024, 9, 2), QTime(5, 0, 0));

// The queue and the studies of a small installation, and one run of the daily job over them.
struct Installation {
    std::vector<WFacultyRow> params{{"11110", "T"}, {"11210", "N"}, {"11310", "T"}, {"11410", ""}};
    std::vector<WStudyRow> studies;
    std::vector<WRequestRow> requests;
    qint32 nextId = 1000;

    void request(qint32 study, const char* type, const char* state, const char* year,
                 const char* sem)
    {
        requests.push_back({nextId++, study, QString::fromLatin1(type), QString::fromLatin1(state),
                            QString::fromLatin1(year), QString::fromLatin1(sem)});
    }

    const WRequestRow* find(qint32 id) const
    {
        for (const auto& r : requests)
            if (r.PKIDZADOSTI == id)
                return &r;
        return nullptr;
    }

    // Withdraws, then creates, as the two statements do; returns what was created.
    std::vector<NewWRequest> runDay()
    {
        const QStringList faculties = WCheckFaculties(params);
        for (qint32 id : WRequestsToWithdraw(faculties, studies, requests))
            for (auto& r : requests)
                if (r.PKIDZADOSTI == id)
                    r.PKSTAV = QStringLiteral("N");
        const auto created = WRequestsToCreate(faculties, studies, requests, "lumo_worker", kNow);
        for (const NewWRequest& n : created)
            requests.push_back({nextId++, n.PKSIDENT, n.PKTYP, n.PKSTAV, n.PKSKR, n.PKSEM});
        return created;
    }
};

std::vector<qint32> studiesOf(const std::vector<NewWRequest>& created)
{
    std::vector<qint32> ids;
    for (const auto& n : created)
        ids.push_back(n.PKSIDENT);
    return ids;
}

}  // namespace

TEST(WStudyStates, WithdrawAndCreateUnderTheRulesForMissingValues)
{
    const struct {
        const char* sstav;
        const char* snstav;
        bool withdraw;
        bool create;
    } cases[] = {
        {"S", "S", false, true},
        {"S", "", false, true},  // no next state: "active and unknown" is unknown, not false
        {"", "S", false, true},
        {"", "", false, false},
        {"S", "A", true, true},  // studying now, ending next: withdrawn, yet a candidate
        {"A", "S", true, true},
        {"A", "", true, false},
        {"", "A", true, false},
        {"A", "Z", true, false},
        {"O", "D", false, true},
        {"R", "V", false, true},
        {"U", "U", false, true},
        {"P", "S", true, true},   // interrupted is not studying
        {"s", "s", true, false},  // the states are upper case
        {"SO", "S", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sstav) + "/" + c.snstav);
        EXPECT_EQ(WithdrawsWaitingW(QString::fromLatin1(c.sstav), QString::fromLatin1(c.snstav)),
                  c.withdraw);
        EXPECT_EQ(StudiesForW(QString::fromLatin1(c.sstav), QString::fromLatin1(c.snstav)),
                  c.create);
    }
    EXPECT_EQ(InActiveStudyStates(""), std::nullopt);
    EXPECT_EQ(InActiveStudyStates("V"), true);
    EXPECT_EQ(InActiveStudyStates("Z"), false);
}

TEST(WFaculties, OnlyThoseThatAskForTheCheck)
{
    EXPECT_EQ(WCheckFaculties(
                  {{"11110", "T"}, {"11210", "N"}, {"11310", "T"}, {"11410", ""}, {"11510", "t"}}),
              QStringList({"11110", "11310"}));
    EXPECT_TRUE(WCheckFaculties({}).isEmpty());
}

TEST(WTerms, NewestTypeWRequestOfAnyStatePerFaculty)
{
    Installation in;
    in.studies = {
        {1, "11110", "S", ""}, {2, "11110", "S", ""}, {3, "11210", "S", ""}, {4, "11310", "S", ""}};
    in.request(1, "W", "K", "2023", "2");
    in.request(2, "W", "N", "2024", "1");  // withdrawn still counts
    in.request(1, "w", "Z", "2025", "1");  // another type
    in.request(1, "N", "Z", "2026", "1");
    in.request(3, "W", "Z", "2030", "1");  // a faculty that does not ask
    in.request(4, "W", "E", "2023", "1");
    in.request(4, "W", "K", "2022", "2");
    in.request(99, "W", "Z", "2031", "1");  // its study is gone

    const auto terms = NewestWTerms(WCheckFaculties(in.params), in.studies, in.requests);
    ASSERT_EQ(terms.size(), 2u);
    EXPECT_EQ(terms.at("11110"), (WTerm{"2024", "1"}));
    EXPECT_EQ(terms.at("11310"), (WTerm{"2023", "1"}));
}

TEST(WTerms, YearAndSemesterAreCutFromTheJoinedText)
{
    const struct {
        const char* skr;
        const char* sem;
        WTerm term;
    } cases[] = {
        {"2024", "2", {"2024", "2"}}, {"2024", "", {"2024", ""}},    {"", "2", {"2", ""}},
        {"24", "2", {"242", ""}},     {"2024", "12", {"2024", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.skr) + "/" + c.sem);
        const auto terms = NewestWTerms(
            {"11110"}, {{1, "11110", "S", ""}},
            {{1, 1, "W", "K", QString::fromLatin1(c.skr), QString::fromLatin1(c.sem)}});
        ASSERT_EQ(terms.count("11110"), 1u);
        EXPECT_EQ(terms.at("11110"), c.term);
    }
    // Neither year nor semester: no term.
    EXPECT_TRUE(
        NewestWTerms({"11110"}, {{1, "11110", "S", ""}}, {{1, 1, "W", "K", "", ""}}).empty());
}

TEST(WRequests, WithdrawsOnlyWaitingTypeWOfStudentsWhoStoppedStudying)
{
    Installation in;
    in.studies = {{1, "11110", "S", ""},
                  {2, "11110", "A", ""},
                  {3, "11110", "S", "A"},
                  {4, "11210", "A", ""},
                  {5, "11110", "A", "A"}};
    in.request(1, "W", "Z", "2024", "1");   // 1000 studying
    in.request(2, "W", "Z", "2024", "1");   // 1001 withdrawn
    in.request(3, "W", "Z", "2024", "1");   // 1002 withdrawn: ends next
    in.request(4, "W", "Z", "2024", "1");   // 1003 faculty without the check
    in.request(5, "W", "K", "2024", "1");   // 1004 not waiting
    in.request(5, "w", "Z", "2024", "1");   // 1005 another type
    in.request(5, "W", "Z", "2023", "2");   // 1006 withdrawn, whatever its year
    in.request(77, "W", "Z", "2024", "1");  // 1007 no study
    EXPECT_EQ(WRequestsToWithdraw(WCheckFaculties(in.params), in.studies, in.requests),
              (std::vector<qint32>{1001, 1002, 1006}));
}

TEST(WRequests, CreatesForStudyingStudentsWithoutARequestForTheTerm)
{
    Installation in;
    in.studies = {
        {1, "11110", "S", ""},   // has the term's request already
        {2, "11110", "S", ""},   // only an older term: gets one
        {3, "11110", "O", "S"},  // no request at all: gets one
        {4, "11110", "A", ""},   // not studying
        {5, "11210", "S", ""},   // faculty without the check
        {6, "11310", "S", ""},   // faculty with the check but no type-W request anywhere
        {7, "11110", "", "U"},   // studying next: gets one
        {8, "11110", "S", ""},   // a request of the term but another type
    };
    in.request(1, "W", "K", "2024", "1");
    in.request(2, "W", "K", "2023", "2");
    in.request(5, "W", "K", "2024", "1");
    in.request(8, "w", "Z", "2024", "1");
    const auto created =
        WRequestsToCreate(WCheckFaculties(in.params), in.studies, in.requests, "lumo_worker", kNow);
    EXPECT_EQ(studiesOf(created), (std::vector<qint32>{2, 3, 7, 8}));
    NewWRequest expected;
    expected.PKSIDENT = 2;
    expected.PKKDO = "lumo_worker";
    expected.PKDT = kNow;
    expected.PKSKR = "2024";
    expected.PKSEM = "1";
    ASSERT_FALSE(created.empty());
    EXPECT_EQ(created[0], expected);
    EXPECT_EQ(created[0].PKSTAV, "Z");
    EXPECT_EQ(created[0].PKTYP, "W");
    EXPECT_EQ(created[0].PKTERMIN, "---");
    EXPECT_EQ(created[0].PKPOVINN, "---");
    EXPECT_EQ(created[0].PKTERMINID, 0);
}

TEST(WRequests, EdgeCasesOfTheDailyRun)
{
    Installation in;
    in.studies = {
        {1, "11110", "S", ""},   // keeps studying
        {2, "11110", "S", "Z"},  // ends next: withdrawn, and the withdrawn request blocks a new one
        {3, "11110", "Z", ""},   // ended, no next state: withdrawn
        {4, "11110", "S", ""},   // finished request of the term
        {5, "11110", "S", ""},   // error request of the term
        {6, "11110", "S", ""},   // withdrawn request of the term
        {7, "11110", "S", ""},   // nothing yet
    };
    in.request(1, "W", "Z", "2024", "1");
    in.request(2, "W", "Z", "2024", "1");
    in.request(3, "W", "Z", "2024", "1");
    in.request(4, "W", "K", "2024", "1");
    in.request(5, "W", "E", "2024", "1");
    in.request(6, "W", "N", "2024", "1");

    const auto first = in.runDay();
    EXPECT_EQ(studiesOf(first), (std::vector<qint32>{7}));
    EXPECT_EQ(in.find(1000)->PKSTAV, "Z");
    EXPECT_EQ(in.find(1001)->PKSTAV, "N");
    EXPECT_EQ(in.find(1002)->PKSTAV, "N");

    // Twice on one day: nothing more.
    const auto before = in.requests.size();
    EXPECT_TRUE(in.runDay().empty());
    EXPECT_EQ(in.requests.size(), before);

    // A newer term queued by another application moves the whole faculty on.
    in.request(1, "W", "Z", "2024", "2");
    const auto next = in.runDay();
    EXPECT_EQ(studiesOf(next), (std::vector<qint32>{2, 4, 5, 6, 7}));
    for (const auto& n : next)
        EXPECT_EQ(n.PKSEM, "2");
    EXPECT_TRUE(in.runDay().empty());
}

TEST(WRequests, FailureTexts)
{
    EXPECT_EQ(QString::fromUtf16(kLogWithdrawFailed),
              "Chyba při aktualizaci žádostí o kontrolu zápisů typu W (nově nestudující): ");
    EXPECT_EQ(QString::fromUtf16(kLogCreateFailed),
              "Chyba při aktualizaci žádostí o kontrolu zápisů typu W (nově studující): ");
}
