// The queue pass per request against the bare statements of the same requests sent through libpq
// on the same server, in one run. Each iteration is one pass over a batch of waiting requests; the
// time per request is the iteration's time over the batch (items_per_second). Run with LUMO_PG_DIR
// naming a running test cluster (scripts/testdb setup DIR).
//
// QueuePass: trivial requests (a routine that only writes its report) against the four statements
// of a request (lock, read, write-back, commit) written out here.
//
// Each kind of the realistic mix (RequestMix.h) and the mix itself: the pass over a batch of its
// requests with the check routines of this build and the worker's log, against what the pass sent
// for the same batch (recorded from the session once) sent again as prepared statements, without
// the layer's savepoints and without its reads of the server's catalogue (a program that sends its
// statements itself knows their parameters). A kind this build does not process shows it in its
// label: its requests are locked, read and rolled back, and stay waiting.

#include "foundation/session/_Conn.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "worker/app/_LumoStart.h"
#include "worker/dispatch/_Dispatch.h"
#include "worker/queue/_RequestQueue.h"

#include "worker/bench/RequestMix.h"

#include "platform/db/OraSession.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include "tests/support/BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kLogin = "pass_bench";
constexpr const char* kPassword = "pass-bench-pw";
constexpr int kBatch = 200;

struct Bench {
    Bench() : db("queuepass_bench")
    {
        db.createLogin(kLogin, kPassword);
        db.exec(
            "INSERT INTO stdowner.fak (kod, nazev) VALUES ('55110', 'PřF');"
            " INSERT INTO stdowner.params (patag, pawkontrolw) VALUES ('55110', 'T');"
            " INSERT INTO stdowner.studium (sident, soident, sfak, sstav, sskr, sroc)"
            "  VALUES (1, 1001, '55110', 'S', 2024, 1);"
            " INSERT INTO stdowner.pzapisk (pkidzadosti, pksident, pktyp, pkstav, pkskr, pksem, pktermin,"
            "  pkterminid, pkpovinn, pkkdo, pkdt) SELECT i, 1, 'A', 'K', '2024', '1', '---', 0, '---',"
            "  'STUDIJNI', localtimestamp(0) FROM generate_series(1, "
            + std::to_string(kBatch) + ") i");
    }
    void resetQueue()
    {
        db.exec("UPDATE stdowner.pzapisk SET pkstav = 'Z', pkmemo = NULL, pkamemo = NULL");
    }

    lumo::test::TestDb db;
    QTemporaryDir tmp;
};

Bench& bench()
{
    static Bench b;
    return b;
}

void runPass(benchmark::State& state, bool withLog)
{
    using namespace lumo;
    Bench& b = bench();
    AppKind = u'K';
    LogFileName = withLog ? b.tmp.filePath(QStringLiteral("#lumo_bench.log")) : QString();
    WorkDir = b.tmp.path() + u'/';
    CheckMode = QStringLiteral("0");
    const auto conn = lumo::test::connectAs(b.db, kLogin, kPassword);
    DbSession = &conn->DB;
    ::TOraQuery QK(&conn->DB), QZamek(&conn->DB), Q(&conn->DB);

    struct Window : TQueuePassWindow {
        bool running() override { return true; }
        void countRequest() override {}
        void showError(const QString&) override {}
        void showErrorPanel() override {}
        bool errorPanelVisible() override { return false; }
        void processEvents() override {}
        void disconnectWithLog(const QString&) override {}
        QString intervalText() override { return QStringLiteral("3"); }
    } window;
    QStringList czech, english, czechTail, englishTail;
    TRequestQueuePass pass(QK, QZamek, Q, window);
    pass.czechMemo = &czech;
    pass.englishMemo = &english;
    pass.czechMemoTail = &czechTail;
    pass.englishMemoTail = &englishTail;
    pass.routines.CheckHonoursAverage = [](const CheckRequest&, DispatchContext& ctx) {
        ctx.czechMemo->append(QStringLiteral("Průměr 1,53"));
        ctx.englishMemo->append(QStringLiteral("Average 1.53"));
        RoutineOutcome o;
        o.state = QChar(u'K');
        return o;
    };

    for (auto _ : state) {
        state.PauseTiming();
        b.resetQueue();
        state.ResumeTiming();
        pass.Run();
        if (pass.lastOutcome().writtenBack != kBatch)
            state.SkipWithError("the pass did not write every request back");
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    DbSession = nullptr;
}

lumo::test::PgResult exec(PGconn* c, const char* sql)
{
    lumo::test::PgResult r(PQexec(c, sql));
    const auto st = PQresultStatus(r.get());
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error(PQerrorMessage(c));
    return r;
}

lumo::test::PgResult execPrepared(PGconn* c, const char* name, const std::string& id,
                                  const char* extra = nullptr, const char* extra2 = nullptr,
                                  const char* extra3 = nullptr)
{
    const char* values[] = {id.c_str(), extra, extra2, extra3};
    const int n = extra3 ? 4 : extra2 ? 3 : extra ? 2 : 1;
    lumo::test::PgResult r(PQexecPrepared(c, name, n, values, nullptr, nullptr, 0));
    const auto st = PQresultStatus(r.get());
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error(PQerrorMessage(c));
    return r;
}

// The same request's statements as the pass sends them, bare.
void runLibpq(benchmark::State& state)
{
    Bench& b = bench();
    lumo::test::PgConn c(PQconnectdb(b.db.conninfo(kLogin, kPassword).c_str()));
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(c.get()));
    exec(c.get(), "SET search_path = compat, oracle, pg_catalog, stdowner, public");
    const auto prepare = [&](const char* name, const char* sql, int params) {
        lumo::test::PgResult r(PQprepare(c.get(), name, sql, params, nullptr));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
            throw std::runtime_error(PQerrorMessage(c.get()));
    };
    prepare(
        "sel",
        "SELECT pkidzadosti FROM pzapisk WHERE pkstav = 'Z' AND pktyp <> 'W' ORDER BY pkidzadosti",
        0);
    prepare(
        "read",
        "SELECT pzapisk.pkstav, pzapisk.pkdtkontrola, sysdate() zacatek, pzapisk.pksident, pzapisk.pktyp,"
        " pzapisk.pksem, pzapisk.pktermin, pzapisk.pkterminid, pzapisk.pkskr, pzapisk.pkpovinn,"
        " pzapisk.pkmail, pzapisk.pkznacka, pzapisk.pkkdo, pzapisk.pkdt, studium.sfid, studium.sfak,"
        " studium.sdruh, studium.sfst, studium.sobor, studium.soborspec, studium.sspec, studium.sspecpul1,"
        " studium.splan, studium.skreditni, studium.sskr, studium.sroc, studium.snroc, studium.sstav,"
        " studium.snstav, studium.scvyslsz, studium.skruh, studium.sdstav, studium.sdostav,"
        " studium.soident, studium.sstupr, studium.setapa, studium.sdiplobor, studium.srokp,"
        " studium.sfinance, params.pauniemail, params.pauniemailphd, COALESCE(har.skr, studium.sskr) skr"
        " FROM pzapisk LEFT JOIN studium ON pzapisk.pksident = studium.sident CROSS JOIN params"
        " LEFT JOIN har ON har.enum = 'AKADSEM' AND har.fak = studium.sfak AND har.od <= sysdate()"
        " AND har.ddo >= sysdate() WHERE pzapisk.pkidzadosti = $1",
        1);
    prepare(
        "upd",
        "UPDATE pzapisk SET pkstav = 'K', pkcvyslsz = NULL, pkdtkontrola = sysdate(), pkmemo = $2,"
        " pkamemo = $3, pkdtkontrolazac = $4 WHERE pkidzadosti = $1",
        4);
    for (auto _ : state) {
        state.PauseTiming();
        b.resetQueue();
        state.ResumeTiming();
        lumo::test::PgResult sel(PQexecPrepared(c.get(), "sel", 0, nullptr, nullptr, nullptr, 0));
        const int n = PQntuples(sel.get());
        for (int i = 0; i < n; ++i) {
            const std::string id = PQgetvalue(sel.get(), i, 0);
            // The transaction starts with the lock, in one round trip, as the layer sends it.
            const std::string lock = "BEGIN; SELECT pkidzadosti FROM pzapisk WHERE pkidzadosti = "
                                     + id + " AND pkstav = 'Z' FOR UPDATE SKIP LOCKED";
            const lumo::test::PgResult l = exec(c.get(), lock.c_str());
            if (PQntuples(l.get()) != 1)
                state.SkipWithError("lock");
            const lumo::test::PgResult r = execPrepared(c.get(), "read", id);
            benchmark::DoNotOptimize(PQgetvalue(r.get(), 0, 0));
            execPrepared(c.get(), "upd", id, "Průměr 1,53\r\n", "Average 1.53\r\n",
                         PQgetvalue(r.get(), 0, 2));
            exec(c.get(), "COMMIT");
        }
        if (n != kBatch)
            state.SkipWithError("not every request was selected");
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// --- the realistic mix -------------------------------------------------------------------------------

constexpr const char* kMixLogin = "mix_bench";
constexpr const char* kMixPassword = "mix-bench-pw";
constexpr long kMixBatch = 400;

// A batch of requests: one kind of the mix, or (kind nullptr) the mix itself.
struct MixGroup {
    std::string name;
    const lumo::bench::MixKind* kind = nullptr;
    long first = 0;
    long count = 0;
};

// The mix, then each of its kinds.
const std::vector<MixGroup>& mixGroups()
{
    static const std::vector<MixGroup> groups = [] {
        std::vector<MixGroup> out{{"Mix", nullptr, 1, kMixBatch}};
        long first = 100000;
        for (const lumo::bench::MixKind& kind : lumo::bench::kMix) {
            out.push_back({kind.name, &kind, first, kBatch});
            first += 100000;
        }
        return out;
    }();
    return groups;
}

struct MixBench {
    MixBench() : db("queuepass_mix_bench")
    {
        db.createLogin(kMixLogin, kMixPassword);
        lumo::bench::LoadMixStudies(db);
        for (const MixGroup& g : mixGroups())
            lumo::bench::AddMixRequests(db, g.first, g.count, g.kind);
        worker = std::make_unique<lumo::bench::MixWorker>(
            db, kMixLogin, kMixPassword, tmp.filePath(QStringLiteral("#lumo_mix.log")));
    }
    // The worker's session is the program's (the benchmarks before may have changed the globals).
    void activate()
    {
        lumo::DbSession = &worker->rig->conn->DB;
        lumo::LogFileName = tmp.filePath(QStringLiteral("#lumo_mix.log"));
        lumo::CheckMode = QStringLiteral("0");
    }

    // What the pass sent for the group's batch, recorded from a pass of its own; the states the
    // batch ended in, for the label.
    struct Trace {
        std::vector<ora::SentStatement> statements;
        std::string outcome;
        std::string mismatch;  // empty when the batch ended as its kinds should
    };
    const Trace& trace(const MixGroup& g)
    {
        auto it = traces.find(g.name);
        if (it != traces.end())
            return it->second;
        Trace t;
        activate();
        lumo::bench::ResetQueueTo(db, g.first, g.count);
        worker->rig->conn->DB.OnStatementSent = [&t](const ora::SentStatement& sent) {
            t.statements.push_back(sent);
        };
        worker->rig->pass->Run();
        worker->rig->conn->DB.OnStatementSent = nullptr;
        t.outcome = db.exec(
            "SELECT string_agg(pkstav || ' ' || n, ' / ' ORDER BY pkstav) FROM (SELECT pkstav,"
            " count(*) n FROM stdowner.pzapisk WHERE pkidzadosti BETWEEN "
            + std::to_string(g.first) + " AND " + std::to_string(g.first + g.count - 1)
            + " GROUP BY pkstav) x");
        // A kind ending in another state (a fixture that lacks what the check needs) would
        // measure a shorter path than the kind's own.
        const std::string expected = lumo::bench::ExpectedOutcome(g.count, g.kind);
        if (t.outcome != expected)
            t.mismatch = "the batch ended " + t.outcome + ", not " + expected;
        return traces.emplace(g.name, std::move(t)).first->second;
    }

    lumo::test::TestDb db;
    QTemporaryDir tmp;
    std::unique_ptr<lumo::bench::MixWorker> worker;
    std::map<std::string, Trace> traces;
};

MixBench& mixBench()
{
    static MixBench b;
    return b;
}

std::string label(const MixGroup& g, const MixBench::Trace& t)
{
    std::string text = t.outcome;
    if (g.kind && !lumo::bench::Processed(*g.kind))
        text += " (not in this build: stays waiting)";
    return text;
}

void runMixPass(benchmark::State& state, const MixGroup& g)
{
    MixBench& b = mixBench();
    const MixBench::Trace& trace = b.trace(g);
    state.SetLabel(label(g, trace));
    if (!trace.mismatch.empty()) {
        state.SkipWithError(trace.mismatch.c_str());
        return;
    }
    b.activate();
    lumo::TRequestQueuePass& pass = *b.worker->rig->pass;
    for (auto _ : state) {
        state.PauseTiming();
        lumo::bench::ResetQueueTo(b.db, g.first, g.count);
        state.ResumeTiming();
        pass.Run();
        if (pass.lastOutcome().selected != g.count || pass.lastOutcome().errorFlag)
            state.SkipWithError("the pass did not take every request");
    }
    state.SetItemsProcessed(state.iterations() * g.count);
}

// The statements of a trace sent again through libpq: each prepared once, a BEGIN sent in one
// round trip with the statement after it, as the layer sends it.
void runMixLibpq(benchmark::State& state, const MixGroup& g)
{
    MixBench& b = mixBench();
    const MixBench::Trace& trace = b.trace(g);
    state.SetLabel(label(g, trace));
    if (!trace.mismatch.empty()) {
        state.SkipWithError(trace.mismatch.c_str());
        return;
    }
    lumo::test::PgConn c(PQconnectdb(b.db.conninfo(kMixLogin, kMixPassword).c_str()));
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(c.get()));
    exec(c.get(), "SET search_path = compat, oracle, pg_catalog, stdowner, public");
    exec(c.get(), "SET DateStyle = ISO, DMY");

    // The steps: a command, or a prepared statement with the values of one execution.
    struct Step {
        std::string command;
        std::string name;
        std::vector<const char*> values;
        bool withBegin = false;
    };
    std::vector<Step> steps;
    std::map<std::pair<QByteArray, std::vector<unsigned>>, std::string> prepared;
    bool begin = false;
    for (const ora::SentStatement& st : trace.statements) {
        if (st.sql.contains("pg_catalog."))
            continue;
        if (st.sql == "BEGIN") {
            begin = true;
            continue;
        }
        if (st.rows.empty() || st.sql == "COMMIT" || st.sql == "ROLLBACK") {
            steps.push_back({st.sql.toStdString(), {}, {}, false});
            continue;
        }
        auto key = std::make_pair(st.sql, st.types);
        auto it = prepared.find(key);
        if (it == prepared.end()) {
            const std::string name = "r" + std::to_string(prepared.size());
            std::vector<Oid> types(st.types.begin(), st.types.end());
            lumo::test::PgResult r(PQprepare(c.get(), name.c_str(), st.sql.constData(),
                                             static_cast<int>(types.size()),
                                             types.empty() ? nullptr : types.data()));
            if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
                throw std::runtime_error(PQerrorMessage(c.get()));
            it = prepared.emplace(key, name).first;
        }
        for (const auto& row : st.rows) {
            Step step{{}, it->second, {}, begin};
            for (const auto& v : row)
                step.values.push_back(v ? v->constData() : nullptr);
            steps.push_back(std::move(step));
            begin = false;
        }
    }

    const auto run = [&](const Step& step) {
        const int n = static_cast<int>(step.values.size());
        const char* const* values = n ? step.values.data() : nullptr;
        if (!step.command.empty()) {
            exec(c.get(), step.command.c_str());
            return;
        }
        if (!step.withBegin) {
            lumo::test::PgResult r(
                PQexecPrepared(c.get(), step.name.c_str(), n, values, nullptr, nullptr, 0));
            const auto st = PQresultStatus(r.get());
            if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
                throw std::runtime_error(PQerrorMessage(c.get()));
            return;
        }
        // BEGIN and the statement in one round trip.
        if (!PQenterPipelineMode(c.get())
            || !PQsendQueryParams(c.get(), "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0)
            || !PQsendQueryPrepared(c.get(), step.name.c_str(), n, values, nullptr, nullptr, 0)
            || !PQpipelineSync(c.get()))
            throw std::runtime_error(PQerrorMessage(c.get()));
        for (int results = 0; results < 3;) {
            lumo::test::PgResult r(PQgetResult(c.get()));
            if (!r)
                continue;  // the end of one command's results
            const auto st = PQresultStatus(r.get());
            if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_PIPELINE_SYNC)
                throw std::runtime_error(PQerrorMessage(c.get()));
            ++results;
        }
        PQexitPipelineMode(c.get());
    };

    for (auto _ : state) {
        state.PauseTiming();
        lumo::bench::ResetQueueTo(b.db, g.first, g.count);
        state.ResumeTiming();
        for (const Step& step : steps)
            run(step);
    }
    state.SetItemsProcessed(state.iterations() * g.count);
}

void BM_QueuePass_Layer(benchmark::State& s) { runPass(s, false); }
void BM_QueuePass_LayerWithLog(benchmark::State& s) { runPass(s, true); }
void BM_QueuePass_Libpq(benchmark::State& s) { runLibpq(s); }

BENCHMARK(BM_QueuePass_Libpq)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_QueuePass_Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_QueuePass_LayerWithLog)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // The mix's groups, each with its bare statements and its pass: BM_<group>_Libpq and
    // BM_<group>_Pass.
    for (const MixGroup& g : mixGroups()) {
        for (const bool bare : {true, false}) {
            const std::string name = "BM_" + g.name + (bare ? "_Libpq" : "_Pass");
            benchmark::RegisterBenchmark(
                name.c_str(),
                [g, bare](benchmark::State& s) { bare ? runMixLibpq(s, g) : runMixPass(s, g); })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(1.0)
                ->UseRealTime();
        }
    }
    return lumo::test::RunBenchmarksInQtApplication(argc, argv);
}
