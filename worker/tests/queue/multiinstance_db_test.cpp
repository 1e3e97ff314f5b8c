// Several worker instances on one queue: each runs the queue pass in a process of its own with its
// own session. Every request is checked and written back exactly once (a trigger counts the
// write-backs), each pass of each instance takes its requests in id order, none stays waiting, and
// an instance killed in the middle of a request leaves that request to another.

#include "tests/support/foundation/DbTest.h"
#include "worker/tests/PassTestSupport.h"

#include "tests/support/QtPrinters.h"
#include "worker/tests/ChildProcesses.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <functional>
#include <map>

#include <sys/wait.h>
#include <unistd.h>

using namespace lumo;
using namespace lumo::test;

namespace {

constexpr const char* kLogin = "multi_user";
constexpr const char* kPassword = "multi-heslo";

// How a worker instance behaves.
struct InstanceOptions {
    QString logFile;
    int msPerRequest = 2;  // the check's own time
    QString hangMarker;    // non-empty: the first request hangs, its id and backend written here
    QString orderFile;     // non-empty: the ids each pass checked, a line per pass
    int timeLimitMs = 60000;
};

// The body of a worker process: passes until nothing waits or the time is up. Never returns.
[[noreturn]] void runInstance(const TestDb& db, const InstanceOptions& o)
{
    int status = 0;
    try {
        AppKind = u'K';
        LogFileName = o.logFile;
        PassRig rig(db, kLogin, kPassword);
        TConn* conn = rig.conn.get();
        TRequestQueuePass& pass = *rig.pass;
        ::TOraQuery count(&conn->DB);
        bool hung = false;
        QStringList checked;  // by the current pass
        QFile order(o.orderFile);
        if (!o.orderFile.isEmpty() && !order.open(QIODevice::WriteOnly))
            std::_Exit(6);
        pass.routines = AllRoutines([&](const CheckRequest& r, DispatchContext& ctx) {
            checked << r.requestId;
            if (!o.hangMarker.isEmpty() && !hung) {
                hung = true;
                QFile f(o.hangMarker + QStringLiteral(".tmp"));
                if (f.open(QIODevice::WriteOnly)) {
                    f.write((r.requestId + u' ' + QString::number(conn->DB.ServerProcessId()))
                                .toUtf8());
                    f.close();
                    QFile::rename(o.hangMarker + QStringLiteral(".tmp"), o.hangMarker);
                }
                for (;;)
                    QThread::msleep(100);  // until killed
            }
            ctx.czechMemo->append(QStringLiteral("zkontrolováno ") + r.requestId);
            QThread::msleep(static_cast<unsigned long>(o.msPerRequest));
            return DoneRoutine()(r, ctx);
        });
        count.SetSQLText(QStringLiteral("select count(*) N from PZAPISK where PKSTAV = 'Z'"));
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            pass.Run();
            if (order.isOpen() && !checked.isEmpty())
                order.write((checked.join(u' ') + u'\n').toUtf8());
            checked.clear();
            count.Close();
            count.Open();
            if (count.Fields(0).AsInteger() == 0)
                break;
            if (clock.elapsed() > o.timeLimitMs) {
                status = 3;
                break;
            }
            QThread::msleep(20);
        }
        count.Close();
        order.close();
        if (pass.lastOutcome().unexpectedError)
            status = 4;
        conn->DB.Disconnect();
    } catch (...) {
        status = 5;
    }
    std::_Exit(status);  // nothing of the parent's state may be torn down here
}

class MultiInstance : public WorkerDbTest<MultiInstance> {
public:
    static constexpr DbSuite kSuite{"multiinstance", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        DbTest::SetUpTestSuite();
        db->exec(kCountRequestWrites);
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ResetStudyData(*db);
        db->exec("DELETE FROM stdowner.t_writes");
    }
    void TearDown() override
    {
        children.killAll();
        DbTest::TearDown();
    }

    pid_t start(const InstanceOptions& o)
    {
        return children.start([&] { runInstance(*db, o); });
    }
    // Count requests, each written back exactly once (none left waiting), by Instances backends:
    // the queue was shared.
    void expectEachWrittenBackOnce(int count, int instances)
    {
        EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.pzapisk WHERE pkstav = 'Z'"), "0");
        EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.t_writes"), std::to_string(count));
        EXPECT_EQ(
            db->exec(
                "SELECT count(*) FROM (SELECT id FROM stdowner.t_writes GROUP BY id HAVING count(*) <> 1) x"),
            "0");
        EXPECT_EQ(db->exec("SELECT count(DISTINCT backend) FROM stdowner.t_writes"),
                  std::to_string(instances));
    }
    // Count instances, each logging to #lumo_<i>.log and set up further by Configure, run until
    // they end; each must end normally.
    void runInstances(int count, const std::function<void(InstanceOptions&, int)>& configure = {})
    {
        std::vector<pid_t> pids;
        for (int i = 0; i < count; ++i) {
            InstanceOptions o;
            o.logFile = tmp.filePath(QStringLiteral("#lumo_%1.log").arg(i));
            if (configure)
                configure(o, i);
            pids.push_back(start(o));
        }
        for (pid_t p : pids)
            EXPECT_EQ(wait(p), 0);
    }
    // The exit status of the instance (-1 when it did not end normally).
    int wait(pid_t pid) { return children.wait(pid); }
    void addRequests(int count)
    {
        AddStudy(*db, 1, "55110", "S");
        db->exec(
            "INSERT INTO stdowner.pzapisk (pkidzadosti, pksident, pktyp, pkstav, pkskr, pksem, pktermin,"
            " pkterminid, pkpovinn, pkkdo, pkdt) SELECT i, 1, 'A', 'Z', '2024', '1', '---', 0, '---',"
            " 'STUDIJNI', localtimestamp(0) FROM generate_series(1, "
            + std::to_string(count) + ") i");
    }
    // Waits until Condition holds, at most Ms; true when it did.
    static bool waitFor(const std::function<bool()>& condition, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (!condition()) {
            if (t.elapsed() > ms)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    ChildProcesses children;
};

TEST_F(MultiInstance, ThreeInstancesWriteEveryRequestBackExactlyOnce)
{
    addRequests(300);
    runInstances(3);

    expectEachWrittenBackOnce(300, 3);
    EXPECT_EQ(db->exec("SELECT count(DISTINCT id) FROM stdowner.t_writes WHERE stav = 'K'"), "300");
    // Each report is its own request's.
    EXPECT_EQ(
        db->exec(
            "SELECT count(*) FROM stdowner.pzapisk WHERE pkmemo = 'zkontrolováno ' || pkidzadosti || E'\\r\\n'"),
        "300");
    // The log lines of each request went to the log of the instance that wrote it back: 300 in all.
    int results = 0;
    for (int i = 0; i < 3; ++i)
        for (const QString& line : LogTexts(tmp.filePath(QStringLiteral("#lumo_%1.log").arg(i))))
            results += line.startsWith(QStringLiteral("Výsledek kontroly A (ID žádosti ")) ? 1 : 0;
    EXPECT_EQ(results, 300);
}

TEST_F(MultiInstance, FourInstancesCheckEachRequestOnceAndEachPassInTheOrderOfItsSelection)
{
    addRequests(400);
    runInstances(4, [&](InstanceOptions& o, int i) {
        o.orderFile = tmp.filePath(QStringLiteral("order_%1").arg(i));
    });

    std::map<int, int> checks;  // id -> how many times a check ran for it
    for (int i = 0; i < 4; ++i) {
        QFile f(tmp.filePath(QStringLiteral("order_%1").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            int previous = 0;
            for (const QByteArray& id : line.split(' ')) {
                EXPECT_GT(id.toInt(), previous) << "instance " << i << ": " << line.toStdString();
                previous = id.toInt();
                ++checks[id.toInt()];
            }
        }
    }
    EXPECT_EQ(checks.size(), 400u);
    for (const auto& [id, n] : checks)
        EXPECT_EQ(n, 1) << id;
    expectEachWrittenBackOnce(400, 4);
}

TEST_F(MultiInstance, AnInstanceKilledInTheMiddleOfARequestLeavesItToAnother)
{
    addRequests(10);
    const QString marker = tmp.filePath(QStringLiteral("hung"));
    InstanceOptions hanging;
    hanging.logFile = tmp.filePath(QStringLiteral("#lumo_a.log"));
    hanging.hangMarker = marker;
    const pid_t a = start(hanging);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(marker); }));
    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList held = QString::fromUtf8(f.readAll()).split(u' ');
    ASSERT_EQ(held.size(), 2);
    const std::string heldId = held[0].toStdString();

    // The other instance takes everything but the request the first one holds.
    InstanceOptions other;
    other.logFile = tmp.filePath(QStringLiteral("#lumo_b.log"));
    const pid_t b = start(other);
    ASSERT_TRUE(waitFor([&] {
        return db->exec("SELECT count(*) FROM stdowner.pzapisk WHERE pkstav = 'Z'") == "1";
    }));
    EXPECT_EQ(StateOf(*db, std::stoi(heldId)), "Z");

    ::kill(a, SIGKILL);
    EXPECT_EQ(wait(a), -1);
    EXPECT_EQ(wait(b), 0);

    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.pzapisk WHERE pkstav = 'Z'"), "0");
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.t_writes"), "10");
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.t_writes WHERE id = " + heldId), "1");
    EXPECT_NE(db->exec("SELECT backend FROM stdowner.t_writes WHERE id = " + heldId),
              held[1].toStdString());
}

}  // namespace
