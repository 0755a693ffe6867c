#pragma once
// The diagnostics run: the modem answers a fixed list of identification and
// capability queries, and the answers, under a header naming the computer,
// go to the "Query Modem" window and to Diagnostics.log in the program
// folder. Support reads the file; the problem report sends it.

#include "platform/SystemInfo.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qvr {

class TDiscoveryProgress;
class TfmModem;
class TQueryMemo;
class TSetupMessages;

class TDiagnostics {
public:
    TDiagnostics(TfmModem& modem, TQueryMemo& memo, TSetupMessages& messages,
                 TDiscoveryProgress* progress = nullptr);

    // Opens the modem's port if it is closed (with the modem-on sequence),
    // questions the modem with Commands() under the progress window, with
    // automatic recording off meanwhile where it is on, and writes the
    // lines to Diagnostics.log. The modem is then left as it was: on, as
    // the modem-on sequence leaves it and with the line armed again, or off.
    // False, after an error message, when the port cannot be opened, a call
    // is being recorded, the program is closing meanwhile, or the file
    // cannot be written.
    bool RunDiagnostics();

    // The commands, in the order they are sent.
    static const QStringList& Commands();

    // The computer as the header names it.
    std::function<QString()> SystemName = OperatingSystemName;
    std::function<TProcessorInfo()> Processor = FirstProcessor;
    // Asked between commands: true ends the run (the program is closing).
    std::function<bool()> Cancelled;

    static constexpr char kFileName[] = "Diagnostics.log";

private:
    void RestoreModem(bool wasOn, const QString& ringingCaller);

    TfmModem& modem_;
    TQueryMemo& memo_;
    TSetupMessages& messages_;
    TDiscoveryProgress* progress_;
};

}  // namespace qvr
