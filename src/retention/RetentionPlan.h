#pragma once
// Which recordings retention deletes: those older than a number of days,
// then, oldest first, as many as it takes to bring the recordings' files
// under a size. Plain functions over a survey of the catalogue; nothing
// here touches a file or a row.

#include <QDateTime>
#include <QString>

#include <vector>

namespace qvr {

struct TRetentionPolicy {
    int MaxAgeDays = 0;     // 0: no age limit
    qint64 MaxBytes = 0;    // 0: no size limit
    bool Active() const { return MaxAgeDays > 0 || MaxBytes > 0; }
};

struct TRetentionCandidate {
    QString Id;
    QString FolderId;
    QDateTime Start;       // invalid: its age is unknown, so it is never taken
    qint64 Bytes = 0;      // its file's size; 0 when the file is missing
    bool Protected = false;  // kept folder, playing, being recorded or post-processed
};

// The indexes into `candidates` of those to delete, oldest first. An
// unprotected recording goes when it started more than MaxAgeDays days
// before `now`; then, while the files of all candidates (protected ones
// included: they take room too) add up to more than MaxBytes, the oldest
// unprotected one with a file goes.
std::vector<int> PlanRetention(const std::vector<TRetentionCandidate>& candidates, const TRetentionPolicy& policy,
                               const QDateTime& now);

// What a plan takes away: "12 recordings, 240 MB".
struct TRetentionTotal {
    int Count = 0;
    qint64 Bytes = 0;
};
TRetentionTotal TotalOf(const std::vector<TRetentionCandidate>& candidates, const std::vector<int>& plan);
QString DescribeTotal(const TRetentionTotal& total);

}  // namespace qvr
