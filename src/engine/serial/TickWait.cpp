/*
 * Converts ticks to milliseconds before waiting: 3 ticks wait 165 ms.
 */
#include "engine/serial/TickWait.h"

#include "platform/EventWait.h"

namespace qvr {

void DelayTicks(int ticks)
{
    WaitMs(ticks * TickMs);
}

}  // namespace qvr
