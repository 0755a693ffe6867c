#pragma once
// The main window's "Volume level" and "Voice equalizer" entries: each opens
// its dialog for the recording selected in the list. Like the other row
// actions they are enabled exactly when the folder has recordings (and the
// player and the recording control disable them while they run).

#include <QObject>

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
    TRecordingsLibrary& library_;
    TfmVolLevel& volLevel_;
    TfmVoEqzer& voEqzer_;
};

}  // namespace qvr
