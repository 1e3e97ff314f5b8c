// The engine's fixed-column lines: writing and reading each line type, and the column readers over
// an exam-record list the way a group evaluation scans it (every line's code, then the state and
// points of the matching ones).

#include "engine/core/EngineText.h"
#include "engine/core/StudyLines.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

using namespace lumo::engine;

// Builds a record that depends only on i. The code takes i modulo 400 padded to four digits, so 7
// and 407 both give SUBJ0007, while the points wrap at 30: record 42 has 12.
ExamRecordLine SampleRecord(int i)
{
    ExamRecordLine r;
    r.subject = QStringLiteral("SUBJ%1").arg(i % 400, 4, 10, QLatin1Char('0'));
    r.overall = QStringLiteral("S");
    r.points = i % 30;
    r.year = QStringLiteral("2023");
    r.semester = QStringLiteral("1");
    r.type = QStringLiteral("ZK");
    r.studyYear = QStringLiteral("2");
    r.recordNumber = QString::number(10000 + i);
    r.semesterFulfilment = QStringLiteral("S");
    r.date = 45000 + i;
    r.result = QStringLiteral("1");
    return r;
}

// NMAI054, compulsory, 5 credits, semester 2 of a subject taught in both, with requisites.
SubjectCatalogueLine SampleSubject()
{
    // The columns are found by position, so the spaces in these pieces are significant; adding or
    // dropping one shifts every field behind it.
    return SubjectCatalogueLine::fromLine(QStringLiteral("NMAI054    P                5  231      ")
                                          + QStringLiteral("                     11320       01N ")
                                          + QStringLiteral("     ABC"));
}

void BM_ExamRecordWrite(benchmark::State& state)
{
    const ExamRecordLine r = SampleRecord(7);
    for (auto _ : state)
        benchmark::DoNotOptimize(r.toLine());
}
BENCHMARK(BM_ExamRecordWrite);

void BM_ExamRecordRead(benchmark::State& state)
{
    // The line is written once outside the loop, so only the parsing is measured.
    const QString line = SampleRecord(7).toLine();
    for (auto _ : state)
        benchmark::DoNotOptimize(ExamRecordLine::fromLine(line));
}
BENCHMARK(BM_ExamRecordRead);

void BM_ExamColumnsScan(benchmark::State& state)
{
    QStringList records;
    // With indices 0 to 199 the codes are all different, so at most one line passes the comparison
    // and the rest show the cost of rejecting a line.
    for (int i = 0; i < 200; ++i)
        records.append(SampleRecord(i).toLine());
    // Padded to the width of the code column, because the column is compared together with its
    // trailing spaces.
    const QString key = PadRight(QStringLiteral("SUBJ0042"), 10);
    for (auto _ : state) {
        int points = 0;
        for (const QString& line : records)
            if (ExamColumns::Code(line) == key && ExamColumns::State(line) == u'S')
                points += ExamColumns::Points(line) + ExamColumns::Year(line).size();
        benchmark::DoNotOptimize(points);
    }
    // Reports throughput in lines, 200 per iteration, rather than in whole scans.
    state.SetItemsProcessed(state.iterations() * records.size());
}
BENCHMARK(BM_ExamColumnsScan);

void BM_GroupResultWriteRead(benchmark::State& state)
{
    const GroupResultRecord r{QStringLiteral("SKUP01"), u'N', 12, 45458};
    // Writing and reading are timed together, so the figure is the cost of the full round trip.
    for (auto _ : state)
        benchmark::DoNotOptimize(GroupResultRecord::fromLine(r.toLine()));
}
BENCHMARK(BM_GroupResultWriteRead);

void BM_GroupMemberWriteRead(benchmark::State& state)
{
    const GroupMemberLine m{QStringLiteral("NMAI054"), 5, 5};
    for (auto _ : state)
        benchmark::DoNotOptimize(GroupMemberLine::fromLine(m.toLine()));
}
BENCHMARK(BM_GroupMemberWriteRead);

void BM_SubjectCatalogueWriteRead(benchmark::State& state)
{
    const SubjectCatalogueLine s = SampleSubject();
    for (auto _ : state)
        benchmark::DoNotOptimize(SubjectCatalogueLine::fromLine(s.toLine()));
}
BENCHMARK(BM_SubjectCatalogueWriteRead);

}  // namespace

BENCHMARK_MAIN();
