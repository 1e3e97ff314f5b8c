// The work loop of the main window on the database: ticks that pass over the queue, a backend
// terminated in the middle of a pass and the reconnect of the next tick, the daily pause, a start
// the settings refuse, and what window messages may do while a pass runs.

#include "tests/support/foundation/DbTest.h"
#include "worker/tests/PassTestSupport.h"

#include "worker/window/_LoopTiming.h"
#include "worker/window/_Lumo.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <stdexcept>

using namespace lumo;
using namespace lumo::test;

namespace {

constexpr const char* kLogin = "loop_user";
constexpr const char* kPassword = "loop-heslo";

class WorkLoop : public WorkerDbTest<WorkLoop, QApplication> {
public:
    static constexpr DbSuite kSuite{"workloop", kLogin, kPassword};

    // The write-counting SQL runs once for the suite; SetUp then just empties stdowner.t_writes
    // before each test, so the row counts in a test are its own.
    static void SetUpTestSuite()
    {
        DbTest::SetUpTestSuite();
        db->exec(kCountRequestWrites);
    }

protected:
    // The order matters. The program globals come first because the window's constructor reads
    // them through FormCreate, and signIn comes after the window because that constructor drops
    // the session.
    void SetUp() override
    {
        DbTest::SetUp();
        ResetStudyData(*db);
        db->exec("DELETE FROM stdowner.t_writes");
        ProgramArgs = {tmp.path() + "/lumo", "LUMO", "LOOP"};
        LogFileName = tmp.filePath(QStringLiteral("#lumo_LOOP.log"));  // the log of instance LOOP
        ProgramVersion = "17.00.0.1";
        CheckMode = "0";
        LastWDay = {};
        LoginUser.clear();
        conn = dataModuleOn(*db);
        window = std::make_unique<TFMainLumo>();  // disconnects the session
        signIn(conn->DB, *db, kLogin, kPassword);
        LastParamsLoad = QDateTime::currentDateTime();
        // No pause hour, a pause length of 60 minutes, an interval of 1 second, an empty refresh
        // period (never reload) and no autostart. Tests override what they need.
        window->setFields({"", "", "60", "1", "", false});
        // Short, so that a reconnect follows well within the waiting time of runUntil.
        window->disconnectedTickMs = 300;
    }
    void TearDown() override
    {
        // The window owns queries built on the program session, so it goes before the base fixture
        // takes its own state down.
        window.reset();
        DbTest::TearDown();
    }

    // Runs the event loop until the condition holds, which is how the window's timer gets to tick
    // in a test. Returns false once ms have passed; the condition is tested before the time, so
    // one that has just become true still counts.
    static bool runUntil(const std::function<bool()>& condition, int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (!condition()) {
            if (t.elapsed() > ms)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            // Keeps the loop from using a full processor while no event is pending.
            QThread::msleep(5);
        }
        return true;
    }
    // The number of requests still in state Z, as the text the query returns; tests compare it
    // with "0" or "1".
    std::string waiting()
    {
        return db->exec("SELECT count(*) FROM stdowner.pzapisk WHERE pkstav = 'Z'");
    }
    // Puts n requests with the ids 1 to n on the one study 1, so a test can pick a request by its
    // number.
    void addRequests(int n)
    {
        AddStudy(*db, 1, "55110", "S");
        for (int id = 1; id <= n; ++id)
            AddRequest(*db, id, 1, "A");
    }

    std::unique_ptr<TFMainLumo> window;
};

// Six requests, and the connection is cut inside the routine of the third. The loop has to
// reconnect by itself, take request 3 again and finish the rest, with no request written twice.
TEST_F(WorkLoop, ABackendTerminatedMidPassLosesNothingAndTheNextTickReconnects)
{
    addRequests(6);
    bool terminated = false;
    window->routines = AllRoutines([&](const CheckRequest& r, DispatchContext& ctx) {
        // The flag limits the cut to the first attempt; when request 3 comes round again after the
        // reconnect, it goes straight to DoneRoutine.
        if (r.requestId == QLatin1String("3") && !terminated) {
            terminated = true;
            ::TOraQuery q(&conn->DB);
            // A change left uncommitted when the backend dies. The check of skdo at the end shows
            // that it was rolled back.
            q.SetSQLText("update STUDIUM set SKDO = 'ZTRACENO' where SIDENT = 1");
            q.Execute();
            // Sent over the fixture's own connection, as the window's session is the one being
            // ended.
            db->exec("SELECT pg_terminate_backend(" + std::to_string(conn->DB.ServerProcessId())
                     + ")");
            // The client notices the loss at its next statement: Open throws, so this attempt
            // leaves the routine before DoneRoutine.
            q.SetSQLText("select 1 from dual");
            q.Open();  // the connection is gone
        }
        return DoneRoutine()(r, ctx);
    });
    window->BCykluj->click();
    ASSERT_TRUE(runUntil([&] { return waiting() == "0"; })) << log().join('\n').toStdString();
    window->BStopuj->click();

    // Six writes and six distinct ids in state K together mean one write for each request.
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.t_writes"), "6");
    EXPECT_EQ(db->exec("SELECT count(DISTINCT id) FROM stdowner.t_writes WHERE stav = 'K'"), "6");
    EXPECT_EQ(db->exec("SELECT coalesce(skdo, '-') FROM stdowner.studium WHERE sident = 1"), "-");
    // The broken attempt at request 3 is not counted, or the label would show 7.
    EXPECT_EQ(window->LPocitadlo->text(), "6");
    EXPECT_TRUE(window->PErr->isHidden());
    // The reconnect hides PErr but leaves LErr alone, so the last error can still be read.
    EXPECT_TRUE(window->LErr->text().contains("ORA-03135")) << window->LErr->text().toStdString();

    const QStringList lines = log();
    // Index of the first log line with this prefix, or -1. The ASSERT_GE on the failure line is
    // needed because a -1 there would let the order checks pass without it.
    const auto at = [&](const QString& prefix) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(prefix))
                return i;
        return -1;
    };
    const int failed = at("Neidentifikovaná chyba: ORA-03135");
    const int disconnected = at("Odpojeno od databáze!");
    const int reconnected = at("Připojeno k databázi");
    ASSERT_GE(failed, 0) << lines.join('\n').toStdString();
    EXPECT_GT(disconnected, failed);
    EXPECT_GT(reconnected, disconnected);
    EXPECT_EQ(lines.count("Výsledek kontroly A (ID žádosti 3): K, průměr -1"), 1);
}

// Ticks are called by hand and the database time is a local variable, so the pause can be walked
// through without waiting.
TEST_F(WorkLoop, TheDailyPauseDisconnectsForItsLengthThenTheLoopReconnects)
{
    addRequests(1);
    const QDate today = QDate::currentDate();
    QDateTime now(today, QTime(2, 30));
    window->serverNow = [&] { return now; };
    window->setFields({"2", "0", "60", "2", "", false});
    window->routines = AllRoutines(DoneRoutine());
    window->BCyklujClick();
    // Hour 2, minute 0 and 60 minutes give 02:00 to 03:00. At 02:30 that window has not ended, so
    // it stays on today.
    EXPECT_EQ(window->pause,
              (PauseWindow{QDateTime(today, QTime(2, 0)), QDateTime(today, QTime(3, 0))}));

    // 02:30 lies inside the window: the tick disconnects, moves the window to tomorrow, sets the
    // timer to 60 minutes and leaves the request waiting.
    window->LumiBudikTimer();
    EXPECT_FALSE(conn->DB.Connected());
    EXPECT_FALSE(window->PErr->isHidden());
    EXPECT_EQ(window->LumiBudik.interval(), 60 * 60000);
    EXPECT_TRUE(window->LumiBudik.isActive());
    EXPECT_EQ(window->pause.start, QDateTime(today.addDays(1), QTime(2, 0)));
    EXPECT_EQ(waiting(), "1");
    EXPECT_EQ(log().last(), "Odpojeno od databáze [2]!");

    // After the pause: the next tick connects again, the one after it works.
    now = QDateTime(today, QTime(3, 31));
    // A tick that finds no connection just reconnects and does no work, hence the request still
    // waiting below. The interval is already the connected one, 2 s or 2000 ms, because it is
    // chosen after the reconnect.
    window->LumiBudikTimer();
    EXPECT_TRUE(conn->DB.Connected());
    EXPECT_TRUE(window->PErr->isHidden());
    EXPECT_EQ(window->LumiBudik.interval(), 2000);
    EXPECT_EQ(log().last(), "Připojeno k databázi");
    EXPECT_EQ(waiting(), "1");
    window->LumiBudikTimer();
    EXPECT_EQ(waiting(), "0");
    EXPECT_EQ(window->LTed->text(), ProgramDateTimeText(now));

    // A reconnect that fails waits the disconnected interval.
    window->DisconnectWithLog("Odpojeno");
    // A wrong password makes the next Connect fail.
    conn->DB.SetPassword("spatne");
    window->LumiBudikTimer();
    EXPECT_FALSE(conn->DB.Connected());
    EXPECT_EQ(window->LumiBudik.interval(), 300);
    EXPECT_TRUE(log().last().startsWith("Nepodařilo se znovu připojit k DB. "))
        << log().last().toStdString();
    EXPECT_FALSE(window->PErr->isHidden());
}

// Each case must be refused with its reason in the label and in the log. The cases share one
// window, so a refusal also has to leave it ready for another start.
TEST_F(WorkLoop, AStartThatTheSettingsOrTheClockRefuseDoesNotRun)
{
    struct {
        const char* name;
        WorkerFields fields;
        bool clockFails;
        const char* reason;
    } cases[] = {
        {"interval 0",
         {"", "", "60", "0", "", false},
         false,
         "Kontrolu nelze spustit: interval mezi dvěma dotazy musí být alespoň 1 vteřina, zadáno 0 s"},
        {"a negative pause length",
         {"2", "0", "-10", "3", "", false},
         false,
         "Kontrolu nelze spustit: přestávka musí trvat 0 až 1439 minut, zadáno -10 min."},
        {"a negative minute",
         {"2", "-5", "60", "3", "", false},
         false,
         "Kontrolu nelze spustit: minuta začátku přestávky nesmí být záporná, zadáno -5"},
        {"the database time cannot be read",
         {"2", "0", "60", "3", "", false},
         true,
         "Kontrolu nelze spustit: nepodařilo se zjistit čas databáze. bez spojení"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->setFields(c.fields);
        // Stands in for the database clock; PlanStart catches the exception and appends its text
        // to the reason.
        window->serverNow = [&c]() -> QDateTime {
            if (c.clockFails)
                throw std::runtime_error("bez spojení");
            return QDateTime::currentDateTime();
        };
        window->BCyklujClick();
        EXPECT_FALSE(window->BStopuj->isEnabled());
        EXPECT_TRUE(window->BCykluj->isEnabled());
        EXPECT_TRUE(window->BZmiz->isEnabled());
        EXPECT_FALSE(window->LumiBudik.isActive());
        // The label puts the local time and three blanks before the reason, so its end is
        // compared; the log line is compared whole.
        EXPECT_TRUE(window->LErr->text().endsWith(QString::fromUtf8(c.reason)))
            << window->LErr->text().toStdString();
        EXPECT_EQ(log().last(), QString::fromUtf8(c.reason));
    }
}

// The routine of request 1 does what window messages could do in the middle of a pass: another
// tick, an activation and a close.
TEST_F(WorkLoop, WindowMessagesDuringAPassNeitherStartATickNorCloseTheWindowUnderIt)
{
    addRequests(3);
    window->ChBAutomat->setChecked(true);
    QStringList calls;
    window->routines = AllRoutines([&](const CheckRequest& r, DispatchContext& ctx) {
        calls << r.requestId;
        if (r.requestId == QLatin1String("1")) {
            // The guard turns this nested tick away, so no second pass starts inside the first.
            window->LumiBudikTimer();  // the timer, started again by an activation
            window->FormActivate();    // autostart: the start handler runs again
            window->close();           // SIGTERM or the close button
            // The activation had started the timer again through the start handler; the close that
            // followed stopped it.
            EXPECT_FALSE(window->LumiBudik.isActive());
        }
        return DoneRoutine()(r, ctx);
    });
    window->show();
    window->BCyklujClick();
    window->LumiBudikTimer();
    EXPECT_EQ(calls, QStringList{"1"});  // the close stopped the loop after the current request
    EXPECT_EQ(StateOf(*db, 1), "K");
    // Closing does not touch the requests that were not yet taken; they keep waiting.
    EXPECT_EQ(StateOf(*db, 2), "Z");
    const QStringList lines = log();
    const int result = lines.indexOf("Výsledek kontroly A (ID žádosti 1): K, průměr -1");
    const int closed = lines.indexOf("Program ukončen");
    ASSERT_GE(result, 0) << lines.join('\n').toStdString();
    EXPECT_GT(closed, result);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(CzechMemo);  // freed once the tick had ended
}

// With a period of 5 minutes, a load 4 minutes old is kept and one 6 minutes old is renewed.
TEST_F(WorkLoop, ParametersOlderThanTheRefreshPeriodAreReloadedBeforeThePass)
{
    addRequests(1);
    window->setFields({"", "", "60", "1", "5", false});
    window->routines = AllRoutines(DoneRoutine());
    window->BCyklujClick();
    LastParamsLoad = QDateTime::currentDateTime().addSecs(-4 * 60);
    window->LumiBudikTimer();
    EXPECT_GE(LastParamsLoad.secsTo(QDateTime::currentDateTime()), 4 * 60);  // not due yet: kept
    LastParamsLoad = QDateTime::currentDateTime().addSecs(-6 * 60);
    window->LumiBudikTimer();
    // The age has fallen from 6 minutes to under one, so the tick has loaded the parameters again.
    EXPECT_LT(LastParamsLoad.secsTo(QDateTime::currentDateTime()), 60);
    EXPECT_EQ(waiting(), "0");
}

}  // namespace
