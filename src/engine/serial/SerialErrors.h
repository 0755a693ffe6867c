#pragma once
// Errors of the serial port. Callers tell the kinds apart: a port that does
// not exist or cannot be used (EBadId), a device that fails (EInOutError),
// and everything else (ESerialPortError itself).

#include <QString>

#include <stdexcept>

namespace qvr {

// Why a port did not open, as far as it tells the user what to do.
enum class TPortFault {
    Other,
    NotMapped,     // the number names no device
    NoDevice,      // the device does not exist
    NoPermission,  // the user may not open it
    Busy,          // another program holds it
    NotSerial,     // the path is no serial device (/dev/null, a plain file, a folder)
};

class ESerialPortError : public std::runtime_error {
public:
    explicit ESerialPortError(const QString& message, TPortFault fault = TPortFault::Other)
        : std::runtime_error(message.toStdString()), fault_(fault)
    {
    }
    // The class name shown when an unexpected kind reaches a message box.
    virtual const char* ClassName() const { return "ESerialPortError"; }
    TPortFault Fault() const { return fault_; }

private:
    TPortFault fault_;
};

// The port number maps to no device, the device does not exist, or another
// program holds it.
class EBadId : public ESerialPortError {
public:
    using ESerialPortError::ESerialPortError;
    const char* ClassName() const override { return "EBadId"; }
};

// The device failed: it could not be read or written, or it went away.
class EInOutError : public ESerialPortError {
public:
    using ESerialPortError::ESerialPortError;
    const char* ClassName() const override { return "EInOutError"; }
};

}  // namespace qvr
