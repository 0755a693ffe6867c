#pragma once
// The volume-level dialog: raises or lowers a recording's loudness by -50 %
// to +100 %, as often as wanted (each Apply works on the result of the one
// before), lets the user listen to it and saves it over the recording in
// its own coding. After each Apply the slider starts again from 0 % and the
// dialog shows the change applied so far, so a second Apply is seen to
// build on the first.

#include "postprocess/PostProcessForm.h"

class QLabel;
class QSlider;

namespace qvr {

class TLabelledSlider;

class TfmVolLevel : public TPostProcessForm {
    Q_OBJECT
public:
    explicit TfmVolLevel(TLevelDisplay* display = nullptr, QWidget* parent = nullptr);

    void OpenForFile(const QString& path) override;
    void FormShow() override;
    void trbChange();
    void btnApplyClick() override;

    TLabelledSlider* trbPanel = nullptr;
    QSlider* trb = nullptr;  // -50 to 100, the percentage
    QLabel* Label1 = nullptr;
    QLabel* lbApplied = nullptr;  // "applied: +50 %" once an Apply has run
    // The product of the factors applied since the recording was opened.
    double AppliedFactor = 1.0;
};

extern TfmVolLevel* fmVolLevel;

}  // namespace qvr
