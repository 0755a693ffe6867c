#pragma once
// The sound system as the wave output sees it: numbered output devices with
// their capabilities and volume, and streams opened on them. A stream plays
// the headers written to it in order and reports each one when the device
// has consumed it (played it, or dropped it at a reset), never merely when
// it was copied. Two systems stand behind it: the sound server through
// QAudioSink, and a virtual device that consumes at real-time rate.

#include "audio/WaveFormat.h"
#include "audio/acm/AcmTypes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace qvr {

// A buffer on its way through a device.
struct TWaveHeader {
    std::uint8_t* Data = nullptr;
    std::uint32_t BufferLength = 0;
    std::uint32_t BytesRecorded = 0;
    std::uintptr_t User = 0;
    std::uint32_t Flags = 0;
    std::uint32_t Loops = 0;
    TWaveHeader* Next = nullptr;
    std::uintptr_t Reserved = 0;
};

// TWaveHeader::Flags
inline constexpr std::uint32_t kHeaderDone = 0x01;
inline constexpr std::uint32_t kHeaderPrepared = 0x02;
inline constexpr std::uint32_t kHeaderInQueue = 0x10;

// Support flags of an output device.
inline constexpr std::uint32_t kSupportPitch = 1;
inline constexpr std::uint32_t kSupportPlaybackRate = 2;
inline constexpr std::uint32_t kSupportVolume = 4;
inline constexpr std::uint32_t kSupportLRVolume = 8;
inline constexpr std::uint32_t kSupportSync = 16;
inline constexpr std::uint32_t kSupportSampleAccurate = 32;
inline constexpr std::uint32_t kSupportDirectSound = 64;

struct TWaveDeviceCaps {
    std::uint16_t ManufacturerId = 0;
    std::uint16_t ProductId = 0;
    std::uint16_t DriverVersion = 0;  // major in the high byte, minor in the low
    QString Name;                     // at most 31 characters
    std::uint16_t Channels = 0;
    std::uint32_t Support = 0;        // output devices only
};

class TWaveOutStream {
public:
    // A header the device is done with; called on the user-interface thread,
    // in the order the headers were written.
    using TDone = std::function<void(TWaveHeader* header)>;

    virtual ~TWaveOutStream() = default;

    TMMResult Prepare(TWaveHeader& header);
    // acm::ErrStillPlaying while the device still holds the header.
    TMMResult Unprepare(TWaveHeader& header);
    // The device reads the header's data until it reports the header done.
    virtual TMMResult Write(TWaveHeader& header) = 0;
    // Stops at once; every header still held is reported done.
    virtual TMMResult Reset() = 0;
    virtual TMMResult Pause() = 0;
    virtual TMMResult Restart() = 0;
    // Milliseconds of audio the device has consumed since the stream opened.
    virtual std::int64_t PlayedMs() const = 0;
};

class TWaveOutSystem {
public:
    static constexpr int kDefaultDevice = -1;

    TWaveOutSystem();
    virtual ~TWaveOutSystem() = default;
    TWaveOutSystem(const TWaveOutSystem&) = delete;
    TWaveOutSystem& operator=(const TWaveOutSystem&) = delete;

    // Tells systems apart over the program's life (device lists follow it).
    unsigned Serial() const { return serial_; }

    virtual int OutputDeviceCount() = 0;
    virtual TMMResult OutputCaps(int device, TWaveDeviceCaps& caps) = 0;
    virtual int InputDeviceCount() = 0;
    virtual TMMResult InputCaps(int device, TWaveDeviceCaps& caps) = 0;
    // Left channel in the low 16 bits, right in the high 16 bits.
    virtual TMMResult SetVolume(int device, std::uint32_t volume) = 0;
    virtual TMMResult GetVolume(int device, std::uint32_t& volume) = 0;

    // Opens `device` (kDefaultDevice: the system's default) for `format`.
    // Devices play linear PCM; with `mapped` any format the codec layer
    // decodes is converted to PCM on the way.
    TMMResult Open(int device, const TdeWaveFormat& format, bool mapped, TWaveOutStream::TDone done,
                   std::unique_ptr<TWaveOutStream>& stream);

protected:
    virtual TMMResult OpenPcm(int device, const TdeWaveFormat& format, TWaveOutStream::TDone done,
                              std::unique_ptr<TWaveOutStream>& stream) = 0;

private:
    unsigned serial_;
};

// The system in use, chosen at first use: the virtual device when
// QVR_AUDIO_OUTPUT is "virtual"; otherwise the sound server's devices, or,
// when no sound server runs, a virtual device without volume control (the
// program then plays silently and says there is no sound card).
TWaveOutSystem& WaveOutSystem();
// Puts `system` in place of the one in use (tests; a null restores the
// choice at the next use).
void SetWaveOutSystem(std::unique_ptr<TWaveOutSystem> system);

}  // namespace qvr
