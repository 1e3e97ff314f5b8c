// Several worker instances on one queue: each runs the queue pass in a process of its own with its
// own session. Every request is written back exactly once (a trigger counts the write-backs), none
// stays waiting, and an instance killed in the middle of a request leaves that request to another.

#include "foundation/tests/FoundationDbFixture.h"
#include "worker/tests/PassTestSupport.h"

#include "worker/tests/ChildProcesses.h"
#include "worker/tests/QtPrinters.h"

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
    int timeLimitMs = 60000;
};

// The body of a worker process: passes until nothing waits or the time is up. Never returns.
[[noreturn]] void runInstance(const std::string& service, const InstanceOptions& o)
{
    int status = 0;
    try {
        AppKind = u'K';
        LogFileName = o.logFile;
        auto conn = std::make_unique<TConn>(QStringLiteral("NIKDE"));
        conn->DB.SetUsername(QString::fromLatin1(kLogin).toUpper());
        conn->DB.SetPassword(QString::fromLatin1(kPassword));
        conn->DB.SetServer(QString::fromStdString(service));
        conn->DB.Connect();
        DbSession = &conn->DB;
        ::TOraQuery QK(&conn->DB), QZamek(&conn->DB), Q(&conn->DB), count(&conn->DB);
        FakePassWindow window;
        QStringList czech, english, czechTail, englishTail;
        TRequestQueuePass pass(QK, QZamek, Q, window);
        pass.czechMemo = &czech;
        pass.englishMemo = &english;
        pass.czechMemoTail = &czechTail;
        pass.englishMemoTail = &englishTail;
        bool hung = false;
        pass.routines = AllRoutines([&](const CheckRequest& r, DispatchContext& ctx) {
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
        if (pass.lastOutcome().unexpectedError)
            status = 4;
        conn->DB.Disconnect();
    } catch (...) {
        status = 5;
    }
    std::_Exit(status);  // nothing of the parent's state may be torn down here
}

class MultiInstance : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        app = makeApp<QCoreApplication>("multiinstance_db_test");
        db = std::make_unique<TestDb>("multiinstance");
        db->createLogin(kLogin, kPassword);
        // Every committed update of a request leaves one row here, with the backend that made it.
        db->exec(
            "SET ROLE stdowner;"
            " CREATE TABLE stdowner.t_writes (id integer, stav varchar(1), backend integer);"
            " CREATE FUNCTION stdowner.t_count_write() RETURNS trigger LANGUAGE plpgsql AS"
            " $$ BEGIN INSERT INTO stdowner.t_writes VALUES (NEW.pkidzadosti, NEW.pkstav, pg_backend_pid());"
            " RETURN NEW; END $$;"
            " CREATE TRIGGER t_count_write AFTER UPDATE ON stdowner.pzapisk"
            " FOR EACH ROW EXECUTE FUNCTION stdowner.t_count_write();"
            " RESET ROLE");
    }
    static void TearDownTestSuite()
    {
        db.reset();
        app.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ResetStudyData(*db);
        db->exec("DELETE FROM stdowner.t_writes");
    }
    void TearDown() override { children.killAll(); }

    pid_t start(const InstanceOptions& o)
    {
        const std::string service = db->service();
        return children.start([&] { runInstance(service, o); });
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

    static std::unique_ptr<QCoreApplication> app;
    static std::unique_ptr<TestDb> db;
    QTemporaryDir tmp;
    ChildProcesses children;
};
std::unique_ptr<QCoreApplication> MultiInstance::app;
std::unique_ptr<TestDb> MultiInstance::db;

TEST_F(MultiInstance, ThreeInstancesWriteEveryRequestBackExactlyOnce)
{
    addRequests(300);
    std::vector<pid_t> pids;
    for (int i = 0; i < 3; ++i) {
        InstanceOptions o;
        o.logFile = tmp.filePath(QStringLiteral("#lumo_%1.log").arg(i));
        pids.push_back(start(o));
    }
    for (pid_t p : pids)
        EXPECT_EQ(wait(p), 0);

    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.pzapisk WHERE pkstav = 'Z'"), "0");
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.t_writes"), "300");
    EXPECT_EQ(
        db->exec(
            "SELECT count(*) FROM (SELECT id FROM stdowner.t_writes GROUP BY id HAVING count(*) <> 1) x"),
        "0");
    EXPECT_EQ(db->exec("SELECT count(DISTINCT id) FROM stdowner.t_writes WHERE stav = 'K'"), "300");
    // Each report is its own request's.
    EXPECT_EQ(
        db->exec(
            "SELECT count(*) FROM stdowner.pzapisk WHERE pkmemo = 'zkontrolováno ' || pkidzadosti || E'\\r\\n'"),
        "300");
    // The queue was shared: every instance wrote some of it.
    EXPECT_EQ(db->exec("SELECT count(DISTINCT backend) FROM stdowner.t_writes"), "3");
    // The log lines of each request went to the log of the instance that wrote it back: 300 in all.
    int results = 0;
    for (int i = 0; i < 3; ++i)
        for (const QString& line : LogTexts(tmp.filePath(QStringLiteral("#lumo_%1.log").arg(i))))
            results += line.startsWith(QStringLiteral("Výsledek kontroly A (ID žádosti ")) ? 1 : 0;
    EXPECT_EQ(results, 300);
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
