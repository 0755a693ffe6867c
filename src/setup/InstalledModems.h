#pragma once
// The modems the operating system knows of. Discovery uses only two texts
// of each: the friendly name and the port it is attached to ("COM3").

#include <QString>

#include <vector>

namespace qvr {

struct TInstalledModem {
    QString FriendlyName;
    QString AttachedTo;
};

class TInstalledModemList {
public:
    virtual ~TInstalledModemList() = default;
    virtual std::vector<TInstalledModem> Modems() const = 0;
};

// The tty devices of USB CDC-ACM modem interfaces, as udev lists them: the
// friendly name from the device's vendor and model, "attached to" the COMn
// whose device is the node (the node itself when no port number maps to it).
class TUdevModemList final : public TInstalledModemList {
public:
    std::vector<TInstalledModem> Modems() const override;
};

}  // namespace qvr
