// The queue pass per request on trivial requests, against the bare four statements of a request
// (lock, read, write-back, commit) through libpq on the same server, in one run. Each iteration
// is one pass over a batch of waiting requests; the time per request is the iteration's time over
// the batch. Run with LUMO_PG_DIR naming a running test cluster (scripts/testdb setup DIR).

#include "foundation/session/_Conn.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "worker/app/_LumoStart.h"
#include "worker/dispatch/_Dispatch.h"
#include "worker/queue/_RequestQueue.h"

#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <string>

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

void BM_QueuePass_Layer(benchmark::State& s) { runPass(s, false); }
void BM_QueuePass_LayerWithLog(benchmark::State& s) { runPass(s, true); }
void BM_QueuePass_Libpq(benchmark::State& s) { runLibpq(s); }

BENCHMARK(BM_QueuePass_Libpq)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QueuePass_Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QueuePass_LayerWithLog)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
