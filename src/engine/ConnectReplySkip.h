#pragma once
// The modem answers the receive command with "CONNECT" and then sends
// voice. Reception begins right after the command is written, so the reply
// often arrives after the input was discarded: taken as voice, its 11 bytes
// would click in 8-bit audio and shift every 16-bit sample after it. This
// drops the reply when it is the first thing that arrives; anything else is
// handed on untouched.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qvr {

class TConnectReplySkip {
public:
    static constexpr std::string_view kReply = "\r\nCONNECT\r\n";

    void Reset()
    {
        matched_ = 0;
        passing_ = false;
    }

    template <typename DataFn>
    void Feed(std::uint8_t byte, DataFn&& onData)
    {
        if (passing_) {
            onData(byte);
            return;
        }
        if (byte == static_cast<std::uint8_t>(kReply[matched_])) {
            if (++matched_ == kReply.size()) passing_ = true;  // the whole reply: dropped
            return;
        }
        // Not the reply: what looked like its start was voice after all.
        passing_ = true;
        for (std::size_t i = 0; i < matched_; ++i) onData(static_cast<std::uint8_t>(kReply[i]));
        onData(byte);
    }

private:
    std::size_t matched_ = 0;
    bool passing_ = false;
};

}  // namespace qvr
