#pragma once
// Modem discovery: the candidate modems for the initialisation wizard. The
// modems the system lists are probed with "AT" and those that answer are
// taken; when none does (the list also holds other USB serial devices: an
// Arduino, a GPS), COM1 to COM8 and then every other port named in [Ports]
// are probed in turn, and each modem that answers is asked who it is. The
// profile in qvr.ini is never touched here.

#include "engine/serial/ComPort.h"
#include "profile/ModemParams.h"
#include "setup/InstalledModems.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace qvr {

class TfmModem;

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
    TModemDiscovery(TfmModem& modem, const TInstalledModemList& installed,
                    std::unique_ptr<TComPort> probePort = nullptr);
    ~TModemDiscovery();

    // Runs discovery: FoundCount and Items hold the result. Entries keep
    // what an earlier run put in the fields this run does not set. Shows no
    // message when nothing is found.
    void FindModems();

    // The ports the scan probes, in order: COM1 to COM8, then every other
    // COMn that the [Ports] section names.
    static std::vector<int> ScanOrder();

    // Closes `port`, sets its number and opens it again; false when it
    // cannot be opened (why, when the user can mend it, is kept for
    // PortProblem).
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
    // what the user can do about it; a line for each port the user may not
    // open, or that is no serial device.
    QString NoModemMessage() const;
    // Why COMn could not be probed in the last run, with what to do; empty
    // when it was probed or has no device.
    QString PortProblem(int comNumber) const;

private:
    // Probes `ports` in turn; with `names`, a port that answers is found
    // under its name, otherwise the modem is asked who it is.
    void ProbePorts(const std::vector<int>& ports, const QStringList& names);
    // Closes `port`, sets its number and opens it again, letting each step
    // settle; the port's errors pass through.
    void Reopen(TComPort& port, int comNumber);
    void Identify(TModemParams& entry);
    QString Query(const QStringList& commands, const QString& unknown);

    TfmModem& modem_;
    std::unique_ptr<TComPort> probePort_;
    std::uint16_t probeTrigger_ = 0;
    bool probeAnswered_ = false;
    std::vector<int> probed_;                // ports probed in this run, in order
    std::map<int, QString> portProblems_;  // port -> why it could not be opened
    int progressDone_ = 0;
    int progressTotal_ = 0;
};

}  // namespace qvr
