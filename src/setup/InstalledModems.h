#pragma once
// The modems the operating system knows of. Discovery uses only two texts
// of each: the friendly name and the port it is attached to ("COM3").

#include <QString>

#include <memory>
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

// The list written in a file, one device a line: its friendly name, a tab
// and its path ("attached to" as for udev). A file that cannot be read
// lists nothing.
class TFileModemList final : public TInstalledModemList {
public:
    explicit TFileModemList(QString fileName) : fileName_(std::move(fileName)) {}
    std::vector<TInstalledModem> Modems() const override;

private:
    QString fileName_;
};

// The file that $QVR_MODEM_LIST names (for tests, and for a system whose
// udev does not know the modem), or udev's list.
std::unique_ptr<TInstalledModemList> SystemModemList();

}  // namespace qvr
