#pragma once
// What a drag inside the main window carries.

#include <QString>

namespace qvr {

// A folder of the folder tree (the data is its "FolderID").
inline const QString kFolderDragFormat = QStringLiteral("application/x-quorvel-folder");
// Recordings of the list: its current row and the marked ones.
inline const QString kRecordingsDragFormat = QStringLiteral("application/x-quorvel-recordings");

}  // namespace qvr
