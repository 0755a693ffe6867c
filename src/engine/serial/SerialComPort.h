#pragma once
// The serial port on a real device (or a pseudo-terminal) through QSerialPort.

#include "engine/serial/ComPort.h"

#include <QSerialPort>

namespace qvr {

class TSerialComPort final : public TComPort {
    Q_OBJECT

public:
    explicit TSerialComPort(QObject* parent = nullptr);
    ~TSerialComPort() override;

    // The device the port number maps to (see PortMap.h).
    QString DevicePath() const;
    bool DevicePresent() const override;

protected:
    void DeviceOpen() override;
    void DeviceClose() override;
    void DeviceApplyLineSettings() override;
    void DeviceDiscardInput() override;
    qint64 DeviceBytesToWrite() const override;
    void DeviceWrite(const QByteArray& bytes) override;
    void InputDrained() override;

private:
    void Pump();
    void SchedulePump();
    void OnError(QSerialPort::SerialPortError error);
    bool ApplyLineSettings();

    QSerialPort port_;
    bool pumpQueued_ = false;
};

}  // namespace qvr
