#include "setup/ModemDiscovery.h"

#include "engine/ModemEngine.h"
#include "engine/serial/PortMap.h"
#include "engine/serial/SerialComPort.h"
#include "engine/serial/SerialErrors.h"
#include "engine/serial/TickWait.h"
#include "log/Monitor.h"
#include "profile/ProgramState.h"
#include "settings/IniKeys.h"
#include "settings/config/IniFile.h"
#include "setup/SetupMessages.h"

#include <cmath>

namespace qvr {

namespace {

// An identification reply such as "+GMI: CONEXANT" loses everything up to
// its first colon (a blank after it stays).
QString CutAtColon(const QString& reply)
{
    const qsizetype colon = reply.indexOf(QLatin1Char(':'));
    return colon < 0 ? reply : reply.mid(colon + 1);
}

}  // namespace

TModemDiscovery::TModemDiscovery(TfmModem& modem, const TInstalledModemList& installed, TSetupMessages& messages,
                                 std::unique_ptr<TComPort> probePort)
    : ModemList(installed.Modems()),
      modem_(modem),
      messages_(messages),
      probePort_(probePort ? std::move(probePort) : std::make_unique<TSerialComPort>())
{
    // Like a fresh table: no port until discovery finds one.
    for (TModemParams& entry : FoundModems) entry.Port = 0;
}

TModemDiscovery::~TModemDiscovery() = default;

void TModemDiscovery::FindModems()
{
    Items.clear();
    try {
        IniFile->EraseSection(ini::kModem);
        IniFile->UpdateFile();
    } catch (const std::exception&) {
        // An old profile that cannot be erased is overwritten key by key later.
    }
    if (ModemList.empty()) {
        ScanPorts();
        return;
    }
    // The table holds 16: more installed modems than that are left out.
    FoundCount = std::min(static_cast<int>(ModemList.size()), MaxModems);
    for (int i = 0; i < FoundCount; ++i) {
        const TInstalledModem& m = ModemList[static_cast<std::size_t>(i)];
        Items << m.FriendlyName;
        FoundModems[i + 1].Model = m.FriendlyName;
        for (int n = 1; n <= MaxModems; ++n) {
            if (m.AttachedTo == QStringLiteral("COM%1").arg(n)) FoundModems[i + 1].Port = n;
        }
    }
}

void TModemDiscovery::ScanPorts()
{
    int found = 0;
    if (Progress) Progress->Begin(QStringLiteral("Finding modems... "));
    Log(QStringLiteral("----- finding modems -----"));
    for (int n = 1; n <= ScannedPorts && !(Cancelled && Cancelled()); ++n) {
        if (Progress) Progress->SetPosition(static_cast<int>(std::nearbyint(n * 100.0 / ScannedPorts)));
        const QString port = QStringLiteral("Opening COM%1:").arg(n);
        if (!OpenProbePort(*probePort_, n)) {
            Log(port + QStringLiteral(" Port Unavailable."));
            continue;
        }
        Log(port + QStringLiteral(" Successful!"));
        if (!ProbeModem(*probePort_, n)) continue;
        Log(QStringLiteral("Modem Found on COM%1:").arg(n));
        probePort_->SetOpen(false);
        TModemParams& entry = FoundModems[++found];
        modem_.ClosePort();
        modem_.OpenPort(n, false);
        modem_.SendCommand(QStringLiteral("atE0"), QStringLiteral("echo off"), QStringLiteral("ok"));
        Identify(entry);
        entry.Port = n;
        Items << entry.Model;
        modem_.ClosePort();
    }
    // A port that opened but did not answer is not kept open: it may be
    // another program's device.
    probePort_->SetOpen(false);
    Log(QStringLiteral("----- finding modems finished -----"));
    if (Progress) Progress->End();
    FoundCount = found;
}

QString TModemDiscovery::NoModemMessage() const
{
    QStringList ports;
    for (int n = 1; n <= ScannedPorts; ++n) {
        const QString device = ComPortDevice(n);
        ports << (device.isEmpty() ? QStringLiteral("COM%1").arg(n) : QStringLiteral("COM%1 (%2)").arg(n).arg(device));
    }
    return QStringLiteral("        No modem detected        \n"
                          "Looked at %1 installed modem(s) and at %2: none answered. Plug the modem in, or name its "
                          "device in the [Ports] section of qvr.ini, then choose Find modems in the settings.")
        .arg(ModemList.size())
        .arg(ports.join(QStringLiteral(", ")));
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
    } catch (const EBadId&) {
        return false;
    } catch (const EInOutError&) {
        return false;
    } catch (const ESerialPortError& e) {
        messages_.Error(QStringLiteral("Exception class name = %1\n%2")
                            .arg(QLatin1String(e.ClassName()), QString::fromStdString(e.what())));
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
        port.PutString("AT\r\n");
        // The full wait, even when the answer comes at once.
        DelayTicks(Ticks.Answer);
    } catch (const ESerialPortError&) {
        // The device failed: no answer.
    }
    if (probeTrigger_ != 0) port.RemoveTrigger(probeTrigger_);
    probeTrigger_ = 0;
    port.DeregisterTriggerHandler(handler);
    return probeAnswered_;
}

}  // namespace qvr
