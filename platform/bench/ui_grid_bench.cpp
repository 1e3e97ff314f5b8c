// The time a data grid over 10 000 rows takes to show its first screen: the query's opening alone
// (the data-access layer reads the whole result), the grid's part over an open query (columns laid
// out, one screen of rows read and painted) and both together, as the user waits for them. Run with
// LUMO_PG_DIR naming a running test cluster (scripts/testdb); widgets are drawn offscreen.

#include "platform/bench/bench_db.h"
#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataSource.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kSelect = "select id, name, code, qty, dt from ui_bench_t order by id";

benchdb::BenchDb& bench()
{
    static benchdb::BenchDb b(
        "ui_bench", "ui_bench",
        "CREATE TABLE stdowner.ui_bench_t (id integer PRIMARY KEY, name varchar(40),"
        "  code varchar(8), qty numeric(10,2), dt timestamp(0));"
        " INSERT INTO stdowner.ui_bench_t SELECT i, 'Předmět číslo ' || i, 'K' || (i % 977),"
        "  i / 7.0, timestamp '2024-09-01' + i * interval '1 hour'"
        "  FROM generate_series(1, 10000) i");
    return b;
}

// The 10 000 rows, open.
std::unique_ptr<ora::TOraQuery> openQuery(ora::TOraSession& s)
{
    auto q = std::make_unique<ora::TOraQuery>(&s);
    q->SetSQLText(QString::fromLatin1(kSelect));
    q->Open();
    return q;
}

// Shows a grid over the open query and paints it once; returns the rows it read.
qint64 firstScreen(ui::TDataSource& ds)
{
    ui::TDBGrid grid;
    grid.resize(800, 600);
    grid.SetDataSource(&ds);
    grid.show();
    benchmark::DoNotOptimize(grid.grab());
    return grid.Model().RowsRead();
}

void BM_QueryOpen_10000(benchmark::State& state)
{
    auto s = bench().session();
    auto q = openQuery(*s);
    for (auto _ : state) {
        q->Close();
        q->Open();
    }
    state.counters["rows"] = q->RecordCount();
}

void BM_GridOverOpenQuery_10000(benchmark::State& state)
{
    auto s = bench().session();
    auto q = openQuery(*s);
    ui::TDataSource ds;
    ds.SetDataSet(q.get());
    qint64 read = 0;
    for (auto _ : state)
        read = firstScreen(ds);
    state.counters["rows_read"] = static_cast<double>(read);
    ds.SetDataSet(nullptr);
}

void BM_OpenAndFirstScreen_10000(benchmark::State& state)
{
    auto s = bench().session();
    qint64 read = 0;
    for (auto _ : state) {
        ora::TOraQuery q(s.get());
        q.SetSQLText(QString::fromLatin1(kSelect));
        ui::TDataSource ds;
        ds.SetDataSet(&q);
        q.Open();
        read = firstScreen(ds);
        ds.SetDataSet(nullptr);
    }
    state.counters["rows_read"] = static_cast<double>(read);
}

// For comparison: what a grid that read every row before showing would add.
void BM_GridReadingEveryRow_10000(benchmark::State& state)
{
    auto s = bench().session();
    auto q = openQuery(*s);
    ui::TDataSource ds;
    ds.SetDataSet(q.get());
    for (auto _ : state) {
        ui::TDBGrid grid;
        grid.SetDataSource(&ds);
        ui::TDBGridModel& m = grid.Model();
        for (int r = 0; r < m.rowCount(); ++r)
            benchmark::DoNotOptimize(m.index(r, 1).data());
    }
    ds.SetDataSet(nullptr);
}

// Paging down through an open grid: each page reads and paints one screen of new rows.
void BM_PageDown(benchmark::State& state)
{
    auto s = bench().session();
    auto q = openQuery(*s);
    ui::TDataSource ds;
    ds.SetDataSet(q.get());
    ui::TDBGrid grid;
    grid.resize(800, 600);
    grid.SetDataSource(&ds);
    grid.show();
    grid.grab();
    const int page = 25;
    int row = 0;
    for (auto _ : state) {
        row = (row + page) % 10000;
        q->SetRecNo(row + 1);
        benchmark::DoNotOptimize(grid.grab());
    }
    state.counters["rows_read"] = static_cast<double>(grid.Model().RowsRead());
    ds.SetDataSet(nullptr);
}

BENCHMARK(BM_QueryOpen_10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridOverOpenQuery_10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndFirstScreen_10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridReadingEveryRow_10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageDown)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
