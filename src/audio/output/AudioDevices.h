#pragma once
// Descriptions of the installed audio devices: name, ids, channels, driver
// version and, for output devices, what they support. The program sets its
// playback volume through an output device description.

#include <QString>

#include <cstdint>
#include <memory>

namespace qvr {

class TdeAudioDevice {
public:
    virtual ~TdeAudioDevice() = default;

    std::uint8_t DeviceNumber() const { return number_; }
    std::uint8_t DriverVersionMajor() const { return versionMajor_; }
    std::uint8_t DriverVersionMinor() const { return versionMinor_; }
    std::uint16_t ManufacturerId() const { return manufacturerId_; }
    std::uint16_t ProductId() const { return productId_; }
    std::uint16_t Channels() const { return channels_; }
    const QString& DeviceName() const { return name_; }

protected:
    explicit TdeAudioDevice(std::uint8_t number) : number_(number) {}
    void Describe(std::uint16_t manufacturerId, std::uint16_t productId, std::uint16_t driverVersion,
                  const QString& name, std::uint16_t channels);

private:
    std::uint8_t number_;
    std::uint8_t versionMajor_ = 0;
    std::uint8_t versionMinor_ = 0;
    std::uint16_t manufacturerId_ = 0;
    std::uint16_t productId_ = 0;
    std::uint16_t channels_ = 0;
    QString name_;
};

class TdeAudioOutDevice final : public TdeAudioDevice {
public:
    enum TSupport : std::uint32_t {
        Pitch = 1,
        PlaybackRate = 2,
        Volume = 4,
        LRVolume = 8,
        Sync = 16,
        SampleAccurate = 32,
        DirectSound = 64,
    };

    // Reads the device's capabilities; EACMAudioOutError when the system
    // does not know the device.
    explicit TdeAudioOutDevice(std::uint8_t number);

    std::uint32_t Support() const { return support_; }
    bool Supports(TSupport flag) const { return (support_ & flag) != 0; }
    // The same value for both channels. EACMDeviceOutError "This device does
    // not support volume control." without volume support or when the
    // system refuses.
    void SetVolume(std::uint16_t value);

private:
    std::uint32_t support_ = 0;
};

class TdeAudioInDevice final : public TdeAudioDevice {
public:
    explicit TdeAudioInDevice(std::uint8_t number);
};

// The device lists, filled on first use (and when another sound system is
// put in place) and again by RefreshDevices.
void RefreshDevices();
int OutputDeviceCount();
TdeAudioOutDevice& OutputDevice(int index);
int InputDeviceCount();
TdeAudioInDevice& InputDevice(int index);

}  // namespace qvr
