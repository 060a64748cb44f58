#pragma once

#include "engine/scene/component.h"

namespace qh {

class ActionFlow;
class AvatarBase;

/// A panel that its "show" flow displays for a while; it shows itself once, when the local player first arrives.
class UINotification : public Component {
public:
    static void Describe(Type<UINotification>& /*type*/) {}

    /// Shows the panel for `secs`.
    static void Show(float secs);

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnLocalPlayerSpawned(Ref<AvatarBase> avatar, Vec3 position, Vec3 forward);
    void DelayedHide();

    static inline Ref<UINotification> theNotification;

    Ref<ActionFlow> showActions;
    Ref<ActionFlow> hideActions;
};

}  // namespace qh
