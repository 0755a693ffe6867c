#pragma once
// Entering a finished recording in the catalogue: its row, and its file
// renamed from the name it was recorded under to its catalogue name. A
// journal beside the file ("<name>.entry") says what is being entered
// before anything moves, so that whatever moment a kill (or a full disk)
// stops it, finishing the journal later gives exactly one row per call,
// with its file and its caller.

#include "library/catalogue/Catalogue.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qvr {

class TRecordingEntry {
public:
    explicit TRecordingEntry(TCatalogue& catalogue) : catalogue_(catalogue) {}

    // Moments between the steps of an entry.
    enum class TStep { JournalWritten, FileNamed, RowAdded, Done };

    // Enters the recording `tempPath` (Start, Seconds, Comment and FolderId
    // of `row`; its Id is chosen here). The start moves on by whole seconds
    // where a file in `folders` already has the name it would give. True
    // once the row is in; false when a step failed, with the reason in
    // `error`: with its journal written the entry is pending (Resume
    // finishes it), without it nothing was changed.
    bool Enter(const QString& tempPath, TRecordingRow row, const QStringList& folders, QString* error = nullptr);

    // Finishes every entry begun in `folder`. Returns how many journals are
    // still pending there; the reasons go to `errors`.
    int Resume(const QString& folder, QStringList* errors = nullptr);

    // Whether `folder` has entries still to finish.
    static bool Pending(const QString& folder);

    // Runs after each step (tests stand in a kill here by throwing).
    std::function<void(TStep)> AfterStep;

    static const QString kJournalSuffix;  // ".entry"

private:
    bool Finish(const QString& journal, QString* error);
    void Step(TStep step)
    {
        if (AfterStep) AfterStep(step);
    }

    TCatalogue& catalogue_;
};

}  // namespace qvr
