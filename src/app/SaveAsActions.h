#pragma once
// "Save as..." (File menu and the list's pop-up menu): the marked
// recordings, or the current one, saved in another audio format into a
// folder the user picks. Also what mail uses to send recordings compressed.

#include "app/SaveAsForm.h"
#include "audio/export/AudioExport.h"

#include <QObject>
#include <QStringList>

namespace qvr {

class TfmQvr;
class TRecordingsLibrary;

// The marked recordings', or the current one's, files (renamed first where
// they still have their old names); files that do not exist in `missing`.
QStringList ChosenRecordingFiles(TRecordingsLibrary& library, QStringList& missing);

// Exports `files` into `folder`; the files written, and one line per file
// that failed (its reason) in `failures`.
QStringList ExportFiles(const QStringList& files, const QString& folder, const TExportChoice& choice,
                        QStringList& failures);

class TSaveAsActions : public QObject {
    Q_OBJECT
public:
    TSaveAsActions(TfmQvr& window, TRecordingsLibrary& library);

    void acSaveAsExecute();

    TSaveAsForm Form;

private:
    TfmQvr& window_;
    TRecordingsLibrary& library_;
};

}  // namespace qvr
