#pragma once
// Retention over the running catalogue: surveys every recording with its
// file, protects those in kept folders, those in use and those whose file
// is not there, and has the
// catalogue delete what the plan takes, each the way "Delete..." deletes a
// recording (its row, then its file). It never deletes a file itself.

#include "retention/RetentionPlan.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace qvr {

class TCatalogue;
class TfmSettings;
struct TRecordingFile;

// The two settings as a policy: each limit only while its box is checked.
TRetentionPolicy RetentionPolicyOf(const TfmSettings& settings);

class TRetention {
public:
    explicit TRetention(TCatalogue& catalogue) : catalogue_(catalogue) {}

    // The "FolderID"s of the folders marked "Keep" (and those below them).
    std::function<QStringList()> KeptFolders;
    // Whether a recording's file is in use (playing, being recorded,
    // post-processed): such a recording is never deleted.
    std::function<bool(const QString& file)> InUse;

    // Every recording with its size and whether it is protected now.
    std::vector<TRetentionCandidate> Survey();
    // What the policy would delete now.
    TRetentionTotal Preview(const TRetentionPolicy& policy, const QDateTime& now);
    // Deletes it, oldest first; one line per recording deleted, and one per
    // recording that could not be.
    QStringList Run(const TRetentionPolicy& policy, const QDateTime& now);

private:
    std::vector<TRetentionCandidate> Survey(std::vector<TRecordingFile>& files);

    TCatalogue& catalogue_;
};

}  // namespace qvr
