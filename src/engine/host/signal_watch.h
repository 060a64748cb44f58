#pragma once

#include <chrono>

namespace qh {

/// SIGINT and SIGTERM. The first asks the main loop to quit, which it looks at between frames; if a frame then stands
/// still (no step of it ends for the patience, counted from the signal), the watch ends the process from within, with
/// 128 + the signal and a note on stderr, as the signal's default would have. A frame that goes on, however slowly, and
/// a file being written are let finish. A second signal finds the default back in place.
namespace SignalWatch {

constexpr std::chrono::milliseconds kPatience{900};

/// Catches the two signals from now on.
void Start();

bool Signalled();
int SignalNumber();
/// When the signal came.
std::chrono::steady_clock::time_point SignalTime();

/// Only between these does a frame that stands still end the process.
void EnterFrame();
void LeaveFrame();

/// The main loop has ended: the watch ends nothing from now on.
void Stop();

}  // namespace SignalWatch

}  // namespace qh
