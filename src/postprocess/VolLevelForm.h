#pragma once
// The volume-level dialog: raises or lowers a recording's loudness by -50 %
// to +100 %, as often as wanted (each Apply works on the result of the one
// before), lets the user listen to it and saves it over the recording in
// its own coding.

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
};

extern TfmVolLevel* fmVolLevel;

}  // namespace qvr
