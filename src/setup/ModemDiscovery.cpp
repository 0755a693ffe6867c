#include "setup/ModemDiscovery.h"

#include "engine/ModemEngine.h"
#include "engine/serial/PortFaults.h"
#include "engine/serial/PortMap.h"
#include "engine/serial/SerialComPort.h"
#include "engine/serial/SerialErrors.h"
#include "engine/serial/TickWait.h"
#include "log/Monitor.h"
#include "profile/ProgramState.h"
#include "settings/IniKeys.h"
#include "settings/config/IniFile.h"

#include <algorithm>
#include <cmath>

namespace qvr {

namespace {

// "COMn" with n a port number, exactly as written (upper case); 0 otherwise.
int ComNumberOf(const QString& name)
{
    if (!name.startsWith(QLatin1String("COM"))) return 0;
    const QStringView digits = QStringView(name).mid(3);
    if (digits.isEmpty() || digits.size() > 3) return 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
    }
    return digits.toInt();
}

// An identification reply such as "+GMI: CONEXANT" loses everything up to
// its first colon (a blank after it stays).
QString CutAtColon(const QString& reply)
{
    const qsizetype colon = reply.indexOf(QLatin1Char(':'));
    return colon < 0 ? reply : reply.mid(colon + 1);
}

}  // namespace

TModemDiscovery::TModemDiscovery(TfmModem& modem, const TInstalledModemList& installed,
                                 std::unique_ptr<TComPort> probePort)
    : ModemList(installed.Modems()),
      modem_(modem),
      probePort_(probePort ? std::move(probePort) : std::make_unique<TSerialComPort>())
{
    // Like a fresh table: no port until discovery finds one.
    for (TModemParams& entry : FoundModems) entry.Port = 0;
}

TModemDiscovery::~TModemDiscovery() = default;

std::vector<int> TModemDiscovery::ScanOrder()
{
    std::vector<int> order;
    for (int n = 1; n <= ScannedPorts; ++n) order.push_back(n);
    // A modem on a built-in serial port or anywhere else is found once its
    // device is named in [Ports].
    std::vector<int> named;
    if (IniFile) {
        for (const QString& key : IniFile->ReadSection(ini::kPorts)) {
            const int n = ComNumberOf(key);
            if (n > ScannedPorts && std::find(named.begin(), named.end(), n) == named.end()) named.push_back(n);
        }
    }
    std::sort(named.begin(), named.end());
    order.insert(order.end(), named.begin(), named.end());
    return order;
}

void TModemDiscovery::FindModems()
{
    Items.clear();
    FoundCount = 0;
    probed_.clear();
    portProblems_.clear();

    // The listed devices with a port number; any of them may be something
    // else than a modem, so each must answer first.
    std::vector<int> listed;
    QStringList names;
    for (const TInstalledModem& m : ModemList) {
        const int n = ComNumberOf(m.AttachedTo);
        if (n == 0) {
            Log(QStringLiteral("%1 (%2): no COM port maps to it; name its device in the [Ports] section of qvr.ini")
                    .arg(m.FriendlyName, m.AttachedTo));
            continue;
        }
        if (std::find(listed.begin(), listed.end(), n) != listed.end()) continue;
        listed.push_back(n);
        names << m.FriendlyName;
    }
    std::vector<int> scan;
    for (int n : ScanOrder()) {
        if (std::find(listed.begin(), listed.end(), n) == listed.end()) scan.push_back(n);
    }

    progressDone_ = 0;
    progressTotal_ = static_cast<int>(listed.size() + scan.size());
    if (Progress) Progress->Begin(QStringLiteral("Finding modems... "));
    Log(QStringLiteral("----- finding modems -----"));
    ProbePorts(listed, names);
    if (FoundCount == 0) ProbePorts(scan, {});
    // A port that opened but did not answer is not kept open: it may be
    // another program's device.
    probePort_->SetOpen(false);
    Log(QStringLiteral("----- finding modems finished -----"));
    if (Progress) Progress->End();
}

void TModemDiscovery::ProbePorts(const std::vector<int>& ports, const QStringList& names)
{
    for (std::size_t k = 0; k < ports.size() && FoundCount < MaxModems && !(Cancelled && Cancelled()); ++k) {
        const int n = ports[k];
        ++progressDone_;
        if (Progress) Progress->SetPosition(static_cast<int>(std::nearbyint(progressDone_ * 100.0 / progressTotal_)));
        probed_.push_back(n);
        const QString port = QStringLiteral("Opening COM%1:").arg(n);
        if (!OpenProbePort(*probePort_, n)) {
            Log(port + QStringLiteral(" Port Unavailable."));
            if (const QString problem = PortProblem(n); !problem.isEmpty()) Log(problem);
            continue;
        }
        Log(port + QStringLiteral(" Successful!"));
        if (!ProbeModem(*probePort_, n)) continue;
        Log(QStringLiteral("Modem Found on COM%1:").arg(n));
        probePort_->SetOpen(false);
        TModemParams& entry = FoundModems[static_cast<std::size_t>(++FoundCount)];
        if (k < static_cast<std::size_t>(names.size())) {
            entry.Model = names[static_cast<qsizetype>(k)];
        } else {
            modem_.ClosePort();
            modem_.OpenPort(n, false);
            modem_.SendCommand(QStringLiteral("atE0"), QStringLiteral("echo off"), QStringLiteral("ok"));
            Identify(entry);
            modem_.ClosePort();
        }
        entry.Port = n;
        Items << entry.Model;
    }
}

QString TModemDiscovery::PortProblem(int comNumber) const
{
    const auto it = portProblems_.find(comNumber);
    return it == portProblems_.end() ? QString() : it->second;
}

QString TModemDiscovery::NoModemMessage() const
{
    QStringList ports;
    for (int n : ScanOrder()) {
        const QString device = ComPortDevice(n);
        ports << (device.isEmpty() ? QStringLiteral("COM%1").arg(n) : QStringLiteral("COM%1 (%2)").arg(n).arg(device));
    }
    QString text = QStringLiteral("        No modem detected        \n"
                                  "Looked at %1 installed modem(s) and at %2: none answered. Plug the modem in, or name "
                                  "its device in the [Ports] section of qvr.ini, then choose Find modems in the settings.")
                       .arg(ModemList.size())
                       .arg(ports.join(QStringLiteral(", ")));
    for (const auto& [port, problem] : portProblems_) text += QLatin1Char('\n') + problem;
    return text;
}

QString TModemDiscovery::Query(const QStringList& commands, const QString& unknown)
{
    for (const QString& command : commands) {
        QString reply;
        if (modem_.QueryModem(command, reply) == crOk) return CutAtColon(reply);
    }
    return unknown;
}

void TModemDiscovery::Identify(TModemParams& entry)
{
    entry.Model = Query({QStringLiteral("AT+GMM?"), QStringLiteral("AT+FMM?"), QStringLiteral("ATI4")},
                        QStringLiteral("Unspecified model"));
    entry.Manufacturer =
        Query({QStringLiteral("AT+GMI?"), QStringLiteral("AT+FMI?")}, QStringLiteral("Unspecified manufacturer"));
    entry.DriverDate =
        Query({QStringLiteral("AT+GMR?"), QStringLiteral("AT+FMR?")}, QStringLiteral("Unspecified driver"));
}

void TModemDiscovery::Reopen(TComPort& port, int comNumber)
{
    port.SetOpen(false);
    DelayTicks(Ticks.Settle);
    port.SetComNumber(comNumber);
    port.SetOpen(true);
    DelayTicks(Ticks.Settle);
}

bool TModemDiscovery::OpenProbePort(TComPort& port, int comNumber)
{
    try {
        Reopen(port, comNumber);
    } catch (const ESerialPortError& e) {
        // No box in the middle of the search: what the user can mend (a
        // device they may not open, one that is no serial port) is said
        // with the search's result.
        const TPortFault fault = e.Fault();
        if (fault != TPortFault::NoDevice && fault != TPortFault::NotMapped)
            portProblems_[comNumber] = PortOpenFailureText(QString::fromStdString(e.what()), fault);
        return false;
    }
    return true;
}

bool TModemDiscovery::ProbeModem(TComPort& port, int comNumber)
{
    probeAnswered_ = false;
    try {
        Reopen(port, comNumber);
    } catch (const ESerialPortError&) {
        return false;
    }
    const int handler = port.RegisterTriggerHandler([this](TTriggerHandle handle) {
        if (handle != 0 && handle == probeTrigger_) {
            probeAnswered_ = true;
            probeTrigger_ = 0;
        }
    });
    probeTrigger_ = port.AddDataTrigger("OK", true);
    try {
        // A modem just opened may take a few seconds before it answers
        // anything (some answer 3 s after the port opens): asked once more.
        for (int attempt = 0; attempt < 2 && !probeAnswered_; ++attempt) {
            port.PutString("AT\r\n");
            // The full wait, even when the answer comes at once.
            DelayTicks(Ticks.Answer);
        }
    } catch (const ESerialPortError&) {
        // The device failed: no answer.
    }
    if (probeTrigger_ != 0) port.RemoveTrigger(probeTrigger_);
    probeTrigger_ = 0;
    port.DeregisterTriggerHandler(handler);
    return probeAnswered_;
}

}  // namespace qvr
