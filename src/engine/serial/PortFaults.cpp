/*
 * Builds the text shown when a port fails to open: the error's own text alone for
 * TPortFault::Other, otherwise that text, a colon and the remedy for the fault.
 */
#include "engine/serial/PortFaults.h"

namespace qvr {

namespace {

// Gives one remedy per fault. Other, and any value the switch does not name, gives an empty
// string, so the caller shows the cause alone.
QString Remedy(TPortFault fault)
{
    switch (fault) {
    case TPortFault::NotMapped:
        return QStringLiteral("name its device in the [Ports] section of qvr.ini (COMn=/dev/...)");
    case TPortFault::NoDevice:
        return QStringLiteral("plug the modem in, or correct the [Ports] section of qvr.ini; "
                              "list the serial devices with: ls /dev/serial/by-id /dev/ttyACM* /dev/ttyUSB*");
    case TPortFault::NoPermission:
        return QStringLiteral("add your user to the 'dialout' group and log in again");
    case TPortFault::Busy:
        return QStringLiteral("another program holds the port (ModemManager? see README)");
    case TPortFault::NotSerial:
        return QStringLiteral("name the modem's device in the [Ports] section of qvr.ini (COMn=/dev/...)");
    case TPortFault::Other: break;
    }
    return {};
}

}  // namespace

QString PortOpenFailureText(const QString& reason, TPortFault fault)
{
    const QString remedy = Remedy(fault);
    // For example, a NoPermission fault turns "COM1 (/dev/ttyACM0): permission denied" into that
    // text, then ": add your user to the 'dialout' group and log in again".
    return remedy.isEmpty() ? reason : reason + QStringLiteral(": ") + remedy;
}

}  // namespace qvr
