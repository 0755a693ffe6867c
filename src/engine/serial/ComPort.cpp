/*
 * Implements the device-independent half of the port: line settings are pushed to the device at
 * once when it is open, arrivals are appended to one input buffer that is read a byte at a time,
 * and trigger matches are dispatched to every registered handler. Deliver appends bytes,
 * dispatches matches and then emits TriggerAvail. GetChar consumes from inputPos_ and calls
 * InputDrained when the buffer empties. DeviceFailed reports a failure once and closes the port
 * through a queued call tied to the current opening.
 */
#include "engine/serial/ComPort.h"

#include "engine/serial/SerialErrors.h"

#include <QPointer>

#include <algorithm>

namespace qvr {

TComPort::TComPort(QObject* parent) : QObject(parent) {}

TComPort::~TComPort() = default;

void TComPort::SetBaud(int baud)
{
    baud_ = baud;
    if (open_) DeviceApplyLineSettings();
}

void TComPort::SetHWFlowOptions(THWFlowOptions options)
{
    hwFlow_ = options;
    if (open_) DeviceApplyLineSettings();
}

void TComPort::SetSWFlowOptions(TSWFlowOptions options)
{
    swFlow_ = options;
    if (open_) DeviceApplyLineSettings();
}

// When DeviceOpen throws, open_ stays false and no PortOpen is emitted, so a failed open leaves
// the port closed with an empty buffer.
void TComPort::SetOpen(bool open)
{
    if (open == open_) return;
    if (open) {
        input_.clear();
        inputPos_ = 0;
        DeviceOpen();
        open_ = true;
        failing_ = false;
        ++openCount_;
        emit PortOpen();
    } else {
        DeviceClose();
        open_ = false;
        input_.clear();
        inputPos_ = 0;
        emit PortClose();
    }
}

std::uint8_t TComPort::GetChar()
{
    if (!CharReady()) throw ESerialPortError(QStringLiteral("The input buffer of COM%1 is empty").arg(comNumber_));
    const auto byte = std::uint8_t(input_.at(inputPos_++));
    if (inputPos_ == input_.size()) {
        input_.resize(0);  // keeps its room: the next read needs no allocation
        inputPos_ = 0;
        InputDrained();
    }
    return byte;
}

void TComPort::FlushInBuffer()
{
    input_.clear();
    inputPos_ = 0;
    if (open_) DeviceDiscardInput();
}

int TComPort::OutBuffUsed() const
{
    // The clamp keeps a huge pending count from overflowing the int result.
    return open_ ? int(std::min<qint64>(DeviceBytesToWrite(), 1 << 30)) : 0;
}

int TComPort::OutBuffFree() const
{
    return std::max(0, OutSize() - OutBuffUsed());
}

void TComPort::PutString(const QByteArray& text)
{
    if (!open_) throw ESerialPortError(QStringLiteral("COM%1 is not open").arg(comNumber_));
    if (!text.isEmpty()) DeviceWrite(text);
}

TTriggerHandle TComPort::AddDataTrigger(const QByteArray& text, bool ignoreCase)
{
    return triggers_.Add(text, ignoreCase);
}

void TComPort::RemoveTrigger(TTriggerHandle handle)
{
    triggers_.Remove(handle);
}

int TComPort::RegisterTriggerHandler(TTriggerHandler handler)
{
    handlers_.emplace(++lastHandlerId_, std::move(handler));
    return lastHandlerId_;
}

void TComPort::DeregisterTriggerHandler(int id)
{
    handlers_.erase(id);
}

void TComPort::Deliver(const QByteArray& bytes)
{
    if (!open_ || bytes.isEmpty()) return;
    // Consumed bytes are dropped only once at least half the buffer has been read, so bytes are
    // not shifted on every arrival. For example, with size 100 and position 60, the first 60 bytes
    // go and the position returns to 0.
    if (inputPos_ > 0 && inputPos_ >= input_.size() / 2) {
        input_.remove(0, inputPos_);
        inputPos_ = 0;
    }
    input_.append(bytes);
    // A handler may close or destroy the port; the guard then skips the count notification for
    // this arrival.
    QPointer<TComPort> alive(this);
    DispatchTriggers(triggers_.Feed(bytes));
    if (!alive || !open_) return;
    emit TriggerAvail(InBuffUsed());
}

void TComPort::DispatchTriggers(const std::vector<TTriggerHandle>& matched)
{
    for (TTriggerHandle handle : matched) {
        // Handlers may add or remove triggers and handlers while they run.
        std::vector<int> ids;
        for (const auto& entry : handlers_) ids.push_back(entry.first);
        // The ids are taken as a snapshot, and the trigger is checked again before each handler,
        // so a handler that removes the trigger stops the later handlers from hearing that match.
        for (int id : ids) {
            if (!triggers_.Contains(handle)) break;
            const auto it = handlers_.find(id);
            if (it == handlers_.end()) continue;
            // The copy keeps the function alive even if it deregisters itself while it runs.
            TTriggerHandler handler = it->second;
            handler(handle);
        }
    }
}

void TComPort::DeviceFailed(const QString& message)
{
    if (!open_ || failing_) return;
    failing_ = true;
    emit InOutError(message);
    // The tag compares openCount_, so a close queued during one opening does nothing once the port
    // has been closed and opened again.
    QMetaObject::invokeMethod(
        this, [this, opening = openCount_] {
            if (open_ && opening == openCount_) SetOpen(false);
        },
        Qt::QueuedConnection);
}

}  // namespace qvr
