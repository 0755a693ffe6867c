#pragma once
// The main window's "Volume level" and "Voice equalizer" entries: each opens
// its dialog for the recording selected in the list. The player and the
// recording control disable them while they run.

#include <QObject>
#include <QString>

namespace qvr {

class TfmQvr;
class TfmVoEqzer;
class TfmVolLevel;
class TRecordingsLibrary;

class TPostProcessEntries : public QObject {
    Q_OBJECT
public:
    TPostProcessEntries(TfmQvr& window, TRecordingsLibrary& library, TfmVolLevel& volLevel, TfmVoEqzer& voEqzer);

    void mnLevelClick();
    void mnEqualizerClick();

private:
    // The current row's file, renamed first where it still has its old
    // name; empty when the folder has no recording.
    QString SelectedFile();

    TRecordingsLibrary& library_;
    TfmVolLevel& volLevel_;
    TfmVoEqzer& voEqzer_;
};

}  // namespace qvr
