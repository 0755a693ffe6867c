#include "retention/RetentionPlan.h"

#include <algorithm>
#include <numeric>

namespace qvr {

std::vector<int> PlanRetention(const std::vector<TRetentionCandidate>& candidates, const TRetentionPolicy& policy,
                               const QDateTime& now)
{
    std::vector<int> order;
    for (int i = 0; i < static_cast<int>(candidates.size()); ++i) {
        if (candidates[i].Start.isValid()) order.push_back(i);
    }
    // Oldest first; equal starts keep their catalogue order.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return candidates[a].Start < candidates[b].Start; });

    std::vector<bool> taken(candidates.size(), false);
    std::vector<int> plan;
    if (policy.MaxAgeDays > 0) {
        const QDateTime limit = now.addDays(-policy.MaxAgeDays);
        for (const int i : order) {
            if (!candidates[i].Protected && candidates[i].Start < limit) {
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
    std::stable_sort(plan.begin(), plan.end(),
                     [&](int a, int b) { return candidates[a].Start < candidates[b].Start; });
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
