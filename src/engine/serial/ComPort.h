#pragma once
// The engine's serial port. It holds the line settings, the input buffer
// from which the count-notification handler reads byte by byte, the text
// triggers and their handlers; a subclass supplies the device (QSerialPort
// for a real port, memory for tests). Every event is raised on the thread
// that owns the port, the user-interface thread.

#include "engine/serial/DataTriggers.h"

#include <QByteArray>
#include <QFlags>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>

namespace qvr {

enum THWFlowOption { hwfUseRTS = 0x1, hwfRequireCTS = 0x2 };
Q_DECLARE_FLAGS(THWFlowOptions, THWFlowOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(THWFlowOptions)

enum TSWFlowOptions { swfNone, swfBoth };  // swfBoth: XON 0x11 / XOFF 0x13 both ways

// Receives a data-trigger-matched event with the trigger's handle.
using TTriggerHandler = std::function<void(TTriggerHandle)>;

class TComPort : public QObject {
    Q_OBJECT

public:
    static constexpr int BufferSize = 2048;

    explicit TComPort(QObject* parent = nullptr);
    ~TComPort() override;

    // Line settings; always 8 data bits, no parity, 1 stop bit. The number
    // takes effect at the next open, baud and flow control also at once.
    int ComNumber() const { return comNumber_; }
    void SetComNumber(int comNumber) { comNumber_ = comNumber; }
    int Baud() const { return baud_; }
    void SetBaud(int baud);
    THWFlowOptions HWFlowOptions() const { return hwFlow_; }
    void SetHWFlowOptions(THWFlowOptions options);
    TSWFlowOptions SWFlowOptions() const { return swFlow_; }
    void SetSWFlowOptions(TSWFlowOptions options);
    int InSize() const { return BufferSize; }
    int OutSize() const { return BufferSize; }

    // Opening raises EBadId (no such device, or held by another program),
    // EInOutError (the device fails) or ESerialPortError (anything else).
    // PortOpen and PortClose are emitted before SetOpen returns. Opening an
    // open port or closing a closed one does nothing.
    void SetOpen(bool open);
    bool IsOpen() const { return open_; }
    // The device the number maps to is there to be opened (a modem that was
    // unplugged is not); a port without such a notion says true.
    virtual bool DevicePresent() const { return true; }

    // Input: the bytes waiting, read one at a time.
    int InBuffUsed() const { return int(input_.size() - inputPos_); }
    bool CharReady() const { return InBuffUsed() > 0; }
    std::uint8_t GetChar();  // ESerialPortError when nothing is waiting
    void FlushInBuffer();    // discards everything waiting, here and in the device

    // Output: free space is the buffer size less the bytes still waiting.
    int OutBuffUsed() const;
    int OutBuffFree() const;
    // Writes the bytes unchanged, nothing appended. ESerialPortError when
    // the port is closed, EInOutError when the device refuses them.
    void PutString(const QByteArray& text);

    // Text triggers: the handlers registered hear each match with its handle.
    TTriggerHandle AddDataTrigger(const QByteArray& text, bool ignoreCase);
    void RemoveTrigger(TTriggerHandle handle);  // unknown handles are ignored
    int RegisterTriggerHandler(TTriggerHandler handler);
    void DeregisterTriggerHandler(int id);

signals:
    // `count` bytes are waiting; the handler reads exactly that many.
    void TriggerAvail(int count);
    void PortOpen();
    void PortClose();
    // The device failed while open (it went away, or reads fail). Raised once;
    // the port then closes itself from the event loop (PortClose follows).
    void InOutError(const QString& message);

protected:
    // The device side. DeviceOpen raises the errors listed at SetOpen.
    virtual void DeviceOpen() = 0;
    virtual void DeviceClose() = 0;
    virtual void DeviceApplyLineSettings() {}  // baud and flow control on an open port
    virtual void DeviceDiscardInput() {}
    virtual qint64 DeviceBytesToWrite() const = 0;
    virtual void DeviceWrite(const QByteArray& bytes) = 0;  // raises EInOutError
    // The input buffer ran empty; a device holding back bytes may deliver now.
    virtual void InputDrained() {}

    // Hands one arrival to the port: triggers are matched, then one count
    // notification is raised. Ignored while the port is closed.
    void Deliver(const QByteArray& bytes);
    // Reports a failure of the open device once and closes the port through
    // a queued call, which also ends a flood of repeated device errors.
    void DeviceFailed(const QString& message);

private:
    void DispatchTriggers(const std::vector<TTriggerHandle>& matched);

    int comNumber_ = 1;
    int baud_ = 115200;
    THWFlowOptions hwFlow_;
    TSWFlowOptions swFlow_ = swfNone;
    bool open_ = false;
    bool failing_ = false;
    int openCount_ = 0;  // tells a queued close which opening it belongs to

    QByteArray input_;
    qsizetype inputPos_ = 0;

    TDataTriggers triggers_;
    std::map<int, TTriggerHandler> handlers_;
    int lastHandlerId_ = 0;
};

}  // namespace qvr
