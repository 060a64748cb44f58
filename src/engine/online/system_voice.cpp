/*
 * Works out the call status from two flags whenever asked. The setters only store; Pump compares
 * with the status last reported, so a change undone between two pumps raises nothing.
 */
#include "engine/online/system_voice.h"

#include <utility>

namespace qh::SystemVoice {
namespace {

bool isSuppressed = false;
bool isInCall = false;
SystemVoipStatus reported = SystemVoipStatus::Unavailable;

}  // namespace

Event<> OnStatusChanged;

SystemVoipStatus Status() {
    if (!isInCall) return SystemVoipStatus::Unavailable;
    return isSuppressed ? SystemVoipStatus::Suppressed : SystemVoipStatus::Active;
}

void SetSuppressed(bool suppressed) {
    isSuppressed = suppressed;
}

void SimulateCall(bool inCall) {
    isInCall = inCall;
}

void Pump() {
    if (std::exchange(reported, Status()) != Status()) OnStatusChanged.Raise();
}

}  // namespace qh::SystemVoice
