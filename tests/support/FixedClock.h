#pragma once

#include "platform/Clock.h"

namespace qvr::test {

// A clock that stands still until the test moves it; installed while it lives.
class TFixedClock final : public TClock {
public:
    explicit TFixedClock(QDateTime now) : now_(std::move(now)) { SetClock(this); }
    ~TFixedClock() override { SetClock(nullptr); }
    QDateTime Now() const override { return now_; }
    void Set(const QDateTime& now) { now_ = now; }
    void AdvanceSeconds(qint64 seconds) { now_ = now_.addSecs(seconds); }

private:
    QDateTime now_;
};

}  // namespace qvr::test
