#pragma once
// Modem discovery: the candidate modems for the initialisation wizard, from
// the modems the system knows of or, when it knows none, from a scan of
// COM1 to COM8 that probes each port with "AT" and asks each modem that
// answers who it is.

#include "engine/serial/ComPort.h"
#include "profile/ModemParams.h"
#include "setup/InstalledModems.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

namespace qvr {

class TfmModem;
class TSetupMessages;

// The scan's progress window, or nothing when there is no window.
class TDiscoveryProgress {
public:
    virtual ~TDiscoveryProgress() = default;
    virtual void Begin(const QString& caption) = 0;  // shown with the bar at 0
    virtual void SetPosition(int percent) = 0;
    virtual void End() = 0;
};

// The probe's waits, in ticks of 55 ms.
struct TProbeTicks {
    int Settle = 9;   // after closing and after opening a port
    int Answer = 36;  // for the "OK" to "AT"
};

class TModemDiscovery {
public:
    static constexpr int MaxModems = 16;
    static constexpr int ScannedPorts = 8;

    // The installed-modem list is read once, here. `probePort` is the
    // discovery's own port (a serial port when null).
    TModemDiscovery(TfmModem& modem, const TInstalledModemList& installed, TSetupMessages& messages,
                    std::unique_ptr<TComPort> probePort = nullptr);
    ~TModemDiscovery();

    // Runs discovery: FoundCount and Items hold the result. Entries keep
    // what an earlier run put in the fields this run does not set. Shows no
    // message when nothing is found.
    void FindModems();

    // Closes `port`, sets its number and opens it again; false when it
    // cannot be opened (an error message only for an unexpected kind of
    // error).
    bool OpenProbePort(TComPort& port, int comNumber);
    // True when the modem on `port` answered "OK" to "AT".
    bool ProbeModem(TComPort& port, int comNumber);

    // Entry 0 is never used; found modems are entries 1 to FoundCount.
    std::array<TModemParams, MaxModems + 1> FoundModems;
    int FoundCount = 0;
    QStringList Items;  // one display line per found modem, in order
    std::vector<TInstalledModem> ModemList;

    TDiscoveryProgress* Progress = nullptr;
    TProbeTicks Ticks;
    // Asked between ports: true ends the scan early (the program is closing).
    std::function<bool()> Cancelled;

    TComPort& ProbePort() { return *probePort_; }

    // "No modem detected", and on a second line where discovery looked and
    // what the user can do about it.
    QString NoModemMessage() const;

private:
    void ScanPorts();
    // Closes `port`, sets its number and opens it again, letting each step
    // settle; the port's errors pass through.
    void Reopen(TComPort& port, int comNumber);
    void Identify(TModemParams& entry);
    QString Query(const QStringList& commands, const QString& unknown);

    TfmModem& modem_;
    TSetupMessages& messages_;
    std::unique_ptr<TComPort> probePort_;
    std::uint16_t probeTrigger_ = 0;
    bool probeAnswered_ = false;
};

}  // namespace qvr
