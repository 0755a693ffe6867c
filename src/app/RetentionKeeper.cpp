/*
 * Runs retention from two timers and an on-demand request: a ten-minute repeating look and a
 * thirty-second single-shot retry both call Check, which runs at most once per calendar day unless
 * RunSoon has set owed_, and defers to the retry while Busy reports true.
 */
#include "app/RetentionKeeper.h"

#include "library/RecordingsLibrary.h"
#include "library/tree/FolderTree.h"
#include "log/Monitor.h"
#include "platform/Clock.h"
#include "settings/SettingsStore.h"

namespace qvr {

TRetentionKeeper::TRetentionKeeper(TRecordingsLibrary& library, QObject* parent)
    : QObject(parent), retention_(library.Catalogue())
{
    retention_.KeptFolders = [&library] { return library.Tree().KeptFolderIds(); };
    // Reads the InUse member when called, so it can be assigned after construction; while unset,
    // no file counts as in use.
    retention_.InUse = [this](const QString& file) { return InUse && InUse(file); };
    look_.setInterval(kLookMs);
    connect(&look_, &QTimer::timeout, this, &TRetentionKeeper::Check);
    look_.start();
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, &TRetentionKeeper::Check);
}

void TRetentionKeeper::RunSoon()
{
    owed_ = true;
    QTimer::singleShot(0, this, &TRetentionKeeper::Check);
}

void TRetentionKeeper::Check()
{
    if (!fmSettings) return;
    const TRetentionPolicy policy = RetentionPolicyOf(*fmSettings);
    if (!policy.Active()) return;
    const QDate today = Clock().Today();
    if (!owed_ && ranOn_ == today) return;
    if (Busy && Busy()) {
        retry_.start();
        return;
    }
    for (const QString& line : retention_.Run(policy, Clock().Now())) Log(line);
    ranOn_ = today;
    owed_ = false;
}

}  // namespace qvr
