// Two worker instances on one merge queue, each in a process of its own with its own session: every
// job is carried out once (a trigger records each state write of a job with the backend that made
// it), none fails or stays waiting, and both instances take part.

#include "foundation/catalog/_Num.h"
#include "foundation/params/_params.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "worker/merge/_MergeJobs.h"

#include "tests/support/QtPrinters.h"
#include "worker/tests/ChildProcesses.h"
#include "worker/tests/merge/MergeTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <memory>
#include <vector>

using namespace lumo;
using namespace lumo::test;
using namespace Qt::StringLiterals;

namespace {

constexpr const char* kLogin = "merge_multi";
constexpr const char* kPassword = "merge-multi-heslo";
constexpr int kCodeJobs = 24;
constexpr int kPersonJobs = 12;

class SlowWindow : public TMergeJobsWindow {
public:
    void showError(const QString&) override {}
    // Each replaced column takes a moment, so that the instances' jobs interleave.
    void processEvents() override { QThread::msleep(3); }
};

// The body of a worker process: runs until no job waits or the time is up. Never returns.
[[noreturn]] void runInstance(const TestDb& db, const QString& logFile)
{
    int status = 0;
    try {
        AppKind = u'K';
        LogFileName = logFile;
        auto conn = connectAs(db, kLogin, kPassword);
        DbSession = &conn->DB;
        if (!LoadCodeListCatalogue(u"TFRELEC"_s))
            std::_Exit(6);
        ::TOraQuery QK(&conn->DB), QZ(&conn->DB), Q(&conn->DB), waiting(&conn->DB);
        SlowWindow window;
        TMergeJobs jobs(QK, QZ, Q, window);
        waiting.SetSQLText(
            u"select (select count(*) from JOB_TABNUM_SLUC where JSTAV = 'S')"
            u" + (select count(*) from JOB_OSOBA_SLUC where JSTAV = 'S') from dual"_s);
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            jobs.RunMergeJobs();
            waiting.Close();
            waiting.Open();
            if (waiting.Fields(0).AsInteger() == 0)
                break;
            if (clock.elapsed() > 60000) {
                status = 3;
                break;
            }
            QThread::msleep(10);
        }
        waiting.Close();
        conn->DB.Disconnect();
    } catch (...) {
        status = 5;
    }
    std::_Exit(status);  // nothing of the parent's state may be torn down here
}

class MergeInstances : public MergeDbTest<MergeInstances> {
public:
    static constexpr DbSuite kSuite{"mergeinstances", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        MergeDbTest::SetUpTestSuite();
        db->exec(
            "SET ROLE stdowner;"
            " CREATE TABLE stdowner.t_states (tab text, jid integer, stav varchar(1), backend integer);"
            " CREATE FUNCTION stdowner.t_count_state() RETURNS trigger LANGUAGE plpgsql AS"
            " $$ BEGIN INSERT INTO stdowner.t_states VALUES (TG_TABLE_NAME, NEW.jid, NEW.jstav,"
            " pg_backend_pid()); RETURN NEW; END $$;"
            " CREATE TRIGGER t_count_state AFTER UPDATE ON stdowner.job_tabnum_sluc"
            " FOR EACH ROW EXECUTE FUNCTION stdowner.t_count_state();"
            " CREATE TRIGGER t_count_state AFTER UPDATE ON stdowner.job_osoba_sluc"
            " FOR EACH ROW EXECUTE FUNCTION stdowner.t_count_state();"
            " RESET ROLE");
    }

protected:
    void SetUp() override
    {
        MergeDbTest::SetUp();
        PersonMergeMode = u'A';
        AdminEmail = u"spravce@demo.example"_s;
        UserOident = u"1003"_s;
    }
    void TearDown() override
    {
        children.killAll();
        MergeDbTest::TearDown();
    }

    pid_t start(const QString& logFile)
    {
        return children.start([&] { runInstance(*db, logFile); });
    }

    ChildProcesses children;
};

}  // namespace

TEST_F(MergeInstances, TwoInstancesCarryOutEveryJobOnce)
{
    const std::string codes = std::to_string(2 * kCodeJobs);
    const std::string persons = std::to_string(2 * kPersonJobs);
    // Pairs of codes K001/K002, K003/K004, ... (the odd one removed), each odd one referred to by
    // three addresses; pairs of persons 2001/2002, ... (the odd one removed), each with a reference.
    db->exec(
        "DELETE FROM stdowner.t_states;"
        " INSERT INTO stdowner.mj_kraj (kod, nazev) SELECT 'K' || lpad(i::text, 3, '0'), 'k'"
        "  FROM generate_series(1, "
        + codes
        + ") i;"
          " INSERT INTO stdowner.mj_adresa (id, kraj) SELECT 100 + i, 'K' || lpad((2 * (i / 3) + 1)::text, 3, '0')"
          "  FROM generate_series(0, "
        + std::to_string(3 * kCodeJobs - 1)
        + ") i;"
          " INSERT INTO stdowner.job_tabnum_sluc (jid, jtabulka, jkod_nech, jkod_zrus, jstav)"
          "  SELECT i, 'MJ_KRAJ', 'K' || lpad((2 * i)::text, 3, '0'), 'K' || lpad((2 * i - 1)::text, 3, '0'), 'S'"
          "  FROM generate_series(1, "
        + std::to_string(kCodeJobs)
        + ") i;"
          " INSERT INTO stdowner.osobauziv (oident, oprijmeni) SELECT 2000 + i, 'osoba'"
          "  FROM generate_series(1, "
        + persons
        + ") i;"
          " INSERT INTO stdowner.mj_osoba_ref (id, oident) SELECT i, 2000 + i"
          "  FROM generate_series(1, "
        + persons
        + ") i;"
          " INSERT INTO stdowner.job_osoba_sluc (jid, joident_nech, joident_zrus, jstav, jokdo)"
          "  SELECT i, 2000 + 2 * i, 1999 + 2 * i, 'S', 1003"
          "  FROM generate_series(1, "
        + std::to_string(kPersonJobs) + ") i");

    const pid_t a = start(tmp.filePath(u"#lumo_a.log"_s));
    const pid_t b = start(tmp.filePath(u"#lumo_b.log"_s));
    EXPECT_EQ(children.wait(a), 0);
    EXPECT_EQ(children.wait(b), 0);

    const std::string allJobs = std::to_string(kCodeJobs + kPersonJobs);
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.t_states"), allJobs)
        << "one state write per job";
    EXPECT_EQ(db->exec("SELECT count(DISTINCT (tab, jid)) FROM stdowner.t_states WHERE stav = 'R'"),
              allJobs);
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.job_tabnum_sluc WHERE jstav <> 'R'"), "0");
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.job_osoba_sluc WHERE jstav <> 'R'"), "0");
    EXPECT_EQ(db->exec("SELECT count(DISTINCT backend) FROM stdowner.t_states"), "2")
        << "both instances took part";

    // Every removed value is gone and nothing refers to it; one mail per person merge.
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.mj_kraj WHERE kod LIKE 'K%'"),
              std::to_string(kCodeJobs));
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.mj_adresa a WHERE kraj LIKE 'K%' AND NOT"
                       " EXISTS (SELECT 1 FROM stdowner.mj_kraj k WHERE k.kod = a.kraj)"),
              "0");
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.mj_adresa WHERE kraj LIKE 'K%'"),
              std::to_string(3 * kCodeJobs));
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.osobauziv WHERE oident > 2000"),
              std::to_string(kPersonJobs));
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.mj_osoba_ref r WHERE NOT EXISTS"
                       " (SELECT 1 FROM stdowner.osobauziv o WHERE o.oident = r.oident)"),
              "0");
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.job_mail"), std::to_string(kPersonJobs));
}
