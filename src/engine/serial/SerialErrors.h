#pragma once
// Errors of the serial port. Callers tell the kinds apart: a port that does
// not exist or cannot be used (EBadId), a device that fails (EInOutError),
// and everything else (ESerialPortError itself).

#include <QString>

#include <stdexcept>

namespace qvr {

class ESerialPortError : public std::runtime_error {
public:
    explicit ESerialPortError(const QString& message) : std::runtime_error(message.toStdString()) {}
    // The class name shown when an unexpected kind reaches a message box.
    virtual const char* ClassName() const { return "ESerialPortError"; }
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
