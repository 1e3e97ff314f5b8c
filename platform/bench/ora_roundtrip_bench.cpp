// One statement's round trip through the data-access layer against the same statement through raw
// libpq, on the same server. Run with LUMO_PG_DIR naming a running test cluster (scripts/testdb).

#include "platform/bench/bench_db.h"
#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"
#include "tests/support/TestDb.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// The database is made on the first call, by whichever benchmark runs first, and kept until the
// program ends. Later calls reuse it, so the update benchmarks keep raising qty in the same 1000
// rows.
benchdb::BenchDb& bench()
{
    static benchdb::BenchDb b(
        "ora_bench", "ora_bench",
        "CREATE TABLE stdowner.bench_t (id integer PRIMARY KEY, name varchar(30), qty integer);"
        " INSERT INTO stdowner.bench_t SELECT i, 'name ' || i, 0 FROM generate_series(1, 1000) i");
    return b;
}

std::unique_ptr<ora::TOraSession> session() { return bench().session(); }

lumo::test::PgConn raw()
{
    lumo::test::PgConn c(PQconnectdb(bench().conninfo().c_str()));
    // PQconnectdb returns a connection object for a failed attempt too, so the status has to be
    // asked; the exception copies the message before c goes out of scope.
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(c.get()));
    // The statements name bench_t without a schema, so stdowner has to be on the path.
    lumo::test::TestDb::run(c.get(),
                            "SET search_path = compat, oracle, pg_catalog, stdowner, public");
    return c;
}

constexpr const char* kSelectPg = "select id, name from bench_t where id = $1";
constexpr const char* kSelectOra = "select id, name from bench_t where id = :ID";
constexpr const char* kUpdatePg = "update bench_t set qty = qty + 1 where id = $1";
constexpr const char* kUpdateOra = "update bench_t set qty = qty + 1 where id = :ID";

// Connecting and preparing stay outside the timed loop. A pass covers one execution, the building
// of the id text and, for a select, the turning of the name into a QString, which the layer's side
// also delivers.
void runRaw(benchmark::State& state, const char* sql)
{
    auto c = raw();
    lumo::test::PgResult prep(PQprepare(c.get(), "s", sql, 1, nullptr));
    int i = 0;
    for (auto _ : state) {
        // The ids run from 1 to 1000 and start over: i = 999 gives 1000, i = 1000 gives 1 again,
        // so each names an inserted row. The array below only points into this string, which must
        // live until the call returns.
        const std::string id = std::to_string(1 + (i++ % 1000));
        const char* values[] = {id.c_str()};
        lumo::test::PgResult r(PQexecPrepared(c.get(), "s", 1, values, nullptr, nullptr, 0));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK
            && PQresultStatus(r.get()) != PGRES_COMMAND_OK)
            state.SkipWithError(PQerrorMessage(c.get()));
        if (PQntuples(r.get()) > 0)
            benchmark::DoNotOptimize(QString::fromUtf8(PQgetvalue(r.get(), 0, 1)));
    }
}

// The select flag must agree with sql: it chooses Open and a field read instead of Execute. With
// freshQuery the making of the query object and the setting of its text are timed too; otherwise
// one query serves all passes.
void runLayer(benchmark::State& state, const char* sql, bool select, bool freshQuery)
{
    auto s = session();
    auto q = std::make_unique<ora::TOraQuery>(s.get());
    q->SetSQLText(QString::fromLatin1(sql));
    int i = 0;
    for (auto _ : state) {
        if (freshQuery) {
            q = std::make_unique<ora::TOraQuery>(s.get());
            q->SetSQLText(QString::fromLatin1(sql));
        }
        q->ParamByName(QStringLiteral("ID")).SetAsInteger(1 + (i++ % 1000));
        if (select) {
            // Closed first, so that Open runs the statement again for the new id.
            q->Close();
            q->Open();
            benchmark::DoNotOptimize(q->FieldByName(QStringLiteral("NAME")).AsString());
        } else {
            q->Execute();
        }
    }
}

// One request as the queue pass makes it: a transaction, the row lock, an update, the commit.
constexpr const char* kLockPg = "select id from bench_t where id = $1 for update skip locked";
constexpr const char* kLockOra = "select id from bench_t where id = :ID for update skip locked";

// Each pass makes four round trips: BEGIN, the locking select, the update and COMMIT. Both
// statements are prepared once, before the timing starts.
void BM_Request_Libpq(benchmark::State& state)
{
    auto c = raw();
    lumo::test::PgResult p1(PQprepare(c.get(), "lock", kLockPg, 1, nullptr));
    lumo::test::PgResult p2(PQprepare(c.get(), "upd", kUpdatePg, 1, nullptr));
    int i = 0;
    for (auto _ : state) {
        const std::string id = std::to_string(1 + (i++ % 1000));
        const char* values[] = {id.c_str()};
        lumo::test::TestDb::run(c.get(), "BEGIN");
        lumo::test::PgResult a(PQexecPrepared(c.get(), "lock", 1, values, nullptr, nullptr, 0));
        lumo::test::PgResult b(PQexecPrepared(c.get(), "upd", 1, values, nullptr, nullptr, 0));
        if (PQresultStatus(a.get()) != PGRES_TUPLES_OK
            || PQresultStatus(b.get()) != PGRES_COMMAND_OK)
            state.SkipWithError(PQerrorMessage(c.get()));
        lumo::test::TestDb::run(c.get(), "COMMIT");
    }
}

// Both queries use one session, so the row lock and the update belong to the transaction between
// StartTransaction and Commit, and the commit releases the lock.
void BM_Request_Layer(benchmark::State& state)
{
    auto s = session();
    ora::TOraQuery lock(s.get());
    lock.SetSQLText(QString::fromLatin1(kLockOra));
    ora::TOraQuery upd(s.get());
    upd.SetSQLText(QString::fromLatin1(kUpdateOra));
    int i = 0;
    for (auto _ : state) {
        const int id = 1 + (i++ % 1000);
        s->StartTransaction();
        lock.Close();
        lock.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
        lock.Open();
        upd.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
        upd.Execute();
        s->Commit();
    }
}

void BM_Select_Libpq(benchmark::State& st) { runRaw(st, kSelectPg); }
void BM_Select_Layer(benchmark::State& st) { runLayer(st, kSelectOra, true, false); }
// Differs from BM_Select_Layer only in freshQuery, so the gap between the two shows the cost of a
// new query object per statement.
void BM_Select_LayerNewQueryEachTime(benchmark::State& st) { runLayer(st, kSelectOra, true, true); }
void BM_Update_Libpq(benchmark::State& st) { runRaw(st, kUpdatePg); }
void BM_Update_Layer(benchmark::State& st) { runLayer(st, kUpdateOra, false, false); }

BENCHMARK(BM_Select_Libpq)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Select_Layer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Select_LayerNewQueryEachTime)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Update_Libpq)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Update_Layer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Request_Libpq)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Request_Layer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
