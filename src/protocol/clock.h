#pragma once

#include <cstdint>

namespace qh::protocol {

using Millis = int64_t;

/// The time of every time-out and resend in the process: the real one, until someone takes it over.
namespace Clock {

Millis Now();
/// From now on time passes only through this call.
void Simulate(Millis now);
bool IsSimulated();

}  // namespace Clock
}  // namespace qh::protocol
