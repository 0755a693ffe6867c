#include "retention/RetentionPlan.h"

#include <algorithm>
#include <numeric>

namespace qvr {

namespace {

// A start as one number, by its wall-clock date and time: converting each
// of 100,000 local times to the epoch costs a time-zone lookup apiece, and
// an hour's summer-time shift means nothing to a limit in days.
qint64 WallClockKey(const QDateTime& at)
{
    return at.date().toJulianDay() * 86'400'000 + at.time().msecsSinceStartOfDay();
}

}  // namespace

std::vector<int> PlanRetention(const std::vector<TRetentionCandidate>& candidates, const TRetentionPolicy& policy,
                               const QDateTime& now)
{
    // Oldest first; equal starts keep their catalogue order.
    std::vector<std::pair<qint64, int>> byAge;
    for (int i = 0; i < static_cast<int>(candidates.size()); ++i) {
        if (candidates[i].Start.isValid()) byAge.emplace_back(WallClockKey(candidates[i].Start), i);
    }
    std::sort(byAge.begin(), byAge.end());
    std::vector<int> order;
    order.reserve(byAge.size());
    for (const auto& entry : byAge) order.push_back(entry.second);
    std::vector<int> rank(candidates.size(), 0);
    for (std::size_t r = 0; r < order.size(); ++r) rank[static_cast<std::size_t>(order[r])] = static_cast<int>(r);

    std::vector<bool> taken(candidates.size(), false);
    std::vector<int> plan;
    if (policy.MaxAgeDays > 0) {
        const qint64 limit = WallClockKey(now.addDays(-policy.MaxAgeDays));
        for (const auto& [key, i] : byAge) {
            if (!candidates[i].Protected && key < limit) {
                taken[i] = true;
                plan.push_back(i);
            }
        }
    }
    if (policy.MaxBytes > 0) {
        qint64 total = 0;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (!taken[i]) total += std::max<qint64>(0, candidates[i].Bytes);
        }
        for (const int i : order) {
            if (total <= policy.MaxBytes) break;
            // Deleting a row without a file frees nothing.
            if (taken[i] || candidates[i].Protected || candidates[i].Bytes <= 0) continue;
            taken[i] = true;
            plan.push_back(i);
            total -= candidates[i].Bytes;
        }
    }
    std::sort(plan.begin(), plan.end(), [&](int a, int b) { return rank[a] < rank[b]; });
    return plan;
}

TRetentionTotal TotalOf(const std::vector<TRetentionCandidate>& candidates, const std::vector<int>& plan)
{
    TRetentionTotal total;
    for (const int i : plan) {
        ++total.Count;
        total.Bytes += std::max<qint64>(0, candidates[static_cast<std::size_t>(i)].Bytes);
    }
    return total;
}

QString DescribeTotal(const TRetentionTotal& total)
{
    const QString count =
        total.Count == 1 ? QStringLiteral("1 recording") : QStringLiteral("%1 recordings").arg(total.Count);
    // Whole megabytes (of 1,000,000 bytes, as the disk's own figures), but
    // never "0 MB" for something that is not nothing.
    const qint64 mb = total.Bytes <= 0 ? 0 : std::max<qint64>(1, (total.Bytes + 500'000) / 1'000'000);
    return count + QStringLiteral(", %1 MB").arg(mb);
}

}  // namespace qvr
