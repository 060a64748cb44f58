#pragma once

#include "game/hands/hand_motion.h"
#include "game/hands/hand_types.h"

namespace qh {

struct HandGesture {
    explicit operator bool() const { return dir != GestureDir::Invalid; }

    GestureDir dir = GestureDir::Invalid;
    float strength = 0.0f;
};

/// What the motion of a tracked hand means.
namespace Gestures {

/// Where it moves along several axes, z wins over y, and y over x. So too for turns.
HandGesture DetectPosition(const PositionalInfo& info);
HandGesture DetectRotation(const PositionalInfo& info);
/// A flick that opens or closes a gun. An empty gun needs less of one.
HandGesture DetectReload(const PositionalInfo& info, bool gunIsEmpty);
bool IsShaking(const PositionalInfo& info);
bool IsRotationShaking(const PositionalInfo& info);

}  // namespace Gestures

}  // namespace qh
