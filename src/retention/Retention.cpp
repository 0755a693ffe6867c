/*
 * Turns the settings into a policy and applies it through the catalogue. Survey fetches the
 * catalogue's recording files and builds one candidate per file at the same index, with its size
 * on disk and whether it is protected. Preview and Run both plan on a fresh survey: Preview only
 * totals the plan, while Run deletes each planned recording through the catalogue and reports one
 * line per outcome. An inactive policy returns an empty total or no lines without surveying at
 * all.
 */
#include "retention/Retention.h"

#include "library/catalogue/Catalogue.h"
#include "settings/SettingsStore.h"

#include <QFileInfo>
#include <QSet>

namespace qvr {

TRetentionPolicy RetentionPolicyOf(const TfmSettings& settings)
{
    TRetentionPolicy policy;
    // Unchecked, the limit keeps the policy's default.
    if (settings.cbDeleteOlder) policy.MaxAgeDays = settings.seDeleteOlderDays.Value();
    // Widened to qint64 before multiplying, so 5 GB (5,000,000,000 bytes, decimal) does not
    // overflow int.
    if (settings.cbKeepUnder) policy.MaxBytes = qint64(settings.seKeepUnderGb.Value()) * 1'000'000'000;
    return policy;
}

std::vector<TRetentionCandidate> TRetention::Survey(std::vector<TRecordingFile>& files)
{
    files = catalogue_.RecordingFiles();
    // Without a KeptFolders callback, no folder is kept; the set makes the lookup for each file
    // cheap.
    const QStringList keptList = KeptFolders ? KeptFolders() : QStringList();
    const QSet<QString> kept(keptList.begin(), keptList.end());
    std::vector<TRetentionCandidate> candidates;
    candidates.reserve(files.size());
    for (const TRecordingFile& f : files) {
        TRetentionCandidate c;
        c.Id = f.Id;
        c.FolderId = f.FolderId;
        c.Start = f.Start;
        const QFileInfo info(f.Path);
        // An empty path counts as missing without asking the file system.
        const bool present = !f.Path.isEmpty() && info.isFile();
        c.Bytes = present ? info.size() : 0;
        // A row whose file is not there may belong to a storage folder on a
        // drive not mounted now: deleting it would lose the recording's
        // place in the catalogue for good.
        c.Protected = !present || kept.contains(f.FolderId) || (InUse && InUse(f.Path));
        candidates.push_back(c);
    }
    return candidates;
}

std::vector<TRetentionCandidate> TRetention::Survey()
{
    std::vector<TRecordingFile> files;
    return Survey(files);
}

TRetentionTotal TRetention::Preview(const TRetentionPolicy& policy, const QDateTime& now)
{
    if (!policy.Active()) return {};
    std::vector<TRecordingFile> files;
    const std::vector<TRetentionCandidate> candidates = Survey(files);
    return TotalOf(candidates, PlanRetention(candidates, policy, now));
}

QStringList TRetention::Run(const TRetentionPolicy& policy, const QDateTime& now)
{
    QStringList lines;
    if (!policy.Active()) return lines;
    std::vector<TRecordingFile> files;
    const std::vector<TRetentionCandidate> candidates = Survey(files);
    // Used only to label each deletion: a planned recording older than this is reported by age,
    // and any other was taken for size.
    const QDateTime ageLimit = now.addDays(-policy.MaxAgeDays);
    for (const int i : PlanRetention(candidates, policy, now)) {
        // One index serves both vectors, because Survey fills the candidates in the same order as
        // the files.
        const TRecordingFile& f = files[static_cast<std::size_t>(i)];
        const TRetentionCandidate& c = candidates[static_cast<std::size_t>(i)];
        const QString why = policy.MaxAgeDays > 0 && c.Start < ageLimit
                                ? QStringLiteral("older than %1 days").arg(policy.MaxAgeDays)
                                : QStringLiteral("storage folder over %1 GB").arg(policy.MaxBytes / 1'000'000'000);
        const QString what = QStringLiteral("recording of %1 (%2, %3 bytes)")
                                 .arg(f.Start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                      f.Path.isEmpty() ? QStringLiteral("no file") : f.Path)
                                 .arg(c.Bytes);
        try {
            // A false return adds no line, and a failure is caught here so the rest of the plan
            // still runs.
            if (catalogue_.DeleteRecording(f)) lines << QStringLiteral("Retention deleted the ") + what + ": " + why;
        } catch (const std::exception& e) {
            lines << QStringLiteral("Retention could not delete the ") + what + ": " + QString::fromStdString(e.what());
        }
    }
    return lines;
}

}  // namespace qvr
