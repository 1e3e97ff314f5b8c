// Worker instances on one queue: 1, 2 and 4 processes, each signed in with a session of its own
// and logging to a file of its own, run the queue pass until a pass writes nothing back. The queue
// holds 12 000 requests of the realistic mix (RequestMix.h), or (Simple) 12 000 of the simplest
// requests the pass writes back, those without a study, where the pass's own statements are all
// the work there is. The rate of a configuration is its steady state: the write-backs
// between the first and the last tenth of all of them, over the time between the two, so that
// connecting, the start of the first pass and the last requests of the queue stay out.
//
// The benchmark's time is the time per request of all instances together; the counters give the
// requests per second (req_per_s), the gain over one instance (speedup, against the median of the
// one-instance runs so far) and the load average of the machine when the run began (load). Run
// with LUMO_PG_DIR naming a running test cluster; --benchmark_repetitions=N for medians.

#include "worker/bench/RequestMix.h"
#include "worker/tests/ChildProcesses.h"

#include "tests/support/LumoTestEnv.h"

#include "tests/support/BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace lumo;
using namespace lumo::bench;

constexpr const char* kLogin = "instances_bench";
constexpr const char* kPassword = "instances-bench-pw";
constexpr long kRequests = 12000;
constexpr int kTimeLimitS = 600;

std::int64_t nowNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

double loadAverage()
{
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

// The two queues: the realistic mix, and as many of the simplest requests the pass writes back
// (no study: lock, read, write-back and commit), where the pass's own work is all there is.
enum class Queue { Mix, Simple };
constexpr long kMixFirst = 1;
constexpr long kSimpleFirst = 1000001;
constexpr MixKind kSimple{"Simple", u'A', 100, MixStudy::Missing, 'D'};

struct Bench {
    Bench() : db("instances_bench")
    {
        db.createLogin(kLogin, kPassword);
        LoadMixStudies(db);
        AddMixRequests(db, kMixFirst, kRequests);
        AddMixRequests(db, kSimpleFirst, kRequests, &kSimple);
        for (long i = 0; i < kRequests; ++i)
            mixProcessed += Processed(MixKindAt(i)) ? 1 : 0;
    }
    // The queue's requests waiting again, the other's done, and the table without the dead rows
    // of the run before.
    void resetQueue(Queue q)
    {
        ResetQueueTo(db, q == Queue::Mix ? kMixFirst : kSimpleFirst, kRequests);
        db.exec("VACUUM ANALYZE stdowner.pzapisk");
    }
    long processed(Queue q) const { return q == Queue::Mix ? mixProcessed : kRequests; }

    test::TestDb db;
    QTemporaryDir tmp;
    long mixProcessed = 0;  // the requests of the mix that this build writes back
};

Bench& bench()
{
    static Bench b;
    return b;
}

// One worker process: waits for the start, runs passes until one writes nothing back, and leaves
// the time of each of its write-backs in its file. Never returns.
[[noreturn]] void runInstance(int index, int readyFd, int goFd)
{
    int status = 0;
    try {
        Bench& b = bench();
        MixWorker worker(b.db, kLogin, kPassword,
                         b.tmp.filePath(QStringLiteral("#lumo_%1.log").arg(index)));
        std::vector<std::int64_t> stamps;
        stamps.reserve(kRequests);
        worker.rig->window.onCount = [&stamps] { stamps.push_back(nowNs()); };
        char c = 1;
        if (::write(readyFd, &c, 1) != 1 || ::read(goFd, &c, 1) != 1)
            std::_Exit(6);
        const std::int64_t limit = nowNs() + std::int64_t{kTimeLimitS} * 1000000000;
        for (;;) {
            worker.rig->pass->Run();
            const auto& outcome = worker.rig->pass->lastOutcome();
            if (outcome.unexpectedError || outcome.errorFlag) {
                for (const QString& e : worker.rig->window.errors)
                    std::fprintf(stderr, "instance %d: %s\n", index, e.toUtf8().constData());
                status = 4;
                break;
            }
            if (outcome.writtenBack == 0)
                break;
            if (nowNs() > limit) {
                status = 3;
                break;
            }
        }
        QFile f(b.tmp.filePath(QStringLiteral("stamps_%1").arg(index)));
        if (!f.open(QIODevice::WriteOnly))
            status = 7;
        f.write(reinterpret_cast<const char*>(stamps.data()),
                static_cast<qint64>(stamps.size() * sizeof(std::int64_t)));
        f.close();
        worker.rig->conn->DB.Disconnect();
    } catch (...) {
        status = 5;
    }
    std::_Exit(status);
}

std::vector<double>& oneInstanceRates(Queue q)
{
    static std::vector<double> rates[2];
    return rates[q == Queue::Mix ? 0 : 1];
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void runInstances(benchmark::State& state, Queue queue)
{
    const int instances = static_cast<int>(state.range(0));
    Bench& b = bench();
    for (auto _ : state) {
        b.resetQueue(queue);
        const double load = loadAverage();
        int ready[2], go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0)
            throw std::runtime_error("pipe");
        test::ChildProcesses children;
        std::vector<pid_t> pids;
        for (int i = 0; i < instances; ++i)
            pids.push_back(children.start([&] { runInstance(i, ready[1], go[0]); }));
        char c = 0;
        for (int i = 0; i < instances; ++i)
            if (::read(ready[0], &c, 1) != 1)
                throw std::runtime_error("an instance did not start");
        const std::string start(static_cast<size_t>(instances), '1');
        if (::write(go[1], start.data(), start.size()) != static_cast<ssize_t>(start.size()))
            throw std::runtime_error("the start was not given");
        std::string failed;
        for (pid_t p : pids)
            if (const int status = children.wait(p); status != 0) {
                failed += ' ';
                failed += std::to_string(status);
            }
        for (int fd : {ready[0], ready[1], go[0], go[1]})
            ::close(fd);
        if (!failed.empty()) {
            // The last lines of each instance's log say why.
            for (int i = 0; i < instances; ++i) {
                const QStringList lines =
                    test::logTexts(b.tmp.filePath(QStringLiteral("#lumo_%1.log").arg(i)));
                for (const QString& line : lines.mid(std::max<qsizetype>(0, lines.size() - 5)))
                    std::fprintf(stderr, "instance %d: %s\n", i, line.toUtf8().constData());
            }
            state.SkipWithError(("an instance failed, exit status" + failed).c_str());
            break;
        }

        std::vector<std::int64_t> stamps;
        for (int i = 0; i < instances; ++i) {
            QFile f(b.tmp.filePath(QStringLiteral("stamps_%1").arg(i)));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray data = f.readAll();
            const auto* p = reinterpret_cast<const std::int64_t*>(data.constData());
            stamps.insert(stamps.end(), p, p + data.size() / sizeof(std::int64_t));
        }
        const std::string done =
            b.db.exec("SELECT count(*) FROM stdowner.pzapisk WHERE pkdtkontrola IS NOT NULL");
        const long expected = b.processed(queue);
        if (static_cast<long>(stamps.size()) != expected || done != std::to_string(expected)) {
            state.SkipWithError(
                ("not every request was written back exactly once: " + std::to_string(stamps.size())
                 + " write-backs, " + done + " requests done of " + std::to_string(expected))
                    .c_str());
            break;
        }
        std::sort(stamps.begin(), stamps.end());
        const size_t from = stamps.size() / 10, to = stamps.size() * 9 / 10;
        const double seconds = static_cast<double>(stamps[to] - stamps[from]) / 1e9;
        const double rate = static_cast<double>(to - from) / seconds;
        state.SetIterationTime(seconds / static_cast<double>(to - from));
        std::vector<double>& one = oneInstanceRates(queue);
        if (instances == 1)
            one.push_back(rate);
        state.counters["req_per_s"] = rate;
        state.counters["speedup"] = one.empty() ? 0 : rate / median(one);
        state.counters["load"] = load;
    }
}

void BM_Instances_Mix(benchmark::State& s) { runInstances(s, Queue::Mix); }
void BM_Instances_Simple(benchmark::State& s) { runInstances(s, Queue::Simple); }

void instanceCounts(benchmark::internal::Benchmark* b)
{
    b->Arg(1)->Arg(2)->Arg(4)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Instances_Mix)->Apply(instanceCounts);
BENCHMARK(BM_Instances_Simple)->Apply(instanceCounts);

}  // namespace

int main(int argc, char** argv) { return lumo::test::RunBenchmarksInQtApplication(argc, argv); }
