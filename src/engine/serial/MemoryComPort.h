#pragma once
// A serial port without a device, for tests of what sits on top of the port:
// each chunk a test feeds reaches the port as one count notification, from
// the event loop, in the order fed; everything written is kept.

#include "engine/serial/ComPort.h"

#include <QByteArray>

#include <functional>
#include <map>

namespace qvr {

class TMemoryComPort final : public TComPort {
    Q_OBJECT

public:
    enum class TOpenResult { Opens, BadId, InOutError, OtherError, NoPermission };

    explicit TMemoryComPort(QObject* parent = nullptr);

    // Queues `chunk` as one arrival. Chunks that arrive while the port is
    // closed are lost, as on a line.
    void Feed(const QByteArray& chunk);

    // Everything written since the last ClearWritten(), and each write as it
    // happens (a test answers commands from here).
    QByteArray Written() const { return written_; }
    void ClearWritten() { written_.clear(); }
    std::function<void(const QByteArray&)> OnWrite;

    // Output bytes taken as still waiting: lowers OutBuffFree().
    void SetPendingOutput(int bytes) { pendingOutput_ = bytes; }
    // How the next openings end: of every port, or of COMn alone.
    void SetOpenResult(TOpenResult result) { openResult_ = result; }
    void SetOpenResult(int comNumber, TOpenResult result) { openResults_[comNumber] = result; }
    int OpenCount() const { return openCount_; }
    // The device fails while the port is open.
    void Vanish();

protected:
    void DeviceOpen() override;
    void DeviceClose() override {}
    qint64 DeviceBytesToWrite() const override { return pendingOutput_; }
    void DeviceWrite(const QByteArray& bytes) override;

private:
    QByteArray written_;
    int pendingOutput_ = 0;
    TOpenResult openResult_ = TOpenResult::Opens;
    std::map<int, TOpenResult> openResults_;
    int openCount_ = 0;
};

}  // namespace qvr
