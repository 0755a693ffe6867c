/*
 * Matches each trigger by keeping a sliding window as long as its text and comparing after every
 * byte, so text split across arrivals still matches. Case-insensitive triggers store their text in
 * upper case and upper-case each incoming byte, which covers ASCII letters only. Handles come from
 * a 16-bit counter that skips 0 and any handle still in use.
 */
#include "engine/serial/DataTriggers.h"

#include <algorithm>
#include <stdexcept>

namespace qvr {

namespace {

char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

}  // namespace

TTriggerHandle TDataTriggers::Add(const QByteArray& text, bool ignoreCase)
{
    if (text.isEmpty()) throw std::invalid_argument("a data trigger needs a text");
    // With at most 65534 live triggers, the loop below always finds a free nonzero handle among
    // the 65535 possible values.
    if (triggers_.size() >= 0xFFFF) throw std::length_error("too many data triggers");
    // Handles are reused only after they wrapped around, and never while live.
    do {
        last_ = TTriggerHandle(last_ + 1);
    } while (last_ == 0 || Contains(last_));
    QByteArray stored = text;
    if (ignoreCase) std::transform(stored.begin(), stored.end(), stored.begin(), UpperAscii);
    triggers_.push_back({last_, stored, ignoreCase, {}});
    return last_;
}

bool TDataTriggers::Remove(TTriggerHandle handle)
{
    const auto it = std::find_if(triggers_.begin(), triggers_.end(),
                                 [handle](const TTrigger& t) { return t.handle == handle; });
    if (it == triggers_.end()) return false;
    triggers_.erase(it);
    return true;
}

bool TDataTriggers::Contains(TTriggerHandle handle) const
{
    return std::any_of(triggers_.begin(), triggers_.end(),
                       [handle](const TTrigger& t) { return t.handle == handle; });
}

std::vector<TTriggerHandle> TDataTriggers::Feed(const QByteArray& bytes)
{
    std::vector<TTriggerHandle> matched;
    if (triggers_.empty()) return matched;
    // One byte can complete several triggers, and their handles are then listed in the order the
    // triggers were added.
    for (char c : bytes) {
        for (TTrigger& t : triggers_) {
            t.recent.append(t.ignoreCase ? UpperAscii(c) : c);
            // Dropping the oldest byte keeps the window at the text length, so the comparison
            // below is against the last bytes seen.
            if (t.recent.size() > t.text.size()) t.recent.remove(0, 1);
            if (t.recent == t.text) {
                matched.push_back(t.handle);
                t.recent.clear();  // "OKOK" is two matches, "OOK" one
            }
        }
    }
    return matched;
}

}  // namespace qvr
