// The work loop runs the merge jobs after its queue pass in check mode "1", and only there.

#include "foundation/catalog/_Num.h"
#include "foundation/params/_params.h"
#include "worker/queue/_QueuePass.h"
#include "worker/window/_LoopTiming.h"
#include "worker/window/_Lumo.h"

#include "tests/support/QtPrinters.h"
#include "worker/tests/merge/MergeTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

using namespace lumo;
using namespace lumo::test;
using namespace Qt::StringLiterals;

namespace {

// The tests drive the real main window without waiting for its timer: they start the loop, call
// the timer's handler directly for each tick, and stop the loop. SetUp leaves one waiting code job
// and one study request, so the merge queue and the ordinary queue can be checked separately after
// a tick. The order in SetUp matters, because creating the window drops the session that the
// catalogue needs.
constexpr const char* kLogin = "mergeloop_user";
constexpr const char* kPassword = "mergeloop-heslo";

// The window is made of widgets, which need a QApplication; the other merge tests do with the
// default.
class MergeLoop : public MergeDbTest<MergeLoop, QApplication> {
public:
    static constexpr DbSuite kSuite{"mergeloop", kLogin, kPassword};

protected:
    void SetUp() override
    {
        MergeDbTest::SetUp();
        ResetStudyData(*db);
        db->exec("INSERT INTO stdowner.job_tabnum_sluc (jid, jtabulka, jkod_nech, jkod_zrus, jstav)"
                 " VALUES (1, 'MJ_KRAJ', 'B', 'A', 'S')");
        AddStudy(*db, 1, "55110", "S");
        AddRequest(*db, 1, 1, "A");
        ProgramArgs = {tmp.path() + "/lumo", "LUMO", "MERGE"};
        LogFileName = tmp.filePath(u"#lumo_MERGE.log"_s);  // the log of instance MERGE
        ProgramVersion = "17.00.0.1";
        LastWDay = WDayMark(QDate::currentDate());  // the day's type-W pass is done
        conn = dataModuleOn(*db);
        window = std::make_unique<TFMainLumo>();  // disconnects the session
        // The session has to be opened again before the catalogue is loaded from it.
        signIn(conn->DB, *db, kLogin, kPassword);
        ASSERT_TRUE(LoadCodeListCatalogue(u"TFRELEC"_s));
        // Marks the parameters as just loaded.
        LastParamsLoad = QDateTime::currentDateTime();
        window->setFields({"", "", "60", "1", "", false});
        window->routines = AllRoutines(DoneRoutine());
    }
    void TearDown() override
    {
        // The window goes first, while the session and the data it works with still exist.
        window.reset();
        MergeDbTest::TearDown();
    }
    std::string job()
    {
        return db->exec("SELECT jstav FROM stdowner.job_tabnum_sluc WHERE jid = 1");
    }

    std::unique_ptr<TFMainLumo> window;
};

}  // namespace

TEST_F(MergeLoop, ATickInCheckMode1RunsTheMergeJobs)
{
    CheckMode = "1";
    window->BCyklujClick();
    window->LumiBudikTimer();
    window->BStopujClick();
    EXPECT_EQ(job(), "R");
    EXPECT_EQ(Rows(*db, "kod", "mj_kraj", "kod"), "B;C");
    EXPECT_TRUE(log().contains(u"Deduplikace kódů číselníků start..."_s));
    // Stopping the loop after a successful tick leaves the session connected.
    EXPECT_TRUE(conn->DB.Connected());
}

TEST_F(MergeLoop, OtherCheckModesLeaveThemWaiting)
{
    for (const char* mode : {"0", "2"}) {
        CheckMode = QString::fromLatin1(mode);
        window->BCyklujClick();
        window->LumiBudikTimer();
        window->BStopujClick();
        // Shows that the tick did its ordinary work, so the waiting merge job is due to the mode
        // and not to an idle loop.
        EXPECT_EQ(StateOf(*db, 1), "K") << "the pass ran in mode " << mode;
        EXPECT_EQ(job(), "S") << mode;
        // The first mode left the request done; it is put back so that K after the second mode
        // comes from a new pass.
        db->exec("UPDATE stdowner.pzapisk SET pkstav = 'Z'");
    }
    EXPECT_FALSE(log().contains(u"Deduplikace kódů číselníků start..."_s));
}

TEST_F(MergeLoop, AMergeRunThatLosesTheConnectionTakesTheTicksFailurePath)
{
    CheckMode = "1";
    // The backend ends itself when the replacement reaches MJ_ADRESA.
    db->exec("SET ROLE stdowner;"
             " CREATE FUNCTION stdowner.t_die() RETURNS trigger LANGUAGE plpgsql AS"
             " $$ BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$;"
             " CREATE TRIGGER t_die BEFORE UPDATE ON stdowner.mj_adresa"
             " FOR EACH ROW EXECUTE FUNCTION stdowner.t_die(); RESET ROLE");
    window->BCyklujClick();
    window->LumiBudikTimer();
    // The trigger has to go before the next ticks, or each new attempt would end its own backend
    // again.
    db->exec("DROP TRIGGER t_die ON stdowner.mj_adresa; DROP FUNCTION stdowner.t_die()");
    EXPECT_FALSE(conn->DB.Connected());
    EXPECT_EQ(job(), "S");
    EXPECT_EQ(Rows(*db, "kod", "mj_kraj", "kod"), "A;B;C");
    bool failedLine = false;
    for (const QString& line : log())
        failedLine = failedLine || line.startsWith(QString::fromUtf16(kLogWorkFailed));
    EXPECT_TRUE(failedLine) << log().join(u'\n').toStdString();
    // ORA-03135 is Oracle's code for a lost connection; the window shows it although the server
    // here is PostgreSQL.
    EXPECT_TRUE(window->LErr->text().contains(u"ORA-03135"_s))
        << window->LErr->text().toStdString();

    window->LumiBudikTimer();  // connects again
    window->LumiBudikTimer();  // and finishes the job
    window->BStopujClick();
    EXPECT_EQ(job(), "R");
}
