#pragma once

#include "engine/base/event.h"

namespace qh {

enum class SystemVoipStatus { Unknown, Unavailable, Suppressed, Active };

/// The platform's own voice chat, which competes with the game's for the microphone. A desktop has none, so it is
/// unavailable unless a test simulates a call.
namespace SystemVoice {

SystemVoipStatus Status();
void SetSuppressed(bool suppressed);
void SimulateCall(bool inCall);

/// Raised by Pump, when the status has changed since the last one.
extern Event<> OnStatusChanged;
/// Part of the online services' pump.
void Pump();

}  // namespace SystemVoice
}  // namespace qh
