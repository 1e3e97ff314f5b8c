// One code merge job over a referencing table of many rows: the whole run of the merge jobs (the
// job selected, the references loaded and probed, the job locked, replaced, counted, the old code
// deleted, the state written and committed), at 1 000, 10 000 and 100 000 referring rows.
//
// Besides the time, the counters say what went to the server per merge: the statements the program
// sent (the data-access layer's own savepoints and transaction control left out), the round trips,
// and the UPDATE statements the big table saw (a statement-level trigger counts them). The
// replacement is one statement per referring column whatever the number of rows.
//
// Iterations alternate the direction (A to B, then B to A), the kept code put back between them,
// so no iteration has to rewrite the table first. Run with LUMO_PG_DIR naming a running test
// cluster (scripts/testdb setup DIR).

#include "foundation/catalog/_Num.h"
#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "worker/merge/_MergeJobs.h"

#include "tests/support/TestDb.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// --- counting what reaches the server ----------------------------------------------------------------

std::atomic<bool> counting{false};
std::atomic<long> statements{0};
std::atomic<long> roundTrips{0};

bool layerControl(const char* command)
{
    for (const char* prefix : {"SAVEPOINT", "RELEASE SAVEPOINT", "ROLLBACK TO SAVEPOINT", "BEGIN"})
        if (std::strncmp(command, prefix, std::strlen(prefix)) == 0)
            return true;
    return false;
}

template <typename Fn>
Fn real(const char* name)
{
    void* f = dlsym(RTLD_NEXT, name);
    if (!f)
        throw std::runtime_error(std::string("no libpq function ") + name);
    return reinterpret_cast<Fn>(f);
}

}  // namespace

// The program's calls of libpq pass through here (the executable's definitions come first).
extern "C" int PQsendQueryParams(PGconn* conn, const char* command, int nParams,
                                 const Oid* paramTypes, const char* const* paramValues,
                                 const int* paramLengths, const int* paramFormats, int resultFormat)
{
    using Fn = int (*)(PGconn*, const char*, int, const Oid*, const char* const*, const int*,
                       const int*, int);
    static const Fn next = real<Fn>("PQsendQueryParams");
    if (counting && !layerControl(command))
        ++statements;
    return next(conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats,
                resultFormat);
}

extern "C" int PQsendQueryPrepared(PGconn* conn, const char* stmtName, int nParams,
                                   const char* const* paramValues, const int* paramLengths,
                                   const int* paramFormats, int resultFormat)
{
    using Fn = int (*)(PGconn*, const char*, int, const char* const*, const int*, const int*, int);
    static const Fn next = real<Fn>("PQsendQueryPrepared");
    if (counting)
        ++statements;
    return next(conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat);
}

extern "C" int PQpipelineSync(PGconn* conn)
{
    using Fn = int (*)(PGconn*);
    static const Fn next = real<Fn>("PQpipelineSync");
    if (counting)
        ++roundTrips;
    return next(conn);
}

extern "C" PGresult* PQexec(PGconn* conn, const char* query)
{
    using Fn = PGresult* (*)(PGconn*, const char*);
    static const Fn next = real<Fn>("PQexec");
    if (counting) {
        ++roundTrips;
        if (!layerControl(query))
            ++statements;
    }
    return next(conn, query);
}

namespace {

constexpr const char* kLogin = "merge_bench";
constexpr const char* kPassword = "merge-bench-pw";

struct Bench {
    Bench() : db("merge_bench")
    {
        db.createLogin(kLogin, kPassword);
        db.exec(
            "SET ROLE stdowner;"
            " CREATE TABLE stdowner.mj_obec (kod varchar(10) PRIMARY KEY, nazev varchar(100) NOT NULL,"
            "  anazev varchar(100), zkratka varchar(20), dod timestamp(0), ddo timestamp(0),"
            "  neplatnost varchar(1));"
            " CREATE TABLE stdowner.mj_velka (id integer PRIMARY KEY, obec varchar(10), popis varchar(40));"
            " CREATE INDEX mj_velka_obec ON stdowner.mj_velka (obec);"
            " CREATE TABLE stdowner.t_updates (n integer);"
            " CREATE FUNCTION stdowner.t_count_update() RETURNS trigger LANGUAGE plpgsql AS"
            " $$ BEGIN INSERT INTO stdowner.t_updates VALUES (1); RETURN NULL; END $$;"
            " CREATE TRIGGER t_count_update AFTER UPDATE ON stdowner.mj_velka"
            " FOR EACH STATEMENT EXECUTE FUNCTION stdowner.t_count_update();"
            " RESET ROLE;"
            " INSERT INTO stdowner.tabulky (tabulka, sloupec, odkaz, kontrola, jepk, cislo) VALUES"
            "  ('MJ_VELKA', 'ID', NULL, NULL, 'T', 1), ('MJ_VELKA', 'OBEC', 'MJ_OBEC.KOD', 'T', 'N', 2);"
            " INSERT INTO stdowner.tabnum (ttabjmeno, ttabnazev, ttypnum, tfrelec) VALUES"
            "  ('MJ_OBEC', 'Obce', 'E', '0');"
            " INSERT INTO stdowner.mj_obec (kod, nazev) VALUES ('A', 'Alfa'), ('B', 'Beta')");
    }
    // N rows referring to A.
    void fill(int rows)
    {
        db.exec(
            "TRUNCATE stdowner.mj_velka; DELETE FROM stdowner.job_tabnum_sluc;"
            " INSERT INTO stdowner.mj_obec (kod, nazev) VALUES ('A', 'Alfa'), ('B', 'Beta')"
            "  ON CONFLICT DO NOTHING;"
            " INSERT INTO stdowner.mj_velka SELECT i, 'A', 'řádek ' || i FROM generate_series(1, "
            + std::to_string(rows) + ") i; ANALYZE stdowner.mj_velka");
    }
    // A waiting job removing From and keeping To, To put back as a code (the merge before removed it).
    void queue(int jid, const char* from, const char* to)
    {
        db.exec(
            std::string("INSERT INTO stdowner.mj_obec (kod, nazev) VALUES ('") + to
            + "', 'zpět') ON CONFLICT DO NOTHING;"
              " INSERT INTO stdowner.job_tabnum_sluc (jid, jtabulka, jkod_nech, jkod_zrus, jstav)"
              " VALUES ("
            + std::to_string(jid) + ", 'MJ_OBEC', '" + to + "', '" + from + "', 'S')");
    }
    long updates() { return std::stol(db.exec("SELECT count(*) FROM stdowner.t_updates")); }

    lumo::test::TestDb db;
    QTemporaryDir tmp;
};

Bench& bench()
{
    static Bench b;
    return b;
}

class QuietWindow : public lumo::TMergeJobsWindow {
public:
    void showError(const QString& message) override { last = message; }
    void processEvents() override {}
    QString last;
};

void BM_CodeMerge(benchmark::State& state)
{
    using namespace lumo;
    Bench& b = bench();
    const int rows = static_cast<int>(state.range(0));
    b.fill(rows);

    AppKind = u'K';
    LogFileName = b.tmp.filePath(QStringLiteral("#lumo_bench.log"));
    WorkDir = b.tmp.path() + u'/';
    TConn conn(QStringLiteral("NIKDE"));
    conn.DB.SetUsername(QString::fromLatin1(kLogin).toUpper());
    conn.DB.SetPassword(QString::fromLatin1(kPassword));
    conn.DB.SetServer(QString::fromStdString(b.db.service()));
    conn.DB.Connect();
    DbSession = &conn.DB;
    if (!LoadCodeListCatalogue(QStringLiteral("TFRELEC"))) {
        state.SkipWithError("the code-list catalogue did not load");
        return;
    }
    ::TOraQuery QK(&conn.DB), QZ(&conn.DB), Q(&conn.DB);
    QuietWindow window;
    TMergeJobs jobs(QK, QZ, Q, window);

    long sent = 0, trips = 0, updates = 0;
    int jid = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool forth = jid % 2 == 0;
        ++jid;
        b.queue(jid, forth ? "A" : "B", forth ? "B" : "A");
        const long updatesBefore = b.updates();
        statements = 0;
        roundTrips = 0;
        counting = true;
        state.ResumeTiming();

        jobs.RunMergeJobs();

        state.PauseTiming();
        counting = false;
        sent += statements;
        trips += roundTrips;
        updates += b.updates() - updatesBefore;
        const std::string kept = forth ? "B" : "A";
        if (b.db.exec("SELECT jstav FROM stdowner.job_tabnum_sluc WHERE jid = "
                      + std::to_string(jid))
                != "R"
            || b.db.exec("SELECT count(*) FROM stdowner.mj_velka WHERE obec = '" + kept + "'")
                   != std::to_string(rows)) {
            state.SkipWithError(
                ("the merge did not complete: " + window.last.toStdString()).c_str());
            break;
        }
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["rows"] = rows;
    state.counters["statements"] = static_cast<double>(sent) / n;
    state.counters["round_trips"] = static_cast<double>(trips) / n;
    state.counters["updates_of_table"] = static_cast<double>(updates) / n;
    DbSession = nullptr;
}

// The replacement alone, as one bare statement through libpq: what the merge cannot go below.
void BM_BareUpdate(benchmark::State& state)
{
    Bench& b = bench();
    const int rows = static_cast<int>(state.range(0));
    b.fill(rows);
    lumo::test::PgConn c(PQconnectdb(b.db.conninfo(kLogin, kPassword).c_str()));
    if (PQstatus(c.get()) != CONNECTION_OK) {
        state.SkipWithError(PQerrorMessage(c.get()));
        return;
    }
    int n = 0;
    for (auto _ : state) {
        const bool forth = n++ % 2 == 0;
        const lumo::test::PgResult r(
            PQexec(c.get(), forth ? "UPDATE stdowner.mj_velka SET obec = 'B' WHERE obec = 'A'"
                                  : "UPDATE stdowner.mj_velka SET obec = 'A' WHERE obec = 'B'"));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK
            || std::string(PQcmdTuples(r.get())) != std::to_string(rows)) {
            state.SkipWithError("the update did not change every row");
            break;
        }
    }
    state.counters["rows"] = rows;
}

// Both at 1 000, 10 000 and 100 000 referring rows, timed on the wall clock (the work is the
// server's).
void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)
        ->Arg(10000)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
}
BENCHMARK(BM_CodeMerge)->Apply(Sizes);
BENCHMARK(BM_BareUpdate)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv)
{
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
