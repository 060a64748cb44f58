#pragma once

#include "engine/scene/component.h"
#include "game/core/lists/fast_list.h"

namespace qh {

class AvatarPlayer;
class Collider;

/// A volume where shots would slow down. It keeps a list of the live ones, but its impact test never reports an
/// impact: nothing slows yet.
class BulletTimeTrigger : public Component {
public:
    static void Describe(Type<BulletTimeTrigger>& type);

    /// Always false, with a zero hit point.
    static bool TestForImpact(Ref<AvatarPlayer> owner, Vec3 start, Vec3 end, Vec3& hitPoint);

    static inline FastList<Ref<BulletTimeTrigger>> triggers;

    Ref<Collider> triggerCollider;

private:
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace qh
