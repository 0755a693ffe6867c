/*
 * Gives the clock in use: the clock installed by SetClock when there is one, else a system clock
 * reading the local current time.
 */
#include "platform/Clock.h"

namespace qvr {

namespace {

class TSystemClock final : public TClock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

TSystemClock systemClock;
TClock* currentClock = nullptr;

}  // namespace

TClock& Clock()
{
    return currentClock ? *currentClock : static_cast<TClock&>(systemClock);
}

void SetClock(TClock* clock)
{
    currentClock = clock;
}

}  // namespace qvr
