#include "engine/serial/TickWait.h"

#include <QEventLoop>
#include <QTimer>

namespace qvr {

void DelayTicks(int ticks)
{
    if (ticks <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(ticks * TickMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace qvr
