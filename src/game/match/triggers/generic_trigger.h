#pragma once

#include "engine/audio/sound.h"
#include "engine/scene/component.h"

namespace qh {

class ActionFlow;
class Collider;

/// A volume that runs the level's flows when what it is looking for (by default a player's character controller)
/// enters or leaves it.
class GenericTrigger : public Component {
public:
    static void Describe(Type<GenericTrigger>& type);

    /// Whether the collider's object is on `colliderLayer` (a layer number, not a mask).
    bool IsValidActivator(const Collider& other) const;

    int colliderLayer = 26;             ///< "Character Controller", as a placed trigger starts
    bool useOnce = false;               ///< the trigger's object goes inactive after its first activation
    float nextTriggerDelaySecs = 0.0f;  ///< the least time between activations; 0 or less, none
    Ref<ActionFlow> enterActions;
    Ref<ActionFlow> exitActions;
    SoundRef activatedSound;
    SoundRef deactivatedSound;

private:
    void OnCreate() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    float nextTriggerTime = 0.0f;
};

}  // namespace qh
