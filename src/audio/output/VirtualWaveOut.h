#pragma once
// A virtual sound card: one output device that consumes what it is given at
// the rate of its format, measured on a timer, and discards it. It stands in
// for the sound server where none runs and in tests, where it can also keep
// what it consumed and run faster than real time.

#include "audio/output/WaveOutSystem.h"

#include <QByteArray>
#include <QString>

namespace qvr {

struct TVirtualWaveOutOptions {
    // Reports volume control (a stand-in sound card) or not (no sound card).
    bool Volume = true;
    // Consumption rate as a multiple of real time.
    double Speed = 1.0;
    // Keeps every byte consumed in Captured().
    bool Capture = false;
};

class TVirtualWaveOutSystem final : public TWaveOutSystem {
public:
    static const QString kDeviceName;  // "Virtual output"

    explicit TVirtualWaveOutSystem(TVirtualWaveOutOptions options = {});

    int OutputDeviceCount() override { return 1; }
    TMMResult OutputCaps(int device, TWaveDeviceCaps& caps) override;
    int InputDeviceCount() override { return 0; }
    TMMResult InputCaps(int device, TWaveDeviceCaps& caps) override;
    TMMResult SetVolume(int device, std::uint32_t volume) override;
    TMMResult GetVolume(int device, std::uint32_t& volume) override;

    // Everything consumed so far, in order, when capturing.
    const QByteArray& Captured() const { return captured_; }
    void ClearCaptured() { captured_.clear(); }

protected:
    TMMResult OpenPcm(int device, const TdeWaveFormat& format, TWaveOutStream::TDone done,
                      std::unique_ptr<TWaveOutStream>& stream) override;

private:
    bool Valid(int device) const { return device == 0 || device == kDefaultDevice; }

    TVirtualWaveOutOptions options_;
    std::uint32_t volume_ = 0xFFFFFFFF;
    QByteArray captured_;
};

}  // namespace qvr
