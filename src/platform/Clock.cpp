#include "platform/Clock.h"

namespace qvr {

namespace {

class TSystemClock final : public TClock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

TSystemClock systemClock;
TClock* current = nullptr;

}  // namespace

TClock& Clock()
{
    return current ? *current : static_cast<TClock&>(systemClock);
}

void SetClock(TClock* clock)
{
    current = clock;
}

}  // namespace qvr
