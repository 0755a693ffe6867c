#pragma once
// What a modem sends in command mode, taken byte by byte into whole lines,
// however the port cuts it into reads: a line ends at CR or LF, empty lines
// are skipped, and an unfinished line waits for the rest. DLE codes (0x10
// and the byte after it) are no text: a modem left in voice mode reports a
// ring as <DLE>R, with no line end around it.
//
// What is kept of an unfinished line is bounded: a modem that chatters
// without line ends while idle must not make it grow. A line longer than
// any a modem sends is dropped whole when it ends.

#include "engine/DleFilter.h"

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>

namespace qvr {

class TLineReader {
public:
    // A caller-ID line holds at most 255 bytes of data; replies are shorter.
    static constexpr qsizetype kMaxLine = 1024;

    // Calls onLine(const QByteArray&) for every line as its end arrives, and
    // onCode(byte) for every DLE code, in arrival order.
    template <typename LineFn, typename CodeFn>
    void Feed(std::uint8_t byte, LineFn&& onLine, CodeFn&& onCode)
    {
        if (dle_) {
            dle_ = false;
            onCode(byte);
            return;
        }
        if (byte == kDle) {
            dle_ = true;
            return;
        }
        if (byte == '\r' || byte == '\n') {
            // Taken out before it is handed on: a handler may wait for
            // the user, and the port delivers more meanwhile.
            const qsizetype length = overlong_ ? 0 : length_;
            length_ = 0;
            overlong_ = false;
            if (length > 0) onLine(QByteArray(line_.data(), length));
            return;
        }
        if (overlong_) return;
        if (length_ == kMaxLine) {
            overlong_ = true;
            length_ = 0;
            return;
        }
        line_[static_cast<std::size_t>(length_++)] = static_cast<char>(byte);
    }

    // A line has begun and not ended.
    bool Unfinished() const { return overlong_ || length_ > 0; }
    // Ends the unfinished line as its line end would: the line, or nothing
    // when it was too long.
    QByteArray TakeUnfinished()
    {
        QByteArray line = overlong_ ? QByteArray() : QByteArray(line_.data(), length_);
        length_ = 0;
        overlong_ = false;
        return line;
    }
    // Bytes held for the unfinished line.
    qsizetype Kept() const { return length_; }

    void Reset()
    {
        length_ = 0;
        overlong_ = false;
        dle_ = false;
    }

private:
    std::array<char, kMaxLine> line_{};
    qsizetype length_ = 0;
    bool overlong_ = false;
    bool dle_ = false;
};

}  // namespace qvr
