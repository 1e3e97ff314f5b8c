// One statement's round trip through the data-access layer against the same statement through raw
// libpq, on the same server. Run with LUMO_PG_DIR naming a running test cluster (scripts/testdb).

#include "TestDb.h"
#include "db/OraQuery.h"
#include "db/OraSession.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* kLogin = "ora_bench";
constexpr const char* kPassword = "ora-bench-pw";

struct Bench {
    Bench() : db("ora_bench")
    {
        db.createLogin(kLogin, kPassword);
        db.exec("SET ROLE stdowner;"
                " CREATE TABLE stdowner.bench_t (id integer PRIMARY KEY, name varchar(30), qty integer);"
                " INSERT INTO stdowner.bench_t SELECT i, 'name ' || i, 0 FROM generate_series(1, 1000) i;"
                " RESET ROLE");
    }
    lumo::test::TestDb db;
};

Bench& bench()
{
    static Bench b;
    return b;
}

std::unique_ptr<ora::TOraSession> session()
{
    auto s = std::make_unique<ora::TOraSession>();
    s->SetUsername(QString::fromLatin1(kLogin).toUpper());
    s->SetPassword(QString::fromLatin1(kPassword));
    s->SetServer(QString::fromStdString(bench().db.service()));
    s->Connect();
    return s;
}

lumo::test::PgConn raw()
{
    lumo::test::PgConn c(PQconnectdb(bench().db.conninfo(kLogin, kPassword).c_str()));
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(c.get()));
    lumo::test::TestDb::run(c.get(), "SET search_path = compat, oracle, pg_catalog, stdowner, public");
    return c;
}

constexpr const char* kSelectPg = "select id, name from bench_t where id = $1";
constexpr const char* kSelectOra = "select id, name from bench_t where id = :ID";
constexpr const char* kUpdatePg = "update bench_t set qty = qty + 1 where id = $1";
constexpr const char* kUpdateOra = "update bench_t set qty = qty + 1 where id = :ID";

void runRaw(benchmark::State& state, const char* sql, bool inTransaction)
{
    auto c = raw();
    lumo::test::PgResult prep(PQprepare(c.get(), "s", sql, 1, nullptr));
    int i = 0;
    if (inTransaction)
        lumo::test::TestDb::run(c.get(), "BEGIN");
    for (auto _ : state) {
        const std::string id = std::to_string(1 + (i++ % 1000));
        const char* values[] = {id.c_str()};
        lumo::test::PgResult r(PQexecPrepared(c.get(), "s", 1, values, nullptr, nullptr, 0));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK && PQresultStatus(r.get()) != PGRES_COMMAND_OK)
            state.SkipWithError(PQerrorMessage(c.get()));
        if (PQntuples(r.get()) > 0)
            benchmark::DoNotOptimize(QString::fromUtf8(PQgetvalue(r.get(), 0, 1)));
    }
    if (inTransaction)
        lumo::test::TestDb::run(c.get(), "ROLLBACK");
}

void runLayer(benchmark::State& state, const char* sql, bool select, bool inTransaction, bool freshQuery)
{
    auto s = session();
    auto q = std::make_unique<ora::TOraQuery>(s.get());
    q->SetSQLText(QString::fromLatin1(sql));
    int i = 0;
    if (inTransaction)
        s->StartTransaction();
    for (auto _ : state) {
        if (freshQuery) {
            q = std::make_unique<ora::TOraQuery>(s.get());
            q->SetSQLText(QString::fromLatin1(sql));
        }
        q->ParamByName(QStringLiteral("ID")).SetAsInteger(1 + (i++ % 1000));
        if (select) {
            q->Close();
            q->Open();
            benchmark::DoNotOptimize(q->FieldByName(QStringLiteral("NAME")).AsString());
        } else {
            q->Execute();
        }
    }
    if (inTransaction)
        s->Rollback();
}

void BM_Select_Libpq(benchmark::State& st) { runRaw(st, kSelectPg, false); }
void BM_Select_Layer(benchmark::State& st) { runLayer(st, kSelectOra, true, false, false); }
void BM_Select_LayerNewQueryEachTime(benchmark::State& st) { runLayer(st, kSelectOra, true, false, true); }
void BM_Update_Libpq(benchmark::State& st) { runRaw(st, kUpdatePg, false); }
void BM_Update_Layer(benchmark::State& st) { runLayer(st, kUpdateOra, false, false, false); }
void BM_UpdateInTransaction_Libpq(benchmark::State& st) { runRaw(st, kUpdatePg, true); }
void BM_UpdateInTransaction_Layer(benchmark::State& st) { runLayer(st, kUpdateOra, false, true, false); }

BENCHMARK(BM_Select_Libpq)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Select_Layer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Select_LayerNewQueryEachTime)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Update_Libpq)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Update_Layer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateInTransaction_Libpq)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateInTransaction_Layer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
