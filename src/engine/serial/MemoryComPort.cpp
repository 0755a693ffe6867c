/*
 * Stands in for a device in tests. Feed routes each chunk through the event loop to Deliver, so
 * arrivals reach the handlers in the order fed and never inside the test's own call. DeviceOpen
 * succeeds or throws according to the result set for that port number, or else the default result.
 * Writes are recorded and passed to OnWrite.
 */
#include "engine/serial/MemoryComPort.h"

#include "engine/serial/SerialErrors.h"

namespace qvr {

TMemoryComPort::TMemoryComPort(QObject* parent) : TComPort(parent) {}

void TMemoryComPort::Feed(const QByteArray& chunk)
{
    // A chunk accepted here is dropped again by Deliver if the port has closed before the queued
    // call runs.
    if (!IsOpen()) return;
    QMetaObject::invokeMethod(this, [this, chunk] { Deliver(chunk); }, Qt::QueuedConnection);
}

void TMemoryComPort::Vanish()
{
    // Going through DeviceFailed gives the real failure path: one InOutError, then a queued close.
    DeviceFailed(QStringLiteral("COM%1: the device went away").arg(ComNumber()));
}

void TMemoryComPort::DeviceOpen()
{
    const QString name = QStringLiteral("COM%1").arg(ComNumber());
    const auto own = openResults_.find(ComNumber());
    switch (own == openResults_.end() ? openResult_ : own->second) {
    case TOpenResult::Opens:
        // This counter belongs to the memory port and counts only successful device openings, not
        // failed ones.
        ++openCount_;
        return;
    case TOpenResult::BadId:
        throw EBadId(name + QStringLiteral(" does not exist"));
    case TOpenResult::InOutError:
        throw EInOutError(name + QStringLiteral(": the device failed"));
    case TOpenResult::OtherError:
        throw ESerialPortError(name + QStringLiteral(": the line settings were refused"));
    case TOpenResult::NoPermission:
        throw EBadId(name + QStringLiteral(": permission denied"), TPortFault::NoPermission);
    }
}

void TMemoryComPort::DeviceWrite(const QByteArray& bytes)
{
    written_.append(bytes);
    if (OnWrite) OnWrite(bytes);
}

}  // namespace qvr
