// The daily type-W job on the database: the withdrawal of the waiting requests of students who no
// longer study, the creation for the studying students of the faculties that ask for it, its
// edge cases, a second run on the same day, the same answers as the rules over rows, and the
// failure of either statement.

#include "tests/support/foundation/DbTest.h"
#include "worker/tests/PassTestSupport.h"

#include "worker/queue/_WRequests.h"
#include "worker/queue/_WRequestsDb.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <random>
#include <set>
#include <tuple>

using namespace lumo;
using namespace lumo::test;

namespace {

constexpr const char* kLogin = "wreq_user";
constexpr const char* kPassword = "wreq-heslo";

class WRequestsDb : public WorkerDbTest<WRequestsDb> {
public:
    static constexpr DbSuite kSuite{"wrequests", kLogin, kPassword};

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ResetStudyData(*db);
        // New requests get keys above every key the tests write themselves.
        db->exec("SELECT pg_catalog.setval('stdowner.pzapisk_gen', 5000)");
        db->exec("INSERT INTO stdowner.fak (kod, nazev) VALUES ('55310', 'LF');"
                 " INSERT INTO stdowner.params (patag, pawkontrolw) VALUES ('55310', 'T')");
        LoginUser = QStringLiteral("LUMO_W");
        rig = std::make_unique<PassRig>(*db, kLogin, kPassword);
    }
    void TearDown() override
    {
        rig.reset();
        db->exec(
            "DROP TRIGGER IF EXISTS t_fail ON stdowner.pzapisk; DROP FUNCTION IF EXISTS public.t_fail()");
        DbTest::TearDown();
    }

    // The type-W requests as "sident:year/semester=state", ordered.
    std::string wRequests()
    {
        return db->exec(
            "SELECT coalesce(string_agg(pksident || ':' || coalesce(pkskr, '') || '/' ||"
            " coalesce(pksem, '') || '=' || pkstav, ' ' ORDER BY pksident, pkskr, pksem, pkstav), '')"
            " FROM stdowner.pzapisk WHERE pktyp = 'W'");
    }

    std::unique_ptr<PassRig> rig;
};

TEST_F(WRequestsDb, WithdrawsAndCreatesForTheFacultysNewestTerm)
{
    // Faculty 55110 asks for the daily check; its newest type-W request is for 2024, semester 2.
    AddStudy(*db, 1, "55110", "S");  // studying, no next state: keeps its old request
    AddRequest(*db, 101, 1, "W", "Z", "2024", "1");
    AddStudy(*db, 2, "55110", "A");  // completed, no next state: withdrawn
    AddRequest(*db, 102, 2, "W", "Z", "2024", "1");
    AddStudy(*db, 3, "55110", "S", "A");  // next state outside the set: withdrawn, no new one
    AddRequest(*db, 103, 3, "W", "Z", "2024", "2");
    AddStudy(*db, 4, "55110", "S", "S");  // requests for the term in every other state
    AddRequest(*db, 104, 4, "W", "N", "2024", "2");
    AddStudy(*db, 5, "55110", "S", "S");
    AddRequest(*db, 105, 5, "W", "K", "2024", "2");
    AddStudy(*db, 6, "55110", "S", "S");
    AddRequest(*db, 106, 6, "W", "E", "2024", "2");
    AddStudy(*db, 7, "55110", "P", "S");  // interrupted, studying next: withdrawn and created
    AddRequest(*db, 107, 7, "W", "Z", "2023", "2");
    AddStudy(*db, 8, "55110", "NULL", "NULL");  // no state at all: neither
    AddRequest(*db, 108, 8, "W", "Z", "2024", "1");
    AddStudy(*db, 10, "55110", "A", "A");  // not studying, no request: nothing
    AddStudy(*db, 11, "55110", "U");       // studying, only a request of another type
    AddRequest(*db, 111, 11, "A", "Z", "2025", "1");
    // Faculty 55210 does not ask: nothing of it changes.
    AddStudy(*db, 20, "55210", "A");
    AddRequest(*db, 120, 20, "W", "Z", "2024", "2");
    AddStudy(*db, 21, "55210", "S");
    // Faculty 55310 asks but has no type-W request: it gets none.
    AddStudy(*db, 30, "55310", "S");

    GenerateWRequests();

    EXPECT_EQ(wRequests(),
              "1:2024/1=Z 1:2024/2=Z 2:2024/1=N 3:2024/2=N 4:2024/2=N 5:2024/2=K 6:2024/2=E "
              "7:2023/2=N 7:2024/2=Z 8:2024/1=Z 11:2024/2=Z 20:2024/2=Z");
    EXPECT_EQ(db->exec("SELECT pkstav FROM stdowner.pzapisk WHERE pkidzadosti = 111"), "Z");
    // The created rows, with keys from the sequence.
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.pzapisk WHERE pkidzadosti > 5000"
                       " AND pkstav = 'Z' AND pktermin = '---' AND pkkdo = 'LUMO_W' AND pktyp = 'W'"
                       " AND pkpovinn = '---' AND pkterminid = 0 AND pkskr = '2024' AND pksem = '2'"
                       " AND pkdt BETWEEN localtimestamp(0) - interval '1 minute'"
                       " AND localtimestamp(0) + interval '1 minute'"),
              "3");
    EXPECT_TRUE(LogTexts(LogFileName).isEmpty());

    // A second run on the same day creates nothing more. The rules overlap for a study with one
    // active and one other state: its request of the day, still waiting, is withdrawn again (the
    // pass of the day processes it before that can happen).
    GenerateWRequests();
    EXPECT_EQ(wRequests(),
              "1:2024/1=Z 1:2024/2=Z 2:2024/1=N 3:2024/2=N 4:2024/2=N 5:2024/2=K 6:2024/2=E "
              "7:2023/2=N 7:2024/2=N 8:2024/1=Z 11:2024/2=Z 20:2024/2=Z");
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.pzapisk"), "13");
    const std::string twice = wRequests();
    GenerateWRequests();
    EXPECT_EQ(wRequests(), twice);
}

TEST_F(WRequestsDb, GivesTheAnswersOfTheRulesOverRows)
{
    std::mt19937 random(20240612);
    const char* states[] = {"S", "O", "D", "R", "V", "U", "A", "P", "Z", "NULL"};
    const char* faculties[] = {"55110", "55210", "55310"};
    const char* requestStates[] = {"Z", "Z", "K", "N", "E"};
    const std::pair<const char*, const char*> terms[] = {{"2023", "1"},    {"2023", "2"},
                                                         {"2024", "1"},    {"2024", "2"},
                                                         {"2024", "NULL"}, {"NULL", "NULL"}};
    auto pick = [&](const auto& items) {
        return items[random() % (sizeof(items) / sizeof(items[0]))];
    };

    std::vector<WStudyRow> studies;
    std::vector<WRequestRow> requests;
    const auto rowText = [](const char* v) {
        return QString::fromLatin1(v) == "NULL" ? QString() : QString::fromLatin1(v);
    };
    int requestId = 1000;
    for (int s = 1; s <= 150; ++s) {
        const char* fak = pick(faculties);
        const char* st = pick(states);
        const char* nst = pick(states);
        AddStudy(*db, s, fak, st, nst);
        studies.push_back({s, QString::fromLatin1(fak), rowText(st), rowText(nst)});
        const int n = static_cast<int>(random() % 3);
        for (int i = 0; i < n; ++i) {
            const auto term = pick(terms);
            const char* type = random() % 4 == 0 ? "A" : "W";
            const char* state = pick(requestStates);
            AddRequest(*db, ++requestId, s, type, state, term.first, term.second);
            requests.push_back({requestId, s, QString::fromLatin1(type), QString::fromLatin1(state),
                                rowText(term.first), rowText(term.second)});
        }
    }
    const QStringList facultiesT =
        WCheckFaculties({{"55110", "T"}, {"55210", "N"}, {"55310", "T"}});
    const std::vector<qint32> withdraw = WRequestsToWithdraw(facultiesT, studies, requests);
    const std::vector<NewWRequest> create =
        WRequestsToCreate(facultiesT, studies, requests, LoginUser, QDateTime::currentDateTime());
    ASSERT_FALSE(withdraw.empty());
    ASSERT_FALSE(create.empty());

    GenerateWRequests();

    std::set<int> expectedWithdrawn(withdraw.begin(), withdraw.end());
    std::set<int> withdrawn;
    for (const WRequestRow& r : requests)
        if (StateOf(*db, r.PKIDZADOSTI) == "N" && r.PKSTAV != QLatin1String("N"))
            withdrawn.insert(r.PKIDZADOSTI);
    EXPECT_EQ(withdrawn, expectedWithdrawn);

    std::set<std::tuple<int, std::string, std::string>> expectedCreated;
    for (const NewWRequest& n : create)
        expectedCreated.emplace(n.PKSIDENT, n.PKSKR.toStdString(), n.PKSEM.toStdString());
    std::set<std::tuple<int, std::string, std::string>> created;
    const std::string rows = db->exec(
        "SELECT coalesce(string_agg(pksident || ':' || coalesce(pkskr, '') || ':' || coalesce(pksem, ''), ' '), '')"
        " FROM stdowner.pzapisk WHERE pkidzadosti NOT BETWEEN 1001 AND "
        + std::to_string(requestId));
    for (const QString& item : QString::fromStdString(rows).split(u' ', Qt::SkipEmptyParts)) {
        const QStringList p = item.split(u':');
        created.emplace(p[0].toInt(), p[1].toStdString(), p[2].toStdString());
    }
    EXPECT_EQ(created, expectedCreated);
}

TEST_F(WRequestsDb, AFailedStatementIsLoggedAndTheOtherStillRuns)
{
    AddStudy(*db, 1, "55110", "A");
    AddRequest(*db, 101, 1, "W", "Z", "2024", "1");
    AddStudy(*db, 2, "55110", "S");
    struct {
        const char* name;
        const char* failingEvent;
        const char* logged;
        const char* withdrawnState;  // request 101 afterwards
        const char* createdCount;    // requests of study 2
    } cases[] = {
        {"the withdrawal fails", "UPDATE",
         "Chyba při aktualizaci žádostí o kontrolu zápisů typu W (nově nestudující): ", "Z", "1"},
        {"the creation fails", "INSERT",
         "Chyba při aktualizaci žádostí o kontrolu zápisů typu W (nově studující): ", "N", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db->exec(
            "DELETE FROM stdowner.pzapisk WHERE pksident = 2; UPDATE stdowner.pzapisk SET pkstav = 'Z'");
        QFile::remove(LogFileName);
        db->exec(
            std::string(
                "CREATE OR REPLACE FUNCTION public.t_fail() RETURNS trigger LANGUAGE plpgsql AS"
                " $$ BEGIN RAISE EXCEPTION 'zápis zakázán'; END $$;"
                " DROP TRIGGER IF EXISTS t_fail ON stdowner.pzapisk;"
                " CREATE TRIGGER t_fail BEFORE ")
            + c.failingEvent
            + " ON stdowner.pzapisk FOR EACH ROW EXECUTE FUNCTION public.t_fail()");
        GenerateWRequests();
        db->exec("DROP TRIGGER t_fail ON stdowner.pzapisk");
        EXPECT_EQ(StateOf(*db, 101), c.withdrawnState);
        EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.pzapisk WHERE pksident = 2"),
                  c.createdCount);
        const QStringList lines = LogTexts(LogFileName);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8(c.logged))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("zápis zakázán"))) << lines[0].toStdString();
    }
}

}  // namespace
