/*
 * Keeps one process-wide pair of device lists, built from the current wave output system and
 * rebuilt whenever that system's serial no longer matches the one the lists were built for. Each
 * entry is a description read once from the system's capabilities when the entry is made.
 * OutputDevice and InputDevice hand out references into these lists. At most 33 devices of each
 * kind are listed.
 */
#include "audio/output/AudioDevices.h"

#include "audio/AcmErrors.h"
#include "audio/output/WaveOutSystem.h"

#include <algorithm>
#include <vector>

namespace qvr {

namespace {

// Device numbers 0 to 32, as the system counts them.
constexpr int kMaxDevices = 33;

// System starts at 0, so the first Lists call fills the lists only when the system's serial is not
// 0.
struct TDeviceLists {
    unsigned System = 0;  // the serial of the system they describe
    std::vector<std::unique_ptr<TdeAudioOutDevice>> Outputs;
    std::vector<std::unique_ptr<TdeAudioInDevice>> Inputs;
};

TDeviceLists& Storage()
{
    // RefreshDevices works on this storage directly rather than through Lists, so filling the
    // lists never triggers another refresh.
    static TDeviceLists lists;
    return lists;
}

TDeviceLists& Lists()
{
    TDeviceLists& lists = Storage();
    // Every accessor below passes through here, so a sound system put in place since the last fill
    // is picked up on the next count or lookup.
    if (lists.System != WaveOutSystem().Serial()) RefreshDevices();
    return lists;
}

}  // namespace

void TdeAudioDevice::Describe(std::uint16_t manufacturerId, std::uint16_t productId, std::uint16_t driverVersion,
                              const QString& name, std::uint16_t channels)
{
    manufacturerId_ = manufacturerId;
    productId_ = productId;
    // The high byte is the major version and the low byte the minor: driver version 0x0306 gives
    // major 3, minor 6.
    versionMajor_ = static_cast<std::uint8_t>(driverVersion >> 8);
    versionMinor_ = static_cast<std::uint8_t>(driverVersion & 0xFF);
    // Names are cut to 31 characters, the same limit CapsOf applies to sink device descriptions.
    name_ = name.left(31);
    channels_ = channels;
}

TdeAudioOutDevice::TdeAudioOutDevice(std::uint8_t number) : TdeAudioDevice(number)
{
    TWaveDeviceCaps caps;
    AcmCheck<EACMAudioOutError>(WaveOutSystem().OutputCaps(number, caps));
    Describe(caps.ManufacturerId, caps.ProductId, caps.DriverVersion, caps.Name, caps.Channels);
    support_ = caps.Support;
}

void TdeAudioOutDevice::SetVolume(std::uint16_t value)
{
    // The same value goes in the low and high halves: 0x8000 gives 0x80008000.
    const std::uint32_t both = value | (std::uint32_t(value) << 16);
    // Supports is tested first, so the system is never asked for a device without the Volume flag;
    // a missing flag and a refused call raise the same error.
    if (!Supports(Volume) || WaveOutSystem().SetVolume(DeviceNumber(), both) != acm::Ok)
        throw EACMDeviceOutError(QStringLiteral("This device does not support volume control."));
}

TdeAudioInDevice::TdeAudioInDevice(std::uint8_t number) : TdeAudioDevice(number)
{
    TWaveDeviceCaps caps;
    AcmCheck<EACMAudioOutError>(WaveOutSystem().InputCaps(number, caps));
    Describe(caps.ManufacturerId, caps.ProductId, caps.DriverVersion, caps.Name, caps.Channels);
}

void RefreshDevices()
{
    TDeviceLists& lists = Storage();
    // Clearing destroys the old descriptions, so references returned by earlier OutputDevice or
    // InputDevice calls must not be used after a refresh.
    lists.Outputs.clear();
    lists.Inputs.clear();
    TWaveOutSystem& system = WaveOutSystem();
    lists.System = system.Serial();
    // The list index is the device number, 0 up to at most 32, which the uint8_t cast holds.
    for (int n = 0; n < std::min(system.InputDeviceCount(), kMaxDevices); ++n)
        lists.Inputs.push_back(std::make_unique<TdeAudioInDevice>(static_cast<std::uint8_t>(n)));
    for (int n = 0; n < std::min(system.OutputDeviceCount(), kMaxDevices); ++n)
        lists.Outputs.push_back(std::make_unique<TdeAudioOutDevice>(static_cast<std::uint8_t>(n)));
}

int OutputDeviceCount()
{
    return static_cast<int>(Lists().Outputs.size());
}

TdeAudioOutDevice& OutputDevice(int index)
{
    // at() throws std::out_of_range for any index outside the list; a negative index becomes a
    // huge size_t and is caught the same way.
    return *Lists().Outputs.at(static_cast<std::size_t>(index));
}

int InputDeviceCount()
{
    return static_cast<int>(Lists().Inputs.size());
}

TdeAudioInDevice& InputDevice(int index)
{
    return *Lists().Inputs.at(static_cast<std::size_t>(index));
}

}  // namespace qvr
