#pragma once
// Text triggers on a byte stream: each fires every time its text has arrived,
// even when the text is split over several arrivals.

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace qvr {

using TTriggerHandle = std::uint16_t;  // 0 is never a handle

class TDataTriggers {
public:
    // A new trigger on `text` (not empty); returns its handle.
    TTriggerHandle Add(const QByteArray& text, bool ignoreCase);
    // False when no trigger has that handle.
    bool Remove(TTriggerHandle handle);
    bool Contains(TTriggerHandle handle) const;
    bool Empty() const { return triggers_.empty(); }

    // Runs the bytes past every trigger; the handles matched, in the order
    // their texts completed.
    std::vector<TTriggerHandle> Feed(const QByteArray& bytes);

private:
    struct TTrigger {
        TTriggerHandle handle;
        QByteArray text;  // upper case when matched without regard to case
        bool ignoreCase;
        QByteArray recent;  // the last text.size() bytes seen
    };
    std::vector<TTrigger> triggers_;
    TTriggerHandle last_ = 0;
};

}  // namespace qvr
