#pragma once
// Waiting while the event loop keeps running: port events, timers and user
// input are handled during the wait. The idle hook stays quiet inside a
// wait, so it only acts from the main loop.

#include <functional>

namespace qvr {

// Handles events until done() holds. done() must become true through an
// event (a timer, the port, the user), never by itself.
void WaitUntil(const std::function<bool()>& done);
// Handles events for `ms` milliseconds.
void WaitMs(int ms);
// True while some wait above is running.
bool InsideWait();

}  // namespace qvr
