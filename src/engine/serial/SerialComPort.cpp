#include "engine/serial/SerialComPort.h"

#include "engine/serial/PortMap.h"
#include "engine/serial/SerialErrors.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <unistd.h>

namespace qvr {

TSerialComPort::TSerialComPort(QObject* parent) : TComPort(parent)
{
    // Qt reads no more than this ahead of us; the rest waits in the device,
    // where flow control can hold the modem back.
    port_.setReadBufferSize(InSize());
    connect(&port_, &QSerialPort::readyRead, this, &TSerialComPort::Pump);
    connect(&port_, &QSerialPort::errorOccurred, this, &TSerialComPort::OnError);
}

TSerialComPort::~TSerialComPort()
{
    if (port_.isOpen()) port_.close();
}

QString TSerialComPort::DevicePath() const
{
    return ComPortDevice(ComNumber());
}

bool TSerialComPort::DevicePresent() const
{
    const QString path = DevicePath();
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool TSerialComPort::ApplyLineSettings()
{
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    if (HWFlowOptions() != THWFlowOptions() && SWFlowOptions() == swfBoth) {
        throw ESerialPortError(QStringLiteral("COM%1: hardware and software flow control cannot be used together")
                                   .arg(ComNumber()));
    }
    if (HWFlowOptions() != THWFlowOptions()) flow = QSerialPort::HardwareControl;
    else if (SWFlowOptions() == swfBoth) flow = QSerialPort::SoftwareControl;
    return port_.setBaudRate(Baud()) && port_.setDataBits(QSerialPort::Data8) &&
           port_.setParity(QSerialPort::NoParity) && port_.setStopBits(QSerialPort::OneStop) &&
           port_.setFlowControl(flow);
}

void TSerialComPort::DeviceOpen()
{
    const QString path = DevicePath();
    const QString name = QStringLiteral("COM%1").arg(ComNumber());
    if (path.isEmpty()) throw EBadId(name + QStringLiteral(" is not mapped to a device"), TPortFault::NotMapped);
    port_.setPortName(path);
    ApplyLineSettings();  // stored now, applied by open()
    pumpQueued_ = false;
    if (port_.open(QIODevice::ReadWrite)) return;

    const QSerialPort::SerialPortError error = port_.error();
    const QString reason = port_.errorString();
    port_.clearError();
    const QString where = name + QStringLiteral(" (") + path + QStringLiteral(")");
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        throw EBadId(where + QStringLiteral(" does not exist"), TPortFault::NoDevice);
    case QSerialPort::PermissionError:
        // Also how a port held by another program shows (lock file, TIOCEXCL):
        // the device's own permissions tell the two apart.
        if (::access(QFile::encodeName(path).constData(), R_OK | W_OK) != 0 && errno == EACCES)
            throw EBadId(where + QStringLiteral(": permission denied"), TPortFault::NoPermission);
        throw EBadId(where + QStringLiteral(" is in use by another program: ") + reason, TPortFault::Busy);
    default:
        break;
    }
    // The terminal settings are refused by anything but a serial device.
    const QFileInfo info(path);
    if (error == QSerialPort::UnsupportedOperationError || info.isDir() || info.isFile())
        throw EBadId(where + QStringLiteral(" is not a serial device"), TPortFault::NotSerial);
    if (error == QSerialPort::OpenError) throw ESerialPortError(where + QStringLiteral(": ") + reason);
    throw EInOutError(where + QStringLiteral(": ") + reason);
}

void TSerialComPort::DeviceClose()
{
    port_.close();
    port_.clearError();
    pumpQueued_ = false;
}

void TSerialComPort::DeviceApplyLineSettings()
{
    if (!ApplyLineSettings()) {
        const QString reason = port_.errorString();
        port_.clearError();
        throw ESerialPortError(QStringLiteral("COM%1: the line settings were refused: ").arg(ComNumber()) + reason);
    }
}

void TSerialComPort::DeviceDiscardInput()
{
    port_.clear(QSerialPort::Input);  // Qt's buffer and the device's
}

qint64 TSerialComPort::DeviceBytesToWrite() const
{
    return port_.bytesToWrite();
}

void TSerialComPort::DeviceWrite(const QByteArray& bytes)
{
    if (port_.write(bytes) != bytes.size()) {
        const QString reason = port_.errorString();
        throw EInOutError(QStringLiteral("COM%1: writing failed: ").arg(ComNumber()) + reason);
    }
}

void TSerialComPort::InputDrained()
{
    if (port_.bytesAvailable() > 0) SchedulePump();
}

void TSerialComPort::SchedulePump()
{
    if (pumpQueued_) return;
    pumpQueued_ = true;
    QMetaObject::invokeMethod(
        this, [this] {
            pumpQueued_ = false;
            Pump();
        },
        Qt::QueuedConnection);
}

// Moves what Qt has read into the input buffer, at most up to its size, and
// raises one count notification for it.
void TSerialComPort::Pump()
{
    if (!IsOpen()) return;
    const qint64 room = InSize() - InBuffUsed();
    if (room <= 0) return;  // InputDrained() pumps again once the handler has read
    const QByteArray bytes = port_.read(room);
    if (bytes.isEmpty()) return;
    Deliver(bytes);
    if (IsOpen() && port_.bytesAvailable() > 0 && InBuffUsed() < InSize()) SchedulePump();
}

void TSerialComPort::OnError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
        if (IsOpen()) DeviceFailed(QStringLiteral("COM%1: ").arg(ComNumber()) + port_.errorString());
        break;
    default:
        break;  // open errors are raised by DeviceOpen
    }
}

}  // namespace qvr
