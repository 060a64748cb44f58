#pragma once

#include "engine/scene/component.h"
#include "game/core/lists/fast_list.h"

namespace qh {

class Animator;
class Grabbable;

/// Flings the items that lie in its trigger volume along `direction`. Its firing animation calls ThrowObjects.
class Catapult : public Component {
public:
    static void Describe(Type<Catapult>& type);

    /// Holds every item where it lies and starts the animation.
    void Activate();
    /// Lets them go with the push, each a little askew.
    void ThrowObjects();

    const FastList<Ref<Grabbable>>& ObjectsToThrow() const { return objectsToThrow; }

    Vec3 direction = kForward;
    float force = 100.0f;  ///< newton seconds

private:
    void OnStart() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    Ref<Animator> anim;
    FastList<Ref<Grabbable>> objectsToThrow;  ///< once for each of its colliders inside
};

}  // namespace qh
