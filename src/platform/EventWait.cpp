#include "platform/EventWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace qvr {

namespace {

int depth = 0;

struct TWaitScope {
    TWaitScope() { ++depth; }
    ~TWaitScope() { --depth; }
};

}  // namespace

void WaitUntil(const std::function<bool()>& done)
{
    TWaitScope scope;
    // Blocks until events arrive instead of polling: the condition can only
    // change inside an event handler.
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void WaitMs(int ms)
{
    if (ms <= 0) return;
    TWaitScope scope;
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

bool InsideWait()
{
    return depth > 0;
}

}  // namespace qvr
