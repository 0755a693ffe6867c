#pragma once
// The wall clock, behind an interface so tests can fix the time.

#include <QDate>
#include <QDateTime>

namespace qvr {

class TClock {
public:
    virtual ~TClock() = default;
    virtual QDateTime Now() const = 0;
    QDate Today() const { return Now().date(); }
};

TClock& Clock();
// Installs `clock` (not owned); nullptr restores the system clock.
void SetClock(TClock* clock);

}  // namespace qvr
