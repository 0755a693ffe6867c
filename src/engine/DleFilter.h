#pragma once
// Voice data arrives DLE-shielded: a data byte 0x10 is sent as 0x10 0x10,
// two of them in a row may come as 0x10 0x1A (<DLE><SUB>, which V.253
// allows and Intel's and Conexant's manuals list), and 0x10 followed by any
// other byte is an event code of the modem (a DTMF digit, busy tone, end of
// data...). The filter gives back the audio bytes and reports the events; a
// 0x10 at the end of one arrival waits for the next.

#include <cstddef>
#include <cstdint>

namespace qvr {

inline constexpr std::uint8_t kDle = 0x10;
inline constexpr std::uint8_t kSub = 0x1A;

class TDleFilter {
public:
    void Reset() { pending_ = false; }

    // Calls onData(byte) for every audio byte and onEvent(code) for every
    // event, in arrival order.
    template <typename DataFn, typename EventFn>
    void Feed(std::uint8_t byte, DataFn&& onData, EventFn&& onEvent)
    {
        if (pending_) {
            pending_ = false;
            if (byte == kDle) {
                onData(kDle);
            } else if (byte == kSub) {
                onData(kDle);
                onData(kDle);
            } else {
                onEvent(byte);
            }
        } else if (byte == kDle) {
            pending_ = true;
        } else {
            onData(byte);
        }
    }

    bool Pending() const { return pending_; }

private:
    bool pending_ = false;
};

}  // namespace qvr
