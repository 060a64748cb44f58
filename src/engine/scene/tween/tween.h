#pragma once

#include "engine/base/math/color.h"
#include "engine/scene/component.h"
#include "engine/scene/tween/ease.h"

namespace qh {

/// Names a running tween, and edits it: `Tweens::Move(door, open, 2.0f).SetEase(Ease::easeOutCubic).SetDelay(1.0f)`.
/// Once the tween has ended, every call here is harmless.
class Tween {
public:
    /// A float, Vec3 or Color, in the form in which a tween keeps it.
    struct Point {
        Point(float value) : channels(value, 0.0f, 0.0f, 0.0f) {}
        Point(Vec3 value) : channels(value, 0.0f) {}
        Point(Color value) : channels(value.ToVec4()) {}

        Vec4 channels;
    };

    Tween() = default;
    explicit Tween(uint64_t id) : id(id) {}

    Tween SetEase(Ease ease) const;
    Tween SetDelay(float secs) const;
    Tween SetFrom(Point from) const;
    Tween SetTo(Point to) const;
    /// There and back so many times; for ever when negative.
    Tween SetPingPong(int count = -1) const;
    /// Runs after the last step, and never for a cancelled tween.
    Tween OnComplete(Callback<> callback) const;

    bool IsRunning() const;
    void Cancel() const;

private:
    uint64_t id = 0;
};

/// A tween belongs to an object, or to none. It runs while that is inactive, and dies with it.
/// Its first step comes in the next tween phase, and its last is exactly the end.
namespace Tweens {

Tween Value(Ref<Object> owner, float from, float to, float secs, Callback<float> onStep);
Tween Value(Ref<Object> owner, Vec3 from, Vec3 to, float secs, Callback<Vec3> onStep);
Tween Value(Ref<Object> owner, Color from, Color to, float secs, Callback<Color> onStep);

/// These start from where the object is when the delay is over, unless SetFrom says otherwise.
Tween Move(Object& object, Vec3 to, float secs);
Tween MoveLocal(Object& object, Vec3 to, float secs);
Tween Scale(Object& object, Vec3 to, float secs);
/// To Euler angles, each the short way round.
Tween Rotate(Object& object, Vec3 to, float secs);
Tween RotateLocal(Object& object, Vec3 to, float secs);

bool IsTweening(const Object& owner);
void Cancel(Ref<Object> owner);

/// Whether tweens ignore the time scale.
bool UsesRealTime();
void SetUsesRealTime(bool realTime);

}  // namespace Tweens

}  // namespace qh
