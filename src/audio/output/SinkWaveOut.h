#pragma once
// The sound server's output devices (PulseAudio or PipeWire) through
// QAudioSink: the default device first, then the others as the server lists
// them. A device's volume is the stream volume of every sink opened on it.

#include "audio/output/WaveOutSystem.h"

#include <QAudioDevice>
#include <QByteArray>
#include <QList>

#include <map>
#include <vector>

namespace qvr {

class TSinkStream;

class TSinkWaveOutSystem final : public TWaveOutSystem {
public:
    TSinkWaveOutSystem();
    ~TSinkWaveOutSystem() override;

    // False when no sound server answers (it then lists no devices).
    static bool ServerAvailable();

    int OutputDeviceCount() override { return static_cast<int>(outputs_.size()); }
    TMMResult OutputCaps(int device, TWaveDeviceCaps& caps) override;
    int InputDeviceCount() override { return static_cast<int>(inputs_.size()); }
    TMMResult InputCaps(int device, TWaveDeviceCaps& caps) override;
    TMMResult SetVolume(int device, std::uint32_t volume) override;
    TMMResult GetVolume(int device, std::uint32_t& volume) override;

    // The QAudioSink volume (0 to 1) for a volume word.
    static double SinkVolume(std::uint32_t volume);

protected:
    TMMResult OpenPcm(int device, const TdeWaveFormat& format, TWaveOutStream::TDone done,
                      std::unique_ptr<TWaveOutStream>& stream) override;

private:
    friend class TSinkStream;
    const QAudioDevice* Output(int device) const;

    QList<QAudioDevice> outputs_;
    QList<QAudioDevice> inputs_;
    std::map<QByteArray, std::uint32_t> volumes_;  // by device id; unset: full volume
    std::vector<TSinkStream*> open_;
};

}  // namespace qvr
