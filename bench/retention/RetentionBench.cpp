// Planning retention over 100,000 recordings (the catalogue's scale), with
// both limits on and a tenth of them kept: each change of a value on the
// settings page plans again over one survey, so a plan should take well
// under 100 ms for typing to stay smooth.

#include "retention/RetentionPlan.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace qvr;

namespace {

std::vector<TRetentionCandidate> Candidates(int count)
{
    std::mt19937 random(7);
    const QDateTime now(QDate(2026, 6, 30), QTime(12, 0));
    std::vector<TRetentionCandidate> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        TRetentionCandidate c;
        c.Id = QString::number(i);
        c.FolderId = QString::number(i % 50);
        // Out of order, as rows moved between folders come back.
        c.Start = now.addSecs(-static_cast<qint64>(random() % (3 * 365 * 86400)));
        c.Bytes = 200'000 + static_cast<qint64>(random() % 4'000'000);
        c.Protected = i % 10 == 0;
        out.push_back(c);
    }
    return out;
}

void BM_PlanRetention100k(benchmark::State& state)
{
    const std::vector<TRetentionCandidate> candidates = Candidates(100'000);
    const QDateTime now(QDate(2026, 6, 30), QTime(12, 0));
    const TRetentionPolicy policy{365, 50'000'000'000};
    for (auto _ : state) {
        const std::vector<int> plan = PlanRetention(candidates, policy, now);
        benchmark::DoNotOptimize(plan.data());
    }
}
BENCHMARK(BM_PlanRetention100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
