#pragma once
// Waiting in ticks of 55 ms while the event loop keeps running, so that port
// events, timers and input are handled during the wait.

namespace qvr {

constexpr int TickMs = 55;

void DelayTicks(int ticks);

}  // namespace qvr
