#pragma once

#include "engine/audio/sound.h"
#include "engine/scene/component.h"

namespace qh {

class ActionFlow;
class AvatarBase;
class AvatarPlayer;
class AvatarTriggerGroup;

/// A place that runs flows when the local player walks in or out, and shows whether it is taken.
class AvatarTrigger : public Component {
public:
    static void Describe(Type<AvatarTrigger>& type);

    /// The player whose collider that is, or null.
    static Ref<AvatarPlayer> PlayerOf(const Collider& collider);

    void ShowVisuals(bool enabled);
    /// A member of a group counts the local player alone.
    void SetTriggerGroup(Ref<AvatarTriggerGroup> group);
    /// -1 for none.
    void SetCurrentAvatar(int viewID);
    Ref<AvatarBase> CurrentAvatar() const { return currentAvatar; }

    Ref<ActionFlow> actions;      ///< restarted on entry
    Ref<ActionFlow> exitActions;  ///< started on exit
    bool localPlayerOnly = true;
    /// Seconds before another entry counts; below 0 the trigger works once.
    float nextTriggerDelaySecs = 0.0f;
    Ref<Object> enabledVisualIndicator;   ///< shown while taken
    Ref<Object> disabledVisualIndicator;  ///< shown while free
    SoundRef activatedSound;              ///< in a group
    SoundRef deactivatedSound;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    float nextTriggerTime = 0.0f;
    Ref<AvatarBase> currentAvatar;
    Ref<AvatarTriggerGroup> triggerGroup;
};

}  // namespace qh
