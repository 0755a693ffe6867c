#pragma once
// The voice-equaliser dialog: evens out the loudness of the speech in a
// recording (quiet runs raised towards the average of all its speech), lets
// the user listen to the result and saves it over the recording in its own
// coding. It has no settings.

#include "postprocess/PostProcessForm.h"
#include "postprocess/VoiceEqualiser.h"

class QLabel;

namespace qvr {

class TfmVoEqzer : public TPostProcessForm {
    Q_OBJECT
public:
    explicit TfmVoEqzer(TLevelDisplay* display = nullptr, QWidget* parent = nullptr);

    void btnApplyClick() override;

    QLabel* lbAbout = nullptr;
    // What the last Apply found.
    TEqualisation LastApply;
};

}  // namespace qvr
