#pragma once
// One program on one program folder: two programs writing the same
// catalogue, qvr.ini and storage folder would undo each other's work. The
// lock is an advisory lock file in the folder ("qvr.lock"), held for the
// program's whole run; one left behind by a program that died is taken over.

#include <QLockFile>
#include <QString>

namespace qvr {

class TFolderLock {
public:
    explicit TFolderLock(const QString& dir);

    // True when this program holds the folder from now on.
    bool TryLock();
    // Which process holds the folder, for the user.
    QString HolderMessage() const;

    static const QString kFileName;  // "qvr.lock"

private:
    QString dir_;
    QLockFile lock_;
};

}  // namespace qvr
