/*
 * Gives the process one clock in milliseconds, steady or simulated.
 */
#include "protocol/clock.h"

#include <atomic>
#include <chrono>

namespace qh::protocol::Clock {
namespace {

// Any negative value means real time, so simulated time starts at 0.
std::atomic<Millis> simulated = -1;

}  // namespace

Millis Now() {
    using namespace std::chrono;
    if (IsSimulated()) return simulated;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Simulate(Millis now) {
    simulated = now;
}

bool IsSimulated() {
    return simulated >= 0;
}

}  // namespace qh::protocol::Clock
